// Local operations: blends and chamfers, face removal with and without healing, unhooking,
// tolerant collapses, slivers, periodic splits, parameter-space curves, reversal, clean-up and
// voids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/options.h"
#include "kernel/api_bracket.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/ops_local/stitch_api.h"

namespace CAE_TEST_FILE {

namespace {

using kernel_fixtures::checks_clean;
using kernel_fixtures::count;
using kernel_fixtures::faces_of;
using kernel_fixtures::planar_face_with_normal;
using kernel_fixtures::volume_of;

constexpr double kPi = 3.14159265358979323846;

// An edge of the body along the given direction whose middle is at the given position.
EDGE* edge_at(BODY* b, const SPAposition& mid) {
    ENTITY_LIST el;
    api_get_edges(b, el);
    for (ENTITY* e : el)
        if ((static_cast<EDGE*>(e)->mid_pos() - mid).len() < 1e-6) return static_cast<EDGE*>(e);
    return nullptr;
}

int free_edge_count(BODY* b) {
    int n = 0;
    ENTITY_LIST el;
    api_get_edges(b, el);
    for (ENTITY* e : el)
        if (static_cast<EDGE*>(e)->count_coedges() == 1) ++n;
    return n;
}

class LocalOpsTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_F(LocalOpsTest, BlendAndChamferRemoveTheExpectedVolume) {
    // Edge along z at x = y = 5 of a 10 x 10 x 20 block.
    struct row {
        const char* name;
        int kind;   // 0 blend, 1 chamfer, 2 chamfer set then fixed
        double size;
        double removed;
    };
    const double L = 20.0;
    const row rows[] = {
        {"blend r1", 0, 1.0, (1.0 - kPi / 4.0) * L},
        {"blend r2", 0, 2.0, (4.0 - kPi) * L},
        {"chamfer 1", 1, 1.0, 0.5 * L},
        {"chamfer set and fixed", 2, 1.5, 0.5 * 1.5 * 1.5 * L},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        BODY* b = kernel_fixtures::make_cuboid(10, 10, L);
        EDGE* e = edge_at(b, SPAposition(5, 5, 0));
        ASSERT_NE(e, nullptr);
        ENTITY_LIST edges;
        edges.add(e);
        FACE* untouched = planar_face_with_normal(b, SPAunit_vector(-1, 0, 0));
        if (r.kind == 0) {
            ASSERT_TRUE(api_blend_edges(edges, r.size).ok());
        } else if (r.kind == 1) {
            ASSERT_TRUE(api_chamfer_edges(edges, r.size).ok());
        } else {
            ASSERT_TRUE(api_set_const_chamfers(edges, r.size, r.size, 0, 0, TRUE, TRUE).ok());
            ASSERT_TRUE(api_fix_blends(edges).ok());
        }
        EXPECT_NEAR(volume_of(b), 10 * 10 * L - r.removed, 1e-6 * 2000);
        EXPECT_EQ(count(b, topo_filter::FACE), 7);
        EXPECT_EQ(untouched, planar_face_with_normal(b, SPAunit_vector(-1, 0, 0)));
        EXPECT_TRUE(checks_clean(b));
    }
    // Errors: no mark to fix, radius not positive, edges of two bodies; nothing changes.
    BODY* b = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY* other = kernel_fixtures::make_cuboid(10, 10, 10);
    ENTITY_LIST one, two;
    one.add(edge_at(b, SPAposition(5, 5, 0)));
    two.add(edge_at(b, SPAposition(5, 5, 0)));
    two.add(edge_at(other, SPAposition(5, 5, 0)));
    EXPECT_FALSE(api_fix_blends(one).ok());
    EXPECT_FALSE(api_blend_edges(one, 0.0).ok());
    EXPECT_FALSE(api_blend_edges(two, 1.0).ok());
    EXPECT_FALSE(api_blend_edges(one, 50.0).ok());   // larger than the faces
    EXPECT_EQ(count(b, topo_filter::FACE), 6);
    EXPECT_NEAR(volume_of(b), 1000.0, 1e-6 * 1000);
}

TEST_F(LocalOpsTest, RemoveFacesOfABossHealsTheGapAndRemoveFaceLeavesAHole) {
    // A block with a cylindrical boss on top.
    BODY* block = kernel_fixtures::make_cuboid(20, 20, 10);
    BODY* boss = kernel_fixtures::make_cylinder(3, 5);
    ASSERT_TRUE(api_apply_transf(boss, translate_transf(SPAvector(0, 0, 5))).ok());
    ASSERT_TRUE(api_unite(boss, block).ok());
    EXPECT_NEAR(volume_of(block), 4000.0 + kPi * 9.0 * 5.0, 1e-6 * 4000);
    FACE* side = kernel_fixtures::first_face_of_type(block, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    FACE* top = nullptr;
    for (FACE* f : faces_of(block)) {
        SPAposition root;
        SPAunit_vector n;
        if (is_PLANE(f->geometry()) && api_plane_of_face(f, root, n).ok() && n.z() > 0.999 && root.z() > 7.0) top = f;
    }
    ASSERT_NE(top, nullptr);
    // The boss's side alone cannot go (its top has nothing to grow onto): the call fails and
    // the body stays the valid solid it was.
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(block, copy).ok());
    BODY* side_only = nullptr;
    ASSERT_TRUE(api_copy_body(block, side_only).ok());
    FACE* sides[] = {kernel_fixtures::first_face_of_type(side_only, CONE_TYPE)};
    EXPECT_FALSE(api_remove_faces(1, sides, SPAposition(0, 0, 0), SPAposition(0, 0, 0)).ok());
    EXPECT_FALSE(sides[0]->is_deleted());
    EXPECT_TRUE(checks_clean(side_only));
    EXPECT_NEAR(volume_of(side_only), 4000.0 + kPi * 9.0 * 5.0, 1e-6 * 4000);
    // The boss's side and top removed: the block grows back over the gap.
    FACE* boss_faces[] = {side, top};
    ASSERT_TRUE(api_remove_faces(2, boss_faces, SPAposition(0, 0, 0), SPAposition(0, 0, 0)).ok());
    EXPECT_NEAR(volume_of(block), 4000.0, 1e-6 * 4000);
    EXPECT_EQ(count(block, topo_filter::FACE), 6);
    EXPECT_TRUE(checks_clean(block));

    // api_remove_face: the side face goes and leaves its edges free.
    FACE* copy_side = kernel_fixtures::first_face_of_type(copy, CONE_TYPE);
    ASSERT_NE(copy_side, nullptr);
    const int faces = count(copy, topo_filter::FACE);
    ASSERT_TRUE(api_remove_face(copy_side).ok());
    EXPECT_TRUE(copy_side->is_deleted());
    EXPECT_EQ(count(copy, topo_filter::FACE), faces - 1);
    EXPECT_EQ(free_edge_count(copy), 2);   // the circles at the top and the bottom of the boss
    EXPECT_FALSE(api_remove_face(copy_side).ok());
}

TEST_F(LocalOpsTest, UnhookAndUncoverLeaveBothBodiesConsistent) {
    BODY* b = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* top = planar_face_with_normal(b, SPAunit_vector(0, 0, 1));
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_unhook_face(top, sheet).ok());
    EXPECT_EQ(count(sheet, topo_filter::FACE), 1);
    EXPECT_EQ(count(sheet, topo_filter::EDGE), 4);
    EXPECT_EQ(count(sheet, topo_filter::VERTEX), 4);
    EXPECT_EQ(count(b, topo_filter::FACE), 5);
    EXPECT_EQ(count(b, topo_filter::EDGE), 12);
    EXPECT_EQ(free_edge_count(b), 4);
    EXPECT_EQ(free_edge_count(sheet), 4);
    ENTITY_LIST bad;
    EXPECT_TRUE(api_check_entity(sheet, &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
    // Stitching the lid back gives the cube.
    ASSERT_TRUE(api_stitch(b, sheet).ok());
    EXPECT_NEAR(volume_of(b), 1000.0, 1e-6 * 1000);
    // Uncover a face: a hole again.
    ASSERT_TRUE(api_uncover_face(planar_face_with_normal(b, SPAunit_vector(0, 0, -1))).ok());
    EXPECT_EQ(free_edge_count(b), 4);
}

TEST_F(LocalOpsTest, UnhookWireEdgeSplitsTheWire) {
    SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(2, 0, 0), SPAposition(3, 0, 0)};
    BODY* w = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 4, pts, w).ok());
    EDGE* middle = edge_at(w, SPAposition(1.5, 0, 0));
    ASSERT_NE(middle, nullptr);
    BODY* piece = nullptr;
    ASSERT_TRUE(api_unhook_wire_edge(middle, piece).ok());
    EXPECT_EQ(count(piece, topo_filter::EDGE), 1);
    EXPECT_EQ(count(piece, topo_filter::VERTEX), 2);
    EXPECT_EQ(count(w, topo_filter::WIRE), 2);
    EXPECT_EQ(count(w, topo_filter::EDGE), 2);
    EXPECT_EQ(count(w, topo_filter::VERTEX), 4);
    // Not a wire edge.
    BODY* cube = kernel_fixtures::make_cuboid(1, 1, 1);
    BODY* none = nullptr;
    EXPECT_FALSE(api_unhook_wire_edge(edge_at(cube, SPAposition(0.5, 0.5, 0)), none).ok());
    EXPECT_EQ(none, nullptr);
}

