#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/geom/geom_pcurve.h"
#include "kernel/geom/geom_surface.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.14159265358979323846;

void expect_pos(const SPAposition& a, const SPAposition& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}
void expect_dir(const SPAvector& a, const SPAvector& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

// Perpendicular feet of points pushed off the surface along its normal come back to the start.
void expect_foot_round_trip(const surface& s, const std::vector<SPApar_pos>& params, double off) {
    for (const SPApar_pos& uv : params) {
        const SPAposition p = s.eval_position(uv);
        const SPAunit_vector n = s.eval_normal(uv);
        SPAposition foot;
        SPAunit_vector fn;
        SPApar_pos got;
        s.point_perp(p + off * n, foot, fn, nullptr, &got);
        expect_pos(foot, p, 1e-7);
        expect_dir(fn, n, 1e-6);
        expect_pos(s.eval_position(got), p, 1e-7);
    }
}

TEST(Cone, CylinderOfRadiusTwo) {
    const cone cyl = cone::make_cylinder(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 2.0);
    EXPECT_EQ(cyl.type(), cone_type);
    EXPECT_STREQ(cyl.type_name(), "cone");
    EXPECT_TRUE(cyl.cylinder());
    // u along the axis (unbounded), v around (periodic).
    EXPECT_TRUE(cyl.param_range_u().infinite());
    EXPECT_FALSE(cyl.periodic_u());
    EXPECT_TRUE(cyl.periodic_v());
    EXPECT_TRUE(cyl.closed_v());
    EXPECT_NEAR(cyl.param_period_v(), 2 * kPi, 1e-12);
    EXPECT_NEAR(cyl.param_range_v().length(), 2 * kPi, 1e-12);
    EXPECT_FALSE(cyl.singular_u(0.0));
    EXPECT_FALSE(cyl.singular_v(1.0));

    // Principal curvatures 0.5 (around) and 0 (along the axis).
    const surf_princurv pc = cyl.eval_prin_curv(SPApar_pos(1.0, 0.3));
    EXPECT_NEAR(pc.cur1, 0.5, 1e-9);
    EXPECT_NEAR(pc.cur2, 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(pc.dir2.z()), 1.0, 1e-9);
    EXPECT_NEAR(pc.dir1.z(), 0.0, 1e-9);
    EXPECT_NEAR(cyl.eval_curvature(SPApar_pos(1.0, 0.3), pc.dir1), 0.5, 1e-9);

    // Foot of an outside point, its outward normal and parameters.
    SPAposition foot;
    SPAunit_vector n;
    SPApar_pos uv;
    cyl.point_perp(SPAposition(5, 0, 1), foot, n, nullptr, &uv);
    expect_pos(foot, SPAposition(2, 0, 1));
    expect_dir(n, SPAvector(1, 0, 0));
    EXPECT_NEAR(uv.u, 1.0, 1e-9);
    EXPECT_NEAR(std::cos(uv.v), 1.0, 1e-9);
    // From inside the foot is the nearest wall, normal still outward.
    cyl.point_perp(SPAposition(0, -1.5, 3), foot, n);
    expect_pos(foot, SPAposition(0, -2, 3));
    expect_dir(n, SPAvector(0, -1, 0));

    // Evaluation and derivatives follow the documented parameterisation.
    SPAposition p;
    SPAvector d1[2], d2[3];
    cyl.eval(SPApar_pos(2.0, kPi / 2), p, d1, d2);
    expect_pos(p, SPAposition(0, 2, 2));
    expect_dir(d1[0], SPAvector(0, 0, 1));
    expect_dir(d1[1], SPAvector(-2, 0, 0));
    expect_dir(d2[2], SPAvector(0, -2, 0));

    // A reversed copy: normal and curvature signs flip.
    std::unique_ptr<surface> rev(cyl.make_copy());
    rev->negate();
    EXPECT_TRUE(rev->reversed());
    expect_dir(rev->eval_normal(SPApar_pos(0, 0)), SPAvector(-1, 0, 0));
    EXPECT_NEAR(rev->eval_prin_curv(SPApar_pos(0, 0)).cur2, -0.5, 1e-9);
    EXPECT_FALSE(cyl == *rev);
    EXPECT_TRUE(same_surfaces(cyl, true, *rev, false));
    EXPECT_FALSE(same_surfaces(cyl, false, *rev, false));
}

TEST(Cone, CircularConeApexAndInversion) {
    // Half angle 30 degrees, base radius 1 at the origin: apex at u = -2, on the axis at z = -sqrt(3).
    const cone c(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0), 1.0, 0.5,
                 std::sqrt(3.0) / 2);
    EXPECT_NEAR(c.apex_u(), -2.0, 1e-12);
    expect_pos(c.apex(), SPAposition(0, 0, -std::sqrt(3.0)), 1e-12);
    expect_pos(c.eval_position(SPApar_pos(c.apex_u(), 1.0)), c.apex(), 1e-12);
    EXPECT_TRUE(c.singular_u(c.apex_u()));
    EXPECT_FALSE(c.singular_u(0.0));
    // u is arc length along the generator.
    expect_pos(c.eval_position(SPApar_pos(1.0, 0.0)), SPAposition(1.5, 0, std::sqrt(3.0) / 2), 1e-12);
    // Normal at the apex is the limit from the side (defined, unit).
    EXPECT_NEAR(c.eval_normal(SPApar_pos(c.apex_u(), 0.0)).len(), 1.0, 1e-9);
    // Curvature: k = cos(a) / r around, 0 along.
    const surf_princurv pc = c.eval_prin_curv(SPApar_pos(0.0, 0.0));
    EXPECT_NEAR(pc.cur1, (std::sqrt(3.0) / 2) / 1.0, 1e-9);
    EXPECT_NEAR(pc.cur2, 0.0, 1e-9);
    expect_foot_round_trip(c, {{0.0, 0.0}, {1.5, 2.0}, {-1.0, 4.0}}, 0.3);
    EXPECT_THROW(cone(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0), 1.0, 1.0, 0.0), geom_error);
    EXPECT_THROW(cone::make_cylinder(SPAposition(), SPAunit_vector(0, 0, 1), 1.0).apex(), geom_error);
}

