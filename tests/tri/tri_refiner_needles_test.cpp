// The refiner's needle mend: a free inner node whose fan holds an element below the limit moves
// to where the fan is best, on small planar meshes that hold such needles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tri_refiner_meshes.h"

namespace CAE_TEST_FILE {

using tri_test::Build;
using tri_test::Grid;
using tri_test::Hexagon;
using tri_test::Refined;

namespace {

std::vector<int> AllElements(const Refined& r) {
    std::vector<int> all;
    for (int e = 0; e <= r->LastElement(); ++e)
        if (r->Element(e)) all.push_back(e);
    return all;
}

struct NeedleCase {
    const char* fault;
    Refined (*make)();
    double atLeastAfter;  // the mesh's smallest angle after the mend (degrees)
};

// A square whose inner node a refinement left on the line of a boundary side (two thirds along
// it): the element on that side has no angle, and no swap can take it.
Refined NodeOnBoundarySide() {
    return Build({0, 0, 0, 3, 0, 0, 3, 3, 0, 0, 3, 0, 2, 1e-9, 0}, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
}

// A grid whose inner node (1, 1) was smoothed almost onto the boundary node (1, 0): its sides
// to the boundary have next to no length.
Refined NodeAtBoundaryNode() {
    Refined r = Grid(4, 4, 1.0);
    r->Node(6)->SetCoord(gsl_Point(1.0, 1e-3, 0.0));
    return r;
}

// A grid whose inner nodes (1, 1) and (2, 1) were pulled onto the line y = 0.02 above the
// boundary: each needle's best place depends on where the other ends up.
Refined TwoNodesOnALine() {
    Refined r = Grid(4, 4, 1.0);
    r->Node(6)->SetCoord(gsl_Point(1.0, 0.02, 0.0));
    r->Node(7)->SetCoord(gsl_Point(2.0, 0.02, 0.0));
    return r;
}

}  // namespace

TEST(TriRefinerNeedles, InnerNodesOfNeedlesMoveAndTheBoundaryStays) {
    const NeedleCase cases[] = {
        {"an inner node on the line of a boundary side", NodeOnBoundarySide, 30.0},
        {"an inner node almost on a boundary node", NodeAtBoundaryNode, 20.0},
        {"two inner nodes in needles side by side", TwoNodesOnALine, 20.0},
    };
    for (const NeedleCase& c : cases) {
        Refined r = c.make();
        ASSERT_TRUE(r.refiner) << c.fault;
        const std::vector<int> elements = AllElements(r);
        ASSERT_LT(r->FanSmallestAngle(elements), 5.0) << c.fault;
        std::vector<gsl_Point> boundary;
        for (int n = 0; n <= r->LastNode(); ++n) boundary.push_back(r->NodeCoord(n));
        EXPECT_GT(r->MendNeedles(5.0), 0) << c.fault;
        EXPECT_GE(r->FanSmallestAngle(elements), c.atLeastAfter) << c.fault;
        EXPECT_TRUE(r->CheckMesh()) << c.fault;
        EXPECT_EQ(static_cast<int>(AllElements(r).size()), static_cast<int>(elements.size())) << c.fault;
        for (int n = 0; n <= r->LastNode(); ++n) {
            if (r->BackgroundMesh()->NodeType(n) == bgm_INTERIOR_NODE) continue;
            EXPECT_EQ(r->NodeCoord(n).X(), boundary[static_cast<std::size_t>(n)].X()) << c.fault << ", node " << n;
            EXPECT_EQ(r->NodeCoord(n).Y(), boundary[static_cast<std::size_t>(n)].Y()) << c.fault << ", node " << n;
        }
    }
}

TEST(TriRefinerNeedles, LeavesGoodFansAndFixedNodes) {
    // No needle: nothing moves, whatever the smoothing would do.
    Refined hexagon = Hexagon();
    hexagon->Node(0)->SetCoord(gsl_Point(0.1, 0.05, 0.0));
    EXPECT_EQ(hexagon->MendNeedles(5.0), 0);
    EXPECT_EQ(hexagon->NodeCoord(0).X(), 0.1);
    EXPECT_EQ(hexagon->NodeCoord(0).Y(), 0.05);
    // A needle round a fixed node (a seed the road must keep) stays.
    Refined fixed = NodeOnBoundarySide();
    fixed->SetFixedNode(4, true);
    EXPECT_EQ(fixed->MendNeedles(5.0), 0);
    EXPECT_EQ(fixed->NodeCoord(4).Y(), 1e-9);
    // Below a limit smaller than its sharpest corner, a needle is no needle.
    Refined loose = NodeAtBoundaryNode();
    EXPECT_EQ(loose->MendNeedles(1e-3), 0);
    EXPECT_EQ(loose->NodeCoord(6).Y(), 1e-3);
}

}  // namespace CAE_TEST_FILE
