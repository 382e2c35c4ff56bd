// Box, mass properties, scale and mirror of a body, and the planarity test and placement of
// planar bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/mem/mem_Alloc.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_BBox.h"
#include "cax/impl/cax_Point.h"
#include "cax/impl/cax_Transform.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

void FreePoints(aci_DynArray<void*>& points) {
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();
}

// A body of free points: one lump per point, each a wire of one curve-less edge.
BODY* PointsBody(const std::vector<SPAposition>& positions) {
    BODY* body = nullptr;
    aci_InModifyBracket([&](outcome&) {
        LUMP* lumps = nullptr;
        for (const SPAposition& p : positions) {
            VERTEX* v = new VERTEX(new APOINT(p));
            COEDGE* c = new COEDGE(new EDGE(v, v, nullptr));
            WIRE* w = new WIRE(c);
            c->set_wire(w);
            SHELL* s = new SHELL();
            s->set_wire(w);
            w->set_shell(s);
            LUMP* l = new LUMP(s, lumps);
            s->set_lump(l);
            lumps = l;
        }
        body = new BODY(lumps);
        for (LUMP* l = lumps; l; l = l->next()) l->set_body(body);
    });
    return body;
}

// The rectangle [x0, x1] x [0, 10] at z = 10 covered by a face, double- or single-sided.
BODY* TopFaceSheet(double x0, double x1, bool doubleSided) {
    const SPAposition pts[] = {SPAposition(x0, 0, 10), SPAposition(x1, 0, 10), SPAposition(x1, 10, 10),
                               SPAposition(x0, 10, 10), SPAposition(x0, 0, 10)};
    BODY* sheet = nullptr;
    if (!api_make_wire(nullptr, 5, pts, sheet).ok()) return nullptr;
    ENTITY_LIST faces;
    if (!api_cover_wires(sheet, nullptr, faces).ok() || faces.count() != 1) return nullptr;
    if (doubleSided) {
        api_body_to_2d(sheet);
    } else {
        aci_InModifyBracket([&](outcome&) { static_cast<FACE*>(faces.first())->set_sides(SINGLE_SIDED); });
    }
    return sheet;
}

void ExpectBox(const cax_BBox& b, std::vector<double> expected) {
    const double got[6] = {b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], expected[i], 1e-6) << "corner value " << i;
}

class BodyMeasures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override { cax_ClearError(); }
};

TEST_F(BodyMeasures, BoxOfFreeVerticesEmptyBodiesAndTransformedBodies) {
    BODY* points = PointsBody({SPAposition(1, 2, 3), SPAposition(-1, 5, 0)});
    ASSERT_NE(points, nullptr);
    ExpectBox(aci_GetBodyBox(points), {-1, 2, 0, 1, 5, 3});

    BODY* empty = nullptr;
    api_body(empty);
    EXPECT_EQ(cax_BBox_Size(aci_GetBodyBox(empty)), -1.0);

    BODY* block = kernel_fixtures::make_block(0, 10);
    ASSERT_TRUE(api_apply_transf(block, translate_transf(SPAvector(5, 0, 0))).ok());
    ASSERT_NE(block->transform(), nullptr);
    ExpectBox(aci_GetBodyBox(block), {5, 0, 0, 15, 10, 10});
    EXPECT_EQ(block->transform(), nullptr);
    ENTITY_LIST vertices;
    api_get_vertices(block, vertices);
    double minX = 1e9;
    for (ENTITY* v = vertices.first(); v; v = vertices.next())
        minX = std::min(minX, static_cast<VERTEX*>(v)->geometry()->coords().x());
    EXPECT_NEAR(minX, 5.0, 1e-9);   // the geometry itself moved
    for (BODY* b : {points, empty, block}) api_del_entity(b);
}