TEST(Cone, EllipticConesKeepTheFormula) {
    // P(u, v) = c + (1 + u s / R) (M cos v + N sin v) + u cos * axis, N = ratio (axis x M).
    struct Case {
        double ratio, sine;
    };
    for (const Case cs : {Case{0.5, 0.0}, Case{0.5, 0.3}, Case{2.0, 0.0}, Case{2.0, -0.2}}) {
        const double cosine = std::sqrt(1.0 - cs.sine * cs.sine);
        const SPAvector M(2, 0, 0);
        const cone e(SPAposition(1, 1, 1), SPAunit_vector(0, 0, 1), M, cs.ratio, cs.sine, cosine);
        EXPECT_FALSE(e.circular());
        const SPAvector N = cs.ratio * (SPAvector(0, 0, 1) * M);
        for (const SPApar_pos uv : {SPApar_pos(0, 0), SPApar_pos(0.7, 1.1), SPApar_pos(-1.2, 4.0)}) {
            const SPAposition want = SPAposition(1, 1, 1) +
                                     (1 + uv.u * cs.sine / 2.0) * (std::cos(uv.v) * M + std::sin(uv.v) * N) +
                                     uv.u * cosine * SPAvector(0, 0, 1);
            expect_pos(e.eval_position(uv), want, 1e-12);
            // Normal points away from the axis.
            const SPAposition p = e.eval_position(uv);
            const SPAvector radial(p.x() - 1, p.y() - 1, 0);
            EXPECT_GT(e.eval_normal(uv) % radial, 0.0);
        }
        expect_foot_round_trip(e, {{0.2, 0.3}, {1.0, 2.5}, {-0.5, 5.0}}, 0.1);
        EXPECT_TRUE(e.periodic_v());
    }
}

TEST(Sphere, PolesRangesAndCurvature) {
    const sphere s(SPAposition(1, 0, 0), 3.0, SPAunit_vector(1, 0, 0), SPAunit_vector(0, 0, 1));
    EXPECT_EQ(s.type(), sphere_type);
    EXPECT_NEAR(s.param_range_u().start_pt(), -kPi / 2, 1e-12);
    EXPECT_NEAR(s.param_range_u().end_pt(), kPi / 2, 1e-12);
    EXPECT_FALSE(s.periodic_u());
    EXPECT_TRUE(s.periodic_v());
    EXPECT_TRUE(s.singular_u(kPi / 2));
    EXPECT_TRUE(s.singular_u(-kPi / 2));
    EXPECT_FALSE(s.singular_u(0.2));
    expect_pos(s.eval_position(SPApar_pos(0, 0)), SPAposition(4, 0, 0));
    expect_pos(s.eval_position(SPApar_pos(kPi / 2, 1.3)), SPAposition(1, 0, 3));
    expect_dir(s.eval_normal(SPApar_pos(kPi / 2, 0.0)), SPAvector(0, 0, 1), 1e-6);
    const surf_princurv pc = s.eval_prin_curv(SPApar_pos(0.3, 0.4));
    EXPECT_NEAR(pc.cur1, 1.0 / 3, 1e-9);
    EXPECT_NEAR(pc.cur2, 1.0 / 3, 1e-9);
    EXPECT_NEAR(pc.dir1 % pc.dir2, 0.0, 1e-9);
    expect_foot_round_trip(s, {{0.0, 0.0}, {1.0, 2.0}, {-1.2, 5.5}}, 0.5);
    // The centre: every point is a foot; the guess is kept.
    const SPApar_pos g(0.3, 0.4);
    const SPApar_pos at_centre = s.param(SPAposition(1, 0, 0), &g);
    EXPECT_NEAR(at_centre.u, 0.3, 1e-9);
    EXPECT_NEAR(at_centre.v, 0.4, 1e-9);
    EXPECT_THROW(sphere(SPAposition(), 0.0), geom_error);
}

