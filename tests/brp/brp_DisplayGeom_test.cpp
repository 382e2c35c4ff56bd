// The display data of the evaluated geometry: the display geometry of an instance with its one
// displayed body, an assembly of two instances of one part placed differently, and what the
// displayed body answers of the part's model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>
#include <memory>

#include "aci/impl/aci_caxPersAttrib.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/omi/omi_BlkBitVect.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_TopologyQuery.h"

namespace CAE_TEST_FILE {

namespace {

// Each coordinate is compared on its own within 1e-9, so a failure shows which side of the box is
// off.
void ExpectBox(const gsl_BBox& box, const gsl_Point& lo, const gsl_Point& hi) {
    EXPECT_NEAR(box.Min().X(), lo.X(), 1e-9);
    EXPECT_NEAR(box.Min().Y(), lo.Y(), 1e-9);
    EXPECT_NEAR(box.Min().Z(), lo.Z(), 1e-9);
    EXPECT_NEAR(box.Max().X(), hi.X(), 1e-9);
    EXPECT_NEAR(box.Max().Y(), hi.Y(), 1e-9);
    EXPECT_NEAR(box.Max().Z(), hi.Z(), 1e-9);
}

// Two geometries share one model: the second is a copy of the first under key 2, moved by 20 along
// x. The first has write access to the model and the second does not, which decides whose display
// data can be updated.
class BrpDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        std::unique_ptr<gml_GeometricModel> block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        if (!block) GTEST_SKIP() << "the kernel refused the block";
        model = block.release();
        // The part as two instances of the root assembly, the second moved along x.
        list.GetEvaluatedRep().SetGeom(1, new brp_EvaluatedGeom(1, model));
        list.GetEvaluatedRep().SetGeom(2, brp_EvaluatedGeom::Cast(list.GetEvaluatedRep().GetGeom(1))->Copy(true, 2));
        list.GetEvaluatedRep().SetTransform(2, moved);
    }
    brp_EvaluatedGeom* Geom(unsigned id) { return brp_EvaluatedGeom::Cast(list.GetEvaluatedRep().GetGeom(id)); }

    ftr_FeatureList list;
    gml_GeometricModel* model = nullptr;
    const gsl_Matrix moved = gsl_Matrix::Translation(gsl_Vector(20, 0, 0));
};

TEST_F(BrpDisplay, EachInstanceFilesOneDisplayGeometryWithOneBodyAndGrowsTheBox) {
    gdy_DisplayRep rep;
    gsl_BBox box;
    Geom(1)->AppendDisplayData(rep, list, 1, box, gsl_Matrix::Identity());
    Geom(2)->AppendDisplayData(rep, list, 2, box, moved);
    // The same box went through both calls and must cover both instances. The second lies further
    // along x, so the low corner comes from the unmoved block and the high corner from the moved
    // one.
    ExpectBox(box, model->GetBBox().Min(), moved.Transform(model->GetBBox().Max()));

    for (unsigned key : {1u, 2u}) {
        SCOPED_TRACE(key);
        auto* display = dynamic_cast<brp_DisplayGeom*>(rep.GetGeom(key));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->InstanceId(), static_cast<int>(key));
        EXPECT_EQ(display->Rep(), &rep);
        ASSERT_EQ(display->NumBodies(), 1);
        brp_Body* body = display->GetBody(1);
        ASSERT_NE(body, nullptr);
        // Both instances show the very same model object, so the copy did not duplicate it. They
        // differ in the feature number and in the transform.
        EXPECT_EQ(body->Model(), model);
        EXPECT_EQ(body->DefaultFeatureId(), static_cast<int>(key));
        EXPECT_EQ(body->Transform(), key == 2 ? moved : gsl_Matrix::Identity());
        // Bodies are numbered from 1, and a number past the last gives null.
        EXPECT_EQ(display->GetBody(2), nullptr);

        // Journal numbers are 0-based, and only for hits on this instance.
        EXPECT_EQ(display->GetJournalNum(brp_HitRecord(brp_HitRecord::FACE, key, 1, 1, 116)), 0);
        EXPECT_EQ(display->GetJournalNum(brp_HitRecord(brp_HitRecord::FACE, key, 1, 4, 116)), 3);
        // The expression 3 - key names the other of the two instances: 2 for key 1, and 1 for key
        // 2. A hit on it belongs to another display geometry and gives -1.
        EXPECT_EQ(display->GetJournalNum(brp_HitRecord(brp_HitRecord::FACE, 3 - key, 1, 1, 116)), -1);

        // Every edge and face selected is the same box as no selection; one face gives its own.
        gsl_BBox all, none, one;
        omi_BlkBitVect edges, faces, face1;
        edges.SetRange(1, model->NumberOfEdges());
        faces.SetRange(1, model->NumberOfFaces());
        // The bit comes from the face's own display id and is not assumed to be 1.
        face1.Set(model->GetFace(1)->GetGdyGCId());
        display->ComputeBBox(all, &edges, &faces);
        // A null set means that nothing is filtered. An empty set, as used for the edges below,
        // means that no component of that kind counts, so the face alone decides the box.
        display->ComputeBBox(none, nullptr, nullptr);
        ExpectBox(all, none.Min(), none.Max());
        omi_BlkBitVect noEdges;
        display->ComputeBBox(one, &noEdges, &face1);
        // The face's box is in the model's coordinates and has to be moved with the body before it
        // can be compared.
        const gsl_BBox faceBox = model->GetFace(1)->GetBBox().Transform(body->Transform());
        ExpectBox(one, faceBox.Min(), faceBox.Max());
    }

    // Moving the second instance: its body follows the instance's current transform.
    const gsl_Matrix further = gsl_Matrix::Translation(gsl_Vector(0, 50, 0));
    // Setting the transform in the list alone does not move a body already on display.
    // UpdateDisplayData carries it over, and just for the geometry that may write.
    list.GetEvaluatedRep().SetTransform(2, further);
    Geom(2)->UpdateDisplayData(rep, list, 2);   // a sharer has no write access: unchanged
    EXPECT_EQ(dynamic_cast<brp_DisplayGeom*>(rep.GetGeom(2))->GetBody(1)->Transform(), moved);
    list.GetEvaluatedRep().SetTransform(1, further);
    Geom(1)->UpdateDisplayData(rep, list, 1);
    const brp_Body* body = dynamic_cast<brp_DisplayGeom*>(rep.GetGeom(1))->GetBody(1);
    EXPECT_EQ(body->Transform(), further);
    ExpectBox(body->BBox(), further.Transform(model->GetBBox().Min()), further.Transform(model->GetBBox().Max()));
}

