// Curvature-controlled part seeds: the circle and arc size rule, the spline decomposition, the
// diagnostic decomposition mode, fitting element lengths to the edge and the refusal of marches
// that cannot advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Vector.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns_models.h"
#include "fixtures/vtp_models.h"
#include "mut/impl/mut_MesException.h"
#include "vtp/impl/vtp_Coedge.h"

namespace CAE_TEST_FILE {

namespace {

using dns_test::Model;

using dns_test::Reason;

double Sum(const cow_List<double>& l) {
    double s = 0;
    for (int i = 0; i < l.Length(); ++i) s += l[i];
    return s;
}

class CurvatureSeeds : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dns_test::Start(); }
};

// A spline of strongly varying curvature: a gentle run followed by a tight hook.
const double kHook[] = {0, 0, 0, 10, 1, 0, 20, 0, 0, 22, 2, 0, 20, 4, 0};

TEST_F(CurvatureSeeds, StraightEdgesAreUniformUnderTheGlobalSize) {
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    Model m(dns_test::LineWire(a, b));
    ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 2.0, 0.1, -1.0), 0);
    gml_CoedgeGI* c = m.CoedgeOfLength(10);
    ASSERT_NE(c, nullptr);
    dns_EdgeDensity d(c);
    ASSERT_EQ(d.Type(), SEED_PART);
    ASSERT_TRUE(d.HasCurvatureControl());
    const double* p = d.GetUserSeedPosns();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(d.NumElem(), 5);
    for (int i = 0; i <= 5; ++i) EXPECT_NEAR(dns_test::At(p, i).X(), 2.0 * i, 1e-9);
    EXPECT_DOUBLE_EQ(d.CurvatureSize(), -1.0);
}

TEST_F(CurvatureSeeds, CircleAndArcSizesFollowTheRadius) {
    {   // Full circle of radius 10, sag 0.1, size 20: h = 8, 62.83 / 8 = 7.85 gives 8.
        Model m(dns_test::ArcWire(10.0, 0.0, 2 * M_PI));
        ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 20.0, 0.1, -1.0), 0);
        gml_CoedgeGI* c = m.Coedges().front();
        dns_EdgeDensity d(c);
        EXPECT_NEAR(d.EdgeLength(), 20 * M_PI, 1e-6);
        ASSERT_NE(d.GetUserSeedPosns(), nullptr);
        EXPECT_DOUBLE_EQ(d.CurvatureSize(), 8.0);
        EXPECT_DOUBLE_EQ(d.Controls().m_approxElemSz, 8.0);
        EXPECT_EQ(d.NumElem(), 8);
    }
    {   // The intpro count taken before the curvature lowered the size (62.83 / 20 gives 3)
        // keeps seeds of its own count, never the user arrays of 8 elements.
        Model m(dns_test::ArcWire(10.0, 0.0, 2 * M_PI));
        ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 20.0, 0.1, -1.0), 0);
        dns_EdgeDensity d(m.Coedges().front());
        ASSERT_EQ(d.IntproNumElem(), 3);
        const double* p = d.GetIntproSeedPosns();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(d.NumElem(), 8);
        EXPECT_NE(p, d.UserPosnsRaw());
        EXPECT_NEAR(dns_test::At(p, 3).GetDistance(dns_test::At(p, 0)), 0.0, 1e-6);   // closed
        EXPECT_NEAR(dns_test::At(p, 1).GetDistance(dns_test::At(p, 0)), 20 * std::sin(M_PI / 3), 1e-6);
        d.InitIntproSeeds();
        EXPECT_EQ(d.GetIntproSeedPosns(), d.UserPosnsRaw());
    }
    {   // Arc of length 15 where K R = 10 (R = 12.5): 15/10 = 1.5 gives two elements of 7.5.
        Model m(dns_test::ArcWire(12.5, 0.0, 15.0 / 12.5));
        ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 20.0, 0.1, -1.0), 0);
        dns_EdgeDensity d(m.Coedges().front());
        EXPECT_NEAR(d.EdgeLength(), 15.0, 1e-6);
        ASSERT_NE(d.GetUserSeedPosns(), nullptr);
        EXPECT_NEAR(d.CurvatureSize(), 7.5, 1e-9);
        EXPECT_EQ(d.NumElem(), 2);
    }
}

