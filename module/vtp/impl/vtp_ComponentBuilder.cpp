#include "vtp/impl/vtp_ComponentBuilder.h"

#include <ostream>
#include <utility>
#include <vector>

#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "acm/impl/acm_MeshPropUtils.h"
#include "app/cow/cow_List.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Messages.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp/impl/vtp_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_VirtualDomain.h"

namespace {

constexpr const char* kSource = "module/vtp/impl/vtp_ComponentBuilder";

// The fixed values every virtual-topology mark carries (split rule, merge rule, property kind,
// dominance level of the kernel attribute's base record).
constexpr int kSplitRule = 1, kMergeRule = 6, kPropertyKind = 11, kDominance = 1;
constexpr int kSoft = 1, kChild = 2;

using ConstList = cow_List<const gml_GeometricComponent*>;
using CompList = omu_ObjVarray<gml_GeometricComponent>;

gml_GeometricComponent* Mut(const gml_GeometricComponent* c) { return const_cast<gml_GeometricComponent*>(c); }

bool Listed(const ConstList& list, const gml_GeometricComponent* c) {
    for (int i = 0; i < list.Size(); ++i)
        if (list[i] == c) return true;
    return false;
}

// The component the kernel hands out for the component's entity now (its virtual owner while
// it is an integrated child); null when the entity has no back pointer.
gml_GeometricComponent* CurrentOf(const gml_GeometricComponent* c) {
    cax_ENTITY e = c ? c->CaxRepresentation() : cax_ENTITY{nullptr};
    if (!e.entity) return nullptr;
    void* p = nullptr;
    cax_BackPointer_Get(&e, &p);
    return static_cast<gml_GeometricComponent*>(p);
}

// 1 soft, 2 child, 0 neither, by the component's mark.
int StatusFromAttribs(const gml_GeometricComponent* c) {
    if (gml_IsSoftVirtTopo(c)) return kSoft;
    if (gml_IsChildVirtTopo(c)) return kChild;
    return 0;
}

void CheckStatusConflicts(const vtp_VirtualDomain& domain) {
    const ConstList* pairs[4][2] = {{&domain.SoftVertices(), &domain.ChildVertices()},
                                    {&domain.ChildVertices(), &domain.SoftVertices()},
                                    {&domain.SoftCoedges(), &domain.ChildCoedges()},
                                    {&domain.ChildCoedges(), &domain.SoftCoedges()}};
    for (const auto& pair : pairs)
        for (int i = 0; i < pair[0]->Size(); ++i)
            if (Listed(*pair[1], (*pair[0])[i])) vtp_ThrowFailure(vtp_kFailedSanityCheckInVtpBuild, kSource, __LINE__);
}

// Writes a new mark on the entity (a coedge's goes to its edge).
void CreateMark(const gml_GeometricComponent* c, int status, int featureId) {
    cax_ENTITY e = c->CaxRepresentation();
    if (!e.entity) return;
    int id = featureId;
    cax_IntArray ids{1, &id};
    cax_VirtualTopoProp_FirstCreation(&e, &ids, kSplitRule, kMergeRule, kPropertyKind, kDominance, status);
}

// The mark of one domain member. A virtual coedge or face marks its children instead: always
// as soft, as child only when it has fewer than two children (a composite one is rebuilt from
// its soft boundary, a single child must keep its own mark).
void WriteVirtualTopoAttrib(const gml_GeometricComponent* c, int status, int featureId) {
    if (!c) return;
    if (const auto* vc = dynamic_cast<const vtp_Coedge*>(c)) {
        if (status == kSoft || vc->ChildCount() < 2)
            for (int i = 0; i < vc->ChildCount(); ++i) CreateMark(vc->Child(i), status, featureId);
        return;
    }
    if (const auto* vf = dynamic_cast<const vtp_Face*>(c)) {
        if (status == kSoft || vf->ChildCount() < 2)
            for (int i = 0; i < vf->ChildCount(); ++i) CreateMark(vf->Child(i), status, featureId);
        return;
    }
    CreateMark(c, status, featureId);
}

// Visits every domain member with its status in the order marks are written: soft vertices and
// coedges, then child vertices, coedges, faces and cells.
template <class F>
void ForEachListed(const vtp_VirtualDomain& domain, F&& visit) {
    const std::pair<const ConstList*, int> lists[] = {
        {&domain.SoftVertices(), kSoft},  {&domain.SoftCoedges(), kSoft}, {&domain.ChildVertices(), kChild},
        {&domain.ChildCoedges(), kChild}, {&domain.ChildFaces(), kChild}, {&domain.ChildCells(), kChild}};
    for (const auto& [list, status] : lists)
        for (int i = 0; i < list->Size(); ++i) visit((*list)[i], status);
}

void WriteVirtualTopoAttribs(const vtp_VirtualDomain& domain, unsigned featureId) {
    CheckStatusConflicts(domain);
    vtp_InKernelBracket([&] {
        ForEachListed(domain, [&](const gml_GeometricComponent* c, int status) {
            WriteVirtualTopoAttrib(c, status, static_cast<int>(featureId));
        });
    });
}

// The component's own soft or child mark id (soft first), when at least 1.
bool OwnMarkId(const gml_GeometricComponent* c, int& id) {
    int found = 0;
    if (gml_IsSoftVirtTopo(c, found) && found >= 1) {
        id = found;
        return true;
    }
    found = 0;
    if (gml_IsChildVirtTopo(c, found) && found >= 1) {
        id = found;
        return true;
    }
    return false;
}

bool ChildMarkId(const gml_GeometricComponent* c, int& id) {
    int found = 0;
    if (c && gml_IsChildVirtTopo(c, found) && found >= 1) {
        id = found;
        return true;
    }
    return false;
}

void RewriteVirtualTopoAttrib(const gml_GeometricComponent* c, int status) {
    if (!c) return;
    if (status == kSoft ? gml_IsSoftVirtTopo(c) : gml_IsChildVirtTopo(c)) return;
    int id = 0;
    const gml_CompType kind = c->CompType();
    if (gml_HasVirtTopoAttrib(c, id)) {
        gml_DeleteVirtualTopoAttrib(c);
    } else if ((kind == COEDGE_TYPE || kind == VERTEX_TYPE) && c->GetOldGCIndex() == 0) {
        id = c->GetModOpId(true);
    } else if (!vtp_ComponentBuilder::RecoverFeatureId(c, id)) {
        pnt_debugPrint << "ERROR***** could not recover feat id" << std::endl;
        id = 0;
    }
    CreateMark(c, status, id);
}

// Replaces each member by the component its entity stands for now (each owner once) and takes
// from them the set memberships they do not all share.
void ReduceSetSurfaces(const ConstList& members) {
    CompList reduced;
    for (int i = 0; i < members.Size(); ++i) {
        const gml_GeometricComponent* m = members[i];
        gml_GeometricComponent* owner = CurrentOf(m);
        gml_GeometricComponent* use = (owner && owner != m) ? owner : Mut(m);
        if (reduced.findFirst(use) == reduced.length()) reduced.append(use);
    }
    gml_RemoveSetSurfIfNotCommonToAll(reduced);
}

void ReduceAllSetSurfaces(const vtp_VirtualDomain& domain, bool deleteSeeds) {
    vtp_InKernelBracket([&] {
        const auto& chains = domain.CoedgeChains();
        for (int i = 0; i < chains.Size(); ++i) {
            const ConstList& chain = chains[i];
            if (deleteSeeds && chain.Size() > 1)
                for (int k = 0; k < chain.Size(); ++k) {
                    cax_ENTITY e = chain[k]->CaxRepresentation();
                    if (e.entity) cax_MeshPropUtils_DeleteEdgeSeedProp(&e);
                }
            ReduceSetSurfaces(chain);
        }
        const auto& groups = domain.FaceGroups();
        for (int i = 0; i < groups.Size(); ++i) ReduceSetSurfaces(groups[i]);
    });
}

// The model's integrator, made (and pointed at the model) when it has none.
void EnsureIntegrator(gml_GeometricModel* model) {
    if (model->GetVirtualCompIntegrator()) return;
    auto* integrator = new vtp_VirtualCompIntegrator();
    integrator->SetModel(model);
    model->SetVirtualCompIntegrator(integrator);
}

bool ListsSoft(const vtp_VirtualDomain& domain) {
    return domain.SoftVertices().Size() > 0 || domain.SoftCoedges().Size() > 0;
}

// Virtual components the analysis takes apart are passed over by the integration.
void UnindexExpandedComps(const vtp_VirtualDomain& domain) {
    const ConstList& expanded = domain.ExpandedVirtualComps();
    for (int i = 0; i < expanded.Size(); ++i) Mut(expanded[i])->SetGCIndex(-1);
}

// The virtual components the analysis takes apart that nobody has taken apart before (a caller
// that took one apart already, index -1, keeps it on its own removed list and deletes it there).
ConstList OwnExpandedComps(const vtp_VirtualDomain& domain) {
    ConstList own;
    const ConstList& expanded = domain.ExpandedVirtualComps();
    for (int i = 0; i < expanded.Size(); ++i)
        if (expanded[i] && expanded[i]->GetGCIndex() != -1 && !Listed(own, expanded[i])) own.Append(expanded[i]);
    return own;
}

// Deletes the virtual components taken apart (each once), cells first. Once the integration has
// run they are in none of the integrator's lists and no kernel entity names them: the builder is
// their last owner. One the integrator still lists is left to it. The kinds are read before the
// first delete: a later pass must not ask a deleted component for its kind.
void DeleteExpandedComps(const ConstList& expanded, const gml_GeometricModel& model) {
    const gml_VirtualCompIntegrator* integrator = model.GetVirtualCompIntegrator();
    std::vector<std::pair<int, gml_GeometricComponent*>> byKind;
    for (int i = 0; i < expanded.Size(); ++i) {
        const gml_GeometricComponent* c = expanded[i];
        bool seen = false;
        for (const auto& [kind, d] : byKind) seen = seen || d == c;
        if (!c || seen || (integrator && integrator->Lists(c))) continue;
        byKind.emplace_back(static_cast<int>(c->CompType()), Mut(c));
    }
    for (gml_CompType kind : {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE})
        for (const auto& [k, c] : byKind)
            if (k == kind) delete c;
}

void CollectIntegrationIndices(const vtp_VirtualDomain& domain, const vtp_VirtualDomain& copy, cow_List<int>& faces,
                               cow_List<int>& coedges, cow_List<int>& vertices) {
    for (int i = 0; i < domain.SoftVertices().Size(); ++i) vertices.Append(domain.SoftVertices()[i]->GetGCIndex());
    for (int i = 0; i < domain.SoftCoedges().Size(); ++i) coedges.Append(domain.SoftCoedges()[i]->GetGCIndex());
    for (int i = 0; i < domain.ChildVertices().Size(); ++i) {
        const gml_GeometricComponent* v = domain.ChildVertices()[i];
        if (!Listed(copy.KeptVirtualComps(), v)) vertices.Append(v->GetGCIndex());
    }
    // A child now standing under a new composite virtual component.
    auto underNewComposite = [](const gml_GeometricComponent* child) {
        const gml_GeometricComponent* owner = CurrentOf(child);
        return owner && owner != child && owner->GetGCIndex() == 0 && owner->IsComposite();
    };
    for (int i = 0; i < domain.ChildCoedges().Size(); ++i)
        if (underNewComposite(domain.ChildCoedges()[i])) coedges.Append(domain.ChildCoedges()[i]->GetGCIndex());
    for (int i = 0; i < domain.ChildFaces().Size(); ++i)
        if (underNewComposite(domain.ChildFaces()[i])) faces.Append(domain.ChildFaces()[i]->GetGCIndex());
}

}  // namespace

