// Spline kinds: the type names, the defining curve through copies, transforms and save files,
// and the kinds that surfaces of revolution and extrusion get on conversion.
#include <gtest/gtest.h>

#include <GeomAdaptor_Surface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <gp_Ax2.hxx>
#include <gp_Elips.hxx>

#include <cmath>
#include <memory>
#include <string>

#include "fixtures/kernel_fixtures.h"
#include "fixtures/save_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

namespace {

// With normal -y and x direction +x, the second axis is (0, -1, 0) x (1, 0, 0) = +z, so the curve
// starts at (4, 0, 1) and heads for (3, 0, 1.5). Its x stays within 2..4, so it never meets the z
// axis it is revolved about. Each call returns a new curve.
Handle(Geom_Curve) Profile() {
    // An ellipse in the xz plane centred at (3, 0, 1), radii 1 (x) and 0.5 (z).
    return new Geom_Ellipse(gp_Ax2(gp_Pnt(3, 0, 1), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0)), 1.0, 0.5);
}

}  // namespace

TEST(SplineKind, NamesAndKinds) {
    // The index is the numeric value of the spline_kind, so this order has to match the enum; both
    // directions of the lookup are checked against it.
    const char* names[] = {"spline", "rotsur-spline", "rbblnsur-spline", "sumsur-spline", "sweepsur-spline"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_STREQ(spline_kind_name(static_cast<spline_kind>(k)), names[k]);
        EXPECT_EQ(spline_kind_of_name(names[k]), k);
    }
    // A name outside the table and a null pointer both give -1, which is no valid kind.
    EXPECT_EQ(spline_kind_of_name("plane"), -1);
    EXPECT_EQ(spline_kind_of_name(nullptr), -1);
}

TEST(SplineKind, ConversionOfRevolutionAndExtrusion) {
    const Handle(Geom_Surface) rev = new Geom_SurfaceOfRevolution(Profile(), gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    std::unique_ptr<surface> r(make_surface_from_occ(rev));
    // This has to be an ASSERT: the static_cast below is unchecked and must not run on another
    // surface type.
    ASSERT_EQ(r->type(), spline_type);
    const spline& rs = static_cast<const spline&>(*r);
    EXPECT_STREQ(rs.type_name(), "rotsur-spline");
    ASSERT_NE(rs.def_curve(), nullptr);
    ASSERT_EQ(rs.def_curve()->type(), ellipse_type);
    const ellipse& circle = static_cast<const ellipse&>(*rs.def_curve());
    // The profile point farthest from the axis is (4, 0, 1): its circle is centred at (0, 0, 1).
    EXPECT_NEAR((circle.centre() - SPAposition(0, 0, 1)).len(), 0.0, 1e-9);
    // Either sense of the normal along z is accepted.
    EXPECT_NEAR(std::fabs(circle.normal().z()), 1.0, 1e-12);
    // The profile's centre is at x = 3 and its radius along x is 1, so the farthest point is 4
    // from the axis. The ratio of 1 below makes the ellipse a circle.
    EXPECT_NEAR(circle.major_radius(), 4.0, 1e-9);
    EXPECT_NEAR(circle.radius_ratio(), 1.0, 1e-12);

    const Handle(Geom_Surface) ext = new Geom_SurfaceOfLinearExtrusion(Profile(), gp_Dir(0, 1, 0));
    // An extrusion has no end along its direction, so limits are passed: one full turn of the
    // ellipse in U, then -1..1 along y in V. The revolution above is finite both ways and needs
    // none.
    const double bounds[4] = {0, 2 * M_PI, -1, 1};
    std::unique_ptr<surface> e(make_surface_from_occ(ext, bounds));
    ASSERT_EQ(e->type(), spline_type);
    const spline& es = static_cast<const spline&>(*e);
    EXPECT_STREQ(es.type_name(), "sweepsur-spline");
    ASSERT_NE(es.def_curve(), nullptr);
    EXPECT_EQ(es.def_curve()->type(), ellipse_type);
}

TEST(SplineKind, DefiningCurveFollowsCopiesTransformsAndSaves) {
    kernel_fixtures::start_modeller();
    const Handle(Geom_Surface) rev = new Geom_SurfaceOfRevolution(Profile(), gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
    std::unique_ptr<surface> r(make_surface_from_occ(rev));
    std::unique_ptr<surface> copy(r->make_copy());
    EXPECT_STREQ(copy->type_name(), "rotsur-spline");

    *copy *= translate_transf(SPAvector(0, 0, 5));
    // This refers to the curve held inside the copy, so the copy must outlive it. The centre goes
    // from (0, 0, 1) to (0, 0, 6) with the surface.
    const auto& moved = static_cast<const ellipse&>(*static_cast<const spline&>(*copy).def_curve());
    EXPECT_NEAR((moved.centre() - SPAposition(0, 0, 6)).len(), 0.0, 1e-9);

    // The same round trip runs once in text form and once in the other save form.
    for (bool text : {true, false}) {
        ENTITY_LIST list;
        list.add(make_surface(*r));
        const std::string data = kernel_fixtures::save_entities(list, text);
        ASSERT_FALSE(data.empty());
        ENTITY_LIST back;
        ASSERT_TRUE(kernel_fixtures::restore_entities(data, text, back).ok());
        ASSERT_EQ(back.iteration_count(), 1);
        // s, and def below it, belong to the restored entity, so the deletes come after their last
        // use.
        const surface& s = static_cast<SURFACE*>(back[0])->equation();
        ASSERT_STREQ(s.type_name(), "rotsur-spline");
        const curve* def = static_cast<const spline&>(s).def_curve();
        ASSERT_NE(def, nullptr);
        EXPECT_NEAR((static_cast<const ellipse*>(def)->centre() - SPAposition(0, 0, 1)).len(), 0.0, 1e-12);
        // r itself was not translated, only its copy, so the restored surface is compared with the
        // untouched original.
        EXPECT_NEAR((s.eval_position(SPApar_pos(0.3, 0.7)) - r->eval_position(SPApar_pos(0.3, 0.7))).len(), 0.0, 1e-12);
        api_del_entity(list[0]);
        api_del_entity(back[0]);
    }
}

}  // namespace CAE_TEST_FILE