TEST_F(CurvatureSeeds, SplinesOfVaryingCurvatureAreDecomposed) {
    Model m(dns_test::SplineWire(kHook, 5));
    ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 5.0, 0.05, -1.0), 0);
    gml_CoedgeGI* c = m.Coedges().front();
    ASSERT_EQ(c->Type(), 3);
    dns_EdgeDensity d(c);
    double R = 0;
    EXPECT_FALSE(d.NearConstantRadius(R));
    const double* p = d.GetUserSeedPosns();
    ASSERT_NE(p, nullptr);
    const int n = d.NumElem();
    ASSERT_GT(n, 2);
    // The elements follow the curvature: the tight hook gets shorter elements than the run.
    double shortest = 1e300, longest = 0;
    for (int i = 0; i < n; ++i) {
        const double l = dns_test::At(p, i).GetDistance(dns_test::At(p, i + 1));
        shortest = std::min(shortest, l);
        longest = std::max(longest, l);
    }
    EXPECT_LT(shortest, 0.6 * longest);
    EXPECT_DOUBLE_EQ(d.CurvatureSize(), -1.0);
    // The user parameters run from the low end to the high end.
    const double* t = d.GetUserSeedParams();
    for (int i = 0; i < n; ++i) EXPECT_LT(t[i], t[i + 1]);
}

TEST_F(CurvatureSeeds, GentleSplinesGetTheUniformCount) {
    const double gentle[] = {0, 0, 0, 5, 0.3, 0, 10, 0, 0};
    Model m(dns_test::SplineWire(gentle, 3));
    ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 2.0, 0.1, -1.0), 0);
    dns_EdgeDensity d(m.Coedges().front());
    cow_List<double> lengths;
    d.DecomposeCurve(lengths, 0.0, d.EdgeLength(), false, true);
    const int n = d.NumElem();
    ASSERT_EQ(lengths.Length(), n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(lengths[i], d.EdgeLength() / n, 1e-12);
}

TEST_F(CurvatureSeeds, DiagnosticDecompositionGivesOneElementPerStretch) {
    Model m(dns_test::SplineWire(kHook, 5));
    ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 5.0, 0.05, -1.0), 0);
    dns_EdgeDensity d(m.Coedges().front());
    const double L = d.EdgeLength();
    cow_List<double> points, radii, mins;
    d.ScanCurvature(points, radii, mins, true);
    ASSERT_GE(points.Length(), 2);
    EXPECT_DOUBLE_EQ(points[points.Length() - 1], L);

    const char* name = "ZELVAR_MESHSEEDS_CURVEDECOMPOSITION";
    const char* old = std::getenv(name);
    const std::string saved = old ? old : "";
    setenv(name, "", 1);
    cow_List<double> diag;
    d.DecomposeCurve(diag, 0.0, L, false, true);
    if (old)
        setenv(name, saved.c_str(), 1);
    else
        unsetenv(name);
    ASSERT_EQ(diag.Length(), points.Length());
    double at = 0;
    for (int i = 0; i < diag.Length(); ++i) {
        at += diag[i];
        EXPECT_NEAR(at, points[i], 1e-9);
    }
    EXPECT_NEAR(at, L, 1e-9);

    cow_List<double> fitted;
    d.DecomposeCurve(fitted, 0.0, L, false, true);
    EXPECT_NEAR(Sum(fitted), L, 1e-6);
    EXPECT_GT(fitted.Length(), diag.Length());
}

