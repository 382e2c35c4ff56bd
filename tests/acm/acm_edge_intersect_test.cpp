// Points where a coedge's edge meets a circle or a sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Edge.h"
#include "acm_test_util.h"
#include "app/mem/mem_Alloc.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// The first coedge of a new wire body on a new edge.
COEDGE* WireCoedge(EDGE* edge) {
    EDGE* edges[1] = {edge};
    BODY* body = nullptr;
    EXPECT_TRUE(api_make_ewire(1, edges, body).ok());
    ENTITY_LIST coedges;
    api_get_coedges(body, coedges);
    return coedges.count() ? static_cast<COEDGE*>(coedges[0]) : nullptr;
}

COEDGE* Line(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    return WireCoedge(e);
}

// Takes the result: the points as positions, every block freed.
std::vector<SPAposition> Take(cax_Point** points, int count) {
    std::vector<SPAposition> out;
    for (int i = 0; i < count; ++i) {
        out.emplace_back(points[i]->x, points[i]->y, points[i]->z);
        mem_Free(points[i]);
    }
    if (points) mem_Free(points);
    return out;
}


class EdgeIntersect : public testing::Test {
protected:
    static void SetUpTestSuite() { acm_test::Start(); }
    void SetUp() override { cax_ClearError(); }
};

TEST_F(EdgeIntersect, CircleThroughAndMissed) {
    const cax_Vector z{0, 0, 5};   // only its direction counts
    const cax_Point centre{1, 1, 0};
    const cax_Vector radius{0, 3, 0};
    struct Case {
        SPAposition a, b;
        int count;
    } cases[] = {
        {SPAposition(-10, 1, 0), SPAposition(10, 1, 0), 2},   // through the centre, longer than the diameter
        {SPAposition(1, 1, 0), SPAposition(10, 1, 0), 1},     // from the centre outwards
        {SPAposition(-10, 9, 0), SPAposition(10, 9, 0), 0},   // misses
        {SPAposition(1, 1, -5), SPAposition(1, 1, 5), 0},     // along the axis
    };
    for (const Case& c : cases) {
        COEDGE* coedge = Line(c.a, c.b);
        cax_Point** points = nullptr;
        int count = -1;
        const int left = kernel_fixtures::created_and_left(
            [&] { EXPECT_TRUE(acm_Edge::EvalCircleIntersect(coedge, z, centre, radius, &points, &count)); });
        EXPECT_EQ(left, 0) << "the circle edge goes with the query";
        ASSERT_EQ(count, c.count);
        EXPECT_EQ(points == nullptr, c.count == 0);
        for (const SPAposition& p : Take(points, count)) {
            EXPECT_NEAR((p - SPAposition(1, 1, 0)).len(), 3.0, 1e-7);
            EXPECT_NEAR(p.y(), 1.0, 1e-7);
        }
    }
}

