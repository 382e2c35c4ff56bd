// Cells made by enclosing voids, the split of cells by a sheet and the removal of faces with
// the cellular topology kept right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_FaceRemoval.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_Set.h"
#include "aci/impl/aci_SplitCells.h"
#include "attrib_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Drives the three operations that change cells through faces: enclosing a void to make a cell,
// splitting cells with a sheet, and removing faces. Each test builds small blocks of known size,
// hangs numbered aci_Set attributes on the cells where their fate matters, runs one operation and
// then compares cell volumes, face counts, attributes and leftover marks. Failure cases expect the
// body to be exactly as before. State outside the bodies is shared by the whole process: the
// recorded progress values, the registered callbacks and the WPJ_UNCOVER_FACE variable, which
// TearDown clears even when an assertion ends a test early.
class CellFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void TearDown() override { unsetenv("WPJ_UNCOVER_FACE"); }
};

// Tests expect 1 after success and after failure alike, so an operation that switches this option
// must put it back on every way out.
int ValidityCheck() { return find_option("ct_validity_check")->count(); }

int FaceCount(BODY* body) { return attrib_test::Faces(body).iteration_count(); }

// The [0, 10]^3 block with its cell attached.
BODY* CelledBlock() {
    // Gives null if either the block or its cell cannot be made, so callers assert on one pointer
    // only.
    BODY* b = kernel_fixtures::make_block(0, 10);
    return b && api_ct_attach(b).ok() ? b : nullptr;
}

// Lies at x = 5 and reaches 1 beyond the block on every side in y and z, so it cuts right through
// the [0, 10]^3 block and leaves two halves.
FACE* MidSheet() { return kernel_fixtures::polygon_face({{5, -1, -1}, {5, 11, -1}, {5, 11, 11}, {5, -1, 11}}); }

// Returns the sets in the order in which the entity's chain yields them; an entity without sets
// gives an empty vector.
std::vector<aci_Set*> Sets(const ENTITY* e) {
    std::vector<aci_Set*> out;
    for (aci_Set* s = aci_Set::FirstSet(e); s; s = aci_Set::NextSet(s)) out.push_back(s);
    return out;
}

// The internal face x = 4 of the partitioned block.
FACE* InternalFace(BODY* body) { return kernel_fixtures::first_double_sided_face(body); }

// ---------------------------------------------------------------------------------------------
// Cell creation

std::vector<int> g_wip;
// Keeps only the values sent with code 11 and ignores calls without data. The list is global
// because the callback takes no context, so a test clears it before each operation it watches.
void RecordWip(int code, int* data) {
    if (code == 11 && data) g_wip.push_back(*data);
}

// A closed box of sheet faces (double-sided, outside): the void it encloses can be made a cell.
BODY* SheetBox() {
    BODY* b = kernel_fixtures::make_block(0, 10);
    if (!b) return nullptr;
    aci_InModifyBracket([&](outcome&) {
        // Changing sidedness and containment alone turns the solid into a closed shell of sheets:
        // geometry and face count stay, but the inside no longer counts as material.
        for (ENTITY* f : attrib_test::Faces(b)) {
            static_cast<FACE*>(f)->set_sides(DOUBLE_SIDED);
            static_cast<FACE*>(f)->set_cont(BOTH_OUTSIDE);
        }
    });
    return b;
}

