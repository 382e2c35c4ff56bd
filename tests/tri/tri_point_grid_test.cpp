// The point grid's searches against a pass over all the points: the cubes it passes over must
// hold none of the points asked, also for points on a cube's face, a rounding's width to either
// side of it, or at the reach exactly, and for coordinates far from the origin, where the cube a
// point is filed in is a rounded quotient.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tri/impl/tri_PointGrid.h"

namespace CAE_TEST_FILE {

namespace {

struct GridCase {
    const char* fault;
    double cell;    // the grid's side
    double reach;   // the distance asked
    double origin;  // where the points gather
};

// Points on a lattice of half cubes round the origin (many on cube faces and corners), each
// also nudged by a rounding's width, plus scattered ones.
std::vector<gsl_Point> PointsNear(const GridCase& c) {
    std::vector<gsl_Point> points;
    const double step = 0.5 * c.cell;
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j)
            for (int k = -2; k <= 2; ++k) {
                const double x = c.origin + i * step, y = c.origin + j * step, z = c.origin + k * step;
                points.emplace_back(x, y, z);
                points.emplace_back(std::nextafter(x, -HUGE_VAL), y, std::nextafter(z, HUGE_VAL));
            }
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-2.0 * c.cell, 2.0 * c.cell);
    for (int n = 0; n < 400; ++n)
        points.emplace_back(c.origin + spread(random), c.origin + spread(random), c.origin + spread(random));
    return points;
}

}  // namespace

TEST(TriPointGrid, SearchesFindWhatAPassOverAllFinds) {
    const GridCase cases[] = {
        {"a reach of half the side: the cubes beyond the near faces passed over", 1.0, 0.5, 0.0},
        {"a reach of nearly the side: every neighbour asked", 1.0, 0.99, 0.0},
        {"a small reach: most neighbours passed over", 0.8, 0.05, 0.3},
        {"far from the origin: the cube of a point is a rounded quotient", 0.01, 0.005, 1234.5678},
        {"negative coordinates: cubes below zero", 0.25, 0.125, -3.0},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::vector<gsl_Point> points = PointsNear(c);
        tri_PointGrid grid(c.cell);
        for (std::size_t i = 0; i < points.size(); ++i) grid.Add(points[i], i);
        // Probes: the points themselves and points a reach off them along each axis, so that
        // some stand at the reach exactly.
        std::vector<gsl_Point> probes;
        for (std::size_t i = 0; i < points.size(); i += 3) {
            const gsl_Point& p = points[i];
            probes.push_back(p);
            probes.emplace_back(p.X() + c.reach, p.Y(), p.Z());
            probes.emplace_back(p.X(), p.Y() - c.reach, p.Z());
            probes.emplace_back(p.X(), p.Y(), p.Z() + 0.5 * c.reach);
        }
        int misses = 0, anyWrong = 0, firstWrong = 0;
        for (const gsl_Point& q : probes) {
            std::set<std::size_t> all;
            for (std::size_t i = 0; i < points.size(); ++i)
                if (points[i].GetDistance(q) <= c.reach) all.insert(i);
            std::set<std::size_t> found;
            grid.ForNear(q, c.reach, [&](std::size_t i, double d) {
                found.insert(i);
                EXPECT_EQ(d, points[i].GetDistance(q));
            });
            if (found != all) ++misses;
            if (grid.AnyNear(q, c.reach) != !all.empty()) ++anyWrong;
            if (grid.FirstNear(q, c.reach, points.size()) != (all.empty() ? points.size() : *all.begin()))
                ++firstWrong;
        }
        EXPECT_EQ(misses, 0);
        EXPECT_EQ(anyWrong, 0);
        EXPECT_EQ(firstWrong, 0);
    }
}

TEST(TriPointGrid, EmptyGridAndUnaskedReach) {
    tri_PointGrid grid(1.0);
    EXPECT_FALSE(grid.AnyNear(gsl_Point(0, 0, 0), 0.5));
    EXPECT_EQ(grid.FirstNear(gsl_Point(0, 0, 0), 0.5, 99u), 99u);
    grid.Add(gsl_Point(0.25, 0, 0), 4);
    // A point at the reach exactly counts; just past it does not; a reach of NaN finds none.
    EXPECT_TRUE(grid.AnyNear(gsl_Point(0.75, 0, 0), 0.5));
    EXPECT_FALSE(grid.AnyNear(gsl_Point(std::nextafter(0.75, 1.0), 0, 0), 0.5));
    EXPECT_FALSE(grid.AnyNear(gsl_Point(0.25, 0, 0), std::nan("")));
    EXPECT_EQ(grid.FirstNear(gsl_Point(-0.25, 0, 0), 0.5, 99u), 4u);
}

}  // namespace CAE_TEST_FILE
