#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "fixtures/tet_surfaces.h"
#include "tet/impl/tet_MeshImprover.h"
#include "tetkit/tetkit_Engine.h"

namespace CAE_TEST_FILE {

namespace {

// A cube of n x n x n cells, each cut into six tetrahedra around its main diagonal (all of
// positive volume), the boundary nodes numbered first.
struct Grid {
    std::vector<float> xyz;
    std::vector<int> tets;
    int boundary = 0;
    std::vector<int> number;  // grid index -> node
    int n;
    explicit Grid(int cells) : n(cells) {
        const int m = n + 1;
        number.assign(static_cast<std::size_t>(m * m * m), -1);
        auto onBoundary = [&](int i, int j, int k) { return i == 0 || j == 0 || k == 0 || i == n || j == n || k == n; };
        for (int pass = 0; pass < 2; ++pass)
            for (int k = 0; k < m; ++k)
                for (int j = 0; j < m; ++j)
                    for (int i = 0; i < m; ++i)
                        if (onBoundary(i, j, k) == (pass == 0)) {
                            number[Index(i, j, k)] = static_cast<int>(xyz.size() / 3);
                            xyz.insert(xyz.end(), {float(i), float(j), float(k)});
                            if (pass == 0) ++boundary;
                        }
        // The six tetrahedra of the cube (0..7 by bits x, y, z) around its diagonal 0-7.
        static const int kPaths[6][2] = {{1, 3}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 6}};
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    auto corner = [&](int bits) { return number[Index(i + (bits & 1), j + (bits >> 1 & 1), k + (bits >> 2 & 1))]; };
                    for (const auto& p : kPaths) {
                        int t[4] = {corner(0), corner(p[0]), corner(p[1]), corner(7)};
                        if (Volume(t) < 0) std::swap(t[2], t[3]);
                        tets.insert(tets.end(), t, t + 4);
                    }
                }
    }
    std::size_t Index(int i, int j, int k) const { return static_cast<std::size_t>((k * (n + 1) + j) * (n + 1) + i); }
    double Volume(const int* t) const {
        const float* p[4];
        for (int c = 0; c < 4; ++c) p[c] = &xyz[3 * static_cast<std::size_t>(t[c])];
        double u[3], v[3], w[3];
        for (int c = 0; c < 3; ++c) u[c] = p[1][c] - p[0][c], v[c] = p[2][c] - p[0][c], w[c] = p[3][c] - p[0][c];
        return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
    }
    double Worst() const {
        double worst = 1.0;
        for (std::size_t t = 0; t < tets.size(); t += 4) {
            double c[4][3];
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 3; ++i) c[k][i] = xyz[3 * static_cast<std::size_t>(tets[t + k]) + i];
            worst = std::min(worst, tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]));
        }
        return worst;
    }
};

TEST(TetMeshImprover, ScaledJacobian) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    const double a[3] = {1, 1, 1}, b[3] = {1, -1, -1}, c[3] = {-1, 1, -1}, d[3] = {-1, -1, 1};
    const double flat[3] = {0.5, 0.5, 0};
    struct Case {
        const double *p0, *p1, *p2, *p3;
        double want;
    } cases[] = {
        {a, b, c, d, -1.0},                  // the regular tetrahedron, inside out in this order
        {a, b, d, c, 1.0},                   // and turned right
        // The right-angled corner: worst at x, det 1 over the edges 1, sqrt 2, sqrt 2, times sqrt 2.
        {o, x, y, z, std::sqrt(2.0) / 2.0},
        {o, x, y, flat, 0.0},                // flat
        {o, x, y, o, 0.0},                   // two corners at one point
    };
    for (const Case& k : cases) EXPECT_NEAR(k.want, tet_MeshImprover::ScaledJacobian(k.p0, k.p1, k.p2, k.p3), 1e-12);
}

// The measure taken corner by corner as it is defined: each corner's ratio, the smallest kept.
double ScaledJacobianByCorners(const double* const p[4]) {
    double e[3][3];
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) e[k][c] = p[k + 1][c] - p[0][c];
    const double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                       e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
    double worst = 1e300;
    for (int k = 0; k < 4; ++k) {
        double product = 1.0;
        for (int j = 0; j < 4; ++j) {
            if (j == k) continue;
            double d2 = 0.0;
            for (int c = 0; c < 3; ++c) d2 += (p[std::min(j, k)][c] - p[std::max(j, k)][c]) * (p[std::min(j, k)][c] - p[std::max(j, k)][c]);
            product *= std::sqrt(d2);
        }
        if (product > 0.0) worst = std::min(worst, std::sqrt(2.0) * det / product);
    }
    return worst == 1e300 ? 0.0 : std::clamp(worst, -1.0, 1.0);
}

