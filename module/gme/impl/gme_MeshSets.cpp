/*
 * Turns sets of mesh nodes, elements, faces and edges into one another and answers questions about
 * them. Faces and edges travel as packed codes, element * 8 + face and element * 32 + face * 4 +
 * edge, which are split again to look up the element's class, row and shape. The node-to-entity
 * functions share one pattern: gather candidates touching the nodes, keep those wholly listed,
 * then compare node counts. The free-edge functions ask the mesh's inverse connectivity which
 * faces meet at an edge. Further down, hits are unpacked into index lists or sets, and small
 * searches and uniformity tests work on finished lists.
 */
#include "gme/impl/gme_MeshSets.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/mem/mem_Alloc.h"
#include "gme/impl/gme_Utils.h"

namespace {

// What the functions below need to know about one element. The pointers refer to data of the mesh
// and are not owned; shape may be null, and callers that allow for this test it.
struct Located {
    const bme_ElementClass* cls;
    unsigned row;
    const int* nodes;
    const shp_Topology* shape;
};
// The element must belong to a class, since the class is used at once. Connectivity is addressed
// by the row within the class: element 105 of a class starting at 100 is row 5.
Located Locate(const bme_Mesh& mesh, unsigned element) {
    const bme_ElementClass* cls = mesh.GetElementData().GetElemClass(element);
    const unsigned row = element - cls->GetFirstElemIndex();
    return {cls, row, cls->GetElemConnectivity(row), cls->GetShape()};
}

int DimensionOf(const Located& l) { return l.shape ? l.shape->DimensionKind() : -1; }

// A negative id fails before it can be cast to a huge unsigned index. A count of 0 yields true,
// which is why Represent checks n > 0 first.
bool AllListed(const bme_FEMNodeList& nodes, const int* ids, int count) {
    for (int i = 0; i < count; ++i)
        if (ids[i] < 0 || !nodes.Test(static_cast<std::uint32_t>(ids[i]))) return false;
    return true;
}

void SetAll(bme_FEMNodeList& set, const int* ids, int count) {
    for (int i = 0; i < count; ++i)
        if (ids[i] >= 0) set.Set(static_cast<std::uint32_t>(ids[i]));
}

// The common frame of the three first forms: candidates in list order, the first candidate's
// dimension kind for all, accepted candidates' nodes collected; success when the collected nodes
// are as many as the listed ones.
template <class List, class Nodes, class Accept>
bool Represent(const bme_FEMNodeList& nodes, List*& out, unsigned& kind, const List& candidates, Nodes nodesOf,
               Accept accept) {
    const bme_Mesh& mesh = *nodes.GetMesh();
    // The result stays in a unique_ptr until success is certain, so a failed call frees it.
    auto result = std::make_unique<List>(&mesh);
    bme_FEMNodeList collected(&mesh);
    bool first = true, ok = true;
    int ids[shp_Topology::kMaxNodes];
    for (int c = candidates.First(); c >= 0 && ok; c = candidates.Next(c)) {
        int dim = -1;
        const int n = nodesOf(static_cast<std::uint32_t>(c), ids, dim);
        if (first) {
            kind = static_cast<unsigned>(std::max(dim, 0));
            first = false;
        } else if (dim != static_cast<int>(kind)) {
            // Candidates of mixed dimension end the search, even if the odd one would not have
            // been accepted. kind keeps the value from the first candidate although the call
            // fails.
            ok = false;
            break;
        }
        if (n > 0 && AllListed(nodes, ids, n) && accept(ids, n, dim)) {
            result->Set(static_cast<std::uint32_t>(c));
            SetAll(collected, ids, n);
        }
    }
    // Accepted candidates use listed nodes only, so collected is a subset of nodes and equal
    // counts mean equal sets. With five listed nodes of which four form the only accepted quad, 4
    // differs from 5 and the call fails. An empty list fails too.
    if (!ok || collected.Count() != nodes.Count() || nodes.IsEmpty()) {
        out = nullptr;
        return false;
    }
    // From here the caller owns the list and has to delete it.
    out = result.release();
    return true;
}

}  // namespace

