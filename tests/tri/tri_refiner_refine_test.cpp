// Refinement, insertion, node moves, smoothing, sizes and packing; node deletion and clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/omi/omi_BlkBitVect.h"
#include "app/typ/typ_DebugFlags.h"
#include "fixtures/tri_square.h"
#include "gml/debug_capture.h"
#include "tri_refiner_meshes.h"

namespace CAE_TEST_FILE {

using tri_test::Build;
using tri_test::DebugLevel;
using tri_test::Refined;

namespace {

const std::vector<double> kSquare{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

void AllSizes(Refined& r, double size) {
    for (int n = 0; n <= r->LastNode(); ++n)
        if (r->Node(n)) r->SetElemSize(n, size);
}

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

}  // namespace

TEST(TriRefinerRefine, NothingToDoOnAMeshAlreadyAtSize) {
    DebugLevel level(15);
    auto r = tri_test::Grid(4, 4, 1.0);
    AllSizes(r, 1.0);
    DebugCapture capture;
    EXPECT_TRUE(r->RefineMesh(100));
    EXPECT_EQ(r->NumNodes(), 25);
    EXPECT_TRUE(Contains(capture.Text(), "Number of active elems : 0"));
    EXPECT_FALSE(Contains(capture.Text(), "Refinement iter"));
}

TEST(TriRefinerRefine, CandidateTests) {
    auto r = tri_test::Grid(2, 2, 1.0);
    AllSizes(r, 1.0);
    // Element 0 is (0, 1, 4) with the boundary side 0 -> 1.
    auto at = [](double degrees, double from) {
        return gsl_Point(from, from * std::tan(degrees * M_PI / 180.0), 0);
    };
    const gsl_Point low = at(19, 0.3), high = at(35, 0.5);
    EXPECT_TRUE(r->TooCloseToBoundarySide(&low, 0));
    EXPECT_FALSE(r->TooCloseToBoundarySide(&high, 0));
    const gsl_Point near(1, 0.4, 0), far(1, 0.2, 0);  // 0.6 and 0.8 from node 4 at (1, 1)
    EXPECT_TRUE(r->TooCloseToNearbyNodes(&near, 0, 1.0, 0, 1));
    EXPECT_FALSE(r->TooCloseToNearbyNodes(&far, 0, 1.0, 0, 1));
    // A larger size at node 4 widens the reach to at most 1.25 times the candidate's (0.875);
    // a node whose size is unset is near no candidate.
    r->SetElemSize(4, 10.0);
    const gsl_Point beyond(1, 0.1, 0);  // 0.9 from node 4
    EXPECT_TRUE(r->TooCloseToNearbyNodes(&far, 0, 1.0, 0, 1));
    EXPECT_FALSE(r->TooCloseToNearbyNodes(&beyond, 0, 1.0, 0, 1));
    r->SetElemSize(4, -1.0);
    EXPECT_FALSE(r->TooCloseToNearbyNodes(&near, 0, 1.0, 0, 1));
    r->SetElemSize(4, 1.0);
    const int nodes = r->NumNodes();
    EXPECT_FALSE(r->TryInsertPoint(&low, 0, 0, 1));
    EXPECT_FALSE(r->TryInsertPoint(&near, 0, 0, 1));
    EXPECT_EQ(r->NumNodes(), nodes);
}

// Inside the element the size is the area-weighted mean of its nodes' sizes; a point beyond it
// (where a walk on a curved mesh may leave a candidate) still gets a size within theirs.
TEST(TriRefinerRefine, InterpolatedSizeStaysWithinTheNodeSizes) {
    auto r = Build({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
    r->SetElemSize(0, 1.0);
    r->SetElemSize(1, 2.0);
    r->SetElemSize(2, 3.0);
    const gsl_Point inside(0.25, 0.25, 0), corner(1, 0, 0);
    EXPECT_NEAR(r->InterpolatedElemSize(&inside, 0), 1.75, 1e-12);
    EXPECT_NEAR(r->InterpolatedElemSize(&corner, 0), 2.0, 1e-12);
    for (const gsl_Point& beyond : {gsl_Point(2, 2, 0), gsl_Point(-1, 0.5, 0), gsl_Point(0.5, -3, 0)}) {
        const double size = r->InterpolatedElemSize(&beyond, 0);
        EXPECT_GE(size, 1.0);
        EXPECT_LE(size, 3.0);
    }
}

TEST(TriRefinerRefine, CandidateOnASideOfItsElementIsRefused) {
    // Element 10 is (6, 7, 12) = (1, 1), (2, 1), (2, 2), away from the boundary.
    auto r = tri_test::Grid(4, 4, 1.0);
    AllSizes(r, 0.3);
    const gsl_Point onSide(2, 1.5, 0), inside(1.99, 1.5, 0);
    EXPECT_FALSE(r->TryInsertPoint(&onSide, 10, 6, 7));
    EXPECT_EQ(r->NumNodes(), 25);
    EXPECT_TRUE(r->TryInsertPoint(&inside, 10, 6, 7));
    EXPECT_EQ(r->NumNodes(), 26);
    EXPECT_TRUE(r->CheckMesh());
}

TEST(TriRefinerRefine, FarFromTheElementPlaneIsRefused) {
    DebugLevel level(1);
    auto r = Build(kSquare, {{0, 1, 2}, {0, 2, 3}}, false);
    AllSizes(r, 0.2);
    const gsl_Point above(0.6, 0.4, 0.5), close(0.6, 0.4, 0.05);
    DebugCapture capture;
    EXPECT_FALSE(r->TryInsertPoint(&above, 0, 0, 1));
    EXPECT_TRUE(Contains(capture.Text(), "Mesh Warning: projection distance too large\n"));
    EXPECT_EQ(r->NumNodes(), 4);
    EXPECT_TRUE(r->TryInsertPoint(&close, 0, 0, 1));
    EXPECT_EQ(r->NumNodes(), 5);
}

namespace {

// The unit square of two triangles with boundary nodes every `h` and every size h.
Refined SeededSquare(double h) {
    Refined r{tri_fixtures::UnitSquare(), std::make_unique<tri_MeshRefiner>()};
    if (!r->Initialize(r.mesh.get(), true, nullptr) || !tri_fixtures::SeedBoundary(*r.refiner, h)) r.refiner.reset();
    return r;
}

}  // namespace

TEST(TriRefinerRefine, UnitSquareEndToEnd) {
    auto r = SeededSquare(0.05);
    ASSERT_TRUE(r.refiner);
    ASSERT_EQ(r->NumNodes(), 80);
    ASSERT_TRUE(r->CheckMesh());
    EXPECT_TRUE(r->RefineMesh(100));
    r->SmoothAllInteriorNodes();
    EXPECT_TRUE(r->CheckMesh());
    const double ideal = 1.0 / (std::sqrt(3.0) / 4.0 * 0.05 * 0.05);
    EXPECT_NEAR(r->NumElements(), ideal, 0.25 * ideal);
    EXPECT_GT(tri_fixtures::SmallestAngle(*r.refiner), 20.0);
    std::vector<int> nodeMap(static_cast<std::size_t>(r->LastNode() + 1)), elemMap(static_cast<std::size_t>(r->LastElement() + 1));
    r->ComputeMappingsForMeshPacking(nodeMap.data(), elemMap.data());
    std::vector<int> n = nodeMap, e = elemMap;
    std::sort(n.begin(), n.end());
    std::sort(e.begin(), e.end());
    for (int i = 0; i < r->NumNodes(); ++i) EXPECT_EQ(n[static_cast<std::size_t>(i)], i);
    for (int i = 0; i < r->NumElements(); ++i) EXPECT_EQ(e[static_cast<std::size_t>(i)], i);
}

TEST(TriRefinerInsert, InsertionAndMoves) {
    DebugLevel level(1);
    {
        // p below the boundary side 0 -> 1 but inside the wedge of the apex 2: split.
        auto r = Build(kSquare, {{0, 1, 2}, {0, 2, 3}});
        const gsl_Point p(0.5, -0.1, 0);
        const int node = r->InsertExteriorEdgeNode(0, 1, &p);
        EXPECT_EQ(node, 4);
        EXPECT_EQ(r->NumElements(), 3);
        EXPECT_EQ(r->BackgroundMesh()->NodeType(node), bgm_BOUNDARY_NODE);
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        auto r = Build(kSquare, {{0, 1, 2}, {0, 2, 3}});
        const gsl_Point p(1.5, -0.1, 0);
        DebugCapture capture;
        EXPECT_EQ(r->InsertExteriorEdgeNode(0, 1, &p), -1);
        EXPECT_TRUE(Contains(capture.Text(), "Mesh Warning: cannot insert point on convex exterior edge\n"));
        EXPECT_EQ(r->NumNodes(), 4);
    }
    {
        auto r = Build(kSquare, {{0, 1, 2}, {0, 2, 3}});
        r->AddSegment(0, 2);
        const gsl_Point p(0.5, 0.5, 0);
        const int node = r->InsertInteriorEdgeNode(0, 2, &p);
        ASSERT_EQ(node, 4);
        bgm_TriMesh* m = r->BackgroundMesh();
        EXPECT_TRUE(m->Segment(0, node));
        EXPECT_TRUE(m->Segment(node, 2));
        EXPECT_FALSE(m->Segment(0, 2));
        EXPECT_EQ(m->NodeType(node), bgm_SEGMENT_NODE);
        EXPECT_TRUE(m->FixedNode(node));
        EXPECT_DOUBLE_EQ(r->ElemSize(node), -1.0);
        EXPECT_EQ(m->Valency(node), 4);
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        auto r = tri_test::Hexagon();
        const gsl_Point beyond(1.5, 0.2, 0), inside(0.2, 0.1, 0);
        EXPECT_FALSE(r->MoveInteriorNode(0, &beyond));
        EXPECT_EQ(r->NodeCoord(0).X(), 0.0);
        EXPECT_EQ(r->NodeCoord(0).Y(), 0.0);
        EXPECT_TRUE(r->MoveInteriorNode(0, &inside));
        EXPECT_EQ(r->NodeCoord(0).X(), 0.2);
        // Node 1 at (1, 0): across the centre's sides folds its elements.
        const gsl_Point folded(-0.5, 0, 0), outward(1.2, 0, 0);
        EXPECT_FALSE(r->MoveEdgeNode(1, &folded));
        EXPECT_EQ(r->NodeCoord(1).X(), 1.0);
        EXPECT_TRUE(r->MoveEdgeNode(1, &outward));
        EXPECT_EQ(r->NodeCoord(1).X(), 1.2);
    }
}

TEST(TriRefinerSmooth, InteriorFreeNodesOnlyAtMostThreePasses) {
    DebugLevel level(1);
    auto r = tri_test::Grid(6, 6, 1.0, 0.3);
    AllSizes(r, 1.0);
    r->SetFixedNode(8, true);
    r->SetNodeType(9, bgm_SEGMENT_NODE);
    std::vector<gsl_Point> before;
    for (int n = 0; n <= r->LastNode(); ++n) before.push_back(r->NodeCoord(n));
    DebugCapture capture;
    r->SmoothAllInteriorNodes();
    int passes = 0;
    for (std::size_t at = 0; (at = capture.Text().find("Smoothing iteration:", at)) != std::string::npos; ++at) ++passes;
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 3);
    int moved = 0;
    for (int n = 0; n <= r->LastNode(); ++n) {
        const bool same = r->NodeCoord(n).GetDistance(before[static_cast<std::size_t>(n)]) == 0.0;
        if (n == 8 || n == 9 || r->BackgroundMesh()->NodeType(n) == bgm_BOUNDARY_NODE)
            EXPECT_TRUE(same) << n;
        else if (!same)
            ++moved;
    }
    EXPECT_GT(moved, 10);
    EXPECT_TRUE(r->CheckMesh());
}

// A subclass takes the walk round each node for every move; the refiner itself smooths a mesh
// in the plane z = 0 over flat copies. Both must move the same nodes to the same places.
class WalkingRefiner : public tri_MeshRefiner {};

TEST(TriRefinerSmooth, FlatPassesMoveAsTheWalkDoes) {
    DebugLevel level(0);
    struct Case {
        const char* name;
        std::vector<double> xyz;
        std::vector<std::array<int, 3>> tris;
        bool centreMoves;
    };
    // Node 0 inside a ring whose mean lies past the reflex corner (0.3, 0.3): the move would
    // fold the element 0 (0.3, 0.3) (-1, 1), so the node stays.
    const Case cases[] = {
        {"fold refused",
         {0, 0, 0, 4, -1, 0, 4, 1, 0, 0.3, 0.3, 0, -1, 1, 0, -1, -1, 0, 0.3, -0.3, 0},
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 1}},
         false},
        {"convex ring", {0, 0, 0, 1, -1, 0, 2, 0, 0, 1, 1, 0, -1, 1, 0, -1, -1, 0},
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 1}}, true},
    };
    for (const Case& c : cases) {
        auto flat = Build(c.xyz, c.tris);
        auto walk = Build(c.xyz, c.tris, true, new WalkingRefiner);
        flat->SmoothAllInteriorNodes();
        walk->SmoothAllInteriorNodes();
        EXPECT_EQ(flat->NodeCoord(0).GetDistance(gsl_Point(0, 0, 0)) > 0.0, c.centreMoves) << c.name;
        for (int n = 0; n <= flat->LastNode(); ++n) {
            EXPECT_EQ(flat->NodeCoord(n).X(), walk->NodeCoord(n).X()) << c.name << " node " << n;
            EXPECT_EQ(flat->NodeCoord(n).Y(), walk->NodeCoord(n).Y()) << c.name << " node " << n;
        }
    }
    // A jittered grid: every free node moves, each after its neighbours before it in order.
    auto flat = tri_test::Grid(12, 12, 1.0, 0.3);
    auto walk = tri_test::Grid(12, 12, 1.0, 0.3, new WalkingRefiner);
    AllSizes(flat, 1.0);
    AllSizes(walk, 1.0);
    flat->SmoothAllInteriorNodes();
    walk->SmoothAllInteriorNodes();
    for (int n = 0; n <= flat->LastNode(); ++n) {
        EXPECT_EQ(flat->NodeCoord(n).X(), walk->NodeCoord(n).X()) << "grid node " << n;
        EXPECT_EQ(flat->NodeCoord(n).Y(), walk->NodeCoord(n).Y()) << "grid node " << n;
    }
    EXPECT_TRUE(flat->CheckMesh());
}

