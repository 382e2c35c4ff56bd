// Where a hit record samples its entity: the segment and grid counts with their caps, and the
// points of edges and faces of the block placed by a rotated instance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "aci/impl/aci_caxRefNode.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_HitSampling.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "app/gru/gru_DirectionArrow.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

TEST(BrpHitSampling, CountsAndTheirCaps) {
    struct Segments {
        double length, spacing;
        int count, expected;
    };
    const Segments segments[] = {
        {10, 0, 1, 0},       {10, 0, 3, 2},   {10, 2.5, 1, 4},   {10, 100, 3, 2},   // raised to count - 1
        {10, -1, 1, 0},      {10, 1e-300, 1, brp_HitSampling::kMaxCoedgeSegments},
        {1e300, 1e-300, 1, brp_HitSampling::kMaxCoedgeSegments}, {10, 0, 1 << 30, brp_HitSampling::kMaxCoedgeSegments},
        {10, std::nan(""), 1, 0},
    };
    for (const Segments& s : segments) {
        SCOPED_TRACE(::testing::Message() << s.length << " / " << s.spacing << " count " << s.count);
        EXPECT_EQ(brp_HitSampling::CoedgeSegments(s.length, s.spacing, s.count), s.expected);
    }

    struct Floor {
        const char* text;
        int expected;
    };
    const Floor floors[] = {{nullptr, 0}, {"", 0},   {"50", 50}, {"7.9", 7},  {"1e9", brp_HitSampling::kMaxGridDivisions},
                            {"-5", 0},    {"abc", 0}, {"0.5", 0}, {"nan", 0}, {"inf", brp_HitSampling::kMaxGridDivisions}};
    for (const Floor& f : floors) {
        SCOPED_TRACE(f.text ? f.text : "(unset)");
        EXPECT_EQ(brp_HitSampling::InteriorPointsFloor(f.text), f.expected);
    }

    EXPECT_EQ(brp_HitSampling::DrivenGridDivisions(10, 0, 1), 3);
    EXPECT_EQ(brp_HitSampling::DrivenGridDivisions(10, 0, 50), 20);
    EXPECT_EQ(brp_HitSampling::DrivenGridDivisions(10, 1, 1), 10);
    EXPECT_EQ(brp_HitSampling::DrivenGridDivisions(10, 1e-300, 1), 20);

    EXPECT_EQ(brp_HitSampling::NormalisedParameters(0, true), std::vector<double>{0.5});
    EXPECT_EQ(brp_HitSampling::NormalisedParameters(2, true), (std::vector<double>{0.0, 0.5, 1.0}));
    // Thirds do not add up to exactly 1: the clamp makes the last one the end.
    EXPECT_EQ(brp_HitSampling::NormalisedParameters(3, true).back(), 1.0);
}

