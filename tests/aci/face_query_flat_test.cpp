// Flat interface of one face for its interface object: what the wrappers add to the face
// services (null handles, list and array hand-over, the int answers, the apex of a cone).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_caxFace.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include "app/mem/mem_Alloc.h"
#include "attrib_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/geometry.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Runs the flat face functions on kernel-built blocks, cylinders and cones and compares their
// answers with values known from the geometry or read from the kernel itself. Handles are built on
// the stack around kernel FACE pointers, and many outputs are preset to odd values so that an
// untouched one can be told from a written one. Tests that need a body make their own and delete
// it last, since the handles and returned entities point into it. Where a test casts returned
// objects back to coedges or vertices, NameSelves must run before the queries.
class FaceQueryFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }

    // Every coedge and vertex of the body names itself as its interface object.
    static void NameSelves(BODY* body) {
        // Both queries fill this one list, so a single loop below covers coedges and vertices.
        ENTITY_LIST all;
        api_get_entities(body, all, topo_filter::COEDGE);
        api_get_entities(body, all, topo_filter::VERTEX);
        aci_InModifyBracket([&](outcome&) {
            // With the entity as its own interface object, a void* handed back by a query can be
            // cast straight to COEDGE* or VERTEX* and followed with kernel calls.
            for (ENTITY* e : all) aci_BackPointer::SetOnEntity(e, e, e);
        });
    }
};

// The status is 0 here, so it does not tell a caller that nothing was written.
// cax_Face_ClosestPoint differs: it answers 1 for a null face.
TEST_F(FaceQueryFlat, NullFaceLeavesEveryOutputAsItWas) {
    int flag = 7;
    double d = 3.5;
    cax_Point p{1, 2, 3};
    cax_ENTITY_LIST list{nullptr, 0};
    // A non-null address, so that writing null over it would show up as well.
    void* obj = &flag;
    EXPECT_EQ(cax_Face_GetSurfaceType(nullptr, &flag), 0);
    EXPECT_EQ(cax_Face_IsClosedInV(nullptr, &flag), 0);
    EXPECT_EQ(cax_Face_IsParamPeriodicU(nullptr, &d, &flag), 0);
    EXPECT_EQ(cax_Face_EvalPosition(nullptr, &p, 0, 0), 0);
    EXPECT_EQ(cax_Face_GetCoedges(nullptr, &list), 0);
    EXPECT_EQ(cax_Face_LoopVertex(nullptr, 1, &obj), 0);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(d, 3.5);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(obj, &flag);
}

TEST_F(FaceQueryFlat, BlockFaceTopologyAndSharedCoedges) {
    BODY* box = kernel_fixtures::make_cuboid(10, 10, 10);
    NameSelves(box);
    FACE *a = nullptr, *b = nullptr;
    attrib_test::AdjacentFaces(box, a, b);
    ASSERT_TRUE(a && b);
    cax_FACE ha{a}, hb{b};
    cax_ENTITY_LIST coedges{nullptr, 0}, unique{nullptr, 0}, vertices{nullptr, 0};
    ASSERT_EQ(cax_Face_GetCoedges(&ha, &coedges), 0);
    ASSERT_EQ(cax_Face_GetCoedgesUnique(&ha, &unique), 0);
    ASSERT_EQ(cax_Face_GetVertices(&ha, &vertices), 0);
    EXPECT_EQ(coedges.count, 4);
    // A square face has four coedges and none repeats, so the unique list is as long as the full
    // one.
    EXPECT_EQ(unique.count, 4);
    EXPECT_EQ(vertices.count, 4);

    // The one coedge of a between a and b, and its partner on b.
    cax_VoidArray between{0, nullptr};
    int any = -1;
    ASSERT_EQ(cax_Face_InBetween(&ha, &hb, &between, &any), 0);
    ASSERT_EQ(any, 1);
    ASSERT_EQ(between.count, 1);
    COEDGE* shared = static_cast<COEDGE*>(between.items[0]);
    // The order of the arguments decides the side: the coedge belongs to the first face given, not
    // to its partner's face.
    EXPECT_EQ(shared->loop()->face(), a);
    cax_COEDGE hc{shared};
    void* partner = nullptr;
    ASSERT_EQ(cax_Face_GetPartnerCoedge(&hb, &hc, &partner), 0);
    EXPECT_EQ(partner, shared->partner());
    // Only the array is freed. The coedges it names belong to the box and go with it.
    mem_Free(between.items);

    // The face opposite a shares nothing: count 0, flag 0, the array untouched.
    FACE* opposite = nullptr;
    // Four neighbours of a answer 1, which leaves one face with 0. The test e != a keeps a,
    // compared with itself, from being taken as its own opposite.
    for (ENTITY* e : attrib_test::Faces(box)) {
        cax_FACE h{static_cast<FACE*>(e)};
        cax_VoidArray none{0, nullptr};
        int f = -1;
        cax_Face_InBetween(&ha, &h, &none, &f);
        if (e != a && f == 0) opposite = static_cast<FACE*>(e);
        mem_Free(none.items);   // the shared coedges of a neighbour are the caller's to free
    }
    ASSERT_NE(opposite, nullptr);
    cax_FACE ho{opposite};
    void* sentinel = &any;
    // Count 5 must drop to 0 while the pointer stays. The items live on the stack here, so this
    // array must not go to mem_Free.
    cax_VoidArray none{5, &sentinel};
    ASSERT_EQ(cax_Face_InBetween(&ha, &ho, &none, &any), 0);
    EXPECT_EQ(any, 0);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.items, &sentinel);

    cax_ClearEntityList(&coedges);
    cax_ClearEntityList(&unique);
    cax_ClearEntityList(&vertices);
    api_del_entity(box);
}

