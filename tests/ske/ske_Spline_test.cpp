// Splines: validity, closed splines, polylines, knots following their vertices, tangents,
// duplicates and the vertex protocol for spline points.
#include <cmath>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "app/gsl/gsl_Matrix.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Spline.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

class SkeSpline : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller_with_attributes(false); }

    // A spline through the positions on vertices of its own (a repeated position shares the
    // vertex), each use of handle type = the knot's index.
    static ske_Spline* AddSpline(ske_Sketch& s, const std::vector<gsl_Point>& at) {
        std::vector<ske_SkVertex*> vs;
        std::vector<gsl_Point*> points;
        for (std::size_t i = 0; i < at.size(); ++i) {
            ske_SkVertex* v = FindOrAdd(s, at[i], static_cast<int>(i));
            vs.push_back(v);
            points.push_back(v->PointPtr());
        }
        auto* spline = new ske_Spline(static_cast<int>(points.size()), points.data());
        s.AddGeom(spline);
        for (std::size_t i = 0; i < vs.size(); ++i) {
            // The entry of this knot: the use with handle type i that has no owner yet.
            for (int k = 1; k <= vs[i]->UseCount(); ++k)
                if (!vs[i]->Owner(k) && vs[i]->HandleType(k) == static_cast<int>(i)) {
                    vs[i]->SetOwner(spline, k);
                    break;
                }
        }
        return spline;
    }
    static std::vector<gsl_Point> Wave(int n) {
        std::vector<gsl_Point> at;
        for (int i = 0; i < n; ++i) at.push_back(P(i, (i % 2) ? 1.0 : 0.0));
        return at;
    }
    static gsl_Vector TangentAt(ske_Geom& g, double param) {
        ske_Geom::EdgeHolder e(g.MakeEdge(0));
        cax_Vector v{};
        cax_Edge_GetUnitTangent(e.get(), param, &v);
        return gsl_Vector(v.x, v.y, v.z);
    }
};

TEST_F(SkeSpline, ValidityPolylinesAndTheVertexProtocol) {
    gsl_Point one(0, 0, 0);
    gsl_Point* single[] = {&one};
    EXPECT_FALSE(ske_Spline(1, single).OK());
    EXPECT_FALSE(ske_Spline(0, nullptr).OK());

    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    std::vector<double> r(3 * 1080);
    for (auto [knots, points] : {std::pair{2, 36}, {6, 108}, {7, 120}, {9, 120}}) {
        ske_Spline* spline = AddSpline(s, Wave(knots));
        ASSERT_TRUE(spline->OK()) << knots;
        EXPECT_EQ(spline->GetPolyline(r.data()), 3 * points) << knots;
        EXPECT_NEAR(r[3 * points - 3], knots - 1.0, 1e-9);  // the polyline ends at the last knot
    }

    // Five points: handle type 2 makes the vertex the third point, 4 also the second handle.
    ske_Spline* five = AddSpline(s, {P(20, 0), P(21, 1), P(22, 0), P(23, 1), P(24, 0)});
    ASSERT_EQ(five->NmrHandles(), 5);
    EXPECT_EQ(&five->Knot(2), five->GetNthHandle(2)->PointPtr());
    EXPECT_EQ(five->GetNthHandle(2)->HandleType(five), 2);
    EXPECT_EQ(five->GetHandle2nd(), five->GetNthHandle(4));
    EXPECT_EQ(five->GetHandle1st(), five->GetNthHandle(0));
    EXPECT_EQ(five->GetHandle(4), five->GetNthHandle(4));
}

TEST_F(SkeSpline, AClosedSplineIsSmoothAtItsJoin) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Spline* closed = AddSpline(s, {P(0, 0), P(2, 0), P(2, 2), P(0, 2), P(0, 0)});
    ASSERT_TRUE(closed->OK());
    EXPECT_EQ(closed->GetHandle1st(), closed->GetHandle2nd());  // one vertex at the join
    ske_Geom::EdgeHolder e(closed->MakeEdge(0));
    double t0 = 0, t1 = 0;
    cax_Edge_GetStartParam(e.get(), &t0);
    cax_Edge_GetEndParam(e.get(), &t1);
    const gsl_Vector a = TangentAt(*closed, t0), b = TangentAt(*closed, t1);
    EXPECT_NEAR(a.GetX(), b.GetX(), 1e-9);
    EXPECT_NEAR(a.GetY(), b.GetY(), 1e-9);
}

TEST_F(SkeSpline, KnotsFollowVerticesAtOnceTheCurveOnRegenerate) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Spline* spline = AddSpline(s, Wave(4));
    const gsl_Point mid = spline->PointAtParam(0.5);
    spline->GetNthHandle(1)->PointPtr()->Set(1, 3, 0);
    EXPECT_EQ(spline->Knot(1).Y(), 3.0);  // the knot is the vertex's point
    EXPECT_TRUE(spline->PointAtParam(0.5) == mid);  // the edge has not followed yet
    for (bool (ske_Geom::*move)(const gsl_Vector&) : {&ske_Geom::MoveStart, &ske_Geom::MoveEnd, &ske_Geom::Translate})
        EXPECT_TRUE((spline->*move)(gsl_Vector(5, 5, 0)));
    EXPECT_EQ(spline->Start().X(), 0.0);
    EXPECT_EQ(spline->End().X(), 3.0);
    EXPECT_TRUE(spline->PointAtParam(0.5) == mid);
    ASSERT_TRUE(spline->Regenerate());
    EXPECT_FALSE(spline->PointAtParam(0.5) == mid);

    // Tangents: reversed at knot 0, from start to end elsewhere.
    gsl_Vector t;
    ASSERT_TRUE(spline->PointTangent(P(0, 0), t));
    EXPECT_LT(t.GetX(), 0.0);
    ASSERT_TRUE(spline->PointTangent(P(3, 1), t));
    EXPECT_GT(t.GetX(), 0.0);
    EXPECT_FALSE(spline->PointTangent(P(1.5, -7), t));
}

TEST_F(SkeSpline, DuplicatesInEitherOrder) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Spline* a = AddSpline(s, {P(0, 0), P(1, 1), P(2, 0), P(3, 2)});
    ske_Spline* reversed = AddSpline(s, {P(3, 2), P(2, 0), P(1, 1), P(0, 0)});
    ske_Spline* other = AddSpline(s, {P(0, 0), P(1, 2), P(2, 0), P(3, 2)});
    ske_Spline* shorter = AddSpline(s, {P(0, 0), P(2, 0), P(3, 2)});
    EXPECT_TRUE(a->IsDuplicateOf(reversed));
    EXPECT_TRUE(reversed->IsDuplicateOf(a));
    EXPECT_FALSE(a->IsDuplicateOf(other));
    EXPECT_FALSE(a->IsDuplicateOf(shorter));
    EXPECT_FALSE(a->IsDuplicateOf(a));

    // The undo copy holds knots of its own and gives them back.
    ske_Sketch undo(s, 0u);
    a->GetNthHandle(1)->PointPtr()->Set(9, 9, 0);
    s = undo;
    ASSERT_TRUE(a->Regenerate());
    EXPECT_TRUE(a->Knot(1) == P(1, 1));
}

}  // namespace

}  // namespace CAE_TEST_FILE