TEST_F(BrpDisplay, WithoutAModelTheDisplayGeometryHasNoBody) {
    brp_EvaluatedGeom empty(5);
    gdy_DisplayRep rep;
    gsl_BBox box;
    empty.AppendDisplayData(rep, list, 5, box, moved);
    auto* display = dynamic_cast<brp_DisplayGeom*>(rep.GetGeom(5));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->NumBodies(), 0);
    // The transform passed in must not put a point into the box when there is no model.
    EXPECT_TRUE(box.IsEmpty());
}

TEST_F(BrpDisplay, TheBodyAnswersForItsModel) {
    // A model with no extent shows as the unit box where the instance is.
    gml_GeometricModel emptyModel;
    const brp_Body unit(&emptyModel, moved, 4);
    // The unit box from (0, 0, 0) to (1, 1, 1), moved by 20 along x, gives (20, 0, 0) to (21, 1,
    // 1).
    ExpectBox(unit.BBox(), gsl_Point(20, 0, 0), gsl_Point(21, 1, 1));
    EXPECT_EQ(unit.Id(), 1);
    const brp_Body none(nullptr, moved, 4);
    EXPECT_EQ(none.Id(), 0);
    EXPECT_TRUE(none.BBox().IsEmpty());
    // The transform is kept even without a model. Row 0, column 3 holds the translation along x.
    EXPECT_EQ(none.DisplayTransform().M(0, 3), 20.0);

    const brp_Body body(model, gsl_Matrix::Identity(), 9);
    omi_BlkBitVect edges, faces, cells, vertices;
    // With 0 as the second argument all edges or faces are returned. Other values pick a subset,
    // and the 3 and 2 used further down find nothing in a solid block.
    body.GetEdges(edges, 0);
    body.GetFaces(faces, 0);
    body.GetCells(cells);
    body.GetAllVertices(vertices);
    EXPECT_EQ(edges.Count(), model->NumberOfEdges());
    EXPECT_EQ(faces.Count(), model->NumberOfFaces());
    EXPECT_EQ(cells.Count(), 1);
    EXPECT_EQ(vertices.Count(), 8);
    // Vertices filtered by edges and faces only when both sets are given.
    omi_BlkBitVect oneFace, noEdges, filtered, unfiltered;
    oneFace.Set(1);
    // The edge set is empty but present, so the filter applies and face 1 leaves its four corners.
    // With null in its place the filter is dropped and all eight vertices come back.
    body.GetVertices(filtered, &noEdges, &oneFace);
    EXPECT_EQ(filtered.Count(), 4);   // a block face's corners
    body.GetVertices(unfiltered, nullptr, &oneFace);
    EXPECT_EQ(unfiltered.Count(), 8);
    omi_BlkBitVect oneEdge, edgeEnds;
    oneEdge.Set(1);
    body.GetVertices(edgeEnds, &oneEdge, &noEdges);
    EXPECT_EQ(edgeEnds.Count(), 2);
    omi_BlkBitVect wires, shellFaces;
    body.GetEdges(wires, 3);
    body.GetFaces(shellFaces, 2);
    EXPECT_TRUE(wires.IsEmpty());
    EXPECT_TRUE(shellFaces.IsEmpty());

    // Block edges are straight and its faces planes; numbers the model lacks give the fallbacks.
    EXPECT_EQ(body.EdgeType(1), brp_Body::kStraightEdge);
    EXPECT_EQ(body.EdgeType(model->NumberOfEdges() + 1), brp_Body::kCurvedEdge);
    EXPECT_EQ(body.FaceType(1), brp_Body::kPlaneFace);
    EXPECT_EQ(body.FaceType(0), brp_Body::kOtherFace);
    EXPECT_EQ(body.FaceFeatureId(99), 0);
    EXPECT_EQ(body.VertexFeatureId(99), 0);
    EXPECT_EQ(body.EdgeFeatureId(99), 0);
    float xyz[3] = {-1, -1, -1};
    EXPECT_FALSE(body.GetVertexPoint(99, xyz));
    ASSERT_TRUE(body.GetVertexPoint(1, xyz));
    // The body gives the point as floats, so the test of lying inside the box needs a wider
    // tolerance than the one used for boxes.
    EXPECT_TRUE(model->GetBBox().Contains(gsl_Point(xyz[0], xyz[1], xyz[2]), 1e-5));

    // Components made in another attribute context than the body's take its default feature.
    int context = 0;
    // The context is global state. It is saved here and put back right after the body is built,
    // because later code would otherwise run in the changed one.
    cax_PersAttrib_GetCurrentContext(&context);
    cax_PersAttrib_SetContext(context + 7);
    // The body remembers the context in force when it is built, so the restore on the next line
    // does not affect its answers. The model's faces come from the earlier context, and each
    // therefore reports the default feature 9.
    const brp_Body other(model, gsl_Matrix::Identity(), 9);
    cax_PersAttrib_SetContext(context);
    for (int f = 1; f <= model->NumberOfFaces(); ++f) EXPECT_EQ(other.FaceFeatureId(f), 9) << f;
    omu_Varray<int> ofDefault;
    other.FacesOfFeature(9, ofDefault);
    EXPECT_EQ(ofDefault.length(), model->NumberOfFaces());
}

