// Queries through Open CASCADE: mass properties, areas, boxes, distances, classification, rays,
// planes and checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/box_cache.h"
#include "kernel/bulletin.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/ops_bool/bool_api.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.14159265358979323846;

class OccQueryTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

// Turns every face of the body inside out (sense and loop direction), as a reversed body.

TEST_F(OccQueryTest, MassPropertiesOfCubeCylinderAndInsideOutSolid) {
    BODY* cube = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_apply_transf(cube, translate_transf(SPAvector(0.5, 0.5, 0.5))).ok());
    mass_props mp;
    ASSERT_TRUE(api_body_mass_props(cube, mp).ok());
    EXPECT_NEAR(mp.get_volume(), 1.0, 1e-9);
    EXPECT_NEAR(mp.get_centroid().x(), 0.5, 1e-9);
    EXPECT_NEAR(mp.get_centroid().y(), 0.5, 1e-9);
    EXPECT_NEAR(mp.get_centroid().z(), 0.5, 1e-9);
    // Unit cube about its centroid: 1/6 on the diagonal.
    EXPECT_NEAR(mp.get_inertia().element(0, 0), 1.0 / 6.0, 1e-9);
    EXPECT_NEAR(mp.get_inertia().element(0, 1), 0.0, 1e-9);

    BODY* cyl = kernel_fixtures::make_cylinder(1.0, 2.0);
    mass_props_options o;
    o.set_level(2);
    o.set_req_rel_accy(1e-8);
    o.set_one_sided_sheet_opt(1);
    ASSERT_TRUE(api_body_mass_props(cyl, mp, &o).ok());
    EXPECT_NEAR(mp.get_volume(), 2.0 * kPi, 1e-6);
    EXPECT_NEAR(mp.get_centroid().z(), 1.0, 1e-9);

    BODY* inv = kernel_fixtures::make_cuboid(2, 2, 2);
    kernel_fixtures::turn_inside_out(inv);
    ASSERT_TRUE(api_body_mass_props(inv, mp).ok());
    EXPECT_NEAR(mp.get_volume(), -8.0, 1e-9);

    // A sheet counts only when asked to be one-sided.
    BODY* sheet = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_body_to_2d(sheet).ok());
    mass_props_options none;
    none.set_one_sided_sheet_opt(0);
    ASSERT_TRUE(api_body_mass_props(sheet, mp, &none).ok());
    EXPECT_EQ(mp.get_volume(), 0.0);
    mass_props_options one;
    one.set_one_sided_sheet_opt(1);
    ASSERT_TRUE(api_body_mass_props(sheet, mp, &one).ok());
    EXPECT_NEAR(mp.get_volume(), 1.0, 1e-9);

    mass_props untouched;
    EXPECT_EQ(api_body_mass_props(nullptr, untouched).error_number(), kernel_err::NULL_ENTITY);
}

// A turned copy has the mass properties of its source, turned, to 1e-9 relative at whatever
// accuracy is asked for: with its geometry transformed (faces built again) or placed by a body
// transformation.
TEST_F(OccQueryTest, TurnedCopyHasTheTurnedMassProperties) {
    BODY* cyl = kernel_fixtures::make_cylinder(5.0, 30.0);
    const SPAtransf turn = rotate_transf(0.7, SPAvector(1, 2, 3)) * translate_transf(SPAvector(10, -20, 30));
    const double v = 30.0 * kPi * 25.0;
    for (double accy : {0.0, 1e-6, 1e-9})
        for (bool placed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "accuracy " << accy << (placed ? ", placed" : ", transformed"));
            mass_props_options o;
            o.set_req_rel_accy(accy);
            mass_props before, after;
            ASSERT_TRUE(api_body_mass_props(cyl, before, &o).ok());
            BODY* copy = nullptr;
            ASSERT_TRUE(api_copy_body(cyl, copy).ok());
            ASSERT_TRUE((placed ? api_apply_transf(copy, turn) : api_transform_entity(copy, turn)).ok());
            ASSERT_TRUE(api_body_mass_props(copy, after, &o).ok());
            EXPECT_NEAR(before.get_volume(), v, 1e-9 * v);
            EXPECT_NEAR(after.get_volume(), v, 1e-9 * v);
            EXPECT_LE((after.get_centroid() - before.get_centroid() * turn).len(), 1e-9 * 30.0);
            // The inertia about the centroid turns with the body: its trace stays.
            double tr0 = 0, tr1 = 0;
            for (int i = 0; i < 3; ++i) {
                tr0 += before.get_inertia().element(i, i);
                tr1 += after.get_inertia().element(i, i);
            }
            EXPECT_NEAR(tr1, tr0, 1e-9 * tr0);
            EXPECT_TRUE(api_del_entity(copy).ok());
        }
}

