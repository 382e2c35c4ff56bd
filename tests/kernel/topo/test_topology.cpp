// Topology built by the kernel layer: counts, rings, walks, geometry of faces and edges, copies,
// deletion and transformations.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/delta_state.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "topo_test_util.h"

namespace CAE_TEST_FILE {

namespace {

// Builds bodies, wires and faces through the kernel calls and checks that the linked structure
// holds together: entity counts, coedge rings, partner links, owners and the geometry beneath
// them. Most cases construct a simple shape, collect its entities into lists or walk its links,
// change it by a copy, deletion, transformation, split or tolerant replacement, and then count and
// walk again. The expected numbers come from elementary geometry, such as the 6 faces, 12 edges
// and 8 vertices of a box. Faces and edges passed to a body-building call belong to that body
// afterwards and are deleted with it.
constexpr double kPi = 3.14159265358979323846;

// Takes one of the api_get_ functions and counts live entries, without holes. It uses EXPECT
// because the ASSERT macros return without a value and so cannot stand in a function that returns
// int.
int count(ENTITY* e, outcome (*fn)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    EXPECT_TRUE(fn(e, l).ok());
    return l.iteration_count();
}

class TopologyTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_F(TopologyTest, CuboidHasTheTopologyOfABox) {
    BODY* b = kernel_fixtures::make_cuboid(10, 20, 30);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->lump(), nullptr);
    EXPECT_EQ(b->lump()->next(), nullptr);
    ASSERT_NE(b->lump()->shell(), nullptr);
    EXPECT_EQ(b->lump()->shell()->next(), nullptr);
    EXPECT_EQ(count(b, api_get_faces), 6);
    EXPECT_EQ(count(b, api_get_loops), 6);
    // Each edge is used once by each of its two faces: 12 edges times 2, or 6 loops times 4, gives
    // 24.
    EXPECT_EQ(count(b, api_get_coedges), 24);
    EXPECT_EQ(count(b, api_get_edges), 12);
    EXPECT_EQ(count(b, api_get_vertices), 8);

    ENTITY_LIST loops;
    api_get_loops(b, loops);
    for (ENTITY* e : loops) EXPECT_EQ(static_cast<LOOP*>(e)->count_coedges(), 4);

    ENTITY_LIST edges;
    api_get_edges(b, edges);
    for (ENTITY* e : edges) {
        EDGE* ed = static_cast<EDGE*>(e);
        COEDGE* c = ed->coedge();
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->partner(), nullptr);
        EXPECT_NE(c->partner(), c);
        // Two steps along the partner link lead back, so exactly two coedges share the edge. They
        // run in opposite senses because the neighbouring faces both keep the same orientation.
        EXPECT_EQ(c->partner()->partner(), c);
        EXPECT_EQ(ed->count_coedges(), 2);
        EXPECT_NE(c->sense(), c->partner()->sense());
        EXPECT_NE(c->loop()->face(), c->partner()->loop()->face());
        // The edge runs between two corners of the box.
        EXPECT_NEAR(ed->length(), distance_to_point(ed->start_pos(), ed->end_pos()), 1e-9);
    }

    // Loops are closed rings whose coedges meet end to start.
    for (ENTITY* e : loops) {
        LOOP* l = static_cast<LOOP*>(e);
        COEDGE* c = l->start();
        // The ring has no null end, so the walk stops on coming back to the start. Testing after
        // the step lets the first coedge be visited too.
        do {
            EXPECT_EQ(c->end(), c->next()->start());
            EXPECT_EQ(c->next()->previous(), c);
            EXPECT_EQ(c->owner(), l);
            c = c->next();
        } while (c != l->start());
    }
    // Faces point outward: the plane normal points away from the centre.
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        // The cast is valid because every face of a cuboid is planar.
        const plane& pl = static_cast<const plane&>(f->geometry()->equation());
        // The box is centred on the origin, so the product is the signed distance of the plane
        // from the centre. For the face at z = 15 with normal +z it is 15, and with an inward
        // normal it would be -15.
        EXPECT_GT((pl.root_point() - SPAposition(0, 0, 0)) % pl.normal(), 0.0);
    }
    api_del_entity(b);
}