// In the plane z = 0 the refiner itself refines over flat arrays and puts the result back into
// the mesh (or hands it out with the smoothing done too); the walking subclass takes every step on
// the mesh. Each must leave the same mesh to the last bit: the same nodes at the same places in
// the same slots, the same elements with the same neighbours.
// A bound on the nodes stops refinement soon after it is passed, on the flat arrays and on the
// walks alike, and leaves a sound mesh that says it grew over; without one the square fills.
TEST(TriRefinerRefine, RefinementStopsPastTheMostNodes) {
    for (const bool walking : {false, true}) {
        for (const int most : {0, 2000}) {
            Refined r{tri_fixtures::UnitSquare(), walking ? std::unique_ptr<tri_MeshRefiner>(new WalkingRefiner) : std::make_unique<tri_MeshRefiner>()};
            ASSERT_TRUE(r->Initialize(r.mesh.get(), true, nullptr));
            ASSERT_TRUE(tri_fixtures::SeedBoundary(*r.refiner, 0.01));
            r->SetMostNodes(most);
            EXPECT_TRUE(r->RefineMesh(1000));
            EXPECT_TRUE(r->CheckMesh()) << walking << " " << most;
            if (most > 0) {
                EXPECT_TRUE(r->Overgrown()) << walking;
                EXPECT_GT(r->NumNodes(), most) << walking;
                // One more pass of the front at most: a few hundred points along the square.
                EXPECT_LT(r->NumNodes(), most + 1500) << walking;
            } else {
                EXPECT_FALSE(r->Overgrown()) << walking;
                EXPECT_GT(r->NumNodes(), 9000) << walking;
            }
        }
    }
}