TEST_F(LocalOpsTest, ShortEdgeAndNarrowFaceCollapseIntoTolerantEntities) {
    // A block with a tiny step: a 1e-3 thin slab off part of the top leaves a face (the step's
    // riser at y = 1) 10 long and 1e-3 high.
    BODY* b = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY* cut = kernel_fixtures::make_cuboid(12, 4, 10);
    ASSERT_TRUE(api_apply_transf(cut, translate_transf(SPAvector(0, 3, 10 - 1e-3))).ok());
    ASSERT_TRUE(api_subtract(cut, b).ok());
    // The narrow face: the step's riser, 10 long and 1e-3 high.
    ENTITY_LIST slivers;
    ASSERT_TRUE(api_detect_sliver_faces(b, slivers, 1e-2).ok());
    ASSERT_GE(slivers.iteration_count(), 1);
    FACE* riser = static_cast<FACE*>(slivers[0]);
    EXPECT_EQ(count(riser, topo_filter::EDGE), 4);
    ENTITY_LIST none;
    ASSERT_TRUE(api_detect_sliver_faces(b, none, 1e-4).ok());
    EXPECT_EQ(none.iteration_count(), 0);

    // Its two short edges become tolerant vertices; the face is left with two edges and then
    // collapses into a tolerant edge.
    ENTITY_LIST shorts;
    ENTITY_LIST el;
    api_get_edges(riser, el);
    for (ENTITY* e : el)
        if (static_cast<EDGE*>(e)->length() < 1e-2) shorts.add(e);
    ASSERT_EQ(shorts.iteration_count(), 2);
    const int edges_before = count(b, topo_filter::EDGE);
    ENTITY_LIST tvs;
    outcome ro = api_replace_edge_with_tvertex(shorts, tvs);
    ASSERT_TRUE(ro.ok()) << ro.error_number() << " " << find_err_mess(ro.error_number());
    ASSERT_EQ(tvs.iteration_count(), 2);
    for (ENTITY* v : tvs) {
        EXPECT_TRUE(is_TVERTEX(v));
        EXPECT_GE(static_cast<VERTEX*>(v)->get_tolerance(), 4.9e-4);
    }
    EXPECT_EQ(count(b, topo_filter::EDGE), edges_before - 2);
    EXPECT_EQ(count(riser, topo_filter::EDGE), 2);
    ENTITY_LIST tedges;
    ASSERT_TRUE(api_replace_face_with_tedge(riser, tedges).ok());
    ASSERT_EQ(tedges.iteration_count(), 1);
    EXPECT_TRUE(is_TEDGE(tedges[0]));
    EXPECT_GE(static_cast<EDGE*>(tedges[0])->get_tolerance(), 9e-4);
    EXPECT_TRUE(riser->is_deleted());
    EXPECT_EQ(free_edge_count(b), 0);
    EXPECT_NEAR(volume_of(b), 1000.0 - 0.04, 0.05);
    ENTITY_LIST bad;
    EXPECT_TRUE(api_check_entity(b, &bad).ok());
    for (ENTITY* e : bad) ADD_FAILURE() << "bad " << e->type_name();
    // A face with four edges does not collapse into an edge.
    ENTITY_LIST t2;
    EXPECT_FALSE(api_replace_face_with_tedge(faces_of(b).front(), t2).ok());
}

