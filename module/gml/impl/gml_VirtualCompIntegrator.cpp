/*
 * Keeps the books on virtual topology for a model: which components are virtual, which are
 * absorbed into them, and which stand beneath them. Ten lists hold these by role and kind, and a
 * separate pending list holds removed components until none of the ten mentions them. From the
 * soft lists it also derives index tables that lead from soft edges and vertices to the components
 * that absorbed them. The tables are snapshots, so they have to be rebuilt after the soft lists or
 * the component indices change.
 */
#include "gml/impl/gml_VirtualCompIntegrator.h"

#include <unordered_set>

#include "acm/impl/acm_caxMeshProps.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

// The value at a 1-based position of a table; 0 outside it.
int At(const std::vector<int>& table, int i) {
    // For a table {4, 7}, position 2 gives 7, while positions 0 and 3 give 0. Zero can stand for
    // "none" because component and soft-edge numbers start at 1.
    return i >= 1 && i <= static_cast<int>(table.size()) ? table[static_cast<std::size_t>(i - 1)] : 0;
}

// Grows the table when needed and fills the gap with 0, so unset positions read as "none": putting
// 9 at position 4 of an empty table gives {0, 0, 0, 9}.
void Put(std::vector<int>& table, int i, int value) {
    if (i < 1) return;
    if (static_cast<int>(table.size()) < i) table.resize(static_cast<std::size_t>(i), 0);
    table[static_cast<std::size_t>(i - 1)] = value;
}

bool SameId(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

}  // namespace

gml_VirtualCompIntegrator::gml_VirtualCompIntegrator() { Init(); }

gml_VirtualCompIntegrator::~gml_VirtualCompIntegrator() {
    // A model takes the pending components when it is cleared; an integrator replaced or
    // dropped on its own still deletes the ones nothing lists.
    DeletePendingComps();
}

// The pending list is left alone, since emptying it would lose components that still wait to be
// deleted. The soft-edge tables also stay until they are rebuilt or deleted.
void gml_VirtualCompIntegrator::Init() {
    m_Model = nullptr;
    m_HasVirtualComps = false;
    m_Released = false;
    m_RebuildAll = false;
    ClearLists();
}

// Drops the pointers without deleting the objects, so whoever must delete them has to do so, or
// take them, beforehand.
void gml_VirtualCompIntegrator::ClearLists() {
    for (CompList* l : {&m_VirtualVertices, &m_VirtualCoedges, &m_VirtualFaces, &m_VirtualCells, &m_SoftVertices,
                        &m_SoftCoedges, &m_ChildVertices, &m_ChildCoedges, &m_ChildFaces, &m_ChildCells})
        l->clear();
}

gml_VirtualCompIntegrator::CompList& gml_VirtualCompIntegrator::VirtualComps(gml_CompType kind) {
    switch (kind) {
        case CELL_TYPE: return m_VirtualCells;
        case FACE_TYPE: return m_VirtualFaces;
        case COEDGE_TYPE: return m_VirtualCoedges;
        default: return m_VirtualVertices;
    }
}

const gml_VirtualCompIntegrator::CompList& gml_VirtualCompIntegrator::VirtualComps(gml_CompType kind) const {
    // The cast is harmless because the non-const form only selects a list and changes nothing.
    return const_cast<gml_VirtualCompIntegrator*>(this)->VirtualComps(kind);
}

gml_VirtualCompIntegrator::CompList& gml_VirtualCompIntegrator::ChildComps(gml_CompType kind) {
    switch (kind) {
        case CELL_TYPE: return m_ChildCells;
        case FACE_TYPE: return m_ChildFaces;
        case COEDGE_TYPE: return m_ChildCoedges;
        default: return m_ChildVertices;
    }
}

gml_VirtualCompIntegrator::CompList& gml_VirtualCompIntegrator::SoftComps(gml_CompType kind) {
    if (kind == VERTEX_TYPE) return m_SoftVertices;
    if (kind == COEDGE_TYPE) return m_SoftCoedges;
    // Cleared on each request, so anything a caller appended to the returned reference does not
    // show up in the next one.
    m_NoSoft.clear();
    return m_NoSoft;
}

// The pending list is not searched. If it were, DeletePendingComps would find each pending
// component listed and never delete it.
bool gml_VirtualCompIntegrator::Lists(const gml_GeometricComponent* component) const {
    if (!component) return false;
    auto* gc = const_cast<gml_GeometricComponent*>(component);
    for (const CompList* l : {&m_VirtualVertices, &m_VirtualCoedges, &m_VirtualFaces, &m_VirtualCells,
                              &m_SoftVertices, &m_SoftCoedges, &m_ChildVertices, &m_ChildCoedges, &m_ChildFaces,
                              &m_ChildCells})
        if (l->findFirst(gc) < l->length()) return true;
    return false;
}

