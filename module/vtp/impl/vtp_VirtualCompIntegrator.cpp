/*
 * Keeps a model's virtual components (vertices, coedges, faces, cells) tied to the real ones they
 * stand for, and works out which part of the model a regeneration has disturbed. Release hands the
 * children's kernel entities back and sets m_Released; refresh claims them again only when that
 * flag is set. The single-component tests read soft and child marks and old indices, and the
 * region pass combines them to fill four bit vectors indexed by component index. That pass first
 * gives removed components index -1, which the later steps use to tell them from live ones.
 */
#include "vtp/impl/vtp_VirtualCompIntegrator.h"

#include <unordered_set>

#include "aci/impl/aci_caxVirtualTopoProp.h"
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
#include "vtp/impl/vtp_VirtualDomain.h"
#include "vtp/impl/vtp_Vertex.h"

namespace {

// A newly allocated array of the kernel layer, freed on leaving.
template <class T>
struct Owned {
    // The helpers below force count to 0 when the kernel layer returns no array, so loops bounded
    // by count need no null test.
    T** items = nullptr;
    int count = 0;
    // Frees the pointer array only; the components it points to are left alone.
    ~Owned() {
        if (items) mem_Free(items);
    }
    T* operator[](int i) const { return items[i]; }
};

// A null vertex gives an empty circuit. For a virtual vertex the array already lacks soft coedges
// and repeats, because vtp_Vertex::CircuitCoedges filters them.
Owned<gml_CoedgeGI> CircuitOf(const gml_VertexGI* v) {
    Owned<gml_CoedgeGI> out;
    if (v) out.items = v->CircuitCoedges(out.count);
    if (!out.items) out.count = 0;
    return out;
}

Owned<gml_CoedgeGI> CoedgesOf(const gml_FaceGI* f) {
    Owned<gml_CoedgeGI> out;
    if (f) out.items = f->Coedges(out.count);
    if (!out.items) out.count = 0;
    return out;
}

Owned<gml_FaceGI> FacesOf(const gml_CellGI* c) {
    Owned<gml_FaceGI> out;
    if (c) out.items = c->Faces(out.count);
    if (!out.items) out.count = 0;
    return out;
}

// Null counts as not soft, so callers can pass a missing vertex or loop neighbour straight in.
bool Soft(const gml_GeometricComponent* gc) { return gc && gml_IsSoftVirtTopo(gc); }
bool Child(const gml_GeometricComponent* gc) { return gc && gml_IsChildVirtTopo(gc); }

// Looks at the two end vertices only; whether the coedge itself is new is for the caller to test.
bool CoedgeHasNewBoundary(const gml_CoedgeGI* c) {
    return c && (vtp_VirtualCompIntegrator::IsNew(c->StartVertex()) ||
                 vtp_VirtualCompIntegrator::IsNew(c->EndVertex()));
}

// Goes two levels down: a face whose coedges are all old still answers true when one of their end
// vertices is new.
bool FaceHasNewBoundary(const gml_FaceGI* f) {
    Owned<gml_CoedgeGI> coedges = CoedgesOf(f);
    for (int i = 0; i < coedges.count; ++i)
        if (vtp_VirtualCompIntegrator::IsNew(coedges[i]) || CoedgeHasNewBoundary(coedges[i])) return true;
    return false;
}

bool CellHasNewBoundary(const gml_CellGI* c) {
    Owned<gml_FaceGI> faces = FacesOf(c);
    for (int i = 0; i < faces.count; ++i)
        if (vtp_VirtualCompIntegrator::IsNew(faces[i]) || FaceHasNewBoundary(faces[i])) return true;
    return false;
}

// Dispatches on the concrete class because each virtual kind has its own ClaimChildren; a
// component of another class is passed over.
void Claim(gml_GeometricComponent* gc) {
    if (auto* v = dynamic_cast<vtp_Vertex*>(gc))
        v->ClaimChildren();
    else if (auto* c = dynamic_cast<vtp_Coedge*>(gc))
        c->ClaimChildren();
    else if (auto* f = dynamic_cast<vtp_Face*>(gc))
        f->ClaimChildren();
    else if (auto* cell = dynamic_cast<vtp_Cell*>(gc))
        cell->ClaimChildren();
}

// Runs `work` on every virtual component of the four lists with index above 0, vertices first,
// inside one kernel bracket; a kernel failure ends the loop.
template <class F>
void ForEachVirtual(gml_VirtualCompIntegrator::CompList* const (&lists)[4], F&& work) {
    vtp_InKernelBracket([&] {
        for (gml_VirtualCompIntegrator::CompList* list : lists)
            for (int i = 0; i < list->length(); ++i) {
                gml_GeometricComponent* gc = list->at(i);
                // Removed components carry index -1 and may still be listed, so the index test
                // keeps work away from them.
                if (gc && gc->GetGCIndex() > 0 && gc->IsVirtual()) work(gc);
            }
    });
}

}  // namespace

