// Adaptive seed sizing (size samples and segment node placement) and adaptive edge seeds from a
// size field of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cow/cow_List.h"
#include "bgm/impl/bgm_AdaptiveSize.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_EdgeSizeSamples.h"
#include "dns/impl/dns_SegmentNodeDistributor.h"
#include "dns_models.h"

namespace CAE_TEST_FILE {

namespace {

using dns_test::Model;

const double kO[3] = {0, 0, 0};

// A size field of the test's own: samples at the given x positions along the x axis with the
// given sizes (or a throw).
class Field : public bgm_AdaptiveSize {
public:
    std::vector<double> xs, sizes;
    bool fail = false;
    int calls = 0;
    Field() : bgm_AdaptiveSize(1.0f) {}
    bool GetSizesOnEdge(unsigned, cow_List<float>& positions, cow_List<float>& out) override {
        ++calls;
        positions.Clear();
        out.Clear();
        if (fail) throw std::runtime_error("field failed");
        for (std::size_t i = 0; i < xs.size(); ++i) {
            positions.Append(static_cast<float>(xs[i])).Append(0.0f).Append(0.0f);
            out.Append(static_cast<float>(sizes[i]));
        }
        return !xs.empty();
    }
};

class Adaptive : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dns_test::Start(); }
    void TearDown() override { bgm_AdaptiveSize::SetDebug(0); }

    // A line along x of the length and its coedge.
    static gml_CoedgeGI* Line(Model& m) { return m.Coedges().front(); }
    static cow_List<float> ParamsAt(const gml_CoedgeGI* c, const std::vector<double>& xs) {
        cow_List<float> out;
        for (double x : xs) out.Append(static_cast<float>(c->EvaluateParameter(gsl_Point(x, 0, 0))));
        return out;
    }
    static cow_List<float> List(const std::vector<double>& v) {
        cow_List<float> out;
        for (double x : v) out.Append(static_cast<float>(x));
        return out;
    }
};

std::vector<double> Range(int n, double step) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(i * step);
    return out;
}

TEST_F(Adaptive, MassagingLimitsSizesByDistance) {
    const double b[3] = {6, 0, 0};
    Model m(dns_test::LineWire(kO, b));
    gml_CoedgeGI* c = Line(m);
    const std::vector<double> xs = Range(7, 1.0);
    struct Case {
        std::vector<double> in, out;
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}},        // neighbours as large: kept
        {{1, 1, 1, 4, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1}},        // interior: twice the distance
        {{4, 0.5, 1, 1, 1, 1, 1}, {1, 0.5, 1, 1, 1, 1, 1}},    // end sample: once the distance
        {{1, 1, 1, 1, 1, 0.2, 6}, {1, 1, 1, 1, 1, 0.2, 1}},
    };
    for (const Case& k : cases) {
        dns_EdgeSizeSamples s(c, ParamsAt(c, xs), List(k.in));
        for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(s.Sizes()[i], static_cast<float>(k.out[i])) << i;
    }
    // Fewer than three samples are never massaged.
    dns_EdgeSizeSamples two(c, ParamsAt(c, {0, 1}), List({10, 0.1}));
    EXPECT_FLOAT_EQ(two.Sizes()[0], 10.0f);
    EXPECT_FALSE(two.MassageSizes());
}

