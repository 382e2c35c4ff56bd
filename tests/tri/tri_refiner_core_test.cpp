// The refiner's swaps, swap criteria, optimal nodes, edge recovery, consistency check and fatal
// errors, on small planar meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/typ/typ_DebugFlags.h"
#include "app/uti/uti_InterruptedException.h"
#include "gml/debug_capture.h"
#include "mut/impl/mut_MesException.h"
#include "tri_refiner_meshes.h"

namespace CAE_TEST_FILE {

using tri_test::Build;
using tri_test::DebugLevel;
using tri_test::Refined;

namespace {

std::vector<int> Nodes(const Refined& r, int e) { return {r->ElemNode(e, 0), r->ElemNode(e, 1), r->ElemNode(e, 2)}; }
std::vector<int> Adj(const Refined& r, int e) {
    const bgm_TriElemInfo* info = r->BackgroundMesh()->ElemInfo(e);
    return {info->AdjElem(0), info->AdjElem(1), info->AdjElem(2)};
}

// A rhombus split along 0-2 (elements 0 and 1) with two outer triangles on the sides 1-2 and
// 2-3 (elements 2 and 3).
Refined FourTriangles() {
    return Build({0, 0, 0, 1, -0.6, 0, 2, 0, 0, 1, 0.6, 0, 2.2, -1, 0, 2.2, 1, 0},
                 {{0, 2, 3}, {0, 1, 2}, {1, 4, 2}, {2, 5, 3}});
}

// Nodes 1 and 3 are the apexes over the shared side 2-4 of a rhombus, with the given apex angles
// in degrees.
Refined Rhombus(double angle1, double angle3) {
    const double t1 = 1.0 / std::tan(angle1 * M_PI / 360.0), t3 = 1.0 / std::tan(angle3 * M_PI / 360.0);
    return Build({0, 0, 0, 0, -t1, 0, 1, 0, 0, 0, t3, 0, -1, 0, 0}, {{1, 2, 4}, {3, 4, 2}});
}

template <class F>
void ExpectFatal(F&& f, const char* what) {
    DebugCapture capture;
    try {
        f();
        ADD_FAILURE() << what << ": no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(std::string(e.Reason().c_str()), "") << what;
    }
}

}  // namespace

TEST(TriRefinerSwap, RewritesBothElementsTheirNeighboursAndParents) {
    auto r = FourTriangles();
    ASSERT_TRUE(r.refiner);
    ASSERT_EQ(r->BackgroundMesh()->ParentElem(2), 0);
    r->BackgroundMesh()->ElemInfo(0)->SetActive(false);
    ASSERT_TRUE(r->Swap(0, 1, 0, tri_DELAUNAY));
    EXPECT_EQ(Nodes(r, 0), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Nodes(r, 1), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(Adj(r, 0), (std::vector<int>{-1000, 1, -1000}));
    EXPECT_EQ(Adj(r, 1), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(r->BackgroundMesh()->ElementSide(2, 1), 2);  // element 2 still faces element 1
    EXPECT_EQ(r->BackgroundMesh()->ElementSide(3, 1), 2);  // element 3 now faces element 1
    EXPECT_EQ(r->BackgroundMesh()->ParentElem(0), 0);
    EXPECT_EQ(r->BackgroundMesh()->ParentElem(2), 1);
    EXPECT_TRUE(r->BackgroundMesh()->ElemInfo(0)->Active());
    EXPECT_TRUE(r->CheckMesh());
    EXPECT_EQ(tri_MeshRefiner::SwapTests(), 1);
    EXPECT_EQ(tri_MeshRefiner::Swaps(), 1);
}

TEST(TriRefinerSwap, AcrossASegmentRefusesAndCountsTheTestOnly) {
    auto r = FourTriangles();
    r->AddSegment(2, 0);
    EXPECT_FALSE(r->Swap(0, 1, -1, tri_UNCONDITIONAL));
    EXPECT_EQ(Nodes(r, 0), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(Nodes(r, 1), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Adj(r, 0), (std::vector<int>{1, 3, -1000}));
    EXPECT_EQ(tri_MeshRefiner::SwapTests(), 1);
    EXPECT_EQ(tri_MeshRefiner::Swaps(), 0);
    DebugCapture capture;
    r->PrintStatistics();
    EXPECT_EQ(capture.Text(), "\nCumulative no. of swap tests: 1\nCumulative no. of swaps: 0\n\n");
}

TEST(TriRefinerSwap, Criteria) {
    struct Case {
        double angle1, angle3;
        bool delaunay;
    };
    for (const Case& c : {Case{100, 100, true}, Case{80, 80, false}, Case{120, 70, true}, Case{60, 110, false}}) {
        auto r = Rhombus(c.angle1, c.angle3);
        EXPECT_EQ(r->DelaunaySwappable(1, 2, 3, 4), c.delaunay) << c.angle1 << " " << c.angle3;
        EXPECT_EQ(r->Swap(0, 1, -1, tri_DELAUNAY), c.delaunay) << c.angle1 << " " << c.angle3;
    }
    // A dart: node 3 lies beyond the new diagonal's line, so f and h end up on one side of 1-3.
    for (tri_swap_criterion criterion : {tri_DELAUNAY, tri_UNCONDITIONAL}) {
        auto r = Build({0, 0, 0, 0, -1, 0, 1, 0, 0, 1.5, 0.3, 0, -1, 0, 0}, {{1, 2, 4}, {3, 4, 2}});
        ASSERT_EQ(r->BackgroundMesh()->TestPointAgainstElementSide(1, 3, 2, 4), bgm_TriMesh::INSIDE);
        EXPECT_FALSE(r->Swap(0, 1, -1, criterion));
        EXPECT_EQ(tri_MeshRefiner::Swaps(), 0);
    }
    struct Row {
        double hi, lo, angle;
        bool swappable;
    };
    for (const Row& row : {Row{0.3, 0.2, 0.1, false}, Row{0.348, -0.1, 1.0, false}, Row{0.5, -0.1, 2.0, true},
                           Row{1.0, -0.3, 2.4, true}, Row{0.8, -0.3, 2.4, false}, Row{1.6, -0.6, 2.7, true},
                           Row{2.5, -1.0, 2.95, true}, Row{2.5, -1.1, 2.95, false}})
        EXPECT_EQ(tri_MeshRefiner::CurvatureSwapTable(row.hi, row.lo, row.angle), row.swappable)
            << row.hi << " " << row.lo << " " << row.angle;
}

TEST(TriRefinerSwap, CurvedMeshKeepsThreeValentInteriorNodes) {
    DebugLevel level(1);
    // Node 3 inside the triangle 0-1-2 with three elements, and node 4 beyond the side 1-2.
    auto r = Build({0, 0, 0, 2, 0, 0, 1, 2, 0, 1, 0.7, 0.1, 2.5, 1.5, 0},
                   {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}, {1, 4, 2}}, false);
    DebugCapture capture;
    // A new diagonal whose end nodes already share an element.
    EXPECT_FALSE(r->CurvedSwappable(0, 1, 2, 3, 0, 1, 1, 2));
    EXPECT_NE(capture.Text().find("Mesh Warning: skipped a swap to prevent collapsed topology\n"), std::string::npos);
    // Diagonal ends 4 and 0 share nothing, but node 3 would keep two elements.
    EXPECT_FALSE(r->CurvedSwappable(4, 3, 0, 1, 3, 0, 0, 0));
    EXPECT_NE(capture.Text().find("Mesh Warning: skipped a swap to prevent collapsed topology (inadequate valancy)\n"),
              std::string::npos);
    EXPECT_TRUE(r->CurvedSwappable(4, 1, 0, 2, 3, 0, 0, 0));
    EXPECT_FALSE(r->Swap(0, 1, -1, tri_UNCONDITIONAL));
    EXPECT_EQ(tri_MeshRefiner::Swaps(), 0);
}

TEST(TriRefinerOptimal, PassesEndWithADelaunayMesh) {
    {
        // Already optimal: one pass, no swap.
        DebugLevel level(10);
        auto r = tri_test::Grid(4, 4, 1.0, 0.0);
        DebugCapture capture;
        EXPECT_EQ(r->MakeAllNodesOptimal(tri_DELAUNAY), 0);
        EXPECT_NE(capture.Text().find("Nodal swaps, Iter 1:  0 swaps\n"), std::string::npos);
        EXPECT_EQ(capture.Text().find("Iter 2"), std::string::npos);
    }
    auto r = tri_test::Grid(12, 12, 1.0, 0.45);
    EXPECT_GT(r->MakeAllNodesOptimal(tri_DELAUNAY), 0);
    EXPECT_TRUE(r->CheckMesh());
    for (int e = 0; e <= r->LastElement(); ++e)
        for (int k = 0; k < 3; ++k) {
            const int nb = r->BackgroundMesh()->AdjElem(e, k);
            if (nb < 0) continue;
            const int back = r->BackgroundMesh()->ElementSide(nb, e);
            EXPECT_FALSE(r->DelaunaySwappable(r->ElemNode(e, (k + 2) % 3), r->ElemNode(e, k),
                                              r->ElemNode(nb, (back + 2) % 3), r->ElemNode(e, (k + 1) % 3)))
                << e << " " << k;
        }
}

namespace {

// A refiner that forces one unconditional swap at the start of every pass (armed by the
// interrupt poll of the pass's first node), so every pass makes the same number of swaps.
class Cycling : public tri_MeshRefiner {
public:
    bool Swap(int a, int b, int side, tri_swap_criterion criterion) override {
        if (armed && tri_MeshRefiner::Swap(a, b, side, tri_UNCONDITIONAL)) {
            armed = false;
            return true;
        }
        return tri_MeshRefiner::Swap(a, b, side, criterion);
    }
    bool armed = false;
};

struct Arm : cmdC_WIPSink {
    explicit Arm(Cycling& r) : refiner(r) {}
    void Post(const cmdC_WIPEvent&) override {}
    bool Interrupted() override {
        refiner.armed = true;
        return false;
    }
    Cycling& refiner;
};

}  // namespace

TEST(TriRefinerOptimal, CyclingStopsAfterTheSixthRepeat) {
    DebugLevel level(10);
    auto* cycling = new Cycling();
    auto r = tri_test::Grid(3, 3, 1.0, 0.2, cycling);
    {
        DebugCapture quiet;
        r->MakeAllNodesOptimal(tri_DELAUNAY);
    }
    Arm arm(*cycling);
    cmdC_WIP::Get().SetSink(&arm);
    DebugCapture capture;
    int swaps = 0;
    EXPECT_NO_THROW(swaps = r->MakeAllNodesOptimal(tri_DELAUNAY));
    cmdC_WIP::Get().SetSink(nullptr);
    EXPECT_GT(swaps, 0);
    EXPECT_EQ(swaps % 7, 0);
    EXPECT_NE(capture.Text().find("Mesh Warning: optimal swaps do not converge; cycling detected.\n"), std::string::npos);
    EXPECT_NE(capture.Text().find("Nodal swaps, Iter 7"), std::string::npos);
    EXPECT_EQ(capture.Text().find("Nodal swaps, Iter 8"), std::string::npos);
    EXPECT_TRUE(r->CheckMesh());
}

TEST(TriRefinerOptimal, AdjacentSwapsBringTheHexagonCentreToThree) {
    auto r = tri_test::Hexagon();
    EXPECT_EQ(r->BackgroundMesh()->Valency(0), 6);
    EXPECT_EQ(r->MakeInteriorNodeOptimalByAdjSwaps(0, tri_UNCONDITIONAL), 3);
    EXPECT_EQ(r->BackgroundMesh()->Valency(0), 3);
    EXPECT_TRUE(r->CheckMesh());
}

namespace {

// Node 0 at the origin inside a ring that lets one adjacent swap go at a time, and each only
// once the walk round node 0 has passed it: node 1 (A) close to node 0, nodes 2..9 on a chain
// from (2, 1) to (-2, 1) bowed slightly towards node 0, node 10 below on the right. No chain node
// can be swapped away from node 0 until its neighbour towards A has gone, and the walk meets the
// chain from its far end.
Refined OneSwapPerRound() {
    std::vector<double> xyz{0, 0, 0, 0.3, 0.02, 0};
    for (int j = 0; j < 8; ++j) {
        const double x = 2.0 - 4.0 * j / 7.0;
        xyz.insert(xyz.end(), {x, 1.0 - 0.02 * (4.0 - x * x), 0});
    }
    xyz.insert(xyz.end(), {1, -0.3, 0});
    std::vector<std::array<int, 3>> tris;
    for (int i = 1; i <= 10; ++i) tris.push_back({0, i, i % 10 + 1});
    return Build(xyz, tris);
}

}  // namespace

// Each swap at the round's end takes the pass's start element away, so one pass goes round the
// node once per swap: seven rounds of a 10-valent node.
TEST(TriRefinerOptimal, AdjacentSwapsGoRoundTheNodeAsOftenAsTheyNeed) {
    auto r = OneSwapPerRound();
    ASSERT_TRUE(r->CheckMesh());
    EXPECT_EQ(r->BackgroundMesh()->Valency(0), 10);
    EXPECT_EQ(r->MakeInteriorNodeOptimalByAdjSwaps(0, tri_UNCONDITIONAL), 7);
    EXPECT_EQ(r->BackgroundMesh()->Valency(0), 3);
    EXPECT_TRUE(r->CheckMesh());

    auto d = OneSwapPerRound();
    EXPECT_TRUE(d->DeleteInteriorNode(0));
    EXPECT_EQ(d->Node(0), nullptr);
    EXPECT_EQ(d->NumElements(), 8);
    EXPECT_TRUE(d->CheckMesh());
}

namespace {

// Node 0 at (-1, 0.5) and node 1 at (6, 0.5) at either end of a strip of unit squares between
// y = 0 and y = 1: every vertical and diagonal of the strip crosses the line 0-1.
Refined CrossingFan() {
    std::vector<double> xyz{-1, 0.5, 0, 6, 0.5, 0};
    for (int i = 0; i <= 5; ++i) xyz.insert(xyz.end(), {double(i), 0, 0, double(i), 1, 0});
    // Bottom node of column i: 2 + 2i, top: 3 + 2i.
    std::vector<std::array<int, 3>> tris{{0, 2, 3}, {1, 13, 12}};
    for (int i = 0; i < 5; ++i) {
        const int b = 2 + 2 * i, t = b + 1;
        tris.push_back({b, b + 2, t + 2});
        tris.push_back({b, t + 2, t});
    }
    // Close the ends above and below so the end nodes have fans.
    xyz.insert(xyz.end(), {2.5, -2, 0, 2.5, 3, 0});
    tris.push_back({0, 14, 2});
    tris.push_back({14, 12, 10});
    tris.push_back({14, 10, 8});
    tris.push_back({14, 8, 6});
    tris.push_back({14, 6, 4});
    tris.push_back({14, 4, 2});
    tris.push_back({14, 1, 12});
    tris.push_back({0, 3, 15});
    tris.push_back({15, 3, 5});
    tris.push_back({15, 5, 7});
    tris.push_back({15, 7, 9});
    tris.push_back({15, 9, 11});
    tris.push_back({15, 11, 13});
    tris.push_back({15, 13, 1});
    auto r = Build(xyz, tris);
    for (int n = 0; n < 16; ++n) r->SetElemSize(n, 0.1);
    return r;
}

}  // namespace

TEST(TriRefinerEdgeRecovery, ExistingCrossingAndConstrained) {
    {
        auto r = CrossingFan();
        ASSERT_TRUE(r->CheckMesh());
        const long tests = tri_MeshRefiner::SwapTests();
        EXPECT_TRUE(r->RecoverElemEdge(2, 3));
        EXPECT_EQ(tri_MeshRefiner::SwapTests(), tests);
        EXPECT_EQ(Nodes(r, 0), (std::vector<int>{0, 2, 3}));
    }
    {
        auto r = CrossingFan();
        ASSERT_FALSE(tri_test::HasSide(r.refiner.operator*(), 0, 1) || tri_test::HasSide(*r.refiner, 1, 0));
        EXPECT_TRUE(r->RecoverElemEdge(0, 1));
        EXPECT_TRUE(tri_test::HasSide(*r.refiner, 0, 1) || tri_test::HasSide(*r.refiner, 1, 0));
        EXPECT_TRUE(r->CheckMesh());
    }
    {
        auto r = CrossingFan();
        r->AddSegment(6, 7);
        EXPECT_FALSE(r->RecoverElemEdge(0, 1));
        EXPECT_TRUE(r->CheckMesh());
    }
}

TEST(TriRefinerCheck, ReportsEachFault) {
    DebugLevel level(1);
    struct Case {
        const char* message;
        void (*breakIt)(Refined&);
    };
    const Case cases[] = {
        {"\nMesh Error: node 0 is too close to node 1",
         [](Refined& r) { r->Node(1)->SetCoord(gsl_Point(1e-11, 0, 0)); }},
        {"\nMesh Error: node 0 is too close to node 1",  // across a face of the search cells
         [](Refined& r) { r->Node(1)->SetCoord(gsl_Point(-3e-11, 2e-11, -5e-11)); }},
        {"\nMesh Error: an element uses a node more than once\n",
         [](Refined& r) { r->Element(0)->SetNode(1, r->ElemNode(0, 0)); }},
        {"\nMesh Error: some neighbours of an element are the same\n",
         [](Refined& r) {
             r->SetAdjElem(0, 0, 3);
             r->SetAdjElem(0, 1, 3);
         }},
        {"\nMesh Error: adjacent elements do not share same nodes",
         [](Refined& r) { r->SetAdjElem(0, 1, 3); }},
        {"\nMesh Error: unused node 7 found in mesh",
         [](Refined& r) { r->BackgroundMesh()->AddNode(new btr_Node(5, 5, 0)); }},
        {"\nMesh Error: mesh gap found at node 0; and elements 1 and 0",
         [](Refined& r) {
             r->SetAdjElem(0, 2, -1000);
             r->SetAdjElem(1, 0, -1000);
         }},
    };
    for (const Case& c : cases) {
        auto r = tri_test::Hexagon();
        ASSERT_TRUE(r->CheckMesh());
        c.breakIt(r);
        DebugCapture capture;
        EXPECT_FALSE(r->CheckMesh()) << c.message;
        EXPECT_NE(capture.Text().find(c.message), std::string::npos) << c.message << " in " << capture.Text();
    }
}

TEST(TriRefinerCheck, LargeMeshFindsTheOneClosePair) {
    DebugLevel level(1);
    auto r = tri_test::Grid(400, 400, 1.0);
    EXPECT_TRUE(r->CheckMesh());
    const gsl_Point& p = r->NodeCoord(1000);
    // A node of its own, 5e-11 from node 1000.
    const int extra = r->BackgroundMesh()->AddNode(new btr_Node(p.X() + 3e-11, p.Y() + 4e-11, 0));
    r->SetParentElem(extra, -1);
    DebugCapture capture;
    EXPECT_FALSE(r->CheckMesh());
    EXPECT_NE(capture.Text().find("node 1000 is too close to node " + std::to_string(extra)), std::string::npos);
}

TEST(TriRefinerErrors, BrokenInvariantsAreFatal) {
    DebugLevel level(1);
    auto r = tri_test::Hexagon();
    ExpectFatal([&] { r->GetBoundaryElement(0, true); }, "boundary element of an interior node");
    ExpectFatal([&] { r->Swap(-1, 0, -1, tri_DELAUNAY); }, "negative element");
    ExpectFatal([&] { r->Swap(0, 3, 0, tri_DELAUNAY); }, "elements that are not neighbours");
    ExpectFatal([&] { r->InsertPoint(&r->NodeCoord(0), -1, 1.0, false); }, "insertion into no element");
    {
        DebugCapture capture;
        try {
            r->GetBoundaryElement(0, false);
        } catch (const mut_MesException&) {
        }
        EXPECT_NE(capture.Text().find("\nUnexpected Mesh Error.\n"), std::string::npos);
    }
    EXPECT_EQ(r->GetBoundaryElement(1, true), 0);
    EXPECT_EQ(r->GetBoundaryElement(1, false), 5);
}

TEST(TriRefinerErrors, PassesPollTheUserInterrupt) {
    struct Stop : cmdC_WIPSink {
        void Post(const cmdC_WIPEvent&) override {}
        bool Interrupted() override { return true; }
    } stop;
    auto r = tri_test::Grid(3, 3, 1.0, 0.3);
    for (int n = 0; n <= r->LastNode(); ++n) r->SetElemSize(n, 0.2);
    const std::vector<std::pair<const char*, std::function<void()>>> passes{
        {"MakeAllNodesOptimal", [&] { r->MakeAllNodesOptimal(tri_DELAUNAY); }},
        {"CheckMesh", [&] { r->CheckMesh(); }},
        {"RefineMesh", [&] { r->RefineMesh(10); }},
        {"SmoothAllInteriorNodes", [&] { r->SmoothAllInteriorNodes(); }},
        {"AdjustSizesByLocalCurvature", [&] { r->AdjustSizesByLocalCurvature(0.5); }},
    };
    for (const auto& [name, pass] : passes) {
        cmdC_WIP::Get().SetSink(&stop);
        try {
            pass();
            ADD_FAILURE() << name;
        } catch (const uti_InterruptedException& e) {
            EXPECT_EQ(e.Kind(), 2) << name;
        }
        cmdC_WIP::Get().SetSink(nullptr);
    }
}

}  // namespace CAE_TEST_FILE
