// Body kinds, tolerances, gaps and transforms: dimension masks and body types, sheet and wire
// bodies, the plane of a planar sheet, tolerant entities above a value, the largest gap and
// tolerance, and the conversion and application of flat-interface transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Workaround.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_Transform.h"
#include "cax/impl/cax_Types.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Fixture for tests that build small bodies through the kernel, rewire their topology or geometry
// inside aci_InModifyBracket where a special shape is needed, and then check what the aci_
// functions report. In the dimension mask, bit 1 stands for solid faces, bit 2 for sheet faces and
// bit 4 for wires held by a shell.
class BodyKinds : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

// A sheet body of planar disks (radius 1) with the given centres and normal.
BODY* Disks(const std::vector<SPAposition>& centres, const SPAunit_vector& normal) {
    // The checks in this helper are EXPECT and not ASSERT because a fatal assertion can only be
    // used in a function that returns void.
    std::vector<FACE*> faces;
    for (const SPAposition& c : centres) {
        FACE* f = nullptr;
        EXPECT_TRUE(api_make_planar_disk(c, normal, 1.0, f).ok());
        faces.push_back(f);
    }
    BODY* body = nullptr;
    EXPECT_TRUE(api_mk_by_faces(nullptr, static_cast<int>(faces.size()), faces.data(), body).ok());
    // This step is what makes the disks sheet faces; a disk used without it counts as a solid
    // face, as OnlyTheFirstShellOfEachLumpDecides shows.
    EXPECT_TRUE(api_body_to_2d(body).ok());
    return body;
}

// Double-sided with both sides outside means no material on either side, so the face counts as a
// sheet face even when its neighbours in the shell bound a solid.
void MakeSheetFace(FACE* f) {
    aci_InModifyBracket([&](outcome&) {
        f->set_sides(DOUBLE_SIDED);
        f->set_cont(BOTH_OUTSIDE);
    });
}

// A wire body whose wire lies in a shell (moved there from the body).
BODY* ShellWireBody() {
    const SPAposition pts[3] = {SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 1, 0)};
    BODY* body = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 3, pts, body).ok());
    // The wire must hang from a shell to be counted: a wire held directly by the body leaves the
    // mask at 0 instead of 4.
    aci_fix_wire_body_bug(body);
    return body;
}

cax_Transform Identity() {
    cax_Transform t{};
    cax_Transform_FillIdentity(&t);
    return t;
}

// Rotation by 90 degrees about z, translation (1, 2, 3).
cax_Transform RotZ90() {
    cax_Transform t = Identity();
    // Entries are m[row][column], applied to column vectors: the first column sends x to y, the
    // second sends y to -x, and column 3 holds the translation.
    t.m[0][0] = 0, t.m[0][1] = -1, t.m[1][0] = 1, t.m[1][1] = 0;
    t.m[0][3] = 1, t.m[1][3] = 2, t.m[2][3] = 3;
    return t;
}

// Returns the first listed vertex in model space by applying the body's transform, if it has one.
// The result is therefore the same whether a movement is still held in the transform or already
// folded into the geometry. The body must have at least one vertex.
SPAposition FirstVertex(BODY* b) {
    ENTITY_LIST vs;
    api_get_vertices(b, vs);
    return static_cast<VERTEX*>(vs[0])->geometry()->coords() * (b->transform() ? b->transform()->transform() : SPAtransf());
}

}  // namespace

TEST_F(BodyKinds, DimensionTypeFromMaskTable) {
    // A single bit gives its own type (1, 2, and 4 gives 3) and two or more of them give 4. Higher
    // bits have no effect in these rows: 8 answers like 0, and 9 answers like 1.
    const int table[][2] = {{0, 3}, {1, 1}, {2, 2}, {4, 3}, {3, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 3}, {9, 1}};
    for (const auto& row : table) EXPECT_EQ(aci_DimensionTypeFromMask(row[0]), row[1]) << "mask " << row[0];
}