void gml_VirtualCompIntegrator::DeleteVirtualComps() {
    for (CompList* l : {&m_VirtualCells, &m_VirtualFaces, &m_VirtualCoedges, &m_VirtualVertices}) l->deleteAll();
}

void gml_VirtualCompIntegrator::TakeIgnoredComps(CompList& out) {
    // Seeding with what `out` already holds keeps a component from being handed over, and later
    // deleted, twice. With out {A}, children {A, B} and pending {B}, the result is {A, B}.
    std::unordered_set<const gml_GeometricComponent*> seen(out.begin(), out.end());
    for (CompList* l : {&m_SoftVertices, &m_SoftCoedges, &m_ChildVertices, &m_ChildCoedges, &m_ChildFaces,
                        &m_ChildCells, &m_Pending}) {
        for (int i = 0; i < l->length(); ++i)
            if (l->at(i) && seen.insert(l->at(i)).second) out.append(l->at(i));
        l->clear();
    }
}

void gml_VirtualCompIntegrator::AppendIgnoredComps(CompList& list, gml_CompType kind) const {
    // The cast is needed because SoftComps empties its spare list when asked for faces or cells.
    auto* self = const_cast<gml_VirtualCompIntegrator*>(this);
    for (const CompList* from : {&self->SoftComps(kind), &self->ChildComps(kind)})
        for (int i = 0; i < from->length(); ++i)
            if (from->at(i)) list.append(from->at(i));
}

void gml_VirtualCompIntegrator::AddPendingComp(gml_GeometricComponent* component) {
    // findFirst gives the length when nothing matches. A component entered twice would be deleted
    // twice.
    if (component && m_Pending.findFirst(component) == m_Pending.length()) m_Pending.append(component);
}

void gml_VirtualCompIntegrator::DeletePendingComps() {
    CompList keep;
    for (int i = 0; i < m_Pending.length(); ++i) {
        gml_GeometricComponent* gc = m_Pending.at(i);
        // A component still on one of the ten lists may yet be used through it, so it waits for a
        // later call.
        if (Lists(gc))
            keep.append(gc);
        else
            delete gc;
    }
    m_Pending = keep;
}

void gml_VirtualCompIntegrator::BuildArraysOfVirtualComponents() {
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        CompList& list = VirtualComps(kind);
        // Emptied before the model is tested, so without a model no stale entries remain.
        list.clear();
        if (!m_Model) continue;
        const CompList& all = m_Model->GetComps(kind);
        for (int i = 0; i < all.length(); ++i)
            if (all.at(i)->IsVirtual()) list.append(all.at(i));
    }
}

void gml_VirtualCompIntegrator::SynchOriginalIndices() {
    for (const CompList* list : {&m_VirtualVertices, &m_VirtualCoedges, &m_VirtualFaces, &m_VirtualCells,
                                 &m_SoftVertices, &m_SoftCoedges, &m_ChildVertices, &m_ChildCoedges, &m_ChildFaces,
                                 &m_ChildCells})
        for (int i = 0; i < list->length(); ++i)
            if (gml_GeometricComponent* gc = list->at(i)) gc->SetOldGCIndex(gc->GetGCIndex());
}

void gml_VirtualCompIntegrator::SynchOriginalComps() {
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        const CompList& list = VirtualComps(kind);
        // Entries are used without a null test, so the virtual lists must hold no null.
        for (int i = 0; i < list.length(); ++i) list.at(i)->SetOriginalGC(list.at(i), false);
    }
}

// The first matching id decides: if that component is not a coedge the answer is null, and the
// search does not go on.
gml_CoedgeGI* gml_VirtualCompIntegrator::GetSoftCoedgeByPersId(const cax_PersId& id) const {
    for (int i = 0; i < m_SoftCoedges.length(); ++i)
        if (m_SoftCoedges.at(i) && SameId(m_SoftCoedges.at(i)->GetPersId(), id))
            return dynamic_cast<gml_CoedgeGI*>(m_SoftCoedges.at(i));
    return nullptr;
}

gml_VertexGI* gml_VirtualCompIntegrator::GetSoftVertexByPersId(const cax_PersId& id) const {
    for (int i = 0; i < m_SoftVertices.length(); ++i)
        if (m_SoftVertices.at(i) && SameId(m_SoftVertices.at(i)->GetPersId(), id))
            return dynamic_cast<gml_VertexGI*>(m_SoftVertices.at(i));
    return nullptr;
}

