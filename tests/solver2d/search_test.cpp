// The automatic search: constraints the geometry satisfies, dimensions at measured values,
// heaviest first, no over-definition, deterministic runs.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "solver2d_model.h"

namespace CAE_TEST_FILE {

using namespace s2;

namespace {

// Runs the solver's automatic search for constraints and for dimensions on small sketches and
// checks what it proposes. The tests build a Model, hand nodes to the search directly or through
// Constrain or Open::Dimension, and read m.proposals, which the model's callbacks fill in the
// order the search makes them. While the model's create flag is set, the callbacks also create the
// proposed relations, so a later Evaluate, Balance or search in the same model works with them.
// Proposals pile up over several searches, so a test that wants only the newest clears the list
// first.
constexpr double kTol = 1e-6;
const double kDeg = std::acos(-1.0) / 180;

std::vector<DCM_node> Nodes(Model& m) {
    std::vector<DCM_node> out;
    for (Ent& e : m.ents) out.push_back(e.node);
    return out;
}

// Compares addresses, not values, so it holds for entities with equal coordinates. The index is
// the order of creation, which makes proposals of two separate models comparable.
int IndexOf(Model& m, const Ent* e) {
    for (std::size_t i = 0; i < m.ents.size(); ++i)
        if (&m.ents[i] == e) return static_cast<int>(i);
    return -1;
}

// Offers every entity of the model to the search, with 1e-3 as the distance tolerance and half a
// degree, in radians, as the angular one. Returns the solver's code, 0 on success.
int Constrain(Model& m, int mask, bool chains) {
    DCM_set_option(m.sys, 9);
    if (chains) DCM_set_option(m.sys, 20);
    std::vector<DCM_node> nodes = Nodes(m);
    return DCM_autoconstrain(m.sys, 1e-3, 0.5 * kDeg, mask, 0, 0, nodes.data(),
                             static_cast<int>(nodes.size()), 0, 0, 0, 0, 0, 0, 0, 0);
}

// Three lines nearly parallel (within the angular tolerance), a fourth at right angles, one
// line that is neither, two points that nearly meet and one far off.
void Sketch(Model& m) {
    m.Line(0, 0, 1, 0);
    // With dx = 1 the small dy is the slope in radians: this line and the next lean 0.004 degrees
    // each way, so they differ by 0.008, far below the 0.5 allowed.
    m.Line(0, 1, 1, 0.004 * kDeg);
    m.Line(0, 2, 1, -0.004 * kDeg);
    m.Line(5, 0, 0, 1);
    m.Line(0, 0, 1, 1);
    m.Point(3, 3);
    // About 0.00045 from the point before it, inside the 1e-3 tolerance.
    m.Point(3.0004, 3.0002);
    m.Point(7, 7);
}

TEST(AutoConstrain, ProposesOnlyWhatTheGeometrySatisfies) {
    Model m;
    Sketch(m);
    ASSERT_EQ(0, Constrain(m, 0x01 | 0x10 | 0x20, false));
    int parallel = 0, perpendicular = 0, coincident = 0;
    for (const auto& p : m.proposals) {
        EXPECT_FALSE(p.chain);
        ASSERT_EQ(2u, p.ents.size());
        if (p.kind == 4) ++parallel;
        if (p.kind == 5) ++perpendicular;
        if (p.kind == 6) {
            ++coincident;
            EXPECT_LT(Model::Dist(*p.ents[0], *p.ents[1]), 1e-3);
        }
        // Points (3, 3) and (7, 7) do lie on this line, y = x, yet no coincidence with it is
        // expected from this mask.
        for (const Ent* e : p.ents) EXPECT_NE(&m.ents[4], e) << "the slanted line fits nothing";
    }
    // Three parallel lines need two relations, as the third pair follows from them. For the same
    // reason one perpendicular is enough to tie the fourth line to all three.
    EXPECT_EQ(2, parallel);
    EXPECT_EQ(1, perpendicular);
    EXPECT_EQ(1, coincident);
    // What was created is consistent: solving makes every relation valid.
    EXPECT_EQ(0, m.Evaluate());
    // Status 9 is accepted beside 0 because it marks a relation that holds but is already implied
    // by others.
    for (const Rel& r : m.rels) EXPECT_TRUE(r.status == 0 || r.status == 9) << r.kind;
}

TEST(AutoConstrain, ChainsWithOption20AndNothingThatOverDefines) {
    Model m;
    Sketch(m);
    ASSERT_EQ(0, Constrain(m, 0x10, true));
    // A chain is one proposal naming all three lines, where the run without option 20 gives two
    // separate pairs.
    ASSERT_EQ(1u, m.proposals.size());
    EXPECT_TRUE(m.proposals[0].chain);
    EXPECT_EQ(4, m.proposals[0].kind);
    EXPECT_EQ(3u, m.proposals[0].ents.size());
    // A second run finds them parallel already: proposing again would over-define.
    m.proposals.clear();
    ASSERT_EQ(0, Constrain(m, 0x10 | 0x20, true));
    for (const auto& p : m.proposals) EXPECT_NE(4, p.kind);
}

TEST(AutoConstrain, RunsAreDeterministic) {
    std::vector<std::vector<int>> runs;
    for (int i = 0; i < 2; ++i) {
        Model m;
        Sketch(m);
        Constrain(m, 0xff, i == 0);
        std::vector<int> seen;
        for (const auto& p : m.proposals) {
            // Flattens each proposal to its kind followed by its entity indices, so one comparison
            // covers kinds, entities and order.
            seen.push_back(p.kind);
            for (const Ent* e : p.ents) seen.push_back(IndexOf(m, e));
        }
        runs.push_back(seen);
        // A new model is needed: the first one now holds the relations its search created, and
        // these would change a second search.
        Model again;
        Sketch(again);
        Constrain(again, 0xff, i == 0);
        std::vector<int> seen2;
        for (const auto& p : again.proposals) {
            seen2.push_back(p.kind);
            for (const Ent* e : p.ents) seen2.push_back(IndexOf(again, e));
        }
        EXPECT_EQ(seen, seen2);
    }
}

// Points that nearly meet pairwise: the pair that would close a loop of coincidences is in the
// span of the two made before it (their difference), in one run and in a later one; a pair
// apart from the others still gets its own.
TEST(AutoConstrain, ALoopOfCoincidencesIsClosedOnlyOnce) {
    Model m;
    m.Point(0, 0);
    m.Point(0.0002, 0);
    // About 0.00022 from both earlier points, so all three pairs are within tolerance and only the
    // over-definition rule can drop pair (1, 2).
    m.Point(0.0001, 0.0002);
    m.Point(2, 2);
    m.Point(2.0003, 2);
    ASSERT_EQ(0, Constrain(m, 0x01, false));
    std::vector<std::pair<int, int>> pairs;
    for (const auto& p : m.proposals) {
        ASSERT_EQ(2u, p.ents.size());
        pairs.emplace_back(IndexOf(m, p.ents[0]), IndexOf(m, p.ents[1]));
    }
    // Comparing vectors also pins the order of the pairs and the order of the points within a
    // pair.
    const std::vector<std::pair<int, int>> want = {{0, 1}, {0, 2}, {3, 4}};
    EXPECT_EQ(want, pairs);
    EXPECT_EQ(0, m.Evaluate());
    m.proposals.clear();
    ASSERT_EQ(0, Constrain(m, 0x01, false));
    EXPECT_TRUE(m.proposals.empty()) << "a second run over-defines nothing";
}

// The search's callbacks may add nodes, help parameters and fix them; what they add takes part
// in the next evaluation.
TEST(AutoConstrain, CallbacksMayAddNodesAndHelpParametersWhileTheSearchRuns) {
    Model m;
    Ent& a = m.Point(1, 0);
    m.Point(1.0002, 0);
    Ent& c = m.Circle(0, 0, 1);
    DCM_fix(m.sys, c.node);
    const double quarter = std::acos(-1.0) / 2;
    Rel* on = nullptr;
    // Called by the model's Pair callback after the coincidence of the two points has been
    // created, with the search still running. A failing ASSERT in here leaves only the lambda, not
    // the test.
    m.onProposal = [&](Model::Proposal&) {
        on = &m.Relate(6, 0, {&c, &a});
        // help[0] is the parameter on c because c is the relation's first entity; the angle pi/2
        // on the unit circle is the point (0, 1).
        on->help[0] = quarter;
        DCM_node h = DCM_parameter_node(m.sys, 0, c.node, on->node);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(0, DCM_fix_p(m.sys, h));
    };
    // The circle is not offered to the search, so the relation to it can come only from the
    // callback.
    std::vector<DCM_node> nodes = {m.ents[0].node, m.ents[1].node};
    ASSERT_EQ(0, DCM_autoconstrain(m.sys, 1e-3, 0.01, 0x01, 0, 0, nodes.data(), 2, 0, 0, 0, 0, 0,
                                   0, 0, 0));
    ASSERT_EQ(1u, m.proposals.size());
    ASSERT_NE(nullptr, on);
    ASSERT_EQ(0, m.Evaluate());
    EXPECT_NEAR(0, a.x, kTol);
    EXPECT_NEAR(1, a.y, kTol);
    // The second point has no relation to the circle; it gets to (0, 1) through the proposed
    // coincidence alone.
    EXPECT_NEAR(0, Model::Dist(m.ents[0], m.ents[1]), kTol);
}

// A rectangle with one side on a fixed direction and a fixed corner: two freedoms left.
struct Open {
    Model m;
    Rectangle r;
    // Starts from solved geometry with width and height as the two freedoms. The checks are EXPECT
    // because gtest's ASSERT macros cannot be used in a constructor.
    Open() {
        r = MakeRectangle(m, 0, 0, 4, 2);
        Ent& axis = m.Line(0, -1, 1, 0);
        Ent& origin = m.Point(0, 0);
        DCM_fix(m.sys, axis.node);
        DCM_fix(m.sys, origin.node);
        m.Relate(4, 0, {r.l[0], &axis});
        m.Relate(6, 0, {r.p[0], &origin});
        EXPECT_EQ(0, m.Evaluate());
        EXPECT_EQ(2, m.Balance());
    }
    // Searches over the four corners and four sides; kind1 and kind2 choose the entities to pair,
    // 0 for points and 1 for lines. Returns the number of dimensions made.
    int Dimension(int kind1, int kind2, int dimensionKind, bool skipDefined = true) {
        std::vector<DCM_node> nodes;
        for (int i = 0; i < 4; ++i) nodes.push_back(r.p[i]->node);
        for (int i = 0; i < 4; ++i) nodes.push_back(r.l[i]->node);
        DCM_set_option(m.sys, 9);
        if (skipDefined) DCM_set_option(m.sys, 8);
        EXPECT_EQ(0, DCM_add_autodimension_mask(m.sys, kind1, kind2, dimensionKind, 3,
                                                static_cast<int>(nodes.size()), nodes.data(), 0,
                                                0, 0));
        return DCM_autodimension(m.sys);
    }
};

TEST(AutoDimension, HeaviestFirstAtMeasuredValuesUntilNothingIsFree) {
    Open o;
    // Weigh the distance p1-p2 (the height) above every other.
    o.m.weight = [&](int kind, double value, Ent* a, Ent* b) {
        EXPECT_EQ(0, kind);
        EXPECT_NEAR(Model::Dist(*a, *b), value, kTol);
        // The search may name the two corners in either order.
        const bool height = (a == o.r.p[1] && b == o.r.p[2]) || (a == o.r.p[2] && b == o.r.p[1]);
        return height ? 5.0 : 1.0;
    };
    EXPECT_EQ(2, o.Dimension(0, 0, 0));
    ASSERT_EQ(2u, o.m.proposals.size());
    EXPECT_NEAR(2, o.m.proposals[0].value, kTol);
    EXPECT_EQ(0, o.m.Balance());
    const int moves = o.m.moveCalls;
    EXPECT_EQ(0, o.m.Evaluate());
    // The new dimensions carry the lengths the rectangle already has, so solving must not call any
    // mover.
    EXPECT_EQ(moves, o.m.moveCalls) << "measured values: nothing moves";
    for (const Rel& r : o.m.rels) EXPECT_TRUE(r.status == 0 || r.status == 9);
}

TEST(AutoDimension, ARefusedWeightMakesNothingAndLinesGetDistancesAndAngles) {
    {
        Open o;
        // A negative weight refuses the candidate, so both freedoms stay open.
        o.m.weight = [](int, double, Ent*, Ent*) { return -1.0; };
        EXPECT_EQ(0, o.Dimension(0, 0, 0));
        EXPECT_TRUE(o.m.proposals.empty());
        EXPECT_EQ(2, o.m.Balance());
    }
    {
        Open o;
        // The sides that remain, l[1] and l[2], meet at a right angle and have no distance to
        // measure.
        EXPECT_EQ(0, o.Dimension(1, 1, 0)) << "option 8: the two sides at the fixed corner are"
                                              " well-defined and left out";
        EXPECT_EQ(2, o.Dimension(1, 1, 0, false)) << "the distance of each pair of parallel sides";
        EXPECT_EQ(0, o.m.Balance());
    }
    {
        Open o;
        EXPECT_EQ(2, o.Dimension(0, 1, 0)) << "points to the sides they are not on";
        EXPECT_EQ(0, o.m.Balance());
        // A corner off a side is 2 or 4 away from it, so a value near 0 would mean a corner was
        // paired with its own side.
        for (const auto& p : o.m.proposals) EXPECT_GT(p.value, 1.0);
    }
    {
        Model m;
        Ent& a = m.Line(0, 0, 1, 0);
        Ent& b = m.Line(0, 0, 1, 1);
        Ent& c = m.Circle(3, 3, 1.5);
        Ent& e = m.Ellipse(9, 9, 1, 0, 3, 1);
        DCM_fix(m.sys, a.node);
        DCM_node nodes[] = {a.node, b.node, c.node, e.node};
        ASSERT_EQ(0, DCM_add_autodimension_mask(m.sys, 1, 1, 1, 3, 4, nodes, 0, 0, 0));
        ASSERT_EQ(0, DCM_add_autodimension_mask(m.sys, 6, 6, 5, 3, 4, nodes, 0, 0, 0));
        // One angle between the lines, one radius for the circle, and the major and minor radius
        // of the ellipse.
        EXPECT_EQ(4, DCM_autodimension(m.sys));
        std::vector<int> kinds;
        for (const auto& p : m.proposals) kinds.push_back(p.kind);
        // Sorted because this test does not fix the order of the proposals.
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ((std::vector<int>{1, 3, 10, 11}), kinds);
        for (const auto& p : m.proposals) {
            if (p.kind != 1) continue;
            EXPECT_NEAR(std::acos(-1.0) / 4, p.value, kTol);
        }
        // This combination of kinds is refused when the mask is added, before a search runs.
        EXPECT_EQ(-1, DCM_add_autodimension_mask(m.sys, 4, 1, 1, 3, 4, nodes, 0, 0, 0));
    }
}

} // namespace

}  // namespace CAE_TEST_FILE