TEST_F(CellFaces, AddCellsEnclosesOnTheSideTheFlagChooses) {
    cax_ZelInfo_SetWipFunctions(&RecordWip, nullptr, nullptr, nullptr);
    // Flag 1: side 0, behind the outward normal (inside the box): one cell of volume 1000.
    {
        BODY* b = SheetBox();
        ASSERT_NE(b, nullptr);
        ENTITY_LIST faces;
        // One face of the six is enough: the cell is expected to close over the whole box, as the
        // volume of 10 * 10 * 10 = 1000 shows.
        faces.add(attrib_test::Faces(b)[0]);
        aci_DynArray<int> sides;
        // The flags run parallel to the face list, one for each face.
        sides.Append(1);
        g_wip.clear();
        EXPECT_TRUE(aci_AddCells(faces, sides)) << aci_GetErrorText();
        // A single value is reported per call here: 1 when the cell was made, 0 in the rolled-back
        // case below.
        EXPECT_EQ(g_wip, std::vector<int>{1});
        ASSERT_EQ(kernel_fixtures::cells3d_of(b).size(), 1u);
        EXPECT_NEAR(kernel_fixtures::cell_volume(kernel_fixtures::cells3d_of(b)[0]), 1000.0, 1e-6);
        EXPECT_EQ(ValidityCheck(), 1);
        api_del_entity(b);
    }
    // Flag 0: side 1, the outside: the new cell is inside-out, so everything is rolled back.
    {
        BODY* b = SheetBox();
        ASSERT_NE(b, nullptr);
        ENTITY_LIST faces;
        faces.add(attrib_test::Faces(b)[0]);
        aci_DynArray<int> sides;
        sides.Append(0);
        g_wip.clear();
        EXPECT_FALSE(aci_AddCells(faces, sides));
        EXPECT_EQ(g_wip, std::vector<int>{0});
        // The rollback must remove the inside-out cell and also give the faces back their
        // double-sidedness, which a cell on one side would have changed.
        EXPECT_TRUE(kernel_fixtures::cells3d_of(b).empty());
        for (ENTITY* f : attrib_test::Faces(b)) EXPECT_EQ(static_cast<FACE*>(f)->sides(), DOUBLE_SIDED);
        EXPECT_EQ(ValidityCheck(), 1);
        api_del_entity(b);
    }
    // The callback is process-wide, so it is unregistered before other tests run.
    cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(CellFaces, AddCellsKeepsTheOldCellsAttributesAndDropsTheirMarks) {
    // A celled block and, in the same body, a box of sheet faces: the block's cell is the old
    // one, the new cell is enclosed in the box.
    BODY* b = CelledBlock();
    ASSERT_NE(b, nullptr);
    CELL3D* old = kernel_fixtures::cells3d_of(b).at(0);
    aci_InModifyBracket([&](outcome&) { new aci_Set(old, 7, SPLIT_COPY, MERGE_EXPAND); });
    BODY* box = SheetBox();
    ASSERT_NE(box, nullptr);
    // Moves the box to x from 20 to 30, clear of the block at 0 to 10, so that combining the
    // bodies cannot make their faces meet.
    aci_InModifyBracket([&](outcome&) { api_apply_transf(box, translate_transf(SPAvector(20, 0, 0))); });
    ASSERT_TRUE(api_combine_body(box, b).ok());
    ENTITY_LIST faces;
    // Only the box was given double-sided faces, so the first one found belongs to it and not to
    // the celled block.
    for (ENTITY* f : attrib_test::Faces(b))
        if (static_cast<FACE*>(f)->sides() == DOUBLE_SIDED) {
            faces.add(f);
            break;
        }
    ASSERT_EQ(faces.iteration_count(), 1);
    aci_DynArray<int> sides;
    sides.Append(1);
    ASSERT_TRUE(aci_AddCells(faces, sides)) << aci_GetErrorText();
    ASSERT_EQ(kernel_fixtures::cells3d_of(b).size(), 2u);
    // The old cell must come out with its one set, neither lost nor doubled, and no cell may keep
    // a mark of kind 10.
    EXPECT_EQ(Sets(old).size(), 1u);
    for (CELL3D* c : kernel_fixtures::cells3d_of(b)) EXPECT_EQ(aci_FindBoolMark(c, 10), nullptr);
    api_del_entity(b);
}

// ---------------------------------------------------------------------------------------------
// Split

TEST_F(CellFaces, SplitGivesTwoCellsThatBothCarryTheSet) {
    BODY* b = CelledBlock();
    ASSERT_NE(b, nullptr);
    CELL3D* old = kernel_fixtures::cells3d_of(b).at(0);
    aci_InModifyBracket([&](outcome&) { new aci_Set(old, 7, SPLIT_COPY, MERGE_EXPAND); });
    FACE* sheet = MidSheet();
    ASSERT_NE(sheet, nullptr);
    ENTITY_LIST cells;
    cells.add(old);
    ASSERT_TRUE(aci_SplitCellsWithSheet(sheet, cells, nullptr, nullptr, 1)) << aci_GetErrorText();
    const std::vector<double> v = kernel_fixtures::sorted_cell_volumes(b);
    ASSERT_EQ(v.size(), 2u);
    // Each half measures 5 * 10 * 10 = 500. The volumes come sorted, so the order of the cells in
    // the lump does not matter.
    EXPECT_NEAR(v[0], 500.0, 1e-6);
    EXPECT_NEAR(v[1], 500.0, 1e-6);
    // The old cell carried the only set, so finding exactly one with id 7 on both cells proves
    // that it was kept on one and copied to the other.
    for (CELL3D* c : kernel_fixtures::cells3d_of(b)) {
        ASSERT_EQ(Sets(c).size(), 1u);
        EXPECT_EQ(Sets(c)[0]->GetFeatureId(0), 7);
    }
    // Kind 6 is the cell numbering mark on faces. Left behind, it would be read as a cell number
    // by a later split, so neither it nor the body's mark of kind 3 may survive.
    for (ENTITY* f : attrib_test::Faces(b)) EXPECT_EQ(aci_FindBoolMark(f, 6), nullptr);
    EXPECT_EQ(aci_FindBoolMark(b, 3), nullptr);
    EXPECT_EQ(ValidityCheck(), 1);
    // The split leaves the sheet's own body alive, so the test deletes it separately, reaching it
    // upwards from the face.
    api_del_entity(sheet->shell()->lump()->body());
    api_del_entity(b);
}

TEST_F(CellFaces, SplitFailuresLeaveTheBodyAsItWas) {
    BODY* b = CelledBlock();
    ASSERT_NE(b, nullptr);
    FACE* sheet = MidSheet();
    ASSERT_NE(sheet, nullptr);
    ENTITY_LIST none;
    // An empty cell list is a failure here, whereas aci_RemoveFaces accepts an empty face list.
    EXPECT_FALSE(aci_SplitCellsWithSheet(sheet, none, nullptr, nullptr, 1));

    // A second cell attribute on the lump: the lump ends with two.
    CELL3D* old = kernel_fixtures::cells3d_of(b).at(0);
    aci_InModifyBracket([&](outcome&) {
        new aci_Set(old, 7, SPLIT_COPY, MERGE_EXPAND);
        new ATTRIB_CELL(b->lump());
    });
    const int faces = FaceCount(b);
    ENTITY_LIST cells;
    cells.add(old);
    aci_StoreErrorMessage("");
    EXPECT_FALSE(aci_SplitCellsWithSheet(sheet, cells, nullptr, nullptr, 1));
    EXPECT_STREQ(aci_GetErrorText(), "CT error - lump with more than one ATTRIB_CELL");
    EXPECT_EQ(FaceCount(b), faces);
    ASSERT_EQ(kernel_fixtures::cells3d_of(b).size(), 1u);
    // The same cell object must be back, still valid and with its set, not merely an equal cell:
    // callers may hold pointers to it across a failed split.
    EXPECT_EQ(kernel_fixtures::cells3d_of(b)[0], old);
    EXPECT_TRUE(old->valid());
    EXPECT_EQ(Sets(old).size(), 1u);
    EXPECT_EQ(ValidityCheck(), 1);
    api_del_entity(sheet->shell()->lump()->body());
    api_del_entity(b);
}

// ---------------------------------------------------------------------------------------------
// Face removal

TEST_F(CellFaces, InternalFaceBetweenTwoCellsJoinsThemWithBothAttributes) {
    BODY* b = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(b, nullptr);
    std::vector<CELL3D*> cells = kernel_fixtures::cells3d_of(b);
    ASSERT_EQ(cells.size(), 2u);
    // Different ids on the two cells make it visible if the join keeps only one side's attributes.
    aci_InModifyBracket([&](outcome&) {
        new aci_Set(cells[0], 7, SPLIT_COPY, MERGE_EXPAND);
        new aci_Set(cells[1], 8, SPLIT_COPY, MERGE_EXPAND);
    });
    ENTITY_LIST faces;
    faces.add(InternalFace(b));
    ASSERT_TRUE(aci_RemoveFaces(faces, false)) << aci_GetErrorText();
    ASSERT_EQ(kernel_fixtures::cells3d_of(b).size(), 1u);
    // The cells on either side of x = 4 have volumes 400 and 600, so the joined cell must have
    // 1000.
    EXPECT_NEAR(kernel_fixtures::cell_volume(kernel_fixtures::cells3d_of(b)[0]), 1000.0, 1e-6);
    std::vector<int> ids;
    // Ids are gathered over all sets and then sorted, so the check holds whether the join leaves
    // one set with both ids or two sets with one each.
    for (aci_Set* s : Sets(kernel_fixtures::cells3d_of(b)[0]))
        for (int i = 0; i < s->GetFeatureIdCount(); ++i) ids.push_back(s->GetFeatureId(i));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{7, 8}));
    EXPECT_EQ(aci_FindBoolMark(b, 3), nullptr);
    api_del_entity(b);
}