TEST_F(CurvatureSeeds, FitToLength) {
    {   // One length becomes the length.
        cow_List<double> l;
        l.Append(3.0);
        dns_EdgeDensity::FitToLength(l, 7.25, 0.1, false, 0.0);
        ASSERT_EQ(l.Length(), 1);
        EXPECT_DOUBLE_EQ(l[0], 7.25);
    }
    {   // A deficit close to the tail becomes an element of its own when above the minimum.
        cow_List<double> l;
        l.Append(4.0).Append(4.0);
        dns_EdgeDensity::FitToLength(l, 11.0, 1.0, false, 3.1);
        ASSERT_EQ(l.Length(), 3);
        EXPECT_DOUBLE_EQ(l[2], 3.0);
    }
    {   // Otherwise the deficit is spread over the chosen elements in proportion.
        cow_List<double> l;
        l.Append(2.0).Append(4.0).Append(4.0);
        dns_EdgeDensity::FitToLength(l, 12.0, 0.1, true, 0.0);
        EXPECT_DOUBLE_EQ(l[0], 2.4);
        EXPECT_DOUBLE_EQ(l[1], 4.8);
        EXPECT_NEAR(Sum(l), 12.0, 1e-12);
    }
    {   // Shrinking leaves out elements that would fall to the minimum.
        cow_List<double> l;
        l.Append(1.0).Append(5.0).Append(5.0);
        dns_EdgeDensity::FitToLength(l, 9.0, 0.9, true, 0.0);
        EXPECT_DOUBLE_EQ(l[0], 1.0);
        EXPECT_DOUBLE_EQ(l[1], 4.0);
        EXPECT_DOUBLE_EQ(l[2], 4.0);
    }
    {   // Two user lengths padded to 24 for a matched count (9.84 over an edge of 0.82): the
        // trailing elements within the tail cannot take the deficit without going negative,
        // which put the seeds of a short edge metres off it; all shrink in proportion instead.
        cow_List<double> l;
        for (int i = 0; i < 24; ++i) l.Append(0.41);
        dns_EdgeDensity::FitToLength(l, 0.82, 1e-5, false, 0.82);
        ASSERT_EQ(l.Length(), 24);
        for (int i = 0; i < 24; ++i) EXPECT_NEAR(l[i], 0.82 / 24, 1e-12) << i;
        EXPECT_NEAR(Sum(l), 0.82, 1e-12);
    }
    {   // A short first element and the padding longer than the whole edge (a virtual edge of
        // three pieces seeded 5 over 1.86): no trailing run fits within the tail, and the last
        // element alone would have taken -4.77. Every element stays positive and the sum holds.
        cow_List<double> l;
        l.Append(0.235542);
        for (int i = 0; i < 4; ++i) l.Append(1.60087);
        dns_EdgeDensity::FitToLength(l, 1.86386, 1e-5, false, 1.86386);
        ASSERT_EQ(l.Length(), 5);
        for (int i = 0; i < 5; ++i) EXPECT_GT(l[i], 0.0) << i;
        EXPECT_NEAR(Sum(l), 1.86386, 1e-12);
    }
}

TEST_F(CurvatureSeeds, StepFromTheEndOfAStretchAdvances) {
    // A march whose last step ended exactly at the end of a stretch of the curvature scan (a
    // virtual edge of an arc between two flats, scanned at 1.3472, 1.4272 and its end) must go on
    // in the next stretch: a step of zero there made the seeding refuse the edge.
    const double a[3] = {0, 0, 0}, b[3] = {1.52387435, 0, 0};
    Model m(dns_test::LineWire(a, b));
    dns_EdgeDensity d(m.Coedges().front());
    cow_List<double> points, radii;
    points.Append(1.34720059).Append(1.42720059).Append(1.52387435);
    radii.Append(0.05).Append(0.05).Append(0.05);
    int index = 1;
    const double step = d.StepAlongDecomposition(1.42720059, 0.07, 0.12, index, 0.1, 1.2, points, radii);
    EXPECT_GT(step, 0.0);
    EXPECT_LE(1.42720059 + step, 1.52387435 + 1e-12);
    EXPECT_EQ(index, 2);
}

TEST_F(CurvatureSeeds, StraightMarchEndsFittedToTheLength) {
    // A straight march of target 4 over 10: an element of 4.8 is placed (steps of 1.2) and the
    // march stops 1.6 before the end; the rest (3.6 + 1.6) is more than a quarter of the target
    // after one element, so one element of 4 is added and the fit gives the deficit to it.
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    Model m(dns_test::LineWire(a, b));
    ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 4.0, 0.1, -1.0), 0);
    dns_EdgeDensity d(m.Coedges().front());
    cow_List<double> l;
    d.DecomposeCurve(l, 0.0, 10.0, false, true);
    ASSERT_EQ(l.Length(), 2);
    EXPECT_NEAR(l[0], 4.8, 1e-9);
    EXPECT_NEAR(l[1], 5.2, 1e-9);
    // A stretch shorter than the target: one element of its length.
    cow_List<double> one;
    d.DecomposeCurve(one, 0.0, 2.0, false, true);
    ASSERT_EQ(one.Length(), 1);
    EXPECT_DOUBLE_EQ(one[0], 2.0);
}

