// Wires that close on one curve from a single point, holes covered in either direction, and
// outlines whose sides lie on one line apart: none is taken for a crossing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/ops_build_helpers.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

namespace {

using ops_build_test::ok;

constexpr double kPi = 3.14159265358979323846;

class WireRings : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

// A closed polygon wire through the points (api_build_wire, straight segments).
BODY* polygon(const std::vector<SPAposition>& p, bool closed = true) {
    BODY* b = nullptr;
    EXPECT_TRUE(ok(api_build_wire(nullptr, closed ? TRUE : FALSE, static_cast<int>(p.size()), p.data(), nullptr, b)));
    return b;
}

double sheet_area(BODY* b) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    double sum = 0.0;
    for (ENTITY* f : faces) {
        double a = 0.0, err = 0.0;
        api_ent_area(f, 1e-6, a, err);
        sum += a;
    }
    return sum;
}

TEST_F(WireRings, OnePointAndOneClosedCurveMakeARing) {
    ellipse circ(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0));
    curve* curves[1] = {&circ};
    SPAposition at[1] = {{2, 0, 0}};
    BODY* ring = nullptr;
    ASSERT_TRUE(ok(api_build_wire(nullptr, TRUE, 1, at, curves, ring)));
    ENTITY_LIST edges;
    api_get_edges(ring, edges);
    ASSERT_EQ(edges.iteration_count(), 1);
    EXPECT_NEAR(static_cast<EDGE*>(edges[0])->length(), 4.0 * kPi, 1e-9);
    logical closed = FALSE;
    ASSERT_TRUE(ok(api_closed_wire(ring, closed)));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(api_check_wire_self_inters(ring).ok());
    // One point without a curve, or open, is still refused.
    BODY* none = nullptr;
    EXPECT_FALSE(api_build_wire(nullptr, TRUE, 1, at, nullptr, none).ok());
    EXPECT_FALSE(api_build_wire(nullptr, FALSE, 1, at, curves, none).ok());
    EXPECT_EQ(none, nullptr);
}

TEST_F(WireRings, AHoleIsCoveredWhicheverWayItRuns) {
    for (bool holeClockwise : {false, true}) {
        SCOPED_TRACE(holeClockwise);
        std::vector<SPAposition> hole = {{3, 3, 0}, {7, 3, 0}, {7, 7, 0}, {3, 7, 0}};
        if (holeClockwise) hole = {{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}};
        ENTITY_LIST in;
        in.add(polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
        in.add(polygon(hole));
        BODY* sheet = nullptr;
        ENTITY_LIST uncovered;
        ASSERT_TRUE(ok(api_cover_planar_wires(in, sheet, uncovered, TRUE)));
        ASSERT_NE(sheet, nullptr);
        EXPECT_NEAR(sheet_area(sheet), 100.0 - 16.0, 1e-6);
    }
}

TEST_F(WireRings, SidesOnOneLineApartDoNotCross) {
    // A notch splits the lower side into two pieces on y = 0.
    BODY* notched = polygon({{0, 0, 0}, {8, 0, 0}, {8, 5, 0}, {12, 5, 0}, {12, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}});
    EXPECT_TRUE(api_check_wire_self_inters(notched).ok());
    // Pieces on one line that overlap, or one whose end lies on another, still cross.
    BODY* overlap = polygon({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {6, 5, 0}, {6, 0, 0}, {3, 0, 0}, {3, 8, 0}, {0, 8, 0}});
    EXPECT_EQ(api_check_wire_self_inters(overlap).error_number(), kernel_err::EDGE_SELF_INTERSECT);
}

}  // namespace

}  // namespace CAE_TEST_FILE
