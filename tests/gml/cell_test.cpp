// The cell interface object on models of a block, a partitioned block and a block with a cell
// enclosed in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "face_cell_bodies.h"
#include "face_cell_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_ComponentArray.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

TEST(CellGI, BlockCellCountsAndMeasures) {
    auto block = face_cell::Block();
    ASSERT_TRUE(block);
    gml_CellGI* cell = block->GetCell(1);
    ASSERT_NE(cell, nullptr);
    // Components are numbered from 1 and an index past the last gives null, which is what ends the
    // GetFace, GetCoedge and GetCell loops in these tests.
    EXPECT_EQ(block->GetCell(2), nullptr);
    EXPECT_EQ(cell->DynTypeId(), 0x032E0008u);
    EXPECT_EQ(cell->CompType(), CELL_TYPE);
    EXPECT_EQ(cell->TypeMask(), 0xC000u);
    EXPECT_EQ(cell->GetGdyType(), 9);
    EXPECT_TRUE(cell->IsBodyCandidate());
    EXPECT_FALSE(cell->IsVirtual());

    EXPECT_EQ(cell->FaceCount(), 6);
    EXPECT_EQ(cell->CoedgeCount(), 24);
    EXPECT_EQ(cell->VertexCount(), 8);
    EXPECT_EQ(cell->NumberOfShells(), 1);
    int n = 0;
    // The accessors that return arrays set n to the length and leave the array to the caller, who
    // releases it with mem_Free. The components in it stay with the model.
    gml_FaceGI** faces = cell->Faces(n);
    ASSERT_EQ(n, 6);
    std::set<gml_FaceGI*> modelFaces;
    for (int i = 1; gml_FaceGI* f = block->GetFace(i); ++i) modelFaces.insert(f);
    EXPECT_EQ(std::set<gml_FaceGI*>(faces, faces + n), modelFaces);
    mem_Free(faces);
    gml_CoedgeGI** coedges = cell->Coedges(n);
    EXPECT_EQ(n, 24);
    EXPECT_EQ(std::set<gml_CoedgeGI*>(coedges, coedges + n).size(), 24u);
    mem_Free(coedges);
    gml_CoedgeGI** unique = cell->UniqueCoedges(n);
    // Each edge of the block is shared by two faces and has one coedge in each, so 24 coedges come
    // down to 12 when counted once per edge.
    EXPECT_EQ(n, 12);
    mem_Free(unique);
    gml_VertexGI** vertices = cell->Vertices(n);
    ASSERT_EQ(n, 8);
    for (int i = 0; i < n; ++i) {
        const gsl_Point p = face_cell::CoordsOf(vertices[i]);
        // The block spans 0 to 10, so a corner can only have x at one end or the other.
        EXPECT_TRUE(std::fabs(p.X()) < 1e-9 || std::fabs(p.X() - 10) < 1e-9) << i;
    }
    mem_Free(vertices);

    gsl_Point centroid;
    double volume = 0;
    gsl_Matrix inertia;
    ASSERT_TRUE(cell->GetCellMassProp(centroid, volume, inertia, 1e-4));
    EXPECT_NEAR(volume, 1000.0, 1e-6);
    // With a = b = 10 and m = 1000 this is about 16666.67; the mass equals the volume, so the
    // density is 1.
    EXPECT_NEAR(centroid.GetDistance(gsl_Point(5, 5, 5)), 0.0, 1e-6);
    // About the centre of a cube of side 10: I = m (a^2 + b^2) / 12 on the diagonal.
    EXPECT_NEAR(inertia(0, 0), 1000.0 * 200 / 12, 1e-3);
    EXPECT_NEAR(inertia(0, 1), 0.0, 1e-6);
    gsl_Point c2;
    double v2 = 0;
    EXPECT_TRUE(cell->GetMassProp(c2, v2, 1e-4));
    EXPECT_NEAR(v2, 1000.0, 1e-6);
    EXPECT_NEAR(c2.GetDistance(centroid), 0.0, 1e-12);

    const cax_BBox box = cell->GetCaxBox();
    EXPECT_NEAR(box.minX, 0, 1e-6);
    EXPECT_NEAR(box.maxZ, 10, 1e-6);
}