TEST_F(BodyKinds, MasksAndTypesOfSolidsSheetsAndWires) {
    BODY* solid = kernel_fixtures::make_cuboid();
    EXPECT_EQ(aci_GetDimensionMask(solid), 1);
    EXPECT_EQ(aci_GetBodyType(solid), 1);
    EXPECT_FALSE(aci_IsSheetBody(solid));
    EXPECT_TRUE(aci_LumpHasSolidFace(solid->lump()));
    EXPECT_FALSE(aci_LumpHasSolidFace(nullptr));

    // One sheet face among solid faces: both bits, type 4.
    MakeSheetFace(static_cast<FACE*>(attrib_test::Faces(solid)[0]));
    EXPECT_EQ(aci_GetDimensionMask(solid), 3);
    EXPECT_EQ(aci_DimensionTypeFromMask(aci_GetDimensionMask(solid)), 4);
    EXPECT_EQ(aci_GetBodyType(solid), 4);
    // A sheet face is present, but the solid faces beside it in the same shell rule out a sheet
    // body.
    EXPECT_FALSE(aci_IsSheetBody(solid));

    BODY* sheet = Disks({SPAposition(0, 0, 0)}, SPAunit_vector(0, 0, 1));
    EXPECT_EQ(aci_GetDimensionMask(sheet), 2);
    EXPECT_TRUE(aci_IsSheetBody(sheet));
    EXPECT_FALSE(aci_IsWireBody(sheet));
    EXPECT_FALSE(aci_LumpHasSolidFace(sheet->lump()));
    EXPECT_EQ(aci_GetBodyType(sheet), 2);

    // Wires held by the body itself do not set the wire bit and are not examined.
    EDGE* line = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), line).ok());
    BODY* bodyWire = nullptr;
    // Links are set in both directions, from owner to part and back, since the wire has to know
    // its body and the coedge its wire.
    aci_InModifyBracket([&](outcome&) {
        COEDGE* c = new COEDGE(line);
        WIRE* w = new WIRE(c);
        c->set_wire(w);
        bodyWire = new BODY(w);
        w->set_body(bodyWire);
    });
    // Confirms the wire really hangs from the body with no lump, so the mask of 0 below comes from
    // skipping that wire.
    ASSERT_NE(bodyWire->wire(), nullptr);
    ASSERT_EQ(bodyWire->lump(), nullptr);
    EXPECT_EQ(aci_GetDimensionMask(bodyWire), 0);
    // Mask 0 gives the same type as a wire mask, so type 3 alone does not prove that a wire was
    // found.
    EXPECT_EQ(aci_DimensionTypeFromMask(0), 3);
    EXPECT_FALSE(aci_IsWireBody(bodyWire));

    BODY* shellWire = ShellWireBody();
    EXPECT_EQ(aci_GetDimensionMask(shellWire), 4);
    EXPECT_TRUE(aci_IsWireBody(shellWire));
    EXPECT_FALSE(aci_IsSheetBody(shellWire));
    EXPECT_EQ(aci_GetBodyType(shellWire), 3);

    // Anything that is not a body gives mask -1, which stays distinct from the 0 of a body in
    // which nothing was counted; the body type uses 0 for that case.
    EXPECT_EQ(aci_GetDimensionMask(solid->lump()), -1);
    EXPECT_EQ(aci_GetDimensionMask(nullptr), -1);
    EXPECT_EQ(aci_GetBodyType(solid->lump()), 0);
    for (BODY* b : {solid, sheet, bodyWire, shellWire}) api_del_entity(b);
}

