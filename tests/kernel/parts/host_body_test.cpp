// The entry for bodies made outside the library: a host's shape becomes a body, and what is not
// a part is refused with the kernel's error and no body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <STEPControl_Writer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Circle.hxx>
#include <gp_Ax2.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Shape.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/facet/facet_test_util.h"
#include "kernel/geometry.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/parts/step_parts.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

namespace {

class HostBody : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_F(HostBody, ASolidBecomesABodyOfTheSameShape) {
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        int faces;
        double volume;
    };
    const Case cases[] = {
        {"box", BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape(), 6, 24.0},
        {"cylinder", BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape(), 3, 2.0 * M_PI},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BODY* body = nullptr;
        const outcome result = api_body_from_host_shape(k.shape, body);
        ASSERT_TRUE(result.ok()) << result.error_number();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(kernel_fixtures::count(body, topo_filter::FACE), k.faces);
        EXPECT_NEAR(kernel_fixtures::volume_of(body), k.volume, 1e-6 * k.volume);
        EXPECT_TRUE(api_del_entity(body).ok());
    }
}

TopoDS_Compound compound_of(std::initializer_list<TopoDS_Shape> shapes) {
    BRep_Builder bb;
    TopoDS_Compound c;
    bb.MakeCompound(c);
    for (const TopoDS_Shape& s : shapes) bb.Add(c, s);
    return c;
}

// The faces of the shape, each on its own (sharing no edge with another), as a compound.
TopoDS_Compound loose_faces(const TopoDS_Shape& s) {
    BRep_Builder bb;
    TopoDS_Compound c;
    bb.MakeCompound(c);
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) bb.Add(c, BRepBuilderAPI_Copy(ex.Current()).Shape());
    return c;
}

// Solids that touch are read as one body whose lump holds a 3-D cell for each, sharing the face
// they touch along; solids that overlap give a cell for each piece they cut each other into; a
// solid the shape holds again as a shell or as loose faces is read once. The body checks clean
// and its volume is the sum of its cells'.
TEST_F(HostBody, TouchingSolidsBecomeCellsOfOneBody) {
    const TopoDS_Shape left = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2.0, 3.0, 4.0).Shape();
    const TopoDS_Shape right = BRepPrimAPI_MakeBox(gp_Pnt(2, 0, 0), 1.0, 3.0, 4.0).Shape();
    TopoDS_Shape shell;
    for (TopExp_Explorer ex(left, TopAbs_SHELL); ex.More(); ex.Next()) shell = ex.Current();
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-5, -2, 0.2), 3.0, 4.0, 1.3).Shape();
    const TopoDS_Shape housing = BRepBuilderAPI_Copy(
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(-6, -2.6, 0.2), 12.0, 5.2, 5.8).Shape(), block).Shape()).Shape();
    const TopoDS_Shape foot = BRepPrimAPI_MakeBox(gp_Pnt(-6, -2.4, 0), 4.5, 4.8, 0.2).Shape();
    const TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-3.5, 0, 4), gp_Dir(0, 0, 1)), 0.5, 4.0).Shape();
    const double pin_half = M_PI * 0.25 * 2.0;
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        std::vector<double> cells;   // volumes, smallest first
    };
    const Case cases[] = {
        {"two boxes sharing a face", compound_of({left, right}), {12.0, 24.0}},
        {"a box as a solid and as a shell", compound_of({left, shell}), {24.0}},
        {"a box as a solid and as loose faces, beside another", compound_of({left, loose_faces(left), right}), {12.0, 24.0}},
        // One piece of each pin inside the housing and one outside; the block fits a pocket of
        // the housing and the foot touches both from below.
        {"solids that touch and overlap, each read once", compound_of({foot, block, pin, housing}),
         {pin_half, pin_half, 4.32, 15.6, 361.92 - 15.6 - pin_half}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BODY* body = nullptr;
        const outcome result = api_body_from_host_shape(k.shape, body);
        ASSERT_TRUE(result.ok()) << result.error_number();
        EXPECT_EQ(kernel_fixtures::count(body, topo_filter::LUMP), 1);
        EXPECT_EQ(kernel_fixtures::sorted_cell_volumes(body).size(), k.cells.size());
        const std::vector<double> cells = kernel_fixtures::sorted_cell_volumes(body);
        for (std::size_t i = 0; i < std::min(cells.size(), k.cells.size()); ++i) EXPECT_NEAR(cells[i], k.cells[i], 1e-9 * 36.0);
        EXPECT_NEAR(kernel_fixtures::volume_of(body), kernel_fixtures::total_cell_volume(body), 1e-9 * 36.0);
        EXPECT_TRUE(kernel_fixtures::checks_clean(body));
        ENTITY_LIST bad;
        EXPECT_TRUE(api_check_ct(body, &bad).ok());
        EXPECT_EQ(bad.iteration_count(), 0);
        EXPECT_TRUE(api_del_entity(body).ok());
    }
}

