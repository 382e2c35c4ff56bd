/*
 * Records an edge through one of its coedges and finds it again in a geometric model, by
 * persistent id or by recorded point. FindEntityUnique goes through FindEdgeUnique to
 * FindEdgeCandidates, which picks the route from UsePoint(); the virtual test comes last. A find
 * changes the descriptor: it refreshes the point and, with the lower dimension, the vertex
 * positions, and the point route also records the found coedge, so the next find starts from what
 * this one left. FindConnectorEdge is a separate search without vertex check or virtual test.
 */
#include "geu/impl/geu_EdgeDescriptor.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "geu/impl/geu_DebugNotes.h"
#include "geu/impl/geu_ListIO.h"
#include "gml/impl/gml_BoundingQueries.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace {
// The reading constructor, DBWrite and BuildClassMetadata share these handles, so an index or name
// changed here changes the stored record in all three. Each vertex id is stored as two integers.
const cls_FieldHandle kVert1Pers(0, "_vert1_gt_pers_id");
const cls_FieldHandle kVert1Feature(1, "_vert1_gt_feature_id");
const cls_FieldHandle kVert2Pers(2, "_vert2_gt_pers_id");
const cls_FieldHandle kVert2Feature(3, "_vert2_gt_feature_id");
const cls_FieldHandle kVert1Point(4, "_vert1Point");
const cls_FieldHandle kVert2Point(5, "_vert2Point");
const cls_FieldHandle kFlip(6, "_flipCurveSense");
}  // namespace

// m_EdgeUid is deliberately absent from the copied fields, so the copy does not share the other's
// object id; the defaulted copy constructor does copy it.
geu_EdgeDescriptor::geu_EdgeDescriptor(const geu_EdgeDescriptor* other) : geu_CurvDescriptor(other) {
    if (!other) return;
    _vert1_gt_id = other->_vert1_gt_id;
    _vert2_gt_id = other->_vert2_gt_id;
    _vert1Point = other->_vert1Point;
    _vert2Point = other->_vert2Point;
    _flipCurveSense = other->_flipCurveSense;
}

geu_EdgeDescriptor::geu_EdgeDescriptor(const gml_CoedgeGI* coedge, unsigned partInst, bool useLowerDim)
    : geu_CurvDescriptor(coedge, static_cast<int>(partInst)) {
    _useLowerDim = useLowerDim;
    if (!coedge) return;
    // An edge without a start or end vertex keeps the id {0, 0} and a default point for that end.
    if (const gml_VertexGI* v = coedge->StartVertex()) {
        _vert1_gt_id = v->GetPersId();
        _vert1Point = v->GetArbitraryPointIn();
    }
    if (const gml_VertexGI* v = coedge->EndVertex()) {
        _vert2_gt_id = v->GetPersId();
        _vert2Point = v->GetArbitraryPointIn();
    }
}

geu_EdgeDescriptor::geu_EdgeDescriptor(const gml_BaseIGC<gml_CoedgeGI>& coedge, bool useLowerDim)
    : geu_EdgeDescriptor(coedge.Component(), coedge.InstanceId(), useLowerDim) {}

geu_EdgeDescriptor::geu_EdgeDescriptor(const cls_ReadVisitor& visitor)
    : geu_CurvDescriptor(cls_ReadVisitor(visitor)),
      _vert1_gt_id{visitor.Read(kVert1Pers, 0), visitor.Read(kVert1Feature, 0)},
      _vert2_gt_id{visitor.Read(kVert2Pers, 0), visitor.Read(kVert2Feature, 0)},
      _vert1Point(cls_ReadVisitor(visitor, kVert1Point)),
      _vert2Point(cls_ReadVisitor(visitor, kVert2Point)),
      _flipCurveSense(visitor.Read(kFlip, false)),
      m_EdgeUid(visitor.GetUid()) {}

geu_EdgeDescriptor::~geu_EdgeDescriptor() = default;

void geu_EdgeDescriptor::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite returns false nothing is written, neither the base part nor the fields of
    // this class.
    if (!visitor.StartWrite(TypeId(), m_EdgeUid)) return;
    {
        // The base part gets its own visitor under the curve descriptor's type id, and the block
        // ends that visitor before this class writes its own fields.
        cls_WriteVisitor base(visitor, geu_CurvDescriptor::TypeId());
        geu_CurvDescriptor::DBWrite(base);
    }
    visitor.Write(kVert1Pers, _vert1_gt_id.first);
    visitor.Write(kVert1Feature, _vert1_gt_id.second);
    visitor.Write(kVert2Pers, _vert2_gt_id.first);
    visitor.Write(kVert2Feature, _vert2_gt_id.second);
    geu_WritePoint(visitor, kVert1Point, _vert1Point);
    geu_WritePoint(visitor, kVert2Point, _vert2Point);
    visitor.Write(kFlip, _flipCurveSense);
}

