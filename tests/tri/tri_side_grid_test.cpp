// The grid of a front's sides by place, against a walk over all of them: segments from a
// thousandth to ten units long (a fine boundary beside a coarse inside, one side across it all),
// points among them, half removed again; and the size field's least over the boundary points it
// finds through the grid, against the walk over all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "app/gsl/gsl_Point.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_FaceSurface.h"
#include "tri/impl/tri_SideGrid.h"

namespace CAE_TEST_FILE {

namespace {

struct Segment {
    tri_Vec3 a, b;
};

// Whether the segment's box meets the cube about c of half-edge r.
bool Meets(const Segment& s, const tri_Vec3& c, double r) {
    for (int k = 0; k < 3; ++k)
        if (std::min(s.a[k], s.b[k]) > c[k] + r || std::max(s.a[k], s.b[k]) < c[k] - r) return false;
    return true;
}

}  // namespace

TEST(TriSideGrid, FindsEverySegmentNearAndOnlyThoseHeld) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-5.0, 5.0), unit(-1.0, 1.0), exponent(-3.0, 1.0);
    std::vector<Segment> segments;
    for (int i = 0; i < 3000; ++i) {
        const tri_Vec3 a{place(random), place(random), 0.1 * place(random)};
        const double length = i % 10 == 0 ? 0.0 : std::pow(10.0, exponent(random));
        tri_Vec3 d{unit(random), unit(random), unit(random)};
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        segments.push_back({a, {a[0] + length * d[0] / l, a[1] + length * d[1] / l, a[2] + length * d[2] / l}});
    }
    segments.push_back({{-50, -50, 0}, {50, 50, 0}});  // across everything
    tri_SideGrid grid(0.002);
    for (std::size_t i = 0; i < segments.size(); ++i) grid.Insert({static_cast<int>(i), -1}, segments[i].a, segments[i].b);
    std::set<int> held;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i % 2 == 1) {
            grid.Remove({static_cast<int>(i), -1}, segments[i].a, segments[i].b);
        } else {
            held.insert(static_cast<int>(i));
        }
    }
    grid.Remove({-7, -1}, segments[0].a, segments[0].b);  // never held: let be
    EXPECT_EQ(grid.Size(), held.size());

    std::vector<tri_SideGrid::Side> near;
    for (double reach : {0.0, 0.001, 0.05, 0.5, 3.0, 40.0, std::numeric_limits<double>::infinity()}) {
        for (int q = 0; q < 40; ++q) {
            const tri_Vec3 c{place(random), place(random), 0.1 * place(random)};
            grid.Near(c, reach, near);
            ASSERT_TRUE(std::is_sorted(near.begin(), near.end()));
            ASSERT_EQ(std::adjacent_find(near.begin(), near.end()), near.end()) << "a segment twice";
            std::set<int> found;
            for (const auto& [i, tag] : near) {
                EXPECT_EQ(tag, -1);
                EXPECT_TRUE(held.count(i)) << "segment " << i << " was removed";
                found.insert(i);
            }
            for (int i : held) {
                if (Meets(segments[static_cast<std::size_t>(i)], c, reach)) {
                    EXPECT_TRUE(found.count(i)) << "segment " << i << " missed at reach " << reach;
                }
            }
        }
    }
    // Away from every segment but the long one, only that one.
    grid.Near({0.0, 0.0, 30.0}, 1.0, near);
    EXPECT_EQ(near, (std::vector<tri_SideGrid::Side>{{static_cast<int>(segments.size()) - 1, -1}}));
}

// A disc's size field over a boundary of 2 000 points (most 0.003 apart, a stretch 0.03 apart):
// through the grid it gives the walk's least at every point tried, to the last bit.
TEST(TriSideGrid, GivesTheSizeFieldTheWalksLeast) {
    const gml_fixtures::PlainFace plain = gml_fixtures::FirstFaceOf(cax_BODY{mut_test::Frustum(1.0)}, 1);
    ASSERT_NE(plain.face, nullptr);
    gsl_Point centre;
    std::vector<gsl_Point> points;
    std::vector<int> chain;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        const double t = i < 1800 ? 1.2 * M_PI * i / 1800 : 1.2 * M_PI + 0.8 * M_PI * (i - 1800) / 200;
        points.emplace_back(std::cos(t), std::sin(t), 0.0);
        chain.push_back(i);
    }
    chain.push_back(0);
    // The disc's plane: the frustum's end at the first face found.
    double z = 0.0;
    {
        gsl_Point foot;
        plain.face->ProjectOntoSurf(gsl_Point(0, 0, 0), foot);
        z = foot.Z();
    }
    for (gsl_Point& p : points) p = gsl_Point(p.X(), p.Y(), z);
    const double size = 0.25;
    const tri_FaceSizeField field(*plain.face, size, 0.1, size, points, {chain});
    std::mt19937 random(3);
    std::uniform_real_distribution<double> radius(0.0, 1.0), turn(0.0, 2.0 * M_PI);
    for (int q = 0; q < 2000; ++q) {
        const double r = std::sqrt(radius(random)), t = turn(random);
        const tri_Vec3 x{r * std::cos(t), r * std::sin(t), z};
        double walk = size;
        for (int i = 0; i < n; ++i) walk = std::min(walk, field.Spacing()[static_cast<std::size_t>(i)] + 0.5 * tri_Distance(x, tri_Of(points[static_cast<std::size_t>(i)])));
        ASSERT_EQ(field(x), walk) << "at (" << x[0] << ", " << x[1] << ")";
    }
}

}  // namespace CAE_TEST_FILE
