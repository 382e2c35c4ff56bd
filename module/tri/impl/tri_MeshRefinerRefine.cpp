// Refinement, insertion and node moves.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_GradedSize.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_NearbyNodes.h"
#include "tri/impl/tri_RefinerGeom.h"

using namespace tri_geom;
using C = bgm_TriMesh::containment;

// --- shared steps

double tri_MeshRefiner::MeanSize(double a, double b) { return std::min((a + b) / 2.0, 1.25 * std::min(a, b)); }

// The smaller of the size field and the size cap at p, whichever of them are set. With neither it
// is HUGE_VAL, so a caller's std::min keeps its other value.
double tri_MeshRefiner::BoundAt(const gsl_Point& p) const {
    double size = HUGE_VAL;
    for (const tri_GradedSize* bound : {m_SizeField, m_SizeCap})
        if (bound) size = std::min(size, HeldSize(bound->SizeAt(p)));
    return size;
}

// Zero when no floor is set, which leaves the other operand of the std::max in TryInsertPoint in
// force.
double tri_MeshRefiner::FloorAt(const gsl_Point& p) const { return m_SizeFloor ? HeldSize(m_FloorShare * m_SizeFloor->SizeAt(p)) : 0.0; }

// The bound is read at the middle of the straight line between the nodes, which on a curved face
// can lie off the surface.
double tri_MeshRefiner::FieldAt(int a, int b) const {
    const gsl_Point &p = NodeCoord(a), &q = NodeCoord(b);
    return BoundAt(gsl_Point(0.5 * (p.X() + q.X()), 0.5 * (p.Y() + q.Y()), 0.5 * (p.Z() + q.Z())));
}

// Weighs the three node sizes by area: the weight of c is the area of a, b, p over that of the
// whole element, and likewise round the corners. All three sizes must be positive, so nodes
// inserted with size -1 need a real size before refinement gets here.
double tri_MeshRefiner::InterpolatedElemSize(const gsl_Point* p, int elem) const {
    const int na = ElemNode(elem, 0), nb = ElemNode(elem, 1), nc = ElemNode(elem, 2);
    const double ha = ElemSize(na), hb = ElemSize(nb), hc = ElemSize(nc);
    if (ha <= 0.0 || hb <= 0.0 || hc <= 0.0) UnexpectedMeshError(__LINE__);
    const gsl_Point &a = NodeCoord(na), &b = NodeCoord(nb), &c = NodeCoord(nc);
    if (a.Z() == 0.0 && b.Z() == 0.0 && c.Z() == 0.0 && p->Z() == 0.0)
        return PlaneInterpolatedSize(a.X(), a.Y(), b.X(), b.Y(), c.X(), c.Y(), p->X(), p->Y(), ha, hb, hc);
    const double kc = Len(Cross(Sub(b, a), Sub(*p, a))) / Len(Cross(Sub(c, a), Sub(b, a)));
    const double ka = Len(Cross(Sub(c, b), Sub(*p, b))) / Len(Cross(Sub(b, a), Sub(c, b)));
    const double kb = Len(Cross(Sub(a, c), Sub(*p, c))) / Len(Cross(Sub(c, b), Sub(a, c)));
    // The three coordinates add up to 1 inside the element. Beyond it (the walk to a candidate's
    // element on a curved mesh can stop at a neighbour of the one that holds it) they add up to
    // more, and the plain sum would give a size above every node's: divide by their sum.
    const double sum = ka + kb + kc;
    if (!(sum > 1.0)) return ha * ka + hb * kb + hc * kc;
    // Cross product lengths have no sign. Signed weights 0.75, 0.75 and -0.5 come out as 0.75,
    // 0.75 and 0.5: with all sizes 2 the plain sum would be 4, and dividing by 2 gives 2 again.
    return (ha * ka + hb * kb + hc * kc) / sum;
}

