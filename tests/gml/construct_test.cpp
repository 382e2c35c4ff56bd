// Construction tools: cone and sphere sheets, arcs, covered wires, and the Boolean of tool bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "face_cell_bodies.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "gml/impl/gml_Types.h"
#include "tool_bodies.h"

namespace CAE_TEST_FILE {

namespace {

const double kPi = std::acos(-1.0);
using Tool = std::unique_ptr<gml_ToolGeometry>;

// Start point (1, 0, 0), centre at the origin, axis +z: the arc runs counter-clockwise with radius
// 1, so 90 degrees ends at (0, 1, 0) and the length is the angle in radians. The returned pointer
// owns the tool and is empty if the construction fails.
Tool Arc(double degrees) {
    return Tool(gml_Construct::WireArcFromCenter(gsl_Point(1, 0, 0), gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), degrees));
}

TEST(Construct, WireArcFromCenterAndItsCovering) {
    face_cell::Start();
    Tool circle = Arc(360);
    ASSERT_TRUE(circle && circle->OK());
    EXPECT_NEAR(tool_bodies::EdgeLength(circle->GetCaxBody()), 2 * kPi, 1e-9);

    Tool quarter = Arc(90);
    ASSERT_TRUE(quarter && quarter->OK());
    EXPECT_NEAR(tool_bodies::EdgeLength(quarter->GetCaxBody()), kPi / 2, 1e-9);
    EXPECT_TRUE(tool_bodies::HasVertexAt(quarter->GetCaxBody(), 0, 1, 0));
    EXPECT_TRUE(tool_bodies::HasVertexAt(quarter->GetCaxBody(), 1, 0, 0));

    // An open wire is not covered and keeps its body.
    const std::size_t before = tool_bodies::LiveEntities();
    // The tool is passed as a raw pointer and stays owned by quarter, so a refusal must leave it
    // usable and must not leave a half-built face in the entity count.
    EXPECT_EQ(gml_Construct::ShellCoverWire(quarter.get(), nullptr), nullptr);
    EXPECT_TRUE(quarter->OK());
    EXPECT_EQ(tool_bodies::LiveEntities(), before);
    EXPECT_EQ(gml_Construct::ShellCoverWire(nullptr, nullptr), nullptr);

    Tool disc(gml_Construct::ShellCoverWire(circle.get(), nullptr));
    ASSERT_TRUE(disc && disc->OK());
    // Covering moves the wire's body into the new tool. The circle object still exists and is
    // deleted by its own pointer, but it no longer holds a body.
    EXPECT_FALSE(circle->OK());
    EXPECT_EQ(tool_bodies::FaceCount(disc->GetCaxBody()), 1);
    EXPECT_NEAR(tool_bodies::Area(disc->GetCaxBody()), kPi, 1e-6);
}

TEST(Construct, SphericalAndConicalSheets) {
    face_cell::Start();
    Tool sphere(gml_Construct::ShellSpherical(gsl_Point(1, 2, 3), gsl_Vector(1, 0, 0), gsl_Vector(0, 0, 1), 2, -180,
                                              180, 0, 360));
    ASSERT_TRUE(sphere && sphere->OK());
    // The full angle ranges give a closed sphere of radius 2: 4 * pi * 2^2 = 16 * pi.
    EXPECT_NEAR(tool_bodies::Area(sphere->GetCaxBody()), 16 * kPi, 1e-4);

    Tool cylinder(gml_Construct::ShellConical(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), gsl_Vector(1, 0, 0), 1, 0, 1,
                                              0, 360, 3));
    ASSERT_TRUE(cylinder && cylinder->OK());
    // Only the side is built, without end discs: 2 * pi * 1 * 3 = 6 * pi.
    EXPECT_NEAR(tool_bodies::Area(cylinder->GetCaxBody()), 6 * kPi, 1e-4);
}

