// The automatic choice of entities to soften: options, the redundant-entity, sliver, corner,
// small-face and short-edge passes, the closing of dangling edges and the clean-up of soft
// vertices, progress and interrupts, and the hand-off of a choice to the component builder.
// Whole runs where a body shows the rule; single passes and rules through a probe where the
// other passes would hide it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Util.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_InterruptedException.h"
#include "fixtures/vtp_auto_bodies.h"
#include "ips/ips_sink.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_AutoVirtualTopoBuilder.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp_build_helpers.h"
#include "vtp_face_bodies.h"
#include "vtp_soft_bodies.h"
#include "vtp_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using Comps = omu_ObjVarray<gml_GeometricComponent>;
using Model = std::unique_ptr<gml_GeometricModel>;
using vtp_fixtures::FaceContaining;
using vtp_fixtures::VertexAt;
using vtp_test_support::Between;
using P = gsl_Point;

constexpr double kPi = 3.14159265358979323846;

struct Options {
    bool shortEdges = false, smallFaces = false, slivers = false, corners = false, redundant = false, protect = false;
    double shortEdgeLength = 1, smallFaceArea = 1, sliverRatio = 10, cornerAngle = 30, featureAngle = 30,
           blendMinAngle = 30, blendMaxRadius = 1;
};

// The builder with its passes and rules in reach, counting the blend-data queries per face.
class Probe : public vtp_AutoVirtualTopoBuilder {
public:
    Probe(const gml_GeometricModel* m, const Options& o)
        : vtp_AutoVirtualTopoBuilder(m, 1, o.shortEdges, o.smallFaces, o.slivers, o.corners, o.redundant, o.protect,
                                     o.shortEdgeLength, o.smallFaceArea, o.sliverRatio, o.cornerAngle,
                                     o.featureAngle, o.blendMinAngle, o.blendMaxRadius) {}
    Probe(const gml_GeometricModel* m, const Comps& scope, const Options& o)
        : vtp_AutoVirtualTopoBuilder(m, scope, 1, o.shortEdges, o.smallFaces, o.slivers, o.corners, o.redundant,
                                     o.protect, o.shortEdgeLength, o.smallFaceArea, o.sliverRatio, o.cornerAngle,
                                     o.featureAngle, o.blendMinAngle, o.blendMaxRadius) {}

    using vtp_AutoVirtualTopoBuilder::ChainTrial;
    using vtp_AutoVirtualTopoBuilder::ChooseChain;
    using vtp_AutoVirtualTopoBuilder::CloseDanglingEdges;
    using vtp_AutoVirtualTopoBuilder::CollectShortEdges;
    using vtp_AutoVirtualTopoBuilder::FaceMergeEdgesSet;
    using vtp_AutoVirtualTopoBuilder::FinalVertexCleanup;
    using vtp_AutoVirtualTopoBuilder::HandleSliver;
    using vtp_AutoVirtualTopoBuilder::MergeAcrossBestEdge;
    using vtp_AutoVirtualTopoBuilder::PassesBlendCheck;
    using vtp_AutoVirtualTopoBuilder::AbsorbShortEdge;
    using vtp_AutoVirtualTopoBuilder::ShortEdgePass;
    using vtp_AutoVirtualTopoBuilder::SliverFacePass;
    using vtp_AutoVirtualTopoBuilder::SliverRecord;
    using vtp_AutoVirtualTopoBuilder::SmallCornerAnglePass;
    using vtp_AutoVirtualTopoBuilder::SmallFacePass;
    using vtp_AutoVirtualTopoBuilder::SoftVertexSetRef;
    using vtp_AutoVirtualTopoBuilder::SoftenEdge;
    using vtp_AutoVirtualTopoBuilder::StartCluster;
    using vtp_AutoVirtualTopoBuilder::TryChain;
    using vtp_AutoVirtualTopoBuilder::UnsoftenEdge;

    bool BlendData(const gml_FaceGI* face, const gsl_Point& point, double& radius, double& angle) override {
        ++blendQueries[face];
        ++allBlendQueries;
        return vtp_AutoVirtualTopoBuilder::BlendData(face, point, radius, angle);
    }

