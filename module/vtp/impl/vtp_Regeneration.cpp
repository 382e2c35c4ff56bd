// The integrator's regeneration of virtual components (vtp_VirtualCompIntegrator): after the
// model regenerated its components (released, with the touched region marked), markings that
// lost their justification are disabled, a domain of everything to rebuild is gathered, virtual
// components whose children changed or went away are taken apart, and then the untouched ones
// are claimed back, the domain is rebuilt, or (rebuildAll) everything is rebuilt from the marks.
//
// Ownership: the model deletes what is left on the removed list after the call. The virtual
// components taken apart go there, and with rebuildAll every virtual component of before joins
// the components the regeneration took out (which stay on the list). The integrated soft and
// child components the regeneration took out wait with the integrator until it no longer lists
// them. So every component leaving the model is deleted once; a virtual cell whose child cell
// left the model is taken apart like the other virtual kinds, rather than left naming it.
//
// The steps are declared in vtp_RegenerationSteps.h; the gathering of the domain to rebuild is in
// vtp_RegenerationDomain.cpp.

#include "aci/impl/aci_caxBackPointer.h"
#include "acm/impl/acm_MeshPropUtils.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_RegenerationSteps.h"
#include "vtp/impl/vtp_SoftValidity.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp/impl/vtp_VirtualDomain.h"

namespace vtp_regen {

// --- the call ------------------------------------------------------------------------------------

void Regeneration::Run(CompList& removed) {
    vtp_VirtualDomain domain(0);
    vtp_ComponentBuilder builder;
    CompList invalidated;
    m_StrippedChildComps.clear();
    m_StrippedSoftComps.clear();
    ValidateSoftComps();
    ValidateChildComps();
    BuildRegeneratedDomain(domain, invalidated);
    DeleteChangedEdgeSeeds();
    if (in.RebuildAll()) {
        RebuildAll(removed);
        DeleteStrippedAttribs();
        model->ClearSplitAffectedGcList();
        model->CleanTransientAttribs();
        model->SetManageSplitAffectedGCs(false);
        in.SetRebuildAll(false);
        return;
    }
    ReleaseInvalidatedComps(invalidated, removed);
    if (domain.IsEmpty()) {
        in.RefreshVirtualComps();
        model->IntegrateVirtualComponents();
        const gml_VirtualCompIntegrator* now = model->GetVirtualCompIntegrator();
        if (!now || !now->HasVirtualComps()) {
            model->ClearSplitAffectedGcList();
            model->SetManageSplitAffectedGCs(false);
        }
    } else {
        builder.UpdateVirtualComps(domain, model);
    }
    TransferOldIndices(invalidated);
    RefreshVirtualFaces();
    DeleteStrippedAttribs();
}

// --- validation of the markings ------------------------------------------------------------------

bool Regeneration::ValidateSoftComps() {
    bool disabled = false;
    CompList local;
    auto strip = [&](gml_GeometricComponent* c) {
        local.append(c);
        m_StrippedSoftComps.append(c);
    };
    const CompList& coedges = model->GetComps(COEDGE_TYPE);
    for (int i = 0; i < coedges.length(); ++i) {
        gml_CoedgeGI* c = static_cast<gml_CoedgeGI*>(coedges.at(i));
        if (Soft(c)) {
            double angle = 0.0;
            bool found = false;
            if (c->GetGCIndex() != -1 && !vtp_IsCoedgeValidAsSoft(c, false, angle, found) &&
                !Holds(m_StrippedSoftComps, c)) {
                m_ChangedCoedges.Set(c->GetGCIndex());
                strip(c);
                if (const gml_FaceGI* f = c->GetFacePtr()) m_ChangedFaces.Set(f->GetGCIndex());
            }
        } else if (c->StartVertex() && c->StartVertex() == c->EndVertex()) {
            const gml_VertexGI* v = c->StartVertex();
            if (Soft(v) && !Holds(m_StrippedSoftComps, v)) {
                MarkVertexRegion(v);
                m_ChangedVertices.Set(v->GetGCIndex());
                strip(Mut(v));
            }
        }
    }
    if (local.length() > 0) {
        gml_DisableVirtualTopoAttribs(local);
        local.clear();
        disabled = true;
    }
    const CompList& vertices = model->GetComps(VERTEX_TYPE);
    for (int i = 0; i < vertices.length(); ++i) {
        const gml_VertexGI* v = Vtx(vertices.at(i));
        if (v->GetGCIndex() != -1 && Soft(v) && !vtp_IsVertexValidAsSoft(v) && !Holds(m_StrippedSoftComps, v)) {
            MarkVertexRegion(v);
            m_ChangedVertices.Set(v->GetGCIndex());
            strip(Mut(v));
        }
    }
    for (int i = 0; i < m_SoftVertices.length(); ++i) {
        const gml_VertexGI* v = Vtx(m_SoftVertices.at(i));
        if (v && v->GetGCIndex() != -1 && !Soft(v)) {
            MarkVertexRegion(v);
            if (v->GetGCIndex() > 0) m_ChangedVertices.Set(v->GetGCIndex());
        }
    }
    if (local.length() > 0) {
        gml_DisableVirtualTopoAttribs(local);
        disabled = true;
    }
    return disabled;
}

bool Regeneration::ValidateChildComps() {
    bool disabled = false;
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        CompList local;
        omi_BlkBitVect& bits = kind == VERTEX_TYPE   ? m_ChangedVertices
                               : kind == COEDGE_TYPE ? m_ChangedCoedges
                               : kind == FACE_TYPE   ? m_ChangedFaces
                                                     : m_ChangedCells;
        const CompList& comps = model->GetComps(kind);
        for (int i = 0; i < comps.length(); ++i) {
            gml_GeometricComponent* c = comps.at(i);
            if (c->GetOldGCIndex() == -1 || !Child(c)) continue;
            bool supported = true;
            switch (kind) {
                case VERTEX_TYPE: supported = TouchesSoftCoedge(Vtx(c)); break;
                case COEDGE_TYPE: supported = IsNextToSoft(Coe(c)); break;
                case FACE_TYPE: supported = FaceSupportsChild(Fac(c)); break;
                default: supported = CellSupportsChild(Cel(c)); break;
            }
            if (supported || Holds(m_StrippedChildComps, c)) continue;
            if (c->GetGCIndex() > 0) bits.Set(c->GetGCIndex());
            m_StrippedChildComps.append(c);
            local.append(c);
        }
        if (local.length() > 0) {
            gml_DisableVirtualTopoAttribs(local);
            disabled = true;
        }
    }
    return disabled;
}