// Finds the nodes used by the given elements and by no others. It starts from the full node set
// and takes away the nodes of the remaining elements, so a node shared across the border of the
// selection drops out.
void gme_GetNodesFromElemUnshared(const bme_FEMElemList& elements, bme_FEMNodeList& out) {
    const bme_Mesh* mesh = elements.GetMesh();
    bme_FEMElemList others(mesh), all(mesh);
    all.SetAll();
    others.SetAll();
    others -= elements;
    out.SetAll();
    out -= others;
    // Nodes that no element uses survive the subtraction above; intersecting with the used nodes
    // removes them.
    bme_FEMNodeList used(mesh);
    used.SetFromElemList(all);
    out &= used;
}

// Succeeds when the elements whose nodes are all listed account for the whole node list. On
// success out is a new list owned by the caller; on failure it is null.
bool gme_NodesRepresentElements(const bme_FEMNodeList& nodes, bme_FEMElemList*& out, unsigned& kind) {
    const bme_Mesh& mesh = *nodes.GetMesh();
    bme_FEMElemList candidates(&mesh);
    candidates.SetFromNodeList(nodes);
    return Represent(nodes, out, kind, candidates,
                     [&](std::uint32_t e, int* ids, int& dim) {
                         const Located l = Locate(mesh, e);
                         dim = DimensionOf(l);
                         const int n = static_cast<int>(l.cls->NumNodesPerElem());
                         // Represent hands over an array of kMaxNodes entries, so the copy and the
                         // reported count are both capped at that size.
                         std::copy(l.nodes, l.nodes + std::min(n, shp_Topology::kMaxNodes), ids);
                         return std::min(n, shp_Topology::kMaxNodes);
                     },
                     [](const int*, int, int) { return true; });
}

bool gme_NodesRepresentElemFaces(const bme_FEMNodeList& nodes, bme_FEMFaceList*& out, unsigned& kind) {
    const bme_Mesh& mesh = *nodes.GetMesh();
    bme_FEMFaceList candidates(&mesh);
    candidates.SetFromNodeList(nodes);
    const bme_FEMConnect& connect = *mesh.GetInverseConnectivity();
    return Represent(nodes, out, kind, candidates,
                     [&](std::uint32_t f, int* ids, int& dim) {
                         // A face code is eight times the element plus the face, so 21 means face
                         // 5 of element 2.
                         const Located l = Locate(mesh, f / 8u);
                         dim = DimensionOf(l);
                         return l.shape ? l.shape->FaceConnectivity(l.nodes, static_cast<int>(f % 8u), ids) : 0;
                     },
                     [&](const int* ids, int n, int dim) {
                         // Being wholly listed is enough for an element of dimension 2; kinds
                         // other than 2 and 3 are refused.
                         if (dim == 2) return true;
                         if (dim != 3) return false;
                         int marked = 0;
                         for (int i = 0; i < n; ++i) marked += connect.NodeIsMarked(static_cast<unsigned>(ids[i])) ? 1 : 0;
                         // A solid's face is turned down once too many of its nodes are marked in
                         // the connectivity: three marked nodes rule out a face of up to four
                         // nodes, four marked nodes a larger one.
                         return n <= 4 ? marked < 3 : marked < 4;
                     });
}

bool gme_NodesRepresentElemEdges(const bme_FEMNodeList& nodes, bme_FEMEdgeList*& out, unsigned& kind) {
    const bme_Mesh& mesh = *nodes.GetMesh();
    bme_FEMEdgeList candidates(&mesh);
    candidates.SetFromNodeList(nodes);
    return Represent(nodes, out, kind, candidates,
                     [&](std::uint32_t c, int* ids, int& dim) {
                         // An edge code is split in two steps: 77 is element 2 with remainder 13,
                         // hence face 3 and edge 1.
                         const Located l = Locate(mesh, c / 32u);
                         dim = DimensionOf(l);
                         return l.shape ? l.shape->EdgeConnectivity(l.nodes, static_cast<int>((c % 32u) / 4u),
                                                                    static_cast<int>(c % 4u), ids)
                                        : 0;
                     },
                     [](const int*, int, int) { return true; });
}