TEST_F(OccQueryTest, AreasAndBoxes) {
    BODY* cube = kernel_fixtures::make_cuboid(1, 2, 3);
    double area = 0, accy = 0;
    ASSERT_TRUE(api_ent_area(cube, 1e-6, area, accy).ok());
    EXPECT_NEAR(area, 2 * (2 + 3 + 6), 1e-9);
    EXPECT_GE(accy, 0.0);
    BODY* cyl = kernel_fixtures::make_cylinder(1.0, 2.0);
    ASSERT_TRUE(api_ent_area(cyl, 1e-8, area, accy).ok());
    EXPECT_NEAR(area, 2 * kPi + 4 * kPi, 1e-6);
    ENTITY_LIST edges;
    api_get_edges(cube, edges);
    EXPECT_EQ(api_ent_area(edges[0], 1e-6, area, accy).error_number(), kernel_err::WRONG_TYPE);

    ASSERT_TRUE(api_apply_transf(cube, translate_transf(SPAvector(10, 0, 0))).ok());
    SPAbox bb = get_body_box(cube, nullptr, TRUE);
    EXPECT_NEAR(bb.low().x(), 9.5, 1e-7);
    EXPECT_NEAR(bb.high().z(), 1.5, 1e-7);
    // Face boxes are in the body's frame; a transform moves them.
    FACE* f = kernel_fixtures::first_face_of_type(cube, PLANE_TYPE);
    SPAbox fb = get_face_box(f, nullptr, TRUE);
    EXPECT_LE(fb.high().x(), 0.5 + 1e-7);
    SPAtransf up = translate_transf(SPAvector(0, 0, 100));
    EXPECT_NEAR(get_face_box(f, &up, TRUE).low().z(), fb.low().z() + 100, 1e-7);
    // The circle edge of the cylinder: its box is the circle's, not the control polygon's.
    ENTITY_LIST cedges;
    api_get_edges(cyl, cedges);
    SPAbox eb = get_edge_box(static_cast<EDGE*>(cedges[0]), nullptr, TRUE);
    EXPECT_NEAR(eb.high().x(), 1.0, 1e-6);
    EXPECT_NEAR(eb.low().y(), -1.0, 1e-6);

    ENTITY_LIST both;
    both.add(cube);
    both.add(cyl);
    SPAposition lo, hi;
    ASSERT_TRUE(api_get_entity_box(both, lo, hi).ok());
    // Not tight: may include the entities' tolerances.
    EXPECT_NEAR(lo.x(), -1.0, 1e-4);
    EXPECT_NEAR(hi.x(), 10.5, 1e-4);
    EXPECT_LE(lo.x(), -1.0);
    ENTITY_LIST none;
    EXPECT_FALSE(api_get_entity_box(none, lo, hi).ok());
}

// Taken together on several threads, each entity's area is the figure api_ent_area gives it
// alone, to the bit, at each accuracy (the adaptive rule and the Gauss rule); an entity it would
// refuse is marked failed and the others still measured.
TEST_F(OccQueryTest, AreasTakenTogetherAreEachTheAreaAlone) {
    std::vector<ENTITY*> ents;
    for (BODY* body : {kernel_fixtures::make_plate_with_hole(), kernel_fixtures::make_cylinder(1.5, 4.0),
                       kernel_fixtures::make_block_with_seams()}) {
        ENTITY_LIST faces;
        api_get_faces(body, faces);
        for (ENTITY* f : faces) ents.push_back(f);
        ents.push_back(body);
    }
    ENTITY_LIST edges;
    api_get_edges(ents.back(), edges);
    ents.insert(ents.begin() + 3, edges[0]);   // not a face: refused
    for (double accuracy : {1e-12, 1e-3, 0.0}) {
        for (int threads : {1, 4, 64}) {
            std::vector<double> areas, accy;
            std::vector<char> failed;
            api_ent_areas(ents, accuracy, threads, areas, accy, failed);
            ASSERT_EQ(areas.size(), ents.size());
            for (std::size_t i = 0; i < ents.size(); ++i) {
                double area = 0, alone = 0;
                const bool ok = api_ent_area(ents[i], accuracy, area, alone).ok();
                EXPECT_EQ(failed[i] != 0, !ok) << "entity " << i;
                EXPECT_EQ(areas[i], ok ? area : 0.0) << "entity " << i << " at " << accuracy << " on " << threads;
                EXPECT_EQ(accy[i], ok ? alone : 0.0) << "entity " << i;
            }
            EXPECT_GT(areas[0], 0.0);
        }
    }
    std::vector<double> areas, accy;
    std::vector<char> failed;
    api_ent_areas({}, 1e-6, 4, areas, accy, failed);
    EXPECT_TRUE(areas.empty() && accy.empty() && failed.empty());
}