TEST_F(CellFaces, FailedJoinGivesEachCellItsOwnAttributesBack) {
    BODY* b = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(b, nullptr);
    std::vector<CELL3D*> cells = kernel_fixtures::cells3d_of(b);
    ASSERT_EQ(cells.size(), 2u);
    FACE* internal = InternalFace(b);
    ASSERT_NE(internal, nullptr);
    // The join cannot find the face in the first cell: its cell face is taken out of the cell
    // shell's list (the face still names it), so the join fails.
    aci_InModifyBracket([&](outcome&) {
        new aci_Set(cells[0], 7, SPLIT_COPY, MERGE_EXPAND);
        new aci_Set(cells[1], 8, SPLIT_COPY, MERGE_EXPAND);
        ATTRIB_FACECFACE* a = static_cast<ATTRIB_FACECFACE*>(find_leaf_attrib(internal, ATTRIB_FACECFACE_TYPE));
        CFACE* cf = a->front_cface();
        CSHELL* s = cf->cshell();
        // The list is singly linked: a cell face at the head is dropped by moving the head, any
        // other by finding its predecessor. The cell face keeps its own pointers, so only the walk
        // from the shell misses it.
        if (s->cface() == cf) {
            s->set_cface(cf->next());
        } else {
            for (CFACE* p = s->cface(); p; p = p->next())
                if (p->next() == cf) {
                    p->set_next(cf->next());
                    break;
                }
        }
    });
    // The removal reports success even though the join fails, so the outcome alone does not show
    // whether the cells were joined; the checks on the cells below do.
    const outcome r = aci_RemoveFace(internal, false);
    ASSERT_TRUE(r.ok());
    std::vector<int> ids;
    for (CELL3D* c : cells) {
        ASSERT_FALSE(c->is_deleted());
        // One set on each cell means that attributes collected for the join went back to their
        // owners, not both to one cell.
        ASSERT_EQ(Sets(c).size(), 1u);
        ids.push_back(Sets(c)[0]->GetFeatureId(0));
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{7, 8}));
    api_del_entity(b);
}

