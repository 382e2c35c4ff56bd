/*
 * Cuts the cells of one body along a sheet and carries their attributes over to the pieces. A
 * copied, trimmed tool goes into a Boolean with the blank, then cells are attached lump by lump,
 * all in a single kernel bracket. A cell's position in the list links the two halves: faces are
 * marked and attributes parked under that number before the cut, and the new cells are matched to
 * it afterwards.
 */
#include "aci/impl/aci_SplitCells.h"

#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyMerge.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_CellCleanup.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_Util.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/options.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace {

// More than one ATTRIB_CELL on a lump is an error, and find_cell_attrib hands back a single one,
// so the attributes are counted here.
int CellAttribCount(LUMP* lump) {
    int n = 0;
    for (ATTRIB* a = find_leaf_attrib(lump, ATTRIB_CELL_TYPE); a; a = find_next_leaf_attrib(a)) ++n;
    return n;
}

}  // namespace

int aci_SheetCutBooleanType() { return NONREG_UNION; }

bool aci_SplitCellsWithSheet(FACE* face, ENTITY_LIST& cells, const cax_Transform* toolPlacement,
                             const cax_Transform* blankPlacement, int trim) {
    if (cells.iteration_count() == 0) return false;
    // Comes after the test for an empty list, so that early return leaves the check as it was.
    aci_SetCellValidityCheck(0);
    std::vector<aci_BoolMark*> holders;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        ENTITY* head = cells.first();
        CELL3D* first = head && is_CELL3D(head) ? static_cast<CELL3D*>(head) : nullptr;
        BODY* blank = first && first->lump() ? first->lump()->body() : nullptr;
        BODY* source = face ? aci_GetOwningBody(face) : nullptr;
        if (!blank || !source) aci_RaiseApiError();
        // The Boolean uses up its tool, so the cut is made with a copy and the body of the face
        // stays whole.
        BODY* tool = aci_CopyBody(source, true, true, true, true);
        if (!tool) aci_RaiseApiError();
        if (!api_body_to_2d(tool).ok()) aci_FailStep("body to 2d failed");
        if (!aci_ApplyTransform(tool, toolPlacement).ok() || !aci_ApplyTransform(blank, blankPlacement).ok())
            aci_FailStep("body transform failed");
        if (!aci_TrimCellCuttingTool(tool, cells, trim != 0).ok() || !tool) aci_FailStep("trim to cells failed");

        int i = 0;
        for (ENTITY* e : cells) {
            if (!e || !is_CELL3D(e)) aci_RaiseApiError();
            CELL3D* cell = static_cast<CELL3D*>(e);
            // The third cell, for instance, has 2 on its faces and its attributes in holders[2];
            // both must be in place before the cell is invalidated and the Boolean divides the
            // faces.
            aci_MarkCellFaces(cell, i);
            holders.push_back(aci_ParkWPJAttribs(cell, i));
            cell->invalidate();
            ++i;
        }

        if (aci_GetDebugFlag() > 0) {
            aci_DebugPrint("Saving blank and tool bodies to file");
            aci_DebugSaveEntity("the_blank.sat", blank);
            aci_DebugSaveEntity("the_tool.sat", tool);
        }

        aci_AddPersIds(tool, 0, false);
        aci_CheckBodyIntegrity(blank, false);
        const outcome cut = api_boolean(tool, blank, static_cast<BOOL_TYPE>(aci_SheetCutBooleanType()));
        if (!cut.ok()) {
            aci_StoreAcisError(cut.error_number());
            aci_FailStep("splitting failed");
        }
        if (!api_remove_transf(blank).ok()) aci_FailStep("remove transform failed");

        for (LUMP* lump = blank->lump(); lump; lump = lump->next()) {
            // A lump with no solid face gets no new cells: its old ones are cleaned up, and its
            // ATTRIB_CELL goes too if it then points at no cell.
            if (!aci_LumpHasSolidFace(lump)) {
                outcome cleaned;
                aci_CleanLumpCells(cleaned, lump);
                ATTRIB_CELL* attrib = find_cell_attrib(lump);
                if (attrib && !attrib->cell()) attrib->lose();
                continue;
            }
            const outcome attached = api_ct_attach_cells(lump);
            if (!attached.ok()) {
                aci_StoreErrorMessage("failed to create cells for body ");
                aci_StoreAcisError(attached.error_number());
                aci_FailStep("failed to attach cells");
            }
            outcome cleaned;
            if (!aci_RemoveEmptyCells(cleaned, find_cell_attrib(lump)).ok()) aci_FailStep("Failed to remove empty cells");
            if (CellAttribCount(lump) > 1) aci_FailStep("CT error - lump with more than one ATTRIB_CELL");
        }

        // Order matters: new cells are numbered from the marks on their faces, then the holders
        // hand back the attributes, and only then are the holders deleted.
        aci_NumberCellsFromFaceMarks(blank);
        if (!aci_RestoreAttribsAfterCellSplit(blank, holders)) aci_FailStep("restore cell attribute failed");
        for (aci_BoolMark* h : holders) h->lose();
        holders.clear();
        aci_MergeRemovableVertices(blank);
    });
    aci_SetCellValidityCheck(1);
    return !bracket.Failed();
}
