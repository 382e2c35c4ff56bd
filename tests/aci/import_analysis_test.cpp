// Import clean-up: body classification (flags, placement, shift), face-containment repair,
// attribute clean-up, single bodies and wire bodies.

#include <gtest/gtest.h>

#include <cmath>

#include "aci/impl/aci_BodyKinds.h"
#include "kernel/entity_list.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_Set.h"
#include "aci/impl/aci_caxImport.h"
#include "fixtures/kernel_fixtures.h"
#include "aci/impl/aci_ValidMesh.h"
#include "attrib_flat_test_util.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"

namespace CAE_TEST_FILE {

using namespace attrib_flat_test;

namespace {

struct Analysis {
    // The starting values -1 and -9 lie outside the results the tests expect, so an output the
    // call leaves unwritten makes a comparison fail.
    int status = -1;
    int flags[7] = {-9, -9, -9, -9, -9, -9, -9};
    int planar = -9;
    cax_Transform placement{};
    cax_Transform shift{};
};

Analysis Analyze(BODY* body, double tol = 1e-6) {
    Analysis a;
    // A rotation has no entry above 1 in size, so 42 and 43 cannot be mistaken for a computed
    // matrix entry.
    a.placement.m[0][0] = 42.0;   // a marker: untouched unless planar
    a.shift.m[0][0] = 43.0;
    cax_BODY h = CaxBody(body);
    a.status = cax_AnalyzeBody(tol, a.flags, &h, &a.placement, &a.shift, &a.planar);
    return a;
}

void Apply(const cax_Transform& t, const SPAposition& p, double out[3]) {
    const double in[3] = {p.x(), p.y(), p.z()};
    // Rows hold the rotation and column 3 the translation, so a point is rotated first and then
    // moved. The fourth row is not used.
    for (int i = 0; i < 3; ++i) out[i] = t.m[i][0] * in[0] + t.m[i][1] * in[1] + t.m[i][2] * in[2] + t.m[i][3];
}

// A planar wire body through points of a tilted plane (normal (0, -1, 1)).
BODY* TiltedWire() {
    // The points all satisfy z - y = 3, so they share one plane. Three points make an open wire of
    // two edges.
    const SPAposition pts[] = {{-2, 0, 3}, {4, 1, 4}, {1, 5, 8}};
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 3, pts, wire).ok());
    return wire;
}

// A sheet body of one flat disc (two-sided, both sides outside) in the plane z = 2.
BODY* SheetDisc() {
    FACE* face = nullptr;
    // The centre at x = -5 with radius 1 puts the whole disc at negative x, from -6 to -4, so the
    // analysis has something to shift.
    EXPECT_TRUE(api_make_planar_disk(SPAposition(-5, 0, 2), SPAunit_vector(0, 0, 1), 1.0, face).ok());
    BODY* body = nullptr;
    EXPECT_TRUE(api_mk_by_faces(nullptr, 1, &face, body).ok());
    ENTITY_LIST faces = attrib_test::Faces(body);
    for (int i = 0; i < faces.iteration_count(); ++i) {
        // The sides are set by hand, so the result does not depend on what the face-making calls
        // choose by default.
        static_cast<FACE*>(faces[i])->set_sides(DOUBLE_SIDED);
        static_cast<FACE*>(faces[i])->set_cont(BOTH_OUTSIDE);
    }
    return body;
}

class Import : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
};

TEST_F(Import, SolidBodyIsNeitherPlanarNorPlaced) {
    const Analysis a = Analyze(kernel_fixtures::make_cuboid());
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.planar, 0);
    // The expected flags are compared one by one, with the index in the failure message. The solid
    // differs from the planar sheet below at indices 0 and 2.
    const int expected[7] = {0, 1, 0, 1, 1, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(a.flags[i], expected[i]) << i;
    // The markers are still there, so neither matrix is written for a body that is not planar.
    EXPECT_EQ(a.placement.m[0][0], 42.0);
    EXPECT_EQ(a.shift.m[0][0], 43.0);
}

