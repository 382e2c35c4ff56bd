// The TGrid kit through its C entry points, on the real engine (TetGen in a worker process).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/tet_surfaces.h"
#include "tetkit/TG_Kit.h"
#include "tetkit/tetkit_Engine.h"

namespace CAE_TEST_FILE {

using namespace tet_fixtures;

namespace {

// A domain holding the surface: node thread 1, boundary thread 2.
struct Domain {
    // Filled by TG_Domain_Create and given back by the destructor. The counts and first thread
    // read from it are refreshed with TG_Domain_Extract first, as Read and the tests below do.
    TG_Domain d{};
    // Feeds the surface in through the C calls, nodes before the faces that name them. The checks
    // are EXPECT because a constructor cannot hold gtest's ASSERT, so a call that fails is
    // reported and the building goes on.
    explicit Domain(const Surface& s) {
        TG_Initialize();
        EXPECT_EQ(0, TG_Domain_Create(&d, s.nodes(), 0, s.triangles(), 0));
        TG_Thread nodes, faces;
        TG_Thread_Initialize(&nodes);
        nodes.id = 1;
        nodes.type = TG_THREAD_NODES;
        EXPECT_EQ(0, TG_Thread_Create(&nodes, &d));
        for (int i = 0; i < s.nodes(); ++i) {
            TG_Node n;
            TG_Node_Initialize(&n);
            // Kit ids count from 1 while the surface's arrays count from 0: point 0 becomes node
            // 1, and a triangle 0, 1, 2 is passed as nodes 1, 2, 3.
            n.id = i + 1;
            n.x = s.xyz[3 * i];
            n.y = s.xyz[3 * i + 1];
            n.z = s.xyz[3 * i + 2];
            EXPECT_EQ(0, TG_Node_Create(&n, &nodes, &d));
        }
        TG_Thread_Initialize(&faces);
        faces.id = 2;
        faces.type = TG_THREAD_BOUNDARY;
        EXPECT_EQ(0, TG_Thread_Create(&faces, &d));
        for (int t = 0; t < s.triangles(); ++t) {
            TG_Face f;
            TG_Face_Initialize(&f);
            f.id = t + 1;
            f.nodeCount = 3;
            for (int k = 0; k < 3; ++k) f.nodes[k] = s.tris[3 * t + k] + 1;
            EXPECT_EQ(0, TG_Face_Create(&f, &faces, &d));
        }
    }
    ~Domain() { TG_Domain_Delete(&d); }