namespace {

V3 IdealPointOnElementSide(const btr_Mesh& mesh, int elem, int side, double size) {
    return IdealPointOnSide(At(mesh.ElemPoint(elem, side)), At(mesh.ElemPoint(elem, side + 1)),
                            At(mesh.ElemPoint(elem, side + 2)), size);
}

}  // namespace

// Looks at the constrained sides of this one element, so elem has to be the element that holds p,
// not the one the candidate came from.
bool tri_MeshRefiner::TooCloseToBoundarySide(const gsl_Point* p, int elem) const {
    for (int k = 0; k < 3; ++k) {
        if (!ConstrainedElemEdge(elem, k)) continue;
        if (CloseToSide(At(TriMesh()->ElemPoint(elem, k)), At(TriMesh()->ElemPoint(elem, k + 1)), At(*p))) return true;
    }
    return false;
}

bool tri_MeshRefiner::TooCloseToNearbyNodes(const gsl_Point* p, int elem, double size, int sideNode1,
                                            int sideNode2) const {
    // The search is written against this small set of reads instead of the refiner itself. Access
    // holds a reference and lives just for the call.
    struct Access {
        const tri_MeshRefiner& r;
        int Node(int e, int k) const { return r.ElemNode(e, k); }
        int Adj(int e, int k) const { return r.m_Mesh->AdjElem(e, k); }
        int SideTo(int e, int adj) const { return r.m_Mesh->ElementSide(e, adj); }
        double X(int n) const { return r.NodeCoord(n).X(); }
        double Y(int n) const { return r.NodeCoord(n).Y(); }
        double Z(int n) const { return r.NodeCoord(n).Z(); }
        double Size(int n) const { return r.ElemSize(n); }
    };
    return tri_TooCloseToNearbyNodes(Access{*this}, p->X(), p->Y(), p->Z(), elem, size, sideNode1, sideNode2);
}

// --- refinement

namespace {
// tan(1.22): a corner between two front sides sharper than 1.22 radians (70 degrees) takes no
// candidate.
const double kTan122 = std::tan(1.22);
}  // namespace

// Keeps an element active while it shares an unconstrained side, longer than 1.5 times its target,
// with another active element. Node sizes 1 and 3 give a mean size of 1.25, so without a tighter
// field the side must be longer than 1.875. Flags change during the sweep: an element switched off
// here already counts as inactive for those after it, so the order of the list affects the result.
int tri_MeshRefiner::MarkActiveElements(std::vector<int>& active) {
    std::vector<int> kept;
    kept.reserve(active.size());
    for (int e : active) {
        bgm_TriElemInfo* info = m_Mesh->ElemInfo(e);
        if (!info || !info->Active()) {
            Unlist(e);
            continue;
        }
        bool stays = false;
        for (int k = 0; k < 3 && !stays; ++k) {
            const int nb = info->AdjElem(k);
            if (nb < 0 || !m_Mesh->ElemInfo(nb)->Active()) continue;
            const int a = ElemNode(e, k), b = ElemNode(e, (k + 1) % 3);
            // A segment is never a reason to stay active, however long it is, because the front
            // does not advance across it.
            if (m_Mesh->Segment(a, b)) continue;
            stays = PointDistance(NodeCoord(a), NodeCoord(b)) > 1.5 * std::min(MeanSize(ElemSize(a), ElemSize(b)), FieldAt(a, b));
        }
        info->SetActive(stays);
        if (stays) kept.push_back(e);
        else Unlist(e);
    }
    // The list keeps its order and loses the elements that went inactive, ready for
    // GenerateCandidatePoints.
    active.swap(kept);
    const int n = static_cast<int>(active.size());
    if (m_Debug >= 15 && m_Debug <= 19) pnt_debugPrint << "Number of active elems : " << n;
    return n;
}