// Boxed together on several threads, each face's box is get_face_box's, to the bit, and kept
// with the face as it keeps it.
TEST_F(OccQueryTest, FaceBoxesTakenTogetherAreEachFacesBox) {
    std::vector<FACE*> faces;
    for (BODY* body : {kernel_fixtures::make_plate_with_hole(), kernel_fixtures::make_cylinder(1.5, 4.0),
                       kernel_fixtures::make_block_with_seams()}) {
        ENTITY_LIST list;
        api_get_faces(body, list);
        for (ENTITY* f : list) faces.push_back(static_cast<FACE*>(f));
    }
    std::vector<SPAbox> alone;
    for (FACE* f : faces) alone.push_back(get_face_box(f));
    for (int threads : {1, 4, 64}) {
        for (FACE* f : faces) get_box_container(f).clear();
        const std::vector<SPAbox> together = get_face_boxes(faces, threads);
        ASSERT_EQ(together.size(), faces.size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            for (const auto& [a, b] : {std::pair{together[i].low(), alone[i].low()}, {together[i].high(), alone[i].high()}}) {
                EXPECT_EQ(a.x(), b.x()) << "face " << i << " on " << threads;
                EXPECT_EQ(a.y(), b.y());
                EXPECT_EQ(a.z(), b.z());
            }
            const SPAbox* kept = get_box_container(faces[i]).get_ver_box();
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->low().x(), alone[i].low().x());
            EXPECT_EQ(kept->high().z(), alone[i].high().z());
        }
    }
    EXPECT_TRUE(get_face_boxes({}, 4).empty());
}

TEST_F(OccQueryTest, DistancesAndTouching) {
    BODY* sphere = nullptr;
    ASSERT_TRUE(api_make_sphere(1.0, sphere).ok());
    SPAposition closest;
    double d = -1;
    ASSERT_TRUE(api_entity_point_distance(sphere, SPAposition(0, 0, 5), closest, d).ok());
    EXPECT_NEAR(d, 4.0, 1e-7);
    EXPECT_NEAR(closest.z(), 1.0, 1e-7);

    BODY* a = kernel_fixtures::make_cuboid(1, 1, 1);
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(3, 0, 0))).ok());
    SPAposition p1, p2;
    ASSERT_TRUE(api_entity_entity_distance(a, b, p1, p2, d).ok());
    EXPECT_NEAR(d, 2.0, 1e-9);
    EXPECT_NEAR(p1.x(), 0.5, 1e-9);
    EXPECT_NEAR(p2.x(), 2.5, 1e-9);
    logical touch = TRUE;
    ASSERT_TRUE(api_entity_entity_touch(a, b, touch).ok());
    EXPECT_FALSE(touch);
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(-2, 0, 0))).ok());   // faces meet at x = 0.5
    ASSERT_TRUE(api_entity_entity_touch(a, b, touch).ok());
    EXPECT_TRUE(touch);

    FACE* f = kernel_fixtures::first_face_of_type(a, PLANE_TYPE);
    SPAposition on;
    ASSERT_TRUE(api_find_cls_ptto_face(SPAposition(7, 8, 9), f, on).ok());
    SPAposition dummy;
    double dd;
    ASSERT_TRUE(api_entity_point_distance(f, on, dummy, dd).ok());
    EXPECT_LT(dd, 1e-9);

    double untouched = 42;
    EXPECT_FALSE(api_entity_point_distance(nullptr, SPAposition(), closest, untouched).ok());
    EXPECT_EQ(untouched, 42);
}

