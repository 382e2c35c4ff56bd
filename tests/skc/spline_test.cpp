// Splines and NURBS curves: control data from the kernel, display polylines, duplicates and
// ends, the periodic wrap handed to the solver, and a spline solved and moved through slot 53.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/mem/mem_Alloc.h"
#include "skc/impl/skc_Callbacks.h"
#include "skc/impl/skc_Nurb.h"
#include "skc/impl/skc_Spline.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// A clamped B-spline edge of `count` control points of the degree on a wave.
cax_EDGE ClampedEdge(int count, int degree) {
    std::vector<cax_Point> points;
    for (int i = 0; i < count; ++i) points.push_back({static_cast<double>(i), std::sin(0.7 * i), 0.0});
    std::vector<cax_Point*> pointers;
    for (cax_Point& p : points) pointers.push_back(&p);
    std::vector<double> knots;
    for (int i = 0; i <= degree; ++i) knots.push_back(0.0);
    for (int i = 1; i < count - degree; ++i) knots.push_back(i);
    for (int i = 0; i <= degree; ++i) knots.push_back(count - degree);
    std::vector<double> weights(static_cast<std::size_t>(count), 1.0);
    cax_EDGE made{nullptr};
    EXPECT_EQ(cax_Edge_CreateSplineFromControlPoints(degree, 0, 0, 0, count, pointers.data(), weights.data(), 1e-10,
                                                     static_cast<int>(knots.size()), knots.data(), 1e-10, 3, &made),
              0);
    return made;
}

}  // namespace

TEST(SkcSpline, DisplayPointsFollowTheControlPoints) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 2, std::sin(1.4));
    skc_Nurb small(*a, *b, ClampedEdge(3, 2));
    ASSERT_TRUE(small.IsOK());
    EXPECT_EQ(small.Degree(), 2);
    EXPECT_EQ(small.ControlPoints().size(), 3u);
    EXPECT_TRUE(small.Weights().empty());
    EXPECT_EQ(small.NmrDisplayPoints(), 30);
    std::vector<double> points(3 * 30);
    EXPECT_EQ(small.GetDisplayPoints(points.data(), s), 90);
    EXPECT_NEAR(points[0], 0.0, 1e-12);
    EXPECT_NEAR(points[87], 2.0, 1e-12);

    skc_Vertex* c = AddVertex(s, 59, std::sin(0.7 * 59));
    skc_Nurb large(*a, *c, ClampedEdge(60, 3));
    EXPECT_EQ(large.NmrDisplayPoints(), 500);
    EXPECT_FALSE(large.IsDegenerate());

    // An edge that is not a spline is converted first.
    skc_Vertex* centre = AddVertex(s, 10, 0);
    skc_Vertex* rim = AddVertex(s, 12, 0);
    skc_Circle circle(*centre, *rim);
    cax_EDGE* round = circle.MakeEdge(0);
    ASSERT_NE(round, nullptr);
    skc_Nurb converted(*rim, *rim, *round);
    mem_Free(round);  // the edge itself now belongs to the curve
    EXPECT_TRUE(converted.IsOK());
    EXPECT_GE(converted.Degree(), 2);
    EXPECT_NEAR(converted.Length(), 4 * M_PI, 1e-6);
    EXPECT_TRUE(converted.IsPointOn(gsl_Point(10, 2, 0)));

    // A copy rebuilds its edge from the control data; its control points match either way round.
    skc_Nurb copy(small);
    EXPECT_TRUE(copy.HasEdge());
    EXPECT_NEAR(copy.Length(), small.Length(), 1e-9);
    copy.RecoverPointersFromIds(s);
    EXPECT_EQ(small.CompareDuplicate(copy), 1);
    EXPECT_EQ(small.CompareDuplicate(large), 0);
}

