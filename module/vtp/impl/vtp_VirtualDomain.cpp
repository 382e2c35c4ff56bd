/*
 * Gathers the soft and child components of one geometric model and works out which child coedges
 * and faces belong together. The append methods fill one list per kind and bind the domain to the
 * model of the first component they receive. Analyse then joins child coedges into chains across
 * soft vertices and child faces into groups across soft coedges, replacing virtual members by
 * their children. Its walks share visit flags with one slot per model component, where 0 means
 * still to be placed and 1 means taken or outside the domain. Filling has to be finished before
 * Analyse runs, and Clear makes the object ready for another model. Broken preconditions end in a
 * thrown failure.
 */
#include "vtp/impl/vtp_VirtualDomain.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Messages.h"
#include "vtp/impl/vtp_Outcome.h"
#include "vtp/impl/vtp_SoftValidity.h"

namespace {

constexpr const char* kSource = "module/vtp/impl/vtp_VirtualDomain";

using CompList = vtp_VirtualDomain::CompList;

// The line passed in is the caller's, so the failure points at the check that tripped and not at
// this helper.
[[noreturn]] void SanityFailure(int line) { vtp_ThrowFailure(vtp_kFailedSanityCheckInVtpBuild, kSource, line); }

// The casts are unchecked: callers pass components from a list of the matching kind or test
// CompType first.
const gml_CoedgeGI* AsCoedge(const gml_GeometricComponent* c) { return static_cast<const gml_CoedgeGI*>(c); }
const gml_FaceGI* AsFace(const gml_GeometricComponent* c) { return static_cast<const gml_FaceGI*>(c); }

// Calls f for every coedge of c's partner ring but c, in ring order (the walk ends when the ring
// comes back to c, ends in null, or runs longer than any ring can be).
template <class F>
void ForOtherRingCoedges(const gml_CoedgeGI* c, F f) {
    constexpr int kMaxRing = 100000;
    int guard = 0;
    for (const gml_CoedgeGI* p = c->NextOnEdge(); p && p != c && guard < kMaxRing; p = p->NextOnEdge(), ++guard) f(p);
}

// The coedges of a face, owned.
std::vector<const gml_CoedgeGI*> FaceCoedges(const gml_FaceGI* f) {
    // gml_GetFaceCoedges hands over an array that has to be freed here. Copying it into a vector
    // lets callers keep the coedges without further cleanup; a null array gives an empty result.
    int n = 0;
    const gml_CoedgeGI** array = gml_GetFaceCoedges(f, n);
    std::vector<const gml_CoedgeGI*> out;
    if (array) {
        out.assign(array, array + n);
        mem_Free(array);
    }
    return out;
}

void ClearGroups(vtp_VirtualDomain::GroupList& groups) {
    for (int i = 0; i < groups.Size(); ++i) groups.Get(i).Clear();
    groups.Clear();
}

// Counts components by index, so one listed twice counts once and one with a negative index is
// left out. The bit vector is emptied first, which is why Debug can pass the same one for every
// list.
int DistinctIndices(const CompList& list, omi_BlkBitVect& seen) {
    seen.Clear();
    for (const gml_GeometricComponent* c : list)
        if (c && c->GetGCIndex() >= 0) seen.Set(c->GetGCIndex());
    return seen.Count();
}

}  // namespace

vtp_VirtualDomain::vtp_VirtualDomain(unsigned tag) : m_DomainTag(tag) {}

vtp_VirtualDomain::~vtp_VirtualDomain() = default;

// Besides the lists, this resets the model, so the next component may come from another one, and
// m_LoopsRepaired, without which a later analysis that finds closed loops would throw instead of
// repairing them. The tag falls back to 0, not to the constructor's value.
void vtp_VirtualDomain::Clear() {
    for (CompList* list : {&m_SoftVertices, &m_SoftCoedges, &m_ChildVertices, &m_ChildCoedges, &m_ChildFaces,
                           &m_ChildCells, &m_ExpandedVirtualComps, &m_KeptVirtualComps})
        list->Clear();
    ClearGroups(m_CoedgeChains);
    ClearGroups(m_FaceGroups);
    ClearGroups(m_ClosedLoops);
    m_CoedgeVisited.Clear();
    m_FaceVisited.Clear();
    m_LoopsRepaired = false;
    m_Model = nullptr;
    m_DomainTag = 0;
}

