// The mesh merger's matching of the nodes of two meshes' faces on one geometric face: by
// structure where both are structured, else by the faces' topology.
#include "msh/impl/msh_MeshMerger.h"

#include <algorithm>
#include <memory>
#include <new>
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeConnectivity.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_ThrowMes.h"

#include <vector>

// ---- face node matching ---------------------------------------------------------------------

namespace {

// The node of the input's discrete vertex on a geometric vertex; -1 when there is none.
int VertexNode(const msh_Mesh* mesh, const gml_VertexGI* vertex) {
    // A missing vertex array counts as empty. The first entry on the vertex wins, and its node
    // number is the input's own, not a result number.
    const msh_DiscreteVertexArray* vertices = mesh->Dvl();
    for (unsigned k = 0; k < (vertices ? vertices->NumDEntities() : 0); ++k) {
        const auto* v = static_cast<const msh_DiscreteVertex*>(vertices->DEntity(k));
        if (v && v->GVertex() == vertex) return static_cast<int>(v->NodeIndex());
    }
    return -1;
}

// Positions come in rising order, and a node may be listed more than once: in the list 5, 8, 5,
// node 5 has places 0 and 2. A node the face does not list gives an empty vector.
std::vector<unsigned> PlacesOf(const msh_DiscreteFace* face, int node) {
    std::vector<unsigned> places;
    for (unsigned k = 0; k < face->NumNodes(); ++k)
        if (static_cast<int>(face->NodesIndices()[k]) == node) places.push_back(k);
    return places;
}

// Walks the coedges that share the edge and looks for another one on the same face. The loop ends
// both on a ring that returns to the start and on a chain that ends in null.
bool IsSeam(const gml_CoedgeGI* coedge) {
    const gml_FaceGI* face = coedge->GetFacePtr();
    for (const gml_CoedgeGI* c = coedge->NextOnEdge(); c && c != coedge; c = c->NextOnEdge())
        if (c->GetFacePtr() == face) return true;
    return false;
}

// Prefers a coedge that is no seam, because along a seam the face lies on both sides of the edge
// and the first element there would be ambiguous. If all are seams, the first coedge of the last
// non-empty loop is returned; a face without coedges gives null. Loops count from 1.
const gml_CoedgeGI* SeedCoedge(const gml_FaceGI* face) {
    const gml_CoedgeGI* last = nullptr;
    for (int l = 1; l <= face->LoopCount(); ++l) {
        const gml_CoedgeGI* first = face->LoopFirstCoedge(l);
        if (!first) continue;
        last = first;
        const gml_CoedgeGI* c = first;
        do {
            if (!IsSeam(c)) return c;
            c = c->Next();
        } while (c && c != first);
    }
    return last;
}

// One side of a topological face match: the face's packed records and its node-face matrix.
struct FaceSide {
    std::vector<int> records;  // 5 ints per element entry of the face
    int* matrix = nullptr;     // node count x width
    unsigned width = 0;
    unsigned nodeCount = 0;

    ~FaceSide() { msh_NodeConnectivity::FreeRecords(matrix); }
    int Count(int r) const { return records[5 * static_cast<std::size_t>(r)]; }
    const int* Corners(int r) const { return &records[5 * static_cast<std::size_t>(r) + 1]; }
    // Entry 0 of a row is the number of records at the node, and the record numbers follow it.
    // This is why the width is one more than the largest count.
    const int* Row(int node) const { return matrix + static_cast<std::size_t>(node) * width; }
    int IndexIn(int r, int node) const {
        for (int c = 0; c < Count(r); ++c)
            if (Corners(r)[c] == node) return c;
        return -1;
    }
    // The first record in both nodes' rows other than `except`; -1 when none.
    int Across(int p, int q, int except) const {
        // The range test also takes the -1 of a node without a partner, so callers may pass aToB
        // values unchecked. For example, with rows 4, 7, 9 for p and 7, 9 for q, and 7 as
        // `except`, the result is 9.
        if (p < 0 || q < 0 || static_cast<unsigned>(p) >= nodeCount || static_cast<unsigned>(q) >= nodeCount) return -1;
        const int* rp = Row(p);
        const int* rq = Row(q);
        for (int i = 1; i <= rp[0]; ++i) {
            if (rp[i] == except) continue;
            for (int j = 1; j <= rq[0]; ++j)
                if (rq[j] == rp[i]) return rp[i];
        }
        return -1;
    }
};

// Matches two faces element by element, starting from one known edge and spreading over shared
// edges. Nodes and elements are places in the face's own lists. The node maps aToB and bToA are
// kept one to one by Pair, -1 means unmatched, and found keeps the element pairs in the order they
// were made, for Restart to search.
class TopoMatch {
public:
    TopoMatch(FaceSide& a, FaceSide& b, unsigned nodesA, unsigned nodesB)
        : A(a), B(b), aToB(nodesA, -1), bToA(nodesB, -1), partner(a.records.size() / 5, -1) {}