// Strips along the diagonal of the square [0, 100]^2, of horizontal width w (0 <= x - y <= w):
// the staggered grid of a face never puts a point within a quarter of a division of the
// diagonal, so a narrow strip is missed by coarse grids and a very narrow one by every grid.
TEST(BrpHitSampling, ANarrowFaceIsSampledFinerAndANeedleFallsBackToItsEdges) {
    vtp_fixtures::Start();
    const auto strip = [](double w) {
        return vtp_fixtures::ModelOf(dtr_fixtures::PolygonSheet({0, 0, w, 0, 100, 100 - w, 100, 100}));
    };
    const auto inside = [](const cow_List<g3d_Point>& points, double w) {
        for (int i = 0; i < points.Size(); ++i) {
            const double d = points.ConstGet(i).X() - points.ConstGet(i).Y();
            if (d < -1e-3 || d > w + 1e-3 || std::abs(points.ConstGet(i).Z()) > 1e-4) return false;
        }
        return true;
    };
    unsetenv("WPJ_INTERIOR_POINTS");

    // Width 9.6: the grids of 3 to 17 divisions miss it, 19 divisions find it. Asked for 3,
    // the sampling goes on finer until it holds the points of the 19-division grid.
    std::unique_ptr<gml_GeometricModel> narrow = strip(9.6);
    ASSERT_NE(narrow, nullptr);
    ASSERT_EQ(narrow->NumberOfFaces(), 1);
    const gml_FaceGI* face = narrow->GetFace(1);
    cow_List<g3d_Point> fromThree;
    const int kept = brp_HitSampling::SampleFaceInteriorPoints(face, 0.0, 3, gsl_Matrix::Identity(), fromThree);
    EXPECT_EQ(kept, fromThree.Size());
    EXPECT_GE(kept, 3);
    EXPECT_TRUE(inside(fromThree, 9.6));
    cow_List<g3d_Point> fromNineteen;
    brp_HitSampling::SampleFaceInteriorPoints(face, 0.0, 19, gsl_Matrix::Identity(), fromNineteen);
    ASSERT_EQ(fromThree.Size(), fromNineteen.Size());
    for (int i = 0; i < fromThree.Size(); ++i) EXPECT_EQ(fromThree.ConstGet(i), fromNineteen.ConstGet(i)) << i;
    // A spacing that asks for 17 divisions and its retries end at the same grid.
    cow_List<g3d_Point> spaced;
    brp_HitSampling::SampleFaceInteriorPoints(face, face->GetBBox().Size() / 17.0, 1, gsl_Matrix::Identity(), spaced);
    EXPECT_EQ(spaced.Size(), fromNineteen.Size());
    // With normals the same points, each with the sheet's normal.
    cow_List<g3d_Point> normalPoints;
    cow_List<g3d_Vector> normals;
    brp_HitSampling::SampleFaceInteriorNormals(face, 0.0, 3, false, gsl_Matrix::Identity(), normalPoints, normals);
    EXPECT_EQ(normalPoints.Size(), fromNineteen.Size());
    ASSERT_EQ(normals.Size(), normalPoints.Size());
    for (int i = 0; i < normals.Size(); ++i) EXPECT_NEAR(std::abs(normals.ConstGet(i).Z()), 1.0, 1e-6) << i;

    // Width 1: no grid up to 20 divisions finds it; a hit on it gives the points of its four
    // edges, as if no interior had been asked for.
    std::unique_ptr<gml_GeometricModel> needle = strip(1.0);
    ASSERT_NE(needle, nullptr);
    cow_List<g3d_Point> none;
    EXPECT_EQ(brp_HitSampling::SampleFaceInteriorPoints(needle->GetFace(1), 0.0, 3, gsl_Matrix::Identity(), none), 0);
    EXPECT_TRUE(none.IsEmpty());
    gml_GeometricModel* held = needle.release();
    ftr_FeatureList list;
    list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, held));
    const brp_HitRecord hit(brp_HitRecord::FACE, 1000, 1, 1, gdy_HitRecord::kNoSurfType);
    cow_List<g3d_Point> interior, edges;
    hit.GetPointsOn(&list.ConstEvaluatedRep(), 0.0, 3, interior, true);
    hit.GetPointsOn(&list.ConstEvaluatedRep(), 0.0, 3, edges, false);
    EXPECT_EQ(edges.Size(), 4 * 3);
    ASSERT_EQ(interior.Size(), edges.Size());
    for (int i = 0; i < edges.Size(); ++i) EXPECT_EQ(interior.ConstGet(i), edges.ConstGet(i)) << i;
    EXPECT_TRUE(inside(interior, 1.0));
}