// The result has to begin with the first coedge given, continue through common vertices and still
// contain every input once, including one that fits nowhere.
TEST(CellGI, ReOrderCoedgesChainsFromTheFirstGiven) {
    auto block = face_cell::Block();
    ASSERT_TRUE(block);
    gml_FaceGI* face = block->GetFace(1);
    const gml_CoedgeGI* loop[4];
    // The face has four sides, so the first coedge and three steps of Next cover its whole loop.
    loop[0] = face->LoopFirstCoedge(1);
    for (int i = 1; i < 4; ++i) loop[i] = loop[i - 1]->Next();
    // A coedge on no common vertex with the loop: one of the opposite face's.
    const gml_CoedgeGI* apart = nullptr;
    // The loop runs through all coedges but keeps the first match only. A single vertex shared
    // with any of the four loop coedges rules a candidate out.
    for (int i = 1; gml_CoedgeGI* c = block->GetCoedge(i); ++i) {
        bool touches = false;
        for (const gml_CoedgeGI* l : loop) {
            const gml_VertexGI* v = nullptr;
            touches = touches || c->CommonVertex(l, v);
        }
        if (!touches && !apart) apart = c;
    }
    ASSERT_NE(apart, nullptr);
    // The loop is given out of order with the stray coedge second, so returning the input
    // unchanged would fail: loop[1] and apart share no vertex.
    const gml_CoedgeGI* given[5] = {loop[1], apart, loop[3], loop[0], loop[2]};
    const gml_CoedgeGI** chain = gml_ReOrderCoedges(given, 5);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain[0], loop[1]);
    std::set<const gml_CoedgeGI*> seen(chain, chain + 5);
    EXPECT_EQ(seen.size(), 5u);
    // Only the three pairs among the first four are checked. The direction in which the chain
    // leaves loop[1] is left open.
    for (int i = 0; i + 1 < 4; ++i) {
        const gml_VertexGI* v = nullptr;
        EXPECT_TRUE(chain[i]->CommonVertex(chain[i + 1], v)) << i;
    }
    EXPECT_EQ(chain[4], apart) << "what continues no chain comes last";
    mem_Free(chain);
    EXPECT_EQ(gml_ReOrderCoedges(given, 0), nullptr);
    EXPECT_EQ(gml_ReOrderCoedges(nullptr, 3), nullptr);
}

TEST(CellGI, SolidCellsFaceCountsAndSides) {
    auto block = face_cell::Block();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->NumberOfFaces(), 6);
    // Starting from -1 makes sure that the count of 1 was written by the call.
    int n = -1;
    const gml_CellGI** cells = gml_GetSolidCells(block.get(), n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(cells[0], block->GetCell(1));
    mem_Free(cells);
    for (int i = 1; gml_FaceGI* f = block->GetFace(i); ++i) {
        EXPECT_EQ(gml_GetNumCoedgesInFace(f), 4);
        const gml_CoedgeGI** edges = gml_GetFaceEdges(f, n);
        ASSERT_EQ(n, 4);
        // Comparing all 6 pairs shows that the list has one coedge per edge and no partner of an
        // edge already in it.
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b) EXPECT_FALSE(edges[a]->SameEdge(edges[b]));
        mem_Free(edges);
    }
    EXPECT_EQ(gml_GetNumCoedgesInFace(nullptr), 0);
    // n still held 4 from the last face, so the null face must both return no array and reset the
    // count.
    EXPECT_EQ(gml_GetFaceEdges(nullptr, n), nullptr);
    EXPECT_EQ(n, 0);

    auto parts = face_cell::Partitioned();
    ASSERT_TRUE(parts);
    cells = gml_GetSolidCells(parts.get(), n);
    ASSERT_EQ(n, 2);
    EXPECT_NE(cells[0], cells[1]);
    mem_Free(cells);
    gml_FaceGI* wall = face_cell::TwoCellFace(*parts);
    ASSERT_NE(wall, nullptr);
    // The wall separates the two cells, so each of them is on exactly one side. Swapping them must
    // give false, as must a null cell or a null face.
    gml_CellGI* front = wall->PtrFrontCell();
    gml_CellGI* back = wall->PtrBackCell();
    EXPECT_TRUE(gml_FrontCell(wall, front));
    EXPECT_FALSE(gml_FrontCell(wall, back));
    EXPECT_TRUE(gml_BackCell(wall, back));
    EXPECT_FALSE(gml_BackCell(wall, front));
    EXPECT_FALSE(gml_FrontCell(wall, nullptr));
    EXPECT_FALSE(gml_BackCell(nullptr, back));
    EXPECT_EQ(gml_GetSolidCells(nullptr, n), nullptr);
    EXPECT_EQ(n, 0);
}

// The result is 0 inside, 1 outside and 2 on the boundary, and a null point counts as outside. The
// point with x = 10 lies on a face of the block, the one with z = 11 just beyond it.
TEST(CellGI, PointContainment) {
    auto block = face_cell::Block();
    gml_CellGI* cell = block->GetCell(1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->PointContainment(nullptr), 1);
    const struct {
        gsl_Point p;
        int expected;
    } cases[] = {{{5, 5, 5}, 0}, {{5, 5, 11}, 1}, {{10, 5, 5}, 2}, {{-1, -1, -1}, 1}};
    for (const auto& c : cases) EXPECT_EQ(cell->PointContainment(&c.p), c.expected) << c.p.X() << " " << c.p.Z();
}

