// The poly curve: joins, node distribution from the seeds, locating positions, normalised
// positions, flips, element counts and sub-chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "fixtures/vtp_models.h"
#include "msh/impl/msh_PolyCurve.h"
#include "msh_line_coedges.h"
#include "msh_test_support.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using msh_test::LineCoedge;
using msh_test::LineSet;
using msh_test::ExpectNear;
using msh_test::Reason;
using msh_test::Take;
using msh_test::Vec;
using D = std::vector<double>;

// Walks the linked list from First() and keeps the pointers themselves, so comparing two results
// checks the identity of the coedges as well as their order along the chain.
std::vector<const gml_CoedgeGI*> Coedges(const msh_PolyCurve& pc) {
    std::vector<const gml_CoedgeGI*> out;
    for (const gml_CoedgeListNode* n = pc.First(); n; n = n->Next()) out.push_back(n->Data());
    return out;
}

// One flag for each coedge in chain order: true where the chain runs along the coedge, false where
// it runs against it. The copy stays valid after the curve is changed.
std::vector<bool> Orient(const msh_PolyCurve& pc) {
    return std::vector<bool>(pc.Orientation(), pc.Orientation() + pc.NumCoedges());
}

// There is one more position than there are coedges: 0, then the position at the end of each
// coedge. Use it on a non-empty curve, because an empty one has a null array here.
D Params(const msh_PolyCurve& pc) { return Vec(pc.ParamPositions(), pc.NumCoedges() + 1); }

class MshPolyCurve : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works with unset vertices.
    // The fixture is built anew for each test, and nothing carries over between them.
    void SetUp() override {
        ASSERT_TRUE(L.Ok());
        A = L.Vertex();
        B = L.Vertex();
        C = L.Vertex();
        Dv = L.Vertex();
    }
    LineSet L;
    const gml_VertexGI *A, *B, *C, *Dv;
};

TEST_F(MshPolyCurve, ParametricPositionsSpanTheRangeWhicheverWayItRuns) {
    msh_PolyCurve up(*L.Line(A, B, gsl_Point(0, 0, 0), gsl_Point(3, 0, 0), 2, 5));
    msh_PolyCurve down(*L.Line(A, B, gsl_Point(0, 0, 0), gsl_Point(3, 0, 0), 5, 2));
    // Positions are measured from the chain's start and not taken from the coedge's own
    // parameters: both 2 to 5 and 5 to 2 give 0 to |5 - 2| = 3.
    EXPECT_EQ(Params(up), D({0, 3}));
    EXPECT_EQ(Params(down), D({0, 3}));
    EXPECT_EQ(Orient(up), std::vector<bool>({true}));
    EXPECT_EQ(&up.StartVertex(), A);
    EXPECT_EQ(&up.EndVertex(), B);
}

