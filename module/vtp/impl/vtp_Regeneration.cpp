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

#include "aci/impl/aci_caxBackPointer.h"
#include "acm/impl/acm_MeshPropUtils.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_SoftValidity.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp/impl/vtp_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_VirtualDomain.h"

namespace {

constexpr int kSoft = 1, kChild = 2;

using CompList = omu_ObjVarray<gml_GeometricComponent>;

bool IsNew(const gml_GeometricComponent* c) { return c->GetOldGCIndex() == 0; }

bool Soft(const gml_GeometricComponent* c) { return gml_IsSoftVirtTopo(c); }
bool Child(const gml_GeometricComponent* c) { return gml_IsChildVirtTopo(c); }

bool Holds(const CompList& list, const gml_GeometricComponent* c) { return list.findFirst(c) < list.length(); }

void AppendOnce(CompList& list, gml_GeometricComponent* c) {
    if (c && !Holds(list, c)) list.append(c);
}

bool InBits(const omi_BlkBitVect& bits, const gml_GeometricComponent* c) {
    return c && c->GetGCIndex() > 0 && bits.Test(c->GetGCIndex());
}

// The arrays the model's components hand out, freed on leaving.
template <class T>
struct OwnedArray {
    T** items = nullptr;
    int n = 0;
    ~OwnedArray() {
        if (items) mem_Free(items);
    }
};

template <class T>
bool AnyOf(const OwnedArray<T>& a, bool (*test)(const gml_GeometricComponent*)) {
    for (int i = 0; i < a.n; ++i)
        if (test(a.items[i])) return true;
    return false;
}

const gml_VertexGI* Vtx(const gml_GeometricComponent* c) { return static_cast<const gml_VertexGI*>(c); }
const gml_CoedgeGI* Coe(const gml_GeometricComponent* c) { return static_cast<const gml_CoedgeGI*>(c); }
const gml_FaceGI* Fac(const gml_GeometricComponent* c) { return static_cast<const gml_FaceGI*>(c); }
const gml_CellGI* Cel(const gml_GeometricComponent* c) { return static_cast<const gml_CellGI*>(c); }
gml_GeometricComponent* Mut(const gml_GeometricComponent* c) { return const_cast<gml_GeometricComponent*>(c); }

void CircuitOf(const gml_VertexGI* v, OwnedArray<gml_CoedgeGI>& out) { out.items = v->CircuitCoedges(out.n); }

// The steps of one regeneration, over the integrator's lists and sets.
class Regeneration {
public:
    explicit Regeneration(vtp_VirtualCompIntegrator& integrator)
        : in(integrator),
          model(integrator.Model()),
          m_ChangedVertices(integrator.ChangedVertices()),
          m_ChangedCoedges(integrator.ChangedCoedges()),
          m_ChangedFaces(integrator.ChangedFaces()),
          m_ChangedCells(integrator.ChangedCells()),
          m_StrippedChildComps(integrator.StrippedChildComps()),
          m_StrippedSoftComps(integrator.StrippedSoftComps()),
          m_SoftVertices(integrator.SoftVertices()),
          m_SoftCoedges(integrator.SoftCoedges()),
          m_VirtualVertices(integrator.VirtualComps(VERTEX_TYPE)),
          m_VirtualCoedges(integrator.VirtualComps(COEDGE_TYPE)),
          m_VirtualFaces(integrator.VirtualComps(FACE_TYPE)),
          m_VirtualCells(integrator.VirtualComps(CELL_TYPE)) {}

