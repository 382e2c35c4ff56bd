// Cell queries on one-cell bodies: shells of a block with two voids, containment, mass
// properties, boxes of moved bodies and the kept box, the interface-object walks.
#include <gtest/gtest.h>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_Cell.h"
#include "aci/impl/aci_InterfaceState.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/box_cache.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Gives a cube centred on (x, y, z). Passing a null transformation to api_change_body_trans works
// the move into the geometry and leaves the body without a transformation, so coordinates in the
// body's own frame and in space agree until a test moves the body again.
BODY* Cube(double size, double x, double y, double z) {
    BODY* b = kernel_fixtures::make_cuboid(size, size, size);
    EXPECT_TRUE(api_apply_transf(b, translate_transf(SPAvector(x, y, z))).ok());
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    return b;
}

// Attaches the cells and returns the first 3-D one, or null if there is none. Its own checks are
// not fatal, so callers must test the result before using it.
CELL3D* OnlyCell(BODY* body) {
    EXPECT_TRUE(api_ct_attach(body).ok());
    ENTITY_LIST in, cells;
    in.add(body);
    EXPECT_TRUE(api_ct_get_all_cells(in, cells).ok());
    for (ENTITY* e : cells)
        if (is_CELL3D(e)) return static_cast<CELL3D*>(e);
    return nullptr;
}

class CellQueries : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
};

TEST_F(CellQueries, ShellNumbersOfACellWithTwoVoids) {
    BODY* body = Cube(10, 0, 0, 0);
    // The big cube spans -5 to 5. The small ones span -3 to -1 and 1 to 3 in x, so they touch
    // neither each other nor the outside and leave two closed voids: one outer shell and two inner
    // ones.
    ASSERT_TRUE(api_subtract(Cube(2, -2, 0, 0), body).ok());
    ASSERT_TRUE(api_subtract(Cube(2, 2, 0, 0), body).ok());
    CELL3D* cell = OnlyCell(body);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(aci_Cell::CountShells(cell), 3);
    CSHELL* shells[3] = {cell->cshell(), cell->cshell()->next(), cell->cshell()->next()->next()};
    // Gives the position in the cell's shell chain of the shell that uses the face, or -1 if none
    // does. The interface counts shells from 1, so shell 3 is position 2 here.
    auto shellOf = [&](FACE* f) {
        for (int i = 0; i < 3; ++i)
            for (CFACE* cf = shells[i]->cface(); cf; cf = cf->next())
                if (cf->face() == f) return i;
        return -1;
    };
    for (int n : {0, 1}) {
        EXPECT_EQ(shellOf(aci_Cell::GetFirstFaceInShell(cell, n)), 0) << n;
        EXPECT_EQ(aci_Cell::CountFacesInShell(cell, n), shells[0]->count_cfaces());
    }
    EXPECT_EQ(shellOf(aci_Cell::GetFirstFaceInShell(cell, 3)), 2);
    EXPECT_EQ(aci_Cell::CountFacesInShell(cell, 3), 6);
    // With three shells, 4 is the first number past the end.
    EXPECT_EQ(aci_Cell::GetFirstFaceInShell(cell, 4), nullptr);
    EXPECT_EQ(aci_Cell::CountFacesInShell(cell, 4), 0);
    api_del_entity(body);
}