class BrpHitSamplingOnBlock : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        std::unique_ptr<gml_GeometricModel> block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        if (!block) GTEST_SKIP() << "the kernel refused the block";
        model = block.release();
        list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model));
        // A quarter turn about z: (x, y, z) goes to (-y, x, z).
        list.GetEvaluatedRep().SetTransform(
            1000, gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), std::numbers::pi / 2));
        unsetenv("WPJ_INTERIOR_POINTS");
    }
    void TearDown() override { unsetenv("WPJ_INTERIOR_POINTS"); }

    // The hit on the edge running from a to b, with its start and end in the record's order.
    brp_HitRecord EdgeHit(const gsl_Point& a, const gsl_Point& b, gsl_Point& start, gsl_Point& end) const {
        const gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*model, a, b);
        start = a, end = b;
        if (!c) c = vtp_fixtures::CoedgeFromTo(*model, b, a), start = b, end = a;
        EXPECT_NE(c, nullptr);
        const int edge = c ? model->CoedgeToEdge(static_cast<unsigned>(c->GetGCIndex())) : 0;
        return brp_HitRecord(brp_HitRecord::EDGE, 1000, 1, static_cast<unsigned>(edge), gdy_HitRecord::kNoSurfType);
    }
    // The hit on the block's bottom face (z = 0).
    brp_HitRecord BottomHit() const {
        const gml_FaceGI* f = vtp_fixtures::FaceContaining(*model, gsl_Point(5, 5, 0));
        EXPECT_NE(f, nullptr);
        return brp_HitRecord(brp_HitRecord::FACE, 1000, 1, f ? static_cast<unsigned>(f->GetGCIndex()) : 0,
                             gdy_HitRecord::kNoSurfType);
    }
    // The quarter turn applied to a model point, as the viewer sees it.
    static g3d_Point Placed(double x, double y, double z) { return g3d_Point(float(-y), float(x), float(z)); }
    static void ExpectNear(const g3d_Point& got, const g3d_Point& want) {
        EXPECT_NEAR(got.X(), want.X(), 1e-4);
        EXPECT_NEAR(got.Y(), want.Y(), 1e-4);
        EXPECT_NEAR(got.Z(), want.Z(), 1e-4);
        EXPECT_EQ(got.W(), 1.0f);
    }

    ftr_FeatureList list;
    gml_GeometricModel* model = nullptr;
};

TEST_F(BrpHitSamplingOnBlock, AnEdgeGivesItsMidpointOrItsEndsAndMidpointInTheAssemblysFrame) {
    gsl_Point start, end;
    const brp_HitRecord hit = EdgeHit(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), start, end);
    const ftr_EvaluatedRep* rep = &list.ConstEvaluatedRep();

    cow_List<g3d_Point> one;
    hit.GetPointsOn(rep, 0.0, 1, one, false);
    ASSERT_EQ(one.Size(), 1);
    ExpectNear(one.ConstGet(0), Placed(5, 0, 0));

    cow_List<g3d_Point> three;
    hit.GetPointsOn(rep, 0.0, 3, three, false);
    ASSERT_EQ(three.Size(), 3);
    // The ends in the order of the coedge the edge number resolves to, which may run either way.
    const bool forward = std::abs(three.ConstGet(0).Y() - Placed(start.X(), start.Y(), start.Z()).Y()) < 1e-4;
    const gsl_Point& first = forward ? start : end;
    const gsl_Point& last = forward ? end : start;
    ExpectNear(three.ConstGet(0), Placed(first.X(), first.Y(), first.Z()));
    ExpectNear(three.ConstGet(1), Placed(5, 0, 0));
    ExpectNear(three.ConstGet(2), Placed(last.X(), last.Y(), last.Z()));

    // A spacing of 2.5 cuts the edge of length 10 into 4; a vanishing one stops at the cap.
    cow_List<g3d_Point> spaced;
    hit.GetPointsOn(rep, 2.5, 1, spaced, false);
    EXPECT_EQ(spaced.Size(), 5);
    cow_List<g3d_Point> tiny;
    hit.GetPointsOn(rep, 1e-300, 1, tiny, false);
    EXPECT_EQ(tiny.Size(), brp_HitSampling::kMaxCoedgeSegments + 1);

    // A vertex gives its own position; a hit on another instance gives nothing.
    const gml_VertexGI* v = vtp_fixtures::VertexAt(*model, gsl_Point(10, 10, 10));
    ASSERT_NE(v, nullptr);
    cow_List<g3d_Point> vertex;
    brp_HitRecord(v, 1000, 116).GetPointsOn(rep, 0.0, 1, vertex, false);
    ASSERT_EQ(vertex.Size(), 1);
    ExpectNear(vertex.ConstGet(0), Placed(10, 10, 10));
    cow_List<g3d_Point> none;
    brp_HitRecord(brp_HitRecord::EDGE, 7, 1, hit.Index(), 116).GetPointsOn(rep, 0.0, 3, none, false);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(BrpHitSamplingOnBlock, AFacesInteriorGridFollowsTheEnvironmentWithinItsCap) {
    const brp_HitRecord hit = BottomHit();
    const ftr_EvaluatedRep* rep = &list.ConstEvaluatedRep();
    const auto onBottom = [](const cow_List<g3d_Point>& points) {
        for (int i = 0; i < points.Size(); ++i) {
            const g3d_Point& p = points.ConstGet(i);   // the bottom face turned: x in [-10, 0], y in [0, 10]
            if (std::abs(p.Z()) > 1e-4 || p.X() < -10.0001f || p.X() > 0.0001f || p.Y() < -0.0001f || p.Y() > 10.0001f)
                return false;
        }
        return true;
    };

    // A coarse spacing gives the least grid: 3 divisions, a handful of points, all on the face.
    cow_List<g3d_Point> coarse;
    hit.GetPointsOn(rep, 100.0, 1, coarse, true);
    EXPECT_GE(coarse.Size(), 3);
    EXPECT_LE(coarse.Size(), 3 * 3);
    EXPECT_TRUE(onBottom(coarse));

    // The environment's 50 divisions win over the spacing: about 50 rows of 25 points.
    setenv("WPJ_INTERIOR_POINTS", "50", 1);
    cow_List<g3d_Point> fine;
    hit.GetPointsOn(rep, 100.0, 1, fine, true);
    EXPECT_GE(fine.Size(), 50 * 24);
    EXPECT_LE(fine.Size(), 51 * 26);
    EXPECT_TRUE(onBottom(fine));

    // Values that are not a positive number are ignored; a huge one stops at the cap.
    for (const char* value : {"-5", "abc"}) {
        setenv("WPJ_INTERIOR_POINTS", value, 1);
        cow_List<g3d_Point> points;
        hit.GetPointsOn(rep, 100.0, 1, points, true);
        EXPECT_EQ(points.Size(), coarse.Size()) << value;
    }
    setenv("WPJ_INTERIOR_POINTS", "1e9", 1);
    cow_List<g3d_Point> capped;
    hit.GetPointsOn(rep, 1e-300, 1, capped, true);
    const int cap = brp_HitSampling::kMaxGridDivisions;
    EXPECT_GT(capped.Size(), fine.Size());
    EXPECT_LE(capped.Size(), (cap + 1) * (cap / 2 + 2));

    // Without the interior the face gives its coedges: four edges of 3 samples each.
    cow_List<g3d_Point> edges;
    hit.GetPointsOn(rep, 0.0, 3, edges, false);
    EXPECT_EQ(edges.Size(), 4 * 3);
    EXPECT_TRUE(onBottom(edges));
}

