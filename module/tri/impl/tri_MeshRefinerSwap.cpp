// Diagonal swaps under the three criteria, the passes that make nodes optimal by swapping, and
// the walk to a point's element by swaps.
#include <algorithm>
#include <cmath>

#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_RefinerGeom.h"

using namespace tri_geom;

namespace {
// Bound on the swaps round one node and on the steps of the point walk below. The swap loops have
// no proof of ending, so running into it is treated as a mesh error.
constexpr int kMaxSwaps = 100000;
}  // namespace

// --- swaps

bool tri_MeshRefiner::Swap(int elemA, int elemB, int side, tri_swap_criterion criterion) {
    if (elemA < 0 || elemB < 0) UnexpectedMeshError(__LINE__);
    // A negative side asks for a look-up of the side that faces elemB. A side that is given must
    // already face elemB, or the node numbers read below would belong to another pair.
    if (side < 0) {
        side = m_Mesh->ElementSide(elemA, elemB);
    } else if (m_Mesh->AdjElem(elemA, side) != elemB) {
        Warn("Mesh Error: invalid input to Swap()\n");
        UnexpectedMeshError(__LINE__);
    }
    const int e = m_Mesh->ElementSide(elemB, elemA);
    // Side i of an element runs from its node i to node i + 1. The shared side is f -> h in elemA,
    // with l as apex, and h -> f in elemB, with o as apex, so l, f, o, h go round the
    // quadrilateral in order. The swap replaces the diagonal f-h by l-o.
    const int f = ElemNode(elemA, side), h = ElemNode(elemA, (side + 1) % 3), l = ElemNode(elemA, (side + 2) % 3);
    const int o = ElemNode(elemB, (e + 2) % 3);
    // Two neighbours with the same orientation run through their shared side in opposite
    // directions; anything else means that the adjacency and the node lists disagree, and
    // rewriting them would spread the damage.
    if (ElemNode(elemB, (e + 1) % 3) != f || ElemNode(elemB, e) != h) {
        Warn("Mesh Error: data corruption detected in Swap()\n");
        UnexpectedMeshError(__LINE__);
    }
    ++s_SwapTests;
    // The Delaunay test first: it reads the four nodes' places, which the test of the side's own
    // nodes and the swap need anyway, and refuses most swaps, whose segment look-up (a node's
    // information elsewhere in memory) is then not made.
    if (criterion == tri_DELAUNAY && !DelaunaySwappable(l, f, o, h)) return false;
    // A side that is a segment is kept under every criterion, tri_UNCONDITIONAL included.
    if (m_Mesh->Segment(f, h)) return false;
    if (criterion == tri_SURF_CURVATURE && !SurfCurvatureSwappable(l, f, o, h, elemA, elemB)) return false;
    if (criterion != tri_SURF_CURVATURE) {
        // f and h strictly on either side of the new diagonal. A node on the diagonal's line
        // may come out a rounding error off it: within a relative 1e-10 it counts as on the
        // line, so that no collapsed element is made.
        const double tol = 1e-10 * PointDistance(NodeCoord(l), NodeCoord(o));
        double sf = 0.0, sh = 0.0;
        if (m_Mesh->TestPointAgainstElementSide(l, o, h, &NodeCoord(f), sf) != bgm_TriMesh::OUTSIDE ||
            m_Mesh->TestPointAgainstElementSide(o, l, f, &NodeCoord(h), sh) != bgm_TriMesh::OUTSIDE ||
            std::fabs(sf) <= tol || std::fabs(sh) <= tol)
            return false;
    }
    if (!m_Planar && !CurvedSwappable(l, f, o, h, elemA, elemB, side, e)) return false;

    ++s_Swaps;
    // The outer neighbours are read before anything is written, as the SetAdjElem calls overwrite
    // the entries they come from. elemA's neighbour over l -> f and elemB's over o -> h stay with
    // their elements, so their own links back need no change.
    const int outerB1 = m_Mesh->AdjElem(elemB, (e + 1) % 3), outerB2 = m_Mesh->AdjElem(elemB, (e + 2) % 3);
    const int outerA1 = m_Mesh->AdjElem(elemA, (side + 1) % 3);
    btr_Element* a = Element(elemA);
    btr_Element* b = Element(elemB);
    // elemA becomes f, o, l with f still at position side, and elemB becomes l, o, h. The walks
    // round a node rely on this: elemA keeps f and loses h, elemB keeps h and loses f, and both
    // now hold l and o.
    a->SetNode(side, f);
    a->SetNode((side + 1) % 3, o);
    a->SetNode((side + 2) % 3, l);
    b->SetNode(0, l);
    b->SetNode(1, o);
    b->SetNode(2, h);
    m_Mesh->SetAdjElem(elemA, side, outerB1);
    m_Mesh->SetAdjElem(elemA, (side + 1) % 3, elemB);
    m_Mesh->SetAdjElem(elemB, 0, elemA);
    m_Mesh->SetAdjElem(elemB, 1, outerB2);
    m_Mesh->SetAdjElem(elemB, 2, outerA1);
    // The side f -> o went from elemB to elemA and h -> l from elemA to elemB, so the elements
    // beyond them must point back to the new owner. A negative number means that there is none.
    if (outerB1 >= 0) m_Mesh->SetAdjElem(outerB1, m_Mesh->ElementSide(outerB1, elemB), elemA);
    if (outerA1 >= 0) m_Mesh->SetAdjElem(outerA1, m_Mesh->ElementSide(outerA1, elemA), elemB);
    m_Mesh->ElemInfo(elemA)->SetActive(true);
    m_Mesh->ElemInfo(elemB)->SetActive(true);
    Touch(elemA);
    Touch(elemB);
    // A node's parent element must contain the node. Only f (gone from elemB) and h (gone from
    // elemA) can have lost theirs; l and o are in both elements.
    if (m_Mesh->ParentElem(f) == elemB) SetParentElem(f, elemA);
    if (m_Mesh->ParentElem(h) == elemA) SetParentElem(h, elemB);
    return true;
}

