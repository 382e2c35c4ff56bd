// A face's boundary nodes put at its edges' seeds and vertices: two places never taken as one
// however narrow the face, one place listed twice taken once, and the faults named.
#include "pmj/impl/pmj_BoundaryAnchors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace CAE_TEST_FILE {

namespace {

// The seeds of a face's two long edges and its corners: a rectangle `width` across and 0.1
// long, three seeds a side, each corner listed again as a vertex a rounding away.
std::vector<gsl_Point> Rectangle(double width) {
    std::vector<gsl_Point> seeds;
    for (const double y : {0.0, width})
        for (const double z : {0.0, 0.05, 0.1}) seeds.emplace_back(0.04, -9.16 - y, 6.5 + z);
    for (const double y : {0.0, width})
        for (const double z : {0.0, 0.1}) seeds.emplace_back(0.04, -9.16 - y + 3e-14, 6.5 + z);
    return seeds;
}

}  // namespace

TEST(PmjBoundaryAnchors, TheReachStaysUnderAQuarterOfTheShortestSeedStep) {
    struct Case {
        double size, step, reach;
    } cases[] = {{5.75, 0.0, 5.75e-3}, {5.75, 1.0, 5.75e-3}, {5.75, 8e-4, 2e-4}, {1.0, 4e-3, 1e-3}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(AnchorReach(c.size, c.step), c.reach) << c.size << " " << c.step;
}

// On a face 0.0008 wide at an element size of 5.75, a thousandth of the size (0.00575) spans
// the face: a node at one side's seed took the other side's with it, and the node there counted
// as a second one at that seed. At the reach from the seed step every node keeps its own seed.
TEST(PmjBoundaryAnchors, EachNodeOfANarrowFaceKeepsItsOwnSeed) {
    const double size = 5.75;
    for (const double width : {8e-4, 1e-2}) {
        SCOPED_TRACE(width);
        const std::vector<gsl_Point> anchors = Rectangle(width);
        // The mesher's nodes, each a little off its seed, then a node inside.
        std::vector<gsl_Point> nodes;
        for (std::size_t a = 0; a < 6; ++a) nodes.emplace_back(anchors[a].X() + 1e-9, anchors[a].Y(), anchors[a].Z() - 1e-9);
        nodes.emplace_back(0.04, -9.16 - width / 2, 6.55);
        std::vector<char> boundary(nodes.size(), 1), required(anchors.size(), 1);
        boundary.back() = 0;
        const BoundaryAnchors put = PutAtAnchors(nodes, boundary, anchors, required, AnchorReach(size, std::min(width, 0.05)));
        EXPECT_TRUE(put.Sound()) << put.Why();
        for (std::size_t a = 0; a < 6; ++a) EXPECT_EQ(put.points[a].GetDistance(anchors[a]), 0.0) << a;
        EXPECT_EQ(put.points.back().GetDistance(nodes.back()), 0.0);
        // The reach of a thousandth of the size alone joins the two sides of the narrow face.
        const BoundaryAnchors wide = PutAtAnchors(nodes, boundary, anchors, required, 1e-3 * size);
        EXPECT_EQ(wide.Sound(), width > 1e-3 * size) << wide.Why();
    }
}

TEST(PmjBoundaryAnchors, NamesNodesOffEverySeedTwoAtOneAndSeedsWithoutANode) {
    const std::vector<gsl_Point> anchors = Rectangle(1e-2);
    const double reach = AnchorReach(5.75, 1e-2);
    std::vector<gsl_Point> all(anchors.begin(), anchors.begin() + 6);
    struct Case {
        const char* what;
        std::vector<gsl_Point> nodes;
        std::vector<char> required;  // empty: all
        int off, twice, missing;
        const char* said;
    };
    std::vector<gsl_Point> off = all, twice = all, short_ = all;
    off[2] = gsl_Point(0.04, -9.16, 6.6 + 5e-3);  // its seed and that corner left without a node
    twice.push_back(gsl_Point(anchors[6].X(), anchors[6].Y() - 1e-12, anchors[6].Z()));  // at corner 0 again
    short_.pop_back();  // the last seed, a corner, and that corner's vertex
    std::vector<char> notLast(anchors.size(), 1);
    notLast[5] = notLast[9] = 0;
    const Case cases[] = {
        {"every seed its node", all, {}, 0, 0, 0, ""},
        {"a node past the edge's end", off, {}, 1, 0, 2, "1 boundary node is at no seed"},
        {"two nodes at one corner", twice, {}, 0, 2, 0, "two boundary nodes stand at one seed"},
        {"a seed without its node", short_, {}, 0, 0, 2, "2 seeds of the face's edges have no boundary node"},
        {"a seed no node needs (a seam's)", short_, notLast, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<char> boundary(c.nodes.size(), 1);
        const std::vector<char> required = c.required.empty() ? std::vector<char>(anchors.size(), 1) : c.required;
        const BoundaryAnchors put = PutAtAnchors(c.nodes, boundary, anchors, required, reach);
        EXPECT_EQ(put.off, c.off);
        EXPECT_EQ(put.twice, c.twice);
        EXPECT_EQ(put.missing, c.missing);
        EXPECT_EQ(put.Sound(), c.off + c.twice + c.missing == 0);
        EXPECT_NE(put.Why().find(c.said), std::string::npos) << put.Why();
        if (put.Sound()) {
            EXPECT_TRUE(put.Why().empty());
        }
    }
}

// Two vertices 5.6e-8 apart, the ends of an edge far shorter than any element, where a hole
// touches the face's side: the ends of the loops' edges there are seeds at each vertex. A node at
// each vertex is no second node at one place when the vertices are named apart (the surface's
// weld joins them, as it joins the neighbour's nodes there); one node for both is as good; two
// nodes at one of them are still two at one place.
TEST(PmjBoundaryAnchors, TheEndsOfAnEdgeShorterThanARoundingKeepANodeEach) {
    const gsl_Point v1(0.04, 0.0, 4.0), v2(0.04, 5.6e-8, 4.0);
    const std::vector<gsl_Point> anchors = {gsl_Point(0.04, -1.0, 4.0), v1, v1, v2, v2, gsl_Point(0.04, 1.0, 4.0),
                                            gsl_Point(0.04, -3e-14, 4.0), gsl_Point(0.04, 5.6e-8 + 3e-14, 4.0)};
    const std::vector<char> required(anchors.size(), 1);
    const double reach = AnchorReach(1.6, 1.0);
    const std::vector<gsl_Point> far = {anchors[0], anchors[5]};
    auto with = [&](std::vector<gsl_Point> at) {
        at.insert(at.end(), far.begin(), far.end());
        return at;
    };
    struct Case {
        const char* what;
        std::vector<gsl_Point> nodes;
        std::vector<gsl_Point> apart;
        int twice, missing;
    } cases[] = {
        // Each of the six listings there counts the second node.
        {"a node at each, not named apart", with({v1, v2}), {}, 6, 0},
        {"a node at each, named apart", with({v1, v2}), {v1, v2, v2, v1}, 0, 0},
        {"one node for both", with({v1}), {v1, v2}, 0, 0},
        {"two nodes at one of them", with({v1, gsl_Point(0.04, 1e-15, 4.0), v2}), {v1, v2}, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<char> boundary(c.nodes.size(), 1);
        const BoundaryAnchors put = PutAtAnchors(c.nodes, boundary, anchors, required, reach, c.apart);
        EXPECT_EQ(put.off, 0);
        EXPECT_EQ(put.twice, c.twice);
        EXPECT_EQ(put.missing, c.missing);
        // Each node at the anchor nearest it.
        for (std::size_t n = 0; n < c.nodes.size(); ++n) EXPECT_LT(put.points[n].GetDistance(c.nodes[n]), 1e-13) << n;
    }
}

// Two arcs a hair apart (a crescent between a hole and a counterbore a few thousandths off
// it): their seeds across the strip stand closer than the reach a thousandth of the size gives,
// and a quarter of one edge's steps does not narrow it. Their nearest step across the edges
// does, and each node then keeps its own seed.
TEST(PmjBoundaryAnchors, SeedsOfTwoEdgesAHairApartStayTwoPlaces) {
    // Circles of one radius whose centres stand `offset` apart, from a point where they cross
    // to the far side, seeded alike: the seeds across draw apart from the tip to `offset`.
    const double size = 1.5, radius = 1.4, offset = 0.004;
    const double y = std::sqrt(radius * radius - offset * offset / 4);
    const double from[2] = {std::atan2(y, offset / 2), std::atan2(y, -offset / 2)};
    std::vector<std::vector<gsl_Point>> edges(2);
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k <= 8; ++k) {
            const double a = from[e] * (1.0 - k / 8.0);
            edges[e].emplace_back(e * offset + radius * std::cos(a), radius * std::sin(a), 0.0);
        }
    double within = 0.0;
    for (std::size_t k = 1; k < edges[0].size(); ++k) {
        const double step = edges[0][k - 1].GetDistance(edges[0][k]);
        within = within > 0.0 ? std::min(within, step) : step;
    }
    const double oneEdge = AnchorReach(size, within);
    const double tip = edges[0][1].GetDistance(edges[1][1]);
    ASSERT_GT(oneEdge, tip);  // the fault: a node at one seed takes the seed across too
    const double across = ShortestStepAcrossEdges(edges, 4.0 * oneEdge, 1e-6 * size);
    EXPECT_NEAR(across, tip, 1e-12);
    const double reach = AnchorReach(size, std::min(within, across));
    EXPECT_LT(reach, tip / 2);
    std::vector<gsl_Point> anchors;
    for (const auto& e : edges) anchors.insert(anchors.end(), e.begin(), e.end());
    const std::vector<char> required(anchors.size(), 1);
    // The nodes a rounding off their seeds, the shared vertex's once.
    std::vector<gsl_Point> nodes;
    for (std::size_t a = 0; a < anchors.size(); ++a)
        if (a != edges[0].size()) nodes.emplace_back(anchors[a].X() + 1e-9, anchors[a].Y(), anchors[a].Z());
    const std::vector<char> boundary(nodes.size(), 1);
    EXPECT_FALSE(PutAtAnchors(nodes, boundary, anchors, required, oneEdge).Sound());
    const BoundaryAnchors put = PutAtAnchors(nodes, boundary, anchors, required, reach);
    EXPECT_TRUE(put.Sound()) << put.Why();
    // Far apart, the edges leave the reach as it was; a seam's coedges (one edge's seeds twice)
    // do not count.
    EXPECT_EQ(ShortestStepAcrossEdges({edges[0], edges[0]}, 4.0 * oneEdge, 1e-6 * size), 0.0);
    std::vector<gsl_Point> far = edges[1];
    for (gsl_Point& p : far) p = gsl_Point(p.X() + 1.0, p.Y(), p.Z());
    EXPECT_EQ(ShortestStepAcrossEdges({edges[0], far}, 4.0 * oneEdge, 1e-6 * size), 0.0);
}

}  // namespace CAE_TEST_FILE
