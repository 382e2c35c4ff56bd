// Construction operations: sweeping and lofting, checked through the kernel layer's own queries
// (mass properties, areas, checks).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel/ops_build/ops_build_fixture.h"
#include "kernel/ops_build/ops_build_helpers.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ops_build_test;
using namespace ops_build_fixture;

// --- sweeping ------------------------------------------------------------------------------------

TEST_F(OpsBuild, SweepCircleAlongQuarterArcGivesBentTube) {
    // Path: quarter circle of radius 10 in the xz plane from (10,0,0) to (0,0,10).
    EDGE* path = circle(SPAposition(0, 0, 0), SPAunit_vector(0, -1, 0), 10.0, 0.0, kPi / 2);
    ASSERT_TRUE(same_point(path->start_pos(), SPAposition(10, 0, 0)));
    // Profile: circle of radius 1 at the path's start, normal to the path there (+z).
    BODY* prof = wire_body({circle(SPAposition(10, 0, 0), SPAunit_vector(0, 0, 1), 1.0)});
    sweep_options o;
    o.set_solid(TRUE);
    BODY* nb = nullptr;
    ASSERT_TRUE(ok(api_sweep_with_options(prof, path, &o, nb)));
    EXPECT_EQ(nb, nullptr);   // swept in place
    EXPECT_NEAR(volume(prof), kPi * 1.0 * (kPi / 2 * 10.0), 1e-4 * kPi * 5 * kPi);
    EXPECT_TRUE(valid(prof));
    EXPECT_EQ(count_faces(prof), 3);

    // Sheet sweep: open-ended tube, area 2 pi r L.
    BODY* prof2 = wire_body({circle(SPAposition(10, 0, 0), SPAunit_vector(0, 0, 1), 1.0)});
    sweep_options sheet;
    sheet.set_solid(FALSE);
    ASSERT_TRUE(ok(api_sweep_with_options(prof2, path, &sheet, nb)));
    EXPECT_EQ(count_faces(prof2), 1);
    EXPECT_NEAR(area(prof2), 2 * kPi * (kPi / 2 * 10.0), 1e-4 * 2 * kPi * 5 * kPi);
}

TEST_F(OpsBuild, SweepAlongVectorDistanceAndAxis) {
    // Square wire along a vector, as a sheet: four side faces.
    BODY* w = square(2.0);
    sweep_options sheet;
    sheet.set_solid(FALSE);
    sheet.set_two_sided(TRUE);
    BODY* nb = nullptr;
    ASSERT_TRUE(ok(api_sweep_with_options(w, SPAvector(0, 0, 3), &sheet, nb)));
    EXPECT_EQ(count_faces(w), 4);
    EXPECT_NEAR(area(w), 4 * 2.0 * 3.0, 1e-9);
    ENTITY_LIST fs;
    api_get_faces(w, fs);
    EXPECT_EQ(static_cast<FACE*>(fs[0])->sides(), DOUBLE_SIDED);

    // A free planar face by a distance along its normal: a new body, the face untouched.
    FACE* disk = nullptr;
    ASSERT_TRUE(ok(api_make_planar_disk(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 1.0, disk)));
    sweep_options solid;
    ASSERT_TRUE(ok(api_sweep_with_options(disk, 4.0, &solid, nb)));
    ASSERT_NE(nb, nullptr);
    EXPECT_NEAR(volume(nb), kPi * 4.0, 1e-6);

    // Revolve a rectangle (x in [2,3], z in [0,1]) about z by a full turn: a ring.
    BODY* rect = nullptr;
    SPAposition p[4] = {{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}};
    rect = wire_body({line(p[0], p[1]), line(p[1], p[2]), line(p[2], p[3]), line(p[3], p[0])});
    ASSERT_TRUE(ok(api_sweep_with_options(rect, SPAposition(0, 0, 0), SPAvector(0, 0, 1), 2 * kPi, &solid, nb)));
    EXPECT_NEAR(volume(rect), kPi * (9.0 - 4.0) * 1.0, 1e-6);
    EXPECT_TRUE(valid(rect));
}