TEST_F(BodyKinds, OnlyTheFirstShellOfEachLumpDecides) {
    // Sheet body whose lump gets a second shell with a solid face: still a sheet body.
    BODY* sheet = Disks({SPAposition(0, 0, 0)}, SPAunit_vector(0, 0, 1));
    FACE* solidFace = nullptr;
    ASSERT_TRUE(api_make_planar_disk(SPAposition(0, 0, 5), SPAunit_vector(0, 0, 1), 1.0, solidFace).ok());
    aci_InModifyBracket([&](outcome&) {
        // The new disk was not made two-dimensional, so it brings the solid bit. It is chained
        // behind the sheet shell, where only code that walks past the first shell can see it.
        SHELL* second = new SHELL(solidFace);
        sheet->lump()->shell()->set_next(second);
        second->set_lump(sheet->lump());
    });
    EXPECT_TRUE(aci_IsSheetBody(sheet));
    // The mask does visit the second shell (1 + 2 = 3), so it can disagree with aci_IsSheetBody on
    // the same body.
    EXPECT_EQ(aci_GetDimensionMask(sheet), 3);

    // A lump whose first shell is empty is not a wire lump (and the test ends).
    BODY* wire = ShellWireBody();
    aci_InModifyBracket([&](outcome&) {
        LUMP* empty = new LUMP(new SHELL());
        empty->shell()->set_lump(empty);
        // The old first lump must be linked behind the empty one before the body's lump pointer is
        // replaced; in the other order the empty lump would be linked to itself.
        empty->set_next(wire->lump());
        wire->set_lump(empty);
        empty->set_body(wire);
    });
    // The lump with the real wire is still in the chain, but the empty first lump has already
    // settled the answer.
    EXPECT_FALSE(aci_IsWireBody(wire));
    api_del_entity(sheet);
    api_del_entity(wire);
}

TEST_F(BodyKinds, PointWireDoesNotMakeAWireBody) {
    BODY* body = nullptr;
    // Built from the bottom up: one vertex, an edge that starts and ends at it and has no curve,
    // then coedge, wire, shell, lump and body. Each container above the coedge is also entered in
    // its part as the owner.
    aci_InModifyBracket([&](outcome&) {
        VERTEX* v = new VERTEX(new APOINT(SPAposition(1, 2, 3)));
        EDGE* e = new EDGE(v, v, nullptr);
        COEDGE* c = new COEDGE(e);
        WIRE* w = new WIRE(c);
        c->set_wire(w);
        SHELL* s = new SHELL();
        s->set_wire(w);
        w->set_shell(s);
        LUMP* l = new LUMP(s);
        s->set_lump(l);
        body = new BODY(l);
        l->set_body(body);
    });
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(aci_IsPointWire(body->lump()->shell()->wire()->coedge()));
    EXPECT_FALSE(aci_IsWireBody(body));

    BODY* real = ShellWireBody();
    EXPECT_FALSE(aci_IsPointWire(real->lump()->shell()->wire()->coedge()));
    api_del_entity(body);
    api_del_entity(real);
}

