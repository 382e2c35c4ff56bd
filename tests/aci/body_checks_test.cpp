// Checks and topology queries of a body: overlapping vertices, face-face intersections, cells,
// invalid-entity counts, free edges, body types, the coedge between two vertices and the edge
// polylines.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/mem/mem_Alloc.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/options.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Codes passed to Milestone, in call order. It is shared by the whole suite, so SetUp empties it
// before each test.
std::vector<int> g_stages;
// A free function has no object to keep its results in, so the codes go into g_stages. The int
// pointer is ignored and nothing is written through it.
void Milestone(int code, int*) { g_stages.push_back(code); }

// Moves every lump of from into to (from is left empty and deleted).
void MoveLumps(BODY* from, BODY* to) {
    // The relinking runs inside the bracket; from is deleted only after the bracket has ended.
    aci_InModifyBracket([&](outcome&) {
        LUMP* l = from->lump();
        while (l) {
            // Read before set_next overwrites the link. Otherwise the walk would continue into the
            // lumps of to.
            LUMP* next = l->next();
            // Each lump goes in at the head, so the moved lumps end up reversed and in front: from
            // 1, 2 and to 9 give 2, 1, 9.
            l->set_next(to->lump());
            to->set_lump(l);
            l->set_body(to);
            l = next;
        }
        // Takes the chain away from from, so that deleting it does not reach lumps that now belong
        // to to.
        from->set_lump(nullptr);
    });
    api_del_entity(from);
}

// Joins the points in the given order, so n points give n - 1 edges. The wire is closed only if
// the caller repeats the first point at the end, as Sheet does. The caller deletes the body.
BODY* Wire(std::vector<SPAposition> pts) {
    BODY* w = nullptr;
    api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), w);
    return w;
}

// Two separate segments on the x axis in one body, with facing ends gap apart: a gap of 0.5 puts
// them at x = 1 and x = 1.5. MoveLumps deletes b, so only a is left to the caller.
BODY* PointPair(double gap) {
    BODY* a = Wire({SPAposition(0, 0, 0), SPAposition(1, 0, 0)});
    BODY* b = Wire({SPAposition(1 + gap, 0, 0), SPAposition(2, 0, 0)});
    MoveLumps(b, a);
    return a;
}

// Unit square whose fifth point closes the wire, which leaves four edges. Covering gives the wire
// a face and api_body_to_2d makes that face two-sided, so that the body counts as a sheet and not
// as a solid.
BODY* Sheet() {
    BODY* s = Wire({SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0), SPAposition(0, 1, 0),
                    SPAposition(0, 0, 0)});
    ENTITY_LIST faces;
    api_cover_wires(s, nullptr, faces);
    api_body_to_2d(s);
    return s;
}