TEST_F(BrpHitSamplingOnBlock, EndPicksSampleTheirEndAloneAndSecondSidesTurnNormals) {
    const ftr_EvaluatedRep* rep = &list.ConstEvaluatedRep();
    gsl_Point a, b;
    const brp_HitRecord edge = EdgeHit(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), a, b);
    // Both ends, in the coedge's order, from a plain sample of 2 points.
    cow_List<g3d_Point> ends;
    cow_List<g3d_Vector> endTangents;
    edge.GetTangentsOn(rep, 0.0, 2, ends, endTangents, false);
    ASSERT_EQ(ends.Size(), 2);
    ASSERT_EQ(endTangents.Size(), 2);
    EXPECT_NEAR(std::abs(endTangents.ConstGet(0).Y()), 1.0, 1e-4);   // along x, turned to y

    struct Pick {
        int side;
        int end;   // index into ends
    };
    for (const Pick pick : {Pick{108, 0}, Pick{109, 1}}) {
        SCOPED_TRACE(pick.side);
        const brp_HitRecord hit(brp_HitRecord::EDGE, 1000, 1, edge.Index(), pick.side);
        cow_List<g3d_Point> points;
        cow_List<g3d_Vector> tangents;
        hit.GetTangentsOn(rep, 1.0, 7, points, tangents, false);
        ASSERT_EQ(points.Size(), 1);
        ASSERT_EQ(tangents.Size(), 1);
        ExpectNear(points.ConstGet(0), ends.ConstGet(pick.end));
        cow_List<g3d_Point> normalPoints;
        cow_List<g3d_Vector> normals;
        hit.GetNormalsOn(rep, 1.0, 7, normalPoints, normals, false);
        ASSERT_EQ(normalPoints.Size(), 1);
        ExpectNear(normalPoints.ConstGet(0), ends.ConstGet(pick.end));
        // The reverse flag negates the tangent.
        cow_List<g3d_Point> again;
        cow_List<g3d_Vector> negated;
        hit.GetTangentsOn(rep, 1.0, 7, again, negated, true);
        EXPECT_NEAR(negated.ConstGet(0).Y(), -tangents.ConstGet(0).Y(), 1e-5);
    }
    // A vertex and a face have no tangents.
    cow_List<g3d_Point> none;
    cow_List<g3d_Vector> noVectors;
    BottomHit().GetTangentsOn(rep, 0.0, 3, none, noVectors, false);
    EXPECT_TRUE(none.IsEmpty());

    // The bottom face's normals look down on side 106 and up on side 107 in a 3-D model; on
    // its edges (four, three samples each) as in its interior.
    model->SetTheory(bdo_Theory(bdo_SPACE_THREE_D, bdo_ANALYSIS_DEFORMABLE));
    const brp_HitRecord bottom = BottomHit();
    for (const bool interior : {false, true}) {
        SCOPED_TRACE(interior);
        for (const int side : {106, 107}) {
            cow_List<g3d_Point> points;
            cow_List<g3d_Vector> normals;
            brp_HitRecord(brp_HitRecord::FACE, 1000, 1, bottom.Index(), side).GetNormalsOn(rep, 0.0, 3, points, normals, interior);
            ASSERT_EQ(points.Size(), normals.Size());
            if (!interior) {
                EXPECT_EQ(points.Size(), 4 * 3);
            }
            EXPECT_GE(points.Size(), 3);
            for (int i = 0; i < normals.Size(); ++i) EXPECT_NEAR(normals.ConstGet(i).Z(), side == 106 ? -1.0 : 1.0, 1e-4);
        }
    }
    // Outside a 3-D model the second side keeps the face's own normal.
    model->SetTheory(bdo_Theory(bdo_SPACE_TWO_D_PLANAR, bdo_ANALYSIS_DEFORMABLE));
    cow_List<g3d_Point> points;
    cow_List<g3d_Vector> normals;
    brp_HitRecord(brp_HitRecord::FACE, 1000, 1, bottom.Index(), 107).GetNormalsOn(rep, 0.0, 3, points, normals, false);
    ASSERT_FALSE(normals.IsEmpty());
    EXPECT_NEAR(normals.ConstGet(0).Z(), -1.0, 1e-4);
}