TEST_F(BodyKinds, SheetPlane) {
    // The nines are values that no expected result contains, so an output that was never written
    // would show up.
    cax_Point p{9, 9, 9};
    cax_Vector n{9, 9, 9};
    bool noFaces = false;

    // Both disks lie in z = 2, so one plane fits them, and the reported point is the root point of
    // the first face's plane.
    BODY* coplanar = Disks({SPAposition(0, 0, 2), SPAposition(5, 0, 2)}, SPAunit_vector(0, 0, 1));
    EXPECT_TRUE(aci_GetSheetPlane(coplanar, &p, &n, &noFaces));
    EXPECT_FALSE(noFaces);
    const plane& first =
        static_cast<const plane&>(static_cast<FACE*>(attrib_test::Faces(coplanar)[0])->geometry()->equation());
    EXPECT_NEAR(p.x, first.root_point().x(), 1e-12);
    EXPECT_NEAR(p.y, first.root_point().y(), 1e-12);
    EXPECT_NEAR(p.z, 2.0, 1e-12);
    // Only the normal's axis is checked, because its sign may go either way.
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);

    // The normals agree but the disks lie at z = 0 and z = 1, so equal directions alone are not
    // enough.
    BODY* parallel = Disks({SPAposition(0, 0, 0), SPAposition(5, 0, 1)}, SPAunit_vector(0, 0, 1));
    EXPECT_FALSE(aci_GetSheetPlane(parallel, &p, &n, &noFaces));

    BODY* solid = kernel_fixtures::make_cuboid();
    EXPECT_FALSE(aci_GetSheetPlane(solid, &p, &n, &noFaces));

    // A flat spline sheet face tilted so that its box is thick along x, y and z.
    BODY* tilted = Disks({SPAposition(0, 0, 0)}, SPAunit_vector(1, 1, 1));
    FACE* f = static_cast<FACE*>(attrib_test::Faces(tilted)[0]);
    aci_InModifyBracket([&](outcome&) {
        const plane& pl = static_cast<const plane&>(f->geometry()->equation());
        // Both directions are scaled to length 3, which gives a 6 by 6 patch centred on the root
        // point, large enough to contain the disk of radius 1.
        const SPAvector u = pl.u_deriv() * (3.0 / pl.u_deriv().len());
        const SPAvector v = pl.v_deriv() * (3.0 / pl.v_deriv().len());
        bs3_surface bs = bs3_surface_bilinear(pl.root_point() - u - v, pl.root_point() + u - v,
                                              pl.root_point() - u + v, pl.root_point() + u + v);
        spline sp(bs);
        bs3_surface_delete(bs);
        f->set_geometry(make_surface(sp));
    });
    // Without a spline here the face would be answered as a plane and the box test would not be
    // reached.
    ASSERT_EQ(f->geometry()->identity(), SPLINE_TYPE);
    EXPECT_FALSE(aci_GetSheetPlane(tilted, &p, &n, &noFaces));

    // The same flat spline lying in z = 0: thin along z, so its centroid plane is taken.
    BODY* flat = Disks({SPAposition(0, 0, 0)}, SPAunit_vector(0, 0, 1));
    FACE* g = static_cast<FACE*>(attrib_test::Faces(flat)[0]);
    aci_InModifyBracket([&](outcome&) {
        bs3_surface bs = bs3_surface_bilinear(SPAposition(-3, -3, 0), SPAposition(3, -3, 0), SPAposition(-3, 3, 0),
                                              SPAposition(3, 3, 0));
        spline sp(bs);
        bs3_surface_delete(bs);
        g->set_geometry(make_surface(sp));
    });
    EXPECT_TRUE(aci_GetSheetPlane(flat, &p, &n, &noFaces));
    EXPECT_NEAR(p.z, 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-9);

    BODY* empty = nullptr;
    ASSERT_TRUE(api_body(empty).ok());
    // Reset after the earlier calls, so the zeros below prove that the call wrote them.
    p = {9, 9, 9};
    n = {9, 9, 9};
    // A body without faces still answers true, with the origin and +z as the plane; a caller has
    // to look at noFaces to tell this from a real plane.
    EXPECT_TRUE(aci_GetSheetPlane(empty, &p, &n, &noFaces));
    EXPECT_TRUE(noFaces);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, 0.0);
    EXPECT_EQ(n.z, 1.0);
    for (BODY* b : {coplanar, parallel, solid, tilted, flat, empty}) api_del_entity(b);
}

