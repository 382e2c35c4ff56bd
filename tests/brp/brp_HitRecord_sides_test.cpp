// Hit records on faces with sides and on virtual topology: a sheet's face and the inner face of a
// partitioned block say which side was picked, a virtual face is sampled through the faces it
// merged, and a record made from a softened coedge says it is soft.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gru/gru_DirectionArrow.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_HitSampling.h"
#include "brp/impl/brp_Utils.h"
#include "brp_side_bodies.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_Face.h"

namespace CAE_TEST_FILE {

namespace {

// A part model held by instance 1000 of a feature list, placed by a translation so that every
// sample must come back moved.
class BrpSides : public ::testing::Test {
protected:
    bool Hold(std::unique_ptr<gml_GeometricModel> m) {
        if (!m) return false;
        model = m.release();
        list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model));
        list.GetEvaluatedRep().SetTransform(1000, shift);
        return true;
    }
    void SetSpace(bdo_Space space) { model->SetTheory(bdo_Theory(space, bdo_ANALYSIS_DEFORMABLE)); }
    brp_HitRecord FaceHit(const gml_FaceGI* face, int side) const {
        return brp_HitRecord(brp_HitRecord::FACE, 1000, 1, static_cast<unsigned>(face->GetGCIndex()), side);
    }
    const ftr_EvaluatedRep* Rep() const { return &list.ConstEvaluatedRep(); }

    ftr_FeatureList list;
    gml_GeometricModel* model = nullptr;
    const gsl_Matrix shift = gsl_Matrix::Translation(gsl_Vector(0, 0, 100));
};

TEST_F(BrpSides, ASheetsFaceAsksForItsSideInThreeDimensionsAndTurnsItsNormalsOnTheSecond) {
    vtp_fixtures::Start();
    if (!Hold(vtp_fixtures::ModelOf(brp_test::SquareSheetBody()))) GTEST_SKIP() << "the kernel refused the sheet";
    gml_FaceGI* sheet = model->GetFace(1);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->IsShell());

    SetSpace(bdo_SPACE_THREE_D);
    EXPECT_TRUE(FaceHit(sheet, 116).NeedsSideInfo(Rep()));
    EXPECT_FALSE(FaceHit(sheet, 116).IsInterior(Rep()));   // open on both sides, no cell on either
    // The second side's normals are the first side's turned, point for point, on the edges as in
    // the interior; every point moved by the instance.
    for (const bool interior : {false, true}) {
        SCOPED_TRACE(interior);
        cow_List<g3d_Point> points106, points107;
        cow_List<g3d_Vector> normals106, normals107;
        FaceHit(sheet, 106).GetNormalsOn(Rep(), 0.0, 3, points106, normals106, interior);
        FaceHit(sheet, 107).GetNormalsOn(Rep(), 0.0, 3, points107, normals107, interior);
        ASSERT_GE(points106.Size(), 3);
        ASSERT_EQ(points106.Size(), points107.Size());
        ASSERT_EQ(normals106.Size(), points106.Size());
        ASSERT_EQ(normals107.Size(), points107.Size());
        for (int i = 0; i < points106.Size(); ++i) {
            EXPECT_NEAR(points106.ConstGet(i).Z(), 100.0f, 1e-4);
            EXPECT_NEAR(std::abs(normals106.ConstGet(i).Z()), 1.0f, 1e-4);
            EXPECT_NEAR(normals107.ConstGet(i).Z(), -normals106.ConstGet(i).Z(), 1e-5);
        }
    }

    // Outside three dimensions a face never asks, and its second side keeps the normal.
    SetSpace(bdo_SPACE_TWO_D_PLANAR);
    EXPECT_FALSE(FaceHit(sheet, 116).NeedsSideInfo(Rep()));
    cow_List<g3d_Point> p106, p107;
    cow_List<g3d_Vector> n106, n107;
    FaceHit(sheet, 106).GetNormalsOn(Rep(), 0.0, 3, p106, n106, false);
    FaceHit(sheet, 107).GetNormalsOn(Rep(), 0.0, 3, p107, n107, false);
    ASSERT_FALSE(n106.IsEmpty());
    EXPECT_NEAR(n107.ConstGet(0).Z(), n106.ConstGet(0).Z(), 1e-6);
}

