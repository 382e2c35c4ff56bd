// Splitting edges at points and fractions, wire relinking, intersections of edges with faces and
// the collapse of a short edge.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_VirtualTopo.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/mem/mem_Alloc.h"
#include "datum_test_start.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Runs the edge split, face intersection and short-edge collapse operations on small kernel bodies
// and checks both the returned result and the topology left behind. Most tests build a cuboid or a
// wire, take an edge through its coedge, apply an operation, then compare edge counts, vertex
// positions and coedge links. At turns a fraction of an edge into the point a split call takes,
// and Dist compares the resulting vertex with it. Such points have to be sampled before the cut,
// because a cut shortens the edge in hand and the same fraction then means another place.
class EdgeSplit : public ::testing::Test {
protected:
    void SetUp() override {
        datum_test::Start();
        // The error text outlives the call that set it, so storing one here keeps a message from
        // an earlier test from satisfying the text comparisons below.
        aci_StoreErrorMessage("");
    }
};

// The entity list holds an entity once, so an edge shared by two faces counts once and an uncut
// cuboid gives 12.
int CountEdges(ENTITY* e) {
    ENTITY_LIST l;
    api_get_edges(e, l);
    return l.count();
}

// The fraction s refers to the edge as it is at the time of the call. The parameter that EvalPoint
// also delivers is dropped.
cax_Point At(const EDGE* e, double s) {
    cax_Point p{};
    double t = 0;
    aci_Edge::EvalPoint(e, s, &p, &t);
    return p;
}

double Dist(const SPAposition& a, const cax_Point& b) { return distance_to_point(a, SPAposition(b.x, b.y, b.z)); }

EDGE* FirstEdge(BODY* body) {
    ENTITY_LIST l;
    api_get_edges(body, l);
    return static_cast<EDGE*>(l[0]);
}

// A fatal assertion leaves only this helper, not the calling test, so the caller has to check for
// itself that the mark is there.
void SoftMark(ENTITY* e) {
    int ids[1] = {4};
    cax_IntArray a{1, ids};
    cax_ENTITY h = CaxEntity(e);
    ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&h, &a, 1, 6, 11, 1, 1), 0);
}

// Both halves are needed: an empty list after a failed check would prove nothing.
bool Valid(BODY* body) {
    ENTITY_LIST bad;
    return api_check_entity(body, &bad).ok() && bad.count() == 0;
}

TEST_F(EdgeSplit, SplitAtPointAtEndsOnAndOffTheEdge) {
    BODY* body = kernel_fixtures::make_cuboid();
    EDGE* edge = FirstEdge(body);
    COEDGE* c = edge->coedge();
    const int before = CountEdges(body);
    const SPAposition start = c->start()->position();
    // Half the kernel's position tolerance: different coordinates from the vertex, yet still the
    // same point to the kernel.
    const double res = 0.5 * SPAresabs;

    // A real end vertex: nothing to do.
    EXPECT_FALSE(aci_Edge::SplitAtPoint(c, cax_Point{start.x() + res, start.y(), start.z()}));
    EXPECT_EQ(CountEdges(body), before);
    // Off the edge.
    cax_Point off = At(edge, 0.5);
    // This relies on the first edge not running along z, where the shifted point would still lie
    // on it.
    off.z += 1.0;
    EXPECT_FALSE(aci_Edge::SplitAtPoint(c, off));
    EXPECT_EQ(CountEdges(body), before);
    EXPECT_TRUE(Valid(body));

    // A vertex hidden by a soft mark becomes real; still no new edge.
    VERTEX* end = c->end();
    SoftMark(end);
    ASSERT_TRUE(aci_IsSoftVirtTopo(end));
    const SPAposition endPos = end->position();
    // The result is true although no edge is added: turning a hidden vertex into a real one counts
    // as a split. The mark must be gone afterwards.
    EXPECT_TRUE(aci_Edge::SplitAtPoint(c, cax_Point{endPos.x(), endPos.y(), endPos.z()}));
    int id = -1;
    EXPECT_FALSE(aci_HasVirtTopoAttrib(end, &id));
    EXPECT_EQ(CountEdges(body), before);

    // Inside: one edge more, the new vertex on the point.
    const cax_Point mid = At(edge, 0.5);
    EXPECT_TRUE(aci_Edge::SplitAtPoint(c, mid));
    EXPECT_EQ(CountEdges(body), before + 1);
    // The coedge keeps the part from its start up to the cut, so its end is now the new vertex.
    EXPECT_LT(Dist(c->end()->position(), mid), 1e-9);
    EXPECT_TRUE(Valid(body));
}

