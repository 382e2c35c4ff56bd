// Attaching and removing the 3-D cells of a body: sheets, parked attributes, containment,
// deletion of chosen cells and the trim of a cutting tool to cells.
#include <gtest/gtest.h>

#include <vector>

#include "acm/impl/acm_EdgeSeedProp.h"
#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_CellCleanup.h"
#include "aci/impl/aci_Feature.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_Property.h"
#include "aci/impl/aci_Set.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_Enums.h"
#include "cax/impl/cax_SeedControls.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/query/query_api.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

// A property that notes the cell-validity option whenever its owner is split onto a new piece.
class CellAttachRecorder : public aci_Property {
    ACI_ATTRIB_FUNCTIONS(CellAttachRecorder, aci_Property, 6, "CellAttachRecorder")
public:
    CellAttachRecorder() = default;
    // SPLIT_CUSTOM is what sends a split through CustomSplit, where the recorder can look at the
    // option.
    explicit CellAttachRecorder(ENTITY* owner)
        : aci_Property(owner, 5, SPLIT_CUSTOM, MERGE_STABLE, PROPERTY_MESH, 1) {}
    void CustomSplit(ENTITY*, ENTITY*, void*, void*, bool&, bool&) override {
        ++splits;
        seen = find_option("ct_validity_check")->count();
    }
    // Static, so the test can read the results without knowing which recorder was split. The -1
    // means no split has been seen, as the option itself reads 0 or 1 in these tests.
    static inline int splits = 0;
    static inline int seen = -1;
};
ACI_ATTRIB_DEFINE(CellAttachRecorder, aci_Property, aci_Property::Subtypes())
void CellAttachRecorder::SavePart() const { aci_Property::SavePart(); }
// The recorder has no stored data of its own, so saving and restoring just pass on to the base
// class.
void CellAttachRecorder::RestorePart() { aci_Property::RestorePart(); }

namespace {

class CellAttach : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

int ValidityCheck() { return find_option("ct_validity_check")->count(); }

// [0, 10]^3 split at x = 4 and x = 7 into three regions, without cells.
BODY* ThreeRegionBlock() {
    BODY* body = kernel_fixtures::make_block(0, 4);
    BODY* mid = kernel_fixtures::make_block(4, 7);
    BODY* right = kernel_fixtures::make_block(7, 10);
    // The non-regularised union keeps the faces where the blocks touch, at x = 4 and x = 7. A
    // regularised one would merge the blocks into a single region. A failed union gives null,
    // which the caller has to check.
    if (!api_boolean(mid, body, NONREG_UNION).ok() || !api_boolean(right, body, NONREG_UNION).ok()) return nullptr;
    return body;
}

// Every face of the body double-sided with outside containment.
void MakeSheetFaces(BODY* body) {
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* f : attrib_test::Faces(body)) {
            static_cast<FACE*>(f)->set_sides(DOUBLE_SIDED);
            static_cast<FACE*>(f)->set_cont(BOTH_OUTSIDE);
        }
    });
}

int CellCount(BODY* body) { return aci_GetNumberOfCells(body); }


// The live attributes of the class on the entity.
template <class A>
std::vector<A*> AttribsOf(const ENTITY* e) {
    // Classes derived from A match too: asking for aci_Set also returns properties. Deleted
    // attributes may still hang on the chain and are left out.
    std::vector<A*> out;
    for (ATTRIB* a = e->attrib(); a; a = a->next())
        if (A::IsA(a) && !a->is_deleted()) out.push_back(static_cast<A*>(a));
    return out;
}

TEST_F(CellAttach, BlockGetsOneCellAndSheetLosesItsEmptyCells) {
    BODY* block = kernel_fixtures::make_block(0, 4);
    EXPECT_TRUE(aci_AttachCells(block));
    EXPECT_EQ(CellCount(block), 1);
    EXPECT_EQ(ValidityCheck(), 1);

    BODY* sheet = kernel_fixtures::make_cuboid();
    MakeSheetFaces(sheet);
    aci_InModifyBracket([&](outcome&) {
        // The sheet gets a cell attribute by hand with a cell that bounds nothing, plus a parking
        // mark, recognised by its third value 3.
        ATTRIB_CELL* cells = new ATTRIB_CELL(sheet->lump());
        cells->add_cell(new CELL3D());
        new aci_BoolMark(sheet, 0, 0, 3);
    });
    // Makes sure the attribute was there, or finding none after the call would prove nothing.
    ASSERT_NE(find_cell_attrib(sheet->lump()), nullptr);
    EXPECT_TRUE(aci_AttachCells(sheet));
    EXPECT_EQ(find_cell_attrib(sheet->lump()), nullptr);
    EXPECT_EQ(CellCount(sheet), 0);
    EXPECT_NE(aci_FindBoolMark(sheet, 3), nullptr) << "no cellable lump: the parking mark stays";
    api_del_entity(block);
    api_del_entity(sheet);
}

