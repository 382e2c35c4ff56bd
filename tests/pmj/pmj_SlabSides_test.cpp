// The sides of faces toward a thin slab of the body: the points measured on both of its faces,
// and an edge's seeds graded to the sides they ask.
#include "pmj/impl/pmj_SlabSides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "cax/impl/cax_DisplayMesh.h"
#include "pmj/impl/pmj_FacetGaps.h"

namespace CAE_TEST_FILE {

namespace {

// Facets of squares, two triangles each, with their nodes' normals.
struct Squares {
    std::vector<float> positions, normals;
    std::vector<int> elements;
    std::vector<std::vector<std::pair<int, int>>> ranges;
    cax_DisplayMesh mesh{};

    void Add(const float (&c)[4][3], const float (&n)[3]) {
        const int base = static_cast<int>(positions.size() / 3);
        const int first = static_cast<int>(elements.size() / 3);
        for (const auto& p : c) {
            positions.insert(positions.end(), {p[0], p[1], p[2]});
            normals.insert(normals.end(), {n[0], n[1], n[2]});
        }
        elements.insert(elements.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        ranges.push_back({{first, first + 2}});
    }
    const cax_DisplayMesh& Mesh() {
        mesh.positions = positions.data();
        mesh.normals = normals.data();
        mesh.elements = elements.data();
        mesh.nodeCount = static_cast<int>(positions.size() / 3);
        mesh.elementCount = static_cast<int>(elements.size() / 3);
        return mesh;
    }
};

TEST(SlabSides, BothFacesOfAThinSlabAskSidesOfAFewThicknesses) {
    // A floor 0.1 thick under a 4 by 4 square (face 1 its underside, face 2 its top, the body
    // between), a wall 0.5 away from face 2's edge standing at right angles (face 3), and a
    // square far above (face 4) whose slab is thicker than the reach.
    Squares s;
    s.Add({{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}}, {0, 0, -1});
    s.Add({{0, 0, 0.1f}, {4, 0, 0.1f}, {4, 4, 0.1f}, {0, 4, 0.1f}}, {0, 0, 1});
    s.Add({{4.5f, 0, 0.1f}, {4.5f, 4, 0.1f}, {4.5f, 4, 3}, {4.5f, 0, 3}}, {-1, 0, 0});
    s.Add({{0, 0, 5}, {4, 0, 5}, {4, 4, 5}, {0, 4, 5}}, {0, 0, -1});
    const cax_DisplayMesh& mesh = s.Mesh();
    const double size = 4.0, smallest = 0.1;
    const FacetGaps gaps(&mesh, &s.ranges, 0.25 * size);
    const auto points = FindSlabPoints(mesh, s.ranges, gaps, size, smallest, {});
    // The wall at right angles faces no other face; the square above lies past the reach.
    ASSERT_EQ(points.size(), 2u);
    for (const int f : {1, 2}) {
        ASSERT_TRUE(points.count(f)) << f;
        const std::vector<WallPoint>& on = points.at(f);
        // Over the whole square, an eighth of the size (0.5) apart or so, half a side apart at
        // least.
        for (double x = 0.25; x < 4.0; x += 0.5)
            for (double y = 0.25; y < 4.0; y += 0.5) {
                double nearest = 1e9;
                for (const WallPoint& p : on) nearest = std::min(nearest, std::hypot(p.at[0] - x, p.at[1] - y));
                EXPECT_LT(nearest, 0.5) << f << " at " << x << " " << y;
            }
        for (const WallPoint& p : on) {
            EXPECT_NEAR(p.side, kSlabSideShare * 0.1, 1e-6) << f;
            EXPECT_NEAR(p.at[2], f == 1 ? 0.0 : 0.1, 1e-6) << f;
            EXPECT_TRUE(p.at[0] >= 0.0 && p.at[0] <= 4.0 && p.at[1] >= 0.0 && p.at[1] <= 4.0) << f;
        }
        for (std::size_t a = 0; a < on.size(); ++a)
            for (std::size_t b = a + 1; b < on.size(); ++b)
                ASSERT_GE(std::hypot(on[a].at[0] - on[b].at[0], on[a].at[1] - on[b].at[1]), 0.5 * on[a].side - 1e-9);
    }
    // A face skipped (a thin wall's curved side) takes none, and gives its slab's other face its
    // points all the same.
    const auto skipped = FindSlabPoints(mesh, s.ranges, gaps, size, smallest, {1});
    EXPECT_FALSE(skipped.count(1));
    EXPECT_TRUE(skipped.count(2));
    // The smallest size bounds the side.
    const auto floored = FindSlabPoints(mesh, s.ranges, gaps, size, 0.5, {});
    ASSERT_TRUE(floored.count(1));
    EXPECT_NEAR(floored.at(1).front().side, 0.5, 1e-12);
    EXPECT_TRUE(FindSlabPoints(mesh, s.ranges, FacetGaps(&mesh, &s.ranges, 0.25), 0.3, 0.01, {}).empty());
    // A slab asking a fifth of the size or more keeps the size: 0.3 of 1.6 still grades, of 1.4 not.
    EXPECT_EQ(FindSlabPoints(mesh, s.ranges, FacetGaps(&mesh, &s.ranges, 0.4), 1.6, 0.01, {}).size(), 2u);
    EXPECT_TRUE(FindSlabPoints(mesh, s.ranges, FacetGaps(&mesh, &s.ranges, 0.4), 1.4, 0.01, {}).empty());
}

TEST(SlabSides, AWedgeIsNoSlab) {
    // Two faces meeting at an edge (face 1 the floor, face 2 rising from it at the angle, the
    // body between): the rays from near the edge cross the wedge thinly. At 45 degrees (a thin
    // lens of the body where a plane cuts a bore) its faces do not face each other; at 20 and 12
    // degrees (the corners of a capacitor's base, where its flat sides meet the round seating
    // the can) they do, but the wedge's thickness doubles over a side or two of it, and sides
    // graded to it made only more of its flat tetrahedra. Faces 5 degrees apart (a wall's draft)
    // bound a slab: its thickness changes by a quarter over a side.
    const struct {
        double degrees;
        bool slab;
    } cases[] = {{45.0, false}, {20.0, false}, {12.0, false}, {5.0, true}, {0.5, true}};
    for (const auto& w : cases) {
        Squares s;
        const float c = static_cast<float>(std::cos(w.degrees * M_PI / 180.0));
        const float n = static_cast<float>(std::sin(w.degrees * M_PI / 180.0));
        s.Add({{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}}, {0, 0, -1});
        s.Add({{0, 0, 0}, {4 * c, 0, 4 * n}, {4 * c, 4, 4 * n}, {0, 4, 0}}, {-n, 0, c});
        const cax_DisplayMesh& mesh = s.Mesh();
        const auto points = FindSlabPoints(mesh, s.ranges, FacetGaps(&mesh, &s.ranges, 1.0), 4.0, 0.1, {});
        EXPECT_EQ(points.size(), w.slab ? 2u : 0u) << w.degrees << " degrees";
    }
}

TEST(SlabSides, AnEdgesSeedsGradeToTheSidesAsked) {
    // An edge of 10 at 10 elements now; the sides asked fall to 0.25 at its start, growing at
    // half a unit a unit away from it.
    std::vector<double> arc, side, current;
    for (int i = 0; i <= 1000; ++i) {
        arc.push_back(i * 0.01);
        side.push_back(std::min(1.0, 0.25 + 0.5 * arc.back()));
        current.push_back(1.0);
    }
    const std::vector<double> places = GradedSeedPlaces(arc, side, current, 10);
    ASSERT_GT(places.size(), 11u);
    EXPECT_EQ(places.front(), 0.0);
    EXPECT_EQ(places.back(), 10.0);
    // The elements the sides ask, the integral of 1 / side: 2 ln 4 + 8.5 over the edge.
    EXPECT_NEAR(static_cast<double>(places.size() - 1), 2.0 * std::log(4.0) + 8.5, 0.6);
    for (std::size_t k = 1; k < places.size(); ++k) {
        const double length = places[k] - places[k - 1];
        const double middle = 0.5 * (places[k] + places[k - 1]);
        EXPECT_NEAR(length, std::min(1.0, 0.25 + 0.5 * middle), 0.1) << k;
    }
    // Seeds already as fine as asked stay; a count meeting the sides within a tenth stays.
    EXPECT_TRUE(GradedSeedPlaces(arc, std::vector<double>(arc.size(), 1.0), current, 10).empty());
    EXPECT_TRUE(GradedSeedPlaces(arc, std::vector<double>(arc.size(), 0.95), current, 10).empty());
    // Seeds finer than asked bound the sides: current at 0.2 throughout asks 50.
    EXPECT_EQ(GradedSeedPlaces(arc, side, std::vector<double>(arc.size(), 0.2), 10).size(), 51u);
    // Too few samples, no elements, or a side of none.
    EXPECT_TRUE(GradedSeedPlaces({0.0}, {1.0}, {1.0}, 1).empty());
    EXPECT_TRUE(GradedSeedPlaces(arc, side, current, 0).empty());
    std::vector<double> none = side;
    none[5] = 0.0;
    EXPECT_TRUE(GradedSeedPlaces(arc, none, current, 10).empty());
}

}  // namespace

}  // namespace CAE_TEST_FILE
