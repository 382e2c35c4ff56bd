// The stored record of the old sketch: its settings, counts, transforms and box, and its three
// entity lists, each entity a record of its own referenced from its list. Reading sizes the
// tables once from the stored counts, rebuilds the links from the stored ids (handles, owners,
// the references of dimensions, the geometries a blend trims) and recalculates the interesting
// points. Also the complete copy, which goes through the records.
//
// What holds after a read: every table entry is a live entity; the links between the records
// hold (ske_RecordLinks.h); the counts are the lengths of the lists. A record that breaks one of
// these fails with the model database's error and builds nothing.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_RecordLinks.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Spot.h"

namespace {

// Stores a sketch as a record, builds it again from one, and copies a sketch by way of its record.
// Writing puts the settings and counts first and then three lists whose entries are records of
// their own. Reading runs in stages that depend on one another: load the lists into temporary
// owners, check the links, hand the entities to the tables, turn stored ids and record ids back
// into pointers, and only then recalculate what is derived. The copy constructor takes the
// contents of a deep copy through TakeOver, which swaps the members one by one.
const cls_FieldHandle kLastUserId(0, "_last_user_id");
// The handles are numbered 0 to 24 in the order in which BuildClassMetadata registers them.
// DBWrite and the reading constructor use them in other orders. A new stored field needs a handle,
// a registration, a write and a read, and a swap in TakeOver.
const cls_FieldHandle kLastReferenceId(1, "_last_reference_id");
const cls_FieldHandle kId(2, "_id");
const cls_FieldHandle kBBox(3, "_bbox");
const cls_FieldHandle kSheetAuto(4, "_sheet_auto");
const cls_FieldHandle kGridAuto(5, "_grid_auto");
const cls_FieldHandle kGridSize(6, "_grid_size");
const cls_FieldHandle kSheetSize(7, "_sheet_size");
const cls_FieldHandle kGridDisplayOn(8, "_grid_display_on");
const cls_FieldHandle kGridFrequency(9, "_grid_frequency");
const cls_FieldHandle kConstructionsDisplayOn(10, "_constructions_display_on");
const cls_FieldHandle kDimensionTextHeight(11, "_dimension_text_height");
const cls_FieldHandle kDimensionDigits(12, "_dimension_digits");
const cls_FieldHandle kDisplayDimensions(13, "_display_dimensions");
// The three counts repeat the lengths of the lists below; ske_readList compares the two and
// refuses a record where they differ.
const cls_FieldHandle kNmrGeoms(14, "_nmr_geoms");
const cls_FieldHandle kNmrVertices(15, "_nmr_vertices");
const cls_FieldHandle kNmrDims(16, "_nmr_dims");
const cls_FieldHandle kGeoms(17, "_geoms");
const cls_FieldHandle kVertices(18, "_vertices");
const cls_FieldHandle kDims(19, "_dims");
const cls_FieldHandle kRigidTransform(20, "_rigid_transform");
const cls_FieldHandle kInverseTransform(21, "_inverse_transform");
const cls_FieldHandle kSketch2GridTransform(22, "_sketch2grid_transform");
const cls_FieldHandle kViewType(23, "_viewType");
const cls_FieldHandle kTimestamp(24, "_timestamp");

bool Debugging() { return typ_DebugFlags::GetDebugFlags(779) >= 2; }

// Writes a table as a list record of references to each entity's own record (an absent entry:
// a null reference of the element type).
template <class T>
void ske_writeList(const cls_WriteVisitor& visitor, const cls_Uid& listId, int count, T* const* entries,
                   std::uint32_t elementType) {
    // If the visitor declines to start this list record, nothing of the list is written.
    if (!visitor.StartWrite(cls_ListTypeId, listId)) return;
    visitor.CheckCollectionType(cls_CollObjectList);
    cls_ListWriter writer(visitor);
    for (int i = 0; i < count; ++i) {
        if (!entries[i]) {
            // Keeps the list as long as the stored count. On reading, ske_readList refuses an
            // empty entry.
            writer.WriteNull(elementType);
            continue;
        }
        cls_WriteVisitor v = writer.WriteRequest();
        entries[i]->DBWrite(v);
    }
}

// One stored entity with the record id that references of other records name it by.
template <class T>
struct ReadEntry {
    // Owns the entity until the constructor releases it to a table; storedOid stays readable after
    // that and serves to resolve the references of dimensions.
    std::unique_ptr<T> entity;
    std::uint64_t storedOid = 0;
};

// Reads a whole list; its length must be the stored count, and no entry may be empty.
template <class T>
std::vector<ReadEntry<T>> ske_readList(cls_Uid& listId, const cls_ReadVisitor& visitor, int count,
                                       std::uint32_t elementType, const char* what) {
    cls_ListReader reader(visitor);
    // The list keeps the identity of the record it was read from, and DBWrite passes the same uid
    // back to ske_writeList.
    listId = reader.GetUid();
    // The sign is tested first because the cast would turn -1 into a huge unsigned number. A
    // mismatch, such as a count of 3 with a list of 2, fails before any entity is read.
    if (count < 0 || reader.Count() != static_cast<std::size_t>(count))
        DBM_FAIL(std::string("The model database is damaged: a sketch stores ") + std::to_string(count) + " " +
                 what + " and a list of " + std::to_string(reader.Count()) + ".");
    std::vector<ReadEntry<T>> read;
    read.reserve(static_cast<std::size_t>(count));
    while (reader.More()) {
        // Taken before NextObject, so that the id belongs to the entry about to be read.
        const std::uint64_t oid = reader.NextStoredOid();
        // Owned at once, so an entity is freed if a later entry makes the read fail. The cast
        // relies on elementType being the type id of T, as it is in the three calls below.
        std::unique_ptr<T> entity(static_cast<T*>(reader.NextObject(elementType)));
        if (!entity)
            DBM_FAIL(std::string("The model database is damaged: an entry of a sketch's ") + what + " is empty.");
        read.push_back(ReadEntry<T>{std::move(entity), oid});
    }
    return read;
}

}  // namespace