TEST_F(Adaptive, CuspsSplitTheSamplesIntoSegments) {
    const double b[3] = {10, 0, 0};
    Model m(dns_test::LineWire(kO, b));
    gml_CoedgeGI* c = Line(m);
    const cow_List<float> t = ParamsAt(c, Range(11, 1.0));
    dns_EdgeSizeSamples s(c, t, List(std::vector<double>(11, 1.0)));
    const float step = t[1] - t[0];
    EXPECT_FALSE(s.MarkCusp(t[0]));
    EXPECT_FALSE(s.MarkCusp(t[10]));
    EXPECT_FALSE(s.MarkCusp(t[0] + 0.3f * step));   // nearer the first sample
    EXPECT_TRUE(s.MarkCusp(t[3] + 0.2f * step));
    EXPECT_TRUE(s.MarkCusp(t[7] - 0.1f * step));
    EXPECT_TRUE(s.IsCusp(3));
    EXPECT_TRUE(s.IsCusp(7));

    cow_List<float> params, posns;
    const int nodes = s.DistributeOptimal(params, posns);
    ASSERT_EQ(s.SegmentCount(), 3);
    EXPECT_EQ(s.SegmentNumbers()[0], 3);
    EXPECT_EQ(s.SegmentNumbers()[1], 4);
    EXPECT_EQ(s.SegmentNumbers()[2], 3);
    EXPECT_EQ(nodes, 4 + 5 + 4);                 // each segment's nodes
    ASSERT_EQ(params.Length(), 11);              // the cusp nodes are shared
    EXPECT_EQ(posns.Length(), 33);
    EXPECT_FLOAT_EQ(params[3], t[3]);
    EXPECT_FLOAT_EQ(params[7], t[7]);

    // N = S + 3: all three extra elements go to the first segment with the largest number.
    cow_List<float> more, morePosns;
    ASSERT_TRUE(s.DistributeNumber(13, more, morePosns));
    ASSERT_EQ(more.Length(), 14);
    EXPECT_FLOAT_EQ(more[3], t[3]);
    EXPECT_FLOAT_EQ(more[10], t[7]);   // 3 + 7 elements up to the second cusp
    // N below the segment count: the cusps are ignored (with a warning at the first level).
    dns_SetAdaptiveDebugLevels(1);
    dns_test::DebugCapture capture;
    cow_List<float> few, fewPosns;
    ASSERT_TRUE(s.DistributeNumber(2, few, fewPosns));
    ASSERT_EQ(few.Length(), 3);
    EXPECT_NE(capture.Text().find("Warning: Num elems on edge < num segments (NumElem=2; NumSeg=3; OptNumElem=10)"),
              std::string::npos)
        << capture.Text();
    cow_List<float> none, nonePosns;
    EXPECT_FALSE(s.DistributeNumber(0, none, nonePosns));
    dns_EdgeSizeSamples fresh(c, t, List(std::vector<double>(11, 1.0)));
    EXPECT_FALSE(fresh.DistributeNumber(4, none, nonePosns));   // before DistributeOptimal
}

TEST_F(Adaptive, SegmentPlacement) {
    const double b[3] = {10, 0, 0};
    Model m(dns_test::LineWire(kO, b));
    gml_CoedgeGI* c = Line(m);
    const cow_List<float> t = ParamsAt(c, Range(11, 1.0));
    std::vector<float> pts;
    for (int i = 0; i < 11; ++i) pts.insert(pts.end(), {static_cast<float>(i), 0.0f, 0.0f});
    {   // Targets equal to the length: one element, nothing removed.
        std::vector<float> sizes(11, 10.0f);
        dns_SegmentNodeDistributor d;
        d.Init(c, pts.data(), &t[0], sizes.data(), 11);
        ASSERT_TRUE(d.DistributeToTargetSizes());
        EXPECT_EQ(d.NodeCount(), 2);
        d.Smooth();   // one element: nothing moves
        EXPECT_EQ(d.NodeCount(), 2);
        EXPECT_FLOAT_EQ(d.NodeParams()[1], t[10]);
    }
    {   // Sizes falling from 2 to 0.5 along the edge: elements shrink towards the far end.
        std::vector<float> sizes;
        for (int i = 0; i < 11; ++i) sizes.push_back(2.0f - 0.15f * static_cast<float>(i));
        dns_SegmentNodeDistributor d;
        d.Init(c, pts.data(), &t[0], sizes.data(), 11);
        ASSERT_TRUE(d.DistributeToTargetSizes());
        const int n = d.NodeCount();
        ASSERT_GT(n, 6);
        const auto& p = d.NodePositions();
        EXPECT_GT(p[3] - p[0], p[3 * (n - 1)] - p[3 * (n - 2)]);
        EXPECT_FLOAT_EQ(p[3 * (n - 1)], 10.0f);
    }
    {   // Targets of 0 can never be met: node insertion gives up after 1000 nodes.
        std::vector<float> sizes(11, 0.0f);
        dns_SetAdaptiveDebugLevels(2);
        dns_test::DebugCapture capture;
        dns_SegmentNodeDistributor d;
        d.Init(c, pts.data(), &t[0], sizes.data(), 11);
        EXPECT_FALSE(d.DistributeToTargetSizes());
        EXPECT_NE(capture.Text().find("Aborting node insertion after 1000 nodes"), std::string::npos);
    }
    dns_SegmentNodeDistributor d;
    d.Init(c, pts.data(), &t[0], pts.data(), 11);
    EXPECT_FALSE(d.DistributeNumber(0));
}