TEST(Torus, DoughnutAndDegenerateForms) {
    const torus d(SPAposition(), SPAunit_vector(0, 0, 1), 5.0, 1.0, SPAunit_vector(1, 0, 0));
    EXPECT_EQ(d.form(), torus_doughnut);
    EXPECT_TRUE(d.periodic_u());
    EXPECT_TRUE(d.periodic_v());
    expect_pos(d.eval_position(SPApar_pos(0, 0)), SPAposition(6, 0, 0));
    expect_pos(d.eval_position(SPApar_pos(kPi / 2, kPi / 2)), SPAposition(0, 5, 1));
    // Outer equator: 1 around the tube, 1/6 around the axis.
    const surf_princurv pc = d.eval_prin_curv(SPApar_pos(0, 0.5));
    EXPECT_NEAR(pc.cur1, 1.0, 1e-9);
    EXPECT_NEAR(pc.cur2, 1.0 / 6, 1e-9);
    expect_foot_round_trip(d, {{0.3, 0.2}, {2.5, 4.0}, {-2.0, 1.0}}, 0.3);

    struct Case {
        double major;
        torus_form form;
    };
    for (const Case cs : {Case{0.5, torus_apple}, Case{0.0, torus_vortex}, Case{-0.5, torus_lemon}}) {
        const double r = 1.0;
        const torus t(SPAposition(0, 0, 2), SPAunit_vector(0, 0, 1), cs.major, r, SPAunit_vector(1, 0, 0));
        EXPECT_EQ(t.form(), cs.form);
        EXPECT_FALSE(t.periodic_u());
        EXPECT_TRUE(t.periodic_v());
        const double umax = std::acos(-cs.major / r);
        EXPECT_NEAR(t.param_range_u().end_pt(), umax, 1e-12);
        EXPECT_NEAR(t.param_range_u().start_pt(), -umax, 1e-12);
        EXPECT_TRUE(t.singular_u(umax));
        EXPECT_TRUE(t.singular_u(-umax));
        EXPECT_FALSE(t.singular_u(0.0));
        for (const SPApar_pos uv : {SPApar_pos(0, 0), SPApar_pos(0.5 * umax, 1.0), SPApar_pos(-0.8 * umax, 4.0)}) {
            const SPAvector dir(std::cos(uv.v), std::sin(uv.v), 0);
            const SPAposition want =
                SPAposition(0, 0, 2) + (cs.major + r * std::cos(uv.u)) * dir + r * std::sin(uv.u) * SPAvector(0, 0, 1);
            expect_pos(t.eval_position(uv), want, 1e-12);
        }
        expect_foot_round_trip(t, {{0.0, 0.0}, {0.5 * umax, 1.0}, {-0.6 * umax, 3.0}}, 0.1);
    }
    EXPECT_THROW(torus(SPAposition(), SPAunit_vector(0, 0, 1), -1.5, 1.0), geom_error);
}

