// Face evaluation on the faces of a block, a cylinder, a cone and a sphere.
#include <gtest/gtest.h>

#include <cmath>

#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/mem/mem_Alloc.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/box_cache.h"
#include "kernel/delta_state.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

using kernel_fixtures::faces_of;

// Takes the first match in faces_of order, so on a block with six planes the caller cannot know
// which one it gets. It returns null when nothing matches, which is why the tests assert on the
// result. In this file kind 1 finds planes, 2 the sides of cones and cylinders, and 3 a sphere.
FACE* FaceOfKind(BODY* b, int kind) {
    for (FACE* f : faces_of(b))
        if (aci_Face::GetSurfaceType(f) == kind) return f;
    return nullptr;
}

class FaceEval : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because the tests build their bodies through
    // the kernel.
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
};

TEST_F(FaceEval, KindsRangesAndSingularities) {
    EXPECT_EQ(aci_Face::GetSurfaceType(nullptr), 0);
    // A default-constructed face, with no surface given to it, must answer 0 just as a null face
    // does.
    FACE bare;
    EXPECT_EQ(aci_Face::GetSurfaceType(&bare), 0);

    BODY* block = kernel_fixtures::make_cuboid(2, 4, 6);
    FACE* plane = FaceOfKind(block, 1);
    ASSERT_NE(plane, nullptr);
    // The flags start out true so that the check below proves the call writes false, instead of
    // leaving its outputs alone.
    bool f[4] = {true, true, true, true};
    EXPECT_FALSE(aci_Face::HasSingularity(plane, &f[0], &f[1], &f[2], &f[3]));
    for (bool b : f) EXPECT_FALSE(b);
    for (double u : {-1e6, 0.0, 3.0}) EXPECT_FALSE(aci_Face::IsSingularU(plane, u));
    double us, ue, vs, ve;
    aci_Face::GetSurfaceRange(plane, &us, &ue, &vs, &ve);
    // A plane has no natural limits, so finite values show that the range comes from the extent of
    // the face. The limit of 6 is the longest side of the block and therefore holds whichever
    // plane was picked.
    EXPECT_TRUE(std::isfinite(us) && std::isfinite(ue) && std::isfinite(vs) && std::isfinite(ve));
    EXPECT_LE(ue - us, 6.0 + 1e-6);
    EXPECT_LE(ve - vs, 6.0 + 1e-6);

    BODY* cone = nullptr;   // apex at z = 3: the cone face reaches its apex
    ASSERT_TRUE(api_make_frustum(3, 2, 2, 0, cone).ok());
    FACE* cf = FaceOfKind(cone, 2);
    ASSERT_NE(cf, nullptr);
    bool c[4] = {false, false, false, false};
    EXPECT_TRUE(aci_Face::HasSingularity(cf, &c[0], &c[1], &c[2], &c[3]));
    // The apex is one point at one end of the face, and the test accepts it at either end. The
    // sphere below has a pole at both ends and must set both flags.
    EXPECT_TRUE(c[0] || c[1]);
    EXPECT_FALSE(c[2] || c[3]);

    BODY* sphere = nullptr;
    ASSERT_TRUE(api_make_sphere(1, sphere).ok());
    FACE* sf = FaceOfKind(sphere, 3);
    ASSERT_NE(sf, nullptr);
    bool s[4] = {false, false, false, false};
    EXPECT_TRUE(aci_Face::HasSingularity(sf, &s[0], &s[1], &s[2], &s[3]));
    EXPECT_TRUE(s[0] && s[1]);
    for (BODY* b : {block, cone, sphere}) api_del_entity(b);
}