TEST_F(OccQueryTest, PointClassification) {
    BODY* cube = kernel_fixtures::make_cuboid(2, 2, 2);   // [-1, 1]^3
    FACE* top = nullptr;
    ENTITY_LIST faces;
    api_get_faces(cube, faces);
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        if (f->geometry()->equation().eval_normal(SPApar_pos(0, 0)).z() > 0.9 && f->sense() == FORWARD) top = f;
    }
    ASSERT_NE(top, nullptr);
    struct row {
        SPAposition p;
        point_face_containment in_face;
        point_entity_rel rel_face;
        point_entity_rel rel_body;
        // api_face_point_distance finds it plainly inside the face (never on or off the face, nor
        // a hair inside the edge, where only the classification tells)
        bool plainly;
    };
    const row rows[] = {
        {SPAposition(0.2, 0.3, 1), point_inside_face, point_inside_entity, point_boundary_entity, true},
        {SPAposition(1, 0.3, 1), point_boundary_face, point_boundary_entity, point_boundary_entity, false},   // an edge
        {SPAposition(1, 1, 1), point_boundary_face, point_boundary_entity, point_boundary_entity, false},     // a corner
        {SPAposition(3, 0, 1), point_outside_face, point_outside_entity, point_outside_entity, false},
        {SPAposition(0, 0, 0), point_inside_face, point_outside_entity, point_inside_entity, false},   // under the face
        // Inside by a resolution: the classification's answer, not a plain one.
        {SPAposition(1 - 1e-6, 0.3, 1), point_inside_face, point_inside_entity, point_boundary_entity, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.p.x() << " " << r.p.y() << " " << r.p.z());
        point_face_containment c = point_unknown_face;
        ASSERT_TRUE(api_point_in_face(r.p, top, nullptr, c).ok());
        EXPECT_EQ(c, r.in_face);
        APOINT* pt = nullptr;
        ASSERT_TRUE(api_create_point(r.p, pt).ok());
        point_entity_rel rel = point_outside_entity;
        ASSERT_TRUE(api_ptent_rel(pt, top, rel).ok());
        EXPECT_EQ(rel, r.rel_face);
        ASSERT_TRUE(api_ptent_rel(pt, cube, rel).ok());
        EXPECT_EQ(rel, r.rel_body);
        // The face's distance as the general query measures it, the point's place told with it.
        SPAposition near, near_general;
        double d = -1, d_general = -2;
        logical plainly = !r.plainly;
        ASSERT_TRUE(api_face_point_distance(top, r.p, near, d, plainly).ok());
        ASSERT_TRUE(api_entity_point_distance(top, r.p, near_general, d_general).ok());
        EXPECT_EQ(plainly != FALSE, r.plainly);
        EXPECT_EQ(d, d_general);
        EXPECT_EQ((near - near_general).len(), 0.0);
    }
    {
        SPAposition near;
        double d = 42;
        logical plainly = TRUE;
        EXPECT_EQ(api_face_point_distance(nullptr, SPAposition(), near, d, plainly).error_number(),
                  kernel_err::NULL_ENTITY);
        EXPECT_FALSE(plainly);
    }
    // Edges: an end is the boundary, the middle inside, off it outside.
    ENTITY_LIST edges;
    api_get_edges(cube, edges);
    EDGE* e = static_cast<EDGE*>(edges[0]);
    const SPAposition ends[3] = {e->start_pos(), e->mid_pos(), e->mid_pos() + SPAvector(5, 5, 5)};
    const point_entity_rel want[3] = {point_boundary_entity, point_inside_entity, point_outside_entity};
    for (int i = 0; i < 3; ++i) {
        APOINT* pt = nullptr;
        ASSERT_TRUE(api_create_point(ends[i], pt).ok());
        point_entity_rel rel;
        ASSERT_TRUE(api_ptent_rel(pt, e, rel).ok());
        EXPECT_EQ(rel, want[i]) << i;
    }
    SPApar_pos uv;
    EXPECT_TRUE(into_face(SPAposition(0.2, 0.3, 1), top, uv));
    EXPECT_NEAR((top->geometry()->equation().eval_position(uv) - SPAposition(0.2, 0.3, 1)).len(), 0.0, 1e-9);
    EXPECT_FALSE(into_face(SPAposition(3, 0, 1), top, uv));
    point_entity_rel rel;
    EXPECT_EQ(api_ptent_rel(nullptr, cube, rel).error_number(), kernel_err::NULL_ENTITY);
}

