// Measures the subdivider's strategies share: cuts through one triangle, widths and lengths of
// medial-axis chains and the cheapest cut along a chain, the angle an edge subtends, and the
// sides of a face with how much they turn and how narrow the face is beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "as2_debug_level.h"
#include "as2_plane_face.h"
#include "as2_test_support.h"
#include "gml/debug_capture.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/small_stack.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

namespace CAE_TEST_FILE {

namespace {

using mes_reason::Reason;

class Subdivider : public as2_AutoSubdivider2D {
public:
    Subdivider() {
        if (!m_FaceMATable) m_FaceMATable = new as2_FaceMATable(100);
    }
};

// A planar sheet with its subdivider.
struct Sheet {
    explicit Sheet(cax_BODY body) : model(gml_fixtures::PlainModelOf(body)) {
        if (model) face = As2PlaneFace(*model);
    }
    explicit Sheet(const std::vector<double>& xy) : Sheet(dtr_fixtures::PolygonSheet(xy)) {}
    max_MedialAxis* Axis() { return sub.GetMedialAxis(face); }
    // The coedge that starts at the corner (x, y).
    const gml_CoedgeGI* CoedgeFrom(double x, double y) const { return As2CoedgeFrom(face, x, y); }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    Subdivider sub;
};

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

// ---- cuts along a chain on a real face ----------------------------------------------------------

namespace {

// A strip 40 x 4: triangles far from its corners whose cuts are made unusable through the
// edges' cached measures, so that which triangles give a cut is known.
struct Strip : Sheet {
    Strip() : Sheet(std::vector<double>{0, 0, 40, 0, 40, 4, 0, 4}) {}
    double CentroidX(const dtr_DelTri* t) const {
        double x = 0;
        for (int i = 0; i < 3; ++i) x += t->GetDPoint(i)->GetPosition3D().X() / 3.0;
        return x;
    }
    bool SharesEdge(const dtr_DelTri* a, const std::vector<const dtr_DelTri*>& others) const {
        for (const dtr_DelTri* b : others)
            if (a == b || const_cast<dtr_DelTri*>(a)->CommonEdge(b)) return true;
        return false;
    }
    // The first domain triangle with its centroid in [lo, hi] that shares no edge with `taken`.
    const dtr_DelTri* Pick(double lo, double hi, std::vector<const dtr_DelTri*>& taken) {
        for (const dtr_DelTri* t : Axis()->GetDomainTriangles()) {
            const double x = CentroidX(t);
            if (x < lo || x > hi || SharesEdge(t, taken)) continue;
            taken.push_back(t);
            return t;
        }
        return nullptr;
    }
    // Every inner edge of the triangle measures `value` (BSQM, no penalty).
    void Measure(const dtr_DelTri* t, double value) {
        for (int i = 0; i < 3; ++i) {
            dtr_DelEdge* e = t->GetDelEdge(i);
            if (Axis()->DDT()->IsDelEdgeOnBndr(e->origin(), e->dest())) continue;
            e->SetSplitQualityFlag(true);
            e->SetSQM(value);
            e->SetPenalty(0.0);
        }
    }
    void Unusable(const dtr_DelTri* t) { Measure(t, 60000.0); }
    std::unique_ptr<as2_SplitDataForm> Best(const dtr_DelTri* t, double bound) {
        as2_SplitDataForm* r = nullptr;
        sub.BestSplitInTriangle(face, t, bound, r);
        return std::unique_ptr<as2_SplitDataForm>(r);
    }
};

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

// ---- subtended angle of an edge -------------------------------------------------------------------

namespace {

using Capture = DebugCapture;

// The first coedge of the face's first loop of the curve kind, or null.
const gml_CoedgeGI* CoedgeOfType(const gml_FaceGI* face, int type) {
    const gml_CoedgeGI* c = face->LoopFirstCoedge(1);
    for (int k = 0; c && k < face->LoopCoedgeCount(1); ++k, c = c->Next())
        if (c->Type() == type) return c;
    return nullptr;
}

// A non-planar face of a kernel surface fixture with its subdivider; the point sequence of a
// coedge can be replaced by chosen triangulation points, so that how its points bend is known.
struct CurvedFace {
    explicit CurvedFace(int which) {
        mut_test::Start();
        model = gml_fixtures::PlainModelOf(cax_BODY{mut_test::SurfaceFace(which)});
        if (model) face = gml_fixtures::FacesOf(*model).front();
    }
    dtr_Triang2D* DDT() { return sub.GetFaceDDT(face); }
    // Ends of the coedge's sequence and a point on the face's side of it: the middle point of
    // the opposite coedge of the four-sided face.
    void Points(const gml_CoedgeGI* c, int& first, int& last, int& inner) {
        dtr_SegLink* segment = DDT()->EdgeSegment(c);
        first = segment->DelPt(0);
        last = segment->DelPt(segment->NoPtsOnEdge() - 1);
        dtr_SegLink* opposite = DDT()->EdgeSegment(c->Next()->Next());
        inner = opposite ? opposite->DelPt(opposite->NoPtsOnEdge() / 2) : -1;
    }
    void Replace(const gml_CoedgeGI* c, const std::vector<int>& positions) {
        int* copy = new int[positions.size()];
        std::copy(positions.begin(), positions.end(), copy);
        DDT()->EdgeSegment(c)->ReplaceContents(copy, static_cast<int>(positions.size()),
                                               static_cast<int>(positions.size()));
    }
    // The angle (degrees) at point a between the directions to c and to b, in the virtual plane.
    double AngleAt(int a, int b, int c) {
        const dtr_DelPoint* pa = DDT()->GetDPoint(a);
        const dtr_DelPoint* pb = DDT()->GetDPoint(b);
        const dtr_DelPoint* pc = DDT()->GetDPoint(c);
        const gsl_Vector ac(pc->x(true) - pa->x(true), pc->y(true) - pa->y(true), 0);
        const gsl_Vector ab(pb->x(true) - pa->x(true), pb->y(true) - pa->y(true), 0);
        return ac.AngleWith(ab) * 180.0 / M_PI;
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    Subdivider sub;
};

// A square sheet 10 x 10 whose bottom is a circular arc of 90 degrees bulging out of the face
// (convex) or into it (concave), and whose top with `convexTop` is an arc of 60 degrees bulging
// out.
Sheet ArcSheet(bool convexBottom, bool convexTop = false) {
    mut_test::Start();
    std::vector<mut_test::Piece> loop;
    loop.push_back(convexBottom ? mut_test::Arc(0, 0, 10, 0, 5, 5) : mut_test::Arc(0, 0, 10, 0, 5, -5, true));
    loop.push_back({10, 0, 10, 10});
    if (convexTop)
        loop.push_back(mut_test::Arc(10, 10, 0, 10, 5, 10 - 10 * std::cos(M_PI / 6)));
    else
        loop.push_back({10, 10, 0, 10});
    loop.push_back({0, 10, 0, 0});
    return Sheet(cax_BODY{mut_test::BoundaryBody(loop)});
}

}  // namespace

TEST(As2SubtendedAngle, StraightAndPlanarCoedges) {
    Sheet convex = ArcSheet(true), concave = ArcSheet(false);
    ASSERT_TRUE(convex.face && concave.face);
    const gml_CoedgeGI* out = CoedgeOfType(convex.face, 2);
    const gml_CoedgeGI* in = CoedgeOfType(concave.face, 2);
    const gml_CoedgeGI* straight = CoedgeOfType(convex.face, 1);
    ASSERT_TRUE(out && in && straight);
    CurvedFace cylinder(0);
    ASSERT_TRUE(cylinder.face);
    ASSERT_NE(cylinder.face->Type(), 1);
    const gml_CoedgeGI* ruling = CoedgeOfType(cylinder.face, 1);
    ASSERT_TRUE(ruling);
    struct Case {
        Subdivider& sub;
        const gml_CoedgeGI* coedge;
        const gml_FaceGI* face;
        double limit;
        bool within;
        double angle;
    } cases[] = {
        {convex.sub, straight, convex.face, -1.0, true, 0.0},      // straight: 0, any limit
        {cylinder.sub, ruling, cylinder.face, -1.0, true, 0.0},    // ... on any face
        {convex.sub, out, convex.face, 100.0, true, 90.0},        // convex arc within the limit
        {convex.sub, out, convex.face, 80.0, false, 90.0},        // ... and beyond it
        {concave.sub, in, concave.face, -1.0, true, 90.0},        // concave: any limit
    };
    for (const Case& c : cases) {
        double angle = -7.0;
        EXPECT_EQ(c.sub.EdgeSubtendedAngle(c.coedge, c.face, c.limit, angle), c.within) << c.limit;
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.limit;
    }
}

TEST(As2SubtendedAngle, OnTheTriangulationOfACurvedFace) {
    // Circle coedges of a cylinder patch: a middle point bending into the face returns at the
    // sign test; bending away, the angle is four times the one at the first point.
    CurvedFace cylinder(0);
    ASSERT_TRUE(cylinder.face);
    const gml_CoedgeGI* circle = CoedgeOfType(cylinder.face, 2);
    ASSERT_TRUE(circle);
    int a = 0, c = 0, x = 0;
    cylinder.Points(circle, a, c, x);
    ASSERT_GE(x, 0);
    As2DebugLevel debug(2);
    {
        cylinder.Replace(circle, {a, x, x, c});
        Capture capture;
        double angle = -1;
        EXPECT_TRUE(cylinder.sub.EdgeSubtendedAngle(circle, cylinder.face, -1.0, angle));
        EXPECT_EQ(angle, 0.0);
        EXPECT_EQ(capture.Text(), "");
    }
    {
        cylinder.Replace(circle, {c, x, x, a});
        Capture capture;
        double angle = -1;
        const double expected = 4.0 * cylinder.AngleAt(c, x, a);
        ASSERT_GT(expected, 1.0);
        EXPECT_FALSE(cylinder.sub.EdgeSubtendedAngle(circle, cylinder.face, expected - 0.5, angle));
        EXPECT_NEAR(angle, expected, 1e-9);
        EXPECT_TRUE(cylinder.sub.EdgeSubtendedAngle(circle, cylinder.face, expected + 0.5, angle));
        EXPECT_NE(capture.Text().find("Angle subtended by edge (parametric angle)"), std::string::npos);
    }

    // Spline coedges of an elliptic cylinder: the inner points bending away count, the first and
    // the last inner point three times, the others twice.
    CurvedFace elliptic(2);
    ASSERT_TRUE(elliptic.face);
    const gml_CoedgeGI* spline = CoedgeOfType(elliptic.face, 3);
    ASSERT_TRUE(spline);
    elliptic.Points(spline, a, c, x);
    ASSERT_GE(x, 0);
    double angle = -1;
    elliptic.Replace(spline, {c, x, a});
    EXPECT_TRUE(elliptic.sub.EdgeSubtendedAngle(spline, elliptic.face, 1e9, angle));
    EXPECT_NEAR(angle, 3.0 * elliptic.AngleAt(c, x, a), 1e-9);
    elliptic.Replace(spline, {a, x, c});
    EXPECT_TRUE(elliptic.sub.EdgeSubtendedAngle(spline, elliptic.face, -1.0, angle));
    EXPECT_EQ(angle, 0.0);

    // A closed circle (the hole of a sphere patch) that passes the sign test subtends 360
    // degrees and is never within the limit.
    mut_test::Start();
    Sheet holed(cax_BODY{mut_test::SphereWithHole()});
    ASSERT_TRUE(holed.model);
    holed.face = gml_fixtures::FacesOf(*holed.model).front();
    ASSERT_EQ(holed.face->LoopCount(), 2);
    const gml_CoedgeGI* hole = holed.face->LoopFirstCoedge(2);
    ASSERT_TRUE(hole && hole->Type() == 2 && hole->StartVertex() == hole->EndVertex());
    for (double limit : {-1.0, 1e9}) {
        EXPECT_FALSE(holed.sub.EdgeSubtendedAngle(hole, holed.face, limit, angle)) << limit;
        EXPECT_EQ(angle, 360.0);
    }

    // A curved coedge of another face has no points in this triangulation.
    Sheet other = ArcSheet(true);
    ASSERT_TRUE(other.face);
    EXPECT_EQ(Reason([&] { cylinder.sub.EdgeSubtendedAngle(CoedgeOfType(other.face, 2), cylinder.face, 1, angle); }),
              "Error: Data corruption detected, coedge-face mismatch");
}

TEST(As2SubtendedAngle, AllCoedgesOfAFace) {
    Sheet s = ArcSheet(true, true);
    ASSERT_TRUE(s.face);
    const gml_CoedgeGI* bottom = s.CoedgeFrom(0, 0);
    ASSERT_TRUE(bottom);
    ASSERT_EQ(bottom->Type(), 2);
    const gml_CoedgeGI* worst = nullptr;
    // Both arcs fail at 50 degrees: the one of 90 is the worst; at 70 only that one fails.
    EXPECT_FALSE(s.sub.AllCoedgesWithinSubtendedLimit(s.face, 50.0, worst, true));
    EXPECT_EQ(worst, bottom);
    EXPECT_FALSE(s.sub.AllCoedgesWithinSubtendedLimit(s.face, 70.0, worst, true));
    EXPECT_EQ(worst, bottom);
    EXPECT_TRUE(s.sub.AllCoedgesWithinSubtendedLimit(s.face, 100.0, worst, true));
    EXPECT_EQ(worst, nullptr);
    // Without the all-curves flag circles are not tested.
    EXPECT_TRUE(s.sub.AllCoedgesWithinSubtendedLimit(s.face, 50.0, worst, false));
    EXPECT_EQ(worst, nullptr);
}

// ---- sides of a face -------------------------------------------------------------------------

namespace {

// The sides of a face (the arrays own them) and their angles.
struct Sides {
    Sides(as2_AutoSubdivider2D& sub, const gml_FaceGI* face, double lo) { sub.SplitLoopIntoSides(face, lists, lo, 185.0, angles, count); }
    ~Sides() {
        lists.deleteAll();
        angles.deleteAll();
    }
    std::vector<const gml_CoedgeGI*> Coedges(int i) const {
        std::vector<const gml_CoedgeGI*> out;
        for (int k = 0; k < lists[i]->Size(); ++k) out.push_back(lists[i]->GetCoedge(k));
        return out;
    }
    std::vector<double> Angles(int i) const {
        std::vector<double> out;
        for (int k = 0; k < angles[i]->length(); ++k) out.push_back(angles[i]->at(k));
        return out;
    }
    omu_ObjVarray<gml_CoedgeList> lists;
    omu_ObjVarray<omu_Varray<double>> angles;
    int count = -1;
};

std::vector<double> RegularPolygon(int n, double radius) {
    std::vector<double> xy;
    for (int i = 0; i < n; ++i) {
        xy.push_back(radius * std::cos(2 * M_PI * i / n));
        xy.push_back(radius * std::sin(2 * M_PI * i / n));
    }
    return xy;
}

std::vector<const gml_CoedgeGI*> LoopCoedges(const gml_FaceGI* face) {
    std::vector<const gml_CoedgeGI*> out;
    const gml_CoedgeGI* c = face->LoopFirstCoedge(1);
    for (int k = 0; c && k < face->LoopCoedgeCount(1); ++k, c = c->Next()) out.push_back(c);
    return out;
}

gml_CoedgeList ListOf(const std::vector<const gml_CoedgeGI*>& coedges) {
    gml_CoedgeList list;
    for (const gml_CoedgeGI* c : coedges) list.Append(*c);
    return list;
}

omu_Varray<double> ValuesOf(const std::vector<double>& values) {
    omu_Varray<double> out;
    for (double v : values) out.append(v);
    return out;
}

}  // namespace

TEST(As2Sides, SplittingTheFirstLoopAtCorners) {
    // No corner below the bound: one side of every coedge from the loop's first coedge, with the
    // angle at each vertex (157.5 degrees).
    Sheet round(RegularPolygon(16, 10));
    ASSERT_TRUE(round.face);
    {
        Sides sides(round.sub, round.face, 150.0);
        ASSERT_EQ(sides.count, 1);
        EXPECT_EQ(sides.Coedges(0), LoopCoedges(round.face));
        ASSERT_EQ(sides.Angles(0).size(), 16u);
        for (double a : sides.Angles(0)) EXPECT_NEAR(a, 157.5, 1e-6);
    }
    // A corner at every vertex: one side per coedge, in loop order.
    {
        Sides sides(round.sub, round.face, 160.0);
        ASSERT_EQ(sides.count, 16);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(sides.Coedges(i), std::vector<const gml_CoedgeGI*>{LoopCoedges(round.face)[i]});
    }

    // The loop starts in the middle of the bottom side, at a flat vertex: the run that closes
    // the loop is put in front of the first side, and so are its angles.
    // (The kernel chooses the loop's first coedge: the corner list is turned until it is the
    // one from the flat vertex.)
    std::vector<double> corners = {5, 0, 10, 0, 10, 10, 0, 10, 0, 0};
    std::unique_ptr<Sheet> held;
    for (int turn = 0; turn < 5; ++turn) {
        held = std::make_unique<Sheet>(corners);
        ASSERT_TRUE(held->face);
        if (held->face->LoopFirstCoedge(1) == held->CoedgeFrom(5, 0)) break;
        std::rotate(corners.begin(), corners.begin() + 2, corners.end());
    }
    Sheet& square = *held;
    const gml_CoedgeGI* first = square.CoedgeFrom(5, 0);
    ASSERT_EQ(square.face->LoopFirstCoedge(1), first);
    const gml_CoedgeGI* last = square.CoedgeFrom(0, 0);
    Sides sides(square.sub, square.face, 150.0);
    ASSERT_EQ(sides.count, 4);
    EXPECT_EQ(sides.Coedges(0), (std::vector<const gml_CoedgeGI*>{last, first}));
    ASSERT_EQ(sides.Angles(0).size(), 2u);
    EXPECT_NEAR(sides.Angles(0)[0], 180.0, 1e-6);
    EXPECT_NEAR(sides.Angles(0)[1], 90.0, 1e-6);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(sides.Coedges(i).size(), 1u);
        ASSERT_EQ(sides.Angles(i).size(), 1u);
        EXPECT_NEAR(sides.Angles(i)[0], 90.0, 1e-6);
    }
    // The plain form divides alike; sides are appended after what the arrays hold.
    omu_ObjVarray<gml_CoedgeList> plain;
    int count = -1;
    square.sub.SplitLoopIntoSidesPlain(square.face, plain, 150.0, 185.0, count);
    square.sub.SplitLoopIntoSidesPlain(square.face, plain, 150.0, 185.0, count);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(plain.length(), 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(*plain[i] == *sides.lists[i]);
        EXPECT_TRUE(*plain[i + 4] == *sides.lists[i]);
    }
    plain.deleteAll();
}

TEST(As2Sides, HowMuchASideTurns) {
    // Left side, convex bottom arc of 90 degrees, right side: three coedges on different curves.
    Sheet arc = ArcSheet(true);
    ASSERT_TRUE(arc.face);
    const gml_CoedgeGI* bottom = arc.CoedgeFrom(0, 0);
    ASSERT_TRUE(bottom && bottom->Type() == 2);
    const gml_CoedgeList bend = ListOf({bottom->Previous(), bottom, bottom->Next()});
    Sheet concaveArc = ArcSheet(false);
    ASSERT_TRUE(concaveArc.face);
    const gml_CoedgeGI* hollow = concaveArc.CoedgeFrom(0, 0);
    const gml_CoedgeList inward = ListOf({hollow->Previous(), hollow, hollow->Next()});
    // Nine straight coedges of a 16-gon, and two collinear ones on one line.
    Sheet round(RegularPolygon(16, 10));
    ASSERT_TRUE(round.face);
    std::vector<const gml_CoedgeGI*> nine = LoopCoedges(round.face);
    nine.resize(9);
    const gml_CoedgeList polygon = ListOf(nine);
    Sheet split(std::vector<double>{0, 0, 5, 0, 10, 0, 10, 10, 0, 10});
    ASSERT_TRUE(split.face);
    const gml_CoedgeList collinear = ListOf({split.CoedgeFrom(0, 0), split.CoedgeFrom(5, 0)});

    struct Case {
        Sheet& sheet;
        const gml_CoedgeList& side;
        std::vector<double> angles;
        bool tooCurved;
        bool excess;
        double excessSum;
    } cases[] = {
        // limit 120: the arc's 90 is within
        {arc, bend, {170, 170, 90}, false, true, 90},
        // one inner vertex above 175: limit 96
        {arc, bend, {178, 170, 90}, false, true, 90},
        // two: limit 120 x 0.8 x 0.8 = 76.8, and 178 adds no curvature
        {arc, bend, {178, 178, 90}, true, true, 90},
        // reflex inner vertices add what they exceed 180 by
        {arc, bend, {185, 190, 90}, true, true, 105},
        // a concave arc is within any limit and adds nothing
        {concaveArc, inward, {170, 170, 90}, false, false, 0},
        // straight, no reflex vertex: no turn at all
        {round, polygon, {176, 176, 176, 176, 176, 176, 176, 176, 90}, false, false, 0},
        // eight vertices above 175 take the limit to 20.1, raised to 30: 28 is within, 32 not
        {round, polygon, {176, 176, 176, 176, 176, 176, 176, 208, 90}, false, true, 28},
        {round, polygon, {176, 176, 176, 176, 176, 176, 176, 212, 90}, true, true, 32},
        // coedges on one curve: the vertex between them does not count
        {split, collinear, {200, 90}, false, false, 0},
    };
    for (const Case& c : cases) {
        const omu_Varray<double> angles = ValuesOf(c.angles);
        EXPECT_EQ(c.sheet.sub.IsSideTooCurved(c.sheet.face, c.side, angles), c.tooCurved) << c.angles[0] << " " << c.angles[1];
        double sum = -1;
        EXPECT_EQ(c.sheet.sub.SideTurnExcess(c.sheet.face, c.side, angles, sum), c.excess) << c.angles[0];
        EXPECT_NEAR(sum, c.excessSum, 1e-6) << c.angles[0];
    }

    // The larger of the bend away from the face and the bend into it.
    struct Bend {
        Sheet& sheet;
        const gml_CoedgeList& side;
        std::vector<double> angles;
        double expected;
    } bends[] = {
        {arc, bend, {170, 170, 90}, 110},         // 90 + 10 + 10 away
        {arc, bend, {200, 200, 90}, 90},          // 40 into it against 90 away
        {arc, bend, {240, 240, 90}, 120},         // 120 into it
        {concaveArc, inward, {190, 190, 90}, 110},  // 90 + 10 + 10 into it
    };
    for (const Bend& b : bends)
        EXPECT_NEAR(b.sheet.sub.SideSubtendedAngle(b.sheet.face, b.side, ValuesOf(b.angles)), b.expected, 1e-6)
            << b.angles[0];
}

TEST(As2Sides, SmallestRadiusBesideASide) {
    Strip s;
    ASSERT_TRUE(s.face);
    const gml_CoedgeList bottom = ListOf({s.CoedgeFrom(0, 0)});
    const double r = s.sub.SmallestRadiusAlongSide(bottom, s.Axis(), s.face);
    // The strip is 4 wide: the triangles beside its bottom are about as wide.
    EXPECT_GT(r, 0.5);
    EXPECT_LT(r, 3.0);
    // No node lies beside a coedge of another face.
    Sheet other(std::vector<double>{0, 0, 1, 0, 0, 1});
    ASSERT_TRUE(other.face);
    EXPECT_EQ(s.sub.SmallestRadiusAlongSide(ListOf({other.face->LoopFirstCoedge(1)}), s.Axis(), s.face), 1e21);
}

namespace {

// A hand-made medial axis: a chain of `count` nodes, each on a triangle with a corner on the
// coedge, joined by edges of two triangles. Node radii are 1 except the last (0.5); the node at
// `cornerAt` (when not negative) is a C node.
struct LongAxis {
    LongAxis(const gml_CoedgeGI* coedge, int count, int cornerAt) {
        for (int i = 0; i < count; ++i) {
            const double r = i == count - 1 ? 0.5 : 1.0;
            const double x = 0.1 * i, y = 5.0;
            dtr_DelPoint* p[3];
            for (int k = 0; k < 3; ++k) {
                const double a = (90.0 + 120.0 * k) * M_PI / 180.0;
                const double u = x + r * std::cos(a), v = y + r * std::sin(a);
                points.push_back(std::make_unique<dtr_DelPoint>(u, v, 0.0, gsl_Point(u, v, 0.0), 0,
                                                                k == 0 ? dtr_DPOnEdge : dtr_DPInternal,
                                                                k == 0 ? coedge : nullptr));
                p[k] = points.back().get();
            }
            tris.push_back(std::make_unique<dtr_DelTri>(p[0], p[1], p[2], nullptr, nullptr, nullptr, i));
            tris.back()->SetType(i == cornerAt ? dtr_C_TYPE : dtr_I_TYPE);
            nodes.push_back(std::make_unique<max_MedialAxisNode>(tris.back().get()));
        }
        for (int i = 0; i + 1 < count; ++i) {
            const dtr_DelTri* pair[2] = {tris[i].get(), tris[i + 1].get()};
            edges.push_back(std::make_unique<max_MedialAxisEdge>(nodes[i].get(), nodes[i + 1].get(), pair, 2));
            nodes[i]->AttachEdge(edges.back().get());
            nodes[i + 1]->AttachEdge(edges.back().get());
        }
    }
    std::vector<std::unique_ptr<dtr_DelPoint>> points;
    std::vector<std::unique_ptr<dtr_DelTri>> tris;
    std::vector<std::unique_ptr<max_MedialAxisNode>> nodes;
    std::vector<std::unique_ptr<max_MedialAxisEdge>> edges;
};


}  // namespace

// The walk from a node goes through every node beside the coedge however long the axis is, on a
// small stack, and stops at a skipped node.
TEST(As2Sides, SmallestRadiusWalkOnALongAxis) {
    Sheet square(std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10});
    ASSERT_TRUE(square.face);
    const gml_CoedgeGI* coedge = square.face->LoopFirstCoedge(1);
    const int n = 20000;
    LongAxis whole(coedge, n, -1), cut(coedge, n, n / 2);
    const double last = whole.tris.back()->ApproxCircumRadius(square.face);
    const double first = whole.tris.front()->ApproxCircumRadius(square.face);
    ASSERT_LT(last, first);
    double wholeRadius = 1e21, cutRadius = 1e21, fromEnd = 1e21;
    ASSERT_TRUE(OnSmallStack([&] {
        square.sub.SmallestRadiusFrom(coedge, whole.nodes.front().get(), square.face, wholeRadius);
        square.sub.SmallestRadiusFrom(coedge, cut.nodes.front().get(), square.face, cutRadius);
        // Every edge is marked now: a second walk stays at its node.
        square.sub.SmallestRadiusFrom(coedge, whole.nodes[1].get(), square.face, fromEnd);
    }));
    EXPECT_EQ(wholeRadius, last);
    EXPECT_EQ(cutRadius, first);
    EXPECT_EQ(fromEnd, whole.tris[1]->ApproxCircumRadius(square.face));
    for (const auto& e : whole.edges) ASSERT_TRUE(e->Visited());
    EXPECT_TRUE(cut.edges[n / 2 - 1]->Visited());
    EXPECT_FALSE(cut.edges[n / 2]->Visited());
}

}  // namespace CAE_TEST_FILE
