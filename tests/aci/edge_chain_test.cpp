// Edge chains: ordering and collecting chains, wire bodies from edges, linking a coedge over a
// chain in a face loop, and merging edges away with the meshing marks of their face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_TracingMark.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_ValidMesh.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"
#include "kernel/ops_local/local_api.h"

namespace CAE_TEST_FILE {

namespace {

class EdgeChain : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
};

VERTEX* V(const SPAposition& p) { return new VERTEX(new APOINT(p)); }

// A straight edge between two existing vertices, its curve running from a to b.
EDGE* Line(VERTEX* a, VERTEX* b) {
    const SPAposition pa = a->geometry()->coords();
    const SPAposition pb = b->geometry()->coords();
    return new EDGE(a, b, new STRAIGHT(pa, normalise(pb - pa)), FORWARD);
}

EDGE* Line(const SPAposition& a, const SPAposition& b) { return Line(V(a), V(b)); }

std::vector<ENTITY*> Items(const ENTITY_LIST& l) {
    std::vector<ENTITY*> out;
    for (ENTITY* e : l) out.push_back(e);
    return out;
}

bool HasTracingMark(const ENTITY* e) {
    for (ATTRIB* a = e->attrib(); a; a = a->next())
        if (aci_TracingMark::IsA(a) && !a->is_deleted()) return true;
    return false;
}

int WireCoedgeCount(BODY* body) {
    ENTITY_LIST l;
    api_get_coedges(body, l);
    return l.iteration_count();
}

TEST_F(EdgeChain, OrderChainSortsAndOrientsEdges) {
    // A (P->Q), B (R->Q), C (R->S) given as B, C, A.
    VERTEX* P = V(SPAposition(0, 0, 0));
    VERTEX* Q = V(SPAposition(1, 0, 0));
    VERTEX* R = V(SPAposition(2, 0, 0));
    VERTEX* S = V(SPAposition(3, 1, 0));
    EDGE* A = Line(P, Q);
    EDGE* B = Line(R, Q);
    EDGE* C = Line(R, S);
    ENTITY_LIST list;
    list.add(B);
    list.add(C);
    list.add(A);
    aci_DynArray<int> dirs;
    EXPECT_TRUE(aci_Edge::OrderChain(list, dirs));
    EXPECT_EQ(Items(list), (std::vector<ENTITY*>{C, B, A}));
    ASSERT_EQ(dirs.Count(), 3);
    EXPECT_EQ(dirs[0], -1);
    EXPECT_EQ(dirs[1], 1);
    EXPECT_EQ(dirs[2], -1);
}

TEST_F(EdgeChain, OrderChainClosedOpenAndBranching) {
    VERTEX* a = V(SPAposition(0, 0, 0));
    VERTEX* b = V(SPAposition(1, 0, 0));
    VERTEX* c = V(SPAposition(2, 1, 0));
    // Two edges between the same two vertices: a closed loop.
    {
        EDGE* e1 = Line(a, b);
        EDGE* e2 = new EDGE(b, a, new STRAIGHT(SPAposition(1, 0, 0), SPAunit_vector(-1, 0, 0)), FORWARD);
        ENTITY_LIST l;
        l.add(e1);
        l.add(e2);
        aci_DynArray<int> d;
        EXPECT_FALSE(aci_Edge::OrderChain(l, d));
    }
    // Two edges sharing one vertex, no further edges there.
    {
        VERTEX* p = V(SPAposition(0, 5, 0));
        VERTEX* q = V(SPAposition(1, 5, 0));
        VERTEX* r = V(SPAposition(2, 6, 0));
        ENTITY_LIST l;
        l.add(Line(p, q));
        l.add(Line(q, r));
        aci_DynArray<int> d;
        EXPECT_TRUE(aci_Edge::OrderChain(l, d));
        EXPECT_EQ(l.iteration_count(), 2);
    }
    // A third edge at the inner vertex: a branch inside the chain.
    {
        VERTEX* p = V(SPAposition(0, 9, 0));
        VERTEX* q = V(SPAposition(1, 9, 0));
        VERTEX* r = V(SPAposition(2, 9, 1));
        Line(q, V(SPAposition(1, 10, 0)));   // the branch, not in the list
        ENTITY_LIST l;
        l.add(Line(p, q));
        l.add(Line(q, r));
        aci_DynArray<int> d;
        EXPECT_FALSE(aci_Edge::OrderChain(l, d));
    }
    // Edges that do not connect: the list ends empty.
    {
        ENTITY_LIST l;
        l.add(Line(SPAposition(0, 20, 0), SPAposition(1, 20, 0)));
        l.add(Line(SPAposition(5, 20, 0), SPAposition(6, 20, 0)));
        aci_DynArray<int> d;
        EXPECT_FALSE(aci_Edge::OrderChain(l, d));
        EXPECT_TRUE(l.empty());
    }
    (void)c;
}

TEST_F(EdgeChain, CollectChainStopsAtBranchesAndRefusesClosedEdges) {
    BODY* box = kernel_fixtures::make_cuboid(2, 2, 2);
    ASSERT_NE(box, nullptr);
    ENTITY_LIST edges;
    api_get_edges(box, edges);
    EDGE* e = static_cast<EDGE*>(edges[0]);
    ENTITY_LIST chain;
    EXPECT_TRUE(aci_Edge::CollectChain(e, chain));
    EXPECT_EQ(Items(chain), std::vector<ENTITY*>{e});

    // A free chain of three edges through two-edge vertices is collected whole.
    VERTEX* p = V(SPAposition(0, 0, 5));
    VERTEX* q = V(SPAposition(1, 0, 5));
    VERTEX* r = V(SPAposition(2, 0, 5));
    VERTEX* s = V(SPAposition(3, 0, 5));
    EDGE* a = Line(p, q);
    EDGE* b = Line(q, r);
    EDGE* c = Line(r, s);
    ENTITY_LIST free;
    EXPECT_TRUE(aci_Edge::CollectChain(b, free));
    EXPECT_EQ(free.iteration_count(), 3);
    EXPECT_TRUE(free.contains(a) && free.contains(c));

    BODY* cyl = kernel_fixtures::make_cylinder();
    ASSERT_NE(cyl, nullptr);
    ENTITY_LIST cylEdges;
    api_get_edges(cyl, cylEdges);
    EDGE* closed = nullptr;
    for (ENTITY* x : cylEdges)
        if (static_cast<EDGE*>(x)->closed()) closed = static_cast<EDGE*>(x);
    ASSERT_NE(closed, nullptr);
    ENTITY_LIST untouched;
    untouched.add(a);
    EXPECT_FALSE(aci_Edge::CollectChain(closed, untouched));
    EXPECT_EQ(Items(untouched), std::vector<ENTITY*>{a});
}

TEST_F(EdgeChain, WiresFromEdges) {
    // Two disconnected edges: two wires.
    {
        ENTITY_LIST l;
        l.add(Line(SPAposition(0, 0, 0), SPAposition(1, 0, 0)));
        l.add(Line(SPAposition(0, 5, 0), SPAposition(1, 5, 0)));
        int count = -1;
        BODY** bodies = nullptr;
        int code = 77;
        EXPECT_TRUE(aci_Edge::SortAndMakeWires(l, count, bodies, true, true, &code));
        EXPECT_EQ(count, 2);
        EXPECT_EQ(code, 77);   // written only on failure
        ASSERT_NE(bodies, nullptr);
        EXPECT_EQ(WireCoedgeCount(bodies[0]) + WireCoedgeCount(bodies[1]), 2);
        delete[] bodies;

        // One wire wanted, two made: nothing is left, the given edges stay free.
        BODY* body = reinterpret_cast<BODY*>(0x1);
        EXPECT_FALSE(aci_Edge::MakeWire(l, body, false, false));
        EXPECT_EQ(body, nullptr);
        for (ENTITY* e : l) EXPECT_EQ(static_cast<EDGE*>(e)->coedge(), nullptr);
    }
    // A figure eight: code 3, count 0.
    {
        ENTITY_LIST l;
        const SPAposition p[4] = {SPAposition(0, 0, 0), SPAposition(2, 2, 0), SPAposition(2, 0, 0),
                                  SPAposition(0, 2, 0)};
        for (int i = 0; i < 4; ++i) l.add(Line(p[i], p[(i + 1) % 4]));
        int count = -1;
        BODY** bodies = nullptr;
        int code = 0;
        EXPECT_FALSE(aci_Edge::SortAndMakeWires(l, count, bodies, false, true, &code));
        EXPECT_EQ(code, 3);
        EXPECT_EQ(count, 0);
        // Without the check the same edges make one wire.
        EXPECT_TRUE(aci_Edge::SortAndMakeWires(l, count, bodies, true, false, nullptr));
        EXPECT_EQ(count, 1);
        delete[] bodies;
    }
    // A chain on copies: the given edges stay free, the wire has its own.
    {
        ENTITY_LIST l;
        VERTEX* m = V(SPAposition(1, 9, 0));
        l.add(Line(V(SPAposition(0, 9, 0)), m));
        l.add(Line(m, V(SPAposition(2, 9, 0))));
        BODY* body = nullptr;
        ENTITY_LIST got;
        ASSERT_TRUE(aci_Edge::MakeWireAndGetEdges(l, body, got, true));
        ASSERT_NE(body, nullptr);
        for (ENTITY* e : l) {
            EXPECT_EQ(static_cast<EDGE*>(e)->coedge(), nullptr);
            EXPECT_FALSE(got.contains(e));
        }
        EXPECT_GE(got.iteration_count(), 1);
    }
    // A loop of one closed edge: the wire's one edge, walkable.
    {
        EDGE* circle = nullptr;
        ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 20), SPAunit_vector(0, 0, 1), SPAvector(3, 0, 0), 1.0, 0.0,
                                      2 * M_PI, circle)
                        .ok());
        ENTITY_LIST l;
        l.add(circle);
        BODY* body = nullptr;
        ENTITY_LIST got;
        ASSERT_TRUE(aci_Edge::MakeWireAndGetEdges(l, body, got, true));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(got.iteration_count(), 1);
        EXPECT_EQ(got.count(), got.iteration_count());
        std::vector<ENTITY*> walked = Items(got);
        ASSERT_EQ(walked.size(), 1u);
        EDGE* edge = static_cast<EDGE*>(walked[0]);
        EXPECT_NE(edge, circle);
        EXPECT_FALSE(edge->is_deleted());
        EXPECT_EQ(aci_GetOwningBody(edge), body);
        EXPECT_TRUE(edge->closed());
        EXPECT_EQ(circle->coedge(), nullptr);
    }
}