TEST(Construct, FailedConstructionsLeaveNoBodyBehind) {
    face_cell::Start();
    const std::size_t before = tool_bodies::LiveEntities();
    // Takes ownership of whatever came back: the null test is done first, then the tool is
    // deleted, so an unexpected result fails its own check without also upsetting the entity count
    // at the end.
    auto noTool = [](gml_ToolGeometry* tool) {
        const bool none = tool == nullptr;
        delete tool;
        return none;
    };
    try {
        // A zero axis gives no direction to build along. Both a null result and a
        // gml_NotFoundException count as a refusal; another exception would fail the test.
        EXPECT_TRUE(noTool(gml_Construct::ShellConical(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 0), gsl_Vector(1, 0, 0), 1,
                                                       0, 1, 0, 360, 3)));
    } catch (gml_NotFoundException) {
    }
    try {
        EXPECT_TRUE(noTool(gml_Construct::ShellSpherical(gsl_Point(0, 0, 0), gsl_Vector(1, 0, 0), gsl_Vector(0, 0, 1),
                                                         0, -180, 180, 0, 360)));
    } catch (gml_NotFoundException) {
    }
    // Start and centre coincide, so the radius is 0. This call stands outside a try block: here
    // the refusal has to be a null pointer.
    EXPECT_TRUE(noTool(gml_Construct::WireArcFromCenter(gsl_Point(0, 0, 0), gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1),
                                                        90)));
    EXPECT_EQ(tool_bodies::LiveEntities(), before);
}

TEST(Construct, BooleanWorksOnACopyOfTheToolBody) {
    face_cell::Start();
    // Union of two profile wires into one wire body; the tool that held the united wire is
    // deleted right afterwards.
    Tool accumulated = Arc(90);
    ASSERT_TRUE(accumulated);
    {
        Tool second(gml_Construct::WireArcFromCenter(gsl_Point(0, 1, 0), gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), 90));
        ASSERT_TRUE(second);
        // Boolean takes the address of a handle, so the handle is copied to a local; it still
        // names the body that second owns.
        cax_BODY toolBody = second->GetCaxBody();
        ASSERT_TRUE(gml_Construct::Boolean(&toolBody, *accumulated, cax_BOOL_UNION, true, true));
        // The tool still has its edges after the union, which shows that a copy of its body was
        // consumed.
        EXPECT_EQ(tool_bodies::EdgeLength(second->GetCaxBody()) > 0, true);
    }
    // The arcs (1, 0, 0) to (0, 1, 0) and (0, 1, 0) to (-1, 0, 0) join to a half circle of length
    // pi. Measuring after second is gone proves that the result does not depend on its body.
    EXPECT_NEAR(tool_bodies::EdgeLength(accumulated->GetCaxBody()), kPi, 1e-9);

    // Stitch of one sheet into another.
    Tool first(gml_Construct::ShellCoverWire(Arc(360).get(), nullptr));
    // The temporary arc tool dies at the end of the statement above, so first must own the covered
    // body by itself.
    ASSERT_TRUE(first);
    {
        // This unit sphere spans x = 4 to 6 and stays clear of the unit disc at the origin. The
        // two faces therefore remain separate and their areas simply add up.
        Tool other(gml_Construct::ShellSpherical(gsl_Point(5, 0, 0), gsl_Vector(1, 0, 0), gsl_Vector(0, 0, 1), 1, -180,
                                                 180, 0, 360));
        ASSERT_TRUE(other);
        cax_BODY toolBody = other->GetCaxBody();
        ASSERT_TRUE(gml_Construct::Boolean(&toolBody, *first, cax_BOOL_STITCH, true, true));
    }
    EXPECT_EQ(tool_bodies::FaceCount(first->GetCaxBody()), 2);
    EXPECT_NEAR(tool_bodies::Area(first->GetCaxBody()), kPi + 4 * kPi, 1e-4);

    // A tool body that is the blank's own is refused.
    cax_BODY own = first->GetCaxBody();
    EXPECT_FALSE(gml_Construct::Boolean(&own, *first, cax_BOOL_UNION, true, true));
}

}  // namespace

}  // namespace CAE_TEST_FILE
