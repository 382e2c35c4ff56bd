// Node deletion and the clean-up passes built on it.
#include <algorithm>
#include <cmath>

#include "app/pnt/pnt_DebugPrint.h"
#include "cax/impl/cax_Handles.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "tri/impl/tri_MeshRefiner.h"

using C = bgm_TriMesh::containment;

// --- common tests

bool tri_MeshRefiner::EdgeCollapsible(int elem, int side) const {
    // Merging the ends a and b is refused when they share a neighbour besides the apexes at their
    // side. With ends 1 and 2, apexes 3 and 4, and a node 9 joined to both, the sides 1-9 and 2-9
    // would fall together into one.
    const int a = ElemNode(elem, side), b = ElemNode(elem, (side + 1) % 3);
    const int other = m_Mesh->AdjElem(elem, side);
    // The apexes of the elements at the side are shared by both ends in any valid mesh.
    std::vector<int> allowed{a, b, ElemNode(elem, (side + 2) % 3)};
    if (other >= 0) allowed.push_back(ElemNode(other, (m_Mesh->ElementSide(other, elem) + 2) % 3));
    // The two elements at the side are left out because they vanish in the collapse. The list
    // holds repeats and the node itself, which is harmless: the lists are searched just for
    // membership, and both ends are in allowed.
    auto ring = [&](int n, std::vector<int>& nodes) {
        std::vector<int> fan;
        bool closed = false;
        Fan(n, fan, closed);
        for (int e : fan) {
            if (e == elem || e == other) continue;
            for (int k = 0; k < 3; ++k) nodes.push_back(ElemNode(e, k));
        }
    };
    std::vector<int> ra, rb;
    ring(a, ra);
    ring(b, rb);
    for (int n : ra) {
        if (std::find(allowed.begin(), allowed.end(), n) != allowed.end()) continue;
        if (std::find(rb.begin(), rb.end(), n) != rb.end()) return false;
    }
    return true;
}

bool tri_MeshRefiner::OnSingleCoedgeEdge(int node) const {
    // Without a face there is no geometry to ask, and true is the permissive answer: the callers
    // then accept a gap that KillMeshGap closes.
    if (!m_Face) return true;
    const btr_Node* n = Node(node);
    if (!n->IsNative() || n->ParentType() != btr_EDGE) return false;
    // A node's parent is the model's component it lies on (what the facets' owners hold), not a
    // kernel entity.
    const void* geom = static_cast<const btr_NativeNode*>(n)->ParentGeom();
    if (!geom) return false;
    const auto* coedge = dynamic_cast<const gml_CoedgeGI*>(static_cast<const gml_GeometricComponent*>(geom));
    return coedge && coedge->SingleCoedge();
}

// An element of the fan of `node` with the node replaced by `target` stays valid: target lies
// on the node's side of the side the element keeps.
namespace {
bool StaysValid(const bgm_TriMesh& mesh, const btr_Mesh& tri, int elem, int node, int target) {
    // The side from a to b, opposite the node, is the one the element keeps.
    const int k = tri.Element(elem)->GetIndex(node);
    const int a = tri.NodeId(elem, (k + 1) % 3), b = tri.NodeId(elem, (k + 2) % 3);
    return mesh.TestPointAgainstElementSide(a, b, node, target) == C::INSIDE;
}
}  // namespace

// --- interior nodes

bool tri_MeshRefiner::DeleteInteriorNode(int node) {
    // The swaps come first to bring the valency down to 3 or 4, the two cases that can be deleted
    // directly. On a false result the node is still there, but the elements around it may have
    // been swapped. A planar mesh treats that outcome as an error instead.
    KnowPinches();
    MakeInteriorNodeOptimalByAdjSwaps(node, tri_UNCONDITIONAL);
    const int valency = m_Mesh->Valency(node);
    if (valency < 3) UnexpectedMeshError(__LINE__);
    if (valency == 3) return DeleteThreeValentNode(node);
    if (valency == 4) return DeleteFourValentNode(node, true);
    Warn("Mesh Warning: valency of interior node cannot be reduced to 3 or 4.\n");
    if (m_Planar) UnexpectedMeshError(__LINE__);
    return false;
}