// The nodes go round the quadrilateral: node2-node4 is the present diagonal, node1-node3 the one a
// swap would make.
bool tri_MeshRefiner::DelaunaySwappable(int node1, int node2, int node3, int node4) const {
    const gsl_Point &p1 = NodeCoord(node1), &p2 = NodeCoord(node2), &p3 = NodeCoord(node3), &p4 = NodeCoord(node4);
    if (m_Planar && p1.Z() == 0.0 && p2.Z() == 0.0 && p3.Z() == 0.0 && p4.Z() == 0.0) {
        const int swap = PlaneDelaunaySwap(p1.X(), p1.Y(), p2.X(), p2.Y(), p3.X(), p3.Y(), p4.X(), p4.Y());
        // A negative result leaves the plane test undecided, and the test in space then decides.
        if (swap >= 0) return swap == 1;
    }
    return DelaunaySwapInSpace(At(p1), At(p2), At(p3), At(p4), m_Planar);
}

// Angle between the surface normals at the ends of the present diagonal (node2, node4) less that
// at the ends of the new one (node1, node3). A positive result favours the swap: angles of 0.6 now
// and 0.1 after it give 0.5.
double tri_MeshRefiner::SpanningAngleReductionBySwap(int node1, int node2, int node3, int node4) {
    const gsl_Vector n1 = SurfaceNormalAtNode(node1), n2 = SurfaceNormalAtNode(node2);
    const gsl_Vector n3 = SurfaceNormalAtNode(node3), n4 = SurfaceNormalAtNode(node4);
    auto angle = [&](int a, const gsl_Vector& na, int b, const gsl_Vector& nb) {
        // A zero normal at a vertex has no direction, so its pair counts as angle 0 instead of
        // measuring against a null vector.
        const bool undefined = (Node(a)->ParentType() == btr_VERTEX && na.Length() == 0.0) ||
                               (Node(b)->ParentType() == btr_VERTEX && nb.Length() == 0.0);
        return undefined ? 0.0 : Angle(FromVector(na), FromVector(nb));
    };
    return angle(node2, n2, node4, n4) - angle(node1, n1, node3, n3);
}