    // Pairing the same two nodes again succeeds, since neighbouring elements share corners. After
    // Pair(3, 8), both Pair(3, 9) and Pair(4, 8) fail and change nothing; such a conflict shows
    // that the two faces differ in structure.
    bool Pair(int a, int b) {
        if (a < 0 || b < 0) return false;
        if (aToB[a] == b && bToA[b] == a) return true;
        if (aToB[a] != -1 || bToA[b] != -1) return false;
        aToB[a] = b;
        bToA[b] = a;
        return true;
    }

    // Reads the element pair (ea, eb) entered by the edge (a0, a1) as a seed: pairs its nodes and
    // walks on through its other edge at a1. False when the match fails.
    bool StartFrom(int ea, int eb, int a0, int a1) {
        const int k = A.Count(ea);
        if (B.Count(eb) != k || (k != 3 && k != 4)) return false;
        // a0 and a1 must be paired already. An unpaired one gives -1 here, which no element has as
        // a corner, so the start fails.
        const int b0 = aToB[a0], b1 = aToB[a1];
        const int ia0 = A.IndexIn(ea, a0), ia1 = A.IndexIn(ea, a1);
        const int ib0 = B.IndexIn(eb, b0), ib1 = B.IndexIn(eb, b1);
        if (ia0 < 0 || ia1 < 0 || ib0 < 0 || ib1 < 0) return false;
        Record(ea, eb);
        int exitA, exitB;
        if (k == 3) {
            // The corner indices 0, 1 and 2 add up to 3, so subtracting the two known ones leaves
            // the third: 2 and 0 leave 1.
            exitA = A.Corners(ea)[3 - ia0 - ia1];
            exitB = B.Corners(eb)[3 - ib0 - ib1];
            if (!Pair(exitA, exitB)) return false;
        } else {
            // Two steps on is the opposite corner of a quadrilateral. Entered by corners 0 and 1,
            // it pairs corner 3, opposite a1, and then corner 2, opposite a0. The walk leaves
            // through corners 1 and 2.
            if (!Pair(A.Corners(ea)[(ia1 + 2) % 4], B.Corners(eb)[(ib1 + 2) % 4])) return false;
            exitA = A.Corners(ea)[(ia0 + 2) % 4];
            exitB = B.Corners(eb)[(ib0 + 2) % 4];
            if (!Pair(exitA, exitB)) return false;
        }
        return Walk(ea, eb, a1, exitA);
    }

    // Strip walk from the element pair (ca, cb) out through the edge (p, q), pivot p.
    bool Walk(int ca, int cb, int p, int q) {
        for (;;) {
            const int na = A.Across(p, q, ca);
            // The strip ends well at the border of the face or at an element matched before. From
            // here on face B must have a neighbour with the same corner count, or the structures
            // differ.
            if (na < 0 || partner[na] >= 0) return true;
            const int nb = B.Across(aToB[p], aToB[q], cb);
            if (nb < 0 || B.Count(nb) != A.Count(na)) return false;
            const int pb = aToB[p], qb = aToB[q];
            Record(na, nb);
            if (A.Count(na) == 3) {
                const int r = Third(A, na, p, q), rb = Third(B, nb, pb, qb);
                if (r < 0 || rb < 0 || !Pair(r, rb)) return false;
                // The next edge is (q, r), so a strip of triangles zigzags. Entering a triangle 2,
                // 3, 4 by 2 and 3 finds r = 4 and leaves by 3 and 4.
                ca = na, cb = nb;
                p = q;
                q = r;
            } else if (A.Count(na) == 4) {
                // s is p's other neighbour and t is the corner after s, so the walk goes straight
                // through to the opposite edge. With corners 1, 2, 3, 4 entered by 1 and 2, s is
                // 4, t is 3 and the exit is edge 4, 3.
                const int s = NextTo(A, na, p, q), sb = NextTo(B, nb, pb, qb);
                if (s < 0 || sb < 0) return false;
                const int t = NextTo(A, na, s, p), tb = NextTo(B, nb, sb, pb);
                if (t < 0 || tb < 0 || !Pair(s, sb) || !Pair(t, tb)) return false;
                ca = na, cb = nb;
                p = s;
                q = t;
            } else {
                return false;
            }
        }
    }

