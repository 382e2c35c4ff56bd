// Automatic constraints and dimensions: the kinds the session lets the search propose, what the
// sketch makes of each proposal, the axis constraints, the weights of proposed dimensions, and a
// rectangle dimensioned until nothing is left free.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Util.h"
#include "skc/impl/skc_AutoConstraint.h"
#include "skc/impl/skc_AutoDimension.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_Functions.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Spline.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// Collects the milestone texts and answers the interrupt polls, so that a test can read a run's
// progress messages and also stop the run at a chosen poll.
struct Sink : cmdC_WIPSink {
    std::vector<std::string> milestones;
    int interruptAfter = -1;  // polls answered false before the interrupt; -1 never
    int polls = 0;
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kMilestone) milestones.emplace_back(e.text.View());
    }
    // The comparison comes first, so with interruptAfter at -1 the polls are not even counted.
    // With 1, the first poll tests 0 >= 1, answers false and leaves polls at 1; the second tests 1
    // >= 1 and answers true. The poll that answers true is counted as well.
    bool Interrupted() override { return interruptAfter >= 0 && polls++ >= interruptAfter; }
};

// The session options, the constrainer and the dimensioner are singletons that outlive a test. The
// fixture therefore saves the two option lists before the test body, restores them afterwards and
// takes its sketch away from both helpers.
class SkcAuto : public ::testing::Test {
protected:
    void SetUp() override {
        cmdC_WIP::Get().SetSink(&sink);
        skc_SessionOptions& o = omi_Singleton<skc_SessionOptions>::Instance();
        savedConstraintKinds = o.m_AutoConstraintKinds;
        savedDimensionKinds = o.m_AutoDimensionKinds;
    }
    // GoogleTest runs this after a failed ASSERT too, so the shared state is put back however the
    // body ended. The sink is a fixture member and the sketches belonged to the test body, so the
    // singletons must not be left with pointers to them.
    void TearDown() override {
        cmdC_WIP::Get().SetSink(nullptr);
        skc_SessionOptions& o = omi_Singleton<skc_SessionOptions>::Instance();
        o.m_AutoConstraintKinds = savedConstraintKinds;
        o.m_AutoDimensionKinds = savedDimensionKinds;
        omi_Singleton<skc_AutoConstraint>::Instance().SetSketch(nullptr);
        omi_Singleton<skc_AutoDimension>::Instance().SetSketch(nullptr);
    }
    static void ConstraintKinds(cow_List<int> kinds) {
        omi_Singleton<skc_SessionOptions>::Instance().m_AutoConstraintKinds = kinds;
    }
    static void DimensionKinds(cow_List<int> kinds) {
        omi_Singleton<skc_SessionOptions>::Instance().m_AutoDimensionKinds = kinds;
    }
    // Hands the sketch to the shared constrainer on each call. A test with two sketches switches
    // between them by calling this again, and a reference kept from an earlier call then works on
    // the newer sketch, since both name the same object.
    static skc_AutoConstraint& Constrainer(skc_Sketch& s) {
        skc_AutoConstraint& a = omi_Singleton<skc_AutoConstraint>::Instance();
        a.SetSketch(&s);
        return a;
    }
    static skc_AutoDimension& Dimensioner(skc_Sketch& s) {
        skc_AutoDimension& a = omi_Singleton<skc_AutoDimension>::Instance();
        a.SetSketch(&s);
        return a;
    }
    // Puts the sketch's curves into a single group under key 0. The ids are read at the time of
    // the call, so call it after the geometry has been made.
    static cow_Map<int, cow_List<int>> OneGroup(const skc_Sketch& s) {
        cow_Map<int, cow_List<int>> groups;
        groups.Insert(0, s.GetGeomIds(true));
        return groups;
    }
    // Type and automatic flag must both match, which keeps constraints made by the search apart
    // from constraints of the same type made in another way.
    static int Count(const skc_Sketch& s, skc_ConstraintType type, bool automatic) {
        int n = 0;
        for (int id : s.GetConstraintIds(true)) {
            const skc_Constraint* c = s.ConstGetConstraint(id);
            if (c->GetType() == type && c->IsAutoConstrained() == automatic) ++n;
        }
        return n;
    }