// Proposes at most one point per active element, placed from its front sides: those on the
// boundary, on a segment or next to an inactive element. One front side gives the ideal point over
// it, and two give the mean of both ideal points. Without a front side the element waits for the
// front to reach it. Entry i of owners belongs to entry i of points, so both must be filled
// together.
void tri_MeshRefiner::GenerateCandidatePoints(const std::vector<int>& active, std::vector<gsl_Point>& points,
                                              std::vector<std::array<int, 3>>& owners) {
    int visited = 0;
    for (int e : active) {
        if (visited++ % 100 == 0) PollInterrupt(__LINE__);
        bgm_TriElemInfo* info = m_Mesh->ElemInfo(e);
        if (!info || !info->Active()) continue;
        int front[3], fronts = 0;
        for (int k = 0; k < 3; ++k) {
            const int nb = info->AdjElem(k);
            if (nb < 0 || m_Mesh->Segment(ElemNode(e, k), ElemNode(e, (k + 1) % 3)) || !m_Mesh->ElemInfo(nb)->Active())
                front[fronts++] = k;
        }
        if (fronts == 0) continue;
        // Closed in on all sides, the element has no room for a point. Switching it off turns its
        // sides into front sides for active neighbours later in this same sweep.
        if (fronts == 3) {
            info->SetActive(false);
            continue;
        }
        V3 point;
        double size = 0.0;
        int side = front[0];
        if (fronts == 1) {
            size = std::min(m_Mesh->TargetSideLength(e, side), FieldAt(ElemNode(e, side), ElemNode(e, (side + 1) % 3)));
            point = IdealPointOnElementSide(*TriMesh(), e, side, size);
        } else {
            // The front sides are stored in rising order. Sides 0 and 1 share position 1 and sides
            // 1 and 2 share position 2, which is s2 in both cases. Sides 0 and 2 share position 0,
            // which is s1, because side 2 runs from position 2 back to 0.
            int s1 = front[0], s2 = front[1];
            // The position the two sides share.
            const int common = (s1 + 1) % 3 == s2 ? s2 : s1;
            if (AngleBelow(At(TriMesh()->ElemPoint(e, common)), At(TriMesh()->ElemPoint(e, common + 1)),
                           At(TriMesh()->ElemPoint(e, common + 2)), kTan122)) {
                info->SetActive(false);
                continue;
            }
            const double t1 = std::min(m_Mesh->TargetSideLength(e, s1), FieldAt(ElemNode(e, s1), ElemNode(e, (s1 + 1) % 3)));
            const double t2 = std::min(m_Mesh->TargetSideLength(e, s2), FieldAt(ElemNode(e, s2), ElemNode(e, (s2 + 1) % 3)));
            const V3 p1 = IdealPointOnElementSide(*TriMesh(), e, s1, t1), p2 = IdealPointOnElementSide(*TriMesh(), e, s2, t2);
            point = V3{(p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0, (p1.z + p2.z) / 2.0};
            size = (t1 + t2) / 2.0;
            // The side with the smaller target becomes the owner, and s1 on a tie. TryInsertPoint
            // passes its nodes to the nearby-node test and afterwards looks for the element
            // standing on it.
            side = t1 > t2 ? s2 : s1;
        }
        points.emplace_back(point.x, point.y, point.z);
        // Off a plane the candidate goes onto the face (in the plane it stays where it is).
        if (m_Face && !m_Planar) {
            const gsl_Point onPlane = points.back();
            ProjectOntoFace(&onPlane, &points.back(), size, false);
        }
        // The side is kept as its two nodes, not as an index: earlier insertions of the same pass
        // may have rearranged the element by the time this point has its turn.
        owners.push_back({e, ElemNode(e, side), ElemNode(e, (side + 1) % 3)});
    }
}

// Tests a candidate against the mesh as it is now, not as it was when the point was proposed. The
// tests all come before InsertPoint, so a rejected candidate leaves nothing to undo.
bool tri_MeshRefiner::TryInsertPoint(const gsl_Point* p, int elem, int sideNode1, int sideNode2) {
    // The owner element is just where the search starts. The point can land in another element,
    // and if that one is inactive the area is already done.
    const int e = m_Mesh->EnclosingElementByFastAndExactMatch(p, elem);
    if (e < 0 || !m_Mesh->ElemInfo(e)->Active()) return false;
    double dist = 0.0;
    gsl_Point q = *p;
    if (!m_Planar) {
        // On a curved mesh the sizes are taken at the foot of p on the element, while p itself is
        // what gets inserted. The foot is a new object, which unique_ptr frees.
        std::unique_ptr<gsl_Point> foot(TriMesh()->ProjectPointOntoElement(p, e, dist));
        q = *foot;
    }
    // A size field decides alone, together with the cap. Otherwise the interpolated size is raised
    // to the floor first and cut to the cap last, so the cap wins a conflict: interpolated 2,
    // floor 3 and cap 2.5 give 2.5.
    const double size =
        m_SizeField ? BoundAt(q) : std::min(std::max(InterpolatedElemSize(&q, e), FloorAt(q)), BoundAt(q));
    // A point further from its element than half its size is refused: with size 1 a distance of
    // 0.6 is too much.
    if (!m_Planar && 0.5 * size < dist) {
        Warn("Mesh Warning: projection distance too large\n");
        return false;
    }
    if (TooCloseToBoundarySide(p, e) || TooCloseToNearbyNodes(p, e, size, sideNode1, sideNode2)) return false;
    // A candidate on a side of its element (or on one of its nodes, which the nearby-node test
    // passes over for the side's own nodes) would make a collapsed element, which the Delaunay
    // swaps do not always take away: such a point is not inserted.
    for (int k = 0; k < 3; ++k) {
        double s = 0.0;
        m_Mesh->TestPointAgainstElementSide(ElemNode(e, k), ElemNode(e, (k + 1) % 3), ElemNode(e, (k + 2) % 3), p, s);
        if (std::fabs(s) <= 1e-10 * size) return false;
    }
    const int node = InsertPoint(p, e, size, false);
    if (node < 0) return false;
    // The swaps come before the search below because they decide which elements finally surround
    // the node.
    MakeNodeOptimalByOppSwaps(node, tri_DELAUNAY);
    std::vector<int>& fan = m_InsertFan;
    bool closed = false;
    Fan(node, fan, closed);
    // The element formed by the new node and the owning side is finished. Switching it off
    // advances the front, as its other sides then face active neighbours as front sides. If the
    // swaps left no such element, nothing is switched off.
    for (int f : fan) {
        const int k = Pos(node, f);
        if (ElemNode(f, (k + 1) % 3) == sideNode1 && ElemNode(f, (k + 2) % 3) == sideNode2) {
            m_Mesh->ElemInfo(f)->SetActive(false);
            break;
        }
    }
    return true;
}

// RefinePlane gets the first try, and the loop below runs when it returns false. Each iteration
// merges the touched elements, drops those that are fine enough, proposes points for the rest and
// inserts what passes. It stops when no element is active, no point is accepted, the node limit is
// passed or the iterations run out. All these endings return true, and m_Overgrown marks the node
// limit.
bool tri_MeshRefiner::RefineMesh(int maxIterations) {
    if (RefinePlane(maxIterations)) return true;
    // The elements refinement works on, in slot order. Only active elements can stay or become
    // candidates, and every element that turns active is recorded (Touch), so each iteration
    // looks at the same elements a sweep over every slot would act on.
    std::vector<int> active;
    // One flag per element slot, saying whether that element is already in the active list.
    m_Listed.assign(static_cast<std::size_t>(LastElement() + 1), 0);
    for (int e = 0; e <= LastElement(); ++e)
        if (Element(e) && m_Mesh->ElemInfo(e) && m_Mesh->ElemInfo(e)->Active()) {
            active.push_back(e);
            m_Listed[static_cast<std::size_t>(e)] = 1;
        }
    m_TrackActive = true;
    m_Touched.clear();
    // The destructor ends the tracking on all ways out, an exception included. Assigning an empty
    // vector also gives back the memory of m_Listed, which clear() would keep.
    struct Untrack {
        tri_MeshRefiner* self;
        ~Untrack() {
            self->m_TrackActive = false;
            self->m_Touched.clear();
            self->m_Listed = std::vector<char>();
        }
    } untrack{this};
    std::vector<gsl_Point> points;
    std::vector<std::array<int, 3>> owners;
    for (int iteration = 1; iteration <= maxIterations; ++iteration) {
        PollInterrupt(__LINE__);
        // Elements touched by the previous iteration's insertions must join before the marking, or
        // the new ones would not be looked at.
        MergeTouched(active, m_Touched);
        if (MarkActiveElements(active) == 0) break;
        points.clear();
        owners.clear();
        GenerateCandidatePoints(active, points, owners);
        if (m_Debug) pnt_debugPrint << "\nRefinement iter: " << iteration << "\n" << points.size() << "  points created\n";
        if (m_Debug >= 15 && m_Debug <= 19)
            for (std::size_t i = 0; i < points.size(); ++i)
                pnt_debugPrint << "Point " << i << ":\t" << points[i].X() << "\t" << points[i].Y() << "\t"
                               << points[i].Z() << "\tOwning elem :" << owners[i][0] << "\n";
        int inserted = 0;
        // The points were all proposed from one state of the mesh, so two of them can fall close
        // together. The first one in wins, and TryInsertPoint tests the second against it.
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i % 100 == 0) PollInterrupt(__LINE__);
            if (TryInsertPoint(&points[i], owners[i][0], owners[i][1], owners[i][2])) ++inserted;
        }
        if (m_Debug) pnt_debugPrint << inserted << " points inserted\n";
        if (inserted == 0) break;
        // Tested after a whole pass, so the node count can end above the limit by that pass's
        // insertions. A limit of zero or less means none.
        if (m_MostNodes > 0 && m_Mesh->Mesh()->NumNodes() > m_MostNodes) {
            m_Overgrown = true;
            break;
        }
    }
    return true;
}