TEST_F(TopologyTest, EdgesAroundACornerOfTheBox) {
    BODY* b = kernel_fixtures::make_cuboid(1, 2, 3);
    ENTITY_LIST vs;
    api_get_vertices(b, vs);
    for (ENTITY* v : vs) {
        ENTITY_LIST around;
        // At a box corner three edges and three faces meet. The face query starts from a vertex
        // here, so it has to search upward from it and not down from a body.
        ASSERT_TRUE(api_q_edges_around_vertex(static_cast<VERTEX*>(v), &around).ok());
        EXPECT_EQ(around.iteration_count(), 3);
        ENTITY_LIST faces;
        api_get_faces(v, faces);
        EXPECT_EQ(faces.iteration_count(), 3);
    }
    // An edge lies on two faces and has two vertices; its owner is the body.
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    ENTITY_LIST ef, ev;
    api_get_faces(edges[0], ef);
    api_get_vertices(edges[0], ev);
    EXPECT_EQ(ef.iteration_count(), 2);
    EXPECT_EQ(ev.iteration_count(), 2);
    ENTITY* owner = nullptr;
    ASSERT_TRUE(api_get_owner(edges[0], owner).ok());
    EXPECT_EQ(owner, b);
    // Filter codes combine; kinds come top down.
    ENTITY_LIST mixed;
    // The 6 faces and 8 vertices give 14 entries. With faces listed first, index 0 is a face and
    // index 13 the last vertex.
    api_get_entities(b, mixed, topo_filter::FACE | topo_filter::VERTEX);
    ASSERT_EQ(mixed.iteration_count(), 14);
    EXPECT_TRUE(is_FACE(mixed[0]));
    EXPECT_TRUE(is_VERTEX(mixed[13]));
    api_del_entity(b);
}

