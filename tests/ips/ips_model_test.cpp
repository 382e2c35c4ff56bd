// The integer programs of the seed solver over the LP engine: bounds, integer marks, rows,
// solution, the text dump, the failure text, the milestone and the interrupt poll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/typ/typ_ArchCompTable.h"
#include "app/nex/nex_TextException.h"
#include "app/uti/uti_InterruptedException.h"
#include "cae/impl/CAE_Module.h"
#include "ips_sink.h"
#include "ips/impl/ips_Model.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using ips_test::Sink;

// min -(5x + 4y) with 6x + 4y <= 24 and x + 2y <= 6: the relaxation's optimum is (3, 1.5), the
// integer one (4, 0).
void Knapsack(ips_Model& m) {
    m.SetColumnName(0, "x");
    m.SetColumnName(1, "y");
    m.SetObjective(0, -5);
    m.SetObjective(1, -4);
    const int cols[2] = {0, 1};
    const double r1[2] = {6, 4}, r2[2] = {1, 2};
    m.AddRow("capacity", 2, cols, r1, ips_Model::kLessEqual, 24);
    m.AddRow("labour", 2, cols, r2, ips_Model::kLessEqual, 6);
}

TEST(IpsModel, IntegerMarksAndBoundsShapeTheSolution) {
    Sink sink;
    {
        ips_Model relaxed(2);
        Knapsack(relaxed);
        relaxed.Solve();
        EXPECT_NEAR(relaxed.Value(0), 3.0, 1e-9);
        EXPECT_NEAR(relaxed.Value(1), 1.5, 1e-9);
        EXPECT_NEAR(relaxed.ObjectiveValue(), -21.0, 1e-9);
    }
    {
        ips_Model integer(2);
        Knapsack(integer);
        integer.SetInteger(0, true);
        integer.SetInteger(1, true);
        integer.Solve();
        ASSERT_EQ(integer.Solution().size(), 2u);
        EXPECT_NEAR(integer.Solution()[0], 4.0, 1e-9);
        EXPECT_NEAR(integer.Solution()[1], 0.0, 1e-9);
        EXPECT_NEAR(integer.ObjectiveValue(), -20.0, 1e-9);
    }
    {
        // An upper bound on x and a lower bound on y move the optimum to (2, 2).
        ips_Model bounded(2);
        Knapsack(bounded);
        bounded.SetInteger(0, true);
        bounded.SetInteger(1, true);
        bounded.SetUpperBound(0, 2);
        bounded.SetLowerBound(1, 2);
        EXPECT_EQ(bounded.Run(), ips_Model::kSolved);
        EXPECT_NEAR(bounded.Value(0), 2.0, 1e-9);
        EXPECT_NEAR(bounded.Value(1), 2.0, 1e-9);
    }
    {
        // Equal and greater-or-equal rows; a column named twice in a row adds up.
        ips_Model m(2);
        m.SetObjective(0, 1);
        m.SetObjective(1, 1);
        const int cols[3] = {0, 1, 0};
        const double eq[3] = {1, -1, 1};  // 2x - y = 0
        m.AddRow("twice", 3, cols, eq, ips_Model::kEqual, 0);
        const double ge[1] = {1};
        m.AddRow("least", 1, cols + 1, ge, ips_Model::kGreaterEqual, 4);
        m.Solve();
        EXPECT_NEAR(m.Value(0), 2.0, 1e-9);
        EXPECT_NEAR(m.Value(1), 4.0, 1e-9);
    }
    // Every solve posts the milestone unless switched off.
    EXPECT_EQ(sink.milestones, std::vector<std::string>(4, "Propagating mesh seeds..."));
    ips_Model quiet(1);
    quiet.SetPostMilestone(false);
    quiet.Solve();
    EXPECT_EQ(sink.milestones.size(), 4u);
}

TEST(IpsModel, NoSolutionThrowsTheSeedingFailure) {
    ips_Model m(1);
    m.SetInteger(0, true);
    m.SetLowerBound(0, 3);
    const int col = 0;
    const double one = 1;
    m.AddRow("cap", 1, &col, &one, ips_Model::kLessEqual, 2);
    // The engine reports nothing of its own on either stream.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const ips_Model::Outcome outcome = m.Run();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome, ips_Model::kInfeasible);
    EXPECT_EQ(out + err, "");
    EXPECT_TRUE(m.Solution().empty());
    try {
        m.Solve();
        FAIL() << "no throw";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(e.Reason().AsStdString(), "ERROR*** FAILED TO FIND A SOLUTION TO SEEDING CONSTRAINTS");
    }
    EXPECT_THROW(m.Value(0), nex_TextException) << "no solution to read";

    // Integrality alone can make a program infeasible: 2x = 3.
    ips_Model odd(1);
    odd.SetInteger(0, true);
    const double two = 2;
    odd.AddRow("odd", 1, &col, &two, ips_Model::kEqual, 3);
    EXPECT_EQ(odd.Run(), ips_Model::kInfeasible);
}

TEST(IpsModel, UserInterruptIsPolledThroughTheEngine) {
    Sink sink;
    sink.stop = true;
    ips_Model m(2);
    Knapsack(m);
    m.SetInteger(0, true);
    m.SetInteger(1, true);
    try {
        m.Solve();
        FAIL() << "no throw";
    } catch (const uti_InterruptedException& e) {
        EXPECT_EQ(e.Kind(), 2);
    }
    EXPECT_GE(sink.polls, 1);
    EXPECT_TRUE(m.Solution().empty());

    // Without a stop the poll still runs, and the solve ends normally.
    sink.stop = false;
    sink.polls = 0;
    m.Solve();
    EXPECT_GE(sink.polls, 1);
}

TEST(IpsModel, TextDumpNamesRowsColumnsAndIntegers) {
    ips_Model m(2);
    Knapsack(m);
    m.SetInteger(1, true);
    m.SetBounds(0, 1, 7);
    const std::string text = m.Text();
    for (const char* part : {"capacity:", "labour:", "+6 x +4 y <= 24", "int y", "min:", "x <= 7"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST(IpsModel, BadCallsAreRefused) {
    ips_Model m(2);
    EXPECT_THROW(m.SetBounds(2, 0, 1), nex_TextException);
    EXPECT_THROW(m.SetInteger(-1, true), nex_TextException);
    EXPECT_THROW(m.SetBounds(0, 3, 2), nex_TextException);
    EXPECT_THROW(m.SetUpperBound(0, -1), nex_TextException) << "below the lower bound 0";
    const int bad = 5;
    const double one = 1;
    EXPECT_THROW(m.AddRow("r", 1, &bad, &one, ips_Model::kEqual, 0), nex_TextException);
    EXPECT_EQ(m.NumRows(), 0) << "a refused row is not added";
    EXPECT_THROW(ips_Model(-1), nex_TextException);
}

// The start counts like every module's (tests/dns covers the counting of both seeding modules)
// and registers no component.
TEST(IpsModule, StartCountsAndRegistersNothing) {
    std::vector<bool> before;
    for (int c = 0; c < 4096; ++c) before.push_back(typ_ArchCompTable::HasComponent(c));
    int counter = 0;
    ips_initialize(counter);
    ips_initialize(counter);
    EXPECT_EQ(counter, 1);
    for (int c = 0; c < 4096; ++c) EXPECT_EQ(typ_ArchCompTable::HasComponent(c), before[c]) << c;
    ips_finalize(counter);
    EXPECT_EQ(counter, 1);
    ips_finalize(counter);
    EXPECT_EQ(counter, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