void Regeneration::AppendFiltered(vtp_VirtualDomain& domain, const gml_GeometricComponent* c,
                                               int status) {
    if (!c) return;
    if (status == kSoft && Holds(m_StrippedSoftComps, c)) return;
    if (status == kChild && Holds(m_StrippedChildComps, c)) return;
    domain.AppendComponent(c, static_cast<cax_VirtTopoStatus>(status));
}

// --- after the domain -------------------------------------------------------------------------

void Regeneration::DeleteChangedEdgeSeeds() {
    const CompList& coedges = model->GetComps(COEDGE_TYPE);
    for (int i = 0; i < coedges.length(); ++i) {
        const gml_GeometricComponent* c = coedges.at(i);
        if (!InBits(m_ChangedCoedges, c) && !(IsNew(c) && Child(c))) continue;
        cax_ENTITY e = c->CaxRepresentation();
        if (e.entity) cax_MeshPropUtils_DeleteEdgeSeedProp(&e);
    }
}

void Regeneration::RebuildAll(CompList& removed) {
    // The components the regeneration took out stay on the list (the model deletes them); the
    // virtual components of before join them.
    for (const CompList* list : {&m_VirtualVertices, &m_VirtualCoedges, &m_VirtualFaces, &m_VirtualCells})
        for (int i = 0; i < list->length(); ++i) AppendOnce(removed, list->at(i));
    in.SetReleased(false);
    in.ClearLists();
    in.DeleteSoftCoedgeToEdgeTables();
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(model);
    in.BuildArraysOfVirtualComponents();
    if (m_VirtualVertices.length() == 0 && m_VirtualCoedges.length() == 0 && m_VirtualFaces.length() == 0 &&
        m_VirtualCells.length() == 0)
        in.SetHasVirtualComps(false);
}