TEST(Plane, ParametersDirectionsAndTransform) {
    const plane p(SPAposition(0, 0, 1), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0));
    EXPECT_EQ(p.type(), plane_type);
    expect_pos(p.eval_position(SPApar_pos(1, 1)), SPAposition(2, 2, 1));
    const SPApar_pos uv = p.param(SPAposition(4, -2, 7));
    EXPECT_NEAR(uv.u, 2.0, 1e-12);
    EXPECT_NEAR(uv.v, -1.0, 1e-12);
    EXPECT_TRUE(p.test_point(SPAposition(9, 9, 1)));
    EXPECT_FALSE(p.test_point(SPAposition(9, 9, 1.1)));
    const SPApar_dir pd = p.param_dir(SPAunit_vector(1, 1, 0), SPApar_pos(0, 0));
    EXPECT_NEAR(pd.du, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(pd.dv, std::sqrt(0.5), 1e-12);
    EXPECT_FALSE(p.singular_u(0.0));
    // Unbounded ranges, limited by a box.
    EXPECT_TRUE(p.param_range_u().infinite());
    const SPAinterval ur = p.param_range_u(SPAbox(SPAposition(-2, -2, 0), SPAposition(4, 4, 2)));
    EXPECT_NEAR(ur.start_pt(), -1.0, 1e-12);
    EXPECT_NEAR(ur.end_pt(), 2.0, 1e-12);
    const SPAbox b = p.bound(SPApar_box(SPAinterval(0, 1), SPAinterval(0, 2)));
    expect_pos(b.low(), SPAposition(0, 0, 1), 1e-7);
    expect_pos(b.high(), SPAposition(2, 4, 1), 1e-7);
    // Non-uniform scaling keeps the normal perpendicular to the image.
    plane q(SPAposition(), normalise(SPAvector(1, 1, 0)));
    q *= scale_transf(1, 3, 1);
    const SPAvector along_image = SPAvector(1, -1, 0) * scale_transf(1, 3, 1);
    EXPECT_NEAR(q.normal() % along_image, 0.0, 1e-12);
    // Same plane, other parameterisation and root: same_surfaces, not equal.
    const plane p2(SPAposition(5, 5, 1), SPAunit_vector(0, 0, 1), SPAvector(0, 1, 0));
    EXPECT_FALSE(p == p2);
    EXPECT_TRUE(same_surfaces(p, false, p2, false));
    EXPECT_FALSE(same_surfaces(p, false, p2, true));
    EXPECT_FALSE(same_surfaces(p, false, plane(SPAposition(0, 0, 1.1), SPAunit_vector(0, 0, 1)), false));
}

TEST(Spline, BilinearPatch) {
    bs3_surface bs = bs3_surface_bilinear(SPAposition(0, 0, 0), SPAposition(2, 0, 0), SPAposition(0, 1, 0),
                                          SPAposition(2, 1, 1));
    ASSERT_NE(bs, nullptr);
    const spline s(bs);
    bs3_surface_delete(bs);
    EXPECT_EQ(s.type(), spline_type);
    expect_pos(s.eval_position(SPApar_pos(1, 1)), SPAposition(2, 1, 1), 1e-12);
    expect_pos(s.eval_position(SPApar_pos(1, 0)), SPAposition(2, 0, 0), 1e-12);
    expect_pos(s.eval_position(SPApar_pos(0, 1)), SPAposition(0, 1, 0), 1e-12);
    expect_pos(s.eval_position(SPApar_pos(0.5, 0.5)), SPAposition(1, 0.5, 0.25), 1e-12);
    EXPECT_FALSE(s.periodic_u());
    EXPECT_NEAR(s.param_range_u().length(), 1.0, 1e-15);
    const SPApar_pos uv = s.param(s.eval_position(SPApar_pos(0.3, 0.8)));
    EXPECT_NEAR(uv.u, 0.3, 1e-8);
    EXPECT_NEAR(uv.v, 0.8, 1e-8);
    // Off the patch: the nearest boundary point.
    SPAposition foot;
    s.point_perp(SPAposition(-1, 0.5, 0), foot);
    expect_pos(foot, SPAposition(0, 0.5, 0), 1e-7);
    int nu = 0, nv = 0;
    std::vector<SPAposition> cps;
    bs3_surface_control_points(s.sur(), nu, nv, cps);
    EXPECT_EQ(nu, 2);
    EXPECT_EQ(nv, 2);
    spline moved = s;
    moved *= translate_transf(SPAvector(0, 0, 1));
    expect_pos(moved.eval_position(SPApar_pos(0, 0)), SPAposition(0, 0, 1), 1e-12);
    EXPECT_TRUE(s == spline(s.sur()));
    EXPECT_FALSE(s == moved);
}

// A quadratic arch over x in 0..2, its apex at height 2 over x = 1, straight along y in 0..1.
spline Arch() {
    const SPAposition cps[] = {SPAposition(0, 0, 0), SPAposition(0, 1, 0), SPAposition(1, 0, 4),
                               SPAposition(1, 1, 4), SPAposition(2, 0, 0), SPAposition(2, 1, 0)};
    const double ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 1, 1};
    bs3_surface bs = bs3_surface_from_ctrlpts(2, false, 3, 1, false, 2, cps, nullptr, 6, ku, 4, kv);
    EXPECT_NE(bs, nullptr);
    spline arch(bs);
    bs3_surface_delete(bs);
    return arch;
}

