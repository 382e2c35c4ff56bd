// The check of a road's triangles against its face: a ring between a hexagon of radius 2 (the
// face's straight outline) and one of radius 1 round a hole of radius 1, meshed whole, and
// meshes that do not cover that face once.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tri/impl/tri_FaceCover.h"

namespace CAE_TEST_FILE {

namespace {

// Nodes 0 to 5 the outline's corners, 6 to 11 the hole's, counter-clockwise from the x axis.
struct Ring {
    std::vector<gsl_Point> nodes;
    std::vector<std::array<int, 3>> triangles;
    std::vector<tri_BoundarySide> sides;
};

// The points a quarter, a half and three quarters of the way along a straight side, and along
// the circle of the radius between the corners k and k + 1.
std::array<gsl_Point, 3> Along(const gsl_Point& a, const gsl_Point& b) {
    std::array<gsl_Point, 3> out;
    for (int j = 0; j < 3; ++j) {
        const double f = 0.25 * (j + 1);
        out[j] = gsl_Point(a.X() + f * (b.X() - a.X()), a.Y() + f * (b.Y() - a.Y()), 0.0);
    }
    return out;
}
std::array<gsl_Point, 3> Round(double radius, int k) {
    std::array<gsl_Point, 3> out;
    for (int j = 0; j < 3; ++j) {
        const double angle = (k + 0.25 * (j + 1)) * M_PI / 3;
        out[j] = gsl_Point(radius * std::cos(angle), radius * std::sin(angle), 0.0);
    }
    return out;
}

Ring MakeRing() {
    Ring r;
    for (double radius : {2.0, 1.0})
        for (int k = 0; k < 6; ++k)
            r.nodes.emplace_back(radius * std::cos(k * M_PI / 3), radius * std::sin(k * M_PI / 3), 0.0);
    for (int k = 0; k < 6; ++k) {
        const int o = k, o1 = (k + 1) % 6, i = 6 + k, i1 = 6 + (k + 1) % 6;
        r.triangles.push_back({i, o, o1});
        r.triangles.push_back({i, o1, i1});
        // The face on the left: round the outline counter-clockwise, round the hole clockwise,
        // each side with its curve's points a quarter, a half and three quarters along.
        r.sides.push_back({o, o1, Along(r.nodes[o], r.nodes[o1])});
        r.sides.push_back({i1, i, Round(1.0, k)});
    }
    return r;
}

// The outline's hexagon less the hole's disc.
const double kFaceArea = 1.5 * std::sqrt(3.0) * 4.0 - M_PI;

}  // namespace

TEST(TriFaceCover, RefusesTrianglesThatDoNotCoverTheFaceOnce) {
    struct Case {
        const char* name;
        void (*change)(Ring&);
        double faceArea;
        bool planar;
        const char* reason;  // empty: covered
    };
    const Case cases[] = {
        // The triangles hold the hole's slivers beyond its chords, 0.54 over the face's area.
        {"the ring", [](Ring&) {}, kFaceArea, true, ""},
        {"the ring, the hole's chords taken for its curve", [](Ring& r) {
             for (tri_BoundarySide& s : r.sides) s.curve = Along(r.nodes[s.a], r.nodes[s.b]);
         }, kFaceArea, true, "more than the face's"},
        {"a triangle missing", [](Ring& r) { r.triangles.pop_back(); }, kFaceArea, true,
         "1 boundary side not in one triangle, 2 sides inside it in one triangle only"},
        {"a triangle twice", [](Ring& r) { r.triangles.push_back(r.triangles.front()); }, kFaceArea, true,
         "1 boundary side not in one triangle, 2 sides in three triangles or more"},
        {"a triangle turned over", [](Ring& r) { std::swap(r.triangles[0][1], r.triangles[0][2]); }, kFaceArea, true,
         "1 boundary side turned against the others, 2 sides whose two triangles turn alike"},
        {"the hole covered", [](Ring& r) {
             r.nodes.emplace_back(0.0, 0.0, 0.0);
             for (int k = 0; k < 6; ++k) r.triangles.push_back({12, 6 + k, 6 + (k + 1) % 6});
         }, kFaceArea, true, "6 boundary sides not in one triangle"},
        // Each side in its triangles as it should, over a face of another area: the front gone
        // round a loop's other side.
        {"a face of half the area", [](Ring&) {}, 0.5 * kFaceArea, false, "more than the face's"},
        {"a plane face of twice the area", [](Ring&) {}, 2.0 * kFaceArea, true, "less than the face's"},
        {"a curved face of twice the area", [](Ring&) {}, 2.0 * kFaceArea, false, ""},
        {"a face of no known area", [](Ring&) {}, 0.0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ring r = MakeRing();
        c.change(r);
        std::string why;
        const bool covered = tri_CoversFace(r.nodes, r.triangles, r.sides, c.faceArea, c.planar, "the triangles", why);
        EXPECT_EQ(covered, !*c.reason) << why;
        if (*c.reason) {
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            EXPECT_EQ(why.rfind("the triangles ", 0), 0u) << why;
        }
    }
}

// The outline itself a circle, the corners on it: the triangles hold less than the face by the
// slivers its chords leave out, which on a plane face is no fault.
TEST(TriFaceCover, TakesTheSliversAnOutlinesChordsLeaveOut) {
    Ring r = MakeRing();
    for (tri_BoundarySide& s : r.sides)
        if (s.a < 6) s.curve = Round(2.0, s.a);
    std::string why;
    EXPECT_TRUE(tri_CoversFace(r.nodes, r.triangles, r.sides, 3.0 * M_PI, true, "the triangles", why)) << why;
}

// Boundary nodes at tolerant vertices stand anywhere within the tolerance of the curves they
// join, so the face's area is known only to the boundary's length (18 here) times it: a plane
// face 0.15 larger than the triangles (the two hexagons between them) is taken where that covers
// it, refused where not.
TEST(TriFaceCover, AllowsTheAreaTheBoundarysToleranceLeavesOpen) {
    struct Case {
        double tolerance;
        bool covered;
    } cases[] = {{0.0, false}, {0.005, false}, {0.01, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        const Ring r = MakeRing();
        std::string why;
        const double triangles = 1.5 * std::sqrt(3.0) * (4.0 - 1.0);
        EXPECT_EQ(tri_CoversFace(r.nodes, r.triangles, r.sides, triangles + 0.15, true, "the triangles", why, c.tolerance),
                  c.covered)
            << why;
    }
}

}  // namespace CAE_TEST_FILE