TEST_F(TopologyTest, CylinderFaceGeometry) {
    BODY* b = kernel_fixtures::make_cylinder(2.0, 5.0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(count(b, api_get_faces), 3);
    EXPECT_EQ(count(b, api_get_edges), 2);
    EXPECT_EQ(count(b, api_get_vertices), 2);
    // A cylinder is stored as a cone surface, so its side is found under the cone type.
    FACE* side = kernel_fixtures::first_face_of_type(b, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    const surface& s = side->geometry()->equation();
    const SPApar_pos uv = s.param(SPAposition(2, 0, 2.5));
    // A cylinder of radius 2 bends by 1/2 around its axis and by 0 along it. Taking the larger and
    // the smaller value keeps the check free of the order in which they are returned.
    const surf_princurv pc = s.eval_prin_curv(uv);
    EXPECT_NEAR(std::max(pc.cur1, pc.cur2), 0.5, 1e-9);
    EXPECT_NEAR(std::min(pc.cur1, pc.cur2), 0.0, 1e-9);

    SPAposition foot;
    SPAunit_vector normal;
    // The point lies 3 outside the surface at height 1. Its foot is straight in towards the axis
    // at (2,0,1), and the normal there points along +x.
    s.point_perp(SPAposition(5, 0, 1), foot, normal);
    EXPECT_NEAR(distance_to_point(foot, SPAposition(2, 0, 1)), 0.0, 1e-9);
    EXPECT_NEAR(normal.x(), 1.0, 1e-9);
    EXPECT_NEAR(normal.z(), 0.0, 1e-9);
    // The angular direction of the cylinder runs round a whole period.
    EXPECT_TRUE(s.periodic_u() || s.periodic_v());
    // The test does not fix which parameter is the angle; it takes whichever one is periodic.
    const double period = s.periodic_v() ? s.param_period_v() : s.param_period_u();
    EXPECT_NEAR(period, 2 * kPi, 1e-12);

    // Two loops on the side face, one circle each; each circle is shared with a cap.
    int loops = 0;
    for (LOOP* l = side->loop(); l; l = l->next()) {
        ++loops;
        // A full circle is one closed edge, so a single coedge makes up the whole loop.
        EXPECT_EQ(l->count_coedges(), 1);
        COEDGE* c = l->start();
        ASSERT_NE(c->partner(), nullptr);
        EXPECT_NE(c->partner()->loop()->face(), side);
        EXPECT_NE(c->sense(), c->partner()->sense());
        EXPECT_TRUE(c->edge()->closed());
        EXPECT_NEAR(c->edge()->length(), 2 * kPi * 2.0, 1e-6);
    }
    EXPECT_EQ(loops, 2);
    api_del_entity(b);
}

TEST_F(TopologyTest, ConeSphereAndPatchFaces) {
    BODY* cone_body = nullptr;
    // With a top radius of 0 the frustum runs to a point, here at (0,0,4).
    ASSERT_TRUE(api_make_frustum(4.0, 2.0, 2.0, 0.0, cone_body).ok());
    // The apex is a point loop: an edge without a curve.
    FACE* side = kernel_fixtures::first_face_of_type(cone_body, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    // The edge of an apex loop has no curve, so the missing geometry is what tells it from the
    // loop around the base circle.
    int point_loops = 0;
    for (LOOP* l = side->loop(); l; l = l->next())
        if (!l->start()->edge()->geometry()) {
            ++point_loops;
            EXPECT_NEAR(distance_to_point(l->start()->start()->position(), SPAposition(0, 0, 4)), 0.0, 1e-9);
        }
    EXPECT_EQ(point_loops, 1);
    api_del_entity(cone_body);

    BODY* sph = nullptr;
    ASSERT_TRUE(api_make_sphere(3.0, sph).ok());
    // A whole sphere closes on itself, so its single face needs no bounding edge.
    EXPECT_EQ(count(sph, api_get_faces), 1);
    EXPECT_EQ(count(sph, api_get_edges), 0);
    api_del_entity(sph);

    // Quarter of a cylinder: one loop of four edges.
    FACE* quarter = nullptr;
    ASSERT_TRUE(api_make_cnface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(1, 0, 0), 1.0, 0.0, 1.0, 0.0,
                                kPi / 2, 2.0, quarter)
                    .ok());
    ASSERT_NE(quarter->loop(), nullptr);
    EXPECT_EQ(quarter->loop()->next(), nullptr);
    EXPECT_EQ(quarter->loop()->count_coedges(), 4);
    // Sphere lune: the poles are vertices, two meridians.
    FACE* lune = nullptr;
    // The latitudes run from pole to pole, so the sides at the top and bottom shrink to points.
    // What is left are two meridians that meet at two vertices.
    ASSERT_TRUE(api_make_spface(SPAposition(0, 0, 0), 1.0, SPAunit_vector(1, 0, 0), SPAunit_vector(0, 0, 1), -kPi / 2,
                                kPi / 2, 0.0, kPi / 2, lune)
                    .ok());
    EXPECT_EQ(lune->loop()->count_coedges(), 2);
    ENTITY_LIST lune_vertices;
    api_get_vertices(lune, lune_vertices);
    EXPECT_EQ(lune_vertices.iteration_count(), 2);
    // Every loop runs with the face on its left: coedges meet end to start.
    for (FACE* f : {quarter, lune}) {
        COEDGE* c = f->loop()->start();
        do {
            EXPECT_EQ(c->end(), c->next()->start());
            c = c->next();
        } while (c != f->loop()->start());
    }
    BODY* sheet = nullptr;
    FACE* fs[2] = {quarter, lune};
    // From here the sheet body owns both faces. This is why the later attempt to build another
    // body from the first of them is refused, and why one deletion at the end is enough.
    ASSERT_TRUE(api_mk_by_faces(nullptr, 2, fs, sheet).ok());
    EXPECT_EQ(count(sheet, api_get_faces), 2);
    ASSERT_TRUE(api_body_to_2d(sheet).ok());
    EXPECT_EQ(quarter->sides(), DOUBLE_SIDED);
    EXPECT_EQ(quarter->cont(), BOTH_OUTSIDE);
    // A face already in a body cannot be added again.
    BODY* again = nullptr;
    EXPECT_FALSE(api_mk_by_faces(nullptr, 1, fs, again).ok());
    EXPECT_EQ(again, nullptr);
    api_del_entity(sheet);
}

TEST_F(TopologyTest, EdgesAndWires) {
    EDGE* line = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(3, 4, 0), line).ok());
    EXPECT_NEAR(line->length(), 5.0, 1e-12);
    EXPECT_NEAR(line->start_param(), 0.0, 1e-12);
    // The line is parameterised by length, so from (0,0,0) to (3,4,0) its parameter runs from 0 to
    // 5.
    EXPECT_NEAR(line->end_param(), 5.0, 1e-12);
    EDGE* bad = nullptr;
    // Coincident ends give no direction for a line. The call fails and leaves the pointer null.
    EXPECT_FALSE(api_mk_ed_line(SPAposition(1, 1, 1), SPAposition(1, 1, 1), bad).ok());
    EXPECT_EQ(bad, nullptr);

    EDGE* arc = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0, 0.0, kPi,
                                  arc)
                    .ok());
    // Half the circumference of a circle of radius 2 is pi times 2, about 6.283.
    EXPECT_NEAR(arc->length(), 2 * kPi, 1e-6);
    EXPECT_NEAR(distance_to_point(arc->end_pos(), SPAposition(-2, 0, 0)), 0.0, 1e-9);

    const SPAposition pts[4] = {SPAposition(0, 0, 0), SPAposition(1, 1, 0), SPAposition(2, 0, 0), SPAposition(3, 1, 0)};
    EDGE* cubic = nullptr;
    ASSERT_TRUE(api_mk_ed_cubic(4, pts, SPAvector(), SPAvector(), 1e-6, cubic).ok());
    EXPECT_TRUE(is_INTCURVE(cubic->geometry()));
    EXPECT_NEAR(distance_to_point(cubic->end_pos(), pts[3]), 0.0, 1e-9);

    // A closed polyline wire: a square.
    const SPAposition sq[5] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0), SPAposition(0, 1, 0),
                               SPAposition(0, 0, 0)};
    EDGE* es[4];
    // Each line is made separately and brings two vertices of its own, so 8 exist before the wire
    // merges them into 4.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(api_mk_ed_line(sq[i], sq[i + 1], es[i]).ok());
    BODY* wire_body = nullptr;
    ASSERT_TRUE(api_make_ewire(4, es, wire_body).ok());
    EXPECT_EQ(count(wire_body, api_get_edges), 4);
    EXPECT_EQ(count(wire_body, api_get_vertices), 4);   // coincident ends merged
    EXPECT_EQ(count(wire_body, api_get_wires), 1);
    WIRE* w = wire_body->lump()->shell()->wire();
    ASSERT_NE(w, nullptr);
    COEDGE* c = w->coedge();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c->end(), c->next()->start());
        c = c->next();
    }
    // Four steps lead back to the first coedge, so the ring is closed and has no extra member.
    EXPECT_EQ(c, w->coedge());   // closed ring

    // Two separate chains give two bodies.
    EDGE* e1 = nullptr;
    EDGE* e2 = nullptr;
    EDGE* e3 = nullptr;
    api_mk_ed_line(SPAposition(10, 0, 0), SPAposition(11, 0, 0), e1);
    api_mk_ed_line(SPAposition(20, 0, 0), SPAposition(21, 0, 0), e2);
    api_mk_ed_line(SPAposition(11, 0, 0), SPAposition(12, 1, 0), e3);
    // e1 and e3 meet at (11,0,0) but are not neighbours in the array. Chains are found by where
    // the ends lie, not by the order given.
    EDGE* mix[3] = {e1, e2, e3};
    int nb = 0;
    BODY** bodies = nullptr;
    ASSERT_TRUE(api_make_ewires(3, mix, nb, bodies).ok());
    ASSERT_EQ(nb, 2);
    EXPECT_EQ(count(bodies[0], api_get_edges) + count(bodies[1], api_get_edges), 3);
    // The bodies and the array that holds them are separate: each body goes through the kernel,
    // then the array is freed here.
    for (int i = 0; i < nb; ++i) api_del_entity(bodies[i]);
    delete[] bodies;

    BODY* poly = nullptr;
    // Five points make four edges, with the last point repeating the first.
    ASSERT_TRUE(api_make_wire(nullptr, 5, sq, poly).ok());
    EXPECT_EQ(count(poly, api_get_edges), 4);
    const SPAposition more[2] = {SPAposition(0, 0, 0), SPAposition(0, 0, 5)};
    BODY* same = nullptr;
    // Given an existing body, the call adds the new wire to it and hands back that same body.
    ASSERT_TRUE(api_make_wire(poly, 2, more, same).ok());
    EXPECT_EQ(same, poly);
    api_del_entity(poly);
    api_del_entity(wire_body);
}