// Writes the base part, then the settings, counts, box and transforms, and the entity lists last.
// Nested parts get a visitor of their own in a block, so each is finished before the next field
// begins.
void ske_Sketch::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        cls_WriteVisitor base(visitor, gml_BaseSketch::TypeId());
        gml_BaseSketch::DBWrite(base);
    }
    visitor.Write(kLastUserId, _last_user_id);
    visitor.Write(kLastReferenceId, _last_reference_id);
    visitor.Write(kId, _id);
    {
        cls_WriteVisitor sub(visitor, kBBox);
        _bbox.DBWrite(sub);
    }
    visitor.Write(kSheetAuto, _sheet_auto);
    visitor.Write(kGridAuto, _grid_auto);
    visitor.Write(kGridSize, _grid_size);
    visitor.Write(kSheetSize, _sheet_size);
    visitor.Write(kGridDisplayOn, _grid_display_on);
    visitor.Write(kGridFrequency, _grid_frequency);
    visitor.Write(kConstructionsDisplayOn, _constructions_display_on);
    visitor.Write(kDimensionTextHeight, _dimension_text_height);
    visitor.Write(kDimensionDigits, _dimension_digits);
    visitor.Write(kDisplayDimensions, _display_dimensions);
    visitor.Write(kNmrGeoms, _nmr_geoms);
    visitor.Write(kNmrVertices, _nmr_vertices);
    visitor.Write(kNmrDims, _nmr_dims);
    // Pairs each handle with its matrix so that the three transforms are written the same way; the
    // pairs hold pointers, so no matrix is copied.
    for (const auto& [field, matrix] : {std::pair{&kRigidTransform, &_rigid_transform},
                                        std::pair{&kInverseTransform, &_inverse_transform},
                                        std::pair{&kSketch2GridTransform, &_sketch2grid_transform}}) {
        cls_WriteVisitor sub(visitor, *field);
        matrix->DBWrite(sub);
    }
    visitor.Write(kViewType, _viewType);
    visitor.Write(kTimestamp, _timestamp);
    {
        cls_WriteVisitor sub(visitor, kGeoms);
        // The length comes from the same _nmr_geoms that was written as the count above, which is
        // what makes the check on reading hold. The other two lists follow the same rule.
        ske_writeList(sub, m_GeomListUid, _nmr_geoms, _geoms, ske_Geom::TypeId());
    }
    {
        cls_WriteVisitor sub(visitor, kVertices);
        ske_writeList(sub, m_VertexListUid, _nmr_vertices, _vertices, ske_SkVertex::TypeId());
    }
    {
        cls_WriteVisitor sub(visitor, kDims);
        ske_writeList(sub, m_DimListUid, _nmr_dims, _dims, ske_Dim::TypeId());
    }
}

