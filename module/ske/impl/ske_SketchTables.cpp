// The old sketch's entity tables: growth, ids, adding, lookups by id and by position, entities
// named by an indicative point, and the ties of entities to the background model.
#include <cmath>

#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Util.h"

namespace {

// Level 2 or higher of debug flag 779 turns the output on; DebugGrow and MapLookup ask here before
// they print.
bool Debugging() { return typ_DebugFlags::GetDebugFlags(779) >= 2; }

// Searches a table's compact id array (kept in step with its entity pointers), never the
// entities themselves: a long table's entities are spread over the heap, and reading each probed
// id through its object was a cache miss that grew with the table. Bisection while the probed ids
// are user ids (in table order), then a linear search: the answer is always right, the bisection
// only makes the common case fast. The first probes are placed by interpolating between the ids
// at the ends of the range: user ids of one table are nearly evenly spread, so the search ends in
// one or two probes however long the table is; plain halving after them keeps the worst case
// logarithmic. Returns the position, or -1.
int FindById(const unsigned int* ids, int count, unsigned int lastUserId, unsigned int id) {
    int lo = 0, hi = count - 1;
    // An empty table has hi = -1, so nothing may be read from it; the loops are then skipped and
    // the result is -1.
    unsigned int idLo = count > 0 ? ids[lo] : 0;
    unsigned int idHi = count > 0 ? ids[hi] : 0;
    for (int round = 0; lo <= hi; ++round) {
        int probe = (lo + hi) / 2;
        // The tests on the two end ids keep the formula valid: idLo < idHi rules out a division by
        // zero, and id between them keeps the unsigned subtraction from wrapping and the probe
        // inside lo..hi. With ids 10, 20, 30, 40, 50 and id 40 the probe is 0 + 30 * 4 / 40 = 3, a
        // hit at once. The product is formed in double, so it cannot overflow an int.
        if (round < 4 && idLo <= lastUserId && idHi <= lastUserId && idLo < idHi && idLo <= id && id <= idHi)
            probe = lo + static_cast<int>(static_cast<double>(id - idLo) * (hi - lo) / (idHi - idLo));
        const unsigned int probed = ids[probe];
        if (probed == id) return probe;
        if (probed > lastUserId) break;  // a reference or temporary id: order unknown from here
        if (probed > id) {
            hi = probe - 1;
            // When probe was 0, hi is now -1; the end id is read again only while the range still
            // holds something. The other branch guards the upper end of the table in the same way.
            if (hi >= lo) idHi = ids[hi];
        } else {
            lo = probe + 1;
            if (lo <= hi) idLo = ids[lo];
        }
    }
    // Reached after the break and also after a bisection that ran dry, so an id that is absent
    // costs a full pass. That pass is what finds reference and temporary ids, and user ids that
    // are out of order.
    for (int i = 0; i < count; ++i)
        if (ids[i] == id) return i;
    return -1;
}

// Turns the -1 of FindById into a null pointer. There is no upper check: the position must come
// from a search over the same table's count.
template <class T>
T* AtPosition(T* const* table, int position) {
    return position < 0 ? nullptr : table[position];
}

}  // namespace

// --- ids

void ske_Sketch::SetIdKind(DrawType drawType) {
    // Chooses the counter that NextId draws from, and the choice stays in force until the next
    // call. The add methods do not look at the entity's draw type to pick an id, so the kind has
    // to be set before they run.
    if (drawType == BACKGROUND)
        _id_kind = _old_style_ids_on ? 0 : 1;
    else if (drawType == TEMP_CONSTRUCTION)
        _id_kind = 2;
    else
        _id_kind = 0;
}

// Each counter holds the last id given out, not the next one. _last_user_id is also the limit
// FindById uses to tell ordered user ids from the rest, so user ids must come from this counter
// alone.
unsigned int ske_Sketch::NextId() {
    if (_id_kind == 1) return ++_last_reference_id;
    if (_id_kind == 2) return ++_last_temp_id;
    return ++_last_user_id;
}