TEST_F(CellAttach, FailureLeavesTheBodyAndRestoresTheOption) {
    BODY* block = kernel_fixtures::make_block(0, 4);
    ATTRIB_CELL* second = nullptr;
    aci_InModifyBracket([&](outcome&) {
        // Two cell attributes on one lump is the state that the attachment refuses.
        new ATTRIB_CELL(block->lump());
        second = new ATTRIB_CELL(block->lump());
    });
    EXPECT_FALSE(aci_AttachCells(block));
    EXPECT_STREQ(aci_GetErrorText(), "CT error - lump with more than one ATTRIB_CELL");
    // The option has to be put back on the failing path too, not only after success.
    EXPECT_EQ(ValidityCheck(), 1);
    EXPECT_FALSE(second->is_deleted());
    EXPECT_EQ(CellCount(block), 0) << "the attachment was undone";
    api_del_entity(block);
}

TEST_F(CellAttach, ParkedAttributesReachNewCellsWithoutModOp) {
    BODY* body = ThreeRegionBlock();
    ASSERT_NE(body, nullptr);
    // The cells exist before aci_AttachCells runs, so the test knows which cell is which and can
    // mark one of them.
    ASSERT_TRUE(api_ct_attach(body).ok());
    ATTRIB_CELL* cells = find_cell_attrib(body->lump());
    ASSERT_EQ(cells->count_cells(), 3);
    CELL* c0 = cells->cell();
    CELL* c1 = c0->next();
    CELL* c2 = c1->next();
    aci_InModifyBracket([&](outcome&) {
        // The middle cell becomes a modification cell, which must be passed over when the parked
        // attributes are handed out.
        new aci_ModOp(c1, 5);
        aci_BoolMark* parking = new aci_BoolMark(body, 0, 0, 3);
        // The set and the recorder hang on the parking mark, not on the body; the mark only holds
        // them until there are cells to take them.
        new aci_Set(parking, 77, 1, 1);
        new CellAttachRecorder(parking);
    });
    // The counter is shared by the whole class, so it is reset just before the call under test.
    CellAttachRecorder::splits = 0;
    EXPECT_TRUE(aci_AttachCells(body));
    EXPECT_EQ(aci_FindBoolMark(body, 3), nullptr) << "the parking mark is lost";
    ASSERT_EQ(cells->count_cells(), 3);
    // The plain set (feature id 77), apart from the recorder, which is a set too.
    auto sets = [](const ENTITY* e) {
        std::vector<aci_Set*> out;
        for (aci_Set* a : AttribsOf<aci_Set>(e))
            if (!aci_Property::IsA(a)) out.push_back(a);
        return out;
    };
    // The first cell receives the parked attributes themselves, the third receives copies by a
    // split, and the second is left out.
    EXPECT_EQ(sets(c0).size(), 1u) << "moved, not copied onto itself";
    EXPECT_TRUE(sets(c1).empty()) << "a modification cell gets none";
    ASSERT_EQ(sets(c2).size(), 1u);
    EXPECT_EQ(sets(c2)[0]->GetFeatureId(0), 77);
    // Three cells, less the modification cell and less the one served by the move, leave a single
    // split.
    EXPECT_EQ(CellAttachRecorder::splits, 1);
    EXPECT_EQ(CellAttachRecorder::seen, 0) << "no cell validity check during the attachment";
    EXPECT_EQ(ValidityCheck(), 1);
    api_del_entity(body);
}

TEST_F(CellAttach, ContainmentWhereNoCellLies) {
    BODY* body = kernel_fixtures::make_partitioned_block();
    FACE* inner = nullptr;
    // The partition between the two cells is the only double-sided face of this body.
    for (ENTITY* f : attrib_test::Faces(body))
        if (static_cast<FACE*>(f)->sides() == DOUBLE_SIDED) inner = static_cast<FACE*>(f);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->cont(), BOTH_INSIDE);
    // With a cell on either side the face stays contained in material.
    aci_SetContainment(body);
    EXPECT_EQ(inner->cont(), BOTH_INSIDE);
    ENTITY_LIST bodies;
    bodies.add(body);
    // Removing the cells leaves the faces as they are, so the same face now borders no cell and
    // its containment turns to outside.
    ASSERT_TRUE(api_ct_remove(bodies).ok());
    aci_SetContainment(body);
    EXPECT_EQ(inner->cont(), BOTH_OUTSIDE);
    api_del_entity(body);
}

