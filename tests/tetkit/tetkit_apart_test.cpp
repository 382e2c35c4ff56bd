// The quick proof that no two triangles of a surface meet, on pairs that show each way it must
// answer, and on whole surfaces beside TetGen's own check.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "fixtures/tet_surfaces.h"
#include "tetkit/tetkit_Apart.h"
#include "tetkit/tetkit_Engine.h"

namespace CAE_TEST_FILE {

namespace {

bool Apart(const std::vector<double>& xyz, const std::vector<int>& tris) {
    tetkit::Surface s;
    s.nodeCount = static_cast<int>(xyz.size() / 3);
    s.xyz = xyz.data();
    s.triangleCount = static_cast<int>(tris.size() / 3);
    s.triangles = tris.data();
    std::vector<double> boxes(6 * tris.size() / 3);
    std::vector<int> order(tris.size());
    return tetkit::ShownApart(s, boxes.data(), order.data());
}

// The triangles of the pairs the proof leaves unproven (one mark a triangle).
std::vector<char> Unproven(const tetkit::Surface& s) {
    std::vector<double> boxes(6 * static_cast<std::size_t>(s.triangleCount));
    std::vector<int> order(3 * static_cast<std::size_t>(s.triangleCount));
    std::vector<char> marks(static_cast<std::size_t>(s.triangleCount), 7);
    tetkit::ShownApart(s, boxes.data(), order.data(), marks.data());
    return marks;
}

// TetGen's check alone on the surface: kOk or kSurfaceFault, with the fault.
tetkit::Status CheckOnly(const tet_fixtures::Surface& f, tetkit::Fault* fault = nullptr) {
    const tetkit::Surface s = tet_fixtures::KitSurface(f);
    tetkit::Options o;
    o.checkOnly = true;
    tet_fixtures::KitHooks hooks;
    tetkit::Result r;
    tetkit::Run(s, o, hooks, r);
    hooks.arrays.ReleaseAll();
    if (fault) *fault = r.fault;
    return r.status;
}

// A meshing run on the surface: its status and tetrahedra (4 node indices each).
tetkit::Status Mesh(const tet_fixtures::Surface& f, std::vector<int>& tets) {
    std::vector<float> xyz;
    tets.clear();
    return tet_fixtures::KitMesh(f, xyz, tets);
}

}  // namespace

// The caller's work set to run while the meshing worker makes the tetrahedra: once, on the run
// whose surface is shown apart (not on one whose triangles cross, nor on the check alone, which
// leave it set for the next run), with what it throws dropped; the runs' results are those of
// runs without it.
TEST(TetkitApart, WorkRunsOnceWhileTheTetrahedraAreMade) {
    const tet_fixtures::Surface cube = tet_fixtures::Cube(4), pushed = tet_fixtures::PushedCube();
    std::vector<int> plain, tets;
    ASSERT_EQ(tetkit::kOk, Mesh(cube, plain));
    ASSERT_FALSE(plain.empty());

    int runs = 0;
    tetkit::SetWhileMeshing([&runs] { ++runs; });
    EXPECT_EQ(tetkit::kSurfaceFault, Mesh(pushed, tets));
    EXPECT_EQ(tetkit::kOk, CheckOnly(cube));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(tetkit::kOk, Mesh(cube, tets));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(tets, plain);
    EXPECT_EQ(tetkit::kOk, Mesh(cube, tets));
    EXPECT_EQ(runs, 1);

    tetkit::SetWhileMeshing([&runs] {
        ++runs;
        throw std::runtime_error("the caller's work failed");
    });
    EXPECT_EQ(tetkit::kOk, Mesh(cube, tets));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(tets, plain);

    tetkit::SetWhileMeshing([&runs] { ++runs; });
    tetkit::SetWhileMeshing(nullptr);
    EXPECT_EQ(tetkit::kOk, Mesh(cube, tets));
    EXPECT_EQ(runs, 2);
}

// Two triangles, each case one way the pair may lie: apart only where they meet in nothing but
// the nodes and sides they share, and never where they touch or cross.
TEST(TetkitApart, PairsOfTriangles) {
    struct Case {
        const char* name;
        std::vector<double> xyz;
        std::vector<int> tris;
        bool apart;
    } cases[] = {
        {"a flat pair on a shared side", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 3, 2}, true},
        {"a flat pair folded onto each other", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5, 0.2, 0}, {0, 1, 2, 1, 0, 3}, false},
        {"a bent pair on a shared side", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2, 1, 0, 3}, true},
        {"parallel, a hair apart", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1e-6, 1, 0, 1e-6, 0, 1, 1e-6}, {0, 1, 2, 3, 4, 5}, true},
        {"one through the other",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, -1, 0.2, 0.2, 1, 0.3, -1, 0},
         {0, 1, 2, 3, 4, 5},
         false},
        {"a corner on the other's inside", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.2, 0.2, 0, 0.2, 0.2, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5}, false},
        {"side by side on a flat face, boxes overlapping",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.6, 0.6, 0, 1.5, 0.2, 0, 1.2, 1.2, 0},
         {0, 1, 2, 3, 4, 5},
         true},
        {"a flat bow tie at a shared corner",
         {0, 0, 0, -1, 2, 0, 1, 2, 0, 1, -2, 0, -1, -2, 0},
         {0, 1, 2, 0, 3, 4},
         true},
        {"flat, overlapping at a shared corner", {0, 0, 0, 2, 0, 0, 2, 1, 0, 2, 0.5, 0, 1, 2, 0}, {0, 1, 2, 0, 3, 4}, false},
        {"bent at a shared corner, one through the other",
         {0, 0, 0, 2, -1, 0, 2, 1, 0, 2, 0, -1, 2, 0, 1},
         {0, 1, 2, 0, 3, 4},
         false},
        {"bent at a shared corner, clear", {0, 0, 0, 2, -1, 0, 2, 1, 0, -2, 0, -1, -2, 0, 1}, {0, 1, 2, 0, 3, 4}, true},
        {"the same triangle twice", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 1}, false},
        {"a side too short beside the part", {0, 0, 0, 1e-9, 0, 0, 0, 1, 0, 5, 5, 5, 6, 5, 5, 5, 6, 5}, {0, 1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.apart, Apart(c.xyz, c.tris)) << c.name;
}