void gml_VirtualCompIntegrator::DeleteSoftCoedgeToEdgeTables() {
    for (std::vector<int>* t :
         {&m_SoftEdgeCoedges, &m_SoftEdgeFaces, &m_CoedgeToSoftEdge, &m_VertexHostCoedge, &m_VertexHostFace}) {
        t->clear();
        // Clearing alone keeps the capacity; this asks for the memory back. Until the next
        // rebuild, lookups answer 0 or false.
        t->shrink_to_fit();
    }
}

void gml_VirtualCompIntegrator::RebuildSoftEdgeTables() {
    DeleteSoftCoedgeToEdgeTables();
    // One soft edge per kernel edge, in soft-list order.
    std::vector<void*> edges;
    // Take soft coedges with indices 5, 6 and 9, where 5 and 6 lie on one kernel edge. Coedge 5
    // opens soft edge 1, 6 joins it, and 9 opens soft edge 2. The representatives are then {5, 9},
    // and CoedgeToSoftEdge gives 1 for 6 and 0 for 7.
    for (int i = 0; i < m_SoftCoedges.length(); ++i) {
        const auto* c = dynamic_cast<const gml_CoedgeGI*>(m_SoftCoedges.at(i));
        if (!c || c->GetGCIndex() < 1) continue;
        void* edge = c->GetCaxEdge().edge;
        int n = 0;
        // Null edges never match, so coedges without a kernel edge each get their own soft edge
        // and are not merged into one.
        for (std::size_t k = 0; k < edges.size() && n == 0; ++k)
            if (edges[k] == edge && edge) n = static_cast<int>(k) + 1;
        if (n == 0) {
            // The local edge list and the two member tables grow together, so position n - 1 means
            // the same soft edge in all three.
            edges.push_back(edge);
            n = static_cast<int>(edges.size());
            const gml_FaceGI* face = c->GetFacePtr();
            m_SoftEdgeCoedges.push_back(c->GetGCIndex());
            m_SoftEdgeFaces.push_back(face ? face->GetGCIndex() : 0);
        }
        Put(m_CoedgeToSoftEdge, c->GetGCIndex(), n);
    }
    // Hosts of the soft vertices: a virtual coedge through the vertex, else the virtual face
    // holding the soft edges at it.
    for (int i = 0; i < m_SoftVertices.length(); ++i) {
        const auto* v = dynamic_cast<const gml_VertexGI*>(m_SoftVertices.at(i));
        if (!v || v->GetGCIndex() < 1) continue;
        int n = 0;
        const gml_CoedgeGI** coedges = v->Coedges(n);
        int hostCoedge = 0, hostFace = 0;
        for (int k = 0; k < n; ++k) {
            const gml_CoedgeGI* c = coedges[k];
            if (c->IsVirtual() && hostCoedge == 0) hostCoedge = c->GetGCIndex();
            const gml_FaceGI* face = c->GetFacePtr();
            // Touching a virtual face is not enough, as a vertex on its boundary does that too.
            // The coedge must itself be soft for the face to count as having absorbed the vertex.
            if (hostFace == 0 && face && face->IsVirtual() && gml_IsSoftVirtTopo(c)) hostFace = face->GetGCIndex();
        }
        if (coedges) mem_Free(coedges);
        // A virtual coedge takes precedence and only one table is written: with host coedge 12 and
        // host face 3, only the 12 is recorded.
        if (hostCoedge > 0)
            Put(m_VertexHostCoedge, v->GetGCIndex(), hostCoedge);
        else if (hostFace > 0)
            Put(m_VertexHostFace, v->GetGCIndex(), hostFace);
    }
}

// Also 0 when the representative coedge had no face at the time of the rebuild.
int gml_VirtualCompIntegrator::SoftEdgeToFace(int n) const { return At(m_SoftEdgeFaces, n); }

int gml_VirtualCompIntegrator::SoftEdgeToCoedge(int n) const { return At(m_SoftEdgeCoedges, n); }

int gml_VirtualCompIntegrator::CoedgeToSoftEdge(int coedgeIndex) const { return At(m_CoedgeToSoftEdge, coedgeIndex); }

// The output index is left untouched when there is no host, so callers must test the result before
// using it.
bool gml_VirtualCompIntegrator::GetHostVirtualCoedge(int vertexIndex, int& coedgeIndex) const {
    const int host = At(m_VertexHostCoedge, vertexIndex);
    if (host <= 0) return false;
    coedgeIndex = host;
    return true;
}

bool gml_VirtualCompIntegrator::GetHostVirtualFace(int vertexIndex, int& faceIndex) const {
    const int host = At(m_VertexHostFace, vertexIndex);
    if (host <= 0) return false;
    faceIndex = host;
    return true;
}