TEST_F(TopologyTest, WireOfEdgesWhoseEndsMeetIsClosed) {
    // Edges with vertices of their own at each end (as copies have). The chain closes when its
    // last end lies on its first start, unless one straight runs out and back.
    auto arc = [](double a0, double a1) {
        EDGE* on = nullptr;
        EXPECT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0, a0, a1, on)
                        .ok());
        return on;
    };
    // The new edge shares the curve of `from` but gets two fresh vertices. For a full circle these
    // are two vertices at the same point, which the wire has to recognise as one.
    auto own_ends = [](EDGE* from) {
        return new EDGE(new VERTEX(new APOINT(from->start_pos())), new VERTEX(new APOINT(from->end_pos())),
                        from->geometry(), from->sense());
    };
    struct wire_case {
        const char* name;
        std::vector<EDGE*> edges;
        bool closed;
        int vertices;
    };
    EDGE* out = nullptr;
    EDGE* back = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 5, 0), SPAposition(3, 5, 0), out).ok());
    ASSERT_TRUE(api_mk_ed_line(SPAposition(3, 5, 0), SPAposition(0, 5, 0), back).ok());
    // The vertex counts tell the cases apart. Two half circles meet twice and keep 2 vertices. Out
    // and back also returns to its start, yet stays open with 3: two at (0,5,0) and one at
    // (3,5,0).
    const wire_case cases[] = {
        {"one circle", {own_ends(arc(0, 2 * kPi))}, true, 1},
        {"two half circles", {own_ends(arc(0, kPi)), own_ends(arc(kPi, 2 * kPi))}, true, 2},
        {"one half circle", {own_ends(arc(0, kPi))}, false, 2},
        {"out and back", {out, back}, false, 3},
    };
    for (const wire_case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases are const, while the call takes an array of non-const pointers, so it gets a
        // copy of the list.
        std::vector<EDGE*> es = k.edges;
        BODY* body = nullptr;
        ASSERT_TRUE(api_make_ewire(static_cast<int>(es.size()), es.data(), body).ok());
        EXPECT_EQ(count(body, api_get_edges), static_cast<int>(es.size()));
        EXPECT_EQ(count(body, api_get_vertices), k.vertices);
        WIRE* w = body->lump()->shell()->wire();
        ASSERT_NE(w, nullptr);
        COEDGE* last = w->coedge();
        // One step fewer than there are edges leads from the first coedge to the last.
        for (std::size_t i = 1; i < es.size(); ++i) last = last->next();
        EXPECT_EQ(last->end() == w->coedge()->start(), k.closed);
        // For a single edge both sides are false whatever next() returns, so this line checks only
        // the longer wires. The single ones are judged by the edge's own closed() below.
        EXPECT_EQ(last->next() == w->coedge() && es.size() > 1, k.closed && es.size() > 1);
        if (es.size() == 1) {
            EXPECT_EQ(static_cast<bool>(es[0]->closed()), k.closed);
        }
        api_del_entity(body);
    }
}

