// Taking cells apart: deleting a 3-D cell (faces' sidedness, the lump's cell attribute, the
// supercell tree), merging two cells across their face, removing a face from a cell, vacating.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_Cell.h"
#include "aci/impl/aci_CallFrame.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Checks how aci_Cell takes cells apart, on a block partitioned into two 3-D cells that share one
// internal face. Each test builds its own block with Partitioned(), makes any preparatory change
// inside aci_InModifyBracket, calls the edit and then reads the result back from the lump's cell
// attribute, the cell shells and the attribute that ties a face to its cell faces. Refused and
// failed edits are checked as closely as successful ones, since they must leave the topology as it
// was. The fixture only starts the modeller, so the tests share no bodies.
class CellEdit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
};

struct Block {
    BODY* body = nullptr;
    LUMP* lump = nullptr;
    CELL3D* cells[2] = {nullptr, nullptr};
    FACE* shared = nullptr;
};

// The block partitioned at x = 4: two cells and their internal face.
Block Partitioned() {
    Block b;
    b.body = kernel_fixtures::make_partitioned_block();
    EXPECT_NE(b.body, nullptr);
    b.lump = b.body->lump();
    int i = 0;
    // The bound of 2 protects the fixed array; cells that are not 3-D are passed over without
    // using a slot.
    for (CELL* c = find_cell_attrib(b.lump)->cell(); c && i < 2; c = c->next())
        if (is_CELL3D(c)) b.cells[i++] = static_cast<CELL3D*>(c);
    ENTITY_LIST faces;
    api_get_faces(b.body, faces);
    // The shared face is recognised by being double-sided with material on both sides. With no
    // such face b.shared stays null, which the first test asserts against before using it.
    for (ENTITY* f : faces)
        if (static_cast<FACE*>(f)->cont() == BOTH_INSIDE && static_cast<FACE*>(f)->sides() == DOUBLE_SIDED)
            b.shared = static_cast<FACE*>(f);
    return b;
}

// Lists one entry per cell face, not per distinct face, so a face that bounds the cell from both
// sides appears twice. The counts in the merge and face removal tests rely on this.
std::vector<FACE*> FacesOf(CELL3D* cell) {
    std::vector<FACE*> out;
    for (CSHELL* s = cell->cshell(); s; s = s->next())
        for (CFACE* cf = s->cface(); cf; cf = cf->next()) out.push_back(cf->face());
    return out;
}

