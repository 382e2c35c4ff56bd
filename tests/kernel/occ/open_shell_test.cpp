// Solids whose shells are open: the check names the free edges and the volume query refuses.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

namespace {

// A solid whose shell holds the six faces of a box, each with edges of its own (not sewn).
TopoDS_Shape unsewn_box(int faces) {
    TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    BRep_Builder bb;
    TopoDS_Shell sh;
    bb.MakeShell(sh);
    int n = 0;
    for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More() && n < faces; ex.Next(), ++n) {
        const TopoDS_Face& f = TopoDS::Face(ex.Current());
        BRepBuilderAPI_MakeFace mk(BRep_Tool::Surface(f), 0, 10, 0, 10, 1e-7);
        TopoDS_Face nf = mk.Face();
        bb.Add(sh, f.Orientation() == TopAbs_REVERSED ? nf.Reversed() : nf);
    }
    TopoDS_Solid so;
    bb.MakeSolid(so);
    bb.Add(so, sh);
    return so;
}

TEST(OpenShellTest, UnsewnFacesAreReportedAndHaveNoVolume) {
    kernel_fixtures::start_modeller();
    BODY* b = occ_body_from_shape(unsewn_box(6));
    ASSERT_NE(b, nullptr);
    ENTITY_LIST bad;
    ASSERT_TRUE(api_check_entity(b, &bad).ok());
    int free_edges = 0;
    for (ENTITY* e : bad)
        if (is_EDGE(e)) ++free_edges;
    EXPECT_EQ(free_edges, 24);   // every edge of every face
    mass_props mp;
    EXPECT_EQ(api_body_mass_props(b, mp).error_number(), kernel_err::OPEN_SHELL);

    // A closed box and a single face are not open solids.
    BODY* cube = kernel_fixtures::make_cuboid(10, 10, 10);
    bad.clear();
    ASSERT_TRUE(api_check_entity(cube, &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
    EXPECT_TRUE(api_body_mass_props(cube, mp).ok());
    EXPECT_NEAR(mp.get_volume(), 1000.0, 1e-9);
    BODY* one = occ_body_from_shape(unsewn_box(1));
    bad.clear();
    ASSERT_TRUE(api_check_entity(one, &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
