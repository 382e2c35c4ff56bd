// The classification-driven pass with its global recursion, and the splits of faces whose sides
// turn too much: sweeps, settled and failed faces, the choice of recursion faces, depth and
// progress, and which coedges of a side a side cut is sought from.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Point.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "as2/as2_debug_level.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/vtp_models.h"
#include "gml/debug_capture.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_fixtures::ModelOf;

gml_FaceGI* FirstFace(const gml_GeometricModel& model) {
    return static_cast<gml_FaceGI*>(model.GetComps(FACE_TYPE).at(0));
}

// A planar sheet and its face.
struct Sheet {
    explicit Sheet(cax_BODY body) : model(ModelOf(body)) {
        if (model) face = FirstFace(*model);
    }
    explicit Sheet(const std::vector<double>& xy) : Sheet(dtr_fixtures::PolygonSheet(xy)) {}
    explicit Sheet(const std::vector<std::vector<mut_test::Piece>>& loops)
        : Sheet(cax_BODY{mut_test::LoopsBody(loops)}) {}
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
};

// Shapes of known class (the wide corner window): a triangle is class 4, a long rectangle class 5,
// a T of three flat-ended arms class 7, a plate with a round hole class 8.
const std::vector<double> kTriangle = {0, 0, 10, 0, 5, 8};
const std::vector<double> kRectangle = {0, 0, 10, 0, 10, 2, 0, 2};
const std::vector<double> kTee = {0, 0, 30, 0, 30, 4, 17, 4, 17, 20, 13, 20, 13, 4, 0, 4};
std::vector<std::vector<mut_test::Piece>> PlateWithRoundHole() {
    return {mut_test::Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}),
            {mut_test::Arc(13, 10, 7, 10, 10, 10), mut_test::Arc(7, 10, 13, 10, 10, 10)}};
}
std::vector<double> Heptagon() {
    std::vector<double> xy;
    for (int i = 0; i < 7; ++i) {
        xy.push_back(10 * std::cos(2 * M_PI * i / 7));
        xy.push_back(10 * std::sin(2 * M_PI * i / 7));
    }
    return xy;
}

// A drop: a corner of 60 degrees at the origin whose sides run tangentially into an arc of 240
// degrees (class 0). With `kink` the lower side is bent inwards at its middle into a reflex
// corner of that many degrees.
std::vector<std::vector<mut_test::Piece>> Drop(double kink = 0) {
    using mut_test::Piece;
    const double tx = 7.5, ty = 5 * std::sqrt(3.0) / 2;
    std::vector<Piece> loop = {Piece{0, 0, tx, ty}, mut_test::Arc(tx, ty, tx, -ty, 10, 0, true)};
    if (kink == 0) {
        loop.push_back(Piece{tx, -ty, 0, 0});
    } else {
        const double half = std::hypot(tx, ty) / 2;
        const double h = half * std::tan((kink - 180) / 2 * M_PI / 180);
        const double kx = tx / 2 + h * ty / (2 * half), ky = -ty / 2 + h * tx / (2 * half);
        loop.push_back(Piece{tx, -ty, kx, ky});
        loop.push_back(Piece{kx, ky, 0, 0});
    }
    return {loop};
}

// Records milestones.
class Sink : public cmdC_WIPSink {
public:
    std::vector<double> percents;
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kMilestone) percents.push_back(e.percent);
    }
    bool Interrupted() override { return false; }
};

class SinkScope {
public:
    explicit SinkScope(Sink& s) { cmdC_WIP::Get().SetSink(&s); }
    ~SinkScope() { cmdC_WIP::Get().SetSink(nullptr); }
};

using CaptureDebug = DebugCapture;

// What the stand-in strategies do with each face: answers in turn (the last one repeats), and
// every call with the class and the depth it was made at.
enum Answer { kNo, kYes, kThrow, kReflex };
struct Script {
    std::map<const gml_FaceGI*, std::vector<Answer>> answers;
    struct Call {
        const gml_FaceGI* face;
        int faceClass;
        int depth;
    };
    std::vector<Call> calls;
    int CallsOn(const gml_FaceGI* face) const {
        int n = 0;
        for (const Call& c : calls) n += c.face == face;
        return n;
    }
};
Script* g_Script = nullptr;

