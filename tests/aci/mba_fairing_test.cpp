/*
 * Checks the fitting of a B-spline lattice to scattered heights, the sorting of control points
 * into fixed and free by a boundary, and the smoothing of a control net that leaves fixed points
 * alone. Nets are stored row by row, so point (i, j) has index i * nv + j, and a status of 1 means
 * fixed, 0 free. The fairer is built from net, knots and status, runs in Fair and is then read
 * through its measures and working net. The approximation works on the caller's point array and
 * leaves residuals there. The debug level, the progress callbacks and the milestone list are
 * global, so tests using them must reset them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_MbaApproximation.h"
#include "aci/impl/aci_SplineSurfFairer.h"

namespace CAE_TEST_FILE {

namespace {

// The u index runs in the outer loop, which fixes the row-by-row order the status arrays must
// share. The height is a plain function pointer, so the lambdas passed in cannot capture anything.
std::vector<SPAposition> GridNet(int nu, int nv, double (*z)(int, int)) {
    std::vector<SPAposition> net;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) net.emplace_back(i, j, z(i, j));
    return net;
}

// Uniform knots starting at -3, so 9 of them run from -3 to 5. A cubic net with n points in a
// direction needs n + 4.
aci_DynArray<double> Knots(int n) {
    aci_DynArray<double> k;
    for (int r = 0; r < n; ++r) k.Append(r - 3.0);
    return k;
}

aci_DynArray<int> Status(int n, int value) {
    aci_DynArray<int> s;
    for (int k = 0; k < n; ++k) s.Append(value);
    return s;
}

// Exact comparison without tolerance: the tests use it to prove that no coordinate was touched,
// where even a rounding change would count as a move.
bool SameNet(const std::vector<SPAposition>& a, const std::vector<SPAposition>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        for (int c = 0; c < 3; ++c)
            if (a[k][c] != b[k][c]) return false;
    return true;
}

// Runs the test body in a fresh temporary folder (debug files land there).
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() / ("mba_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    // The folder must stop being the current one before it is removed, and the callbacks are
    // cleared so that later tests do not keep filling the milestone list.
    void TearDown() override {
        cax_SetDebugFlag(nullptr);
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path old_, dir_;
};

std::vector<std::pair<int, int>> g_milestones;
// A null argument pointer is stored as -1, which keeps it apart from the level numbers counting up
// from 1.
void RecordMilestone(int code, int* args) { g_milestones.emplace_back(code, args ? *args : -1); }

}  // namespace

// --- fairing ---------------------------------------------------------------------------------

TEST(AciSplineSurfFairer, CheckInputNeedsFivePointsAndMatchingKnots) {
    // With 4 points the 8 knots do match, so that case fails on the point count alone. The 5 and 7
    // point cases with 10 knots are one too many and one too few. Just the u knots vary; the v
    // knots always fit.
    struct Case { int n, knots, expected; } cases[] = {{4, 8, 1}, {5, 9, 0}, {5, 10, 1}, {7, 11, 0}, {7, 10, 1}};
    for (const auto& c : cases) {
        auto net = GridNet(c.n, c.n, [](int, int) { return 0.0; });
        auto ku = Knots(c.knots), kv = Knots(c.n + 4);
        auto st = Status(c.n * c.n, 0);
        aci_SplineSurfFairer fairer(c.n, c.n, net.data(), ku, kv, st, 10);
        EXPECT_EQ(fairer.CheckInput(), c.expected) << c.n << " points, " << c.knots << " knots";
    }
}

TEST(AciSplineSurfFairer, FiveByFiveHasOneInteriorKnotWithBlockRowsAndColumnsOneToThree) {
    auto net = GridNet(5, 5, [](int i, int j) { return i == 2 && j == 2 ? 1.0 : 0.0; });
    auto k = Knots(9);
    // A fixed point inside the block fixes the knot; fixed points outside it do not.
    struct Case { int fixedIndex; int expected; } cases[] = {{1 * 5 + 1, 1}, {3 * 5 + 3, 1}, {0, 0}, {4 * 5 + 2, 0}, {2 * 5 + 4, 0}};
    for (const auto& c : cases) {
        auto st = Status(25, 0);
        // Index 1 * 5 + 1 = 6 is row 1, column 1 and lies in the block, so the knot becomes fixed.
        // Index 2 * 5 + 4 = 14 is in a block row but in column 4, outside the block, and leaves
        // the knot free.
        st.Set(c.fixedIndex, 1);
        // A limit of 0 steps lets Fair work out knot states and local values without moving a
        // point, so the values read afterwards belong to the input net.
        aci_SplineSurfFairer fairer(5, 5, net.data(), k, k, st, 0);
        ASSERT_EQ(fairer.CheckInput(), 0);
        fairer.Fair();
        EXPECT_EQ(fairer.KnotStatus(4, 4), c.expected) << c.fixedIndex;
        // -1 marks knots that are not interior. With 9 knots, index 4 is the sole one with four
        // knots on either side.
        EXPECT_EQ(fairer.KnotStatus(4, 5), -1);
        EXPECT_EQ(fairer.KnotStatus(3, 4), -1);
        EXPECT_GT(fairer.LocalValue(4, 4), 0.0);
        // The measure sums the local values of the interior knots, so with one such knot the two
        // are equal.
        EXPECT_DOUBLE_EQ(fairer.InitialMeasure(), fairer.LocalValue(4, 4));
    }
}

TEST(AciSplineSurfFairer, NothingMovesWhenEveryBlockIsFixedOrTheNetIsFlat) {
    auto bumpy = GridNet(9, 9, [](int i, int j) { return std::sin(i * 1.3) * std::cos(j * 0.7); });
    auto flat = GridNet(9, 9, [](int i, int j) { return 0.25 * i - 0.5 * j + 3.0; });
    auto k = Knots(13);
    auto allFixed = Status(81, 1), allFree = Status(81, 0);
    {
        aci_SplineSurfFairer fairer(9, 9, bumpy.data(), k, k, allFixed, 100);
        fairer.Fair();
        EXPECT_EQ(fairer.Iterations(), 0u);
        EXPECT_GT(fairer.InitialMeasure(), 0.0);   // fixed knots count in E0
        EXPECT_TRUE(SameNet(fairer.WorkingNet(), bumpy));
    }
    {
        // Local values of a flat net are zero up to rounding: nothing moves beyond rounding.
        aci_SplineSurfFairer fairer(9, 9, flat.data(), k, k, allFree, 100);
        fairer.Fair();
        // The step count is left unchecked here, since rounding can leave tiny non-zero local
        // values that still select a knot. The all-zero net below has none, so there the count
        // must be 0.
        EXPECT_NEAR(fairer.InitialMeasure(), 0.0, 1e-20);
        for (std::size_t p = 0; p < flat.size(); ++p)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(fairer.WorkingNet()[p][c], flat[p][c], 1e-12);
    }
    {
        std::vector<SPAposition> zero(81);   // exactly zero local values: no candidate knot
        aci_SplineSurfFairer fairer(9, 9, zero.data(), k, k, allFree, 100);
        fairer.Fair();
        EXPECT_EQ(fairer.Iterations(), 0u);
        EXPECT_TRUE(SameNet(fairer.WorkingNet(), zero));
    }
}

TEST(AciSplineSurfFairer, SmoothsASpikeInsideTheFreeRegionAndKeepsFixedPoints) {
    auto net = GridNet(11, 11, [](int i, int j) { return i == 5 && j == 5 ? 1.0 : 0.0; });
    auto k = Knots(15);
    auto st = Status(121, 0);
    // A border two points deep is fixed, which leaves the 7 x 7 points with indices 2 to 8 free
    // around the spike at (5, 5).
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j)
            if (i < 2 || j < 2 || i > 8 || j > 8) st.Set(i * 11 + j, 1);
    aci_SplineSurfFairer fairer(11, 11, net.data(), k, k, st, 50);
    fairer.Fair();
    EXPECT_GE(fairer.Iterations(), 1u);
    EXPECT_LT(fairer.Measure(), fairer.InitialMeasure());
    const auto& out = fairer.WorkingNet();
    EXPECT_LT(out[5 * 11 + 5].z(), 1.0);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j)
            if (st.At(i * 11 + j) == 1) {
                // Fixed points must match exactly: they take no part in an update, so not even
                // rounding may change them.
                EXPECT_EQ(out[i * 11 + j].z(), net[i * 11 + j].z()) << i << "," << j;
            }
}

TEST(AciSplineSurfFairer, AStepRaisingTheMeasureAboveTheLimitEndsWithThatStepKept) {
    // A rough 6 x 6 net whose worst knot's block update raises the neighbours' measure.
    static const double z[36] = {0.13,  -0.78, -0.23, -0.87, -0.76, -0.17, 0.18,  0.73,  0.13,  -0.64, 0.00,  0.34,
                                 0.34,  0.23,  0.88,  -0.13, -0.41, -0.20, -0.55, 0.31,  0.38,  -0.20, -0.96, 0.09,
                                 0.30,  -0.76, -0.47, 0.93,  -0.75, 0.08,  -0.34, 0.80,  0.51,  -0.70, 0.31,  -0.09};
    std::vector<SPAposition> net;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) net.emplace_back(i, j, z[i * 6 + j]);
    auto k = Knots(10);
    auto st = Status(36, 0);
    aci_SplineSurfFairer fairer(6, 6, net.data(), k, k, st, 100);
    fairer.Fair();
    // 100 steps were allowed, so ending after one shows that the rise in the measure stopped the
    // loop. That test comes after the update, which is why the worse net is the one returned.
    EXPECT_EQ(fairer.Iterations(), 1u);
    EXPECT_GT(fairer.Measure(), 1.05 * fairer.InitialMeasure());
    EXPECT_FALSE(SameNet(fairer.WorkingNet(), net));   // the step stays in the result
}

TEST_F(InTempDir, IterationLimitZeroReturnsTheInputAndStillWritesTheStartFiles) {
    cax_SetDebugFlag("cax_DETAILED_DEBUG");
    auto net = GridNet(7, 7, [](int i, int j) { return (i * j) % 3 * 0.1; });
    auto k = Knots(11);
    auto st = Status(49, 0);
    {
        // The inner scope destroys the fairer before the files are looked for, so files finished
        // as late as its destructor still count.
        aci_SplineSurfFairer fairer(7, 7, net.data(), k, k, st, 0);
        fairer.Fair();
        EXPECT_TRUE(SameNet(fairer.WorkingNet(), net));
        EXPECT_EQ(fairer.Iterations(), 0u);
    }
    // These bare names resolve against the fixture's temporary folder, which is still the current
    // one here.
    for (const char* f : {"first_points.txt", "first_local_fair_val.txt", "iter_fair.txt", "knot_pts_status.txt",
                          "allknots.txt", "last_points.txt"})
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

TEST(AciCtrlPtsInOutCalc, OnlyPointsStrictlyInsideTheBoundaryStayFree) {
    auto net = GridNet(8, 8, [](int, int) { return 0.0; });
    // Corners as x, y, z triples. The first corner is not repeated at the end, so the side from
    // the last corner back to the first is implied.
    const double square[] = {0.5, 0.5, 0, 6.5, 0.5, 0, 6.5, 6.5, 0, 0.5, 6.5, 0};
    aci_CtrlPtsInOutCalc calc(8, 8, net.data(), 4, square);
    aci_DynArray<int> st;
    st.Append(7);   // cleared by Compute
    calc.Compute(st);
    // A count of 64 also proves that the entry added beforehand was cleared, as appending to it
    // would give 65.
    ASSERT_EQ(st.Count(), 64);
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            // Points 1 and 6 lie inside the square from 0.5 to 6.5, but they are corners of grid
            // cells the boundary crosses and so count as fixed. Indices 2 to 5 remain, 16 free
            // points.
            const int expected = (a >= 2 && a <= 5 && b >= 2 && b <= 5) ? 0 : 1;
            EXPECT_EQ(st.At(a * 8 + b), expected) << a << "," << b;
        }
}

TEST(AciCtrlPtsInOutCalc, DiagonalBoundaryWalksThroughTheCellsItCrosses) {
    // A triangle whose hypotenuse runs diagonally: no free point lies on the far side of it.
    auto net = GridNet(10, 10, [](int, int) { return 0.0; });
    const double tri[] = {0.5, 0.5, 0, 8.5, 0.5, 0, 0.5, 8.5, 0};
    aci_CtrlPtsInOutCalc calc(10, 10, net.data(), 3, tri);
    aci_DynArray<int> st;
    calc.Compute(st);
    int free = 0;
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            if (st.At(a * 10 + b) == 0) {
                ++free;
                // The hypotenuse joins (8.5, 0.5) and (0.5, 8.5), so it runs through grid points
                // such as (4, 5). Points on the line must be fixed as well, hence strictly less
                // than 9.
                EXPECT_LT(a + b, 9) << a << "," << b;   // inside x + y < 9
                EXPECT_GE(a, 2);
                EXPECT_GE(b, 2);
            }
    // Without this, a result with every point fixed would pass, because the checks in the loop
    // would never run.
    EXPECT_GT(free, 0);
}

// --- multilevel B-spline approximation -------------------------------------------------------

TEST(AciMbaLattice, RefineReproducesTheFunctionAtDoubledCoordinates) {
    std::mt19937 rng(7);
    // Seven coefficients per direction make 7 - 3 = 4 cubic spans, so positions from 0 to 4 cover
    // the whole domain.
    std::uniform_real_distribution<double> coef(-1.0, 1.0), pos(0.0, 4.0);
    aci_MbaLattice lattice(7, 7);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) lattice.SetCoefficient(i, j, coef(rng));
    std::vector<std::pair<double, double>> pts;
    std::vector<double> before;
    for (int k = 0; k < 100; ++k) {
        pts.emplace_back(pos(rng), pos(rng));
        before.push_back(lattice.Evaluate(pts.back().first, pts.back().second));
    }
    // Refining halves each span, so the 4 spans become 8 and the size goes from 7 to 8 + 3 = 11.
    // The old values must be sampled before this, as the lattice changes in place.
    lattice.Refine();
    ASSERT_EQ(lattice.SizeU(), 11);
    ASSERT_EQ(lattice.SizeV(), 11);
    for (int k = 0; k < 100; ++k)
        EXPECT_NEAR(lattice.Evaluate(2 * pts[k].first, 2 * pts[k].second), before[k], 1e-12);
}

TEST_F(InTempDir, FlatHeightsStopAfterTheFirstLevelWithAFourByFourNet) {
    g_milestones.clear();
    cax_ZelInfo_SetWipFunctions(RecordMilestone, nullptr, nullptr, nullptr);
    std::vector<double> pts;
    // A 10 x 6 grid of points from 0.01 to 0.99 in both directions, all at height 0. The second
    // coordinate relies on the integer division k / 10 to get the row number.
    for (int k = 0; k < 60; ++k) pts.insert(pts.end(), {0.01 + 0.98 * (k % 10) / 9.0, 0.01 + 0.98 * (k / 10) / 5.0, 0.0});
    aci_MbaApproximation mba(60, pts.data(), 6);
    // Before Run there is no error to report, and -1 says so, since a real error cannot be
    // negative.
    EXPECT_EQ(mba.Error(), -1.0);
    EXPECT_EQ(mba.Run(1e-6), 0);
    EXPECT_EQ(mba.LevelsRun(), 1);
    EXPECT_EQ(mba.Lattice().SizeU(), 4);
    EXPECT_EQ(mba.Lattice().KnotsU().Count(), 8);
    EXPECT_EQ(mba.Lattice().KnotsV().Count(), 8);
    EXPECT_EQ(mba.Lattice().KnotsU().At(0), -3.0);
    EXPECT_EQ(mba.Lattice().KnotsU().At(7), 4.0);
    EXPECT_EQ(mba.Error(), 0.0);
    // Code 9 comes once per level with the level number, and code 0 ends the run with a null
    // argument, recorded as -1.
    EXPECT_EQ(g_milestones, (std::vector<std::pair<int, int>>{{9, 1}, {0, -1}}));
    // The 4 x 4 net fails the fairer's check.
    auto st = Status(16, 0);
    // Default points are enough, since the check looks at counts. The 8 knots fit 4 points, so the
    // refusal comes from the minimum of five points.
    std::vector<SPAposition> net(16);
    aci_SplineSurfFairer fairer(4, 4, net.data(), mba.Lattice().KnotsU(), mba.Lattice().KnotsV(), st, 5);
    EXPECT_EQ(fairer.CheckInput(), 1);
}

TEST_F(InTempDir, HeightsSixLevelsCannotReachGiveA35By35NetAndTheAchievedError) {
    g_milestones.clear();
    cax_ZelInfo_SetWipFunctions(RecordMilestone, nullptr, nullptr, nullptr);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.001, 0.999), h(-1.0, 1.0);
    std::vector<double> pts;
    for (int k = 0; k < 5000; ++k) pts.insert(pts.end(), {u(rng), u(rng), h(rng)});
    aci_MbaApproximation mba(5000, pts.data(), 6);
    // A tolerance of 0 cannot be met by random heights, since 5000 of them face at most 35 * 35 =
    // 1225 coefficients, so all six levels run.
    mba.Run(0.0);
    EXPECT_EQ(mba.LevelsRun(), 6);
    // Each level turns size n into 2n - 3: 4, 5, 7, 11, 19, 35.
    EXPECT_EQ(mba.Lattice().SizeU(), 35);
    EXPECT_EQ(mba.Lattice().ControlPoints().size(), 35u * 35u * 3u);
    EXPECT_GT(mba.Error(), 0.0);
    ASSERT_EQ(g_milestones.size(), 7u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(g_milestones[k], std::make_pair(9, k + 1));
    EXPECT_EQ(g_milestones[6].first, 0);
}

TEST(AciMbaApproximation, ResidualsTrackTheSurfaceAndTheNetFollowsNormalisedCoordinates) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.001, 0.999);
    std::vector<double> pts, original;
    for (int k = 0; k < 3000; ++k) {
        const double x = u(rng), y = u(rng);
        pts.insert(pts.end(), {x, y, x * x + std::sin(3 * y)});
    }
    // Run replaces the heights in the point array with residuals, so the checks below need this
    // copy of the input.
    original = pts;
    aci_MbaApproximation mba(3000, pts.data(), 6);
    mba.Run(1e-3);
    const aci_MbaLattice& lat = mba.Lattice();
    // The lattice is evaluated in span units, so coordinates between 0 and 1 are multiplied by the
    // number of spans, which is the size less 3.
    const int m = lat.SizeU() - 3;
    EXPECT_LE(mba.Error(), 5e-2);
    for (int k = 0; k < 3000; ++k) {
        const double fit = lat.Evaluate(original[3 * k] * m, original[3 * k + 1] * m);
        EXPECT_LE(std::fabs(fit - original[3 * k + 2]), mba.Error() + 1e-12);
        // The residual is the height minus the fit, so adding it to the surface value gives back
        // the input. Swapping the sign would break this check.
        EXPECT_NEAR(original[3 * k + 2] - fit, pts[3 * k + 2], 1e-9);   // stored residual
    }
    const auto& cp = lat.ControlPoints();
    const int n = lat.SizeU();
    // Control point i sits at (i - 1) / m, one span outside the domain at either end. With 35
    // points m is 32, so they run from -0.03125 to 1.03125.
    EXPECT_DOUBLE_EQ(cp[0], -1.0 / m);
    EXPECT_DOUBLE_EQ(cp[((n - 1) * n + (n - 1)) * 3 + 1], 1.0 + 1.0 / m);
}

}  // namespace CAE_TEST_FILE
