// The background triangle mesh: adjacency, orientation, walks, point location, sizes, errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "app/cmdC/cmdC_WIP.h"
#include "app/uti/uti_InterruptedException.h"
#include "bgm_test_meshes.h"
#include "cae/impl/CAE_Module.h"
#include "gml/debug_capture.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

using bgm_test::Mesh;

namespace {

// Scope guard for the debug level, which belongs to bgm_TriMesh as a whole and not to one mesh.
// Tests that look for mesh warnings in a DebugCapture hold one of these, so the level also drops
// when an ASSERT leaves the test early.
class DebugLevel {
public:
    explicit DebugLevel(int level) { bgm_TriMesh::SetDebug(level); }
    // Goes back to 0, not to the level found on entry, so an inner guard that ends would also
    // switch off an outer one.
    ~DebugLevel() { bgm_TriMesh::SetDebug(0); }
};

// Neighbours in side order: side k runs from node position k to the next one, and side 2 from
// position 2 back to 0. The value -1000 stands for a side without a neighbour.
std::vector<int> Adj(const bgm_TriMesh& m, int e) {
    return {m.ElemInfo(e)->AdjElem(0), m.ElemInfo(e)->AdjElem(1), m.ElemInfo(e)->AdjElem(2)};
}
// Node ids in stored order. The order carries the orientation, so the tests compare it exactly and
// not as a set.
std::vector<int> Nodes(const bgm_TriMesh& m, int e) {
    return {m.Mesh()->NodeId(e, 0), m.Mesh()->NodeId(e, 1), m.Mesh()->NodeId(e, 2)};
}

// Corners of the unit square as x, y, z triples: node 0 at (0, 0), 1 at (1, 0), 2 at (0, 1), 3 at
// (1, 1). The diagonal between 1 and 2 is the side its two triangles share.
const std::vector<double> kSquare = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};

}  // namespace

TEST(BgmTriMesh, InitializeBuildsAdjacencyAndParents) {
    auto m = Mesh(kSquare, {{0, 1, 2}, {2, 1, 3}});
    // Node records do not exist until Initialize has run, so a caller gets null here and not an
    // empty record.
    EXPECT_EQ(m->NodeInfo(0), nullptr);
    ASSERT_TRUE(m->Initialize());
    // Side 1 of element 0 runs 1 -> 2 and side 0 of element 1 runs 2 -> 1. Opposite directions
    // mean that the two agree in orientation, so they are linked without turning either round.
    EXPECT_EQ(Adj(*m, 0), (std::vector<int>{-1000, 1, -1000}));
    EXPECT_EQ(Adj(*m, 1), (std::vector<int>{0, -1000, -1000}));
    // Nodes 1 and 2 lie in both elements; node 1 reports the lower one, 0. Node 3 lies in element
    // 1 alone.
    EXPECT_EQ(m->ParentElem(0), 0);
    EXPECT_EQ(m->ParentElem(1), 0);
    EXPECT_EQ(m->ParentElem(3), 1);
    EXPECT_EQ(m->ElementSide(1, 0), 0);
    // A size of -1 means not set yet; TargetSideLength throws while the sizes are still in that
    // state.
    EXPECT_DOUBLE_EQ(m->NodeInfo(0)->ElementSize(), -1.0);
    EXPECT_TRUE(m->ElemInfo(0)->Active());
    // A second call changes nothing.
    m->SetAdjElem(0, 0, 7);
    EXPECT_TRUE(m->Initialize());
    // The value 7 names no element of this mesh. It survives only because the second call does not
    // rebuild the adjacency, so edits made through SetAdjElem are not lost.
    EXPECT_EQ(m->ElemInfo(0)->AdjElem(0), 7);
}

