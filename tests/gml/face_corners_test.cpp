// The face services of the geometric model for the meshers: circuit counts and valencies of
// vertices, the material angle in parameter space, four corners of a face and the map-region
// control's corners.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "acm/impl/acm_caxMeshProps.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Enums.h"
#include "coedge_fixture.h"
#include "gml/impl/gml_FaceCorners.h"
#include "gml/impl/gml_Functions.h"
#include "mut/impl/mut_EdgeTurning.h"
#include "mut/impl/mut_MesherServices.h"

namespace CAE_TEST_FILE {

namespace {

using coedge_test::Components;
constexpr double kPi = std::numbers::pi;

class FaceCorners : public ::testing::Test {
protected:
    static void SetUpTestSuite() { coedge_test::Start(); }
};

// A coedge of the face that starts at the vertex.
const gml_CoedgeGI* Leaving(const gml_FaceGI& face, const gml_VertexGI* v) {
    for (int loop = 1; loop <= face.LoopCount(); ++loop) {
        const gml_CoedgeGI* c = face.LoopFirstCoedge(loop);
        for (int k = 0; c && k < face.LoopCoedgeCount(loop); ++k, c = c->Next())
            if (c->StartVertex() == v) return c;
    }
    return nullptr;
}

}  // namespace

TEST_F(FaceCorners, CircuitsAndValency) {
    Components block(coedge_test::Block());
    ASSERT_EQ(block.Cells().size(), 1u);
    const gml_CellGI& cell = *block.Cells()[0];
    for (const gml_VertexGI* v : block.Vertices()) EXPECT_EQ(v->CountCircuits(), 3);
    for (const gml_CoedgeGI* c : block.Coedges()) {
        EXPECT_EQ(gml_ValencyOfVertex(*c->StartVertex(), *c, cell), 3);
        EXPECT_EQ(gml_ValencyOfVertex(*c->EndVertex(), *c, cell), 3);
    }

    Components sheet(coedge_test::Sheet());
    for (const gml_VertexGI* v : sheet.Vertices()) EXPECT_EQ(v->CountCircuits(), 2);

    // A coedge of a face the cell does not bound: the walk finds no coedge on the cell.
    Components parts(coedge_test::PartitionedBlock());
    ASSERT_EQ(parts.Cells().size(), 2u);
    const gml_CellGI& left = *parts.Cells()[0];
    int outside = 0;
    for (const gml_CoedgeGI* c : parts.Coedges()) {
        if (gml_CoedgeBoundsCell(c, &left) || c->NextOnCell(left)) continue;
        EXPECT_EQ(gml_ValencyOfVertex(*c->StartVertex(), *c, left), 0);
        ++outside;
    }
    EXPECT_GT(outside, 0);
}

TEST_F(FaceCorners, MaterialAngleInParameterSpace) {
    // On planes the parameter-space angle is the 3-D one.
    Components block(coedge_test::Block());
    for (const gml_FaceGI* f : block.Faces())
        for (const gml_VertexGI* v : block.Vertices())
            if (const gml_CoedgeGI* c = Leaving(*f, v)) {
                EXPECT_NEAR(gml_GetMaterialAngleInParamSpace(*v, *c, *f), kPi / 2, 1e-6);
                EXPECT_NEAR(gml_GetMaterialAngle(*v, *c, *f), kPi / 2, 1e-6);
            }
    // The cylinder's side face, closed by a seam: a right angle where the seam meets a circle,
    // measured across the seam; the caps' one-coedge loops run straight on.
    Components cylinder(coedge_test::Cylinder());
    int measured = 0;
    for (const gml_FaceGI* f : cylinder.Faces())
        for (const gml_VertexGI* v : cylinder.Vertices())
            for (int loop = 1; loop <= f->LoopCount(); ++loop) {
                const gml_CoedgeGI* c = f->LoopFirstCoedge(loop);
                for (int k = 0; c && k < f->LoopCoedgeCount(loop); ++k, c = c->Next()) {
                    if (c->StartVertex() != v) continue;
                    const double expected = f->LoopCoedgeCount(loop) == 1 ? kPi : kPi / 2;
                    EXPECT_NEAR(gml_GetMaterialAngleInParamSpace(*v, *c, *f), expected, 1e-3) << f->Type();
                    ++measured;
                }
            }
    EXPECT_GE(measured, 4);
}

TEST_F(FaceCorners, FourCornersOfABlockFaceAndMapRegionCorners) {
    Components block(coedge_test::Block());
    const gml_FaceGI* face = block.Faces()[0];
    const gml_VertexGI** corners = nullptr;
    ASSERT_TRUE(gml_GetFourFaceCorners(face, corners, 30));
    // The loop's start vertices, in loop order.
    const gml_CoedgeGI* c = face->LoopFirstCoedge(1);
    for (int i = 0; i < 4; ++i, c = c->Next()) EXPECT_EQ(corners[i], c->StartVertex());
    mem_Free(corners);
    EXPECT_FALSE(gml_GetFourFaceCorners(nullptr, corners, 30));

    EXPECT_FALSE(gml_GcHasAMapRegionProp(face));
    int count = -1;
    EXPECT_EQ(gml_GetMapRgnCorners(face, count), nullptr);
    EXPECT_EQ(count, 0);

    const gml_CoedgeGI* first = face->LoopFirstCoedge(1);
    ENTITY* picked[2] = {first->StartVertex()->CaxRepresentation().entity,
                         first->Next()->EndVertex()->CaxRepresentation().entity};
    cax_ENTITY_LIST list{picked, 2};
    int ids[1] = {7};
    cax_IntArray featureIds{1, ids};
    cax_ENTITY entity = face->CaxRepresentation();
    cax_MapRegionPropFirstCreation(&entity, &featureIds, SPLIT_COPY, MERGE_EXPAND, PROPERTY_MAPRGN, 0, &list);
    EXPECT_TRUE(gml_GcHasAMapRegionProp(face));
    const gml_VertexGI** mapped = gml_GetMapRgnCorners(face, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(mapped[0], first->StartVertex());
    EXPECT_EQ(mapped[1], first->Next()->EndVertex());
    mem_Free(mapped);
}

TEST_F(FaceCorners, SeamedFaceIsNotFitForMapping) {
    // The seam's two coedges lie in the face's one loop.
    Components sheet(coedge_test::SeamedSheet());
    ASSERT_EQ(sheet.Faces().size(), 1u);
    const gml_FaceGI* face = sheet.Faces()[0];
    ASSERT_EQ(face->LoopCount(), 1);
    ASSERT_EQ(face->LoopCoedgeCount(1), 4);
    EXPECT_FALSE(mut_FaceAppropAsMappable(face, false));
    // Circles on a cylinder and the straight seam do not turn.
    const gml_CoedgeGI* c = face->LoopFirstCoedge(1);
    for (int k = 0; k < 4; ++k, c = c->Next()) EXPECT_EQ(mut_GetEdgeSubtendAng(*c, *face, false), 0.0) << k;
}

}  // namespace CAE_TEST_FILE
