// Mass properties of bodies on spline surfaces (shapes put through the engine's NURBS
// conversion) are the engine's own figures for the same shape at the default accuracy, and a
// turned copy keeps its volume and turns its centroid, to 1e-9 relative. The engine's fixed
// Gauss rule, which the default accuracy runs, is not exact on rational faces (a spline cylinder
// of volume 2 pi comes out 6.337, 0.86 % high, on the engine's own shape as on ours); a tight
// requested accuracy runs its adaptive rule and gives the true volume.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

namespace {

TopoDS_Shape nurbs(const TopoDS_Shape& s) { return BRepBuilderAPI_NurbsConvert(s, Standard_True).Shape(); }

// A planar box with a hole whose side is a spline face.
TopoDS_Shape box_with_spline_face() {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-2, -2, 0), 4.0, 4.0, 2.0).Shape();
    const TopoDS_Shape hole = nurbs(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.3, 0, -1), gp::DZ()), 1.0, 4.0).Shape());
    return BRepAlgoAPI_Cut(box, hole).Shape();
}

struct spline_case {
    const char* name;
    TopoDS_Shape (*make)();
    double exact;   // the volume of the shape the spline one was made from
};
void PrintTo(const spline_case& c, std::ostream* os) { *os << c.name; }

constexpr double kPi = 3.14159265358979323846;

const spline_case kCases[] = {
    {"cylinder", [] { return nurbs(BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape()); }, 2.0 * kPi},
    {"off_axis_cylinder",
     [] { return nurbs(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, -1, 2), gp_Dir(1, 1, 0)), 0.7, 4.0).Shape()); },
     kPi * 0.49 * 4.0},
    {"sphere", [] { return nurbs(BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 1.5).Shape()); }, 4.0 / 3.0 * kPi * 1.5 * 1.5 * 1.5},
    {"torus", [] { return nurbs(BRepPrimAPI_MakeTorus(3.0, 1.0).Shape()); }, 2.0 * kPi * kPi * 3.0},
    {"box_with_spline_face", box_with_spline_face, 32.0 - 2.0 * kPi},
    {"holed_box", [] {
         const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-2, -2, 0), 4.0, 4.0, 2.0).Shape();
         const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp::DZ()), 1.0, 4.0).Shape();
         return nurbs(BRepAlgoAPI_Cut(box, hole).Shape());
     },
     32.0 - 2.0 * kPi},
};

class SplineMassPropsTest : public ::testing::TestWithParam<spline_case> {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_P(SplineMassPropsTest, AreTheEnginesAndTurnWithTheBody) {
    const TopoDS_Shape shape = GetParam().make();
    ASSERT_FALSE(shape.IsNull());
    GProp_GProps want;
    BRepGProp::VolumeProperties(shape, want);
    const double v = want.Mass();
    ASSERT_GT(v, 0.0);
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    const double size = std::sqrt(box.SquareExtent());

    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(shape, body).ok());
    mass_props got;
    ASSERT_TRUE(api_body_mass_props(body, got).ok());
    EXPECT_NEAR(got.get_volume(), v, 1e-9 * v);
    const gp_Pnt c = want.CentreOfMass();
    EXPECT_LE((got.get_centroid() - SPAposition(c.X(), c.Y(), c.Z())).len(), 1e-9 * size);

    const SPAtransf turn = rotate_transf(0.7, SPAvector(1, 2, 3)) * translate_transf(SPAvector(10, -20, 30));
    for (const bool placed : {true, false}) {
        SCOPED_TRACE(placed ? "placed" : "transformed");
        BODY* copy = nullptr;
        ASSERT_TRUE(api_copy_body(body, copy).ok());
        ASSERT_TRUE((placed ? api_apply_transf(copy, turn) : api_transform_entity(copy, turn)).ok());
        mass_props turned;
        ASSERT_TRUE(api_body_mass_props(copy, turned).ok());
        EXPECT_NEAR(turned.get_volume(), v, 1e-9 * v);
        EXPECT_LE((turned.get_centroid() - got.get_centroid() * turn).len(), 1e-9 * size);
    }
}

// Asked for a tight accuracy, the figure is the engine's adaptive one and the true volume (the
// rule's own estimate of its error is far too small: it stops a few 1e-9 short).
TEST_P(SplineMassPropsTest, ATightAccuracyGivesTheTrueVolume) {
    const TopoDS_Shape shape = GetParam().make();
    constexpr double kTight = 1e-12;
    GProp_GProps want;
    BRepGProp::VolumeProperties(shape, want, kTight);
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(shape, body).ok());
    mass_props_options o;
    o.set_req_rel_accy(kTight);
    mass_props got;
    ASSERT_TRUE(api_body_mass_props(body, got, &o).ok());
    EXPECT_NEAR(got.get_volume(), want.Mass(), 1e-9 * want.Mass());
    EXPECT_NEAR(got.get_volume(), GetParam().exact, 5e-9 * GetParam().exact);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SplineMassPropsTest, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<spline_case>& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace CAE_TEST_FILE
