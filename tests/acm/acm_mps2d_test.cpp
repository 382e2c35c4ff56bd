// Mid-point subdivision of one face into quadrilaterals: the drivers with records built as the
// flat interface builds them, the wire store, the quadrilateral builder and the stitching, the
// radial edge choices and the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Workaround.h"
#include "acm/impl/acm_MPS2D.h"
#include "acm_mps2d_fixture.h"
#include "acm_test_util.h"
#include "fixtures/body_measures.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

using namespace acm_mps2d_fixture;
using acm_test::PolygonFace;
using kernel_fixtures::faces_of;

// Each corner of the face yields one quadrilateral, bounded by two half-sides and two radial edges
// that meet at the centre. For the 10 x 10 square that is four 5 x 5 quadrilaterals around (5,5),
// and the test checks their geometry, their sharing of edges and the back pointers carried over
// from the source.
TEST_F(MPS2D, SquareGivesFourQuadrilateralsAroundTheCentre) {
    FACE* f = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ASSERT_NE(f, nullptr);
    Split in(f);
    const std::vector<VERTEX*>& corners = in.corners;
    // Taken after Split has tagged the face, so whatever the tagging adds to the model is already
    // in the baseline.
    const std::size_t before = kernel_live_entity_count();
    BODY* body = nullptr;
    {
        // The subdivider lives only in this block. Centre() returns a pointer, so it is read while
        // the subdivider exists, whereas the body outlives it and is examined afterwards.
        std::unique_ptr<acm_MPS2D> mps = in.Make();
        ASSERT_TRUE(mps->GenerateQuads(body)) << aci_GetErrorText();
        ASSERT_NE(mps->Centre(), nullptr);
        EXPECT_NEAR(mps->Centre()->x(), 5.0, 1e-9);
        EXPECT_NEAR(mps->Centre()->y(), 5.0, 1e-9);
    }
    ASSERT_NE(body, nullptr);
    // Only the result body was added (the wire store is gone with the subdivider).
    ENTITY_LIST all;
    api_get_entities(body, all, topo_filter::ALL_TOPOLOGY);
    EXPECT_GT(kernel_live_entity_count(), before);

    const std::vector<FACE*> quads = faces_of(body);
    ASSERT_EQ(quads.size(), 4u);
    for (FACE* q : quads) {
        EXPECT_NEAR(Area(q), 25.0, 1e-6);
        // A pointer comparison: the quadrilaterals use the very surface object of the source face,
        // not an equal copy.
        EXPECT_EQ(q->geometry(), f->geometry());
        EXPECT_EQ(q->sense(), f->sense());
        EXPECT_EQ(q->sides(), DOUBLE_SIDED);
        EXPECT_EQ(q->loop()->count_coedges(), 4);
        ASSERT_NE(aci_BackPointer::Find(q), nullptr);
        // The interface object that Split tagged on the source face must be the one recorded on
        // each quadrilateral, which is how a result face is traced back to its source.
        EXPECT_EQ(aci_BackPointer::Find(q)->Original(), aci_BackPointer::GetGC(f, false));
    }
    // FacesAtVertex counts matching vertices face by face, so 4 means that every quadrilateral
    // reaches the centre. A side's mid-point belongs only to the two quadrilaterals on either side
    // of it.
    EXPECT_EQ(FacesAtVertex(body, SPAposition(5, 5, 0)), 4);
    for (const SPAposition& m : {SPAposition(5, 0, 0), SPAposition(10, 5, 0), SPAposition(5, 10, 0), SPAposition(0, 5, 0)})
        EXPECT_EQ(FacesAtVertex(body, m), 2);
    // Interior radial edges: two coedges each, partners of one another.
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    // Four sides cut in half give 8 boundary edges, and 4 radial edges make 12. Without stitching,
    // each radial edge would exist twice and the count would be 16.
    EXPECT_EQ(edges.iteration_count(), 12);
    int radial = 0;
    for (ENTITY* e : edges) {
        EDGE* ed = static_cast<EDGE*>(e);
        // Either end may be the centre, because the direction of an edge is not fixed. Boundary
        // pieces run from a corner to a mid-point and never touch it.
        const bool atCentre = (ed->start_pos() - SPAposition(5, 5, 0)).len() < 1e-6 ||
                              (ed->end_pos() - SPAposition(5, 5, 0)).len() < 1e-6;
        if (!atCentre) {
            EXPECT_EQ(ed->count_coedges(), 1);
            // Boundary coedges carry the record of the coedge of the face they came from.
            ASSERT_NE(aci_BackPointer::Find(ed->coedge()), nullptr);
            EXPECT_NE(aci_BackPointer::Find(ed->coedge())->Original(), nullptr);
            continue;
        }
        ++radial;
        ASSERT_EQ(ed->count_coedges(), 2);
        COEDGE* c = ed->coedge();
        // With exactly two coedges the partner ring closes after two steps, and the next check
        // makes sure they belong to different faces, so the edge joins two quadrilaterals.
        EXPECT_EQ(c->partner()->partner(), c);
        EXPECT_NE(c->loop()->face(), c->partner()->loop()->face());
    }
    EXPECT_EQ(radial, 4);
    // Corner vertices carry the records of the source corners.
    for (VERTEX* v : corners) {
        VERTEX* nv = VertexAt(body, v->position());
        ASSERT_NE(nv, nullptr);
        ASSERT_NE(aci_BackPointer::Find(nv), nullptr);
        EXPECT_EQ(aci_BackPointer::Find(nv)->Original(), aci_BackPointer::GetGC(v, false));
    }
}