    void Run(CompList& removed);

private:
    bool ValidateSoftComps();
    bool ValidateChildComps();
    void AppendFiltered(vtp_VirtualDomain& domain, const gml_GeometricComponent* c, int status);
    void BuildRegeneratedDomain(vtp_VirtualDomain& domain, CompList& invalidated);
    void AppendVerticesNearNewTopology(vtp_VirtualDomain& domain);
    void AppendFormerSoftCoedges(vtp_VirtualDomain& domain);
    void CheckVirtualVertex(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualVertex, CompList& invalidated);
    void CheckVirtualCoedge(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualCoedge, CompList& invalidated);
    void CheckVirtualFace(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualFace, CompList& invalidated);
    void CheckVirtualCell(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualCell, CompList& invalidated);
    void CollectVirtualParents(const vtp_VirtualDomain& domain, CompList& invalidated);
    void AppendNonChildCells(const gml_FaceGI* face, vtp_VirtualDomain& domain);
    bool ExpandToSupport(vtp_VirtualDomain& domain);
    void DeleteChangedEdgeSeeds();
    void RebuildAll(CompList& removed);
    void ReleaseInvalidatedComps(CompList& invalidated, CompList& removed);
    void TransferOldIndices(const CompList& released);
    void RefreshVirtualFaces();
    void DeleteStrippedAttribs();

    static bool TouchesSoftCoedge(const gml_VertexGI* v) { return vtp_VirtualCompIntegrator::TouchesSoftCoedge(v); }
    static bool IsNextToSoft(const gml_CoedgeGI* c) { return vtp_VirtualCompIntegrator::IsNextToSoft(c); }
    static bool FaceSupportsChild(const gml_FaceGI* f) { return vtp_VirtualCompIntegrator::FaceSupportsChild(f); }
    static bool CellSupportsChild(const gml_CellGI* c) { return vtp_VirtualCompIntegrator::CellSupportsChild(c); }
    static bool AllCellsChild(const gml_FaceGI* f) { return vtp_VirtualCompIntegrator::AllCellsChild(f); }
    void MarkVertexRegion(const gml_VertexGI* v) { in.MarkVertexRegion(v); }

    vtp_VirtualCompIntegrator& in;
    gml_GeometricModel* model;
    omi_BlkBitVect& m_ChangedVertices;
    omi_BlkBitVect& m_ChangedCoedges;
    omi_BlkBitVect& m_ChangedFaces;
    omi_BlkBitVect& m_ChangedCells;
    CompList& m_StrippedChildComps;
    CompList& m_StrippedSoftComps;
    CompList& m_SoftVertices;
    CompList& m_SoftCoedges;
    CompList& m_VirtualVertices;
    CompList& m_VirtualCoedges;
    CompList& m_VirtualFaces;
    CompList& m_VirtualCells;
};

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

// --- the domain of what is to be rebuilt ---------------------------------------------------------

void Regeneration::BuildRegeneratedDomain(vtp_VirtualDomain& domain, CompList& invalidated) {
    vtp_ComponentBuilder builder;
    AppendVerticesNearNewTopology(domain);
    builder.RewriteVirtualTopoAttribs(domain);
    AppendFormerSoftCoedges(domain);
    builder.RewriteVirtualTopoAttribs(domain);
    for (int i = 0; i < m_VirtualVertices.length(); ++i) CheckVirtualVertex(domain, m_VirtualVertices.at(i), invalidated);
    for (int i = 0; i < m_VirtualCoedges.length(); ++i) CheckVirtualCoedge(domain, m_VirtualCoedges.at(i), invalidated);
    for (int i = 0; i < m_VirtualFaces.length(); ++i) CheckVirtualFace(domain, m_VirtualFaces.at(i), invalidated);
    for (int i = 0; i < m_VirtualCells.length(); ++i) CheckVirtualCell(domain, m_VirtualCells.at(i), invalidated);

    const CompList& cells = model->GetComps(CELL_TYPE);
    for (int i = 0; i < cells.length(); ++i)
        if (IsNew(cells.at(i)) && CellSupportsChild(Cel(cells.at(i)))) AppendFiltered(domain, cells.at(i), kChild);
    const CompList& faces = model->GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i) {
        const gml_FaceGI* f = Fac(faces.at(i));
        if (!IsNew(f)) continue;
        if (FaceSupportsChild(f)) AppendFiltered(domain, f, kChild);
        OwnedArray<gml_CoedgeGI> coedges;
        coedges.items = f->Coedges(coedges.n);
        for (int k = 0; k < coedges.n; ++k)
            if (!IsNew(coedges.items[k]) && Soft(coedges.items[k])) AppendFiltered(domain, coedges.items[k], kSoft);
    }
    const CompList& coedges = model->GetComps(COEDGE_TYPE);
    for (int i = 0; i < coedges.length(); ++i) {
        const gml_CoedgeGI* c = Coe(coedges.at(i));
        if (!IsNew(c)) continue;
        if (IsNextToSoft(c) && !Soft(c)) AppendFiltered(domain, c, kChild);
        const gml_VertexGI* ends[2] = {c->StartVertex(), c->EndVertex() != c->StartVertex() ? c->EndVertex() : nullptr};
        for (const gml_VertexGI* v : ends)
            if (v && !IsNew(v) && InBits(m_ChangedVertices, v) && Soft(v)) AppendFiltered(domain, v, kSoft);
    }
    const CompList& vertices = model->GetComps(VERTEX_TYPE);
    for (int i = 0; i < vertices.length(); ++i) {
        const gml_GeometricComponent* v = vertices.at(i);
        if (!IsNew(v)) continue;
        if (Soft(v))
            AppendFiltered(domain, v, kSoft);
        else if (Child(v))
            AppendFiltered(domain, v, kChild);
    }
    for (int i = 0; i < coedges.length(); ++i)
        if (IsNew(coedges.at(i)) && Soft(coedges.at(i))) AppendFiltered(domain, coedges.at(i), kSoft);