// Opens the pass's working state to the tests and lets stand-ins play the class strategies.
class Probe : public as2_AutoSubdivider2D {
public:
    explicit Probe(Script* script = nullptr) {
        m_FaceMATable = new as2_FaceMATable(100);
        Cap(64);
        g_Script = script;
        if (script) m_ClassStrategyStandIn = &StandIn;
    }
    ~Probe() { g_Script = nullptr; }
    // Takes the face into the working faces as the worker does: its own ancestor, so that the
    // pieces split off it are found.
    void Work(gml_FaceGI* face) {
        if (m_Faces.length() == 0) m_AncestorGC = face->PtrOriginalGC();
        face->SetOriginalGC(face, true);
        m_Faces.append(face);
    }
    void SetDepth(int depth) { m_Depth = depth; }
    void Cap(int n) {
        m_FaceSplitCap = n;
        m_FaceSplitsStart = m_NumSplits;
    }
    void SetRecurseReflexFaces(bool on) { m_RecurseReflexFaces = on; }
    bool RecurseReflexFaces() const { return m_RecurseReflexFaces; }
    int ClassOf(const gml_FaceGI* face) {
        ClassifyFaceAgain(face, false);
        return m_FaceMATable->GetClass(m_FaceMATable->Find(face));
    }
    void SetClassOf(const gml_FaceGI* face, int cls) { m_FaceMATable->SetClass(m_FaceMATable->Find(face), cls); }
    bool Settled(const gml_FaceGI* face) { return m_FaceMATable->IsSettled(m_FaceMATable->Find(face)); }
    std::vector<const gml_GeometricComponent*> Order() const {
        return std::vector<const gml_GeometricComponent*>(m_Faces.begin(), m_Faces.end());
    }

private:
    static bool StandIn(as2_AutoSubdivider2D& sub, int faceClass, const gml_FaceGI* face, bool& reflex) {
        auto& answers = g_Script->answers[face];
        const int n = g_Script->CallsOn(face);
        g_Script->calls.push_back({face, faceClass, sub.Depth()});
        const Answer a = answers.empty() ? kNo : answers[std::size_t(std::min<int>(n, int(answers.size()) - 1))];
        if (a == kThrow) mut_MesException(atr_String("stand-in failure"), false).Throw("as2_class_pass_test", __LINE__);
        if (a == kReflex) reflex = true;
        return a == kYes;
    }
};

}  // namespace

// ---- the classification-driven pass ------------------------------------------------------------

TEST(As2ClassPass, ShapesOfKnownClass) {
    Probe p;
    struct Case {
        Sheet sheet;
        int cls;
    };
    Case cases[] = {{Sheet(kTriangle), 4}, {Sheet(kRectangle), 5}, {Sheet(kTee), 7}, {Sheet(PlateWithRoundHole()), 8},
                    {Sheet(Drop()), 0},    {Sheet(Drop(220)), 0},  {Sheet(Drop(200)), 0}};
    for (Case& c : cases) {
        ASSERT_TRUE(c.sheet.face);
        EXPECT_EQ(p.ClassOf(c.sheet.face), c.cls);
    }
    EXPECT_TRUE(p.HasReflexCorner(cases[5].sheet.face, 216));
    EXPECT_FALSE(p.HasReflexCorner(cases[6].sheet.face, 216));
    EXPECT_TRUE(p.HasReflexCorner(cases[6].sheet.face, 185));
}