    // A restart from the element pairs searched backwards; 0 none left, 1 walked, -1 failed.
    int Restart() {
        // Looks for a matched element with an unmatched neighbour, the latest pairs first, and
        // starts a new strip there. Each return of 1 has recorded at least one more element, so a
        // caller that repeats the call comes to an end.
        for (std::size_t k = found.size(); k-- > 0;) {
            const int ea = found[k].first, eb = found[k].second;
            const int n = A.Count(ea);
            for (int c = 0; c < n; ++c) {
                const int x = A.Corners(ea)[c], y = A.Corners(ea)[(c + 1) % n];
                const int na = A.Across(x, y, ea);
                if (na < 0 || partner[na] >= 0) continue;
                const int nb = B.Across(aToB[x], aToB[y], eb);
                if (nb < 0) return -1;
                return StartFrom(na, nb, x, y) ? 1 : -1;
            }
        }
        return 0;
    }

    // Fails when the walks could not reach some element of A, for instance in a patch that shares
    // no edge with the rest.
    bool AllMatched() const {
        for (int p : partner)
            if (p < 0) return false;
        return true;
    }

    FaceSide& A;
    FaceSide& B;
    std::vector<int> aToB, bToA, partner;
    std::vector<std::pair<int, int>> found;

private:
    void Record(int ea, int eb) {
        partner[ea] = eb;
        found.emplace_back(ea, eb);
    }
    static int Third(const FaceSide& s, int e, int p, int q) {
        for (int c = 0; c < 3; ++c) {
            const int v = s.Corners(e)[c];
            if (v != p && v != q) return v;
        }
        return -1;
    }
    // The corner of quadrilateral e next to p other than q.
    static int NextTo(const FaceSide& s, int e, int p, int q) {
        // Adding 3 modulo 4 steps back by one without going negative, so corner 0 has corner 3
        // before it. The result is -1 when q is not a neighbour of p.
        const int i = s.IndexIn(e, p);
        if (i < 0) return -1;
        const int before = s.Corners(e)[(i + 3) % 4], after = s.Corners(e)[(i + 1) % 4];
        if (before == q) return after;
        if (after == q) return before;
        return -1;
    }
};

}  // namespace

// Two faces of the same structured type are first matched by position in their node lists. The
// topological match can follow a failure because MatchStructuredFace returns false only before it
// has changed any node map. The range test relies on the order of the type constants. Faces of
// different types go straight to the topological match.
bool msh_MeshMerger::MergeFaceNodes(unsigned inputA, const msh_DiscreteFace* a, unsigned inputB,
                                    const msh_DiscreteFace* b, const unsigned* buffer) {
    const int ta = a->DFType(), tb = b->DFType();
    if (ta == tb && ta >= DFUNIFORM && ta <= DFTWO_WAY_TRANSITION) {
        if (MatchStructuredFace(inputA, a, inputB, b, buffer)) return true;
        return MatchFaceTopologically(inputA, a, inputB, b, buffer);
    }
    if (ta == tb && ta > DFCOMPLEX) return false;
    return MatchFaceTopologically(inputA, a, inputB, b, buffer);
}