// The foot from a guess: a point on the surface is found where it lies whatever the guess; a
// point off it gets the nearest foot, not the one nearer the guess (an arch with a foot on each
// side of a point under it, the nearer on the right, the guess on the left).
TEST(Spline, FootFromAGuessIsTheNearest) {
    const spline arch = Arch();
    const SPApar_pos left(0.05, 0.5);
    struct Case {
        const char* what;
        SPAposition p;
    };
    for (const Case& c : {Case{"on the arch, across from the guess", arch.eval_position(SPApar_pos(0.8, 0.3))},
                          Case{"under the arch, nearer its right side", SPAposition(1.3, 0.5, 1.0)},
                          Case{"above the apex", SPAposition(1.0, 0.5, 3.0)}}) {
        SCOPED_TRACE(c.what);
        const SPApar_pos nearest = arch.param(c.p);
        const SPApar_pos guessed = arch.param(c.p, &left);
        expect_pos(arch.eval_position(guessed), arch.eval_position(nearest), 1e-7);
        EXPECT_NEAR((arch.eval_position(guessed) - c.p).len(), (arch.eval_position(nearest) - c.p).len(), 1e-9);
    }
    // The point on the arch is its own foot.
    const SPAposition on = arch.eval_position(SPApar_pos(0.8, 0.3));
    expect_pos(arch.eval_position(arch.param(on, &left)), on, 1e-9);
}

// The foot reached from a known foot nearby is the general projection's, for points moved off
// the arch every way a mesher moves them; where the foot lies past the rim of the box the
// iteration is held to, or the start is no foot at all, it says so rather than answer.
TEST(Spline, FootNearAKnownFootIsTheNearest) {
    const spline arch = Arch();
    struct Moved {
        const char* what;
        SPApar_pos near;
        SPAvector by;
    };
    const SPApar_pos mid(0.4, 0.5);
    const SPAunit_vector n = arch.eval_normal(mid);
    for (const Moved& c : {Moved{"along the normal, outside", mid, 0.05 * n},
                           Moved{"along the normal, inside", mid, -0.05 * n},
                           Moved{"across the arch and off it", mid, SPAvector(0.1, 0.05, 0.0) + 0.02 * n},
                           Moved{"over the apex from one side", SPApar_pos(0.45, 0.2), SPAvector(0.12, 0.0, 0.05)},
                           Moved{"onto the side rim from inside", SPApar_pos(0.1, 0.1), SPAvector(0.0, -0.05, 0.01)}}) {
        SCOPED_TRACE(c.what);
        const SPAposition p = arch.eval_position(c.near) + c.by;
        SPAposition foot;
        SPApar_pos uv;
        ASSERT_TRUE(arch.point_perp_near(p, c.near, foot, uv));
        const SPApar_pos nearest = arch.param(p);
        expect_pos(foot, arch.eval_position(nearest), 1e-7);
        expect_pos(arch.eval_position(uv), foot, 1e-12);
    }
    // Past the arch's end at u = 0: the nearest point of the range is on its rim, not a foot.
    SPAposition foot(7, 7, 7);
    SPApar_pos uv(7, 7);
    const SPAposition beyond = arch.eval_position(SPApar_pos(0.0, 0.5)) + SPAvector(-0.2, 0.0, -0.1);
    EXPECT_FALSE(arch.point_perp_near(beyond, SPApar_pos(0.05, 0.5), foot, uv));
    expect_pos(foot, SPAposition(7, 7, 7), 0.0);
    // The same foot inside the range but outside a box held narrower.
    const SPAposition left = arch.eval_position(SPApar_pos(0.1, 0.5)) + 0.01 * arch.eval_normal(SPApar_pos(0.1, 0.5));
    const SPApar_box narrow(SPAinterval(0.2, 0.8), SPAinterval(0.0, 1.0));
    EXPECT_FALSE(arch.point_perp_near(left, SPApar_pos(0.25, 0.5), foot, uv, &narrow));
    ASSERT_TRUE(arch.point_perp_near(left, SPApar_pos(0.25, 0.5), foot, uv));
    EXPECT_NEAR(uv.u, 0.1, 1e-7);
}

// Round a surface's turn the foot comes back into the range, as the general projection's.
TEST(Cone, FootNearAKnownFootAcrossTheSeam) {
    const cone cyl = cone::make_cylinder(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 2.0);
    const double before = 2 * kPi - 0.01;
    const SPAposition p = SPAposition(2.5 * std::cos(0.02), 2.5 * std::sin(0.02), 1.0);
    SPAposition foot;
    SPApar_pos uv;
    ASSERT_TRUE(cyl.point_perp_near(p, SPApar_pos(1.0, before), foot, uv));
    const SPApar_pos nearest = cyl.param(p);
    EXPECT_NEAR(uv.u, nearest.u, 1e-9);
    EXPECT_NEAR(uv.v, nearest.v, 1e-9);
    expect_pos(foot, SPAposition(2.0 * std::cos(0.02), 2.0 * std::sin(0.02), 1.0), 1e-9);
}

