// The ears of a polygon with holes: the triangles cover the polygon less its holes, each
// counter-clockwise, with the polygon's corners only; refused when a hole crosses the polygon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "tri/impl/tri_PolygonEars.h"

namespace CAE_TEST_FILE {

namespace {

struct Shape {
    std::vector<gsl_Point> at;
    std::vector<int> polygon;
    std::vector<std::vector<int>> holes;
};

// A rectangle's corners (counter-clockwise unless `clockwise`), appended to the points.
std::vector<int> Rectangle(std::vector<gsl_Point>& at, double x0, double y0, double x1, double y1, bool clockwise, int perSide = 1) {
    std::vector<int> loop;
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < perSide; ++j) {
            const double f = static_cast<double>(j) / perSide;
            at.emplace_back(xs[k] + f * (xs[(k + 1) % 4] - xs[k]), ys[k] + f * (ys[(k + 1) % 4] - ys[k]), 0.0);
            loop.push_back(static_cast<int>(at.size()) - 1);
        }
    if (clockwise) std::reverse(loop.begin(), loop.end());
    return loop;
}

}  // namespace

TEST(TriPolygonEars, TrianglesCoverThePolygonLessItsHoles) {
    struct Case {
        const char* name;
        Shape shape;
        double area;
    };
    std::vector<Case> cases;
    {
        Shape s;
        s.polygon = Rectangle(s.at, 0, 0, 10, 4, true, 5);
        cases.push_back({"band, clockwise, collinear corners", s, 40.0});
    }
    {
        Shape s;
        s.polygon = Rectangle(s.at, 0, 0, 10, 4, false, 5);
        s.holes.push_back(Rectangle(s.at, 2, 1, 3, 3, false));
        s.holes.push_back(Rectangle(s.at, 6, 1, 8, 2, true, 2));
        cases.push_back({"band with two holes", s, 40.0 - 2.0 - 2.0});
    }
    {
        // Two holes side by side at one height: the second's bridge passes the first.
        Shape s;
        s.polygon = Rectangle(s.at, 0, 0, 12, 4, false, 6);
        for (double x : {2.0, 5.0, 8.0}) s.holes.push_back(Rectangle(s.at, x, 1.5, x + 1.5, 2.5, false, 2));
        cases.push_back({"three holes in a row", s, 48.0 - 3 * 1.5});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto triangles = tri_PolygonEars(c.shape.at, c.shape.polygon, c.shape.holes);
        ASSERT_FALSE(triangles.empty());
        std::size_t corners = c.shape.polygon.size();
        for (const auto& h : c.shape.holes) corners += h.size();
        // A polygon of n corners with h holes has n + 2 h - 2 triangles.
        EXPECT_EQ(triangles.size(), corners + 2 * c.shape.holes.size() - 2);
        double area = 0.0;
        for (const auto& t : triangles) {
            const gsl_Point &a = c.shape.at[t[0]], &b = c.shape.at[t[1]], &d = c.shape.at[t[2]];
            const double turn = (b.X() - a.X()) * (d.Y() - a.Y()) - (d.X() - a.X()) * (b.Y() - a.Y());
            EXPECT_GT(turn, 0.0);
            area += 0.5 * turn;
            // No triangle has its middle inside a hole.
            const double mx = (a.X() + b.X() + d.X()) / 3, my = (a.Y() + b.Y() + d.Y()) / 3;
            for (const auto& h : c.shape.holes) {
                double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
                for (int i : h) x0 = std::min(x0, c.shape.at[i].X()), x1 = std::max(x1, c.shape.at[i].X()), y0 = std::min(y0, c.shape.at[i].Y()), y1 = std::max(y1, c.shape.at[i].Y());
                EXPECT_FALSE(mx > x0 && mx < x1 && my > y0 && my < y1);
            }
        }
        EXPECT_NEAR(area, c.area, 1e-9);
    }
}

TEST(TriPolygonEars, AHoleCrossingThePolygonIsRefused) {
    Shape s;
    s.polygon = Rectangle(s.at, 0, 0, 10, 4, false);
    s.holes.push_back(Rectangle(s.at, 8, 1, 12, 3, false));
    EXPECT_TRUE(tri_PolygonEars(s.at, s.polygon, s.holes).empty());
}

}  // namespace CAE_TEST_FILE