TEST_F(EdgeSplit, SplittingTheMiddleEdgeOfAnOpenWireKeepsTheChain) {
    const SPAposition pts[4] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(2, 0, 0),
                                SPAposition(2, 1, 0)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 4, pts, wire).ok());
    ENTITY_LIST coedges;
    api_get_coedges(wire, coedges);
    // The order of the list is not relied on. The loop walks back until previous is null or the
    // coedge itself, which marks the open start.
    COEDGE* first = static_cast<COEDGE*>(coedges[0]);
    while (first->previous() && first->previous() != first) first = first->previous();
    COEDGE* middle = first->next();
    // The point halves the span from x = 1 to x = 2, so the new coedge has a neighbour on both
    // sides whose links must be right.
    ASSERT_TRUE(aci_Edge::SplitAtPoint(middle, cax_Point{1.5, 0, 0}));

    std::vector<COEDGE*> chain{first};
    // A coedge that is its own next ends the wire. The cap of 10 stops the walk if the links
    // wrongly form a ring, and the size check then fails.
    for (COEDGE* c = first; c->next() != c && chain.size() < 10; c = c->next()) chain.push_back(c->next());
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(first->previous(), first);   // open start
    // Five positions bound four pieces: piece i runs from entry i to entry i + 1, so piece 1 goes
    // from (1, 0, 0) to (1.5, 0, 0).
    const SPAposition expected[5] = {pts[0], pts[1], SPAposition(1.5, 0, 0), pts[2], pts[3]};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        EXPECT_LT(distance_to_point(chain[i]->start()->position(), expected[i]), 1e-9) << i;
        EXPECT_LT(distance_to_point(chain[i]->end()->position(), expected[i + 1]), 1e-9) << i;
        if (i > 0) {
            EXPECT_EQ(chain[i]->previous(), chain[i - 1]) << i;
            // Compares pointers: neighbours must share one vertex, and two vertices at the same
            // place would not do.
            EXPECT_EQ(chain[i]->start(), chain[i - 1]->end()) << i;
        }
        EXPECT_EQ(chain[i]->wire(), first->wire());
    }
    // Each inner vertex lists one of the wire's edges meeting there.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        VERTEX* v = chain[i]->start();
        ASSERT_EQ(v->count_edges(), 1);
        EXPECT_TRUE(v->edge(0) == chain[i]->edge() || v->edge(0) == chain[i - 1]->edge());
    }
    EXPECT_EQ(CountEdges(wire), 4);
}

TEST_F(EdgeSplit, ATolerantEdgeSplitsAtATolerantVertex) {
    BODY* body = kernel_fixtures::make_cuboid();
    TEDGE* t = nullptr;
    // The plain edge is replaced by the tolerant one, so the rest of the test works through t.
    ASSERT_TRUE(api_replace_edge_with_tedge(FirstEdge(body), t, 0.01).ok());
    COEDGE* c = t->coedge();
    ASSERT_TRUE(aci_Edge::SplitAtPoint(c, At(t, 0.4)));
    VERTEX* v = t->end();
    ASSERT_TRUE(is_TVERTEX(v));
    // The new vertex takes over the tolerance of the edge it cuts.
    EXPECT_DOUBLE_EQ(v->get_tolerance(), 0.01);
    EXPECT_TRUE(static_cast<TVERTEX*>(v)->get_update());
    // The piece cut off comes after or before c depending on the coedge's sense, so either
    // neighbour may be the tolerant one.
    EXPECT_TRUE(is_TEDGE(c->next()->edge()) || is_TEDGE(c->previous()->edge()));
}

TEST_F(EdgeSplit, SplitAtPointsFindsLaterPointsOnCutOffPieces) {
    // The orders put later points on different pieces. With 0.25 first, both others lie beyond the
    // cut; with 0.5 first, they lie on opposite sides of it.
    for (const std::vector<double>& order :
         {std::vector<double>{0.25, 0.5, 0.75}, {0.75, 0.25, 0.5}, {0.5, 0.75, 0.25}}) {
        BODY* body = kernel_fixtures::make_cuboid();
        EDGE* edge = FirstEdge(body);
        const int before = CountEdges(body);
        std::vector<cax_Point> points;
        for (double s : order) points.push_back(At(edge, s));
        // A point off the edge is passed over.
        points.push_back(cax_Point{100, 100, 100});
        ASSERT_TRUE(aci_Edge::SplitAtPoints(edge->coedge(), points.data(), static_cast<int>(points.size())));
        // Three cuts add three edges. The fourth point hits nothing, but does not turn the result
        // false.
        EXPECT_EQ(CountEdges(body), before + 3) << order[0];
        EXPECT_TRUE(Valid(body));
    }
    BODY* body = kernel_fixtures::make_cuboid();
    EDGE* edge = FirstEdge(body);
    const cax_Point off{100, 100, 100};
    // The result is false when nothing was cut, whether no point lies on the edge or no point is
    // given.
    EXPECT_FALSE(aci_Edge::SplitAtPoints(edge->coedge(), &off, 1));
    EXPECT_FALSE(aci_Edge::SplitAtPoints(edge->coedge(), &off, 0));
    EXPECT_EQ(CountEdges(body), 12);
}