TEST_F(LocalOpsTest, PeriodicFacesSplitAtTheirSeamAndPcurvesComeBack) {
    BODY* cyl = kernel_fixtures::make_cylinder(2, 5);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    const int faces = count(cyl, topo_filter::FACE);
    outcome o;
    {
        API_BEGIN
            sg_split_periodic_faces(side);
        API_END
        o = result;
    }
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(count(cyl, topo_filter::FACE), faces + 1);
    EXPECT_NEAR(volume_of(cyl), kPi * 4 * 5, 1e-6 * 60);
    EXPECT_TRUE(checks_clean(cyl));

    // Parameter-space curves: dropped, then made again for every coedge of a face.
    {
        API_BEGIN
            sg_rm_pcurves_from_entity(cyl, FALSE, TRUE);
            sg_add_pcurves_to_entity(cyl);
        API_END
        o = result;
    }
    ASSERT_TRUE(o.ok());
    ENTITY_LIST cs;
    api_get_coedges(cyl, cs);
    int with = 0;
    for (ENTITY* c : cs)
        if (static_cast<COEDGE*>(c)->geometry()) ++with;
    EXPECT_EQ(with, cs.iteration_count());
    // Each p-curve starts where its coedge starts.
    for (ENTITY* c : cs) {
        COEDGE* co = static_cast<COEDGE*>(c);
        const pcurve& pc = co->geometry()->equation();
        EXPECT_LT((pc.eval_3d(pc.param_range().start_pt()) - co->start_pos()).len(), 1e-5);
    }
    ENTITY_LIST cl;
    cl.add(cyl);
    ASSERT_TRUE(api_minimize_entities(cl).ok());
    for (ENTITY* c : cs) EXPECT_EQ(static_cast<COEDGE*>(c)->geometry(), nullptr);
}