    Sink sink;
    cow_List<int> savedConstraintKinds, savedDimensionKinds;
};

}  // namespace

TEST_F(SkcAuto, MaskIsTheUnionOfTheListedKindsPerPass) {
    // The field group is the mask expected for the passes over the groups, and final the mask for
    // the closing pass. Kind 2 counts in the first alone and kind 4 in the second alone. With
    // kinds 0 to 5 listed, 0x10, 0x20, 0x01, 0x40 and 0x80 join to 0xF1, while 0x10, 0x20, 0x40,
    // 0x08 and 0x80 join to 0xF8. The unknown kinds 7 and -1 add no bits.
    struct Case {
        cow_List<int> kinds;
        int group, final;
    } cases[] = {
        {{}, 0, 0},
        {{0}, 0x10, 0x10},
        {{1}, 0x20, 0x20},
        {{2}, 0x01, 0},
        {{3}, 0x40, 0x40},
        {{4}, 0, 0x08},
        {{5}, 0x80, 0x80},
        {{0, 1, 2, 3, 4, 5}, 0xF1, 0xF8},
        {{7, -1}, 0, 0},
    };
    for (const Case& c : cases) {
        ConstraintKinds(c.kinds);
        EXPECT_EQ(skc_AutoConstraint::GetAutoConstrainMask(false), c.group);
        EXPECT_EQ(skc_AutoConstraint::GetAutoConstrainMask(true), c.final);
    }
}

TEST_F(SkcAuto, NoKindsOrAnInterruptEndTheRunFalse) {
    skc_Sketch s;
    // Both lines run in direction (1, 2), so there is a parallel constraint to be found, and a run
    // without one owes that to its settings or the interrupt.
    AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 1, 2));
    AddLine(s, AddVertex(s, 3, 0), AddVertex(s, 4, 2));
    const int before = s.NmrConstraints(true);

    // An empty list gives a mask of 0 for both passes. The run then answers false and leaves the
    // constraint count as it was.
    ConstraintKinds({});
    EXPECT_FALSE(Constrainer(s).AutoConstrain(OneGroup(s), nullptr));
    EXPECT_EQ(s.NmrConstraints(true), before);

    // Interrupted right after the first group's search: the final pass never runs.
    ConstraintKinds({0});
    // The very first poll answers true. The count of 1 below also shows that the run does not poll
    // again once it has been told to stop.
    sink.interruptAfter = 0;
    EXPECT_FALSE(Constrainer(s).AutoConstrain(OneGroup(s), nullptr));
    EXPECT_EQ(sink.polls, 1);
    // Interrupted only at the end: the constraints made stay, the answer is false.
    sink.interruptAfter = 1;
    // The counter carries on from the run before, where it ended at 1. Without the reset the first
    // poll would test 1 >= 1 and stop this run too early.
    sink.polls = 0;
    // A fresh sketch with the same two lines, so that the one parallel constraint counted below
    // cannot stem from the interrupted run on s.
    skc_Sketch t;
    AddLine(t, AddVertex(t, 0, 0), AddVertex(t, 1, 2));
    AddLine(t, AddVertex(t, 3, 0), AddVertex(t, 4, 2));
    EXPECT_FALSE(Constrainer(t).AutoConstrain(OneGroup(t), nullptr));
    EXPECT_EQ(Count(t, skc_ConstraintType::PARALLEL, true), 1);
}