TEST_F(CellAttach, DeletingCells) {
    BODY* all = kernel_fixtures::make_partitioned_block();
    ENTITY_LIST cells;
    aci_GetCellList(all, cells);
    ASSERT_EQ(cells.iteration_count(), 2);
    // When the list holds all the cells, the cell attributes go from the lumps as well.
    EXPECT_TRUE(aci_DeleteCells(cells));
    for (LUMP* l = all->lump(); l; l = l->next()) EXPECT_EQ(find_cell_attrib(l), nullptr);

    BODY* one = kernel_fixtures::make_partitioned_block();
    cells.clear();
    aci_GetCellList(one, cells);
    ENTITY_LIST first;
    first.add(cells[0]);
    EXPECT_TRUE(aci_DeleteCells(first));
    // One of two cells was listed, so the other stays.
    EXPECT_EQ(CellCount(one), 1);

    // A cell that does not count (invalid): removing it leaves the count, so nothing happens.
    BODY* same = kernel_fixtures::make_partitioned_block();
    cells.clear();
    aci_GetCellList(same, cells);
    CELL3D* target = static_cast<CELL3D*>(cells[0]);
    aci_InModifyBracket([&](outcome&) { target->invalidate(); });
    // The two counts now differ: the valid cells number 1, while the attribute still holds 2.
    ASSERT_EQ(CellCount(same), 1);
    ENTITY_LIST invalid;   // two entries, so that not all cells are meant
    invalid.add(target);
    // The false turns off the check for duplicates, so the same cell is listed twice. A list with
    // one entry would be as long as the count of 1.
    invalid.add(target, false);
    EXPECT_FALSE(aci_DeleteCells(invalid));
    EXPECT_FALSE(target->is_deleted());
    EXPECT_EQ(find_cell_attrib(same->lump())->count_cells(), 2);

    ENTITY_LIST none;
    // An empty list is refused rather than taken as a success.
    EXPECT_FALSE(aci_DeleteCells(none));
    api_del_entity(all);
    api_del_entity(one);
    api_del_entity(same);
}

TEST_F(CellAttach, TrimBooleansRunAtVersion16FromVersion17On) {
    // The version is capped at 16: 18 and 17 both give 16, while 16 and the older 14.0.5 are used
    // as they are.
    const struct {
        AcisVersion inUse, used;
    } cases[] = {{AcisVersion(18, 0, 0), AcisVersion(16, 0, 0)},
                 {AcisVersion(17, 0, 0), AcisVersion(16, 0, 0)},
                 {AcisVersion(16, 0, 0), AcisVersion(16, 0, 0)},
                 {AcisVersion(14, 0, 5), AcisVersion(14, 0, 5)}};
    for (const auto& c : cases) EXPECT_EQ(aci_CellToolBooleanVersion(c.inUse), c.used) << c.inUse.encoded();
}

TEST_F(CellAttach, TrimmedToolStaysInsideTheCellsAndLosesItsMarks) {
    for (bool unite : {false, true}) {
        SCOPED_TRACE(unite);
        BODY* block = kernel_fixtures::make_block(0, 10);
        ASSERT_TRUE(api_ct_attach(block).ok());
        ENTITY_LIST cells;
        aci_GetCellList(block, cells);
        BODY* slab = kernel_fixtures::make_cuboid(30, 30, 2);   // top face at z = 1 over [-15, 15]^2
        FACE* top = nullptr;
        // The slab runs from z = -1 to 1. The bottom and side faces start at -1, so only the top
        // face has its lowest z above 0.5.
        for (ENTITY* f : attrib_test::Faces(slab))
            if (get_face_box(static_cast<FACE*>(f)).low().z() > 0.5) top = static_cast<FACE*>(f);
        ASSERT_NE(top, nullptr);
        BODY* tool = nullptr;
        // Takes the top face off as a sheet body of its own, which becomes the tool; the slab
        // remains and is deleted separately.
        ASSERT_TRUE(api_unhook_face(top, tool).ok());
        aci_InModifyBracket([&](outcome&) {
            // These attributes on the face, and the seed properties on the edges, are the marks
            // that the trim must remove.
            new aci_Feature(top, 3);
            new aci_BackPointer(top, top, false, nullptr);
            for (ENTITY* e : attrib_test::Edges(tool))
                new acm_EdgeSeedProp(e, 1, 1, 1, 1, 0, cax_SeedControls{});
        });
        // The tool spans -15 to 15 in x and y but the cell only 0 to 10, so a real part of the
        // sheet has to be cut away on every side.
        ASSERT_TRUE(aci_TrimCellCuttingTool(tool, cells, unite).ok());
        ENTITY_LIST faces = attrib_test::Faces(tool);
        // A tool trimmed to nothing would pass the loops below without a single check.
        ASSERT_GT(faces.iteration_count(), 0);
        for (ENTITY* f : faces) {
            const SPAbox b = get_face_box(static_cast<FACE*>(f));
            // The box may exceed the exact limits slightly, hence the allowance of 1e-6.
            EXPECT_GE(b.low().x(), -1e-6);
            EXPECT_LE(b.high().x(), 10 + 1e-6);
            EXPECT_GE(b.low().y(), -1e-6);
            EXPECT_LE(b.high().y(), 10 + 1e-6);
            EXPECT_TRUE(AttribsOf<aci_Feature>(f).empty());
            EXPECT_TRUE(AttribsOf<aci_BackPointer>(f).empty());
        }
        for (ENTITY* e : attrib_test::Edges(tool))
            for (ATTRIB* a = e->attrib(); a; a = a->next()) EXPECT_STRNE(a->type_name(), "EdgeSeedAttrib");
        // The cells only serve to cut the tool and must not be used up by it.
        EXPECT_EQ(CellCount(block), 1) << "the cells stay";
        api_del_entity(tool);
        api_del_entity(block);
        api_del_entity(slab);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
