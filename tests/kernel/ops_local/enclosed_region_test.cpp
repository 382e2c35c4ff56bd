// A solid whose own faces cross each other, rebuilt as the region they enclose: the union its
// overlapping pieces make, as one valid solid whose faces no longer cross; a solid whose faces do
// not cross, or whose lump holds more than one region, is refused and nothing is made.
#include <gtest/gtest.h>

#include <BOPAlgo_ArgumentAnalyzer.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <TopoDS_Face.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <vector>

#include "fixtures/body_measures.h"
#include "fixtures/crossing_lead.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/touching_pin.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_local/enclosed_region.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class EnclosedRegion : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

// The engine's own check of a shape's faces crossing each other.
bool FacesCross(const TopoDS_Shape& s) {
    BOPAlgo_ArgumentAnalyzer check;
    check.SetShape1(s);
    check.SelfInterMode() = Standard_True;
    check.Perform();
    return check.HasFaulty();
}

int Lumps(BODY* body) {
    int n = 0;
    for (LUMP* l = body->lump(); l; l = l->next()) ++n;
    return n;
}

TEST_F(EnclosedRegion, ALeadWhoseFacesCrossBecomesTheUnionOfItsPieces) {
    struct Case {
        const char* what;
        double radius, bend;
    };
    const Case cases[] = {
        // Its straights' ends stand a hundredth of the radius into each other (as a component
        // model's leads do): the overlap is a thousandth of a cubic unit.
        {"bend just inside the radius", 0.7, 0.625},
        // Half the radius: the bend's far side turns a quarter of the section inside the lead.
        {"bend half the radius", 1.0, 0.5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const TopoDS_Shape lead = crossing_lead::Lead(k.radius, k.bend, 5.0);
        ASSERT_FALSE(lead.IsNull());
        ASSERT_TRUE(BRepCheck_Analyzer(lead).IsValid());
        ASSERT_TRUE(FacesCross(lead));  // the fixture is what it says
        const TopoDS_Shape pieces = crossing_lead::UnionOfPieces(k.radius, k.bend, 5.0);
        ASSERT_FALSE(pieces.IsNull());
        BODY* body = nullptr;
        ASSERT_TRUE(api_body_from_host_shape(lead, body).ok());
        const double before = kernel_fixtures::volume_of(body);

        BODY* region = nullptr;
        enclosed_region_report report;
        const outcome result = api_enclosed_region(body, region, &report);
        ASSERT_TRUE(result.ok()) << find_err_mess(result.error_number());
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(report.lumps, 1);
        EXPECT_EQ(report.rebuilt, 1);
        EXPECT_EQ(report.first, 1);
        // The faces' own volume counts the overlap twice; the region's is the union's.
        const double expected = crossing_lead::Volume(pieces);
        EXPECT_NEAR(kernel_fixtures::volume_of(region), expected, 1e-6 * expected);
        EXPECT_NEAR(report.volume_after, expected, 1e-6 * expected);
        EXPECT_GT(report.volume_before, report.volume_after);
        EXPECT_EQ(Lumps(region), 1);
        occ_body_converter conv;
        const TopoDS_Shape rebuilt = conv.to_shape(region);
        EXPECT_TRUE(BRepCheck_Analyzer(rebuilt).IsValid());
        EXPECT_FALSE(FacesCross(rebuilt));
        // The body handed in is left as it was.
        EXPECT_EQ(kernel_fixtures::count(body, topo_filter::FACE), 5);
        EXPECT_DOUBLE_EQ(kernel_fixtures::volume_of(body), before);
        EXPECT_TRUE(api_del_entity(region).ok());
        EXPECT_TRUE(api_del_entity(body).ok());
    }
}

// The crossing named by one face near it (as a mesher names the faces it saw cross): the region
// is the same whichever face is named, a face that crosses another or one that crosses none (then
// every face is asked), and the body is left as it was.
TEST_F(EnclosedRegion, TheRegionIsTheSameWhicheverFaceNamesTheCrossing) {
    const TopoDS_Shape lead = crossing_lead::Lead(1.0, 0.5, 5.0);
    ASSERT_FALSE(lead.IsNull());
    const double expected = crossing_lead::Volume(crossing_lead::UnionOfPieces(1.0, 0.5, 5.0));
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(lead, body).ok());
    ENTITY_LIST faces;
    ASSERT_TRUE(api_get_faces(body, faces).ok());
    ASSERT_EQ(faces.iteration_count(), 5);
    for (ENTITY* f : faces) {
        SCOPED_TRACE(::testing::Message() << "named face of " << faces.iteration_count() << ": " << faces.lookup(f));
        BODY* region = nullptr;
        enclosed_region_report report;
        const outcome result = api_enclosed_region(body, region, &report, {static_cast<FACE*>(f)});
        ASSERT_TRUE(result.ok()) << find_err_mess(result.error_number());
        EXPECT_EQ(report.rebuilt, 1);
        EXPECT_NEAR(kernel_fixtures::volume_of(region), expected, 1e-6 * expected);
        occ_body_converter conv;
        const TopoDS_Shape rebuilt = conv.to_shape(region);
        EXPECT_TRUE(BRepCheck_Analyzer(rebuilt).IsValid());
        EXPECT_FALSE(FacesCross(rebuilt));
        EXPECT_TRUE(api_del_entity(region).ok());
    }
    EXPECT_EQ(kernel_fixtures::count(body, topo_filter::FACE), 5);
    EXPECT_TRUE(api_del_entity(body).ok());
}