// --- insertion

btr_Node* tri_MeshRefiner::CreateNode(const gsl_Point* p) const {
    if (m_Face) return new btr_NativeNode(*p, btr_FACE, m_Face, -1e8, nullptr);
    return new btr_Node(*p);
}

// Splits elem = (a, b, c) into three round the new node: elem itself becomes (node, a, b), x is
// (node, b, c) and y is (node, c, a). No swaps are made here, so callers improve the shape
// afterwards. A size of -1 leaves the node's target to be set later.
int tri_MeshRefiner::InsertPoint(const gsl_Point* p, int elem, double size, bool fixed) {
    if (elem < 0 || !Element(elem)) UnexpectedMeshError(__LINE__);
    // Nodes and neighbours are read first, because elem is overwritten below.
    const int a = ElemNode(elem, 0), b = ElemNode(elem, 1), c = ElemNode(elem, 2);
    const int gab = m_Mesh->AdjElem(elem, 0), gbc = m_Mesh->AdjElem(elem, 1), gca = m_Mesh->AdjElem(elem, 2);
    const int node = m_Mesh->AddNode(CreateNode(p));
    if (node < 0) UnexpectedMeshError(__LINE__);
    const int x = m_Mesh->AddElement(new btr_Element(node, b, c));
    const int y = m_Mesh->AddElement(new btr_Element(node, c, a));
    if (x < 0 || y < 0) UnexpectedMeshError(__LINE__);
    btr_Element* element = Element(elem);
    element->SetNode(0, node);
    element->SetNode(1, a);
    element->SetNode(2, b);
    // In all three elements the node sits at position 0, so side 1 is the outer side and sides 0
    // and 2 are shared with the other two.
    m_Mesh->SetAdjElem(x, 0, elem);
    m_Mesh->SetAdjElem(x, 1, gbc);
    m_Mesh->SetAdjElem(x, 2, y);
    m_Mesh->SetAdjElem(y, 0, x);
    m_Mesh->SetAdjElem(y, 1, gca);
    m_Mesh->SetAdjElem(y, 2, elem);
    m_Mesh->SetAdjElem(elem, 0, y);
    m_Mesh->SetAdjElem(elem, 1, gab);
    m_Mesh->SetAdjElem(elem, 2, x);
    // The neighbours over b-c and c-a have to point to the new elements. The one over a-b still
    // borders elem and stays as it is.
    if (gbc >= 0) m_Mesh->SetAdjElem(gbc, m_Mesh->ElementSide(gbc, elem), x);
    if (gca >= 0) m_Mesh->SetAdjElem(gca, m_Mesh->ElementSide(gca, elem), y);
    SetElemSize(node, size);
    SetParentElem(node, elem);
    SetFixedNode(node, fixed);
    m_Mesh->ElemInfo(elem)->SetActive(true);
    Touch(elem);
    Touch(x);
    Touch(y);
    // elem has lost c and kept a and b, so just c may need another parent.
    if (m_Mesh->ParentElem(c) == elem) SetParentElem(c, x);
    return node;
}