bool vtp_ComponentBuilder::RecoverFeatureId(const gml_GeometricComponent* c, int& id) {
    if (!c) return false;
    if (OwnMarkId(c, id)) return true;
    switch (c->CompType()) {
        case VERTEX_TYPE: {
            int n = 0;
            const gml_CoedgeGI** coedges = static_cast<const gml_VertexGI*>(c)->Coedges(n);
            bool found = false;
            for (int i = 0; i < n && !found; ++i) found = OwnMarkId(coedges[i], id);
            if (coedges) mem_Free(coedges);
            return found;
        }
        case COEDGE_TYPE: {
            const auto* coedge = static_cast<const gml_CoedgeGI*>(c);
            return RecoverFeatureId(coedge->StartVertex(), id) || RecoverFeatureId(coedge->EndVertex(), id);
        }
        case FACE_TYPE: {
            const auto* face = static_cast<const gml_FaceGI*>(c);
            if (ChildMarkId(face->PtrFrontCell(), id) || ChildMarkId(face->PtrBackCell(), id)) return true;
            int n = 0;
            gml_CoedgeGI** coedges = face->Coedges(n);
            bool found = false;
            for (int i = 0; i < n && !found; ++i) found = RecoverFeatureId(coedges[i], id);
            if (coedges) mem_Free(coedges);
            return found;
        }
        case CELL_TYPE: {
            int n = 0;
            gml_FaceGI** faces = static_cast<const gml_CellGI*>(c)->Faces(n);
            bool found = false;
            for (int i = 0; i < n && !found; ++i) found = ChildMarkId(faces[i], id);
            if (faces) mem_Free(faces);
            return found;
        }
        default: return false;
    }
}

