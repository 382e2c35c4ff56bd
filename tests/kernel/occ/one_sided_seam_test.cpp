// A solid read with a seam whose two p-curves lie on the same side of its spline surface's cut
// (what a reader gives for a surface closed but not periodic): the import puts one of them
// across the cut, and a body made from the shape as it is keeps every edge its faces use.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

namespace {

TopoDS_Shape spline_cylinder() {
    BRepBuilderAPI_NurbsConvert nurbs(BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape(), Standard_True);
    return nurbs.Shape();
}

// A cylinder on spline surfaces whose side's seam has one p-curve twice: the one its forward
// use has, or the one its reversed use has.
TopoDS_Shape one_sided_seam_cylinder(bool keepForward) {
    const TopoDS_Shape shape = spline_cylinder();
    BRep_Builder bb;
    for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
        const TopoDS_Face face = TopoDS::Face(fx.Current());
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(ex.Current());
            if (edge.Orientation() != TopAbs_FORWARD || !BRep_Tool::IsClosed(edge, face)) continue;
            double a, b;
            const TopoDS_Edge kept = keepForward ? edge : TopoDS::Edge(edge.Reversed());
            const Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(kept, face, a, b);
            bb.UpdateEdge(edge, c, Handle(Geom2d_Curve)::DownCast(c->Copy()), face, BRep_Tool::Tolerance(edge));
            bb.Range(edge, face, a, b);
            return shape;
        }
    }
    return TopoDS_Shape();
}

double volume_of(BODY* body) {
    mass_props props;
    EXPECT_TRUE(api_body_mass_props(body, props).ok());
    return props.get_volume();
}

int edges_named(ENTITY_LIST& bad) {
    int n = 0;
    for (ENTITY* e : bad)
        if (is_EDGE(e)) ++n;
    return n;
}

TEST(OneSidedSeamTest, ImportPutsTheSeamAcrossTheCutAndTheBodyChecksValid) {
    kernel_fixtures::start_modeller();
    BODY* sound = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(spline_cylinder(), sound).ok());
    const double volume = volume_of(sound);
    // The engine's figure for its own shape (its Gauss rule puts a spline cylinder 0.86 % above
    // 2 pi).
    GProp_GProps engine;
    BRepGProp::VolumeProperties(spline_cylinder(), engine);
    EXPECT_NEAR(volume, engine.Mass(), 1e-9 * engine.Mass());
    for (const bool keepForward : {true, false}) {
        SCOPED_TRACE(keepForward ? "forward p-curve twice" : "reversed p-curve twice");
        const TopoDS_Shape broken = one_sided_seam_cylinder(keepForward);
        ASSERT_FALSE(broken.IsNull());
        ASSERT_FALSE(BRepCheck_Analyzer(broken).IsValid());   // the fault is there to mend

        BODY* body = nullptr;
        ASSERT_TRUE(api_body_from_host_shape(broken, body).ok());
        ENTITY_LIST bad;
        ASSERT_TRUE(api_check_entity(body, &bad).ok());
        EXPECT_EQ(bad.iteration_count(), 0);
        EXPECT_NEAR(volume_of(body), volume, 1e-9 * volume);
        // The import leaves the caller's shape as it was.
        EXPECT_FALSE(BRepCheck_Analyzer(broken).IsValid());

        // Made from the faulty shape as it is: the side's walk on its p-curves stops short, yet
        // the body keeps both its circles, so the check names the side, not a free edge.
        BODY* raw = occ_body_from_shape(broken);
        ASSERT_NE(raw, nullptr);
        ENTITY_LIST rawBad;
        ASSERT_TRUE(api_check_entity(raw, &rawBad).ok());
        EXPECT_EQ(edges_named(rawBad), 0);
        bool faceNamed = false;
        for (ENTITY* e : rawBad) faceNamed = faceNamed || is_FACE(e);
        EXPECT_TRUE(faceNamed);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