// Replaces the three elements around the node by one. With e0 = (5, 1, 2), e1 = (5, 3, 1) and e2 =
// (5, 2, 3) around node 5, p0, q0 and p1 are 1, 2 and 3, and the new element (1, 2, 3) keeps the
// direction of the old outer sides.
bool tri_MeshRefiner::DeleteThreeValentNode(int node) {
    KnowPinches();
    const int e0 = m_Mesh->ParentElem(node);
    if (e0 < 0) UnexpectedMeshError(__LINE__);
    const int e1 = m_Mesh->AdjElem(e0, Pos(node, e0));
    if (e1 < 0) UnexpectedMeshError(__LINE__);
    const int e2 = m_Mesh->AdjElem(e1, Pos(node, e1));
    // The walk has to close after exactly three elements; otherwise the single new element would
    // not cover the area of the fan.
    if (e2 < 0 || m_Mesh->AdjElem(e2, Pos(node, e2)) != e0) UnexpectedMeshError(__LINE__);
    const int k0 = Pos(node, e0), k1 = Pos(node, e1);
    const int p0 = ElemNode(e0, (k0 + 1) % 3), q0 = ElemNode(e0, (k0 + 2) % 3), p1 = ElemNode(e1, (k1 + 1) % 3);
    ReplaceElements({e0, e1, e2}, {{p0, q0, p1}});
    // The node goes after the elements that refer to it have been replaced, and the corners are
    // optimised once it no longer takes part.
    DropNode(node);
    for (int n : {p0, q0, p1}) MakeNodeDelaunayOptimalByAdjSwaps(n);
    return true;
}

bool tri_MeshRefiner::DeleteFourValentNode(int node, bool optimize) {
    KnowPinches();
    const int parent = m_Mesh->ParentElem(node);
    if (parent < 0) UnexpectedMeshError(__LINE__);
    int e[4], n[4];
    e[0] = parent;
    // Crossing the side that arrives at the node makes n[i + 1] the last corner of e[i] and the
    // first ring corner of e[i + 1], so the ring comes out in order.
    for (int i = 1; i < 4; ++i) {
        e[i] = m_Mesh->AdjElem(e[i - 1], (Pos(node, e[i - 1]) + 2) % 3);
        if (e[i] < 0) UnexpectedMeshError(__LINE__);
    }
    if (m_Mesh->AdjElem(e[0], Pos(node, e[0])) != e[3]) UnexpectedMeshError(__LINE__);
    for (int i = 0; i < 4; ++i) n[i] = ElemNode(e[i], (Pos(node, e[i]) + 1) % 3);
    // Tries to split the ring from each corner in turn. For i = 0 the new elements are (n0, n1,
    // n2) and (n0, n2, n3), and n0 must lie on the node's side of both n1-n2 and n2-n3, or one of
    // them would be turned over. The mesh is untouched until a corner passes all tests.
    for (int i = 0; i < 4; ++i) {
        const int a = n[(i + 1) % 4], b = n[(i + 2) % 4], c = n[(i + 3) % 4];
        if (!EdgeCollapsible(e[i], Pos(node, e[i]))) continue;
        if (m_Mesh->TestPointAgainstElementSide(a, b, node, n[i]) != C::INSIDE ||
            m_Mesh->TestPointAgainstElementSide(b, c, node, n[i]) != C::INSIDE)
            continue;
        // Element e[i] is (node, n[i], n[i+1]): the ring n[0..3] runs the elements' way.
        const int ni = n[i], n1 = a, n2 = b, n3 = c;
        const std::vector<std::array<int, 3>> tris{{ni, n1, n2}, {ni, n2, n3}};
        const std::vector<int> slots = ReplaceElements({e[0], e[1], e[2], e[3]}, tris);
        DropNode(node);
        if (optimize) {
            for (int m : {ni, n1, n2, n3}) MakeNodeDelaunayOptimalByAdjSwaps(m);
        } else {
            // Without optimize, just the diagonal between the two new elements is offered for a
            // Delaunay swap; the ring nodes get no pass of their own.
            Swap(slots[0], slots[1], -1, tri_DELAUNAY);
        }
        return true;
    }
    Warn("Mesh Warning: 4-valent interior node cannot be deleted\n");
    if (m_Planar) UnexpectedMeshError(__LINE__);
    return false;
}