// The projection onto a surface is kept between feet: a surface moved in place, a copy moved,
// and more surfaces in turn than are kept at once must each still give their own foot.
TEST(Spline, KeptProjectionFollowsTheSurface) {
    const spline arch = Arch();
    // Above the apex: no guess, so the engine's projection over the whole surface answers.
    const SPAposition above(1.0, 0.5, 3.0);
    SPAposition foot;
    arch.point_perp(above, foot);
    const SPAposition apex = foot;
    EXPECT_GT(apex.z(), 1.9);

    const SPAtransf shifts[] = {translate_transf(SPAvector(0, 0, 5)), translate_transf(SPAvector(3, -2, 0)),
                                rotate_transf(0.7, SPAvector(0, 0, 1))};
    for (const SPAtransf& t : shifts) {
        spline moved = arch;
        moved.point_perp(above, foot);  // the copy's own projection, before it moves
        expect_pos(foot, apex, 1e-7);
        moved *= t;
        moved.point_perp(above * t, foot);
        expect_pos(foot, apex * t, 1e-7);
        arch.point_perp(above, foot);  // the original is as it was
        expect_pos(foot, apex, 1e-7);
    }

    std::vector<spline> many;
    for (int i = 0; i < 150; ++i) {
        many.push_back(arch);
        many.back() *= translate_transf(SPAvector(0, 0, i));
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < static_cast<int>(many.size()); ++i) {
            many[static_cast<std::size_t>(i)].point_perp(above * translate_transf(SPAvector(0, 0, i)), foot);
            ASSERT_NEAR((foot - apex).len(), i, 1e-7) << "surface " << i << ", round " << round;
        }
}

// Planes (feet in closed form) and splines (a kept search grid) asked in turn, more of each than
// are kept at once, planes made and dropped in between: the planes keep their own list, so a
// dropped or pushed-out plane takes nothing of the splines', and every foot is a fresh copy's.
TEST(Spline, PlanesAskedBetweenKeepTheirOwnList) {
    const spline arch = Arch();
    const SPAposition above(1.0, 0.5, 3.0);
    SPAposition apex;
    arch.point_perp(above, apex);
    std::vector<spline> arches;
    for (int i = 0; i < 70; ++i) {
        arches.push_back(arch);
        arches.back() *= translate_transf(SPAvector(0, 0, i));
    }
    const SPAunit_vector tilt(0, 0.6, 0.8);
    std::vector<std::unique_ptr<plane>> planes;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < static_cast<int>(arches.size()); ++i) {
            const SPAposition p = above * translate_transf(SPAvector(0, 0, i));
            planes.push_back(std::make_unique<plane>(SPAposition(0, 0, i), tilt));
            const SPAvector off = p - planes.back()->eval_position(planes.back()->param(p));
            EXPECT_NEAR((off * tilt).len(), 0.0, 1e-9) << "the plane's foot is perpendicular";
            // Every third plane dropped at once, the others kept past the number kept.
            if (i % 3 == 0) planes.pop_back();
            const spline& kept = arches[static_cast<std::size_t>(i)];
            const spline fresh = kept;  // a copy starts with nothing kept
            SPAposition f1, f2;
            SPApar_pos uv1, uv2;
            kept.point_perp(p, f1, nullptr, &uv1);
            fresh.point_perp(p, f2, nullptr, &uv2);
            ASSERT_EQ(uv1.u, uv2.u) << "surface " << i << ", round " << round;
            ASSERT_EQ(uv1.v, uv2.v) << "surface " << i << ", round " << round;
            ASSERT_NEAR((f1 - apex).len(), i, 1e-7) << "surface " << i << ", round " << round;
        }
}

// A point projected again gets the same foot to the last bit as a surface asked for the first
// time, also after the surface has moved in place under the same point or been reversed.
TEST(Spline, RepeatedPointHasItsFirstFoot) {
    spline arch = Arch();
    const SPAposition points[] = {SPAposition(1.0, 0.5, 3.0), SPAposition(1.3, 0.5, 1.0), SPAposition(-0.5, 0.2, 0.1),
                                  SPAposition(2.5, 1.5, -1.0), arch.eval_position(SPApar_pos(0.37, 0.61))};
    // Copies start with nothing kept; all stay alive, so none has another's place.
    std::vector<std::unique_ptr<spline>> copies;
    auto expect_as_fresh = [&](const char* what) {
        SCOPED_TRACE(what);
        for (int round = 0; round < 2; ++round)
            for (const SPAposition& p : points) {
                copies.push_back(std::make_unique<spline>(arch));
                const spline& fresh = *copies.back();
                SPAposition f1, f2;
                SPAunit_vector n1, n2;
                SPApar_pos uv1, uv2;
                arch.point_perp(p, f1, n1, nullptr, &uv1);
                fresh.point_perp(p, f2, n2, nullptr, &uv2);
                EXPECT_EQ(uv1.u, uv2.u);
                EXPECT_EQ(uv1.v, uv2.v);
                EXPECT_EQ(f1.x(), f2.x());
                EXPECT_EQ(f1.y(), f2.y());
                EXPECT_EQ(f1.z(), f2.z());
                EXPECT_EQ(n1.z(), n2.z());
                const SPApar_pos left(0.05, 0.5);
                EXPECT_EQ(arch.param(p, &left).u, fresh.param(p, &left).u);
            }
    };
    expect_as_fresh("as made");
    const SPApar_pos side_before = arch.param(points[1]);
    arch *= translate_transf(SPAvector(0, 0, 5));
    expect_as_fresh("moved up under the same points");
    EXPECT_GT((arch.param(points[1]) - side_before).len(), 0.01);
    SPAposition foot;
    SPAunit_vector up, down;
    arch.point_perp(SPAposition(1.0, 0.5, 9.0), foot, up);
    arch.negate();
    expect_as_fresh("reversed");
    arch.point_perp(SPAposition(1.0, 0.5, 9.0), foot, down);
    EXPECT_GT(std::fabs(up.z()), 0.9);
    EXPECT_EQ(down.z(), -up.z());
}