TEST_F(OpsBuild, SweepWithDraftAndChainVector) {
    // A circle of radius 1 swept 2 along z with a 45 degree draft: a frustum from r 1 to r 3.
    BODY* prof = wire_body({circle(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 1.0)});
    sweep_options o;
    o.set_draft_angle(kPi / 4);
    BODY* nb = nullptr;
    ASSERT_TRUE(ok(api_sweep_with_options(prof, SPAvector(0, 0, 2), &o, nb)));
    const double h = 2, r1 = 1, r2 = 3;
    EXPECT_NEAR(volume(prof), kPi * h / 3 * (r1 * r1 + r1 * r2 + r2 * r2), 1e-3);

    // Chain of coedges along a vector: the wire body becomes the sheet.
    BODY* w = wire_body({line(SPAposition(0, 0, 0), SPAposition(1, 0, 0)), line(SPAposition(1, 0, 0), SPAposition(1, 1, 0))});
    ENTITY_LIST chain;
    ASSERT_TRUE(ok(api_wire_to_chain(w, chain)));
    ASSERT_EQ(chain.iteration_count(), 2);
    ASSERT_TRUE(ok(api_sw_chain_vec(chain, SPAvector(0, 0, 5), 0.0, 0)));
    EXPECT_EQ(count_faces(w), 2);
    EXPECT_NEAR(area(w), 10.0, 1e-9);
}

TEST_F(OpsBuild, SweepAndCoverKeepProfileEdgesAndTheirAttributes) {
    EDGE* e = line(SPAposition(0, 0, 0), SPAposition(3, 0, 0));
    ASSERT_TRUE(ok(api_add_generic_named_attribute(e, "tag", 7)));
    BODY* w = wire_body({e});
    sweep_options sheet;
    sheet.set_solid(FALSE);
    BODY* nb = nullptr;
    ASSERT_TRUE(ok(api_sweep_with_options(w, SPAvector(0, 2, 0), &sheet, nb)));
    ENTITY_LIST edges;
    api_get_edges(w, edges);
    EXPECT_EQ(edges.iteration_count(), 4);
    EXPECT_TRUE(edges.contains(e));
    ATTRIB_GEN_NAME* a = nullptr;
    ASSERT_TRUE(ok(api_find_named_attribute(e, "tag", a)));
    EXPECT_NE(a, nullptr);

    // Covering: the wire's edges become the face's boundary.
    EDGE* c = circle(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 1.0);
    ASSERT_TRUE(ok(api_add_generic_named_attribute(c, "rim", 1)));
    BODY* cw = wire_body({c});
    ENTITY_LIST faces;
    ASSERT_TRUE(ok(api_cover_wires(cw, nullptr, faces)));
    ENTITY_LIST fe;
    api_get_edges(faces[0], fe);
    EXPECT_TRUE(fe.contains(c));
    ASSERT_TRUE(ok(api_find_named_attribute(c, "rim", a)));
    EXPECT_NE(a, nullptr);
}

// Mean z of a face's vertices.
double face_z(FACE* f) {
    ENTITY_LIST vs;
    api_get_vertices(f, vs);
    double z = 0;
    for (ENTITY* v : vs) z += static_cast<VERTEX*>(v)->position().z();
    return vs.iteration_count() ? z / vs.iteration_count() : 0.0;
}