TEST_F(FaceEval, ReversedFaceNormalsAndCylinderCurvature) {
    BODY* cyl = nullptr;
    ASSERT_TRUE(api_make_frustum(4, 2, 2, 2, cyl).ok());
    FACE* side = FaceOfKind(cyl, 2);
    ASSERT_NE(side, nullptr);
    double k1 = 0, k2 = 0;
    aci_Face::EvalPrincipalCurvature(side, &k1, &k2, 1.0, 0.3);
    // On a cylinder of radius 2 the curvature is 1/2 around the axis and 0 along it. Absolute
    // values with max and min keep this check independent of sign and order.
    EXPECT_NEAR(std::max(std::fabs(k1), std::fabs(k2)), 0.5, 1e-9);
    EXPECT_NEAR(std::min(std::fabs(k1), std::fabs(k2)), 0.0, 1e-9);

    FACE* top = FaceOfKind(cyl, 1);
    cax_Vector n0{}, n1{}, c0{}, c1{};
    cax_Point p0{}, p1{};
    aci_Face::EvalNormalAtParam(side, &n0, 1.0, 0.3);
    aci_Face::GetCentroid(top, &p0, &c0, 1e-6);
    // The senses are changed directly on the entities, so the change is put in a modelling
    // bracket, and the successful default outcome at its end keeps it.
    api_bb_begin();
    side->set_sense(side->sense() == FORWARD ? REVERSED : FORWARD);
    top->set_sense(top->sense() == FORWARD ? REVERSED : FORWARD);
    api_bb_end(outcome(), TRUE);
    aci_Face::EvalNormalAtParam(side, &n1, 1.0, 0.3);
    aci_Face::GetCentroid(top, &p1, &c1, 1e-6);
    EXPECT_NEAR(n1.x, -n0.x, 1e-12);
    EXPECT_NEAR(n1.y, -n0.y, 1e-12);
    // The cap is perpendicular to the axis, so its normal is (0, 0, 1) or (0, 0, -1). Reversing
    // the face swaps the two, while the centroid stays on the axis.
    EXPECT_NEAR(c1.z, -c0.z, 1e-12);
    EXPECT_NEAR(std::fabs(c1.z), 1.0, 1e-12);
    EXPECT_NEAR(p1.x, 0.0, 1e-9);
    double r1 = 0, r2 = 0;
    aci_Face::EvalPrincipalCurvature(side, &r1, &r2, 1.0, 0.3);
    // Compared exactly, sign and order included: the sense of the face must not enter into the
    // principal curvatures.
    EXPECT_EQ(r1, k1);
    EXPECT_EQ(r2, k2);

    // A position off the surface: the parameters of its foot point.
    cax_Point uv{9, 9, 9}, back{};
    // The point (5, 0, 1) lies 3 outside the cylinder of radius 2, so its foot point is (2, 0, 1).
    // Evaluating the parameters must lead back to radius 2 and z = 1. The 9 in uv.z shows that the
    // call clears the third coordinate.
    aci_Face::EvalParams(side, &uv, cax_Point{5, 0, 1});
    EXPECT_EQ(uv.z, 0.0);
    aci_Face::EvalPosition(side, &back, uv.x, uv.y);
    EXPECT_NEAR(std::hypot(back.x, back.y), 2.0, 1e-9);
    EXPECT_NEAR(back.z, 1.0, 1e-9);
    api_del_entity(cyl);
}