TEST_F(TopologyTest, CopyOfABodyIsIndependent) {
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    BODY* c = nullptr;
    ASSERT_TRUE(api_copy_body(b, c).ok());
    ASSERT_NE(c, b);
    EXPECT_EQ(count(c, api_get_faces), 6);
    EXPECT_EQ(count(c, api_get_edges), 12);
    EXPECT_EQ(count(c, api_get_vertices), 8);
    ENTITY_LIST ce, be;
    api_get_edges(c, ce);
    api_get_edges(b, be);
    for (ENTITY* e : ce) {
        // lookup gives a negative index for an entity that is not listed, so no edge of the copy
        // may also belong to the original.
        EXPECT_LT(be.lookup(e), 0);
        COEDGE* co = static_cast<EDGE*>(e)->coedge();
        EXPECT_EQ(co->partner()->partner(), co);
        // One use means that the copy has curves of its own. A curve shared with the original
        // would have a higher count, and moving one body could then disturb the other.
        EXPECT_EQ(static_cast<EDGE*>(e)->geometry()->use_count(), 1);
    }
    // Moving the copy's vertex leaves the original alone.
    ENTITY_LIST cv;
    api_get_vertices(c, cv);
    VERTEX* v = static_cast<VERTEX*>(cv[0]);
    // Kept by value before the move. The comparison relies on both bodies listing their vertices
    // in the same order, so that entry 0 is the same corner in each.
    const SPAposition before = v->position();
    ASSERT_TRUE(api_transform_entity(v, translate_transf(SPAvector(1, 0, 0))).ok());
    ENTITY_LIST bv;
    api_get_vertices(b, bv);
    EXPECT_NEAR(static_cast<VERTEX*>(bv[0])->position().x(), before.x(), 1e-12);

    // A face copied alone: its coedges have no partners.
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    ENTITY* fc = nullptr;
    // Copying from a face goes down to its loop and edges but not up to the shell or across to the
    // neighbours. Hence the copy has no shell, and its coedges have no partners.
    ASSERT_TRUE(api_copy_entity(faces[0], fc).ok());
    FACE* f = static_cast<FACE*>(fc);
    EXPECT_EQ(f->shell(), nullptr);
    EXPECT_EQ(f->loop()->count_coedges(), 4);
    EXPECT_EQ(f->loop()->start()->partner(), nullptr);
    api_del_entity(fc);
    api_del_entity(c);
    api_del_entity(b);
}

TEST_F(TopologyTest, DeletingAFaceLeavesTheRestLinked) {
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    FACE* gone = static_cast<FACE*>(faces[1]);
    ASSERT_TRUE(api_del_entity(gone).ok());
    // The pointer is still readable after the deletion, which also lets the second attempt below
    // be recognised and refused.
    EXPECT_TRUE(gone->is_deleted());
    EXPECT_EQ(count(b, api_get_faces), 5);
    // The four edges of the removed face keep one coedge each; the others keep two.
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    // No edge disappears, since each is still used by a neighbouring face. The 24 coedges drop to
    // 20: 8 edges with two and 4 with one.
    EXPECT_EQ(edges.iteration_count(), 12);
    int open = 0;
    for (ENTITY* e : edges)
        if (static_cast<EDGE*>(e)->count_coedges() == 1) ++open;
    EXPECT_EQ(open, 4);
    EXPECT_FALSE(api_del_entity(gone).ok());   // already deleted
    EXPECT_FALSE(api_del_entity(nullptr).ok());
    api_del_entity(b);
}