    // The child support of the soft components (straight to the domain).
    const auto softVertices = domain.SoftVertices();
    for (int i = 0; i < softVertices.Size(); ++i) domain.AppendChildSuppSoftVtx(Vtx(softVertices[i]));
    const auto softCoedges = domain.SoftCoedges();
    for (int i = 0; i < softCoedges.Size(); ++i) domain.AppendFacesAroundEdge(Coe(softCoedges[i]));
    builder.RewriteVirtualTopoAttribs(domain);
    CollectVirtualParents(domain, invalidated);
    if (in.RebuildAll() && ExpandToSupport(domain)) builder.RewriteVirtualTopoAttribs(domain);
}

void Regeneration::AppendVerticesNearNewTopology(vtp_VirtualDomain& domain) {
    omi_BlkBitVect near;
    const CompList& coedges = model->GetComps(COEDGE_TYPE);
    for (int i = 0; i < coedges.length(); ++i) {
        const gml_CoedgeGI* c = Coe(coedges.at(i));
        if (!IsNew(c)) continue;
        for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()})
            if (v && !IsNew(v) && v->GetGCIndex() > 0) near.Set(v->GetGCIndex());
    }
    for (int i = 0; i < m_SoftVertices.length(); ++i) {
        const gml_VertexGI* v = Vtx(m_SoftVertices.at(i));
        if (v && v->GetGCIndex() > 0 && !Soft(v) && TouchesSoftCoedge(v)) near.Set(v->GetGCIndex());
    }
    for (omi_BlkBitVectTrav t(near); t; t.Next()) {
        const gml_VertexGI* v = model->GetVertex(*t);
        if (!v || Soft(v)) continue;
        OwnedArray<gml_CoedgeGI> circuit;
        CircuitOf(v, circuit);
        if (AnyOf(circuit, &Soft)) AppendFiltered(domain, v, kChild);
    }
}

void Regeneration::AppendFormerSoftCoedges(vtp_VirtualDomain& domain) {
    for (int i = 0; i < m_SoftCoedges.length(); ++i) {
        const gml_CoedgeGI* c = Coe(m_SoftCoedges.at(i));
        if (!c || c->GetGCIndex() <= 0 || Soft(c)) continue;
        if (IsNextToSoft(c)) AppendFiltered(domain, c, kChild);
        for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()})
            if (v && v->GetGCIndex() > 0 && Soft(v)) AppendFiltered(domain, v, kSoft);
    }
}