    // Walks the threads as a caller does: node coordinates and cells.
    void Read(std::vector<double>& xyz, std::vector<int>& cells, int& cellThread) {
        // An ASSERT here leaves only Read, not the test that called it, so the caller must still
        // check that cells were filled. The extract renews d, whose node count then takes in
        // whatever nodes the run added.
        ASSERT_EQ(0, TG_Domain_Extract(&d, d.id));
        // Sized once by the domain's node count and then filled by id, so the order in which
        // threads and nodes are walked does not matter. It relies on the ids running from 1 to
        // that count.
        xyz.assign(3 * d.nodeCount, 0.0);
        cells.clear();
        // Threads, and the nodes and cells in each, are chained by id. The next id is read from
        // the extracted record, and 0 ends the chain.
        for (int tid = d.firstThread; tid;) {
            TG_Thread t;
            ASSERT_EQ(0, TG_Thread_Extract(&t, tid, &d));
            if (t.type == TG_THREAD_NODES) {
                for (int id = t.first; id;) {
                    TG_Node n;
                    ASSERT_EQ(0, TG_Node_Extract(&n, id, &d));
                    xyz[3 * (id - 1)] = n.x;
                    xyz[3 * (id - 1) + 1] = n.y;
                    xyz[3 * (id - 1) + 2] = n.z;
                    id = n.next;
                }
            } else if (t.type == TG_THREAD_CELLS) {
                // With several cell threads the last one walked is kept; with none the caller's
                // value stays as it was.
                cellThread = t.id;
                for (int id = t.first; id;) {
                    TG_Cell c;
                    ASSERT_EQ(0, TG_Cell_Extract(&c, id, &d));
                    // The node ids stay 1-based here, which is why the volume sum over these cells
                    // is told to count from 1.
                    cells.insert(cells.end(), c.nodes, c.nodes + 4);
                    id = c.next;
                }
            }
            tid = t.next;
        }
    }
};

std::vector<std::pair<std::string, int>> g_progress;
// The percentage is cut to a whole number, so 99.9 is kept as 99 and a test looking for 100 needs
// a report that truly reached it.
void RecordProgress(const char* key, double percent) { g_progress.emplace_back(key, static_cast<int>(percent)); }

// Milliseconds after g_start at which InterruptLater begins to ask for a stop; any negative value
// means it never asks.
int g_interruptAfterMs = -1;
std::chrono::steady_clock::time_point g_start;
int InterruptLater() {
    return g_interruptAfterMs >= 0 &&
           std::chrono::steady_clock::now() - g_start > std::chrono::milliseconds(g_interruptAfterMs);
}

class TgKit : public ::testing::Test {
protected:
    // The engine's settings and the kit's callbacks outlast a test, so they are put back here,
    // which gtest does even after a failed ASSERT. Each test may therefore change them freely and
    // expect the defaults at its start.
    void TearDown() override {
        tetkit::SetWorkerFault(tetkit::kWorkerNormal);
        tetkit::SetTimeLimit(tetkit::kDefaultTimeFloor, tetkit::kDefaultTimePerTriangle, tetkit::kDefaultTimePerTetrahedron);
        tetkit::SetOptimisationBudget(tetkit::kDefaultOptimisationFloor, tetkit::kDefaultOptimisationFactor);
        TG_SetInterruptFunction(nullptr);
        TG_SetProgressFunction(nullptr);
        g_interruptAfterMs = -1;
        EXPECT_TRUE(NoChildren());
    }
};

}  // namespace

TEST_F(TgKit, MeshesClosedSurfacesWithCavitiesLeftEmpty) {
    struct Case {
        const char* name;
        Surface s;
    } cases[] = {{"cube", Cube(1)},
                 {"fine cube", Cube(6)},
                 {"cube with cavity", CubeWithCavity(4, 2)},
                 {"cubes touching along an edge", CubesAlongEdge(3)},
                 {"cubes touching at a corner", CubesAtCorner(2)}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Domain dom(c.s);
        ASSERT_EQ(0, TG_Mesh_Domain(&dom.d, 0, 0, 2));
        std::vector<double> xyz;
        std::vector<int> cells;
        int cellThread = 0;
        dom.Read(xyz, cells, cellThread);
        ASSERT_GT(cells.size(), 0u);
        // The sum must match the volume both ways: tetrahedra filling a cavity would raise it, and
        // a part left unmeshed would lower it.
        EXPECT_NEAR(c.s.volume, TetVolumeSum(xyz.data(), cells.data(), cells.size() / 4, 1), 1e-9 * c.s.volume);
        // Boundary nodes kept where they were.
        for (std::size_t i = 0; i < c.s.xyz.size(); ++i) ASSERT_EQ(c.s.xyz[i], xyz[i]);
        // Every boundary face has its cell, and that cell holds the face's nodes.
        for (int t = 0; t < c.s.triangles(); ++t) {
            TG_Face f;
            ASSERT_EQ(0, TG_Face_Extract(&f, t + 1, &dom.d));
            // A face has room for a cell on either side. On the boundary only the first is filled,
            // and 0 in the second says that nothing lies beyond.
            ASSERT_GT(f.cells[0], 0);
            EXPECT_EQ(0, f.cells[1]);
            TG_Cell cell;
            ASSERT_EQ(0, TG_Cell_Extract(&cell, f.cells[0], &dom.d));
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(std::count(cell.nodes, cell.nodes + 4, f.nodes[k]) == 1);
        }
        EXPECT_EQ(0, TG_Mesh_Check(&dom.d));
        int unused = -1;
        EXPECT_EQ(0, TG_Unused_Node_Count(&unused, &dom.d));
        EXPECT_EQ(0, unused);
        // Quality and size over the cells: skewness within [0, 1), sizes summing to the volume.
        int count = 0;
        // The limits start the wrong way round, low at 1e10 and high at -1e10, so that the first
        // cell measured replaces both.
        double lo = 1e10, hi = -1e10, sum = 0;
        // Measure 4 is the skewness and measure 1, asked for below, the cell's volume.
        ASSERT_EQ(0, TG_Cell_Limits(4, &count, &lo, &hi, &sum, cellThread, &dom.d));
        EXPECT_EQ(static_cast<int>(cells.size() / 4), count);
        EXPECT_GE(lo, 0.0);
        EXPECT_LT(hi, 1.0);
        // Only the limits are started again. The sum still holds the total of the skewnesses, so
        // the volume check below passes only if the call sets its sum afresh instead of adding to
        // it.
        lo = 1e10, hi = -1e10;
        ASSERT_EQ(0, TG_Cell_Limits(1, &count, &lo, &hi, &sum, cellThread, &dom.d));
        EXPECT_NEAR(c.s.volume, sum, 1e-9);
        EXPECT_GT(lo, 0.0);
    }
}

TEST_F(TgKit, BadSurfacesFailWithTheNodesAtTheFault) {
    struct Case {
        const char* name;
        Surface s;
        int result;
        // The loop below looks for each id listed, so all of them must be reported, not just one.
        // An empty list asks only that some node is named.
        std::vector<int> mustHoldOneOf;  // 1-based kit ids at the fault
    } cases[] = {
        {"hole", OpenCube(), 2, {}},
        {"node pushed through", PushedCube(), 2, {1}},
        {"slab 1e-11 thick", Slab(1e-11), 2, {}},
        // Four sides on one edge that do not alternate round it bound no material pairwise.
        {"cubes along an edge, one inside out", CubesAlongEdge(2, true), 2, {}},
    };
    // The hole: the nodes of the removed triangle's open edges.
    Surface open = OpenCube();
    Surface full = Cube(1);
    // The open cube is a cube without its last triangle, so the nodes round the hole are the last
    // three entries of the full cube's triangles, plus 1 to make them kit ids.
    for (int k = 0; k < 3; ++k) cases[0].mustHoldOneOf.push_back(full.tris[full.tris.size() - 3 + k] + 1);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Domain dom(c.s);
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(c.result, TG_Mesh_Domain(&dom.d, 0, 0, 2));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
        int n = 0;
        // Count first, then list: the count gives the size of the array that the list call fills.
        ASSERT_EQ(0, TG_Unmeshed_Node_Count(&n, &dom.d));
        ASSERT_GT(n, 0);
        std::vector<int> ids(n);
        ASSERT_EQ(0, TG_Unmeshed_Node_List(ids.data(), n, &dom.d));
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        for (int want : c.mustHoldOneOf) EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), want)) << want;
        // The extract brings the cell count up to date after the run; a failed run must leave no
        // cells behind.
        TG_Domain_Extract(&dom.d, dom.d.id);
        EXPECT_EQ(0, dom.d.cellCount);
    }
}