// Fills a list supplied by the caller and does not check dimensions or marks. With byEdges a face
// needs only the end nodes of its edges to be listed; otherwise it needs each of its nodes.
bool gme_NodesRepresentElemFaces(const bme_FEMNodeList& nodes, bme_FEMFaceList& out, bool byEdges) {
    const bme_Mesh& mesh = *nodes.GetMesh();
    bme_FEMFaceList candidates(&mesh);
    candidates.SetFromNodeList(nodes);
    // Works as the count to be reached. In the byEdges form middle nodes are struck from it,
    // because only end nodes are collected.
    bme_FEMNodeList copy = nodes;
    bme_FEMNodeList collected(&mesh);
    int ids[shp_Topology::kMaxNodes];
    for (int f = candidates.First(); f >= 0; f = candidates.Next(f)) {
        const Located l = Locate(mesh, static_cast<unsigned>(f) / 8u);
        if (!l.shape) continue;
        const int face = f % 8;
        if (byEdges) {
            bool accepted = true;
            const int edges = l.shape->NumFaceEdges(face);
            for (int e = 0; e < edges && accepted; ++e) {
                int en[3];
                const int k = l.shape->EdgeConnectivity(l.nodes, face, e, en);
                if (k == 0 || !nodes.Test(static_cast<std::uint32_t>(en[0])) || !nodes.Test(static_cast<std::uint32_t>(en[k - 1]))) {
                    accepted = false;
                    break;
                }
                if (k == 3) copy.Reset(static_cast<std::uint32_t>(en[1]));
            }
            if (!accepted) continue;
            out.Set(static_cast<std::uint32_t>(f));
            // The ends are collected in a second pass, once the whole face is accepted; collecting
            // them during the test would count nodes of rejected faces.
            for (int e = 0; e < edges; ++e) {
                int en[3];
                const int k = l.shape->EdgeConnectivity(l.nodes, face, e, en);
                collected.Set(static_cast<std::uint32_t>(en[0]));
                collected.Set(static_cast<std::uint32_t>(en[k - 1]));
            }
        } else {
            const int n = l.shape->FaceConnectivity(l.nodes, face, ids);
            if (!AllListed(nodes, ids, n)) continue;
            out.Set(static_cast<std::uint32_t>(f));
            SetAll(collected, ids, n);
        }
    }
    // Collected nodes come from the listed ones, so a smaller count means some listed node belongs
    // to no accepted face. Then out is emptied, including anything it held before the call.
    if (copy.Count() != collected.Count()) {
        out.ClearAll();
        return false;
    }
    return true;
}

// Adds the edges whose nodes are all listed, the middle node included. Listed nodes that belong to
// no such edge are no obstacle, and out is not cleared first.
void gme_GetElemEdgesFromNodes(const bme_FEMNodeList& nodes, bme_FEMEdgeList& out) {
    const bme_Mesh& mesh = *nodes.GetMesh();
    bme_FEMEdgeList candidates(&mesh);
    candidates.SetFromNodeList(nodes);
    for (int c = candidates.First(); c >= 0; c = candidates.Next(c)) {
        const Located l = Locate(mesh, static_cast<unsigned>(c) / 32u);
        int en[3];
        const int k = l.shape->EdgeConnectivity(l.nodes, (c % 32) / 4, c % 4, en);
        if (k > 0 && AllListed(nodes, en, k)) out.Set(static_cast<std::uint32_t>(c));
    }
}

