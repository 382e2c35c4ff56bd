// The three thin descriptors: coedge, face and vertex found with one plain lookup.
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "geu/impl/geu_CurvDescriptor.h"
#include "geu/impl/geu_DotDescriptor.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

// --- geu_CurvDescriptor ------------------------------------------------------------------------------

geu_CurvDescriptor::geu_CurvDescriptor(const geu_CurvDescriptor* other) : geu_GeomDescriptor(other) {}
geu_CurvDescriptor::geu_CurvDescriptor(const gml_CoedgeGI* coedge, int partInst)
    : geu_GeomDescriptor(coedge, partInst) {}
// The base reads through a copy of the visitor; only the record id is taken here.
geu_CurvDescriptor::geu_CurvDescriptor(const cls_ReadVisitor& visitor)
    : geu_GeomDescriptor(cls_ReadVisitor(visitor)), m_CurvUid(visitor.GetUid()) {}
geu_CurvDescriptor::~geu_CurvDescriptor() = default;

void geu_CurvDescriptor::DBWrite(const cls_WriteVisitor& visitor) const {
    // A false StartWrite skips the base part too.
    if (!visitor.StartWrite(TypeId(), m_CurvUid)) return;
    cls_WriteVisitor base(visitor, geu_GeomDescriptor::TypeId());
    geu_GeomDescriptor::DBWrite(base);
}

void geu_CurvDescriptor::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // Registered under the literal version 800, with geu_GeomDescriptor as the base, matching the
    // base visitor opened in DBWrite.
    registrar.AddClassMD(
        new cls_TypeAdapter<geu_CurvDescriptor>("geu_CurvDescriptor", 800, geu_GeomDescriptor::TypeId()));
}

// Finds the coedge through _parent_id in both routes; _entity_id is not consulted. A hit also
// updates the descriptor: the point route records the component, the id route refreshes _point.
gml_CoedgeGI* geu_CurvDescriptor::FindEntity(const gml_GeometricModel* model) {
    if (!model) return nullptr;
    if (UsePoint()) {
        gml_GeometricModel::CompList coedges;
        model->GetGMComps(COEDGE_TYPE, coedges);
        // The component with the parent id is turned into an index that serves as a hint for the
        // search by point. The id is not tested for null first, unlike in the id route.
        const int hint = HintIndex(model->ComponentByPersId(_parent_id, COEDGE_TYPE, true));
        gml_GeometricComponent* found = gml_GetMatchingComponent(coedges, _point, hint);
        // The stored part instance is passed back in, so the record keeps the instance the
        // descriptor already had. On a miss nothing is recorded.
        if (found) RecordComponent(found, static_cast<int>(_part_inst));
        // The cast relies on the list having been filled with COEDGE_TYPE only; a null result
        // stays null.
        return static_cast<gml_CoedgeGI*>(found);
    }
    if (IsNullId(_parent_id)) return nullptr;
    gml_GeometricComponent* found = model->ComponentByPersId(_parent_id, COEDGE_TYPE, true);
    if (found) _point = found->GetArbitraryPointIn();
    return static_cast<gml_CoedgeGI*>(found);
}

// --- geu_SurfDescriptor ------------------------------------------------------------------------------

geu_SurfDescriptor::geu_SurfDescriptor(const geu_SurfDescriptor* other) : geu_GeomDescriptor(other) {}
geu_SurfDescriptor::geu_SurfDescriptor(const gml_FaceGI* face, int partInst) : geu_GeomDescriptor(face, partInst) {}
// The instance id of the part-instance component becomes the signed part instance that the base
// constructor takes.
geu_SurfDescriptor::geu_SurfDescriptor(const gml_BaseIGC<gml_FaceGI>& face)
    : geu_GeomDescriptor(face.Component(), static_cast<int>(face.InstanceId())) {}
geu_SurfDescriptor::geu_SurfDescriptor(const cls_ReadVisitor& visitor)
    : geu_GeomDescriptor(cls_ReadVisitor(visitor)), m_SurfUid(visitor.GetUid()) {}
geu_SurfDescriptor::~geu_SurfDescriptor() = default;