TEST_F(BodyMeasures, MassPropertiesOfCubeInsideOutCubeAndFailure) {
    BODY* cube = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_apply_transf(cube, translate_transf(SPAvector(0.5, 0.5, 0.5))).ok());
    cax_Point centroid{-7, -7, -7};
    cax_Transform inertia;
    cax_Transform_FillIdentity(&inertia);
    EXPECT_NEAR(aci_GetMassProps(cube, &centroid, &inertia, 1e-6), 1.0, 1e-9);
    EXPECT_NEAR(centroid.x, 0.5, 1e-9);
    EXPECT_NEAR(centroid.y, 0.5, 1e-9);
    EXPECT_NEAR(centroid.z, 0.5, 1e-9);
    EXPECT_NEAR(inertia.m[0][0], 1.0 / 6.0, 1e-9);
    EXPECT_NEAR(inertia.m[2][2], 1.0 / 6.0, 1e-9);

    // Inside out: negative volume, the caller's values untouched.
    aci_InModifyBracket([&](outcome&) { kernel_fixtures::turn_inside_out(cube); });
    cax_Point untouched{-7, -7, -7};
    cax_Transform inertia2;
    cax_Transform_FillIdentity(&inertia2);
    EXPECT_NEAR(aci_GetMassProps(cube, &untouched, &inertia2, 1e-6), -1.0, 1e-9);
    EXPECT_EQ(untouched.x, -7);
    EXPECT_EQ(inertia2.m[0][0], 1.0);
    EXPECT_EQ(inertia2.m[0][1], 0.0);

    // A failed computation stores the kernel's error.
    int before = 0;
    cax_GetErrorNumber(&before);
    EXPECT_EQ(before, 0);
    aci_GetMassProps(nullptr, &untouched, &inertia2, 1e-6);
    int after = 0;
    cax_GetErrorNumber(&after);
    EXPECT_NE(after, 0);
    EXPECT_EQ(untouched.x, -7);
    api_del_entity(cube);
}

TEST_F(BodyMeasures, MirrorAboutAPlaneWithANonUnitNormalAndScale) {
    BODY* block = kernel_fixtures::make_cuboid(1, 1, 1);
    ASSERT_TRUE(api_apply_transf(block, translate_transf(SPAvector(1.5, 0.5, 0.5))).ok());
    aci_MirrorBody(block, cax_Point{0, 0, 0}, cax_Vector{2, 0, 0});
    ExpectBox(aci_GetBodyBox(block), {-2, 0, 0, -1, 1, 1});

    // About a plane off the origin: x = 3 maps [-2, -1] onto [7, 8].
    aci_MirrorBody(block, cax_Point{3, 9, 9}, cax_Vector{-1, 0, 0});
    ExpectBox(aci_GetBodyBox(block), {7, 0, 0, 8, 1, 1});

    aci_ScaleBody(block, 2.0);
    ExpectBox(aci_GetBodyBox(block), {14, 0, 0, 16, 2, 2});
    EXPECT_EQ(block->transform(), nullptr);
    api_del_entity(block);
}