TEST_F(TgKit, WorkerFaultsAreFailuresAndLeaveNoProcess) {
    struct Case {
        tetkit::WorkerFault fault;
        int result;
    } cases[] = {{tetkit::kWorkerSegfault, 5}, {tetkit::kWorkerExitEarly, 5}, {tetkit::kWorkerNoTets, 1},
                 {tetkit::kWorkerHang, 4}};
    // One second whatever the number of triangles, so the hanging worker is ended well inside the
    // three seconds checked below.
    tetkit::SetTimeLimit(1.0, 0.0);
    for (auto& c : cases) {
        SCOPED_TRACE(c.fault);
        tetkit::SetWorkerFault(c.fault);
        Domain dom(Cube(2));
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(c.result, TG_Mesh_Domain(&dom.d, 0, 0, 2));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
        TG_Domain_Extract(&dom.d, dom.d.id);
        EXPECT_EQ(0, dom.d.cellCount);
        // Checked while the domain is still alive: the worker must be gone when the meshing call
        // returns, not when the domain is deleted.
        EXPECT_TRUE(NoChildren());
    }
}

// A run sized by a volume bound gets time for the tetrahedra the bound asks for (three times the
// enclosed volume over it), beside the floor; without a bound, the floor alone ends a hang.
TEST_F(TgKit, TheTimeLimitGrowsWithTheTetrahedraAsked) {
    struct Hooks : tetkit::Hooks {
        tetkit::Allocator& Arrays() override { return arrays; }
        tetkit::PlainAllocator arrays;
    };
    struct Case {
        double maxVolume;
        // Without a bound the run must end before 0.9 s, short of the extra second, so the two
        // ranges cannot be mistaken for each other.
        double atLeast, below;  // seconds
    } cases[] = {{0.0, 0.2, 0.9}, {1e-3, 1.2, 3.0}};
    const Surface cube = Cube(2);
    // Holds pointers into cube, which must outlive it. The engine takes the 0-based indices as
    // they are, with none of the kit's ids.
    const tetkit::Surface in{cube.nodes(), cube.xyz.data(), cube.triangles(), cube.tris.data()};
    // 0.2 s floor and, for the bound of 1e-3 on the unit cube, 3000 tetrahedra asked: 1 s more.
    tetkit::SetTimeLimit(0.2, 0.0, 1.0 / 3000.0);
    // A hanging worker ends only by the limit, so the seconds reported measure the limit itself.
    tetkit::SetWorkerFault(tetkit::kWorkerHang);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxVolume);
        tetkit::Options o;
        o.maxVolume = c.maxVolume;
        Hooks hooks;
        tetkit::Result r;
        tetkit::Run(in, o, hooks, r);
        EXPECT_EQ(tetkit::kTimedOut, r.status);
        EXPECT_GE(r.seconds, c.atLeast);
        EXPECT_LT(r.seconds, c.below);
        EXPECT_TRUE(NoChildren());
    }
}