TEST_F(SkcAuto, AChainOfThreeParallelLinesGetsTwoNumberedConstraints) {
    skc_Sketch s;
    // The lines start at x = 0, 3 and 6 and share the direction (1, 2). Two constraints are enough
    // to tie three lines together, as the third pair follows from the other two.
    for (int i = 0; i < 3; ++i) AddLine(s, AddVertex(s, 3.0 * i, 0), AddVertex(s, 3.0 * i + 1, 2));
    ConstraintKinds({0});
    ASSERT_TRUE(Constrainer(s).AutoConstrain(OneGroup(s), nullptr));
    EXPECT_EQ(Count(s, skc_ConstraintType::PARALLEL, true), 2);
    EXPECT_EQ(sink.milestones, (std::vector<std::string>{"Constraint 1 added\n", "Constraint 2 added\n"}));
    // A second run numbers from 1 again and finds nothing new.
    sink.milestones.clear();
    // The answer true means that the run reached its end, not that it added something: here it is
    // true with no constraint made and no milestone posted.
    ASSERT_TRUE(Constrainer(s).AutoConstrain(OneGroup(s), nullptr));
    EXPECT_EQ(Count(s, skc_ConstraintType::PARALLEL, true), 2);
    EXPECT_TRUE(sink.milestones.empty());
}

// The proposals are handed in directly, without a search, so the outcome depends on the sketch's
// own checks. The return value is 0 for a refusal and 1 for a constraint made.
TEST_F(SkcAuto, ProposalsTheSketchRefuses) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    skc_Line* line = AddLine(s, a, b);
    // This vertex lies 1 above the line y = 0, whereas the next one lies on it, between the ends.
    // The same kind of proposal is made for both, so their position decides between refusal and
    // success.
    skc_Vertex* off = AddVertex(s, 5, 1);
    skc_Vertex* on = AddVertex(s, 5, 0);
    skc_Line* other = AddLine(s, AddVertex(s, 0, 3), AddVertex(s, 10, 3));
    skc_Circle* circle = AddCurve(s, new skc_Circle(*AddVertex(s, 20, 0), *AddVertex(s, 22, 0)));
    skc_AutoConstraint& auto_ = Constrainer(s);
    const int before = s.NmrConstraints(true);

    EXPECT_EQ(auto_.AddPairConstraint(6, off, line, -1.0, -1.0), 0);   // not on the line
    EXPECT_EQ(auto_.AddPairConstraint(4, line, circle, -1.0, -1.0), 0);  // parallel needs two straight
    EXPECT_EQ(auto_.AddPairConstraint(3, line, other, -1.0, -1.0), 0);   // a kind the sketch has no use for
    skc_Entity* chain[] = {a, line, b};
    EXPECT_EQ(auto_.AddChainConstraint(6, 3, chain), 0);  // coincident chains are of vertices only
    // The two lines, at y = 0 and y = 3, are parallel and straight, so the internal flag is what
    // gets this proposal refused.
    other->SetInternal(true);
    EXPECT_EQ(auto_.AddPairConstraint(4, line, other, -1.0, -1.0), 0);
    EXPECT_EQ(s.NmrConstraints(true), before);

    EXPECT_EQ(auto_.AddPairConstraint(6, on, line, -1.0, -1.0), 1);
    // The new constraint is found as the last id in the list, which holds only because the call
    // above made one and nothing has been added since.
    const skc_Constraint* made = s.ConstGetConstraint(s.GetConstraintIds(true).Last());
    EXPECT_EQ(made->GetType(), skc_ConstraintType::COINCIDENT);
    EXPECT_TRUE(made->IsAutoConstrained());
    EXPECT_FALSE(made->IsInternal());
}

