// Distance a face can travel up to a target face, and the sampled distance of one edge to a
// plane along a direction.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "aci/impl/aci_FaceDistance.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxFaceOrient.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_Transform.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// The planar face of the body whose outward normal is the direction.
FACE* FaceFacing(BODY* body, const SPAvector& dir) {
    for (ENTITY* e : attrib_test::Faces(body)) {
        FACE* f = static_cast<FACE*>(e);
        if (!f->geometry() || f->geometry()->identity() != PLANE_TYPE) continue;
        SPAunit_vector n = static_cast<const plane&>(f->geometry()->equation()).normal();
        if (f->sense() == REVERSED) n = -n;
        if ((n - normalise(dir)).len() < 1e-9) return f;
    }
    return nullptr;
}


cax_Transform Translation(double x, double y, double z) {
    cax_Transform t;
    cax_Transform_FillIdentity(&t);
    cax_Transform_SetTranslation(&t, cax_Vector{x, y, z});
    return t;
}

class FaceDistance : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override {
        cax_ClearError();
        // A 10 x 20 face at z = 15 facing +z; the target is the underside (z = -1) of a wide slab
        // that each test places with its transform.
        box = kernel_fixtures::make_cuboid(10, 20, 30);
        slab = kernel_fixtures::make_cuboid(100, 100, 2);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(slab, nullptr);
        top = FaceFacing(box, SPAvector(0, 0, 1));
        under = FaceFacing(slab, SPAvector(0, 0, -1));
        ASSERT_NE(top, nullptr);
        ASSERT_NE(under, nullptr);
    }
    // The flat interface with the plane of the top face and travel along +z of the length.
    int Measure(double travel, const cax_Transform& t, double* m, double x = 0.1) {
        cax_ENTITY f = CaxEntity(top), g = CaxEntity(under);
        cax_Point p0{0, 0, 15};
        cax_Vector n{0, 0, 1}, s{0, 0, travel};
        cax_Transform placement = t;
        return cax_Face_DistanceUpToFace(&f, &p0, &n, &s, &g, &placement, x, m);
    }
    BODY* box = nullptr;
    BODY* slab = nullptr;
    FACE* top = nullptr;
    FACE* under = nullptr;
};

TEST_F(FaceDistance, TargetWithinReachLowersTheDistanceAndLeavesTheModelAsItWas) {
    ASSERT_GT(kernel_fixtures::created_and_left([] { kernel_fixtures::make_cuboid(1, 1, 1); }), 0)
        << "the count sees what is left";
    double m = 1000.0;
    // The underside placed at z = 20: five above the face's plane.
    EXPECT_EQ(kernel_fixtures::created_and_left([&] { EXPECT_EQ(Measure(10.0, Translation(0, 0, 21), &m), 0); }),
              0)
        << "the sheet and the placed copy are deleted";
    EXPECT_NEAR(m, 5.0, 1e-6);
    EXPECT_EQ(attrib_test::Faces(slab).count(), 6) << "the target body is not touched";

    // Travel of exactly the distance still reaches it: the sheet's far edges lie in the target.
    m = 1000.0;
    EXPECT_EQ(Measure(5.0, Translation(0, 0, 21), &m), 0);
    EXPECT_NEAR(m, 5.0, 1e-6);
}

TEST_F(FaceDistance, TranslationOfThePlacementAddsToTheDistance) {
    // Along z the target face at identity placement stands 5 above the plane once the slab is
    // moved up; a further translation of 3 gives a distance 3 larger.
    ASSERT_TRUE(api_apply_transf(slab, translate_transf(SPAvector(0, 0, 21))).ok());
    ASSERT_TRUE(api_change_body_trans(slab, nullptr).ok());
    cax_Transform identity;
    cax_Transform_FillIdentity(&identity);
    double m0 = 1000.0, m3 = 1000.0;
    EXPECT_EQ(Measure(10.0, identity, &m0), 0);
    EXPECT_EQ(Measure(10.0, Translation(0, 0, 3), &m3), 0);
    EXPECT_NEAR(m0, 5.0, 1e-6);
    EXPECT_NEAR(m3 - m0, 3.0, 1e-6);
}

TEST_F(FaceDistance, RotationIsAppliedBeforeTheTranslation) {
    // A quarter turn about x turns the underside (normal -z) to face +y; the translation then
    // lifts it. Rotating after translating would swing the face far off to the side.
    cax_Transform t;
    cax_Transform_FillIdentity(&t);
    t.m[1][1] = 0.0;
    t.m[1][2] = -1.0;
    t.m[2][1] = 1.0;
    t.m[2][2] = 0.0;
    cax_Transform_SetTranslation(&t, cax_Vector{0, 0, 21});
    // The rotated slab's underside is the plane y = -1 spanning z in 21 +- 50: the sheet (x in
    // +-5, y in +-10) crosses it from z = 15 on, so the least distance is 0.
    double m = 1000.0;
    EXPECT_EQ(Measure(10.0, t, &m), 0);
    EXPECT_NEAR(m, 0.0, 1e-6);
}