vtp_VirtualCompIntegrator::vtp_VirtualCompIntegrator() = default;

vtp_VirtualCompIntegrator::~vtp_VirtualCompIntegrator() = default;

// Carries over two flags only. The lists and change bits are not handed on, since they refer to
// components of the source model; CheckCopiedModel relies on the copied m_HasVirtualComps later.
gml_VirtualCompIntegrator* vtp_VirtualCompIntegrator::Clone() const {
    auto* copy = new vtp_VirtualCompIntegrator();
    copy->m_HasVirtualComps = m_HasVirtualComps;
    copy->m_Released = m_Released;
    return copy;
}

// Any kind other than cell, face or coedge falls to the vertex bits.
omi_BlkBitVect& vtp_VirtualCompIntegrator::Changed(gml_CompType kind) {
    switch (kind) {
        case CELL_TYPE: return m_ChangedCells;
        case FACE_TYPE: return m_ChangedFaces;
        case COEDGE_TYPE: return m_ChangedCoedges;
        default: return m_ChangedVertices;
    }
}

// --- release and refresh ---------------------------------------------------------------------

void vtp_VirtualCompIntegrator::ReleaseVirtualEntities() {
    // Returns before m_Released is set, so a refresh that follows has nothing to do either.
    if (!HasVirtualComps()) return;
    // Set ahead of the kernel work: if a kernel failure cuts the release short,
    // RefreshVirtualComps still claims the children again.
    m_Released = true;
    CompList* const lists[4] = {&m_VirtualVertices, &m_VirtualCoedges, &m_VirtualFaces, &m_VirtualCells};
    vtp_InKernelBracket([&] {
        for (CompList* list : lists)
            for (int i = 0; i < list->length(); ++i) {
                gml_GeometricComponent* gc = list->at(i);
                if (!gc || gc->GetGCIndex() <= 0 || !gc->IsVirtual()) continue;
                if (auto* v = dynamic_cast<vtp_Vertex*>(gc))
                    v->ReleaseChildren(true);
                else if (auto* c = dynamic_cast<vtp_Coedge*>(gc))
                    c->ReleaseChildren(true);
                else if (auto* f = dynamic_cast<vtp_Face*>(gc))
                    f->ReleaseChildren(true);
                else if (auto* cell = dynamic_cast<vtp_Cell*>(gc))
                    cell->ReleaseChildren(true);
            }
        // Each live, real soft vertex gets a virtual-child link to itself on its kernel entity.
        // This shares the bracket with the release above, so a kernel failure there skips this
        // step too.
        for (int i = 0; i < m_SoftVertices.length(); ++i) {
            gml_GeometricComponent* v = m_SoftVertices.at(i);
            if (!v || v->GetGCIndex() <= 0 || v->IsVirtual()) continue;
            cax_ENTITY e = v->CaxRepresentation();
            if (e.entity) cax_VirtualChildBPA_Change(&e, static_cast<void*>(v));
        }
    });
}

