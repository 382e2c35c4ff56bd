// The domain a regeneration of the virtual components rebuilds: the changed components and what
// they touch, the virtual components checked against their children, the support it needs.
#include "acm/impl/acm_caxMeshProps.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_RegenerationSteps.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp/impl/vtp_VirtualDomain.h"

namespace vtp_regen {

// Fills the domain in stages. First come old components that adjoin new topology or have stopped
// being soft, then the neighbourhood of each touched virtual component, then the new components,
// and last the child support of everything soft. Virtual components that must be taken apart are
// gathered in invalidated along the way. Soft and Child are asked of a component and not of the
// domain, so the attributes are rewritten between stages for later tests to see what earlier ones
// added.
void Regeneration::BuildRegeneratedDomain(vtp_VirtualDomain& domain, CompList& invalidated) {
    vtp_ComponentBuilder builder;
    AppendVerticesNearNewTopology(domain);
    builder.RewriteVirtualTopoAttribs(domain);
    AppendFormerSoftCoedges(domain);
    builder.RewriteVirtualTopoAttribs(domain);
    // These run before the new components are added and cover the old virtual components kind by
    // kind. One that is untouched is neither invalidated nor does it put anything in the domain.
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
        // Declared inside the loop so that each face's array is freed before the next face is
        // read.
        OwnedArray<gml_CoedgeGI> coedges;
        coedges.items = f->Coedges(coedges.n);
        // Old soft coedges on a new face have to be named again here, while new soft ones are
        // picked up by the last coedge loop below.
        for (int k = 0; k < coedges.n; ++k)
            if (!IsNew(coedges.items[k]) && Soft(coedges.items[k])) AppendFiltered(domain, coedges.items[k], kSoft);
    }
    const CompList& coedges = model->GetComps(COEDGE_TYPE);
    for (int i = 0; i < coedges.length(); ++i) {
        const gml_CoedgeGI* c = Coe(coedges.at(i));
        if (!IsNew(c)) continue;
        if (IsNextToSoft(c) && !Soft(c)) AppendFiltered(domain, c, kChild);
        // On a closed edge both ends are the same vertex. The second slot is then null, so the
        // vertex is offered once and not twice.
        const gml_VertexGI* ends[2] = {c->StartVertex(), c->EndVertex() != c->StartVertex() ? c->EndVertex() : nullptr};
        // Only old vertices that are both changed and soft are taken, because new vertices get
        // their own loop below.
        for (const gml_VertexGI* v : ends)
            if (v && !IsNew(v) && InBits(m_ChangedVertices, v) && Soft(v)) AppendFiltered(domain, v, kSoft);
    }
    const CompList& vertices = model->GetComps(VERTEX_TYPE);
    for (int i = 0; i < vertices.length(); ++i) {
        const gml_GeometricComponent* v = vertices.at(i);
        if (!IsNew(v)) continue;
        // Soft is tested first, so a vertex that answers to both tests enters the domain as soft.
        if (Soft(v))
            AppendFiltered(domain, v, kSoft);
        else if (Child(v))
            AppendFiltered(domain, v, kChild);
    }
    // New soft coedges come after all vertices. The coedge loop above left them out on purpose, as
    // it takes only the ones that are not soft but lie next to something soft.
    for (int i = 0; i < coedges.length(); ++i)
        if (IsNew(coedges.at(i)) && Soft(coedges.at(i))) AppendFiltered(domain, coedges.at(i), kSoft);

    // The child support of the soft components (straight to the domain).
    const auto softVertices = domain.SoftVertices();
    for (int i = 0; i < softVertices.Size(); ++i) domain.AppendChildSuppSoftVtx(Vtx(softVertices[i]));
    // Like the vertex list above, this is held by value, so the walk keeps to the soft coedges
    // known now even though the calls in the loop append to the domain.
    const auto softCoedges = domain.SoftCoedges();
    for (int i = 0; i < softCoedges.Size(); ++i) domain.AppendFacesAroundEdge(Coe(softCoedges[i]));
    builder.RewriteVirtualTopoAttribs(domain);
    // Needs the child lists complete up to here, since it finds further virtual components to take
    // apart through the children just added.
    CollectVirtualParents(domain, invalidated);
    // The expansion runs only in a full rebuild, and the extra rewrite only when the expansion
    // reports that it offered something.
    if (in.RebuildAll() && ExpandToSupport(domain)) builder.RewriteVirtualTopoAttribs(domain);
}

