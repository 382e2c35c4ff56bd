// The GHS3D kit through GHS_GENTETMESH, with the program's own callbacks (module ghs).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_TextException.h"
#include "fixtures/tet_surfaces.h"
#include "ghs/impl/ghs_WIP.h"
#include "tetkit/GHS_Kit.h"
#include "tetkit/tetkit_Engine.h"

namespace CAE_TEST_FILE {

using namespace tet_fixtures;

namespace {

// Receives what the kit posts while it runs: milestone texts are kept in order for the tests to
// search, and the poll for interruption is answered from a steady clock, so a test can stop a run
// after a chosen delay.
class Sink : public cmdC_WIPSink {
public:
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kMilestone) milestones.push_back(e.text.AsStdString());
    }
    bool Interrupted() override {
        // A negative delay means no interruption, which is the default. With 200 set, the answer
        // turns true once more than 200 ms have passed since start, and stays true.
        return interruptAfterMs >= 0 &&
               std::chrono::steady_clock::now() - start > std::chrono::milliseconds(interruptAfterMs);
    }
    std::vector<std::string> milestones;
    int interruptAfterMs = -1;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// One kit call with arrays sized to the limits, plus a guard zone after each.
struct Call {
    static constexpr int kGuard = 64;
    // An int pattern that is no plausible node number, so a tetrahedron written past the limit
    // shows up. The coordinates are floats and use 1234.5 for the same purpose.
    static constexpr int kCanary = 0x5a5a5a5a;
    Surface s;
    std::vector<int> tris;
    std::vector<float> xyz, sizes;
    std::vector<int> tets;
    int triCount = 0, nodeCount = 0, recovery = 0, verbosity = 0, tetCount = 0, result = -99;
    float size = 1.05f;
    // In and out: a run that needs more room writes the raised limit back here.
    unsigned nodeLimit, tetLimit;
    int report[6] = {};

    Call(const Surface& surface, unsigned nodes, unsigned tetrahedra) : s(surface), nodeLimit(nodes), tetLimit(tetrahedra) {
        // The fixture surfaces number nodes from 0 and the kit from 1. The same shift explains the
        // final 1 given to TetVolumeSum and the -1 applied to report entries.
        for (int v : s.tris) tris.push_back(v + 1);
        triCount = s.triangles();
        nodeCount = s.nodes();
        xyz.assign(3 * (nodeLimit + kGuard), 0.f);
        for (std::size_t i = 0; i < s.xyz.size(); ++i) xyz[i] = static_cast<float>(s.xyz[i]);
        // The guard is laid after the surface is copied. When nodeLimit is below the surface's
        // node count, the nodes beyond it land in the guard zone and are overwritten here, so such
        // a call can only test the refusal. The copy stays inside the array while the shortfall is
        // at most kGuard nodes.
        for (std::size_t i = 3 * nodeLimit; i < xyz.size(); ++i) xyz[i] = 1234.5f;
        // A size of zero means the node asks for none; a test that wants sizes fills the entries
        // before Run.
        sizes.assign(nodeLimit, 0.f);
        tets.assign(4 * (tetLimit + kGuard), kCanary);
    }
    int Run() {
        // The arrays were sized to the limits as they stood before the call, and the kit may raise
        // both through the pointers. Checking the guards from the raised values would read past
        // the arrays.
        const unsigned nodes = nodeLimit, tetrahedra = tetLimit;
        GHS_GENTETMESH(tris.data(), &triCount, xyz.data(), sizes.data(), &nodeCount, &size, &nodeLimit, &tetLimit,
                       &recovery, &verbosity, tets.data(), &tetCount, report, &result);
        for (std::size_t i = 3 * nodes; i < 3 * (nodes + kGuard); ++i) EXPECT_EQ(1234.5f, xyz[i]);
        for (std::size_t i = 4 * tetrahedra; i < tets.size(); ++i) EXPECT_EQ(kCanary, tets[i]);
        return result;
    }
};

// Gives each test a fresh sink and an empty kit registry, then puts back the process-wide settings
// a test may have changed and checks that no kit array or child process is left.
class GhsKit : public ::testing::Test {
protected:
    void SetUp() override {
        cmdC_WIP::Get().SetSink(&sink);
        ghs_CleanUpMemory();
    }
    void TearDown() override {
        // The sink is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture is destroyed.
        cmdC_WIP::Get().SetSink(nullptr);
        // The fault and the time limit outlive the test that sets them; without these two resets a
        // later test would run with a hanging worker or a very short limit.
        tetkit::SetWorkerFault(tetkit::kWorkerNormal);
        tetkit::SetTimeLimit(tetkit::kDefaultTimeFloor, tetkit::kDefaultTimePerTriangle, tetkit::kDefaultTimePerTetrahedron);
        ghs_CleanUpMemory();
        EXPECT_EQ(0, ghs_ArrayCount());
        EXPECT_TRUE(NoChildren());
    }
    Sink sink;
};

}  // namespace

