// The split of a body's cells by a sheet: the new cells, the attributes the old cell hands on,
// the empty list and a failure that leaves the body as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_SplitCells.h"
#include "attrib_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class CellSplitSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

// A block from 0 to 10 in each direction with the move worked into its geometry and its cells
// attached. Returns null if the block cannot be made or the cells cannot be attached, so callers
// check before use.
BODY* CelledBlock() {
    BODY* b = nullptr;
    if (!api_make_cuboid(10, 10, 10, b).ok()) return nullptr;
    api_apply_transf(b, translate_transf(SPAvector(5, 5, 5)));
    api_change_body_trans(b, nullptr);
    return api_ct_attach(b).ok() ? b : nullptr;
}

std::vector<CELL3D*> Cells(BODY* body) { return kernel_fixtures::cells3d_of(body); }

std::vector<double> Volumes(BODY* body) { return kernel_fixtures::sorted_cell_volumes(body); }

TEST_F(CellSplitSheet, CrossSectionSplitsTheCellAndBothPiecesKeepItsAttributes) {
    BODY* b = CelledBlock();
    ASSERT_NE(b, nullptr);
    CELL3D* old = Cells(b).at(0);
    // The mark is put on the cell before the split and inside a modify bracket, as a change to the
    // model. Its value 9 is what both pieces must show afterwards.
    aci_InModifyBracket([&](outcome&) { new aci_ModOp(old, 9); });
    // The polygon covers the full cross-section of the block at x = 4, so it separates the cell
    // completely.
    FACE* sheet = kernel_fixtures::polygon_face({{4, 0, 0}, {4, 10, 0}, {4, 10, 10}, {4, 0, 10}});
    ASSERT_NE(sheet, nullptr);
    // Remembered before the split, so that the test can show that the sheet still has the same
    // body, and can delete that body at the end.
    BODY* tool = sheet->shell()->lump()->body();
    ENTITY_LIST cells;
    cells.add(old);
    ASSERT_TRUE(aci_SplitCellsWithSheet(sheet, cells, nullptr, nullptr, 0)) << aci_GetErrorText();
    const std::vector<double> v = Volumes(b);
    ASSERT_EQ(v.size(), 2u);
    // The volumes come sorted: 4 x 10 x 10 = 400 and 6 x 10 x 10 = 600.
    EXPECT_NEAR(v[0], 400.0, 1e-6);
    EXPECT_NEAR(v[1], 600.0, 1e-6);
    // The cells are read from the body again, because the pointer to the old cell need not be one
    // of the pieces.
    for (CELL3D* c : Cells(b)) {
        ASSERT_NE(aci_ModOp::Find(c), nullptr) << "the old cell's mark reaches every piece";
        EXPECT_EQ(aci_ModOp::Find(c)->Value(), 9);
    }
    for (ENTITY* f : attrib_test::Faces(b)) EXPECT_EQ(aci_FindBoolMark(f, 6), nullptr) << "no numbering left";
    EXPECT_EQ(sheet->shell()->lump()->body(), tool) << "the sheet itself is not used up";
    api_del_entity(tool);
    api_del_entity(b);
}

TEST_F(CellSplitSheet, EmptyListNoFaceOrNoCellFailAndChangeNothing) {
    BODY* b = CelledBlock();
    ASSERT_NE(b, nullptr);
    FACE* sheet = kernel_fixtures::polygon_face({{4, 0, 0}, {4, 10, 0}, {4, 10, 10}, {4, 0, 10}});
    ASSERT_NE(sheet, nullptr);
    ENTITY_LIST none;
    EXPECT_FALSE(aci_SplitCellsWithSheet(sheet, none, nullptr, nullptr, 0));

    ENTITY_LIST cells;
    cells.add(Cells(b).at(0));
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    const int before = faces.iteration_count();
    EXPECT_FALSE(aci_SplitCellsWithSheet(nullptr, cells, nullptr, nullptr, 0));
    // Emptied first, so that the second count holds only what the body has now.
    faces.clear();
    api_get_faces(b, faces);
    EXPECT_EQ(faces.iteration_count(), before);
    EXPECT_EQ(Cells(b).size(), 1u);
    EXPECT_TRUE(Cells(b).at(0)->valid());
    // A list whose first item is no cell.
    ENTITY_LIST notCells;
    // A body is a valid entity but not a cell, so the list is not empty and still has to be
    // refused.
    notCells.add(b);
    EXPECT_FALSE(aci_SplitCellsWithSheet(sheet, notCells, nullptr, nullptr, 0));
    EXPECT_EQ(Cells(b).size(), 1u);
    // None of the refused calls took the sheet over, so the test deletes it through its own body.
    api_del_entity(sheet->shell()->lump()->body());
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
