#include "aci/impl/aci_SplitCells.h"

#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CellCleanup.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "cax/impl/cax_Types.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/options.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace {

void SetCellCheck(int value) {
    if (option_header* o = find_option("ct_validity_check")) o->set(value);
}

[[noreturn]] void Fail(const char* message) {
    aci_StoreErrorMessage(message);
    aci_RaiseApiError();
}

void FailOn(const outcome& r, const char* message) {
    if (r.ok()) return;
    aci_StoreAcisError(r.error_number());
    Fail(message);
}

}  // namespace

bool aci_SplitCellsWithSheet(FACE* face, ENTITY_LIST& cells, const cax_Transform* toolPlacement,
                             const cax_Transform* blankPlacement, int /*trim*/) {
    if (cells.iteration_count() == 0 || !face) return false;
    SetCellCheck(0);
    std::vector<aci_BoolMark*> holders;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        CELL3D* first = static_cast<CELL3D*>(cells.first());
        BODY* blank = first && first->lump() ? first->lump()->body() : nullptr;
        BODY* source = aci_GetOwningBody(face);
        if (!blank || !source) aci_RaiseApiError();
        BODY* tool = aci_CopyBody(source, true, true, true, true);
        if (!tool) aci_RaiseApiError();
        if (!api_body_to_2d(tool).ok()) Fail("body to 2d failed");
        if (!aci_ApplyTransform(tool, toolPlacement).ok() || !aci_ApplyTransform(blank, blankPlacement).ok())
            Fail("body transform failed");

        // The old cells hand their attributes to holders numbered after them and are invalidated.
        int i = 0;
        for (ENTITY* e : cells) {
            if (!e || !is_CELL3D(e)) continue;
            CELL3D* cell = static_cast<CELL3D*>(e);
            aci_NumberCellFaces(cell, i);
            holders.push_back(aci_ParkWPJAttribs(cell, i));
            cell->invalidate();
            ++i;
        }

        // The sheet's faces become internal faces of the blank's material.
        FailOn(api_boolean(tool, blank, NONREG_UNION), "splitting failed");
        FailOn(api_change_body_trans(blank, nullptr), "remove transform failed");

        for (LUMP* lump = blank->lump(); lump; lump = lump->next()) {
            const outcome attached = api_ct_attach_cells(lump);
            if (!attached.ok()) {
                aci_StoreErrorMessage("failed to create cells for body ");
                aci_StoreAcisError(attached.error_number());
                Fail("failed to attach cells");
            }
            outcome cleaned;
            if (!aci_CleanLumpCells(cleaned, lump).ok()) Fail("Failed to remove empty cells");
        }
        if (!aci_RestoreAttribsAfterCellSplit(blank, holders)) Fail("restore cell attribute failed");
        for (aci_BoolMark* h : holders) h->lose();
        holders.clear();
        aci_MergeRemovableVertices(blank);
    });
    SetCellCheck(1);
    return !bracket.Failed();
}