    std::map<const gml_FaceGI*, int> blendQueries;
    int allBlendQueries = 0;
};

// The work-in-progress sink of the seed solver's tests: milestones and interrupt polls.
using Sink = ips_test::Sink;

bool SameEdge(const gml_GeometricComponent* a, const gml_CoedgeGI* b) {
    const auto* c = dynamic_cast<const gml_CoedgeGI*>(a);
    return c && b && c->SameEdge(b);
}

bool SoftEdge(const vtp_AutoVirtualTopoBuilder& b, const gml_CoedgeGI* c) { return b.SoftCoedgeSet().Test(c->GetGCIndex()); }
bool SoftVertex(const vtp_AutoVirtualTopoBuilder& b, const gml_VertexGI* v) { return b.SoftVertexSet().Test(v->GetGCIndex()); }

Model Sheet(const std::vector<P>& outline, const std::vector<std::pair<P, P>>& segments, bool facets = false) {
    vtp_fixtures::Start();
    return vtp_fixtures::ModelOf(vtp_auto_bodies::ImprintedSheet(outline, {}, segments), facets);
}

// --- options and the frame ----------------------------------------------------------------------

TEST(VtpAutoBuilder, OptionsAreHeldInRadiansWithTheBlendLimits) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockTopSplit(true);
    ASSERT_TRUE(model);
    Options o;
    o.cornerAngle = 30, o.featureAngle = 45, o.blendMinAngle = 60, o.blendMaxRadius = 2;
    const Probe b(model.get(), o);
    EXPECT_TRUE(b.WholeModel());
    EXPECT_DOUBLE_EQ(b.SmallCornerAngleRadians(), kPi / 6);
    EXPECT_DOUBLE_EQ(b.FeatureAngleRadians(), kPi / 4);
    EXPECT_DOUBLE_EQ(b.BlendMinAngleRadians(), kPi / 3);
    EXPECT_DOUBLE_EQ(b.BlendRadiusLimit(), 2 - gsl_Util::GetTolerance(0));
    EXPECT_DOUBLE_EQ(b.BlendAngleLimit(), gsl_Util::GetTolerance(2) + kPi / 3);
}

TEST(VtpAutoBuilder, WithEveryOptionOffNothingIsChosenAndNoPassReports) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockTopSplit(true);
    ASSERT_TRUE(model);
    Sink sink;
    Probe b(model.get(), Options{});
    b.IdentifyEntitiesToSoften();
    Comps soft;
    b.GetSoftGCs(soft);
    EXPECT_EQ(soft.length(), 0);
    EXPECT_TRUE(sink.milestones.empty());
    EXPECT_EQ(sink.polls, 0);
}

TEST(VtpAutoBuilder, AnEmptyScopeStillClosesDanglingEdgesOfTheWholeModel) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    Options o;
    o.redundant = o.slivers = o.corners = o.smallFaces = true;
    Probe b(model.get(), Comps(), o);
    EXPECT_FALSE(b.WholeModel());
    // The front top edge's two pieces at (3, 0, 10) soft: the split line dangles there.
    b.SoftenEdge(Between(*model, P(0, 0, 10), P(3, 0, 10)));
    b.SoftenEdge(Between(*model, P(3, 0, 10), P(10, 0, 10)));
    b.IdentifyEntitiesToSoften();
    const gml_CoedgeGI* split = vtp_build::SplitCoedge(*model);
    EXPECT_TRUE(SoftEdge(b, split)) << "joined across the dangling vertex";
    EXPECT_EQ(b.SoftEdgeSet().Count(), 3) << "the face passes found nothing in the empty scope";

    // A second run starts from these sets and keeps them.
    b.IdentifyEntitiesToSoften();
    EXPECT_TRUE(SoftEdge(b, split));
    EXPECT_EQ(b.SoftEdgeSet().Count(), 3);
}

// --- redundant entities ----------------------------------------------------------------------------