TEST_F(BodyKinds, EntitiesAboveToleranceAndGaps) {
    BODY* box = kernel_fixtures::make_cuboid();
    // An unmodified box reports 1e-6 and not zero.
    EXPECT_DOUBLE_EQ(aci_GetMaxGap(box), 1e-6);
    ENTITY_LIST none;
    // Even with a value of 0.0 nothing is listed, because ordinary edges and vertices are not
    // considered, only tolerant ones.
    EXPECT_FALSE(aci_GetEntitiesAboveTolerance(box, 0.0, none, false));

    ENTITY_LIST edges = attrib_test::Edges(box);
    ENTITY_LIST vertices = attrib_test::Vertices(box);
    TEDGE* te = nullptr;
    TVERTEX* tv = nullptr;
    // One edge and one vertex become tolerant in a single bracket; the second replacement runs
    // only if the first succeeded.
    aci_InModifyBracket([&](outcome& r) {
        r = api_replace_edge_with_tedge(static_cast<EDGE*>(edges[0]), te, 0.01);
        if (r.ok()) r = api_replace_vertex_with_tvertex(static_cast<VERTEX*>(vertices[7]), tv, 0.02);
    });
    ASSERT_NE(te, nullptr);
    ASSERT_NE(tv, nullptr);
    // The stored tolerances are read back, so the later checks do not depend on the kernel keeping
    // exactly the requested 0.01 and 0.02.
    const double edgeTol = te->get_tolerance();
    const double vertexTol = tv->get_tolerance();

    ENTITY_LIST listed;
    EXPECT_TRUE(aci_GetEntitiesAboveTolerance(box, 0.005, listed, false));
    ASSERT_EQ(listed.iteration_count(), 2);
    EXPECT_EQ(listed[0], te->coedge()) << "the coedge, not the edge, and before the vertices";
    EXPECT_EQ(listed[1], tv);

    ENTITY_LIST strict;
    EXPECT_TRUE(aci_GetEntitiesAboveTolerance(box, edgeTol, strict, false));
    ASSERT_EQ(strict.iteration_count(), 1) << "an edge whose tolerance equals the value is not listed";
    EXPECT_EQ(strict[0], tv);

    // Entries the caller put in count for the answer.
    ENTITY_LIST prefilled;
    prefilled.add(box);
    // The value 1.0 is above both tolerances, so nothing is added and the box put in beforehand is
    // the only reason for the true answer. Pass an empty list when the answer should describe the
    // body.
    EXPECT_TRUE(aci_GetEntitiesAboveTolerance(box, 1.0, prefilled, false));
    EXPECT_EQ(prefilled.iteration_count(), 1);

    EXPECT_DOUBLE_EQ(aci_GetMaxGap(box), std::max(edgeTol, vertexTol));
    api_del_entity(box);
}

namespace {
int g_messages[4];
int g_messageCount = 0;
// Records the first four codes and goes on counting after that, so extra messages cannot write
// past the array but still show in the count.
void CountMilestone(int code, int*) {
    if (g_messageCount < 4) g_messages[g_messageCount] = code;
    ++g_messageCount;
}
}  // namespace

TEST_F(BodyKinds, MaxEntityTolerance) {
    cax_ZelInfo_SetWipFunctions(CountMilestone, nullptr, nullptr, nullptr);
    g_messageCount = 0;
    ENTITY_LIST empty;
    // Starts at 7.0 to show that the maximum is set to 0.0 even when the answer is false.
    double max = 7.0;
    EXPECT_FALSE(aci_GetMaxEntityTolerance(empty, 0.0, &max, true));
    EXPECT_EQ(max, 0.0);
    // With the last argument true, one message with code 15 is sent; the call further down passes
    // false and sends none.
    ASSERT_EQ(g_messageCount, 1);
    EXPECT_EQ(g_messages[0], 15);

    // A box whose vertex is moved off its edges: every edge and vertex is measured, tolerant
    // or not.
    BODY* box = kernel_fixtures::make_cuboid();
    VERTEX* v = static_cast<VERTEX*>(attrib_test::Vertices(box)[0]);
    // Moves the vertex point 0.05 along x and leaves the edge curves where they were, which opens
    // a gap that lies between the 0.01 and 0.1 checked below.
    aci_InModifyBracket([&](outcome&) {
        const SPAposition p = v->geometry()->coords();
        v->geometry()->set_coords(SPAposition(p.x() + 0.05, p.y(), p.z()));
    });
    ENTITY_LIST list;
    list.add(box);
    g_messageCount = 0;
    EXPECT_TRUE(aci_GetMaxEntityTolerance(list, 0.01, &max, false));
    EXPECT_EQ(g_messageCount, 0);
    EXPECT_GT(max, 0.01);
    EXPECT_LT(max, 0.1);
    double again = 0;
    // The answer only says whether the maximum exceeds the given value; the maximum itself is
    // written in both cases.
    EXPECT_FALSE(aci_GetMaxEntityTolerance(list, 1.0, &again, false));
    EXPECT_DOUBLE_EQ(again, max);
    // Takes the counting callback out again, so that it does not stay installed for tests that run
    // later.
    cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
    api_del_entity(box);
}