// For each element, the angle between its own normal and the sum of the surface normals at its
// corners. The result is the worse of the two present elements less the worse of the two that the
// swap would make, so positive favours the swap.
double tri_MeshRefiner::SurfNormalDeviationReductionBySwap(int node1, int node2, int node3, int node4, int elemA,
                                                           int elemB) {
    const V3 n1 = FromVector(SurfaceNormalAtNode(node1)), n2 = FromVector(SurfaceNormalAtNode(node2));
    const V3 n3 = FromVector(SurfaceNormalAtNode(node3)), n4 = FromVector(SurfaceNormalAtNode(node4));
    const V3 ea = FromVector(TriMesh()->UnitNormal(elemA)), eb = FromVector(TriMesh()->UnitNormal(elemB));
    auto triNormal = [&](int a, int b, int c) {
        const gsl_Point& pa = NodeCoord(a);
        return Unit(Cross(Sub(NodeCoord(b), pa), Sub(NodeCoord(c), pa)));
    };
    const V3 f1 = triNormal(node1, node2, node3), f2 = triNormal(node1, node3, node4);
    // Only the direction of a sum matters for the angle, so it is not divided by three. Corner
    // normals that cancel out leave no direction, and the function then reports no gain.
    const V3 sa = Add(Add(n1, n2), n4), sb = Add(Add(n2, n3), n4), s1 = Add(Add(n1, n2), n3), s2 = Add(Add(n1, n3), n4);
    for (const V3& s : {sa, sb, s1, s2})
        if (Len(s) < 1e-8) return 0.0;
    return std::max(Angle(sa, ea), Angle(sb, eb)) - std::max(Angle(s1, f1), Angle(s2, f2));
}

// hi is the larger and lo the smaller of the two reductions. The more one measure gains, the more
// the other may lose and the wider the angle may be. For hi 1.0, lo -0.3 and angle 2.4 the first
// row fails on lo, but the second accepts: 1.0 > 0.8725, -0.3 > -0.349 and 2.4 <= 2.443.
bool tri_MeshRefiner::CurvatureSwapTable(double hi, double lo, double maxOppositeAngle) {
    if (hi < 0.349) return false;
    struct Row {
        double hi, lo, angle;
    };
    // The first row puts no bound of its own on hi; the check above already holds it to 0.349 or
    // more.
    static const Row kRows[] = {
        {-1e300, -0.1745, 2.094}, {0.8725, -0.349, 2.443}, {1.5705, -0.698, 2.792}, {2.443, -1.047, 2.9665}};
    for (const Row& row : kRows)
        if (hi > row.hi && lo > row.lo && maxOppositeAngle <= row.angle) return true;
    return false;
}

bool tri_MeshRefiner::SurfCurvatureSwappable(int node1, int node2, int node3, int node4, int elemA, int elemB) {
    const double a = SpanningAngleReductionBySwap(node1, node2, node3, node4);
    const double b = SurfNormalDeviationReductionBySwap(node1, node2, node3, node4, elemA, elemB);
    const double hi = std::max(a, b), lo = std::min(a, b);
    // The table would refuse this as well; leaving here saves the two angles.
    if (hi < 0.349) return false;
    const gsl_Point &p1 = NodeCoord(node1), &p2 = NodeCoord(node2), &p3 = NodeCoord(node3), &p4 = NodeCoord(node4);
    // The angles at node2 and node4 are the corners opposite the new diagonal in the two new
    // elements. Swap makes no side test of the quadrilateral for this criterion, so the table's
    // limit on this angle is what keeps the new elements from getting too flat.
    const double m = std::max(Angle(Sub(p1, p2), Sub(p3, p2)), Angle(Sub(p1, p4), Sub(p3, p4)));
    return CurvatureSwapTable(hi, lo, m);
}