TEST_F(Adaptive, FailedSegmentLeavesTheListsAsTheyWere) {
    const double b[3] = {10, 0, 0};
    Model m(dns_test::LineWire(kO, b));
    gml_CoedgeGI* c = Line(m);
    const cow_List<float> t = ParamsAt(c, Range(11, 1.0));
    std::vector<double> sizes = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    dns_EdgeSizeSamples s(c, t, List(sizes));
    ASSERT_TRUE(s.MarkCusp(t[5]));
    cow_List<float> params, posns;
    params.Append(-1.0f);
    EXPECT_EQ(s.DistributeOptimal(params, posns), 0);
    ASSERT_EQ(params.Length(), 1);
    EXPECT_EQ(posns.Length(), 0);

    // Through a density (cusps are only cut on splines, so the edge is one segment here): the
    // distribution fails, no seeds are taken and the controls stay.
    Field field;
    field.xs = Range(11, 1.0);
    field.sizes = sizes;
    dns_EdgeDensity d(c, 4);
    EXPECT_FALSE(d.SetAdaptiveSeeds(field));
    EXPECT_EQ(d.SizeSamples(), nullptr);
    EXPECT_EQ(d.IntproParamsRaw(), nullptr);
    EXPECT_EQ(d.NumElem(), 4);
    EXPECT_EQ(d.IntproNumElem(), 4);
}

