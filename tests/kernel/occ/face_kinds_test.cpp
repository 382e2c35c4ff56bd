// Every kind of face a solid-modelling file can hold converts into the entity model, with its
// area kept: surfaces of extrusion and revolution of unbounded lines, offset and trimmed
// surfaces.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

namespace {

TEST(FaceKindsTest, FacesOnUnboundedOffsetAndTrimmedSurfacesConvert) {
    kernel_fixtures::start_modeller();
    // The direction is already of unit length (0.36 + 0.64 = 1), so a parameter step along the
    // line is a distance. The line is skew to the z axis, so revolving it gives a hyperboloid, not
    // a cylinder or cone.
    Handle(Geom_Line) line = new Geom_Line(gp_Pnt(2, 0, 0), gp_Dir(0, 0.6, 0.8));
    struct row {
        const char* name;
        Handle(Geom_Surface) s;
        // For the extrusion u runs along the line and v along the sweep, giving 5 x 5 = 25; for
        // the revolution u is the angle and v runs along the line. The offset cylinder has radius
        // 4.5, so its area is 2 x 4.5 x 3 = 27.
        double u0, u1, v0, v1;
    };
    const row rows[] = {
        {"extrusion of a line", new Geom_SurfaceOfLinearExtrusion(line, gp_Dir(1, 0, 0)), 0, 5, -2, 3},
        {"revolution of a line", new Geom_SurfaceOfRevolution(line, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))), 0, 2, 1, 4},
        {"offset cylinder", new Geom_OffsetSurface(new Geom_CylindricalSurface(gp_Ax3(), 3.0), 1.5), 0, 2, -1, 2},
        {"trimmed plane", new Geom_RectangularTrimmedSurface(new Geom_Plane(gp_Ax3()), -1.0, 2.0, -3.0, 1.0), -1, 2, -3, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The explicit bounds make the face finite where its surface is not.
        BRepBuilderAPI_MakeFace mk(r.s, r.u0, r.u1, r.v0, r.v1, 1e-7);
        ASSERT_TRUE(mk.IsDone());
        GProp_GProps g;
        // The engine's own area of the same face is the reference, so no row needs a closed
        // formula.
        BRepGProp::SurfaceProperties(mk.Face(), g);
        BODY* b = occ_body_from_shape(mk.Face());
        ASSERT_NE(b, nullptr);
        double area = 0, acc = 0;
        ASSERT_TRUE(api_ent_area(b, 1e-8, area, acc).ok());
        // Relative bound: 2.5e-5 for an area of 25.
        EXPECT_NEAR(area, g.Mass(), 1e-6 * g.Mass());
        ENTITY_LIST bad;
        ASSERT_TRUE(api_check_entity(b, &bad).ok());
        EXPECT_EQ(bad.iteration_count(), 0);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