// Puts p on a boundary edge. If p lies between the lines of the other two sides, the element is
// split directly, even when p bulges out over the edge. If p is on the inner side of the edge but
// past another side, swaps first look for an element that holds it. Otherwise, or if they find
// none, the result is -1.
int tri_MeshRefiner::InsertExteriorEdgeNode(int node1, int node2, const gsl_Point* p) {
    int elem = -1;
    const int side = SideJoining(node1, node2, elem, "Mesh Error: topological incompatility detected in InsertExteriorEdgeNode()\n");
    const int c = ElemNode(elem, side), b = ElemNode(elem, (side + 1) % 3), f = ElemNode(elem, (side + 2) % 3);
    const C bf = m_Mesh->TestPointAgainstElementSide(b, f, c, p), fc = m_Mesh->TestPointAgainstElementSide(f, c, b, p);
    if ((bf == C::INSIDE || bf == C::ON_SIDE) && (fc == C::INSIDE || fc == C::ON_SIDE))
        return SplitElementInsertExteriorEdgeNode(elem, side, p, true, true);
    if (m_Mesh->TestPointAgainstElementSide(c, b, f, p) == C::INSIDE) {
        Warn("Mesh Warning: insert point on concave exterior edge using complex algorithm\n");
        const int found = FindEnclosingElementByAdjSwaps(elem, side, p);
        if (found >= 0) {
            // The swaps may have moved c to another position, so the side is looked up again. It
            // must still run from c to b with no neighbour.
            const int k = Pos(c, found);
            if (ElemNode(found, (k + 1) % 3) != b || m_Mesh->AdjElem(found, k) >= 0) UnexpectedMeshError(__LINE__);
            return SplitElementInsertExteriorEdgeNode(found, k, p, true, true);
        }
        Warn("Mesh Warning: cannot insert point on concave exterior edge\n");
        return -1;
    }
    Warn("Mesh Warning: cannot insert point on convex exterior edge\n");
    return -1;
}