TEST_F(OccQueryTest, RayHitsNearestFirstAndHonoursItsRadius) {
    BODY* near_box = kernel_fixtures::make_cuboid(1, 1, 1);
    BODY* far_box = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_apply_transf(far_box, translate_transf(SPAvector(0, 0, 10))).ok());
    ENTITY* ents[2] = {far_box, near_box};
    ENTITY_LIST hits;
    std::vector<double> params;
    ASSERT_TRUE(api_ray_test_ents(SPAposition(0, 0, -5), SPAunit_vector(0, 0, 1), 0.0, 0, 2, ents, hits, params).ok());
    ASSERT_EQ(hits.iteration_count(), 4);
    ASSERT_EQ(params.size(), 4u);
    EXPECT_NEAR(params[0], 4.5, 1e-7);
    EXPECT_NEAR(params[1], 5.5, 1e-7);
    EXPECT_NEAR(params[2], 14.5, 1e-7);
    EXPECT_EQ(get_owning_body(hits[0]), near_box);
    EXPECT_EQ(get_owning_body(hits[3]), far_box);
    // One hit wanted; a miss by 0.1 is a hit with a radius of 0.2 only.
    ENTITY_LIST one;
    ASSERT_TRUE(api_ray_test_ents(SPAposition(0, 0, -5), SPAunit_vector(0, 0, 1), 0.0, 1, 2, ents, one, params).ok());
    EXPECT_EQ(one.iteration_count(), 1);
    EXPECT_EQ(params.size(), 1u);
    ENTITY_LIST miss;
    ASSERT_TRUE(api_ray_test_ents(SPAposition(0.6, 0, -5), SPAunit_vector(0, 0, 1), 0.0, 0, 1, ents + 1, miss, params).ok());
    EXPECT_EQ(miss.iteration_count(), 0);
    EXPECT_TRUE(params.empty());
    ASSERT_TRUE(api_ray_test_ents(SPAposition(0.6, 0, -5), SPAunit_vector(0, 0, 1), 0.2, 0, 1, ents + 1, miss, params).ok());
    EXPECT_GT(miss.iteration_count(), 0);
}

TEST_F(OccQueryTest, PlanesOfPlanarFaces) {
    BODY* cube = kernel_fixtures::make_cuboid(2, 4, 6);
    ENTITY_LIST faces;
    api_get_faces(cube, faces);
    int found = 0;
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        SPAposition root, centroid;
        SPAunit_vector n;
        ASSERT_TRUE(api_plane_of_face(f, root, n).ok());
        if (n.z() < 0.9) continue;
        ++found;
        EXPECT_NEAR(root.z(), 3.0, 1e-9);
        double area, ma, mb;
        ASSERT_TRUE(api_planar_face_pr(f, root, n, area, centroid, ma, mb).ok());
        EXPECT_NEAR(area, 8.0, 1e-9);
        EXPECT_NEAR(centroid.x(), 0.0, 1e-9);
        // Second moments of a 2 x 4 rectangle about its centroid axes: 4^3*2/12 and 2^3*4/12.
        EXPECT_NEAR(ma, 8.0 / 3.0, 1e-7);
        EXPECT_NEAR(mb, 32.0 / 3.0, 1e-7);
    }
    EXPECT_EQ(found, 1);
    BODY* cyl = kernel_fixtures::make_cylinder(1, 2);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    SPAposition root;
    SPAunit_vector n;
    EXPECT_EQ(api_plane_of_face(side, root, n).error_number(), kernel_err::WRONG_TYPE);
}

// Sheets united stay sheets: each lone single-sided face keeps a lump of its own and has no
// solid to close, so its edges are not the free edges of an open solid; a solid opened by
// losing a face still is one.
TEST_F(OccQueryTest, UnitedSheetsPassTheCheckAndAnOpenedSolidDoesNot) {
    BODY* sheets[2] = {};
    for (int i = 0; i < 2; ++i) {
        FACE* f = nullptr;
        ASSERT_TRUE(api_face_plane(SPAposition(0, 0, 3.0 * i), 2, 2, nullptr, f).ok());
        ASSERT_TRUE(api_mk_by_faces(nullptr, 1, &f, sheets[i]).ok());
    }
    ASSERT_TRUE(api_unite(sheets[0], sheets[1]).ok());
    ENTITY_LIST lumps;
    ASSERT_TRUE(api_get_lumps(sheets[1], lumps).ok());
    EXPECT_EQ(lumps.iteration_count(), 2);
    ENTITY_LIST bad;
    ASSERT_TRUE(api_check_entity(sheets[1], &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);

    BODY* cube = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST faces;
    api_get_faces(cube, faces);
    FACE* lost = static_cast<FACE*>(faces[0]);
    ASSERT_TRUE(api_remove_face(lost).ok());
    ASSERT_TRUE(api_check_entity(cube, &bad).ok());
    EXPECT_GT(bad.iteration_count(), 0);
}

TEST_F(OccQueryTest, ChecksFindBrokenEntitiesAndPassGoodOnes) {
    BODY* cube = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST bad;
    std::FILE* rep = std::tmpfile();
    ASSERT_TRUE(api_check_entity(cube, &bad, rep).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
    // Move one vertex off its edges: its edges and the vertex no longer agree.
    ENTITY_LIST verts;
    api_get_vertices(cube, verts);
    VERTEX* v = static_cast<VERTEX*>(verts[0]);
    v->geometry()->set_coords(v->position() + SPAvector(0.01, 0, 0));
    ASSERT_TRUE(api_check_entity(cube, &bad, rep).ok());
    EXPECT_GT(bad.iteration_count(), 0);
    std::rewind(rep);
    char buf[256] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, rep), nullptr);
    std::fclose(rep);

    double tol = 0;
    ASSERT_TRUE(api_calculate_vertex_tolerance(v, tol).ok());
    EXPECT_NEAR(tol, 0.01, 1e-9);
    ENTITY_LIST bad_v;
    double worst = 0;
    ASSERT_TRUE(api_check_vertex_errors(verts, bad_v, worst).ok());
    EXPECT_EQ(bad_v.iteration_count(), 1);
    EXPECT_TRUE(bad_v.contains(v));
    EXPECT_NEAR(worst, 0.01, 1e-9);
    ENTITY_LIST edges, bad_e;
    api_get_edges(cube, edges);
    ASSERT_TRUE(api_check_edge_errors(edges, bad_e, worst).ok());
    EXPECT_EQ(bad_e.iteration_count(), 3);   // the three edges at the moved vertex
    EXPECT_NEAR(worst, 0.01, 1e-6);

    BODY* good = kernel_fixtures::make_cylinder(1, 2);
    ENTITY_LIST none;
    ASSERT_TRUE(api_check_face(kernel_fixtures::first_face_of_type(good, CONE_TYPE), none).ok());
    EXPECT_EQ(none.iteration_count(), 0);
    ENTITY_LIST ge;
    api_get_edges(good, ge);
    ASSERT_TRUE(api_check_edge(static_cast<EDGE*>(ge[0]), none).ok());
    EXPECT_EQ(none.iteration_count(), 0);
}