TEST(VtpAutoBuilder, RedundantSplitsOfOnePlane) {
    vtp_fixtures::Start();
    Options o;
    o.redundant = true;
    {
        Model model = vtp_fixtures::BlockTopSplit(true);
        ASSERT_TRUE(model);
        Probe b(model.get(), o);
        b.IdentifyEntitiesToSoften();
        Comps soft;
        b.GetSoftGCs(soft);
        ASSERT_EQ(soft.length(), 1) << "the diagonal alone, no vertex";
        EXPECT_TRUE(SameEdge(soft.at(0), Between(*model, P(0, 0, 10), P(10, 10, 10))));
    }
    {
        Model model = vtp_fixtures::BlockTopSplit(false);
        ASSERT_TRUE(model);
        Probe b(model.get(), o);
        b.IdentifyEntitiesToSoften();
        Comps soft;
        b.GetSoftGCs(soft);
        EXPECT_EQ(soft.length(), 0) << "two four-sided faces keep their line";
    }
}

// --- small faces -------------------------------------------------------------------------------------

TEST(VtpAutoBuilder, SmallSquareGivesItsCornersThenItsEdges) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockTopSquare(true);
    ASSERT_TRUE(model);
    Options o;
    o.smallFaces = true;
    Probe b(model.get(), o);
    b.IdentifyEntitiesToSoften();
    Comps soft;
    b.GetSoftGCs(soft);
    ASSERT_EQ(soft.length(), 8);
    const double lo = 4.75, hi = 5.25;
    const P corners[4] = {P(lo, lo, 10), P(hi, lo, 10), P(hi, hi, 10), P(lo, hi, 10)};
    int last = 0;
    for (int i = 0; i < 4; ++i) {
        const auto* v = dynamic_cast<const gml_VertexGI*>(soft.at(i));
        ASSERT_TRUE(v) << i;
        EXPECT_GT(v->GetGCIndex(), last) << "increasing index";
        last = v->GetGCIndex();
        bool corner = false;
        for (const P& p : corners) corner = corner || v == VertexAt(*model, p);
        EXPECT_TRUE(corner) << i;
    }
    last = 0;
    for (int i = 4; i < 8; ++i) {
        const auto* c = dynamic_cast<const gml_CoedgeGI*>(soft.at(i));
        ASSERT_TRUE(c) << i;
        EXPECT_GT(c->GetGCIndex(), last);
        last = c->GetGCIndex();
        bool side = false;
        for (int k = 0; k < 4; ++k) side = side || c->SameEdge(Between(*model, corners[k], corners[(k + 1) % 4]));
        EXPECT_TRUE(side) << i;
        for (int k = 4; k < i; ++k) EXPECT_FALSE(c->SameEdge(static_cast<gml_CoedgeGI*>(soft.at(k)))) << "once per edge";
    }
}

TEST(VtpAutoBuilder, SmallFacesThatStayAsTheyAre) {
    vtp_fixtures::Start();
    Options o;
    o.smallFaces = true;
    {
        // Every face of a 0.5 block is small, but every edge is sharp.
        Model model = vtp_fixtures::ModelOf(vtp_auto_bodies::Block(0, 0.5), true);
        ASSERT_TRUE(model);
        Probe b(model.get(), o);
        b.SmallFacePass();
        EXPECT_EQ(b.SoftCoedgeSet().Count(), 0);
        EXPECT_EQ(b.FaceMergeEdges().Count(), 0);
    }
    {
        // One side of the square soft already: its virtual face is large.
        Model model = vtp_fixtures::BlockTopSquare(true);
        ASSERT_TRUE(model);
        Probe b(model.get(), o);
        b.SoftenEdge(Between(*model, P(4.75, 4.75, 10), P(5.25, 4.75, 10)));
        b.SmallFacePass();
        EXPECT_EQ(b.SoftEdgeSet().Count(), 1);
        EXPECT_EQ(b.FaceMergeEdges().Count(), 0);
    }
}

// A trapezoid between a wide left face (x < 8) and a right face (x > 8.5): its left side is 1
// long, its right side h.
Model Trapezoid(double h) {
    const double y0 = 0.5 - h / 2, y1 = 0.5 + h / 2;
    return Sheet({P(-10, 0, 0), P(8, 0, 0), P(8.5, y0, 0), P(20, y0, 0), P(20, y1, 0), P(8.5, y1, 0), P(8, 1, 0),
                  P(-10, 1, 0)},
                 {{P(8, -1, 0), P(8, 2, 0)}, {P(8.5, -1, 0), P(8.5, 2, 0)}}, true);
}