TEST_F(BodyKinds, MakeAcisTransfReadsColumns) {
    SPAtransf tr;
    // Traced by hand: (1, 0, 0) turns into (0, 1, 0) and moves to (1, 3, 3), while (0, 1, 0) turns
    // into (-1, 0, 0) and moves to (0, 2, 3). Reading rows as columns would turn the other way.
    aci_MakeAcisTransf(RotZ90(), tr);
    const SPAposition q = SPAposition(1, 0, 0) * tr;
    EXPECT_NEAR(q.x(), 1.0, 1e-12);
    EXPECT_NEAR(q.y(), 3.0, 1e-12);
    EXPECT_NEAR(q.z(), 3.0, 1e-12);
    const SPAposition r = SPAposition(0, 1, 0) * tr;
    EXPECT_NEAR(r.x(), 0.0, 1e-12);
    EXPECT_NEAR(r.y(), 2.0, 1e-12);
    EXPECT_FALSE(tr.reflect());
    EXPECT_DOUBLE_EQ(tr.scaling(), 1.0);
}

TEST_F(BodyKinds, ApplyAndPositionAndRemoveTransforms) {
    BODY* box = kernel_fixtures::make_cuboid(2, 2, 2);
    const SPAposition before = FirstVertex(box);
    // A null transform counts as success and moves nothing.
    EXPECT_TRUE(aci_ApplyTransform(box, nullptr).ok());
    const SPAposition same = FirstVertex(box);
    EXPECT_EQ((same - before).len(), 0.0);

    const cax_Transform rot = RotZ90();
    ASSERT_TRUE(aci_ApplyTransform(box, &rot).ok());
    SPAtransf tr;
    aci_MakeAcisTransf(rot, tr);
    EXPECT_NEAR((FirstVertex(box) - before * tr).len(), 0.0, 1e-9);

    // Position: the body's own transform is folded in, identities are skipped, each applied
    // transform ends folded into the geometry.
    BODY* placed = kernel_fixtures::make_cuboid(2, 2, 2);
    const SPAposition p0 = FirstVertex(placed);
    cax_Transform shift = Identity();
    shift.m[0][3] = 10;
    aci_PositionBody(placed, Identity(), shift);
    // A missing transform and an identity both mean that the movement now sits in the geometry.
    EXPECT_TRUE(!placed->transform() || placed->transform()->transform().identity());
    EXPECT_NEAR((FirstVertex(placed) - (p0 + SPAvector(10, 0, 0))).len(), 0.0, 1e-9);
    // The two transforms act one after the other on the already shifted body. For example (10, 0,
    // 0) goes to (1, 12, 3) and then to (-11, 3, 6).
    aci_PositionBody(placed, rot, rot);
    EXPECT_TRUE(!placed->transform() || placed->transform()->transform().identity());
    EXPECT_NEAR((FirstVertex(placed) - ((p0 + SPAvector(10, 0, 0)) * tr) * tr).len(), 0.0, 1e-9);

    // Removal: a failure (an entity that is not a body) does not stop the loop; the answer is
    // the last one's.
    ENTITY_LIST bodies;
    // The lump fails as a non-body, but the box comes last and succeeds, so the answer is true.
    bodies.add(placed->lump());
    bodies.add(box);
    EXPECT_TRUE(aci_RemoveTransforms(bodies));
    EXPECT_TRUE(!box->transform() || box->transform()->transform().identity());
    // The box is back where it was before the rotation, so aci_ApplyTransform had left the
    // rotation in the body's transform, unlike aci_PositionBody, which folds it in. Removing a
    // transform therefore undoes a movement that has not been folded.
    EXPECT_NEAR((FirstVertex(box) - before).len(), 0.0, 1e-9) << "geometry untouched by the removal";
    ENTITY_LIST failingLast;
    // The same two entities in reverse order give false, although the box itself was handled; a
    // true answer does not prove that every entry succeeded.
    failingLast.add(box);
    failingLast.add(placed->lump());
    EXPECT_FALSE(aci_RemoveTransforms(failingLast));
    api_del_entity(box);
    api_del_entity(placed);
}

}  // namespace CAE_TEST_FILE