// Moves the node onto target: the elements at the side joining them disappear, and the rest of the
// fan is rewritten with target in the node's place. The tests all precede ReplaceElements, so a
// false result leaves the mesh as it was and the caller can try another target.
bool tri_MeshRefiner::DeleteInteriorNodeCollapseTwoElements(int node, int target, bool optimize) {
    KnowPinches();
    int e = -1;
    const int side = SideJoining(node, target, e, nullptr);
    if (!EdgeCollapsible(e, side)) {
        Warn("Mesh Warning: an interior node is not deleted, to prevent invalid topology\n");
        return false;
    }
    const int other = m_Mesh->AdjElem(e, side);
    std::vector<int> fan;
    bool closed = false;
    Fan(node, fan, closed);
    std::vector<int> old{e};
    if (other >= 0) old.push_back(other);
    std::vector<std::array<int, 3>> tris;
    for (int f : fan) {
        if (f == e || f == other) continue;
        if (!StaysValid(*m_Mesh, *TriMesh(), f, node, target)) return false;
        // old and tris grow in step, so that after the rotation below entry i of tris stands for
        // the element in old[i]. A closed fan of 5 gives 5 old elements and 3 new ones.
        old.push_back(f);
        std::array<int, 3> t{ElemNode(f, 0), ElemNode(f, 1), ElemNode(f, 2)};
        t[static_cast<std::size_t>(Pos(node, f))] = target;
        tris.push_back(t);
    }
    // Reuse the slots of the kept elements: the two collapsed ones go last.
    std::rotate(old.begin(), old.begin() + (other >= 0 ? 2 : 1), old.end());
    ReplaceElements(old, tris);
    DropNode(node);
    if (optimize) MakeNodeDelaunayOptimalByAdjSwaps(target);
    return true;
}

bool tri_MeshRefiner::DeleteInteriorEdgeNode(int node, int prev, int next) {
    MakeInteriorNodeOptimalByAdjSwaps(node, tri_UNCONDITIONAL);
    const int valency = m_Mesh->Valency(node);
    if (valency < 3) UnexpectedMeshError(__LINE__);
    // The segments are exchanged before the node is deleted, so the swaps that end a deletion
    // already find prev-next in place of the two halves.
    m_Mesh->DeleteSegment(prev, node);
    m_Mesh->DeleteSegment(node, next);
    m_Mesh->AddSegment(prev, next);
    // With valency 3 the ring is a single triangle, in which prev and next share a side anyway.
    // Otherwise the node is collapsed onto prev or next, which makes that side.
    bool done = false;
    if (valency == 3)
        done = DeleteThreeValentNode(node);
    else
        done = DeleteInteriorNodeCollapseTwoElements(node, prev, true) ||
               DeleteInteriorNodeCollapseTwoElements(node, next, true);
    // Neither collapse changed the elements, so putting back the two halves restores the segments
    // to match them.
    if (!done) {
        m_Mesh->DeleteSegment(prev, next);
        m_Mesh->AddSegment(prev, node);
        m_Mesh->AddSegment(node, next);
        Warn("Mesh Warning: cannot delete an interior edge node\n");
        return false;
    }
    return true;
}

// --- boundary nodes