// Builds a live sketch from a record. Each field has a default for the read, and members that are
// not stored get fixed starting values. Entities enter the tables only after all lists have been
// read and their links checked.
ske_Sketch::ske_Sketch(const cls_ReadVisitor& visitor) : gml_BaseSketch(cls_ReadVisitor(visitor)) {
    _duplicate = false;
    _last_user_id = visitor.Read(kLastUserId, 0u);
    // Temporary ids are not stored; numbering starts afresh.
    _last_temp_id = kFirstTempId;
    _last_reference_id = visitor.Read(kLastReferenceId, 0u);
    _id_kind = 0;
    _id = visitor.Read(kId, 0u);
    _grid_size = visitor.Read(kGridSize, 0.0);
    _sheet_size = visitor.Read(kSheetSize, 0.0);
    _sheet_auto = visitor.Read(kSheetAuto, false);
    _grid_auto = visitor.Read(kGridAuto, false);
    _grid_display_on = visitor.Read(kGridDisplayOn, false);
    _grid_frequency = visitor.Read(kGridFrequency, 0);
    _constructions_display_on = visitor.Read(kConstructionsDisplayOn, false);
    _dimension_text_height = visitor.Read(kDimensionTextHeight, 0.0);
    _dimension_digits = visitor.Read(kDimensionDigits, 0);
    _display_dimensions = visitor.Read(kDisplayDimensions, false);
    _ip_calculations_on = 0;
    _old_style_ids_on = false;
    // Held in locals, because _nmr_geoms and its fellows are counted up as the tables are filled
    // further down.
    const int nGeoms = visitor.Read(kNmrGeoms, 0);
    const int nVertices = visitor.Read(kNmrVertices, 0);
    const int nDims = visitor.Read(kNmrDims, 0);
    _bbox = gsl_BBox(cls_ReadVisitor(visitor, kBBox));
    _rigid_transform = gsl_PersistentMatrix(cls_ReadVisitor(visitor, kRigidTransform));
    _inverse_transform = gsl_PersistentMatrix(cls_ReadVisitor(visitor, kInverseTransform));
    _sketch2grid_transform = gsl_PersistentMatrix(cls_ReadVisitor(visitor, kSketch2GridTransform));
    _viewType = visitor.Read(kViewType, 0);
    _timestamp = visitor.Read(kTimestamp, 0.0);
    m_Uid = visitor.GetUid();

    cmdC_WIP::Get().Milestone(atr_String("Reading a sketch..."));
    // Everything is read, and its links checked, before the sketch takes any of it: a damaged
    // record throws with the entities read so far still owned here.
    auto geoms = ske_readList<ske_Geom>(m_GeomListUid, cls_ReadVisitor(visitor, kGeoms), nGeoms,
                                        ske_Geom::TypeId(), "geometries");
    auto vertices = ske_readList<ske_SkVertex>(m_VertexListUid, cls_ReadVisitor(visitor, kVertices), nVertices,
                                               ske_SkVertex::TypeId(), "vertices");
    auto dims = ske_readList<ske_Dim>(m_DimListUid, cls_ReadVisitor(visitor, kDims), nDims, ske_Dim::TypeId(),
                                      "dimensions");
    {
        // These hold plain pointers for the check only; the entities still belong to the vectors
        // outside this block.
        std::vector<ske_StoredEntity<ske_Geom>> storedGeoms;
        std::vector<ske_StoredEntity<ske_SkVertex>> storedVertices;
        std::vector<const ske_Dim*> storedDims;
        for (auto& g : geoms) storedGeoms.push_back({g.entity.get(), g.storedOid});
        for (auto& v : vertices) storedVertices.push_back({v.entity.get(), v.storedOid});
        for (auto& d : dims) storedDims.push_back(d.entity.get());
        ske_CheckRecordLinks(storedGeoms, storedVertices, storedDims);
    }

    // The tables at their final size, once.
    if (nGeoms > _geoms_size) _geoms_size = nGeoms;
    if (nVertices > _vertices_size) _vertices_size = nVertices;
    if (nDims > _dims_size) _dims_size = nDims;
    InitTables(nullptr);
    // Ownership passes to the table. The vector is not emptied, so geoms[i] still carries the
    // stored id of the geometry now at _geoms[i].
    for (auto& g : geoms) _geoms[_nmr_geoms++] = g.entity.release();
    for (auto& v : vertices) _vertices[_nmr_vertices++] = v.entity.release();
    for (auto& d : dims) _dims[_nmr_dims++] = d.entity.release();
    // The ids must be in order before RestorePointers, which finds vertices and geometries by id.
    RefreshIds();

    RestorePointers();
    // A dimension names its entities by their stored records.
    std::unordered_map<std::uint64_t, ske_Geom*> geomByOid;
    std::unordered_map<std::uint64_t, ske_SkVertex*> vertexByOid;
    // Uses one index for both because the tables were filled in list order. Geometries and
    // vertices have separate maps, so a reference can resolve only to the kind it is meant for.
    for (std::size_t i = 0; i < geoms.size(); ++i) geomByOid.emplace(geoms[i].storedOid, _geoms[i]);
    for (std::size_t i = 0; i < vertices.size(); ++i) vertexByOid.emplace(vertices[i].storedOid, _vertices[i]);
    auto find = [](const auto& map, std::uint64_t oid) {
        // A stored id of 0 stands for no reference and gives null without a search; an id that is
        // not in the map gives null too.
        const auto it = oid ? map.find(oid) : map.end();
        return it == map.end() ? nullptr : it->second;
    };
    for (int i = 0; i < _nmr_dims; ++i) {
        const ske_Dim::StoredRefs& r = _dims[i]->Refs();
        _dims[i]->SetReferences(find(geomByOid, r.geomA), find(geomByOid, r.geomB), find(vertexByOid, r.vertexA),
                                find(vertexByOid, r.vertexB));
        // Follows only once all four references are set. The recalculation after the loop in turn
        // needs every dimension to be connected.
        _dims[i]->FollowReferences();
    }
    RecalculateIPsDims();
    for (int i = 0; i < _nmr_geoms; ++i) {
        if (_geoms[i]->DynTypeId() != ske_Blend::TypeId()) continue;
        auto* blend = static_cast<ske_Blend*>(_geoms[i]);
        // A blend names the geometries it trims by sketch id, not by record id as a dimension
        // does, so the lookup goes through the sketch instead of the maps above.
        blend->SetTrimmedGeomA(GetGeomForEdit(static_cast<int>(blend->IdA())));
        blend->SetTrimmedGeomB(GetGeomForEdit(static_cast<int>(blend->IdB())));
    }
    cmdC_WIP::Get().Milestone(atr_String("    "));
}