// --- adding

void ske_Sketch::AddGeom(ske_Geom* geom) {
    // Growth comes first because it may replace both _geoms and _geom_ids; the two writes below
    // then use the same index in arrays that have room.
    GrowGeoms(1);
    geom->SetID(NextId());
    // The id array mirrors the entity's id, so it can be filled only after SetID. A geometry
    // missing here could not be found by GetGeom.
    _geom_ids[_nmr_geoms] = geom->GetID();
    _geoms[_nmr_geoms++] = geom;
    // Temporary construction geometry does not count as a change of the sketch, so the time stamp
    // stays as it was.
    if (geom->GetDrawType() != TEMP_CONSTRUCTION) UpdateTimeStamp();
}

// The z of the point is dropped: sketch vertices lie in the plane z = 0. The returned pointer is
// the one kept in the table.
ske_SkVertex* ske_Sketch::AddVertex(const gsl_Point& point, int handleType) {
    GrowVertices(1);
    UpdateTimeStamp();
    auto* v = new ske_SkVertex(gsl_Point(point.X(), point.Y(), 0.0), handleType);
    v->SetID(NextId());
    _vertex_ids[_nmr_vertices] = v->GetID();
    _vertices[_nmr_vertices++] = v;
    return v;
}

// The draw type is set to NORMAL_DIM whatever the dimension carried before. Dimensions have no
// parallel id array, which is why GetDim reads the ids from the objects.
void ske_Sketch::AddDim(ske_Dim* dim) {
    GrowDims(1);
    UpdateTimeStamp();
    dim->SetDrawType(NORMAL_DIM);
    dim->SetID(NextId());
    _dims[_nmr_dims++] = dim;
}

// The later entries move down one place, so table order survives. The dimension itself is not
// deleted here, and a pointer that is not in the table changes nothing, not even the time stamp.
void ske_Sketch::RemoveDim(ske_Dim* dim) {
    for (int i = 0; i < _nmr_dims; ++i) {
        if (_dims[i] != dim) continue;
        for (int k = i + 1; k < _nmr_dims; ++k) _dims[k - 1] = _dims[k];
        --_nmr_dims;
        UpdateTimeStamp();
        return;
    }
}

// Entries are not filtered by draw type, so doomed and temporary geometry is offered to
// IsDuplicateOf as well.
bool ske_Sketch::IsDuplicateGeom(const ske_Geom* candidate) const {
    for (int i = 0; i < _nmr_geoms; ++i)
        if (candidate->IsDuplicateOf(_geoms[i])) return true;
    return false;
}

// --- growth

template <class T>
void ske_Sketch::GrowTable(T*& table, int count, int& capacity, int n, bool& grown) {
    grown = false;
    // A table never fills its last slot.
    if (count + n < capacity) return;
    // Doubling is enough while n is below the capacity; a larger request adds n outright. Capacity
    // 10 with 9 entries and n = 1 becomes 20; with n = 15 it becomes 25. As long as count was
    // below the old capacity, count + n stays below the new one.
    const int size = n < capacity ? 2 * capacity : capacity + n;
    T* bigger = NewTable<T>(size);
    for (int i = 0; i < count; ++i) bigger[i] = table[i];
    // Only the array of entries is replaced. Pointers to entities stay valid, but a pointer into
    // the table itself does not survive a growth.
    FreeTable(table);
    table = bigger;
    capacity = size;
    grown = true;
}

void ske_Sketch::DebugGrow(const char* text, int size) const {
    if (!Debugging()) return;
    pnt_debugPrint << text << size << '\n';
}

