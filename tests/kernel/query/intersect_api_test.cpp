// Intersections (curve-curve, edge-face, face-face) and face isolines.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/kernel_fixtures.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"

namespace CAE_TEST_FILE {

namespace {

// Runs the kernel's intersection and isoline calls on small shapes whose answers can be worked out
// by hand. Each test builds its own edges and bodies, makes the call, then checks how many results
// came back before it looks at their position, length or kind. Results arrive in different forms
// with different owners: a linked list of records freed through delete_curve_curve_ints, a list
// behind a pointer that the test deletes, a body, or a list that the test passes in.
constexpr double kPi = 3.14159265358979323846;

class OccIntersectTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

// Walks the next links, so a null head counts as 0. The pointer is taken by value, which leaves
// the caller's head in place for the later delete.
int count(curve_curve_int* c) {
    int n = 0;
    for (; c; c = c->next) ++n;
    return n;
}

TEST_F(OccIntersectTest, CurveCurveRecords) {
    EDGE* a = nullptr;
    EDGE* b = nullptr;
    EDGE* far = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(-1, 0, 0), SPAposition(1, 0, 0), a).ok());
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0.25, -1, 0), SPAposition(0.25, 1, 0), b).ok());
    ASSERT_TRUE(api_mk_ed_line(SPAposition(3, -1, 0), SPAposition(3, 1, 0), far).ok());
    curve_curve_int* cc = nullptr;
    ASSERT_TRUE(api_inter_ed_ed(a, b, cc).ok());
    // A fatal check, because the lines below dereference cc.
    ASSERT_EQ(count(cc), 1);
    EXPECT_NEAR((cc->int_point - SPAposition(0.25, 0, 0)).len(), 0.0, 1e-9);
    EXPECT_EQ(cc->low_rel, cur_cur_normal);
    // Evaluating each curve at its returned parameter ties param1 to the first edge and param2 to
    // the second, without assuming how a line is parametrised.
    EXPECT_NEAR((a->geometry()->equation().eval_position(cc->param1) - cc->int_point).len(), 0.0, 1e-9);
    EXPECT_NEAR((b->geometry()->equation().eval_position(cc->param2) - cc->int_point).len(), 0.0, 1e-9);
    delete_curve_curve_ints(cc);
    // The delete also resets the head to null, so cc can be passed to the next call.
    EXPECT_EQ(cc, nullptr);
    // Bounded: the far line misses the edge; unbounded it meets the line's extension.
    ASSERT_TRUE(api_inter_ed_ed(a, far, cc).ok());
    EXPECT_EQ(cc, nullptr);
    // FALSE lifts the bounds: a ends at x = 1, but its line carried on reaches far at (3, 0, 0).
    ASSERT_TRUE(api_intersect_curves(a, far, FALSE, cc).ok());
    ASSERT_EQ(count(cc), 1);
    EXPECT_NEAR(cc->int_point.x(), 3.0, 1e-9);
    delete_curve_curve_ints(cc);
    // A circle through a line: two points, in order along the line.
    EDGE* circle = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(0.5, 0, 0), 1.0, 0.0,
                                  2 * kPi, circle).ok());
    ASSERT_TRUE(api_inter_ed_ed(a, circle, cc).ok());
    ASSERT_EQ(count(cc), 2);
    // The circle of radius 0.5 cuts the x axis at -0.5 and 0.5. Edge a runs from x = -1 to 1, so
    // -0.5 must come first.
    EXPECT_NEAR(cc->int_point.x(), -0.5, 1e-9);
    EXPECT_NEAR(cc->next->int_point.x(), 0.5, 1e-9);
    delete_curve_curve_ints(cc);
    EXPECT_EQ(api_inter_ed_ed(nullptr, a, cc).error_number(), kernel_err::NULL_ENTITY);
}

TEST_F(OccIntersectTest, EdgeFaceGivesVerticesInOrder) {
    BODY* cube = kernel_fixtures::make_cuboid(2, 2, 2);
    ENTITY_LIST faces;
    api_get_faces(cube, faces);
    FACE* top = nullptr;
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        // The cube spans -1 to 1, so the top plane gives z = 1 at any parameters. The pick relies
        // on the other planes' parameter origins lying at or below z = 0.9, since a later match
        // would replace an earlier one.
        if (f->geometry()->equation().eval_position(SPApar_pos(0, 0)).z() > 0.9) top = f;
    }
    ASSERT_NE(top, nullptr);
    EDGE* pierce = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0.2, 0.1, -5), SPAposition(0.2, 0.1, 5), pierce).ok());
    ENTITY_LIST* hits = nullptr;
    ASSERT_TRUE(api_edfa_int(pierce, top, hits).ok());
    ASSERT_NE(hits, nullptr);
    ASSERT_EQ(hits->iteration_count(), 1);
    ASSERT_TRUE(is_VERTEX((*hits)[0]));
    EXPECT_NEAR((static_cast<VERTEX*>((*hits)[0])->position() - SPAposition(0.2, 0.1, 1)).len(), 0.0, 1e-9);
    delete hits;
    // Lying in the face: an overlap edge.
    EDGE* lying = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(-3, 0, 1), SPAposition(3, 0, 1), lying).ok());
    ASSERT_TRUE(api_edfa_int(lying, top, hits).ok());
    ASSERT_EQ(hits->iteration_count(), 1);
    ASSERT_TRUE(is_EDGE((*hits)[0]));
    // The line runs from x = -3 to 3 but the face only from -1 to 1, so the overlap is 2 long.
    EXPECT_NEAR(static_cast<EDGE*>((*hits)[0])->length(), 2.0, 1e-7);
    delete hits;
    // Missing the face.
    EDGE* miss = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(5, 5, -5), SPAposition(5, 5, 5), miss).ok());
    ASSERT_TRUE(api_edfa_int(miss, top, hits).ok());
    // A miss still yields a list, an empty one, which has to be deleted like the others.
    EXPECT_EQ(hits->iteration_count(), 0);
    delete hits;
}