// With no working faces only the 90 % milestone is posted, the warning is printed at debug level
// 2 and nothing recurses.
TEST(As2ClassPass, NoWorkingFaces) {
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        As2DebugLevel debug(level);
        Sink sink;
        SinkScope scope(sink);
        CaptureDebug out;
        Probe p;
        p.SetDepth(1);
        p.SplitByClassRecursively(4, 3, 50, 25);
        EXPECT_EQ(sink.percents, std::vector<double>{72.0});
        EXPECT_EQ(out.Text().find("Warning: Auto splitting applies global recursion. ") != std::string::npos,
                  level > 1);
        EXPECT_EQ(p.Depth(), 1);
        EXPECT_EQ(p.WorkingFaces().length(), 0);
    }
}

// A face whose strategy throws is skipped by the later sweeps of the call (an unsettled class-8
// face would be visited by each), and is still chosen for the recursion: at depth 4 the recursion
// does nothing and the chosen faces come back first.
TEST(As2ClassPass, FailedFaceSkippedButRecursed) {
    for (Answer plateAnswer : {kThrow, kNo}) {
        SCOPED_TRACE(plateAnswer);
        Sheet triangle(kTriangle), plate(PlateWithRoundHole());
        ASSERT_TRUE(triangle.face && plate.face);
        Script script;
        script.answers[triangle.face] = {kYes, kNo};  // splits in the first sweep only
        script.answers[plate.face] = {plateAnswer};
        Probe p(&script);
        p.SetDepth(4);
        p.Work(triangle.face);
        p.Work(plate.face);
        p.SplitByClassRecursively(1, 1, 0, 100);
        EXPECT_EQ(script.CallsOn(triangle.face), 2);
        EXPECT_EQ(script.CallsOn(plate.face), plateAnswer == kThrow ? 1 : 2);
        const std::vector<const gml_GeometricComponent*> order = {plate.face, triangle.face};
        EXPECT_EQ(p.Order(), order);
        EXPECT_EQ(p.Depth(), 4);
    }
}

// A class-7 face its strategy never splits stays unsettled and is visited by the second stage after
// every first stage; a class-5 face is settled once its strategy finds nothing.
TEST(As2ClassPass, ClassSevenVisitedAfterEveryFirstStage) {
    Sheet rectangle(kRectangle), tee(kTee);
    ASSERT_TRUE(rectangle.face && tee.face);
    Script script;
    script.answers[rectangle.face] = {kYes, kYes, kNo};
    script.answers[tee.face] = {kNo};
    Probe p(&script);
    p.SetDepth(4);
    p.Work(rectangle.face);
    p.Work(tee.face);
    p.SplitByClassRecursively(1, 1, 0, 100);
    EXPECT_EQ(script.CallsOn(rectangle.face), 3);
    EXPECT_EQ(script.CallsOn(tee.face), 3);
    for (const Script::Call& c : script.calls) EXPECT_EQ(c.faceClass, c.face == tee.face ? 7 : 5);
    EXPECT_TRUE(p.Settled(rectangle.face));
    EXPECT_FALSE(p.Settled(tee.face));
}

// A first stage whose every sweep splits ends after 12 sweeps, and the second stage runs.
TEST(As2ClassPass, FirstStageEndsAfterTwelveSweeps) {
    Sheet triangle(kTriangle), rectangle(kRectangle);
    ASSERT_TRUE(triangle.face && rectangle.face);
    Script script;
    script.answers[triangle.face] = {kYes};
    script.answers[rectangle.face] = {kNo};
    Probe p(&script);
    p.SetDepth(4);
    p.Work(triangle.face);
    p.Work(rectangle.face);
    p.SplitByClassRecursively(1, 1, 0, 100);
    EXPECT_EQ(script.CallsOn(triangle.face), 12);
    EXPECT_EQ(script.CallsOn(rectangle.face), 1);
    ASSERT_FALSE(script.calls.empty());
    EXPECT_EQ(script.calls.back().face, rectangle.face);
}