// Closed surfaces: apart where no triangles meet (flat faces of coplanar fans, a thin slab, a
// sphere, a cavity, two cubes along an edge), not where a node is pushed through the far side
// or two cubes overlap; there the engine's check still runs (and names the pushed node's fault).
TEST(TetkitApart, WholeSurfacesAgreeWithTheCheck) {
    struct Case {
        const char* name;
        tet_fixtures::Surface surface;
        bool apart;
        bool fault;  // the engine's check names a crossing
    } cases[] = {
        {"cube", tet_fixtures::Cube(6), true, false},
        {"thin slab", tet_fixtures::Slab(1e-3), true, false},
        {"sphere", tet_fixtures::Sphere(6), true, false},
        {"cube with a cavity", tet_fixtures::CubeWithCavity(4, 2), true, false},
        {"cubes along an edge", tet_fixtures::CubesAlongEdge(3), true, false},
        {"pushed cube", tet_fixtures::PushedCube(), false, true},
        {"two cubes overlapping", tet_fixtures::Join(tet_fixtures::Cube(3), tet_fixtures::Cube(3, 1.0, 0.5)), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.apart, Apart(c.surface.xyz, c.surface.tris)) << c.name;
        if (c.fault) {
            EXPECT_EQ(tetkit::kSurfaceFault, CheckOnly(c.surface)) << c.name;
        }
    }
}

