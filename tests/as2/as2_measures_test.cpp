// Measures the subdivider's strategies share along medial-axis chains: widths and lengths of a
// chain, cuts through one triangle, the cheapest cut along a chain, and lengths on a real face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "as2_measure_sheets.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mes_reason.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

namespace CAE_TEST_FILE {

using as2_measures::Sheet;
using as2_measures::Strip;
using as2_measures::Subdivider;

namespace {

using mes_reason::Reason;

// ---- hand-made triangles ---------------------------------------------------------------------

// Triangles with chosen circumcentres and circumradii in the virtual plane (which is the
// (u, v) plane of these points) and 3-D positions equal to their (u, v).
class Triangles {
public:
    // A triangle with circumcentre (x, y) and radius r.
    dtr_DelTri* Add(double x, double y, double r, dtr_TriType type = dtr_I_TYPE) {
        dtr_DelPoint* p[3];
        for (int i = 0; i < 3; ++i) {
            const double a = (90.0 + 120.0 * i) * M_PI / 180.0;
            const double u = x + r * std::cos(a), v = y + r * std::sin(a);
            points_.push_back(std::make_unique<dtr_DelPoint>(u, v, 0.0, gsl_Point(u, v, 0.0),
                                                             static_cast<int>(points_.size()), dtr_DPInternal, nullptr));
            p[i] = points_.back().get();
        }
        tris_.push_back(std::make_unique<dtr_DelTri>(p[0], p[1], p[2], nullptr, nullptr, nullptr,
                                                     static_cast<int>(tris_.size())));
        tris_.back()->SetType(type);
        return tris_.back().get();
    }
    // A medial-axis edge through the triangles, with nodes on its end triangles.
    const max_MedialAxisEdge* Edge(const std::vector<const dtr_DelTri*>& chain) {
        nodes_.push_back(std::make_unique<max_MedialAxisNode>(chain.front()));
        max_MedialAxisNode* a = nodes_.back().get();
        nodes_.push_back(std::make_unique<max_MedialAxisNode>(chain.back()));
        max_MedialAxisNode* b = nodes_.back().get();
        edges_.push_back(
            std::make_unique<max_MedialAxisEdge>(a, b, chain.data(), static_cast<int>(chain.size())));
        return edges_.back().get();
    }
    // One edge through triangles at x = 0, step, 2 step ... on y = 0 with the given radii.
    const max_MedialAxisEdge* Row(const std::vector<double>& radii, double step) {
        std::vector<const dtr_DelTri*> chain;
        for (size_t i = 0; i < radii.size(); ++i) chain.push_back(Add(step * i, 0.0, radii[i]));
        return Edge(chain);
    }

private:
    std::vector<std::unique_ptr<dtr_DelPoint>> points_;
    std::vector<std::unique_ptr<dtr_DelTri>> tris_;
    std::vector<std::unique_ptr<max_MedialAxisNode>> nodes_;
    std::vector<std::unique_ptr<max_MedialAxisEdge>> edges_;
};

}  // namespace

// ---- chain measures on hand-made chains -------------------------------------------------------

TEST(As2ChainMeasures, LengthAndWidthOfAChain) {
    Subdivider sub;
    Triangles t;
    // Length 10 (centres 2.5 apart), radii from 1 to 2.
    const max_MedialAxisEdge* bulge = t.Row({1, 1.5, 2, 1.5, 1}, 2.5);
    // Steady growth from 1 to 3; a widening followed by a narrowing (also the bulge above).
    const max_MedialAxisEdge* growing = t.Row({1, 1.4, 1.8, 2.2, 2.6, 3}, 1.0);
    const max_MedialAxisEdge* wavy = t.Row({2, 3, 1.5}, 1.0);
    const max_MedialAxisEdge* split[2] = {t.Row({1, 1.5, 2}, 2.5), nullptr};
    split[1] = t.Row({2, 1.5, 1}, 2.5);

    EXPECT_NEAR(sub.ChainLength(&bulge, 1), 10.0, 1e-9);
    EXPECT_NEAR(sub.ChainLength(split, 2), 10.0, 1e-9);
    struct Long {
        const max_MedialAxisEdge* const* chain;
        int count;
        double factor;
        bool expected;
    } longCases[] = {{&bulge, 1, 3.0, true}, {&bulge, 1, 8.0, false}, {split, 2, 3.0, true}, {split, 2, 8.0, false},
                     {&bulge, 0, 0.1, false}};
    for (const Long& c : longCases) {
        double length = -1, smallest = -1, largest = -1;
        EXPECT_EQ(sub.IsChainLong(c.chain, c.count, c.factor, length, smallest, largest), c.expected) << c.factor;
        if (c.count == 0) continue;
        EXPECT_NEAR(length, 10.0, 1e-9);
        EXPECT_NEAR(smallest, 1.0, 1e-9);
        EXPECT_NEAR(largest, 2.0, 1e-9);
    }

    struct Uniform {
        const max_MedialAxisEdge* edge;
        bool expected;
        double smallest, largest;
    } uniformCases[] = {{growing, true, 1, 3}, {wavy, false, 1.5, 3}, {bulge, false, 1, 2}};
    for (const Uniform& c : uniformCases) {
        double smallest = 0, largest = 0;
        bool uniform = !c.expected;
        sub.IsChainWidthUniform(&c.edge, 1, smallest, largest, uniform);
        EXPECT_EQ(uniform, c.expected) << c.largest;
        EXPECT_NEAR(smallest, c.smallest, 1e-9);
        EXPECT_NEAR(largest, c.largest, 1e-9);
    }
    // An empty chain leaves the outputs alone.
    double smallest = 7, largest = 8;
    bool uniform = false;
    sub.IsChainWidthUniform(&wavy, 0, smallest, largest, uniform);
    EXPECT_EQ(smallest, 7);
    EXPECT_EQ(largest, 8);
    EXPECT_FALSE(uniform);
}

TEST(As2ChainMeasures, WidestAndNarrowestTriangles) {
    Subdivider sub;
    Triangles t;
    dtr_DelTri* single = t.Add(0, 0, 2);
    dtr_DelTri* narrowest = nullptr;
    dtr_DelTri* widest = nullptr;
    // One triangle is both.
    EXPECT_EQ(sub.WidestAndNarrowestTriangles(nullptr, &single, 1, narrowest, widest, false), single);
    EXPECT_EQ(narrowest, single);
    EXPECT_EQ(widest, single);

    // Unknown triangles are skipped; of equal radii (the same triangle twice) the earlier is kept.
    std::vector<dtr_DelTri*> row = {t.Add(0, 0, 2), t.Add(5, 0, 1), t.Add(10, 0, 3), t.Add(10, 0, 3),
                                    t.Add(20, 0, 0.5, dtr_UNKNOWN_TYPE), t.Add(25, 0, 9, dtr_UNKNOWN_TYPE),
                                    t.Add(30, 0, 1.2)};
    EXPECT_EQ(sub.WidestAndNarrowestTriangles(nullptr, row.data(), static_cast<int>(row.size()), narrowest, widest,
                                              false),
              row[2]);
    EXPECT_EQ(narrowest, row[1]);
    EXPECT_EQ(widest, row[2]);
    EXPECT_EQ(sub.WidestAndNarrowestTriangles(nullptr, row.data(), 0, narrowest, widest, false), nullptr);
    EXPECT_EQ(narrowest, nullptr);
}

namespace {

bool Same(const as2_SplitDataForm* a, const as2_SplitDataForm* b) { return a && b && *a == *b; }

}  // namespace

// ---- cuts through one triangle ----------------------------------------------------------------

TEST(As2TriangleCuts, MidPointCutOfAnNTriangle) {
    Strip s;
    ASSERT_TRUE(s.face);
    std::vector<const dtr_DelTri*> taken;
    const dtr_DelTri* t = s.Pick(18, 22, taken);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->type(), dtr_N_TYPE);
    std::unique_ptr<as2_SplitDataForm> mid(s.sub.SplitThroughNTriangle(s.face, s.Axis()->DDT(), t));
    ASSERT_TRUE(mid);
    // From the corner alone on its coedge to the middle of the other two, across the strip.
    int lone = -1;
    for (int i = 0; i < 3; ++i)
        if (t->GetDPoint(i)->GetPosition3D().Y() != t->GetDPoint((i + 1) % 3)->GetPosition3D().Y() &&
            t->GetDPoint(i)->GetPosition3D().Y() != t->GetDPoint((i + 2) % 3)->GetPosition3D().Y())
            lone = i;
    ASSERT_GE(lone, 0);
    const gsl_Point& a = t->GetDPoint((lone + 1) % 3)->GetPosition3D();
    const gsl_Point& b = t->GetDPoint((lone + 2) % 3)->GetPosition3D();
    gsl_Point start, end;
    mid->GetStartPoint(start);
    mid->GetEndPoint(end);
    EXPECT_NEAR(start.X(), t->GetDPoint(lone)->GetPosition3D().X(), 1e-9);
    EXPECT_NEAR(start.Y(), t->GetDPoint(lone)->GetPosition3D().Y(), 1e-9);
    EXPECT_NEAR(end.X(), (a.X() + b.X()) / 2, 1e-9);
    EXPECT_NEAR(end.Y(), a.Y(), 1e-9);
    EXPECT_EQ(mid->GetDelEdge(), t->GetDelEdge(lone));
    EXPECT_EQ(mid->GetStartVertex(), nullptr);
    EXPECT_EQ(mid->GetEndVertex(), nullptr);
    EXPECT_NE(mid->GetStartCoedge(), mid->GetEndCoedge());
    EXPECT_TRUE(mid->GetStartCoedge() && mid->GetEndCoedge());
    EXPECT_LT(mid->Cost(), 50000.0);