void ske_Sketch::GrowGeoms(int n) {
    // GrowTable overwrites _geoms_size, yet the three sister tables still have the old capacity
    // and must start from it.
    const int old = _geoms_size;
    bool grown = false;
    GrowTable(_geoms, _nmr_geoms, _geoms_size, n, grown);
    if (!grown) return;
    // The ids, the chain and the group share the geometry table's capacity.
    int size = old;
    // The step asked for is the whole increase, which is at least the old capacity. So GrowTable
    // cannot return early, even for an empty chain or group, and takes its additive branch: 10
    // grown to 20 gives a step of 10, and 10 + 10 = 20 again. The local size absorbs the new
    // capacity and is reset for each table.
    GrowTable(_geom_ids, _nmr_geoms, size, _geoms_size - old, grown);
    size = old;
    GrowTable(_chain, _nmr_chain, size, _geoms_size - old, grown);
    size = old;
    GrowTable(_group, _nmr_group, size, _geoms_size - old, grown);
    DebugGrow("Grow geoms size to ", _geoms_size);
}

void ske_Sketch::GrowDims(int n) {
    bool grown = false;
    GrowTable(_dims, _nmr_dims, _dims_size, n, grown);
    if (grown) DebugGrow("Grow dims size to ", _dims_size);
}

void ske_Sketch::GrowVertices(int n) {
    // Same pairing as in GrowGeoms: _vertex_ids has no capacity field of its own and has to end up
    // exactly as long as _vertices.
    const int old = _vertices_size;
    bool grown = false;
    GrowTable(_vertices, _nmr_vertices, _vertices_size, n, grown);
    if (!grown) return;
    int size = old;
    GrowTable(_vertex_ids, _nmr_vertices, size, _vertices_size - old, grown);
    DebugGrow("Grow vertices size to ", _vertices_size);
}

void ske_Sketch::GrowAddressMap(int n) {
    // The size follows the entity counts, not the entries already mapped: 3 geometries, 4
    // vertices, 2 dimensions and n = 1 ask for 11 slots. Later inserts therefore often find room
    // without a new array.
    const int needed = n + _nmr_geoms + _nmr_vertices + _nmr_dims + 1;
    if (_address_map_size >= needed) return;
    auto* bigger = new AddressMapEntry[needed]();
    for (int i = 0; i < _nmr_address_map; ++i) bigger[i] = _address_map[i];
    delete[] _address_map;
    _address_map = bigger;
    _address_map_size = needed;
}

// --- lookups

const ske_Geom* ske_Sketch::GetGeom(int id) const {
    // Ids are unsigned in the tables but travel as int. The cast undoes the one made when an id is
    // handed out, as in GetVertex, so a large id that became negative on the way still matches.
    return AtPosition(_geoms, FindById(_geom_ids, _nmr_geoms, _last_user_id, static_cast<unsigned int>(id)));
}

ske_Geom* ske_Sketch::GetGeomForEdit(int id) {
    return AtPosition(_geoms, FindById(_geom_ids, _nmr_geoms, _last_user_id, static_cast<unsigned int>(id)));
}

ske_SkVertex* ske_Sketch::GetVert(int id) const {
    return AtPosition(_vertices, FindById(_vertex_ids, _nmr_vertices, _last_user_id, static_cast<unsigned int>(id)));
}

// Needed after ids or table order are changed other than through AddGeom and AddVertex; until then
// lookups would answer from the old ids. It writes in place and relies on the id arrays being as
// long as the entity tables.
void ske_Sketch::RefreshIds() {
    for (int i = 0; i < _nmr_geoms; ++i) _geom_ids[i] = _geoms[i]->GetID();
    for (int i = 0; i < _nmr_vertices; ++i) _vertex_ids[i] = _vertices[i]->GetID();
}

const ske_Dim* ske_Sketch::GetDim(int id) const {
    for (int i = 0; i < _nmr_dims; ++i)
        if (_dims[i]->GetID() == static_cast<unsigned int>(id)) return _dims[i];
    return nullptr;
}