TEST_F(Import, PlanarWireIsPlacedOntoXYAndShiftedIntoPositiveX) {
    BODY* wire = TiltedWire();
    ASSERT_NE(wire, nullptr);
    const Analysis a = Analyze(wire);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.planar, 1);
    // Index 6 is the one flag in which this wire differs from the planar sheet in the next test.
    const int expected[7] = {1, 1, 1, 1, 1, 0, 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(a.flags[i], expected[i]) << i;
    ENTITY_LIST vertices = attrib_test::Vertices(wire);
    ASSERT_EQ(vertices.iteration_count(), 3);
    double minX = 1e9;
    for (int i = 0; i < 3; ++i) {
        double placed[3], shifted[3];
        const SPAposition p = static_cast<VERTEX*>(vertices[i])->geometry()->coords();
        Apply(a.placement, p, placed);
        EXPECT_NEAR(placed[2], 0.0, 1e-9) << "placed onto the XY plane";
        const SPAposition q(placed[0], placed[1], placed[2]);
        // The shift applies to points that are already placed. Applying it to the original
        // coordinates would move them along the wrong axis, so the order is placement, then shift.
        Apply(a.shift, q, shifted);
        minX = std::min(minX, shifted[0]);
        // The shift runs along x alone, so y has to come through unchanged.
        EXPECT_NEAR(shifted[1], placed[1], 1e-12);
    }
    // The leftmost vertex lands exactly on x = 0. Checking vertices is enough here, because a
    // straight edge reaches its smallest x at one of its ends.
    EXPECT_NEAR(minX, 0.0, 1e-9);
    // The placement is rigid: the distance between two vertices is kept.
    const SPAposition p0 = static_cast<VERTEX*>(vertices[0])->geometry()->coords();
    const SPAposition p1 = static_cast<VERTEX*>(vertices[1])->geometry()->coords();
    double a0[3], a1[3];
    Apply(a.placement, p0, a0);
    Apply(a.placement, p1, a1);
    EXPECT_NEAR(std::hypot(a0[0] - a1[0], a0[1] - a1[1], a0[2] - a1[2]), (p1 - p0).len(), 1e-9);
}

TEST_F(Import, PlanarSheetAndMixedBodies) {
    BODY* sheet = SheetDisc();
    ASSERT_NE(sheet, nullptr);
    Analysis a = Analyze(sheet);
    EXPECT_EQ(a.planar, 1);
    const int expected[7] = {1, 1, 1, 1, 1, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(a.flags[i], expected[i]) << i;
    EXPECT_NE(a.shift.m[0][0], 43.0) << "the disc reaches x < 0: a shift is written";
    // The disc reaches down to x = -6, so a shift of 6 brings its rim to x = 0. The rim has no
    // vertex at a known place, so the matrix entry is checked directly.
    EXPECT_NEAR(a.shift.m[0][3], 6.0, 1e-6);

    // A wire outside the sheet's plane: not planar.
    const SPAposition far[] = {{0, 0, 2}, {0, 0, 9}};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 2, far, wire).ok());
    const Analysis w = Analyze(wire);
    EXPECT_EQ(w.planar, 1) << "two points lie in a plane";
    // The wire goes into the sheet body, so the sheet is the one analysed from here on.
    ASSERT_TRUE(api_combine_body(wire, sheet).ok());
    a = Analyze(sheet);
    EXPECT_EQ(a.planar, 0);
    EXPECT_EQ(a.flags[6], 0) << "a body with sheet faces and wires";
}

TEST_F(Import, FaceContainmentRepair) {
    // A single-sided free face: its edges have curves and no partners.
    FACE* face = nullptr;
    ASSERT_TRUE(api_make_planar_disk(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 1.0, face).ok());
    BODY* body = nullptr;
    ASSERT_TRUE(api_mk_by_faces(nullptr, 1, &face, body).ok());
    face = static_cast<FACE*>(attrib_test::Faces(body)[0]);
    // Sets up the state to be repaired: an open face marked as one-sided, as if it bounded a
    // solid.
    face->set_sides(SINGLE_SIDED);
    BODY* solid = kernel_fixtures::make_cuboid();
    cax_BODY h = CaxBody(body), hs = CaxBody(solid);
    EXPECT_EQ(cax_FixCorvaneFaceCont(&h), 0);
    // The repair works in place, and the handle still refers to the same body.
    EXPECT_EQ(h.body, body);
    EXPECT_EQ(face->sides(), DOUBLE_SIDED);
    EXPECT_EQ(face->cont(), BOTH_OUTSIDE);
    // In a solid each edge is shared by two faces, so its coedges have partners, and the repair
    // must not touch these faces.
    EXPECT_EQ(cax_FixCorvaneFaceCont(&hs), 0);
    ENTITY_LIST faces = attrib_test::Faces(solid);
    for (int i = 0; i < faces.iteration_count(); ++i)
        EXPECT_EQ(static_cast<FACE*>(faces[i])->sides(), SINGLE_SIDED) << "closed faces keep their sidedness";
}