void vtp_VirtualCompIntegrator::RefreshVirtualComps() {
    // Makes the call a no-op unless a release went before; a second refresh in a row does nothing.
    if (!m_Released) return;
    m_Released = false;
    m_HasVirtualComps = true;
    m_RebuildAll = false;
    CompList* const lists[4] = {&m_VirtualVertices, &m_VirtualCoedges, &m_VirtualFaces, &m_VirtualCells};
    ForEachVirtual(lists, [](gml_GeometricComponent* gc) { Claim(gc); });
}

void vtp_VirtualCompIntegrator::BuildAllAsChild() {
    gml_GeometricModel* model = Model();
    if (!model) return;
    vtp_VirtualDomain domain(0);
    // Component indices start at 1 and the walk of each kind stops at the first null, so the whole
    // model enters the domain marked as child, vertices first and cells last.
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE})
        for (int i = 1; const gml_GeometricComponent* c = model->GetComponent(kind, i); ++i)
            domain.AppendComponent(c, cax_VirtTopoChild);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model, 5000);
}

// Writes the same link as the last step of ReleaseVirtualEntities, but opens no kernel bracket of
// its own.
void vtp_VirtualCompIntegrator::RelinkSoftVertices() {
    for (int i = 0; i < m_SoftVertices.length(); ++i) {
        gml_GeometricComponent* v = m_SoftVertices.at(i);
        if (!v || v->GetGCIndex() <= 0 || v->IsVirtual()) continue;
        cax_ENTITY e = v->CaxRepresentation();
        if (e.entity) cax_VirtualChildBPA_Change(&e, static_cast<void*>(v));
    }
}

// The claims walk this copy's own lists, so the virtual components must have been cloned into them
// before the call.
void vtp_VirtualCompIntegrator::CheckCopiedModel(const gml_GeometricModel& source) {
    // The clones set their children's original components, which leaves the children's entities
    // naming the children (a virtual vertex always, the others in a full copy): claim every
    // copied child, so that the copy's kernel names its virtual components as the source's does.
    if (HasVirtualComps()) {
        CompList* const lists[4] = {&m_VirtualVertices, &m_VirtualCoedges, &m_VirtualFaces, &m_VirtualCells};
        ForEachVirtual(lists, [](gml_GeometricComponent* gc) { Claim(gc); });
    }
    RebuildSoftEdgeTables();
    CompareWithSource(source);
}

// --- tests on single components --------------------------------------------------------------

bool vtp_VirtualCompIntegrator::IsNew(const gml_GeometricComponent* gc) { return gc && gc->GetOldGCIndex() == 0; }

// Tests what bounds the component, never the component itself; a vertex has no boundary and gives
// false.
bool vtp_VirtualCompIntegrator::HasNewBoundary(const gml_GeometricComponent* gc) {
    if (!gc) return false;
    switch (gc->CompType()) {
        case COEDGE_TYPE: return CoedgeHasNewBoundary(dynamic_cast<const gml_CoedgeGI*>(gc));
        case FACE_TYPE: return FaceHasNewBoundary(dynamic_cast<const gml_FaceGI*>(gc));
        case CELL_TYPE: return CellHasNewBoundary(dynamic_cast<const gml_CellGI*>(gc));
        default: return false;
    }
}

bool vtp_VirtualCompIntegrator::IsChangedChild(const gml_GeometricComponent* gc) {
    // Only a surviving child qualifies: a child face with old index 7 and one coedge of old index
    // 0 is changed, while a face whose own old index is 0 is not. Vertices are excluded here, so
    // their change bits come from MarkVertexRegion.
    if (!gc || IsNew(gc) || gc->CompType() == VERTEX_TYPE || !Child(gc)) return false;
    return HasNewBoundary(gc);
}

// A soft vertex gives false whatever surrounds it, and so does a virtual vertex, whose circuit
// leaves soft coedges out.
bool vtp_VirtualCompIntegrator::TouchesSoftCoedge(const gml_VertexGI* vertex) {
    if (!vertex || Soft(vertex)) return false;
    Owned<gml_CoedgeGI> coedges = CircuitOf(vertex);
    for (int i = 0; i < coedges.count; ++i)
        if (Soft(coedges[i])) return true;
    return false;
}

