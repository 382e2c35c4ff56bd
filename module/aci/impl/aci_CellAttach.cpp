/*
 * Creates, prunes and deletes the cells of a whole body, corrects face containment from them, and
 * trims a cutting tool to cells or to their body. Each change runs in a modifying bracket: steps
 * inside report through the bracket's outcome or raise an error that ends the lambda, and the
 * function returns that outcome, or a bool made from it, where it returns anything. Attaching also
 * moves attributes parked on a mark of the body to the new cells, with the kernel's cell validity
 * check switched off meanwhile.
 */
#include "aci/impl/aci_CellAttach.h"

#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BodyWalk.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Cell.h"
#include "aci/impl/aci_CellCleanup.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_Feature.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_Util.h"
#include "kernel/attrib.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace {

// Selects the body's mark whose AttribWPJ attributes wait to be handed to cells.
constexpr int kParkingKind = 3;

void Fail(const char* message) {
    // Stored before raising, since control does not come back from the raise. Callers rely on that
    // and use the checked values right after.
    aci_StoreErrorMessage(message);
    aci_RaiseApiError();
}

// Whether the lump carries a second cell attribute after its first.
bool HasSecondCellAttrib(LUMP* lump) {
    ATTRIB_CELL* first = find_cell_attrib(lump);
    if (!first) return false;
    // Starts behind the first attribute and ignores deleted ones, which can still be linked in the
    // list.
    for (ATTRIB* a = first->next(); a; a = a->next())
        if (is_ATTRIB_CELL(a) && !a->is_deleted()) return true;
    return false;
}

// Hands the parked attributes to the lump's cells without modification mark: the first such
// cell takes them over, every later one gets what each attribute's split rule gives a new piece.
// False when the lump has no such cell (the attributes stay parked).
bool HandParkedAttribs(LUMP* lump, const std::vector<ATTRIB*>& parked) {
    ATTRIB_CELL* cells = find_cell_attrib(lump);
    CELL3D* first = aci_FindCellWithoutModOp(cells);
    if (!first) return false;
    // The move comes first, so that the attributes already belong to a cell when split_owner is
    // called for the others. With three unmarked 3-D cells, the first receives the attributes
    // themselves and the other two a split_owner call per attribute.
    for (ATTRIB* a : parked) a->move(first);
    for (CELL* c = first->next(); c; c = c->next()) {
        if (!is_CELL3D(c) || aci_ModOp::Find(c)) continue;
        for (ATTRIB* a : parked)
            if (!a->is_deleted()) a->split_owner(c);
    }
    return true;
}

}  // namespace

bool aci_AttachCells(BODY* body) {
    if (!body) return false;
    const bool debug = cax_GetDebugFlag() > 0;
    if (debug) aci_DebugSaveEntity("before_attach.sat", body);
    // Stays off until the bracket has returned and is switched on again whether or not it
    // succeeded. An early return added in between would leave it off for later calls.
    aci_SetCellValidityCheck(0);

    const outcome r = aci_InModifyBracket([&](outcome& result) {
        aci_BoolMark* parking = aci_FindBoolMark(body, kParkingKind);
        // Gathered before any cell is made: once an attribute moves to a cell, searching on from
        // it would no longer follow the mark's list.
        std::vector<ATTRIB*> parked;
        if (parking)
            for (ATTRIB* a = find_attrib(parking, AttribWPJ::TypeNumber()); a;
                 a = find_next_attrib(a, AttribWPJ::TypeNumber()))
                parked.push_back(a);

        for (LUMP* lump = body->lump(); lump; lump = lump->next()) {
            // Lumps with a solid face get cells. The others only have leftover cells cleaned away,
            // together with the cell attribute once it holds none.
            if (aci_LumpHasSolidFace(lump)) {
                const outcome attached = api_ct_attach_cells(lump);
                if (!attached.ok()) {
                    aci_StoreErrorMessage("failed to create cells for body ");
                    aci_StoreAcisError(attached.error_number());
                    aci_RaiseApiError();
                }
                if (ATTRIB_CELL* cells = find_cell_attrib(lump)) {
                    outcome cleaned;
                    if (!aci_RemoveEmptyCells(cleaned, cells).ok()) Fail("Failed to remove empty cells");
                }
                if (HasSecondCellAttrib(lump)) {
                    aci_StoreErrorMessage("CT error - lump with more than one ATTRIB_CELL");
                    // Sets the outcome and leaves the loop instead of raising; the bracket then
                    // reports failure and the function returns false.
                    result = outcome(kernel_err::API_FAILED);
                    break;
                }
                // The first lump with a suitable cell takes everything. The mark is then lost and
                // the pointer cleared, so later lumps neither hand over again nor touch the lost
                // mark. If no lump qualifies, the mark stays on the body with its attributes.
                if (parking && HandParkedAttribs(lump, parked)) {
                    parking->unhook();
                    parking->lose();
                    parking = nullptr;
                }
            } else if (ATTRIB_CELL* cells = find_cell_attrib(lump)) {
                outcome cleaned;
                aci_CleanLumpCells(cleaned, lump);
                // The cleaning may already have deleted the attribute, so that is asked before its
                // cell list is read.
                if (!cells->is_deleted() && !cells->cell()) {
                    cells->unhook();
                    cells->lose();
                }
            }
        }
    });

    aci_SetCellValidityCheck(1);
    if (debug) aci_DebugSaveEntity("after_attach.sat", body);
    if (!r.ok()) aci_InModifyBracket([](outcome&) {});
    return r.ok();
}