TEST(SkcSpline, ThroughVerticesEndsAndDuplicates) {
    skc_Sketch s;
    skc_Vertex* v[4] = {AddVertex(s, 0, 0), AddVertex(s, 1, 1), AddVertex(s, 2, 0), AddVertex(s, 3, 1)};
    skc_Spline spline(v, 4);
    ASSERT_TRUE(spline.IsOK());
    EXPECT_EQ(spline.NmrVertices(), 4);
    EXPECT_EQ(spline.NmrDisplayPoints(), 10 * static_cast<int>(spline.ControlPoints().size()));
    for (skc_Vertex* p : v) EXPECT_TRUE(spline.IsPointOn(p->Coords())) << p->Coords();
    EXPECT_FALSE(spline.IsPointOn(gsl_Point(1, 3, 0)));
    EXPECT_NEAR(spline.SmallestSize(), std::sqrt(2.0), 1e-12);
    EXPECT_EQ(spline.NearestEndVertex(gsl_Point(1.5, 5, 0)), v[3]);  // a tie gives the last
    EXPECT_EQ(spline.NearestEndVertex(gsl_Point(0.1, 0, 0)), v[0]);

    gsl_Vector t;
    ASSERT_TRUE(spline.GetTangentAt(v[0]->Coords(), t));  // out of the curve at its start
    EXPECT_LT(t.StoredX(), 0.0);
    ASSERT_TRUE(spline.GetTangentAt(v[3]->Coords(), t));
    EXPECT_GT(t.StoredX(), 0.0);
    EXPECT_GT(spline.GetParamAtPoint(v[2]->Coords()), spline.GetParamAtPoint(v[1]->Coords()));

    skc_Vertex* r[4] = {v[3], v[2], v[1], v[0]};
    skc_Spline reversed(r, 4);
    EXPECT_EQ(spline.CompareDuplicate(reversed), 1);
    skc_Vertex* o[4] = {v[0], v[2], v[1], v[3]};
    skc_Spline other(o, 4);
    EXPECT_EQ(spline.CompareDuplicate(other), 0);

    cax_EDGE* edge = spline.MakeEdge(3);
    ASSERT_NE(edge, nullptr);
    double length = 0.0;
    cax_Edge_GetLength(edge, &length);
    EXPECT_NEAR(length, spline.Length(), 1e-9);
    cax_Edge_Delete(edge);
    mem_Free(edge);

    skc_Spline empty;
    EXPECT_TRUE(empty.IsDegenerate());
    EXPECT_EQ(empty.Length(), 0.0);
    EXPECT_TRUE(empty.GetMidPoint().IsOn(gsl_Point(0, 0, 0)));
    EXPECT_EQ(empty.NearestEndVertex(gsl_Point(0, 0, 0)), nullptr);
}