TEST_F(MshPolyCurve, JoinsAtEitherEndByVertexOrByCoincidentPoint) {
    LineCoedge* bc = L.X(B, C, 1, 3);
    // A coedge ending at the chain's start goes in front along itself.
    msh_PolyCurve front(*bc);
    LineCoedge* ab = L.X(A, B, 0, 1);
    front += *ab;
    EXPECT_EQ(Coedges(front), (std::vector<const gml_CoedgeGI*>{ab, bc}));
    EXPECT_EQ(Orient(front), std::vector<bool>({true, true}));
    // Putting a coedge in front renumbers the rest: bc alone covers 0 to 2, and behind ab, of
    // length 1, it covers 1 to 3.
    EXPECT_EQ(Params(front), D({0, 1, 3}));
    EXPECT_EQ(&front.StartVertex(), A);
    // A coedge starting at the chain's start goes in front against itself.
    msh_PolyCurve against(*bc);
    LineCoedge* bd = L.X(B, Dv, 1, -1);
    against += *bd;
    EXPECT_EQ(Coedges(against), (std::vector<const gml_CoedgeGI*>{bd, bc}));
    EXPECT_EQ(Orient(against), std::vector<bool>({false, true}));
    // The coedge in front is run backwards, so the chain now starts at that coedge's end vertex.
    EXPECT_EQ(&against.StartVertex(), Dv);
    // A coedge ending at the chain's end is appended against itself.
    msh_PolyCurve back(*ab);
    LineCoedge* cb = L.X(C, B, 3, 1);
    back += *cb;
    EXPECT_EQ(Orient(back), std::vector<bool>({true, false}));
    EXPECT_EQ(Params(back), D({0, 1, 3}));
    EXPECT_EQ(&back.EndVertex(), C);
    // No shared vertex, end points within 1e-8: joined as if shared (coedge and curve forms).
    const gml_VertexGI* b2 = L.Vertex();
    // The vertex b2 is not B, so the join can rest only on the coordinates: the gap of 5e-9 lies
    // within the 1e-8 limit.
    LineCoedge* near = L.Line(b2, C, gsl_Point(1 + 5e-9, 0, 0), gsl_Point(3, 0, 0), 1, 3);
    msh_PolyCurve byPoint(*ab);
    byPoint += *near;
    EXPECT_EQ(Coedges(byPoint), (std::vector<const gml_CoedgeGI*>{ab, near}));
    EXPECT_EQ(Orient(byPoint), std::vector<bool>({true, true}));
    msh_PolyCurve byCurve(*ab);
    byCurve += msh_PolyCurve(*near);
    EXPECT_EQ(Coedges(byCurve), Coedges(byPoint));
    // Joining a reversed chain: its coedges come last one first, negated.
    msh_PolyCurve tail(*L.X(Dv, C, 5, 3));
    msh_PolyCurve head(*ab);
    head += *bc;
    msh_PolyCurve rev(*L.X(C, Dv, 3, 5));
    // The join is made on a copy because head is needed again below as an operand of the sum.
    msh_PolyCurve joined(head);
    joined += tail;
    EXPECT_EQ(Orient(joined), std::vector<bool>({true, true, false}));
    EXPECT_EQ(Params(joined), D({0, 1, 3, 5}));
    EXPECT_EQ(&joined.EndVertex(), Dv);
    // The sum comes back as a reference to a new curve that the caller has to delete, hence the
    // address handed to the unique_ptr.
    std::unique_ptr<msh_PolyCurve> sum(&(head + rev));
    EXPECT_EQ(Orient(*sum), std::vector<bool>({true, true, true}));
    // The sum left its left operand alone: head still has its two coedges, unlike the target of
    // +=.
    EXPECT_EQ(head.NumCoedges(), 2);
}