void vtp_ComponentBuilder::RewriteVirtualTopoAttribs(const vtp_VirtualDomain& domain) {
    CheckStatusConflicts(domain);
    ForEachListed(domain, [](const gml_GeometricComponent* c, int status) { RewriteVirtualTopoAttrib(c, status); });
}

void vtp_ComponentBuilder::BuildVirtualComps(gml_GeometricModel* model) {
    if (!model) return;
    vtp_VirtualDomain domain(0);
    m_Built.clear();
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        CompList comps;
        model->GetGMComps(kind, comps);
        for (int i = 0; i < comps.length(); ++i)
            if (const int status = StatusFromAttribs(comps.at(i))) domain.AppendComponent(comps.at(i), static_cast<cax_VirtTopoStatus>(status));
    }
    domain.Analyse();
    model->SynchOriginalGCIndices();
    CreateVirtualComps(domain);
    model->SynchOriginalGCIndices();
    if (m_Built.length() == 0 && !ListsSoft(domain)) return;
    SetPartnerSenses(false);
    EnsureIntegrator(model);
    model->IntegrateVirtualComponents();
    SetPartnerSenses(true);
    OrderBuiltFaces();
}

void vtp_ComponentBuilder::BuildVirtualComps(const vtp_VirtualDomain& domain, gml_GeometricModel* model,
                                             unsigned featureId) {
    if (!model) return;
    cow_List<int> faces, coedges, vertices;
    vtp_VirtualDomain copy(domain);
    copy.Analyse();
    m_Built.clear();
    WriteVirtualTopoAttribs(copy, featureId);
    ReduceAllSetSurfaces(copy, true);
    model->SynchOriginalGCIndices();
    CreateVirtualComps(copy);
    const ConstList& kept = copy.KeptVirtualComps();
    for (int i = 0; i < kept.Size(); ++i)
        if (kept[i]->CompType() == FACE_TYPE) Mut(kept[i])->SetOldGCIndex(0);
    if (m_Built.length() == 0 && !ListsSoft(copy)) return;
    SetPartnerSenses(false);
    CollectIntegrationIndices(domain, copy, faces, coedges, vertices);
    EnsureIntegrator(model);
    UnindexExpandedComps(copy);
    model->IntegrateVirtualComponents(faces, coedges, vertices);
    SetPartnerSenses(true);
    OrderBuiltFaces();
    for (int i = 0; i < kept.Size(); ++i)
        if (auto* face = dynamic_cast<vtp_Face*>(Mut(kept[i]))) face->OrderChildren();
    DeleteExpandedComps(copy.ExpandedVirtualComps(), *model);
}