// A vertex whose tolerance reaches across its closed edge (0.6 round a circle 0.3 across, as a
// reader's healing leaves the foot of a pin) took the split's cut point on the far side of the
// circle for itself: each half of the circle started and ended at that one vertex, and read back
// as a whole turn, so that each piece of the wall went round one and a half times.
TEST_F(LocalOpsTest, APeriodicSplitCutsAClosedEdgeOffAVertexWiderThanIt) {
    constexpr double kRadius = 0.5, kHeight = 5.0, kWide = 1.2;
    BODY* cyl = kernel_fixtures::make_cylinder(kRadius, kHeight);
    ASSERT_NE(cyl, nullptr);
    ENTITY_LIST vertices;
    api_get_vertices(cyl, vertices);
    VERTEX* foot = nullptr;
    for (ENTITY* v : vertices)
        if (std::fabs(static_cast<VERTEX*>(v)->geometry()->coords().z()) < 1e-9) foot = static_cast<VERTEX*>(v);
    ASSERT_NE(foot, nullptr);
    TVERTEX* wide = nullptr;
    ASSERT_TRUE(api_replace_vertex_with_tvertex(foot, wide, kWide).ok());
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    const int faces = count(cyl, topo_filter::FACE);
    outcome o;
    {
        API_BEGIN
            sg_split_periodic_faces(side);
        API_END
        o = result;
    }
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(count(cyl, topo_filter::FACE), faces + 1);
    EXPECT_NEAR(volume_of(cyl), kPi * kRadius * kRadius * kHeight, 1e-6 * kHeight);
    // Each circle is now two halves between two vertices; no edge is closed on one vertex.
    ENTITY_LIST edges;
    api_get_edges(cyl, edges);
    int halves = 0;
    for (ENTITY* e : edges) {
        EDGE* edge = static_cast<EDGE*>(e);
        EXPECT_NE(edge->start(), edge->end()) << "an edge of length " << edge->length() << " closed on one vertex";
        if (std::fabs(edge->length() - kPi * kRadius) < 1e-6) ++halves;
    }
    EXPECT_EQ(halves, 4);
    // The wide vertex is kept with its tolerance.
    vertices.clear();
    api_get_vertices(cyl, vertices);
    int kept = 0;
    for (ENTITY* v : vertices)
        if (std::fabs(static_cast<VERTEX*>(v)->get_tolerance() - kWide) < 1e-12) ++kept;
    EXPECT_EQ(kept, 1);
}