// The table asks for neighbours in both directions and then for numbers the model lacks. Those,
// like a query without a model, must leave the set empty and not fail.
TEST_F(BrpDisplay, TopologyQueriesGiveNeighboursByNumber) {
    const gml_TopologyQuery query(model);
    // The query is built once and shared, as the lambdas capture it by reference. It must stay
    // alive until the loop over the cases has ended.
    struct Case {
        const char* name;
        std::function<void(omi_BlkBitVect&)> ask;
        int count;
    };
    const unsigned lastEdge = static_cast<unsigned>(model->NumberOfEdges());
    const std::vector<Case> cases = {
        {"cell faces", [&](omi_BlkBitVect& s) { query.CellFaces(1, s); }, 6},
        {"cell edges", [&](omi_BlkBitVect& s) { query.CellEdges(1, s); }, 12},
        {"cell vertices", [&](omi_BlkBitVect& s) { query.CellVertices(1, s); }, 8},
        {"face edges", [&](omi_BlkBitVect& s) { query.FaceEdges(1, s); }, 4},
        {"face vertices", [&](omi_BlkBitVect& s) { query.FaceVertices(1, s); }, 4},
        {"face cells", [&](omi_BlkBitVect& s) { query.FaceCells(1, s); }, 1},
        {"edge vertices", [&](omi_BlkBitVect& s) { query.EdgeVertices(lastEdge, s); }, 2},
        {"coedge vertices", [&](omi_BlkBitVect& s) { query.CoedgeVertices(1, s); }, 2},
        {"coedge faces", [&](omi_BlkBitVect& s) { query.CoedgeFaces(1, s); }, 2},
        {"vertex edges", [&](omi_BlkBitVect& s) { query.VertexEdges(1, s); }, 3},
        {"no cell 2", [&](omi_BlkBitVect& s) { query.CellFaces(2, s); }, 0},
        {"no face 0", [&](omi_BlkBitVect& s) { query.FaceVertices(0, s); }, 0},
        {"no edge past the last", [&](omi_BlkBitVect& s) { query.EdgeVertices(lastEdge + 1, s); }, 0},
        {"no vertex 99", [&](omi_BlkBitVect& s) { query.VertexEdges(99, s); }, 0},
        {"no model", [&](omi_BlkBitVect& s) { gml_TopologyQuery(nullptr).FaceCells(1, s); }, 0},
    };
    // A fresh set for each case keeps the bits of one question out of the count of the next.
    for (const Case& c : cases) {
        omi_BlkBitVect set;
        c.ask(set);
        EXPECT_EQ(set.Count(), c.count) << c.name;
    }
    // Numbers are edges, not coedges: every edge of a face is one of the model's edges.
    omi_BlkBitVect edges;
    query.FaceEdges(2, edges);
    // The block has 12 edges with two coedges on each, so coedge numbers would run past 12.
    // Scanning 30 beyond the last edge, up to 42, would catch them.
    for (int e = 1; e <= static_cast<int>(lastEdge) + 30; ++e)
        if (edges.Test(e)) {
            EXPECT_LE(e, static_cast<int>(lastEdge));
        }
}