void vtp_ComponentBuilder::UpdateVirtualComps(const vtp_VirtualDomain& domain, gml_GeometricModel* model) {
    if (!model) return;
    vtp_VirtualDomain copy(domain);
    m_Built.clear();
    if (!copy.IsEmpty()) {
        copy.Analyse();
        if (gml_VirtualCompIntegrator* integrator = model->GetVirtualCompIntegrator()) integrator->RefreshVirtualComps();
        RewriteVirtualTopoAttribs(copy);
        ReduceAllSetSurfaces(copy, false);
        CreateVirtualComps(copy);
    }
    // What the analysis takes apart is passed over by the integration and deleted after it, as in
    // a first creation; left alone it would stay alive with index -1, named by nothing.
    const ConstList taken = OwnExpandedComps(copy);
    SetPartnerSenses(false);
    EnsureIntegrator(model);
    UnindexExpandedComps(copy);
    model->IntegrateVirtualComponents();
    SetPartnerSenses(true);
    DeleteExpandedComps(taken, *model);
}

void vtp_ComponentBuilder::CreateVirtualComps(const vtp_VirtualDomain& domain) {
    vtp_InKernelBracket([&] {
        // Soft virtual components are taken apart: their children are on their own again.
        for (int i = 0; i < domain.SoftCoedges().Size(); ++i)
            if (auto* vc = dynamic_cast<vtp_Coedge*>(Mut(domain.SoftCoedges()[i]))) vc->ReleaseChildren(false);
        for (int i = 0; i < domain.SoftVertices().Size(); ++i)
            if (auto* vv = dynamic_cast<vtp_Vertex*>(Mut(domain.SoftVertices()[i]))) vv->ReleaseChildren(false);

        for (int i = 0; i < domain.ChildVertices().Size(); ++i)
            m_Built.append(new vtp_Vertex(static_cast<gml_VertexGI*>(Mut(domain.ChildVertices()[i]))));
        const int firstCoedge = m_Built.length();
        const auto& chains = domain.CoedgeChains();
        for (int i = 0; i < chains.Size(); ++i) {
            vtp_Coedge::ChildList children;
            for (int k = 0; k < chains[i].Size(); ++k) children.append(static_cast<gml_CoedgeGI*>(Mut(chains[i][k])));
            m_Built.append(new vtp_Coedge(children));
        }
        const int firstFace = m_Built.length();
        const auto& groups = domain.FaceGroups();
        for (int i = 0; i < groups.Size(); ++i) {
            omu_ObjVarray<gml_FaceGI> children;
            for (int k = 0; k < groups[i].Size(); ++k) children.append(static_cast<gml_FaceGI*>(Mut(groups[i][k])));
            m_Built.append(new vtp_Face(children));
        }
        const int firstCell = m_Built.length();
        for (int i = 0; i < domain.ChildCells().Size(); ++i)
            m_Built.append(new vtp_Cell(static_cast<gml_CellGI*>(Mut(domain.ChildCells()[i]))));

        // An older virtual face that a new virtual coedge bounds shows the new edge.
        for (int i = firstCoedge; i < firstFace; ++i) {
            const gml_FaceGI* face = static_cast<gml_CoedgeGI*>(m_Built.at(i))->GetFacePtr();
            if (!face || !face->IsVirtual()) continue;
            bool isNew = false;
            for (int k = firstFace; k < firstCell && !isNew; ++k) isNew = m_Built.at(k) == face;
            if (!isNew) const_cast<vtp_Face*>(static_cast<const vtp_Face*>(face))->MergeDisplayMeshes();
        }
    });
}