TEST_F(FaceQueryFlat, ConeApexIsAVertexLoopOnASingularLine) {
    BODY* cone = nullptr;
    ASSERT_TRUE(api_make_frustum(4, 2, 2, 0, cone).ok());
    NameSelves(cone);
    FACE* side = kernel_fixtures::first_face_of_type(cone, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    cax_FACE h{side};
    int loops = 0, type = 0;
    ASSERT_EQ(cax_Face_CountLoops(&h, &loops), 0);
    ASSERT_EQ(cax_Face_GetSurfaceType(&h, &type), 0);
    EXPECT_EQ(type, 2);
    ASSERT_EQ(loops, 2);
    void* apex = nullptr;
    // Loops are numbered from 1. The scan does not assume which of the two is the apex, and v
    // starts null on each pass so that an earlier answer cannot carry over.
    for (int n = 1; n <= loops; ++n) {
        void* v = nullptr;
        cax_Face_LoopVertex(&h, n, &v);
        if (v) apex = v;
    }
    ASSERT_NE(apex, nullptr);
    const SPAposition tip = static_cast<VERTEX*>(apex)->geometry()->coords();

    // The apex is a singular line of the surface's parameters; the side is not.
    double u = 0, v = 0;
    cax_Point at{tip.x(), tip.y(), tip.z()};
    ASSERT_EQ(cax_Face_EvalParams(&h, &u, &v, &at), 0);
    int singularU = 0, singularV = 0, any = 0;
    ASSERT_EQ(cax_Face_IsSingularU(&h, u, &singularU), 0);
    ASSERT_EQ(cax_Face_IsSingularV(&h, v, &singularV), 0);
    // Exactly one direction collapses at the tip. The sum accepts 1 + 0 or 0 + 1, so the test does
    // not depend on which parameter runs round the cone.
    EXPECT_EQ(singularU + singularV, 1);
    ASSERT_EQ(cax_Face_HasSingularity(&h, nullptr, nullptr, nullptr, nullptr, &any), 0);
    EXPECT_EQ(any, 1);
    cax_Point onSide{2, 0, 0};
    ASSERT_EQ(cax_Face_EvalParams(&h, &u, &v, &onSide), 0);
    // The two flags still add up to 1 from the apex, so an answer that is not written would fail
    // the check as well.
    cax_Face_IsSingularU(&h, u, &singularU);
    cax_Face_IsSingularV(&h, v, &singularV);
    EXPECT_EQ(singularU + singularV, 0);
    cax_Vector n{0, 0, 0};
    ASSERT_EQ(cax_Face_EvalNormalAtParam(&h, &n, u, v), 0);
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-9);
    // The normal of a cone's side leans along the axis, so its x part is less than 1 and only the
    // sign is checked.
    EXPECT_GT(n.x, 0) << "outward at (2, 0, 0)";
    api_del_entity(cone);
}