// A mirrored solid stays a solid: the reflection is folded into the geometry with the loops
// turned round, so the volume keeps its sign and the body passes the check (it came out inside
// out, volume -V). Flat, curved and holed bodies, mirrored about planes through and off the origin.
TEST_F(BodyMeasures, MirroredSolidsKeepAPositiveVolumeAndPassTheCheck) {
    struct Case {
        const char* name;
        BODY* (*make)();
        double volume;
    } cases[] = {
        {"block", [] { return kernel_fixtures::make_block(0, 20); }, 2000.0},
        {"cylinder", [] { return kernel_fixtures::make_cylinder(2.0, 5.0); }, M_PI * 4.0 * 5.0},
        {"plate with hole", [] { return kernel_fixtures::make_plate_with_hole(); }, 200.0 - 2.0 * M_PI * 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* body = c.make();
        ASSERT_NE(body, nullptr);
        for (const cax_Vector& normal : {cax_Vector{1, 0, 0}, cax_Vector{0, 1, 1}}) {
            aci_MirrorBody(body, cax_Point{3, -2, 1}, normal);
            EXPECT_EQ(body->transform(), nullptr);
            EXPECT_NEAR(aci_GetMassProps(body, nullptr, nullptr, 1e-6), c.volume, 1e-6 * c.volume);
            insanity_list* problems = nullptr;
            ASSERT_TRUE(api_check_entity(body, problems).ok());
            EXPECT_TRUE(!problems || problems->count() == 0);
            delete problems;
        }
        api_del_entity(body);
    }
}

TEST_F(BodyMeasures, PlanarityOfWiresAndBodiesWithoutCoedges) {
    // A closed wire in the plane z = x.
    const SPAposition pts[] = {SPAposition(0, 0, 0), SPAposition(1, 0, 1), SPAposition(1, 2, 1),
                               SPAposition(0, 2, 0), SPAposition(0, 0, 0)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, pts, wire).ok());
    cax_Point p{9, 9, 9};
    cax_Vector n{0, 0, 1};
    aci_DynArray<void*> points;
    EXPECT_TRUE(aci_TestPlanarity(wire, 1e-6, &p, &n, true, points));
    EXPECT_EQ(points.Count(), 4 + 4 * 3);   // four vertices, three inner points per edge
    EXPECT_NEAR(std::fabs(n.x), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(std::fabs(n.z), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(p.x, 0.5, 1e-9);
    EXPECT_NEAR(p.y, 1.0, 1e-9);
    FreePoints(points);
    // Against the XY plane the same wire is not planar.
    cax_Point origin{0, 0, 0};
    cax_Vector z{0, 0, 1};
    EXPECT_FALSE(aci_TestPlanarity(wire, 1e-6, &origin, &z, false, points));
    FreePoints(points);

    BODY* empty = nullptr;
    api_body(empty);
    EXPECT_TRUE(aci_TestPlanarity(empty, 1e-6, &origin, &z, false, points));
    EXPECT_EQ(points.Count(), 0);
    api_del_entity(wire);
    api_del_entity(empty);
}

TEST_F(BodyMeasures, PlacementOfPlanarSheets) {
    cax_Transform rotation, shift, given;
    cax_Transform_FillIdentity(&given);
    cax_Transform_SetTranslation(&given, cax_Vector{7, 7, 7});

    // Reaching x = -2 once placed at z = 0: shifted by (2, 0, 0).
    BODY* left = TopFaceSheet(-2, 1, true);
    ASSERT_NE(left, nullptr);
    bool planar = false;
    shift = given;
    EXPECT_TRUE(aci_GetPlanarPlacement(left, 1e-6, &planar, &rotation, &shift));
    EXPECT_TRUE(planar);
    EXPECT_NEAR(rotation.m[2][3], -10.0, 1e-9);
    EXPECT_NEAR(rotation.m[0][0], 1.0, 1e-12);
    EXPECT_NEAR(shift.m[0][3], 2.0, 1e-9);
    EXPECT_NEAR(shift.m[1][3], 0.0, 1e-12);

    // Lying at positive x: the caller's shift stays.
    BODY* right = TopFaceSheet(3, 5, true);
    shift = given;
    EXPECT_TRUE(aci_GetPlanarPlacement(right, 1e-6, &planar, &rotation, &shift));
    EXPECT_EQ(shift.m[0][3], 7.0);

    // Tilted: the rotation brings every point to z = 0.
    ASSERT_TRUE(api_apply_transf(right, rotate_transf(0.5, SPAvector(0, 1, 0))).ok());
    EXPECT_TRUE(aci_GetPlanarPlacement(right, 1e-6, &planar, &rotation, &shift));
    EXPECT_NE(right->transform(), nullptr);   // the body itself is left as it was
    ENTITY_LIST vertices;
    api_get_vertices(right, vertices);
    const SPAtransf& own = right->transform()->transform();
    for (ENTITY* v = vertices.first(); v; v = vertices.next()) {
        SPAposition q = static_cast<VERTEX*>(v)->geometry()->coords() * own;
        cax_Point c{q.x(), q.y(), q.z()};
        cax_Point_Transform(&c, rotation);
        EXPECT_NEAR(c.z, 0.0, 1e-9);
    }

    // Single-sided faces: not planar, transforms untouched.
    BODY* single = TopFaceSheet(-2, 1, false);
    ASSERT_NE(single, nullptr);
    cax_Transform_FillIdentity(&rotation);
    shift = given;
    planar = true;
    EXPECT_FALSE(aci_GetPlanarPlacement(single, 1e-6, &planar, &rotation, &shift));
    EXPECT_FALSE(planar);
    EXPECT_EQ(shift.m[0][3], 7.0);
    EXPECT_EQ(rotation.m[2][3], 0.0);
    for (BODY* b : {left, right, single}) api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