// Only the reflex selection found on entry widens the choice of recursion faces: a face with a
// corner of 220 degrees is chosen, one of 200 is not, and a reflex flag raised by a strategy of
// the call is cleared before the recursion without widening this call's choice.
TEST(As2ClassPass, ReflexSelection) {
    struct Case {
        double kink;
        bool onEntry;
        bool raisedInCall;
        bool chosen;
    } cases[] = {{220, true, false, true}, {200, true, false, false}, {220, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kink << " " << c.onEntry);
        Sheet triangle(kTriangle), drop(Drop(c.kink));
        ASSERT_TRUE(triangle.face && drop.face);
        Script script;
        script.answers[triangle.face] = {c.raisedInCall ? kReflex : kNo};
        Probe p(&script);
        p.SetDepth(4);
        p.SetRecurseReflexFaces(c.onEntry);
        p.Work(triangle.face);
        p.Work(drop.face);
        p.SplitByClassRecursively(1, 1, 0, 100);
        // the drop is a settled class-0 face
        EXPECT_TRUE(p.Settled(drop.face));
        EXPECT_EQ(script.calls.at(1).faceClass, 0);
        const std::vector<const gml_GeometricComponent*> chosen = {drop.face, triangle.face};
        const std::vector<const gml_GeometricComponent*> kept = {triangle.face, drop.face};
        EXPECT_EQ(p.Order(), c.chosen ? chosen : kept);
        EXPECT_FALSE(p.RecurseReflexFaces());
    }
}

// The milestones of the pass at 80 % (on reaching the middle of the working faces in the first
// sweep) and 90 %; the recursion of a class-8 face (a heptagon has more junctions than any class
// below 8 holds) posts nothing and leaves the depth at 1.
TEST(As2ClassPass, RecursionDepthAndMilestones) {
    Sheet triangle(kTriangle), drop(Drop()), heptagon(Heptagon());
    ASSERT_TRUE(triangle.face && drop.face && heptagon.face);
    Script script;
    Probe p(&script);
    ASSERT_EQ(p.ClassOf(heptagon.face), 8);
    p.SetDepth(1);
    p.Work(triangle.face);
    p.Work(drop.face);
    p.Work(heptagon.face);
    Sink sink;
    SinkScope scope(sink);
    p.SplitByClassRecursively(2, 2, 50, 50);
    EXPECT_EQ(sink.percents, (std::vector<double>{90.0, 95.0}));
    EXPECT_EQ(p.Depth(), 1);
    int deepest = 0;
    for (const Script::Call& c : script.calls) deepest = std::max(deepest, c.depth);
    EXPECT_GE(deepest, 2);
    EXPECT_GE(p.WorkingFaces().length(), 3);
}

// A class-8 face that its own strategy cannot split (a plate with a round hole) is put back among
// the working faces unchanged when the recursion is at its depth limit.
TEST(As2ClassPass, ClassEightAtTheDepthLimitComesBackUnchanged) {
    Sheet plate(PlateWithRoundHole());
    ASSERT_TRUE(plate.face);
    Probe p;
    p.SetDepth(4);
    p.Work(plate.face);
    p.SplitByClassRecursively(1, 1, 0, 100);
    EXPECT_EQ(p.NumSplits(), 0);
    EXPECT_FALSE(p.SplitsApplied());
    ASSERT_EQ(p.WorkingFaces().length(), 1);
    EXPECT_EQ(p.WorkingFaces().at(0), plate.face);
    EXPECT_EQ(p.Depth(), 4);
}

// ---- curved sides -------------------------------------------------------------------------------

