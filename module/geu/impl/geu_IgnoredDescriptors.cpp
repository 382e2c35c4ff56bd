// The descriptors of softened vertices and edges: found among the integrator's soft lists.
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/omu/omu_Varray.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "geu/impl/geu_DebugNotes.h"
#include "geu/impl/geu_IgnoredEdgeDscr.h"
#include "geu/impl/geu_IgnoredVtxDscr.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

// --- geu_IgnoredVtxDscr ------------------------------------------------------------------------------

geu_IgnoredVtxDscr::geu_IgnoredVtxDscr(const geu_VtxDescriptor* other) : geu_VtxDescriptor(other) {}
geu_IgnoredVtxDscr::geu_IgnoredVtxDscr(const gml_VertexGI* vertex, unsigned partInst)
    : geu_VtxDescriptor(vertex, partInst) {}
geu_IgnoredVtxDscr::geu_IgnoredVtxDscr(const gml_BaseIGC<gml_VertexGI>& vertex) : geu_VtxDescriptor(vertex) {}
// The base part is built first, from a copy of the visitor; the record id kept in m_IgnoredUid
// comes from the visitor itself.
geu_IgnoredVtxDscr::geu_IgnoredVtxDscr(const cls_ReadVisitor& visitor)
    : geu_VtxDescriptor(cls_ReadVisitor(visitor)), m_IgnoredUid(visitor.GetUid()) {}
geu_IgnoredVtxDscr::~geu_IgnoredVtxDscr() = default;

void geu_IgnoredVtxDscr::DBWrite(const cls_WriteVisitor& visitor) const {
    // A false StartWrite ends the write here, so the base part is left out as well.
    if (!visitor.StartWrite(TypeId(), m_IgnoredUid)) return;
    // The vertex part goes under the base class's own type id, the same id that BuildClassMetadata
    // names as the base. The two must stay in step.
    cls_WriteVisitor base(visitor, geu_VtxDescriptor::TypeId());
    geu_VtxDescriptor::DBWrite(base);
}

void geu_IgnoredVtxDscr::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(
        new cls_TypeAdapter<geu_IgnoredVtxDscr>("geu_IgnoredVtxDscr", ClassVersion, geu_VtxDescriptor::TypeId()));
}

// Looks the vertex up by point or by persistent id, as UsePoint() decides. Both routes search only
// the integrator's soft vertices, and both update the descriptor on a hit, which is why the method
// is not const.
gml_GeometricComponent* geu_IgnoredVtxDscr::FindEntityUnique(const gml_GeometricModel* model, bool) {
    gml_VirtualCompIntegrator* integrator = model ? model->GetVirtualCompIntegrator() : nullptr;
    // A missing model, a missing integrator and an empty soft list all count as empty. The null
    // test comes first, so the list is not touched without an integrator.
    const bool empty = !integrator || integrator->SoftVertices().length() == 0;
    if (UsePoint()) {
        if (!empty) {
            // The id lookup only supplies a hint here; the match itself is made on _point.
            const gml_VertexGI* hint = integrator->GetSoftVertexByPersId(_entity_id);
            gml_GeometricComponent* v = gml_GetMatchingComponent(integrator->SoftVertices(), _point, hint);
            if (v) {
                RecordComponent(v, static_cast<int>(_part_inst));
                return v;
            }
            if (geu_DebugOn()) pnt_debugPrint << "Failed to locate ignored vertex using point!" << '\n';
        }
    } else {
        // With no soft vertices the id route leaves silently, while the point route falls through
        // to the debug warning at the end.
        if (empty) return nullptr;
        if (gml_VertexGI* v = integrator->GetSoftVertexByPersId(_entity_id)) {
            // A hit by id refreshes the stored point, so _point then lies on the vertex just
            // found.
            _point = v->GetArbitraryPointIn();
            return v;
        }
    }
    if (geu_DebugOn()) WarnNotFound();
    return nullptr;
}

// --- geu_IgnoredEdgeDscr -----------------------------------------------------------------------------