// --- filling ---------------------------------------------------------------------------------

void vtp_VirtualDomain::CheckModel(const gml_GeometricComponent* c, int line) {
    // The first component fixes m_Model. Every later one must come from the same model, because
    // the visit flags and SortChildList address components by their index in it.
    if (!c || !c->Model()) SanityFailure(line);
    if (!m_Model)
        m_Model = c->Model();
    else if (c->Model() != m_Model)
        SanityFailure(line);
}

// The single entry point for the soft and child lists. Appending a component already in the list
// for its status changes nothing, but the soft and child lists are not checked against each other,
// so callers must decide which of the two applies.
void vtp_VirtualDomain::AppendComponent(const gml_GeometricComponent* c, cax_VirtTopoStatus status) {
    CheckModel(c, __LINE__);
    const gml_CompType kind = c->CompType();
    if (status == cax_VirtTopoSoft) {
        if (IsListedSoft(c)) return;
        if (kind == VERTEX_TYPE) {
            m_SoftVertices.Append(c);
        } else if (kind == COEDGE_TYPE) {
            // Two coedges of one edge running in the same parameter sense: the faces on the two
            // sides have inconsistent normals. A coedge without partner has nothing to compare.
            const gml_CoedgeGI* coedge = AsCoedge(c);
            const gml_CoedgeGI* partner = coedge->NextOnEdge();
            if (partner && partner != coedge && partner->IncreasingParameter() == coedge->IncreasingParameter()) {
                // The outcome has to be recorded before SanityFailure, which does not return.
                omi_Singleton<vtp_Outcome>::Instance().SetInconsistentNormalFailure();
                SanityFailure(__LINE__);
            }
            m_SoftCoedges.Append(c);
        }
        return;
    }
    if (status != cax_VirtTopoChild || IsListedChild(c)) return;
    switch (kind) {
        case VERTEX_TYPE:
            // A virtual vertex is dropped here without a failure, so it never appears among the
            // child vertices.
            if (!c->IsVirtual()) m_ChildVertices.Append(c);
            break;
        case COEDGE_TYPE:
            m_ChildCoedges.Append(c);
            break;
        case FACE_TYPE:
            m_ChildFaces.Append(c);
            break;
        // Virtual cells go straight to the kept list. IsEmpty does not count that list, so a
        // domain holding nothing else still reports itself empty.
        case CELL_TYPE:
            (c->IsVirtual() ? m_KeptVirtualComps : m_ChildCells).Append(c);
            break;
        default:
            break;
    }
}

void vtp_VirtualDomain::AppendSoftCoedgeAndPartner(const gml_CoedgeGI* c) {
    AppendComponent(c, cax_VirtTopoSoft);
    ForOtherRingCoedges(c, [this](const gml_CoedgeGI* p) { AppendComponent(p, cax_VirtTopoSoft); });
}

// Lists what surrounds a soft vertex as child: each coedge meeting it that is not soft, with its
// partner ring, the faces on that ring and their cells.
void vtp_VirtualDomain::AppendChildSuppSoftVtx(const gml_VertexGI* v) {
    if (!v) SanityFailure(__LINE__);
    int count = 0;
    gml_CoedgeGI** coedges = v->CircuitCoedges(count);
    std::vector<const gml_CoedgeGI*> edges;
    // The coedges are copied and the array freed before anything is appended, since appending can
    // throw and would otherwise leak it.
    if (coedges) {
        edges.assign(coedges, coedges + count);
        mem_Free(coedges);
    }
    // A vertex with no coedges has no edge to lead to a face, so the support is its host face, if
    // it has one, with that face's cells.
    if (edges.empty()) {
        if (const gml_FaceGI* host = HostFaceOfVertex(v)) AppendFaceAndCells(host);
        return;
    }
    for (const gml_CoedgeGI* e : edges) {
        // A coedge that is soft only by being listed must have been listed before this call;
        // otherwise it would be registered as child too.
        if (!e || IsSoftOrListedSoft(e)) continue;
        AppendChildCoedgeRing(e);
        AppendFacesAroundEdge(e);
    }
}