TEST_F(EdgeSplit, SplitAtParamIsAllOrNothing) {
    BODY* body = kernel_fixtures::make_cuboid();
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    COEDGE* cs[3] = {static_cast<EDGE*>(edges[0])->coedge(), static_cast<EDGE*>(edges[5])->coedge(),
                     static_cast<EDGE*>(edges[9])->coedge()};
    EXPECT_FALSE(aci_Edge::SplitAtParam(cs, 3, 1.5));
    EXPECT_STREQ(aci_GetErrorText(), "Error: attempt to split edge at invalid parameter");
    EXPECT_EQ(CountEdges(body), 12);
    // The first split is undone when a later fraction is refused.
    const double mixed[2] = {0.5, -0.1};
    EXPECT_FALSE(aci_Edge::SplitAtParams(cs, 2, mixed));
    EXPECT_EQ(CountEdges(body), 12);
    EXPECT_TRUE(Valid(body));

    std::vector<cax_Point> mids;
    for (COEDGE* c : cs) mids.push_back(At(c->edge(), 0.5));
    ASSERT_TRUE(aci_Edge::SplitAtParam(cs, 3, 0.5));
    EXPECT_EQ(CountEdges(body), 15);
    for (int i = 0; i < 3; ++i) {
        // The joint lies where the coedge ends, which is the end of a forward edge but the start
        // of a reversed one.
        const SPAposition joint = cs[i]->sense() == FORWARD ? cs[i]->edge()->end()->position()
                                                            : cs[i]->edge()->start()->position();
        EXPECT_LT(Dist(joint, mids[i]), 1e-9) << i;
    }
    EXPECT_TRUE(Valid(body));
}

TEST_F(EdgeSplit, IntersectWithFaceGivesIsolatedPointsOnly) {
    BODY* block = kernel_fixtures::make_cuboid();   // top face at z = 15
    FACE* top = nullptr;
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    for (ENTITY* f : faces) {
        ENTITY_LIST vs;
        api_get_vertices(f, vs);
        // Side faces have corners at z = 15 too, so a face counts as the top only if all its
        // corners lie there.
        bool allTop = true;
        for (ENTITY* v : vs) allTop = allTop && std::abs(static_cast<VERTEX*>(v)->position().z() - 15) < 1e-9;
        if (allTop) top = static_cast<FACE*>(f);
    }
    ASSERT_NE(top, nullptr);
    // Builds a free edge outside any body. The two points must differ, as the curve's direction is
    // their normalised difference.
    auto line = [](const SPAposition& a, const SPAposition& b) {
        EDGE* e = new EDGE(new VERTEX(new APOINT(a)), new VERTEX(new APOINT(b)), new STRAIGHT(a, normalise(b - a)));
        return new COEDGE(e, FORWARD);
    };
    int count = -1;
    cax_Point** pts = aci_Edge::IntersectWithFace(line(SPAposition(1, 2, 0), SPAposition(1, 2, 40)), top, &count);
    ASSERT_EQ(count, 1);
    ASSERT_NE(pts, nullptr);
    EXPECT_LT(Dist(SPAposition(1, 2, 15), *pts[0]), 1e-6);
    // The caller owns the result. Each point is a block of its own, so the points are freed before
    // the array that leads to them.
    mem_Free(pts[0]);
    mem_Free(pts);

    // Missing the face; lying in it (an overlap, no isolated point).
    for (COEDGE* c : {line(SPAposition(20, 2, 0), SPAposition(20, 2, 40)),
                      line(SPAposition(-2, 0, 15), SPAposition(2, 0, 15))}) {
        // Starting from -1 shows that the call writes the zero itself.
        count = -1;
        EXPECT_EQ(aci_Edge::IntersectWithFace(c, top, &count), nullptr);
        EXPECT_EQ(count, 0);
    }
    // A kernel failure: an edge without curve.
    COEDGE* bare = new COEDGE(new EDGE(new VERTEX(new APOINT(SPAposition(0, 0, 0))),
                                       new VERTEX(new APOINT(SPAposition(0, 0, 1))), nullptr),
                              FORWARD);
    count = -1;
    EXPECT_EQ(aci_Edge::IntersectWithFace(bare, top, &count), nullptr);
    EXPECT_EQ(count, 0);
    // Null and zero also come back for a plain miss, so the error text is what tells a failure
    // apart.
    EXPECT_STREQ(aci_GetErrorText(), "Error: failed to intersect edge with face");
}

