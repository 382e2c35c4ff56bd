// Merging chains of edges into one tolerant cubic edge: the chain replaced in the loops on both
// sides, vertex links kept live, the surroundings' meshing and back-pointer marks dropped, and
// the run over the selection with and without growing chains.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_EdgeMerge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ValidMesh.h"
#include "app/mem/mem_Alloc.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Runs aci_MergeEdgeChains and the steps beneath it on sheets, boxes and plates, and compares the
// topology before and after. Helpers build the chains by splitting straight edges or by giving a
// polygon extra corners. The tests then look at entity counts, the ring of coedges, the vertex
// links and the marks on neighbouring entities. The fixture installs Done and Interrupted as
// hooks, so the globals here must be reset before a run whose calls are counted or interrupted.
int g_done = 0;
int g_interruptAfter = -1;   // the interrupt query answers true from this call on (-1: never)
int g_queries = 0;
void Done() { ++g_done; }
// While g_interruptAfter is negative the second operand is not evaluated and no query is counted.
// With the value 1 the first query compares 0 >= 1 and answers false, the second compares 1 >= 1
// and answers true, and later ones stay true because the count only grows.
bool Interrupted() { return g_interruptAfter >= 0 && g_queries++ >= g_interruptAfter; }

class EdgeMerge : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    void SetUp() override {
        g_done = 0;
        g_interruptAfter = -1;
        g_queries = 0;
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, Interrupted, Done);
    }
    // The interrupted state is kept apart from the hooks, so it is cleared as well, or an
    // interrupt raised in one test could still be set in the next.
    void TearDown() override {
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        aci_SetInterruptedState(0);
    }
};

std::vector<EDGE*> EdgesOf(ENTITY* e) {
    ENTITY_LIST l;
    api_get_edges(e, l);
    std::vector<EDGE*> out;
    for (ENTITY* x : l) out.push_back(static_cast<EDGE*>(x));
    return out;
}

// The kernel query is passed in as a function pointer, so one helper serves faces, edges and
// vertices.
int CountOf(ENTITY* e, outcome (*get)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    get(e, l);
    return l.iteration_count();
}

// Merging a chain of three edges into one takes away two edges and the two vertices between them
// and leaves the faces alone, which makes these three counts a quick test of a merge.
struct Shape {
    int faces, edges, vertices;
    bool operator==(const Shape& o) const { return faces == o.faces && edges == o.edges && vertices == o.vertices; }
};
Shape ShapeOf(ENTITY* b) {
    return {CountOf(b, api_get_faces), CountOf(b, api_get_edges), CountOf(b, api_get_vertices)};
}

// Every vertex lists only live edges that end at it.
void ExpectLiveVertexLinks(BODY* body) {
    ENTITY_LIST vertices;
    api_get_vertices(body, vertices);
    for (ENTITY* e : vertices) {
        VERTEX* v = static_cast<VERTEX*>(e);
        // A vertex without any link is a failure too, since the loop below would otherwise pass
        // without looking at anything.
        EXPECT_GT(v->count_edges(), 0);
        for (int i = 0; i < v->count_edges(); ++i) {
            EDGE* edge = v->edge(i);
            // The checks below dereference the edge, so a null link ends this helper. The calling
            // test carries on.
            ASSERT_NE(edge, nullptr);
            EXPECT_FALSE(edge->is_deleted());
            EXPECT_TRUE(edge->start() == v || edge->end() == v);
        }
    }
}

// The edge split into three pieces at a third and two thirds; the pieces in chain order.
std::vector<EDGE*> SplitInThree(EDGE* edge) {
    // The cut points are interpolated between the end positions and lie on the curve only if the
    // edge is straight. On an edge of length 30 they fall 10 and 20 from its start.
    const SPAposition s = edge->start_pos(), e = edge->end_pos();
    const SPAvector d = e - s;
    const cax_Point points[2] = {{s.x() + d.x() / 3, s.y() + d.y() / 3, s.z() + d.z() / 3},
                                 {s.x() + 2 * d.x() / 3, s.y() + 2 * d.y() / 3, s.z() + 2 * d.z() / 3}};
    // The split goes through the edge's coedge, so the edge must already belong to a loop or wire.
    EXPECT_TRUE(aci_Edge::SplitAtPoints(edge->coedge(), points, 2));
    ENTITY_LIST chain;
    // The original edge is only one of the pieces now. CollectChain finds the others from it, and
    // OrderChain then sorts the list in place, which lets callers rely on out[1] being the middle
    // piece.
    EXPECT_TRUE(aci_Edge::CollectChain(edge, chain));
    aci_DynArray<int> dirs;
    EXPECT_TRUE(aci_Edge::OrderChain(chain, dirs));
    std::vector<EDGE*> out;
    for (ENTITY* x : chain) out.push_back(static_cast<EDGE*>(x));
    return out;
}