// An optimisation that runs past its budget is given up, and the tetrahedra made again with the
// engine's lighter optimisation, once; within the budget the run waits for it, up to the run's
// own time limit.
TEST_F(TgKit, AnOptimisationPastItsBudgetIsMadeAgainLighter) {
    struct Hooks : tetkit::Hooks {
        tetkit::Allocator& Arrays() override { return arrays; }
        tetkit::PlainAllocator arrays;
    };
    const Surface cube = Cube(2);
    const tetkit::Surface in{cube.nodes(), cube.xyz.data(), cube.triangles(), cube.tris.data()};
    struct Case {
        tetkit::WorkerFault fault;
        double budget;  // seconds
        // The slow optimisation with 0.3 s is given up and made again lighter. With 30 s the
        // budget is never reached, and the 3 s limit ends the run first. An ordinary run finishes
        // inside 0.3 s and keeps its full optimisation.
        tetkit::Status status;
        bool lighter;
    } cases[] = {{tetkit::kWorkerSlowOptimisation, 0.3, tetkit::kOk, true},
                 {tetkit::kWorkerSlowOptimisation, 30.0, tetkit::kTimedOut, false},
                 {tetkit::kWorkerNormal, 0.3, tetkit::kOk, false}};
    tetkit::SetTimeLimit(3.0, 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        tetkit::SetWorkerFault(c.fault);
        // A factor of 0 leaves the floor as the whole budget, so the seconds in the table are
        // exactly what the run gets.
        tetkit::SetOptimisationBudget(c.budget, 0.0);
        Hooks hooks;
        tetkit::Result r;
        tetkit::Run(in, tetkit::Options{}, hooks, r);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.lighter, r.lighterOptimisation);
        if (c.status == tetkit::kOk) {
            EXPECT_GT(r.tetCount, 0);
            EXPECT_NEAR(cube.volume, TetVolumeSum(r.xyz, r.tets, r.tetCount, 0), 1e-9 * cube.volume);
            // Under the 3 s limit by a margin, so it was the budget that ended the slow
            // optimisation.
            EXPECT_LT(r.seconds, 2.5);
        }
        // The result's arrays belong to this allocator, so they are released only after the volume
        // has been summed from them.
        hooks.arrays.ReleaseAll();
        EXPECT_TRUE(NoChildren());
    }
}

TEST_F(TgKit, InterruptEndsTheWorkerWithinASecond) {
    tetkit::SetWorkerFault(tetkit::kWorkerHang);
    g_interruptAfterMs = 200;
    // The clock starts before the domain is built, so building it counts towards the 200 ms. The
    // bound of 1200 ms is those 200 plus the second allowed for ending the worker.
    g_start = std::chrono::steady_clock::now();
    TG_SetInterruptFunction(InterruptLater);
    Domain dom(Cube(2));
    EXPECT_EQ(3, TG_Mesh_Domain(&dom.d, 0, 0, 2));
    EXPECT_LT(std::chrono::steady_clock::now() - g_start, std::chrono::milliseconds(1200));
    EXPECT_TRUE(NoChildren());
}

TEST_F(TgKit, ProgressRunsThroughBothKeys) {
    // The list is shared by the whole program and nothing else empties it, so reports from an
    // earlier use would otherwise count as seen.
    g_progress.clear();
    TG_SetProgressFunction(RecordProgress);
    Domain dom(Cube(3));
    ASSERT_EQ(0, TG_Mesh_Domain(&dom.d, 0, 0, 2));
    auto seen = [](const char* key, int percent) {
        return std::find(g_progress.begin(), g_progress.end(), std::make_pair(std::string(key), percent)) !=
               g_progress.end();
    };
    EXPECT_TRUE(seen("tet_InitialProgress", 0));
    EXPECT_TRUE(seen("tet_InitialProgress", 100));
    EXPECT_TRUE(seen("tet_RefineProgress", 0));
    EXPECT_TRUE(seen("tet_RefineProgress", 100));
    // Nothing may be reported after the final 100.
    EXPECT_EQ(std::make_pair(std::string("tet_RefineProgress"), 100), g_progress.back());
}