void Regeneration::ReleaseInvalidatedComps(CompList& invalidated, CompList& removed) {
    CompList released;
    vtp_InKernelBracket([&] {
        for (int i = 0; i < invalidated.length(); ++i) {
            gml_GeometricComponent* p = invalidated.at(i);
            if (p->GetGCIndex() == -1) continue;
            removed.append(p);
            released.append(p);
            if (auto* vc = dynamic_cast<vtp_Coedge*>(p))
                vc->ForgetChildren();
            else if (auto* vf = dynamic_cast<vtp_Face*>(p))
                vf->ForgetChildren();
            else if (auto* vv = dynamic_cast<vtp_Vertex*>(p))
                vv->ForgetChildren();
            else if (auto* vl = dynamic_cast<vtp_Cell*>(p))
                vl->ForgetChildren();
            p->SetGCIndex(-1);
        }
    });
    invalidated = released;
}

void Regeneration::TransferOldIndices(const CompList& released) {
    for (int i = 0; i < released.length(); ++i) {
        gml_GeometricComponent* p = released.at(i);
        if (!p->IsVirtual()) continue;
        const gml_GeometricComponent* r = nullptr;
        if (const auto* vv = dynamic_cast<const vtp_Vertex*>(p))
            r = vv->Child();
        else if (const auto* vl = dynamic_cast<const vtp_Cell*>(p))
            r = vl->Child();
        else if (const auto* vc = dynamic_cast<const vtp_Coedge*>(p))
            r = vc->IsComposite() || vc->ChildCount() == 0 ? nullptr : vc->Child(0);
        else if (const auto* vf = dynamic_cast<const vtp_Face*>(p))
            r = vf->IsComposite() || vf->ChildCount() == 0 ? nullptr : vf->Child(0);
        if (!r || r->GetGCIndex() <= 0) continue;
        cax_ENTITY e = r->CaxRepresentation();
        void* now = nullptr;
        if (e.entity) cax_BackPointer_Get(&e, &now);
        if (auto* standing = static_cast<gml_GeometricComponent*>(now)) standing->SetOldGCIndex(p->GetOldGCIndex());
        p->SetGCIndex(p->GetOldGCIndex());
    }
}

void Regeneration::RefreshVirtualFaces() {
    for (int i = 0; i < m_VirtualFaces.length(); ++i)
        if (auto* vf = dynamic_cast<vtp_Face*>(m_VirtualFaces.at(i))) vf->OrderChildren();
    for (int i = 0; i < m_VirtualFaces.length(); ++i) {
        auto* vf = dynamic_cast<vtp_Face*>(m_VirtualFaces.at(i));
        if (!vf || IsNew(vf)) continue;
        OwnedArray<gml_CoedgeGI> coedges;
        coedges.items = vf->Coedges(coedges.n);
        bool fresh = false;
        for (int k = 0; k < coedges.n && !fresh; ++k) fresh = IsNew(coedges.items[k]);
        if (fresh) vf->MergeDisplayMeshes();
    }
}

void Regeneration::DeleteStrippedAttribs() {
    for (const CompList* stripped : {&m_StrippedChildComps, &m_StrippedSoftComps}) {
        CompList plain;
        for (int i = 0; i < stripped->length(); ++i) {
            gml_GeometricComponent* c = stripped->at(i);
            if (c && c->GetGCIndex() >= 0 && !Child(c) && !Soft(c)) plain.append(c);
        }
        if (plain.length() > 0) gml_DeleteVirtualTopoAttribs(plain);
    }
}

}  // namespace vtp_regen

void vtp_VirtualCompIntegrator::RegenerateVirtualComps(CompList& removed) {
    if (!Model()) return;
    vtp_regen::Regeneration(*this).Run(removed);
}
