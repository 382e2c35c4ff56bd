// Surface data of faces: plane, cone, sphere and torus data, spline kinds, derivatives and the
// axis of revolution (analytic surfaces, splines of revolution by their defining curve, plain
// periodic splines by their isolines).
#include <gtest/gtest.h>

#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <numbers>

#include "acm/impl/acm_Surface.h"
#include "acm_test_util.h"
#include "aci/impl/aci_CallFrame.h"
#include "app/mem/mem_Alloc.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/sweep_options.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Checks the surface data read from faces against values known from the construction or taken
// straight from the kernel's surface. Each test builds its bodies, queries them through
// acm_Surface or the flat cax_ functions, and deletes them at the end. The axis of revolution is
// tried on analytic surfaces, then on a spline that keeps its defining curve, then on plain
// B-splines where only the isolines can tell. Out values are often preset to something the right
// answer cannot be, so that a call that writes nothing is noticed. The suite setup must run before
// the first kernel call.
class AcmSurface : public ::testing::Test {
protected:
    static void SetUpTestSuite() { acm_test::Start(); }
};

// The body made by revolving, a full turn about z, an ellipse in the xz plane centred at
// (3, 0, 0) with radii 1 (along x) and ratio.
BODY* RevolvedEllipse(double ratio) {
    // The ellipse spans x from 2 to 4 and so stays clear of the z axis. With a ratio of 0.5 it
    // reaches z = 0.5 and z = -0.5.
    EDGE* profile = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(SPAposition(3, 0, 0), SPAunit_vector(0, 1, 0), SPAvector(1, 0, 0), ratio, 0.0,
                                  2 * std::numbers::pi, profile)
                    .ok());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &profile, wire).ok());
    sweep_options opts;
    BODY* made = nullptr;
    EXPECT_TRUE(api_sweep_with_options(wire, SPAposition(0, 0, 0), SPAvector(0, 0, 1), 2 * std::numbers::pi, &opts,
                                       made)
                    .ok());
    // When the sweep leaves made null, the wire body itself is taken as the result.
    return made ? made : wire;
}

// A tol of 0 asks for exact equality, as the check of the sphere's axis does.
void Near(const cax_Vector& v, double x, double y, double z, double tol = 1e-9) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}
void Near(const cax_Point& p, double x, double y, double z, double tol = 1e-9) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

}  // namespace