TEST(BgmTriMesh, InconsistentNeighboursAreTurnedRound) {
    DebugLevel level(1);
    {
        DebugCapture capture;
        // Both elements run the shared side as 1 -> 2, which is the conflict. Turning element 1
        // round swaps its last two nodes, (1, 2, 3) to (1, 3, 2), and the shared side moves from
        // position 0 to position 2.
        auto m = Mesh(kSquare, {{0, 1, 2}, {1, 2, 3}});
        ASSERT_TRUE(m->Initialize());
        EXPECT_NE(capture.Text().find("Mesh Warning: Adj facets do not have conforming senses\n"), std::string::npos);
        EXPECT_EQ(Nodes(*m, 0), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(Nodes(*m, 1), (std::vector<int>{1, 3, 2}));
        EXPECT_EQ(Adj(*m, 1), (std::vector<int>{-1000, -1000, 0}));  // 0 and 2 swapped
        EXPECT_EQ(Adj(*m, 0), (std::vector<int>{-1000, 1, -1000}));
        // Now consistent: the shared side runs 2 -> 1 in element 1.
        int e = -1, ia = -1;
        EXPECT_TRUE(m->ElementContainingTwoNodes(2, 1, e, ia));
        EXPECT_EQ(e, 1);
    }
    // Two of three disagree with the first: the first is the one reversed.
    DebugCapture capture;
    // Element 0 has the sides 1 -> 2 and 2 -> 0, and its neighbours run the same two sides in the
    // same directions. Reversing element 0 alone to (0, 2, 1) settles both conflicts, and its
    // sides then meet element 2, element 1 and the boundary in that order.
    auto m = Mesh({0, 0, 0, 1, 0, 0, 0.5, 1, 0, 1.5, 1, 0, -0.5, 1, 0}, {{0, 1, 2}, {1, 2, 3}, {2, 0, 4}});
    ASSERT_TRUE(m->Initialize());
    EXPECT_EQ(Nodes(*m, 0), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(Nodes(*m, 1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Nodes(*m, 2), (std::vector<int>{2, 0, 4}));
    EXPECT_EQ(Adj(*m, 0), (std::vector<int>{2, 1, -1000}));
}

TEST(BgmTriMesh, CollapsedAndNonManifoldElements) {
    DebugLevel level(1);
    {
        DebugCapture capture;
        // Element 1 names node 1 twice, so it has no area. Initialize reports failure and the
        // message carries the element number.
        auto m = Mesh(kSquare, {{0, 1, 2}, {1, 1, 3}});
        EXPECT_FALSE(m->Initialize());
        EXPECT_NE(capture.Text().find("Mesh Error: collapsed facet 1"), std::string::npos);
    }
    {
        auto m = Mesh(kSquare, {{0, 1, 2}, {0, 1, 7}});  // a node that does not exist
        EXPECT_FALSE(m->Initialize());
    }
    DebugCapture capture;
    // Three elements meet at the edge between nodes 0 and 1, at side 0 in each. No pair can be
    // preferred, so all three lose their link there. Unlike a collapsed element this is only a
    // warning, and Initialize still succeeds.
    auto m = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1}, {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}});
    ASSERT_TRUE(m->Initialize());
    EXPECT_EQ(m->ElemInfo(0)->AdjElem(0), -1000);
    EXPECT_EQ(m->ElemInfo(1)->AdjElem(0), -1000);
    EXPECT_EQ(m->ElemInfo(2)->AdjElem(0), -1000);
    EXPECT_NE(capture.Text().find("Warning: Non-manifold edge detected at element 0  side 0"), std::string::npos);
}

