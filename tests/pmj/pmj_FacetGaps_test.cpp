// A face's gap to the other faces' facets, along its normals both ways, and in front of it alone.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "cax/impl/cax_DisplayMesh.h"
#include "pmj/impl/pmj_FacetGaps.h"

namespace CAE_TEST_FILE {

namespace {

struct GapCase {
    const char* what;
    int face;
    std::vector<double> points, normals;
    double gap;
    double ahead;  // the gap in front of the points alone (along their normals' own way)
};

TEST(FacetGaps, NearestOtherFaceAlongTheNormal) {
    // Face 1: the unit square at z = 0; face 2: the same at z = 2; face 3: the square x = -0.5,
    // y, z in [0, 1] x [-3, 0] (behind face 1, 3 below); two triangles each.
    std::vector<float> positions;
    std::vector<int> elements;
    auto square = [&](const float (&c)[4][3]) {
        const int base = static_cast<int>(positions.size() / 3);
        for (const auto& p : c) positions.insert(positions.end(), {p[0], p[1], p[2]});
        elements.insert(elements.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    square({{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}});
    square({{-0.5f, 0, -3}, {-0.5f, 1, -3}, {-0.5f, 1, 0}, {-0.5f, 0, 0}});
    cax_DisplayMesh facets{};
    facets.positions = positions.data();
    facets.elements = elements.data();
    facets.elementCount = static_cast<int>(elements.size() / 3);
    const std::vector<std::vector<std::pair<int, int>>> ranges = {{{0, 2}}, {{2, 4}}, {{4, 6}}};
    const FacetGaps gaps(&facets, &ranges);
    const GapCase cases[] = {
        // The face's own triangles are not its gap, though its point stands off them.
        {"across to the face above", 1, {0.3, 0.6, 0.1}, {0, 0, 1}, 1.9, 1.9},
        {"either way of the normal, of any length", 1, {0.3, 0.6, 0}, {0, 0, -5}, 2.0, 0.0},
        {"from above", 2, {0.5, 0.5, 2}, {0, 0, 1}, 2.0, 0.0},
        {"sideways to the third face", 1, {0.3, 0.6, -1}, {1, 0, 0}, 0.8, 0.0},
        {"the nearest over the points", 1, {0.5, 0.5, 0, 0.3, 0.6, -1}, {0, 0, 1, 1, 0, 0}, 0.8, 2.0},
        {"past every other face", 1, {5, 5, 0}, {0, 0, 1}, 0.0, 0.0},
        {"no normal", 1, {0.5, 0.5, 0}, {0, 0, 0}, 0.0, 0.0},
        {"no such face", 4, {0.5, 0.5, 0}, {0, 0, 1}, 0.0, 0.0},
    };
    for (const GapCase& c : cases) {
        double ahead = -1.0;
        EXPECT_NEAR(gaps.Gap(c.face, c.points, c.normals, nullptr, &ahead), c.gap, 1e-6) << c.what;
        EXPECT_NEAR(ahead, c.ahead, 1e-6) << c.what << ", in front";
    }
    // Through the grid: the same within the reach (cells of the reach's side or a coarser grid
    // where the reach is small against the facets), nothing beyond it.
    for (const double reach : {3.0, 1.0, 0.05, 1e-7}) {
        const FacetGaps near(&facets, &ranges, reach);
        for (const GapCase& c : cases) {
            double ahead = -1.0;
            EXPECT_NEAR(near.Gap(c.face, c.points, c.normals, nullptr, &ahead), c.gap <= reach ? c.gap : 0.0, 1e-6)
                << c.what << " within " << reach;
            EXPECT_NEAR(ahead, c.ahead <= reach ? c.ahead : 0.0, 1e-6) << c.what << " in front, within " << reach;
        }
    }
    // Behind the points alone, with the face and triangle met, within the reach or without one.
    for (const double reach : {0.0, 3.0, 1.0}) {
        const FacetGaps near(&facets, &ranges, reach);
        const struct {
            int face;
            double p[3], d[3];
            double behind;
            int met, triangle;
        } behind[] = {
            {2, {0.5, 0.5, 2}, {0, 0, 1}, 2.0, 1, 0},
            {1, {0.3, 0.6, 0.1}, {0, 0, -1}, 1.9, 2, 2},
            {1, {0.3, 0.6, 0.1}, {0, 0, 1}, 0.0, 0, -1},  // the face above stands in front
            {1, {0.3, 0.6, -1}, {1, 0, 0}, 0.8, 3, 4},
            {4, {0.5, 0.5, 2}, {0, 0, 1}, 0.0, 0, -1},
        };
        for (const auto& b : behind) {
            int met = -7, triangle = -7;
            const double want = b.behind <= (reach > 0.0 ? reach : 1e9) ? b.behind : 0.0;
            EXPECT_NEAR(near.Behind(b.face, b.p, b.d, &met, &triangle), want, 1e-6) << b.face << " within " << reach;
            EXPECT_EQ(met, want > 0.0 ? b.met : 0) << b.face << " within " << reach;
            if (want > 0.0) EXPECT_TRUE(triangle == b.triangle || triangle == b.triangle + 1) << triangle;
            else EXPECT_EQ(triangle, -1);
        }
    }
    // A reach that meets the sideways face from far along the line, its point outside its cell.
    EXPECT_NEAR(FacetGaps(&facets, &ranges, 0.9).Gap(1, {-0.4, 0.5, -2.5}, {-1, 0, 0}), 0.1, 1e-6);
    EXPECT_EQ(FacetGaps(nullptr, &ranges).Gap(1, cases[0].points, cases[0].normals), 0.0);
}

TEST(FacetGaps, TheFacesMetWithinTheReach) {
    // Face 1: the unit square at z = 0; face 2 above it at z = 2, face 3 beside it at x = 1.5.
    std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 2, 1, 0, 2, 1, 1, 2, 0, 1, 2,
                                          1.5f, 0, -1, 1.5f, 1, -1, 1.5f, 1, 1, 1.5f, 0, 1};
    std::vector<int> elements = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
    cax_DisplayMesh facets{};
    facets.positions = positions.data();
    facets.elements = elements.data();
    facets.elementCount = 6;
    const std::vector<std::vector<std::pair<int, int>>> ranges = {{{0, 2}}, {{2, 4}}, {{4, 6}}};
    // Up to face 2 (2 away) and sideways to face 3 (0.9 away).
    const std::vector<double> points = {0.5, 0.5, 0, 0.6, 0.5, 0}, normals = {0, 0, 1, 1, 0, 0};
    const struct {
        double reach;
        std::set<int> met;
        double gap;
    } cases[] = {{0.0, {2, 3}, 0.9}, {3.0, {2, 3}, 0.9}, {1.0, {3}, 0.9}, {0.5, {}, 0.0}};
    for (const auto& c : cases) {
        std::set<int> met = {7};  // added to, not replaced
        EXPECT_NEAR(FacetGaps(&facets, &ranges, c.reach).Gap(1, points, normals, &met), c.gap, 1e-6) << c.reach;
        std::set<int> want = c.met;
        want.insert(7);
        EXPECT_EQ(met, want) << c.reach;
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