TEST_F(CellFaces, SingleSidedFaceBetweenTwoCellsIsRefused) {
    BODY* b = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(b, nullptr);
    FACE* internal = InternalFace(b);
    ASSERT_NE(internal, nullptr);
    // A face with a cell on each side has to be double-sided. Making it single-sided creates the
    // contradiction that the removal must refuse without touching faces or cells.
    aci_InModifyBracket([&](outcome&) { internal->set_sides(SINGLE_SIDED); });
    const int faces = FaceCount(b);
    EXPECT_FALSE(aci_RemoveFace(internal, false).ok());
    EXPECT_EQ(FaceCount(b), faces);
    EXPECT_EQ(kernel_fixtures::cells3d_of(b).size(), 2u);
    EXPECT_FALSE(internal->is_deleted());
    api_del_entity(b);
}

TEST_F(CellFaces, FaceWithTheSameCellOnBothSidesLeavesThatCell) {
    // A slit: a sheet face inside the block's one cell.
    BODY* b = CelledBlock();
    ASSERT_NE(b, nullptr);
    CELL3D* cell = kernel_fixtures::cells3d_of(b).at(0);
    // Spans 2 to 8 in y and z, so its edges stay inside the block and it does not divide the cell.
    FACE* sheet = kernel_fixtures::polygon_face({{5, 2, 2}, {5, 8, 2}, {5, 8, 8}, {5, 2, 8}});
    ASSERT_NE(sheet, nullptr);
    // The non-regularised union keeps the sheet as an internal face; a regularised one would drop
    // it, as it bounds no volume. Cells are attached again afterwards so that the new face gets
    // its cell faces.
    ASSERT_TRUE(api_boolean(sheet->shell()->lump()->body(), b, NONREG_UNION).ok());
    ASSERT_TRUE(api_ct_attach(b).ok());
    FACE* slit = InternalFace(b);
    ASSERT_NE(slit, nullptr);
    CELL3D* front = nullptr;
    CELL3D* back = nullptr;
    aci_GetFaceCellSides(slit, &front, &back);
    ASSERT_NE(front, nullptr);
    // Guards the case under test: both sides must name the same cell, or the removal would be a
    // join of two cells instead.
    ASSERT_EQ(front, back);
    (void)cell;
    ENTITY_LIST faces;
    faces.add(slit);
    EXPECT_TRUE(aci_RemoveFaces(faces, false)) << aci_GetErrorText();
    ASSERT_EQ(kernel_fixtures::cells3d_of(b).size(), 1u);
    // The slit is gone and the 6 outer faces remain, with the single cell at its full volume of
    // 1000.
    EXPECT_EQ(FaceCount(b), 6);
    EXPECT_NEAR(kernel_fixtures::cell_volume(kernel_fixtures::cells3d_of(b)[0]), 1000.0, 1e-6);
    api_del_entity(b);
}