// Works in two steps: candidates are first collected as bits, then each is tested once. Candidates
// are the old end vertices of new coedges, and listed soft vertices that are soft no longer but
// still touch a soft coedge. One becomes a child only if an edge of its circuits is soft.
void Regeneration::AppendVerticesNearNewTopology(vtp_VirtualDomain& domain) {
    omi_BlkBitVect near;
    const CompList& coedges = model->GetComps(COEDGE_TYPE);
    for (int i = 0; i < coedges.length(); ++i) {
        const gml_CoedgeGI* c = Coe(coedges.at(i));
        if (!IsNew(c)) continue;
        // Setting a bit twice does no harm, so closed edges and vertices shared by several new
        // coedges need no special care. Index 0 and negative indices have no place in the set.
        for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()})
            if (v && !IsNew(v) && v->GetGCIndex() > 0) near.Set(v->GetGCIndex());
    }
    for (int i = 0; i < m_SoftVertices.length(); ++i) {
        const gml_VertexGI* v = Vtx(m_SoftVertices.at(i));
        if (v && v->GetGCIndex() > 0 && !Soft(v) && TouchesSoftCoedge(v)) near.Set(v->GetGCIndex());
    }
    for (omi_BlkBitVectTrav t(near); t; t.Next()) {
        const gml_VertexGI* v = model->GetVertex(*t);
        // The set holds indices, so the vertex is looked up again and passed over if the model has
        // none there. Soft vertices are left to the steps that add them as soft.
        if (!v || Soft(v)) continue;
        OwnedArray<gml_CoedgeGI> circuit;
        CircuitOf(v, circuit);
        if (AnyOf(circuit, &Soft)) AppendFiltered(domain, v, kChild);
    }
}

// Handles listed coedges that are in the model but have lost their soft mark. Such a coedge is
// real again, yet it must be a child if a soft neighbour remains, and its end vertices that are
// still soft must be entered again as soft.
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
    // Three cases meet here. A child with index -1 has left the model and goes on to be
    // invalidated, one with index 12 goes on only if bit 12 is set, and one with index 0 returns,
    // because InBits is false for it.
    if (c->GetGCIndex() >= 0 && !InBits(m_ChangedVertices, c)) return;
    invalidated.append(virtualVertex);
    // The virtual vertex is already invalidated at this point. A child that is gone or has become
    // soft itself has no place in the domain as a child.
    if (c->GetGCIndex() < 0 || Soft(c)) return;
    OwnedArray<gml_CoedgeGI> circuit;
    CircuitOf(c, circuit);
    if (AnyOf(circuit, &Soft)) AppendFiltered(domain, c, kChild);
}

// Scans all children before deciding, because the one that proves the coedge touched may come
// last. With three children of which only the third changed, the candidates found at the first two
// are still added.
void Regeneration::CheckVirtualCoedge(vtp_VirtualDomain& domain, gml_GeometricComponent* virtualCoedge,
                                                   CompList& invalidated) {
    const auto* vc = dynamic_cast<const vtp_Coedge*>(virtualCoedge);
    if (!vc) return;
    bool touched = false;
    CompList childCandidates, softCandidates;
    for (int i = 0; i < vc->ChildCount(); ++i) {
        const gml_CoedgeGI* c = vc->Child(i);
        // Nothing more is asked of a child that left the model, neither its vertices nor its
        // neighbours.
        if (c->GetGCIndex() < 0) {
            touched = true;
            continue;
        }
        // A change at an end vertex counts even when the coedge's own bit is not set.
        if (InBits(m_ChangedCoedges, c) || InBits(m_ChangedVertices, c->StartVertex()) ||
            InBits(m_ChangedVertices, c->EndVertex()))
            touched = true;
        if (IsNextToSoft(c) && !Soft(c)) childCandidates.append(Mut(c));
        // Two children that meet at a soft vertex both put it in the list, so the list may hold it
        // twice.
        for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()})
            if (v && !IsNew(v) && Soft(v)) softCandidates.append(Mut(v));
    }
    if (!touched) return;
    invalidated.append(virtualCoedge);
    for (int i = 0; i < childCandidates.length(); ++i) AppendFiltered(domain, childCandidates.at(i), kChild);
    for (int i = 0; i < softCandidates.length(); ++i) AppendFiltered(domain, softCandidates.at(i), kSoft);
}