TEST_F(SkcAuto, SplinesKeepTheirHelpValuesOtherEntitiesGetNone) {
    skc_Sketch s;
    skc_GeomFactory f(&s, skc_NotBackground);
    const gsl_Point pts[] = {gsl_Point(0, 0, 0), gsl_Point(5, 3, 0), gsl_Point(10, 0, 0)};
    const int spline = f.CreateSpline(pts, 3, skc_DrawType::FG, true);
    // The id is used to look the curve up further down, so a failed creation has to end the test
    // here.
    ASSERT_GE(spline, 0);
    const int line = f.CreateLine(gsl_Point(0, 10, 0), gsl_Point(10, 10, 0), skc_DrawType::FG, true);
    ASSERT_GE(line, 0);
    // A vertex lying on the spline's apex, offered with the spline's own parameter there.
    auto* curve = static_cast<skc_Spline*>(s.GetGeom(spline));
    // The parameter comes from the spline itself, which lets the stored value be compared exactly
    // at the end, without a tolerance.
    const double apex = curve->GetParamAtPoint(gsl_Point(5, 3, 0));
    skc_Vertex* on = AddVertex(s, 5, 3);
    // The two numbers follow the order of the entities: 0.25 belongs to the vertex and apex to the
    // spline. The first is dropped and reads back as -1.0, the second is kept unchanged.
    ASSERT_EQ(Constrainer(s).AddPairConstraint(6, on, curve, 0.25, apex), 1);
    const skc_Constraint* made = s.ConstGetConstraint(s.GetConstraintIds(true).Last());
    EXPECT_EQ(made->GetType(), skc_ConstraintType::COINCIDENT);
    EXPECT_EQ(made->GetHelp(0), -1.0);
    EXPECT_EQ(made->GetHelp(1), apex);
    (void)line;
}

TEST_F(SkcAuto, AxisConstraintsGoToTheFirstAlignedCurves) {
    ConstraintKinds({0});
    std::unique_ptr<skc_Sketch> s(skc_CreateSketchWithXYAxis(nullptr));
    skc_GeomFactory f(s.get(), skc_NotBackground);
    // Its direction is (3, 4), along neither axis. It stands first in the creation order, so the
    // pass has to skip it to reach the aligned lines.
    const int slanted = f.CreateLine(gsl_Point(0, 5, 0), gsl_Point(3, 9, 0), skc_DrawType::FG, false);
    // An internal line along x comes first; it is passed by.
    const int internal = f.CreateLine(gsl_Point(1, -2, 0), gsl_Point(4, -2, 0), skc_DrawType::FG, false);
    ASSERT_GE(internal, 0);
    s->GetGeom(internal)->SetInternal(true);
    // Two lines run along x, and the one made first should receive the constraint. The counts of 1
    // further down show that the second gets none.
    const int h1 = f.CreateLine(gsl_Point(1, 1, 0), gsl_Point(4, 1, 0), skc_DrawType::FG, false);
    const int h2 = f.CreateLine(gsl_Point(1, 3, 0), gsl_Point(4, 3, 0), skc_DrawType::FG, false);
    const int v1 = f.CreateLine(gsl_Point(7, 1, 0), gsl_Point(7, 4, 0), skc_DrawType::FG, false);
    ASSERT_GE(slanted, 0);
    ASSERT_GE(v1, 0);
    Constrainer(*s).AddAxisConstraints(s->GetGeomIds(true));
    ASSERT_NE(s->FindConstraint(s->GetGeom(h1), s->GetGeom(s->X_AXIS()->GetID()), skc_ConstraintType::HORIZONTAL),
              nullptr);
    EXPECT_NE(s->FindConstraint(s->GetGeom(v1), s->GetGeom(s->Y_AXIS()->GetID()), skc_ConstraintType::VERTICAL),
              nullptr);
    EXPECT_EQ(s->FindConstraint(s->GetGeom(internal), s->GetGeom(s->X_AXIS()->GetID()), skc_ConstraintType::HORIZONTAL),
              nullptr);
    EXPECT_EQ(Count(*s, skc_ConstraintType::HORIZONTAL, false), 1);
    EXPECT_EQ(Count(*s, skc_ConstraintType::VERTICAL, false), 1);
    // The axis constraints do not carry the automatic flag, so they are counted with false above
    // and must be absent here.
    EXPECT_EQ(Count(*s, skc_ConstraintType::HORIZONTAL, true) + Count(*s, skc_ConstraintType::VERTICAL, true), 0);

    // Both present already: a second pass adds none, not even for the other horizontal line.
    const int before = s->NmrConstraints(true);
    Constrainer(*s).AddAxisConstraints(s->GetGeomIds(true));
    EXPECT_EQ(s->NmrConstraints(true), before);
    (void)h2;

    // A sketch without axes gets none.
    skc_Sketch bare;
    skc_GeomFactory g(&bare, skc_NotBackground);
    // This line runs along x and would suit a horizontal constraint, so the missing axes are the
    // reason that nothing is added.
    g.CreateLine(gsl_Point(1, 1, 0), gsl_Point(4, 1, 0), skc_DrawType::FG, false);
    const int bareBefore = bare.NmrConstraints(true);
    Constrainer(bare).AddAxisConstraints(bare.GetGeomIds(true));
    EXPECT_EQ(bare.NmrConstraints(true), bareBefore);
}