    // A triangle with a corner at a vertex has no such cut.
    const dtr_DelTri* atCorner = nullptr;
    for (const dtr_DelTri* d : s.Axis()->GetDomainTriangles()) {
        for (int i = 0; i < 3; ++i)
            if (d->GetDPoint(i)->BdyElementType() == dtr_DPOnVertex) atCorner = d;
    }
    ASSERT_TRUE(atCorner);
    EXPECT_EQ(s.sub.SplitThroughNTriangle(s.face, s.Axis()->DDT(), atCorner), nullptr);
}

TEST(As2TriangleCuts, BestCutInATriangle) {
    struct Case {
        double edgeMeasure;  // of every inner edge; 0: as measured
        double bound;
        bool found;
        bool midPoint;  // the kept cut is the N triangle's mid-point cut
    } cases[] = {
        {60000.0, 50000.0, false, false},  // edge cuts unusable: no cut, not even the mid-point one
        {800.0, 50000.0, true, false},     // an edge cut of BSQM 900 or less is kept
        {0.0, 0.0, true, false},           // a bound of 900 or less offers no mid-point cut
        {20000.0, 50000.0, true, true},    // a poor edge cut gives way to the cheaper mid-point cut
        {20000.0, 900.0, true, false},
    };
    for (const Case& c : cases) {
        Strip s;
        ASSERT_TRUE(s.face);
        std::vector<const dtr_DelTri*> taken;
        const dtr_DelTri* t = s.Pick(18, 22, taken);
        ASSERT_TRUE(t);
        std::unique_ptr<as2_SplitDataForm> mid(s.sub.SplitThroughNTriangle(s.face, s.Axis()->DDT(), t));
        ASSERT_TRUE(mid);
        ASSERT_LT(mid->Cost(), 20000.0);
        if (c.edgeMeasure > 0) s.Measure(t, c.edgeMeasure);
        as2_SplitDataForm stale;
        as2_SplitDataForm* record = &stale;
        EXPECT_EQ(s.sub.BestSplitInTriangle(s.face, t, c.bound, record), c.found) << c.edgeMeasure;
        std::unique_ptr<as2_SplitDataForm> kept(record);
        if (!c.found) {
            EXPECT_EQ(record, nullptr);
            continue;
        }
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept == *mid, c.midPoint) << c.edgeMeasure << " " << c.bound;
        EXPECT_EQ(kept->HasNonDelaunayEnd(), c.midPoint);
        if (!c.midPoint && c.edgeMeasure > 0) {
            EXPECT_NEAR(kept->GetBSQM(), c.edgeMeasure, 1e-9);
        }
    }
}