TEST_F(TopologyTest, BodyTransformationsAndFolding) {
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    ENTITY_LIST vs;
    api_get_vertices(b, vs);
    VERTEX* v = static_cast<VERTEX*>(vs[0]);
    const SPAposition p0 = v->position();
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(10, 0, 0))).ok());
    ASSERT_NE(b->transform(), nullptr);
    EXPECT_NEAR(v->position().x(), p0.x(), 1e-12);   // geometry stays in the body's frame
    // The second transformation is applied after the first. A corner at (1,1,1) goes to (11,1,1)
    // and then, turned by 90 degrees about z, to (-1,11,1).
    ASSERT_TRUE(api_apply_transf(b, rotate_transf(kPi / 2, SPAvector(0, 0, 1))).ok());
    // Computed before the folding below, which removes the body's transformation and would leave
    // nothing to multiply by.
    const SPAposition world = p0 * b->transform()->transform();
    // Replacing the transformation by null keeps the shape where it is in space: the old one is
    // worked into the geometry, so the vertex now reads the world position itself.
    ASSERT_TRUE(api_change_body_trans(b, nullptr).ok());
    EXPECT_EQ(b->transform(), nullptr);
    EXPECT_NEAR(distance_to_point(v->position(), world), 0.0, 1e-9);
    // Curves and surfaces moved with the vertices.
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    for (ENTITY* e : edges) {
        EDGE* ed = static_cast<EDGE*>(e);
        EXPECT_TRUE(ed->geometry()->equation().test_point(ed->start_pos()));
        EXPECT_TRUE(ed->geometry()->equation().test_point(ed->end_pos()));
    }
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(0, 0, 1))).ok());
    // In contrast to the folding above, this only drops the transformation. The vertex stays at
    // the folded position and does not rise by 1 in z.
    ASSERT_TRUE(api_remove_transf(b).ok());
    EXPECT_EQ(b->transform(), nullptr);
    EXPECT_NEAR(distance_to_point(v->position(), world), 0.0, 1e-9);
    api_del_entity(b);
}

TEST_F(TopologyTest, SplitAndMergeAnEdge) {
    BODY* b = kernel_fixtures::make_cuboid(2, 2, 2);
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    EDGE* e = static_cast<EDGE*>(edges[0]);
    const SPAposition mid = interpolate(0.5, e->start_pos(), e->end_pos());
    const double len = e->length();
    VERTEX* v = new VERTEX(new APOINT(mid));
    EDGE* e2 = nullptr;
    // The first edge keeps the part up to v, and e2 takes the part from v on.
    ASSERT_TRUE(api_split_edge_at_vertex(e, v, e2).ok());
    ASSERT_NE(e2, nullptr);
    EXPECT_NEAR(e->length() + e2->length(), len, 1e-9);
    EXPECT_EQ(e->end(), v);
    EXPECT_EQ(e2->start(), v);
    EXPECT_EQ(count(b, api_get_edges), 13);
    // The edge lies on two faces and each of its coedges is divided, so 24 becomes 26, while the
    // edge count rises by one to 13.
    EXPECT_EQ(count(b, api_get_coedges), 26);
    ENTITY_LIST loops;
    api_get_loops(b, loops);
    for (ENTITY* l : loops) {
        COEDGE* c = static_cast<LOOP*>(l)->start();
        do {
            EXPECT_EQ(c->end(), c->next()->start());
            c = c->next();
        } while (c != static_cast<LOOP*>(l)->start());
    }
    // The coedges of the new edge must be paired with each other, not with those left on the old
    // edge.
    EXPECT_EQ(e2->coedge()->partner()->partner(), e2->coedge());

    ASSERT_TRUE(api_merge_edges(e, e2).ok());
    EXPECT_TRUE(e2->is_deleted());
    // The vertex between the two parts goes with the merge, since no edge ends there any more.
    EXPECT_TRUE(v->is_deleted());
    EXPECT_NEAR(e->length(), len, 1e-9);
    EXPECT_EQ(count(b, api_get_edges), 12);
    EXPECT_EQ(count(b, api_get_coedges), 24);
    // A split at a point off the edge fails and changes nothing.
    VERTEX* off = new VERTEX(new APOINT(SPAposition(50, 50, 50)));
    EDGE* none = nullptr;
    EXPECT_FALSE(api_split_edge_at_vertex(e, off, none).ok());
    EXPECT_EQ(count(b, api_get_edges), 12);
    // The failed split did not take the vertex into the body, so it has to be deleted separately.
    api_del_entity(off);
    api_del_entity(b);
}

}  // namespace