// The one division the measure makes gives the corner-by-corner smallest to the bit, for
// tetrahedra of every shape and sense: the improver's decisions hang on exact comparisons.
TEST(TetMeshImprover, ScaledJacobianIsTheSmallestCornerToTheBit) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int trial = 0; trial < 20000; ++trial) {
        double c[4][3];
        for (auto& corner : c)
            for (double& x : corner) x = coordinate(random);
        // Slivers, needles and coincident corners as well as general shapes.
        const int squash = trial % 4;
        for (int i = 0; i < 3; ++i) {
            if (squash == 1) c[3][i] = 0.5 * (c[0][i] + c[1][i]) + 1e-9 * c[3][i];  // near the edge 0-1
            if (squash == 2) c[2][i] = c[1][i] + 1e-7 * c[2][i];                  // a needle edge 1-2
            if (squash == 3 && trial % 8 == 3) c[3][i] = c[0][i];                 // corners 0 and 3 as one
        }
        const double* p[4] = {c[0], c[1], c[2], c[3]};
        const double want = ScaledJacobianByCorners(p);
        const double got = tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]);
        ASSERT_EQ(std::signbit(want), std::signbit(got)) << trial;
        ASSERT_EQ(want, got) << trial;
        // The flips judge a new tetrahedron on its determinant first and measure it with that
        // one: the same value, and none positive on a determinant that is not.
        const double det = tet_MeshImprover::Determinant(c[0], c[1], c[2], c[3]);
        ASSERT_EQ(got, tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3], det)) << trial;
        if (!(det > 0.0)) {
            ASSERT_FALSE(got > 0.0) << trial;
        }
    }
}

TEST(TetMeshImprover, RaisesTheWorstWithoutMovingTheBoundary) {
    Grid g(3);
    const double start = g.Worst();
    // An interior node pushed most of the way to its neighbour at (2, 2, 2) and off the
    // diagonal: poor, still positive tetrahedra around it.
    const int v = g.number[g.Index(1, 1, 1)];
    g.xyz[3 * v] = 1.8f, g.xyz[3 * v + 1] = 1.75f, g.xyz[3 * v + 2] = 1.9f;
    const double poor = g.Worst();
    ASSERT_LT(poor, 0.1);
    ASSERT_GT(poor, 0.0);
    const std::vector<float> before = g.xyz;

    const tet_MeshImprover::Report r = tet_MeshImprover().Improve(g.xyz, g.tets, g.boundary);
    EXPECT_NEAR(poor, r.worstBefore, 1e-6);
    EXPECT_NEAR(g.Worst(), r.worstAfter, 1e-9);
    EXPECT_GT(r.worstAfter, 0.9 * start);  // back near the grid's own worst
    EXPECT_GT(r.poorBefore, 0);
    EXPECT_LT(r.poorAfter, r.poorBefore);
    EXPECT_GE(r.movedNodes, 1);
    for (int i = 0; i < 3 * g.boundary; ++i) ASSERT_EQ(before[static_cast<std::size_t>(i)], g.xyz[static_cast<std::size_t>(i)]);
    for (std::size_t t = 0; t < g.tets.size(); t += 4) ASSERT_GT(g.Volume(&g.tets[t]), 0.0);

    // Everything fixed: nothing moves; a node index out of range: the mesh is left as it is.
    Grid h(3);
    h.xyz[3 * v] = 1.8f;
    const std::vector<float> fixedBefore = h.xyz;
    EXPECT_EQ(0, tet_MeshImprover().Improve(h.xyz, h.tets, static_cast<int>(h.xyz.size() / 3)).movedNodes);
    EXPECT_EQ(fixedBefore, h.xyz);
    std::vector<int> bad = h.tets;
    bad[5] = static_cast<int>(h.xyz.size() / 3);
    EXPECT_EQ(0, tet_MeshImprover().Improve(h.xyz, bad, h.boundary).movedNodes);
    EXPECT_EQ(fixedBefore, h.xyz);
}

// The faces of exactly one tetrahedron; a face of more than two fails the test.
std::set<std::array<int, 3>> OuterFaces(const std::vector<int>& tets) {
    int overShared = 0;
    auto outer = tet_fixtures::OuterFaces(tets, overShared);
    EXPECT_EQ(0, overShared);
    return outer;
}