class BodyChecks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override {
        // An error stored by an earlier test must not be seen by the next one.
        cax_ClearError();
        g_stages.clear();
    }
    // Unhooks Milestone even when an ASSERT has ended the test early, so later tests do not report
    // into g_stages.
    void TearDown() override { cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(BodyChecks, OverlappingVerticesRestoreTheCheckLevel) {
    option_header* level = find_option("check_level");
    ASSERT_NE(level, nullptr);
    const int before = level->count();
    // A tenth of SPAresabs is below the distance at which the kernel tells two positions apart, so
    // the two ends count as one place. The 0.5 of the next body is far above it.
    BODY* close = PointPair(SPAresabs / 10);
    BODY* apart = PointPair(0.5);
    BODY* block = kernel_fixtures::make_block(0, 10);
    EXPECT_TRUE(aci_HasOverlappingVertices(close));
    EXPECT_FALSE(aci_HasOverlappingVertices(apart));
    EXPECT_FALSE(aci_HasOverlappingVertices(block));
    EXPECT_FALSE(aci_HasOverlappingVertices(nullptr));
    // Compared after calls answering true, false and null, so each of these ways out must leave
    // the option's value and its push stack as they were.
    EXPECT_EQ(level->count(), before);
    EXPECT_EQ(level->push_depth(), 0);
    for (BODY* b : {close, apart, block}) api_del_entity(b);
}

TEST_F(BodyChecks, FaceFaceIntersectionsOfOverlappingLumps) {
    BODY* block = kernel_fixtures::make_block(0, 10);
    EXPECT_FALSE(aci_HasFaceFaceIntersections(block));
    BODY* twoLumps = kernel_fixtures::make_block(0, 10);
    BODY* other = kernel_fixtures::make_block(5, 15);
    // The x ranges 0 to 10 and 5 to 15 overlap. The shift in y and z keeps the side faces from
    // simply lining up.
    ASSERT_TRUE(api_apply_transf(other, translate_transf(SPAvector(0, 3, 3))).ok());
    // Folds the shift into the geometry. MoveLumps carries over lumps only, so a transform still
    // held by other would be lost with that body.
    ASSERT_TRUE(api_change_body_trans(other, nullptr).ok());
    MoveLumps(other, twoLumps);
    EXPECT_TRUE(aci_HasFaceFaceIntersections(twoLumps));
    api_del_entity(block);
    api_del_entity(twoLumps);
}

TEST_F(BodyChecks, OneCellIsAlwaysValid) {
    BODY* block = kernel_fixtures::make_block(0, 4);
    ASSERT_TRUE(api_ct_attach(block).ok());
    EXPECT_TRUE(aci_AreCellsValid(block));
    // Needs no api_ct_attach, since this fixture comes with its cells, unlike the plain block
    // above.
    BODY* parts = kernel_fixtures::make_partitioned_block();
    EXPECT_TRUE(aci_AreCellsValid(parts));
    api_del_entity(block);
    api_del_entity(parts);
}

TEST_F(BodyChecks, InvalidEntityCountStopsAtANonFace) {
    cax_ZelInfo_SetWipFunctions(Milestone, nullptr, nullptr, nullptr);
    BODY* block = kernel_fixtures::make_block(0, 10);
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    EXPECT_EQ(aci_CountInvalidEntities(faces, true), 0);
    // The call with true reports one milestone. The calls with false below add none, so the size
    // is still 1 at the end.
    EXPECT_EQ(g_stages, std::vector<int>{12});
    // A broken face: its surface taken away.
    FACE* broken = static_cast<FACE*>(faces.first());
    aci_InModifyBracket([&](outcome&) { broken->set_geometry(nullptr); });
    EXPECT_GT(aci_CountInvalidEntities(faces, false), 0);
    ENTITY_LIST withEdge = faces;
    ENTITY_LIST edges;
    api_get_edges(block, edges);
    withEdge.add(edges.first());
    // The broken face is still in this list, so 0 shows that a non-face discards the whole count
    // and does not just end it early.
    EXPECT_EQ(aci_CountInvalidEntities(withEdge, false), 0);
    EXPECT_EQ(g_stages.size(), 1u);
    api_del_entity(block);
}

TEST_F(BodyChecks, FreeEdgesAndTheCommonCoedge) {
    BODY* wire = Wire({SPAposition(0, 0, 0), SPAposition(1, 0, 0)});
    BODY* sheet = Sheet();
    BODY* block = kernel_fixtures::make_block(0, 10);
    struct Case {
        BODY* body;
        int free;
    } cases[] = {{wire, 1}, {sheet, 4}, {block, 0}};
    for (const Case& c : cases) {
        ENTITY_LIST list;
        // The return value only says whether the list got an entry. A wire's edge and all four
        // sides of the sheet are free; on the block each edge lies between two faces.
        EXPECT_EQ(aci_GetFreeEdgeList(c.body, list), c.free > 0);
        EXPECT_EQ(list.count(), c.free);
    }
    // On the wire: the coedge from A to B; none from B to A.
    COEDGE* wc = aci_AnyCoedge(wire);
    ASSERT_NE(wc, nullptr);
    EXPECT_EQ(aci_CommonCoedge(wc->start(), wc->end()), wc);
    EXPECT_EQ(aci_CommonCoedge(wc->end(), wc->start()), nullptr);
    // On the block's two-sided edge: each direction has its coedge.
    EDGE* e = aci_AnyCoedge(block)->edge();
    COEDGE* forward = aci_CommonCoedge(e->start(), e->end());
    COEDGE* backward = aci_CommonCoedge(e->end(), e->start());
    ASSERT_NE(forward, nullptr);
    ASSERT_NE(backward, nullptr);
    EXPECT_EQ(forward->start(), e->start());
    EXPECT_EQ(backward->start(), e->end());
    // Exactly two coedges share this edge, so each is the other's partner.
    EXPECT_EQ(backward->partner(), forward);
    EXPECT_EQ(aci_AnyFace(block), block->lump()->shell()->face());
    EXPECT_EQ(aci_AnyFace(wire), nullptr);
    ENTITY_LIST firsts;
    aci_GetCoedgesOnSolids(block, firsts);
    // One coedge per loop, and each of the block's six faces has one loop.
    EXPECT_EQ(firsts.count(), 6);
    for (BODY* b : {wire, sheet, block}) api_del_entity(b);
}

TEST_F(BodyChecks, BodyTypes) {
    BODY* block = kernel_fixtures::make_block(0, 10);
    BODY* sheet = Sheet();
    BODY* wire = Wire({SPAposition(0, 0, 0), SPAposition(1, 0, 0)});
    BODY* mixed = kernel_fixtures::make_block(0, 10);
    BODY* extra = Wire({SPAposition(20, 0, 0), SPAposition(21, 0, 0)});
    aci_InModifyBracket([&](outcome&) {
        WIRE* w = extra->lump()->shell()->wire();
        // The wire is unhooked from extra first, so that deleting extra does not take it along.
        // The shell of mixed then holds both faces and a wire.
        extra->lump()->shell()->set_wire(nullptr);
        mixed->lump()->shell()->set_wire(w);
        w->set_shell(mixed->lump()->shell());
    });
    api_del_entity(extra);
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    // A face passed as a body: the query has to check what kind of entity it got before using it
    // as a BODY, and answers 0.
    cax_BODY faceHandle{reinterpret_cast<BODY*>(faces.first())};
    struct Case {
        cax_BODY handle;
        int type;
    } cases[] = {{faceHandle, 0}, {Cax(block), 1}, {Cax(sheet), 2}, {Cax(wire), 3}, {Cax(mixed), 4}};
    for (Case& c : cases) {
        int type = -1;
        EXPECT_EQ(cax_Body_GetBodyType(&c.handle, &type), 0);
        EXPECT_EQ(type, c.type);
    }
    for (BODY* b : {block, sheet, wire, mixed}) api_del_entity(b);
}

TEST_F(BodyChecks, EdgePolylinesCoverExactlyTheStoredEdges) {
    BODY* block = kernel_fixtures::make_block(0, 1000);   // long straight edges
    BODY* cylinder = kernel_fixtures::make_cylinder(500.0, 1.0);
    for (BODY* body : {block, cylinder}) {
        int edges = 0, points = 0;
        COEDGE** coedges = nullptr;
        int* counts = nullptr;
        double* coords = nullptr;
        aci_DiscretizeEdges(body, &edges, &points, &coedges, &counts, &coords);
        ENTITY_LIST all;
        api_get_edges(body, all);
        ASSERT_EQ(edges, all.count());
        // The counts are running totals, so the last one is the number of all points.
        EXPECT_EQ(counts[edges - 1], points);
        int previous = 0;
        for (int i = 0; i < edges; ++i) {
            // Counts of 2, 4, 6 mean two points for each edge, and the points of edge 1 then start
            // at coords[3 * 2].
            const int m = counts[i] - previous;
            EXPECT_GE(m, 2);
            EXPECT_LE(m, 200);
            if (body == block) {
                EXPECT_EQ(m, 2);   // a straight edge: its two end points
                const SPAposition start = coedges[i]->start()->geometry()->coords();
                EXPECT_NEAR(coords[3 * previous], start.x(), 1e-9);
                EXPECT_NEAR(coords[3 * previous + 1], start.y(), 1e-9);
                EXPECT_NEAR(coords[3 * previous + 2], start.z(), 1e-9);
            }
            previous = counts[i];
        }
        // The three arrays are allocated by the call and belong to the caller, who frees them with
        // mem_Free.
        mem_Free(coedges);
        mem_Free(counts);
        mem_Free(coords);
    }
    // Starting at -1 shows that a null body sets both counts to 0 and does not leave them alone.
    int edges = -1, points = -1;
    COEDGE** coedges = nullptr;
    int* counts = nullptr;
    double* coords = nullptr;
    aci_DiscretizeEdges(nullptr, &edges, &points, &coedges, &counts, &coords);
    EXPECT_EQ(edges, 0);
    EXPECT_EQ(points, 0);
    EXPECT_EQ(coords, nullptr);
    api_del_entity(block);
    api_del_entity(cylinder);
}

}  // namespace

}  // namespace CAE_TEST_FILE