// Solids that touch along a line but cross there a hair apart (the sample bearing's balls in
// their races' grooves of the same radius, placed to a float's rounding) become one cell each:
// the fuse leaves no piece of their overlap, a lens whose faces, narrower than ten times the
// resolution between sides split where neither solid has a vertex, no mesh can put a node
// across. The body still holds the solids' volume, cell by cell. The bearing is the engine's own
// sample (its sample data comes with its development package), written to STEP and read back as
// a user's file is.
TEST_F(HostBody, SolidsThatCrossAHairApartLeaveNoSliverOfTheirOverlap) {
    const char* const sample = "/usr/share/opencascade/data/occ/Axis_of_bearing.brep";
    TopoDS_Shape brep;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(brep, sample, builder)) << sample;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("cae_bearing_" + std::to_string(getpid()) + ".step")).string();
    STEPControl_Writer writer;
    ASSERT_EQ(writer.Transfer(brep, STEPControl_AsIs), IFSelect_RetDone);
    ASSERT_EQ(writer.Write(path.c_str()), IFSelect_RetDone);
    const TopoDS_Shape shape = step_parts::read_step(path);
    std::filesystem::remove(path);
    ASSERT_FALSE(shape.IsNull());
    std::size_t solids = 0;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) ++solids;
    BODY* body = nullptr;
    const outcome result = api_body_from_host_shape(shape, body);
    ASSERT_TRUE(result.ok()) << result.error_number();
    EXPECT_EQ(kernel_fixtures::sorted_cell_volumes(body).size(), solids);
    ENTITY_LIST slivers;
    ASSERT_TRUE(api_detect_sliver_faces(body, slivers, 10.0 * SPAresabs).ok());
    EXPECT_EQ(slivers.iteration_count(), 0);
    const double volume = step_parts::solids_volume(shape);
    EXPECT_NEAR(kernel_fixtures::volume_of(body), volume, 1e-6 * volume);
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(body), volume, 1e-6 * volume);
    EXPECT_TRUE(api_del_entity(body).ok());
}

// The faces of the shape, each with edges of its own in a shell of its own (as a file may hold
// a solid's faces), with the faces `skip` lists left out.
TopoDS_Compound face_shells(const TopoDS_Shape& s, std::initializer_list<int> skip = {}) {
    BRep_Builder bb;
    TopoDS_Compound c;
    bb.MakeCompound(c);
    int n = 0;
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next(), ++n) {
        if (std::find(skip.begin(), skip.end(), n) != skip.end()) continue;
        TopoDS_Shell shell;
        bb.MakeShell(shell);
        bb.Add(shell, BRepBuilderAPI_Copy(ex.Current()).Shape());
        bb.Add(c, shell);
    }
    return c;
}

// Loose faces or faces each in a shell of its own that close once sewn come from the host's
// entry as the one closed volume they bound; faces that close nothing become the sheets they sew
// into (faces meeting along an edge sharing it), their faces two-sided, and the count of volumes
// tells the two apart before any body is made.
TEST_F(HostBody, FacesThatCloseOnceSewnBecomeTheirVolume) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape();
    const TopoDS_Shape can = BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        int volumes, lumps, faces;
        double volume;   // 0: the body stays open, a sheet of faces sewn along the edges they share
        int edges = 0;
    };
    const Case cases[] = {
        {"a box's faces, each in a shell of its own", face_shells(box), 1, 1, 6, 24.0},
        {"a box's faces, loose", loose_faces(box), 1, 1, 6, 24.0},
        {"a cylinder's faces, each in a shell of its own", face_shells(can), 1, 1, 3, 2.0 * M_PI},
        // One sheet: the twelve edges of the box, the four round the missing face free (each face
        // on its own would keep twenty).
        {"a box's faces but one, each in a shell of its own", face_shells(box, {2}), 0, 1, 5, 0.0, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(host_shape_volume_count(k.shape), k.volumes);
        BODY* body = nullptr;
        const outcome result = api_body_from_host_shape(k.shape, body);
        ASSERT_TRUE(result.ok()) << result.error_number();
        EXPECT_EQ(kernel_fixtures::count(body, topo_filter::LUMP), k.lumps);
        EXPECT_EQ(kernel_fixtures::count(body, topo_filter::FACE), k.faces);
        if (k.volume > 0.0) {
            EXPECT_TRUE(kernel_fixtures::checks_clean(body));
            EXPECT_NEAR(kernel_fixtures::volume_of(body), k.volume, 1e-6 * k.volume);
        } else {
            EXPECT_EQ(kernel_fixtures::count(body, topo_filter::EDGE), k.edges);
            ENTITY_LIST faces;
            ASSERT_TRUE(api_get_faces(body, faces).ok());
            for (ENTITY* f : faces) EXPECT_EQ(static_cast<FACE*>(f)->sides(), DOUBLE_SIDED);
        }
        EXPECT_TRUE(api_del_entity(body).ok());
    }
}