TEST(BgmTriMesh, WalksAroundANode) {
    auto hex = bgm_test::Hexagon();
    ASSERT_TRUE(hex->Initialize());
    int first = -1, last = -1;
    // Around the centre the walk closes on itself, so first and last are both the element it began
    // with, the parent of the node. On an open fan they are the two end elements instead.
    EXPECT_EQ(hex->Valency(0, first, last), 6);
    EXPECT_EQ(first, hex->ParentElem(0));
    EXPECT_EQ(last, hex->ParentElem(0));
    EXPECT_TRUE(hex->FullySurroundedByElems(0));
    EXPECT_NEAR(hex->AverageEdgeLengthAtNode(0), 1.0, 1e-12);
    // A boundary node: two elements, the fan open.
    EXPECT_EQ(hex->Valency(2, first, last), 2);
    EXPECT_EQ(first, 1);  // element (0, 2, 3): its side from 2 leads to the boundary
    EXPECT_EQ(last, 0);   // element (0, 1, 2): its side into 2 comes from the boundary
    EXPECT_FALSE(hex->FullySurroundedByElems(2));
    EXPECT_NEAR(hex->AverageEdgeLengthAtNode(2), 1.0, 1e-12);

    // An equilateral triangle of side 2: the height is the square root of 3, so each edge at node
    // 1 has length 2. With a single element in the fan, that element is both its first and its
    // last.
    auto single = Mesh({0, 0, 0, 2, 0, 0, 1, std::sqrt(3.0), 0}, {{0, 1, 2}});
    ASSERT_TRUE(single->Initialize());
    first = last = -1;
    EXPECT_EQ(single->Valency(1, first, last), 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_NEAR(single->AverageEdgeLengthAtNode(1), 2.0, 1e-12);

    // Elements holding two nodes.
    int e = -1, ia = -1, ib = -1;
    // The form with two positions ignores direction: it needs only one element holding both nodes.
    // The form with one position, used further down, needs a side that runs from the first node to
    // the second. Nodes 1 and 4 lie opposite each other on the rim and share no element.
    ASSERT_TRUE(hex->ElementContainingTwoNodes(3, 0, e, ia, ib));
    EXPECT_EQ(hex->Mesh()->NodeId(e, ia), 3);
    EXPECT_EQ(hex->Mesh()->NodeId(e, ib), 0);
    EXPECT_FALSE(hex->ElementContainingTwoNodes(1, 4, e, ia, ib));
    ASSERT_TRUE(hex->ElementContainingTwoNodes(0, 3, e, ia));
    EXPECT_EQ(e, 2);  // (0, 3, 4): 0 -> 3 at position 0
    EXPECT_EQ(ia, 0);
    ASSERT_TRUE(hex->ElementContainingTwoNodes(3, 0, e, ia));
    EXPECT_EQ(e, 1);  // (0, 2, 3): 3 -> 0 at position 2
    EXPECT_EQ(ia, 2);
    EXPECT_FALSE(hex->ElementContainingTwoNodes(2, 1, e, ia));  // only 1 -> 2 exists
    int e1, i1, e2, i2;
    // The side 1 -> 2 lies on the rim: element 0 has it at position 1, and no element runs it as 2
    // -> 1. The second element is therefore -1, yet the call succeeds, since one element is
    // enough.
    ASSERT_TRUE(hex->ElementsFromNodes(1, 2, e1, i1, e2, i2));
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(e2, -1);
    EXPECT_FALSE(hex->ElementsFromNodes(1, 4, e1, i1, e2, i2));
}

TEST(BgmTriMesh, PointAgainstElementSide) {
    // Initialize is not called: the side test works from node coordinates alone and needs no
    // adjacency. Node 3 belongs to no element and lies on the line through 0 and 1, for the
    // degenerate case.
    auto m = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0}, {{0, 1, 2}});
    struct Case {
        gsl_Point p;
        int a, b, c;
        bgm_TriMesh::containment expected;
        double s;
    };
    // The side from 0 to 1 lies on the x axis and node c gives the inner side, so the expected s
    // is simply the y of the point. The z of 5 in the first case has no effect. In the last case
    // the point is far from the line, but three collinear nodes define no inner side, so the
    // result is DEGENERATE with s = 0.
    const Case cases[] = {
        {{0.2, 0.3, 5}, 0, 1, 2, bgm_TriMesh::INSIDE, 0.3},
        {{0.2, -0.3, 0}, 0, 1, 2, bgm_TriMesh::OUTSIDE, -0.3},
        {{0.5, 0, 0}, 0, 1, 2, bgm_TriMesh::ON_SIDE, 0.0},
        {{0.5, 7, 0}, 0, 1, 3, bgm_TriMesh::DEGENERATE, 0.0},  // collinear nodes
    };
    for (const Case& c : cases) {
        // The start value 99 shows that s is written for each outcome, DEGENERATE included.
        double s = 99;
        EXPECT_EQ(m->TestPointAgainstElementSide(c.a, c.b, c.c, &c.p, s), c.expected);
        EXPECT_NEAR(s, c.s, 1e-12);
        EXPECT_EQ(m->TestPointAgainstElementSide(c.a, c.b, c.c, &c.p), c.expected);
    }
    EXPECT_EQ(m->TestPointAgainstElementSide(0, 1, 2, 2), bgm_TriMesh::INSIDE);
}

