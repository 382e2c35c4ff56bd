// Cell topology clean-up and cell numbering: empty cell shells and cells, the removal of a
// body's cellular topology with and without vacating, and the carrying of cell attributes
// across a split through numbered cell faces and holders.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CellCleanup.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class CellCleanup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override {
        block_ = kernel_fixtures::make_partitioned_block();
        ASSERT_NE(block_, nullptr);
        cells_ = find_cell_attrib(block_->lump());
        ASSERT_NE(cells_, nullptr);
        ASSERT_EQ(cells_->count_cells(), 2);
    }
    void TearDown() override { api_del_entity(block_); }

    CELL3D* Cell(int i) const {
        CELL* c = cells_->cell();
        while (i-- > 0) c = c->next();
        return static_cast<CELL3D*>(c);
    }
    int CellAttribs() const {
        int n = 0;
        for (LUMP* l = block_->lump(); l; l = l->next()) n += find_cell_attrib(l) ? 1 : 0;
        ENTITY_LIST faces = attrib_test::Faces(block_);
        for (ENTITY* f : faces) n += find_cface_attrib(static_cast<FACE*>(f)) ? 1 : 0;
        return n;
    }

    BODY* block_ = nullptr;
    ATTRIB_CELL* cells_ = nullptr;
};

}  // namespace

TEST_F(CellCleanup, EmptyShellsAndCellsAreRemoved) {
    CELL3D* first = Cell(0);
    CELL3D* second = Cell(1);
    CSHELL* filled = first->cshell();
    // The first cell gets an empty shell before its filled one; the second cell's only shell
    // is emptied.
    aci_InModifyBracket([&](outcome&) {
        CSHELL* empty = new CSHELL(first);
        empty->set_next(filled);
        first->set_cshell(empty);
        second->set_cshell(new CSHELL(second));
    });
    outcome r;
    aci_InModifyBracket([&](outcome& o) { aci_CleanLumpCells(o, block_->lump()); r = o; });
    EXPECT_TRUE(r.ok());
    ASSERT_EQ(cells_->count_cells(), 1);
    EXPECT_EQ(cells_->cell(), first);
    EXPECT_EQ(first->cshell(), filled) << "the filled shell stays, the empty one goes";
    EXPECT_EQ(filled->next(), nullptr);

    // A lump without cells: nothing to do, success.
    BODY* box = kernel_fixtures::make_cuboid();
    outcome plain;
    aci_CleanLumpCells(plain, box->lump());
    EXPECT_TRUE(plain.ok());
    api_del_entity(box);
}

TEST_F(CellCleanup, DeleteCellTopologyVacatesAndRemoves) {
    EXPECT_TRUE(aci_DeleteCellTopology(block_));
    EXPECT_EQ(CellAttribs(), 0) << "no cell attribute on lumps or faces";
    EXPECT_EQ(aci_GetNumberOfCells(block_), 0);
}

TEST_F(CellCleanup, DeleteCellTopologyFailsAsAWhole) {
    // The second cell cannot be vacated (it has lost its cell shells); the first could.
    CELL3D* cell = Cell(1);
    CSHELL* shell = cell->cshell();
    aci_InModifyBracket([&](outcome&) { cell->set_cshell(nullptr); });
    const int before = CellAttribs();
    const int faces = attrib_test::Faces(block_).iteration_count();
    EXPECT_FALSE(aci_DeleteCellTopology(block_));
    EXPECT_EQ(CellAttribs(), before) << "nothing changed";
    EXPECT_EQ(cells_->count_cells(), 2);
    EXPECT_EQ(attrib_test::Faces(block_).iteration_count(), faces) << "the first cell is not vacated either";
    aci_InModifyBracket([&](outcome&) { cell->set_cshell(shell); });
}

TEST_F(CellCleanup, RemoveCellsWithoutVacating) {
    const int faces = attrib_test::Faces(block_).iteration_count();
    aci_RemoveCells(block_);
    EXPECT_EQ(CellAttribs(), 0);
    EXPECT_EQ(attrib_test::Faces(block_).iteration_count(), faces) << "the faces stay";
}

TEST_F(CellCleanup, CellWithoutModOp) {
    aci_InModifyBracket([&](outcome&) { new aci_ModOp(Cell(0), 3); });
    EXPECT_EQ(aci_FindCellWithoutModOp(cells_), Cell(1));
    aci_InModifyBracket([&](outcome&) { new aci_ModOp(Cell(1), 3); });
    EXPECT_EQ(aci_FindCellWithoutModOp(cells_), nullptr);
    EXPECT_EQ(aci_FindCellWithoutModOp(nullptr), nullptr);
}

TEST_F(CellCleanup, NumbersAcrossASplit) {
    CELL3D* a = Cell(0);
    CELL3D* b = Cell(1);
    EXPECT_EQ(aci_GetCellNumber(a, false), -1);
    // Numbers 4 and then 7 on one cell's faces: the first found counts.
    aci_InModifyBracket([&](outcome&) {
        aci_NumberCellFaces(a, 4);
        new aci_BoolMark(a->cshell()->cface()->next(), 0, 7, 6);
    });
    EXPECT_EQ(aci_GetCellNumber(a, false), 4);
    aci_InModifyBracket([&](outcome&) { EXPECT_EQ(aci_GetCellNumber(a, true), 4); });
    EXPECT_EQ(aci_GetCellNumber(a, false), -1) << "lost";

    // Both new cells carry number 0: the first takes the holder's attributes by move, the
    // second hears a split (a modification mark copies itself onto it).
    BODY* old = kernel_fixtures::make_cuboid();
    aci_ModOp* original = nullptr;
    std::vector<aci_BoolMark*> holders;
    aci_InModifyBracket([&](outcome&) {
        original = new aci_ModOp(old, 9);
        holders.push_back(aci_ParkWPJAttribs(old, 0));
        aci_NumberCellFaces(a, 0);
        aci_NumberCellFaces(b, 0);
    });
    ASSERT_EQ(aci_ModOp::Find(old), nullptr);
    bool restored = false;
    aci_InModifyBracket([&](outcome&) { restored = aci_RestoreAttribsAfterCellSplit(block_, holders); });
    EXPECT_TRUE(restored);
    EXPECT_EQ(aci_ModOp::Find(a), original) << "moved";
    ASSERT_NE(aci_ModOp::Find(b), nullptr);
    EXPECT_NE(aci_ModOp::Find(b), original) << "a copy made by the split notification";
    EXPECT_EQ(aci_ModOp::Find(b)->Value(), 9);
    EXPECT_EQ(holders[0]->GetValue(0), 1) << "the holder is taken";
    EXPECT_EQ(aci_GetCellNumber(a, false), -1);
    EXPECT_EQ(aci_GetCellNumber(b, false), -1) << "numbering marks gone";

    // A number without a holder.
    aci_InModifyBracket([&](outcome&) {
        aci_NumberCellFaces(b, 3);
        restored = aci_RestoreAttribsAfterCellSplit(block_, holders);
    });
    EXPECT_FALSE(restored);
    aci_InModifyBracket([&](outcome&) { holders[0]->lose(); });
    api_del_entity(old);
}

}  // namespace CAE_TEST_FILE