// Every way of asking for a foot gives the same one to the last bit: the parameters alone, the
// foot alone or with its normal, with or without a guess (one a period away picks that image of
// the foot). The foot is the surface's point at the parameters handed back, and the normal the
// surface's normal there, so no shortcut hands out another candidate's point or skips a move.
TEST(Surface, FootTheSameHoweverAskedFor) {
    const spline arch = Arch();
    const cone cyl = cone::make_cylinder(SPAposition(), SPAunit_vector(0, 0, 1), 2.0);
    const sphere ball(SPAposition(1, 0, 0), 3.0, SPAunit_vector(1, 0, 0), SPAunit_vector(0, 0, 1));
    const torus ring(SPAposition(), SPAunit_vector(0, 0, 1), 5.0, 1.0, SPAunit_vector(1, 0, 0));
    const torus apple(SPAposition(0, 0, 2), SPAunit_vector(0, 0, 1), 0.5, 1.0, SPAunit_vector(1, 0, 0));
    struct Shape {
        const char* what;
        const surface& s;
        std::vector<SPAposition> points;
        std::vector<SPApar_pos> guesses;
    };
    const Shape shapes[] = {
        {"arch", arch,
         {SPAposition(1.0, 0.5, 3.0), SPAposition(1.3, 0.5, 1.0), SPAposition(-0.5, 0.2, 0.1),
          arch.eval_position(SPApar_pos(0.37, 0.61))},
         {SPApar_pos(0.05, 0.5), SPApar_pos(0.9, 0.9)}},
        {"cylinder", cyl,
         {SPAposition(5, 0, 1), SPAposition(0, -1.5, 3), SPAposition(2, -1e-9, 0.5), cyl.eval_position(SPApar_pos(0.4, 1.0))},
         {SPApar_pos(0.1, 0.2), SPApar_pos(7.0, 0.2), SPApar_pos(-6.0, 1.0), SPApar_pos(0.1, 7.0)}},
        {"sphere", ball,
         {SPAposition(4, 1, 1), SPAposition(1, 0, 5), SPAposition(-3, 0.5, -0.2)},
         {SPApar_pos(0.3, 0.4), SPApar_pos(0.3, 7.0)}},
        {"doughnut", ring,
         {SPAposition(6.5, 0.1, 0.2), SPAposition(0, -4.2, -0.7), SPAposition(5, 1e-9, 0)},
         {SPApar_pos(0.3, 0.2), SPApar_pos(6.8, -6.0)}},
        {"apple", apple, {SPAposition(1.2, 0.3, 2.5), SPAposition(0.1, 0.0, 2.0)}, {SPApar_pos(0.2, 1.0), SPApar_pos(0.2, 8.0)}},
    };
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    int imaged = 0;  // feet a guess moved by a period
    for (const Shape& shape : shapes)
        for (const SPAposition& p : shape.points)
            for (int g = -1; g < static_cast<int>(shape.guesses.size()); ++g) {
                SCOPED_TRACE(std::string(shape.what) + ", guess " + std::to_string(g));
                const SPApar_pos* guess = g < 0 ? nullptr : &shape.guesses[static_cast<std::size_t>(g)];
                SPAposition withNormal, alone;
                SPAunit_vector normal;
                SPApar_pos uv, aloneUV;
                shape.s.point_perp(p, withNormal, normal, guess, &uv);
                shape.s.point_perp(p, alone, guess, &aloneUV);
                const SPApar_pos only = shape.s.param(p, guess);
                const SPAposition at = shape.s.eval_position(uv);
                const SPAunit_vector there = shape.s.eval_normal(uv);
                EXPECT_TRUE(same(only.u, uv.u) && same(only.v, uv.v));
                EXPECT_TRUE(same(aloneUV.u, uv.u) && same(aloneUV.v, uv.v));
                for (int k = 0; k < 3; ++k) {
                    EXPECT_TRUE(same(alone.coordinate(k), withNormal.coordinate(k)));
                    EXPECT_TRUE(same(at.coordinate(k), withNormal.coordinate(k)));
                    EXPECT_TRUE(same(there.component(k), normal.component(k)));
                }
                SPApar_pos tested;
                EXPECT_EQ(shape.s.test_point_tol(p, 1e-6, guess, &tested), (withNormal - p).len() <= 1e-6);
                EXPECT_TRUE(same(tested.u, uv.u) && same(tested.v, uv.v));
                const SPApar_pos unguessed = shape.s.param(p);
                if (std::fabs(unguessed.u - uv.u) > 3.0 || std::fabs(unguessed.v - uv.v) > 3.0) ++imaged;
            }
    EXPECT_GT(imaged, 0);
}