// The parameters reached from a known foot nearby are the general inversion's; where the
// iteration cannot serve (at the apex, where the surface has no tangent plane; past the range it
// is held to) the general inversion answers all the same, and the flag says which did.
TEST_F(FaceQueryFlat, ParametersNearAKnownFootFallBackWhereTheyCannotServe) {
    BODY* cone = nullptr;
    ASSERT_TRUE(api_make_frustum(4, 2, 2, 0, cone).ok());
    FACE* side = kernel_fixtures::first_face_of_type(cone, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    cax_FACE h{side};
    double nu = 0, nv = 0;
    cax_Point start{1.5, 0.0, 0.0};
    ASSERT_EQ(cax_Face_EvalParams(&h, &nu, &nv, &start), 0);
    // The start point need not lie on the surface. Evaluating at its parameters gives a point that
    // does, and whose parameters are known to be nu, nv.
    cax_Point on{0, 0, 0};
    cax_Face_EvalPosition(&h, &on, nu, nv);
    double lo = 0, hi = 0, vlo = 0, vhi = 0;
    cax_Face_GetSurfaceRange(&h, &lo, &hi, &vlo, &vhi);
    struct Case {
        const char* what;
        cax_Point near;  // a point on the surface whose parameters are known
        cax_Point p;
        bool narrow;  // held to the range's first tenth in u
        // Expected flag: 1 when the iteration from the known foot answered, 0 when the general
        // inversion did.
        int local;
    };
    const cax_Point apex{0, 0, 4};
    double au = 0, av = 0;
    cax_Point tip = apex;
    cax_Face_EvalParams(&h, &au, &av, &tip);
    for (const Case& c : {Case{"moved off the side", on, {on.x + 0.1, on.y + 0.05, on.z + 0.02}, false, 1},
                          Case{"from the apex", apex, {0.05, 0.02, 3.9}, false, 0},
                          Case{"past a narrow range", on, {on.x + 0.1, on.y, on.z}, true, 0}}) {
        SCOPED_TRACE(c.what);
        // Exact comparison works because near is a plain copy of apex in that case, with no
        // arithmetic in between.
        const bool fromApex = c.near.z == apex.z;
        const double fu = fromApex ? au : nu, fv = fromApex ? av : nv;
        // Order: u low, u high, v low, v high. Only u is narrowed: a u range of 0 to 10 would
        // become 0 to 1.
        const double range[4] = {lo, lo + 0.1 * (hi - lo), vlo, vhi};
        cax_Point p = c.p;
        double u = 0, v = 0, gu = 0, gv = 0;
        int local = -1;
        ASSERT_EQ(cax_Face_EvalParamsNear(&h, &u, &v, &p, fu, fv, c.narrow ? range : nullptr, &local), 0);
        EXPECT_EQ(local, c.local);
        ASSERT_EQ(cax_Face_EvalParams(&h, &gu, &gv, &p), 0);
        // Positions are compared, not parameters: at the apex, or across the seam of a period,
        // different pairs can name the same point.
        cax_Point a{0, 0, 0}, b{0, 0, 0};
        cax_Face_EvalPosition(&h, &a, u, v);
        cax_Face_EvalPosition(&h, &b, gu, gv);
        EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.0, 1e-7);
    }
    api_del_entity(cone);
}

TEST_F(FaceQueryFlat, IsolinesAppendToTheCallersCounts) {
    BODY* cyl = kernel_fixtures::make_cylinder(2, 5);
    // The kernel represents a cylinder as a cone without taper, hence CONE_TYPE.
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    cax_FACE h{side};
    cax_IntArray counts = cax_CreateIntArray(1);
    counts.items[0] = 42;
    counts.count = 1;
    cax_PointArray points = cax_CreatePointArray(3);
    points.values[0] = points.values[1] = points.values[2] = -1;
    ASSERT_EQ(cax_Face_EvalIsolines(&h, 2, &counts, &points), 0);
    ASSERT_GT(counts.count, 1);
    EXPECT_EQ(counts.items[0], 42) << "the caller's counts stay first";
    int total = 0;
    // Starts at 1 because the 42 is the caller's own entry and does not count new points.
    for (int i = 1; i < counts.count; ++i) total += counts.items[i];
    // points.count counts doubles, three to a point, after the caller's first three. Two isolines
    // of 5 points each would give 3 + 3 * 10 = 33.
    EXPECT_EQ(points.count, 3 + 3 * total);
    EXPECT_EQ(points.values[0], -1);
    // Every new point lies on the cylinder of radius 2.
    for (int i = 1; i < points.count / 3; ++i)
        EXPECT_NEAR(std::hypot(points.values[3 * i], points.values[3 * i + 1]), 2.0, 1e-6) << i;
    cax_ClearIntArray(&counts);
    cax_ClearPointArray(&points);
    api_del_entity(cyl);
}