// Lists the support of a soft edge: the faces and cells around it, the neighbouring coedges on
// each side with their own faces, and the end vertices that are not soft. The ring partners of c
// are listed as soft here, but c itself is not.
void vtp_VirtualDomain::AppendChildSuppSoftEdge(const gml_CoedgeGI* c) {
    if (!c) SanityFailure(__LINE__);
    auto neighbours = [this](const gml_CoedgeGI* e) {
        for (const gml_CoedgeGI* n : {e->Next(), e->Previous()}) {
            if (!n || IsSoftOrListedSoft(n)) continue;
            AppendChildCoedgeRing(n);
            AppendFacesAroundEdge(n);
        }
    };
    AppendFacesAroundEdge(c);
    neighbours(c);
    ForOtherRingCoedges(c, [&](const gml_CoedgeGI* p) {
        AppendComponent(p, cax_VirtTopoSoft);
        neighbours(p);
    });
    for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()})
        if (v && !IsSoftOrListedSoft(v)) AppendComponent(v, cax_VirtTopoChild);
}

void vtp_VirtualDomain::AppendChildCoedgeRing(const gml_CoedgeGI* e) {
    if (!e) SanityFailure(__LINE__);
    // Only the list is consulted, not the soft attribute, and only for e; the ring partners are
    // appended without that test.
    if (IsListedSoft(e)) return;
    AppendComponent(e, cax_VirtTopoChild);
    ForOtherRingCoedges(e, [this](const gml_CoedgeGI* p) { AppendComponent(p, cax_VirtTopoChild); });
}

void vtp_VirtualDomain::AppendFaceAndCells(const gml_FaceGI* f) {
    if (!f) SanityFailure(__LINE__);
    if (!gml_IsSoftVirtTopo(f)) AppendComponent(f, cax_VirtTopoChild);
    // Either side of the face may have no cell, so both pointers are tested.
    for (const gml_CellGI* cell : {f->PtrFrontCell(), f->PtrBackCell()})
        if (cell && !gml_IsSoftVirtTopo(cell)) AppendComponent(cell, cax_VirtTopoChild);
}

void vtp_VirtualDomain::AppendFacesAroundEdge(const gml_CoedgeGI* e) {
    if (!e) SanityFailure(__LINE__);
    const gml_FaceGI* face = e->GetFacePtr();
    // When e has no face the ring is not walked at all, so faces of its partners are not added
    // either.
    if (!face) return;
    AppendFaceAndCells(face);
    ForOtherRingCoedges(e, [this](const gml_CoedgeGI* p) {
        if (const gml_FaceGI* f = p->GetFacePtr()) AppendFaceAndCells(f);
    });
}

// --- queries ---------------------------------------------------------------------------------

bool vtp_VirtualDomain::IsEmpty() const {
    return m_SoftVertices.IsEmpty() && m_SoftCoedges.IsEmpty() && m_ChildVertices.IsEmpty() &&
           m_ChildCoedges.IsEmpty() && m_ChildFaces.IsEmpty() && m_ChildCells.IsEmpty();
}

bool vtp_VirtualDomain::IsListedSoft(const gml_GeometricComponent* c) const {
    if (!c) return false;
    switch (c->CompType()) {
        case COEDGE_TYPE:
            return m_SoftCoedges.IsMember(c);
        case VERTEX_TYPE:
            return m_SoftVertices.IsMember(c);
        default:
            return false;
    }
}

bool vtp_VirtualDomain::IsListedChild(const gml_GeometricComponent* c) const {
    if (!c) return false;
    switch (c->CompType()) {
        case VERTEX_TYPE:
            return m_ChildVertices.IsMember(c);
        case COEDGE_TYPE:
            return m_ChildCoedges.IsMember(c);
        case FACE_TYPE:
            return m_ChildFaces.IsMember(c);
        case CELL_TYPE:
            return m_ChildCells.IsMember(c);
        default:
            return false;
    }
}