namespace {

TEST_F(TopologyTest, TolerantReplacementsKeepTheTopology) {
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    EDGE* e = static_cast<EDGE*>(edges[0]);
    ASSERT_TRUE(api_add_generic_named_attribute(e, "keep", 3).ok());
    const double len = e->length();
    TEDGE* te = nullptr;
    // The tolerant edge takes the place of the old one: it gets both coedges, the curve's length
    // and the named attribute, while the old edge is marked deleted.
    ASSERT_TRUE(api_replace_edge_with_tedge(e, te, 1e-4).ok());
    EXPECT_TRUE(e->is_deleted());
    EXPECT_TRUE(is_TEDGE(te));
    EXPECT_DOUBLE_EQ(te->get_tolerance(), 1e-4);
    EXPECT_NEAR(te->length(), len, 1e-12);
    EXPECT_EQ(te->count_coedges(), 2);
    EXPECT_EQ(te->coedge()->edge(), te);
    EXPECT_NE(find_named_attrib(te, "keep"), nullptr);
    ENTITY_LIST tedges;
    api_get_tedges(b, tedges);
    EXPECT_EQ(tedges.iteration_count(), 1);
    TEDGE* again = nullptr;
    EXPECT_FALSE(api_replace_edge_with_tedge(te, again).ok());   // already tolerant
    EXPECT_EQ(again, nullptr);

    // Taken from the tolerant edge, so that the vertex replacement is tried where an edge has
    // already been replaced.
    VERTEX* v = te->start();
    TVERTEX* tv = nullptr;
    ASSERT_TRUE(api_replace_vertex_with_tvertex(v, tv).ok());
    EXPECT_TRUE(v->is_deleted());
    ENTITY_LIST around;
    api_q_edges_around_vertex(tv, &around);
    EXPECT_EQ(around.iteration_count(), 3);
    // Each of the three edges must have been redirected to the new vertex at whichever end it held
    // the old one.
    for (ENTITY* x : around) EXPECT_TRUE(static_cast<EDGE*>(x)->start() == tv || static_cast<EDGE*>(x)->end() == tv);
    ENTITY_LIST tvs;
    api_get_tvertices(b, tvs);
    EXPECT_EQ(tvs.iteration_count(), 1);
    EXPECT_EQ(count(b, api_get_vertices), 8);
    api_del_entity(b);
}

}  // namespace