// buffer holds the result nodes of face a in list order, so node k of b is merged into buffer[k].
// This works only if both lists run alike, which the vertex test has to establish first.
bool msh_MeshMerger::MatchStructuredFace(unsigned inputA, const msh_DiscreteFace* a, unsigned inputB,
                                         const msh_DiscreteFace* b, const unsigned* buffer) {
    const msh_Mesh* meshA = m_Inputs[inputA];
    const msh_Mesh* meshB = m_Inputs[inputB];
    if (a->NumNodes() != b->NumNodes() || !meshA->Dvl() || !meshB->Dvl()) return false;
    const gml_FaceGI* face = a->GFace();
    const gml_CoedgeGI* first = face ? face->LoopFirstCoedge(1) : nullptr;
    if (!first) return false;
    // Both end vertices of the first coedge must stand at the same places in the two lists. One
    // vertex alone would not tell a list from one that runs the other way.
    for (const gml_VertexGI* v : {first->StartVertex(), first->EndVertex()}) {
        const int na = VertexNode(meshA, v), nb = VertexNode(meshB, v);
        if (na < 0 || nb < 0 || PlacesOf(a, na) != PlacesOf(b, nb)) return false;
    }
    const bool plane = face->Type() == 1;
    std::vector<int>& map = _nodeMaps[inputB];
    for (unsigned k = 0; k < b->NumNodes(); ++k) {
        const unsigned node = b->NodesIndices()[k];
        const unsigned r = buffer[k];
        // A node merged by an earlier step, or listed twice in b, must not be averaged or counted
        // a second time.
        if (map[node] < 0) {
            if (plane)
                Average(r, inputB, node, nullptr);
            else
                ++_mergeCounts[r];
        }
        map[node] = static_cast<int>(r);
    }
    return true;
}