// A body whose faces carry facets from an earlier faceting (a display's, coarse beside the
// crossing, or finer): the same union is found as without them, and the body keeps its facets
// (the rebuild works on a copy of its shape without them, as the engine's split bounds and
// classifies a faceted face by its facets).
TEST_F(EnclosedRegion, TheRegionIsTheSameWhateverFacetsTheFacesCarry) {
    const double expected = crossing_lead::Volume(crossing_lead::UnionOfPieces(0.7, 0.625, 5.0));
    for (double sag : {0.0, 0.01, 2.0}) {
        SCOPED_TRACE(::testing::Message() << "facets at a sag of " << sag);
        BODY* body = nullptr;
        ASSERT_TRUE(api_body_from_host_shape(crossing_lead::Lead(0.7, 0.625, 5.0), body).ok());
        occ_body_converter conv;
        const TopoDS_Shape shape = conv.to_shape(body);
        if (sag > 0.0) BRepMesh_IncrementalMesh(shape, sag, Standard_False, 1.0);
        ENTITY_LIST faces;
        ASSERT_TRUE(api_get_faces(body, faces).ok());
        BODY* region = nullptr;
        enclosed_region_report report;
        const outcome result = api_enclosed_region(body, region, &report, {static_cast<FACE*>(faces[0])});
        ASSERT_TRUE(result.ok()) << find_err_mess(result.error_number());
        EXPECT_EQ(report.rebuilt, 1);
        EXPECT_NEAR(kernel_fixtures::volume_of(region), expected, 1e-6 * expected);
        TopLoc_Location loc;
        for (TopExp_Explorer ex(conv.to_shape(body), TopAbs_FACE); ex.More(); ex.Next())
            EXPECT_EQ(BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc).IsNull(), sag == 0.0);
        EXPECT_TRUE(api_del_entity(region).ok());
        EXPECT_TRUE(api_del_entity(body).ok());
    }
}

// A file of several solids (a component's pins beside its body): the one whose faces cross is
// rebuilt, the other kept as it was.
TEST_F(EnclosedRegion, OnlyTheSolidWhoseFacesCrossIsRebuilt) {
    const TopoDS_Shape lead = crossing_lead::Lead(0.7, 0.625, 5.0);
    ASSERT_FALSE(lead.IsNull());
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(7, 8, 9)).Shape();
    TopoDS_Compound both;
    BRep_Builder bb;
    bb.MakeCompound(both);
    bb.Add(both, box);
    bb.Add(both, lead);
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(both, body).ok());
    BODY* region = nullptr;
    enclosed_region_report report;
    const outcome result = api_enclosed_region(body, region, &report);
    ASSERT_TRUE(result.ok()) << find_err_mess(result.error_number());
    EXPECT_EQ(report.lumps, 2);
    EXPECT_EQ(report.rebuilt, 1);
    EXPECT_EQ(Lumps(region), 2);
    const double expected = crossing_lead::Volume(crossing_lead::UnionOfPieces(0.7, 0.625, 5.0)) + 24.0;
    EXPECT_NEAR(kernel_fixtures::volume_of(region), expected, 1e-6 * expected);
    EXPECT_TRUE(api_del_entity(region).ok());
    EXPECT_TRUE(api_del_entity(body).ok());
}