// Turns stored ids into pointers in three passes: the vertices of each geometry, the owners of
// each vertex, then regeneration. The tables must be filled and the ids refreshed before the call.
void ske_Sketch::RestorePointers() {
    for (int i = 0; i < _nmr_geoms; ++i) {
        ske_Geom* g = _geoms[i];
        // Id 0 means the geometry has no such handle, and the handle is then left as it is.
        if (g->GetHandle1stID() != 0) g->SetHandle1st(GetVert(static_cast<int>(g->GetHandle1stID())));
        if (g->GetHandle2ndID() != 0) g->SetHandle2nd(GetVert(static_cast<int>(g->GetHandle2ndID())));
    }
    for (int i = 0; i < _nmr_vertices; ++i) {
        ske_SkVertex* v = _vertices[i];
        // Uses are numbered from 1, and the owner goes back to the same number k it was stored
        // under. The order matters to NextInChain, which prefers the highest acceptable use at a
        // vertex.
        for (int k = v->UseCount(); k >= 1; --k) {
            const unsigned int ownerId = v->StoredOwnerId(k);
            // A missing owner does not stop the read at this point: the use is left without a
            // restored owner and is reported only when debugging is on.
            if (ske_Geom* g = GetGeomForEdit(static_cast<int>(ownerId))) {
                v->SetOwner(g, k);
            } else if (Debugging()) {
                pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", __LINE__);
                pnt_debugPrint << "Vertex id " << v->GetID() << " is missing an owner " << ownerId << '\n';
                pnt_PrettyPrint::EndDebug();
            }
        }
    }
    // Lines, circles and spots work on their vertices' point objects again.
    for (int i = 0; i < _nmr_geoms; ++i) {
        const std::uint32_t kind = _geoms[i]->DynTypeId();
        if (kind == ske_Line::TypeId() || kind == ske_Circle::TypeId() || kind == ske_Spot::TypeId())
            _geoms[i]->Regenerate();
    }
}