TEST_F(MshPolyCurve, UnconnectedJoinsAndForeignVerticesThrowAndChangeNothing) {
    LineCoedge* ab = L.X(A, B, 0, 1);
    LineCoedge* bc = L.X(B, C, 1, 3);
    msh_PolyCurve pc(*ab);
    pc += *bc;
    // Neither the vertices nor the end points at x = 7 and 8 meet the chain, which ends at 3, so
    // both ways of joining fail.
    LineCoedge* far = L.Line(Dv, L.Vertex(), gsl_Point(7, 0, 0), gsl_Point(8, 0, 0), 0, 1);
    EXPECT_EQ(Reason([&] { pc += *far; }), "msh_PolyCurve: Cannot create a msh_PolyCurve from unconnected edges");
    EXPECT_EQ(Reason([&] { pc += msh_PolyCurve(*far); }),
              "msh_PolyCurve: Cannot create a msh_PolyCurve from unconnected edges");
    // The two failed joins must leave no trace: list and positions are compared with their values
    // from before.
    EXPECT_EQ(Coedges(pc), (std::vector<const gml_CoedgeGI*>{ab, bc}));
    EXPECT_EQ(Params(pc), D({0, 1, 3}));
    // A list is joined in its order; an unconnected member fails the construction.
    gml_CoedgeList list;
    list.Append(*bc);
    list.Append(*ab);
    msh_PolyCurve fromList(list);
    // The list names bc first, but ab ends where bc starts and therefore goes in front of it. The
    // chain's order follows the connections, not the list.
    EXPECT_EQ(Coedges(fromList), (std::vector<const gml_CoedgeGI*>{ab, bc}));
    list.Append(*far);
    EXPECT_EQ(Reason([&] { msh_PolyCurve broken(list); }),
              "msh_PolyCurve: Cannot create a msh_PolyCurve from unconnected edges");
    // The other end flips the chain; a vertex of neither end throws.
    pc.SetStartVertex(C);
    EXPECT_EQ(&pc.StartVertex(), C);
    EXPECT_EQ(Coedges(pc), (std::vector<const gml_CoedgeGI*>{bc, ab}));
    // After the flip bc, of length 2, comes first, so the junction moves from 1 to 3 - 1 = 2.
    EXPECT_EQ(Params(pc), D({0, 2, 3}));
    pc.SetEndVertex(A);   // already the end: nothing
    EXPECT_EQ(&pc.StartVertex(), C);
    // B is on the chain, but as the junction and not as an end, so it is refused like a foreign
    // vertex. Null is refused in the same way below.
    EXPECT_EQ(Reason([&] { pc.SetStartVertex(B); }), "msh_PolyCurve: Given vertex is not a vertex of msh_PolyCurve");
    EXPECT_EQ(Reason([&] { pc.SetEndVertex(nullptr); }), "msh_PolyCurve: Given vertex is not a vertex of msh_PolyCurve");
    EXPECT_EQ(pc.GetVertexBetweenCe(0, 1), B);
    // With two coedges the valid indices are 0 and 1. Index 2 gives null and does not throw.
    EXPECT_EQ(pc.GetVertexBetweenCe(0, 2), nullptr);
    // Assignment: equal lists change nothing; another list replaces; an empty curve empties.
    msh_PolyCurve other(*ab);
    other = pc;
    EXPECT_EQ(Coedges(other), Coedges(pc));
    other = msh_PolyCurve();
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_EQ(other.NumNodes(), 0);
    // The emptied curve has no position array at all, rather than one holding a single 0.
    EXPECT_EQ(other.ParamPositions(), nullptr);
}

TEST_F(MshPolyCurve, DistributesTheSeedsOfEveryCoedgeSharingJunctions) {
    LineCoedge* ab = L.X(A, B, 0, 2);
    LineCoedge* bc = L.X(B, C, 2, 5);
    msh_PolyCurve pc(*ab);
    pc += *bc;
    EXPECT_EQ(pc.NoOfSeeds(), 0);
    EXPECT_EQ(Reason([&] { pc.DistributeNodes(); }), "msh_PolyCurve: Unseeded edge found");
    // GetNodesPos() returns a buffer the caller must free. The throw comes before mem_Free is
    // reached; the wrapper releases the buffer should the call return after all.
    EXPECT_EQ(Reason([&] { mem_Free(pc.GetNodesPos()); }), "msh_PolyCurve: Unseeded edge found");
    ab->SeedUniform(2);
    // The count is all or nothing: the seeds already on ab are not reported while bc has none.
    EXPECT_EQ(pc.NoOfSeeds(), 0);   // one coedge still unseeded
    EXPECT_EQ(pc.GetNumUserSeeds(), 0);
    bc->SeedUniform(3);
    // Two elements have 3 seeds and three elements have 4. The junction is shared, so the chain
    // has 3 + 4 - 1 = 6.
    EXPECT_EQ(pc.NoOfSeeds(), 6);
    EXPECT_EQ(pc.GetNumUserSeeds(), 5);
    EXPECT_TRUE(pc.AllSeedsAreFixed());
    pc.DistributeNodes();
    ASSERT_EQ(pc.NumNodes(), 6);
    ExpectNear(Vec(pc.Nodes(), 6), {0, 1, 2, 3, 4, 5});
    EXPECT_DOUBLE_EQ(pc.Nodes()[2], 2.0);   // the junction
    ExpectNear(Take(pc.NodePositions(), 18), {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0});
    ExpectNear(Take(pc.GetNodesPos(), 18), {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0});
    // Points handed back with another count change nothing.
    const double* before = dns_GetDensity(ab)->GetIntproSeedParams();
    // Seven points are enough storage for both calls below. The chain expects 6, so one point too
    // many and one too few are both tried.
    double points[3 * 7] = {};
    pc.SetIntProSeeds(points, 7);
    pc.SetIntProSeeds(points, 5);
    // The same pointer as before shows that the density's seed array was not replaced, not merely
    // that its values agree.
    EXPECT_EQ(dns_GetDensity(ab)->GetIntproSeedParams(), before);
    EXPECT_EQ(dns_GetDensity(ab)->IntproNumElem(), 2);
}