TEST_F(SkcAuto, DimensionWeights) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    skc_Line* base = AddLine(s, a, b);
    skc_Vertex* c = AddVertex(s, 5, -5);
    skc_Vertex* d = AddVertex(s, 5, 5);
    // It passes through (5, 0), inside the base line, while the next line keeps to x between 20
    // and 21 and misses the base. That gives the angle cases a crossing pair and a separate pair.
    skc_Line* crossing = AddLine(s, c, d);
    skc_Line* apart = AddLine(s, AddVertex(s, 20, 1), AddVertex(s, 21, 9));
    skc_ConstructionLine* cons = AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(1, 1, 0));
    // The centre and start vertices belong to no curve but the circle. The table relies on this,
    // since it expects different weights for them than for vertices of lines.
    skc_Vertex* centre = AddVertex(s, 30, 30);
    skc_Vertex* start = AddVertex(s, 32, 30);
    skc_Circle* circle = AddCurve(s, new skc_Circle(*centre, *start));
    skc_Vertex* loose = AddVertex(s, 40, 40);
    const double tol = gsl_Util::GetTolerance();
    const skc_AutoDimension& w = Dimensioner(s);

    // One row per rule for the weight. The order of the two entities does not matter, as the
    // centre and line rows show. Pairs such as a line with a circle, and the unknown kind, get
    // just the tolerance, which still ranks above the -1.0 of the excluded pairs.
    struct Case {
        const char* what;
        int kind;
        const skc_Entity *e1, *e2;
        double weight;
    } cases[] = {
        {"circle centre to a line", 0, centre, base, 0.6},
        {"line to a circle centre", 0, base, centre, 0.6},
        {"lone circle start to a line", 0, start, base, -1.0},
        {"plain vertex to a line", 0, loose, base, 0.5},
        {"vertex to a circle", 0, loose, circle, -1.0},
        {"two straight curves", 0, base, apart, 0.9},
        {"a line and a circle", 0, base, circle, tol},
        {"vertices of one straight curve", 0, a, b, 0.8},
        {"vertices of two curves", 0, a, c, 0.1},
        {"a circle centre and a vertex", 0, a, centre, 0.2},
        {"a lone circle start and a vertex", 0, a, start, -1.0},
        {"crossing segments", 1, base, crossing, 0.7},
        {"segments apart", 1, base, apart, 0.4},
        {"with a construction line", 1, base, cons, 0.3},
        {"angle with a circle", 1, base, circle, tol},
        {"radius", 3, circle, nullptr, 1.0},
        {"major radius", 10, circle, nullptr, 1.0},
        {"minor radius", 11, circle, nullptr, 1.0},
        {"unknown kind", 5, base, apart, tol},
    };
    // The value 2.0 is not measured from the geometry: the circle's centre lies 30 above the base
    // line. Beyond the tolerance, the weight comes from the kind and the entities.
    for (const Case& k : cases) EXPECT_DOUBLE_EQ(w.GetDimensionWeight(k.kind, 2.0, k.e1, k.e2), k.weight) << k.what;
    // The same pair weighs 0.6 at 2.0 but -1.0 at half the tolerance, so a vanishing size rules a
    // dimension out whatever its entities. The radius below shows the same at 0.0.
    EXPECT_EQ(w.GetDimensionWeight(0, tol / 2, centre, base), -1.0);
    EXPECT_EQ(w.GetDimensionWeight(3, 0.0, circle, nullptr), -1.0);
}