bool tri_MeshRefiner::DeleteExteriorEdgeNode(int node) {
    KnowPinches();
    if (m_Mesh->InsideNode(node)) return DeleteInteriorNode(node);
    // A pinched node leaves one fan at a time and is gone when the last one lets it go; each
    // pass takes a fan's elements off it, so the passes end. A fan left that surrounds the node
    // (facets folded over each other) keeps it: no boundary side leads out of it.
    for (int fans = 0; fans <= LastElement(); ++fans) {
        // A failure in a later pass returns false with the earlier fans already taken off the
        // node.
        if (!DeleteExteriorEdgeNodeFromFan(node)) return false;
        if (!Node(node)) return true;
        if (m_Mesh->FullySurroundedByElems(node)) {
            Warn("Mesh Warning: a pinched exterior edge node is surrounded in another fan\n");
            return false;
        }
    }
    UnexpectedMeshError(__LINE__);
}

// Picks the deletion by the valency left after the swaps. A node with two elements that cannot be
// merged into one still gets the more general collapse as a second chance.
bool tri_MeshRefiner::DeleteExteriorEdgeNodeFromFan(int node) {
    const int n = ReduceBoundaryNodeValency(node);
    if (n == 1) {
        DeleteSingleElementEdgeNode(node);
        return true;
    }
    bool done = false;
    if (n == 2) done = DeleteTwoValentEdgeNode(node);
    if (!done) done = DeleteHighValentEdgeNode(node);
    if (!done) Warn("Mesh Warning: an exterior edge node of valency >= 2 cannot be deleted\n");
    return done;
}

// Swaps sides away from the node until one element is left or a whole walk finds no side that can
// be swapped. Returns the valency reached; a valency of 0 is also reported as 1.
int tri_MeshRefiner::ReduceBoundaryNodeValency(int node) {
    bool forward = true;
    for (int swaps = 0; swaps < 100000; ++swaps) {
        const int valency = m_Mesh->Valency(node);
        if (valency <= 1) return 1;
        // The walk starts at the end opposite to its direction, so that it crosses the whole fan.
        int cur = GetBoundaryElement(node, !forward);
        bool swapped = false;
        for (int steps = 0; steps <= valency && !swapped; ++steps) {
            const int k = Pos(node, cur);
            const int side = forward ? k : (k + 2) % 3;
            const int nb = m_Mesh->AdjElem(cur, side);
            if (nb < 0) break;
            // A successful swap changes the fan, so the walk is given up and begins again from the
            // other end with a fresh valency.
            if (Swap(cur, nb, side, tri_UNCONDITIONAL)) {
                swapped = true;
                break;
            }
            cur = nb;
        }
        if (!swapped) return valency;
        forward = !forward;
    }
    UnexpectedMeshError(__LINE__);
}

void tri_MeshRefiner::DeleteSingleElementEdgeNode(int node) {
    KnowPinches();
    const int elem = m_Mesh->ParentElem(node);
    if (elem < 0) UnexpectedMeshError(__LINE__);
    const int k = Pos(node, elem);
    const int a = ElemNode(elem, (k + 1) % 3), b = ElemNode(elem, (k + 2) % 3);
    // The side a-b, opposite the node, is the only one looked at for a neighbour; the two sides at
    // the node are open because it has just this element.
    const int nb = m_Mesh->AdjElem(elem, (k + 1) % 3);
    if (nb < 0) {
        // No neighbour across any side: the element is the whole mesh, or it touches the rest
        // only at its other corners (two loops of the face meeting at a vertex). Those corners
        // stay, on another element that holds them.
        m_Mesh->DeleteElement(elem);
        DropNode(node);
        bool alone = true;
        // The deleted element has no neighbour to lead to another holder, so the elements are
        // searched one by one. A corner found nowhere else is deleted too.
        for (int n : {a, b}) {
            int holder = -1;
            for (int e = 0; e <= LastElement() && holder < 0; ++e)
                if (Element(e) && Element(e)->GetIndex(n) >= 0) holder = e;
            if (holder < 0) m_Mesh->DeleteNode(n);
            else SetParentElem(n, holder), alone = false;
        }
        if (alone) Warn("Mesh Warning: deleting the only element in the mesh\n");
        return;
    }
    // The link back has to be cut, and the parents of a and b moved to nb, while elem still
    // exists: ElementSide finds the side through that link, and no parent may be left naming a
    // deleted element.
    m_Mesh->SetAdjElem(nb, m_Mesh->ElementSide(nb, elem), bgm_NO_NEIGHBOUR);
    for (int n : {a, b})
        if (m_Mesh->ParentElem(n) == elem) SetParentElem(n, nb);
    m_Mesh->DeleteElement(elem);
    DropNode(node);
    MakeBoundaryNodeDelaunayOptimalByAdjSwaps(a);
    MakeBoundaryNodeDelaunayOptimalByAdjSwaps(b);
}

