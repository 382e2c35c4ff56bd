// Copying geometry into the group and pasting another sketch: the copies are made by the copy
// constructors of their kinds, then every link of a copy is pointed at the copy of what it named
// through the address map (none when that entity was not copied).
#include <algorithm>
#include <vector>

#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_DimObl.h"
#include "ske/impl/ske_DimRad.h"
#include "ske/impl/ske_DimVer.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Spline.h"

namespace {

// Level 2 or higher for package 779 turns the trace lines on.
bool Debugging() { return typ_DebugFlags::GetDebugFlags(779) >= 2; }

void DebugLine(const char* text, unsigned int value) {
    if (!Debugging()) return;
    pnt_debugPrint << text << value << '\n';
}

// The match is exact: a blend does not count as a ske_Arc here, which is why RewireGeom has to
// test for both.
template <class Kind>
bool IsKind(const ske_Geom* g) {
    return g && g->DynTypeId() == Kind::TypeId();
}

// Negative ids are skipped before the cast, since -1 would otherwise turn into the largest
// unsigned value and could match an id.
bool Listed(int n, const int* ids, unsigned int id) {
    for (int i = 0; i < n; ++i)
        if (ids[i] >= 0 && static_cast<unsigned int>(ids[i]) == id) return true;
    return false;
}

}  // namespace

// --- the address map

void ske_Sketch::MapRestart() {
    // Resetting the count is enough to forget the old pairs; the storage is reused.
    _nmr_address_map = 0;
    // One pair maps none to none, so that absent links stay absent without a warning.
    MapInsert(nullptr, nullptr);
}

// Used for vertices and dimensions, while geometry goes in through MapInsert. The middle field of
// the entry stays null for these pairs.
void ske_Sketch::MapInsertEntity(const void* source, void* copy) {
    GrowAddressMap(1);
    _address_map[_nmr_address_map++] = AddressMapEntry{source, nullptr, copy};
}

// Null comes back both for a null source and for one that was not copied, so a caller that must
// tell them apart has to test the source first, as Paste does for dimensions.
void* ske_Sketch::MapLookupEntity(const void* source) const {
    if (!source) return nullptr;
    for (int i = 0; i < _nmr_address_map; ++i)
        if (_address_map[i].source == source) return _address_map[i].copy;
    return nullptr;
}

// --- appending copies

void ske_Sketch::AppendGeom(ske_Geom* g, unsigned int id) {
    // _geom_ids runs parallel to _geoms, so the id is stored in the object and at the same index
    // in both arrays. Growing must come first because the writes go to the next free slot.
    GrowGeoms(1);
    g->SetID(id);
    _geom_ids[_nmr_geoms] = id;
    _geoms[_nmr_geoms++] = g;
}

void ske_Sketch::AppendVertex(ske_SkVertex* v, unsigned int id) {
    GrowVertices(1);
    v->SetID(id);
    _vertex_ids[_nmr_vertices] = id;
    _vertices[_nmr_vertices++] = v;
}

// Dimensions have no parallel id array; the id lives in the object alone.
void ske_Sketch::AppendDim(ske_Dim* d, unsigned int id) {
    GrowDims(1);
    d->SetID(id);
    _dims[_nmr_dims++] = d;
}

// The id ranges are tested from the highest down, so an id lands in the first range it reaches. A
// counter never drops: with _last_user_id 12, a user id of 9 leaves 12 and one of 15 makes it 15.
void ske_Sketch::KeepIdsAbove(unsigned int id) {
    if (id >= kFirstTempId)
        _last_temp_id = std::max(_last_temp_id, id);
    else if (id >= kFirstReferenceId)
        _last_reference_id = std::max(_last_reference_id, id);
    else
        _last_user_id = std::max(_last_user_id, id);
}

