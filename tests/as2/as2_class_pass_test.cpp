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
#include "app/cmdC/cmdC_WIP.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "as2/as2_debug_level.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mut/impl/mut_MesException.h"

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

class CaptureDebug {
public:
    CaptureDebug() : m_Old(pnt_debugPrint.rdbuf(m_Out.rdbuf())) {}
    ~CaptureDebug() { pnt_debugPrint.rdbuf(m_Old); }
    std::string Text() const { return m_Out.str(); }

private:
    std::ostringstream m_Out;
    std::streambuf* m_Old;
};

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
        g_Script = script;
        if (script) m_ClassStrategyStandIn = &StandIn;
    }
    ~Probe() { g_Script = nullptr; }
    void Work(gml_FaceGI* face) {
        if (m_Faces.length() == 0) m_AncestorGC = face->PtrOriginalGC();
        m_Faces.append(face);
    }
    void SetDepth(int depth) { m_Depth = depth; }
    void SetRecurseReflexFaces(bool on) { m_RecurseReflexFaces = on; }
    bool RecurseReflexFaces() const { return m_RecurseReflexFaces; }
    int ClassOf(const gml_FaceGI* face) {
        ClassifyFaceAgain(face, false);
        return m_FaceMATable->GetClass(m_FaceMATable->Find(face));
    }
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
// sweep) and 90 %; the recursion of a class-8 face goes down to depth 4, posts nothing, and
// leaves the depth at 1.
TEST(As2ClassPass, RecursionDepthAndMilestones) {
    Sheet triangle(kTriangle), drop(Drop()), plate(PlateWithRoundHole());
    ASSERT_TRUE(triangle.face && drop.face && plate.face);
    Script script;
    Probe p(&script);
    p.SetDepth(1);
    p.Work(triangle.face);
    p.Work(drop.face);
    p.Work(plate.face);
    Sink sink;
    SinkScope scope(sink);
    p.SplitByClassRecursively(2, 2, 50, 50);
    EXPECT_EQ(sink.percents, (std::vector<double>{90.0, 95.0}));
    EXPECT_EQ(p.Depth(), 1);
    int deepest = 0;
    for (const Script::Call& c : script.calls) deepest = std::max(deepest, c.depth);
    EXPECT_EQ(deepest, 4);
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