// Merges first = (node, f, h) and second = (node, o, f) into (o, f, h). The outer sides o-f and
// f-h keep their direction, and h-o becomes the new boundary side in place of the two sides at the
// node.
bool tri_MeshRefiner::DeleteTwoValentEdgeNode(int node) {
    KnowPinches();
    const int first = GetBoundaryElement(node, false);
    const int k1 = Pos(node, first);
    const int f = ElemNode(first, (k1 + 1) % 3), h = ElemNode(first, (k1 + 2) % 3);
    const int second = m_Mesh->AdjElem(first, k1);
    if (second < 0 || m_Mesh->AdjElem(first, (k1 + 2) % 3) >= 0) {
        Warn("Mesh Error: data corruption detected in DeleteTwoValentEdgeNode()\n");
        UnexpectedMeshError(__LINE__);
    }
    const int k2 = Pos(node, second);
    const int o = ElemNode(second, (k2 + 1) % 3);
    if (ElemNode(second, (k2 + 2) % 3) != f || m_Mesh->AdjElem(second, k2) >= 0) {
        Warn("Mesh Error: data corruption detected in DeleteTwoValentEdgeNode()\n");
        UnexpectedMeshError(__LINE__);
    }
    const int outer = m_Mesh->AdjElem(second, (k2 + 1) % 3);  // across o -> f
    // If outer also borders first, it does so across f-h, and the merged element would have the
    // same neighbour on two sides, which CheckMesh reports as a fault.
    if (outer >= 0 && AdjacentElems(first, outer)) {
        Warn("Mesh Warning: a 2-valent exterior edge node is not deleted, to prevent invalid topology\n");
        return false;
    }
    // The new element keeps its orientation only if o lies on the node's side of f-h and h on the
    // node's side of o-f.
    if (m_Mesh->TestPointAgainstElementSide(f, h, node, o) != C::INSIDE ||
        m_Mesh->TestPointAgainstElementSide(o, f, node, h) != C::INSIDE) {
        Warn("Mesh Warning: a 2-valent exterior edge node cannot be deleted\n");
        return false;
    }
    // Asked before the node is dropped, since the answer comes from the node itself.
    const bool single = OnSingleCoedgeEdge(node);
    const std::vector<int> slots = ReplaceElements({first, second}, {{o, f, h}});
    DropNode(node);
    // Side 2 of (o, f, h) is the new boundary side h-o. Another boundary side may already join
    // these two nodes, and closing that gap is accepted just for a node on a single-coedge edge.
    if (KillMeshGap(slots[0], 2) && !single) UnexpectedMeshError(__LINE__);
    MakeNodeDelaunayOptimalByAdjSwaps(h);
    MakeNodeDelaunayOptimalByAdjSwaps(o);
    return true;
}