TEST(BgmTriMesh, EnclosingElementByWalking) {
    // Cell i of the strip spans x from i to i + 1 and holds elements 2i, below the diagonal, and
    // 2i + 1, above it. For (3.8, 0.1) the local coordinates add up to 0.9, less than 1, so the
    // element is 6; for (1.2, 0.5) they add up to 0.7, giving element 2. The height of 3 is
    // ignored.
    auto strip = bgm_test::Strip(4);
    const gsl_Point inside(3.8, 0.1, 0), beyond(2.5, -1, 0), onShared(0.5, 0.5, 0), above(1.2, 0.5, 3);
    EXPECT_EQ(strip->EnclosingElementByFastAndExactMatch(&inside, 0), 6);
    EXPECT_EQ(strip->EnclosingElementByFastAndExactMatch(&above, 7), 2);
    EXPECT_EQ(strip->EnclosingElementByFastAndExactMatch(&beyond, 0), -1);
    // On the side shared by elements 0 and 1: the element reached first.
    EXPECT_EQ(strip->EnclosingElementByFastAndExactMatch(&onShared, 0), 0);
    EXPECT_EQ(strip->EnclosingElementByFastAndExactMatch(&onShared, 1), 1);
    // Coming from the right, the walk enters element 1 before element 0. The point counts as
    // inside there, since a point on a side belongs to both neighbours.
    EXPECT_EQ(strip->EnclosingElementByFastAndExactMatch(&onShared, 3), 1);
}

TEST(BgmTriMesh, EnclosingElementGivesUpOnCorruptMeshes) {
    DebugLevel level(1);
    // Element 0 at the origin; elements 1..3 far away, each leading on to the next in a ring that
    // never reaches the point.
    std::vector<double> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<bgm_test::Tri> tris = {{0, 1, 2}};
    for (int i = 0; i < 3; ++i) {
        const int n = static_cast<int>(xyz.size() / 3);
        xyz.insert(xyz.end(), {10.0 + i, 0, 0, 11.0 + i, 0, 0, 10.0 + i, 1, 0});
        // Each triangle has its own three nodes, so Initialize finds no shared side and the links
        // below are the only ones.
        tris.push_back({n, n + 1, n + 2});
    }
    auto ring = Mesh(xyz, tris);
    ASSERT_TRUE(ring->Initialize());
    ring->SetAdjElem(0, 1, 1);  // side (1, 0) -> (0, 1) of element 0 leads away
    // The point lies beyond side 2 of each of them only; element 1 is entered from 0 and from 3.
    for (int e = 1; e <= 3; ++e) {
        ring->SetAdjElem(e, 0, e == 1 ? 0 : e - 1);
        ring->SetAdjElem(e, 2, e == 3 ? 1 : e + 1);
    }
    // Side 0 of element 1 already leads back to 0, so side 1 takes the way back to 3. With that,
    // each link of the ring has its reverse. The walk runs 0, 1, 2, 3, 1 and so on without
    // returning to its start, so a check for the start element alone would not stop it.
    ring->SetAdjElem(1, 1, 3);
    const gsl_Point p(5, 5, 0);
    DebugCapture capture;
    EXPECT_EQ(ring->EnclosingElementByFastAndExactMatch(&p, 0), -1);
    EXPECT_NE(capture.Text().find("large-scale cycling detected"), std::string::npos);

    // Back to the start element: cycling, -1.
    auto pair = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 10, 0, 0, 11, 0, 0, 10, 1, 0}, {{0, 1, 2}, {3, 4, 5}});
    ASSERT_TRUE(pair->Initialize());
    // The point lies below side 0 of element 0, so the walk steps to element 1. All sides there
    // lead back to 0, which is the start.
    pair->SetAdjElem(0, 0, 1);
    for (int k = 0; k < 3; ++k) pair->SetAdjElem(1, k, 0);
    const gsl_Point below(0.5, -5, 0);
    EXPECT_EQ(pair->EnclosingElementByFastAndExactMatch(&below, 0), -1);
    EXPECT_NE(capture.Text().find("Mesh Warning: cycling detected while locating enclosing element"),
              std::string::npos);
}