TEST_F(AcmSurface, AnalyticData) {
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    cax_Point c{};
    cax_Vector axis{}, major{};
    // The presets are values that a cylinder cannot give, such as a sine of 9, so the checks below
    // show that the call wrote each one.
    double ratio = 0, sine = 9, cosine = 0;
    EXPECT_TRUE(acm_Surface::ConeSurfaceData(side, &c, &axis, &major, &ratio, &sine, &cosine));
    EXPECT_EQ(sine, 0.0);
    // With sine 0 the cosine must have size 1; either sign is accepted.
    EXPECT_NEAR(std::fabs(cosine), 1.0, 1e-12);
    EXPECT_NEAR(ratio, 1.0, 1e-12);
    // The major axis carries the radius as its length, here 2, and is not a unit vector.
    EXPECT_NEAR(std::hypot(major.x, major.y, major.z), 2.0, 1e-9);
    // Whether the axis points up or down is left to the kernel, so the expected direction is read
    // from the cone's base ellipse.
    const ellipse base = static_cast<const cone&>(side->geometry()->equation()).base();
    Near(axis, base.normal().x(), base.normal().y(), base.normal().z());
    EXPECT_NEAR(std::fabs(axis.z), 1.0, 1e-12);
    cax_Point ap{};
    cax_Vector ad{};
    // Both flags start as the opposite of what a cylinder must give.
    bool has = false, any = true;
    EXPECT_TRUE(acm_Surface::GetRevolutionAxis(side, &ap, &ad, &has, &any));
    EXPECT_TRUE(has);
    EXPECT_FALSE(any);
    Near(ad, axis.x, axis.y, axis.z);

    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(3.0, ball).ok());
    FACE* sf = kernel_fixtures::first_face_of_type(ball, SPHERE_TYPE);
    double r = 0;
    EXPECT_TRUE(acm_Surface::SphereSurfaceData(sf, &c, &r));
    EXPECT_NEAR(r, 3.0, 1e-12);
    Near(c, 0, 0, 0);
    EXPECT_TRUE(acm_Surface::GetRevolutionAxis(sf, &ap, &ad, &has, &any));
    EXPECT_TRUE(has);
    EXPECT_TRUE(any);
    // Every line through the centre of a sphere is an axis, so the any flag is set and the
    // direction is the fixed (1, 0, 0), compared exactly.
    Near(ad, 1, 0, 0, 0);

    FACE* tf = nullptr;
    ASSERT_TRUE(api_make_trface(SPAposition(1, 2, 3), SPAunit_vector(0, 1, 0), 5.0, 1.0, SPAposition(6, 2, 3), -M_PI,
                                M_PI, 0, 2 * M_PI, tf)
                    .ok());
    double maj = 0, min = 0;
    EXPECT_TRUE(acm_Surface::TorusSurfaceData(tf, &c, &axis, &maj, &min));
    Near(c, 1, 2, 3);
    Near(axis, 0, 1, 0);
    EXPECT_NEAR(maj, 5.0, 1e-12);
    EXPECT_NEAR(min, 1.0, 1e-12);
    EXPECT_TRUE(acm_Surface::GetRevolutionAxis(tf, &ap, &ad, &has, &any));
    EXPECT_TRUE(has);
    EXPECT_FALSE(any);
    // The axis point of the torus is its centre.
    Near(ap, 1, 2, 3);

    // Planes: the normal as stored, negated for a face reversed against its plane; no axis.
    BODY* box = kernel_fixtures::make_cuboid();
    FACE* pf = kernel_fixtures::first_face_of_type(box, PLANE_TYPE);
    cax_Point root{};
    cax_Vector n1{}, n2{};
    EXPECT_TRUE(acm_Surface::PlaneSurfaceData(pf, &root, &n1));
    const plane& pl = static_cast<const plane&>(pf->geometry()->equation());
    // This equality needs a face that starts out forward; on a reversed one the returned normal
    // would already be negated.
    Near(n1, pl.normal().x(), pl.normal().y(), pl.normal().z());
    // Only the sense changes, inside a modify bracket, while the plane stays as it was. The second
    // normal must therefore be the exact opposite of the first.
    aci_InModifyBracket([&](outcome&) { pf->set_sense(pf->sense() == FORWARD ? REVERSED : FORWARD); });
    EXPECT_TRUE(acm_Surface::PlaneSurfaceData(pf, &root, &n2));
    Near(n2, -n1.x, -n1.y, -n1.z);
    EXPECT_EQ(acm_Surface::GetSplineSurfType(pf), 0);
    // Set to true because a plane must give false: having no axis is a successful answer, and the
    // flag has to be written all the same.
    has = true;
    EXPECT_TRUE(acm_Surface::GetRevolutionAxis(pf, &ap, &ad, &has, &any));
    EXPECT_FALSE(has);
    // The torus face was made without a body, so it is deleted as an entity of its own. The casts
    // give the list a single element type.
    for (ENTITY* e : {static_cast<ENTITY*>(cyl), static_cast<ENTITY*>(ball), static_cast<ENTITY*>(tf),
                      static_cast<ENTITY*>(box)})
        api_del_entity(e);
}

TEST_F(AcmSurface, SplineOfRevolutionByItsDefiningCurve) {
    // (A circular profile would make a torus.)
    BODY* ring = RevolvedEllipse(0.5);
    FACE* f = kernel_fixtures::first_face_of_type(ring, SPLINE_TYPE);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->geometry()->equation().type_name(), "rotsur-spline");
    // Kind 1 goes with the spline that keeps its revolution; the plain spline in the next test
    // gives 0.
    EXPECT_EQ(acm_Surface::GetSplineSurfType(f), 1);
    cax_Point p{};
    cax_Vector d{};
    bool has = false, any = true;
    EXPECT_TRUE(acm_Surface::GetRevolutionAxis(f, &p, &d, &has, &any));
    EXPECT_TRUE(has);
    EXPECT_FALSE(any);
    // A point anywhere on the z axis is right, so p.z is not checked, and the direction may run
    // either way.
    EXPECT_NEAR(p.x, 0.0, 1e-9);
    EXPECT_NEAR(p.y, 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(d.z), 1.0, 1e-9);
    api_del_entity(ring);
}