TEST(As2ChainCuts, OnlyTrianglesThatGiveACutCount) {
    Strip s;
    ASSERT_TRUE(s.face);
    std::vector<const dtr_DelTri*> taken;
    const dtr_DelTri* a = s.Pick(28, 32, taken);
    const dtr_DelTri* b = s.Pick(10, 22, taken);
    const dtr_DelTri* c = s.Pick(10, 22, taken);
    const dtr_DelTri* d = s.Pick(10, 22, taken);
    ASSERT_TRUE(a && b && c && d);
    for (const dtr_DelTri* t : {b, c, d}) s.Unusable(t);
    for (const dtr_DelTri* t : {b, c, d}) EXPECT_FALSE(s.Best(t, 50000.0)) << "an unusable triangle gives no cut";
    const auto cutA = s.Best(a, 50000.0);
    ASSERT_TRUE(cutA);
    EXPECT_LT(cutA->Cost(), 50000.0);

    Triangles hand;
    // Only the first triangle gives a cut: the chain's cheapest cut is that cut.
    const max_MedialAxisEdge* aFirst = hand.Edge({a, b, c, d});
    std::unique_ptr<as2_SplitDataForm> onChain(s.sub.CheapestCutOnChain(s.face, &aFirst, 1));
    EXPECT_TRUE(Same(onChain.get(), cutA.get()));
    const max_MedialAxisEdge* none = hand.Edge({b, c, d});
    EXPECT_EQ(s.sub.CheapestCutOnChain(s.face, &none, 1), nullptr);

    // Along the chain B C A D from B: the search ends at the first triangle beyond `to`, with
    // what it found until then; A is reached only when `to` lies beyond it, and D, the chain's
    // end, is never visited.
    const max_MedialAxisEdge* aThird = hand.Edge({b, c, a, d});
    const max_MedialAxisEdge* bcEdge = hand.Edge({b, c});
    const max_MedialAxisEdge* bcaEdge = hand.Edge({b, c, a});
    const double toC = bcEdge->GetLength();
    const double toA = bcaEdge->GetLength();
    const double total = aThird->GetLength();
    struct Case {
        const max_MedialAxisEdge* chain;
        const dtr_DelTri* start;
        double from, to;
        bool givesA;
    } cases[] = {
        {aThird, b, 0.0, toC / 2, false},            // passes `to` at C before any cut
        {aThird, b, 0.0, toA + 1e-6, true},          // A lies within reach
        {aThird, b, 0.0, 1e9, true},                 // the whole chain
        {aThird, b, (toC + toA) / 2, toA, true},     // the start located at A
        {aThird, b, total + 1.0, 1e9, false},        // `from` beyond the chain's end
        {aFirst, a, 0.0, -1.0, true},                // the start triangle is evaluated first
        {hand.Edge({d, c, b, a}), a, 0.0, -1.0, true},  // ... also when the edge is walked backwards
        {hand.Edge({b, c, d, a}), b, 0.0, 1e9, false},  // the chain's end triangle is not visited
    };
    for (const Case& k : cases) {
        std::unique_ptr<as2_SplitDataForm> cut(s.sub.CheapestCutAlongChain(s.face, k.start, &k.chain, 1, k.from, k.to));
        if (k.givesA)
            EXPECT_TRUE(Same(cut.get(), cutA.get())) << k.from << " " << k.to;
        else
            EXPECT_EQ(cut, nullptr) << k.from << " " << k.to;
    }
    // Over two edges the second is entered from the triangle the first ends at, and walked
    // backwards when it is stored the other way round.
    const max_MedialAxisEdge* two[2] = {hand.Edge({b, c}), hand.Edge({d, a, c})};
    std::unique_ptr<as2_SplitDataForm> cut(s.sub.CheapestCutAlongChain(s.face, b, two, 2, 0.0, 1e9));
    EXPECT_TRUE(Same(cut.get(), cutA.get()));
    EXPECT_EQ(s.sub.CheapestCutAlongChain(s.face, b, two, 0, 0.0, 1e9), nullptr);
}