TEST_F(BrpSides, TheInnerFaceOfAPartitionedBlockIsInteriorAndAsksForItsSide) {
    vtp_fixtures::Start();
    if (!Hold(vtp_fixtures::ModelOf(brp_test::PartitionedBlockBody())))
        GTEST_SKIP() << "the kernel refused the partitioned block";
    const gml_FaceGI* inner = vtp_fixtures::FaceContaining(*model, gsl_Point(4, 5, 5));
    const gml_FaceGI* outer = vtp_fixtures::FaceContaining(*model, gsl_Point(0, 5, 5));
    ASSERT_TRUE(inner && outer);
    ASSERT_TRUE(gml_FaceDoubleSided(inner));

    SetSpace(bdo_SPACE_THREE_D);
    EXPECT_TRUE(FaceHit(inner, 116).IsInterior(Rep()));
    EXPECT_FALSE(FaceHit(outer, 116).IsInterior(Rep()));
    EXPECT_TRUE(FaceHit(inner, 116).NeedsSideInfo(Rep()));
    EXPECT_FALSE(FaceHit(outer, 116).NeedsSideInfo(Rep()));

    // The arrow of the inner face stands at its centre, along x, and turns on the second side.
    const gru_DirectionArrow first = FaceHit(inner, 106).CreateArrow(Rep(), false, 0.5, false, false, false);
    const gru_DirectionArrow second = FaceHit(inner, 107).CreateArrow(Rep(), false, 0.5, false, false, false);
    EXPECT_NEAR(first.GetPoint().X(), 4.0f, 1e-4);
    EXPECT_NEAR(first.GetPoint().Z(), 105.0f, 1e-4);
    EXPECT_NEAR(std::abs(first.GetVector().X()), 1.0f, 1e-4);
    EXPECT_NEAR(second.GetVector().X(), -first.GetVector().X(), 1e-5);
}

TEST_F(BrpSides, AVirtualFaceIsSampledThroughTheFacesThatMakeUpItsArea) {
    if (!Hold(vtp_fixtures::SoftSplitBlock())) GTEST_SKIP() << "the kernel refused the split block";
    const auto* top = dynamic_cast<const vtp_Face*>(vtp_fixtures::FaceContaining(*model, gsl_Point(5, 5, 10)));
    ASSERT_TRUE(top && top->IsMultiFace());
    omu_ObjVarray<gml_FaceGI> dominant;
    top->GetAreaDominantChildren(0.9, dominant);
    ASSERT_EQ(dominant.length(), 2);   // 30 and 70 of 100: one alone is not 90%

    // Each child's own grid, one after the other, and nothing else.
    cow_List<g3d_Point> expected;
    for (int i = 0; i < dominant.length(); ++i)
        brp_HitSampling::SampleFaceInteriorPoints(dominant.at(i), 0.0, 3, shift, expected);
    ASSERT_GE(expected.Size(), 6);
    cow_List<g3d_Point> points;
    FaceHit(top, 116).GetPointsOn(Rep(), 0.0, 3, points, true);
    ASSERT_EQ(points.Size(), expected.Size());
    for (int i = 0; i < points.Size(); ++i) {
        EXPECT_EQ(points.ConstGet(i).X(), expected.ConstGet(i).X());
        EXPECT_EQ(points.ConstGet(i).Y(), expected.ConstGet(i).Y());
        EXPECT_NEAR(points.ConstGet(i).Z(), 110.0f, 1e-4);
    }
    // With normals too: every point on the top, looking up.
    SetSpace(bdo_SPACE_THREE_D);
    cow_List<g3d_Point> normalPoints;
    cow_List<g3d_Vector> normals;
    FaceHit(top, 106).GetNormalsOn(Rep(), 0.0, 3, normalPoints, normals, true);
    ASSERT_EQ(normalPoints.Size(), expected.Size());
    for (int i = 0; i < normals.Size(); ++i) EXPECT_NEAR(normals.ConstGet(i).Z(), 1.0f, 1e-4);
}