void geu_EdgeDescriptor::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<geu_EdgeDescriptor>("geu_EdgeDescriptor", 800, geu_CurvDescriptor::TypeId()))
        .AddAttribute(kVert1Pers, cls_AttrInt, 1, cls_CollNone)
        .AddAttribute(kVert1Feature, cls_AttrInt, 1, cls_CollNone)
        .AddAttribute(kVert2Pers, cls_AttrInt, 1, cls_CollNone)
        .AddAttribute(kVert2Feature, cls_AttrInt, 1, cls_CollNone)
        .AddAttribute(kVert1Point, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kVert2Point, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kFlip, cls_AttrBool, 1, cls_CollNone);
}

void geu_EdgeDescriptor::Clear() {
    // Only the ids and the flag are reset; the vertex positions and everything inherited stay as
    // they are.
    _vert1_gt_id = {0, 0};
    _vert2_gt_id = {0, 0};
    _flipCurveSense = false;
}

bool geu_EdgeDescriptor::operator==(const geu_EdgeDescriptor& other) const {
    // The vertex ids are compared in order, so the pairs (a, b) and (b, a) differ here although
    // VerticesMatch accepts either. Positions and the flip flag are not compared by this class.
    return geu_CurvDescriptor::operator==(other) && SameId(_entity_id, other._entity_id) &&
           SameId(_vert1_gt_id, other._vert1_gt_id) && SameId(_vert2_gt_id, other._vert2_gt_id);
}

void geu_EdgeDescriptor::ReidentifyVertices(const gml_CoedgeGI* c) {
    // Only the two end vertices of c are candidates, so a recorded position cannot be matched to a
    // vertex elsewhere in the model. A null c leaves the list empty and the recorded ids
    // unchanged.
    omu_ObjVarray<gml_GeometricComponent> ends;
    const gml_VertexGI* start = c ? c->StartVertex() : nullptr;
    const gml_VertexGI* end = c ? c->EndVertex() : nullptr;
    if (start) ends.append(const_cast<gml_VertexGI*>(start));
    if (end) ends.append(const_cast<gml_VertexGI*>(end));
    if (ends.length() == 0) return;
    const gml_GeometricComponent* first = gml_GetMatchingComponent(ends, _vert1Point, 0);
    const gml_GeometricComponent* second = gml_GetMatchingComponent(ends, _vert2Point, 0);
    // One match fixes the other end by elimination: if the first position matches the end vertex
    // and the second matches nothing, the second becomes the start vertex. With no match at all
    // the coedge's own order, start then end, is taken.
    if (!(first && second)) {
        if (first)
            second = (first == start) ? end : start;
        else if (second)
            first = (second == start) ? end : start;
        else {
            first = start;
            second = end;
        }
    }
    if (first) _vert1_gt_id = first->GetPersId();
    if (second) _vert2_gt_id = second->GetPersId();
}

bool geu_EdgeDescriptor::VerticesMatch(const gml_CoedgeGI* c) const {
    // c must not be null. A missing end vertex counts as the id {0, 0}. Both orders are accepted:
    // recorded ids (a, b) match a coedge that runs from b to a.
    const gml_VertexGI* start = c->StartVertex();
    const gml_VertexGI* end = c->EndVertex();
    const cax_PersId s = start ? start->GetPersId() : cax_PersId{0, 0};
    const cax_PersId e = end ? end->GetPersId() : cax_PersId{0, 0};
    return (SameId(_vert1_gt_id, s) && SameId(_vert2_gt_id, e)) ||
           (SameId(_vert1_gt_id, e) && SameId(_vert2_gt_id, s));
}

void geu_EdgeDescriptor::RefreshPoints(const gml_CoedgeGI* c) {
    // c must not be null. The point is refreshed on each call, the vertex positions only when they
    // take part in finding; a missing vertex leaves its old position.
    _point = c->GetArbitraryPointIn();
    if (!_useLowerDim) return;
    if (const gml_VertexGI* v = c->StartVertex()) _vert1Point = v->GetArbitraryPointIn();
    if (const gml_VertexGI* v = c->EndVertex()) _vert2Point = v->GetArbitraryPointIn();
}

