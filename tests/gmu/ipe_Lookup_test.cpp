// Interesting points of an edge by rule: the middle of a straight edge from either of its
// coedges, no centre on a straight edge, the centre of a circle; no model, no point.
#include "app/ftr/ftr_FeatureList.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gmu_test_support.h"
#include "ipe/impl/ipe_FindIPOnEdge.h"

namespace CAE_TEST_FILE {

namespace {

using namespace gmu_test;

TEST(IpeFindIPOnEdge, ByRuleOnEitherCoedge) {
    Part part;
    // With anyWay false a coedge is found only if it runs in the given direction, so these two are
    // opposite coedges of the same edge along x.
    const auto forward = part.Coedge(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), false);
    const auto backward = part.Coedge(gsl_Point(10, 0, 0), gsl_Point(0, 0, 0), false);
    ASSERT_TRUE(forward.Component() && backward.Component());
    const ipe_HitRecord a = ipe_FindIPOnEdge(1000, part.list.ConstEvaluatedRep(), *forward.Component(), cax_IP_MIDDLE);
    const ipe_HitRecord b = ipe_FindIPOnEdge(1000, part.list.ConstEvaluatedRep(), *backward.Component(), cax_IP_MIDDLE);
    // Number 0 means no point, so this check keeps the equality below from passing on two empty
    // records.
    ASSERT_NE(a.Number(), 0u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.InstanceId(), 1000u);
    EXPECT_EQ(a.BodyId(), static_cast<unsigned>(part.model->GetPID()));
    // The record's number is the key for the model's own lookup, which leads back to the point: (0
    // + 10) / 2 = 5 along x.
    const gml_Interesting_point* ip = part.model->FindInterestingPoint(static_cast<int>(a.Number()));
    ASSERT_NE(ip, nullptr);
    EXPECT_TRUE(Near(ip->point, 5, 0, 0));

    // Asking for a centre on a straight edge is answered with a default record.
    const ipe_HitRecord none = ipe_FindIPOnEdge(1000, part.list.ConstEvaluatedRep(), *forward.Component(), cax_IP_CENTER);
    EXPECT_EQ(none, ipe_HitRecord());
    // The coedge and the rule are the ones that worked above; only instance 7, which has no model
    // in the list, empties the result.
    EXPECT_EQ(ipe_FindIPOnEdge(7, part.list.ConstEvaluatedRep(), *forward.Component(), cax_IP_MIDDLE), ipe_HitRecord());
}

TEST(IpeFindIPOnEdge, TheCentreOfACircle) {
    Part sheet(Body::Sheet);
    const gml_CoedgeGI* circle = nullptr;
    for (int i = 0; i < sheet.model->GetComps(COEDGE_TYPE).length() && !circle; ++i) {
        const auto* c = static_cast<const gml_CoedgeGI*>(sheet.model->GetComps(COEDGE_TYPE).at(i));
        // Type 2 is taken as circular here; the ArcCenter check further down confirms it for the
        // chosen coedge.
        if (c && c->Type() == 2) circle = c;
    }
    ASSERT_NE(circle, nullptr);
    const ipe_HitRecord r = ipe_FindIPOnEdge(1000, sheet.list.ConstEvaluatedRep(), *circle, cax_IP_CENTER);
    ASSERT_NE(r.Number(), 0u);
    gsl_Point centre;
    // The expected centre comes from the coedge's own geometry, so it does not matter which circle
    // the loop met first.
    ASSERT_TRUE(circle->ArcCenter(centre));
    const gml_Interesting_point* ip = sheet.model->FindInterestingPoint(static_cast<int>(r.Number()));
    ASSERT_NE(ip, nullptr);
    EXPECT_TRUE(Near(ip->point, centre.X(), centre.Y(), centre.Z()));
}

}  // namespace

}  // namespace CAE_TEST_FILE