// The point is written only when the vertex exists; on false the caller's value is untouched.
bool ske_Sketch::FindVertex(int id, gsl_Point& point) {
    const ske_SkVertex* v = GetVert(id);
    if (!v) return false;
    point = v->Coords();
    return true;
}

// The address serves purely as a key and is not read through. If one address was inserted twice,
// the earlier entry wins, since MapInsert does not look for duplicates.
ske_Geom* ske_Sketch::MapLookup(const void* address) const {
    for (int i = 0; i < _nmr_address_map; ++i)
        if (_address_map[i].source == address) return _address_map[i].geom;
    if (Debugging()) {
        pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", __LINE__);
        pnt_debugPrint << "Warning - MapLookup - address not found " << address << '\n';
        pnt_PrettyPrint::EndDebug();
    }
    return nullptr;
}

void ske_Sketch::MapInsert(const void* address, ske_Geom* geom) {
    GrowAddressMap(1);
    _address_map[_nmr_address_map++] = AddressMapEntry{address, geom};
}

// The index is a position counted from 1, unlike GetVert, which takes an id. Outside 1 to
// _nmr_vertices the result is null, and point and id keep their values.
const ske_SkVertex* ske_Sketch::GetVertex(int index, gsl_Point& point, int& id) const {
    if (index < 1 || index > _nmr_vertices) return nullptr;
    const ske_SkVertex* v = _vertices[index - 1];
    point = v->Coords();
    id = static_cast<int>(v->GetID());
    return v;
}

double ske_Sketch::PlanarDistance(const gsl_Point& a, const gsl_Point& b) {
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
    return std::sqrt(dx * dx + dy * dy);
}

// Returns the id of the handle nearest to the point in the plane, or 0 when the geometry is
// unknown or has no handles. With distances 2.0, 0.5 and 0.5 the second handle is returned.
int ske_Sketch::LocateVertexOnGeom(int geomId, const gsl_Point& point) const {
    const ske_Geom* g = GetGeom(geomId);
    if (!g) return 0;
    int found = 0;
    double best = 0.0;
    for (int i = 0; i < g->NmrHandles(); ++i) {
        const ske_SkVertex* v = g->GetHandle(i);
        if (!v) continue;
        const double d = PlanarDistance(v->Coords(), point);
        // Only a strictly nearer handle replaces the choice: ties go to the lower handle.
        if (found == 0 || d < best) {
            found = static_cast<int>(v->GetID());
            best = d;
        }
    }
    return found;
}

// --- indicative points

gsl_Point ske_Sketch::IndicativePoint(const ske_Geom& geom) {
    const ske_SkVertex* first = geom.GetHandle1st();
    const ske_SkVertex* second = geom.GetHandle2nd();
    // A lone second handle stands for the geometry by itself, and a geometry without handles gets
    // the default point, so all such geometries share one indicative point and are told apart by n
    // alone.
    if (!first) return second ? second->Coords() : gsl_Point();
    return gsl_Point(first->Coords(), second ? second->Coords() : first->Coords());
}

// Counts matches from 1 in table order. With matches at positions 2, 5 and 9, n = 2 gives position
// 5. If n exceeds the number of matches, or is below 1, the last match is returned; null means
// that nothing lies at the point.
const ske_SkVertex* ske_Sketch::FindVertexAtIndicativePoint(const gsl_Point& point, int n) const {
    const ske_SkVertex* last = nullptr;
    int seen = 0;
    for (int i = 0; i < _nmr_vertices; ++i) {
        if (!ske_coincidentPoints(_vertices[i]->Coords(), point)) continue;
        last = _vertices[i];
        if (++seen == n) return last;
    }
    return last;
}