TEST_F(GhsKit, MeshesClosedSurfacesInItsLimits) {
    for (const Surface& s : {Cube(1), Cube(5), CubeWithCavity(3, 2)}) {
        Call c(s, 20000, 80000);
        ASSERT_EQ(0, c.Run());
        ASSERT_GT(c.tetCount, 0);
        EXPECT_GE(c.nodeCount, s.nodes());
        EXPECT_NEAR(s.volume, TetVolumeSum(c.xyz.data(), c.tets.data(), c.tetCount, 1), 1e-9 * s.volume);
        for (int i = 0; i < 4 * c.tetCount; ++i) ASSERT_TRUE(c.tets[i] >= 1 && c.tets[i] <= c.nodeCount);
    }
    // All the kit's working arrays went through the registry and were given back but the
    // results' (kept until clean-up).
    EXPECT_FALSE(ghs_MemoryFailure());
}

TEST_F(GhsKit, PhasesAreReported) {
    Call c(Cube(3), 20000, 80000);
    ASSERT_EQ(0, c.Run());
    for (const char* text : {"Inserting boundary nodes...", "Inserting boundary triangles...",
                             "Inserting interior nodes...", "Optimizing the tet mesh...",
                             "Cleaning and compressing the tet mesh..."})
        EXPECT_NE(sink.milestones.end(), std::find(sink.milestones.begin(), sink.milestones.end(), text)) << text;
}

TEST_F(GhsKit, LimitsTooSmallRaiseTheArgumentsAndNothingIsWrittenPastThem) {
    Surface s = Cube(4);
    Call big(s, 100000, 400000);
    ASSERT_EQ(0, big.Run());
    // The generous run tells how much this surface needs, so the cases below can fall short by
    // exactly one.
    const unsigned needNodes = big.nodeCount, needTets = big.tetCount;
    struct Case {
        unsigned nodes, tets;
        int result;
    } cases[] = {{needNodes - 1, 400000, 2000}, {100000, needTets - 1, 4000}, {needNodes - 1, needTets - 1, 4002}};
    for (const Case& k : cases) {
        Call c(s, k.nodes, k.tets);
        EXPECT_EQ(k.result, c.Run());
        EXPECT_EQ(0, c.tetCount);
        // A limit that was too small comes back as the need, and one that sufficed comes back
        // unchanged. For result 4000 the node limit stays 100000 while the tetrahedron limit goes
        // from needTets - 1 to needTets.
        EXPECT_EQ(std::max(k.nodes, k.result != 4000 ? needNodes : 0u), c.nodeLimit);
        EXPECT_EQ(std::max(k.tets, k.result != 2000 ? needTets : 0u), c.tetLimit);
    }
    Call exact(s, needNodes, needTets);
    EXPECT_EQ(0, exact.Run());
    // With too little room even for the surface's own nodes, the code differs and the limit is
    // raised only to the surface's node count, not to what the full mesh would need.
    Call tooFew(s, s.nodes() - 1, 1000);
    EXPECT_EQ(1003, tooFew.Run());
    EXPECT_EQ(static_cast<unsigned>(s.nodes()), tooFew.nodeLimit);
}