TEST(As2ChainCuts, KeepCheaperTriangleCut) {
    Strip s;
    ASSERT_TRUE(s.face);
    std::vector<const dtr_DelTri*> taken;
    const dtr_DelTri* a = s.Pick(28, 32, taken);
    const dtr_DelTri* b = s.Pick(10, 22, taken);
    ASSERT_TRUE(a && b);
    s.Unusable(b);
    as2_SplitDataForm* best = nullptr;
    double cost = 50000.0;
    EXPECT_FALSE(s.sub.KeepCheaperTriangleCut(s.face, b, best, cost));
    EXPECT_EQ(best, nullptr);
    EXPECT_TRUE(s.sub.KeepCheaperTriangleCut(s.face, a, best, cost));
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(cost, best->Cost());
    // A cut that is not cheaper is found but not kept.
    as2_SplitDataForm* held = best;
    cost = held->Cost();
    EXPECT_TRUE(s.sub.KeepCheaperTriangleCut(s.face, a, best, cost));
    EXPECT_EQ(best, held);
    delete best;
}

TEST(As2ChainMeasures, LengthsOnARealFace) {
    Strip s;
    ASSERT_TRUE(s.face);
    max_MedialAxis* axis = s.Axis();
    // The axis edge between the strip's two junctions runs along its middle.
    const max_MedialAxisEdge* middle = nullptr;
    for (const max_MedialAxisEdge* e : axis->MAEdges())
        if (e->StartNode()->Triangle()->type() == dtr_J_TYPE && e->EndNode()->Triangle()->type() == dtr_J_TYPE)
            middle = e;
    ASSERT_TRUE(middle);
    const double onFace = s.sub.ChainLengthOnFace(s.face, &middle, 1);
    EXPECT_GT(onFace, 30.0);
    EXPECT_LT(onFace, 40.0);
    const max_MedialAxisNode* path[3] = {middle->StartNode(), middle->EndNode(), middle->StartNode()};
    EXPECT_NEAR(s.sub.NodePathLength(s.face, path, 2), onFace, 1e-9);
    EXPECT_NEAR(s.sub.NodePathLength(s.face, path, 3), 2 * onFace, 1e-9);
    // Nodes that no edge joins add nothing.
    const max_MedialAxisNode* far = nullptr;
    for (const max_MedialAxisNode* n : axis->MANodes()) {
        bool joined = n == middle->StartNode();
        for (std::int8_t k = 0; k < n->NumEdges(); ++k)
            if (n->RadialEdge(k)->GetOtherNode(n) == middle->StartNode()) joined = true;
        if (!joined) far = n;
    }
    ASSERT_TRUE(far);
    const max_MedialAxisNode* apart[2] = {middle->StartNode(), far};
    EXPECT_EQ(s.sub.NodePathLength(s.face, apart, 2), 0.0);
    EXPECT_EQ(s.sub.NodePathLength(s.face, path, 1), 0.0);

    // The strip is long against its width; a ring has no junction to start from.
    EXPECT_TRUE(s.sub.IsLongChainFace(s.face, axis, 3.0));
    EXPECT_FALSE(s.sub.IsLongChainFace(s.face, axis, 1000.0));
    Sheet ring(dtr_fixtures::Tube(5.0, 4.0));
    ASSERT_TRUE(ring.face);
    EXPECT_FALSE(ring.sub.IsLongChainFace(ring.face, ring.Axis(), 0.001));

    // Through the triangulation the bottom is ten times the end; a side sums its coedges; a
    // coedge of another face has no points here.
    const gml_CoedgeGI* bottom = s.CoedgeFrom(0, 0);
    const gml_CoedgeGI* end = s.CoedgeFrom(40, 0);
    ASSERT_TRUE(bottom && end);
    const double lb = s.sub.CoedgeDelaunayLength(bottom, axis), le = s.sub.CoedgeDelaunayLength(end, axis);
    EXPECT_GT(le, 0.0);
    EXPECT_NEAR(lb / le, 10.0, 1e-6);
    gml_CoedgeList side(*bottom);
    side.Append(*end);
    EXPECT_NEAR(s.sub.SideDelaunayLength(side, axis), lb + le, 1e-9);
    Sheet other(std::vector<double>{0, 0, 1, 0, 0, 1});
    ASSERT_TRUE(other.face);
    EXPECT_EQ(Reason([&] { s.sub.CoedgeDelaunayLength(other.face->LoopFirstCoedge(1), axis); }),
              "Error: Data corruption detected");
}

}  // namespace CAE_TEST_FILE