// Cuts the element in two from the new node to the far corner: elem keeps the start of the side, z
// takes its end b. Unlike InsertPoint it gives the node no target size.
int tri_MeshRefiner::SplitElementInsertExteriorEdgeNode(int elem, int side, const gsl_Point* p, bool fixed,
                                                        bool optimize) {
    const int b = ElemNode(elem, (side + 1) % 3), c = ElemNode(elem, (side + 2) % 3);
    const int gbc = m_Mesh->AdjElem(elem, (side + 1) % 3);
    const int node = m_Mesh->AddNode(CreateNode(p));
    if (node < 0) UnexpectedMeshError(__LINE__);
    const int z = m_Mesh->AddElement(new btr_Element(node, b, c));
    if (z < 0) UnexpectedMeshError(__LINE__);
    SetNodeType(node, bgm_BOUNDARY_NODE);
    SetFixedNode(node, fixed);
    Element(elem)->SetNode((side + 1) % 3, node);
    m_Mesh->SetAdjElem(z, 0, bgm_NO_NEIGHBOUR);
    m_Mesh->SetAdjElem(z, 1, gbc);
    m_Mesh->SetAdjElem(z, 2, elem);
    // The cut is now this side of elem. The two halves of the old side have no neighbour, as
    // before.
    m_Mesh->SetAdjElem(elem, (side + 1) % 3, z);
    if (gbc >= 0) m_Mesh->SetAdjElem(gbc, m_Mesh->ElementSide(gbc, elem), z);
    // b belongs to z now and no longer to elem, so a parent link to elem would be wrong.
    if (m_Mesh->ParentElem(b) == elem) SetParentElem(b, z);
    SetParentElem(node, z);
    m_Mesh->ElemInfo(elem)->SetActive(true);
    Touch(elem);
    Touch(z);
    if (optimize) {
        MakeBoundaryNodeDelaunayOptimalByAdjSwaps(node);
        MakeNodeOptimalByOppSwaps(node, tri_DELAUNAY);
    }
    return node;
}