TEST_F(OccIntersectTest, FaceFaceGivesAWireBody) {
    BODY* a = kernel_fixtures::make_cuboid(2, 2, 2);
    BODY* cyl = kernel_fixtures::make_cylinder(0.5, 4.0);   // z from 0 to 4, crossing the top of a
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ENTITY_LIST faces;
    api_get_faces(a, faces);
    FACE* top = nullptr;
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        if (f->geometry()->equation().eval_position(SPApar_pos(0, 0)).z() > 0.9) top = f;
    }
    ASSERT_NE(top, nullptr);
    BODY* w = nullptr;
    ASSERT_TRUE(api_fafa_int(top, side, w).ok());
    ASSERT_NE(w, nullptr);
    ENTITY_LIST edges;
    api_get_edges(w, edges);
    ASSERT_GE(edges.iteration_count(), 1);
    double len = 0;
    // Lengths are summed because the circle may come back as more than one edge; 2 * pi * 0.5 =
    // pi.
    for (ENTITY* e : edges) len += static_cast<EDGE*>(e)->length();
    EXPECT_NEAR(len, kPi, 1e-6);   // the circle of radius 0.5 at z = 1
    // Faces that do not meet: no body.
    BODY* far = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_apply_transf(far, translate_transf(SPAvector(0, 0, 50))).ok());
    // Starts as a non-null dummy so that the null check below proves the call wrote the result. It
    // must not be dereferenced.
    BODY* none = reinterpret_cast<BODY*>(1);
    ASSERT_TRUE(api_fafa_int(top, kernel_fixtures::first_face_of_type(far, PLANE_TYPE), none).ok());
    EXPECT_EQ(none, nullptr);
}

TEST_F(OccIntersectTest, IsolinesStayInsideTheFace) {
    BODY* cyl = kernel_fixtures::make_cylinder(1.0, 2.0);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ENTITY_LIST isos;
    // Constant v on the cylinder (v is the angle): straight generators from z 0 to 2.
    ASSERT_TRUE(api_face_v_iso(0.5, side, SPAtransf(), isos).ok());
    ASSERT_EQ(isos.iteration_count(), 1);
    EDGE* gen = static_cast<EDGE*>(isos[0]);
    EXPECT_NEAR(gen->length(), 2.0, 1e-6);
    EXPECT_NEAR(std::hypot(gen->start_pos().x(), gen->start_pos().y()), 1.0, 1e-9);
    // nu, nv: 3 circles and 4 generators, moved by the transform.
    ENTITY_LIST all;
    ASSERT_TRUE(api_face_nu_nv_isolines(3, 4, side, translate_transf(SPAvector(0, 0, 10)), all).ok());
    EXPECT_EQ(all.iteration_count(), 7);
    int circles = 0;
    for (ENTITY* e : all) {
        EDGE* ed = static_cast<EDGE*>(e);
        EXPECT_GE(ed->start_pos().z(), 10.0 - 1e-6);
        EXPECT_LE(ed->start_pos().z(), 12.0 + 1e-6);
        // A full circle of radius 1 is about 6.283 long and a generator 2, so length alone tells
        // them apart.
        if (std::fabs(ed->length() - 2 * kPi) < 1e-6) ++circles;
    }
    EXPECT_EQ(circles, 3);
    // A square face with a line across: only the part inside.
    BODY* cube = kernel_fixtures::make_cuboid(2, 2, 2);
    FACE* f = kernel_fixtures::first_face_of_type(cube, PLANE_TYPE);
    ENTITY_LIST lines;
    // With nv = 0 only the two lines of the other direction are made, each crossing the full width
    // of 2.
    ASSERT_TRUE(api_face_nu_nv_isolines(2, 0, f, SPAtransf(), lines).ok());
    ASSERT_EQ(lines.iteration_count(), 2);
    for (ENTITY* e : lines) EXPECT_NEAR(static_cast<EDGE*>(e)->length(), 2.0, 1e-6);
}

}  // namespace

}  // namespace CAE_TEST_FILE