TEST(CellGI, ArbitraryPointOfAOneCellBodyIsOnItsFirstFace) {
    auto block = face_cell::Block();
    gml_CellGI* cell = block->GetCell(1);
    int n = 0;
    gml_FaceGI** faces = cell->Faces(n);
    ASSERT_GT(n, 0);
    // The point is the one the first face gives for itself. It is therefore on the cell's
    // boundary, and callers that need a strictly interior point cannot rely on this method for
    // such a cell.
    const gsl_Point p = cell->GetArbitraryPointIn();
    EXPECT_NEAR(p.GetDistance(faces[0]->GetArbitraryPointIn()), 0.0, 1e-12);
    EXPECT_NE(faces[0]->PointContainment(&p), 1);
    EXPECT_EQ(cell->PointContainment(&p), 2) << "on the boundary";
    mem_Free(faces);
}

TEST(CellGI, ArbitraryPointOfAnEnclosedCellIsJustInsideAFace) {
    auto model = face_cell::Enclosed();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetComps(CELL_TYPE).length(), 2);
    // The enclosed cell: every face of it separates two cells.
    gml_CellGI* inner = nullptr;
    for (int i = 1; gml_CellGI* c = model->GetCell(i); ++i) {
        int n = 0;
        gml_FaceGI** faces = c->Faces(n);
        // Without the test on n, a cell that returned no faces would pass as having all of them
        // shared.
        bool allShared = n > 0;
        for (int k = 0; k < n; ++k) allShared &= faces[k]->HasBothCells();
        mem_Free(faces);
        if (allShared) inner = c;
    }
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->FaceCount(), 6);
    gsl_Point centroid;
    double volume = 0;
    ASSERT_TRUE(inner->GetMassProp(centroid, volume, 1e-4));
    // The box from 4 to 6 has side 2, so its volume is 8; this confirms that the search found the
    // enclosed cell and not the one around it.
    EXPECT_NEAR(volume, 8.0, 1e-6);

    const gsl_Point p = inner->GetArbitraryPointIn();
    EXPECT_EQ(inner->PointContainment(&p), 0) << "strictly inside";
    // At most 0.0005 from one of its faces (the box [4, 6]^3).
    const double depth = std::min({p.X() - 4, 6 - p.X(), p.Y() - 4, 6 - p.Y(), p.Z() - 4, 6 - p.Z()});
    // The depth is the smallest distance to the six planes of the box. It is positive only if the
    // point is inside all of them, and the small margin above the limit allows for rounding.
    EXPECT_GT(depth, 0.0);
    EXPECT_LE(depth, 0.0005 + 1e-12);
    // It belongs to the inner cell alone.
    for (int i = 1; gml_CellGI* c = model->GetCell(i); ++i) {
        if (c == inner) continue;
        EXPECT_EQ(c->PointContainment(&p), 1);
    }
}

// The clone joins the model of the block but stands on a cell of another body. It takes the ids
// from its original and its geometry from the target.
TEST(CellGI, CloneCopiesIdsAndRecordsItsOriginal) {
    auto block = face_cell::Block();
    gml_CellGI* cell = block->GetCell(1);
    cell->SetPersId({12, 4});
    cell->SetParentPersId({11, 2});
    // Over the cell of another block that no model holds.
    const cax_BODY other = face_cell::BlockBody();
    const cax_ENTITY target = CaxEntity(face_cell::FirstCellOf(other));
    ASSERT_NE(target.entity, nullptr);
    // The clone is owned here and not by the model, so this pointer decides when it is destroyed.
    std::unique_ptr<gml_GeometricComponent> copy(cell->Clone(*block, target));
    auto* clone = dynamic_cast<gml_CellGI*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Model(), block.get());
    EXPECT_EQ(clone->PtrOriginalGC(), cell);
    EXPECT_EQ(clone->GetPersId().first, 12);
    EXPECT_EQ(clone->GetParentPersId().second, 2);
    EXPECT_EQ(clone->FaceCount(), 6);
    // The target's back pointer now leads to the clone, so a lookup from the kernel entity finds
    // it.
    EXPECT_EQ(gml_GeometricComponent::GetFromBackPointer(target, false), clone);
    // The clone goes first because it refers to a cell of the body deleted next.
    copy.reset();
    face_cell::DeleteBody(other);
}

}  // namespace

}  // namespace CAE_TEST_FILE