// The sweep past the first pair not shown apart marks both triangles of every such pair: none on a
// surface shown apart, every one where a side is too short for the proof; where a node is pushed
// through the far side, a few, among them every triangle the engine's check (which sees only the
// marked ones) names, each by its place in the whole surface.
TEST(TetkitApart, UnprovenPairsHoldEveryCrossing) {
    const tet_fixtures::Surface sphere = tet_fixtures::Sphere(6);
    const std::vector<char> none = Unproven(tet_fixtures::KitSurface(sphere));
    EXPECT_EQ(std::count(none.begin(), none.end(), 0), static_cast<long>(none.size()));

    const std::vector<double> shortXyz = {0, 0, 0, 1e-9, 0, 0, 0, 1, 0, 5, 5, 5, 6, 5, 5, 5, 6, 5};
    const std::vector<int> shortTris = {0, 1, 2, 3, 4, 5};
    tetkit::Surface shortSide;
    shortSide.nodeCount = 6;
    shortSide.xyz = shortXyz.data();
    shortSide.triangleCount = 2;
    shortSide.triangles = shortTris.data();
    EXPECT_EQ(Unproven(shortSide), (std::vector<char>{1, 1}));

    const tet_fixtures::Surface pushed = tet_fixtures::PushedCube();
    const std::vector<char> marks = Unproven(tet_fixtures::KitSurface(pushed));
    const long marked = std::count(marks.begin(), marks.end(), 1);
    EXPECT_GE(marked, 2);
    EXPECT_LT(marked, static_cast<long>(marks.size()));
    EXPECT_EQ(marked + std::count(marks.begin(), marks.end(), 0), static_cast<long>(marks.size()));
    tetkit::Fault fault;
    ASSERT_EQ(tetkit::kSurfaceFault, CheckOnly(pushed, &fault));
    ASSERT_GT(fault.triangleCount, 0);
    for (int i = 0; i < fault.triangleCount; ++i) {
        ASSERT_GE(fault.triangles[i], 0);
        ASSERT_LT(fault.triangles[i], static_cast<int>(marks.size()));
        EXPECT_EQ(marks[static_cast<std::size_t>(fault.triangles[i])], 1) << fault.triangles[i];
    }
}

// A long thin plate of many triangles, as a connector's body: the sweep is cut into strips
// across it. Shown apart as it is; with nodes of its top pushed through its bottom at places
// across it (the middle, near a side, by a strip's end or not), the triangles of every crossing
// pair are marked, each pair found once in whichever strip holds it.
TEST(TetkitApart, LongPlateCutIntoStrips) {
    tet_fixtures::Surface plate = tet_fixtures::Cube(24);
    for (std::size_t i = 0; i < plate.xyz.size(); i += 3) {
        plate.xyz[i] *= 20.0;
        plate.xyz[i + 2] *= 0.05;
    }
    EXPECT_TRUE(Apart(plate.xyz, plate.tris));
    for (const double y : {0.5, 0.12, 0.3751, 0.9}) {
        tet_fixtures::Surface pushed = plate;
        std::size_t node = 0;
        double best = 1e300;
        for (std::size_t n = 0; 3 * n + 2 < pushed.xyz.size(); ++n) {
            const double dx = pushed.xyz[3 * n] - 7.0, dy = pushed.xyz[3 * n + 1] - y;
            if (pushed.xyz[3 * n + 2] > 0.01 && dx * dx + dy * dy < best) best = dx * dx + dy * dy, node = n;
        }
        pushed.xyz[3 * node + 2] = -0.01;
        const std::vector<char> marks = Unproven(tet_fixtures::KitSurface(pushed));
        const long marked = std::count(marks.begin(), marks.end(), 1);
        EXPECT_LT(marked, static_cast<long>(marks.size()) / 10) << y;
        tetkit::Fault fault;
        ASSERT_EQ(tetkit::kSurfaceFault, CheckOnly(pushed, &fault)) << y;
        ASSERT_GT(fault.triangleCount, 0) << y;
        for (int i = 0; i < fault.triangleCount; ++i)
            EXPECT_EQ(marks[static_cast<std::size_t>(fault.triangles[i])], 1) << y << " " << fault.triangles[i];
    }
}

}  // namespace CAE_TEST_FILE