TEST(VtpAutoBuilder, SmallFaceMergesAcrossTheLongerOrElseTheSmallerSide) {
    Options o;
    o.smallFaces = true;
    // h 0.5: the left side is more than 1.5 times longer and wins though its face is larger;
    // h 0.8: the sides are alike and the smaller right face wins.
    for (const double h : {0.5, 0.8}) {
        Model model = Trapezoid(h);
        ASSERT_TRUE(model) << h;
        Probe b(model.get(), o);
        b.SmallFacePass();
        ASSERT_EQ(b.SoftEdgeSet().Count(), 1) << h;
        const gml_CoedgeGI* left = Between(*model, P(8, 0, 0), P(8, 1, 0));
        const gml_CoedgeGI* right = Between(*model, P(8.5, 0.5 - h / 2, 0), P(8.5, 0.5 + h / 2, 0));
        ASSERT_TRUE(left && right);
        EXPECT_EQ(SoftEdge(b, left), h == 0.5) << h;
        EXPECT_EQ(SoftEdge(b, right), h == 0.8) << h;
    }
}

TEST(VtpAutoBuilder, NoMergeMakesACornerBeyondTheLimit) {
    Options o;
    o.smallFaces = true;
    // The square [0, 0.5]^2 in the corner of a sheet: the L-shaped rest wraps 270 degrees round
    // (0.5, 0.5), so either merge would leave a corner of 360 degrees there.
    Model model = Sheet({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)},
                        {{P(0.5, -1, 0), P(0.5, 0.5, 0)}, {P(-1, 0.5, 0), P(0.5, 0.5, 0)}}, true);
    ASSERT_TRUE(model);
    const gml_FaceGI* square = FaceContaining(*model, P(0.25, 0.25, 0));
    ASSERT_TRUE(square);
    Probe b(model.get(), o);
    b.StartCluster(square);
    EXPECT_FALSE(b.MergeAcrossBestEdge(square));
    EXPECT_EQ(b.SoftCoedgeSet().Count(), 0);

    Model trapezoid = Trapezoid(0.5);
    ASSERT_TRUE(trapezoid);
    const gml_FaceGI* face = FaceContaining(*trapezoid, P(8.25, 0.5, 0));
    ASSERT_TRUE(face);
    Probe t(trapezoid.get(), o);
    t.StartCluster(face);
    EXPECT_TRUE(t.MergeAcrossBestEdge(face)) << "corners of 153 and 207 degrees";
}

// --- sliver faces ------------------------------------------------------------------------------------

const gml_CoedgeGI* FilletEdge(const gml_GeometricModel& m, bool top) {
    return top ? Between(m, P(0, 0.5, 10), P(10, 0.5, 10)) : Between(m, P(0, 0, 9.5), P(10, 0, 9.5));
}

TEST(VtpAutoBuilder, SliverFilletKeepsItsTangentEdgesWhileSmallBlendsAreProtected) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockFilletedTopEdge();
    ASSERT_TRUE(model);
    const gml_CoedgeGI* top = FilletEdge(*model, true);
    const gml_CoedgeGI* front = FilletEdge(*model, false);
    ASSERT_TRUE(top && front);
    Options o;
    o.slivers = true;
    o.protect = true;
    {
        Probe b(model.get(), o);
        b.SliverFacePass();
        EXPECT_FALSE(SoftEdge(b, top));
        EXPECT_FALSE(SoftEdge(b, front));
        EXPECT_TRUE(b.BlendRejectedEdges().Test(top->GetGCIndex())) << "refused by the blend check alone";
        EXPECT_TRUE(b.BlendRejectedEdges().Test(front->GetGCIndex()));
        EXPECT_EQ(b.SmallBlendFaces().Count(), 1);
    }
    o.protect = false;
    {
        Probe b(model.get(), o);
        b.IdentifyEntitiesToSoften();
        Comps edges;
        b.GetSoftEdges(edges);
        ASSERT_EQ(edges.length(), 1) << "one long side of the sliver";
        EXPECT_TRUE(SameEdge(edges.at(0), top) || SameEdge(edges.at(0), front));
    }
}