TEST(TriRefinerRefine, FlatRefinementMakesTheMeshTheWalksMake) {
    DebugLevel level(0);
    struct Case {
        const char* name;
        double jitter;
        // The element size at a node's place, and whether a diagonal inside is a segment.
        double (*size)(double x, double y);
        bool segment;
    };
    const Case cases[] = {
        {"uniform", 0.0, [](double, double) { return 0.025; }, false},
        {"graded, jittered", 0.25, [](double x, double y) { return 0.02 + 0.02 * x + 0.01 * y; }, false},
        {"graded with a segment inside", 0.25, [](double x, double) { return 0.02 + 0.015 * x; }, true},
    };
    for (const Case& c : cases) {
        auto make = [&](tri_MeshRefiner* refiner) {
            auto r = tri_test::Grid(20, 20, 0.05, c.jitter, refiner);
            for (int n = 0; n <= r->LastNode(); ++n) r->SetElemSize(n, c.size(r->NodeCoord(n).X(), r->NodeCoord(n).Y()));
            // The diagonal of cell (1, 1): nodes 22 and 44.
            if (c.segment) r->AddSegment(22, 44);
            return r;
        };
        auto walk = make(new WalkingRefiner);
        auto flat = make(nullptr);
        auto handed = make(nullptr);
        ASSERT_TRUE(walk->RefineMesh(100) && flat->RefineMesh(100)) << c.name;
        ASSERT_GT(walk->NumNodes(), 2 * 441) << c.name;
        ASSERT_EQ(flat->LastNode(), walk->LastNode()) << c.name;
        ASSERT_EQ(flat->LastElement(), walk->LastElement()) << c.name;
        auto same = [&](const char* stage) {
            for (int n = 0; n <= walk->LastNode(); ++n) {
                ASSERT_EQ(flat->Node(n) != nullptr, walk->Node(n) != nullptr) << c.name << stage << " node " << n;
                if (!walk->Node(n)) continue;
                EXPECT_EQ(flat->NodeCoord(n).X(), walk->NodeCoord(n).X()) << c.name << stage << " node " << n;
                EXPECT_EQ(flat->NodeCoord(n).Y(), walk->NodeCoord(n).Y()) << c.name << stage << " node " << n;
                EXPECT_EQ(flat->ElemSize(n), walk->ElemSize(n)) << c.name << stage << " node " << n;
            }
            for (int e = 0; e <= walk->LastElement(); ++e)
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(flat->ElemNode(e, k), walk->ElemNode(e, k)) << c.name << stage << " element " << e;
                    EXPECT_EQ(flat->BackgroundMesh()->AdjElem(e, k), walk->BackgroundMesh()->AdjElem(e, k))
                        << c.name << stage << " element " << e;
                }
        };
        same(", refined:");
        EXPECT_TRUE(flat->CheckMesh()) << c.name;
        if (c.segment) {
            EXPECT_TRUE(tri_test::HasSide(*flat.refiner, 22, 44) || tri_test::HasSide(*flat.refiner, 44, 22));
        }
        walk->SmoothAllInteriorNodes();
        flat->SmoothAllInteriorNodes();
        same(", smoothed:");
        // Handed out: the same result, the mesh as it was.
        auto handedSame = [&](tri_MeshRefiner::PlaneMesh& plane, const char* stage) {
            ASSERT_EQ(static_cast<int>(plane.nodes.size()), walk->LastNode() + 1) << c.name << stage;
            ASSERT_EQ(static_cast<int>(plane.elements.size()), walk->LastElement() + 1) << c.name << stage;
            for (int n = 0; n <= walk->LastNode(); ++n) {
                const tri_MeshRefiner::PlaneNode& node = plane.nodes[static_cast<std::size_t>(n)];
                ASSERT_EQ(node.present != 0, walk->Node(n) != nullptr) << c.name << stage << " node " << n;
                if (!walk->Node(n)) continue;
                EXPECT_EQ(node.x, walk->NodeCoord(n).X()) << c.name << stage << " node " << n;
                EXPECT_EQ(node.y, walk->NodeCoord(n).Y()) << c.name << stage << " node " << n;
                EXPECT_EQ(node.type, walk->BackgroundMesh()->NodeType(n)) << c.name << stage << " node " << n;
                EXPECT_EQ(node.parent, walk->BackgroundMesh()->ParentElem(n)) << c.name << stage << " node " << n;
            }
            for (int e = 0; e <= walk->LastElement(); ++e) {
                const tri_MeshRefiner::PlaneElem& elem = plane.elements[static_cast<std::size_t>(e)];
                ASSERT_EQ(elem.Exists(), walk->Element(e) != nullptr) << c.name << stage << " element " << e;
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(elem.n[k], walk->ElemNode(e, k)) << c.name << stage << " element " << e;
                    EXPECT_EQ(elem.adj[k], walk->BackgroundMesh()->AdjElem(e, k)) << c.name << stage << " element " << e;
                }
            }
        };
        const int before = handed->NumNodes();
        tri_MeshRefiner::PlaneMesh plane;
        ASSERT_TRUE(handed->RefineAndSmoothPlane(100, plane)) << c.name;
        EXPECT_EQ(handed->NumNodes(), before) << c.name;
        handedSame(plane, ", handed out:");
    }
    // A subclass, or a node off the plane, is not taken by the flat passes.
    tri_MeshRefiner::PlaneMesh plane;
    auto subclass = tri_test::Grid(2, 2, 1.0, 0.0, new WalkingRefiner);
    EXPECT_FALSE(subclass->RefineAndSmoothPlane(100, plane));
    auto lifted = Build({0, 0, 0, 1, 0, 0, 1, 1, 0.5, 0, 1, 0}, {{0, 1, 2}, {0, 2, 3}});
    AllSizes(lifted, 0.1);
    EXPECT_FALSE(lifted->RefineAndSmoothPlane(100, plane));
    EXPECT_TRUE(plane.nodes.empty());
}