// Collects edges where the surface is open or branches, judged by the faces meeting there, and
// then adds the edges of the line elements. Returns whether out holds anything afterwards, so
// entries present before the call count as well.
bool gme_FreeNonManifoldEdges(const bme_Mesh* mesh, bme_FEMEdgeList& out) {
    if (!mesh) return false;
    bme_FEMFaceList free(mesh);
    free.SetAll();
    free.SetFree();
    // MakeEdgeList reports through this flag whether the list it returns is the caller's to
    // delete, which is honoured after the loop.
    bool mustDelete = false;
    bme_FEMEdgeList* edges = free.MakeEdgeList(mustDelete);
    edges->SetUnique();
    const bme_FEMConnect& connect = *mesh->GetInverseConnectivity();
    std::vector<ElementFaceEdge> refs(2u * connect.GetCapacity() + 2u);
    std::vector<std::uint32_t> faces;
    for (int c = edges->First(); c >= 0; c = edges->Next(c)) {
        // The faces of every reference of this edge: its own face and those the connectivity
        // gives for it.
        const ElementFaceEdge edge = ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(c));
        unsigned count = 0;
        connect.GetElemFacesViaEdge(edge, nullptr, count, refs.data(), nullptr, false);
        // The edge's own face is entered by hand and may also come back from the connectivity.
        // Sorting and removing repeats makes each face count once, since the parity test below
        // depends on the exact number.
        faces.assign(1, edge.FaceCode());
        for (unsigned i = 0; i < count; ++i) faces.push_back(refs[i].FaceCode());
        std::sort(faces.begin(), faces.end());
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
        const std::size_t g = faces.size();
        // One face means an open border and an odd number a branching, such as three shells
        // meeting in a T. Two faces, as on a closed surface, pass on to the next test.
        if (g < 2 || g % 2 == 1) {
            out.Set(static_cast<std::uint32_t>(c));
            continue;
        }
        const auto freeCount = std::count_if(faces.begin(), faces.end(), [&](std::uint32_t f) { return free.Test(f); });
        // Two bricks side by side have four faces at a common outer edge, two of them free, which
        // is ordinary. Two bricks touching along an edge alone have four free faces there, so the
        // edge is reported.
        if (freeCount > 2) out.Set(static_cast<std::uint32_t>(c));
    }
    if (mustDelete) delete edges;
    // Line elements are handled apart from the faces: their edges are added without any count.
    bme_FEMElemList lines(mesh);
    lines.SetAll();
    lines.FilterByDimension(false, true, false, false);
    if (!lines.IsEmpty()) {
        bme_FEMEdgeList lineEdges(mesh);
        lineEdges.SetFromElemList(lines);
        lineEdges.SetUnique();
        out |= lineEdges;
    }
    return !out.IsEmpty();
}

// An edge is free with respect to the domain when exactly one face of the domain holds it. Two
// holders make it interior, none puts it outside.
bool gme_EdgeIsFreeWrtDomain(ElementFaceEdge edge, const bme_ElementClass* cls, const bme_Mesh* mesh,
                             const bme_FEMFaceList& domain) {
    if (!mesh) return false;
    const bme_FEMConnect& connect = *mesh->GetInverseConnectivity();
    std::vector<ElementFaceEdge> refs(2u * connect.GetCapacity() + 2u);
    unsigned count = 0;
    connect.GetElemFacesViaEdge(edge, cls, count, refs.data(), nullptr, false);
    unsigned holders = domain.Test(edge.FaceCode()) ? 1u : 0u;
    // The edge's own face was counted above, so a reference that leads back to it is passed over.
    for (unsigned i = 0; i < count; ++i)
        if ((refs[i].Element() != edge.Element() || refs[i].Face() != edge.Face()) && domain.Test(refs[i].FaceCode()))
            ++holders;
    return holders == 1;
}

namespace {
// Calls f for each edge of the domain's faces that gme_EdgeIsFreeWrtDomain accepts, and passes the
// located element along so that callers need not look it up again.
template <class F>
void ForFreeEdgesOfDomain(const bme_Mesh& mesh, const bme_FEMFaceList& domain, F&& f) {
    bme_FEMEdgeList edges(&mesh);
    edges.SetFromFaceList(domain);
    for (int c = edges.First(); c >= 0; c = edges.Next(c)) {
        const ElementFaceEdge edge = ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(c));
        const Located l = Locate(mesh, edge.Element());
        if (gme_EdgeIsFreeWrtDomain(edge, l.cls, &mesh, domain)) f(edge, l);
    }
}
}  // namespace

