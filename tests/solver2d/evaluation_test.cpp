// Evaluations: failures that leave everything as it was, undo, modes, re-evaluation of the
// components a caller moved, reset, drags, fixing and help parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "solver2d_model.h"

namespace CAE_TEST_FILE {

using namespace s2;

namespace {

// Tolerance for solved positions and lengths. Coordinates that must stay untouched are compared
// exactly instead.
constexpr double kTol = 1e-6;

// A segment whose length is dimensioned, and an independent rectangle.
struct TwoParts {
    // The pointers below refer to objects handed out by this model, so they are valid only as long
    // as it lives.
    Model m;
    Ent* a;
    Ent* b;
    Rel* len;
    Rectangle r;
    // The start coordinates already satisfy the length 2, and the evaluation makes both parts
    // solved before a test changes anything.
    TwoParts() {
        a = &m.Point(0, 0);
        b = &m.Point(2, 0);
        len = &m.Relate(0, 2, {a, b});
        r = MakeRectangle(m, 10, 10, 14, 12);
        EXPECT_EQ(0, m.Evaluate());
    }
    // Sums the move callbacks of the rectangle's four corners and four sides. An equal sum before
    // and after a call shows that the solver moved none of them.
    int RectangleCalls() const {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += r.p[i]->moves + r.l[i]->moves;
        return n;
    }
};

TEST(Failure, ACallbackThatThrowsOrAnswersNaNChangesNothing) {
    for (const int fault : {0, 1}) {
        TwoParts t;
        // Changing the length from 2 to 3 gives the evaluation real work, so a failure that wrote
        // partial results would be seen.
        t.len->value = 3;
        (fault == 0 ? t.b->throwRead : t.b->nanRead) = true;
        const int writes = t.m.writes;
        EXPECT_EQ(3, t.m.Evaluate());
        EXPECT_EQ(writes, t.m.writes) << "no move, value or status callback";
        EXPECT_EQ(2.0, t.b->x);
        ASSERT_EQ(0, DCM_undo_evaluation(t.m.sys, 1));
        t.b->throwRead = t.b->nanRead = false;
        EXPECT_EQ(0, t.m.Evaluate());
        // As if the failed evaluation never ran: the same result as a fresh system.
        TwoParts fresh;
        // The fresh system gets the same change without the failure. The x coordinates are
        // compared exactly, since any state left by the failed run could lead to a slightly
        // different solution.
        fresh.len->value = 3;
        EXPECT_EQ(0, fresh.m.Evaluate());
        EXPECT_EQ(fresh.a->x, t.a->x);
        EXPECT_EQ(fresh.b->x, t.b->x);
        EXPECT_NEAR(3, Model::Dist(*t.a, *t.b), kTol);
    }
}

TEST(Failure, StrictModeFailsOnOverDefinitionAndUndoRestoresTheSolver) {
    TwoParts t;
    Rel& extra = t.m.Relate(0, 5, {t.a, t.b}); // contradicts the length 2
    const int writes = t.m.writes;
    // Mode 3 answers the contradiction with the failure code 3 and calls nothing back, so extra
    // keeps the status -1 that it had before the call.
    EXPECT_EQ(3, t.m.Evaluate(3));
    EXPECT_EQ(writes, t.m.writes);
    EXPECT_EQ(-1, extra.status);
    DCM_undo_evaluation(t.m.sys, 1);
    // Mode 1 solves the same model and reports the conflict with 1. The earlier length 2 holds
    // with status 0, and the later, contradicting relation is the one marked 1.
    EXPECT_EQ(1, t.m.Evaluate(1));
    EXPECT_EQ(1, extra.status);
    EXPECT_EQ(0, t.len->status);
    EXPECT_NEAR(2, Model::Dist(*t.a, *t.b), kTol);
}

TEST(Components, ReEvaluationSolvesOnlyTheComponentsOfTheListedNodes) {
    TwoParts t;
    const int before = t.RectangleCalls();
    int statuses = t.r.p[0]->status;
    t.b->x = 5; // the caller moved it
    t.r.p[2]->x = 20; // moved too, but not listed: the solver is not told
    DCM_node listed[] = {t.b->node};
    EXPECT_EQ(0, DCM_re_evaluate_mode(t.m.sys, 1, listed, 1, 1));
    EXPECT_NEAR(2, Model::Dist(*t.a, *t.b), kTol);
    EXPECT_EQ(before, t.RectangleCalls());
    // The corner stays where the caller put it, although the rectangle's relations no longer fit,
    // because its component was not listed.
    EXPECT_EQ(20, t.r.p[2]->x);
    // A marker value: a status callback for this corner during the next call would overwrite it.
    t.r.p[0]->status = -7;
    DCM_re_evaluate_mode(t.m.sys, 1, listed, 1, 1);
    EXPECT_EQ(-7, t.r.p[0]->status) << "no status callback outside the listed components";
    (void)statuses;
}

// The caller moved b by one; the modes differ in who gives way.
TEST(Modes, ListedNodesWeighMoreOrArePinned) {
    struct Expect {
        int mode;
        double bMovesBack; // of the 1.0 the caller moved b away
    } cases[] = {{0, 0.5}, {1, 0.0}, {2, 0.0}};
    for (const Expect& c : cases) {
        TwoParts t;
        t.b->x = 3;
        DCM_node listed[] = {t.b->node};
        ASSERT_EQ(0, DCM_re_evaluate_mode(t.m.sys, 1, listed, 1, c.mode)) << c.mode;
        // The tolerance is wider than kTol because mode 1 only weighs the listed node more, so b
        // may still give way a little. Mode 2 pins it, hence the exact comparison below.
        EXPECT_NEAR(3 - c.bMovesBack, t.b->x, 2e-3) << c.mode;
        EXPECT_NEAR(2, Model::Dist(*t.a, *t.b), kTol);
        if (c.mode == 2) {
            EXPECT_EQ(3.0, t.b->x);
        }
    }
    Model m;
    EXPECT_EQ(3, DCM_evaluate_mode(m.sys, 0, nullptr, 4)) << "unknown mode";
}

TEST(Lifetime, ResetKeepsTheNodesAndForgetsTheSides) {
    Model m;
    Ent& line = m.Line(0, 0, 1, 0);
    // With the line fixed, only the point can move to meet the distance, so its y coordinate shows
    // which side the solver chose.
    DCM_fix(m.sys, line.node);
    Ent& p = m.Point(1, -2);
    Rel& d = m.Relate(0, 2, {&p, &line});
    ASSERT_EQ(0, m.Evaluate());
    p.y = 1.5; // dragged across by the caller
    d.value = 2;
    ASSERT_EQ(0, m.Evaluate());
    // From y = 1.5 the nearer solution would be +2, but the point goes back to -2, where it was
    // first solved.
    EXPECT_NEAR(-2, p.y, kTol) << "the side of the first solve holds";
    p.y = 1.5;
    ASSERT_EQ(0, DCM_reset(m.sys, 0));
    ASSERT_EQ(0, m.Evaluate());
    EXPECT_NEAR(2, p.y, kTol) << "after a reset the side is taken anew";
}

TEST(Lifetime, ErasingGeometryErasesItsRelations) {
    TwoParts t;
    ASSERT_EQ(0, DCM_erase_g(t.m.sys, t.b->node));
    EXPECT_EQ(-1, DCM_erase_d(t.m.sys, t.len->node)) << "went with the geometry";
    EXPECT_EQ(-1, DCM_erase_g(t.m.sys, t.b->node));
    EXPECT_EQ(nullptr, DCM_add_d(t.m.sys, t.len, t.a->node, t.b->node));
    EXPECT_EQ(0, t.m.Evaluate());
    // The segment is gone: its remaining point is free.
    EXPECT_EQ(2, t.m.Balance() - 5);
}

// Handles are checked against the system they are passed to, so a node of another model is refused
// just like a null one. The final evaluation shows that none of the refused calls harmed the
// system.
TEST(Lifetime, NullAndForeignHandlesAreRefused) {
    TwoParts t;
    Model other;
    Ent& q = other.Point(0, 0);
    EXPECT_EQ(nullptr, DCM_add_d(t.m.sys, t.len, t.a->node, q.node));
    EXPECT_EQ(nullptr, DCM_add_d(nullptr, t.len, t.a->node, t.b->node));
    EXPECT_EQ(-1, DCM_status_g(t.m.sys, q.node));
    EXPECT_EQ(-1, DCM_fix(t.m.sys, nullptr));
    EXPECT_EQ(-1, DCM_erase_g(t.m.sys, t.len->node)) << "a relation is no geometry";
    // A geometry node carries no dimension value, and NaN reports that, as the function has no
    // separate error code.
    EXPECT_TRUE(std::isnan(DCM_value(t.m.sys, t.a->node)));
    DCM_node foreign[] = {q.node};
    EXPECT_EQ(3, DCM_evaluate_mode(t.m.sys, 1, foreign, 1));
    EXPECT_EQ(3, DCM_evaluate_mode(nullptr, 0, nullptr, 1));
    // Starts at 0 so that the expected 1 proves the call wrote an outcome for the refused node.
    int outcome = 0, one = 1;
    double move[9] = {1, 0, 1, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(1, DCM_dynamic_evaluateg(t.m.sys, 1, foreign, move, 0, &one, &outcome, 0, 0));
    EXPECT_EQ(1, outcome);
    DCM_delete_dimension_system(nullptr);
    EXPECT_EQ(-1, DCM_constraint_balance(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, t.m.Evaluate());
}

TEST(CallbackTable, DefaultsFillEverySlotAndAnEmptySlotIsRefused) {
    Model m;
    DCM_frustum_functions t{};
    ASSERT_EQ(0, DCM_enquire_frustum_functions(m.sys, &t));
    for (int i = 0; i < DCM_FRUSTUM_SLOTS; ++i) EXPECT_NE(nullptr, t.slot[i]) << i;
    // One empty slot is enough to have the whole table refused.
    t.slot[40] = nullptr;
    EXPECT_EQ(-1, DCM_register_frustum_functions(m.sys, &t));
    // The solver's own slot 0 places nothing: geometry added on the defaults is refused.
    ASSERT_EQ(0, DCM_enquire_frustum_functions(m.sys, &t));
    DCM_system bare = DCM_dimension_system2(1e-6, 1000.0);
    int dummy = 0;
    EXPECT_EQ(nullptr, DCM_add_g(bare, &dummy));
    // This system was created directly and not through a Model, so the test has to delete it
    // itself.
    DCM_delete_dimension_system(bare);
}

TEST(CallbackTable, EnquiryAnswersTheRegisteredTable) {
    Model m;
    DCM_frustum_functions mine{};
    ASSERT_EQ(0, DCM_enquire_frustum_functions(m.sys, &mine));
    // Without a change the check could not tell the newly registered table from the previous one.
    // The two slots now hold each other's callbacks, so the model is not evaluated afterwards.
    std::swap(mine.slot[5], mine.slot[6]);  // any change a caller makes must come back
    ASSERT_EQ(0, DCM_register_frustum_functions(m.sys, &mine));
    DCM_frustum_functions back{};
    ASSERT_EQ(0, DCM_enquire_frustum_functions(m.sys, &back));
    for (int i = 0; i < DCM_FRUSTUM_SLOTS; ++i) EXPECT_EQ(mine.slot[i], back.slot[i]) << i;
}

TEST(Drag, TheNodeMovesByTheTranslationAndOthersOnlyAsFarAsNeeded) {
    TwoParts t;
    const int rect = t.RectangleCalls();
    // A 3x3 matrix stored row by row with the translation in the third column, here (0.5, 1.0),
    // which takes b from (2, 0) to (2.5, 1).
    double move[9] = {1, 0, 0.5, 0, 1, 1.0, 0, 0, 1};
    int one = 1, outcome = -1;
    DCM_node nodes[] = {t.b->node};
    ASSERT_EQ(0, DCM_dynamic_evaluateg(t.m.sys, 1, nodes, move, 0, &one, &outcome, 0, 0));
    EXPECT_EQ(0, outcome);
    EXPECT_NEAR(2.5, t.b->x, kTol);
    EXPECT_NEAR(1.0, t.b->y, kTol);
    // The dragged b is about 2.69 from a's old place, so a has to follow by about 0.69 to restore
    // the length 2.
    EXPECT_NEAR(2, Model::Dist(*t.a, *t.b), kTol);
    EXPECT_EQ(rect, t.RectangleCalls()) << "the independent rectangle is not touched";

    ASSERT_EQ(0, DCM_fix(t.m.sys, t.a->node));
    ASSERT_EQ(1, DCM_status_g(t.m.sys, t.a->node));
    const double ax = t.a->x, ay = t.a->y;
    const int writes = t.m.writes;
    DCM_node fixedNode[] = {t.a->node};
    DCM_dynamic_evaluateg(t.m.sys, 1, fixedNode, move, 0, &one, &outcome, 0, 0);
    // A fixed node cannot be dragged: the outcome is 1 and no callback writes anything.
    EXPECT_EQ(1, outcome);
    EXPECT_EQ(writes, t.m.writes);
    // Dragging b around the fixed a keeps a where it is.
    ASSERT_EQ(0, DCM_dynamic_evaluateg(t.m.sys, 1, nodes, move, 0, &one, &outcome, 0, 0));
    EXPECT_EQ(ax, t.a->x);
    EXPECT_EQ(ay, t.a->y);
    // With a fixed, b can only move on the circle of radius 2 around it, so the test checks the
    // length and not whether b reached the dragged position.
    EXPECT_NEAR(2, Model::Dist(*t.a, *t.b), kTol);
    // Fixing toggles.
    ASSERT_EQ(0, DCM_fix(t.m.sys, t.a->node));
    EXPECT_EQ(0, DCM_status_g(t.m.sys, t.a->node));
}

TEST(HelpParameters, AFixedOneHoldsTheCallersValueAndAFreeOneIsWrittenBack) {
    const double pi = std::acos(-1.0);
    for (const bool fix : {true, false}) {
        Model m;
        Ent& c = m.Circle(0, 0, 2);
        DCM_fix(m.sys, c.node);
        Ent& p = m.Point(1, 1);
        Rel& on = m.Relate(6, 0, {&c, &p});
        // The help parameter is the angle of the point on the circle. Held at a quarter turn, it
        // puts the point at (0, 2) even though it starts at (1, 1).
        on.help[0] = pi / 2;
        DCM_node h = DCM_parameter_node(m.sys, 0, c.node, on.node);
        ASSERT_NE(nullptr, h);
        if (fix) {
            ASSERT_EQ(0, DCM_fix_p(m.sys, h));
        }
        ASSERT_EQ(0, m.Evaluate());
        EXPECT_NEAR(2, Model::Dist(c, p), kTol);
        if (fix) {
            EXPECT_NEAR(0, p.x, kTol);
            EXPECT_NEAR(2, p.y, kTol);
            EXPECT_EQ(0, on.helpWrites);
        } else {
            // A free parameter is an output: the solver writes it back once, as the angle where
            // the point ended, and the caller's quarter turn is replaced.
            EXPECT_EQ(1, on.helpWrites);
            EXPECT_NEAR(std::atan2(p.y, p.x), on.help[0], kTol);
            EXPECT_NE(pi / 2, on.help[0]);
        }
    }
    Model m;
    Ent& a = m.Point(0, 0);
    Ent& l = m.Line(0, 0, 1, 0);
    Rel& on = m.Relate(6, 0, {&a, &l});
    EXPECT_EQ(nullptr, DCM_parameter_node(m.sys, 0, l.node, on.node)) << "no help on a line";
    // The new point takes no part in the relation, so there is no parameter for the pair.
    EXPECT_EQ(nullptr, DCM_parameter_node(m.sys, 0, m.Point(3, 3).node, on.node));
}

} // namespace

}  // namespace CAE_TEST_FILE