// After refining and smoothing over flat arrays, an element with an angle below the limit given
// has its sides swapped where the Delaunay criterion asks: the rhombus split along its long
// diagonal (angles of 21.8 degrees at its ends) takes the short one (43.6 degrees the smallest),
// under a limit above 21.8 degrees only.
TEST(TriRefinerRefine, ThinElementsLeftAfterSmoothingAreSwapped) {
    const struct {
        double limit;
        bool swapped;
    } cases[] = {{0.0, false}, {20.0, false}, {30.0, true}};
    for (const auto& c : cases) {
        auto r = Build({0, 0, 0, 1, -0.4, 0, 2, 0, 0, 1, 0.4, 0}, {{0, 1, 2}, {0, 2, 3}});
        AllSizes(r, 10.0);
        tri_MeshRefiner::PlaneMesh plane;
        ASSERT_TRUE(r->RefineAndSmoothPlane(100, plane, c.limit)) << c.limit;
        ASSERT_EQ(plane.elements.size(), 2u) << c.limit;
        double smallest = 180.0;
        bool longDiagonal = false;
        for (const auto& e : plane.elements) {
            ASSERT_TRUE(e.Exists());
            const bool has0 = std::find(e.n, e.n + 3, 0) != e.n + 3, has2 = std::find(e.n, e.n + 3, 2) != e.n + 3;
            longDiagonal = longDiagonal || (has0 && has2);
            for (int k = 0; k < 3; ++k) {
                const auto &a = plane.nodes[e.n[k]], &b = plane.nodes[e.n[(k + 1) % 3]], &d = plane.nodes[e.n[(k + 2) % 3]];
                const double ux = b.x - a.x, uy = b.y - a.y, vx = d.x - a.x, vy = d.y - a.y;
                smallest = std::min(smallest, std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy)) * 180.0 / M_PI);
            }
            // Each element's neighbour is the other one across the diagonal.
            EXPECT_EQ(std::count_if(e.adj, e.adj + 3, [](int n) { return n >= 0; }), 1) << c.limit;
        }
        EXPECT_EQ(longDiagonal, !c.swapped) << c.limit;
        EXPECT_NEAR(smallest, c.swapped ? 43.6 : 21.8, 0.1) << c.limit;
    }
}