// Covers both sources of softness: the attribute already on the component and its registration in
// this domain.
bool vtp_VirtualDomain::IsSoftOrListedSoft(const gml_GeometricComponent* c) const {
    return gml_IsSoftVirtTopo(c) || IsListedSoft(c);
}

// --- analysis --------------------------------------------------------------------------------

void vtp_VirtualDomain::Analyse() {
    // The flags must be set before the walks that read them. Virtual soft components are collected
    // last because breaking a closed loop can take a vertex off the soft list, and that vertex
    // must not be collected.
    InitVisitFlags();
    BuildChains();
    BuildFaceGroups();
    CollectVirtualSoftComps();
}

int& vtp_VirtualDomain::Visited(cow_List<int>& list, const gml_GeometricComponent* c, int line) {
    // The lists are sized from the model: a component outside its model's count has no slot.
    const int index = c ? c->GetGCIndex() : 0;
    if (index < 1 || index > list.Size()) SanityFailure(line);
    return list.Get(index - 1);
}

void vtp_VirtualDomain::InitVisitFlags() {
    // An empty domain may have no model yet, so m_Model must not be used before this test.
    if (IsEmpty()) return;
    // Every slot starts at 1 and only the listed children are opened with 0. That is what keeps
    // the walks inside the domain: a coedge or face that is not a listed child looks already
    // visited.
    m_CoedgeVisited.Fill(m_Model->GetComps(COEDGE_TYPE).length(), 1);
    m_FaceVisited.Fill(m_Model->GetComps(FACE_TYPE).length(), 1);
    for (const gml_GeometricComponent* c : m_ChildCoedges) Visited(m_CoedgeVisited, c, __LINE__) = 0;
    for (const gml_GeometricComponent* f : m_ChildFaces) Visited(m_FaceVisited, f, __LINE__) = 0;
}

// Finds the coedge that continues c beyond its end vertex, or null if that vertex is not listed
// soft. If the next coedge s is soft, its partner in the neighbouring face runs the other way and
// ends at the same vertex, so the partner's Next starts there again.
const gml_CoedgeGI* vtp_VirtualDomain::StepPastSoftVertex(const gml_CoedgeGI* c) const {
    if (!c || !IsListedSoft(c->EndVertex())) return nullptr;
    const gml_CoedgeGI* next = c->Next();
    // Across listed soft coedges into the neighbouring face; a soft coedge without partner ends
    // the walk. Each step passes a soft coedge, so more steps than soft coedges go round in circles.
    for (int steps = 0; next && IsListedSoft(next); ++steps) {
        // With 3 soft coedges listed, up to 4 crossings are allowed and a fifth ends the walk with
        // null.
        if (steps > m_SoftCoedges.Size()) return nullptr;
        const gml_CoedgeGI* partner = next->NextOnEdge();
        if (!partner || partner == next) return nullptr;
        next = partner->Next();
    }
    return next;
}

void vtp_VirtualDomain::FollowChain(const gml_CoedgeGI* c, CompList& chain) {
    while (const gml_CoedgeGI* next = StepPastSoftVertex(c)) {
        int& visited = Visited(m_CoedgeVisited, next, __LINE__);
        // A flag of 1 stops the chain at a coedge outside the domain, at one already placed in a
        // chain, or at the chain's own start.
        if (visited == 1) return;
        visited = 1;
        chain.Append(next);
        c = next;
    }
}

void vtp_VirtualDomain::FollowLoop(const gml_CoedgeGI* c, CompList& chain) {
    const gml_CoedgeGI* next = StepPastSoftVertex(c);
    if (!next) return;
    int& visited = Visited(m_CoedgeVisited, next, __LINE__);
    if (visited == 1) return;
    visited = 1;
    chain.Append(next);
    FollowChain(next, chain);
}