TEST_F(FaceEval, ClassifyPointAndBoxes) {
    BODY* block = kernel_fixtures::make_cuboid(2, 2, 2);
    FACE* top = nullptr;
    for (FACE* f : faces_of(block)) {
        cax_Vector n{};
        aci_Face::EvalNormalAtPoint(f, &n, cax_Point{0, 0, 1});
        cax_Point lo{}, hi{};
        aci_Face::GetBBoxPoints(f, &lo, &hi);
        // The block is centred on the origin, so its top is at z = 1. The side faces start at z =
        // -1 and the bottom ends there, which leaves a single face that passes both limits.
        if (lo.z > 0.99 && hi.z < 1.01) top = f;
    }
    ASSERT_NE(top, nullptr);
    struct {
        cax_Point p;
        // Expected answer: 0 inside the face, 2 on its boundary (x = 1 is an edge of the top), 1
        // outside. A point straight above the face, such as (0, 0, 5), also counts as outside.
        int code;
    } cases[] = {{{0, 0, 1}, 0}, {{1, 0, 1}, 2}, {{3, 0, 1}, 1}, {{0, 0, 5}, 1}};
    for (const auto& c : cases) EXPECT_EQ(aci_Entity::ClassifyPoint(top, c.p), c.code) << c.p.x << " " << c.p.z;
    EXPECT_EQ(aci_Entity::ClassifyPoint(nullptr, cax_Point{0, 0, 0}), 1);

    // A kept box is used as it stands; the body's translation moves both corners.
    get_box_container(top).set_ver_box(SPAbox(SPAposition(-7, -7, 1), SPAposition(7, 7, 1)));
    ASSERT_TRUE(api_apply_transf(block, translate_transf(SPAvector(0, 0, 10))).ok());
    cax_Point lo{}, hi{};
    ASSERT_TRUE(aci_Face::GetBBoxPoints(top, &lo, &hi));
    // A box computed afresh would start at x = -1, so -7 proves the stored box was used. Its z of
    // 1 plus the shift of 10 gives 11.
    EXPECT_NEAR(lo.x, -7, 1e-12);
    EXPECT_NEAR(lo.z, 11, 1e-12);
    EXPECT_NEAR(hi.z, 11, 1e-12);

    // GetBBox: not a face or coedge, message and box untouched.
    cax_BBox box{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(aci_Face::GetBBox(block, &box));
    EXPECT_STREQ(cax_GetErrorString(), "failed to get enity bounding SPAbox ");
    EXPECT_EQ(box.minX, 1);
    EXPECT_TRUE(aci_Face::GetBBox(top->loop()->start(), &box));   // a coedge: its edge's box
    EXPECT_NEAR(box.maxZ - box.minZ, 0.0, 1e-6);

    // Mean vertex position: the block's centre; an entity without vertices leaves it as given.
    cax_Point mean{0, 0, 0};
    EXPECT_TRUE(aci_Entity::GetMeanVertexPosition(block, &mean));
    // The result is 0 and not 10: the translation held by the body is not applied to the vertex
    // positions.
    EXPECT_NEAR(mean.z, 0.0, 1e-12);   // own frame
    APOINT* pt = nullptr;
    ASSERT_TRUE(api_create_point(SPAposition(1, 1, 1), pt).ok());
    cax_Point given{4, 5, 6};
    EXPECT_FALSE(aci_Entity::GetMeanVertexPosition(pt, &given));
    EXPECT_EQ(given.x, 4);

    cax_Point closest{};
    // Here the translation does count. The top now lies at z = 11, so the first point is on it and
    // the second is 1 away.
    EXPECT_TRUE(aci_Entity::IsPointWithinTol(top, cax_Point{0, 0, 11}, &closest));
    EXPECT_FALSE(aci_Entity::IsPointWithinTol(top, cax_Point{0, 0, 12}, &closest));
    cax_Point untouched{8, 8, 8};
    EXPECT_FALSE(aci_Entity::IsPointWithinTol(nullptr, cax_Point{0, 0, 0}, &untouched));
    EXPECT_EQ(untouched.x, 8);
    api_del_entity(block);
}

TEST_F(FaceEval, IsolinesSkipShortLines) {
    BODY* block = kernel_fixtures::make_cuboid(2, 2, 2);
    FACE* f = faces_of(block)[0];
    aci_DynArray<int> counts;
    aci_DynArray<void*> points;
    aci_Face::GetIsolineFacets(f, 3, counts, points);
    ASSERT_GT(counts.Count(), 0);
    int total = 0;
    for (int i = 0; i < counts.Count(); ++i) {
        // A count belongs to one line, and a line needs two points to be drawn.
        EXPECT_GE(counts[i], 2);
        total += counts[i];
    }
    // The points of the lines stand one after another in a single array, so the counts must add up
    // to its length.
    EXPECT_EQ(total, points.Count());
    // The caller owns the points, and they are freed one by one.
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);

    // On a sphere the isolines through the poles degenerate: those lines give no count.
    BODY* sphere = nullptr;
    ASSERT_TRUE(api_make_sphere(1, sphere).ok());
    aci_DynArray<int> sc;
    cax_PointArray arr{0, nullptr};
    aci_Face::EvalIsolines(faces_of(sphere)[0], 2, sc, arr.count >= 0 ? &arr : nullptr);
    int n = 0;
    for (int i = 0; i < sc.Count(); ++i) n += sc[i];
    // The count of the flat array is in doubles, three to a point, so n points give 3 * n values.
    EXPECT_EQ(arr.count, 3 * n);
    // The coordinate buffer is one block that belongs to the caller.
    mem_Free(arr.values);
    api_del_entity(block);
    api_del_entity(sphere);
}

}  // namespace

}  // namespace CAE_TEST_FILE