TEST_F(MshPolyCurve, AReversedCoedgeContributesItsSeedsFromTheJunction) {
    LineCoedge* ab = L.X(A, B, 0, 1);
    // Runs from C at x = 2 (parameter 0) to B at x = 1 (parameter 1): joined against itself.
    LineCoedge* cb = L.Line(C, B, gsl_Point(2, 0, 0), gsl_Point(1, 0, 0), 0, 1);
    ab->SeedUniform(1);
    cb->Seed({0, 0.25, 1});
    msh_PolyCurve pc(*ab);
    pc += *cb;
    ASSERT_EQ(Orient(pc), std::vector<bool>({true, false}));
    pc.DistributeNodes();
    // Seen from the junction at 1, the seed at parameter 0.25 lies 1 - 0.25 = 0.75 further on, at
    // 1.75. Adding 0.25 without the reversal would give 1.25.
    ExpectNear(Vec(pc.Nodes(), pc.NumNodes()), {0, 1, 1.75, 2});
    // The node positions lie where the chain puts those positions.
    ExpectNear(Take(pc.NodePositions(), 12), {0, 0, 0, 1, 0, 0, 1.75, 0, 0, 2, 0, 0});
    // Seed points come in chain order too.
    ExpectNear(Take(pc.GetNodesPos(), 12), {0, 0, 0, 1, 0, 0, 1.75, 0, 0, 2, 0, 0});
}

TEST_F(MshPolyCurve, ACountBelowOneIsRefused) {
    LineCoedge* ab = L.X(A, B, 0, 1);
    // A density of zero elements makes the coedge seeded but unusable, which is reported with a
    // different message from a coedge that has no seeds.
    auto* d = new dns_EdgeDensity(ab, 0);
    d->ApplyToEdge();
    msh_PolyCurve pc(*ab);
    EXPECT_EQ(Reason([&] { pc.DistributeNodes(); }), "msh_PolyCurve: In valid number of elements along edge");
    EXPECT_EQ(Reason([&] { mem_Free(pc.GetNodesPos()); }), "msh_PolyCurve: In valid number of elements along edge");
    EXPECT_EQ(pc.NumNodes(), 0);
    msh_PolyCurve empty;
    // An empty curve has no elements either and ends in the same message, not in a null result.
    EXPECT_EQ(Reason([&] { mem_Free(empty.GetNodesPos()); }), "msh_PolyCurve: In valid number of elements along edge");
}

