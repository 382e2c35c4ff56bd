// The element counts expected before meshing: area and volume at the element size, the bands
// along edges whose elements are shorter, and the smallest size that bounds them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dns/impl/dns_MeshEstimate.h"

namespace CAE_TEST_FILE {

using Edges = std::vector<dns_EdgeElements>;

TEST(MeshEstimate, AreaAndVolumeGrowWithTheSizeAndEdgesAtTheSizeAddNothing) {
    const dns_MeshEstimate coarse = dns_EstimateMesh(600.0, 1000.0, {}, 2.0, 0.0);
    const dns_MeshEstimate fine = dns_EstimateMesh(600.0, 1000.0, {}, 1.0, 0.0);
    ASSERT_GT(coarse.triangles, 0.0);
    ASSERT_GT(coarse.tetrahedra, 0.0);
    EXPECT_NEAR(fine.triangles / coarse.triangles, 4.0, 1e-9);
    EXPECT_NEAR(fine.tetrahedra / coarse.tetrahedra, 8.0, 1e-9);
    EXPECT_DOUBLE_EQ(fine.triangles, fine.uniformTriangles);
    // A 10-cube at size 1: 600 unit squares are 1386 equilateral triangles of side 1.
    EXPECT_NEAR(fine.triangles, 600.0 / (std::sqrt(3.0) / 4.0), 1e-6);
    // Its twelve edges at ten elements of the size (or longer) change nothing.
    const dns_MeshEstimate seeded = dns_EstimateMesh(600.0, 1000.0, Edges(12, {10.0, 10}), 1.0, 0.0);
    EXPECT_DOUBLE_EQ(seeded.triangles, fine.triangles);
    EXPECT_DOUBLE_EQ(seeded.tetrahedra, fine.tetrahedra);
    EXPECT_DOUBLE_EQ(dns_EstimateMesh(600.0, 1000.0, Edges(12, {10.0, 3}), 1.0, 0.0).triangles, fine.triangles);
}

TEST(MeshEstimate, ShortElementsAddBandsBoundedByTheSmallestSize) {
    const double area = 600.0, volume = 1000.0, h = 1.0;
    const dns_MeshEstimate none = dns_EstimateMesh(area, volume, {}, h, 0.0);
    auto extra = [&](const Edges& edges, double smallest) {
        const dns_MeshEstimate e = dns_EstimateMesh(area, volume, edges, h, smallest);
        EXPECT_DOUBLE_EQ(e.uniformTriangles, none.uniformTriangles);
        EXPECT_GE(e.tetrahedra - none.tetrahedra, e.triangles - none.triangles);
        return e.triangles - none.triangles;
    };
    // More and shorter elements add more.
    const double curve = extra({{3.0, 30}}, 0.0);  // elements of a tenth of the size
    EXPECT_GT(curve, 0.0);
    EXPECT_GT(extra({{3.0, 60}}, 0.0), curve);
    EXPECT_GT(extra({{3.0, 30}, {3.0, 30}}, 0.0), curve);
    EXPECT_LT(extra({{3.0, 15}}, 0.0), curve);
    // The smallest size counts shorter elements as elements of its length: a thousand elements
    // of 1e-3 under a bound of 0.1 weigh as the ten of 0.1 the bound leaves.
    struct Case {
        Edges edges;
        double smallest;
        Edges same;
    } cases[] = {
        {{{1.0, 1000}}, 0.1, {{1.0, 10}}},
        {{{0.001, 1}}, 0.1, {{0.1, 1}}},           // an edge shorter than the bound makes one
        {{{3.0, 30}}, 0.05, {{3.0, 30}}},          // elements over the bound keep their count
        {{{1.0, 1000}}, 5.0, {}},                  // a bound over the size: the size itself
    };
    for (const Case& c : cases) EXPECT_NEAR(extra(c.edges, c.smallest), extra(c.same, 0.0), 1e-9);
    EXPECT_LT(extra({{1.0, 1000}}, 0.1), 0.02 * extra({{1.0, 1000}}, 0.0));
}

// A thin wall's face meshed at a side below the size throughout counts its area at that side: a
// face of area 100 at half the size takes three times its size's triangles more, each with the
// band's tetrahedra under it; its side is bounded by the smallest size and by the size.
TEST(MeshEstimate, FinerFacesCountAtTheirSide) {
    const double area = 600.0, volume = 1000.0, h = 1.0;
    const double atSize = 100.0 / (std::sqrt(3.0) / 4.0);   // the face's triangles at the size
    const dns_MeshEstimate none = dns_EstimateMesh(area, volume, {}, h, 0.1);
    struct Case {
        const char* what;
        std::vector<dns_FaceSide> faces;
        double extra;   // triangles over none's
    } cases[] = {
        {"half the size", {{100.0, 0.5}}, 3.0 * atSize},
        {"two such faces", {{100.0, 0.5}, {100.0, 0.5}}, 6.0 * atSize},
        {"below the smallest size: at it", {{100.0, 0.01}}, 99.0 * atSize},
        {"at the size or over: nothing", {{100.0, 1.0}, {100.0, 4.0}}, 0.0},
        {"no area or no side: nothing", {{0.0, 0.5}, {100.0, 0.0}, {-5.0, 0.5}}, 0.0},
    };
    for (const Case& c : cases) {
        const dns_MeshEstimate e = dns_EstimateMesh(area, volume, {}, h, 0.1, c.faces);
        EXPECT_NEAR(e.triangles - none.triangles, c.extra, 1e-6 * atSize) << c.what;
        EXPECT_NEAR(e.tetrahedra - none.tetrahedra, kTetrahedraPerTriangle * c.extra, 1e-6 * atSize) << c.what;
        EXPECT_DOUBLE_EQ(e.uniformTriangles, none.uniformTriangles) << c.what;
    }
}

TEST(MeshEstimate, NoSizeNoCountsAndBadEdgesAreLeftOut) {
    for (const double h : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        const dns_MeshEstimate e = dns_EstimateMesh(600.0, 1000.0, {{1.0, 100}}, h, 0.0);
        EXPECT_EQ(e.triangles, 0.0);
        EXPECT_EQ(e.tetrahedra, 0.0);
    }
    const dns_MeshEstimate plain = dns_EstimateMesh(600.0, 1000.0, {}, 1.0, 0.0);
    const dns_MeshEstimate bad = dns_EstimateMesh(600.0, 1000.0, {{0.0, 10}, {-1.0, 10}, {1.0, 0}, {1.0, -3}}, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(bad.triangles, plain.triangles);
    EXPECT_DOUBLE_EQ(bad.tetrahedra, plain.tetrahedra);
}

}  // namespace CAE_TEST_FILE