TEST_F(AcmSurface, PlainPeriodicSplineByItsIsolines) {
    // A plain B-spline periodic in u only whose constant-u lines are the elliptic profiles of a
    // revolution: no axis from u, and v is not tried.
    {
        BODY* ring = RevolvedEllipse(0.5);
        FACE* f = kernel_fixtures::first_face_of_type(ring, SPLINE_TYPE);
        ASSERT_NE(f, nullptr);
        // Rebuilds the surface from the bare B-spline data. The shape stays the same, but the
        // defining curve and axis are gone, so the answer can no longer be read from them.
        aci_InModifyBracket([&](outcome&) {
            spline plain(static_cast<const spline&>(f->geometry()->equation()).sur());
            f->set_geometry(make_surface(plain));
        });
        // Guards the setup: the result below rests on u being periodic and v not. Were v periodic
        // too, this would be the case handled further down.
        ASSERT_TRUE(f->geometry()->equation().periodic_u());
        ASSERT_FALSE(f->geometry()->equation().periodic_v());
        EXPECT_EQ(acm_Surface::GetSplineSurfType(f), 0);
        bool has = true, any = true;
        cax_Point p{};
        cax_Vector d{};
        EXPECT_TRUE(acm_Surface::GetRevolutionAxis(f, &p, &d, &has, &any));
        EXPECT_FALSE(has);
        api_del_entity(ring);
    }
    // A torus as a B-spline periodic both ways, about the axis through (1, 2, 3) along y. Its
    // constant-u lines are circles about that axis; with u and v exchanged they are the tube's
    // circles, whose centres do not lie on a line, and the v direction gives the axis.
    for (bool exchange : {false, true}) {
        // The face serves as a carrier: its analytic torus is replaced below by the B-spline of
        // the same shape.
        FACE* f = nullptr;
        ASSERT_TRUE(api_make_trface(SPAposition(1, 2, 3), SPAunit_vector(0, 1, 0), 5.0, 1.0, SPAposition(6, 2, 3),
                                    -M_PI, M_PI, 0, 2 * M_PI, f)
                        .ok());
        Handle(Geom_BSplineSurface) bs = GeomConvert::SurfaceToBSplineSurface(
            new Geom_ToroidalSurface(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 0), gp_Dir(1, 0, 0)), 5.0, 1.0));
        // The case needs a surface periodic both ways, so each direction is made periodic unless
        // the conversion has already done so.
        if (!bs->IsUPeriodic()) bs->SetUPeriodic();
        if (!bs->IsVPeriodic()) bs->SetVPeriodic();
        // Exchanging u and v renames the parameters without moving the surface, so both passes
        // must find the same axis.
        if (exchange) bs->ExchangeUV();
        bs3_surface b3 = bs3_surface_from_occ(bs);
        aci_InModifyBracket([&](outcome&) {
            spline sp(b3);
            f->set_geometry(make_surface(sp));
        });
        // The test owns b3 and deletes it once the face has its new surface; the checks that
        // follow still evaluate the face.
        bs3_surface_delete(b3);
        ASSERT_TRUE(f->geometry()->equation().periodic_u());
        ASSERT_TRUE(f->geometry()->equation().periodic_v());
        bool has = false, any = true;
        cax_Point p{};
        cax_Vector d{};
        EXPECT_TRUE(acm_Surface::GetRevolutionAxis(f, &p, &d, &has, &any));
        EXPECT_TRUE(has) << "exchanged " << exchange;
        EXPECT_FALSE(any);
        // The axis runs along y, so only x = 1 and z = 3 are fixed for a point on it; p.y may be
        // anything.
        EXPECT_NEAR(p.x, 1.0, 1e-6);
        EXPECT_NEAR(p.z, 3.0, 1e-6);
        EXPECT_NEAR(std::fabs(d.y), 1.0, 1e-6);
        api_del_entity(f);
    }
}