TEST_F(BrpHitSamplingOnBlock, SideQueriesFollowTheModelsSpace) {
    const ftr_EvaluatedRep* rep = &list.ConstEvaluatedRep();
    const brp_HitRecord solidFace = BottomHit();
    gsl_Point a, b;
    const brp_HitRecord solidEdge = EdgeHit(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), a, b);

    model->SetTheory(bdo_Theory(bdo_SPACE_THREE_D, bdo_ANALYSIS_DEFORMABLE));
    EXPECT_FALSE(solidFace.NeedsSideInfo(rep));
    EXPECT_FALSE(solidEdge.NeedsSideInfo(rep));   // edges say their side outside 3-D models only
    EXPECT_FALSE(solidEdge.NeedsEndInfo(rep));    // not a wire
    EXPECT_FALSE(solidEdge.IsBeamHit(rep));

    model->SetTheory(bdo_Theory(bdo_SPACE_TWO_D_PLANAR, bdo_ANALYSIS_DEFORMABLE));
    EXPECT_FALSE(solidFace.NeedsSideInfo(rep));
    EXPECT_TRUE(solidEdge.NeedsSideInfo(rep));    // the block's edge lies on two faces
    EXPECT_TRUE(solidEdge.IsInterior(rep));       // and has a partner
    // Other kinds, and hits on entities that are not there, answer false.
    const brp_HitRecord vertex(brp_HitRecord::VERTEX, 1000, 1, 1, 116);
    const brp_HitRecord missing(brp_HitRecord::EDGE, 1000, 1, 999, 116);
    for (const brp_HitRecord* hit : {&vertex, &missing}) {
        EXPECT_FALSE(hit->NeedsSideInfo(rep));
        EXPECT_FALSE(hit->IsInterior(rep));
        EXPECT_FALSE(hit->NeedsEndInfo(rep));
        EXPECT_FALSE(hit->IsBeamHit(rep));
    }
}