TEST(VtpAutoBuilder, BlendDataAreTakenOncePerFace) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockFilletedTopEdge();
    ASSERT_TRUE(model);
    Options o;
    o.protect = true;
    Probe b(model.get(), o);
    EXPECT_FALSE(b.PassesBlendCheck(FilletEdge(*model, true), false));
    EXPECT_FALSE(b.PassesBlendCheck(FilletEdge(*model, false), false));
    const gml_FaceGI* fillet = FaceContaining(*model, P(5, 0.5 - 0.5 * std::sqrt(0.5), 9.5 + 0.5 * std::sqrt(0.5)));
    ASSERT_TRUE(fillet);
    EXPECT_EQ(b.blendQueries[fillet], 1);
    EXPECT_EQ(b.allBlendQueries, 3) << "the fillet, the top face and the front face, once each";
}

TEST(VtpAutoBuilder, ATinyShortSideLiftsTheBlendCheckForItsFaceOnly) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockFilletedTopEdge();
    ASSERT_TRUE(model);
    Options o;
    o.slivers = o.protect = o.shortEdges = true;
    // The fillet's short sides are quarter arcs of 0.785: below 5 % of 20, not of 10.
    for (const double length : {20.0, 10.0}) {
        o.shortEdgeLength = length;
        Probe b(model.get(), o);
        b.SliverFacePass();
        const int soft = SoftEdge(b, FilletEdge(*model, true)) + SoftEdge(b, FilletEdge(*model, false));
        EXPECT_EQ(soft, length == 20.0 ? 1 : 0) << length;
        EXPECT_TRUE(b.ProtectSmallBlends()) << "set again once the face is done";
        EXPECT_EQ(b.allBlendQueries > 0, length == 10.0) << length;
    }
}

gml_CoedgeList Chain(const std::vector<const gml_CoedgeGI*>& coedges) {
    gml_CoedgeList chain;
    for (const gml_CoedgeGI* c : coedges) chain.Append(*c);
    return chain;
}

TEST(VtpAutoBuilder, TwoSidedAndClosedThreeSidedSliversNeedTheLongPair) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    const gml_CoedgeGI* split = vtp_build::SplitCoedge(*model);
    const gml_CoedgeGI* other = Between(*model, P(3, 0, 10), P(10, 0, 10));
    Options o;
    o.slivers = true;
    for (const bool closed : {false, true})
        for (const bool longPair : {false, true}) {
            Probe b(model.get(), o);
            Probe::SliverRecord r;
            r.face = split->GetFacePtr();
            r.kind = closed ? 3 : 2;
            r.closed = closed;
            r.longPair = longPair;
            r.sides[0] = std::make_unique<gml_CoedgeList>(Chain({split}));
            r.sides[1] = std::make_unique<gml_CoedgeList>(Chain({closed ? split : other}));
            if (closed) r.sides[2] = std::make_unique<gml_CoedgeList>(Chain({other}));
            b.HandleSliver(r);
            EXPECT_EQ(b.SoftEdgeSet().Count(), longPair ? 1 : 0) << closed << longPair;
            EXPECT_EQ(b.ApprovedEdges().Count() + b.RejectedEdges().Count() > 0, longPair) << "not even tried";
        }
}

TEST(VtpAutoBuilder, EqualChainsTheSliverPassTakesTheShorterTheCornerPassDoesNotCompareSizes) {
    Model model = vtp_fixtures::ModelOf(vtp_face_bodies::GridPlate(3, 1));
    ASSERT_TRUE(model);
    const gml_CoedgeGI* a1 = vtp_fixtures::CoedgeFromTo(*model, P(1, 0, 0), P(1, 1, 0));
    const gml_CoedgeGI* b1 = vtp_fixtures::CoedgeFromTo(*model, P(2, 0, 0), P(2, 1, 0));
    const gml_CoedgeGI* b2 = vtp_fixtures::CoedgeFromTo(*model, P(2, 1, 0), P(2, 2, 0));
    ASSERT_TRUE(a1 && b1 && b2);
    const gml_CoedgeList a = Chain({a1}), b = Chain({b1, b2});
    Probe probe(model.get(), Options{});
    const Probe::ChainTrial ta = probe.TryChain(a, false, false);
    const Probe::ChainTrial tb = probe.TryChain(b, false, false);
    ASSERT_EQ(ta.count, 1);
    ASSERT_EQ(tb.count, 2) << "both full";
    EXPECT_EQ(probe.ChooseChain(a, ta, b, tb, FaceContaining(*model, P(2.5, 2.5, 0))), 1) << "fewer coedges";
    EXPECT_EQ(probe.ChooseChain(a, ta, b, tb, nullptr), 2) << "no size rule: equal angles give B";
    EXPECT_EQ(probe.SoftEdgeSet().Count(), 0) << "trying softens nothing";
}