// Packs both faces into records with local node numbers, builds a node-to-element matrix for each,
// and lets TopoMatch walk from a seed edge that both meshes have on one coedge. The failing
// returns all come before _nodeMaps is touched, so after false the caller can still treat the
// faces as unmatched.
bool msh_MeshMerger::MatchFaceTopologically(unsigned inputA, const msh_DiscreteFace* a, unsigned inputB,
                                            const msh_DiscreteFace* b, const unsigned* buffer) {
    (void)buffer;
    const msh_Mesh* meshA = m_Inputs[inputA];
    const msh_Mesh* meshB = m_Inputs[inputB];
    const gml_FaceGI* face = a->GFace();
    if (!face || !meshA->Dcel() || !meshB->Dcel() || !meshA->Dvl() || !meshB->Dvl()) return false;
    const gml_CoedgeGI* seed = SeedCoedge(face);
    if (!seed) return false;
    const gml_VertexGI* v = seed->StartVertex();
    const int a0 = VertexNode(meshA, v), b0 = VertexNode(meshB, v);
    if (a0 < 0 || b0 < 0) return false;
    // Gives the node next to n0 on the seed coedge. The list may run from either end: n0 is at
    // place 0, or at place ne, the last end node of ne elements. With 4 elements, n0 at place 4
    // gives the node at place 3.
    auto second = [&](const msh_Mesh* mesh, int n0) {
        const msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteEdge(seed);
        if (!dc || dc->NumNodes() < 2) return -1;
        const unsigned ne = dc->NumElements();
        if (static_cast<int>(dc->NodesIndices()[0]) == n0) return static_cast<int>(dc->NodesIndices()[1]);
        if (ne >= 1 && ne < dc->NumNodes() && static_cast<int>(dc->NodesIndices()[ne]) == n0)
            return static_cast<int>(dc->NodesIndices()[ne - 1]);
        return -1;
    };
    const int a1 = second(meshA, a0), b1 = second(meshB, b0);
    if (a1 < 0 || b1 < 0) return false;

    // The tables are indexed by a node's place in its face's list, so that their size follows
    // the face, not the mesh. The input-wide index maps are kept between matches and reset.
    struct LocalNumbers {
        std::vector<int>& map;
        const msh_DiscreteFace* face;
        LocalNumbers(std::vector<int>& m, const msh_DiscreteFace* f, unsigned meshNodes) : map(m), face(f) {
            // Refilled only when the mesh has more nodes than the map. Otherwise the map is all -1
            // already, because the destructor resets the entries that were set.
            if (map.size() < meshNodes) map.assign(meshNodes, -1);
            // Runs backwards so that a node listed twice keeps its lowest place.
            for (unsigned k = face->NumNodes(); k-- > 0;) map[face->NodesIndices()[k]] = static_cast<int>(k);
        }
        ~LocalNumbers() {
            for (unsigned k = 0; k < face->NumNodes(); ++k) map[face->NodesIndices()[k]] = -1;
        }
        int operator()(int node) const { return node >= 0 && static_cast<std::size_t>(node) < map.size() ? map[node] : -1; }
    };
    const LocalNumbers localA(m_LocalIndex[0], a, meshA->GetNumNodes());
    const LocalNumbers localB(m_LocalIndex[1], b, meshB->GetNumNodes());

    FaceSide sideA, sideB;
    // The spare int keeps the array non-empty when the face has no elements. TopoMatch still gets
    // the right count from its size: 12 elements take 61 ints, and 61 / 5 is 12.
    sideA.records.assign(5 * static_cast<std::size_t>(a->NumElements()) + 1, 0);
    sideB.records.assign(5 * static_cast<std::size_t>(b->NumElements()) + 1, 0);
    msh_NodeConnectivity::PackFacesInto(meshA, sideA.records.data(), 0, a);
    msh_NodeConnectivity::PackFacesInto(meshB, sideB.records.data(), 0, b);
    auto toLocal = [](FaceSide& side, unsigned count, const LocalNumbers& local) {
        for (unsigned r = 0; r < count; ++r) {
            int* rec = &side.records[5 * static_cast<std::size_t>(r)];
            for (int c = 1; c <= rec[0] && c <= 4; ++c) {
                rec[c] = local(rec[c]);
                if (rec[c] < 0) return false;  // a corner the face does not list
            }
        }
        return true;
    };
    if (!toLocal(sideA, a->NumElements(), localA) || !toLocal(sideB, b->NumElements(), localB)) return false;
    sideA.nodeCount = a->NumNodes();
    sideB.nodeCount = b->NumNodes();
    msh_NodeConnectivity table;
    // Both matrices are built from one table and share one width, so the table must last have
    // measured the face with the larger count. A is measured second, and B again if its count was
    // larger. Counts of 6 and 4 give a width of 7.
    table.MaxFacesPerNode(sideB.records.data(), b->NumElements(), sideB.nodeCount);
    const unsigned maxB = table.MaxElementsPerNode();
    table.MaxFacesPerNode(sideA.records.data(), a->NumElements(), sideA.nodeCount);
    if (maxB > table.MaxElementsPerNode())
        table.MaxFacesPerNode(sideB.records.data(), b->NumElements(), sideB.nodeCount);
    _tableWidth = static_cast<int>(table.MaxElementsPerNode());
    sideA.width = sideB.width = table.MaxElementsPerNode() + 1;
    sideA.matrix = table.BuildNodeFaceMatrix(sideA.records.data(), a->NumElements(), sideA.nodeCount);
    sideB.matrix = table.BuildNodeFaceMatrix(sideB.records.data(), b->NumElements(), sideB.nodeCount);
    table.Release();

    const int la0 = localA(a0), la1 = localA(a1), lb0 = localB(b0), lb1 = localB(b1);
    if (la0 < 0 || la1 < 0 || lb0 < 0 || lb1 < 0) return false;
    TopoMatch match(sideA, sideB, sideA.nodeCount, sideB.nodeCount);
    // Record numbers start at 0, so -1 as the exception leaves none out.
    const int ea = sideA.Across(la0, la1, -1), eb = sideB.Across(lb0, lb1, -1);
    if (ea < 0 || eb < 0) return false;
    // The seed nodes have to be paired first, since StartFrom reads b0 and b1 from the pairing.
    if (!match.Pair(la0, lb0) || !match.Pair(la1, lb1)) return false;
    if (!match.StartFrom(ea, eb, la0, la1)) return false;
    for (;;) {
        const int step = match.Restart();
        if (step < 0) return false;
        if (step == 0) break;
    }
    if (!match.AllMatched()) return false;

    const bool plane = face->Type() == 1;
    std::vector<int>& map = _nodeMaps[inputB];
    for (unsigned k = 0; k < b->NumNodes(); ++k) {
        const unsigned node = b->NodesIndices()[k];
        if (map[node] >= 0) continue;
        // The node comes from b's own list, so its local number exists. A node that is no corner
        // of a matched element has no partner and gets a result node of its own below.
        const int partnerA = match.bToA[static_cast<unsigned>(localB(static_cast<int>(node)))];
        const int r = partnerA < 0 ? -1 : _nodeMaps[inputA][a->NodesIndices()[partnerA]];
        if (r < 0) {
            NewResultNode(inputB, node, ON_FACE, 1);
            continue;
        }
        // On a face of type 1 the merged node goes through Average; on others only its merge count
        // rises.
        if (plane)
            Average(static_cast<unsigned>(r), inputB, node, nullptr);
        else
            ++_mergeCounts[r];
        map[node] = r;
    }
    return true;
}
