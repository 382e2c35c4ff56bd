// What a mesh record tells the pick steps: beams, the need of a side, interior entities and the
// direction arrow.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/gru/gru_DirectionArrow.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/shp/shp_Topology.h"

#include "app/bmg/bmg_MeshFixture.h"

namespace CAE_TEST_FILE {

using namespace bmg_test;

namespace {

std::unique_ptr<bme_Mesh> Beam() {
    const float xyz[] = {0, 0, 0, 1, 0, 0};
    uti_CoordCont3D coords(xyz, 6, 3);
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(1, "B31", std::vector<int>{0, 1}.data(), 2u);
    return std::make_unique<bme_Mesh>(0u, 2u, coords, 1u, &cls, bme_MESH_ORPHAN, 3u, nullptr);
}

// A record of a reference point that carries an element-face code.
bmg_HitRecord Foreign(std::uint32_t index) {
    gdy_CompositeHitCTX ctx;
    ctx.hitRecKind = gdy_HITREC_REFPOINT;
    ctx.compHitCode = gdy_COMPHIT_ELEMENT_FACES;
    return bmg_HitRecord(ctx, index, 0.0, g3d_Point());
}

void ExpectNear(const g3d_Vector& v, float x, float y, float z) {
    EXPECT_NEAR(v.X(), x, 1e-6);
    EXPECT_NEAR(v.Y(), y, 1e-6);
    EXPECT_NEAR(v.Z(), z, 1e-6);
}

}  // namespace

TEST(BmgHitRecord, BeamsAndSidesByElementDimension) {
    auto beam = Beam();
    FoldedStrip strip;
    auto brick = Block(1);
    struct Case {
        const bme_Mesh* mesh;
        bmg_HitRecord record;
        bool beamHit;
        bool needsSide;
    } cases[] = {
        {beam.get(), bmg_HitRecord(1003, 1, 0), true, false},
        {strip.mesh.get(), bmg_HitRecord(1003, 1, 4), false, true},
        {strip.mesh.get(), bmg_HitRecord(1002, 1, 8), false, true},   // element 1's face
        {strip.mesh.get(), bmg_HitRecord(1001, 1, 32), false, false},  // an edge of a shell
        {strip.mesh.get(), bmg_HitRecord(1000, 1, 3), false, false},   // a node
        {brick.get(), bmg_HitRecord(1002, 1, 2), false, false},
        {strip.mesh.get(), bmg_HitRecord(1003, 1, 5), false, false},   // outside the mesh
        {nullptr, bmg_HitRecord(1003, 1, 0), false, false},
        {strip.mesh.get(), Foreign(8), false, false},
    };
    int row = 0;
    for (const Case& k : cases) {
        EXPECT_EQ(k.record.IsBeamHit(k.mesh), k.beamHit) << row;
        EXPECT_EQ(k.record.NeedsSideInfo(k.mesh), k.needsSide) << row;
        ++row;
    }
}

TEST(BmgHitRecord, InteriorEntitiesLieAwayFromTheFreeSurface) {
    auto block = Block(2);  // the middle node is 13, (1, 1, 1)
    EXPECT_EQ(bmg_IsInterior(bmg_HitRecord(1000, 1, 13), block.get()), std::vector<std::uint32_t>{13});
    EXPECT_TRUE(bmg_IsInterior(bmg_HitRecord(1000, 1, 4), block.get()).empty());  // middle of the bottom
    EXPECT_TRUE(bmg_IsInterior(bmg_HitRecord(1003, 1, 0), block.get()).empty());  // every brick has free faces

    // Faces and edges of element 0, sorted by whether they touch the surface.
    const shp_Topology* shape = block->GetElementData().GetClass(0)->GetShape();
    const int* row = block->GetElementData().GetClass(0)->GetElemConnectivity(0);
    bme_FEMFaceList free(block.get());
    free.SetAll();
    free.SetFree();
    int interiorFaces = 0, interiorEdges = 0;
    for (std::uint32_t f = 0; f < 6; ++f) {
        const bool inside = !bmg_IsInterior(bmg_HitRecord(1002, 1, f), block.get()).empty();
        EXPECT_EQ(inside, !free.Test(f)) << f;
        interiorFaces += inside;
        for (std::uint32_t e = 0; e < 4; ++e) {
            int nodes[shp_Topology::kMaxNodes];
            ASSERT_EQ(shape->EdgeConnectivity(row, static_cast<int>(f), static_cast<int>(e), nodes), 2);
            const bool middle = nodes[0] == 13 || nodes[1] == 13;  // an edge to the middle node
            const std::uint32_t code = f * 4 + e;
            EXPECT_EQ(!bmg_IsInterior(bmg_HitRecord(1001, 1, code), block.get()).empty(), middle) << code;
            interiorEdges += middle;
        }
    }
    EXPECT_EQ(interiorFaces, 3);  // the three faces shared with neighbours
    EXPECT_EQ(interiorEdges, 6);  // three edges at the middle node, each on two faces

    EXPECT_TRUE(bmg_IsInterior(bmg_HitRecord(1000, 1, 13), nullptr).empty());
    EXPECT_TRUE(bmg_IsInterior(bmg_HitRecord(1000, 1, 99), block.get()).empty());
    EXPECT_TRUE(bmg_IsInterior(bmg_HitRecord(1002, 1, 7), block.get()).empty());  // no face 7 on a brick
    EXPECT_TRUE(bmg_IsInterior(Foreign(1), block.get()).empty());
}

TEST(BmgHitRecord, ArrowsOfFacesEdgesAndOtherRecords) {
    FoldedStrip s;
    const gsl_Matrix shift = gsl_Matrix::Translation(gsl_Vector(10, 0, 0));
    const g3d_Point fallback(7, 8, 9);
    std::vector<g3d_Point> points;
    std::vector<g3d_Vector> vectors;
    auto arrow = [&](const bmg_HitRecord& r, bool reverse = false) {
        return r.CreateArrow(shift, s.mesh.get(), points, vectors, reverse, 0.5, true, false, false, fallback);
    };

    // Face 0 of element 0 runs (0,0,0) (1,0,0) (1,1,0) (0,1,0): normal +z at (0.5, 0.5, 0).
    const gru_DirectionArrow a = arrow(bmg_HitRecord(1002, 1, 0));
    EXPECT_FLOAT_EQ(a.GetPoint().X(), 10.5f);
    EXPECT_FLOAT_EQ(a.GetPoint().Y(), 0.5f);
    ExpectNear(a.GetVector(), 0, 0, 1);
    bmg_HitRecord back(1002, 1, 0, gdy_SURF_SIDE2);
    ExpectNear(arrow(back).GetVector(), 0, 0, -1);
    ExpectNear(arrow(back, true).GetVector(), 0, 0, 1);

    // Edge 0 of that face runs node 0 to node 2 along +x; edge 2 runs node 3 to node 1 along -x.
    struct Case {
        std::uint32_t code;
        double t;
        bool tangent, negate, coedge;
        float px;
        float v[3];
    } cases[] = {
        {0, 0.25, true, false, false, 10.25f, {1, 0, 0}},
        {0, 0.25, true, true, false, 10.25f, {-1, 0, 0}},
        {0, 0.25, false, false, false, 10.25f, {0, 1, 0}},   // (0, 0, 1) x tangent
        {2, 0.25, true, false, false, 10.25f, {1, 0, 0}},    // lower node to higher: 1 to 3
        {2, 0.25, true, false, true, 10.75f, {-1, 0, 0}},    // as the face runs: 3 to 1
    };
    for (const Case& k : cases) {
        const gru_DirectionArrow e = bmg_HitRecord(1001, 1, k.code)
                                         .CreateArrow(shift, s.mesh.get(), points, vectors, false, k.t, k.tangent,
                                                      k.negate, k.coedge, fallback);
        EXPECT_FLOAT_EQ(e.GetPoint().X(), k.px) << k.code;
        ExpectNear(e.GetVector(), k.v[0], k.v[1], k.v[2]);
    }

    // A node and an element give their place and no direction; other records the fallback point.
    const gru_DirectionArrow node = arrow(bmg_HitRecord(1000, 1, 9));
    EXPECT_FLOAT_EQ(node.GetPoint().X(), 13.0f);
    EXPECT_FLOAT_EQ(node.GetPoint().Z(), 1.0f);
    EXPECT_TRUE(node.IsNull());
    const gru_DirectionArrow element = arrow(bmg_HitRecord(1003, 1, 4));
    EXPECT_FLOAT_EQ(element.GetPoint().Z(), 1.5f);
    EXPECT_TRUE(element.IsNull());
    for (const bmg_HitRecord& r : {Foreign(0), bmg_HitRecord(1002, 1, 8 * 40)}) {
        const gru_DirectionArrow none = arrow(r, true);
        EXPECT_FLOAT_EQ(none.GetPoint().X(), 7.0f);
        EXPECT_TRUE(none.IsNull());
    }
    // Every arrow's point and vector were appended.
    ASSERT_EQ(points.size(), 12u);
    ASSERT_EQ(vectors.size(), 12u);
    EXPECT_FLOAT_EQ(points[0].X(), 10.5f);
    ExpectNear(vectors[1], 0, 0, -1);
}

}  // namespace CAE_TEST_FILE
