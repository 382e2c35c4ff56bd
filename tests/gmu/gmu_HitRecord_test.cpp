// Hit records of the references on model geometry: the vertex, edge or face each is on with no
// side, the interesting point of an edge for the centre and middle points (through the lookup
// the interesting points install at their start), and null whenever nothing is found.
#include <memory>

#include "brp/impl/brp_HitRecord.h"
#include "cae/impl/CAE_Module.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Dot.h"
#include "gmu/impl/gmu_IPOnEdge.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"
#include "gmu_test_support.h"
#include "ipe/impl/ipe_HitRecord.h"

namespace CAE_TEST_FILE {

namespace {

using namespace gmu_test;

const gsl_Point O(0, 0, 0), X(10, 0, 0), XY(10, 10, 0);

// The interesting points' module started for the suite, as the library's start does.
void StartInterestingPoints() {
    static int counter = 0;
    if (counter == 0) ipe_initialize(counter);
}

// The record as a brp_HitRecord equal to the one of the expected component (no side), and owned.
::testing::AssertionResult IsHitOn(gdy_HitRecord* raw, const gml_GeometricComponent* expected,
                                   brp_HitRecord::brp_CType type) {
    std::unique_ptr<gdy_HitRecord> owned(raw);
    const auto* hit = dynamic_cast<const brp_HitRecord*>(raw);
    if (!hit) return ::testing::AssertionFailure() << "no b-rep hit record";
    if (hit->Type() != type) return ::testing::AssertionFailure() << "type " << hit->Type();
    if (hit->Side() != 116 || hit->InstanceId() != 1000)
        return ::testing::AssertionFailure() << "side " << hit->Side() << ", instance " << hit->InstanceId();
    if (*hit != brp_HitRecord(expected, 1000, 116)) return ::testing::AssertionFailure() << "another entity";
    return ::testing::AssertionSuccess();
}

// The interesting point an ipe_HitRecord names, null when the record is none.
const gml_Interesting_point* NamedPoint(const Part& part, const gdy_HitRecord* raw) {
    const auto* hit = dynamic_cast<const ipe_HitRecord*>(raw);
    if (!hit || hit->InstanceId() != 1000 || hit->Number() == 0) return nullptr;
    return part.model->FindInterestingPoint(static_cast<int>(hit->Number()));
}

const gml_CoedgeGI* CircularEdge(const Part& sheet) {
    for (int i = 0; i < sheet.model->GetComps(COEDGE_TYPE).length(); ++i) {
        const auto* c = static_cast<const gml_CoedgeGI*>(sheet.model->GetComps(COEDGE_TYPE).at(i));
        if (c && c->Type() == 2) return c;
    }
    return nullptr;
}

TEST(GmuHitRecord, PointOnAVertexAndTheMethodsWithoutARecord) {
    Part part;
    const auto v = part.Vertex(XY);
    gmu_Dot dot(v, part.list);
    EXPECT_TRUE(IsHitOn(dot.CreateHitRecord(&part.list), v.Component(), brp_HitRecord::VERTEX));

    const ftr_FeatureList noModel;
    EXPECT_EQ(dot.CreateHitRecord(nullptr), nullptr);
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(dot.CreateHitRecord(&noModel)), nullptr);

    geu_VtxDescriptor gone(v);
    gone.SetEntityId({4242, 2});
    gone.SetParentId({4243, 2});
    gone.SetPoint(gsl_Point(50, 50, 50));
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(gmu_Dot(gone, part.list).CreateHitRecord(&part.list)), nullptr);

    // Methods 3 and 4 name no one entity.
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(gmu_Dot(part.Coedge(O, X), 0.25, part.list).CreateHitRecord(&part.list)),
              nullptr);
    const gsl_Point d(2, 3, 0);
    gmu_Dot inFace(part.Face(gsl_Point(5, 5, 0)), part.Coedge(O, X), part.Coedge(O, gsl_Point(0, 10, 0)), &d, part.list);
    ASSERT_TRUE(inFace.Regenerate(&part.list));
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(inFace.CreateHitRecord(&part.list)), nullptr);
}