TEST_F(BrpSides, ARecordOfASoftenedCoedgeIsSoftWhileTheModelHoldsItsVirtualComponents) {
    if (!Hold(vtp_fixtures::SoftSplitBlock())) GTEST_SKIP() << "the kernel refused the split block";
    gml_VirtualCompIntegrator* integrator = model->GetVirtualCompIntegrator();
    ASSERT_TRUE(integrator && integrator->HasVirtualComps());
    ASSERT_FALSE(integrator->SoftCoedges().isEmpty());
    const auto* soft = static_cast<const gml_CoedgeGI*>(integrator->SoftCoedges().at(0));
    ASSERT_TRUE(gml_IsSoftVirtTopo(soft));

    const brp_HitRecord softHit(soft, 1000, 116);
    EXPECT_EQ(softHit.Type(), brp_HitRecord::EDGE);
    EXPECT_TRUE(softHit.SoftVirtualTopology());
    // Named by the soft edge the integrator numbers it, and carried into the viewer's context.
    EXPECT_EQ(softHit.Index(), static_cast<unsigned>(integrator->CoedgeToSoftEdge(soft->GetGCIndex())));
    EXPECT_TRUE(softHit.GetCompositeHitCTX(gdy_COMPOSITE_BITVEC).softVirtualTopology);

    // A plain edge of the same model is not soft.
    const gml_CoedgeGI* plain = vtp_fixtures::CoedgeFromTo(*model, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0));
    if (!plain) plain = vtp_fixtures::CoedgeFromTo(*model, gsl_Point(10, 0, 0), gsl_Point(0, 0, 0));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(brp_HitRecord(plain, 1000, 116).SoftVirtualTopology());
    // A hit code carries the side and the exclusion of lower-dimension entities; a plain side
    // excludes nothing.
    const brp_HitRecord excluded(plain, 1000, gdy_HitRecord::MakeHitCode(107, true));
    EXPECT_EQ(excluded.GetSurfType(), 107);
    EXPECT_TRUE(excluded.ExcludedLowerDimEntity());
    EXPECT_FALSE(brp_HitRecord(plain, 1000, 107).ExcludedLowerDimEntity());
    EXPECT_EQ(brp_HitRecord(plain, 1000, 107).GetSurfType(), 107);

    // The record finds the soft coedge again through the integrator's numbering; past the
    // soft-edge count there is none, and the same number without the flag is a plain edge.
    EXPECT_EQ(brp_GetCoedgeGI(Rep(), softHit), soft);
    EXPECT_EQ(brp_GetGC(*Rep(), softHit), soft);
    const int softEdges = integrator->SoftEdgeCount();
    ASSERT_GE(softEdges, 1);
    const auto softRecord = [](unsigned index) {
        gdy_CompositeHitCTX c;
        c.hitRecKind = 1000;
        c.compHitCode = gdy_COMPHIT_EDGES;
        c.instanceId = 1000;
        c.softVirtualTopology = true;
        return brp_HitRecord(c, index, 0.0f, g3d_Point());
    };
    for (int e = 1; e <= softEdges; ++e) {
        const gml_CoedgeGI* found = brp_GetCoedgeGI(*model, static_cast<unsigned>(e), true);
        ASSERT_NE(found, nullptr) << e;
        EXPECT_TRUE(gml_IsSoftVirtTopo(found)) << e;
        EXPECT_EQ(integrator->CoedgeToSoftEdge(found->GetGCIndex()), e);
        EXPECT_EQ(brp_GetGC(*Rep(), softRecord(static_cast<unsigned>(e))), found) << e;
    }
    const unsigned past = static_cast<unsigned>(softEdges) + 1;
    EXPECT_EQ(brp_GetGC(*Rep(), softRecord(past)), nullptr);
    EXPECT_EQ(brp_GetGC(*Rep(), softRecord(0)), nullptr);
    EXPECT_EQ(brp_GetGC(*Rep(), brp_HitRecord(brp_HitRecord::EDGE, 1000, 1, past, 116)),
              model->GetCoedge(model->EdgeToCoedge(past)));
    // Soft vertices are named by their place among the vertices virtual topology hid, and found
    // again by it.
    const int hidden = integrator->SoftVertices().length();
    ASSERT_GE(hidden, 1);
    for (int i = 0; i < hidden; ++i) {
        const auto* vertex = static_cast<const gml_VertexGI*>(integrator->SoftVertices().at(i));
        const brp_HitRecord hit(vertex, 1000, 116);
        EXPECT_TRUE(hit.SoftVirtualTopology()) << i;
        EXPECT_EQ(hit.Index(), static_cast<unsigned>(i + 1));
        EXPECT_EQ(brp_GetGC(*Rep(), hit), vertex) << i;
        std::unique_ptr<brp_HitRecord> made(brp_CreateHitRecord(1000, vertex));
        EXPECT_EQ(made->Index(), hit.Index());
        EXPECT_TRUE(made->SoftVirtualTopology());
    }
    EXPECT_EQ(brp_GetVertexGI(*model, static_cast<unsigned>(hidden) + 1, true), nullptr);
    // A soft coedge made into a record by the utilities carries its soft edge too.
    std::unique_ptr<brp_HitRecord> made(brp_CreateHitRecord(1000, soft));
    EXPECT_EQ(made->Index(), softHit.Index());
    EXPECT_EQ(brp_GetGC(*Rep(), *made), soft);

    // Once the virtual components are released the mark left on the entity no longer counts.
    integrator->SetReleased(true);
    EXPECT_FALSE(brp_HitRecord(soft, 1000, 116).SoftVirtualTopology());
    integrator->SetReleased(false);
}

}  // namespace

}  // namespace CAE_TEST_FILE