TEST(TriRefinerSizes, AssignSmoothAspectAndPacking) {
    {
        auto r = tri_test::Grid(4, 4, 1.0);
        // Node 1 at (1, 0) on the boundary keeps its size; node 6 at (1, 1) is its neighbour.
        r->SetElemSize(1, 2.0);
        r->AssignSizesToInteriorNodes(0.5, true);
        EXPECT_DOUBLE_EQ(r->ElemSize(1), 2.0);
        EXPECT_DOUBLE_EQ(r->ElemSize(6), 0.5);
        EXPECT_DOUBLE_EQ(r->ElemSize(0), 0.5);
        r->SmoothInteriorSizes();
        EXPECT_DOUBLE_EQ(r->ElemSize(1), 2.0);
        EXPECT_GT(r->ElemSize(6), 0.6);
        EXPECT_LT(r->ElemSize(6), 2.0);
    }
    {
        auto r = Build({0, 0, 0, 1, 0, 0, 0, 0, 0}, {{0, 1, 2}});
        int longest = -1, shortest = -1;
        EXPECT_EQ(r->GetAspectRatio(0, longest, shortest), 0.0);
    }
    {
        // A strip of right triangles: every one above the ratio 1.2.
        auto r = tri_test::Grid(6, 1, 1.0);
        omi_BlkBitVect visited(r->LastElement() + 1);
        DebugCapture capture;
        EXPECT_EQ(r->SplitHighAspectRatioElements(5, 1.2, visited), 0);
        EXPECT_TRUE(Contains(capture.Text(), "** Would split "));
        const std::string first = capture.Text();
        EXPECT_EQ(r->SplitHighAspectRatioElements(5, 1.2, visited), 0);
        EXPECT_EQ(capture.Text(), first);
        EXPECT_EQ(r->NumElements(), 12);
        EXPECT_EQ(r->SplitHighAspectRatioElements(0, 2.0, visited), 0);
    }
    {
        auto r = Build({0, 0, 0, 1, 0, 0, 5, 5, 0, 0, 1, 0, 1, 1, 0}, {{0, 1, 3}, {1, 4, 3}});
        r->BackgroundMesh()->DeleteNode(2);
        int nodeMap[5], elemMap[2];
        r->ComputeMappingsForMeshPacking(nodeMap, elemMap);
        EXPECT_EQ(std::vector<int>(nodeMap, nodeMap + 5), (std::vector<int>{0, 1, -1, 2, 3}));
        EXPECT_EQ(std::vector<int>(elemMap, elemMap + 2), (std::vector<int>{0, 1}));
    }
}