// Puts p on an edge with an element on both sides. Normally p lies in one of those two. If not,
// swaps are tried from the side of the edge where p lies, and -1 comes back when they find no
// element.
int tri_MeshRefiner::InsertInteriorEdgeNode(int node1, int node2, const gsl_Point* p) {
    int e1 = -1;
    const int side1 = SideJoining(node1, node2, e1, "Mesh Error: topological incompatility detected in InsertInteriorEdgeNode()\n");
    const int e2 = m_Mesh->AdjElem(e1, side1);
    if (e2 < 0) {
        Warn("Mesh Error: elem2 < 0 in InsertInteriorEdgeNode()\n");
        UnexpectedMeshError(__LINE__);
    }
    // p need not be exactly on the edge, so the search tells which element really holds it.
    int elem = m_Mesh->EnclosingElementByFastAndExactMatch(p, e1);
    if (elem != e1 && elem != e2) {
        Warn("Mesh Warning: insert point on interior edge using complex algorithm\n");
        const int a = ElemNode(e1, side1), b = ElemNode(e1, (side1 + 1) % 3), apex = ElemNode(e1, (side1 + 2) % 3);
        if (m_Mesh->TestPointAgainstElementSide(a, b, apex, p) == C::INSIDE)
            elem = FindEnclosingElementByAdjSwaps(e1, side1, p);
        else
            elem = FindEnclosingElementByAdjSwaps(e2, m_Mesh->ElementSide(e2, e1), p);
        if (elem < 0) {
            Warn("Mesh Warning: cannot insert point on interior edge\n");
            return -1;
        }
    }
    return SplitElementInsertInteriorEdgeNode(node1, node2, elem, p);
}

// Inserts the node as fixed with size -1, which AssignSizesToInteriorNodes later replaces. A point
// exactly on the edge makes a flat element of the node, node1 and node2, so the swaps at the end
// are needed.
int tri_MeshRefiner::SplitElementInsertInteriorEdgeNode(int node1, int node2, int elem, const gsl_Point* p) {
    const int node = InsertPoint(p, elem, -1.0, true);
    if (node < 0) return node;
    SetNodeType(node, bgm_SEGMENT_NODE);
    // The two halves take the place of the old segment before the swaps begin, so a segment test
    // made during them finds the new sides.
    m_Mesh->DeleteSegment(node1, node2);
    m_Mesh->AddSegment(node1, node);
    m_Mesh->AddSegment(node2, node);
    MakeNodeOptimalByOppSwaps(node, tri_DELAUNAY);
    return node;
}