// Adds to out without clearing it, so results for several domains can be gathered in one list. A
// null mesh leaves it unchanged.
void gme_BuildFreeNodeListWrtDomain(const bme_Mesh* mesh, const bme_FEMFaceList& domain, bme_FEMNodeList& out) {
    if (!mesh) return;
    ForFreeEdgesOfDomain(*mesh, domain, [&](ElementFaceEdge edge, const Located& l) {
        gme_AddElemEdgeNodes(l.cls, l.row, edge, out);
    });
}

void gme_BuildFreeEdgeListWrtDomain(const bme_Mesh* mesh, const bme_FEMFaceList& domain, bme_FEMEdgeList& out) {
    if (!mesh) return;
    ForFreeEdgesOfDomain(*mesh, domain, [&](ElementFaceEdge edge, const Located&) { out.Set(edge.EdgeCode()); });
}

bool gme_HasMidSideNodes(const bme_FEMNodeList& nodes) {
    const bme_Mesh& mesh = *nodes.GetMesh();
    const bme_FEMConnect& connect = *mesh.GetInverseConnectivity();
    for (int n = nodes.First(); n >= 0; n = nodes.Next(n)) {
        unsigned count = 0;
        const std::uint32_t* words = connect.NodeElems(static_cast<unsigned>(n), count);
        // A node without elements has no edge to be the middle of.
        if (count == 0) continue;
        // Only the first element listed for the node is examined, so the answer for a node rests
        // on that element's edges.
        const Located l = Locate(mesh, bme_FEMConnect::WordElement(words[0]));
        if (!l.shape) continue;
        const std::uint32_t mask = l.shape->ValidFaceEdgeMask();
        for (int slot = 0; slot < 32; ++slot) {
            if (!(mask & (1u << slot))) continue;
            int en[3];
            // In a three-node edge entry 1 is the middle node. One match settles the question for
            // the whole list.
            if (l.shape->EdgeConnectivity(l.nodes, slot / 4, slot % 4, en) == 3 && en[1] == n) return true;
        }
    }
    return false;
}

void gme_GetMidSideNodesAroundPivots(const bme_FEMNodeList& pivots, bme_FEMNodeList& out) {
    const bme_Mesh& mesh = *pivots.GetMesh();
    bme_FEMNodeList pivotSet(&mesh);
    // The edge search starts from pivotSet, which gme_AddCoincidentNodes fills from the pivots
    // with a tolerance of 1e-6, so that edges attached to nodes at the same place can be found
    // too.
    gme_AddCoincidentNodes(pivots, pivotSet, 1e-6f);
    bme_FEMEdgeList edges(&mesh);
    edges.SetFromNodeList(pivotSet);
    edges.SetUnique();
    bme_FEMNodeList far(&mesh);
    for (int c = edges.First(); c >= 0; c = edges.Next(c)) {
        const Located l = Locate(mesh, static_cast<unsigned>(c) / 32u);
        int en[3];
        const int k = l.shape->EdgeConnectivity(l.nodes, (c % 32) / 4, c % 4, en);
        if (k < 2) continue;
        const bool a = pivotSet.Test(static_cast<std::uint32_t>(en[0]));
        const bool b = pivotSet.Test(static_cast<std::uint32_t>(en[k - 1]));
        // An edge with both ends or neither end in the pivot set does not lead away from it and is
        // skipped.
        if (a == b) continue;
        const auto farNode = static_cast<std::uint32_t>(a ? en[k - 1] : en[0]);
        // Each far node yields at most one middle node, so parallel edges from coincident pivots
        // are not entered twice. A far node is marked only after a three-node edge was taken; a
        // two-node edge met earlier does not block it.
        if (far.Test(farNode) || k != 3) continue;
        out.Set(static_cast<std::uint32_t>(en[1]));
        far.Set(farNode);
    }
}

namespace {
// The indices of every hit of the kind, hit by hit in the set's order.
template <class F>
void ForEachHitIndex(const gdy_CompositeHitSet* hits, gdy_CompHitType kind, F&& f) {
    if (!hits) return;
    for (int h = 0; h < hits->NumCompositeHits(); ++h) {
        const gdy_CompositeHit* hit = hits->GetNthHit(h);
        if (hit->CompHitType() != kind) continue;
        cow_List<int> ids;
        gdy_ConvertToCowInts(hit, ids);
        for (int id : ids) f(id);
    }
}
}  // namespace