TEST_F(SkcAuto, AddDimensionMakesDrivingDimensionsOrRefuses) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 10, 0);
    skc_Line* base = AddLine(s, a, b);
    skc_Line* slanted = AddLine(s, AddVertex(s, 0, 5), AddVertex(s, 5, 10));
    skc_Circle* circle = AddCurve(s, new skc_Circle(*AddVertex(s, 30, 30), *AddVertex(s, 32, 30)));
    skc_AutoDimension& d = Dimensioner(s);

    // The values passed agree with the geometry: a and b are 10 apart, the slanted line starts 5
    // above the base and rises at 45 degrees, and the circle's start lies 2 from its centre.
    const int oblique = d.AddDimension(0, 10.0, a, b);
    const int distance = d.AddDimension(0, 5.0, base, s.GetVertex(slanted->GetVertexId1()));
    const int angle = d.AddDimension(1, 45.0, base, slanted);
    const int radius = d.AddDimension(3, 2.0, circle, nullptr);
    for (int id : {oblique, distance, angle, radius}) {
        ASSERT_GE(id, 0);
        EXPECT_FALSE(s.GetDimension(id)->IsReference());
    }
    EXPECT_EQ(s.NmrDimensions(), 4);
    const auto* rad = dynamic_cast<const skc_DimRad*>(s.GetDimension(radius));
    ASSERT_NE(rad, nullptr);
    EXPECT_EQ(rad->GetDimType(), skc_DimRadDimType::RADIUS);

    // An angle between a line and a circle still has a small positive weight in the weight test,
    // but it cannot be made into a dimension. Kind 7 is refused too, and neither call changes the
    // count.
    EXPECT_EQ(d.AddDimension(1, 10.0, base, circle), skc_AutoDimension::kNoDimension);
    EXPECT_EQ(d.AddDimension(7, 10.0, a, b), skc_AutoDimension::kNoDimension);
    EXPECT_EQ(s.NmrDimensions(), 4);
}

TEST_F(SkcAuto, ARectangleInASketchWithAxesEndsFullyDimensioned) {
    std::unique_ptr<skc_Sketch> s(skc_CreateSketchWithXYAxis(nullptr));
    skc_GeomFactory f(s.get(), skc_NotBackground);
    ASSERT_TRUE(f.CreateRectangle(gsl_Point(2, 3, 0), gsl_Point(12, 8, 0), 0.0));
    ConstraintKinds({0, 1, 2, 3, 4, 5});
    DimensionKinds({0, 1, 2, 3, 4});
    // All curves, the axes included: the rectangle's position is dimensioned to them.
    cow_List<int> curves = s->GetGeomIds(true);
    cow_Map<int, cow_List<int>> groups;
    groups.Insert(0, curves);
    // Constraints go first, and the dimensions then remove the freedom they leave. Both runs get
    // the same groups and the same list of curves.
    ASSERT_TRUE(Constrainer(*s).AutoConstrain(groups, &curves));
    int freedom = 0, redundant = 0, over = 0;
    s->GetDegreesofFreedom(freedom, redundant, over);
    // Some freedom must be left at this point, or the dimensioning step would have nothing to
    // prove.
    EXPECT_GT(freedom, 0);
    ASSERT_TRUE(Dimensioner(*s).AutoDimension(groups, &curves));
    s->GetDegreesofFreedom(freedom, redundant, over);
    // Zero freedom together with zero over-constraint means that the dimensions fix the rectangle
    // completely without contradicting the constraints.
    EXPECT_EQ(freedom, 0);
    EXPECT_EQ(over, 0);
    EXPECT_GT(s->NmrDimensions(), 0);
    for (int id : s->GetDimensionIds()) EXPECT_EQ(s->GetDimension(id)->GetStatus(), skc_RelationStatus::VALID);
    for (int id : s->GetGeomIds(true)) EXPECT_NE(s->GetGeom(id)->GetStatus(), skc_Status::OD);
}

}  // namespace CAE_TEST_FILE
