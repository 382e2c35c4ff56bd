// Interval matching over plain arrays: bounds by seed status, one row per opposite side pair,
// counts kept near the current ones, independent groups, and the faces named when the sides
// cannot agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/nex/nex_TextException.h"
#include "app/uti/uti_InterruptedException.h"
#include "ips_sink.h"
#include "ips/impl/ips_IntervalMatch.h"

namespace CAE_TEST_FILE {

namespace {

// Hand-built faces and element counts go through the interval matcher, and the tests check the
// counts, groups, rows, program text and exceptions that come back. Problem holds the edges and
// nested side lists, and Input() flattens them into arrays that ips_MatchInput only points at, so
// a Problem has to outlive what was built from it. Groups and program text are read straight after
// construction; counts and conflict faces are read after Solve().
constexpr int kFree = 1, kFiner = 2, kFixed = 3;

// Sets both counts to the same value. The system-fixed flag is separate from the status, so an
// edge can be kFree and still be held at its count.
ips_MatchEdge Edge(int count, int status = kFree, bool systemFixed = false) {
    ips_MatchEdge e;
    e.count = count;
    e.userCount = count;
    e.status = status;
    e.systemFixed = systemFixed;
    return e;
}

ips_MatchEdge Least(ips_MatchEdge e, int least) {
    e.least = least;
    return e;
}

// Faces as four side lists each, turned into the arrays of ips_MatchInput.
struct Problem {
    std::vector<ips_MatchEdge> edges;
    // Indexed by face, then side, then position along the side. Side 0 lies opposite side 2 and
    // side 1 opposite side 3; a side may hold several edges.
    std::vector<std::vector<std::vector<int>>> faces;
    std::vector<int> faceIds;
    std::vector<int> sideStart, sideEdges;