void Regeneration::CheckVirtualVertex(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualVertex,
                                                   CompList& invalidated) {
    const auto* vv = dynamic_cast<const vtp_Vertex*>(virtualVertex);
    if (!vv) return;
    const gml_VertexGI* c = vv->Child();
    if (c->GetGCIndex() >= 0 && !InBits(m_ChangedVertices, c)) return;
    invalidated.append(virtualVertex);
    if (c->GetGCIndex() < 0 || Soft(c)) return;
    OwnedArray<gml_CoedgeGI> circuit;
    CircuitOf(c, circuit);
    if (AnyOf(circuit, &Soft)) AppendFiltered(domain, c, kChild);
}

void Regeneration::CheckVirtualCoedge(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualCoedge,
                                                   CompList& invalidated) {
    const auto* vc = dynamic_cast<const vtp_Coedge*>(virtualCoedge);
    if (!vc) return;
    bool touched = false;
    CompList childCandidates, softCandidates;
    for (int i = 0; i < vc->ChildCount(); ++i) {
        const gml_CoedgeGI* c = vc->Child(i);
        if (c->GetGCIndex() < 0) {
            touched = true;
            continue;
        }
        if (InBits(m_ChangedCoedges, c) || InBits(m_ChangedVertices, c->StartVertex()) ||
            InBits(m_ChangedVertices, c->EndVertex()))
            touched = true;
        if (IsNextToSoft(c) && !Soft(c)) childCandidates.append(Mut(c));
        for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()})
            if (v && !IsNew(v) && Soft(v)) softCandidates.append(Mut(v));
    }
    if (!touched) return;
    invalidated.append(virtualCoedge);
    for (int i = 0; i < childCandidates.length(); ++i) AppendFiltered(domain, childCandidates.at(i), kChild);
    for (int i = 0; i < softCandidates.length(); ++i) AppendFiltered(domain, softCandidates.at(i), kSoft);
}

void Regeneration::CheckVirtualFace(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualFace,
                                                 CompList& invalidated) {
    const auto* vf = dynamic_cast<const vtp_Face*>(virtualFace);
    if (!vf) return;
    bool touched = false;
    CompList childCandidates, softCandidates;
    for (int i = 0; i < vf->ChildCount(); ++i) {
        const gml_FaceGI* f = vf->Child(i);
        if (f->GetGCIndex() < 0) {
            touched = true;
            continue;
        }
        if (InBits(m_ChangedFaces, f)) touched = true;
        if (FaceSupportsChild(f)) childCandidates.append(Mut(f));
        OwnedArray<gml_CoedgeGI> coedges;
        coedges.items = f->Coedges(coedges.n);
        for (int k = 0; k < coedges.n; ++k)
            if (!IsNew(coedges.items[k]) && Soft(coedges.items[k])) softCandidates.append(coedges.items[k]);
    }
    if (!touched) return;
    invalidated.append(virtualFace);
    for (int i = 0; i < childCandidates.length(); ++i) AppendFiltered(domain, childCandidates.at(i), kChild);
    for (int i = 0; i < softCandidates.length(); ++i) AppendFiltered(domain, softCandidates.at(i), kSoft);
}

void Regeneration::CheckVirtualCell(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualCell,
                                                 CompList& invalidated) {
    const auto* vc = dynamic_cast<const vtp_Cell*>(virtualCell);
    if (!vc) return;
    const gml_CellGI* c = vc->Child();
    // A virtual cell whose child left the model is taken apart like the other virtual kinds
    // (it would otherwise keep pointing at a deleted cell).
    if (c->GetGCIndex() < 0) {
        invalidated.append(virtualCell);
        return;
    }
    if (!InBits(m_ChangedCells, c)) return;
    invalidated.append(virtualCell);
    if (CellSupportsChild(c)) AppendFiltered(domain, c, kChild);
}