// The sheet [0, 100] x [0, 50] whose side y = 0 is made of three edges (lengths 20, 30, 50).
BODY* SheetWithSplitSide(std::vector<EDGE*>& side) {
    FACE* face = kernel_fixtures::polygon_face({SPAposition(0, 0, 0), SPAposition(20, 0, 0), SPAposition(50, 0, 0),
                                                SPAposition(100, 0, 0), SPAposition(100, 50, 0),
                                                SPAposition(0, 50, 0)});
    if (!face) return nullptr;
    BODY* body = face->shell()->lump()->body();
    side.clear();
    // An edge belongs to the side when both its ends have y = 0; one end alone would also let in
    // the edges at x = 0 and x = 100. The order is that of the kernel's list, so a caller that
    // needs chain order must sort.
    for (EDGE* e : EdgesOf(body))
        if (std::abs(e->start_pos().y()) < 1e-9 && std::abs(e->end_pos().y()) < 1e-9) side.push_back(e);
    return body;
}

bool HasMarks(ENTITY* e) { return aci_BackPointer::Find(e) || aci_ValidMesh::Find(e); }

TEST_F(EdgeMerge, SheetBoundaryChainBecomesOneTolerantCubic) {
    std::vector<EDGE*> side;
    BODY* body = SheetWithSplitSide(side);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(side.size(), 3u);
    ASSERT_EQ(ShapeOf(body), (Shape{1, 6, 6}));
    FACE* face = body->lump()->shell()->first_face();
    ENTITY_LIST faces, subs;
    faces.add(face);
    ASSERT_TRUE(aci_GetFaceSubEntities(faces, subs));
    // Marks are put on the face's sub-entities before the merge so that the end of the test can
    // tell whether the merge dropped them. They are attached to their entity and found again
    // through it, so the pointers are not kept.
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : subs) {
            new aci_BackPointer(e, nullptr, false, nullptr);
            new aci_ValidMesh(e, nullptr, 2, true, true);
        }
    });

    // The points the new edge must pass through.
    ENTITY_LIST ordered;
    for (EDGE* e : side) ordered.add(e);
    aci_DynArray<int> dirs;
    ASSERT_TRUE(aci_Edge::OrderChain(ordered, dirs));
    aci_DynArray<void*> points;
    // The chain is 20 + 30 + 50 = 100 long. 100 divisions give 101 points because both ends of an
    // open chain are included.
    ASSERT_TRUE(aci_Edge::DivideChain(ordered, 100, points, false));
    EXPECT_EQ(points.Count(), 101);
    std::vector<SPAposition> expected;
    for (int i = 0; i < points.Count(); ++i) {
        const double* p = static_cast<const double*>(points[i]);
        expected.emplace_back(p[0], p[1], p[2]);
        // The blocks belong to the caller. The coordinates were copied above, so they are still
        // there for comparison after the merge.
        mem_Free(points[i]);
    }

    // The selection is filled from side again and not from the sorted list, so the merge receives
    // the edges without help about their order.
    ENTITY_LIST selection;
    for (EDGE* e : side) selection.add(e);
    EXPECT_TRUE(aci_MergeEdgeChains(selection, false));
    EXPECT_EQ(g_done, 1);
    // Six edges less two and six vertices less two: the corners at x = 20 and x = 50 are gone.
    EXPECT_EQ(ShapeOf(body), (Shape{1, 4, 4}));

    EDGE* merged = nullptr;
    // The merged edge is recognised by being tolerant, as the sheet's other sides are not.
    for (EDGE* e : EdgesOf(body))
        if (is_TEDGE(e)) merged = e;
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(aci_Edge::GetCurveType(merged), 3);   // a spline
    const SPAposition a = merged->start_pos(), b = merged->end_pos();
    // The direction of the new edge is left open, so both orders of its ends are accepted.
    EXPECT_TRUE((same_point(a, SPAposition(0, 0, 0), 1e-9) && same_point(b, SPAposition(100, 0, 0), 1e-9)) ||
                (same_point(b, SPAposition(0, 0, 0), 1e-9) && same_point(a, SPAposition(100, 0, 0), 1e-9)));
    for (const SPAposition& p : expected) {
        SPAposition foot;
        // Starting at 1.0 makes the comparison below fail if the distance is not written.
        double d = 1.0;
        ASSERT_TRUE(api_entity_point_distance(merged, p, foot, d).ok());
        EXPECT_LT(d, 0.001);
    }
    // The face's loop runs through the new edge once and closes.
    ASSERT_NE(merged->coedge(), nullptr);
    EXPECT_EQ(merged->coedge()->loop(), face->loop());
    // The side is a free boundary of the sheet, so its coedge has no partner on another face.
    EXPECT_EQ(merged->coedge()->partner(), nullptr);
    std::vector<COEDGE*> ring;
    face->loop()->coedges(ring);
    EXPECT_EQ(ring.size(), 4u);
    // This compares vertex pointers, not positions: neighbouring coedges must share the very same
    // vertex for the loop to be closed.
    for (COEDGE* c : ring) EXPECT_EQ(c->end(), c->next()->start());

    EXPECT_TRUE(aci_IsBodyValid(body, false, 0));
    ExpectLiveVertexLinks(body);
    // The old list still names edges and vertices that the merge has replaced, so the sub-entities
    // are collected afresh before they are read.
    subs.clear();
    ASSERT_TRUE(aci_GetFaceSubEntities(faces, subs));
    for (ENTITY* e : subs) EXPECT_FALSE(HasMarks(e)) << e->type_name();
    api_del_entity(body);
}