// What the kit itself leaves (its own optimisation done) on a flat-sided and on a curved
// surface: the improver, run as the job runs it (float coordinates, the surface's nodes held),
// takes every tetrahedron to a scaled Jacobian of at least 0.2, and keeps the volume, the
// boundary faces and nodes, and every tetrahedron the right way out.
TEST(TetMeshImprover, MendsThePoorTetrahedraTheKitLeaves) {
    struct Case {
        const char* name;
        tet_fixtures::Surface surface;
    } cases[] = {{"cube", tet_fixtures::Cube(14)}, {"sphere", tet_fixtures::Sphere(12)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const tet_fixtures::Surface& s = k.surface;
        std::vector<float> xyz;
        std::vector<int> tets;
        ASSERT_EQ(tet_fixtures::KitMesh(s, xyz, tets), tetkit::kOk);
        const std::vector<float> start = xyz;
        const auto outer = OuterFaces(tets);
        ASSERT_EQ(static_cast<std::size_t>(s.triangles()), outer.size());

        tet_MeshImprover::Settings settings;
        settings.target = 0.2;
        const tet_MeshImprover::Report report = tet_MeshImprover(settings).Improve(xyz, tets, s.nodes());
        ASSERT_GT(report.poorBefore, 0) << "the fixture no longer shows poor tetrahedra";
        EXPECT_EQ(0, report.poorAfter);
        EXPECT_GE(report.worstAfter, 0.2);
        EXPECT_TRUE(std::equal(start.begin(), start.begin() + 3 * static_cast<std::ptrdiff_t>(s.nodes()), xyz.begin()));
        EXPECT_EQ(outer, OuterFaces(tets));
        const int count = static_cast<int>(tets.size() / 4);
        double worst = 1.0;
        for (int t = 0; t < count; ++t) {
            double c[4][3];
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 3; ++i) c[j][i] = xyz[3 * static_cast<std::size_t>(tets[4 * static_cast<std::size_t>(t) + j]) + i];
            worst = std::min(worst, tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]));
        }
        EXPECT_GE(worst, 0.2);
        EXPECT_NEAR(s.volume, tet_fixtures::TetVolumeSum(xyz.data(), tets.data(), count, 0), 1e-6 * s.volume);
    }
}

// What the kit leaves in a thin box (Cube(k)'s surface pressed to thickness t: k x k squares
// top and bottom, strips t high round the sides), and the improver's report on it with the
// given settings (target 0.2), the mesh checked sound: every tetrahedron the right way out, the
// surface's nodes where they were, its triangles still the outer faces, the volume kept.
tet_MeshImprover::Report ImproveThinBox(int k, double t, const tet_MeshImprover::Settings& given) {
    tet_fixtures::Surface s = tet_fixtures::Cube(k);
    for (std::size_t i = 2; i < s.xyz.size(); i += 3) s.xyz[i] *= t;
    std::vector<float> xyz;
    std::vector<int> tets;
    const bool meshed = tet_fixtures::KitMesh(s, xyz, tets) == tetkit::kOk;
    EXPECT_TRUE(meshed);
    if (!meshed) return {};
    const std::vector<float> start = xyz;
    const auto outer = OuterFaces(tets);
    tet_MeshImprover::Settings settings = given;
    settings.target = 0.2;
    const tet_MeshImprover::Report report = tet_MeshImprover(settings).Improve(xyz, tets, s.nodes());
    EXPECT_TRUE(std::equal(start.begin(), start.begin() + 3 * static_cast<std::ptrdiff_t>(s.nodes()), xyz.begin()));
    EXPECT_EQ(outer, OuterFaces(tets));
    const int count = static_cast<int>(tets.size() / 4);
    EXPECT_NEAR(t, tet_fixtures::TetVolumeSum(xyz.data(), tets.data(), count, 0), 1e-5 * t);
    for (int i = 0; i < count; ++i) {
        double c[4][3];
        for (int j = 0; j < 4; ++j)
            for (int d = 0; d < 3; ++d) c[j][d] = xyz[3 * static_cast<std::size_t>(tets[4 * static_cast<std::size_t>(i) + j]) + d];
        EXPECT_GT(tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]), 0.0);
    }
    return report;
}

// In a wall much thinner than its surface triangles the slivers stand between held nodes: edge
// splits there raise the worst a trifle and leave far more poor tetrahedra, and the improver
// gives them up; in a wall half as thick as its triangles the splits and the moves after them
// mend most of the poor ones, and they stay.
TEST(TetMeshImprover, KeepsTheSplitsOnlyWhereTheyPay) {
    struct Case {
        int k;
        double t;
        bool splitsPay;
    } cases[] = {{8, 0.05, false}, {8, 0.1, false}, {4, 0.2, true}, {8, 0.2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "k " << c.k << ", thickness " << c.t);
        tet_MeshImprover::Settings unsplit;
        unsplit.splits = false;
        const tet_MeshImprover::Report with = ImproveThinBox(c.k, c.t, tet_MeshImprover::Settings());
        const tet_MeshImprover::Report without = ImproveThinBox(c.k, c.t, unsplit);
        ASSERT_GT(with.poorBefore, 0) << "the fixture no longer shows poor tetrahedra";
        if (c.splitsPay) {
            EXPECT_GT(with.splits, 0);
            EXPECT_LT(with.poorAfter, without.poorAfter);
            EXPECT_GE(with.worstAfter, without.worstAfter);
        } else {
            EXPECT_LE(with.poorAfter, with.poorBefore);
            EXPECT_LE(with.poorAfter, without.poorAfter);
            EXPECT_GE(with.worstAfter, without.worstAfter - 0.01 * 0.2);
        }
    }
}