// A fresh copy still names the source's vertices and geometry, and each of those links is looked
// up and replaced. Run it once per copy, and only after all geometry and vertices are in the map:
// a link to something not yet entered becomes null, and so would a link that already names a copy.
void ske_Sketch::RewireGeom(ske_Geom* g) const {
    const auto vertex = [this](const ske_SkVertex* v) { return static_cast<ske_SkVertex*>(MapLookupEntity(v)); };
    const auto geom = [this](const ske_Geom* o) { return o ? MapLookup(o) : nullptr; };
    g->SetHandle1st(vertex(g->GetHandle1st()));
    g->SetHandle2nd(vertex(g->GetHandle2nd()));
    if (IsKind<ske_Line>(g)) {
        auto* line = static_cast<ske_Line*>(g);
        line->SetStartBlend(geom(line->StartBlend()));
        line->SetEndBlend(geom(line->EndBlend()));
    } else if (IsKind<ske_Arc>(g) || IsKind<ske_Blend>(g)) {
        // A blend is handled as an arc for its centre handle and then gets its own links below.
        auto* arc = static_cast<ske_Arc*>(g);
        arc->SetHandleCen(vertex(arc->HandleCen()));
        if (IsKind<ske_Blend>(g)) {
            auto* blend = static_cast<ske_Blend*>(g);
            blend->SetTrimmedGeomA(geom(blend->TrimmedGeomA()));
            blend->SetTrimmedGeomB(geom(blend->TrimmedGeomB()));
            ske_Geom *a = nullptr, *b = nullptr;
            blend->GetReplacedBlends(a, b);
            blend->SetReplacedBlends(geom(a), geom(b));
        }
    } else if (IsKind<ske_Ellipse>(g)) {
        auto* ellipse = static_cast<ske_Ellipse*>(g);
        ellipse->SetCenterHandle(vertex(ellipse->CenterHandle()));
    } else if (IsKind<ske_Spline>(g)) {
        auto* spline = static_cast<ske_Spline*>(g);
        for (int k = 0; k < spline->NmrHandles(); ++k) spline->SetNthHandle(k, vertex(spline->GetNthHandle(k)));
    }
}

// --- copying into the group

bool ske_Sketch::IsCopyable(int n, const int* ids) const {
    // A blend can be copied only together with both geometries it trims. If blend 9 trims 4 and 5,
    // the ids 9, 4 are refused and 9, 4, 5 pass. Ids that name no geometry do not cause a refusal.
    for (int i = 0; i < n; ++i) {
        const ske_Geom* g = GetGeom(ids[i]);
        if (!IsKind<ske_Blend>(g)) continue;
        const auto* blend = static_cast<const ske_Blend*>(g);
        const ske_Geom* a = blend->TrimmedGeomA();
        const ske_Geom* b = blend->TrimmedGeomB();
        if (!a || !b || !Listed(n, ids, a->GetID()) || !Listed(n, ids, b->GetID())) return false;
    }
    return true;
}

// Copies the listed geometry with its vertices inside this sketch and makes the new vertices the
// group. Dimensions are not copied.
bool ske_Sketch::CopyAndGroup(int n, const int* ids) {
    SetIdKind(FOREGROUND);
    // The whole list is checked before the first copy is made, so a refusal adds nothing to the
    // sketch.
    if (n <= 0 || !ids || !IsCopyable(n, ids)) return false;
    GrowGeoms(n);
    MapRestart();
    // The sketch is source and target at once. These counts keep the loops from copying their own
    // copies, and later mark where the new entries start.
    const int geomsBefore = _nmr_geoms, verticesBefore = _nmr_vertices;
    std::vector<ske_Geom*> sources;
    // Walking the sketch rather than ids means that an id listed twice is copied once, and that
    // copies keep the sketch's order.
    for (int i = 0; i < geomsBefore; ++i) {
        ske_Geom* g = _geoms[i];
        if (!Listed(n, ids, g->GetID())) continue;
        ske_Geom* copy = CopyGeomOfKind(*g);
        if (!copy) continue;
        AppendGeom(copy, NextId());
        DebugLine("-dbg- New geom ", copy->GetID());
        MapInsert(g, copy);
        sources.push_back(g);
    }
    if (sources.empty()) return false;
    for (int i = 0; i < verticesBefore; ++i) {
        ske_SkVertex* v = _vertices[i];
        bool handle = false;
        // Owners are numbered from 1 to UseCount(). One copied owner is enough for the vertex to
        // be copied too.
        for (int k = 1; k <= v->UseCount() && !handle; ++k)
            handle = v->Owner(k) && std::find(sources.begin(), sources.end(), v->Owner(k)) != sources.end();
        if (!handle) continue;
        auto* copy = new ske_SkVertex(*v);
        AppendVertex(copy, NextId());
        DebugLine("-dbg- New vertex ", copy->GetID());
        MapInsertEntity(v, copy);
    }
    DebugLine("CopyAndGroup rewire geoms ", static_cast<unsigned int>(_nmr_geoms - geomsBefore));
    for (int i = geomsBefore; i < _nmr_geoms; ++i) RewireGeom(_geoms[i]);
    DebugLine("CopyAndGroup rewire vertices ", static_cast<unsigned int>(_nmr_vertices - verticesBefore));
    for (int i = verticesBefore; i < _nmr_vertices; ++i) {
        ske_SkVertex* v = _vertices[i];
        for (int k = v->UseCount(); k >= 1; --k) {
            if (k > v->UseCount()) continue;
            ske_Geom* owner = v->Owner(k);
            ske_Geom* copy = owner ? MapLookup(owner) : nullptr;
            if (copy)
                v->SetOwner(copy, k);
            else
                v->UseCountDecr(owner);
        }
    }
    // Regenerating waits until handles and owners all name copies, so that no copy is computed
    // from the source's vertices.
    for (int i = geomsBefore; i < _nmr_geoms; ++i) _geoms[i]->Regenerate();
    // The old group is dropped, leaving just the new vertices for the group operation that may
    // follow.
    GroupClear();
    for (int i = verticesBefore; i < _nmr_vertices; ++i) GroupAddVertex(static_cast<int>(_vertices[i]->GetID()));
    UpdateTimeStamp();
    return true;
}