TEST_F(AcmSurface, DerivativeRecordsAreTheCallersAndSecondOnlyWhenAsked) {
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    const surface& s = side->geometry()->equation();
    SPAposition pos;
    SPAvector d1[2], d2[3];
    // The reference values come from the kernel at the same parameters, u = 1.0 and v = 0.3, that
    // are passed to EvalSurfDerivs below.
    s.eval(SPApar_pos(1.0, 0.3), pos, d1, d2);

    cax_Vector** first = nullptr;
    // A marker that is only compared, never dereferenced: without the request for second
    // derivatives the pointer must keep this value.
    cax_Vector** second = reinterpret_cast<cax_Vector**>(0x1);
    EXPECT_TRUE(acm_Surface::EvalSurfDerivs(side, &first, &second, false, 1.0, 0.3));
    EXPECT_EQ(second, reinterpret_cast<cax_Vector**>(0x1)) << "not asked for: untouched";
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 2; ++i) Near(*first[i], d1[i].x(), d1[i].y(), d1[i].z());
    second = nullptr;
    cax_Vector** first2 = nullptr;
    EXPECT_TRUE(acm_Surface::EvalSurfDerivs(side, &first2, &second, true, 1.0, 0.3));
    ASSERT_NE(second, nullptr);
    for (int i = 0; i < 3; ++i) Near(*second[i], d2[i].x(), d2[i].y(), d2[i].z());
    // The caller owns the pointer array and each record in it, all allocated separately. The
    // records go first, because the array holds their addresses; a first-derivative set is three
    // blocks, the second-derivative set four.
    for (cax_Vector** rec : {first, first2}) {
        for (int i = 0; i < 2; ++i) mem_Free(rec[i]);
        mem_Free(rec);
    }
    for (int i = 0; i < 3; ++i) mem_Free(second[i]);
    mem_Free(second);
    api_del_entity(cyl);
}

TEST_F(AcmSurface, FlatInterface) {
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    FACE* cap = kernel_fixtures::first_face_of_type(cyl, PLANE_TYPE);
    // A handle wraps a face pointer; none is a valid handle that holds no face.
    cax_FACE hs{side}, hc{cap}, none{nullptr};
    cax_Point c{};
    cax_Vector a{}, m{};
    double ratio = 0, sine = 1, cosine = 0, r = 0;
    // The flat functions return 0 for success and 1 for failure, the opposite sense of the bool
    // results of acm_Surface.
    EXPECT_EQ(cax_Surface_ConeSurfaceData(&hs, &c, &a, &m, &ratio, &sine, &cosine), 0);
    EXPECT_EQ(sine, 0.0);
    // The wrong kind of surface, or no face: status 1, nothing written.
    r = -5;
    EXPECT_EQ(cax_Surface_SphereSurfaceData(&hc, &c, &r), 1);
    EXPECT_EQ(r, -5);
    // One variable can serve for both radii because a refused call writes to neither.
    EXPECT_EQ(cax_Surface_TorusSurfaceData(&hs, &c, &a, &r, &r), 1);
    EXPECT_EQ(cax_Surface_PlaneSurfaceData(&none, &c, &a), 1);
    EXPECT_EQ(cax_Surface_PlaneSurfaceData(&hc, &c, &a), 0);
    int kind = -1;
    // A plane is not an error here: the status is 0 and the kind goes from the preset -1 to 0.
    EXPECT_EQ(cax_Surface_GetSplineSurfType(&hc, &kind), 0);
    EXPECT_EQ(kind, 0);

    // The flat function fills arrays supplied by the caller, so nothing has to be freed. The
    // sevens mark the second derivatives as unwritten.
    cax_Vector first[2] = {}, second[3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    EXPECT_EQ(cax_Surface_EvalSurfDerivs(&hs, first, second, 0, 1.0, 0.3), 0);
    EXPECT_NEAR(std::hypot(first[1].x, first[1].y, first[1].z), 2.0, 1e-9) << "d/dv of a radius-2 cylinder";
    EXPECT_EQ(second[0].x, 7.0) << "not asked for";
    EXPECT_EQ(cax_Surface_EvalSurfDerivs(&hs, first, second, 1, 1.0, 0.3), 0);
    // Around a circle of radius 2 the point is (2 cos v, 2 sin v), whose second derivative in v
    // also has length 2. Index 2 is thus the derivative taken twice in v.
    EXPECT_NEAR(std::hypot(second[2].x, second[2].y, second[2].z), 2.0, 1e-9);
    EXPECT_EQ(cax_Surface_EvalSurfDerivs(&none, first, second, 1, 0, 0), 1);

    int has = 0, any = 1;
    EXPECT_EQ(cax_Face_GetRevolutionAxis(&hs, &c, &a, &has, &any), 0);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(any, 0);
    EXPECT_EQ(cax_Face_GetRevolutionAxis(&none, &c, &a, &has, &any), 1);
    // Unlike the data calls, which write nothing on failure, this one clears the flag: it was 1
    // after the cylinder and is 0 now.
    EXPECT_EQ(has, 0);
    api_del_entity(cyl);
}

}  // namespace CAE_TEST_FILE