TEST_F(CellFaces, RemoveFacesEmptyListUnchangedCountAndUncover) {
    ENTITY_LIST none;
    EXPECT_TRUE(aci_RemoveFaces(none, false));

    // A face of a single-cell block: the cell goes with it and the block is left open, whether
    // the face is removed or (WPJ_UNCOVER_FACE) uncovered.
    for (bool uncover : {false, true}) {
        if (uncover) setenv("WPJ_UNCOVER_FACE", "", 1);
        BODY* b = CelledBlock();
        ASSERT_NE(b, nullptr);
        ENTITY_LIST faces;
        faces.add(attrib_test::Faces(b)[0]);
        EXPECT_TRUE(aci_RemoveFaces(faces, false)) << aci_GetErrorText();
        // One of the 6 faces is gone. The remaining 5 no longer close a volume, so no 3-D cell can
        // be left.
        EXPECT_EQ(FaceCount(b), 5);
        EXPECT_TRUE(kernel_fixtures::cells3d_of(b).empty());
        api_del_entity(b);
        // Cleared within the loop so that the failing removal below runs without the variable.
        unsetenv("WPJ_UNCOVER_FACE");
    }

    // A removal that fails (a single-sided face between two cells, listed after a face that
    // could go): nothing is removed and the kernel's text is what the caller reads last.
    BODY* b = CelledBlock();
    BODY* p = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(p, nullptr);
    FACE* refused = InternalFace(p);
    ASSERT_NE(refused, nullptr);
    aci_InModifyBracket([&](outcome&) { refused->set_sides(SINGLE_SIDED); });
    ENTITY_LIST faces;
    // The removable face comes first and lies in another body, so the failure on the second face
    // must also undo work already done on the first: that block must still have 6 faces and its
    // cell.
    faces.add(attrib_test::Faces(b)[0]);
    faces.add(refused);
    EXPECT_FALSE(aci_RemoveFaces(faces, false));
    // The general message must not replace the kernel's more specific one, which tells the caller
    // why the face was refused.
    EXPECT_STRNE(aci_GetErrorText(), "Failed to remove face");
    EXPECT_STRNE(aci_GetErrorText(), "");
    EXPECT_EQ(FaceCount(b), 6);
    EXPECT_EQ(kernel_fixtures::cells3d_of(b).size(), 1u);
    EXPECT_EQ(kernel_fixtures::cells3d_of(p).size(), 2u);
    api_del_entity(p);
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