TEST_F(CellQueries, UnitCubeContainmentMassAndMovedBox) {
    BODY* body = Cube(1, 0.5, 0.5, 0.5);
    CELL3D* cell = OnlyCell(body);
    ASSERT_NE(cell, nullptr);
    struct {
        cax_Point p;
        // The cube spans 0 to 1, so x = 1.0 lies on a face and gives code 2, while (3, 3, 3) is
        // outside and gives 1.
        int code;
    } points[] = {{{0.5, 0.5, 0.5}, 0}, {{1.0, 0.5, 0.5}, 2}, {{3, 3, 3}, 1}};
    for (const auto& c : points) EXPECT_EQ(aci_Cell::EvalPoint(cell, c.p), c.code) << c.p.x;

    double volume = -1;
    cax_Point centroid{};
    cax_Transform inertia{};
    ASSERT_TRUE(aci_Cell::GetMassProp(cell, &volume, &centroid, &inertia, 1e-6));
    EXPECT_NEAR(volume, 1.0, 1e-6);
    EXPECT_NEAR(centroid.x, 0.5, 1e-6);
    EXPECT_NEAR(centroid.y, 0.5, 1e-6);
    EXPECT_NEAR(centroid.z, 0.5, 1e-6);
    // About the box centre (= the centroid for the cube): I_xx = (1 + 1) / 12.
    EXPECT_NEAR(inertia.m[0][0], 1.0 / 6.0, 1e-5);
    EXPECT_NEAR(inertia.m[0][1], 0.0, 1e-6);

    cax_BBox before{}, after{};
    ASSERT_TRUE(aci_Cell::GetBBox(cell, &before));
    // This move is not worked into the geometry, so it stays on the body as a transformation. The
    // box of the cell must take it in: minX goes from 0 to 10 and minZ from 0 to -3.
    ASSERT_TRUE(api_apply_transf(body, translate_transf(SPAvector(10, 0, -3))).ok());
    ASSERT_TRUE(aci_Cell::GetBBox(cell, &after));
    EXPECT_NEAR(after.minX, before.minX + 10, 1e-6);
    EXPECT_NEAR(after.maxX, before.maxX + 10, 1e-6);
    EXPECT_NEAR(after.minZ, before.minZ - 3, 1e-6);
    EXPECT_NEAR(after.maxZ, before.maxZ - 3, 1e-6);

    // The box kept on the cell is used as it stands (then moved by the body's transformation).
    get_box_container(cell).set_ver_box(SPAbox(SPAposition(-1, -1, -1), SPAposition(2, 2, 2)));
    ASSERT_TRUE(aci_Cell::GetBBox(cell, &after));
    // The kept box starts at x = -1 and the body is moved by 10, which gives 9; a box worked out
    // from the faces would give 10. There is no move in y, so maxY stays 2.
    EXPECT_NEAR(after.minX, 9, 1e-9);
    EXPECT_NEAR(after.maxY, 2, 1e-9);
    const SPAbox faces = aci_Cell::GetFaceBox(cell);
    // The result 0 shows that neither the kept box, which would give -1, nor the body's move,
    // which would give 10, enters here.
    EXPECT_NEAR(faces.low().x(), 0, 1e-6);   // own frame, no transformation
    api_del_entity(body);
}

TEST_F(CellQueries, FailedPointQueryAnswersInsideWithMessage) {
    BODY* body = Cube(1, 0, 0, 0);
    CELL3D* cell = OnlyCell(body);
    ASSERT_NE(cell, nullptr);
    api_del_entity(body);   // the cell goes with its body: the kernel query fails
    // 0 is also the code for a point inside, so only the error text tells a failed query from a
    // real answer.
    EXPECT_EQ(aci_Cell::EvalPoint(cell, cax_Point{0, 0, 0}), 0);
    EXPECT_STREQ(cax_GetErrorString(), "failed to query point in cell - error");
}

TEST_F(CellQueries, InterfaceObjectWalksPassOverOtherCells) {
    BODY* body = Cube(10, 5, 5, 5);
    // The cubes span 0 to 10 and 10 to 20 in x. The non-regularised union keeps the face they
    // share at x = 10 and so leaves two cells.
    ASSERT_TRUE(api_boolean(Cube(10, 15, 5, 5), body, NONREG_UNION).ok());
    ASSERT_TRUE(api_ct_attach(body).ok());
    ENTITY_LIST in, cells;
    in.add(body);
    ASSERT_TRUE(api_ct_get_all_cells(in, cells).ok());
    ASSERT_EQ(cells.iteration_count(), 2);
    auto* a = static_cast<CELL3D*>(cells[0]);
    auto* b = static_cast<CELL3D*>(a->next());
    ASSERT_NE(b, nullptr);
    FACE* firstB = aci_Cell::GetFirstFaceInShell(b, 1);
    ASSERT_NE(firstB, nullptr);
    // Only the address of this variable matters. It stands in for an interface object that can be
    // recognised when a walk returns it.
    int gc = 0;
    aci_BackPointer::SetOnEntity(firstB, &gc, &gc);
    EXPECT_EQ(aci_Cell::GetFirstFaceGCInShell(b, 1), &gc);
    // From the first cell the walk goes on to the second and returns the object on its first face.
    // The second cell has no successor, so the same call on it gives null.
    EXPECT_EQ(aci_Cell::GetNextCellFirstFaceGC(a), &gc);
    EXPECT_EQ(aci_Cell::GetNextCellFirstFaceGC(b), nullptr);
    api_del_entity(body);
}

}  // namespace

}  // namespace CAE_TEST_FILE