TEST_F(MshPolyCurve, LocatesPositionsWithTheToleranceBands) {
    msh_PolyCurve pc(*L.X(A, B, 0, 1));
    pc += *L.X(B, C, 1, 3);
    auto x = [&](double t) { return Take(pc.PositionAtParam(t), 3)[0]; };
    // The position is not clamped to the end: the point returned lies 5e-7 beyond it.
    EXPECT_NEAR(x(3 + 5e-7), 3 + 5e-7, 1e-12);   // evaluated just past the end
    EXPECT_NEAR(x(-5e-5), -5e-5, 1e-12);         // just before the start
    EXPECT_NEAR(x(0.5), 0.5, 1e-12);
    EXPECT_NEAR(x(2), 2, 1e-12);
    // The two ends differ. An overshoot of 5e-5 is refused here, while the same distance before
    // the start was evaluated above. Going 0.01 outside gives another message at either end.
    EXPECT_EQ(Reason([&] { x(3 + 5e-5); }), "msh_PolyCurve: parameter is out of range");
    EXPECT_EQ(Reason([&] { x(3.01); }), "msh_PolyCurve: gsl_Point is aci_OUT the parametric range of msh_PolyCurve");
    EXPECT_EQ(Reason([&] { x(-0.01); }), "msh_PolyCurve: gsl_Point is aci_OUT the parametric range of msh_PolyCurve");
    // The stretch crosses the junction at 1 and is summed over both coedges: 0.5 + 1.5 = 2.
    EXPECT_NEAR(pc.ArcLength(0.5, 2.5), 2.0, 1e-12);
    EXPECT_NEAR(pc.ArcLength(1.5, 2.5), 1.0, 1e-12);
    // The first position must be strictly below the second; equal positions are an error and not a
    // length of zero.
    EXPECT_EQ(Reason([&] { pc.ArcLength(1, 1); }), "msh_PolyCurve: Arguments are not consistent");
    EXPECT_EQ(Reason([&] { pc.ArcLength(2, 1); }), "msh_PolyCurve: Arguments are not consistent");
    // A reversed member maps the position from its other end.
    msh_PolyCurve r(*L.X(A, B, 0, 1));
    r += *L.Line(C, B, gsl_Point(3, 0, 0), gsl_Point(1, 0, 0), 10, 12);
    // Position 1.5 is 0.5 past the junction. The second coedge is run backwards from parameter 12,
    // so it is evaluated at 11.5, which is x = 1.5.
    EXPECT_NEAR(Take(r.PositionAtParam(1.5), 3)[0], 1.5, 1e-12);
    EXPECT_NEAR(r.ArcLength(0.5, 2), 1.5, 1e-12);
}

TEST_F(MshPolyCurve, NormalisedPositionsFollowTheNodes) {
    LineCoedge* ab = L.X(A, B, 0, 2);
    LineCoedge* bc = L.X(B, C, 2, 4);
    ab->Seed({0, 1, 2});
    bc->Seed({2, 3.5, 4});
    msh_PolyCurve pc(*ab);
    pc += *bc;
    // Nodes are distributed on demand.
    ExpectNear(Vec(pc.NormalizeNodes(), 5), {0, 0.25, 0.5, 0.875, 1});
    EXPECT_EQ(pc.ParamPosFromNormalizedPos(0.0), 0.0);
    EXPECT_EQ(pc.ParamPosFromNormalizedPos(1.0), 4.0);
    // The value is interpolated between the neighbouring nodes: 0.6875 is the middle of 0.5 and
    // 0.875, giving 2 + 0.5 * 1.5 = 2.75.
    EXPECT_NEAR(pc.ParamPosFromNormalizedPos(0.6875), 2.75, 1e-12);   // halfway between nodes 2 and 3
    EXPECT_NEAR(Take(pc.PositionAtNormalizedParam(0.125), 3)[0], 0.5, 1e-12);
    const double values[] = {0, 1, 3};
    ExpectNear(Take(pc.NormalizedPosFromParamPos(values, 3), 3), {0, 0.25, 0.75});
    EXPECT_EQ(pc.GetNodeIndexAtNormParam(0.875), 3);
    EXPECT_EQ(pc.GetNodeIndexAtParam(3.5), 3);
    // The node at 3.5 is close but does not match. The lookup returns -1 and does not pick the
    // nearest node.
    EXPECT_EQ(pc.GetNodeIndexAtParam(3.4), -1);
}

TEST_F(MshPolyCurve, NodeIndexAtANormalisedPosition) {
    LineCoedge* half = L.X(A, B, 0, 1);
    half->Seed({0, 0.5, 1});
    msh_PolyCurve a(*half);
    EXPECT_EQ(a.GetNodeIndexAtNormParam(0.5), 1);
    LineCoedge* off = L.X(C, Dv, 0, 1);
    off->Seed({0, 0.4, 1});
    msh_PolyCurve b(*off);
    EXPECT_EQ(b.GetNodeIndexAtNormParam(0.5), -1);
}