TEST(TriRefinerDelete, NodeDeletionCases) {
    DebugLevel level(1);
    {
        auto r = tri_test::Hexagon();
        EXPECT_TRUE(r->DeleteInteriorNode(0));
        EXPECT_EQ(r->NumNodes(), 6);
        EXPECT_EQ(r->NumElements(), 4);
        EXPECT_EQ(r->Node(0), nullptr);
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        // Node 0 between the elements (0, 2, 3) and (0, 1, 2): merging them into (1, 2, 3) turns
        // that triangle round.
        auto r = Build({0, 0, 0, 1, 1, 0, 0, 0.5, 0, -1, 1, 0}, {{0, 2, 3}, {0, 1, 2}});
        DebugCapture capture;
        EXPECT_FALSE(r->DeleteTwoValentEdgeNode(0));
        EXPECT_TRUE(Contains(capture.Text(), "Mesh Warning: a 2-valent exterior edge node cannot be deleted\n"));
        EXPECT_FALSE(r->DeleteExteriorEdgeNode(0));
        EXPECT_NE(r->Node(0), nullptr);
        EXPECT_EQ(r->NumElements(), 2);
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        auto r = Build({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
        DebugCapture capture;
        EXPECT_TRUE(r->DeleteExteriorEdgeNode(0));
        EXPECT_TRUE(Contains(capture.Text(), "Mesh Warning: deleting the only element in the mesh\n"));
        EXPECT_EQ(r->NumNodes(), 0);
        EXPECT_EQ(r->NumElements(), 0);
    }
    {
        // An element that touches the rest only at a corner (two loops of a face meeting at a
        // vertex): it goes, and the corner it shares stays with the other element.
        auto r = Build({0, 0, 0, 1, 0, 0, 0.5, 1, 0, 0, 2, 0, 1, 2, 0}, {{0, 1, 2}, {2, 4, 3}});
        DebugCapture capture;
        EXPECT_TRUE(r->DeleteExteriorEdgeNode(0));
        EXPECT_FALSE(Contains(capture.Text(), "deleting the only element in the mesh"));
        EXPECT_EQ(r->NumElements(), 1);
        EXPECT_EQ(r->NumNodes(), 3);
        ASSERT_NE(r->Node(2), nullptr);
        EXPECT_EQ(r->Node(1), nullptr);
        EXPECT_EQ(r->BackgroundMesh()->ParentElem(2), 1);
    }
    {
        // A boundary node of the square with one element: that element goes, the rest stays.
        auto r = Build(kSquare, {{0, 1, 2}, {0, 2, 3}});
        EXPECT_TRUE(r->DeleteExteriorEdgeNode(1));
        EXPECT_EQ(r->NumNodes(), 3);
        EXPECT_EQ(r->NumElements(), 1);
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        auto r = Build(kSquare, {{0, 1, 2}, {0, 2, 3}});
        EXPECT_FALSE(r->KillMeshGap(0, 0));
        EXPECT_EQ(r->BackgroundMesh()->AdjElem(0, 0), bgm_NO_NEIGHBOUR);
        EXPECT_EQ(r->BackgroundMesh()->AdjElem(0, 1), bgm_NO_NEIGHBOUR);
        EXPECT_EQ(r->BackgroundMesh()->AdjElem(0, 2), 1);
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        // The hexagon slit along the side 0-2: the gap is closed again.
        auto r = tri_test::Hexagon();
        r->SetAdjElem(0, 2, bgm_NO_NEIGHBOUR);
        r->SetAdjElem(1, 0, bgm_NO_NEIGHBOUR);
        DebugCapture capture;
        ASSERT_FALSE(r->CheckMesh());
        EXPECT_TRUE(r->KillMeshGap(0, 2));
        EXPECT_EQ(r->BackgroundMesh()->AdjElem(0, 2), 1);
        EXPECT_EQ(r->BackgroundMesh()->AdjElem(1, 0), 0);
        EXPECT_EQ(r->BackgroundMesh()->NodeType(0), bgm_SEGMENT_NODE);
        EXPECT_TRUE(r->CheckMesh());
    }
}

TEST(TriRefinerDelete, InteriorEdgeNodeGivesItsSegmentsBack) {
    auto r = Build(kSquare, {{0, 1, 2}, {0, 2, 3}});
    r->AddSegment(0, 2);
    const gsl_Point p(0.5, 0.5, 0);
    const int node = r->InsertInteriorEdgeNode(0, 2, &p);
    ASSERT_EQ(node, 4);
    EXPECT_TRUE(r->DeleteInteriorEdgeNode(node, 0, 2));
    EXPECT_TRUE(r->BackgroundMesh()->Segment(0, 2));
    EXPECT_FALSE(r->BackgroundMesh()->Segment(0, node));
    EXPECT_EQ(r->NumNodes(), 4);
    EXPECT_TRUE(r->CheckMesh());
}

TEST(TriRefinerCleanup, ThinCrowdedAndAllInteriorNodes) {
    {
        DebugLevel level(1);
        auto r = tri_test::Grid(20, 5, 1.0);
        AllSizes(r, 1.0);
        for (int n = 0; n <= r->LastNode(); ++n) r->SetFixedNode(n, true);
        for (int j : {2, 4})
            for (int i : {2, 6, 10, 14, 18}) {
                const int n = j * 21 + i;
                r->SetFixedNode(n, false);
                const gsl_Point p(i + 0.9, j, 0);
                ASSERT_TRUE(r->MoveInteriorNode(n, &p));
            }
        DebugCapture capture;
        r->DeleteThinElements(0.2);
        EXPECT_TRUE(Contains(capture.Text(),
                             "\nRemoving thin elements, level 1 ; 10 nodes to be deleted, 2 of which have been deleted.\n"))
            << capture.Text();
        EXPECT_EQ(r->NumNodes(), 126 - 10);
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        DebugLevel level(1);
        auto r = tri_test::Grid(5, 5, 1.0);
        AllSizes(r, 1.0);
        DebugCapture capture;
        r->DeleteExcessInteriorFaceNodes();
        const std::string text = capture.Text();
        EXPECT_TRUE(Contains(text, "0 crowded interior face nodes to be deleted...\n"));
        EXPECT_TRUE(Contains(text, "\nStart removing flat angle interior face nodes......\n"));
        EXPECT_EQ(r->NumNodes(), 36);
    }
    {
        auto r = tri_test::Grid(5, 5, 1.0);
        r->DeleteAllInteriorFaceNodes();
        EXPECT_EQ(r->NumNodes(), 20);
        EXPECT_TRUE(r->CheckMesh());
    }
}

TEST(TriRefinerDelete, FailedInteriorEdgeNodeKeepsItsSegments) {
    DebugLevel level(1);
    // Node 0 on the bent chain 1-0-2; the swaps of 0-3 and 0-4 would leave 0 and its neighbour on
    // one side of 1-2, and merging 0 into 1 or 2 turns (0, 2, 3) or (0, 3, 1) round.
    auto r = Build({0, 0, 0, -1, 0.5, 0, 1, 0.5, 0, 0, 0.3, 0, 0, -1, 0}, {{0, 2, 3}, {0, 3, 1}, {0, 1, 4}, {0, 4, 2}});
    r->SetNodeType(0, bgm_SEGMENT_NODE);
    r->AddSegment(1, 0);
    r->AddSegment(0, 2);
    DebugCapture capture;
    EXPECT_FALSE(r->DeleteInteriorEdgeNode(0, 1, 2));
    EXPECT_TRUE(Contains(capture.Text(), "Mesh Warning: cannot delete an interior edge node\n"));
    bgm_TriMesh* m = r->BackgroundMesh();
    EXPECT_TRUE(m->Segment(1, 0));
    EXPECT_TRUE(m->Segment(0, 2));
    EXPECT_FALSE(m->Segment(1, 2));
    EXPECT_NE(r->Node(0), nullptr);
    EXPECT_EQ(r->NumElements(), 4);
    EXPECT_TRUE(r->CheckMesh());
}

// A thin strip whose two sides carry a point each, the lower one sagging below the chord of its
// neighbours past the upper one: deleted alone, the lower point would leave the upper outside.
// Together both go and the strip is cut anew between its four corners; one of them alone, the
// loop left would cross itself, and the mesh stays as it was.
TEST(TriRefinerDelete, BoundaryNodesThatBlockEachOtherGoTogether) {
    // a, p, b along the lower side; d, q, c back along the upper.
    const std::vector<double> strip{0, 0, 0, 1, -0.3, 0, 2, 0, 0, 2.5, 0.3, 0, 1, -0.28, 0, -0.5, 0.3, 0};
    const std::vector<std::array<int, 3>> tris{{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {4, 5, 0}};
    {
        auto r = Build(strip, tris);
        EXPECT_FALSE(r->DeleteExteriorEdgeNodesTogether({1}));
        EXPECT_EQ(r->NumElements(), 4);
        EXPECT_NE(r->Node(1), nullptr);
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        auto r = Build(strip, tris);
        EXPECT_FALSE(r->DeleteExteriorEdgeNode(1));
        EXPECT_NE(r->Node(1), nullptr);
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        auto r = Build(strip, tris);
        ASSERT_TRUE(r->DeleteExteriorEdgeNodesTogether({1, 4}));
        EXPECT_EQ(r->Node(1), nullptr);
        EXPECT_EQ(r->Node(4), nullptr);
        EXPECT_EQ(r->NumNodes(), 4);
        EXPECT_EQ(r->NumElements(), 2);
        EXPECT_TRUE(r->CheckMesh());
        // The four corners' sides are the mesh's boundary.
        for (const auto& [a, b] : {std::pair{0, 2}, {2, 3}, {3, 5}, {5, 0}}) EXPECT_TRUE(tri_test::HasSide(*r.refiner, a, b)) << a << " " << b;
    }
    {
        // Nothing to delete is done; an inside node is no boundary node to drop.
        auto r = tri_test::Hexagon();
        EXPECT_TRUE(r->DeleteExteriorEdgeNodesTogether({}));
        EXPECT_FALSE(r->DeleteExteriorEdgeNodesTogether({0}));
        EXPECT_EQ(r->NumElements(), 6);
    }
}

}  // namespace CAE_TEST_FILE