// A solid touching itself along a line that ends inside the face it touches, or lies wholly inside
// it: the face holds the line nowhere among its edges, so a mesh of it has no nodes along it. The
// region has that face split along the line, so that the line is an edge of the faces on both
// sides, and nothing else changed.
TEST_F(EnclosedRegion, AFaceTouchedAlongALineInsideItIsSplitAlongTheLine) {
    struct Case {
        const char* what;
        TopoDS_Shape (*make)();
        int lines;  // where the solid touches itself, each in a face of its own
    };
    const Case cases[] = {
        {"a post in a slot its own width: a line up from each wall's edge", touching_pin::PostInSlot, 2},
        {"a bar lying on a block: a segment inside the top face", touching_pin::BarOnBlock, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const TopoDS_Shape shape = k.make();
        ASSERT_FALSE(shape.IsNull());
        ASSERT_TRUE(BRepCheck_Analyzer(shape).IsValid());
        BODY* body = nullptr;
        ASSERT_TRUE(api_body_from_host_shape(shape, body).ok());
        const int faces = kernel_fixtures::count(body, topo_filter::FACE);
        const double before = kernel_fixtures::volume_of(body);
        {
            occ_body_converter conv;
            ASSERT_EQ(touching_pin::EdgesInsideOtherFaces(conv.to_shape(body)), k.lines);  // the fault
        }
        BODY* region = nullptr;
        enclosed_region_report report;
        // Unasked, the lines stay: the faces do not cross, and there is nothing to rebuild.
        EXPECT_EQ(api_enclosed_region(body, region, &report).error_number(), kernel_err::BAD_ARGUMENT);
        EXPECT_EQ(region, nullptr);
        const outcome result = api_enclosed_region(body, region, &report, {}, true);
        ASSERT_TRUE(result.ok()) << find_err_mess(result.error_number());
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(report.rebuilt, 1);
        EXPECT_EQ(report.split_at_touching, k.lines);
        EXPECT_EQ(Lumps(region), 1);
        EXPECT_NEAR(kernel_fixtures::volume_of(region), before, 1e-6 * before);
        // Each touched face in two, the lines edges of four faces and in no face any more.
        EXPECT_EQ(kernel_fixtures::count(region, topo_filter::FACE), faces + k.lines);
        occ_body_converter conv;
        const TopoDS_Shape rebuilt = conv.to_shape(region);
        EXPECT_TRUE(BRepCheck_Analyzer(rebuilt).IsValid());
        EXPECT_EQ(touching_pin::EdgesInsideOtherFaces(rebuilt), 0);
        EXPECT_EQ(touching_pin::EdgesOfFourFaces(rebuilt), k.lines);
        EXPECT_EQ(kernel_fixtures::count(body, topo_filter::FACE), faces);
        EXPECT_TRUE(api_del_entity(region).ok());
        EXPECT_TRUE(api_del_entity(body).ok());
    }
}

// A post whose faces cross one wall of its slot and rest against the other: the region the split
// finds touches itself along the line where the post meets that wall, which the split leaves lying
// inside the wall. The one call that rebuilds the crossing splits the wall there too, unasked,
// whether every face is asked or only the post's (as a mesher names the faces it saw cross):
// no second rebuild is needed for the line.
TEST_F(EnclosedRegion, ARegionThatTouchesItselfIsSplitAlongTheLineInTheSameCall) {
    const TopoDS_Shape post = touching_pin::PostThroughWall();
    ASSERT_FALSE(post.IsNull());
    ASSERT_TRUE(BRepCheck_Analyzer(post).IsValid());
    ASSERT_TRUE(FacesCross(post));  // the fixture is what it says
    ASSERT_EQ(touching_pin::EdgesOfFourFaces(post), 0);  // nor a line yet: its faces are only sewn
    const TopoDS_Shape union_of_pieces = touching_pin::PostThroughWallRegion();
    ASSERT_FALSE(union_of_pieces.IsNull());
    const double expected = crossing_lead::Volume(union_of_pieces);
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(post, body).ok());
    const int faces = kernel_fixtures::count(body, topo_filter::FACE);
    std::vector<FACE*> post_faces;  // its four sides, each turned from x and y alike, and its top
    {
        ENTITY_LIST all;
        ASSERT_TRUE(api_get_faces(body, all).ok());
        occ_body_converter conv;
        conv.to_shape(body);
        for (ENTITY* f : all) {
            const BRepAdaptor_Surface s(TopoDS::Face(conv.shape_of(static_cast<FACE*>(f))));
            if (s.GetType() != GeomAbs_Plane) continue;
            const gp_Ax1 normal = s.Plane().Axis();
            if (std::fabs(std::fabs(normal.Direction().X()) - M_SQRT1_2) < 1e-9 ||
                (normal.Direction().IsParallel(gp::DZ(), 1e-9) && std::fabs(normal.Location().Z() - 2.0) < 1e-9))
                post_faces.push_back(static_cast<FACE*>(f));
        }
    }
    ASSERT_EQ(post_faces.size(), 5u);
    struct Case {
        const char* what;
        std::vector<FACE*> near;
    };
    const Case cases[] = {{"every face asked", {}}, {"the post's faces named", post_faces}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BODY* region = nullptr;
        enclosed_region_report report;
        const outcome result = api_enclosed_region(body, region, &report, k.near);
        ASSERT_TRUE(result.ok()) << find_err_mess(result.error_number());
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(report.rebuilt, 1);
        EXPECT_EQ(report.split_at_touching, 1);  // the wall the post rests against
        EXPECT_EQ(Lumps(region), 1);
        EXPECT_NEAR(kernel_fixtures::volume_of(region), expected, 1e-6 * expected);
        occ_body_converter conv;
        const TopoDS_Shape rebuilt = conv.to_shape(region);
        EXPECT_TRUE(BRepCheck_Analyzer(rebuilt).IsValid());
        EXPECT_FALSE(FacesCross(rebuilt));
        // The line an edge of the faces on both sides, lying inside none.
        EXPECT_EQ(touching_pin::EdgesInsideOtherFaces(rebuilt), 0);
        EXPECT_EQ(touching_pin::EdgesOfFourFaces(rebuilt), 1);
        EXPECT_TRUE(api_del_entity(region).ok());
    }
    EXPECT_EQ(kernel_fixtures::count(body, topo_filter::FACE), faces);
    EXPECT_TRUE(api_del_entity(body).ok());
}

TEST_F(EnclosedRegion, NothingIsMadeWhereNoLumpHoldsFacesThatCross) {
    struct Case {
        const char* what;
        BODY* body;
    };
    const Case cases[] = {
        {"a box", kernel_fixtures::make_cuboid()},
        {"a cylinder", kernel_fixtures::make_cylinder()},
        // Two cells sharing a face: their regions are the cells', not one region of the faces.
        {"a block of two cells", kernel_fixtures::make_partitioned_block()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NE(k.body, nullptr);
        const int faces = kernel_fixtures::count(k.body, topo_filter::FACE);
        BODY* region = reinterpret_cast<BODY*>(k.body);  // must come back null
        enclosed_region_report report;
        const outcome result = api_enclosed_region(k.body, region, &report);
        EXPECT_EQ(result.error_number(), kernel_err::BAD_ARGUMENT);
        EXPECT_EQ(region, nullptr);
        EXPECT_EQ(report.rebuilt, 0);
        EXPECT_EQ(kernel_fixtures::count(k.body, topo_filter::FACE), faces);
        EXPECT_TRUE(api_del_entity(k.body).ok());
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