TEST_F(EdgeMerge, SpliceOverOneEdgeAndRefusalOfTheWholeLoop) {
    std::vector<EDGE*> side;
    BODY* body = SheetWithSplitSide(side);
    ASSERT_NE(body, nullptr);
    LOOP* loop = body->lump()->shell()->first_face()->loop();
    COEDGE* c = side[1]->coedge();
    ASSERT_EQ(c->loop(), loop);
    COEDGE* before = c->previous();
    COEDGE* after = c->next();
    // The loop is made to start at the coedge about to be replaced, so the splice also has to move
    // the loop's start to the new coedge, as checked below.
    loop->set_start(c);
    const outcome r = aci_InModifyBracket([&](outcome&) {
        // Against the run: from the run's end to its start.
        EDGE* made = new EDGE(c->end(), c->start(), nullptr, FORWARD);
        ENTITY_LIST one;
        one.add(side[1]);
        ASSERT_TRUE(aci_Edge::SpliceIntoLoop(made, one, c));
        COEDGE* in = made->coedge();
        ASSERT_NE(in, nullptr);
        // The new edge runs from the end of c to its start, so its coedge must be REVERSED to keep
        // the direction of the loop. Only then does it start where the coedge before it ends.
        EXPECT_EQ(in->sense(), REVERSED);
        EXPECT_EQ(in->previous(), before);
        EXPECT_EQ(in->next(), after);
        EXPECT_EQ(before->next(), in);
        EXPECT_EQ(after->previous(), in);
        EXPECT_EQ(loop->start(), in);
        EXPECT_EQ(in->start(), before->end());
        // The whole loop has no neighbours to splice between.
        ENTITY_LIST all;
        std::vector<COEDGE*> ring;
        loop->coedges(ring);
        for (COEDGE* x : ring) all.add(x->edge());
        EDGE* other = new EDGE(c->start(), c->end(), nullptr, FORWARD);
        // Every edge of the ring is in the list, so no coedge remains before or after the run. The
        // refusal must come before a coedge is made for the new edge.
        EXPECT_FALSE(aci_Edge::SpliceIntoLoop(other, all, in));
        EXPECT_EQ(other->coedge(), nullptr);
    });
    EXPECT_TRUE(r.ok());
    api_del_entity(body);
}

