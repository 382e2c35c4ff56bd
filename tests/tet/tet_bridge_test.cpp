// The two tetrahedral mesher bridges, used as the application's mesh module uses them, on the
// real kits (TetGen in a worker process).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_Mesh.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "app/uti/uti_CoordCont3D.h"
#include "app/uti/uti_InterruptedException.h"
#include "fixtures/tet_surfaces.h"
#include "mut/impl/mut_MeshOutcome.h"
#include "tet/impl/tet_FluentMesher.h"
#include "tet/impl/tet_SimulogMesher.h"
#include "tetkit/tetkit_Engine.h"

namespace CAE_TEST_FILE {

using namespace tet_fixtures;

namespace {

std::unique_ptr<bme_Mesh> MakeMesh(const Surface& s) {
    // The range constructor narrows the surface's doubles to float, so tests that compare
    // coordinates must cast the expected value to float first.
    std::vector<float> xyz(s.xyz.begin(), s.xyz.end());
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(s.triangles(), "S3", s.tris.data(), 3)};
    return std::make_unique<bme_Mesh>(1u, static_cast<unsigned>(s.nodes()), coords, 1u, classes, bme_MESH_ORPHAN,
                                      3u, nullptr);
}

// Stands in for the progress display: it records what the meshers post and can ask them to stop
// after a set time. The fixture registers it for the length of one test.
class Sink : public cmdC_WIPSink {
public:
    struct Event {
        std::string text;
        double percent;
        cmdC_WIPEvent::Kind kind;
    };
    // The text is copied into a std::string, so a recorded event does not depend on the posted one
    // staying alive.
    void Post(const cmdC_WIPEvent& e) override { events.push_back({e.text.AsStdString(), e.percent, e.kind}); }
    // A negative interruptAfterMs turns interruption off. With 200, the answer becomes true once
    // more than 200 ms have passed since start, and stays true until a test resets either field.
    bool Interrupted() override {
        return interruptAfterMs >= 0 &&
               std::chrono::steady_clock::now() - start > std::chrono::milliseconds(interruptAfterMs);
    }
    // Counts exact matches of both kind and text; each comparison adds 0 or 1 to n. A text with an
    // added attempt number therefore does not count as the plain one.
    int Count(cmdC_WIPEvent::Kind kind, const std::string& text) const {
        int n = 0;
        for (const Event& e : events) n += e.kind == kind && e.text == text;
        return n;
    }
    std::vector<Event> events;
    int interruptAfterMs = -1;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// A mesher's result copied into plain arrays: tetrahedron i has its nodes at cells[4 * i] to
// cells[4 * i + 3], while tets and codes have one entry for each boundary triangle.
struct Output {
    std::vector<float> x, y, z;
    std::vector<int> cells;  // 4 per tetrahedron
    std::vector<int> tets;
    std::vector<signed char> codes;
};

// Reads a mesher's result as the mesh module does.
Output Read(const tet_Mesher& m, int triangles) {
    // The arrays are sized from NumNodes and NumElems, so Generate must have succeeded before this
    // is called.
    Output o;
    o.x.assign(m.NumNodes(), 0.f);
    o.y.assign(m.NumNodes(), 0.f);
    o.z.assign(m.NumNodes(), 0.f);
    EXPECT_TRUE(m.GetNodeCoords(o.x.data(), o.y.data(), o.z.data()));
    o.cells.assign(4 * m.NumElems(), -1);
    // GetConnectivity takes one pointer per tetrahedron. The rows point into the flat cells array,
    // which must not be resized between here and the call.
    std::vector<int*> rows(m.NumElems());
    for (int i = 0; i < m.NumElems(); ++i) rows[i] = &o.cells[4 * i];
    EXPECT_TRUE(m.GetConnectivity(rows.data()));
    // No valid tetrahedron index or face code equals -7, so an entry the mesher leaves unwritten
    // fails the callers' range checks instead of passing as tetrahedron 0.
    o.tets.assign(triangles, -7);
    o.codes.assign(triangles, -7);
    EXPECT_TRUE(m.ComputeFaceCodes(triangles, o.tets.data(), o.codes.data()));
    return o;
}

// Interleaves the three coordinate arrays as x, y, z per node, the layout TetVolumeSum reads, and
// sums over all the tetrahedra.
double Volume(const Output& o) {
    std::vector<float> xyz;
    for (std::size_t i = 0; i < o.x.size(); ++i) xyz.insert(xyz.end(), {o.x[i], o.y[i], o.z[i]});
    return TetVolumeSum(xyz.data(), o.cells.data(), static_cast<int>(o.cells.size() / 4), 0);
}

// The face numbering both bridges share: code c is the face opposite connectivity node kOpp[c].
constexpr int kOpposite[5] = {-1, 3, 2, 0, 1};

// Holds the setup for tests that change process-wide state: the progress sink, debug flag 825, the
// worker's fault and time limit, and an environment variable. TearDown puts them back, so a test
// may change them and return early.
class Bridges : public ::testing::Test {
protected:
    void SetUp() override {
        cmdC_WIP::Get().SetSink(&sink);
        typ_DebugFlags::SetDebugFlags(825, 0);
    }
    void TearDown() override {
        // The sink is a member of the fixture, so it must be unregistered before the fixture is
        // destroyed, or later progress would be posted to a dead object.
        cmdC_WIP::Get().SetSink(nullptr);
        typ_DebugFlags::SetDebugFlags(825, 0);
        tetkit::SetWorkerFault(tetkit::kWorkerNormal);
        tetkit::SetTimeLimit(tetkit::kDefaultTimeFloor, tetkit::kDefaultTimePerTriangle, tetkit::kDefaultTimePerTetrahedron);
        unsetenv("ZELVAR_TEST_TET_FAILURE");
        // Runs after every test on this fixture, so a worker process left behind is reported
        // against the test that started it.
        EXPECT_TRUE(NoChildren());
    }
    // Runs f on a new mesher of each kind, with true for TGrid and false for GHS3D. The first
    // mesher is destroyed before the second is made. A failed ASSERT inside f returns from f
    // alone, so the other bridge is still tried.
    template <class F>
    void ForBoth(F&& f) {
        {
            SCOPED_TRACE("TGrid");
            tet_FluentMesher m;
            f(m, true);
        }
        {
            SCOPED_TRACE("GHS3D");
            tet_SimulogMesher m;
            f(m, false);
        }
    }
    Sink sink;
};

}  // namespace

TEST_F(Bridges, ClosedSurfacesFillWithTetrahedraOnEveryBoundaryTriangle) {
    struct Case {
        const char* name;
        Surface s;
    } cases[] = {{"cube", Cube(1)}, {"fine cube", Cube(5)}, {"cube with cavity", CubeWithCavity(4, 2)}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = MakeMesh(c.s);
        ForBoth([&](tet_Mesher& m, bool) {
            ASSERT_TRUE(m.Generate(mesh.get(), true));
            Output o = Read(m, c.s.triangles());
            // The tolerance is relative to the volume. A gap or an overlap between tetrahedra
            // would shift the sum even where each boundary triangle has its tetrahedron.
            EXPECT_NEAR(c.s.volume, Volume(o), 1e-9 * c.s.volume);
            for (int t = 0; t < c.s.triangles(); ++t) {
                ASSERT_GE(o.tets[t], 0) << t;
                ASSERT_LT(o.tets[t], m.NumElems());
                ASSERT_TRUE(o.codes[t] >= 1 && o.codes[t] <= 4);
                // The coded face of the tetrahedron is the triangle.
                const int* cell = &o.cells[4 * o.tets[t]];
                // Collects the three nodes left when the one opposite the coded face is dropped:
                // code 1 has kOpposite 3, so nodes 0, 1 and 2 of the cell remain.
                std::vector<int> face;
                for (int k = 0; k < 4; ++k)
                    if (k != kOpposite[o.codes[t]]) face.push_back(cell[k]);
                std::vector<int> tri(c.s.tris.begin() + 3 * t, c.s.tris.begin() + 3 * t + 3);
                // Both lists are sorted because the check is about which nodes the face has, not
                // the order or the side it is seen from.
                std::sort(face.begin(), face.end());
                std::sort(tri.begin(), tri.end());
                EXPECT_EQ(tri, face);
            }
            int** rows = nullptr;
            EXPECT_EQ(0, m.GetTriElems(rows));
            // Arrays shorter than the triangles are refused, not written past.
            std::vector<int> tets(c.s.triangles() - 1);
            std::vector<signed char> codes(c.s.triangles() - 1);
            EXPECT_FALSE(m.ComputeFaceCodes(c.s.triangles() - 1, tets.data(), codes.data()));
        });
    }
}

TEST_F(Bridges, BadSurfacesFailAndNameThePlaceOfTheFault) {
    // Sets a floor of 5 with nothing added per triangle, so the limit does not grow with the
    // surface and a stuck worker cannot hold up the test for long.
    tetkit::SetTimeLimit(5.0, 0.0);
    struct Case {
        const char* name;
        Surface s;
        // Whether the bridge must name at least one node or triangle. For the slab it is enough
        // that meshing fails.
        bool named;
    } cases[] = {{"hole", OpenCube(), true}, {"self-intersection", PushedCube(), true}, {"slab", Slab(1e-11), false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = MakeMesh(c.s);
        ForBoth([&](tet_Mesher& m, bool tgrid) {
            auto t0 = std::chrono::steady_clock::now();
            EXPECT_FALSE(m.Generate(mesh.get(), true));
            // The bound is well above the limit of 5 set at the top, which leaves room for a
            // bridge that makes a second attempt.
            EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
            int* nodes = nullptr;
            int* tris = nullptr;
            int nn = m.GetFailedBoundaryNodes(nodes);
            int nt = m.GetFailedBoundaryElements(tris);
            if (c.named) {
                EXPECT_GT(nn + nt, 0);
            }
            // Reported nodes and triangles must be indices into the input surface, counted from 0,
            // not the kit's own numbers.
            for (int i = 0; i < nn; ++i) EXPECT_TRUE(nodes[i] >= 0 && nodes[i] < c.s.nodes());
            for (int i = 0; i < nt; ++i) EXPECT_TRUE(tris[i] >= 0 && tris[i] < c.s.triangles());
            if (c.named && std::string(c.name) == "self-intersection") {
                // The pushed node 0 or a triangle at it.
                bool atFault = nn > 0 && std::find(nodes, nodes + nn, 0) != nodes + nn;
                // Looks through the corners of each reported triangle for node 0, so either form
                // of report, the node itself or a triangle that uses it, is accepted.
                for (int i = 0; i < nt; ++i)
                    for (int k = 0; k < 3; ++k) atFault = atFault || c.s.tris[3 * tris[i] + k] == 0;
                EXPECT_TRUE(atFault);
            }
            // An open edge belongs to a single triangle, so GHS3D has no pair of triangles to name
            // and reports the edge's end nodes, as the second 1001 case in
            // GhsFailureClassification shows.
            if (!tgrid && std::string(c.name) == "hole") {
                EXPECT_GT(nn, 0);  // the edge has one triangle
            }
            // The two arrays belong to the caller once they are returned, and are released with
            // mem_Free, not delete.
            mem_Free(nodes);
            mem_Free(tris);
        });
    }
}

TEST_F(Bridges, DeadWorkerAndEmptyMeshAreNeverSuccess) {
    tetkit::SetTimeLimit(5.0, 0.0);
    auto mesh = MakeMesh(Cube(2));
    for (auto fault : {tetkit::kWorkerSegfault, tetkit::kWorkerNoTets}) {
        tetkit::SetWorkerFault(fault);
        ForBoth([&](tet_Mesher& m, bool) {
            EXPECT_FALSE(m.Generate(mesh.get(), true));
            // Checked after each bridge, not just in TearDown, so a leftover process is traced to
            // the fault and the bridge that left it.
            EXPECT_TRUE(NoChildren());
        });
    }
}

TEST_F(Bridges, InterruptThrowsWithoutAnotherAttempt) {
    // A hanging worker gives no result, so the call has to end through the sink's Interrupted
    // answer.
    tetkit::SetWorkerFault(tetkit::kWorkerHang);
    auto mesh = MakeMesh(Cube(2));
    ForBoth([&](tet_Mesher& m, bool tgrid) {
        // The clock is restarted before the interrupt is switched on. start otherwise dates from
        // the building of the sink or from the previous bridge, and the 200 ms could already be
        // over when Generate begins.
        sink.start = std::chrono::steady_clock::now();
        sink.interruptAfterMs = 200;
        EXPECT_THROW(m.Generate(mesh.get(), true), uti_InterruptedException);
        // The interrupt is due at 200 ms, which leaves one second to notice it and end the worker.
        // A second attempt on the hanging worker would be likely to overrun that.
        EXPECT_LT(std::chrono::steady_clock::now() - sink.start, std::chrono::milliseconds(1200));
        // Switched off again so that nothing after this call is interrupted, since the sink would
        // go on answering true.
        sink.interruptAfterMs = -1;
        EXPECT_TRUE(NoChildren());
        int* nodes = nullptr;
        if (tgrid) {
            EXPECT_EQ(0, m.GetFailedBoundaryNodes(nodes));  // the domain is gone
        }
    });
}

TEST_F(Bridges, SimulatedFailure) {
    // The last argument makes setenv replace a value already present; TearDown removes the
    // variable.
    setenv("ZELVAR_TEST_TET_FAILURE", "1", 1);
    Surface s = Cube(1);
    auto mesh = MakeMesh(s);
    {
        tet_FluentMesher m;
        EXPECT_FALSE(m.Generate(mesh.get(), true));
        EXPECT_EQ(1, sink.Count(cmdC_WIPEvent::kPrint, "\n ** Simulating failure of FLUENT TGRID tet mesher ** \n"));
    }
    {
        tet_SimulogMesher m;
        EXPECT_FALSE(m.Generate(mesh.get(), true));
        EXPECT_EQ(1, sink.Count(cmdC_WIPEvent::kPrint, "\n ** Simulating failure of SIMULOG GHS3D tet mesher ** \n"));
        int* tris = nullptr;
        // A simulated GHS3D failure reports the whole boundary: each input triangle once and in
        // input order. The ASSERT keeps the loop below from reading an array of another length.
        ASSERT_EQ(s.triangles(), m.GetFailedBoundaryElements(tris));
        for (int i = 0; i < s.triangles(); ++i) EXPECT_EQ(i, tris[i]);
        mem_Free(tris);
    }
}

TEST_F(Bridges, UnusedInputNodeKeepsItsIndex) {
    Surface base = Cube(3);
    Surface s;
    // Put in front of the cube's nodes, so that a bridge which drops unused nodes and closes the
    // gap would shift every later index and be caught.
    s.xyz = {9, 9, 9};  // node 0: used by no triangle
    s.xyz.insert(s.xyz.end(), base.xyz.begin(), base.xyz.end());
    // Each corner moves up by one to make room for node 0: a triangle (0, 1, 2) becomes (1, 2, 3).
    for (int v : base.tris) s.tris.push_back(v + 1);
    s.volume = 1;
    auto mesh = MakeMesh(s);
    ForBoth([&](tet_Mesher& m, bool tgrid) {
        ASSERT_TRUE(m.Generate(mesh.get(), true));
        // There must be at least one interior node, because the last check looks for index
        // s.nodes(), the first one after the input.
        ASSERT_GT(m.NumNodes(), s.nodes());
        // The value -42 occurs nowhere in the input, so an entry that still has it was not written
        // by GetNodeCoords.
        std::vector<float> x(m.NumNodes(), -42.f), y(m.NumNodes(), -42.f), z(m.NumNodes(), -42.f);
        ASSERT_TRUE(m.GetNodeCoords(x.data(), y.data(), z.data()));
        if (tgrid) {
            EXPECT_EQ(-42.f, x[0]);  // left as it was
        } else {
            EXPECT_EQ(9.f, x[0]);  // its own coordinates
        }
        // Starts at 1 because the bridges differ on node 0. The expected value is cast to float,
        // since the mesh was built from narrowed coordinates.
        for (int i = 1; i < s.nodes(); ++i) EXPECT_EQ(static_cast<float>(s.xyz[3 * i]), x[i]) << i;
        Output o = Read(m, s.triangles());
        EXPECT_NEAR(1.0, Volume(o), 1e-9);
        // Interior nodes follow the input nodes: node 0 is in no tetrahedron, node N is.
        EXPECT_EQ(o.cells.end(), std::find(o.cells.begin(), o.cells.end(), 0));
        // With N input nodes numbered 0 to N - 1, the first interior node has index N, which is
        // s.nodes().
        EXPECT_NE(o.cells.end(), std::find(o.cells.begin(), o.cells.end(), s.nodes()));
    });
}

TEST_F(Bridges, TGridProgressTexts) {
    // The steps depend on their order, because the callback remembers the last phase and
    // percentage. A fall from 50 to 20 within the initial phase starts attempt 2. After the
    // refining step, the fall to 5 begins a new run, with no attempt number. The percentage posted
    // is held within 0 to 100: 130.7 gives 100 and -5 gives 0.
    struct Step {
        const char* key;
        double percent;
        const char* text;
        double posted;
    } steps[] = {
        {"tet_InitialProgress", 10, "Constructing an initial tet mesh using the boundary nodes...", 10},
        {"tet_InitialProgress", 50, "Constructing an initial tet mesh using the boundary nodes...", 50},
        {"tet_InitialProgress", 20, "Constructing an initial tet mesh using the boundary nodes. Attempt 2...", 20},
        {"tet_RefineProgress", 30, "Refining the tet mesh by inserting interior nodes...", 30},
        {"tet_InitialProgress", 5, "Constructing an initial tet mesh using the boundary nodes...", 5},
        {nullptr, 130.7, "Constructing an initial tet mesh using the boundary nodes...", 100},
        {"other", -5, "", 0},
    };
    for (const Step& s : steps) {
        // Cleared at each step, so the size check below proves that one callback posts exactly one
        // event.
        sink.events.clear();
        tet_FluentMesher::ProgressCallback(s.key, s.percent);
        ASSERT_EQ(1u, sink.events.size());
        EXPECT_EQ(s.text, sink.events[0].text);
        EXPECT_EQ(s.posted, sink.events[0].percent);
    }
    // A real run posts the texts of both phases.
    sink.events.clear();
    auto mesh = MakeMesh(Cube(3));
    tet_FluentMesher m;
    ASSERT_TRUE(m.Generate(mesh.get(), true));
    EXPECT_GT(sink.Count(cmdC_WIPEvent::kMilestone, "Constructing an initial tet mesh using the boundary nodes..."), 0);
    EXPECT_GT(sink.Count(cmdC_WIPEvent::kMilestone, "Refining the tet mesh by inserting interior nodes..."), 0);
}

TEST_F(Bridges, TGridDebugLevels) {
    auto mesh = MakeMesh(Cube(2));
    // Level 30 writes the mesh files and the reports, level 20 the reports alone, and level 0
    // prints nothing at all.
    struct Case {
        int level;
        bool files, reports, anything;
    } cases[] = {{30, true, true, true}, {20, false, true, true}, {0, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Files from an earlier level or run are removed first, so that finding them afterwards
        // proves that this run wrote them.
        std::filesystem::remove("boundary_mesh.nas");
        std::filesystem::remove("tet_mesh.nas");
        typ_DebugFlags::SetDebugFlags(825, c.level);
        std::ostringstream out;
        // The debug stream is pointed at a local buffer. It has to be pointed back before out goes
        // out of scope at the end of the pass, or the stream would write to a destroyed buffer.
        auto* old = pnt_debugPrint.rdbuf(out.rdbuf());
        {
            // The mesher lives in its own block, so anything it prints while being destroyed is
            // also captured.
            tet_FluentMesher m;
            EXPECT_TRUE(m.Generate(mesh.get(), true));
        }
        pnt_debugPrint.rdbuf(old);
        EXPECT_EQ(c.files, std::filesystem::exists("boundary_mesh.nas"));
        EXPECT_EQ(c.files, std::filesystem::exists("tet_mesh.nas"));
        EXPECT_EQ(c.reports, out.str().find("Face quality for thread ") != std::string::npos);
        EXPECT_EQ(c.reports, out.str().find("Cell size: ") != std::string::npos);
        EXPECT_EQ(c.anything, !out.str().empty());
    }
    std::filesystem::remove("boundary_mesh.nas");
    std::filesystem::remove("tet_mesh.nas");
}

TEST_F(Bridges, GhsLimits) {
    // A first call gives max(6 n, 10000) nodes: 1000 gives 10000, and 3000 gives 18000. A retry
    // grows the old limit by half, 10000 to 15000, or goes 5 percent above a larger request, 20000
    // to 21000. In these accepted cases tets is four times nodes. The last case is refused and
    // leaves both limits unchanged.
    struct Case {
        int n;
        bool first;
        unsigned nodes, tets, reqNodes, reqTets;
        bool ok;
        unsigned wantNodes, wantTets;
    } cases[] = {
        {1000, true, 0, 0, 0, 0, true, 10000, 40000},
        {3000, true, 0, 0, 0, 0, true, 18000, 72000},
        {1000, false, 10000, 40000, 0, 0, true, 15000, 60000},
        {1000, false, 10000, 40000, 20000, 0, true, 21000, 84000},
        {1000, false, 200001, 800004, 0, 0, false, 200001, 800004},
    };
    for (const Case& c : cases) {
        unsigned nodes = c.nodes, tets = c.tets;
        // ChooseLimits keeps state between calls. A first call with throwaway results makes each
        // retry case start as the first retry, whatever the case before it did.
        if (!c.first) {
            unsigned a, b;
            tet_SimulogMesher::ChooseLimits(c.n, true, a, b, 0, 0);  // clears the grown flag
        }
        EXPECT_EQ(c.ok, tet_SimulogMesher::ChooseLimits(c.n, c.first, nodes, tets, c.reqNodes, c.reqTets));
        EXPECT_EQ(c.wantNodes, nodes);
        EXPECT_EQ(c.wantTets, tets);
    }
}

TEST_F(Bridges, GhsFailureClassification) {
    // Triangles in kit numbers: 10 and 11 share the edge (4, 5); 12 holds (7, 8, 9).
    std::vector<int> tris(13 * 3, 100);
    // Triangles 10 and 11 hold their common edge in opposite directions, (4, 5) and (5, 4), so the
    // search has to match an edge either way round. The filler value 100 keeps the other triangles
    // from matching.
    int t10[3] = {4, 5, 1}, t11[3] = {5, 4, 2}, t12[3] = {7, 8, 9}, t0[3] = {20, 21, 22};
    std::copy(t10, t10 + 3, &tris[30]);
    std::copy(t11, t11 + 3, &tris[33]);
    std::copy(t12, t12 + 3, &tris[36]);
    std::copy(t0, t0 + 3, &tris[0]);
    // Nodes in a report count from 1 and come out counting from 0, so 7, 7, 8, 9 gives 6, 6, 7, 8
    // with the repeat kept. Triangles come out as positions in tris. With a count of 11 the search
    // ends at triangle 10, the edge has one triangle, and its nodes 3 and 4 are given instead.
    struct Case {
        int result;
        std::vector<int> report;
        int triangleCount;
        int cls;
        std::vector<int> nodes, triangles;
    } cases[] = {
        {3105, {7, 7, 8, 9, 0, 0}, 13, 1, {6, 6, 7, 8}, {}},
        {1001, {4, 5, 0, 0, 0, 0}, 13, 1, {}, {10, 11}},
        {1001, {4, 5, 0, 0, 0, 0}, 11, 1, {3, 4}, {}},  // only triangle 10 holds the edge
        {1000, {7, 8, 9, 0, 0, 0}, 13, 1, {}, {12}},
        {2000, {0, 0, 0, 0, 0, 0}, 13, 2, {}, {}},
        {-3, {0, 0, 0, 0, 0, 0}, 13, -1, {}, {}},
        {777, {0, 0, 0, 0, 0, 0}, 13, -1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        omu_Varray<int> nodes(4), triangles(4);
        EXPECT_EQ(c.cls, tet_SimulogMesher::ClassifyFailure(c.result, c.report.data(), tris.data(), c.triangleCount,
                                                             nodes, triangles, 0));
        std::vector<int> gotNodes, gotTriangles;
        for (int v : nodes) gotNodes.push_back(v);
        for (int t : triangles) gotTriangles.push_back(t);
        EXPECT_EQ(c.nodes, gotNodes);
        EXPECT_EQ(c.triangles, gotTriangles);
    }
    // Memory exhaustion: the outcome's flag and class 1.
    omi_Singleton<mut_MeshOutcome>::Instance().SetTetMesherOutOfMemory(false);
    omu_Varray<int> nodes(4), triangles(4);
    int report[6] = {};
    // A result of -2 stands for memory exhaustion. The flag was cleared above, so finding it set
    // afterwards proves that this call set it.
    EXPECT_EQ(1, tet_SimulogMesher::ClassifyFailure(-2, report, tris.data(), 13, nodes, triangles, 0));
    EXPECT_TRUE(omi_Singleton<mut_MeshOutcome>::Instance().TetMesherOutOfMemory());
    // The outcome is a singleton that outlives the test, so the flag is cleared for whatever runs
    // next.
    omi_Singleton<mut_MeshOutcome>::Instance().SetTetMesherOutOfMemory(false);
}

TEST_F(Bridges, GhsRetries) {
    auto mesh = MakeMesh(Cube(2));
    struct Case {
        tetkit::WorkerFault fault;
        int debug;
        int runs;
    } cases[] = {{tetkit::kWorkerNoTets, 1, 2},  // class -1, retried once with recovery
                 {tetkit::kWorkerNoTets, 5, 1},  // recovery from the start: not retried
                 {tetkit::kWorkerSegfault, 1, 2}};  // fatal stop (-3), retried once
    for (const Case& c : cases) {
        // Level 1 is enough to print the lines counted below; level 5 also switches boundary
        // recovery on for the first run.
        typ_DebugFlags::SetDebugFlags(825, c.debug);
        tetkit::SetWorkerFault(c.fault);
        std::ostringstream out;
        auto* old = pnt_debugPrint.rdbuf(out.rdbuf());
        {
            tet_SimulogMesher m;
            EXPECT_FALSE(m.Generate(mesh.get(), true));
        }
        pnt_debugPrint.rdbuf(old);
        std::string text = out.str();
        int runs = 0, recovery = 0;
        // Each search resumes one character past the last match, so the loop counts every place
        // where the phrase begins.
        for (std::size_t p = 0; (p = text.find("Beginning tet meshing", p)) != std::string::npos; ++p) ++runs;
        for (std::size_t p = 0; (p = text.find("Boundary Recovery = ON", p)) != std::string::npos; ++p) ++recovery;
        EXPECT_EQ(c.runs, runs);
        // Recovery is on in exactly one run in all three cases: the retry where there are two
        // runs, and the sole run at level 5.
        EXPECT_EQ(1, recovery);
    }
}

// The element size reaches the kit: above the boundary's mean edge it bounds the interior (far
// fewer tetrahedra, the same volume), below it it changes nothing; the first limits follow it.
TEST_F(Bridges, GhsElementSizeBoundsTheInterior) {
    // With 8 squares along a side of length 1, the edges are 0.125 long and the diagonals about
    // 0.177. The size 0.05 is therefore below the boundary's mean edge and 0.5 is above it.
    const Surface s = Cube(8);
    auto mesh = MakeMesh(s);
    struct Case {
        double size;
        bool coarser;  // than without a size
    } cases[] = {{0.0, false}, {0.05, false}, {0.5, true}};
    // Filled by the first case, which has no size. That case must stay first, because the other
    // two are compared with its count.
    int plain = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        tet_SimulogMesher m;
        m.SetElementSize(k.size);
        ASSERT_TRUE(m.Generate(mesh.get(), true));
        EXPECT_NEAR(s.volume, Volume(Read(m, s.triangles())), 1e-6 * s.volume);
        if (k.size == 0.0) plain = m.NumElems();
        else if (k.coarser) EXPECT_LT(m.NumElems(), plain / 2);
        else EXPECT_EQ(plain, m.NumElems());
    }
    // 12 x 12 squares a side on a cube of 12: the volume's estimate is over the node count's.
    const Surface big = Cube(12, 12.0);
    auto bigMesh = MakeMesh(big);
    unsigned nodes = 0, tets = 0, coarseNodes = 0, coarseTets = 0;
    tet_SimulogMesher::EstimateLimits(*bigMesh, 1.05f, nodes, tets);
    tet_SimulogMesher::EstimateLimits(*bigMesh, 1.05f, coarseNodes, coarseTets, 4.0);
    // Without this check, an estimate of 0 tetrahedra would pass both comparisons below.
    EXPECT_GT(coarseTets, 0u);
    EXPECT_LT(8 * coarseTets, tets);
    EXPECT_LT(coarseNodes, nodes);
}

TEST_F(Bridges, GhsMeshesALargeMeshOnce) {
    // 25 x 25 squares a side: the mesh needs more tetrahedra than 4 x max(6 N, 10000), the
    // limits from the node count alone; the volume's estimate gives room enough for one run.
    Surface s = Cube(25, 25.0);
    auto mesh = MakeMesh(s);
    unsigned nodes = 0, tets = 0;
    tet_SimulogMesher::ChooseLimits(s.nodes(), true, nodes, tets, 0, 0);
    // Keeps the limits that come from the node count, because the next call writes over nodes and
    // tets.
    const unsigned countNodes = nodes, countTets = tets;
    tet_SimulogMesher::EstimateLimits(*mesh, 1.05f, nodes, tets);
    EXPECT_GT(nodes, countNodes);
    EXPECT_GT(tets, countTets);
    std::ostringstream out;
    typ_DebugFlags::SetDebugFlags(825, 1);
    auto* old = pnt_debugPrint.rdbuf(out.rdbuf());
    tet_SimulogMesher m;
    // The result is stored and asserted after the stream is restored. A failing ASSERT_TRUE
    // returns at once and would leave pnt_debugPrint pointing at the destroyed buffer.
    bool ok = m.Generate(mesh.get(), true);
    pnt_debugPrint.rdbuf(old);
    ASSERT_TRUE(ok);
    // The mesh has to exceed the node count's limit, or a single run would prove nothing about the
    // volume's estimate; the next line checks that the estimate was large enough.
    EXPECT_GT(static_cast<unsigned>(m.NumElems()), countTets);
    EXPECT_LE(static_cast<unsigned>(m.NumElems()), tets);
    const std::string text = out.str();
    const std::size_t first = text.find("Beginning tet meshing");
    // Must hold before the second search: if the phrase were absent, first + 1 would wrap round to
    // 0, that search would also find nothing, and the check for a single run would pass.
    ASSERT_NE(std::string::npos, first);
    EXPECT_EQ(std::string::npos, text.find("Beginning tet meshing", first + 1)) << text;
    Output o = Read(m, s.triangles());
    EXPECT_NEAR(s.volume, Volume(o), 1e-9 * s.volume);
}

}  // namespace CAE_TEST_FILE