TEST_F(Adaptive, EdgeSeedsFromASizeField) {
    const double b[3] = {10, 0, 0};
    Model m(dns_test::LineWire(kO, b));
    gml_CoedgeGI* c = Line(m);
    {   // One sample: no seeds.
        Field f;
        f.xs = {5};
        f.sizes = {1};
        dns_EdgeDensity d(c, 4);
        EXPECT_FALSE(d.SetAdaptiveSeeds(f));
        EXPECT_EQ(d.SizeSamples(), nullptr);
        EXPECT_EQ(d.IntproNumElem(), 4);
    }
    {   // By number: 9 seeds give 8 elements of the number type.
        Field f;
        f.xs = Range(11, 1.0);
        f.sizes = std::vector<double>(11, 1.25);
        dns_EdgeDensity d(c, 4);
        d.SetInConflict(true);
        ASSERT_TRUE(d.SetAdaptiveSeeds(f));
        EXPECT_EQ(d.Type(), SEED_BY_NUMBER);
        EXPECT_EQ(d.NumElem(), 8);
        EXPECT_EQ(d.IntproNumElem(), 8);
        EXPECT_FALSE(d.InConflict());
        EXPECT_TRUE(d.CacheSaved());
        EXPECT_EQ(d.CachedControls().m_numElems, 4);
        const double* p = d.GetIntproSeedPosns();
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(dns_test::At(p, 8).X(), 10.0, 1e-5);
        // Another count later: the seeds come again from the same samples, from the low end.
        d.SetIntproNumElem(5);
        const double* q = d.GetIntproSeedPosns();
        ASSERT_NE(q, nullptr);
        const double* tq = d.GetIntproSeedParams();
        EXPECT_NEAR(dns_test::At(q, 0).X(), 0.0, 1e-5);
        EXPECT_NEAR(dns_test::At(q, 5).X(), 10.0, 1e-5);
        for (int i = 0; i < 5; ++i) EXPECT_LT(tq[i], tq[i + 1]);
        // Reset drops the samples and returns to the model's controls.
        d.ResetUserDataFromCache();
        EXPECT_EQ(d.SizeSamples(), nullptr);
    }
    {   // A part seed keeps its type and gets the size L / elements.
        const double e[3] = {16, 0, 0};
        Model m16(dns_test::LineWire(kO, e));
        ASSERT_EQ(dns_test::SetPartSeed(m16.Body(), 4.0, -1.0, -1.0), 0);
        Field f;
        f.xs = Range(17, 1.0);
        f.sizes = std::vector<double>(17, 2.0);
        dns_EdgeDensity d(Line(m16));
        ASSERT_EQ(d.Type(), SEED_PART);
        ASSERT_TRUE(d.SetAdaptiveSeeds(f));
        EXPECT_EQ(d.Type(), SEED_PART);
        EXPECT_DOUBLE_EQ(d.Controls().m_approxElemSz, 2.0);
        EXPECT_EQ(d.IntproNumElem(), 8);
    }
    {   // Sizes sampled from the high end are reversed first.
        Field f;
        f.xs = {10, 7, 4, 0};
        f.sizes = {2.5, 2, 1.5, 1};
        dns_EdgeDensity d(c, 4);
        ASSERT_TRUE(d.BuildAdaptiveSizing(f));
        const dns_EdgeSizeSamples* s = d.SizeSamples();
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->Sizes()[0], 1.0f);
        EXPECT_FLOAT_EQ(s->Sizes()[1], 1.5f);
        EXPECT_FLOAT_EQ(s->Sizes()[3], 2.5f);
        EXPECT_LT(s->Params()[1], s->Params()[2]);
        EXPECT_NEAR(s->Points()[3], 4.0f, 1e-5);
    }
    {   // A curvature size caps the sizes at 1.001 L / n.
        Field f;
        f.xs = Range(11, 1.0);
        f.sizes = std::vector<double>(11, 5.0);
        dns_EdgeDensity d(c, 4);
        d.SetCurvatureSize(2.5);
        ASSERT_TRUE(d.BuildAdaptiveSizing(f));
        for (int i = 0; i < 11; ++i) EXPECT_LE(d.SizeSamples()->Sizes()[i], 2.5025f + 1e-6f);
        EXPECT_NEAR(d.SizeSamples()->Sizes()[5], 2.5025f, 1e-5);
    }
}

TEST_F(Adaptive, FailuresReleaseTheSamplesAndKeepTheControls) {
    const double b[3] = {10, 0, 0};
    Model m(dns_test::LineWire(kO, b));
    gml_CoedgeGI* c = Line(m);
    Field good;
    good.xs = Range(11, 1.0);
    good.sizes = std::vector<double>(11, 2.0);
    dns_EdgeDensity d(c, 4);
    ASSERT_TRUE(d.SetAdaptiveSeeds(good));
    const int n = d.NumElem();
    Field bad;
    bad.fail = true;
    dns_test::DebugCapture capture;
    EXPECT_FALSE(d.SetAdaptiveSeeds(bad));
    EXPECT_EQ(bad.calls, 1);
    EXPECT_EQ(d.SizeSamples(), nullptr);
    EXPECT_EQ(d.IntproParamsRaw(), nullptr);
    EXPECT_EQ(d.IntproPosnsRaw(), nullptr);
    EXPECT_EQ(d.NumElem(), n);
    // The base field has no sizes; with debug level 0 nothing is printed.
    bgm_AdaptiveSize base(1.0f);
    EXPECT_FALSE(d.SetAdaptiveSeeds(base));
    EXPECT_EQ(capture.Text(), "");
    bgm_AdaptiveSize::SetDebug(1);
    EXPECT_FALSE(d.SetAdaptiveSeeds(base));
    EXPECT_EQ(capture.Text(), "Failed to retrieve sizes from edge\n");
}

}  // namespace

}  // namespace CAE_TEST_FILE