// Follows the same plan as the coedge check: scan all children, then add the candidates only if
// one was touched. A child face counts as touched by its own bit or by having left the model; its
// coedges are not consulted for that.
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
        // Only the array is freed at the end of each pass. The coedges it points to belong to the
        // model, so they can be kept in the candidate list.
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
    // A cell has a single child, so no candidates need to be held back and the decision can be
    // made at once.
    if (!InBits(m_ChangedCells, c)) return;
    invalidated.append(virtualCell);
    // The virtual cell is taken apart either way; its child returns to the domain only if it still
    // supports a child role.
    if (CellSupportsChild(c)) AppendFiltered(domain, c, kChild);
}

// Goes from each child in the domain to the virtual component standing over it, through the back
// pointer kept with the modelling kernel's entity. The same parent is appended once for each of
// its children, so invalidated may hold repeats.
void Regeneration::CollectVirtualParents(const vtp_VirtualDomain& domain, CompList& invalidated) {
    const cow_List<const gml_GeometricComponent*>* lists[] = {&domain.ChildCells(), &domain.ChildFaces(),
                                                              &domain.ChildCoedges(), &domain.ChildVertices()};
    for (const auto* list : lists) {
        // Made anew for each list, because indices count per kind: face 5 and vertex 5 are
        // different components.
        omi_BlkBitVect seen;
        for (int i = 0; i < list->Size(); ++i) {
            const gml_GeometricComponent* c = (*list)[i];
            const int index = c->GetGCIndex();
            // A component without a positive index cannot be tracked in the bits. It is still
            // looked up, just without the check for repeats.
            if (index > 0) {
                if (seen.Test(index)) continue;
                seen.Set(index);
            }
            cax_ENTITY e = c->CaxRepresentation();
            // Stays null when there is no entity, and is then skipped below.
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

// Makes one pass over vertices, coedges and faces and offers whatever soft or child components
// need around them but lack. It returns true as soon as something was offered, which tells the
// caller to rewrite the attributes; no rewrite happens between the loops.
bool Regeneration::ExpandToSupport(vtp_VirtualDomain& domain) {
    bool changed = false;
    // Brings in a face together with those of its cells that are not children yet. Null is
    // accepted, so callers can pass the face of a coedge that has none.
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
            // A soft coedge needs its two end vertices and its two loop neighbours, unless they
            // are soft or children already.
            const gml_GeometricComponent* around[] = {c->StartVertex(), c->EndVertex(), c->Next(), c->Previous()};
            for (const gml_GeometricComponent* a : around)
                if (a && !Soft(a) && !Child(a)) {
                    AppendFiltered(domain, a, kChild);
                    changed = true;
                }
            const gml_CoedgeGI* p = c;
            // Walks the partner ring so that every face at the edge is offered. For a ring of two,
            // c and its partner are visited and the walk ends on returning to c; the guard bounds
            // a ring that never comes back.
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
            // Asked apart from the face's own state, because a face that is already a child may
            // still have a cell that is not.
            if (f && !AllCellsChild(f)) {
                AppendNonChildCells(f, domain);
                changed = true;
            }
        }
    }
    const CompList& faces = model->GetComps(FACE_TYPE);
    // Catches child faces whose cells are incomplete whether or not an edge led to them above.
    for (int i = 0; i < faces.length(); ++i) {
        const gml_FaceGI* f = Fac(faces.at(i));
        if (Child(f) && !AllCellsChild(f)) {
            AppendNonChildCells(f, domain);
            changed = true;
        }
    }
    return changed;
}

}  // namespace vtp_regen