namespace {

// A disc of radius 3 bounded by two half circles: one side of two arcs, turning 360 degrees.
std::vector<std::vector<mut_test::Piece>> Disc() {
    return {{mut_test::Arc(3, 0, -3, 0, 0, 0), mut_test::Arc(-3, 0, 3, 0, 0, 0)}};
}
// A stadium: two straight sides of 10 joined tangentially by half circles of radius 2.
std::vector<std::vector<mut_test::Piece>> Stadium() {
    return {{mut_test::Piece{0, -2, 10, -2}, mut_test::Arc(10, -2, 10, 2, 10, 0), mut_test::Piece{10, 2, 0, 2},
             mut_test::Arc(0, 2, 0, -2, 0, 0)}};
}
// A ring sector between radii 9 and 11 over 150 degrees, each arc in two halves, with straight
// ends: a long class-5 face whose outer side is two circular arcs.
std::vector<std::vector<mut_test::Piece>> Sector() {
    const auto at = [](double r, double deg) {
        return std::make_pair(r * std::cos(deg * M_PI / 180), r * std::sin(deg * M_PI / 180));
    };
    const auto [a0x, a0y] = at(11, 0);
    const auto [a1x, a1y] = at(11, 75);
    const auto [a2x, a2y] = at(11, 150);
    const auto [b2x, b2y] = at(9, 150);
    const auto [b1x, b1y] = at(9, 75);
    const auto [b0x, b0y] = at(9, 0);
    return {{mut_test::Arc(a0x, a0y, a1x, a1y, 0, 0), mut_test::Arc(a1x, a1y, a2x, a2y, 0, 0),
             mut_test::Piece{a2x, a2y, b2x, b2y}, mut_test::Arc(b2x, b2y, b1x, b1y, 0, 0, true),
             mut_test::Arc(b1x, b1y, b0x, b0y, 0, 0, true), mut_test::Piece{b0x, b0y, a0x, a0y}}};
}

std::vector<const gml_CoedgeGI*> LoopCoedges(const gml_FaceGI* face) {
    std::vector<const gml_CoedgeGI*> out;
    const gml_CoedgeGI* c = face->LoopFirstCoedge(1);
    for (int i = 0; i < face->LoopCoedgeCount(1) && c; ++i, c = c->Next()) out.push_back(c);
    return out;
}

// The coedges of the loop that satisfy `pick`, in loop order from the first that does.
gml_CoedgeList SideOf(const gml_FaceGI* face, bool (*pick)(const gml_CoedgeGI*)) {
    gml_CoedgeList side;
    for (const gml_CoedgeGI* c : LoopCoedges(face))
        if (pick(c)) side.Append(*c);
    return side;
}

std::vector<bool> Examined(const gml_CoedgeList& side) {
    std::unique_ptr<bool[]> marks(new bool[std::size_t(side.Size())]);
    as2_AutoSubdivider2D::SideCoedgesToExamine(side, marks.get());
    return std::vector<bool>(marks.get(), marks.get() + side.Size());
}

// Counts the interrupt polls: one per face and sweep.
class PollCount : public cmdC_WIPSink {
public:
    int polls = 0;
    void Post(const cmdC_WIPEvent&) override {}
    bool Interrupted() override {
        ++polls;
        return false;
    }
};

}  // namespace

// A side cut is sought from its curved coedges and the straight ones between the first and the
// last of them; a straight side is never examined.
TEST(As2CurvedSides, CoedgesExaminedAlongASide) {
    Sheet stadium(Stadium()), drop(Drop()), square({0, 0, 4, 0, 4, 4, 0, 4});
    ASSERT_TRUE(stadium.face && drop.face && square.face);
    // arc, line, arc: all three
    const auto stadiumCoedges = LoopCoedges(stadium.face);
    ASSERT_EQ(stadiumCoedges.size(), 4u);
    int firstArc = 0;
    while (stadiumCoedges[std::size_t(firstArc)]->Type() != 2) ++firstArc;
    gml_CoedgeList arcLineArc;
    for (int k = 0; k < 3; ++k) arcLineArc.Append(*stadiumCoedges[std::size_t((firstArc + k) % 4)]);
    EXPECT_EQ(Examined(arcLineArc), (std::vector<bool>{true, true, true}));
    // arc, line, line: the arc only
    const auto dropCoedges = LoopCoedges(drop.face);
    ASSERT_EQ(dropCoedges.size(), 3u);
    int arc = 0;
    while (dropCoedges[std::size_t(arc)]->Type() != 2) ++arc;
    gml_CoedgeList arcLineLine;
    for (int k = 0; k < 3; ++k) arcLineLine.Append(*dropCoedges[std::size_t((arc + k) % 3)]);
    EXPECT_EQ(Examined(arcLineLine), (std::vector<bool>{true, false, false}));
    // line, line, arc: the arc only
    gml_CoedgeList lineLineArc;
    for (int k = 1; k <= 3; ++k) lineLineArc.Append(*dropCoedges[std::size_t((arc + k) % 3)]);
    EXPECT_EQ(Examined(lineLineArc), (std::vector<bool>{false, false, true}));
    // straight only: nothing
    EXPECT_EQ(Examined(SideOf(square.face, [](const gml_CoedgeGI*) { return true; })),
              (std::vector<bool>(4, false)));
}