TEST(BgmTriMesh, SizesAtPoints) {
    auto strip = bgm_test::Strip(3);
    for (int n = 0; n < 8; ++n) strip->NodeInfo(n)->SetElementSize(1.0 + n);
    float size = 0;
    for (int n = 0; n < 8; ++n) {
        // A node can lie in up to three elements here, but whichever is found, interpolation at
        // the node must give the size of that node.
        ASSERT_TRUE(strip->TargetSizeAtCoord(strip->Mesh()->Node(n)->Coord(), size));
        EXPECT_NEAR(size, 1.0 + n, 1e-5) << n;
    }
    // The centroid of element 3 (3, 4, 5): the mean of the three sizes.
    const gsl_Point centroid((1 + 2 + 2) / 3.0, (1 + 0 + 1) / 3.0, 0);
    ASSERT_TRUE(strip->TargetSizeAtCoord(centroid, size));
    EXPECT_NEAR(size, (4.0 + 5.0 + 6.0) / 3.0, 1e-5);
    // Actual sizes: the mean edge lengths at the nodes (unit strip: between 1 and sqrt 2).
    ASSERT_TRUE(strip->ActualSizeAtCoord(strip->Mesh()->Node(0)->Coord(), size));
    EXPECT_NEAR(size, 1.0, 1e-6);  // node 0: edges 1 and 1
    // The middle of the diagonal between nodes 3 and 4. Both have unit edges and one diagonal of
    // length sqrt 2, so their means, and the value between them, lie strictly between 1 and sqrt
    // 2.
    const gsl_Point mid(1.5, 0.5, 0);
    ASSERT_TRUE(strip->ActualSizeAtCoord(mid, size));
    EXPECT_GT(size, 1.0f);
    EXPECT_LT(size, 1.42f);
}

TEST(BgmTriMesh, NearestElementSearchesTheRemainingElements) {
    DebugLevel level(1);
    // Two separate squares: the walk from element 0 stays in the first, the point lies in the
    // second.
    auto m = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 10, 0, 0, 11, 0, 0, 10, 1, 0, 11, 1, 0},
                  {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {6, 5, 7}}, false);
    ASSERT_TRUE(m->Initialize());
    for (int n = 0; n < 8; ++n) m->NodeInfo(n)->SetElementSize(n < 4 ? 1.0 : 3.0);
    DebugCapture capture;
    bool inside = false;
    double dist = -1;
    const gsl_Point p(10.8, 0.9, 0.5);
    // In the second square the local coordinates are 0.8 and 0.9. Their sum exceeds 1, so the
    // point is above the diagonal, in element 3 and not 2.
    EXPECT_EQ(m->NearestElementByExhaustiveSearch(&p, 0, inside, dist), 3);
    EXPECT_TRUE(inside);
    EXPECT_NEAR(dist, 0.5, 1e-12);  // not planar: the height above the element
    EXPECT_NE(capture.Text().find("Mesh Warning: continue exhaustive search to find nearest element\n"),
              std::string::npos);
    float size = 0;
    ASSERT_TRUE(m->TargetSizeAtCoord(p, size));
    // The nodes of the second square all have size 3 and those of the first size 1, so 3 shows
    // that the size came from the right square.
    EXPECT_NEAR(size, 3.0, 1e-6);
    // Beyond every element: the nearest one, outside, with its distance.
    const gsl_Point far(13, 0.5, 0);
    // The nearest part is the side of element 3 at x = 11, and 13 - 11 gives the distance 2.
    EXPECT_EQ(m->NearestElementByExhaustiveSearch(&far, 0, inside, dist), 3);
    EXPECT_FALSE(inside);
    EXPECT_NEAR(dist, 2.0, 1e-12);
}