TEST(GmuHitRecord, CentreAndMiddleNameTheEdgesInterestingPoint) {
    StartInterestingPoints();
    Part part;
    const auto bottom = part.Coedge(O, X);
    ASSERT_TRUE(bottom.Component());
    gmu_Dot middle(part.list, geu_EdgeDescriptor(bottom, true), cax_IP_MIDDLE);
    std::unique_ptr<gdy_HitRecord> hit(middle.CreateHitRecord(&part.list));
    const gml_Interesting_point* ip = NamedPoint(part, hit.get());
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->kind, cax_IP_MIDDLE);
    EXPECT_TRUE(Near(ip->point, 5, 0, 0));

    // A straight edge has no centre: no record.
    gmu_Dot centreOfLine(part.list, geu_EdgeDescriptor(bottom, true), cax_IP_CENTER);
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(centreOfLine.CreateHitRecord(&part.list)), nullptr);

    Part sheet(Body::Sheet);
    const gml_CoedgeGI* circle = CircularEdge(sheet);
    ASSERT_NE(circle, nullptr);
    gmu_Dot centre(sheet.list, geu_EdgeDescriptor({1000, circle}, true), cax_IP_CENTER);
    std::unique_ptr<gdy_HitRecord> centreHit(centre.CreateHitRecord(&sheet.list));
    const gml_Interesting_point* c = NamedPoint(sheet, centreHit.get());
    ASSERT_NE(c, nullptr);
    gsl_Point expected;
    ASSERT_TRUE(circle->ArcCenter(expected));
    EXPECT_TRUE(Near(c->point, expected.X(), expected.Y(), expected.Z()));

    // The edge gone, or no lookup installed (the interesting points not loaded): no record.
    geu_EdgeDescriptor gone(bottom, true);
    gone.SetParentId({4244, 2});
    gone.SetEntityId({4245, 2});
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(gmu_Dot(part.list, gone, cax_IP_MIDDLE).CreateHitRecord(&part.list)),
              nullptr);
    const gmu_IPOnEdgeFinder installed = gmu_GetIPOnEdgeFinder();
    ASSERT_NE(installed, nullptr);
    gmu_SetIPOnEdgeFinder(nullptr);
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(middle.CreateHitRecord(&part.list)), nullptr);
    gmu_SetIPOnEdgeFinder(installed);
}

TEST(GmuHitRecord, LineOnAnEdgeOrAFace) {
    Part part;
    const auto bottom = part.Coedge(O, X);
    gmu_StLine line(bottom, part.list, false);
    EXPECT_TRUE(IsHitOn(line.CreateHitRecord(&part.list), bottom.Component(), brp_HitRecord::EDGE));

    // The unique lookup fails on other end vertices; the plain lookup still finds the edge.
    geu_EdgeDescriptor moved(bottom, true);
    moved.SetVertexIds({4242, 2}, {4243, 2});
    EXPECT_TRUE(IsHitOn(gmu_StLine(moved, part.list).CreateHitRecord(&part.list), bottom.Component(),
                        brp_HitRecord::EDGE));

    geu_EdgeDescriptor gone(moved);
    gone.SetParentId({4244, 2});
    gone.SetEntityId({4245, 2});
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(gmu_StLine(gone, part.list).CreateHitRecord(&part.list)), nullptr);
    const ftr_FeatureList noModel;
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(line.CreateHitRecord(&noModel)), nullptr);
    EXPECT_EQ(line.CreateHitRecord(nullptr), nullptr);

    Part sheet(Body::Sheet);
    const gml_FaceGI* lateral = nullptr;
    for (int i = 0; i < sheet.model->GetComps(FACE_TYPE).length() && !lateral; ++i) {
        const auto* f = static_cast<const gml_FaceGI*>(sheet.model->GetComps(FACE_TYPE).at(i));
        if (f->Type() == 2) lateral = f;
    }
    ASSERT_NE(lateral, nullptr);
    gmu_StLine axis({1000, lateral}, sheet.list, false);
    EXPECT_TRUE(IsHitOn(axis.CreateHitRecord(&sheet.list), lateral, brp_HitRecord::FACE));
}

TEST(GmuHitRecord, PlaneOnAFace) {
    Part part;
    const auto top = part.Face(gsl_Point(5, 5, 10));
    gmu_Plane plane(top, part.list, false, true);
    EXPECT_TRUE(IsHitOn(plane.CreateHitRecord(&part.list), top.Component(), brp_HitRecord::FACE));
    const ftr_FeatureList noModel;
    EXPECT_EQ(std::unique_ptr<gdy_HitRecord>(plane.CreateHitRecord(&noModel)), nullptr);
    EXPECT_EQ(plane.CreateHitRecord(nullptr), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