void geu_SurfDescriptor::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite declines, neither this part nor the base part is written.
    if (!visitor.StartWrite(TypeId(), m_SurfUid)) return;
    cls_WriteVisitor base(visitor, geu_GeomDescriptor::TypeId());
    geu_GeomDescriptor::DBWrite(base);
}

void geu_SurfDescriptor::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(
        new cls_TypeAdapter<geu_SurfDescriptor>("geu_SurfDescriptor", 800, geu_GeomDescriptor::TypeId()));
}

// Same shape as the coedge lookup, but the search by id uses the entity id as well as the parent
// id. A null model gives null in both routes.
gml_FaceGI* geu_SurfDescriptor::FindEntity(const gml_GeometricModel* model) {
    if (!model) return nullptr;
    if (UsePoint()) {
        gml_GeometricModel::CompList faces;
        model->GetGMComps(FACE_TYPE, faces);
        // This is the same two-id lookup as in the id route, used here only to tell the search by
        // point where to look first.
        const int hint = HintIndex(model->ComponentByPersId(_parent_id, _entity_id, FACE_TYPE));
        gml_GeometricComponent* found = gml_GetMatchingComponent(faces, _point, hint);
        if (found) RecordComponent(found, static_cast<int>(_part_inst));
        return static_cast<gml_FaceGI*>(found);
    }
    // A null entity id ends the search even when a parent id is set, so the parent id is only a
    // fallback for an entity id that is set but not found.
    if (IsNullId(_entity_id)) return nullptr;
    gml_GeometricComponent* found = model->ComponentByPersId(_parent_id, _entity_id, FACE_TYPE);
    // Leaves _point on the face found by id; after a miss the old point stays.
    if (found) _point = found->GetArbitraryPointIn();
    return static_cast<gml_FaceGI*>(found);
}

// --- geu_DotDescriptor -------------------------------------------------------------------------------

geu_DotDescriptor::geu_DotDescriptor(const geu_DotDescriptor* other) : geu_GeomDescriptor(other) {}
geu_DotDescriptor::geu_DotDescriptor(const gml_VertexGI* vertex, unsigned partInst)
    : geu_GeomDescriptor(vertex, static_cast<int>(partInst)) {}
geu_DotDescriptor::geu_DotDescriptor(const cls_ReadVisitor& visitor)
    : geu_GeomDescriptor(cls_ReadVisitor(visitor)), m_DotUid(visitor.GetUid()) {}
geu_DotDescriptor::~geu_DotDescriptor() = default;

void geu_DotDescriptor::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_DotUid)) return;
    cls_WriteVisitor base(visitor, geu_GeomDescriptor::TypeId());
    geu_GeomDescriptor::DBWrite(base);
}

void geu_DotDescriptor::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(
        new cls_TypeAdapter<geu_DotDescriptor>("geu_DotDescriptor", 800, geu_GeomDescriptor::TypeId()));
}

// Unlike the coedge and face lookups, the id route here has no early return for a null id: either
// id alone is enough to find the vertex.
gml_VertexGI* geu_DotDescriptor::FindEntity(const gml_GeometricModel* model) {
    if (!model) return nullptr;
    if (UsePoint()) {
        gml_GeometricModel::CompList vertices;
        model->GetGMComps(VERTEX_TYPE, vertices);
        // The hint is a fixed 0, with no id lookup behind it, so the stored ids play no part in
        // the point route.
        gml_GeometricComponent* found = gml_GetMatchingComponent(vertices, _point, 0);
        if (found) RecordComponent(found, static_cast<int>(_part_inst));
        return static_cast<gml_VertexGI*>(found);
    }
    gml_GeometricComponent* found = nullptr;
    // The entity id is tried first, and the parent id only if that gave nothing. With a null
    // entity id and a set parent id just the second lookup runs; with both null neither runs and
    // the result is null.
    if (!IsNullId(_entity_id)) found = model->ComponentByPersId(_entity_id, VERTEX_TYPE, true);
    if (!found && !IsNullId(_parent_id)) found = model->ComponentByPersId(_parent_id, VERTEX_TYPE, true);
    // Whichever id led to the vertex, the stored point is taken from it.
    if (found) _point = found->GetArbitraryPointIn();
    return static_cast<gml_VertexGI*>(found);
}