// Starts a chain at each child coedge whose start vertex is not soft; those starting at a soft
// vertex are left to be reached from their predecessor. With a and c hard and b soft, coedges ab
// and bc give the chain ab, bc, while the partners cb and ba form a second chain of their own.
void vtp_VirtualDomain::BuildOpenChains() {
    for (int i = 0; i < m_ChildCoedges.Size(); ++i) {
        const gml_CoedgeGI* c = AsCoedge(m_ChildCoedges[i]);
        int& visited = Visited(m_CoedgeVisited, c, __LINE__);
        if (visited != 0 || IsListedSoft(c->StartVertex())) continue;
        visited = 1;
        CompList chain;
        chain.Append(c);
        FollowChain(c, chain);
        m_CoedgeChains.Append(chain);
    }
}

// Whatever is still at 0 after BuildOpenChains starts at a soft vertex and was reached from no
// chain head, typically a ring in which every vertex is soft. Returns true if such loops were
// found and broken, in which case the chains were discarded and must be built again.
bool vtp_VirtualDomain::RepairClosedLoops() {
    for (int i = 0; i < m_ChildCoedges.Size(); ++i) {
        const gml_CoedgeGI* c = AsCoedge(m_ChildCoedges[i]);
        int& visited = Visited(m_CoedgeVisited, c, __LINE__);
        if (visited != 0) continue;
        visited = 1;
        CompList loop;
        loop.Append(c);
        FollowLoop(c, loop);
        m_ClosedLoops.Append(loop);
    }
    if (m_ClosedLoops.IsEmpty()) return false;
    // One repair is allowed between calls of Clear. Loops that remain after it cannot be resolved
    // this way, so the analysis fails.
    if (m_LoopsRepaired) vtp_ThrowFailure(vtp_kInvalidLoops, kSource, __LINE__);
    m_LoopsRepaired = true;
    for (const CompList& loop : m_ClosedLoops) BreakLoop(loop);
    // The open chains are reopened along with the loops, because a chain may have run through a
    // vertex that has just stopped being soft.
    for (const GroupList* groups : {&m_ClosedLoops, &m_CoedgeChains})
        for (const CompList& list : *groups)
            for (const gml_GeometricComponent* c : list) Visited(m_CoedgeVisited, c, __LINE__) = 0;
    ClearGroups(m_CoedgeChains);
    ClearGroups(m_ClosedLoops);
    return true;
}

// Gives the loop a beginning by taking its lowest-indexed start vertex off the soft list. With
// start vertices 12, 7 and 9, vertex 7 is removed; the rebuilt chain begins at the coedge leaving
// 7 and stops at the one arriving there.
void vtp_VirtualDomain::BreakLoop(const CompList& loop) {
    const gml_VertexGI* lowest = nullptr;
    for (const gml_GeometricComponent* c : loop) {
        const gml_VertexGI* v = AsCoedge(c)->StartVertex();
        // The loop on the other side of the same edges shares these vertices. Once the first loop
        // is broken, the second finds a vertex that is no longer soft and is left alone, so only
        // one vertex is given up for both.
        if (!IsListedSoft(v)) return;
        if (!lowest || v->GetGCIndex() < lowest->GetGCIndex()) lowest = v;
    }
    if (!lowest) return;
    if (!lowest->IsVirtual()) {
        int count = 0;
        gml_CoedgeGI** coedges = lowest->CircuitCoedges(count);
        bool softAtVertex = false;
        for (int i = 0; coedges && i < count && !softAtVertex; ++i) softAtVertex = IsListedSoft(coedges[i]);
        if (coedges) mem_Free(coedges);
        // A real vertex where a listed soft coedge still ends becomes a child vertex; otherwise it
        // just leaves the soft list.
        if (softAtVertex) AppendComponent(lowest, cax_VirtTopoChild);
    }
    m_SoftVertices.RemoveMember(lowest);
}