void Regeneration::CollectVirtualParents(const vtp_VirtualDomain& domain, CompList& invalidated) {
    const cow_List<const gml_GeometricComponent*>* lists[] = {&domain.ChildCells(), &domain.ChildFaces(),
                                                              &domain.ChildCoedges(), &domain.ChildVertices()};
    for (const auto* list : lists) {
        omi_BlkBitVect seen;
        for (int i = 0; i < list->Size(); ++i) {
            const gml_GeometricComponent* c = (*list)[i];
            const int index = c->GetGCIndex();
            if (index > 0) {
                if (seen.Test(index)) continue;
                seen.Set(index);
            }
            cax_ENTITY e = c->CaxRepresentation();
            void* parent = nullptr;
            if (e.entity) cax_VirtualChildBPA_GetBP(&e, &parent);
            auto* p = static_cast<gml_GeometricComponent*>(parent);
            if (p && p->IsVirtual()) invalidated.append(p);
        }
    }
}

void Regeneration::AppendNonChildCells(const gml_FaceGI* face, vtp_VirtualDomain& domain) {
    if (!face) return;
    for (const gml_CellGI* cell : {face->PtrFrontCell(), face->PtrBackCell()})
        if (cell && !Child(cell)) AppendFiltered(domain, cell, kChild);
}

bool Regeneration::ExpandToSupport(vtp_VirtualDomain& domain) {
    bool changed = false;
    auto appendFace = [&](const gml_FaceGI* f) {
        if (!f || Child(f)) return;
        AppendFiltered(domain, f, kChild);
        if (!AllCellsChild(f)) AppendNonChildCells(f, domain);
        changed = true;
    };
    const CompList& vertices = model->GetComps(VERTEX_TYPE);
    for (int i = 0; i < vertices.length(); ++i) {
        const gml_VertexGI* v = Vtx(vertices.at(i));
        if (!Soft(v)) continue;   // a child vertex has nothing to add
        OwnedArray<gml_CoedgeGI> circuit;
        CircuitOf(v, circuit);
        for (int k = 0; k < circuit.n; ++k) {
            const gml_CoedgeGI* e = circuit.items[k];
            if (!Soft(e) && !Child(e)) {
                AppendFiltered(domain, e, kChild);
                changed = true;
            }
            appendFace(e->GetFacePtr());
        }
    }
    const CompList& coedges = model->GetComps(COEDGE_TYPE);
    for (int i = 0; i < coedges.length(); ++i) {
        const gml_CoedgeGI* c = Coe(coedges.at(i));
        if (Soft(c)) {
            const gml_GeometricComponent* around[] = {c->StartVertex(), c->EndVertex(), c->Next(), c->Previous()};
            for (const gml_GeometricComponent* a : around)
                if (a && !Soft(a) && !Child(a)) {
                    AppendFiltered(domain, a, kChild);
                    changed = true;
                }
            const gml_CoedgeGI* p = c;
            for (int guard = 0; p && guard < 10000; ++guard) {
                appendFace(p->GetFacePtr());
                p = p->NextOnEdge();
                if (p == c) break;
            }
        } else if (Child(c)) {
            const gml_FaceGI* f = c->GetFacePtr();
            if (f && !Child(f)) {
                AppendFiltered(domain, f, kChild);
                changed = true;
            }
            if (f && !AllCellsChild(f)) {
                AppendNonChildCells(f, domain);
                changed = true;
            }
        }
    }
    const CompList& faces = model->GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i) {
        const gml_FaceGI* f = Fac(faces.at(i));
        if (Child(f) && !AllCellsChild(f)) {
            AppendNonChildCells(f, domain);
            changed = true;
        }
    }
    return changed;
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

}  // namespace

void vtp_VirtualCompIntegrator::RegenerateVirtualComps(CompList& removed) {
    if (!Model()) return;
    Regeneration(*this).Run(removed);
}