TEST_F(OpsBuild, SweptFaceTravelsToTheFarCapAndItsEdgesStayAtTheStart) {
    // A square face swept in place along z, by a vector, a path and with a draft: the face entity
    // (with its attribute) closes the far end, the profile's edges bound the new start cap.
    struct sweep_case {
        const char* name;
        double draft;
        bool along_path;
    };
    for (const sweep_case& k : {sweep_case{"vector", 0.0, false}, sweep_case{"path", 0.0, true},
                                sweep_case{"drafted", 0.05, true}}) {
        SCOPED_TRACE(k.name);
        BODY* prof = square(2.0);
        ENTITY_LIST fs;
        ASSERT_TRUE(ok(api_cover_wires(prof, nullptr, fs)));
        ASSERT_EQ(fs.iteration_count(), 1);
        FACE* face = static_cast<FACE*>(fs[0]);
        ASSERT_TRUE(ok(api_add_generic_named_attribute(face, "profile", 1)));
        ENTITY_LIST rim;
        api_get_edges(face, rim);
        ASSERT_EQ(rim.iteration_count(), 4);
        sweep_options o;
        o.set_draft_angle(k.draft);
        BODY* nb = nullptr;
        BODY* path = k.along_path ? wire_body({line(SPAposition(0, 0, 0), SPAposition(0, 0, 3))}) : nullptr;
        if (path) ASSERT_TRUE(ok(api_sweep_with_options(face, path, &o, nb)));
        else ASSERT_TRUE(ok(api_sweep_with_options(face, SPAvector(0, 0, 3), &o, nb)));
        EXPECT_EQ(nb, nullptr);
        EXPECT_TRUE(valid(prof));
        EXPECT_EQ(count_faces(prof), 6);
        ASSERT_FALSE(face->is_deleted());
        EXPECT_NEAR(face_z(face), 3.0, 1e-6);
        ATTRIB_GEN_NAME* a = nullptr;
        ASSERT_TRUE(ok(api_find_named_attribute(face, "profile", a)));
        EXPECT_NE(a, nullptr);
        // The profile's edges are the edges of the start cap.
        for (ENTITY* e : rim) {
            ASSERT_FALSE(e->is_deleted());
            EXPECT_EQ(get_owning_body(e), prof);
            EXPECT_NEAR(static_cast<EDGE*>(e)->start()->position().z(), 0.0, 1e-9);
        }
        if (path) api_del_entity(path);
        api_del_entity(prof);
    }

    // A quarter turn about z of a rectangle in the plane y = 0: the face ends in the plane x = 0.
    SPAposition p[4] = {{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}};
    BODY* rect = wire_body({line(p[0], p[1]), line(p[1], p[2]), line(p[2], p[3]), line(p[3], p[0])});
    ENTITY_LIST fs;
    ASSERT_TRUE(ok(api_cover_wires(rect, nullptr, fs)));
    FACE* face = static_cast<FACE*>(fs[0]);
    sweep_options solid;
    BODY* nb = nullptr;
    ASSERT_TRUE(ok(api_sweep_with_options(face, SPAposition(0, 0, 0), SPAvector(0, 0, 1), kPi / 2, &solid, nb)));
    EXPECT_TRUE(valid(rect));
    ASSERT_FALSE(face->is_deleted());
    ENTITY_LIST vs;
    api_get_vertices(face, vs);
    ASSERT_EQ(vs.iteration_count(), 4);
    for (ENTITY* v : vs) EXPECT_NEAR(static_cast<VERTEX*>(v)->position().x(), 0.0, 1e-9);
    api_del_entity(rect);
}

TEST_F(OpsBuild, TwistedSweepTurnsTheProfile) {
    // A 2 x 2 square about the z axis swept 4 along z, turning 45 degrees: the volume of the
    // prism, and the far corners turned onto the axes.
    BODY* prof = square(2.0);
    sweep_options o;
    o.set_twist_angle(kPi / 4);
    BODY* nb = nullptr;
    ASSERT_TRUE(ok(api_sweep_with_options(prof, SPAvector(0, 0, 4), &o, nb)));
    EXPECT_TRUE(valid(prof));
    EXPECT_NEAR(volume(prof), 16.0, 1e-3);
    ENTITY_LIST vs;
    api_get_vertices(prof, vs);
    int turned = 0;
    for (ENTITY* v : vs) {
        const SPAposition p = static_cast<VERTEX*>(v)->position();
        if (std::fabs(p.z() - 4.0) < 1e-6 && std::fabs(std::hypot(p.x(), p.y()) - std::sqrt(2.0)) < 1e-4 &&
            (std::fabs(p.x()) < 1e-4 || std::fabs(p.y()) < 1e-4))
            ++turned;
    }
    EXPECT_EQ(turned, 4);
}