    ips_MatchInput Input() {
        // Starting again from a single 0 lets Input() be called repeatedly without piling up old
        // offsets.
        sideStart.assign(1, 0);
        sideEdges.clear();
        for (const auto& f : faces)
            for (const auto& side : f) {
                sideEdges.insert(sideEdges.end(), side.begin(), side.end());
                // Stores the end of this side, which is also the start of the next. Sides {0,1},
                // {3}, {2}, {4} give sideStart 0, 2, 3, 4, 5 and sideEdges 0, 1, 3, 2, 4.
                sideStart.push_back(static_cast<int>(sideEdges.size()));
            }
        ips_MatchInput in;
        in.edgeCount = static_cast<int>(edges.size());
        // Borrowed pointer: growing the vector afterwards can leave it dangling.
        in.edges = edges.data();
        in.faceCount = static_cast<int>(faces.size());
        in.sideStart = sideStart.data();
        in.sideEdges = sideEdges.data();
        in.faceIds = faceIds.empty() ? nullptr : faceIds.data();
        return in;
    }
    int Sum(const std::vector<int>& counts, int face, int side) const {
        int s = 0;
        for (int e : faces[face][side]) s += counts[e];
        return s;
    }
};

// The must-hold table over one face (sides 0 and 2 vary, sides 1 and 3 are edges 2 and 3 of 4
// elements each) and two faces sharing an edge.
TEST(IpsIntervalMatch, OppositeSidesComeToAgree) {
    struct Case {
        const char* what;
        std::vector<ips_MatchEdge> edges;
        std::vector<std::vector<std::vector<int>>> faces;
        std::vector<int> expected;  // empty: only the sums are checked, with `low`..`high`
        // Inclusive limits for the sum of side 0, applied to every face of the case.
        int low = 0, high = 0;
    };
    // In the one-face cases written {0}, {2}, {1}, {3}, edge 0 faces edge 1 and edge 2 faces edge
    // 3. A range is given where several answers are acceptable: free 3 against free 5 may settle
    // at 3, 4 or 5, but a finer 5 may not drop, so both become 5.
    const std::vector<Case> cases = {
        {"free 3 against free 5", {Edge(3), Edge(5), Edge(4), Edge(4)}, {{{0}, {2}, {1}, {3}}}, {}, 3, 5},
        {"free 3 against finer 5", {Edge(3), Edge(5, kFiner), Edge(4), Edge(4)}, {{{0}, {2}, {1}, {3}}}, {5, 5, 4, 4}},
        {"fixed 3 against free 5", {Edge(3, kFixed), Edge(5), Edge(4), Edge(4)}, {{{0}, {2}, {1}, {3}}}, {3, 3, 4, 4}},
        {"system-fixed 3 against free 5", {Edge(3, kFree, true), Edge(5), Edge(4), Edge(4)}, {{{0}, {2}, {1}, {3}}},
         {3, 3, 4, 4}},
        {"2 + 3 against 4", {Edge(2), Edge(3), Edge(4), Edge(4), Edge(4)}, {{{0, 1}, {3}, {2}, {4}}}, {}, 4, 5},
        {"two faces sharing edge 1", {Edge(3), Edge(5), Edge(7), Edge(4), Edge(4), Edge(4), Edge(4)},
         {{{0}, {3}, {1}, {4}}, {{1}, {5}, {2}, {6}}}, {}, 3, 7},
        // Lowering the 2 is cheaper than raising the 1, unless 2 is the edge's floor (a half circle).
        {"free 2 against free 1", {Edge(2), Edge(1), Edge(4), Edge(4)}, {{{0}, {2}, {1}, {3}}}, {1, 1, 4, 4}},
        {"floor 2 against free 1", {Least(Edge(2), 2), Edge(1), Edge(4), Edge(4)}, {{{0}, {2}, {1}, {3}}}, {2, 2, 4, 4}},
        {"already matched", {Edge(6), Edge(2), Edge(4), Edge(6), Edge(4), Edge(2)}, {{{0}, {1, 2}, {3}, {4, 5}}},
         {6, 2, 4, 6, 4, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Problem p{k.edges, k.faces, {}, {}, {}};
        ips_IntervalMatch match(p.Input());
        // Must stop the test on failure, because a failed solve leaves Counts() empty and the sums
        // below index into it.
        ASSERT_TRUE(match.Solve());
        const std::vector<int>& counts = match.Counts();
        ASSERT_EQ(counts.size(), k.edges.size());
        for (std::size_t f = 0; f < p.faces.size(); ++f) {
            EXPECT_EQ(p.Sum(counts, f, 0), p.Sum(counts, f, 2)) << "face " << f;
            EXPECT_EQ(p.Sum(counts, f, 1), p.Sum(counts, f, 3)) << "face " << f;
            // With exact counts given, the limits widen to 0 and 1 << 20 and the comparison below
            // decides.
            EXPECT_GE(p.Sum(counts, f, 0), k.expected.empty() ? k.low : 0);
            EXPECT_LE(p.Sum(counts, f, 0), k.expected.empty() ? k.high : 1 << 20);
        }
        if (!k.expected.empty()) {
            EXPECT_EQ(counts, k.expected);
        }
        // Opposite sides of zero elements would also agree, so the minimum of one per edge is
        // checked separately.
        for (std::size_t e = 0; e < counts.size(); ++e) EXPECT_GE(counts[e], 1) << "edge " << e;
        EXPECT_TRUE(match.ConflictFaces().empty());
    }
}

TEST(IpsIntervalMatch, OnlyConstrainedEdgesEnterAndGroupsAreIndependent) {
    // Face 0: edges 0..3; face 1 shares edge 1 with face 0 (side 0 of face 1); face 2 (edges 6..9)
    // stands apart; edges 10 and 11 belong to no face.
    Problem p;
    for (int i = 0; i < 12; ++i) p.edges.push_back(Edge(2 + i % 5));
    // Face 1's sides 1 and 3 are the same edge (a seam): that row constrains nothing.
    p.faces = {{{0}, {2}, {1}, {3}}, {{1}, {4}, {5}, {4}}, {{6}, {7}, {8}, {9}}};
    ips_IntervalMatch match(p.Input());
    std::vector<std::vector<int>> groups;
    for (int g = 0; g < match.NumGroups(); ++g) groups.push_back(match.GroupEdges(g));
    // The order of the groups is left open, but the edges inside each group are compared as
    // returned, in ascending order.
    std::sort(groups.begin(), groups.end());
    // Face 0 ties edge 0 to 1 and face 1 ties 1 to 5, which chains them into {0, 1, 5}. The other
    // pairs share no edge and stay apart.
    const std::vector<std::vector<int>> expected = {{0, 1, 5}, {2, 3}, {6, 8}, {7, 9}};
    EXPECT_EQ(groups, expected);
    // Three faces with two side pairs each would give 6 rows; dropping the seam leaves 5.
    int rows = 0;
    for (int g = 0; g < match.NumGroups(); ++g) rows += match.GroupRowCount(g);
    EXPECT_EQ(rows, 5) << "the seam row of face 1 constrains nothing";

    ASSERT_TRUE(match.Solve());
    EXPECT_EQ(match.Counts()[10], p.edges[10].count);
    EXPECT_EQ(match.Counts()[11], p.edges[11].count);
    EXPECT_EQ(match.Counts()[4], p.edges[4].count) << "an edge only in the seam row is not in a program";
}

TEST(IpsIntervalMatch, InfeasibleSidesNameTheirFacesOnly) {
    // (a) one face with fixed 3 against fixed 5.
    {
        Problem p{{Edge(3, kFixed), Edge(5, kFixed), Edge(4), Edge(4)}, {{{0}, {2}, {1}, {3}}}, {}, {}, {}};
        ips_IntervalMatch match(p.Input());
        EXPECT_FALSE(match.Solve());
        EXPECT_EQ(match.ConflictFaces(), std::vector<int>{0});
        EXPECT_TRUE(match.Counts().empty()) << "no partial result";
    }
    // (b) a ring of three faces (sides 1/3 chain edges 0-1, 1-2, 2-0) with fixed 3, 3, 5, and an
    // independent feasible face 3 (free 2 against free 6).
    Problem p;
    // The ring asks for 3 = 3, 3 = 5 and 5 = 3, so faces 1 and 2 hold the unequal pairs.
    p.edges = {Edge(3, kFixed), Edge(3, kFixed), Edge(5, kFixed)};
    for (int i = 0; i < 6; ++i) p.edges.push_back(Edge(4));  // 3..8: sides 0/2 of the ring
    p.edges.push_back(Edge(2));                              // 9
    p.edges.push_back(Edge(6));                              // 10
    p.edges.push_back(Edge(4));                              // 11
    p.edges.push_back(Edge(4));                              // 12
    p.faces = {{{3}, {0}, {4}, {1}}, {{5}, {1}, {6}, {2}}, {{7}, {2}, {8}, {0}}, {{9}, {11}, {10}, {12}}};
    // Ids that differ from the positions show that ConflictFaces() returns positions: the check
    // below accepts 0 to 2, not 101 to 103.
    p.faceIds = {101, 102, 103, 104};
    ips_IntervalMatch match(p.Input());
    EXPECT_FALSE(match.Solve());
    const std::vector<int>& named = match.ConflictFaces();
    ASSERT_FALSE(named.empty());
    for (int f : named) EXPECT_TRUE(f >= 0 && f <= 2) << "face " << f << " is not in the ring";
    // The feasible group of face 3 gets no counts either; one failing group withholds the whole
    // result.
    EXPECT_TRUE(match.Counts().empty());
}

TEST(IpsIntervalMatch, ProgramTextNamesRowsAfterFaceAndSidePair) {
    Problem p{{Edge(3), Edge(5, kFiner), Edge(4), Edge(2, kFixed), Edge(2)}, {{{0}, {2}, {1}, {3, 4}}}, {57}, {}, {}};
    ips_IntervalMatch match(p.Input());
    ASSERT_EQ(match.NumGroups(), 2);
    // The texts are joined because the test does not fix which group holds which side pair.
    std::string all;
    for (int g = 0; g < match.NumGroups(); ++g) all += match.ProgramText(g);
    for (const char* part : {"face57_sides_0_2:", "face57_sides_1_3:", "int e0", "e1 >= 5", "e3 = 2"})
        EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
}

TEST(IpsIntervalMatch, MilestoneOncePerSolveAndInterruptStopsIt) {
    ips_test::Sink sink;
    Problem p{{Edge(3), Edge(5), Edge(4), Edge(6)}, {{{0}, {2}, {1}, {3}}}, {}, {}, {}};
    ips_IntervalMatch match(p.Input());
    // Two groups make the milestone check meaningful: posting once per group would record two
    // entries.
    ASSERT_EQ(match.NumGroups(), 2);
    EXPECT_TRUE(match.Solve());
    EXPECT_EQ(sink.milestones, std::vector<std::string>{"Propagating mesh seeds..."});
    // The same matcher is solved again, now with the sink answering each interrupt poll with a
    // stop.
    sink.stop = true;
    try {
        match.Solve();
        ADD_FAILURE() << "no throw";
    } catch (const uti_InterruptedException& e) {
        EXPECT_EQ(e.Kind(), 2);
    }
}

TEST(IpsIntervalMatch, BadInputIsRefused) {
    Problem out{{Edge(3), Edge(5)}, {{{0}, {1}, {2}, {1}}}, {}, {}, {}};
    EXPECT_THROW(ips_IntervalMatch(out.Input()), nex_TextException) << "edge 2 does not exist";
    Problem empty{{Edge(3), Edge(5)}, {{{0}, {1}, {}, {1}}}, {}, {}, {}};
    EXPECT_THROW(ips_IntervalMatch(empty.Input()), nex_TextException) << "a side without an edge";
    // Both side pairs compare an edge with itself, so no row can conflict and the count of -1
    // alone must cause the refusal.
    Problem negative{{Edge(-1), Edge(5)}, {{{0}, {1}, {0}, {1}}}, {}, {}, {}};
    EXPECT_THROW(ips_IntervalMatch(negative.Input()), nex_TextException);
    ips_MatchInput missing;
    missing.faceCount = 1;
    // Braces are needed here: with parentheses the statement would declare a new variable called
    // missing instead of passing the input.
    EXPECT_THROW(ips_IntervalMatch{missing}, nex_TextException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