// The chain's outer vertices link the new edge in place of the chain's end edges, so that
// deleting the chain leaves no vertex pointing at a deleted edge.
TEST_F(EdgeMerge, ReplacedChainEndsLinkTheNewEdge) {
    // The new edge is tried along the chain and against it, because the vertex that replaces its
    // start depends on its direction.
    for (bool reversedNewEdge : {false, true}) {
        SCOPED_TRACE(reversedNewEdge);
        BODY* box = kernel_fixtures::make_cuboid(30, 30, 30);
        ASSERT_NE(box, nullptr);
        const std::vector<EDGE*> chain = SplitInThree(EdgesOf(box)[0]);
        ASSERT_EQ(chain.size(), 3u);
        // The outer vertex of an end piece is the one it does not share with the middle piece. If
        // the start of chain[0] is found on chain[1], the outer vertex is its end, and the same
        // test on chain[2] gives last.
        VERTEX* first = chain[0]->start() == chain[1]->start() || chain[0]->start() == chain[1]->end()
                            ? chain[0]->end()
                            : chain[0]->start();
        VERTEX* last = chain[2]->start() == chain[1]->start() || chain[2]->start() == chain[1]->end()
                           ? chain[2]->end()
                           : chain[2]->start();
        ENTITY_LIST list;
        for (EDGE* e : chain) list.add(e);
        const outcome r = aci_InModifyBracket([&](outcome&) {
            EDGE* made = nullptr;
            SPAposition a = first->position(), b = last->position();
            if (reversedNewEdge) std::swap(a, b);
            // The line is made from positions alone. The pointer checks below therefore show that
            // the replacement has put the box's own vertices into it.
            ASSERT_TRUE(api_mk_ed_line(a, b, made).ok());
            for (VERTEX* v : {first, last}) {
                // Make each outer vertex list its chain edge, as a vertex of a sheet boundary does.
                for (EDGE* e : chain)
                    if (e->start() == v || e->end() == v) v->add_edge(e);
            }
            ASSERT_TRUE(aci_ReplaceEdgeChain(made, list));
            EXPECT_EQ(made->start(), reversedNewEdge ? last : first);
            EXPECT_EQ(made->end(), reversedNewEdge ? first : last);
            EXPECT_TRUE(first->edge_linked(made));
            EXPECT_TRUE(last->edge_linked(made));
            EXPECT_FALSE(first->edge_linked(chain[0]));
            EXPECT_FALSE(last->edge_linked(chain[2]));
            // Both faces of the chain now run through the new edge.
            EXPECT_EQ(made->count_coedges(), 2);
            // The chain's edges still exist after the replacement and are deleted here. The links
            // must have moved by then, or the vertices would list deleted edges.
            for (EDGE* e : chain) api_delent(e);
        });
        EXPECT_TRUE(r.ok());
        ExpectLiveVertexLinks(box);
        // Splitting raised the box from 12 edges and 8 vertices to 14 and 10, and the replacement
        // brings it back.
        EXPECT_EQ(ShapeOf(box), (Shape{6, 12, 8}));
        api_del_entity(box);
    }
}