TEST_F(EdgeChain, SpliceIntoLoopReplacesTheChainInBothLoops) {
    BODY* box = kernel_fixtures::make_cuboid(2, 2, 2);
    ASSERT_NE(box, nullptr);
    ENTITY_LIST edges;
    api_get_edges(box, edges);
    EDGE* whole = static_cast<EDGE*>(edges[0]);
    const SPAposition s = whole->start_pos(), e = whole->end_pos();
    ASSERT_TRUE(aci_Edge::SplitAtNewVertex(whole, cax_Point{(s.x() + e.x()) / 2, (s.y() + e.y()) / 2,
                                                           (s.z() + e.z()) / 2}));
    // The two pieces, in order from s.
    EDGE* first = whole;
    VERTEX* mid = first->start()->geometry()->coords() == s ? first->end() : first->start();
    EDGE* second = nullptr;
    for (int i = 0; i < mid->count_edges(); ++i)
        if (mid->edge(i) != first) second = mid->edge(i);
    ASSERT_NE(second, nullptr);
    VERTEX* vs = first->start() == mid ? first->end() : first->start();
    VERTEX* ve = second->start() == mid ? second->end() : second->start();
    EDGE* made = Line(vs, ve);
    ENTITY_LIST chain;
    chain.add(first);
    chain.add(second);

    COEDGE* c = first->coedge();
    LOOP* loop = c->loop();
    COEDGE* in = aci_Edge::GetCoedgeInLoop(first, loop);
    loop->set_start(in);   // the chain holds the loop's start
    COEDGE* after = nullptr;
    COEDGE* before = nullptr;
    bool holds = false;
    ASSERT_TRUE(aci_Edge::FindChainNeighbours(chain, loop, after, before, holds));
    EXPECT_TRUE(holds);
    ASSERT_TRUE(aci_Edge::SpliceIntoLoop(made, chain, c));
    COEDGE* linked = made->coedge();
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->loop(), loop);
    EXPECT_EQ(loop->start(), linked);
    EXPECT_EQ(linked->previous(), before);
    EXPECT_EQ(linked->next(), after);
    EXPECT_EQ(before->next(), linked);
    EXPECT_EQ(after->previous(), linked);
    EXPECT_EQ(linked->start(), before->end());

    // The other face: the new coedge pairs with the first one.
    COEDGE* other = c->partner();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(aci_Edge::SpliceIntoLoop(made, chain, other));
    COEDGE* second_use = linked->partner();
    ASSERT_NE(second_use, nullptr);
    EXPECT_EQ(second_use->partner(), linked);
    EXPECT_EQ(second_use->loop(), other->loop());
    EXPECT_NE(second_use->sense(), linked->sense());
}