TEST_F(TgKit, HandlersRestoreExactlyWhatInstallChanged) {
    struct sigaction ign{}, before{}, pipeBefore{}, now{};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    // Keeps the program's own SIGCHLD action, put back on the last line since TearDown does not
    // touch signals.
    sigaction(SIGCHLD, &ign, &before);
    sigaction(SIGPIPE, nullptr, &pipeBefore);
    ASSERT_EQ(0, TG_Handlers_Install());
    ASSERT_EQ(0, TG_Handlers_Install());  // a second install keeps the first saved state
    sigaction(SIGCHLD, nullptr, &now);
    // While SIGCHLD is ignored, ended children are reaped by the system and waiting for one cannot
    // give its exit status, so the default action is needed during a run.
    EXPECT_EQ(SIG_DFL, now.sa_handler);
    sigaction(SIGPIPE, nullptr, &now);
    // With SIGPIPE ignored, a write to a pipe whose reader has ended returns an error instead of
    // killing the program.
    EXPECT_EQ(SIG_IGN, now.sa_handler);
    // A run works while the program ignores its children's ends.
    {
        Domain dom(Cube(1));
        EXPECT_EQ(0, TG_Mesh_Domain(&dom.d, 0, 0, 2));
    }
    ASSERT_EQ(0, TG_Handlers_Restore());
    ASSERT_EQ(0, TG_Handlers_Restore());
    sigaction(SIGCHLD, nullptr, &now);
    // Had the second install saved the state again, it would have stored the default action, and
    // this would find SIG_DFL.
    EXPECT_EQ(SIG_IGN, now.sa_handler);
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(pipeBefore.sa_handler, now.sa_handler);
    sigaction(SIGCHLD, &before, nullptr);
}

TEST_F(TgKit, ParametersByNameAndWhatTheySelect) {
    EXPECT_EQ(0, TG_Mesh_Set_Int_Parameter("Add_Interior_Nodes", 1));
    EXPECT_EQ(0, TG_Mesh_Set_Real_Parameter("Jiggle_Factor", 0.01));
    EXPECT_EQ(0, TG_Mesh_Set_Int_Parameter("Perturb_Problem_Nodes", 1));
    EXPECT_EQ(0, TG_Mesh_Set_Real_Parameter("Node_Perturbation", 1.0));
    EXPECT_EQ(0, TG_Mesh_Set_Int_Parameter("Single_Volume", 1));
    // The name exists but takes a real value, so the whole-number call must refuse it, just as it
    // refuses an unknown name.
    EXPECT_NE(0, TG_Mesh_Set_Int_Parameter("Jiggle_Factor", 1));
    EXPECT_NE(0, TG_Mesh_Set_Int_Parameter("No_Such_Parameter", 1));
    EXPECT_NE(0, TG_Mesh_Set_Real_Parameter("No_Such_Parameter", 1.0));
    // Without interior nodes the mesh of a 3 x 3 cube uses its boundary nodes only.
    Surface s = Cube(3);
    TG_Initialize();
    {
        Domain dom(s);
        // Set after the domain is built, because its constructor calls TG_Initialize and that call
        // must not come between the setting and the run.
        TG_Mesh_Set_Int_Parameter("Add_Interior_Nodes", 0);
        ASSERT_EQ(0, TG_Mesh_Domain(&dom.d, 0, 0, 2));
        TG_Domain_Extract(&dom.d, dom.d.id);
        // Up to eight nodes beyond the surface's own are let through, so the check is a close
        // bound and not an exact count.
        EXPECT_LE(dom.d.nodeCount, s.nodes() + 8);
    }
    // Two separate solids are refused with Single_Volume and meshed without it; two corners of
    // one solid touching along an edge are one volume.
    struct Case {
        const char* name;
        Surface s;
        // A refusal gives result 1, the same as a worker that makes no tetrahedra.
        int single, result;
    } volumes[] = {{"two solids", Join(Cube(1), Cube(1, 1.0, 3.0)), 1, 1},
                   {"two solids", Join(Cube(1), Cube(1, 1.0, 3.0)), 0, 0},
                   {"touching along an edge", CubesAlongEdge(2), 1, 0},
                   {"touching along an edge, and a third apart", Join(CubesAlongEdge(2), Cube(1, 1.0, 3.0)), 1, 1}};
    for (auto& c : volumes) {
        SCOPED_TRACE(c.name);
        Domain dom(c.s);
        TG_Mesh_Set_Int_Parameter("Single_Volume", c.single);
        EXPECT_EQ(c.result, TG_Mesh_Domain(&dom.d, 0, 0, 2));
    }
    // TearDown does not reset parameters set by name, so this one is cleared here.
    TG_Mesh_Set_Int_Parameter("Single_Volume", 0);
    char sw[128];
    tetkit::Options o;
    tetkit::Switches(o, false, sw, sizeof sw);
    // These are TetGen's switches, compared as a whole string, so any change to the defaults shows
    // here. Among them p meshes a closed surface, Y keeps its triangles unsplit and z counts from
    // 0, as the engine's arrays do.
    EXPECT_STREQ("pYzq1.414/18O7/7o/140", sw);
    o.tolerant = true;
    tetkit::Switches(o, false, sw, sizeof sw);
    // The tolerant run adds M, relaxes the quality bound from 1.414/18 to 2 and goes from O7 to
    // O9.
    EXPECT_STREQ("pYzMq2O9/7o/140", sw);
}