TEST_F(OccQueryTest, WiresClosedAndSelfIntersecting) {
    const SPAposition square[5] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0),
                                   SPAposition(0, 1, 0), SPAposition(0, 0, 0)};
    BODY* closed_w = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, square, closed_w).ok());
    logical closed = FALSE;
    ASSERT_TRUE(api_closed_wire(closed_w, closed).ok());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(api_check_wire_self_inters(closed_w).ok());
    BODY* open_w = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 4, square, open_w).ok());
    ASSERT_TRUE(api_closed_wire(open_w, closed).ok());
    EXPECT_FALSE(closed);
    // One edge: open as a segment, closed as a full circle.
    BODY* segment = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 2, square, segment).ok());
    ASSERT_TRUE(api_closed_wire(segment, closed).ok());
    EXPECT_FALSE(closed);
    EDGE* circle = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0), 1.0, 0.0,
                                  2.0 * M_PI, circle).ok());
    BODY* ring = nullptr;
    ASSERT_TRUE(api_make_ewire(1, &circle, ring).ok());
    ASSERT_TRUE(api_closed_wire(ring, closed).ok());
    EXPECT_TRUE(closed);
    // A bow tie crosses itself.
    const SPAposition bow[5] = {SPAposition(0, 0, 0), SPAposition(1, 1, 0), SPAposition(1, 0, 0),
                                SPAposition(0, 1, 0), SPAposition(0, 0, 0)};
    BODY* bow_w = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, bow, bow_w).ok());
    EXPECT_EQ(api_check_wire_self_inters(bow_w).error_number(), kernel_err::EDGE_SELF_INTERSECT);
    // Rings that do not cross themselves, as faces of part files bring them: two edges closing a ring
    // share both ends (a circle as two half arcs, a lens of arcs of two circles); an edge may end on the
    // rest of an arc's circle, off the arc. Two edges sharing both ends and running over each other do
    // cross.
    auto arc = [](SPAposition centre, double radius, double from, double to) {
        EDGE* e = nullptr;
        EXPECT_TRUE(api_mk_ed_ellipse(centre, SPAunit_vector(0, 0, 1), SPAvector(radius, 0, 0), 1.0, from, to, e).ok());
        return e;
    };
    auto line = [](SPAposition a, SPAposition b) {
        EDGE* e = nullptr;
        EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
        return e;
    };
    struct RingCase {
        const char* what;
        std::vector<EDGE*> edges;
        bool crosses;
    };
    const double h = std::sqrt(3.0);  // circles of radius 2 round (0, +-1) meet at (+-h, 0)
    const SPAposition o(0, 0, 0);
    const RingCase rings[] = {
        {"circle as two half arcs", {arc(o, 1.0, 0.0, M_PI), arc(o, 1.0, M_PI, 2.0 * M_PI)}, false},
        {"lens of two arcs",
         {arc(SPAposition(0, -1, 0), 2.0, M_PI / 6.0, 5.0 * M_PI / 6.0),
          arc(SPAposition(0, 1, 0), 2.0, 7.0 * M_PI / 6.0, 11.0 * M_PI / 6.0)},
         false},
        {"a line ending on the arc's circle, off the arc",
         {arc(o, 1.0, 1.5 * M_PI, 2.0 * M_PI), line(SPAposition(1, 0, 0), SPAposition(-1, 0, 0)),
          line(SPAposition(-1, 0, 0), SPAposition(0, -1, 0))},
         false},
        {"a segment and the same segment back",
         {line(o, SPAposition(h, 0, 0)), line(SPAposition(h, 0, 0), o)},
         true},
    };
    for (const RingCase& c : rings) {
        SCOPED_TRACE(c.what);
        std::vector<EDGE*> edges = c.edges;
        BODY* w = nullptr;
        ASSERT_TRUE(api_make_ewire(static_cast<int>(edges.size()), edges.data(), w).ok());
        ASSERT_TRUE(api_closed_wire(w, closed).ok());
        EXPECT_TRUE(closed);
        if (c.crosses)
            EXPECT_EQ(api_check_wire_self_inters(w).error_number(), kernel_err::EDGE_SELF_INTERSECT);
        else
            EXPECT_TRUE(api_check_wire_self_inters(w).ok());
    }
    BODY* cube = kernel_fixtures::make_cuboid(1, 1, 1);
    EXPECT_EQ(api_closed_wire(cube, closed).error_number(), kernel_err::WRONG_TYPE);
}