// --- moves

bool tri_MeshRefiner::MoveEdgeNode(int node, const gsl_Point* p) {
    std::vector<int>& fan = m_MoveFan;
    bool closed = false;
    Fan(node, fan, closed);
    for (int e : fan) {
        const int k = Pos(node, e);
        // p must be strictly inside the far side of all elements round the node, and on the side
        // is not enough. Nothing is written until all have passed, so a refusal needs no undo.
        if (m_Mesh->TestPointAgainstElementSide(ElemNode(e, (k + 1) % 3), ElemNode(e, (k + 2) % 3), node, p) != C::INSIDE)
            return false;
    }
    Node(node)->SetCoord(*p);
    return true;
}

bool tri_MeshRefiner::MoveInteriorNode(int node, const gsl_Point* p) {
    // Smoothing has just walked round the node for its neighbours: that fan serves here too.
    const bool walked = node == m_WalkedNode;
    std::vector<int>& fan = walked ? m_NeighbourFan : m_MoveFan;
    // A fan taken over from smoothing is treated as closed without a check, so m_WalkedNode must
    // name just a node with elements all round it.
    bool closed = walked;
    if (!walked) Fan(node, fan, closed);
    if (closed && m_Planar && p->Z() == 0.0 && NodeCoord(node).Z() == 0.0) {
        // A surrounded node in the plane z = 0: the move folds no element when every element
        // round the node keeps one strict turn at the new place. That is the test below on each
        // pair of neighbouring elements (their far nodes on either side of the side they share),
        // since round a closed fan the turns cannot all flip at once; it reads only the fan's
        // own elements, not their neighbours across the sides.
        int sign = 0;
        bool planeFan = true;
        for (int e : fan) {
            const int k = Pos(node, e);
            const gsl_Point &c = NodeCoord(ElemNode(e, (k + 1) % 3)), &d = NodeCoord(ElemNode(e, (k + 2) % 3));
            if (c.Z() != 0.0 || d.Z() != 0.0) {
                planeFan = false;
                break;
            }
            // Twice the signed area of (p, c, d): p = (0, 0), c = (1, 0) and d = (0, 1) give 1.
            // Either sign will do if all agree, while zero means a flat element. The node has not
            // moved yet, so returning false leaves it in place.
            const double turn = (c.X() - p->X()) * (d.Y() - p->Y()) - (c.Y() - p->Y()) * (d.X() - p->X());
            const int s = turn > 0.0 ? 1 : turn < 0.0 ? -1 : 0;
            if (s == 0 || (sign != 0 && s != sign)) return false;
            sign = s;
        }
        if (planeFan) {
            Node(node)->SetCoord(*p);
            return true;
        }
    }
    // The tests below read the node's position from the mesh, so it is moved first and the old
    // position kept for putting it back.
    const gsl_Point old = NodeCoord(node);
    Node(node)->SetCoord(*p);
    for (int e : fan) {
        const int k = Pos(node, e);
        const int nb = m_Mesh->AdjElem(e, k);
        if (nb < 0) continue;
        const int c = ElemNode(e, (k + 1) % 3), d = ElemNode(e, (k + 2) % 3);
        const int o = ElemNode(nb, (m_Mesh->ElementSide(nb, e) + 2) % 3);
        // After the move, d and o must lie on opposite sides of the side from node to c. It is
        // tested from both elements, and an apex on the line fails as well.
        if (m_Mesh->TestPointAgainstElementSide(node, c, d, o) != C::OUTSIDE ||
            m_Mesh->TestPointAgainstElementSide(c, node, o, d) != C::OUTSIDE) {
            Node(node)->SetCoord(old);
            return false;
        }
    }
    return true;
}