TEST_F(TgKit, QualityMeasures) {
    // Every other corner of a cube: all six edges have length √8, so this is a regular
    // tetrahedron, whose skewness is 0.
    const double a[3] = {1, 1, 1}, b[3] = {1, -1, -1}, c[3] = {-1, 1, -1}, d[3] = {-1, -1, 1};
    EXPECT_NEAR(0.0, tetkit::TetSkewness(a, b, c, d), 1e-12);
    // The fourth corner lies 1e-9 above the first, leaving almost no volume, so the skewness must
    // come close to 1.
    const double flat[3] = {0.0, 0.0, 1e-9}, p[3] = {1, 0, 0}, q[3] = {0, 1, 0}, o[3] = {0, 0, 0};
    EXPECT_GT(tetkit::TetSkewness(o, p, q, flat), 0.9999999);
    const double e[3] = {0.5, std::sqrt(3.0) / 2, 0};
    EXPECT_NEAR(0.0, tetkit::TriangleSkewness(o, p, e), 1e-12);
    const double line[3] = {2, 0, 0};
    // Three points in a line have no area. The result must be exactly 1, not a division by zero
    // carried through.
    EXPECT_EQ(1.0, tetkit::TriangleSkewness(o, p, line));
}

TEST_F(TgKit, DiagnosticsAndNastranFile) {
    Surface s = Cube(2);
    // Added at the end, so its kit id equals the node count, which is what the free node list is
    // checked against.
    s.xyz.insert(s.xyz.end(), {5, 5, 5});  // a node no face uses
    Domain dom(s);
    int n = -1;
    ASSERT_EQ(0, TG_Free_Node_Count(&n, &dom.d));
    ASSERT_EQ(1, n);
    int id = 0;
    ASSERT_EQ(0, TG_Free_Node_List(&id, 1, &dom.d));
    EXPECT_EQ(s.nodes(), id);
    ASSERT_EQ(0, TG_Multi_Node_Count(&n, &dom.d));
    EXPECT_EQ(0, n);
    ASSERT_EQ(0, TG_NonDelaunay_Face_Count(&n, 0, &dom.d));
    EXPECT_EQ(0, n);  // right-angled grid triangles: no node strictly inside a diametral sphere
    int count = 0;
    double lo = 1e10, hi = -1e10, sum = 0;
    ASSERT_EQ(0, TG_Face_Size_Limits(&count, &lo, &hi, &sum, 2, &dom.d));
    // Six sides of 2 x 2 squares, two triangles each: 6 x 4 x 2 = 48, and their areas add up to
    // the unit cube's 6.
    EXPECT_EQ(48, count);
    EXPECT_NEAR(6.0, sum, 1e-12);
    const char* file = "tg_kit_test.nas";
    ASSERT_EQ(0, TG_Write_Nastran_File(&dom.d, file));
    std::ifstream in(file);
    // The parentheses round the first iterator keep the line from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("GRID,1,,0,0,0"));
    // Element 1 with property 2, the id of the boundary thread that holds the faces.
    EXPECT_NE(std::string::npos, text.find("CTRIA3,1,2,"));
    std::remove(file);
}

}  // namespace CAE_TEST_FILE
