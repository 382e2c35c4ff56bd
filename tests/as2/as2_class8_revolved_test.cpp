// Cuts towards the centre of a medial-axis junction, the strategy for faces that touch themselves
// (class 8), and the subdivider of parts of revolution.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "as2_plane_face.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/mut_face_fixture.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisNode.h"

namespace {

// Opens the working state to the tests.
class Subdivider : public as2_AutoSubdivider2D {
public:
    Subdivider() { m_FaceMATable = new as2_FaceMATable(100); }
    void SetDepth(int depth) { m_Depth = depth; }
    void Work(const gml_FaceGI* face) { m_Faces.append(const_cast<gml_FaceGI*>(face)); }
};

struct Sheet {
    explicit Sheet(cax_BODY body) : model(gml_fixtures::PlainModelOf(body)) {
        if (model) face = As2PlaneFace(*model);
    }
    explicit Sheet(const std::vector<double>& xy) : Sheet(dtr_fixtures::PolygonSheet(xy)) {}
    max_MedialAxis* Axis() { return sub.GetMedialAxis(face); }
    // The first node of the medial axis whose triangle has the type.
    const max_MedialAxisNode* NodeOfType(dtr_TriType type) {
        for (const max_MedialAxisNode* n : Axis()->MANodes())
            if (n->Triangle()->type() == type) return n;
        return nullptr;
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    Subdivider sub;
};

// A T of a 10 x 2 bar with a 2 x 4 stem: one junction, three edge-like ends.
const std::vector<double> kTee = {0, 0, 10, 0, 10, 2, 6, 2, 6, 6, 4, 6, 4, 2, 0, 2};

gsl_Point Centre(dtr_DelTri* t, const gml_FaceGI* face) {
    const gsl_Point& uv = t->CCentre(face);
    gsl_Point p;
    face->EvaluatePositionAtUV(p, uv.X(), uv.Y());
    return p;
}

// A triangle made by hand on a face: three points on the face at the given 3-D places, on the
// given coedge, with their end penalties fixed in advance.
struct HandTriangle {
    HandTriangle(const gml_FaceGI* face, const gml_CoedgeGI* coedge, const gsl_Point (&at)[3],
                 const double (&penalty)[3]) {
        for (int i = 0; i < 3; ++i) {
            gsl_Point uv;
            face->EvaluateParameters(uv, at[i]);
            points[i] = std::make_unique<dtr_DelPoint>(uv.X(), uv.Y(), 0.0, at[i], i, dtr_DPOnEdge, coedge);
            points[i]->SetCachedValue(penalty[i]);
            points[i]->SetValueCached(true);
        }
        triangle = std::make_unique<dtr_DelTri>(points[0].get(), points[1].get(), points[2].get(), nullptr, nullptr,
                                                nullptr, 0);
        triangle->SetType(dtr_J_TYPE);
        node = std::make_unique<max_MedialAxisNode>(triangle.get());
    }
    std::unique_ptr<dtr_DelPoint> points[3];
    std::unique_ptr<dtr_DelTri> triangle;
    std::unique_ptr<max_MedialAxisNode> node;
};

}  // namespace

// ---- junction-centre cuts -------------------------------------------------------------------------

TEST(As2JunctionCentreCut, FromTheCheapestBoundaryCornerToTheCentre) {
    Sheet tee(kTee);
    ASSERT_TRUE(tee.face);
    tee.sub.SetDepth(1);
    const max_MedialAxisNode* junction = tee.NodeOfType(dtr_J_TYPE);
    ASSERT_TRUE(junction);
    auto* t = const_cast<dtr_DelTri*>(junction->Triangle());
    const gsl_Point centre = Centre(t, tee.face);
    EXPECT_EQ(tee.face->PointContainment(&centre), 0);

    std::unique_ptr<as2_SplitDataForm> cut(tee.sub.JunctionCentreCut(tee.face, junction));
    ASSERT_TRUE(cut);
    // The cheapest corner on a coedge (none of the junction's corners may be a vertex point here).
    double cheapest = 4700.0;
    dtr_DelPoint* from = nullptr;
    for (int c = 0; c < 3; ++c) {
        dtr_DelPoint* p = t->GetDPoint(c);
        if (p->BdyElementType() != dtr_DPOnEdge) continue;
        const double pen = tee.sub.PointPenalty(tee.sub.GetFaceDDT(tee.face), p, false);
        if (pen < cheapest) {
            cheapest = pen;
            from = p;
        }
    }
    ASSERT_TRUE(from);
    gsl_Point start, end;
    cut->GetStartPoint(start);
    cut->GetEndPoint(end);
    EXPECT_LT(start.GetDistance(from->GetPosition3D()), 1e-9);
    EXPECT_LT(end.GetDistance(centre), 1e-9);
    EXPECT_EQ(cut->GetBSQM(), 0.0);
    EXPECT_EQ(cut->GetPenalty(), cheapest);
    EXPECT_EQ(cut->GetDPoint1(), from);

    // The junction is the only node of three branches: the largest cut is the same cut.
    std::unique_ptr<as2_SplitDataForm> largest(tee.sub.LargestJunctionCentreCut(tee.face, tee.Axis()));
    ASSERT_TRUE(largest);
    EXPECT_EQ(*largest, *cut);
    as2_SplitDataArray records(50);
    EXPECT_TRUE(tee.sub.AddJunctionCentreCut(tee.face, tee.Axis(), &records));
    ASSERT_EQ(records.Count(), 1);
    EXPECT_EQ(*records.GetItems()[0], *cut);
}

// Three cuts, one per corner in corner order, only when every corner's penalty is within the limit.
TEST(As2JunctionCentreCut, ThreeWayCutAndItsPenaltyLimit) {
    struct Case {
        double penalties[3];
        int cuts;
    } cases[] = {
        {{500, 500, 500}, 3},
        {{0, -20, 499.5}, 3},
        {{501, 0, 0}, 0},
        {{0, 0, 501}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.penalties[0] + c.penalties[2]);
        Sheet tee(kTee);
        ASSERT_TRUE(tee.face);
        tee.sub.SetDepth(1);
        const max_MedialAxisNode* junction = tee.NodeOfType(dtr_J_TYPE);
        ASSERT_TRUE(junction);
        auto* t = const_cast<dtr_DelTri*>(junction->Triangle());
        for (int k = 0; k < 3; ++k) {
            t->GetDPoint(k)->SetCachedValue(c.penalties[k]);
            t->GetDPoint(k)->SetValueCached(true);
        }
        as2_SplitDataArray records(50);
        EXPECT_EQ(tee.sub.AddThreeWayCut(tee.face, junction, 500.0, &records), c.cuts == 3);
        ASSERT_EQ(records.Count(), c.cuts);
        const gsl_Point centre = Centre(t, tee.face);
        for (int k = 0; k < c.cuts; ++k) {
            const as2_SplitDataForm& r = *records.GetItems()[k];
            gsl_Point start, end;
            r.GetStartPoint(start);
            r.GetEndPoint(end);
            EXPECT_EQ(r.GetDPoint1(), t->GetDPoint(k));
            EXPECT_LT(start.GetDistance(t->GetDPoint(k)->GetPosition3D()), 1e-9);
            EXPECT_LT(end.GetDistance(centre), 1e-9);
            EXPECT_EQ(r.GetPenalty(), c.penalties[k]);
            EXPECT_EQ(r.GetBSQM(), 0.0);
        }
    }
}

// Where the cuts are not made: a centre outside the face, the deepest recursion level, and (for the
// single cut only) a face that is not a plane.
TEST(As2JunctionCentreCut, WhereNoCutIsMade) {
    // A square 10 x 10 with a hand-made triangle along its bottom: acute, its centre inside; or very
    // obtuse, its centre far below the square.
    mut_test::PlanarFace square(mut_test::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ASSERT_TRUE(square.Face());
    const gml_CoedgeGI* bottom = square.CoedgeFrom(0, 0, 10, 0);
    ASSERT_TRUE(bottom);
    const gsl_Point acute[3] = {gsl_Point(3, 2, 0), gsl_Point(7, 2, 0), gsl_Point(5, 6, 0)};
    const gsl_Point obtuse[3] = {gsl_Point(1, 0.5, 0), gsl_Point(9, 0.5, 0), gsl_Point(5, 0.7, 0)};
    const double cheap[3] = {30, 20, 10};

    // A cylinder face (a cone-type surface) with an acute hand-made triangle inside it.
    mut_test::PlanarFace cylinder(mut_test::SurfaceFace(0));
    ASSERT_TRUE(cylinder.Face());
    ASSERT_EQ(cylinder.Face()->Type(), 2);
    gsl_Point onCylinder[3];
    {
        double u0, u1, v0, v1;
        cylinder.Face()->SurfParamRange(u0, u1, v0, v1);
        const double uv[3][2] = {{0.4, 0.3}, {0.6, 0.3}, {0.5, 0.6}};
        for (int i = 0; i < 3; ++i)
            cylinder.Face()->EvaluatePositionAtUV(onCylinder[i], u0 + uv[i][0] * (u1 - u0),
                                                  v0 + uv[i][1] * (v1 - v0));
    }
    const gml_CoedgeGI* cylinderCoedge = cylinder.Face()->LoopFirstCoedge(1);

    struct Case {
        const char* name;
        const gml_FaceGI* face;
        const gml_CoedgeGI* coedge;
        const gsl_Point (*at)[3];
        int depth;
        bool centreCut, threeWay;
    } cases[] = {
        {"acute, centre inside", square.Face(), bottom, &acute, 1, true, true},
        {"acute at depth 3", square.Face(), bottom, &acute, 3, true, true},
        {"acute at depth 4", square.Face(), bottom, &acute, 4, false, false},
        {"obtuse, centre outside", square.Face(), bottom, &obtuse, 1, false, false},
        {"cylinder", cylinder.Face(), cylinderCoedge, &onCylinder, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandTriangle hand(c.face, c.coedge, *c.at, cheap);
        Subdivider sub;
        sub.SetDepth(c.depth);
        std::unique_ptr<as2_SplitDataForm> cut(sub.JunctionCentreCut(c.face, hand.node.get()));
        EXPECT_EQ(cut != nullptr, c.centreCut);
        if (cut) {
            EXPECT_EQ(cut->GetPenalty(), 10.0);
        }
        as2_SplitDataArray records(50);
        EXPECT_EQ(sub.AddThreeWayCut(c.face, hand.node.get(), 500.0, &records), c.threeWay);
        EXPECT_EQ(records.Count(), c.threeWay ? 3 : 0);
    }

    // At the deepest level no cut is taken from a real junction either.
    Sheet tee(kTee);
    ASSERT_TRUE(tee.face);
    tee.sub.SetDepth(4);
    as2_SplitDataArray records(50);
    EXPECT_EQ(tee.sub.LargestJunctionCentreCut(tee.face, tee.Axis()), nullptr);
    EXPECT_FALSE(tee.sub.AddJunctionCentreCut(tee.face, tee.Axis(), &records));
    EXPECT_EQ(records.Count(), 0);
}