bool tri_MeshRefiner::CurvedSwappable(int node1, int node2, int node3, int node4, int, int, int, int) const {
    int e = -1, i1 = -1, i3 = -1;
    // An element that already holds node1 and node3 means that the new diagonal would join two
    // nodes that are already joined.
    if (m_Mesh->ElementContainingTwoNodes(node1, node3, e, i1, i3)) {
        Warn("Mesh Warning: skipped a swap to prevent collapsed topology\n");
        return false;
    }
    // The swap takes one element away from node2 and one from node4, so a node with three elements
    // all round it would be left with two.
    for (int n : {node2, node4}) {
        int first = -1, last = -1;
        if (m_Mesh->Valency(n, first, last) == 3 && first == last) {
            Warn("Mesh Warning: skipped a swap to prevent collapsed topology (inadequate valancy)\n");
            return false;
        }
    }
    return true;
}

// --- optimal nodes

int tri_MeshRefiner::MakeNodeOptimalByOppSwaps(int node, tri_swap_criterion criterion) {
    bool closed = false;
    // Tests the side opposite the node in each element of its fan. A successful swap brings the
    // far node into the fan, so the fan grows by one element with each swap.
    int start = FanStart(node, closed);
    int cur = start, swaps = 0;
    const long limit = 4L * TriMesh()->ElementArrayLength() + 16;
    for (long steps = 0;; ++steps) {
        // Each swap adds an element to the fan and uses a step itself, so the allowance grows by
        // two with it.
        if (steps > limit + 2L * swaps) UnexpectedMeshError(__LINE__);
        const int k = Pos(node, cur);
        const int opposite = (k + 1) % 3;
        const int nb = m_Mesh->AdjElem(cur, opposite);
        if (nb >= 0 && Swap(cur, nb, opposite, criterion)) {
            if (++swaps >= kMaxSwaps) {
                if (m_Debug) pnt_debugPrint << "\nMesh Error: excessive swaps (unfinished) at node " << node << "\n";
                UnexpectedMeshError(__LINE__);
            }
            // After the swap nb comes just before cur in the walk's direction. Going back to nb
            // tests its new opposite side, and the walk then reaches cur again. If cur was the
            // start, nb must take over, or the next step would meet the start and end the round
            // too early.
            if (cur == start) start = nb;
            cur = nb;
            continue;
        }
        const int next = m_Mesh->AdjElem(cur, k);
        if (next < 0 || next == start) return swaps;
        cur = next;
    }
}

// Swaps away sides that end at the node, so each swap takes one element from its fan, and stops at
// three elements. A node with six elements thus allows three swaps at most. Passes repeat until
// one makes no swap.
int tri_MeshRefiner::MakeInteriorNodeOptimalByAdjSwaps(int node, tri_swap_criterion criterion) {
    int valency = m_Mesh->Valency(node);
    if (valency == 3) return 0;
    if (valency < 3) UnexpectedMeshError(__LINE__);
    int cur = m_Mesh->ParentElem(node), swaps = 0;
    for (;;) {
        int passStart = cur;
        int passSwaps = 0;
        // A pass may go round the node several times: a swap that takes the start element away
        // makes the element the walk stands in the new start. Between two swaps, though, the
        // walk comes back to the start within one round of the node's elements.
        for (int steps = 0;; ++steps) {
            if (steps > valency + 1) UnexpectedMeshError(__LINE__);
            const int k = Pos(node, cur);
            const int nb = m_Mesh->AdjElem(cur, k);
            // An interior node has elements all round it, so a missing neighbour here is an error,
            // not the end of the walk.
            if (nb < 0) UnexpectedMeshError(__LINE__);
            // The node is the first node of side k, so cur keeps it and nb loses it. The walk can
            // therefore stay in cur and test the new side at the same position.
            if (Swap(cur, nb, k, criterion)) {
                ++passSwaps;
                if (Element(passStart)->GetIndex(node) < 0) passStart = cur;
                ++swaps;
                if (swaps > kMaxSwaps) {
                    if (m_Debug) pnt_debugPrint << "\nMesh Error: excessive swaps (unfinished) at node " << node << "\n";
                    UnexpectedMeshError(__LINE__);
                }
                if (--valency <= 3) return swaps;
                // The loop's increment brings this to 0, so the step bound counts afresh from each
                // swap, against the reduced valency.
                steps = -1;
                continue;
            }
            cur = nb;
            if (nb == passStart) break;
        }
        if (passSwaps == 0) return swaps;
    }
}