TEST(SkcSpline, PeriodicWrapForTheSolver) {
    const auto pts = [](int n) {
        std::vector<gsl_Point> p;
        for (int i = 0; i < n; ++i) p.emplace_back(std::cos(i), std::sin(i), 0);
        return p;
    };
    // Already wrapped: points n - 3 and n - 2 repeat points 0 and 1.
    std::vector<gsl_Point> wrapped = pts(6);
    wrapped[3] = wrapped[0];
    wrapped[4] = wrapped[1];
    std::vector<double> weights, knots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(skc_Spline::WrapPeriodic(3, wrapped, weights, knots));
    EXPECT_EQ(wrapped.size(), 6u);
    EXPECT_EQ(knots.size(), 10u);

    // Not wrapped: points 1 and 2 (and their weights) appended, the knots extended evenly.
    std::vector<gsl_Point> open = pts(5);
    weights = {1, 2, 3, 4, 5};
    knots = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(skc_Spline::WrapPeriodic(3, open, weights, knots));
    ASSERT_EQ(open.size(), 7u);
    EXPECT_TRUE(open[5] == open[1] && open[6] == open[2]);
    EXPECT_EQ(weights, (std::vector<double>{1, 2, 3, 4, 5, 2, 3}));
    ASSERT_EQ(knots.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(knots[static_cast<std::size_t>(i)], i) << i;

    // Uneven spacing is carried over from the other end.
    std::vector<gsl_Point> three = pts(4);
    std::vector<double> none, uneven = {0, 1, 3, 4, 5, 7, 8};
    EXPECT_TRUE(skc_Spline::WrapPeriodic(2, three, none, uneven));
    ASSERT_EQ(uneven.size(), 9u);  // 5 points + degree 2 + 2
    // k1 = k2 - (k6 - k5), k0 = k1 - (k5 - k4); k7 = k6 + (k3 - k2), k8 = k7 + (k4 - k3).
    EXPECT_EQ(uneven, (std::vector<double>{0, 2, 3, 4, 5, 7, 8, 9, 10}));
    EXPECT_TRUE(none.empty());
}

TEST(SkcSpline, SolvedThroughSlot53) {
    skc_Sketch s;
    DCM_frustum_functions t{};
    DCM_enquire_frustum_functions(s.GetDcmSystem(), &t);
    skc_FillFrustumFunctions(t);
    skc_Vertex* v[4] = {AddVertex(s, 0, 0), AddVertex(s, 1, 1), AddVertex(s, 2, 0), AddVertex(s, 3, 1)};
    auto* spline = new skc_Spline(v, 4);
    ASSERT_TRUE(s.AddGeom(spline));
    for (skc_Vertex* p : v) p->AddOwner(spline->GetID(), spline);
    const std::vector<gsl_Point> given = spline->ControlPoints();
    spline->AddToDcm(s);
    ASSERT_NE(spline->GetDcmNode(), nullptr);
    EXPECT_EQ(reinterpret_cast<DCM_g_kind_fn>(t.slot[0])(static_cast<skc_Entity*>(spline)), 5);
    // Read back at once: the same data, no weights, an edge of weights 1.
    ASSERT_EQ(spline->ControlPoints().size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i) EXPECT_TRUE(spline->ControlPoints()[i] == given[i]) << i;
    EXPECT_TRUE(spline->Weights().empty());
    EXPECT_TRUE(spline->HasEdge());

    // The second vertex held on the spline at its parameter; the other three fixed on it too.
    const double help = spline->GetParamAtPoint(v[1]->Coords());
    Constrain(s, new skc_Constraint(v[1], spline, skc_ConstraintType::COINCIDENT, skc_Constraint::kNoHelp, help));
    for (int i : {0, 2, 3}) {
        const double at = spline->GetParamAtPoint(v[i]->Coords());
        Constrain(s, new skc_Constraint(v[i], spline, skc_ConstraintType::COINCIDENT, skc_Constraint::kNoHelp, at));
        Constrain(s, new skc_Constraint(v[i], skc_ConstraintType::FIXED));
    }
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    const double before = spline->Length();
    ASSERT_TRUE(s.DynamicEvaluate({v[1]->GetID()}, skc_Vertex::TypeId(), {gsl_Vector(0, 1, 0)}));
    EXPECT_NEAR(v[1]->Coords().Y(), 2.0, 1e-6);
    EXPECT_TRUE(spline->HasEdge());
    EXPECT_GT(spline->Length(), before + 0.5);
    EXPECT_TRUE(spline->IsPointOn(v[1]->Coords()));
    std::vector<double> points(3 * static_cast<std::size_t>(spline->NmrDisplayPoints()));
    spline->GetDisplayPoints(points.data(), s);
    double top = -1e9;
    for (std::size_t i = 1; i < points.size(); i += 3) top = std::max(top, points[i]);
    EXPECT_GT(top, 1.9);  // the polyline was remade

    // SetVertex re-reads the solver's data; without a node the read answers false.
    spline->SetVertex(1, v[1]);
    EXPECT_TRUE(spline->HasEdge());
    skc_Spline loose(v, 4);
    EXPECT_FALSE(loose.ReadSolverData());
    EXPECT_TRUE(loose.HasEdge());
}

}  // namespace CAE_TEST_FILE