// A face whose loop has no corner (a stadium: straight sides running tangentially into half
// circles) is one side that turns 360 degrees and is cut; a face without a curved side, and a
// disc whose side has no cut, are swept once and left alone.
TEST(As2CurvedSides, SweepsCutTheFaceWithATurningSide) {
    struct Case {
        Sheet sheet;
        bool cut;
    } cases[] = {{Sheet(Stadium()), true}, {Sheet(std::vector<double>{0, 0, 10, 0, 10, 2, 0, 2}), false},
                 {Sheet(Disc()), false}};
    for (Case& c : cases) {
        ASSERT_TRUE(c.sheet.face);
        PollCount polls;
        cmdC_WIP::Get().SetSink(&polls);
        Probe p;
        p.SetDepth(1);
        p.Cap(16);
        p.Work(c.sheet.face);
        p.SplitCurvedSides();
        cmdC_WIP::Get().SetSink(nullptr);
        if (c.cut) {
            EXPECT_GE(p.NumSplits(), 1);
            EXPECT_EQ(c.sheet.model->NumberOfFaces(), p.WorkingFaces().length());
            // a sweep over the first face, then sweeps while they add faces: at least two
            EXPECT_GE(polls.polls, 1 + 2);
        } else {
            EXPECT_EQ(p.NumSplits(), 0);
            EXPECT_EQ(polls.polls, 1);
        }
    }
}

// A side no longer than the narrowest radius beside it gives no cut, and a long class-5 face is
// not cut along a side of circular arcs (though the same side gives a cut on a face of another
// class).
TEST(As2CurvedSides, ShortSidesAndLongClassFiveArcs) {
    Sheet sector(Sector());
    ASSERT_TRUE(sector.face);
    Probe p;
    ASSERT_EQ(p.ClassOf(sector.face), 5);
    max_MedialAxis* axis = p.GetMedialAxis(sector.face);
    const gml_CoedgeList outer = SideOf(sector.face, [](const gml_CoedgeGI* c) {
        gsl_Point s;
        c->StartPoint(s);
        return c->Type() == 2 && std::hypot(s.X(), s.Y()) > 10;
    });
    ASSERT_EQ(outer.Size(), 2);
    EXPECT_TRUE(p.IsLongChainFace(sector.face, axis, 6));
    EXPECT_FALSE(p.SplitCurvedSide(sector.face, &outer, axis));
    EXPECT_EQ(p.NumSplits(), 0);

    // The same side on a face of another class gives a cut.
    p.SetClassOf(sector.face, 0);
    EXPECT_TRUE(p.SplitCurvedSide(sector.face, &outer, axis));

    // A disc of radius 3: no medial-axis node lies beside its side, whose narrowest radius is
    // then unbounded and longer than the side.
    Sheet disc(Disc());
    ASSERT_TRUE(disc.face);
    Probe q;
    max_MedialAxis* discAxis = q.GetMedialAxis(disc.face);
    const gml_CoedgeList whole = SideOf(disc.face, [](const gml_CoedgeGI*) { return true; });
    ASSERT_EQ(whole.Size(), 2);
    EXPECT_GE(q.SmallestRadiusAlongSide(whole, discAxis, disc.face), whole.Length());
    EXPECT_FALSE(q.SplitCurvedSide(disc.face, &whole, discAxis));
    EXPECT_EQ(q.NumSplits(), 0);
}

}  // namespace CAE_TEST_FILE