// Ids are appended in hit order, so repeats across hits stay and earlier contents of the list are
// kept.
void gme_GetNodeIdsFromHits(const gdy_CompositeHitSet* hits, cow_List<int>& out) {
    ForEachHitIndex(hits, gdy_COMPHIT_NODES, [&](int id) { out.Append(id); });
}

void gme_GetElementIdsFromHits(const gdy_CompositeHitSet* hits, cow_List<int>& out) {
    ForEachHitIndex(hits, gdy_COMPHIT_ELEMENTS, [&](int id) { out.Append(id); });
}

void gme_GetElemFacesFromHits(const gdy_CompositeHitSet* hits, bme_FEMFaceList& out) {
    ForEachHitIndex(hits, gdy_COMPHIT_ELEMENT_FACES, [&](int code) {
        // The sign is tested before the cast, which would turn -1 into 4294967295. Codes beyond
        // the list's capacity are dropped without notice.
        if (code >= 0 && static_cast<std::uint32_t>(code) < out.Capacity()) out.Set(static_cast<std::uint32_t>(code));
    });
}

void gme_GetElemEdgesFromHits(const gdy_CompositeHitSet* hits, bme_FEMEdgeList& out) {
    ForEachHitIndex(hits, gdy_COMPHIT_ELEMENT_EDGES, [&](int code) {
        if (code < 0) return;
        // Edge hits use the packing of bme_EncodedEdge, not the slot number of the edge list, so
        // the code is taken apart and rebuilt: element 2, face 3, edge 1 becomes 64 + 12 + 1 = 77.
        const bme_EncodedEdge edge(static_cast<std::uint32_t>(code));
        const std::uint32_t slot = edge.ElementIndex() * 32u + edge.FaceIndex() * 4u + edge.EdgeIndex();
        if (slot < out.Capacity()) out.Set(slot);
    });
}

// Sorts in ascending order by way of a plain vector and writes the values back. Repeated values
// are kept.
void gme_SortIntList(cow_List<int>& list) {
    if (list.IsEmpty()) return;
    std::vector<int> v(list.begin(), list.end());
    std::sort(v.begin(), v.end());
    list.SetFromArray(v.data(), static_cast<int>(v.size()));
}

// Returns the distinct nodes of the elements in ascending order, in memory from mem_Malloc that
// passes to the caller. With no input or no valid node the result is null and nodeCount is 0.
unsigned* gme_GetNodeIdsFromElem(const bme_Mesh* mesh, const unsigned* elements, unsigned count,
                                 unsigned& nodeCount) {
    nodeCount = 0;
    if (!mesh || !elements || count == 0) return nullptr;
    const bme_ElementData& data = mesh->GetElementData();
    std::vector<unsigned> nodes;
    for (unsigned i = 0; i < count; ++i) {
        const bme_ElementClass* cls = data.GetElemClass(elements[i]);
        const int* row = data.GetElemConnectivity(elements[i]);
        // Negative entries stand for no node and would become huge indices if cast.
        for (unsigned k = 0; k < cls->NumNodesPerElem(); ++k)
            if (row[k] >= 0) nodes.push_back(static_cast<unsigned>(row[k]));
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    if (nodes.empty()) return nullptr;
    auto* out = static_cast<unsigned*>(mem_Malloc(nodes.size() * sizeof(unsigned)));
    std::copy(nodes.begin(), nodes.end(), out);
    nodeCount = static_cast<unsigned>(nodes.size());
    return out;
}

void gme_ClearEdgeList(bme_FEMEdgeList& list) { list.ClearAll(); }
void gme_ClearFaceList(bme_FEMFaceList& list) { list.ClearAll(); }
void gme_ClearElemList(bme_FEMElemList& list) { list.ClearAll(); }

// Has the signature qsort expects. Comparing twice avoids the overflow of x - y, for example with
// x = 2147483647 and y = -1.
int gme_CompareInts(const void* a, const void* b) {
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return (x > y) - (x < y);
}

namespace {
// Finds the first edge in list order that has the node at either end; a middle node does not
// match. If nothing is found, out, cls and row stay as they were.
bool EdgeAtNode(const bme_FEMEdgeList& edges, unsigned node, const ElementFaceEdge* exclude, ElementFaceEdge& out,
                const bme_ElementClass*& cls, unsigned& row) {
    const bme_Mesh& mesh = *edges.GetMesh();
    for (int c = edges.First(); c >= 0; c = edges.Next(c)) {
        const ElementFaceEdge edge = ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(c));
        // The exclusion covers the whole element, so another edge of the same element is not
        // returned either.
        if (exclude && edge.Element() == exclude->Element()) continue;
        const Located l = Locate(mesh, edge.Element());
        unsigned first = 0, last = 0;
        gme_GetElemEdgeEndNodes(l.cls, l.row, edge, first, last);
        if (first != node && last != node) continue;
        // The mark already set in out belongs to the caller and is carried over the assignment.
        const bool mark = out.Mark();
        out = edge;
        out.SetMark(mark);
        cls = l.cls;
        row = l.row;
        return true;
    }
    return false;
}

// Stops at the first failure. An empty list passes, so the four tests built on it answer true for
// an empty list.
template <class List, class Pred>
bool AllOf(const List& list, Pred pred) {
    for (int i = list.First(); i >= 0; i = list.Next(i))
        if (!pred(static_cast<std::uint32_t>(i))) return false;
    return true;
}
}  // namespace