// The relief after the worst is raised lifts poor tetrahedra beside it and leaves the worst
// where the first phase put it (run to its end here: on this wall the first phase's stall rule
// ends it where the relief finds as many poor tetrahedra as it mends).
TEST(TetMeshImprover, ReliefLiftsThePoorAndKeepsTheWorst) {
    tet_MeshImprover::Settings plain, relieved;
    plain.splits = relieved.splits = false;
    plain.stallPasses = relieved.stallPasses = 0;
    plain.relieve = false;
    const tet_MeshImprover::Report before = ImproveThinBox(8, 0.2, plain);
    const tet_MeshImprover::Report after = ImproveThinBox(8, 0.2, relieved);
    ASSERT_GT(before.poorAfter, 0) << "the fixture no longer leaves poor tetrahedra";
    EXPECT_LT(after.poorAfter, before.poorAfter);
    EXPECT_GE(after.worstAfter, before.worstAfter);
}

// The first phase ends once it stalls (its worst and its poor count standing over a few
// passes): on thin walls, where the poor tetrahedra between held nodes stay poor for many passes,
// it runs fewer passes than without the rule, and leaves a worst as high and a poor count within
// a few per cent of what the passes to the end leave (those past the stall trade poor ones back
// and forth). Without the rule (stallPasses 0) the phase runs until a pass changes nothing.
TEST(TetMeshImprover, EndsTheFirstPhaseOnceItStalls) {
    struct Case {
        int k;
        double t;
        bool splits;
    } cases[] = {{8, 0.2, true}, {12, 0.2, false}, {16, 0.1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "k " << c.k << ", thickness " << c.t << ", splits " << c.splits);
        tet_MeshImprover::Settings stopping, running;
        stopping.splits = running.splits = c.splits;
        running.stallPasses = 0;
        const tet_MeshImprover::Report early = ImproveThinBox(c.k, c.t, stopping);
        const tet_MeshImprover::Report late = ImproveThinBox(c.k, c.t, running);
        ASSERT_GT(late.passes, stopping.stallPasses + 1) << "the fixture no longer stalls";
        EXPECT_LT(early.passes, late.passes);
        EXPECT_GE(early.worstAfter, late.worstAfter - 1e-9);
        EXPECT_LE(early.poorAfter, late.poorAfter + late.poorAfter / 20 + 1);
        EXPECT_LT(early.poorAfter, early.poorBefore);
    }
}

// The shortcuts (searches, flips and splits not tried again where nothing round them changed,
// slopes measured on the tetrahedra that may be worst) leave the mesh exactly as the full work
// does: in thin walls (poor tetrahedra that stay poor for many passes, the splits kept or
// given up) and in a wall whose splits pay, with and without relief.
TEST(TetMeshImprover, ShortcutsChangeNothing) {
    struct Case {
        int k;
        double t;
        bool relieve;
    } cases[] = {{8, 0.05, true}, {8, 0.1, true}, {8, 0.2, true}, {8, 0.2, false}, {4, 0.2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "k " << c.k << ", thickness " << c.t << ", relief " << c.relieve);
        tet_fixtures::Surface s = tet_fixtures::Cube(c.k);
        for (std::size_t i = 2; i < s.xyz.size(); i += 3) s.xyz[i] *= c.t;
        std::vector<float> xyz;
        std::vector<int> tets;
        ASSERT_EQ(tet_fixtures::KitMesh(s, xyz, tets), tetkit::kOk);
        std::vector<float> xyzAgain = xyz;
        std::vector<int> tetsAgain = tets;
        tet_MeshImprover::Settings quick, full;
        quick.target = full.target = 0.2;
        quick.relieve = full.relieve = c.relieve;
        full.shortcuts = false;
        const tet_MeshImprover::Report a = tet_MeshImprover(quick).Improve(xyz, tets, s.nodes());
        const tet_MeshImprover::Report b = tet_MeshImprover(full).Improve(xyzAgain, tetsAgain, s.nodes());
        ASSERT_GT(a.poorBefore, 0) << "the fixture no longer shows poor tetrahedra";
        EXPECT_GT(a.movedNodes + a.Flips(), 0);
        EXPECT_EQ(xyzAgain, xyz);
        EXPECT_EQ(tetsAgain, tets);
        EXPECT_EQ(b.poorAfter, a.poorAfter);
        EXPECT_EQ(b.worstAfter, a.worstAfter);
        EXPECT_EQ(b.splits, a.splits);
        EXPECT_EQ(b.Flips(), a.Flips());
        EXPECT_EQ(b.passes, a.passes);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