TEST_F(FaceDistance, UnreachedTargetOrSmallerDistanceChangesNothing) {
    double m = 1000.0;
    EXPECT_EQ(kernel_fixtures::created_and_left([&] { EXPECT_EQ(Measure(3.0, Translation(0, 0, 21), &m), 1); }),
              0)
        << "the sheet ends 2 below the target";
    EXPECT_EQ(m, 1000.0);
    int number = -1;
    cax_GetErrorNumber(&number);
    EXPECT_EQ(number, 0) << "not reaching the target is no error";

    m = 2.0;
    EXPECT_EQ(Measure(10.0, Translation(0, 0, 21), &m), 1);
    EXPECT_EQ(m, 2.0);

    cax_ENTITY f = CaxEntity(top);
    EXPECT_EQ(cax_Face_DistanceUpToFace(&f, nullptr, nullptr, nullptr, nullptr, nullptr, 0.1, &m), 1);
    EXPECT_EQ(m, 2.0);
}

// --- one edge -------------------------------------------------------------------------------

EDGE* Line(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    return e;
}

const cax_Vector kZ{0, 0, 1};
const cax_Point kOrigin{0, 0, 0};

TEST_F(FaceDistance, EdgeSamplingStartsAtTheStartAndReachesTheEnd) {
    struct Case {
        SPAposition a, b;
        double x;
        double expected;
        const char* what;
    } cases[] = {
        {SPAposition(0, 0, 1), SPAposition(10, 0, 3), 0.5, 1.0, "the start is the first sample"},
        {SPAposition(0, 0, 3), SPAposition(10, 0, 1), 0.5, 1.0, "the end is reached exactly"},
        {SPAposition(0, 0, 3), SPAposition(10, 0, 1), 100.0, 3.0, "shorter than x: the start only"},
        {SPAposition(0, 0, 3), SPAposition(0, 0, 3.05), 0.1, 3.0, "shorter than x: the start only"},
    };
    for (const Case& c : cases) {
        EDGE* e = Line(c.a, c.b);
        double m = 1000.0;
        EXPECT_TRUE(aci_EdgeDistanceAlongDirection(e, kZ, kOrigin, kZ, c.x, &m)) << c.what;
        EXPECT_NEAR(m, c.expected, 1e-9) << c.what;
        // Nothing smaller than the value passed in: false, the value kept.
        double small = 0.5;
        EXPECT_FALSE(aci_EdgeDistanceAlongDirection(e, kZ, kOrigin, kZ, c.x, &small)) << c.what;
        EXPECT_EQ(small, 0.5);
    }
}

TEST_F(FaceDistance, StraightEdgesStepByTheUniformStepOverTheParameterSpeed) {
    // A line of length L = 10.2 from height 3 down to 1, sampled with x = 3: three uniform steps
    // (h = L / 3 in length). At unit speed the steps are h and the third lands on the end. At
    // parameter speed 10 each step is h / 10 in parameter (0.34 in length), and the walk stops
    // once at most x / 10 in parameter (3 in length) is left: the last sample is at length 7.48.
    const SPAposition a(0, 0, 3), b(10, 0, 1);
    const double L = (b - a).len();
    for (double speed : {1.0, 10.0}) {
        EDGE* e = new EDGE(new VERTEX(new APOINT(a)), new VERTEX(new APOINT(b)),
                           new STRAIGHT(a, normalise(b - a), speed));
        double m = 1000.0;
        EXPECT_TRUE(aci_EdgeDistanceAlongDirection(e, kZ, kOrigin, kZ, 3.0, &m));
        const double last = speed == 1.0 ? L : 22 * (L / 3.0) / 10.0;
        EXPECT_NEAR(m, 3.0 - 2.0 * last / L, 1e-9) << speed;
    }
}

TEST_F(FaceDistance, DistanceIsMeasuredAlongTheTravelDirection) {
    // Plane z = 0, travel at 60 degrees from its normal: the distance is the height over cos 60.
    EDGE* e = Line(SPAposition(0, 0, 2), SPAposition(4, 0, 2));
    double m = 1000.0;
    const cax_Vector s{std::sqrt(3.0), 0, 1};
    EXPECT_TRUE(aci_EdgeDistanceAlongDirection(e, kZ, kOrigin, s, 0.1, &m));
    EXPECT_NEAR(m, 4.0, 1e-9);
}

TEST_F(FaceDistance, CurvatureRadiusEqualToTheToleranceStillEnds) {
    // A half circle of radius 2 sampled with x = 2: x times the curvature is 1, where the
    // curvature-limited step vanishes; the walk must go on with the uniform step and end.
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 1, 0), SPAvector(2, 0, 0), 1.0, 0.0, M_PI,
                                  arc)
                    .ok());
    const cax_Point below{0, 0, -5};
    double m = 1000.0;
    EXPECT_TRUE(aci_EdgeDistanceAlongDirection(arc, kZ, below, kZ, 2.0, &m));
    EXPECT_LE(m, 5.0 + 1e-9) << "the start (height 0) is sampled";
    EXPECT_GE(m, 3.0 - 1e-9);

    // A tighter tolerance samples the whole arc: its lowest point (z = -2, or its start when
    // the arc bends upwards) is found within the sampling.
    double fine = 1000.0;
    EXPECT_TRUE(aci_EdgeDistanceAlongDirection(arc, kZ, below, kZ, 0.001, &fine));
    EXPECT_TRUE(std::fabs(fine - 3.0) < 0.05 || std::fabs(fine - 5.0) < 1e-9) << fine;
}

}  // namespace

}  // namespace CAE_TEST_FILE