// Collapses the node along one of its two boundary sides, onto e at the back end of the fan or,
// failing that, onto h at the front end. The end element at the chosen side vanishes and the
// others take target as their corner. Both directions are tested before anything is replaced, so
// false leaves the mesh unchanged.
bool tri_MeshRefiner::DeleteHighValentEdgeNode(int node) {
    KnowPinches();
    std::vector<int> fan;
    bool closed = false;
    Fan(node, fan, closed);
    if (closed || fan.size() < 2) UnexpectedMeshError(__LINE__);
    const int back = fan.front(), front = fan.back();
    const int e = ElemNode(back, (Pos(node, back) + 2) % 3);
    const int h = ElemNode(front, (Pos(node, front) + 1) % 3);
    const bool single = OnSingleCoedgeEdge(node);
    for (int dir = 0; dir < 2; ++dir) {
        const int target = dir == 0 ? e : h;
        const int endElem = dir == 0 ? back : front, otherEnd = dir == 0 ? front : back;
        // The open side of the back element arrives at the node, and that of the front element
        // leaves it.
        const int endSide = dir == 0 ? (Pos(node, back) + 2) % 3 : Pos(node, front);
        if (!EdgeCollapsible(endElem, endSide)) {
            Warn("Mesh Warning: a high-valent edge node is not deleted, to prevent invalid topology\n");
            continue;
        }
        bool valid = true;
        std::vector<int> old{endElem};
        std::vector<std::array<int, 3>> tris;
        for (int f : fan) {
            if (f == endElem) continue;
            if (!StaysValid(*m_Mesh, *TriMesh(), f, node, target)) {
                valid = false;
                break;
            }
            old.push_back(f);
            std::array<int, 3> t{ElemNode(f, 0), ElemNode(f, 1), ElemNode(f, 2)};
            t[static_cast<std::size_t>(Pos(node, f))] = target;
            tris.push_back(t);
        }
        if (!valid) continue;
        // Moves the vanishing element last, so the remaining entries of old line up with tris:
        // {end, f1, f2} becomes {f1, f2, end}.
        std::rotate(old.begin(), old.begin() + 1, old.end());
        const std::vector<int> slots = ReplaceElements(old, tris);
        DropNode(node);
        // The other end element now has its boundary side at the target.
        const int kept = slots[static_cast<std::size_t>(std::find(old.begin(), old.end(), otherEnd) - old.begin())];
        // Looks for the open side between target and the boundary node at the other end. It
        // replaces the node's two boundary sides and may now lie on an existing one.
        for (int k = 0; k < 3; ++k) {
            if (m_Mesh->AdjElem(kept, k) >= 0) continue;
            const int a = ElemNode(kept, k), b = ElemNode(kept, (k + 1) % 3);
            if ((a == target && (b == h || b == e)) || (b == target && (a == h || a == e))) {
                if (KillMeshGap(kept, k) && !single) UnexpectedMeshError(__LINE__);
                break;
            }
        }
        if (Node(e)) MakeNodeDelaunayOptimalByAdjSwaps(e);
        if (Node(h)) MakeNodeDelaunayOptimalByAdjSwaps(h);
        return true;
    }
    return false;
}

// Joins the open side c-d of elem to another open side running d-c, if there is one, and returns
// whether it did. The partner is sought at c, as the boundary side arriving there, and then at d,
// as the one leaving it.
bool tri_MeshRefiner::KillMeshGap(int elem, int side) {
    if (m_Mesh->AdjElem(elem, side) >= 0) UnexpectedMeshError(__LINE__);
    const int c = ElemNode(elem, side), d = ElemNode(elem, (side + 1) % 3);
    int other = -1, otherSide = -1;
    const int bc = GetBoundaryElement(c, false);
    const int kc = Pos(c, bc);
    if (bc != elem && ElemNode(bc, (kc + 2) % 3) == d) {
        other = bc;
        otherSide = (kc + 2) % 3;
    } else {
        const int fd = GetBoundaryElement(d, true);
        const int kd = Pos(d, fd);
        if (fd != elem && ElemNode(fd, (kd + 1) % 3) == c) {
            other = fd;
            otherSide = kd;
        }
    }
    if (other < 0) return false;
    if (m_Mesh->AdjElem(other, otherSide) >= 0 || AdjacentElems(elem, other)) {
        Warn("Mesh Error: data corruption detected in KillMeshGap()\n");
        UnexpectedMeshError(__LINE__);
    }
    // Both elements must name each other; a link set on one side alone would break the walks
    // around c and d.
    m_Mesh->SetAdjElem(elem, side, other);
    m_Mesh->SetAdjElem(other, otherSide, elem);
    // An end that is now surrounded has left the boundary. As a segment node it still fails
    // FreeInteriorFaceNode, so the clean-up passes do not remove it.
    for (int n : {c, d})
        if (m_Mesh->FullySurroundedByElems(n)) SetNodeType(n, bgm_SEGMENT_NODE);
    return true;
}