// The move acts on the group, which by then holds the copies' vertices, so the sources stay put.
// When copying fails, the && keeps the previous group from being moved. The three functions below
// work the same way.
bool ske_Sketch::CopyMove(int n, const int* ids, const gsl_Vector& v) {
    return CopyAndGroup(n, ids) && GroupMove(v, true);
}

bool ske_Sketch::CopyRotate(int n, const int* ids, const gsl_Point& center, double degrees) {
    return CopyAndGroup(n, ids) && GroupRotate(center, degrees, true);
}

// Copies receive new ids, so lineId still names the original line even when that line is among
// those copied.
bool ske_Sketch::CopyMirror(int n, const int* ids, int lineId) {
    return CopyAndGroup(n, ids) && GroupMirror(lineId, true);
}

bool ske_Sketch::CopyScale(int n, const int* ids, double factor, const gsl_Point& center) {
    return CopyAndGroup(n, ids) && GroupScale(factor, center, true);
}

// --- pasting

int ske_Sketch::Paste(const ske_Sketch* other, bool newIds) {
    // Pasting a sketch into itself is refused, since the loops below would walk arrays that grow
    // as they run.
    if (!other || other == this) return 0;
    SetIdKind(FOREGROUND);
    const ske_Sketch* source = other;
    // With new ids only what a tidied sketch keeps is pasted: DOOMED and temporary geometry,
    // blends of geometry left behind, vertices no pasted geometry uses and dimensions on what
    // was left behind stay in the source. The source itself is not changed.
    const auto keepGeom = [newIds](const ske_Geom* g) {
        if (!newIds) return true;
        // A missing geometry counts as gone, so a blend that lacks one of its trimmed geometries
        // is left out as well.
        const auto gone = [](const ske_Geom* x) {
            return !x || x->GetDrawType() == DOOMED || x->GetDrawType() == TEMP_CONSTRUCTION;
        };
        if (gone(g)) return false;
        if (IsKind<ske_Blend>(g)) {
            const auto* b = static_cast<const ske_Blend*>(g);
            if (gone(b->TrimmedGeomA()) || gone(b->TrimmedGeomB())) return false;
        }
        return true;
    };
    GrowAddressMap(source->_nmr_dims + source->_nmr_vertices + source->_nmr_geoms);
    MapRestart();
    GrowGeoms(source->_nmr_geoms);
    // Kept ids raise this sketch's counters, so that no entity created later repeats one.
    const auto idFor = [this, newIds](unsigned int sourceId) {
        if (newIds) return NextId();
        KeepIdsAbove(sourceId);
        return sourceId;
    };
    const int geomsBefore = _nmr_geoms, verticesBefore = _nmr_vertices, dimsBefore = _nmr_dims;
    // Geometry that is skipped never enters the map. The vertex and dimension loops rely on this
    // to find out what was left behind.
    for (int i = 0; i < source->_nmr_geoms; ++i) {
        if (!keepGeom(source->_geoms[i])) continue;
        ske_Geom* copy = CopyGeomOfKind(*source->_geoms[i]);
        if (!copy) continue;
        AppendGeom(copy, idFor(source->_geoms[i]->GetID()));
        DebugLine("-dbg- New geom ", copy->GetID());
        MapInsert(source->_geoms[i], copy);
    }
    // The result counts geometry only, not vertices or dimensions.
    const int pasted = _nmr_geoms - geomsBefore;
    for (int i = 0; i < source->_nmr_vertices; ++i) {
        const ske_SkVertex* v = source->_vertices[i];
        if (newIds) {
            bool used = false;
            // An owner found in the map is one that was pasted. With kept ids this test is skipped
            // and every vertex comes along.
            for (int k = 1; k <= v->UseCount() && !used; ++k) used = v->Owner(k) && MapLookup(v->Owner(k));
            if (!used || v->GetDrawType() == DOOMED_VERTEX) continue;
        }
        auto* copy = new ske_SkVertex(*v);
        AppendVertex(copy, idFor(v->GetID()));
        DebugLine("-dbg- New vertex ", copy->GetID());
        MapInsertEntity(v, copy);
    }
    for (int i = 0; i < source->_nmr_dims; ++i) {
        const ske_Dim* d = source->_dims[i];
        if (newIds) {
            // A reference that is null in the source does not make a dimension lost; only one that
            // is set but has no copy does. A radius dimension with no second geometry is therefore
            // kept if its first was pasted.
            const bool lost = d->GetDrawType() == DOOMED_DIM ||
                              (d->ReferenceVertexA() && !MapLookupEntity(d->ReferenceVertexA())) ||
                              (d->ReferenceVertexB() && !MapLookupEntity(d->ReferenceVertexB())) ||
                              (d->ReferenceGeomA() && !MapLookup(d->ReferenceGeomA())) ||
                              (d->ReferenceGeomB() && !MapLookup(d->ReferenceGeomB()));
            if (lost) continue;
        }
        ske_Dim* copy = CopyDimOfKind(*d);
        if (!copy) continue;
        AppendDim(copy, idFor(d->GetID()));
        MapInsertEntity(d, copy);
    }
    DebugLine("Paste rewire geoms ", static_cast<unsigned int>(_nmr_geoms - geomsBefore));
    for (int i = geomsBefore; i < _nmr_geoms; ++i) RewireGeom(_geoms[i]);
    DebugLine("Paste rewire vertices ", static_cast<unsigned int>(_nmr_vertices - verticesBefore));
    // The copied vertices still list the source's owners. The walk goes downwards for the same
    // reason as in CopyAndGroup.
    for (int i = verticesBefore; i < _nmr_vertices; ++i) {
        ske_SkVertex* v = _vertices[i];
        for (int k = v->UseCount(); k >= 1; --k) {
            if (k > v->UseCount()) continue;
            ske_Geom* owner = v->Owner(k);
            if (ske_Geom* copy = owner ? MapLookup(owner) : nullptr)
                v->SetOwner(copy, k);
            else if (newIds)
                v->UseCountDecr(owner);
        }
    }
    // Geometry is brought up to date before the dimensions are attached to it.
    for (int i = geomsBefore; i < _nmr_geoms; ++i) _geoms[i]->Regenerate();
    const auto vertex = [this](const ske_SkVertex* v) { return static_cast<ske_SkVertex*>(MapLookupEntity(v)); };
    const auto geom = [this](const ske_Geom* g) { return g ? MapLookup(g) : nullptr; };
    // The copied dimensions still refer to source entities, so each reference is read, mapped and
    // set again through the setter of its kind: two vertices for horizontal, vertical and oblique,
    // one geometry for radius, two for angle.
    for (int i = dimsBefore; i < _nmr_dims; ++i) {
        ske_Dim* d = _dims[i];
        const std::uint32_t kind = d->DynTypeId();
        if (kind == ske_DimHor::TypeId())
            static_cast<ske_DimHor*>(d)->SetVertices(vertex(d->ReferenceVertexA()), vertex(d->ReferenceVertexB()));
        else if (kind == ske_DimVer::TypeId())
            static_cast<ske_DimVer*>(d)->SetVertices(vertex(d->ReferenceVertexA()), vertex(d->ReferenceVertexB()));
        else if (kind == ske_DimObl::TypeId())
            static_cast<ske_DimObl*>(d)->SetVertices(vertex(d->ReferenceVertexA()), vertex(d->ReferenceVertexB()));
        else if (kind == ske_DimRad::TypeId())
            static_cast<ske_DimRad*>(d)->SetGeom(geom(d->ReferenceGeomA()));
        else if (kind == ske_DimAng::TypeId())
            static_cast<ske_DimAng*>(d)->SetLines(geom(d->ReferenceGeomA()), geom(d->ReferenceGeomB()));
    }
    // Recalculation comes last, when no pasted dimension of these kinds refers to the source
    // sketch any longer.
    RecalculateIPsDims();
    UpdateTimeStamp();
    return pasted;
}