TEST(BgmTriMesh, MeshErrorsThrowWithAnEmptyReason) {
    auto strip = bgm_test::Strip(2);
    const gsl_Point p(0.5, 0.5, 0);
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"NodeIndexInElem", [&] { strip->NodeIndexInElem(5, 0); }},
        {"ElementSide", [&] { strip->ElementSide(0, 3); }},
        {"AdjElem", [&] { strip->AdjElem(0, 3); }},
        {"TargetSideLength", [&] { strip->TargetSideLength(0, 0); }},  // sizes still -1
        {"start", [&] { strip->EnclosingElementByFastAndExactMatch(&p, -1); }},
        {"nearest start", [&] {
             bool in;
             double d;
             strip->NearestElementByExhaustiveSearch(&p, -2, in, d);
         }},
        {"same nodes", [&] {
             int e, ia, ib;
             strip->ElementContainingTwoNodes(1, 1, e, ia, ib);
         }},
    };
    DebugLevel level(1);
    for (const auto& [name, call] : cases) {
        // A fresh capture for each case, so that a message left by an earlier call cannot satisfy
        // the check.
        DebugCapture capture;
        try {
            call();
            ADD_FAILURE() << name;
        } catch (const mut_MesException& e) {
            EXPECT_TRUE(e.Reason().IsEmpty()) << name;
            EXPECT_FALSE(e.MidpointLocationFailed());
            EXPECT_NE(std::string(e.File().c_str()).find("bgm/impl/bgm_TriMesh"), std::string::npos) << name;
        }
        EXPECT_NE(capture.Text().find("\nUnexpected Mesh Error.\n"), std::string::npos) << name;
    }
    strip->NodeInfo(0)->SetElementSize(2);
    strip->NodeInfo(2)->SetElementSize(4);
    // Side 0 of element 0 joins nodes 0 and 2, so the result is the mean (2 + 4) / 2 = 3. The same
    // call threw while the sizes were unset.
    EXPECT_DOUBLE_EQ(strip->TargetSideLength(0, 0), 3.0);
}

TEST(BgmTriMesh, SearchesPollTheUserInterrupt) {
    auto strip = bgm_test::Strip(200);
    // A sink that reports an interrupt whenever it is asked, so the first poll ends a search.
    struct Stop : cmdC_WIPSink {
        void Post(const cmdC_WIPEvent&) override {}
        bool Interrupted() override { return true; }
    } stop;
    const gsl_Point far(199.5, 0.2, 0), near(0.2, 0.2, 0);
    cmdC_WIP::Get().SetSink(&stop);
    EXPECT_EQ(strip->EnclosingElementByFastAndExactMatch(&near, 0), 0);  // under 100 steps
    try {
        // The point lies in element 398, at the far end of the strip, so the walk from 0 is long
        // enough to reach a poll.
        strip->EnclosingElementByFastAndExactMatch(&far, 0);
        ADD_FAILURE();
    } catch (const uti_InterruptedException& e) {
        EXPECT_EQ(e.Kind(), 2);
    }
    // The sink is a local object, so it is detached before it goes out of scope. The same search
    // then runs to its end.
    cmdC_WIP::Get().SetSink(nullptr);
    EXPECT_EQ(strip->EnclosingElementByFastAndExactMatch(&far, 0), 398);
}

TEST(BgmTriMesh, EditingAndSegments) {
    auto m = bgm_test::Strip(1);
    EXPECT_EQ(m->AddNode(new btr_Node(5, 5, 0)), 4);
    ASSERT_NE(m->NodeInfo(4), nullptr);
    EXPECT_EQ(m->AddElement(new btr_Element(1, 3, 4)), 2);
    ASSERT_NE(m->ElemInfo(2), nullptr);
    // A newly added element has -1 for its neighbours, which differs from the -1000 of a boundary
    // side: AddElement does not work out adjacency.
    EXPECT_EQ(m->ElemInfo(2)->AdjElem(0), -1);
    // A segment has no direction. Adding it again the other way round leaves a single link, and it
    // can be asked for and deleted in either order.
    m->AddSegment(3, 1);
    m->AddSegment(1, 3);
    EXPECT_EQ(m->NodeInfo(1)->NumLinkedNodes(), 1);
    EXPECT_EQ(m->NodeInfo(1)->LinkedNode(0), 3);
    EXPECT_TRUE(m->Segment(3, 1));
    m->DeleteSegment(3, 1);
    EXPECT_FALSE(m->Segment(1, 3));
    EXPECT_TRUE(m->DeleteElement(2));
    EXPECT_FALSE(m->DeleteElement(2));
    EXPECT_EQ(m->Mesh()->NumElements(), 2);
    // Deleting leaves an empty slot: two elements remain but the array keeps its length of 3, so
    // loops over the array must expect gaps.
    EXPECT_EQ(m->Mesh()->ElementArrayLength(), 3);
    EXPECT_TRUE(m->DeleteNode(4));
    EXPECT_EQ(m->NodeInfo(4), nullptr);
    // Queries and edits on deleted numbers answer with false or -1 and do not throw.
    EXPECT_FALSE(m->SetAdjElem(2, 0, 1));
    EXPECT_EQ(m->ParentElem(4), -1);
    EXPECT_FALSE(m->FixedNode(4));
    m->NodeInfo(1)->SetNodeType(bgm_SEGMENT_NODE);
    EXPECT_TRUE(m->InsideNode(1));
    EXPECT_FALSE(m->InteriorFaceOrVertexNode(1));  // a plain node is on no vertex
    m->NodeInfo(0)->SetNodeType(bgm_BOUNDARY_NODE);
    EXPECT_FALSE(m->InsideNode(0));
}