// --- small corner angles ---------------------------------------------------------------------------

// A quadrilateral with a 20-degree corner at P0 and turnings of 67, 80 and 52 degrees at the
// others, imprinted on a sheet; with onBoundary its side P1 P2 lies on the sheet's boundary.
const P kQuad[4] = {P(0, 0, 0), P(5, 0, 0), P(5.5, 1.2, 0), P(5 * std::cos(20 * kPi / 180), 5 * std::sin(20 * kPi / 180), 0)};

Model CornerSheet(bool onBoundary) {
    std::vector<std::pair<P, P>> sides;
    for (int i = 0; i < 4; ++i)
        if (!onBoundary || i != 1) sides.push_back({kQuad[i], kQuad[(i + 1) % 4]});
    if (!onBoundary) return Sheet({P(-5, -5, 0), P(15, -5, 0), P(15, 10, 0), P(-5, 10, 0)}, sides);
    const double k = 0.5 / 1.2;
    return Sheet({P(-5, -5, 0), P(5 - 5 * k, -5, 0), kQuad[1], kQuad[2], P(5 + 10 * k, 10, 0), P(-5, 10, 0)}, sides);
}

TEST(VtpAutoBuilder, SharpCornerChainWrapsRoundTheFaceAndStopsAtARejectedEdge) {
    Options o;
    o.corners = true;
    o.featureAngle = 100;
    for (const bool onBoundary : {false, true}) {
        Model model = CornerSheet(onBoundary);
        ASSERT_TRUE(model) << onBoundary;
        const gml_FaceGI* quad = FaceContaining(*model, P(4, 0.7, 0));
        ASSERT_TRUE(quad);
        Comps scope;
        scope.append(const_cast<gml_FaceGI*>(quad));
        Probe b(model.get(), scope, o);
        b.SmallCornerAnglePass();
        // Walk the quadrilateral's loop from the coedge leaving the sharp corner.
        const gml_CoedgeGI* c = quad->LoopFirstCoedge(1);
        for (int i = 0; i < 4 && c->StartVertex() != VertexAt(*model, kQuad[0]); ++i) c = c->Next();
        ASSERT_EQ(c->StartVertex(), VertexAt(*model, kQuad[0]));
        bool blocked = false;
        int soft = 0;
        for (int i = 0; i < 4; ++i, c = c->Next()) {
            const bool free = c->NextOnEdge() == nullptr || c->NextOnEdge() == c;
            blocked = blocked || free;
            EXPECT_EQ(SoftEdge(b, c), !blocked) << onBoundary << " coedge " << i;
            soft += SoftEdge(b, c);
        }
        EXPECT_EQ(blocked, onBoundary);
        if (onBoundary) {
            EXPECT_GE(soft, 1);
        } else {
            EXPECT_EQ(soft, 4) << "the whole wrapped chain";
        }
    }
}

// --- short edges -------------------------------------------------------------------------------------

