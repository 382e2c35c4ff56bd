// The fixture and the small makers and measures the construction-operation suites share:
// circles, squares and wire bodies, and a body's wires, faces and areas.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel/ops_build/ops_build_helpers.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"

namespace ops_build_fixture {

using ops_build_test::line;
using ops_build_test::ok;

constexpr double kPi = 3.14159265358979323846;

class OpsBuild : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

inline EDGE* circle(const SPAposition& c, const SPAunit_vector& n, double r, double a0 = 0.0, double a1 = 2 * kPi) {
    EDGE* e = nullptr;
    SPAvector major = (std::fabs(n.x()) > 0.9 ? SPAvector(0, 0, 1) : SPAvector(1, 0, 0)) * r;
    EXPECT_TRUE(ok(api_mk_ed_ellipse(c, n, major, 1.0, a0, a1, e)));
    return e;
}

inline BODY* wire_body(std::vector<EDGE*> edges) {
    BODY* b = nullptr;
    EXPECT_TRUE(ok(api_make_ewire(static_cast<int>(edges.size()), edges.data(), b)));
    return b;
}

// Closed square polygon in the plane z = z0, centred at (cx, cy).
inline BODY* square(double side, double z0 = 0.0, double cx = 0.0, double cy = 0.0) {
    const double h = side / 2;
    SPAposition p[4] = {{cx - h, cy - h, z0}, {cx + h, cy - h, z0}, {cx + h, cy + h, z0}, {cx - h, cy + h, z0}};
    return wire_body({line(p[0], p[1]), line(p[1], p[2]), line(p[2], p[3]), line(p[3], p[0])});
}

// The first wire of a wire body (wherever it hangs) and the number of wires.
inline WIRE* wire_of(BODY* b) {
    ENTITY_LIST ws;
    api_get_wires(b, ws);
    return ws.iteration_count() ? static_cast<WIRE*>(ws[0]) : nullptr;
}
inline int count_wires(BODY* b) {
    ENTITY_LIST ws;
    api_get_wires(b, ws);
    return ws.iteration_count();
}

inline double area(ENTITY* e) {
    double a = 0, acc = 0;
    EXPECT_TRUE(ok(api_ent_area(e, 1e-6, a, acc)));
    return a;
}

inline int count_faces(BODY* b) {
    ENTITY_LIST fs;
    api_get_faces(b, fs);
    return fs.iteration_count();
}

}  // namespace ops_build_fixture