TEST_F(MshPolyCurve, NormalisationFailures) {
    LineCoedge* twice = L.X(A, B, 0, 1);
    // The repeated 0.5 gives two nodes at one position, and normalising needs them strictly
    // increasing.
    twice->Seed({0, 0.5, 0.5, 1});
    msh_PolyCurve coincident(*twice);
    EXPECT_EQ(Reason([&] { coincident.NormalizeNodes(); }), "msh_PolyCurve: Arguments are not consistent");
    // The parameters run from 0 to 1, but the end points are 1e-9 apart, and the chain counts as
    // having no length.
    LineCoedge* point = L.Line(C, Dv, gsl_Point(1, 1, 1), gsl_Point(1, 1, 1 + 1e-9), 0, 1);
    point->Seed({0, 1});
    msh_PolyCurve zero(*point);
    EXPECT_EQ(Reason([&] { zero.NormalizeNodes(); }), "msh_PolyCurve: Zero length polycurve");
    msh_PolyCurve empty;
    EXPECT_EQ(Reason([&] { empty.ParamPosFromNormalizedPos(0.5); }), "msh_PolyCurve: msh_PolyCurve is empty");
    const double v[] = {0.5};
    EXPECT_EQ(Reason([&] { mem_Free(empty.ParamPosFromNormalizedPos(v, 1)); }), "msh_PolyCurve: msh_PolyCurve is empty");
    EXPECT_EQ(Reason([&] { empty.FlipOrientation(); }), "msh_PolyCurve: msh_PolyCurve is empty");
    EXPECT_EQ(Reason([&] { empty.StartVertex(); }), "msh_PolyCurve: msh_PolyCurve is empty");
}

TEST_F(MshPolyCurve, FlipReversesPositionsAndOrientations) {
    LineCoedge* ab = L.X(A, B, 0, 1);
    LineCoedge* cb = L.X(C, B, 3, 1);
    msh_PolyCurve pc(*ab);
    pc += *cb;
    ASSERT_EQ(Params(pc), D({0, 1, 3}));
    pc.FlipOrientation();
    // Each position p becomes 3 - p and the order is reversed, so 0, 1, 3 turns into 0, 2, 3.
    EXPECT_EQ(Params(pc), D({0, 2, 3}));
    // Reversing {true, false} and negating each flag gives {true, false} again. The flags alone
    // would not show the flip; the coedge order below does.
    EXPECT_EQ(Orient(pc), std::vector<bool>({true, false}));
    EXPECT_EQ(Coedges(pc), (std::vector<const gml_CoedgeGI*>{cb, ab}));
    EXPECT_EQ(&pc.StartVertex(), C);
    EXPECT_EQ(&pc.EndVertex(), A);
    EXPECT_NEAR(Take(pc.PositionAtParam(0.5), 3)[0], 2.5, 1e-12);
}

TEST_F(MshPolyCurve, ElementCountsFollowTheLengths) {
    msh_PolyCurve pc(*L.X(A, B, 0, 1));
    pc += *L.X(B, C, 1, 4);
    unsigned* counts = pc.DistributeElementCounts(5);
    // The lengths are 1 and 3. Five elements split as 1.25 and 3.75, which becomes 1 and 4,
    // keeping the sum; eight split exactly into 2 and 6.
    EXPECT_EQ(std::vector<unsigned>(counts, counts + 2), std::vector<unsigned>({1, 4}));
    mem_Free(counts);
    counts = pc.DistributeElementCounts(8);
    EXPECT_EQ(std::vector<unsigned>(counts, counts + 2), std::vector<unsigned>({2, 6}));
    mem_Free(counts);
    // One element cannot serve two coedges, as each needs at least one, so the call throws instead
    // of returning a zero count.
    EXPECT_EQ(Reason([&] { mem_Free(pc.DistributeElementCounts(1)); }),
              "msh_PolyCurve: Failed to distribute mesh seeds along coedges");
}