TEST_F(FaceQueryFlat, ContainmentAndFootOnAPlanarFace) {
    BODY* box = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    cax_FACE h{top};
    int closed = -1, type = -1;
    ASSERT_EQ(cax_Face_IsClosedInU(&h, &closed), 0);
    ASSERT_EQ(cax_Face_GetSurfaceType(&h, &type), 0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(type, 1);
    // The box is centred on the origin, so the top is the square from -5 to 5 at z = 5. Answers
    // are 0 inside, 1 off the face and 2 on its boundary. (0, 0, 6) lies over the middle and still
    // gives 1, so the distance from the plane counts too.
    const struct {
        cax_Point p;
        int expected;
    } points[] = {{{0, 0, 5}, 0}, {{0, 0, 6}, 1}, {{20, 0, 5}, 1}, {{5, 0, 5}, 2}};
    for (const auto& c : points) {
        cax_Point p = c.p;
        int out = -1;
        ASSERT_EQ(cax_Face_EvalPoint(&h, &p, &out), 0);
        EXPECT_EQ(out, c.expected) << p.x << " " << p.z;
    }
    cax_Point off{3, 4, 9}, foot{0, 0, 0};
    ASSERT_EQ(cax_Face_GetPointPerpendicular(&h, &off, &foot), 0);
    EXPECT_NEAR(foot.x, 3, 1e-9);
    EXPECT_NEAR(foot.y, 4, 1e-9);
    EXPECT_NEAR(foot.z, 5, 1e-9);
    api_del_entity(box);
}

// The closest point keeps to the bounded face: beyond its edge it lands on the edge, not on the
// surface's projection.
TEST_F(FaceQueryFlat, ClosestPointOfTheBoundedFace) {
    BODY* box = kernel_fixtures::make_cuboid(10, 10, 10);
    FACE* top = kernel_fixtures::planar_face_with_normal(box, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    cax_FACE h{top};
    // On this square the closest point is each of x and y clamped to -5..5, with z = 5. (20, 2, 9)
    // lands on an edge at (5, 2, 5), and (-8, -9, 0) on the corner (-5, -5, 5).
    const struct {
        cax_Point p, expected;
    } cases[] = {{{3, 4, 9}, {3, 4, 5}}, {{20, 2, 9}, {5, 2, 5}}, {{-8, -9, 0}, {-5, -5, 5}}, {{1, 1, 5}, {1, 1, 5}}};
    for (const auto& c : cases) {
        cax_Point p = c.p, out{99, 99, 99};
        ASSERT_EQ(cax_Face_ClosestPoint(&h, &p, &out), 0);
        EXPECT_NEAR(out.x, c.expected.x, 1e-9) << c.p.x;
        EXPECT_NEAR(out.y, c.expected.y, 1e-9) << c.p.x;
        EXPECT_NEAR(out.z, c.expected.z, 1e-9) << c.p.x;
    }
    cax_Point p{1, 1, 1}, out{7, 7, 7};
    // A handle that holds no face, as opposed to the null handle pointer tried next. Both must
    // fail with 1 and leave the 7 in out.x.
    cax_FACE none{nullptr};
    EXPECT_EQ(cax_Face_ClosestPoint(&none, &p, &out), 1);
    EXPECT_EQ(cax_Face_ClosestPoint(nullptr, &p, &out), 1);
    EXPECT_EQ(cax_Face_ClosestPoint(&h, nullptr, &out), 1);
    EXPECT_EQ(cax_Face_ClosestPoint(&h, &p, nullptr), 1);
    EXPECT_EQ(out.x, 7);
    api_del_entity(box);
}

TEST_F(FaceQueryFlat, PrincipalCurvaturesWithDirectionsOnACylinder) {
    BODY* cyl = kernel_fixtures::make_cylinder(2, 5);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_NE(side, nullptr);
    cax_FACE h{side};
    double u = 0, v = 0;
    cax_Point p{2, 0, 2.5};
    ASSERT_EQ(cax_Face_EvalParams(&h, &u, &v, &p), 0);
    double k1 = 9, k2 = 9;
    cax_Vector d1{0, 0, 0}, d2{0, 0, 0};
    ASSERT_EQ(cax_Face_EvalPrincipalCurvatureVectors(&h, &k1, &k2, u, v, &d1, &d2), 0);
    // One direction along the axis with curvature 0, the other round it with 1/2 (signed).
    const cax_Vector& axial = std::fabs(k1) < 1e-9 ? d1 : d2;
    // Both choices test k1, so each direction stays paired with its own curvature whichever order
    // the two come back in.
    const cax_Vector& round = std::fabs(k1) < 1e-9 ? d2 : d1;
    // 0 along the axis plus 1/2 round it. Absolute values are used because the sign depends on the
    // side the curvature is measured from.
    EXPECT_NEAR(std::fabs(k1) + std::fabs(k2), 0.5, 1e-9);
    EXPECT_NEAR(std::fabs(axial.z), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(round.y), 1.0, 1e-9) << "tangent to the circle at (2, 0)";
    double period = 0;
    int periodic = 0;
    ASSERT_EQ(cax_Face_IsParamPeriodicU(&h, &period, &periodic), 0);
    int periodicV = 0;
    double periodV = 0;
    ASSERT_EQ(cax_Face_IsParamPeriodicV(&h, &periodV, &periodicV), 0);
    EXPECT_EQ(periodic + periodicV, 1);
    // The direction that does not repeat must leave its period at 0, so the sum is the one full
    // turn, again without fixing which parameter it is.
    EXPECT_NEAR(period + periodV, 2 * M_PI, 1e-9);
    api_del_entity(cyl);
}

}  // namespace

}  // namespace CAE_TEST_FILE