TEST_F(OpsBuild, FailedSweepLeavesProfileUnchanged) {
    BODY* prof = wire_body({circle(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 1.0)});
    WIRE* w = wire_of(prof);
    sweep_options o;
    BODY* nb = nullptr;
    EXPECT_FALSE(api_sweep_with_options(prof, prof, &o, nb).ok());   // path is the profile
    EXPECT_FALSE(api_sweep_with_options(prof, SPAvector(0, 0, 0), &o, nb).ok());
    EXPECT_EQ(nb, nullptr);
    EXPECT_EQ(wire_of(prof), w);
    EXPECT_EQ(count_faces(prof), 0);
    EXPECT_FALSE(w->is_deleted());
}

// --- lofting -------------------------------------------------------------------------------------

TEST_F(OpsBuild, LoftSquareToCircleGivesClosedSolid) {
    BODY* secs[2] = {square(10.0, 0.0), wire_body({circle(SPAposition(0, 0, 10), SPAunit_vector(0, 0, 1), 5.0)})};
    skin_options so;
    so.set_solid(TRUE);
    AcisSkinningInterface* si = nullptr;
    ASSERT_TRUE(ok(api_create_si(2, secs, si, &so)));
    ASSERT_TRUE(ok(api_align_wires_sli(si, 0, 0)));
    ASSERT_TRUE(ok(api_minimize_twist_wires_sli(si, 0, 0)));
    ASSERT_TRUE(ok(api_breakup_wires_sli(si, 0, 0)));
    EXPECT_FALSE(api_align_wires_sli(si, 0, 5).ok());
    BODY* body = nullptr;
    ASSERT_TRUE(ok(api_build_body_sli(si, body)));
    ASSERT_TRUE(ok(api_delete_sli(si)));
    EXPECT_EQ(si, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(valid(body));
    const double v = volume(body);
    EXPECT_GT(v, kPi * 25 * 10);   // more than the circle's cylinder
    EXPECT_LT(v, 1000.0);          // less than the square's prism
    // Closed: every edge has two coedges.
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    for (ENTITY* e : edges) EXPECT_EQ(static_cast<EDGE*>(e)->count_coedges(), 2);
    // The sections were not touched.
    EXPECT_NE(wire_of(secs[0]), nullptr);
    EXPECT_EQ(count_faces(secs[0]), 0);
}

TEST_F(OpsBuild, LoftOpenSectionsWarnsAndPreviewEdges) {
    BODY* secs[2] = {wire_body({line(SPAposition(0, 0, 0), SPAposition(4, 0, 0))}),
                     wire_body({line(SPAposition(0, 1, 3), SPAposition(4, 1, 3))})};
    skin_options so;
    so.set_solid(TRUE);
    AcisSkinningInterface* si = nullptr;
    ASSERT_TRUE(ok(api_create_si(2, secs, si, &so, 0.0, 0.0, 1.0, 1.0, SPAvector(0, 0, 0), SPAvector(0, 0, 0))));
    BODY* body = nullptr;
    ASSERT_TRUE(ok(api_build_body_sli(si, body)));
    std::vector<err_mess_type> warns;
    get_warnings(warns);
    ASSERT_EQ(warns.size(), 1u);
    EXPECT_STREQ(build_err_text(warns[0]), "A solid body could not be made");
    EXPECT_NEAR(area(body), 4.0 * std::sqrt(10.0), 1e-6);
    ENTITY_LIST edges;
    ASSERT_TRUE(ok(api_build_edges_sli(si, edges)));
    EXPECT_EQ(edges.iteration_count(), 4);   // two sections, two joining edges
    ASSERT_TRUE(ok(api_delete_sli(si)));

    // Mixed open and closed sections are refused.
    BODY* mixed[2] = {square(2.0), wire_body({line(SPAposition(0, 0, 3), SPAposition(1, 0, 3))})};
    AcisSkinningInterface* bad = nullptr;
    EXPECT_FALSE(api_create_si(2, mixed, bad, &so).ok());
    EXPECT_EQ(bad, nullptr);
}

TEST_F(OpsBuild, LoftingInterfaceFromCoedges) {
    BODY* a = square(4.0, 0.0);
    BODY* b = square(2.0, 6.0);
    std::vector<COEDGE*> ca, cb;
    ENTITY_LIST la, lb;
    ASSERT_TRUE(ok(api_wire_to_chain(a, la)));
    ASSERT_TRUE(ok(api_wire_to_chain(b, lb)));
    for (ENTITY* e : la) ca.push_back(static_cast<COEDGE*>(e));
    for (ENTITY* e : lb) cb.push_back(static_cast<COEDGE*>(e));
    Loft_Connected_Coedge_List secs[2];
    secs[0].n_list = 4;
    secs[0].coedge_list = ca.data();
    secs[0].tangent_factor = 1.0;
    secs[1].n_list = 4;
    secs[1].coedge_list = cb.data();
    skin_options so;
    AcisLoftingInterface* li = nullptr;
    ASSERT_TRUE(ok(api_create_li(2, secs, li, &so)));
    double scale = 0;
    ASSERT_TRUE(ok(api_estimate_tangent_factor_scale_li(li, scale)));
    EXPECT_NEAR(scale, 6.0, 1e-9);
    const double factors[2] = {scale, scale};
    ASSERT_TRUE(ok(api_set_tangent_factors_li(li, factors)));
    SPAposition map_pts[2] = {{-2, -2, 0}, {-1, -1, 6}};
    ASSERT_TRUE(ok(api_add_mapping_curve_sli(li, 2, map_pts)));
    SPAposition off_pts[2] = {{0, 0, 0}, {-1, -1, 6}};
    EXPECT_FALSE(api_add_mapping_curve_sli(li, 2, off_pts).ok());
    BODY* body = nullptr;
    ASSERT_TRUE(ok(api_build_body_sli(li, body)));
    ASSERT_TRUE(ok(api_delete_sli(li)));
    // Straight-sided frustum of square sections: V = h/3 (A1 + A2 + sqrt(A1 A2)).
    EXPECT_NEAR(volume(body), 6.0 / 3.0 * (16.0 + 4.0 + 8.0), 1e-3);
}

TEST_F(OpsBuild, GuidedLoftFollowsGuide) {
    // Two unit-radius circles at z = 0 and z = 10 joined along a straight guide through their
    // rims: a cylinder.
    BODY* secs[2] = {wire_body({circle(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 1.0)}),
                     wire_body({circle(SPAposition(0, 0, 10), SPAunit_vector(0, 0, 1), 1.0)})};
    skin_options so;
    AcisSkinningInterface* si = nullptr;
    ASSERT_TRUE(ok(api_create_si(2, secs, si, &so)));
    EDGE* guide = line(SPAposition(1, 0, 0), SPAposition(1, 0, 10));
    ASSERT_TRUE(ok(api_add_guide_curve_si(si, guide)));
    BODY* body = nullptr;
    ASSERT_TRUE(ok(api_build_body_sli(si, body)));
    api_delete_sli(si);
    EXPECT_NEAR(volume(body), kPi * 10.0, 1e-3);
}

}  // namespace

}  // namespace CAE_TEST_FILE