TEST_F(OccQueryTest, LoopTypes) {
    BODY* cube = kernel_fixtures::make_cuboid(1, 1, 1);
    FACE* f = kernel_fixtures::first_face_of_type(cube, PLANE_TYPE);
    loop_type t = loop_unknown;
    ASSERT_TRUE(api_loop_type(f->loop(), t).ok());
    EXPECT_EQ(t, loop_periphery);
    logical ext = FALSE;
    ASSERT_TRUE(api_loop_external(f->loop(), ext).ok());
    EXPECT_TRUE(ext);
    // The cylinder's side (periodic in v only) is bounded by two separation loops of that kind,
    // which count as external.
    BODY* cyl = kernel_fixtures::make_cylinder(1, 2);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_TRUE(side->geometry()->equation().periodic_v());
    ASSERT_FALSE(side->geometry()->equation().periodic_u());
    for (LOOP* l = side->loop(); l; l = l->next()) {
        ASSERT_TRUE(api_loop_type(l, t).ok());
        EXPECT_EQ(t, loop_v_separation);
        ASSERT_TRUE(api_loop_external(l, ext).ok());
        EXPECT_TRUE(ext);
    }
    EXPECT_EQ(api_loop_type(nullptr, t).error_number(), kernel_err::NULL_ENTITY);

    // The top circle's vertex moved a quarter turn round (split there, the old vertex merged
    // away): the end loops no longer share a seam line, and both stay separation loops. The
    // merged circle spans the whole period from its new vertex.
    LOOP* top = side->loop()->start()->start()->position().z() > 1 ? side->loop() : side->loop()->next();
    EDGE* circle = top->start()->edge();
    VERTEX* old = circle->start();
    VERTEX* quarter = new VERTEX(new APOINT(SPAposition(0, 1, 2)));
    EDGE* rest = nullptr;
    ASSERT_TRUE(api_split_edge_at_vertex(circle, quarter, rest).ok());
    ENTITY_LIST gone;
    gone.add(old);
    outcome merged;
    {
        API_BEGIN
            merge_vertex_list(gone);
        API_END
        merged = result;
    }
    ASSERT_TRUE(merged.ok());
    ASSERT_TRUE(old->is_deleted());
    ASSERT_EQ(top->start()->next(), top->start());
    EDGE* moved = top->start()->edge();
    EXPECT_EQ(moved->start(), quarter);
    EXPECT_NEAR(moved->length(), 2 * M_PI, 1e-9);
    EXPECT_NEAR(moved->mid_pos().y(), -1, 1e-9);
    for (LOOP* l = side->loop(); l; l = l->next()) {
        ASSERT_TRUE(api_loop_type(l, t).ok());
        EXPECT_EQ(t, loop_v_separation);
    }
}