// --- clean-up passes

bool tri_MeshRefiner::FreeInteriorFaceNode(int node) const {
    // The parent test leaves out nodes that belong to no element, and the type test those on
    // segments.
    return Node(node) && m_Mesh->ParentElem(node) >= 0 && m_Mesh->NodeType(node) == bgm_INTERIOR_NODE &&
           !m_Mesh->FixedNode(node);
}

bool tri_MeshRefiner::ThinElementAtNode(int node, double minHeight) const {
    std::vector<int> fan;
    bool closed = false;
    Fan(node, fan, closed);
    for (int e : fan) {
        double h = 0.0;
        // An element for which no height can be computed does not count as thin.
        if (TriMesh()->ElementHeight(e, Pos(node, e), h) && h < minHeight) return true;
    }
    return false;
}

void tri_MeshRefiner::DeleteThinElements(double minHeight) {
    std::vector<int> list;
    for (int n = 0; n <= LastNode(); ++n)
        if (FreeInteriorFaceNode(n) && ThinElementAtNode(n, minHeight)) list.push_back(n);
    for (int level = 1; level <= 5 && !list.empty(); ++level) {
        if (m_Debug)
            pnt_debugPrint << "\nRemoving thin elements, level " << level << " ; " << list.size()
                           << " nodes to be deleted, ";
        // The stride falls from 5 to 1, so deletions are spread out at first and the last level
        // tries all that is left. With 12 nodes, level 1 tries entries 0, 5 and 10 and puts off
        // the other nine.
        const std::size_t stride = static_cast<std::size_t>(6 - level);
        std::vector<int> kept;
        int deleted = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i % 100 == 0) PollInterrupt(__LINE__);
            const int n = list[i];
            if (i % stride != 0) {
                kept.push_back(n);
                continue;
            }
            if (!Node(n)) continue;
            // From level 2 on, a node whose elements are no longer thin, thanks to deletions
            // nearby, drops off the list and stays in the mesh.
            if (level >= 2 && !ThinElementAtNode(n, minHeight)) continue;
            if (DeleteInteriorNode(n)) {
                ++deleted;
                continue;
            }
            Warn("Mesh Warning: an interior face node cannot ");
            Warn("be deleted\n");
            kept.push_back(n);
        }
        list.swap(kept);
        if (m_Debug) pnt_debugPrint << deleted << " of which have been deleted.\n";
    }
    if (!list.empty()) {
        Warn("Mesh Warning: cannot remove all interior face nodes ");
        Warn("associated with thin elements.\n");
    }
}

// Counts the neighbours nearer than 0.7 of the mean size wanted at both ends. If that mean is 10,
// a neighbour at 6.9 counts and one at 7.1 does not. A node without a closed ring gets 0 and is
// never seen as crowded.
int tri_MeshRefiner::CrowdingCount(int node) const {
    std::vector<int> around;
    bool closed = false;
    Neighbours(node, around, closed);
    if (!closed) return 0;
    int count = 0;
    for (int j : around)
        if (NodeCoord(node).GetDistance(NodeCoord(j)) < 0.7 * MeanSize(ElemSize(node), ElemSize(j))) ++count;
    return count;
}