TEST_F(EdgeMerge, SelectionCases) {
    // The letter names the chain and the digit the piece within it: ChainA0 and ChainA2 are the
    // outer pieces of the first chain, ChainB1 is the middle piece of the second.
    enum Pick { ChainA0, ChainA2, ChainB1, PlainEdge, ClosedEdge, NotAnEdge };
    // With chain set, a picked edge is extended to the chain it lies in; otherwise the picks
    // themselves must form the chain. The result is true as soon as one chain was merged, even if
    // a later one fails or is interrupted. An interruptAfter of 0 stops the run at its first
    // query, so no merge stays; 1 lets the first query pass and keeps one merge.
    struct Case {
        const char* name;
        std::vector<Pick> picks;
        bool chain;
        bool result;
        int chainsMerged;   // chains of three pieces that became one edge
        int interruptAfter = -1;
    } cases[] = {
        {"empty selection", {}, false, false, 0},
        {"one edge without chains", {ChainA0}, false, false, 0},
        {"edges not in one chain", {ChainA0, ChainA2}, false, false, 0},
        {"closed edge skipped", {ClosedEdge, ChainA2}, true, true, 1},
        {"two picks of one chain merge it once", {ChainA0, ChainA2}, true, true, 1},
        {"second chain fails, first stays", {ChainA2, PlainEdge}, true, true, 1},
        {"two chains", {ChainB1, ChainA0}, true, true, 2},
        {"an interrupt undoes the chain in progress and ends the run", {ChainB1, ChainA0}, true, false, 0, 0},
        {"an interrupt in the second chain keeps the first", {ChainB1, ChainA0}, true, true, 1, 1},
        {"lone closed edge", {ClosedEdge}, true, false, 0},
        {"a face in the selection", {NotAnEdge, ChainA0}, false, false, 0},
        {"a face skipped like a closed edge", {NotAnEdge, ChainA0}, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_done = 0;
        BODY* plate = kernel_fixtures::make_plate_with_hole();
        ASSERT_NE(plate, nullptr);
        // Two parallel straight edges of the plate's top face, each split into three.
        std::vector<EDGE*> straight;
        EDGE* circle = nullptr;
        for (EDGE* e : EdgesOf(plate)) {
            // Equal end vertices mark a closed edge, here the rim of the hole. The height test on
            // the other edges leaves the four straight ones around the top face.
            if (e->start() == e->end()) circle = e;
            else if (aci_Edge::GetCurveType(e) == 1 && e->start_pos().z() > 0.5 && e->end_pos().z() > 0.5)
                straight.push_back(e);
        }
        ASSERT_NE(circle, nullptr);
        ASSERT_EQ(straight.size(), 4u);
        EDGE* plain = straight[1];
        const std::vector<EDGE*> a = SplitInThree(straight[0]);
        const std::vector<EDGE*> b = SplitInThree(straight[2]);
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), 3u);
        // The counts are taken after both splits, so the difference later comes from the merge
        // alone.
        const Shape before = ShapeOf(plate);
        ENTITY_LIST selection;
        for (Pick p : c.picks) {
            ENTITY* e = p == ChainA0     ? static_cast<ENTITY*>(a[0])
                        : p == ChainA2   ? a[2]
                        : p == ChainB1   ? b[1]
                        : p == PlainEdge ? plain
                        : p == NotAnEdge ? static_cast<ENTITY*>(plain->coedge()->loop()->face())
                                         : circle;
            selection.add(e);
        }
        g_interruptAfter = c.interruptAfter;
        // The splits are finished, and the query count restarts here so that interruptAfter counts
        // from the merge's first query.
        g_queries = 0;
        EXPECT_EQ(aci_MergeEdgeChains(selection, c.chain), c.result);
        // The interrupt is withdrawn before the checks, so that they do not run with it still
        // raised.
        g_interruptAfter = -1;
        aci_SetInterruptedState(0);
        const Shape after = ShapeOf(plate);
        EXPECT_EQ(after.faces, before.faces);
        // Each merged chain goes from three edges to one. With two chains the plate has four edges
        // and four vertices fewer.
        EXPECT_EQ(after.edges, before.edges - 2 * c.chainsMerged);
        EXPECT_EQ(after.vertices, before.vertices - 2 * c.chainsMerged);
        EXPECT_FALSE(circle->is_deleted());
        EXPECT_FALSE(plain->is_deleted());
        // When chains are grown, the run uses up the selection even if it merges nothing. After an
        // interrupt the selection is not checked, because the run stopped before its end.
        if (c.chain && c.interruptAfter < 0) {
            EXPECT_EQ(selection.iteration_count(), 0);
        }
        EXPECT_EQ(g_done, c.picks.empty() ? 0 : 1);   // no work at all for an empty selection
        EXPECT_TRUE(aci_IsBodyValid(plate, false, 0));
        ExpectLiveVertexLinks(plate);
        api_del_entity(plate);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