TEST_F(BrpHitSamplingOnBlock, ArrowsOnFacesEdgesAndOtherHits) {
    const ftr_EvaluatedRep* rep = &list.ConstEvaluatedRep();
    const auto expectVector = [](const g3d_Vector& got, float x, float y, float z) {
        EXPECT_NEAR(got.X(), x, 1e-4);
        EXPECT_NEAR(got.Y(), y, 1e-4);
        EXPECT_NEAR(got.Z(), z, 1e-4);
    };
    // The bottom face of the solid block looks down; the quarter turn leaves z alone.
    const brp_HitRecord bottom = BottomHit();
    const gru_DirectionArrow face = bottom.CreateArrow(rep, false, 0.5, false, false, false);
    ExpectNear(face.GetPoint(), Placed(5, 5, 0));
    expectVector(face.GetVector(), 0, 0, -1);
    EXPECT_FALSE(bottom.IsInterior(rep));   // a solid's face is not double-sided
    const brp_HitRecord otherSide(brp_HitRecord::FACE, 1000, 1, bottom.Index(), gdy_SURF_SIDE2);
    expectVector(otherSide.CreateArrow(rep, false, 0.5, false, false, false).GetVector(), 0, 0, 1);
    expectVector(otherSide.CreateArrow(rep, true, 0.5, false, false, false).GetVector(), 0, 0, -1);

    // The edge along x: the turned tangent runs along y; negating it or crossing it with z
    // turns it.
    gsl_Point start, end;
    const brp_HitRecord edge = EdgeHit(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), start, end);
    const gru_DirectionArrow along = edge.CreateArrow(rep, false, 0.5, true, false, false);
    ExpectNear(along.GetPoint(), Placed(5, 0, 0));
    const float sign = along.GetVector().Y() > 0 ? 1.0f : -1.0f;
    expectVector(along.GetVector(), 0, sign, 0);
    expectVector(edge.CreateArrow(rep, false, 0.5, true, true, false).GetVector(), 0, -sign, 0);
    // The model tangent (s, 0, 0) crossed with z is (0, -s, 0), turned to (s, 0, 0).
    expectVector(edge.CreateArrow(rep, false, 0.5, false, false, false).GetVector(), sign, 0, 0);

    // A vertex hit gives the origin and no direction.
    const gru_DirectionArrow vertex =
        brp_HitRecord(brp_HitRecord::VERTEX, 1000, 1, 1, gdy_HitRecord::kNoSurfType).CreateArrow(rep, true, 0.5, false, false, false);
    ExpectNear(vertex.GetPoint(), g3d_Point(0, 0, 0));
    EXPECT_TRUE(vertex.IsNull());
}

TEST_F(BrpHitSamplingOnBlock, AReferencePointIsTheBodysNodePlacedByTheInstance) {
    cax_BODY body = model->GetCaxBody();
    const cax_Point node{1, 2, 3};
    ASSERT_EQ(cax_RefNodeHolder_Create(&body, 8, &node, "RP-1", -1, ""), 0);
    const ftr_EvaluatedRep* rep = &list.ConstEvaluatedRep();

    gsl_Point point;
    EXPECT_TRUE(brp_RefHitRecord(8, 1000, 0.0f).ComputePoint(rep, point));
    EXPECT_EQ(point, gsl_Point(-2, 1, 3));
    cow_List<g3d_Point> points;
    brp_RefHitRecord(8, 1000, 0.0f).GetPointsOn(rep, points);
    ASSERT_EQ(points.Size(), 1);
    ExpectNear(points.ConstGet(0), Placed(1, 2, 3));

    // Another id has no node; the point is left as it was.
    point = gsl_Point(7, 7, 7);
    EXPECT_FALSE(brp_RefHitRecord(9, 1000, 0.0f).ComputePoint(rep, point));
    EXPECT_EQ(point, gsl_Point(7, 7, 7));
}

}  // namespace

}  // namespace CAE_TEST_FILE