// The fan of a boundary node is open, so the walk sweeps from one end to the other and then back,
// until a sweep makes no swap. A sweep ends where there is no neighbour, and the next one starts
// from that element.
int tri_MeshRefiner::MakeBoundaryNodeDelaunayOptimalByAdjSwaps(int node) {
    int cur = GetBoundaryElement(node, false), swaps = 0;
    bool forward = true;
    for (;;) {
        const int sweepStart = cur;
        int sweepSwaps = 0;
        for (long steps = 0;; ++steps) {
            if (steps > 4L * TriMesh()->ElementArrayLength() + 16) UnexpectedMeshError(__LINE__);
            const int k = Pos(node, cur);
            // Forward crosses the side that starts at the node, backward the one that ends at it.
            const int side = forward ? k : (k + 2) % 3;
            const int nb = m_Mesh->AdjElem(cur, side);
            if (nb < 0) break;
            if (Swap(cur, nb, side, tri_DELAUNAY)) {
                ++sweepSwaps;
                if (++swaps >= kMaxSwaps) {
                    if (m_Debug) pnt_debugPrint << "\nMesh Error: excessive swaps (unfinished) at node " << node << "\n";
                    UnexpectedMeshError(__LINE__);
                }
                // Forward, the element keeps the node and shows a new side; backward, the node
                // has moved to the other element, which leads on to the next side.
                if (!forward) cur = nb;
                continue;
            }
            cur = nb;
            // An open fan cannot lead back to where the sweep began.
            if (cur == sweepStart) UnexpectedMeshError(__LINE__);
        }
        if (sweepSwaps == 0) return swaps;
        forward = !forward;
    }
}

int tri_MeshRefiner::MakeNodeDelaunayOptimalByAdjSwaps(int node) {
    // The interior walk takes a missing neighbour as an error, so a node that is not inside needs
    // the sweeps.
    if (m_Mesh->InsideNode(node)) return MakeInteriorNodeOptimalByAdjSwaps(node, tri_DELAUNAY);
    return MakeBoundaryNodeDelaunayOptimalByAdjSwaps(node);
}

// Runs passes over all nodes until one makes no swap. Running out of the 100 passes is an error,
// while suspected cycling ends the work with a warning and returns the total as usual.
int tri_MeshRefiner::MakeAllNodesOptimal(tri_swap_criterion criterion) {
    int total = 0, previous = -1, repeats = 0, pass = 0;
    bool ended = false;
    while (!ended && pass < 100) {
        int sum = 0;
        for (int n = 0; n <= LastNode(); ++n) {
            if (n % 100 == 0) PollInterrupt(__LINE__);
            if (!Node(n) || m_Mesh->ParentElem(n) < 0) continue;
            sum += MakeNodeOptimalByOppSwaps(n, criterion);
        }
        ++pass;
        total += sum;
        if (m_Debug > 9) pnt_debugPrint << "Nodal swaps, Iter " << pass << ":  " << sum << " swaps\n";
        // Counts passes with the same number of swaps as the pass before; the count is not reset
        // in between. Sums of 12 and then seven times 4 reach the sixth repeat in pass 8. The
        // initial -1 matches no sum, so the first pass cannot count.
        if (sum == previous && ++repeats >= 6) {
            Warn("Mesh Warning: optimal swaps do not converge; cycling detected.\n");
            ended = true;
        }
        previous = sum;
        if (sum <= 0) ended = true;
    }
    if (m_Debug > 9) pnt_debugPrint << "Total swaps done to make all nodes optimal: " << total;
    if (!ended) {
        Warn("Mesh Error: optimal swaps do not converge\n");
        UnexpectedMeshError(__LINE__);
    }
    return total;
}