geu_IgnoredEdgeDscr::geu_IgnoredEdgeDscr(const geu_EdgeDescriptor* other) : geu_EdgeDescriptor(other) {}
geu_IgnoredEdgeDscr::geu_IgnoredEdgeDscr(const gml_CoedgeGI* coedge, unsigned partInst, bool useLowerDim)
    : geu_EdgeDescriptor(coedge, partInst, useLowerDim) {}
geu_IgnoredEdgeDscr::geu_IgnoredEdgeDscr(const gml_BaseIGC<gml_CoedgeGI>& coedge, bool)
    : geu_EdgeDescriptor(coedge.Component(), coedge.InstanceId(), true) {}
// As for the vertex, the base reads through a copy of the visitor and this class keeps only the
// record id.
geu_IgnoredEdgeDscr::geu_IgnoredEdgeDscr(const cls_ReadVisitor& visitor)
    : geu_EdgeDescriptor(cls_ReadVisitor(visitor)), m_IgnoredUid(visitor.GetUid()) {}
geu_IgnoredEdgeDscr::~geu_IgnoredEdgeDscr() = default;

void geu_IgnoredEdgeDscr::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_IgnoredUid)) return;
    cls_WriteVisitor base(visitor, geu_EdgeDescriptor::TypeId());
    geu_EdgeDescriptor::DBWrite(base);
}

void geu_IgnoredEdgeDscr::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(
        new cls_TypeAdapter<geu_IgnoredEdgeDscr>("geu_IgnoredEdgeDscr", ClassVersion, geu_EdgeDescriptor::TypeId()));
}

// Writes flipped only on success; on a null return the caller's value is left as it was.
gml_CoedgeGI* geu_IgnoredEdgeDscr::FindSoftCoedge(const gml_GeometricModel* model, bool& flipped) {
    gml_VirtualCompIntegrator* integrator = model ? model->GetVirtualCompIntegrator() : nullptr;
    if (!integrator) return nullptr;
    gml_CoedgeGI* c = nullptr;
    if (UsePoint()) {
        const omu_ObjVarray<gml_GeometricComponent>& soft = integrator->SoftCoedges();
        if (soft.length() > 0) {
            // As with vertices, the coedge found by id is just a hint for the match by point.
            const gml_CoedgeGI* hint = integrator->GetSoftCoedgeByPersId(_entity_id);
            c = static_cast<gml_CoedgeGI*>(gml_GetMatchingComponent(soft, _point, hint));
            if (c)
                RecordComponent(c, static_cast<int>(_part_inst));
            else
                GEU_NOTE(geu_IgnoredEdgeDscr, "Failed to locate ignored coedge using point!");
        }
        // c is null here when the soft list is empty or nothing matched, so ReidentifyVertices has
        // to accept null.
        if (_useLowerDim) ReidentifyVertices(c);
        if (c) RecordComponent(c, static_cast<int>(_part_inst));
    } else {
        c = integrator->GetSoftCoedgeByPersId(_entity_id);
        // The end vertices can veto a hit by id, but only when both vertex ids are set. With
        // _vert1_gt_id set and _vert2_gt_id null, for example, the coedge is accepted on its own
        // id alone.
        if (c && _useLowerDim && !IsNullId(_vert1_gt_id) && !IsNullId(_vert2_gt_id) && !VerticesMatch(c)) c = nullptr;
    }
    if (!c) {
        GEU_NOTE(geu_IgnoredEdgeDscr, "Regenerate: couldn't find selected ignored edge using GT");
        return nullptr;
    }
    // Both routes meet here, so the stored points are refreshed whether the coedge was found by
    // point or by id.
    RefreshPoints(c);
    flipped = _flipCurveSense;
    return c;
}

// The curve-sense flag is dropped here; only FindSoftCoedge reports it.
gml_GeometricComponent* geu_IgnoredEdgeDscr::FindEntityUnique(const gml_GeometricModel* model, bool) {
    bool flipped = false;
    return FindSoftCoedge(model, flipped);
}