TEST(VtpAutoBuilder, ShortEdgeAbsorbsTheEndWithTheSmallerTurnElseTheShorterNeighbour) {
    Options o;
    o.shortEdges = true;
    o.shortEdgeLength = 1.5;
    // The vertex test admits a vertex without soft edges only with redundant entities on.
    o.redundant = true;
    struct Case {
        double rise;   // of the bottom's last edge: the turn at (6, 0)
        P expected;
    };
    // The bottom runs (0, 0), (5, 0), (6, 0), (9, rise): the short edge from 5 to 6 has a 5-long
    // neighbour before it and a 3-long one after it.
    for (const Case& k : {Case{0.0, P(6, 0, 0)}, Case{0.3, P(5, 0, 0)}}) {
        Model model = Sheet({P(0, 0, 0), P(5, 0, 0), P(6, 0, 0), P(9, k.rise, 0), P(9, 4, 0), P(0, 4, 0)}, {});
        ASSERT_TRUE(model);
        Probe b(model.get(), o);
        b.CollectShortEdges();
        EXPECT_EQ(b.ShortEdges().Count(), 1);
        b.ShortEdgePass();
        ASSERT_EQ(b.SoftVertexSet().Count(), 1) << k.rise << ": grown no further than the length";
        EXPECT_EQ(b.EligibleVertices().Count(), 2) << "both ends valid";
        EXPECT_TRUE(SoftVertex(b, VertexAt(*model, k.expected))) << k.rise;
        EXPECT_EQ(b.SoftEdgeSet().Count(), 0);
    }
}

TEST(VtpAutoBuilder, LongAndClosedEdgesAreNotAbsorbed) {
    Options o;
    o.shortEdges = true;
    o.shortEdgeLength = 1.0;
    Model model = Sheet({P(0, 0, 0), P(5, 0, 0), P(6, 0, 0), P(9, 0, 0), P(9, 4, 0), P(0, 4, 0)}, {});
    ASSERT_TRUE(model);
    Probe b(model.get(), o);
    b.AbsorbShortEdge(Between(*model, P(5, 0, 0), P(6, 0, 0)));
    EXPECT_EQ(b.SoftVertexSet().Count(), 0) << "1 is not below 1";
    EXPECT_EQ(b.EligibleVertices().Count(), 0);

    Model seamed = vtp_fixtures::ModelOf(vtp_soft_bodies::SeamedSheet());
    ASSERT_TRUE(seamed);
    o.shortEdgeLength = 100;
    Probe s(seamed.get(), o);
    for (int i = 1; const gml_CoedgeGI* c = seamed->GetCoedge(i); ++i)
        if (c->StartVertex() == c->EndVertex()) s.AbsorbShortEdge(c);
    EXPECT_EQ(s.SoftVertexSet().Count(), 0);
    EXPECT_EQ(s.EligibleVertices().Count(), 0);
    EXPECT_EQ(s.SoftEdgeSet().Count(), 0);
}

// --- dangling edges, restoring and the clean-up ----------------------------------------------------

TEST(VtpAutoBuilder, ASharpDanglingEdgeGetsASoftEdgeRestored) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    ASSERT_TRUE(model);
    const gml_CoedgeGI* e1 = Between(*model, P(0, 0, 10), P(10, 0, 10));
    const gml_CoedgeGI* e2 = Between(*model, P(0, 0, 10), P(0, 10, 10));
    const gml_CoedgeGI* e3 = Between(*model, P(0, 0, 10), P(0, 0, 0));
    ASSERT_TRUE(e1 && e2 && e3);
    Probe b(model.get(), Options{});
    for (const gml_CoedgeGI* e : {e1, e2}) {
        b.SoftenEdge(e);
        b.FaceMergeEdgesSet().Set(e->GetGCIndex());
    }
    b.CloseDanglingEdges();
    EXPECT_FALSE(SoftEdge(b, e3)) << "a 90-degree edge is not joined";
    EXPECT_EQ(SoftEdge(b, e1) + SoftEdge(b, e2), 1) << "one soft edge restored";
    EXPECT_EQ(b.FaceMergeEdges().Count(), 1);
}

TEST(VtpAutoBuilder, CleanUpKeepsSoftVerticesWithNoneOrTwoHardEdges) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    const gml_VertexGI* corner = VertexAt(*model, P(10, 10, 0));   // three hard edges
    const gml_VertexGI* lonely = VertexAt(*model, P(0, 0, 0));     // one hard edge left
    const gml_VertexGI* split = vtp_build::SplitStart(*model);     // two hard edges left
    Probe b(model.get(), Options{});
    b.SoftenEdge(Between(*model, P(0, 0, 0), P(10, 0, 0)));
    b.SoftenEdge(Between(*model, P(0, 0, 0), P(0, 10, 0)));
    b.SoftenEdge(vtp_build::SplitCoedge(*model));
    for (const gml_VertexGI* v : {corner, lonely, split}) b.SoftVertexSetRef().Set(v->GetGCIndex());
    b.FinalVertexCleanup();
    EXPECT_FALSE(SoftVertex(b, corner));
    EXPECT_FALSE(SoftVertex(b, lonely));
    EXPECT_TRUE(SoftVertex(b, split));
}