TEST_F(BrpDisplay, CurvedEdgesAndRoundFacesAreNotStraightOrPlanar) {
    std::unique_ptr<gml_GeometricModel> fillet = vtp_fixtures::BlockFilletedTopEdge();
    if (!fillet) GTEST_SKIP() << "the kernel refused the filleted block";
    const brp_Body body(fillet.get(), gsl_Matrix::Identity(), 1);
    int curved = 0, round = 0;
    // The comparison yields 0 or 1, so the sums count the matching edges and faces.
    for (int e = 1; e <= fillet->NumberOfEdges(); ++e) curved += body.EdgeType(e) == brp_Body::kCurvedEdge;
    for (int f = 1; f <= fillet->NumberOfFaces(); ++f) round += body.FaceType(f) == brp_Body::kConeFace;
    EXPECT_GE(curved, 2);   // the fillet's two arcs
    EXPECT_EQ(round, 1);    // its cylinder, a cone to the kernel
    for (int e = 1; e <= fillet->NumberOfEdges(); ++e)
        if (body.EdgeType(e) == brp_Body::kCurvedEdge) {
            // A curved edge is checked against the model as well: its coedge, found through
            // EdgeToCoedge, must have the arc type.
            EXPECT_EQ(fillet->GetCoedge(fillet->EdgeToCoedge(static_cast<unsigned>(e)))->Type(), 2) << e;   // arcs
        }

    // Round solids: a sphere's face is of the other kind, a cone's and a cylinder's cones.
    struct Solid {
        const char* name;
        cax_BODY body;
        int faceType;   // of the curved face
    };
    // The flag of the Cone fixture turns the cone into a cylinder. Both must be classed as cone
    // faces, whereas the sphere falls into the remaining kind.
    for (const Solid& s : {Solid{"sphere", dtr_fixtures::Sphere(), brp_Body::kOtherFace},
                           Solid{"cone", dtr_fixtures::Cone(false), brp_Body::kConeFace},
                           Solid{"cylinder", dtr_fixtures::Cone(true), brp_Body::kConeFace}}) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<gml_GeometricModel> round = vtp_fixtures::ModelOf(s.body);
        ASSERT_NE(round, nullptr);
        const brp_Body solid(round.get(), gsl_Matrix::Identity(), 1);
        int curvedFaces = 0, planes = 0;
        for (int f = 1; f <= round->NumberOfFaces(); ++f) {
            const int type = solid.FaceType(f);
            if (type == brp_Body::kPlaneFace) {
                ++planes;
            } else {
                EXPECT_EQ(type, s.faceType) << f;
                ++curvedFaces;
            }
        }
        // Each solid has a single curved face, and the rest must be planes. For a solid with no
        // flat face the second check comes down to zero planes.
        EXPECT_EQ(curvedFaces, 1);
        EXPECT_EQ(planes, round->NumberOfFaces() - 1);
        EXPECT_EQ(solid.FaceType(round->NumberOfFaces() + 1), brp_Body::kOtherFace);
    }
}

TEST_F(BrpDisplay, InterestingPointsAreCountedFromZero) {
    const brp_Body body(model, gsl_Matrix::Identity(), 1);
    // The check is fatal because the last index is computed below as an unsigned count minus one,
    // which would wrap around for a body without points.
    ASSERT_GT(body.NumIPs(), 0);
    EXPECT_EQ(body.NumIPs(), model->GetNumIPs());
    // The body's first point is the model's point 1, and so on to the last.
    const gml_Interesting_point* first = body.GetIP(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, model->FindInterestingPoint(1));
    EXPECT_EQ(first->id, -1);
    const unsigned last = static_cast<unsigned>(body.NumIPs()) - 1;
    ASSERT_NE(body.GetIP(last), nullptr);
    // The body counts from 0 and the model from 1, so the index of the last point is one less than
    // its number in the model. One step further gives null.
    EXPECT_EQ(body.GetIP(last), model->FindInterestingPoint(body.NumIPs()));
    EXPECT_EQ(body.GetIP(last + 1), nullptr);
    const brp_Body none(nullptr, gsl_Matrix::Identity(), 1);
    EXPECT_EQ(none.NumIPs(), 0);
    EXPECT_EQ(none.GetIP(0), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