TEST_F(LocalOpsTest, ReverseTurnsBodiesInsideOutAndWiresRound) {
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    ASSERT_TRUE(api_reverse_body(b).ok());
    EXPECT_NEAR(volume_of(b), -8.0, 1e-6);
    FACE* f = faces_of(b).front();
    ASSERT_TRUE(api_reverse_face(f).ok());
    ASSERT_TRUE(api_reverse_face(f).ok());
    ASSERT_TRUE(api_reverse_body(b).ok());
    EXPECT_NEAR(volume_of(b), 8.0, 1e-6);
    EXPECT_TRUE(checks_clean(b));

    SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0)};
    BODY* w = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts, w).ok());
    ASSERT_TRUE(api_reverse_body(w).ok());
    ENTITY_LIST wl;
    api_get_wires(w, wl);
    ASSERT_EQ(wl.iteration_count(), 1);
    COEDGE* first = static_cast<WIRE*>(wl[0])->coedge();
    EXPECT_LT((first->start_pos() - SPAposition(1, 1, 0)).len(), 1e-9);
    EXPECT_LT((first->next()->end_pos() - SPAposition(0, 0, 0)).len(), 1e-9);
}

TEST_F(LocalOpsTest, CleanAndMergeRemoveEdgesAndVerticesThatOnlySplitGeometry) {
    // Union of two touching boxes: the shared plane's faces come out split.
    BODY* a = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY* b = kernel_fixtures::make_cuboid(10, 10, 10);
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(10, 0, 0))).ok());
    // Without merging, which would join those faces in the union itself.
    find_option("merge")->push(0);
    ASSERT_TRUE(api_unite(b, a).ok());
    find_option("merge")->pop();
    ASSERT_GT(count(a, topo_filter::FACE), 6);
    // Cleaning one splitting edge merges just its two faces.
    ENTITY_LIST el;
    api_get_edges(a, el);
    EDGE* split = nullptr;
    for (ENTITY* e : el) {
        EDGE* ed = static_cast<EDGE*>(e);
        const SPAposition m = ed->mid_pos();
        if (std::fabs(m.x() - 5.0) < 1e-9 && std::fabs(m.z() - 5.0) < 1e-9) split = ed;   // top face split line
    }
    ASSERT_NE(split, nullptr);
    const int faces = count(a, topo_filter::FACE);
    ASSERT_TRUE(api_clean_entity(split).ok());
    EXPECT_EQ(count(a, topo_filter::FACE), faces - 1);
    ASSERT_TRUE(api_clean_body(a).ok());
    EXPECT_EQ(count(a, topo_filter::FACE), 6);
    EXPECT_EQ(count(a, topo_filter::EDGE), 12);
    EXPECT_NEAR(volume_of(a), 2000.0, 1e-6 * 2000);
    EXPECT_TRUE(checks_clean(a));

    // merge_edge_list inside a bracket, as the Boolean clean-up calls it.
    BODY* c = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY* d = kernel_fixtures::make_cuboid(10, 10, 10);
    ASSERT_TRUE(api_apply_transf(d, translate_transf(SPAvector(0, 0, 10))).ok());
    ASSERT_TRUE(api_unite(d, c).ok());
    ENTITY_LIST all, merged;
    api_get_edges(c, all);
    outcome o;
    {
        API_BEGIN
            merge_edge_list(all, merged);
        API_END
        o = result;
    }
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(count(c, topo_filter::FACE), 6);
    EXPECT_GE(merged.iteration_count(), 4);

    // Only the listed edges are merged away: of four seams between coplanar faces one goes.
    BODY* e = kernel_fixtures::make_block_with_seams();
    ASSERT_NE(e, nullptr);
    const int before = count(e, topo_filter::FACE);
    ASSERT_EQ(before, 10);
    ENTITY_LIST seams, gone;
    const std::vector<EDGE*> across = kernel_fixtures::top_edges_across(e);
    ASSERT_EQ(across.size(), 3u);
    seams.add(across[1]);
    {
        API_BEGIN
            merge_edge_list(seams, gone);
        API_END
        o = result;
    }
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(count(e, topo_filter::FACE), before - 1);

    // merge_vertex_list on a straight wire: the middle vertex goes.
    SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(2, 0, 0)};
    BODY* w = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts, w).ok());
    ENTITY_LIST vs;
    api_get_vertices(w, vs);
    {
        API_BEGIN
            merge_vertex_list(vs);
        API_END
        o = result;
    }
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(count(w, topo_filter::EDGE), 1);
    EXPECT_EQ(count(w, topo_filter::VERTEX), 2);
}