// Declares the stored fields with their kinds, using the same handles as reading and writing. The
// three entity tables are declared as object lists, matching the collection type that
// ske_writeList checks; the box and the transforms are single objects with the type ids of their
// classes.
void ske_Sketch::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ske_Sketch>("ske_Sketch", 800, gml_BaseSketch::TypeId()))
        .AddAttribute(kLastUserId, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kLastReferenceId, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kId, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kBBox, cls_AttrObject, gsl_BBox::TypeId(), cls_CollNone)
        .AddAttribute(kSheetAuto, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kGridAuto, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kGridSize, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kSheetSize, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kGridDisplayOn, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kGridFrequency, cls_AttrInt, 0, cls_CollNone)
        .AddAttribute(kConstructionsDisplayOn, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kDimensionTextHeight, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kDimensionDigits, cls_AttrInt, 0, cls_CollNone)
        .AddAttribute(kDisplayDimensions, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kNmrGeoms, cls_AttrInt, 0, cls_CollNone)
        .AddAttribute(kNmrVertices, cls_AttrInt, 0, cls_CollNone)
        .AddAttribute(kNmrDims, cls_AttrInt, 0, cls_CollNone)
        .AddAttribute(kGeoms, cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(kVertices, cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(kDims, cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(kRigidTransform, cls_AttrObject, gsl_PersistentMatrix::TypeId(), cls_CollNone)
        .AddAttribute(kInverseTransform, cls_AttrObject, gsl_PersistentMatrix::TypeId(), cls_CollNone)
        .AddAttribute(kSketch2GridTransform, cls_AttrObject, gsl_PersistentMatrix::TypeId(), cls_CollNone)
        .AddAttribute(kViewType, cls_AttrInt, 0, cls_CollNone)
        .AddAttribute(kTimestamp, cls_AttrDouble, 0, cls_CollNone);
}

// Copies through the records instead of member by member, so the new sketch gets entities of its
// own with links among themselves and none into the source. The temporary copy is emptied into
// this sketch by TakeOver and then destroyed.
ske_Sketch::ske_Sketch(const ske_Sketch& source) : gml_BaseSketch(source) {
    // TakeOver swaps, so this sketch needs valid tables to give away; the temporary copy ends up
    // with them and disposes of them.
    InitTables(nullptr);
    std::unique_ptr<ske_Sketch> copy(static_cast<ske_Sketch*>(source.DeepCopy()));
    // Done on the temporary copy before the swap, so this sketch receives contents that are
    // already recalculated and tidied.
    copy->RecalculateIPsDims();
    copy->Tidy(true, true, true, true);
    TakeOver(*copy);
    gml_BaseSketch::operator=(*copy);  // the copy's record id
    // The pointer came over from the temporary copy in the swap. Dropping it lets the new sketch
    // begin without an undo state; delete does nothing if it is null.
    delete _undo_sketch;
    _undo_sketch = nullptr;
    // Set last, so that the copy carries the source's time whatever the steps above did to the
    // member.
    _timestamp = source.GetTimeStamp();
}

// Exchanges the contents of two sketches. Swapping leaves each table with exactly one owner, where
// plain assignment would leave two sketches freeing the same memory. A member left out here would
// stay behind with o, so a new member has to be added. The base class part is not exchanged; the
// copy constructor assigns it separately.
void ske_Sketch::TakeOver(ske_Sketch& o) {
    using std::swap;
    swap(_duplicate, o._duplicate);
    swap(_last_user_id, o._last_user_id);
    swap(_last_temp_id, o._last_temp_id);
    swap(_last_reference_id, o._last_reference_id);
    swap(_id_kind, o._id_kind);
    swap(_id, o._id);
    swap(_grid_size, o._grid_size);
    swap(_sheet_size, o._sheet_size);
    swap(_sheet_auto, o._sheet_auto);
    swap(_grid_auto, o._grid_auto);
    swap(_grid_display_on, o._grid_display_on);
    swap(_grid_frequency, o._grid_frequency);
    swap(_constructions_display_on, o._constructions_display_on);
    swap(_dimension_text_height, o._dimension_text_height);
    swap(_dimension_digits, o._dimension_digits);
    swap(_display_dimensions, o._display_dimensions);
    swap(_ip_calculations_on, o._ip_calculations_on);
    swap(_old_style_ids_on, o._old_style_ids_on);
    // The allocated sizes have to travel with their tables. A table of 10 entries paired with the
    // other sketch's size of 50 would be written past its end.
    swap(_geoms_size, o._geoms_size);
    swap(_dims_size, o._dims_size);
    swap(_vertices_size, o._vertices_size);
    swap(_ips_size, o._ips_size);
    swap(_profiles_size, o._profiles_size);
    swap(_address_map_size, o._address_map_size);
    // Count, table and id table describe the same geometries and go over together; the vertices
    // below are handled alike.
    swap(_nmr_geoms, o._nmr_geoms);
    swap(_geoms, o._geoms);
    swap(_geom_ids, o._geom_ids);
    swap(_nmr_vertices, o._nmr_vertices);
    swap(_vertices, o._vertices);
    swap(_vertex_ids, o._vertex_ids);
    swap(_nmr_dims, o._nmr_dims);
    swap(_dims, o._dims);
    swap(_nmr_ips, o._nmr_ips);
    swap(_ips, o._ips);
    swap(_last_ip_id, o._last_ip_id);
    swap(_bbox, o._bbox);
    // The chain, and the profiles further down, hold pointers to geometries, so they must move
    // along with the geometry table or they would point into the other sketch.
    swap(_nmr_chain, o._nmr_chain);
    swap(_chain, o._chain);
    swap(_chain_closed, o._chain_closed);
    swap(_nmr_group, o._nmr_group);
    swap(_group, o._group);
    swap(_address_map, o._address_map);
    swap(_nmr_address_map, o._nmr_address_map);
    swap(_profile_failure, o._profile_failure);
    swap(_nmr_profiles, o._nmr_profiles);
    swap(_profile_sizes, o._profile_sizes);
    swap(_profile_chains, o._profile_chains);
    swap(_profile_closed, o._profile_closed);
    swap(_profile_enclosure, o._profile_enclosure);
    swap(_profile_open_ends, o._profile_open_ends);
    swap(_rigid_transform, o._rigid_transform);
    swap(_inverse_transform, o._inverse_transform);
    swap(_sketch2grid_transform, o._sketch2grid_transform);
    // The undo sketch changes hands as well; whoever holds the pointer afterwards is responsible
    // for deleting it.
    swap(_undo_sketch, o._undo_sketch);
    swap(_viewType, o._viewType);
    swap(_timestamp, o._timestamp);
    // The record identities of the sketch and its three lists go with the contents, so a later
    // DBWrite writes this sketch under the uids that came with the entities.
    swap(m_Uid, o.m_Uid);
    swap(m_GeomListUid, o.m_GeomListUid);
    swap(m_VertexListUid, o.m_VertexListUid);
    swap(m_DimListUid, o.m_DimListUid);
}