void vtp_ComponentBuilder::SetPartnerSenses(bool lowestFirst) {
    for (int b = 0; b < m_Built.length(); ++b) {
        auto* vc = dynamic_cast<vtp_Coedge*>(m_Built.at(b));
        if (!vc || vc->ChildCount() == 0) continue;
        gml_CoedgeGI* reference = vc->Child(0);
        if (lowestFirst) {
            // The lowest-indexed child of every virtual coedge of the partner ring.
            const gml_CoedgeGI* p = vc;
            for (int guard = 0; p && guard < 1000; ++guard) {
                if (const auto* pv = dynamic_cast<const vtp_Coedge*>(p))
                    for (int k = 0; k < pv->ChildCount(); ++k)
                        if (pv->Child(k)->GetGCIndex() < reference->GetGCIndex()) reference = pv->Child(k);
                p = p->NextOnEdge();
                if (p == vc) break;
            }
        }
        const gml_CoedgeGI* x = reference;
        for (int guard = 0;; ++guard) {
            if (auto* owner = dynamic_cast<vtp_Coedge*>(CurrentOf(x))) owner->SetSense(x->IncreasingParameter());
            cax_ENTITY e = x->CaxRepresentation();
            void* next = nullptr;
            if (!e.entity || cax_MeshPropUtils_GetPartnerChildCoed(&e, &next) == 0 || guard > 1000)
                vtp_ThrowFailure(vtp_kFailedSanityCheckInVtpBuild, kSource, __LINE__);
            if (!next || next == reference) break;
            x = static_cast<const gml_CoedgeGI*>(static_cast<gml_GeometricComponent*>(next));
        }
    }
}

void vtp_ComponentBuilder::OrderBuiltFaces() {
    for (int i = 0; i < m_Built.length(); ++i)
        if (auto* face = dynamic_cast<vtp_Face*>(m_Built.at(i))) face->OrderChildren();
}
