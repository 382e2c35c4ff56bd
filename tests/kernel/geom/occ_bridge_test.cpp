// The Open CASCADE side of the geometry classes: handles, conversions both ways.
#include <gtest/gtest.h>

#include <GC_MakeCircle.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <memory>

#include "kernel/geom/geom_occ.h"

namespace CAE_TEST_FILE {

namespace {

void expect_pos(const SPAposition& a, const SPAposition& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

TEST(OccBridge, TransformsConvertBothWays) {
    const SPAtransf t = rotate_transf(0.9, SPAvector(1, -1, 2)) * scale_transf(1.5) *
                        reflect_transf(SPAvector(0, 1, 1)) * translate_transf(SPAvector(4, 5, 6));
    const gp_Trsf g = occ_trsf(t);
    for (const SPAposition p : {SPAposition(1, 2, 3), SPAposition(-4, 0.5, 2)}) {
        expect_pos(spa_pos(occ_pnt(p).Transformed(g)), p * t, 1e-12);
        expect_pos(p * spa_transf(g), p * t, 1e-12);
    }
    EXPECT_TRUE(spa_transf(g).reflect());
    EXPECT_THROW(occ_trsf(scale_transf(1, 2, 3)), geom_error);
}

TEST(OccBridge, CurvesFromHandlesKeepTheirParameter) {
    Handle(Geom_Circle) circ = new Geom_Circle(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 0), gp_Dir(1, 0, 0)), 2.5);
    std::unique_ptr<curve> c(make_curve_from_occ(new Geom_TrimmedCurve(circ, 0.2, 1.0)));
    ASSERT_TRUE(is_ellipse(c.get()));
    for (double s : {0.0, 0.7, 4.0}) expect_pos(c->eval_position(s), spa_pos(circ->Value(s)), 1e-12);
    Handle(Geom_Line) line = new Geom_Line(gp_Pnt(0, 0, 1), gp_Dir(0, 0, -1));
    std::unique_ptr<curve> l(make_curve_from_occ(line));
    ASSERT_TRUE(is_straight(l.get()));
    expect_pos(l->eval_position(3.0), SPAposition(0, 0, -2));
    EXPECT_THROW(make_curve_from_occ(Handle(Geom_Curve)()), geom_error);
    // Our curve's handle evaluates like the curve at s = a t + b.
    const ellipse e(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0), 2.0);
    const geom_curve_impl& m = e.impl();
    expect_pos(spa_pos(occ_curve(e)->Value(m.to_occ(0.8))), e.eval_position(0.8), 1e-12);
}

TEST(OccBridge, SurfacesFromHandles) {
    Handle(Geom_ConicalSurface) cs =
        new Geom_ConicalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 0.4, 2.0);
    std::unique_ptr<surface> s(make_surface_from_occ(cs));
    ASSERT_TRUE(is_cone(s.get()));
    // Our (u, v) is the handle's (V, U).
    for (const SPApar_pos uv : {SPApar_pos(0.5, 1.0), SPApar_pos(-1.0, 3.0)})
        expect_pos(s->eval_position(uv), spa_pos(cs->Value(uv.v, uv.u)), 1e-12);
    // Cones referred to their apex, opening either way along the axis, become cones referred
    // to a circle a unit from the apex: the same points, the parameter along the generator
    // shifted by that unit.
    for (const double angle : {0.4, -0.7}) {
        Handle(Geom_ConicalSurface) apexed =
            new Geom_ConicalSurface(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 0), gp_Dir(1, 0, 0)), angle, 0.0);
        std::unique_ptr<surface> a(make_surface_from_occ(apexed));
        ASSERT_TRUE(is_cone(a.get()));
        expect_pos(static_cast<cone&>(*a).apex(), SPAposition(1, 2, 3), 1e-12);
        const double shift = angle < 0.0 ? -1.0 : 1.0;
        for (const SPApar_pos uv : {SPApar_pos(0.5 * shift, 1.0), SPApar_pos(3.0 * shift, 4.0)})
            expect_pos(a->eval_position(SPApar_pos(uv.u - shift, uv.v)), spa_pos(apexed->Value(uv.v, uv.u)), 1e-12);
    }
    Handle(Geom_ToroidalSurface) ts =
        new Geom_ToroidalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 3.0, 1.0);
    std::unique_ptr<surface> t(make_surface_from_occ(ts));
    ASSERT_TRUE(is_torus(t.get()));
    expect_pos(t->eval_position(SPApar_pos(0.3, 1.2)), spa_pos(ts->Value(1.2, 0.3)), 1e-12);
    // A left-handed plane frame: the normal is the handle's true normal.
    gp_Ax3 left(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    left.YReverse();
    Handle(Geom_Plane) pl = new Geom_Plane(left);
    std::unique_ptr<surface> p(make_surface_from_occ(pl));
    EXPECT_NEAR(static_cast<plane&>(*p).normal().z(), -1.0, 1e-15);
    expect_pos(p->eval_position(SPApar_pos(1, 2)), spa_pos(pl->Value(1, 2)), 1e-12);
    EXPECT_FALSE(is_sphere(p.get()));
    EXPECT_TRUE(is_plane(p.get()));
}

TEST(OccBridge, EllipticConeApproximatedForAlgorithms) {
    const cone e(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 0.5, 0.3, std::sqrt(0.91));
    const SPApar_box range(SPAinterval(-1.0, 2.0), SPAinterval(0.0, 6.283185307179586));
    Handle(Geom_Surface) h = occ_standard_surface(e, range);
    ASSERT_FALSE(h.IsNull());
    EXPECT_TRUE(h->IsKind(STANDARD_TYPE(Geom_BSplineSurface)));
    // Same handle parameterisation: (U, V) = (v, u) here.
    for (const SPApar_pos uv : {SPApar_pos(-0.5, 1.0), SPApar_pos(1.5, 4.0)})
        expect_pos(spa_pos(h->Value(uv.v, uv.u)), e.eval_position(uv), 1e-6);
    // Engine types come back as they are.
    const cone c = cone::make_cylinder(SPAposition(), SPAunit_vector(0, 0, 1), 1.0);
    EXPECT_EQ(occ_standard_surface(c, range), occ_surface(c));
}

}  // namespace

}  // namespace CAE_TEST_FILE