namespace {

// Two lumps of one body that meet at a corner, the corner one vertex (`corner`): its list holds
// the edges of the first lump only (as a vertex where cells meet after a Boolean can).
BODY* LumpsSharingACornerVertex(VERTEX*& corner) {
    corner = nullptr;
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    BODY* other = kernel_fixtures::make_cuboid(1, 1, 1);
    if (!b || !other) return nullptr;
    // Both cubes are centred on the origin with corners at 0.5 from it. Moved by (1,1,1), the
    // second touches the first at (0.5,0.5,0.5) only, so combining leaves two vertices at that
    // point.
    if (!api_apply_transf(other, translate_transf(SPAvector(1, 1, 1))).ok() || !api_combine_body(other, b).ok())
        return nullptr;
    const SPAposition at(0.5, 0.5, 0.5);
    ENTITY_LIST vertices;
    api_get_vertices(b, vertices);
    VERTEX* gone = nullptr;
    for (ENTITY* e : vertices) {
        VERTEX* v = static_cast<VERTEX*>(e);
        // Two vertices get past this test. The first becomes the corner that stays and the second
        // the one to be removed.
        if ((v->position() - at).len() > 1e-9) continue;
        (corner ? gone : corner) = v;
    }
    if (!corner || !gone) return nullptr;
    API_BEGIN
        ENTITY_LIST edges;
        api_get_edges(b, edges);
        for (ENTITY* e : edges) {
            EDGE* ed = static_cast<EDGE*>(e);
            // Both ends are tested because the vertex may be at either one. All edges have to be
            // redirected before the vertex is lost, or some would still end at a deleted vertex.
            if (ed->start() == gone) ed->set_start(corner);
            if (ed->end() == gone) ed->set_end(corner);
        }
        // The vertex lets go of its edge first. The corner's own list is not extended, which
        // produces the state wanted: edges of the second lump end at it without being listed.
        gone->set_edge(nullptr);
        gone->lose();
    API_END
    return result.ok() ? b : nullptr;
}

// Made tolerant, every edge that ended at the corner ends at the tolerant vertex, none at the
// vertex it replaced: alone, or with every other vertex of the body at once (one walk of the
// body's edges serving them all).
TEST_F(TopologyTest, AVertexMadeTolerantTakesTheEdgesOfFansItDoesNotList) {
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "with every vertex of the body" : "alone");
        VERTEX* keep = nullptr;
        BODY* b = LumpsSharingACornerVertex(keep);
        ASSERT_NE(b, nullptr);
        ENTITY_LIST vertices;
        api_get_vertices(b, vertices);
        // Two cubes with 8 vertices each share one, which gives 15.
        ASSERT_EQ(vertices.iteration_count(), 15);
        if (together) {
            std::vector<std::pair<VERTEX*, double>> all;
            for (ENTITY* e : vertices) all.emplace_back(static_cast<VERTEX*>(e), 1e-4);
            // make_vertices_tolerant is called directly and not through an api_ function, so the
            // bracket is needed here to turn an error into an outcome.
            API_BEGIN
                make_vertices_tolerant(all);
            API_END
            ASSERT_TRUE(result.ok());
        } else {
            TVERTEX* tv = nullptr;
            ASSERT_TRUE(api_replace_vertex_with_tvertex(keep, tv, 1e-4).ok());
        }
        ENTITY_LIST edges;
        api_get_edges(b, edges);
        int atCorner = 0;
        for (ENTITY* e : edges) {
            const EDGE* ed = static_cast<EDGE*>(e);
            for (const VERTEX* end : {ed->start(), ed->end()}) {
                ASSERT_NE(end, nullptr);
                EXPECT_FALSE(end->is_deleted());
                if (together) {
                    EXPECT_TRUE(is_TVERTEX(end));
                }
                // The corner is found by position, because the vertex that stood there has been
                // replaced. Three edges of each lump end at it, which adds up to 6.
                atCorner += (end->position() - SPAposition(0.5, 0.5, 0.5)).len() < 1e-9;
            }
        }
        EXPECT_EQ(atCorner, 6);
        ENTITY_LIST tolerant;
        api_get_tvertices(b, tolerant);
        EXPECT_EQ(tolerant.iteration_count(), together ? 15 : 1);
        api_del_entity(b);
    }
}

TEST_F(TopologyTest, SubshellFacesAreInTheCompleteWalkOnly) {
    FACE* f[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(api_make_planar_disk(SPAposition(3.0 * i, 0, 0), SPAunit_vector(0, 0, 1), 1.0, f[i]).ok());
    BODY* b = nullptr;
    // Only the first of the three disks goes into the body. The other two stay free, to be hung
    // under a subshell by hand.
    ASSERT_TRUE(api_mk_by_faces(nullptr, 1, f, b).ok());
    SHELL* sh = b->lump()->shell();
    {
        // The subshell is given only the head of its list, so f[2] must be linked behind f[1]
        // before the subshell is built. Setting the parent and the shell's pointer joins it in
        // both directions.
        API_BEGIN
            f[1]->set_next(f[2]);
            SUBSHELL* sub = new SUBSHELL(f[1]);
            sub->set_parent(sh);
            sh->set_subshell(sub);
        API_END
        ASSERT_TRUE(result.ok());
    }
    // A face in a subshell answers null for the shell and reaches it through the subshell's parent
    // instead. The owner query further down takes that route to the body.
    EXPECT_EQ(f[1]->shell(), nullptr);
    EXPECT_EQ(f[2]->subshell(), sh->subshell());
    int complete = 0, list_walk = 0;
    // next_face() goes on from the shell's own list into its subshells and meets all 3 faces.
    // next() follows one list only and stops after the first.
    for (FACE* x = sh->first_face(); x; x = x->next_face()) ++complete;
    for (FACE* x = sh->first_face(); x; x = x->next()) ++list_walk;
    EXPECT_EQ(complete, 3);
    EXPECT_EQ(list_walk, 1);
    EXPECT_EQ(count(b, api_get_faces), 3);
    ENTITY* owner = nullptr;
    ASSERT_TRUE(api_get_owner(f[2], owner).ok());
    EXPECT_EQ(owner, b);
    // Deleting a subshell face unlinks it from the subshell's list.
    ASSERT_TRUE(api_del_entity(f[1]).ok());
    // The deleted face was the head of the list, so the subshell has to move on to f[2].
    EXPECT_EQ(sh->subshell()->face(), f[2]);
    EXPECT_EQ(count(b, api_get_faces), 2);
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