bool vtp_VirtualCompIntegrator::IsNextToSoft(const gml_CoedgeGI* coedge) {
    if (!coedge || Soft(coedge)) return false;
    if (Soft(coedge->StartVertex()) || Soft(coedge->EndVertex())) return true;
    // The partner ring, guarded against a ring that does not come back.
    std::unordered_set<const gml_CoedgeGI*> seen;
    // Checks the loop neighbours of every coedge on the edge, so a soft coedge next to it in an
    // adjoining face's loop also counts. The failed insert ends the walk when the ring returns to
    // its start.
    for (const gml_CoedgeGI* c = coedge; c && seen.insert(c).second; c = c->NextOnEdge())
        if (Soft(c->Next()) || Soft(c->Previous())) return true;
    return false;
}

// One coedge that is soft, child or next to a soft one is enough; a null face or one without
// coedges gives false.
bool vtp_VirtualCompIntegrator::FaceSupportsChild(const gml_FaceGI* face) {
    Owned<gml_CoedgeGI> coedges = CoedgesOf(face);
    for (int i = 0; i < coedges.count; ++i) {
        const gml_CoedgeGI* c = coedges[i];
        if (Soft(c) || Child(c) || IsNextToSoft(c)) return true;
    }
    return false;
}

bool vtp_VirtualCompIntegrator::CellSupportsChild(const gml_CellGI* cell) {
    Owned<gml_FaceGI> faces = FacesOf(cell);
    for (int i = 0; i < faces.count; ++i)
        if (Child(faces[i]) || FaceSupportsChild(faces[i])) return true;
    return false;
}

// A missing cell does not count against the face: child in front and nothing behind gives true,
// child in front and an ordinary cell behind gives false. A null face gives true.
bool vtp_VirtualCompIntegrator::AllCellsChild(const gml_FaceGI* face) {
    if (!face) return true;
    const gml_CellGI* front = face->PtrFrontCell();
    const gml_CellGI* back = face->PtrBackCell();
    return !(front && !Child(front)) && !(back && !Child(back));
}

// Reads bits set by MarkVertexRegion, so it is meaningful only after the region has been marked.
bool vtp_VirtualCompIntegrator::TouchesChangedVertex(const gml_CoedgeGI* coedge) const {
    if (!coedge) return false;
    for (const gml_VertexGI* v : {coedge->StartVertex(), coedge->EndVertex()})
        if (v && v->GetGCIndex() > 0 && m_ChangedVertices.Test(v->GetGCIndex())) return true;
    return false;
}

// Marks the vertex, every coedge on the partner rings of its circuit, and the faces of those
// coedges. Cells are not marked here.
void vtp_VirtualCompIntegrator::MarkVertexRegion(const gml_VertexGI* vertex) {
    if (!vertex) return;
    if (vertex->GetGCIndex() > 0) m_ChangedVertices.Set(vertex->GetGCIndex());
    Owned<gml_CoedgeGI> coedges = CircuitOf(vertex);
    for (int i = 0; i < coedges.count; ++i) {
        std::unordered_set<const gml_CoedgeGI*> seen;
        for (const gml_CoedgeGI* c = coedges[i]; c && seen.insert(c).second; c = c->NextOnEdge()) {
            if (c->GetGCIndex() > 0) m_ChangedCoedges.Set(c->GetGCIndex());
            const gml_FaceGI* f = c->GetFacePtr();
            if (f && f->GetGCIndex() > 0) m_ChangedFaces.Set(f->GetGCIndex());
        }
    }
}