// A surface finer than the size the interior is meant to reach: the nodes' sizes, not the
// mean boundary edge, bound the tetrahedra (a size below that edge changes nothing), every
// boundary triangle still meshed and the volume filled.
TEST_F(GhsKit, NodeSizesBoundTheInteriorAboveAFineSurface) {
    const Surface s = Cube(8);
    std::vector<double> xyz(s.xyz);
    tetkit::Surface plain;
    plain.nodeCount = s.nodes();
    plain.xyz = xyz.data();
    plain.triangleCount = s.triangles();
    plain.triangles = s.tris.data();
    tetkit::Options o;
    o.sizeFactor = 1.05;
    const double meanEdge = tetkit::SizeBoundEdge(plain, o) / o.sizeFactor;
    // Each square of side 1/8 is cut by a diagonal, so a triangle has edges 1/8, 1/8 and sqrt 2 /
    // 8, with mean about 0.1423.
    ASSERT_NEAR((2.0 + std::sqrt(2.0)) / 3.0 / 8.0, meanEdge, 1e-12);
    struct Case {
        float size;  // every node's; 0 for none
        double edge;  // the bound's edge over the size factor
    } cases[] = {{0.0f, meanEdge}, {0.05f, meanEdge}, {0.5f, 0.5}};
    int tetsAtMeanEdge = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        o.elementSize = k.size;
        EXPECT_NEAR(1.05 * k.edge, tetkit::SizeBoundEdge(plain, o), 1e-6);
        Call c(s, 20000, 80000);
        std::fill(c.sizes.begin(), c.sizes.begin() + s.nodes(), k.size);
        ASSERT_EQ(0, c.Run());
        EXPECT_NEAR(s.volume, TetVolumeSum(c.xyz.data(), c.tets.data(), c.tetCount, 1), 1e-6 * s.volume);
        // The volume of a regular tetrahedron of this edge. For size 0.5 the edge is 0.525 and the
        // bound about 0.0171, some 43 times the bound at the mean edge, which leaves the factor
        // 1.5 below well clear of it.
        const double edge = 1.05 * k.edge, bound = edge * edge * edge / (6.0 * std::sqrt(2.0));
        double largest = 0.0;
        for (int t = 0; t < c.tetCount; ++t) largest = std::max(largest, TetVolumeSum(c.xyz.data(), c.tets.data() + 4 * t, 1, 1));
        // The optimisation after the refinement moves nodes, and the tetrahedra on boundary
        // triangles keep their apex: a little over the bound, far from the next case's.
        EXPECT_LE(largest, 1.5 * bound);
        // The case without sizes has to come first, since the later ones compare their counts with
        // its count.
        if (k.size == 0.0f) tetsAtMeanEdge = c.tetCount;
        else if (k.edge == meanEdge) EXPECT_EQ(tetsAtMeanEdge, c.tetCount);
        else EXPECT_LT(c.tetCount, tetsAtMeanEdge / 2);
    }
}

TEST_F(GhsKit, SurfaceFaultsAreClassifiedWithTheirReport) {
    // Two cubes touching at a corner: the corner node repeated.
    Surface touching = Join(Cube(1), Cube(1, 1.0, 1.0));
    struct Case {
        const char* name;
        Surface s;
        int result;
    } cases[] = {{"hole", OpenCube(), 1001}, {"pushed node", PushedCube(), 3104}, {"slab", Slab(1e-11), 1000},
                  {"repeated node", touching, 3105}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        Call c(k.s, 10000, 40000);
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(k.result, c.Run());
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
        EXPECT_EQ(0, c.tetCount);
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(c.report[i] >= 0 && c.report[i] <= k.s.nodes());
    }
    // The hole's report is one of the removed triangle's edges.
    {
        Call c(OpenCube(), 10000, 40000);
        c.Run();
        Surface full = Cube(1);
        // Takes the last triangle of the whole cube as the one OpenCube leaves out; the two must
        // stay in step.
        std::vector<int> gone(full.tris.end() - 3, full.tris.end());
        EXPECT_NE(gone.end(), std::find(gone.begin(), gone.end(), c.report[0] - 1));
        EXPECT_NE(gone.end(), std::find(gone.begin(), gone.end(), c.report[1] - 1));
    }
    // The pushed node's crossing edge starts or ends at it.
    {
        Call c(PushedCube(), 10000, 40000);
        c.Run();
        EXPECT_TRUE(c.report[0] == 1 || c.report[1] == 1);
        EXPECT_GT(c.report[4], 0);
    }
}