void tri_MeshRefiner::DeleteExcessInteriorFaceNodes() {
    Warn("\nStart removing crowded interior face nodes......\n");
    std::vector<std::pair<int, int>> crowded;
    int top = 0;
    for (int n = 0; n <= LastNode(); ++n) {
        if (!FreeInteriorFaceNode(n)) continue;
        const int count = CrowdingCount(n);
        if (count <= 0) continue;
        crowded.emplace_back(n, count);
        top = std::max(top, count);
    }
    if (m_Debug) pnt_debugPrint << crowded.size() << " crowded interior face nodes to be deleted...\n";
    // The most crowded nodes go first, as removing them may relieve their neighbours. With top = 3
    // the threshold runs 3, 2, 1 and then stays at 1; from there each round must delete a node or
    // the loop ends.
    for (int level = 1, t = top; !crowded.empty(); ++level, t = std::max(1, t - 1)) {
        PollInterrupt(__LINE__);
        int deleted = 0;
        std::vector<std::pair<int, int>> kept;
        for (auto [n, stored] : crowded) {
            if (stored < t) {
                kept.emplace_back(n, stored);
                continue;
            }
            if (!Node(n)) continue;
            // The stored count may be out of date after deletions nearby. A node that is no longer
            // crowded is forgotten, and one now below the threshold waits with its new count.
            const int count = CrowdingCount(n);
            if (count == 0) continue;
            if (count < t) {
                kept.emplace_back(n, count);
                continue;
            }
            if (DeleteInteriorNode(n)) {
                ++deleted;
                continue;
            }
            Warn("Mesh Warning: a crowded interior node cannot be deleted\n");
            kept.emplace_back(n, count);
        }
        crowded.swap(kept);
        if (m_Debug)
            pnt_debugPrint << "Level " << level << ", min_value = " << t << " : " << deleted
                           << " crowded interior nodes deleted; " << crowded.size() << " more to be deleted.\n";
        if (t == 1 && deleted == 0) {
            if (!crowded.empty()) Warn("Mesh Warning: cannot remove all crowded interior nodes\n");
            break;
        }
    }

    Warn("\nStart removing flat angle interior face nodes......\n");
    std::vector<int> fan;
    // Deleting a node can leave new flat angles, so the list is rebuilt after each round, until it
    // is empty or a round deletes nothing.
    for (;;) {
        std::vector<int> flat;
        for (int n = 0; n <= LastNode(); ++n) {
            if (!FreeInteriorFaceNode(n)) continue;
            bool closed = false;
            Fan(n, fan, closed);
            for (int e : fan) {
                bool found = false;
                // All three corners are tested, so a node is listed even when the wide angle lies
                // at another corner of its element.
                for (int k = 0; k < 3 && !found; ++k) found = TriMesh()->ElementAngle(e, k) > 2.443;
                if (found) {
                    flat.push_back(n);
                    break;
                }
            }
        }
        if (m_Debug) pnt_debugPrint << flat.size() << " flat angle nodes to be deleted; ";
        if (flat.empty()) break;
        int deleted = 0;
        for (int n : flat) {
            // An earlier deletion in the same round may have removed this node or changed its
            // standing.
            if (!FreeInteriorFaceNode(n)) continue;
            if (DeleteInteriorNode(n))
                ++deleted;
            else
                Warn("Mesh Warning: a flat-angle interior node cannot be deleted\n");
        }
        if (m_Debug) pnt_debugPrint << deleted << " of which have been deleted.\n ";
        if (deleted == 0) {
            Warn("Mesh Warning: cannot remove all flat-angle interior nodes\n");
            break;
        }
    }
}

void tri_MeshRefiner::DeleteAllInteriorFaceNodes() {
    Warn("\nStart removing all interior face nodes......\n");
    // One pass in node order; a node that cannot be deleted stays and is not tried again.
    for (int n = 0; n <= LastNode(); ++n) {
        if (!FreeInteriorFaceNode(n)) continue;
        if (!DeleteInteriorNode(n)) Warn("Mesh Warning: an interior node cannot be deleted\n");
    }
}