TEST_F(LocalOpsTest, EncloseVoidMakesAClosedSheetSolid) {
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    ASSERT_TRUE(api_body_to_2d(b).ok());
    EXPECT_NEAR(volume_of(b), 0.0, 1e-9);
    FACE* f = faces_of(b).front();
    // The outside is unbounded: nothing to enclose there.
    EXPECT_FALSE(api_enclose_void(f, REVERSED).ok());
    ASSERT_TRUE(api_enclose_void(f, FORWARD).ok());
    for (FACE* x : faces_of(b)) EXPECT_EQ(x->sides(), SINGLE_SIDED);
    EXPECT_NEAR(volume_of(b), 8.0, 1e-6);
    EXPECT_TRUE(checks_clean(b));
}

}  // namespace

TEST_F(LocalOpsTest, RoundsBetweenCurvedFacesAreRollingBallBlends) {
    // Two crossing cylinders: the round along their intersection is a B-spline surface, which
    // the kernel marks as a rolling-ball blend; the other faces keep their kinds.
    BODY* upright = kernel_fixtures::make_cylinder(2.0, 10.0);
    BODY* across = kernel_fixtures::make_cylinder(1.5, 10.0);
    ASSERT_TRUE(api_apply_transf(across, rotate_transf(kPi / 2, SPAvector(0, 1, 0)) *
                                             translate_transf(SPAvector(-5, 0, 5)))
                    .ok());
    ASSERT_TRUE(api_unite(across, upright).ok());
    ASSERT_TRUE(api_change_body_trans(upright, nullptr).ok());
    ENTITY_LIST faces, edges;
    api_get_faces(upright, faces);
    int planes = 0;
    for (ENTITY* f : faces) planes += static_cast<FACE*>(f)->geometry()->identity() == PLANE_TYPE ? 1 : 0;
    api_get_edges(upright, edges);
    ENTITY_LIST seam;
    for (ENTITY* e : edges) {
        // The intersection curves: the edges that lie on both cylinders (not circles or lines).
        EDGE* ed = static_cast<EDGE*>(e);
        if (ed->geometry() && ed->geometry()->identity() == INTCURVE_TYPE) seam.add(ed);
    }
    ASSERT_GT(seam.iteration_count(), 0);
    ASSERT_TRUE(api_blend_edges(seam, 0.3).ok());
    ENTITY_LIST after;
    api_get_faces(upright, after);
    int blends = 0, planesAfter = 0;
    for (ENTITY* f : after) {
        const SURFACE* s = static_cast<FACE*>(f)->geometry();
        if (std::string(s->equation().type_name()) == "rbblnsur-spline") ++blends;
        if (s->identity() == PLANE_TYPE) ++planesAfter;
    }
    EXPECT_GT(blends, 0);
    EXPECT_EQ(planesAfter, planes);
    EXPECT_TRUE(checks_clean(upright));
}

}  // namespace CAE_TEST_FILE
