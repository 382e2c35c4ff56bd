// End directions and curvatures of edges and coedges, and the ellipse data of an edge.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/kernel_fixtures.h"
#include "kernel/edge_geom.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

namespace {

// Checks the direction and curvature at the ends of edges and coedges, and the reading of ellipse
// data from an edge. A straight and a quarter circle are used because their answers are known by
// hand, and each is also travelled backwards through a REVERSED edge or coedge. The ellipse test
// then covers a matching edge, an edge of the wrong kind and null.
class EdgeGeomTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

bool Same(const SPAvector& a, const SPAvector& b) { return (a - b).len() < 1e-9; }

TEST_F(EdgeGeomTest, DirectionsFollowTheEdgeAndTheCoedge) {
    // A line from (0,0,0) to (10,0,0) laid on its curve backwards: the curve runs along -x.
    VERTEX* a = new VERTEX(new APOINT(SPAposition(0, 0, 0)));
    VERTEX* b = new VERTEX(new APOINT(SPAposition(10, 0, 0)));
    // The curve runs along -x, but the REVERSED sense makes the edge run along +x. The reversed
    // coedge built on it turns the direction once more, back to -x.
    EDGE* rev = new EDGE(a, b, new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(-1, 0, 0)), REVERSED);
    EXPECT_TRUE(Same(edge_start_dir(rev), SPAvector(1, 0, 0)));
    EXPECT_TRUE(Same(edge_end_dir(rev), SPAvector(1, 0, 0)));
    COEDGE* back = new COEDGE(rev, REVERSED);
    EXPECT_TRUE(Same(coedge_start_dir(back), SPAvector(-1, 0, 0)));
    EXPECT_TRUE(Same(coedge_end_dir(back), SPAvector(-1, 0, 0)));
    EXPECT_TRUE(Same(coedge_start_curv(back), SPAvector(0, 0, 0)));

    // A quarter circle of radius 2 from (2,0,0) to (0,2,0): leaves along +y, arrives along -x;
    // the curvature points at the centre, 1/2 long, whatever the direction of travel.
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0, 0.0,
                                  M_PI / 2, arc)
                    .ok());
    EXPECT_TRUE(Same(edge_start_dir(arc), SPAvector(0, 1, 0)));
    EXPECT_TRUE(Same(edge_end_dir(arc), SPAvector(-1, 0, 0)));
    COEDGE* fwd = new COEDGE(arc, FORWARD);
    COEDGE* rc = new COEDGE(arc, REVERSED);
    // Travelled backwards, the arc starts at (0,2,0) and heads along +x, then reaches (2,0,0)
    // heading along -y.
    EXPECT_TRUE(Same(coedge_start_dir(rc), SPAvector(1, 0, 0)));
    EXPECT_TRUE(Same(coedge_end_dir(rc), SPAvector(0, -1, 0)));
    EXPECT_TRUE(Same(coedge_start_curv(fwd), SPAvector(-0.5, 0, 0)));
    EXPECT_TRUE(Same(coedge_end_curv(fwd), SPAvector(0, -0.5, 0)));
    // The start of the reversed coedge is the end of the arc, so this equals the forward end
    // curvature. Reversal swaps the ends but does not flip the vector.
    EXPECT_TRUE(Same(coedge_start_curv(rc), SPAvector(0, -0.5, 0)));
    // A null coedge gives the zero vector.
    EXPECT_TRUE(Same(coedge_end_dir(nullptr), SPAvector(0, 0, 0)));
    // The coedges come first in the list, before the edges they refer to.
    for (ENTITY* x : std::initializer_list<ENTITY*>{back, fwd, rc, rev, arc}) api_del_entity(x);
}

TEST_F(EdgeGeomTest, EllipseParametersOfEllipsesOnly) {
    EDGE* el = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(1, 2, 3), SPAunit_vector(0, 0, 1), SPAvector(4, 0, 0), 0.5, 0.25, 2.0,
                                  el)
                    .ok());
    SPAposition c;
    SPAunit_vector n;
    SPAvector major;
    double ratio = 0, a0 = 0, a1 = 0;
    ASSERT_TRUE(api_get_ellipse_parameters(el, c, n, major, ratio, a0, a1).ok());
    EXPECT_TRUE(same_point(c, SPAposition(1, 2, 3)));
    EXPECT_TRUE(Same(n, SPAvector(0, 0, 1)));
    EXPECT_TRUE(Same(major, SPAvector(4, 0, 0)));
    EXPECT_DOUBLE_EQ(ratio, 0.5);
    EXPECT_NEAR(a0, 0.25, 1e-9);
    EXPECT_NEAR(a1, 2.0, 1e-9);

    EDGE* line = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), line).ok());
    // A marker value, so that the check below shows that a failed call leaves this output
    // untouched.
    ratio = -7;
    EXPECT_EQ(api_get_ellipse_parameters(line, c, n, major, ratio, a0, a1).error_number(), kernel_err::WRONG_TYPE);
    EXPECT_EQ(ratio, -7);
    EXPECT_EQ(api_get_ellipse_parameters(nullptr, c, n, major, ratio, a0, a1).error_number(), kernel_err::NULL_ENTITY);
    api_del_entity(el);
    api_del_entity(line);
}

}  // namespace

}  // namespace CAE_TEST_FILE