// Keeps the side c -> e fixed and changes the apex of the element on it by swaps until that
// element holds p. Returns this element, which need not be elem, or -1 if p is not inside of c ->
// e or the way is blocked. Swaps made before a -1 stay in the mesh.
int tri_MeshRefiner::FindEnclosingElementByAdjSwaps(int elem, int side, const gsl_Point* p) {
    const int c = ElemNode(elem, side), e = ElemNode(elem, (side + 1) % 3), f = ElemNode(elem, (side + 2) % 3);
    using C = bgm_TriMesh::containment;
    if (m_Mesh->TestPointAgainstElementSide(c, e, f, p) != C::INSIDE) return -1;
    // The element that holds the side c -> e, with its apex.
    auto holding = [&](int a, int b, int& m) {
        // Which of the two elements holds c -> e after a swap depends on the side swapped, so it
        // is looked up, along with the new apex m.
        for (int cand : {a, b}) {
            if (cand < 0 || !Element(cand)) continue;
            const int kc = Element(cand)->GetIndex(c);
            if (kc >= 0 && ElemNode(cand, (kc + 1) % 3) == e) {
                m = ElemNode(cand, (kc + 2) % 3);
                return cand;
            }
        }
        UnexpectedMeshError(__LINE__);
    };
    int cur = elem, m = f;
    // p lies beyond f -> c, so the sides at c are swapped away one by one until p is no longer
    // beyond m -> c. Even tri_UNCONDITIONAL can be refused, at a segment or where the
    // quadrilateral does not allow the new diagonal.
    if (m_Mesh->TestPointAgainstElementSide(f, c, e, p) == C::OUTSIDE) {
        for (int n = 0; n < kMaxSwaps; ++n) {
            const int s = (Pos(c, cur) + 2) % 3;  // m -> c
            const int nb = m_Mesh->AdjElem(cur, s);
            if (nb < 0 || !Swap(cur, nb, s, tri_UNCONDITIONAL)) return -1;
            cur = holding(cur, nb, m);
            // p has passed from beyond one side of the element to beyond the other, so swaps at c
            // alone cannot enclose it.
            if (m_Mesh->TestPointAgainstElementSide(e, m, c, p) == C::OUTSIDE) return -1;
            if (m_Mesh->TestPointAgainstElementSide(m, c, e, p) != C::OUTSIDE) return cur;
        }
        UnexpectedMeshError(__LINE__);
    }
    // Here p is not beyond m -> c, so only e -> m can separate it from the element, and the swaps
    // turn about e. If elem already holds p, it is returned without a swap.
    for (int n = 0; n < kMaxSwaps; ++n) {
        if (m_Mesh->TestPointAgainstElementSide(e, m, c, p) != C::OUTSIDE) return cur;
        const int ke = Pos(e, cur);
        const int nb = m_Mesh->AdjElem(cur, ke);  // e -> m
        if (nb < 0 || !Swap(cur, nb, ke, tri_UNCONDITIONAL)) return -1;
        cur = holding(cur, nb, m);
        if (m_Mesh->TestPointAgainstElementSide(m, c, e, p) == C::OUTSIDE) return -1;
    }
    UnexpectedMeshError(__LINE__);
}