TEST_F(CellEdit, DeletingOneOfTwoCellsWithRelease) {
    int reversedCases = 0;
    // Both choices are run because the two cells lie on opposite sides of the shared face, and
    // only one of them leaves a reversed cell face behind.
    for (int gone : {0, 1}) {
        SCOPED_TRACE(gone);
        Block b = Partitioned();
        ASSERT_NE(b.shared, nullptr);
        CELL3D* deleted = b.cells[gone];
        CELL3D* kept = b.cells[1 - gone];
        // A supercell tree over both cells.
        ATTRIB_CELL* attrib = find_cell_attrib(b.lump);
        // The kept cell hangs from the child and the deleted one from the root, so the deletion
        // has to clear a link at both levels: afterwards neither the lump's attribute nor the kept
        // cell may still name a supercell.
        aci_InModifyBracket([&](outcome&) {
            SUPERCELL* root = new SUPERCELL();
            SUPERCELL* child = new SUPERCELL();
            root->set_child(child);
            child->set_parent(root);
            attrib->set_supercell(root);
            kept->set_supercell(child);
            deleted->set_supercell(root);
        });
        ATTRIB_FACECFACE* fa = find_cface_attrib(b.shared);
        // Picks the kept cell's own cell face: the front one if that belongs to the kept cell,
        // otherwise the back one.
        CFACE* remaining = fa->front_cface() && fa->front_cface()->cell() == kept ? fa->front_cface()
                                                                                                  : fa->back_cface();
        ASSERT_EQ(remaining->cell(), kept);
        // The senses are read before the deletion because the edit may flip both the face and its
        // remaining cell face.
        const bool wasReversed = remaining->sense() == REVERSED;
        reversedCases += wasReversed;
        const REVBIT faceSense = b.shared->sense();
        std::vector<FACE*> others;
        // Collected now, since the deleted cell's shells cannot be walked after the call.
        for (FACE* f : FacesOf(deleted))
            if (f != b.shared) others.push_back(f);

        ASSERT_TRUE(aci_Cell::Delete3DCell(deleted, true).ok());
        EXPECT_EQ(b.shared->sides(), SINGLE_SIDED);
        // The face turns round exactly when the remaining cell face was reversed. The cell face
        // then becomes FORWARD and sits in the back slot, so the two flips cancel and the kept
        // cell stays on the same geometric side.
        EXPECT_EQ(b.shared->sense() != faceSense, wasReversed);
        fa = find_cface_attrib(b.shared);
        ASSERT_NE(fa, nullptr);
        if (wasReversed) {
            EXPECT_EQ(fa->front_cface(), nullptr);
            EXPECT_EQ(fa->back_cface(), remaining);
            EXPECT_EQ(remaining->sense(), FORWARD);
        }
        // These faces bounded only the deleted cell. With it gone they enclose nothing, so they
        // become double-sided sheets with outside on both sides and carry no cell face attribute.
        for (FACE* f : others) {
            EXPECT_EQ(f->sides(), DOUBLE_SIDED);
            EXPECT_EQ(f->cont(), BOTH_OUTSIDE);
            EXPECT_EQ(find_cface_attrib(f), nullptr);
        }
        EXPECT_EQ(attrib->cell(), kept);
        EXPECT_EQ(kept->supercell(), nullptr);
        EXPECT_EQ(attrib->supercell(), nullptr);
        EXPECT_TRUE(deleted->is_deleted());

        // The last cell: the lump loses its cell attribute.
        ASSERT_TRUE(aci_Cell::Delete3DCell(kept, true).ok());
        EXPECT_EQ(find_cell_attrib(b.lump), nullptr);
    }
    EXPECT_EQ(reversedCases, 1);   // one of the two remaining cells lay behind a reversed cell face
}

TEST_F(CellEdit, DeleteWithoutReleaseKeepsSidednessAndOtherCellsAreNoOp) {
    Block b = Partitioned();
    const FACE_SIDES sides = b.shared->sides();
    // Without release the cell still leaves the lump's list, but the shared face is not turned
    // into a single-sided boundary.
    ASSERT_TRUE(aci_Cell::Delete3DCell(b.cells[0], false).ok());
    EXPECT_EQ(b.shared->sides(), sides);
    EXPECT_EQ(find_cell_attrib(b.lump)->cell(), b.cells[1]);

    // Not a 3-D cell: success, nothing changed.
    CELL2D* flat = nullptr;
    aci_InModifyBracket([&](outcome&) { flat = new CELL2D(); });
    EXPECT_TRUE(aci_Cell::Delete3DCell(flat, true).ok());
    EXPECT_FALSE(flat->is_deleted());
    EXPECT_TRUE(aci_Cell::Delete3DCell(nullptr, true).ok());
}

TEST_F(CellEdit, DetachingAForeignCellFaceClearsNothing) {
    Block b = Partitioned();
    ATTRIB_FACECFACE* fa = find_cface_attrib(b.shared);
    CFACE* front = fa->front_cface();
    CFACE* back = fa->back_cface();
    CFACE* stranger = nullptr;
    // The new cell face names the shared face but is neither its front nor its back one. Detaching
    // must go by identity, not by the face alone, or it would clear a slot that belongs to a real
    // cell.
    aci_InModifyBracket([&](outcome&) { stranger = new CFACE(b.shared, REVERSED); });
    EXPECT_TRUE(aci_Cell::DetachCFace(stranger, true).ok());
    EXPECT_EQ(fa->front_cface(), front);
    EXPECT_EQ(fa->back_cface(), back);
    EXPECT_EQ(b.shared->sides(), DOUBLE_SIDED);
    EXPECT_EQ(b.shared->cont(), BOTH_INSIDE);
}