TEST_F(GhsKit, InterruptGivesMinus8) {
    // A hanging worker never finishes by itself, so the interruption is what ends this call.
    tetkit::SetWorkerFault(tetkit::kWorkerHang);
    sink.start = std::chrono::steady_clock::now();
    sink.interruptAfterMs = 200;
    Call c(Cube(2), 10000, 40000);
    EXPECT_EQ(-8, c.Run());
    EXPECT_LT(std::chrono::steady_clock::now() - sink.start, std::chrono::milliseconds(1200));
}

TEST_F(GhsKit, WorkerDeathIsAFatalStopThatUnwindsCleanly) {
    // Counted before any run, and compared only after the clean-up, because the kit's registered
    // arrays may still be held when the exception leaves Run.
    long before = mem_LiveBlockCount();
    for (auto fault : {tetkit::kWorkerSegfault, tetkit::kWorkerExitEarly}) {
        tetkit::SetWorkerFault(fault);
        Call c(Cube(2), 10000, 40000);
        try {
            c.Run();
            ADD_FAILURE() << "no fatal stop";
        } catch (const nex_TextException& e) {
            EXPECT_EQ("Fatal STOP", e.Text().AsStdString());
        }
        EXPECT_EQ(0, c.tetCount);
        EXPECT_TRUE(NoChildren());
    }
    ghs_CleanUpMemory();
    EXPECT_EQ(before, mem_LiveBlockCount());
}

TEST_F(GhsKit, NoTetrahedraAndTimeOutAreFailures) {
    // A short floor with nothing added per triangle makes the hanging worker run out of time
    // quickly; TearDown restores the defaults.
    tetkit::SetTimeLimit(0.5, 0.0);
    struct Case {
        tetkit::WorkerFault fault;
        int result;
    } cases[] = {{tetkit::kWorkerNoTets, 5000}, {tetkit::kWorkerHang, 5001}};
    for (auto& k : cases) {
        tetkit::SetWorkerFault(k.fault);
        Call c(Cube(2), 10000, 40000);
        EXPECT_EQ(k.result, c.Run());
        EXPECT_EQ(0, c.tetCount);
    }
    // A surface enclosing no volume: two triangles back to back... closed, but flat.
    Surface none;
    none.xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    none.tris = {0, 1, 2, 0, 2, 1, 1, 3, 2, 1, 2, 3};
    Call c(none, 10000, 40000);
    EXPECT_NE(0, c.Run());
    EXPECT_EQ(0, c.tetCount);
}

TEST_F(GhsKit, FailedAllocationEndsTheRunWithMinus2) {
    mem_SimulateExhaustion(1);
    Call c(Cube(2), 10000, 40000);
    EXPECT_EQ(-2, c.Run());
    // The simulated shortage is lifted first, yet the failure flag stays set until the clean-up
    // clears it; only then is the second run expected to succeed.
    mem_SimulateExhaustion(0);
    EXPECT_TRUE(ghs_MemoryFailure());
    ghs_CleanUpMemory();
    EXPECT_FALSE(ghs_MemoryFailure());
    Call again(Cube(2), 10000, 40000);
    EXPECT_EQ(0, again.Run());
}

}  // namespace CAE_TEST_FILE