// Without a kernel entity there is nothing to carry the property, and the call does nothing.
void vtp_VirtualCompIntegrator::CreateSoftTopoAttrib(gml_VertexGI* vertex, int kind) {
    if (!vertex) return;
    cax_ENTITY e = vertex->CaxRepresentation();
    if (!e.entity) return;
    int ids[1] = {1000};
    cax_IntArray featureIds{1, ids};
    cax_VirtualTopoProp_FirstCreation(&e, &featureIds, 1, 6, 11, 1, kind);
}

// --- the region a regeneration touched -------------------------------------------------------

void vtp_VirtualCompIntegrator::MarkRegeneratedRegion(CompList& removed) {
    // Cleared even when there is no model, so bits from an earlier regeneration cannot linger.
    for (omi_BlkBitVect* b : {&m_ChangedVertices, &m_ChangedCoedges, &m_ChangedFaces, &m_ChangedCells}) b->Clear();
    if (!m_Model) return;
    gml_GeometricModel& model = *m_Model;

    for (gml_CompType kind : {COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        const CompList& all = model.GetComps(kind);
        for (int i = 0; i < all.length(); ++i)
            if (IsChangedChild(all.at(i))) Changed(kind).Set(all.at(i)->GetGCIndex());
    }
    const bool noCells = model.GetComps(CELL_TYPE).length() == 0 && m_VirtualCells.length() > 0;
    // With no cells left in the model, the virtual cells still listed are treated as removed too.
    // findFirst returning the length means not found, which prevents a second entry for the same
    // cell.
    if (noCells)
        for (int i = 0; i < m_VirtualCells.length(); ++i)
            if (removed.findFirst(m_VirtualCells.at(i)) == removed.length()) removed.append(m_VirtualCells.at(i));
    // Must come before the steps below: they skip indices of 0 or less as dead, and
    // CollectRemovedSoftAndChild picks out exactly the negative ones.
    for (int i = 0; i < removed.length(); ++i)
        if (removed.at(i)) removed.at(i)->SetGCIndex(-1);

    MarkFormerSoftRegions();
    MarkOldSoftVerticesOfNewCoedges();
    FlagNewVertices();

    // Indexed by the component kind's own value, so the four kinds must stay below 5; the slot not
    // filled stays empty.
    CompList lists[5];
    CollectRemovedSoftAndChild(lists[VERTEX_TYPE], lists[COEDGE_TYPE], lists[FACE_TYPE], lists[CELL_TYPE]);
    // No pointer is lost: these cells were put in removed above.
    if (noCells) m_VirtualCells.clear();

    // The removed soft and child components leave the list: they wait with the base until
    // nothing lists them any more (the integration that ends the regeneration), then go.
    std::unordered_set<const gml_GeometricComponent*> taken;
    // A set, because one component may sit in both a soft and a child list and must be handed over
    // only once.
    for (const CompList& l : lists)
        for (int i = 0; i < l.length(); ++i) taken.insert(l.at(i));
    CompList kept;
    for (int i = 0; i < removed.length(); ++i) {
        gml_GeometricComponent* gc = removed.at(i);
        if (gc && taken.count(gc))
            AddPendingComp(gc);
        else
            kept.append(gc);
    }
    // The caller is left with the removed components that were neither soft nor child, in their
    // former order, null entries included.
    removed = kept;
}

void vtp_VirtualCompIntegrator::MarkFormerSoftRegions() {
    for (int i = 0; i < m_SoftCoedges.length(); ++i) {
        const auto* c = dynamic_cast<const gml_CoedgeGI*>(m_SoftCoedges.at(i));
        // Keeps coedges that are listed as soft from before, still live, and no longer marked
        // soft; the surroundings of both their ends need rebuilding.
        if (!c || c->GetGCIndex() <= 0 || Soft(c)) continue;
        MarkVertexRegion(c->StartVertex());
        MarkVertexRegion(c->EndVertex());
    }
    for (int i = 0; i < m_SoftVertices.length(); ++i) {
        const auto* v = dynamic_cast<const gml_VertexGI*>(m_SoftVertices.at(i));
        if (v && v->GetGCIndex() > 0 && !Soft(v)) MarkVertexRegion(v);
    }
}

void vtp_VirtualCompIntegrator::MarkOldSoftVerticesOfNewCoedges() {
    const CompList& coedges = m_Model->GetComps(COEDGE_TYPE);
    for (int i = 0; i < coedges.length(); ++i) {
        const auto* c = dynamic_cast<const gml_CoedgeGI*>(coedges.at(i));
        if (!c || !IsNew(c)) continue;
        // A surviving soft vertex that gained a new coedge may no longer have the edges that let
        // it be soft, so its region is marked.
        for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()})
            if (v && !IsNew(v) && Soft(v)) MarkVertexRegion(v);
    }
}