TEST_F(CurvatureSeeds, MarchesThatCannotAdvanceAreRefused) {
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    Model m(dns_test::LineWire(a, b));
    ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 4.0, 0.1, -1.0), 0);
    dns_EdgeDensity d(m.Coedges().front());
    cow_List<double> l;
    // A stretch of length 0 makes the target 0: the march would never end.
    EXPECT_EQ(Reason([&] { d.DecomposeCurve(l, 0.0, 0.0, false, true); }),
              "dns_EdgeDensity*** - Curvature seeding cannot advance along the edge (element size not positive)");
    // A part seed of size 0 is refused before any march.
    Model m2(dns_test::LineWire(a, b));
    ASSERT_EQ(dns_test::SetPartSeed(m2.Body(), 0.0, 0.1, -1.0), 0);
    EXPECT_EQ(Reason([&] { dns_EdgeDensity d2(m2.Coedges().front()); }),
              "dns_EdgeDensity*** - Seed size must be a positive number");
}

}  // namespace

// The farthest the seeds' chords stray from the coedge, over their lengths (sampled at eighths).
double WorstChordSag(const gml_CoedgeGI& c, const double* params, int n) {
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        gsl_Point a, b;
        c.EvaluatePosition(a, params[i]);
        c.EvaluatePosition(b, params[i + 1]);
        const gsl_Vector d(a, b);
        for (int k = 1; k < 8; ++k) {
            gsl_Point m;
            c.EvaluatePosition(m, params[i] + (params[i + 1] - params[i]) * k / 8.0);
            const gsl_Vector w(a, m);
            const double along = std::clamp(w.Dot(d) / d.SquaredLength(), 0.0, 1.0);
            worst = std::max(worst, (w - along * d).Length() / d.Length());
        }
    }
    return worst;
}

// A virtual edge over the filleted block's side: up its front edge, round the fillet's quarter
// turn (radius 0.5) and along its top. Its curvature seeds close in round the bend; when the
// interval matching asks for fewer or more elements, the count changes where the edge runs
// straight and the seeds round the bend stay, so no chord cuts across the corner (stretched over
// the edge, they slid off it: a chord across most of the quarter turn).
TEST_F(CurvatureSeeds, AVirtualEdgeKeepsItsSeedsRoundTheBendAtAnotherCount) {
    auto model = vtp_fixtures::BlockFilletedTopEdge();
    ASSERT_TRUE(model);
    const std::vector<gml_CoedgeGI*> chain = vtp_fixtures::FilletedSideChain(*model);
    ASSERT_EQ(chain.size(), 3u);
    ASSERT_EQ(dns_test::SetPartSeed(model->GetCaxBody(), 3.0, 0.1, -1.0), 0);
    vtp_Coedge::ChildList children;
    for (gml_CoedgeGI* c : chain) children.append(c);
    vtp_Coedge v(children);
    ASSERT_TRUE(v.IsComposite());
    {
        dns_EdgeDensity d(&v);
        ASSERT_TRUE(d.HasCurvatureControl());
        ASSERT_NE(d.GetUserSeedPosns(), nullptr);
        const int n = d.NumElem();
        ASSERT_GT(n, 4);
        const double userSag = WorstChordSag(v, d.GetUserSeedParams(), n);
        EXPECT_LE(userSag, 0.1);
        for (const int target : {n - 3, n - 1, n + 1, n + 4}) {
            SCOPED_TRACE("intpro count " + std::to_string(target) + " of " + std::to_string(n));
            d.SetIntproNumElem(target);
            ASSERT_NE(d.GetIntproSeedPosns(), nullptr);
            const double* t = d.GetIntproSeedParams();
            const double* u = d.GetUserSeedParams();
            EXPECT_DOUBLE_EQ(t[0], u[0]);
            EXPECT_DOUBLE_EQ(t[target], u[n]);
            for (int i = 0; i < target; ++i) EXPECT_LT(t[i], t[i + 1]) << i;
            EXPECT_LE(WorstChordSag(v, t, target), userSag + 1e-9);
        }
    }
    v.ReleaseChildren(false);
}

}  // namespace CAE_TEST_FILE