TEST_F(MshPolyCurve, SubCurvesBetweenVertices) {
    LineCoedge* ab = L.X(A, B, 0, 1);
    LineCoedge* bc = L.X(B, C, 1, 2);
    LineCoedge* cd = L.X(C, Dv, 2, 3);
    msh_PolyCurve pc(*ab);
    pc += *bc;
    pc += *cd;
    // SubCurve() returns a new curve owned by the caller, or null when there is none.
    std::unique_ptr<msh_PolyCurve> bd(pc.SubCurve(B, Dv));
    ASSERT_TRUE(bd);
    EXPECT_EQ(Coedges(*bd), (std::vector<const gml_CoedgeGI*>{bc, cd}));
    // The vertices are given against the chain's direction, and the result is turned round to run
    // from the first to the second.
    std::unique_ptr<msh_PolyCurve> db(pc.SubCurve(Dv, B));
    ASSERT_TRUE(db);
    EXPECT_EQ(Coedges(*db), (std::vector<const gml_CoedgeGI*>{cd, bc}));
    EXPECT_EQ(&db->StartVertex(), Dv);
    // On an open chain nothing runs from a vertex back to itself, so the result is null. The
    // closed chain below answers the same request with all its coedges.
    EXPECT_EQ(pc.SubCurve(B, B), nullptr);
    EXPECT_EQ(pc.SubCurve(B, L.Vertex()), nullptr);
    // A closed chain starts again at the coedge leaving the vertex.
    LineCoedge* ca = L.Line(C, A, gsl_Point(2, 0, 0), gsl_Point(0, 0, 0), 0, 2);
    msh_PolyCurve loop(*ab);
    loop += *bc;
    loop += *ca;
    std::unique_ptr<msh_PolyCurve> fromB(loop.SubCurve(B, B));
    ASSERT_TRUE(fromB);
    EXPECT_EQ(Coedges(*fromB), (std::vector<const gml_CoedgeGI*>{bc, ca, ab}));
}

TEST_F(MshPolyCurve, HandsSeedPointsBackToTheDensities) {
    auto plate = vtp_fixtures::ImprintedPlate();
    ASSERT_TRUE(plate);
    std::vector<gml_CoedgeGI*> chain = vtp_fixtures::PlateBottomChain(*plate);
    ASSERT_EQ(chain.size(), 3u);
    const int counts[] = {2, 1, 1};
    for (int i = 0; i < 3; ++i) (new dns_EdgeDensity(chain[i], counts[i]))->ApplyToEdge();
    msh_PolyCurve pc(*chain[0]);
    pc += *chain[1];
    pc += *chain[2];
    EXPECT_NEAR(pc.Length(), 10, 1e-9);
    // The counts 2, 1 and 1 give 4 elements and therefore 5 points, the number SetIntProSeeds()
    // must be given for the points to be taken over.
    ASSERT_EQ(pc.NoOfSeeds(), 5);
    // The first coedge takes the points at 0, 0.5 and 2. The point at 2 is also the first of the
    // next coedge, as the one at 5 is shared by the last two.
    double points[] = {0, 0, 0, 0.5, 0, 0, 2, 0, 0, 5, 0, 0, 10, 0, 0};
    pc.SetIntProSeeds(points, 5);
    const double* seeds = dns_GetDensity(chain[0])->GetIntproSeedPosns();
    std::vector<double> xs = {seeds[0], seeds[3], seeds[6]};
    // A density may list its points against the chain's direction, so the x values are sorted
    // before they are compared.
    std::sort(xs.begin(), xs.end());
    ExpectNear(xs, {0, 0.5, 2}, 1e-6);
    pc.DistributeNodes();
    // The node stays at the 0.5 handed in. An even split of the first coedge would have put it
    // back at 1.
    ExpectNear(Take(pc.NodePositions(), 15), {0, 0, 0, 0.5, 0, 0, 2, 0, 0, 5, 0, 0, 10, 0, 0}, 1e-6);
}

}  // namespace

}  // namespace CAE_TEST_FILE