outcome aci_RemoveEmptyCells(BODY* body) {
    if (!body) return outcome();
    return aci_InModifyBracket([&](outcome& result) {
        // Stops at the first lump that fails, so that a later success cannot overwrite the error.
        for (LUMP* lump = body->lump(); lump && result.ok(); lump = lump->next()) aci_CleanLumpCells(result, lump);
    });
}

void aci_SetContainment(BODY* body) {
    if (!body) return;
    aci_InModifyBracket([&](outcome&) {
        for (FACE* face : aci_BodyFaces(body)) {
            if (face->sides() != DOUBLE_SIDED || face->cont() != BOTH_INSIDE) continue;
            CELL3D* front = nullptr;
            CELL3D* back = nullptr;
            // Only the answer -1 changes the face. The two cell pointers are there because the
            // call fills them; they are not used.
            if (aci_GetFaceCellSides(face, &front, &back) == -1) face->set_cont(BOTH_OUTSIDE);
        }
    });
}

bool aci_DeleteCells(ENTITY_LIST& cells) {
    if (cells.iteration_count() == 0) return false;
    // Taken from the first cell alone; the cells are expected to belong to one body, as the counts
    // before and after are made on that body.
    BODY* body = aci_GetOwningBody(cells[0]);
    if (!body) return false;
    int before = 0;
    aci_CountEntities(body, nullptr, nullptr, nullptr, &before);
    const outcome r = aci_InModifyBracket([&](outcome& result) {
        // Compares numbers only. With 4 cells in the body, a list of 4 takes this branch, which
        // vacates the cells and then drops the cell structure lump by lump; a list of 3 deletes
        // cell by cell and keeps the rest in order.
        if (cells.iteration_count() == before) {
            for (ENTITY* c : cells) {
                if (!c || c->is_deleted() || !is_CELL3D(c)) continue;
                result = api_ct_vacate_cell(static_cast<CELL3D*>(c));
                if (!result.ok()) aci_RaiseApiError();
                // The vacate call may have deleted the cell, so its attributes are touched only if
                // it still exists.
                if (!c->is_deleted()) aci_DeleteWPJAttribs(c, -1, false);
            }
            for (LUMP* lump = body->lump(); lump; lump = lump->next()) {
                result = api_ct_lose_cells(lump);
                if (!result.ok()) aci_RaiseApiError();
            }
        } else {
            for (ENTITY* c : cells) {
                if (!c || c->is_deleted() || !is_CELL3D(c)) continue;
                result = aci_Cell::Delete3DCell(static_cast<CELL*>(c), true);
                if (!result.ok()) aci_RaiseApiError();
            }
        }
        int after = 0;
        aci_CountEntities(body, nullptr, nullptr, nullptr, &after);
        // An unchanged count is treated as failure, for example when every entry of a shorter list
        // was skipped as null, deleted or not a 3-D cell.
        if (after == before) aci_RaiseApiError();
    });
    return r.ok();
}

AcisVersion aci_CellToolBooleanVersion(const AcisVersion& inUse) {
    const AcisVersion v16(16, 0, 0);
    // Version 17.0.0 or later is replaced by 16.0.0, while 16.0.0 and 15.0.0 pass through
    // unchanged.
    return inUse >= AcisVersion(17, 0, 0) ? v16 : inUse;
}

outcome aci_TrimCellCuttingTool(BODY*& tool, ENTITY_LIST& cells, bool unite) {
    AcisOptions options(aci_CellToolBooleanVersion(aci_GetAcisApiVersion()));
    return aci_InModifyBracket([&](outcome& result) {
        // Checked inside the bracket, so that bad arguments come back as a failed outcome like any
        // other error.
        if (!tool || cells.iteration_count() == 0 || !cells[0]) Fail("failed to trim cell cutting tool");
        if (unite) {
            BODY* united = nullptr;
            // Begins with an empty body and unites a copy of each 3-D cell into it. The second
            // operand of api_boolean receives the result and the first is used up, so united grows
            // with each step and tool finally holds the intersection.
            result = api_body(united);
            for (ENTITY* c : cells) {
                if (!result.ok()) break;
                if (!c || !is_CELL3D(c)) continue;
                BODY* piece = nullptr;
                result = api_ct_copy_cell(static_cast<CELL3D*>(c), piece);
                if (!result.ok()) {
                    aci_StoreErrorMessage("failed to copy cell as body");
                    break;
                }
                result = api_boolean(piece, united, NONREG_UNION, NDBOOL_KEEP_NEITHER, &options);
            }
            if (result.ok()) result = api_boolean(united, tool, NONREG_INTERSECTION, NDBOOL_KEEP_NEITHER, &options);
            else aci_StoreErrorMessage("failed to unite two cell bodies");
        } else {
            BODY* copy = nullptr;
            // A copy, because the boolean uses up its first operand and the model must survive. In
            // this branch the first cell only serves to find the body; the other cells are not
            // consulted.
            result = api_copy_body(aci_GetOwningBody(cells[0]), copy);
            if (!result.ok()) Fail("failed to copy body");
            result = api_boolean(copy, tool, NONREG_INTERSECTION, NDBOOL_KEEP_NEITHER, &options);
        }
        if (!result.ok()) Fail("failed to trim cell cutting tool");
        // Done after the boolean, since the copied bodies can bring such attributes along from the
        // model into the tool.
        aci_DeleteWPJAttribs(tool, aci_Feature::TypeNumber(), true);
        aci_DeleteWPJAttribs(tool, aci_BackPointer::TypeNumber(), true);
        // Collected only now, because the boolean has changed the tool's topology and earlier
        // coedges could be gone.
        ENTITY_LIST coedges;
        aci_GetCoedgesOnShells(tool, coedges);
        aci_DeleteEdgeSeedAttribs(coedges);
    });
}