TEST_F(EdgeIntersect, CircleFailuresGiveCountZero) {
    COEDGE* coedge = Line(SPAposition(-10, 0, 0), SPAposition(10, 0, 0));
    cax_Point** points = nullptr;
    int count = -1;
    // A radius vector of length 0 makes no circle.
    EXPECT_TRUE(acm_Edge::EvalCircleIntersect(coedge, cax_Vector{0, 0, 1}, cax_Point{0, 0, 0}, cax_Vector{0, 0, 0},
                                              &points, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points, nullptr);
    EXPECT_NE(aci_GetErrorNumber(), 0);

    // No edge to intersect with.
    cax_ClearError();
    EXPECT_TRUE(acm_Edge::EvalCircleIntersect(nullptr, cax_Vector{0, 0, 1}, cax_Point{0, 0, 0}, cax_Vector{1, 0, 0},
                                              &points, &count));
    EXPECT_EQ(count, 0);
    EXPECT_NE(aci_GetErrorNumber(), 0);
}

// A curve neither a line nor a conic is met by the circle on the curve itself: a wave in the
// circle's plane crossing it four times, the same wave lifted off the plane (no crossing), and a
// circle so small beside the curve that both its crossings fall between two samples of it.
TEST_F(EdgeIntersect, CircleMeetsASplineInItsPlane) {
    auto wave = [](double lift, double length) {
        std::vector<SPAposition> pts;
        for (int i = 0; i <= 8; ++i) {
            const double x = -length / 2 + length * i / 8.0;
            pts.emplace_back(x, 0.5 * std::sin(x), lift);
        }
        EDGE* e = nullptr;
        EXPECT_TRUE(api_mk_ed_cubic(static_cast<int>(pts.size()), pts.data(), SPAvector(0, 0, 0), SPAvector(0, 0, 0), 0.0, e)
                        .ok());
        return e;
    };
    // A point of the long wave halfway between two of the 256 samples of its parameter range.
    EDGE* const long_wave = wave(0.0, 400.0);
    ASSERT_NE(long_wave, nullptr);
    const SPAinterval range = long_wave->param_range();
    const SPAposition between =
        long_wave->geometry()->equation().eval_position(range.start_pt() + range.length() * 128.5 / 256);
    struct Case {
        EDGE* edge;
        cax_Point centre;
        double radius;
        int count;
        const char* what;
    } cases[] = {
        {wave(0.0, 8.0), {0, 0, 0}, 3.0, 2, "a circle round the middle of the wave"},
        {wave(0.0, 8.0), {0, 0, 0}, 0.2, 2, "a small circle on the wave"},
        {wave(1e-3, 8.0), {0, 0, 0}, 3.0, 0, "the wave lifted off the circle's plane"},
        {long_wave, {between.x(), between.y(), between.z()}, 0.05, 2, "both crossings between two samples"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.edge, nullptr) << c.what;
        cax_Point** points = nullptr;
        int count = -1;
        EXPECT_TRUE(acm_Edge::EvalCircleIntersect(WireCoedge(c.edge), cax_Vector{0, 0, 1}, c.centre,
                                                  cax_Vector{c.radius, 0, 0}, &points, &count))
            << c.what;
        const std::vector<SPAposition> got = Take(points, count);
        EXPECT_EQ(count, c.count) << c.what;
        for (const SPAposition& p : got) {
            EXPECT_NEAR((p - SPAposition(c.centre.x, c.centre.y, c.centre.z)).len(), c.radius, 1e-7) << c.what;
            EXPECT_NEAR(p.z(), 0.0, 1e-7) << c.what;
        }
    }
}

TEST_F(EdgeIntersect, SphereCrossedTouchedAndFollowed) {
    const cax_Point centre{0, 0, 1};
    struct Case {
        COEDGE* coedge;
        std::vector<SPAposition> expected;
        const char* what;
    } cases[] = {
        {Line(SPAposition(-5, 0, 1), SPAposition(5, 0, 1)), {SPAposition(-2, 0, 1), SPAposition(2, 0, 1)}, "through"},
        {Line(SPAposition(-5, 0, 3), SPAposition(5, 0, 3)), {SPAposition(0, 0, 3)}, "tangent: the touching point once"},
        {Line(SPAposition(-5, 0, 4), SPAposition(5, 0, 4)), {}, "misses"},
        // The line is 4 000 long beside a sphere of radius 2, its samples 15.6 apart and two of
        // them either side of the sphere: both crossings fall between them.
        {Line(SPAposition(-1992.1875, 0, 1), SPAposition(2007.8125, 0, 1)), {SPAposition(-2, 0, 1), SPAposition(2, 0, 1)},
         "both crossings between two samples"},
    };
    for (const Case& c : cases) {
        cax_Point** points = nullptr;
        int count = -1;
        EXPECT_EQ(kernel_fixtures::created_and_left(
                      [&] { EXPECT_TRUE(acm_Edge::EvalSphereIntersect(c.coedge, centre, 2.0, &points, &count)); }),
                  0)
            << c.what << ": the sphere goes with the query";
        const std::vector<SPAposition> got = Take(points, count);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (const SPAposition& e : c.expected) {
            bool found = false;
            for (const SPAposition& p : got) found = found || (p - e).len() < 1e-5;
            EXPECT_TRUE(found) << c.what;
        }
    }

    // An arc lying on the sphere: the overlapping piece is no isolated point.
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 1), SPAunit_vector(0, 1, 0), SPAvector(2, 0, 0), 1.0, 0.3, 1.2, arc)
                    .ok());
    cax_Point** points = nullptr;
    int count = -1;
    EXPECT_TRUE(acm_Edge::EvalSphereIntersect(WireCoedge(arc), centre, 2.0, &points, &count));
    EXPECT_EQ(count, 0) << "the kernel reports the overlap as an edge piece, which is passed over";
    EXPECT_EQ(points, nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