int geu_EdgeDescriptor::FindEdgeCandidates(const gml_GeometricModel* model, gml_CoedgeGI*** out, bool& flipped,
                                           bool checkSense, bool relaxed) {
    if (out) *out = nullptr;
    gml_CoedgeGI* c = nullptr;
    if (model && UsePoint()) {
        // The recorded point is copied before the search, because the sense test below has to be
        // made at the point as it was recorded, whatever the search does to _point.
        const gsl_Point recorded = _point;
        c = static_cast<gml_CoedgeGI*>(FindByPoint(model, COEDGE_TYPE));
        if (_useLowerDim) ReidentifyVertices(c);
        if (checkSense && c) {
            // The result of the call is ignored; forward starts as true, so a call that leaves it
            // untouched counts as not flipped. Without checkSense the stored flag is kept and
            // reported.
            bool forward = true;
            (void)c->HasForwardSense(recorded, forward);
            _flipCurveSense = !forward;
            if (_flipCurveSense) GEU_NOTE(geu_EdgeDescriptor, "Note: curve sense flipped!");
        }
        if (c) RecordComponent(c, static_cast<int>(_part_inst));
    } else if (model) {
        c = static_cast<gml_CoedgeGI*>(model->ComponentByPersId(_entity_id, COEDGE_TYPE, false));
        // The coedge found by id is dropped if its ends are not the recorded pair. The check is
        // skipped for a relaxed find, without the lower dimension, or when either recorded vertex
        // id is null, since there is then no full pair to compare.
        if (c && _useLowerDim && !relaxed && !IsNullId(_vert1_gt_id) && !IsNullId(_vert2_gt_id) && !VerticesMatch(c))
            c = nullptr;
    }
    if (!c) {
        GEU_NOTE(geu_EdgeDescriptor, "Regenerate: couldn't find selected edge using GT");
        return 0;
    }
    RefreshPoints(c);
    flipped = _flipCurveSense;
    if (out) {
        *out = geu_NewPointerArray<gml_CoedgeGI>(1);
        (*out)[0] = c;
    }
    return 1;
}

gml_CoedgeGI* geu_EdgeDescriptor::FindEdgeUnique(const gml_GeometricModel* model, bool& flipped, bool checkSense,
                                                 bool relaxed) {
    flipped = false;
    gml_CoedgeGI** found = nullptr;
    const int n = FindEdgeCandidates(model, &found, flipped, checkSense, relaxed);
    gml_CoedgeGI* c = (n == 1 && found) ? found[0] : nullptr;
    // This frees only the one-element array made by FindEdgeCandidates; the coedge itself is not
    // freed and is returned below. When the virtual test then rejects it, flipped may already have
    // been set, so callers should read it only with a non-null result.
    mem_Free(found);
    if (!c || !PassesVirtualTest(c, relaxed)) return nullptr;
    return c;
}

gml_GeometricComponent* geu_EdgeDescriptor::FindEntityUnique(const gml_GeometricModel* model, bool relaxed) {
    bool flipped = false;
    // The sense is not tested here, so this find leaves the stored flip flag alone and drops the
    // reported one.
    return FindEdgeUnique(model, flipped, false, relaxed);
}

gml_GeometricComponent* geu_EdgeDescriptor::FindConnectorEdge(const gml_GeometricModel& model) {
    gml_GeometricComponent* found = nullptr;
    if (UsePoint()) {
        omu_ObjVarray<gml_GeometricComponent> inside(3), atEnd(3);
        gml_GetMatchingCoedges(model, _point, inside, atEnd);
        // Coedges in the first list take precedence over those in the second, and each list is
        // walked from its last entry. Being at the point is not enough: the entry must also carry
        // the recorded entity id.
        for (const auto* list : {&inside, &atEnd}) {
            for (int i = list->length() - 1; i >= 0 && !found; --i)
                if (list->at(i) && SameId(list->at(i)->GetPersId(), _entity_id)) found = list->at(i);
            if (found) break;
        }
        if (found) RecordComponent(found, static_cast<int>(_part_inst));
    } else {
        found = model.ComponentByPersId(_entity_id, COEDGE_TYPE, false);
    }
    if (found) _point = found->GetArbitraryPointIn();
    return found;
}