TEST_F(Import, UpdateAttributesFoldsTheTransformAndStripsSystemAttributes) {
    BODY* body = kernel_fixtures::make_cuboid();
    ENTITY_LIST faces = attrib_test::Faces(body);
    ENTITY_LIST edges = attrib_test::Edges(body);
    // One mark each on a face, an edge and the body itself, because the clean-up has to reach all
    // three levels.
    new aci_Set(faces[0], 1, SPLIT_COPY, MERGE_EXPAND);
    new aci_BoolMark(edges[0], 1, 2, 3);
    new aci_BoolMark(body, 1, 2, 3);
    // The move is held in the body's transform, while the vertex points keep their local
    // coordinates until the clean-up folds it in.
    ASSERT_TRUE(api_apply_transf(body, translate_transf(SPAvector(0, 0, 100))).ok());
    cax_ENTITY h = CaxEntity(body);
    EXPECT_EQ(cax_UpdateAttributes(&h), 0);
    EXPECT_EQ(h.entity, body);
    EXPECT_EQ(body->transform(), nullptr);
    EXPECT_EQ(aci_Set::FirstSet(faces[0]), nullptr);
    EXPECT_EQ(aci_BoolMark::First(edges[0]), nullptr);
    EXPECT_EQ(aci_BoolMark::First(body), nullptr);
    ENTITY_LIST vertices = attrib_test::Vertices(body);
    double minZ = 1e9;
    for (int i = 0; i < vertices.iteration_count(); ++i)
        minZ = std::min(minZ, static_cast<VERTEX*>(vertices[i])->geometry()->coords().z());
    // These are the raw vertex coordinates. The cuboid's lowest points were at z = -15, so 85
    // shows that the shift of 100 went into the geometry and was not just dropped with the
    // transform.
    EXPECT_NEAR(minZ, 85.0, 1e-9);
}

TEST_F(Import, WireAndSingleBodies) {
    EDGE* e1 = nullptr;
    EDGE* e2 = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), e1).ok());
    ASSERT_TRUE(api_mk_ed_line(SPAposition(1, 0, 0), SPAposition(1, 1, 0), e2).ok());
    BODY* cuboid = kernel_fixtures::make_cuboid();
    FACE* face = static_cast<FACE*>(attrib_test::Faces(cuboid)[0]);

    cax_ENTITY_LIST withFace = cax_CreateEntityList(2);
    withFace.items[0] = e1;
    withFace.items[1] = face;
    // A made-up pointer that is compared but never followed. If the call wrote the output on
    // failure, even with null, the comparison below would notice.
    cax_BODY out{reinterpret_cast<BODY*>(0x1)};
    EXPECT_EQ(cax_MakeWireBody(&withFace, &out), 1);
    EXPECT_EQ(out.body, reinterpret_cast<BODY*>(0x1)) << "the output is left untouched";
    // Clearing a list releases the list and not the entities in it: e1 goes into the next list and
    // is used again.
    cax_ClearEntityList(&withFace);

    cax_ENTITY_LIST edges = cax_CreateEntityList(2);
    edges.items[0] = e1;
    edges.items[1] = e2;
    EXPECT_EQ(cax_MakeWireBody(&edges, &out), 0);
    ASSERT_NE(out.body, nullptr);
    EXPECT_EQ(attrib_test::Edges(out.body).iteration_count(), 2);
    // A body made of edges alone has the dimension mask 4.
    EXPECT_EQ(aci_GetDimensionMask(out.body), 4);
    cax_ClearEntityList(&edges);

    // Two bodies gathered into one.
    BODY* a = kernel_fixtures::make_cuboid();
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    cax_ENTITY_LIST bodies = cax_CreateEntityList(2);
    bodies.items[0] = a;
    bodies.items[1] = b;
    cax_BODY single{nullptr};
    EXPECT_EQ(cax_Make_SingleBody(&bodies, &single), 0);
    ASSERT_EQ(single.body, a);
    // The small cuboid lies inside the first one, yet all 6 + 6 faces remain. The bodies are
    // gathered side by side in the first one and not united by a Boolean.
    EXPECT_EQ(attrib_test::Faces(a).iteration_count(), 12);
    cax_ClearEntityList(&bodies);
}

}  // namespace

}  // namespace CAE_TEST_FILE