void vtp_VirtualDomain::BuildChains() {
    if (m_ChildCoedges.IsEmpty()) return;
    BuildOpenChains();
    // After a repair the second RepairClosedLoops serves as a check: it returns false if all
    // coedges were placed and throws if loops remain.
    if (RepairClosedLoops()) {
        BuildOpenChains();
        RepairClosedLoops();
    }
    // Expansion has to follow the walks, which need components that have a slot in the visit
    // flags. Sorting comes last so that its keys are taken from the final members.
    ExpandChainVirtualComps();
    SortGroups(m_CoedgeChains);
}

// Replaces virtual coedges or faces by their children in place: a real e followed by a virtual one
// with children p and q gives e, p, q. The replaced virtual components are recorded in
// m_ExpandedVirtualComps.
CompList vtp_VirtualDomain::ExpandVirtualComps(const CompList& in) {
    CompList out;
    for (const gml_GeometricComponent* e : in) {
        if (!e->IsVirtual()) {
            out.Append(e);
            continue;
        }
        // A virtual component alone in its group has nothing new to merge with, so it is kept
        // whole. The result is then empty, which tells the callers to form no group.
        if (in.Size() == 1) {
            m_KeptVirtualComps.Append(e);
            break;
        }
        m_ExpandedVirtualComps.Append(e);
        if (const auto* face = dynamic_cast<const vtp_Face*>(e)) {
            for (int i = 0; i < face->ChildCount(); ++i) out.Append(face->Child(i));
        } else if (const auto* coedge = dynamic_cast<const vtp_Coedge*>(e)) {
            for (int i = 0; i < coedge->ChildCount(); ++i) out.Append(coedge->Child(i));
        }
    }
    return out;
}

void vtp_VirtualDomain::ExpandChainVirtualComps() {
    // The chains are copied because the member list is emptied and refilled while they are read.
    const GroupList chains = m_CoedgeChains;
    m_CoedgeChains = GroupList();
    for (const CompList& chain : chains) {
        CompList expanded = ExpandVirtualComps(chain);
        if (!expanded.IsEmpty()) m_CoedgeChains.Append(expanded);
    }
}

void vtp_VirtualDomain::BuildFaceGroups() {
    if (m_ChildFaces.IsEmpty()) return;
    for (int i = 0; i < m_ChildFaces.Size(); ++i) {
        const gml_FaceGI* f = AsFace(m_ChildFaces[i]);
        int& visited = Visited(m_FaceVisited, f, __LINE__);
        if (visited != 0) continue;
        // The starting face is marked before the walk so that a way back to it does not add it
        // again.
        visited = 1;
        CompList group;
        group.Append(f);
        CollectFaceGroup(f, group);
        CompList expanded = ExpandVirtualComps(group);
        if (!expanded.IsEmpty()) m_FaceGroups.Append(expanded);
    }
    SortGroups(m_FaceGroups);
}

void vtp_VirtualDomain::CollectFaceGroup(const gml_FaceGI* f, CompList& group) {
    // Depth first across listed soft coedges, in the order a recursive walk takes: a face reached
    // is visited at once, and the walk comes back to the rest of its parent's coedges afterwards.
    // An explicit stack keeps a group of many thousand faces off the call stack.
    struct Frame {
        std::vector<const gml_CoedgeGI*> coedges;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{FaceCoedges(f), 0});
    while (!stack.empty()) {
        // This reference lives only until the push_back below, which may move the frames in
        // memory.
        Frame& top = stack.back();
        if (top.next >= top.coedges.size()) {
            stack.pop_back();
            continue;
        }
        const gml_CoedgeGI* c = top.coedges[top.next++];
        // Only listed soft coedges join faces. If A and B share one and B and C share another,
        // starting at A gives the group A, B, C.
        if (!IsListedSoft(c)) continue;
        const gml_CoedgeGI* partner = c->NextOnEdge();
        if (!partner || partner == c) continue;
        const gml_FaceGI* g = partner->GetFacePtr();
        if (!g) continue;
        int& visited = Visited(m_FaceVisited, g, __LINE__);
        // A face that is not a listed child has its flag at 1, so the group neither takes it nor
        // spreads through it.
        if (visited != 0) continue;
        visited = 1;
        group.Append(g);
        stack.push_back(Frame{FaceCoedges(g), 0});   // `top` is not used past this point
    }
}