void vtp_VirtualCompIntegrator::FlagNewVertices() {
    const CompList& vertices = m_Model->GetComps(VERTEX_TYPE);
    for (int i = 0; i < vertices.length(); ++i) {
        auto* v = dynamic_cast<gml_VertexGI*>(vertices.at(i));
        if (!v || v->GetGCIndex() <= 0 || !IsNew(v)) continue;
        Owned<gml_CoedgeGI> coedges = CircuitOf(v);
        int soft = 0, child = 0;
        std::vector<gml_CoedgeGI*> plain;
        for (int k = 0; k < coedges.count; ++k) {
            // Soft is tested first, so a coedge that is both soft and child counts as soft only.
            if (Soft(coedges[k]))
                ++soft;
            else if (Child(coedges[k]))
                ++child;
            else
                plain.push_back(coedges[k]);
        }
        // A new vertex without a soft coedge gets no property.
        if (soft == 0) continue;
        const int p = static_cast<int>(plain.size());
        int kind = 0;
        // Two closed plain edges joined end to start.
        if (p == 2 && plain[0]->StartVertex() == plain[0]->EndVertex() &&
            plain[1]->StartVertex() == plain[1]->EndVertex() && plain[1]->StartVertex() == plain[0]->EndVertex())
            kind = 2;
        // A spur: a plain coedge whose loop neighbour at the vertex lies on the same edge.
        for (int k = 0; k < p && kind == 0; ++k) {
            const gml_CoedgeGI* c = plain[static_cast<std::size_t>(k)];
            if (!c->GetFacePtr()) continue;
            // Picks the neighbour across v: the previous coedge when c starts there, otherwise the
            // next. A closed coedge alone in its loop is its own neighbour, and the test below
            // does not take it for a spur.
            const gml_CoedgeGI* neighbour = c->StartVertex() == v ? c->Previous() : c->Next();
            if (neighbour && neighbour != c && c->SameEdge(neighbour)) kind = 2;
        }
        // Takes the whole circuit, soft coedges included, unlike the tests above that use the
        // plain ones.
        if (kind == 0 && JoinsFreeAndNonManifoldEdges(coedges.items, coedges.count)) kind = 2;
        // Kind 1 needs exactly two coedges left once soft ones are set aside, or none: one plain
        // and one child give 1, three plain give 2, a single child gives 2, and a circuit of soft
        // coedges alone gives 1.
        if (kind == 0) kind = ((p == 0 && child == 0) || p + child == 2) ? 1 : 2;
        CreateSoftTopoAttrib(v, kind);
    }
}

void vtp_VirtualCompIntegrator::CollectRemovedSoftAndChild(CompList& vertices, CompList& coedges, CompList& faces,
                                                           CompList& cells) const {
    // Works from this object's own lists, not from the caller's removed list; a negative index is
    // the sole sign of removal, and null entries are dropped.
    auto collect = [](const CompList& from, CompList& to) {
        for (int i = 0; i < from.length(); ++i)
            if (from.at(i) && from.at(i)->GetGCIndex() < 0) to.append(from.at(i));
    };
    collect(m_SoftVertices, vertices);
    collect(m_ChildVertices, vertices);
    collect(m_SoftCoedges, coedges);
    collect(m_ChildCoedges, coedges);
    collect(m_ChildFaces, faces);
    collect(m_ChildCells, cells);
}
