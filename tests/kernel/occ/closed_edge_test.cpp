// An edge on a circle whose two ends are one vertex: a whole turn when the engine's range is a
// whole turn, and the arc it is when the range is an arc shorter than the tolerance (a reader
// merges the two ends of such an arc into one vertex).
#include <gtest/gtest.h>

#include <BRep_Builder.hxx>
#include <Geom_Circle.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>

#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The edge of the circle of radius r over [first, last], both of its ends at `v`.
TopoDS_Edge OneVertexArc(double r, double first, double last, bool reversed) {
    Handle(Geom_Circle) c = new Geom_Circle(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ()), r));
    BRep_Builder bb;
    TopoDS_Vertex v;
    bb.MakeVertex(v, c->Value(first), 1e-7);
    TopoDS_Edge e;
    bb.MakeEdge(e, c, 1e-7);
    bb.Add(e, TopoDS::Vertex(v.Oriented(TopAbs_FORWARD)));
    bb.Add(e, TopoDS::Vertex(v.Oriented(TopAbs_REVERSED)));
    bb.Range(e, first, last);
    if (reversed) e.Reverse();
    return e;
}

TEST(ClosedEdgeTest, OneVertexMakesAWholeTurnOnlyWhenTheRangeIsOne) {
    kernel_fixtures::start_modeller();
    const double r = 1.5;
    const double tiny = 2e-8;   // an arc of 3e-8, below the point tolerance
    struct row {
        const char* name;
        double first, last;
        bool reversed;
        double length;
    };
    const row rows[] = {
        {"whole circle", 0.0, 2 * kPi, false, 2 * kPi * r},
        {"whole circle from half a turn", kPi, 3 * kPi, false, 2 * kPi * r},
        {"whole circle, reversed", 0.0, 2 * kPi, true, 2 * kPi * r},
        {"arc below the tolerance", kPi - tiny, kPi + tiny, false, 2 * tiny * r},
        {"arc below the tolerance, reversed", kPi - tiny, kPi + tiny, true, 2 * tiny * r},
        {"arc below the tolerance across the period's start", 2 * kPi - tiny, 2 * kPi + tiny, false, 2 * tiny * r},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        EDGE* e = occ_make_edge(OneVertexArc(r, c.first, c.last, c.reversed));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->start(), e->end());
        const SPAinterval range = e->param_range();
        EXPECT_NEAR(range.length(), c.length / r, 1e-9);
        EXPECT_NEAR(e->length(), c.length, 1e-9);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