TEST_F(CellEdit, AFailedDeletionUndoesTheWholeEdit) {
    Block b = Partitioned();
    CELL3D* cell = b.cells[0];
    const std::vector<FACE*> before = FacesOf(cell);
    // A cell that has lost its lump cannot be taken out of the lump's list.
    aci_InModifyBracket([&](outcome&) { cell->set_lump(nullptr); });
    EXPECT_FALSE(aci_Cell::Delete3DCell(cell, true).ok());
    EXPECT_FALSE(cell->is_deleted());
    EXPECT_EQ(FacesOf(cell), before);
    // Sidedness and both cell face slots are checked along with the cell itself, so any step done
    // before the failure has to be rolled back.
    EXPECT_EQ(b.shared->sides(), DOUBLE_SIDED);
    EXPECT_NE(find_cface_attrib(b.shared)->front_cface(), nullptr);
    EXPECT_NE(find_cface_attrib(b.shared)->back_cface(), nullptr);
}

TEST_F(CellEdit, MergeAcrossTheSharedFace) {
    Block b = Partitioned();
    CELL3D* a = b.cells[0];
    CELL3D* c = b.cells[1];
    const std::size_t na = FacesOf(a).size(), nc = FacesOf(c).size();
    // A face of a alone: refused, nothing changed.
    FACE* own = nullptr;
    for (FACE* f : FacesOf(a))
        if (f != b.shared) own = f;
    EXPECT_FALSE(aci_Cell::MergeCellsAcrossFace(own, a, c).ok());
    EXPECT_EQ(FacesOf(a).size(), na);
    EXPECT_FALSE(c->is_deleted());

    ASSERT_TRUE(aci_Cell::MergeCellsAcrossFace(b.shared, a, c).ok());
    const std::vector<FACE*> merged = FacesOf(a);
    // Each cell listed the shared face once, so both entries go: cells with 6 faces each would
    // leave 6 + 6 - 2 = 10.
    EXPECT_EQ(merged.size(), na + nc - 2);
    for (FACE* f : merged) EXPECT_NE(f, b.shared);
    // Cell faces taken over from the other cell must point back to the shell that now lists them,
    // or walking upwards from a face would lead to the deleted cell.
    for (CSHELL* s = a->cshell(); s; s = s->next())
        for (CFACE* cf = s->cface(); cf; cf = cf->next()) EXPECT_EQ(cf->cshell(), s);
    EXPECT_TRUE(c->is_deleted());
    EXPECT_EQ(find_cell_attrib(b.lump)->count_cells(), 1);
    EXPECT_EQ(find_cface_attrib(b.shared), nullptr);
    EXPECT_EQ(front_cell(b.shared), nullptr);
    EXPECT_EQ(back_cell(b.shared), nullptr);
}

TEST_F(CellEdit, RemoveFaceFromBothSidesAndVacate) {
    Block b = Partitioned();
    CELL3D* a = b.cells[0];
    // A face bounding a from both sides: its second cell face added by hand.
    FACE* f = FacesOf(a)[0];
    aci_InModifyBracket([&](outcome&) {
        CFACE* extra = new CFACE(f, REVERSED);
        CSHELL* s = a->cshell();
        extra->set_cshell(s);
        extra->set_next(s->cface());
        s->set_cface(extra);
    });
    // Counted after the extra cell face is linked in, so the removal must take away two entries:
    // the original and the added one.
    const std::size_t n = FacesOf(a).size();
    ASSERT_TRUE(aci_Cell::RemoveFaceFromCell(f, a).ok());
    EXPECT_EQ(FacesOf(a).size(), n - 2);
    for (FACE* x : FacesOf(a)) EXPECT_NE(x, f);

    // Vacating: only 3-D cells.
    CELL2D* flat = nullptr;
    aci_InModifyBracket([&](outcome&) { flat = new CELL2D(); });
    // Unlike Delete3DCell, which reports success for a 2-D cell and does nothing, Vacate reports
    // failure.
    EXPECT_FALSE(aci_Cell::Vacate(flat));
    Block v = Partitioned();
    EXPECT_TRUE(aci_Cell::Vacate(v.cells[1]));
    EXPECT_EQ(find_cell_attrib(v.lump)->count_cells(), 1);
}

}  // namespace

}  // namespace CAE_TEST_FILE