TEST(BgmTriMesh, Dump) {
    auto m = bgm_test::Strip(1);
    m->NodeInfo(0)->SetFixed(true);
    m->AddSegment(0, 3);
    m->ElemInfo(1)->SetActive(false);
    DebugCapture capture;
    m->Debug();
    const std::string text = capture.Text();
    for (const char* line : {"Start of Mesh Data", "\nStart of Mesh Info Data\n\n",
                             "Node 0\tSize -1\tAdj elem 0\tLinked nodes   3\tFixed\n",
                             "Node 1\tSize -1\tAdj elem 0\tLinked nodes \tFree \n",
                             "Element 0\tNeighbours\t-1000\t1\t-1000\tActive\n",
                             "Element 1\tNeighbours\t0\t-1000\t-1000\tNot active\n", "\nEnd of Mesh Info Data\n\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("(Was mesh initialized?)"), std::string::npos);
    DebugCapture raw;
    // This mesh is dumped without Initialize, so its node records are missing and the dump reports
    // the mismatch.
    bgm_test::Mesh(kSquare, {{0, 1, 2}})->Debug();
    EXPECT_NE(raw.Text().find("\n Error: Facet nodes do not match node info! (Was mesh initialized?)\n"),
              std::string::npos);
}

TEST(BgmModule, CountersOnly) {
    int counter = 0;
    bgm_initialize(counter);
    bgm_initialize(counter);
    // The counter goes no higher than 1 and no lower than 0: repeated calls are not counted, so
    // one bgm_finalize undoes several bgm_initialize calls.
    EXPECT_EQ(counter, 1);
    bgm_finalize(counter);
    bgm_finalize(counter);
    EXPECT_EQ(counter, 0);
}

TEST(BgmTriMesh, TwoVertexNodesAreSearchedExhaustively) {
    // Elements (0, 1, 2), (3, 2, 4), (0, 2, 3) with every shared side cut: the fans of nodes 0
    // and 3 miss element 2, which only the exhaustive search finds, and only for vertex nodes.
    for (bool vertices : {true, false}) {
        auto* mesh = new btr_Mesh();
        const double xyz[5][2] = {{0, 0}, {1, -1}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 5; ++i) {
            const gsl_Point p(xyz[i][0], xyz[i][1], 0);
            const bool vertex = vertices && (i == 0 || i == 3);
            mesh->AddNode(vertex ? new btr_NativeNode(p, btr_VERTEX, nullptr, -1e8, nullptr) : new btr_Node(p));
        }
        mesh->AddElement(new btr_Element(0, 1, 2));
        mesh->AddElement(new btr_Element(3, 2, 4));
        mesh->AddElement(new btr_Element(0, 2, 3));
        bgm_TriMesh m(mesh, true);
        ASSERT_TRUE(m.Initialize());
        // The cuts come after Initialize, which builds the adjacency. Both directions of the two
        // shared sides are cleared: between elements 1 and 2, then between 0 and 2.
        for (auto [e, side] : {std::pair{1, 0}, {2, 1}, {0, 2}, {2, 0}}) m.SetAdjElem(e, side, -1000);
        DebugLevel level(1);
        DebugCapture capture;
        int e = -1, ia = -1, ib = -1;
        // Without vertex nodes the answer is false although element 2 does hold both nodes: on a
        // mesh with broken links a false result does not prove that there is no such element.
        EXPECT_EQ(m.ElementContainingTwoNodes(0, 3, e, ia, ib), vertices);
        if (vertices) {
            EXPECT_EQ(e, 2);
            EXPECT_EQ(ia, 0);
            EXPECT_EQ(ib, 2);
            EXPECT_NE(capture.Text().find("Exhaustive search in ElementContainingTwoNodes\n"), std::string::npos);
        }
    }
}

}  // namespace CAE_TEST_FILE