int vtp_VirtualDomain::MinGCIndex(const CompList& list) {
    if (list.IsEmpty()) return -1;
    int lowest = list[0]->GetGCIndex();
    for (const gml_GeometricComponent* c : list) lowest = std::min(lowest, c->GetGCIndex());
    return lowest;
}

// Orders groups by their lowest member index, so groups with lowest indices 9 and 3 end as 3, 9.
// Members keep their order inside a group, which for a chain is the order of the walk, and groups
// with equal keys stay in the order they were built.
void vtp_VirtualDomain::SortGroups(GroupList& groups) {
    if (groups.Size() < 2) return;
    std::vector<std::pair<int, CompList>> keyed;
    keyed.reserve(static_cast<std::size_t>(groups.Size()));
    for (const CompList& g : groups) keyed.emplace_back(MinGCIndex(g), g);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    GroupList sorted;
    for (const auto& k : keyed) sorted.Append(k.second);
    groups = sorted;
}

void vtp_VirtualDomain::CollectVirtualSoftComps() {
    for (const gml_GeometricComponent* c : m_SoftCoedges)
        if (c->IsVirtual()) m_ExpandedVirtualComps.Append(c);
    for (const gml_GeometricComponent* v : m_SoftVertices)
        if (v->IsVirtual()) m_ExpandedVirtualComps.Append(v);
}

// --- ordering --------------------------------------------------------------------------------

void vtp_VirtualDomain::SortChildList(int kind) {
    CompList* list = nullptr;
    switch (kind) {
        case CELL_TYPE:
            list = &m_ChildCells;
            break;
        case FACE_TYPE:
            list = &m_ChildFaces;
            break;
        case COEDGE_TYPE:
            list = &m_ChildCoedges;
            break;
        case VERTEX_TYPE:
            list = &m_ChildVertices;
            break;
        default:
            return;
    }
    // A list with members implies that m_Model was set when the first was appended, so it can be
    // used below.
    if (list->IsEmpty()) return;
    std::vector<int> indices;
    for (const gml_GeometricComponent* c : *list) indices.push_back(c->GetGCIndex());
    std::sort(indices.begin(), indices.end());
    CompList sorted;
    for (int index : indices) {
        // Each component is fetched back from the model by its sorted index, so the result does
        // not depend on the order of registration. An index the model cannot resolve is a failure.
        const gml_GeometricComponent* c = m_Model->GetComponent(static_cast<gml_CompType>(kind), index);
        if (!c) SanityFailure(__LINE__);
        sorted.Append(c);
    }
    *list = sorted;
}

void vtp_VirtualDomain::SortChildLists() {
    for (int kind : {1, 2, 3, 4}) SortChildList(kind);
}

// --- diagnostics -----------------------------------------------------------------------------

void vtp_VirtualDomain::Debug() const {
    omi_BlkBitVect seen;
    pnt_debugPrint << "***********************" << std::endl;
    pnt_debugPrint << "Debug of Virtual Domain" << std::endl;
    pnt_debugPrint << "Number of soft vertices in the domain is: " << DistinctIndices(m_SoftVertices, seen) << std::endl;
    pnt_debugPrint << "Number of soft coedges in the domain is: " << DistinctIndices(m_SoftCoedges, seen) << std::endl;
    pnt_debugPrint << "Number of child vertices in the domain is: " << DistinctIndices(m_ChildVertices, seen)
                   << std::endl;
    pnt_debugPrint << "Number of child coedges in the domain is: " << DistinctIndices(m_ChildCoedges, seen)
                   << std::endl;
    pnt_debugPrint << "Number of child faces in the domain is: " << DistinctIndices(m_ChildFaces, seen) << std::endl;
    pnt_debugPrint << "Number of child cells in the domain is: " << DistinctIndices(m_ChildCells, seen) << std::endl;
    pnt_debugPrint << "*************************************************" << std::endl;
    pnt_debugPrint << "\n\n" << std::endl;
}
