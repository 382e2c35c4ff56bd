// The coedges at a point, the face most of a set of coedges bound, the cell a set of faces bounds.
#include <gtest/gtest.h>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "face_cell_models.h"
#include "gml/impl/gml_BoundingQueries.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"

namespace CAE_TEST_FILE {

namespace {

using Comps = omu_ObjVarray<gml_GeometricComponent>;

TEST(BoundingQueries, CoedgesAtAPointByContainment) {
    auto m = face_cell::Block();
    ASSERT_TRUE(m);
    struct Case {
        gsl_Point p;
        int inside, atEnd;
    };
    // Inside an edge: its two coedges; at a corner: the six coedges of its three edges; away:
    // none.
    const Case cases[] = {{gsl_Point(5, 0, 0), 2, 0}, {gsl_Point(0, 0, 0), 0, 6}, {gsl_Point(5, 5, 5), 0, 0}};
    for (const Case& c : cases) {
        Comps inside, atEnd;
        gml_GetMatchingCoedges(*m, c.p, inside, atEnd);
        EXPECT_EQ(inside.length(), c.inside);
        EXPECT_EQ(atEnd.length(), c.atEnd);
        for (gml_GeometricComponent* gc : inside) EXPECT_EQ(gc->PointContainment(&c.p), 0);
    }
}

TEST(BoundingQueries, TheFaceTheCoedgesBound) {
    auto m = face_cell::Block();
    gml_FaceGI* top = face_cell::PlanarFace(*m, 0, 0, 1);
    ASSERT_TRUE(top);
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(top, n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(gml_GetFaceFromEdges(n, coedges), top);
    // Two of its edges: the top face twice, each side face once.
    EXPECT_EQ(gml_GetFaceFromEdges(2, coedges), top);
    // One edge: a tie between the two faces at it, both four-sided: the first met.
    gml_FaceGI* one = gml_GetFaceFromEdges(1, coedges);
    ASSERT_TRUE(one);
    EXPECT_TRUE(gml_EdgeBoundFace(coedges[0], one));
    const gml_CoedgeGI* withNull[2] = {nullptr, coedges[1]};
    EXPECT_TRUE(gml_EdgeBoundFace(coedges[1], gml_GetFaceFromEdges(2, withNull)));
    EXPECT_EQ(gml_GetFaceFromEdges(0, coedges), nullptr);
    EXPECT_EQ(gml_GetFaceFromEdges(3, nullptr), nullptr);
    mem_Free(coedges);
}

TEST(BoundingQueries, TheCellTheFacesBound) {
    auto m = face_cell::Partitioned();
    ASSERT_TRUE(m);
    gml_FaceGI* shared = face_cell::TwoCellFace(*m);
    ASSERT_TRUE(shared);
    for (int i = 1; gml_CellGI* cell = m->GetCell(i); ++i) {
        int n = 0;
        const gml_FaceGI** faces = gml_GetCellFaces(cell, n);
        ASSERT_EQ(n, 6);
        EXPECT_EQ(gml_GetCellFromFaces(n, faces), cell);
        // Its faces but the shared one: still the cell.
        const gml_FaceGI* own[6];
        int k = 0;
        for (int j = 0; j < n; ++j)
            if (faces[j] != shared) own[k++] = faces[j];
        EXPECT_EQ(gml_GetCellFromFaces(k, own), cell);
        mem_Free(faces);
    }
    // The shared face alone bounds both: the first met (its front cell).
    const gml_FaceGI* alone[1] = {shared};
    EXPECT_EQ(gml_GetCellFromFaces(1, alone), shared->PtrFrontCell());
    EXPECT_EQ(gml_GetCellFromFaces(0, alone), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