TEST_F(EdgeSplit, CollapsingAShortEdgeOfALoop) {
    // A short piece cut off at the edge's start (collapsing onto the corner) and at its end
    // (collapsing the corner onto the cut).
    for (const double at : {0.001, 0.999}) {
        SCOPED_TRACE(at);
        BODY* body = kernel_fixtures::make_cuboid();
        EDGE* edge = FirstEdge(body);
        COEDGE* c = edge->coedge();
        ASSERT_TRUE(aci_Edge::SplitAtPoint(c, At(edge, at)));
        // Either piece may have stayed with c, so the short one is picked by length. If c is the
        // long piece, the short one precedes it for a cut at 0.001 and follows it for 0.999.
        COEDGE* shortOne = c->edge()->length() < 1.0 ? c : (at < 0.5 ? c->previous() : c->next());
        ASSERT_LT(shortOne->edge()->length(), 1.0);
        const SPAposition sPos = shortOne->start()->position();
        const double length = shortOne->edge()->length();
        LOOP* loop = shortOne->loop();
        LOOP* other = shortOne->partner()->loop();
        // The cut edge borders two four-sided faces, so each of their loops goes from four coedges
        // to five.
        ASSERT_EQ(loop->count_coedges(), 5);
        ASSERT_EQ(other->count_coedges(), 5);
        COEDGE* before = shortOne->previous();
        COEDGE* after = shortOne->next();
        // The partner runs the other way, so its successor begins at the short edge's start. It is
        // fetched now because the collapse removes the short edge from both loops.
        COEDGE* otherAfter = shortOne->partner()->next();
        ASSERT_EQ(CountEdges(body), 13);

        ASSERT_TRUE(aci_Coedge::CollapseEdge(shortOne));
        EXPECT_EQ(loop->count_coedges(), 4);
        EXPECT_EQ(other->count_coedges(), 4);
        EXPECT_EQ(CountEdges(body), 12);
        EXPECT_EQ(before->next(), after);
        EXPECT_EQ(after->previous(), before);
        VERTEX* merged = before->end();
        EXPECT_EQ(after->start(), merged);
        EXPECT_EQ(otherAfter->previous()->end(), merged);
        EXPECT_LT(distance_to_point(merged->position(), sPos), 1e-12);
        ASSERT_TRUE(is_TVERTEX(merged));
        // The merged vertex stands at the short edge's start, so it needs a tolerance of the whole
        // edge length to cover the end that was given up.
        EXPECT_NEAR(merged->get_tolerance(), length, 1e-12);
        ENTITY_LIST vertices;
        api_get_vertices(body, vertices);
        // Eight corners, plus one vertex from the cut, less one from the collapse.
        EXPECT_EQ(vertices.count(), 8);
        // Vertices are reached through the body, so a deleted one here would mean that some edge
        // still refers to it.
        for (ENTITY* v : vertices) EXPECT_FALSE(v->is_deleted());
        EXPECT_TRUE(Valid(body));
    }
}

// The coedge belongs to a wire and not to a loop. The refusal must come before any change: both
// edges stay, and the start vertex is not made tolerant.
TEST_F(EdgeSplit, CollapseRefusesAWireEdge) {
    const SPAposition pts[3] = {SPAposition(0, 0, 0), SPAposition(0.01, 0, 0), SPAposition(1, 0, 0)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts, wire).ok());
    ENTITY_LIST coedges;
    api_get_coedges(wire, coedges);
    COEDGE* c = static_cast<COEDGE*>(coedges[0]);
    VERTEX* s = c->start();
    VERTEX* e = c->end();
    EXPECT_FALSE(aci_Coedge::CollapseEdge(c));
    EXPECT_FALSE(c->is_deleted());
    EXPECT_FALSE(e->is_deleted());
    EXPECT_EQ(c->start(), s);
    EXPECT_EQ(CountEdges(wire), 2);
    EXPECT_FALSE(is_TVERTEX(s));
}

}  // namespace

}  // namespace CAE_TEST_FILE