bool gme_FindEdgeInListAtNode(const bme_FEMEdgeList& edges, unsigned node, ElementFaceEdge& out,
                              const bme_ElementClass*& cls, unsigned& row) {
    return EdgeAtNode(edges, node, nullptr, out, cls, row);
}

// Steps from one edge to the next across a node, for instance when following a chain; the edge
// found lies on a different element from exclude.
bool gme_FindOtherElemEdgeInListAtNode(const bme_FEMEdgeList& edges, unsigned node, ElementFaceEdge exclude,
                                       ElementFaceEdge& out, const bme_ElementClass*& cls, unsigned& row) {
    return EdgeAtNode(edges, node, &exclude, out, cls, row);
}

bool gme_AllFacesAreQuads(const bme_FEMFaceList& faces) {
    const bme_Mesh& mesh = *faces.GetMesh();
    return AllOf(faces, [&](std::uint32_t f) {
        const Located l = Locate(mesh, f / 8u);
        // Edges are counted, not nodes, so a quad with middle nodes passes as well.
        return l.shape && l.shape->NumFaceEdges(static_cast<int>(f % 8u)) == 4;
    });
}

bool gme_AllElemsHaveSixFaces(const bme_FEMElemList& elements) {
    const bme_Mesh& mesh = *elements.GetMesh();
    return AllOf(elements, [&](std::uint32_t e) {
        const Located l = Locate(mesh, e);
        return l.shape && l.shape->GetNumFaces() == 6;
    });
}

bool gme_AllFacesHaveSameNodeCount(const bme_FEMFaceList& faces) {
    const bme_Mesh& mesh = *faces.GetMesh();
    int expected = -1;
    int ids[shp_Topology::kMaxNodes];
    return AllOf(faces, [&](std::uint32_t f) {
        const Located l = Locate(mesh, f / 8u);
        const int n = l.shape ? l.shape->FaceConnectivity(static_cast<int>(f % 8u), ids) : 0;
        // The first face sets the number the others must match. A face without a shape counts as 0
        // nodes, so it matches only others of its kind.
        if (expected < 0) expected = n;
        return n == expected;
    });
}

bool gme_ElemsAreUniformSolids(const bme_FEMElemList& elements) {
    const bme_Mesh& mesh = *elements.GetMesh();
    int nodes = -1;
    return AllOf(elements, [&](std::uint32_t e) {
        const Located l = Locate(mesh, e);
        // Dimension 3 is reported only when there is a shape, so this test also guards the uses of
        // l.shape below.
        if (DimensionOf(l) != 3) return false;
        if (nodes < 0) nodes = l.shape->NumNodes();
        return l.shape->NumNodes() == nodes;
    });
}