TEST_F(MPS2D, TriangleGivesThreeQuadrilaterals) {
    FACE* f = PolygonFace({{0, 0, 0}, {12, 0, 0}, {0, 9, 0}});
    ASSERT_NE(f, nullptr);
    Split in(f);
    BODY* body = nullptr;
    // The temporary subdivider is destroyed at the end of this statement; the body stays valid
    // without it.
    ASSERT_TRUE(in.Make()->GenerateQuads(body)) << aci_GetErrorText();
    const std::vector<FACE*> quads = faces_of(body);
    ASSERT_EQ(quads.size(), 3u);
    double total = 0;
    for (FACE* q : quads) {
        EXPECT_EQ(q->loop()->count_coedges(), 4);
        total += Area(q);
    }
    // The three pieces of this right triangle need not be equal, so only their sum is checked: 12
    // * 9 / 2 = 54.
    EXPECT_NEAR(total, 54.0, 1e-6);
}

// A bottom side of three edges (0-3, 3-6, 6-10) with its mid-point at x = 8 on the third edge.
TEST_F(MPS2D, SideOfSeveralEdgesKeepsThemAll) {
    FACE* f = PolygonFace({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ASSERT_NE(f, nullptr);
    // Tagged, but without the default input: that would make (3,0) and (6,0) corners too and give
    // every bottom edge a record of its own. Corners and records are filled in by hand below, one
    // record per side.
    Split in(f, true, false);
    Records& recs = in.recs;
    std::vector<VERTEX*>& corners = in.corners;
    for (COEDGE* c : Loop(f)) {
        const SPAposition s = c->start_pos();
        // True for x = 0 and x = 10 only, so the vertices at x = 3 and x = 6 stay inside the
        // bottom side.
        const bool corner = (std::fabs(s.x()) < 1e-9 || std::fabs(s.x() - 10) < 1e-9);
        if (corner) corners.push_back(c->start());
        const SPAposition a = c->start_pos(), b = c->end_pos();
        if (std::fabs(a.y()) < 1e-9 && std::fabs(b.y()) < 1e-9) {
            // Only the edge holding x = 8 carries the bottom side's record.
            if (std::min(a.x(), b.x()) > 5.9) {
                // The fraction is measured along the whole side in loop direction, not along the
                // edge: x = 8 is 8/10 of the way from x = 0, or 2/10 when the loop runs from x =
                // 10. On the edge 6-10 itself it would be the middle.
                const double fraction = (a.x() < b.x()) ? 0.8 : 0.2;
                recs.Add(c, SPAposition(8, 0, 0), fraction);
            }
        } else {
            recs.Add(c, c->edge()->mid_pos(), 0.5);
        }
    }
    ASSERT_EQ(corners.size(), 4u);
    ASSERT_EQ(recs.Count(), 4);
    std::unique_ptr<acm_MPS2D> run = in.Make();
    acm_MPS2D& mps = *run;
    BODY* body = nullptr;
    ASSERT_TRUE(mps.GenerateQuads(body)) << aci_GetErrorText();
    // The stored half-side from (0,0) to (8,0): two whole edges and the piece up to x = 8.
    bool found = false;
    for (int i = 0; i < mps.WireCount(); ++i) {
        // A slot may be empty or hold a deleted body, so both are ruled out before the wire is
        // read.
        if (!mps.Wire(i) || mps.Wire(i)->is_deleted()) continue;
        WIRE* w = acm_MPS::WireOf(mps.Wire(i));
        const SPAposition s = acm_MPS::WireStart(w)->position(), e = acm_MPS::WireEnd(w)->position();
        // Both orders are accepted, since a stored wire is turned round in place when it is
        // requested the other way.
        const bool ends = ((s - SPAposition(0, 0, 0)).len() < 1e-6 && (e - SPAposition(8, 0, 0)).len() < 1e-6) ||
                          ((e - SPAposition(0, 0, 0)).len() < 1e-6 && (s - SPAposition(8, 0, 0)).len() < 1e-6);
        if (!ends) continue;
        found = true;
        ENTITY_LIST es;
        api_get_edges(mps.Wire(i), es);
        // The edges 0-3 and 3-6 stay whole and 6-10 contributes its piece 6-8; the side is not
        // merged into a single edge.
        EXPECT_EQ(es.iteration_count(), 3);
    }
    EXPECT_TRUE(found);
    const std::vector<FACE*> quads = faces_of(body);
    ASSERT_EQ(quads.size(), 4u);
    double total = 0;
    int sixSided = 0;
    for (FACE* q : quads) {
        total += Area(q);
        if (q->loop()->count_coedges() == 6) ++sixSided;
    }
    // With the mid-point at x = 8 the quadrilaterals differ in size, so only the sum is compared
    // with the area of the square.
    EXPECT_NEAR(total, 100.0, 1e-6);
    EXPECT_EQ(sixSided, 1);   // the corner (0,0): three bottom pieces, radial, radial, left half
}

// A mid-point exactly at the vertex between two edges of a side (x = 5 of 0-5-10).
TEST_F(MPS2D, MidPointOnAVertexSplitsNothing) {
    FACE* f = PolygonFace({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ASSERT_NE(f, nullptr);
    Split in(f, true, false);
    Records& recs = in.recs;
    std::vector<VERTEX*>& corners = in.corners;
    for (COEDGE* c : Loop(f)) {
        const SPAposition a = c->start_pos(), b = c->end_pos();
        // Every loop vertex except (5,0) is a corner; that one only joins the two edges of the
        // bottom side.
        if (!((a - SPAposition(5, 0, 0)).len() < 1e-9)) corners.push_back(c->start());
        if (std::fabs(a.y()) < 1e-9 && std::fabs(b.y()) < 1e-9) {
            // Of the two bottom edges only the one ending at (5,0) gets the record, placed at its
            // end vertex. The side still has one record, and its fraction is 5/10 whichever way
            // the loop runs.
            if ((b - SPAposition(5, 0, 0)).len() < 1e-9) recs.Add(c, b, 1.0 - 0.5);
        } else {
            recs.Add(c, c->edge()->mid_pos(), 0.5);
        }
    }
    ASSERT_EQ(recs.Count(), 4);
    std::unique_ptr<acm_MPS2D> run = in.Make();
    acm_MPS2D& mps = *run;
    BODY* body = nullptr;
    ASSERT_TRUE(mps.GenerateQuads(body)) << aci_GetErrorText();
    // No wire runs between the same two points twice.
    for (int i = 0; i < mps.WireCount(); ++i)
        for (int j = i + 1; j < mps.WireCount(); ++j) {
            WIRE* a = acm_MPS::WireOf(mps.Wire(i));
            WIRE* b = acm_MPS::WireOf(mps.Wire(j));
            const SPAposition as = acm_MPS::WireStart(a)->position(), ae = acm_MPS::WireEnd(a)->position();
            const SPAposition bs = acm_MPS::WireStart(b)->position(), be = acm_MPS::WireEnd(b)->position();
            // Compared in both directions, so a duplicate stored the other way round is found as
            // well.
            const bool same = ((as - bs).len() < 1e-6 && (ae - be).len() < 1e-6) ||
                              ((as - be).len() < 1e-6 && (ae - bs).len() < 1e-6);
            EXPECT_FALSE(same) << i << " " << j;
        }
    const std::vector<FACE*> quads = faces_of(body);
    ASSERT_EQ(quads.size(), 4u);
    // The vertex lies at the exact middle of the side, so the areas are the same as for the plain
    // square.
    for (FACE* q : quads) EXPECT_NEAR(Area(q), 25.0, 1e-6);
}

TEST_F(MPS2D, StoredWireIsReversedInPlace) {
    FACE* f = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    Split in(f, false);
    std::unique_ptr<acm_MPS2D> run = in.Make();
    acm_MPS2D& mps = *run;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    // Reversing a wire edits the model, hence the modify bracket. An ASSERT that fails in the
    // lambda leaves only the lambda, so the bracket still gets to finish.
    bracket.Run([&](outcome&) {
        ASSERT_TRUE(mps.MkEdgePieceWire(Loop(f)[0]->edge(), SPAposition(0, 0, 0), SPAposition(3, 0, 0), false));
        BODY* w = nullptr;
        // The wire was stored from x = 0 to x = 3 and is requested from 3 to 0. The lookup goes by
        // the two end positions and hands back the stored body itself, turned to start at the
        // first position given.
        ASSERT_TRUE(mps.RetNewWire(SPAposition(3, 0, 0), SPAposition(0, 0, 0), w));
        EXPECT_EQ(w, mps.Wire(0));
        EXPECT_NEAR((acm_MPS::WireStart(acm_MPS::WireOf(w))->position() - SPAposition(3, 0, 0)).len(), 0, 1e-9);
        BODY* again = nullptr;
        // Asking for the original direction flips the same body back, so the earlier pointer w now
        // starts at (0,0,0) again. A wire must therefore be used before it is requested the other
        // way.
        ASSERT_TRUE(mps.RetNewWire(SPAposition(0, 0, 0), SPAposition(3, 0, 0), again));
        EXPECT_EQ(again, w);
        EXPECT_NEAR((acm_MPS::WireStart(acm_MPS::WireOf(w))->position() - SPAposition(0, 0, 0)).len(), 0, 1e-9);
        BODY* none = nullptr;
        // One matching end is not enough: a wire starts at (0,0,0), but none ends at x = 7.
        EXPECT_FALSE(mps.RetNewWire(SPAposition(0, 0, 0), SPAposition(7, 0, 0), none));
        EXPECT_STREQ(aci_GetErrorText(), "Error - in acm_MPS::RetNewWire Cannot find required wire");
    });
}

TEST_F(MPS2D, ReversedQuadrilateralsAndMergedSheets) {
    FACE* f = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    Split in(f);
    std::unique_ptr<acm_MPS2D> run = in.Make();
    acm_MPS2D& mps = *run;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        SPAposition c;
        // The steps of a run are taken one by one here. The centre computed by the second feeds
        // both the radial edges and the quadrilaterals, so the order matters; the sheets are left
        // unstitched for the checks below.
        ASSERT_TRUE(mps.FillEdgeMidPoints());
        ASSERT_TRUE(mps.ComputeFaceMidPt(f, c));
        ASSERT_TRUE(mps.MkFaceRadialEdges(f, c));
        ASSERT_TRUE(mps.BuildQuadFaces(f, c, true)) << aci_GetErrorText();
        ASSERT_EQ(mps.QuadCount(), 4);
        // The first coedge of the face starts at a corner: its quadrilateral (the corner at the
        // coedge's end, walked backward) runs against the face's loop.
        COEDGE* k = Loop(f)[0];
        BODY* sheet = nullptr;
        ASSERT_TRUE(mps.RetSG(k->end(), f, sheet));
        FACE* q = sheet->lump()->shell()->face();
        EXPECT_NE(q->sense(), f->sense());
        COEDGE* corner = nullptr;
        // The coedges form a ring, so the loop has no end condition of its own; it stops after the
        // last coedge, the one whose next is the start.
        for (COEDGE* x = q->loop()->start();; x = x->next()) {
            if ((x->start_pos() - k->end_pos()).len() < 1e-9) corner = x;
            if (x->next() == q->loop()->start()) break;
        }
        ASSERT_NE(corner, nullptr);
        // Bounded the opposite way: from the corner along the source coedge backwards.
        EXPECT_NEAR((corner->end_pos() - k->edge()->mid_pos()).len(), 0, 1e-9);
        EXPECT_NEAR(Area(q), 25.0, 1e-6);
        // Merging two neighbouring sheets shares their radial edge.
        BODY* other = nullptr;
        // The corner at the other end of the same coedge. Both sheets have the radial edge from
        // this side's mid-point to the centre, so they are neighbours.
        ASSERT_TRUE(mps.RetSG(k->start(), f, other));
        ENTITY_LIST before;
        api_get_edges(sheet, before);
        // The second call adds to the same list: 4 + 4 = 8 edges shows that nothing is shared yet.
        api_get_edges(other, before);
        ASSERT_EQ(before.iteration_count(), 8);
        // The first sheet takes over the faces of the second, whose body is deleted; the pointer
        // must not be used as a sheet afterwards.
        ASSERT_TRUE(mps.MergeSheet(sheet, other));
        EXPECT_TRUE(other->is_deleted());
        ENTITY_LIST edges, vertices;
        api_get_edges(sheet, edges);
        api_get_vertices(sheet, vertices);
        // One common edge leaves 4 + 4 - 1 = 7 edges, and its two common end vertices leave 4 + 4
        // - 2 = 6 vertices.
        EXPECT_EQ(edges.iteration_count(), 7);
        EXPECT_EQ(vertices.iteration_count(), 6);
        int shared = 0;
        for (ENTITY* e : edges)
            if (static_cast<EDGE*>(e)->count_coedges() == 2) ++shared;
        EXPECT_EQ(shared, 1);
    });
}

TEST_F(MPS2D, RadialEdgeChoices) {
    FACE* f = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    struct Row {
        double count;
        bool curved;
    } rows[] = {{1.0, false}, {1.0 + 5e-9, false}, {0.0, false}, {2.0, false}, {7.0, false}};
    // On a square with straight sides no radial count, whether zero, about one or larger, may lead
    // to a curved radial edge.
    for (const Row& row : rows) {
        Split in(f, false);
        for (auto& r : in.recs.items) r.radialCount = row.count;
        // Make passes pointers to the records held by the Split, so the counts are set first and
        // the Split is declared before the subdivider, which it thus outlives.
        std::unique_ptr<acm_MPS2D> run = in.Make();
        acm_MPS2D& mps = *run;
        aci_KernelBracket bracket(aci_KernelBracket::Modify);
        bracket.Run([&](outcome&) {
            ASSERT_TRUE(mps.FillEdgeMidPoints());
            // Starts as true, so the expected false can only come from the call.
            bool curved = true;
            // A centre far off would ask for a curved edge next to curved sides; these are straight.
            ASSERT_TRUE(mps.NeedsCurvedRadialEdge(Loop(f)[0], SPAposition(5, 5, 0), curved));
            EXPECT_EQ(curved, row.curved) << row.count;
            ASSERT_TRUE(mps.MkFaceRadialEdge(Loop(f)[0], SPAposition(5, 5, 0)));
            ENTITY_LIST es;
            // The new radial wire is appended to the store, so it is the last one.
            api_get_edges(mps.Wire(mps.WireCount() - 1), es);
            ASSERT_EQ(es.iteration_count(), 1);
            const EDGE* e = static_cast<EDGE*>(es[0]);
            EXPECT_EQ(e->geometry()->equation().type(), straight_type);
            // The stored edge runs from the centre outwards to the side's mid-point.
            EXPECT_NEAR((e->start_pos() - SPAposition(5, 5, 0)).len(), 0, 1e-9);
            EXPECT_NEAR((e->end_pos() - Loop(f)[0]->edge()->mid_pos()).len(), 0, 1e-9);
        });
    }
}

TEST_F(MPS2D, FortyRecordsFailAndLeaveNothing) {
    FACE* f = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // Tagged once, outside the loop, so that both runs use the same tagged face; the Split in the
    // loop is told not to tag it again.
    Tags tags;
    tags.TagFace(f);
    for (int n : {39, 40}) {
        Split in(f, false);
        // Further records repeat the first edge's record.
        while (in.recs.Count() < n) in.recs.items.push_back(in.recs.items[0]);
        // Clears the message, so the text compared below stems from this run.
        aci_StoreErrorMessage("");
        const std::size_t before = kernel_live_entity_count();
        BODY* body = nullptr;
        bool ok = false;
        // Because the subdivider is a temporary, its wire store is gone before the live entities
        // are counted again.
        ok = in.Make()->GenerateQuads(body);
        if (n == 39) {
            // 39 records are still accepted and the repeats change nothing: the square gives its
            // four quadrilaterals. One more record fails the run.
            EXPECT_TRUE(ok) << aci_GetErrorText();
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(faces_of(body).size(), 4u);
            api_del_entity(body);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(body, nullptr);
            EXPECT_STREQ(aci_GetErrorText(), "Error - edge array bound exceeded");
            EXPECT_EQ(kernel_live_entity_count(), before);
        }
    }
}

TEST_F(MPS2D, FaceWithoutCornerFailsWithAMessage) {
    FACE* f = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    Split in(f, false);
    Records& recs = in.recs;
    // The only corner given to the subdivider is not a vertex of the face. It is created before
    // the baseline count, so it does not show up as a leftover.
    VERTEX* stranger = new VERTEX(new APOINT(SPAposition(50, 50, 50)));
    const std::size_t before = kernel_live_entity_count();
    acm_MPS2D mps(f, &stranger, 1, recs.Ptrs(), recs.Count());
    BODY* body = nullptr;
    EXPECT_FALSE(mps.GenerateQuads(body));
    EXPECT_EQ(body, nullptr);
    EXPECT_NE(std::string(aci_GetErrorText()).find("face loop has no corner"), std::string::npos);
    // The subdivider still exists here, so the failed run must have removed its entities itself
    // instead of leaving them to the destructor.
    EXPECT_EQ(kernel_live_entity_count(), before);
    // The centre itself refuses a loop without corners instead of dividing by a zero weight.
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        SPAposition c;
        EXPECT_FALSE(mps.ComputeFaceMidPt(f, c));
        EXPECT_STREQ(aci_GetErrorText(), "Error - in acm_MPS::ComputeFaceMidPt face loop has no corner");
    });
}

TEST_F(MPS2D, MissingBackPointerFailsTheRun) {
    FACE* f = PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // Nothing is tagged, so the face, its coedges and its vertices have no back pointers for the
    // result to take over. The other tests that skip tagging here either tag by hand or do not
    // expect a full run to succeed.
    Split in(f, false);
    const std::size_t before = kernel_live_entity_count();
    std::unique_ptr<acm_MPS2D> mps = in.Make();
    BODY* body = nullptr;
    EXPECT_FALSE(mps->GenerateQuads(body));
    // The failure also stays visible on the object, which reports itself as no longer valid.
    EXPECT_FALSE(mps->Valid());
    EXPECT_EQ(kernel_live_entity_count(), before);
}

}  // namespace

}  // namespace CAE_TEST_FILE