TEST_F(OccQueryTest, FaceClashesAndClearance) {
    BODY* cube = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST f1, f2;
    ASSERT_TRUE(api_check_entity_ff_ints(cube, f1, f2).ok());
    EXPECT_EQ(f1.count(), 0);   // adjacent faces meet along their shared edges only

    // Two overlapping boxes: the top of one crosses the sides of the other.
    BODY* a = kernel_fixtures::make_cuboid(2, 2, 2);
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(1, 1, 1))).ok());
    FACE* a_top = nullptr;
    FACE* b_side = nullptr;
    ENTITY_LIST fa, fb;
    api_get_faces(a, fa);
    api_get_faces(b, fb);
    for (ENTITY* e : fa) {
        SPAposition r;
        SPAunit_vector n;
        if (api_plane_of_face(static_cast<FACE*>(e), r, n).ok() && n.z() > 0.9) a_top = static_cast<FACE*>(e);
    }
    for (ENTITY* e : fb) {
        SPAposition r;
        SPAunit_vector n;
        if (api_plane_of_face(static_cast<FACE*>(e), r, n).ok() && n.x() < -0.9) b_side = static_cast<FACE*>(e);
    }
    ASSERT_NE(a_top, nullptr);
    ASSERT_NE(b_side, nullptr);
    int clash = -1;
    ASSERT_TRUE(api_clash_faces(a_top, b_side, clash).ok());
    EXPECT_EQ(clash, 2);
    FACE* a_other = kernel_fixtures::first_face_of_type(a, PLANE_TYPE);
    SPAposition p1, p2;
    double d = 0;
    logical close = FALSE;
    ASSERT_TRUE(api_check_face_clearance(a_top, a_top, 0.1, 0.01, p1, p2, d, close).ok());
    EXPECT_TRUE(close);
    BODY* far_b = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_apply_transf(far_b, translate_transf(SPAvector(0, 0, 10))).ok());
    FACE* far_f = kernel_fixtures::first_face_of_type(far_b, PLANE_TYPE);
    ASSERT_TRUE(api_clash_faces(a_other, far_f, clash).ok());
    EXPECT_EQ(clash, 0);
    ASSERT_TRUE(api_check_face_clearance(a_top, far_f, 0.1, 0.01, p1, p2, d, close).ok());
    EXPECT_FALSE(close);
    EXPECT_GT(d, 7.0);
}

TEST_F(OccQueryTest, SameEdgeCurves) {
    EDGE* e1 = nullptr;
    EDGE* e2 = nullptr;
    EDGE* e3 = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), e1).ok());
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), e2).ok());
    ASSERT_TRUE(api_mk_ed_line(SPAposition(1, 0, 0), SPAposition(0, 0, 0), e3).ok());
    EXPECT_TRUE(same_edge_curves(e1, e2));
    EXPECT_FALSE(same_edge_curves(e1, e3));   // the other way round
    EDGE* e4 = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0.1), SPAposition(1, 0, 0.1), e4).ok());
    EXPECT_FALSE(same_edge_curves(e1, e4));
}

}  // namespace

// The body's check and its mass properties, each a long call of the engine's that cannot be told
// to stop, heed an interrupt the host asks for at their polls: with the kernel's checker set each
// ends as interrupted after one poll and leaves the body as it was; without one they answer.
TEST_F(OccQueryTest, ChecksAndMassPropertiesHeedAnInterrupt) {
    static int polls = 0;
    set_acis_interrupt_query([] { return ++polls > 0; });
    BODY* body = kernel_fixtures::make_cuboid(2.0, 3.0, 4.0);
    ASSERT_NE(body, nullptr);
    const std::size_t before = kernel_live_entity_count();
    struct Case {
        const char* what;
        outcome (*call)(BODY*);
    } cases[] = {
        {"check", [](BODY* b) { return api_check_entity(b); }},
        {"mass properties", [](BODY* b) {
             mass_props m;
             return api_body_mass_props(b, m);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        polls = 0;
        const acis_interrupt_checker was = set_acis_interrupt_checker([](const char* where) {
            if (acis_interrupt_asked()) interrupt_acis(where);
        });
        bool raised = false;
        try {
            (void)c.call(body);
        } catch (const acis_exception& e) {
            raised = e.error_number() == kernel_err::INTERRUPT;
        }
        set_acis_interrupt_checker(was);
        clear_acis_interrupted();
        EXPECT_TRUE(raised);
        EXPECT_EQ(polls, 1);
        EXPECT_EQ(kernel_live_entity_count(), before);
        EXPECT_TRUE(c.call(body).ok());   // no checker: the call answers
    }
    set_acis_interrupt_query(nullptr);
    api_del_entity(body);
}

}  // namespace CAE_TEST_FILE