// Counterpart of ConvertIdToIndicativePoint for geometry: point and n lead back to the same entity
// as long as the table order and the coordinates before it have not changed.
const ske_Geom* ske_Sketch::FindGeomAtIndicativePoint(const gsl_Point& point, int n) const {
    const ske_Geom* last = nullptr;
    int seen = 0;
    for (int i = 0; i < _nmr_geoms; ++i) {
        if (!ske_coincidentPoints(IndicativePoint(*_geoms[i]), point)) continue;
        last = _geoms[i];
        if (++seen == n) return last;
    }
    return last;
}

// Geometry is tried before vertices, so an id present in both tables names the geometry. Neither
// output is touched when the id is unknown.
bool ske_Sketch::ConvertIdToIndicativePoint(int id, gsl_Point& point, int& n) const {
    if (const ske_Geom* g = GetGeom(id)) {
        const gsl_Point p = IndicativePoint(*g);
        int count = 0;
        for (int i = 0; i < _nmr_geoms; ++i) {
            // The count is taken before the test for the entity itself, so n includes it and
            // starts at 1. If two geometries share the point, the later one gets n = 2, just what
            // FindGeomAtIndicativePoint needs to return it.
            if (ske_coincidentPoints(IndicativePoint(*_geoms[i]), p)) ++count;
            if (_geoms[i] == g) break;
        }
        point = p;
        n = count;
        return true;
    }
    if (const ske_SkVertex* v = GetVert(id)) {
        const gsl_Point p = v->Coords();
        int count = 0;
        for (int i = 0; i < _nmr_vertices; ++i) {
            if (ske_coincidentPoints(_vertices[i]->Coords(), p)) ++count;
            if (_vertices[i] == v) break;
        }
        point = p;
        n = count;
        return true;
    }
    return false;
}

// --- background ties

void ske_Sketch::AssociateCoedgeToBackground(int geomId, geu_EdgeDescriptor* descriptor) {
    if (!descriptor) return;
    ske_Geom* g = GetGeomForEdit(geomId);
    // A geometry keeps the first descriptor it was given. A later one is deleted below, as is one
    // for an unknown id, so the caller gives up the pointer in every case.
    if (g && !g->EdgeDescriptor()) {
        g->SetEdgeDescriptor(descriptor);
        return;
    }
    delete descriptor;
}

// Takes over the descriptor even when the vertex is unknown. Unlike the geometry's tie, a new one
// replaces the old, and a null descriptor clears the tie.
void ske_Sketch::AssociateVertexToBackground(int vertexId, geu_VtxDescriptor* descriptor) {
    ske_SkVertex* v = GetVert(vertexId);
    if (!v) {
        delete descriptor;
        return;
    }
    // The vertex owns its descriptor: the one it held goes.
    if (v->_vtx_descriptor != descriptor) delete v->_vtx_descriptor;
    v->_vtx_descriptor = descriptor;
}

// The edge descriptor has a slot of its own: setting it leaves the vertex descriptor and the datum
// ids in place. Ownership passes as in the overload above.
void ske_Sketch::AssociateVertexToBackground(int vertexId, geu_EdgeDescriptor* descriptor) {
    ske_SkVertex* v = GetVert(vertexId);
    if (!v) {
        delete descriptor;
        return;
    }
    if (v->_edge_descriptor != descriptor) delete v->_edge_descriptor;
    v->_edge_descriptor = descriptor;
}

// Only numbers are stored, so there is nothing to release; an unknown vertex id is silently
// ignored.
void ske_Sketch::AssociateVertexToBackground(int vertexId, unsigned int datumId, unsigned int pageNumber) {
    if (ske_SkVertex* v = GetVert(vertexId)) {
        v->_dtmpt_id = datumId;
        v->_dtmpt_pagenum = pageNumber;
    }
}

void ske_Sketch::AssociateVertexToBackground(int vertexId, unsigned int datumId, unsigned int pageNumber,
                                             ske_AxisEndType end) {
    if (ske_SkVertex* v = GetVert(vertexId)) {
        v->_dtmax_id = datumId;
        v->_dtmax_pagenum = pageNumber;
        v->_dtmax_end = end;
    }
}