TEST(Surface, ParameterLinesAndTransforms) {
    const cone cyl = cone::make_cylinder(SPAposition(), SPAunit_vector(0, 0, 1), 2.0);
    std::unique_ptr<curve> circle(cyl.v_param_line(3.0));
    ASSERT_EQ(circle->type(), ellipse_type);
    std::unique_ptr<curve> line(cyl.u_param_line(1.0));
    ASSERT_EQ(line->type(), straight_type);
    for (double t : {0.0, 1.0, 2.5}) {
        expect_pos(circle->eval_position(t), cyl.eval_position(SPApar_pos(3.0, t)), 1e-12);
        expect_pos(line->eval_position(t), cyl.eval_position(SPApar_pos(t, 1.0)), 1e-12);
    }
    const torus lemon(SPAposition(), SPAunit_vector(0, 0, 1), -0.5, 1.0);
    std::unique_ptr<curve> tube(lemon.u_param_line(0.7));
    for (double t : {-0.5, 0.0, 0.9})
        expect_pos(tube->eval_position(t), lemon.eval_position(SPApar_pos(t, 0.7)), 1e-12);

    // Rigid transform with reflection: points map, normals stay outward.
    const SPAtransf tr = rotate_transf(0.8, SPAvector(1, 2, 0)) * reflect_transf(SPAvector(0, 1, 0)) *
                         translate_transf(SPAvector(3, 0, 0));
    std::vector<std::unique_ptr<surface>> shapes;
    shapes.emplace_back(cyl.make_copy());
    shapes.emplace_back(new sphere(SPAposition(1, 1, 1), 2.0));
    shapes.emplace_back(new torus(SPAposition(), SPAunit_vector(0, 1, 0), 3.0, 1.0));
    shapes.emplace_back(new cone(SPAposition(), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0), 0.5, 0.2, std::sqrt(0.96)));
    for (auto& s : shapes) {
        std::unique_ptr<surface> m(s->make_copy());
        *m *= tr;
        for (const SPApar_pos uv : {SPApar_pos(0.2, 0.4), SPApar_pos(-0.5, 2.0)}) {
            const SPAposition img = s->eval_position(uv) * tr;
            SPAposition foot;
            SPAunit_vector n;
            m->point_perp(img, foot, n);
            expect_pos(foot, img, 1e-7);
            const SPAunit_vector want = s->eval_normal(uv) * tr;
            expect_dir(n, want, 1e-6);
        }
    }
}

TEST(Pcurve, LineInParameterSpace) {
    const plane p(SPAposition(), SPAunit_vector(0, 0, 1));
    pcurve pc(SPApar_pos(0, 0), SPApar_pos(2, 1), &p);
    EXPECT_FALSE(pc.undefined());
    const SPApar_pos m = pc.eval_position(0.5);
    EXPECT_NEAR(m.u, 1.0, 1e-12);
    EXPECT_NEAR(m.v, 0.5, 1e-12);
    EXPECT_NEAR(pc.param(SPApar_pos(1.0, 0.5)), 0.5, 1e-12);
    const SPAposition q = pc.eval_3d(1.0);
    expect_pos(q, p.eval_position(SPApar_pos(2, 1)), 1e-12);
    pcurve r = pc;
    r.negate();
    EXPECT_TRUE(r.reversed());
    EXPECT_NEAR(r.eval_position(-1.0).u, 2.0, 1e-12);
    EXPECT_FALSE(r.same_pcurve(pc));
    EXPECT_TRUE(pcurve(pc).same_pcurve(pc));
    EXPECT_THROW(pcurve().eval_position(0.0), geom_error);
    EXPECT_THROW(pcurve(SPApar_pos(1, 1), SPApar_pos(1, 1)), geom_error);
}

}  // namespace

}  // namespace CAE_TEST_FILE