// A slit into the face at the start vertex of one of its coedges: an edge from that vertex to a
// point inside the face, lying twice in the face's loop.
EDGE* AddSlit(FACE* face, const SPAposition& inside) {
    LOOP* loop = face->loop();
    COEDGE* out = loop->start();
    COEDGE* in = out->previous();
    VERTEX* v = out->start();
    VERTEX* w = V(inside);
    EDGE* slit = Line(v, w);
    COEDGE* there = new COEDGE(slit, FORWARD, in, nullptr);
    COEDGE* back = new COEDGE(slit, REVERSED, there, out);
    there->set_loop(loop);
    back->set_loop(loop);
    return slit;
}

TEST_F(EdgeChain, MergeEdgeListClearsTheMeshFlagOnlyForEdgesMergedAway) {
    struct Case {
        bool mergeable;
    } cases[] = {{true}, {false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mergeable);
        BODY* box = kernel_fixtures::make_cuboid(2, 2, 2);
        ASSERT_NE(box, nullptr);
        FACE* face = box->lump()->shell()->first_face();
        const SPAposition corner = face->loop()->start()->start_pos();
        EDGE* slit = AddSlit(face, corner + 0.5 * (SPAposition(0, 0, 0) - corner));
        aci_ValidMesh* mark = new aci_ValidMesh(face, nullptr, aci_ValidMesh::kMeshed, true, true);
        // A face without a surface is one the kernel will not merge across.
        SURFACE* surface = face->geometry();
        if (!k.mergeable) face->set_geometry(nullptr);
        ENTITY_LIST list, merged;
        list.add(slit);
        EXPECT_TRUE(aci_Edge::MergeEdges(list, merged, false));
        if (!k.mergeable) face->set_geometry(surface);
        EXPECT_EQ(slit->is_deleted(), k.mergeable);
        EXPECT_FALSE(face->is_deleted());
        EXPECT_EQ(mark->Valid(), !k.mergeable);
        EXPECT_FALSE(!k.mergeable && HasTracingMark(slit));
    }
    // The kernel's merge alone leaves the face's flag as it was: the change above is ours.
    BODY* box = kernel_fixtures::make_cuboid(2, 2, 2);
    FACE* face = box->lump()->shell()->first_face();
    const SPAposition corner = face->loop()->start()->start_pos();
    EDGE* slit = AddSlit(face, corner + 0.5 * (SPAposition(0, 0, 0) - corner));
    aci_ValidMesh* mark = new aci_ValidMesh(face, nullptr, aci_ValidMesh::kMeshed, true, true);
    ENTITY_LIST one, out;
    one.add(slit);
    aci_InModifyBracketNoUpdate([&](outcome&) { merge_edge_list(one, out); });
    EXPECT_TRUE(slit->is_deleted());
    EXPECT_TRUE(mark->Valid());
}

}  // namespace

}  // namespace CAE_TEST_FILE