TEST(VtpAutoBuilder, RestoredEdgeKeepsItsSoftVertexOnlyWhereTheEdgesRunOnSmoothly) {
    // The bottom runs (0, 0), (3, 0), (4, 0), (9, 0): straight on at (3, 0), a right angle at
    // (0, 0).
    Model model = Sheet({P(0, 0, 0), P(3, 0, 0), P(4, 0, 0), P(9, 0, 0), P(9, 4, 0), P(0, 4, 0)}, {});
    ASSERT_TRUE(model);
    struct Case {
        P vertex, from, to;
        bool kept;
    };
    for (const Case& k : {Case{P(3, 0, 0), P(3, 0, 0), P(4, 0, 0), true}, Case{P(0, 0, 0), P(0, 0, 0), P(3, 0, 0), false}}) {
        Probe b(model.get(), Options{});
        const gml_CoedgeGI* edge = Between(*model, k.from, k.to);
        const gml_VertexGI* v = VertexAt(*model, k.vertex);
        ASSERT_TRUE(edge && v);
        b.SoftenEdge(edge);
        b.SoftVertexSetRef().Set(v->GetGCIndex());
        b.UnsoftenEdge(edge);
        EXPECT_FALSE(SoftEdge(b, edge));
        EXPECT_EQ(SoftVertex(b, v), k.kept) << k.vertex;
    }
}

// --- progress and interrupts -------------------------------------------------------------------------

TEST(VtpAutoBuilder, PassesPostTheirMilestones) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockTopSquare(true);
    ASSERT_TRUE(model);
    Options o;
    o.shortEdges = o.smallFaces = o.slivers = o.corners = true;
    for (const bool generic : {false, true}) {
        Sink sink;
        Probe b(model.get(), o);
        b.SetGenericProgress(generic);
        b.IdentifyEntitiesToSoften();
        const std::vector<std::string> own = {"Merging sliver faces...", "Merging faces with small corner angle...",
                                              "Merging small faces...", "Merging short edges..."};
        EXPECT_EQ(sink.milestones,
                  generic ? std::vector<std::string>(4, "Searching for entities to ignore...") : own);
        EXPECT_GT(sink.polls, 0);
    }
}

TEST(VtpAutoBuilder, AnInterruptKeepsWhatWasDecided) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockTopSplit(true);
    ASSERT_TRUE(model);
    Options o;
    o.redundant = o.slivers = true;
    Sink sink;
    sink.stop = true;
    Probe b(model.get(), o);
    int kind = 0;
    try {
        b.IdentifyEntitiesToSoften();
    } catch (const uti_InterruptedException& e) {
        kind = e.Kind();
    }
    EXPECT_EQ(kind, 2);
    EXPECT_TRUE(SoftEdge(b, Between(*model, P(0, 0, 10), P(10, 10, 10)))) << "the redundant pass ran first";
}

// --- hand-off ------------------------------------------------------------------------------------------

TEST(VtpAutoBuilder, TheChoiceBuildsOneVirtualFaceOverTheSquare) {
    const int faces = vtp_fixtures::BlockTopSquare()->NumberOfFaces();
    std::vector<gml_GeometricComponent*> chosen;
    Model model = vtp_build::AutoSquareBlock(7, &chosen);
    ASSERT_TRUE(model);
    EXPECT_EQ(chosen.size(), 8u);
    EXPECT_EQ(model->NumberOfFaces(), faces - 1);
    const std::vector<vtp_Face*> virtualFaces = vtp_build::VirtualFaces(*model);
    ASSERT_EQ(virtualFaces.size(), 1u);
    EXPECT_EQ(virtualFaces[0]->ChildCount(), 2) << "the square and the rest of the top face";
}

}  // namespace

}  // namespace CAE_TEST_FILE
