// Cuts across thin regions (T chains) and through ring-shaped faces: the subtended-angle test of
// a cut's ends, the T-chain finder on faces with round lobes, the sweeps with their class rules,
// the ring test of a medial axis and the single cut of a ring face, and the interrupt and split
// cap inside these sweeps.
#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/uti/uti_InterruptedException.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "as2_plane_face.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

namespace CAE_TEST_FILE {

namespace {

using mes_reason::Reason;
using Pieces = std::vector<mut_test::Piece>;

constexpr double kDeg = M_PI / 180.0;

// Opens the working state to the tests.
class Probe : public as2_AutoSubdivider2D {
public:
    Probe() { m_FaceMATable = new as2_FaceMATable(100); }
    void Work(gml_FaceGI* face, int cap = 0) {
        if (m_Faces.length() == 0) {
            m_AncestorGC = face->PtrOriginalGC();
            m_FaceSplitCap = cap;
            m_FaceSplitsStart = m_NumSplits;
        }
        face->SetOriginalGC(face, true);
        m_Faces.append(face);
    }
    void SetAngleLimit(double degrees) { m_SubtendedAngleLimit = degrees; }
    int ClassOf(const gml_FaceGI* face) const { return m_FaceMATable->GetClass(m_FaceMATable->Find(face)); }
    bool Released() const { return !m_FaceMATable && m_Faces.length() == 0; }
};

// Answers the interrupt poll from a given poll on, and runs a hook at every poll.
class Sink : public cmdC_WIPSink {
public:
    int polls = 0;
    int interruptFrom = 0;  // 0: never
    std::function<void(int)> onPoll;
    void Post(const cmdC_WIPEvent&) override {}
    bool Interrupted() override {
        ++polls;
        if (onPoll) onPoll(polls);
        return interruptFrom > 0 && polls >= interruptFrom;
    }
};

class SinkScope {
public:
    explicit SinkScope(Sink& s) { cmdC_WIP::Get().SetSink(&s); }
    ~SinkScope() { cmdC_WIP::Get().SetSink(nullptr); }
};

// A sheet model and its planar face.
struct Sheet {
    explicit Sheet(cax_BODY body) : model(vtp_fixtures::ModelOf(body)) {
        if (model) face = As2PlaneFace(*model);
    }
    explicit Sheet(const std::vector<Pieces>& loops) : Sheet(cax_BODY{mut_test::LoopsBody(loops)}) {}
    double Area() const {
        double sum = 0.0;
        for (gml_GeometricComponent* c : model->GetComps(FACE_TYPE)) sum += static_cast<gml_FaceGI*>(c)->GetArea(1e-6);
        return sum;
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
};

Pieces Square(double a, double b) { return mut_test::Polygon({{a, a}, {b, a}, {b, b}, {a, b}}); }

// A round lobe of radius r about (cx, 0) opening into a slot of width w, towards +x (right) or
// -x; the arc runs from the slot's one side round the lobe to its other side.
mut_test::Piece Lobe(double r, double cx, double w, bool right) {
    const double x0 = std::sqrt(r * r - w * w / 4);
    if (right) return mut_test::Arc(cx + x0, w / 2, cx + x0, -w / 2, cx, 0);
    return mut_test::Arc(cx - x0, -w / 2, cx - x0, w / 2, cx, 0);
}

// A keyhole: a lobe of radius 2 at the origin and a slot of width 1 to x = 8 (class 2: one
// edge-like end, and T triangles filling the lobe).
Pieces Keyhole() {
    const double x0 = std::sqrt(3.75);
    return {Lobe(2, 0, 1, true), mut_test::Piece{x0, -0.5, 8, -0.5}, mut_test::Piece{8, -0.5, 8, 0.5},
            mut_test::Piece{8, 0.5, x0, 0.5}};
}

// A 6 x 6 square with a lobe of radius 2 about (-1.5, 0) on its left side (class 8).
Pieces SquareWithLobe() {
    const double m = std::sqrt(4 - 2.25);
    Pieces out = {mut_test::Arc(0, m, 0, -m, -1.5, 0)};
    for (const auto& piece : mut_test::Polygon({{0, -m}, {0, -3}, {6, -3}, {6, 3}, {0, 3}, {0, m}})) out.push_back(piece);
    out.pop_back();  // the closing side from (0, m) back to (0, -m) is the arc's chord
    return out;
}

// The same square with a second lobe, of radius 2.5, about (7.5, 0) on its right side.
Pieces SquareWithTwoLobes() {
    const double m = std::sqrt(4 - 2.25), n = std::sqrt(6.25 - 2.25);
    Pieces out = {mut_test::Arc(0, m, 0, -m, -1.5, 0)};
    for (const auto& piece : mut_test::Polygon({{0, -m}, {0, -3}, {6, -3}, {6, -n}})) out.push_back(piece);
    out.pop_back();
    out.push_back(mut_test::Arc(6, -n, 6, n, 7.5, 0));
    for (const auto& piece : mut_test::Polygon({{6, n}, {6, 3}, {0, 3}, {0, m}})) out.push_back(piece);
    out.pop_back();
    return out;
}

// Lobes of radii r1 (mouth w1, at x = 0) and r2 (mouth w2, at x = 12) joined by a tapering slot.
Pieces TwoLobes(double r1, double w1, double r2, double w2) {
    const double xa = std::sqrt(r1 * r1 - w1 * w1 / 4), xb = 12 - std::sqrt(r2 * r2 - w2 * w2 / 4);
    return {Lobe(r1, 0, w1, true), mut_test::Piece{xa, -w1 / 2, xb, -w2 / 2}, Lobe(r2, 12, w2, false),
            mut_test::Piece{xb, w2 / 2, xa, w1 / 2}};
}

// A disc of radius 5 in two half circles: every triangle is T.
Pieces Disc() { return {mut_test::Arc(5, 0, -5, 0, 0, 0), mut_test::Arc(-5, 0, 5, 0, 0, 0)}; }

const gml_CoedgeGI* CoedgeOfType(const gml_FaceGI* face, int type) {
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    const gml_CoedgeGI* found = nullptr;
    for (int i = 0; i < n && !found; ++i)
        if (coedges[i]->Type() == type) found = coedges[i];
    mem_Free(coedges);
    return found;
}

bool Near(const gsl_Point& p, double x, double y) { return std::hypot(p.X() - x, p.Y() - y) < 1e-6; }

}  // namespace

// ---- subtended angle between the ends of a cut ---------------------------------------------------

TEST(As2ThinRegions, StretchSubtendsTheLimitBetweenItsEnds) {
    // A face bounded by an arc of 200 degrees (radius 5, from -10 to 190 degrees) and its chord.
    const double r = 5;
    const auto at = [&](double deg) { return gsl_Point(r * std::cos(deg * kDeg), r * std::sin(deg * kDeg), 0); };
    const gsl_Point a = at(-10), b = at(190);
    Sheet s({{mut_test::Arc(a.X(), a.Y(), b.X(), b.Y(), 0, 0), mut_test::Piece{b.X(), b.Y(), a.X(), a.Y()}}});
    ASSERT_TRUE(s.face);
    const gml_CoedgeGI* arc = CoedgeOfType(s.face, 2);
    const gml_CoedgeGI* chord = CoedgeOfType(s.face, 1);
    ASSERT_TRUE(arc && chord);
    const gml_VertexGI* arcStart = arc->StartVertex();
    gsl_Point startAt;
    arcStart->GetCoords(startAt);
    const double startDeg = std::atan2(startAt.Y(), startAt.X()) / kDeg;

    // Points on the arc (at an angle), at the arc's start vertex, on the chord, or inside.
    enum Kind { kOnArc, kAtStart, kOnChord, kInside };
    struct End {
        Kind kind;
        double deg;
    };
    auto point = [&](const End& e, int index) {
        gsl_Point p = e.kind == kAtStart ? startAt : e.kind == kOnChord ? gsl_Point(e.deg, a.Y(), 0) : at(e.deg);
        if (e.kind == kInside) p = gsl_Point(0, 1, 0);
        const dtr_DPType type = e.kind == kAtStart ? dtr_DPOnVertex : e.kind == kInside ? dtr_DPInternal : dtr_DPOnEdge;
        const void* owner = e.kind == kAtStart ? static_cast<const void*>(arcStart)
                            : e.kind == kOnChord ? static_cast<const void*>(chord)
                            : e.kind == kInside  ? nullptr
                                                 : static_cast<const void*>(arc);
        return std::make_unique<dtr_DelPoint>(p.X(), p.Y(), 0.0, p, index, type, owner);
    };
    struct Case {
        const char* name;
        End p1, p2, p3;
        double limit;
        bool expected;
    } cases[] = {
        {"99 degrees", {kOnArc, 20}, {kOnArc, 119}, {kOnArc, 70}, 100, false},
        {"100 degrees", {kOnArc, 20}, {kOnArc, 120}, {kOnArc, 70}, 100, true},
        {"99 degrees either side of 0", {kOnArc, -5}, {kOnArc, 94}, {kOnArc, 45}, 100, false},
        {"100 degrees either side of 0", {kOnArc, -5}, {kOnArc, 95}, {kOnArc, 45}, 100, true},
        {"reversed ends", {kOnArc, 150}, {kOnArc, 50}, {kOnArc, 70}, 100, true},
        {"from the arc's vertex, 99", {kAtStart, 0}, {kOnArc, startDeg + 99}, {kOnArc, 70}, 100, false},
        {"from the arc's vertex, 100", {kAtStart, 0}, {kOnArc, startDeg + 100}, {kOnArc, 70}, 100, true},
        {"within 0.02 in parameter", {kOnArc, 60}, {kOnArc, 60 + 0.019 / kDeg}, {kOnArc, 70}, 0, false},
        {"just beyond 0.02", {kOnArc, 60}, {kOnArc, 60 + 0.021 / kDeg}, {kOnArc, 70}, 0, true},
        {"third point inside", {kOnArc, 20}, {kOnArc, 160}, {kInside, 0}, 100, false},
        {"an end inside", {kInside, 0}, {kOnArc, 160}, {kOnArc, 70}, 100, false},
        {"along the straight chord", {kOnChord, -4}, {kOnChord, 4}, {kOnChord, 0}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe sub;
        sub.SetAngleLimit(c.limit);
        auto p1 = point(c.p1, 0), p2 = point(c.p2, 1), p3 = point(c.p3, 2);
        EXPECT_EQ(sub.StretchSubtendsEnough(s.face, p1.get(), p2.get(), p3.get()), c.expected);
    }
}

// ---- T chains --------------------------------------------------------------------------------------

TEST(As2ThinRegions, LobeIsCutOffAcrossItsMouth) {
    Sheet s({Keyhole()});
    ASSERT_TRUE(s.face);
    Probe sub;
    sub.Work(s.face);
    max_MedialAxis* axis = sub.GetMedialAxis(s.face);
    sub.ClassifyFace(s.face, axis, true, false);
    EXPECT_EQ(sub.ClassOf(s.face), 2);

    as2_SplitDataArray records(50);
    ASSERT_TRUE(sub.FindTChainSplits(s.face, axis, &records));
    ASSERT_EQ(records.Count(), 1);
    const as2_SplitDataForm* cut = records.GetItems()[0];
    gsl_Point p, q;
    cut->GetStartPoint(p);
    cut->GetEndPoint(q);
    const double x0 = std::sqrt(3.75);
    EXPECT_TRUE((Near(p, x0, 0.5) && Near(q, x0, -0.5)) || (Near(p, x0, -0.5) && Near(q, x0, 0.5)));
    EXPECT_TRUE(cut->GetStartVertex() && cut->GetEndVertex());
    EXPECT_LT(cut->Cost(), 10000.0);

    // The lobe's arc turns by some 330 degrees between the mouth's corners: a limit beyond it
    // refuses every cut inside the chain.
    Probe strict;
    strict.Work(s.face);
    strict.SetAngleLimit(340);
    max_MedialAxis* again = strict.GetMedialAxis(s.face);
    as2_SplitDataArray none(50);
    EXPECT_FALSE(strict.FindTChainSplits(s.face, again, &none));
    EXPECT_EQ(none.Count(), 0);
}

TEST(As2ThinRegions, AllTFaceIsClassOneAndNotCut) {
    Sheet s({Disc()});
    ASSERT_TRUE(s.face);
    Probe sub;
    sub.Work(s.face);
    max_MedialAxis* axis = sub.GetMedialAxis(s.face);
    ASSERT_TRUE(axis->DDT()->IsAllTType());
    as2_SplitDataArray records(50);
    EXPECT_FALSE(sub.FindTChainSplits(s.face, axis, &records));
    sub.SplitByClassification();
    EXPECT_EQ(sub.ClassOf(s.face), 1);
    EXPECT_EQ(sub.NumSplits(), 0);
    EXPECT_EQ(s.model->NumberOfFaces(), 1);
}

// Within one call a later chain is cut only when its cut is cheaper than every earlier chain's.
// The same two lobes in both orders along the axis: in one order both are cut, the cheaper cut
// second; in the other only the cheaper one.
TEST(As2ThinRegions, SecondChainOnlyWhenCheaper) {
    int pairs = 0, singles = 0;
    double cheaper[2] = {0, 0};
    const double shapes[2][4] = {{3, 3, 2, 0.5}, {2, 0.5, 3, 3}};
    for (int k = 0; k < 2; ++k) {
        const double* d = shapes[k];
        SCOPED_TRACE(k);
        Sheet s({TwoLobes(d[0], d[1], d[2], d[3])});
        ASSERT_TRUE(s.face);
        Probe sub;
        sub.Work(s.face);
        as2_SplitDataArray records(50);
        ASSERT_TRUE(sub.FindTChainSplits(s.face, sub.GetMedialAxis(s.face), &records));
        as2_SplitDataForm** items = records.GetItems();
        if (records.Count() == 2) {
            ++pairs;
            EXPECT_LT(items[1]->Cost(), items[0]->Cost());
            cheaper[k] = items[1]->Cost();
        } else {
            ASSERT_EQ(records.Count(), 1);
            ++singles;
            cheaper[k] = items[0]->Cost();
        }
    }
    EXPECT_EQ(pairs, 1);
    EXPECT_EQ(singles, 1);
    // The cut kept alone is the cheaper lobe's, the one cut second in the other order.
    EXPECT_NEAR(cheaper[0], cheaper[1], 1e-6);
}

// ---- the sweeps ------------------------------------------------------------------------------------

TEST(As2ThinRegions, SweepsCutLobesAndEnd) {
    struct Case {
        const char* name;
        std::vector<Pieces> loops;
        int leastSplits;
    } cases[] = {
        {"keyhole, class 2", {Keyhole()}, 1},
        {"square with a lobe, class 8", {SquareWithLobe()}, 1},
        {"square with two lobes", {SquareWithTwoLobes()}, 2},
        {"two lobes, class 1", {TwoLobes(3, 3, 2, 0.5)}, 0},
        {"square frame, no T chain", {Square(0, 10), Square(3, 7)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.loops);
        ASSERT_TRUE(s.face);
        const double area = s.Area();
        Probe sub;
        sub.Work(s.face);
        sub.SplitByClassification();
        if (c.leastSplits == 0) {
            EXPECT_EQ(sub.NumSplits(), 0);
        } else {
            EXPECT_GE(sub.NumSplits(), c.leastSplits);
        }
        EXPECT_EQ(sub.WorkingFaces().length(), s.model->NumberOfFaces());
        EXPECT_NEAR(s.Area(), area, 1e-6 * area);
    }
}

// A class-2 face is examined in the first sweep only. The interrupt poll made per face sets the
// angle limit: the first face polled (the class-2 keyhole, or a class-8 control) meets a limit
// nothing passes, everything after the first poll the usual 100 degrees. A class-8 square with a
// lobe, cut in the first sweep, brings a second sweep: the control face is cut in it, the keyhole
// is not.
TEST(As2ThinRegions, ClassTwoOnlyInTheFirstSweep) {
    struct Case {
        const char* name;
        std::vector<Pieces> loops;
        bool cutLater;
    } cases[] = {{"class 2", {Keyhole()}, false}, {"class 8", {SquareWithLobe()}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet late(c.loops), lobe({SquareWithLobe()});
        ASSERT_TRUE(late.face && lobe.face);
        Probe sub;
        sub.Work(late.face);
        sub.Work(lobe.face);
        Sink sink;
        sink.onPoll = [&](int poll) { sub.SetAngleLimit(poll == 1 ? 400 : 100); };
        SinkScope scope(sink);
        sub.SplitByClassification();
        EXPECT_GT(lobe.model->NumberOfFaces(), 1);
        EXPECT_EQ(late.model->NumberOfFaces() > 1, c.cutLater);
    }
}

TEST(As2ThinRegions, SplitCapBoundsTheSweeps) {
    Sheet free({SquareWithTwoLobes()});
    ASSERT_TRUE(free.face);
    Probe unbounded;
    unbounded.Work(free.face);
    unbounded.SplitByClassification();
    ASSERT_GE(unbounded.NumSplits(), 2);

    Sheet s({SquareWithTwoLobes()});
    ASSERT_TRUE(s.face);
    Probe sub;
    sub.Work(s.face, 1);
    EXPECT_EQ(Reason([&] { sub.SplitByClassification(); }), "Error: Failed to mesh face, manual subdivision necessary");
    EXPECT_EQ(sub.NumSplits(), 1);
}

// ---- ring faces ------------------------------------------------------------------------------------

TEST(As2RingFaces, RingTestOfTheMedialAxis) {
    struct Case {
        const char* name;
        cax_BODY body;
        bool ring;
    } cases[] = {
        {"annulus", dtr_fixtures::Tube(5, 3), true},
        {"square frame: junctions at its corners", cax_BODY{mut_test::LoopsBody({Square(0, 10), Square(3, 7)})}, false},
        {"keyhole: an edge-like end", cax_BODY{mut_test::LoopsBody({Keyhole()})}, false},
        {"two lobes: an open chain of I nodes", cax_BODY{mut_test::LoopsBody({TwoLobes(3, 3, 2, 0.5)})}, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.body);
        ASSERT_TRUE(s.face);
        Probe sub;
        sub.Work(s.face);
        max_MedialAxis* axis = sub.GetMedialAxis(s.face);
        std::vector<const max_MedialAxisNode*> buffer(size_t(axis->NumMANodes()) + 1);
        int count = -1;
        EXPECT_EQ(as2_AutoSubdivider2D::IsRingMedialAxis(axis, buffer.data(), count), c.ring);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, axis->NumMANodes());
        int ringNodes = 0, jOrE = 0, ringEdges = 0;
        const auto isRing = [](const max_MedialAxisNode* n) {
            return n->Triangle()->type() == dtr_I_TYPE || n->Triangle()->type() == dtr_FJ_TYPE;
        };
        for (const max_MedialAxisNode* n : axis->MANodes()) {
            ringNodes += isRing(n) ? 1 : 0;
            jOrE += n->Triangle()->type() == dtr_J_TYPE || n->Triangle()->type() == dtr_E_TYPE ? 1 : 0;
        }
        for (int i = 0; i < axis->NumMAEdges(); ++i)
            ringEdges += isRing(axis->GetMAEdge(i)->StartNode()) && isRing(axis->GetMAEdge(i)->EndNode()) ? 1 : 0;
        if (std::string(c.name).rfind("two lobes", 0) == 0) {
            // The case is what its name says: ring nodes and no junction, but an open chain.
            EXPECT_GT(ringNodes, 0);
            EXPECT_EQ(jOrE, 0);
            EXPECT_LT(ringEdges, ringNodes);
        }
    }
}

TEST(As2RingFaces, OneCutTheCheapestOverAllTriangles) {
    Sheet s(dtr_fixtures::Tube(5, 3));
    ASSERT_TRUE(s.face);
    Probe sub;
    sub.Work(s.face);
    as2_SplitDataArray records(50);
    ASSERT_TRUE(sub.SplitRingFace(s.face, &records));
    ASSERT_EQ(records.Count(), 1);
    const as2_SplitDataForm* cut = records.GetItems()[0];
    // From the outer circle to the inner one.
    gsl_Point p, q;
    cut->GetStartPoint(p);
    cut->GetEndPoint(q);
    const double rp = std::hypot(p.X(), p.Y()), rq = std::hypot(q.X(), q.Y());
    EXPECT_NEAR(std::min(rp, rq), 3.0, 1e-6);
    EXPECT_NEAR(std::max(rp, rq), 5.0, 1e-6);
    // No triangle's own cheapest edge cut is cheaper.
    for (dtr_DelTri* t : sub.GetMedialAxis(s.face)->GetDomainTriangles()) {
        as2_SplitDataForm* found = nullptr;
        if (!sub.BestSplitInTriangle(s.face, t, 0.0, found)) continue;
        EXPECT_GE(found->Cost(), cut->Cost() - 1e-9);
        delete found;
    }

    // A face that is no ring gets no cut.
    Sheet frame({Square(0, 10), Square(3, 7)});
    ASSERT_TRUE(frame.face);
    Probe other;
    other.Work(frame.face);
    as2_SplitDataArray none(50);
    EXPECT_FALSE(other.SplitRingFace(frame.face, &none));
    EXPECT_EQ(none.Count(), 0);
    other.SplitRingFaces();
    EXPECT_EQ(other.NumSplits(), 0);
}

// ---- interrupts ------------------------------------------------------------------------------------

TEST(As2ThinRingSweeps, InterruptPerFace) {
    struct Case {
        const char* name;
        std::function<void(Probe&)> sweep;
    } cases[] = {
        {"thin regions", [](Probe& p) { p.SplitByClassification(); }},
        {"ring faces", [](Probe& p) { p.SplitRingFaces(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet first({Square(0, 10), Square(3, 7)}), second({Square(0, 4)});
        ASSERT_TRUE(first.face && second.face);
        gml_GeometricComponent* ancestor = first.face->PtrOriginalGC();
        Probe sub;
        sub.Work(first.face);
        sub.Work(second.face);
        Sink sink;
        sink.interruptFrom = 2;  // at the second face
        SinkScope scope(sink);
        try {
            c.sweep(sub);
            ADD_FAILURE() << "no interrupt";
        } catch (const uti_InterruptedException& e) {
            EXPECT_EQ(e.Kind(), 2);
        }
        EXPECT_EQ(sink.polls, 2);
        EXPECT_TRUE(sub.Released());
        EXPECT_EQ(first.face->PtrOriginalGC(), ancestor);
        EXPECT_EQ(second.face->PtrOriginalGC(), ancestor);
    }
}

// ---- through the driver ----------------------------------------------------------------------------

// The per-face worker runs both strategies: faces with lobes are cut, and every face ends with
// pieces covering it or with a text of the message table (the kernel may refuse a cut that joins
// two loops), never a crash or an endless sweep.
TEST(As2ThinRingSweeps, ThroughTheDriver) {
    struct Case {
        const char* name;
        cax_BODY body;
        bool cut;
    } cases[] = {
        {"keyhole", cax_BODY{mut_test::LoopsBody({Keyhole()})}, true},
        {"square with two lobes", cax_BODY{mut_test::LoopsBody({SquareWithTwoLobes()})}, true},
        {"disc", cax_BODY{mut_test::LoopsBody({Disc()})}, false},
        {"annulus", dtr_fixtures::Tube(5, 3), true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.body);
        ASSERT_TRUE(s.face);
        const gml_FaceGI* face = s.face;
        const double area = face->GetArea(1e-6);
        // The model's other faces (a solid's annulus has neighbours) are no pieces of it.
        std::set<const gml_GeometricComponent*> others;
        for (gml_GeometricComponent* g : s.model->GetComps(FACE_TYPE))
            if (g != face) others.insert(g);
        as2_AutoSubdivider2D sub;
        const std::string reason = Reason([&] { sub.ApplyAutoPartition(&face, 1, 0); });
        if (!reason.empty()) {
            bool known = false;
            for (int i = 0; i <= 22; ++i) known = known || reason == as2_MessageText(i);
            EXPECT_TRUE(known) << reason;
            EXPECT_FALSE(c.cut) << reason;
            continue;
        }
        if (c.cut) {
            EXPECT_TRUE(sub.SplitsApplied());
        }
        double sum = 0.0;
        int pieces = 0;
        for (gml_GeometricComponent* g : s.model->GetComps(FACE_TYPE)) {
            if (others.count(g)) continue;
            sum += static_cast<gml_FaceGI*>(g)->GetArea(1e-6);
            ++pieces;
        }
        EXPECT_EQ(pieces, s.model->NumberOfFaces() - int(others.size()));
        EXPECT_NEAR(sum, area, 1e-6 * area);
    }
}

}  // namespace CAE_TEST_FILE