TEST_F(HostBody, WhatIsNoPartIsRefusedWithoutABody) {
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        err_mess_type error;
    };
    const Case cases[] = {
        {"null shape", TopoDS_Shape(), kernel_err::NULL_ENTITY},
        {"a lone vertex", BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape(), kernel_err::BAD_ARGUMENT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BODY* body = reinterpret_cast<BODY*>(0x1);  // overwritten with null
        const outcome result = api_body_from_host_shape(k.shape, body);
        EXPECT_EQ(result.error_number(), k.error);
        EXPECT_EQ(body, nullptr);
    }
}

// A shape that holds one volume several times over (a solid, its faces again as loose faces that
// share no edges) converts to that volume once, closed; separate solids stay one lump each, and a
// shape that holds faces in one way only converts as it is (loose faces alone: one lump, which
// the check finds open).
TEST_F(HostBody, TheConversionTakesEachVolumeOnce) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape();
    const TopoDS_Shape other = BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 1.0, 1.0, 1.0).Shape();
    BRep_Builder bb;
    auto compound = [&](std::initializer_list<TopoDS_Shape> parts) {
        TopoDS_Compound c;
        bb.MakeCompound(c);
        for (const TopoDS_Shape& p : parts) bb.Add(c, p);
        return c;
    };
    // The box's faces, each with edges of its own.
    TopoDS_Compound loose;
    bb.MakeCompound(loose);
    for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next()) bb.Add(loose, BRepBuilderAPI_Copy(ex.Current()).Shape());
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        int lumps, faces;
        double volume;
    };
    const Case cases[] = {
        {"a solid and its faces", compound({box, loose}), 1, 6, 24.0},
        {"a solid twice and its faces", compound({box, BRepBuilderAPI_Copy(box).Shape(), loose}), 1, 6, 24.0},
        {"two solids and the faces of one", compound({box, other, loose}), 2, 12, 25.0},
        {"two solids", compound({box, other}), 2, 12, 25.0},
        {"loose faces alone", loose, 1, 6, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BODY* b = occ_body_from_shape(c.shape);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(kernel_fixtures::count(b, topo_filter::LUMP), c.lumps);
        EXPECT_EQ(kernel_fixtures::count(b, topo_filter::FACE), c.faces);
        if (c.volume > 0.0) {
            EXPECT_NEAR(kernel_fixtures::volume_of(b), c.volume, 1e-9 * c.volume);
        }
        EXPECT_EQ(kernel_fixtures::checks_clean(b), c.volume > 0.0);
        api_del_entity(b);
    }
}

// The edge nodes of a faceted host body carry our curves' parameters, where the foot search on
// our curve puts them, also where the host's circle runs in a later period than ours.
TEST_F(HostBody, FacetedEdgeNodesTakeTheParametersOfOurCurves) {
    const double a0 = 2.0 * M_PI + 0.3, a1 = 2.0 * M_PI + 2.5;
    const Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp::Origin(), gp::DZ()), 2.0);
    // Built by hand: the edge makers bring the range into the first period.
    BRep_Builder bb;
    const TopoDS_Vertex v0 = BRepBuilderAPI_MakeVertex(circle->Value(a0)), v1 = BRepBuilderAPI_MakeVertex(circle->Value(a1));
    TopoDS_Edge arc;
    bb.MakeEdge(arc, circle, 1e-7);
    bb.Add(arc, v0.Oriented(TopAbs_FORWARD));
    bb.Add(arc, v1.Oriented(TopAbs_REVERSED));
    bb.Range(arc, a0, a1);
    const TopoDS_Edge chord = BRepBuilderAPI_MakeEdge(v1, v0);
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(arc, chord).Wire());
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 3)).Shape(), body).ok());
    recording_manager mm;
    manager_scope scope(&mm);
    ASSERT_TRUE(api_facet_entity(body).ok());
    EXPECT_TRUE(mm.errors.empty()) << mm.errors.front();
    bool on_an_arc = false;
    for (const recorded_node& n : mm.nodes) {
        if (n.kind != 1) continue;
        const curve& c = static_cast<const EDGE*>(n.ent)->geometry()->equation();
        on_an_arc = on_an_arc || c.periodic();
        EXPECT_NEAR(n.t, c.param(n.X), 1e-9);
        EXPECT_LT((c.eval_position(n.t) - n.X).len(), 1e-9);
    }
    EXPECT_TRUE(on_an_arc);
    api_del_entity(body);
}

}  // namespace

}  // namespace CAE_TEST_FILE
