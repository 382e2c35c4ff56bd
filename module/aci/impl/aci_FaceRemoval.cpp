/*
 * Creates cells at given faces of a body, and removes faces while keeping the cells beside them
 * consistent. Adding attaches cells one face and side at a time after setting a rollback mark, and
 * goes back to that mark unless the cell count has grown and the new cells pass a check. Removal
 * first settles the cells next to the face, by deleting, merging or detaching, and only then takes
 * the face out. Removing a list runs the single removal for each face inside one outer bracket, so
 * the first failure fails the whole call.
 */
#include "aci/impl/aci_FaceRemoval.h"

#include <cstdlib>

#include "aci/impl/aci_BodyAttribs.h"
#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Cell.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_CellCleanup.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_Entity.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_ValidMesh.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace {

// Kinds given to temporary marks: the first for holders that carry attributes through a merge, the
// second for cells that existed before new ones are attached.
constexpr int kHolderKind = 3;
constexpr int kOldCellKind = 10;

outcome RemoveOrUncover(FACE* face) {
    // The mere presence of the variable selects uncovering, even with an empty value. It is read
    // anew at every call.
    return std::getenv("WPJ_UNCOVER_FACE") ? api_uncover_face(face) : api_remove_face(face);
}

// The body's cells go and its faces stay, for the faces to be removed one by one afterwards.
// Vacating the cells instead would take every face with the last cell, the listed ones included.
bool DropAllCells(BODY* body) {
    if (!body) return false;
    aci_RemoveCells(body);
    // The body itself is asked, so a removal that left cells behind counts as a failure.
    return !ct_body_has_cells(body);
}

ATTRIB_FACECFACE* CellFaceAttrib(FACE* face) {
    return static_cast<ATTRIB_FACECFACE*>(find_leaf_attrib(face, ATTRIB_FACECFACE_TYPE));
}

}  // namespace

// The body comes from the first face, and all the faces are taken to belong to it. The sides are
// read only when the list holds a single face.
bool aci_AddCells(ENTITY_LIST& faces, aci_DynArray<int>& sides) {
    const int n = faces.iteration_count();
    if (n == 0) return false;
    BODY* body = aci_GetOwningBody(faces[0]);
    if (!body) return false;
    // Taken before anything changes: the list shows which cells to mark as old, and its count is
    // what the final check compares with.
    ENTITY_LIST before;
    aci_GetCellList(body, before);
    const int cellsBefore = before.iteration_count();
    aci_InModifyBracket([&](outcome&) {
        ENTITY_LIST bodyFaces, coedges, vertices;
        aci_TraverseBody(body, bodyFaces, coedges, vertices);
        aci_DeleteWPJAttribsOfList(bodyFaces, aci_ValidMesh::TypeNumber(), false);
        for (ENTITY* c : before) new aci_BoolMark(c, 0, 0, kOldCellKind);
    });

    // The check stays off while cells are being attached and is switched on again at the end for
    // success and failure alike. A new early return in between would leave it off.
    aci_SetCellValidityCheck(0);
    aci_CleanDeltaState();
    aci_RollbackMarkStart();
    bool attached = false;
    bool done = false;
    // A single face is handled on one side only. Several faces are all tried on side 0 first and
    // then on side 1, unless the work is done sooner.
    const int passes = n == 1 ? 1 : 2;
    for (int pass = 0; pass < passes && !done; ++pass) {
        for (int i = 0; i < n && !done; ++i) {
            FACE* face = static_cast<FACE*>(faces[i]);
            bool skipped = false;
            aci_InModifyBracket([&](outcome&) {
                int side = pass;
                // For a single face, a nonzero entry selects side 0 and so FORWARD; zero or an
                // empty array selects side 1 and so REVERSED.
                if (n == 1) side = (sides.Count() > 0 && sides[0] != 0) ? 0 : 1;
                int onSideZero = side == 0 ? 1 : 0;
                if (cax_WipMilestoneFunc wip = aci_GetWipMilestone()) wip(11, &onSideZero);
                const outcome enclosed = api_enclose_void(face, side != 0 ? REVERSED : FORWARD, TRUE);
                if (!enclosed.ok()) {
                    aci_StoreAcisError(enclosed.error_number());
                    aci_RaiseApiError();
                }
                // Such a face gets no cells on this turn. The return leaves only the lambda, so
                // the loop goes on with the next face.
                if ((aci_Face::IsSolidInside(face) && aci_Face::HasBothCells(face)) ||
                    (aci_Face::IsSolidOutside(face) && aci_Face::HasBackCell(face)) ||
                    aci_Entity::HasFreeCoedges(face)) {
                    skipped = true;
                    return;
                }
                LUMP* lump = face->shell() ? face->shell()->lump() : nullptr;
                ENTITY_LIST made;
                const outcome r = lump ? api_ct_attach_cells(lump, &made) : outcome(kernel_err::API_FAILED);
                if (!r.ok()) {
                    aci_StoreAcisError(r.error_number());
                    aci_RaiseApiError();
                }
                if (made.iteration_count() > 0) attached = true;
            });
            // Tested only after the first face of a pass. If all faces of the body already count
            // as solid, say 6 of 6, the remaining faces need no turn.
            if (i == 0 && !skipped && attached && n > 1) {
                ENTITY_LIST solid;
                aci_GetSolidFaces(body, solid);
                int faceCount = 0;
                aci_CountEntities(body, nullptr, nullptr, &faceCount, nullptr);
                if (solid.iteration_count() == faceCount) done = true;
            }
        }
    }

    bool ok = false;
    if (attached) {
        ENTITY_LIST after;
        aci_GetCellList(body, after);
        // Attaching alone is not success: 2 cells before and 2 after still leads to the rollback.
        ok = after.iteration_count() > cellsBefore && aci_CheckCellsAfterSplit(after);
    }
    if (ok) {
        aci_RemoveEmptyCells(body);
    } else {
        aci_RollbackToMarkStart();
    }
    aci_SetCellValidityCheck(1);
    return ok;
}

outcome aci_RemoveFace(FACE* face, bool deleteCells) {
    return aci_InModifyBracket([&](outcome& result) {
        if (!face) aci_RaiseApiError();
        // Dropping the cells first means that the branches below find none beside the face and go
        // straight to its removal.
        if (deleteCells && !DropAllCells(aci_GetOwningBody(face))) aci_RaiseApiError();
        if (aci_Face::IsShell(face)) {
            result = RemoveOrUncover(face);
        } else if (face->sides() == SINGLE_SIDED) {
            CELL3D* front = nullptr;
            CELL3D* back = nullptr;
            const int cellSides = aci_GetFaceCellSides(face, &front, &back);
            // The result is 0 for a cell at the front only, 1 for the back only and 2 for both,
            // which a single-sided face may not have. Other values mean no cell.
            if (cellSides == 2) {
                aci_RaiseApiError();
            } else if (cellSides == 0 || cellSides == 1) {
                CELL3D* cell = cellSides == 0 ? front : back;
                aci_DeleteWPJAttribs(cell, -1, false);
                result = aci_Cell::Delete3DCell(cell, true);
                // The face goes only once its cell has been deleted; otherwise the failed outcome
                // is kept and raised at the end.
                if (result.ok()) result = RemoveOrUncover(face);
            } else {
                result = RemoveOrUncover(face);
            }
        } else {
            CELL3D* front = nullptr;
            CELL3D* back = nullptr;
            aci_GetFaceCellSides(face, &front, &back);
            // With the same cell on both sides there is nothing to merge, so the face is just
            // detached from it.
            if (front && front == back) {
                result = aci_Cell::RemoveFaceFromCell(face, front);
            } else if (front && back) {
                // Merging turns two cells into one, so the attributes of both wait on ownerless
                // holders meanwhile. Afterwards the combined set goes to the front cell.
                aci_BoolMark* first = new aci_BoolMark(nullptr, 1, 0, kHolderKind);
                aci_BoolMark* second = new aci_BoolMark(nullptr, 0, 0, kHolderKind);
                aci_MoveWPJAttribs(front, first);
                aci_MoveWPJAttribs(back, second);
                if (aci_Cell::MergeCellsAcrossFace(face, front, back).ok()) {
                    aci_MergeAttribOwners(first, second);
                    aci_MoveWPJAttribs(first, front);
                } else {
                    // The face goes all the same; each cell takes its own attributes back
                    // rather than losing them with the holders.
                    aci_MoveWPJAttribs(first, front);
                    aci_MoveWPJAttribs(second, back);
                }
                // The holders may go only after the attributes have moved off them, or those would
                // be lost as well.
                first->lose();
                second->lose();
            }
            if (result.ok()) {
                // The links to the cell faces are cleared before the attribute is deleted, so that
                // it no longer refers to them when it goes.
                if (ATTRIB_FACECFACE* cf = CellFaceAttrib(face)) {
                    cf->set_back_cface(nullptr);
                    cf->set_front_cface(nullptr);
                    cf->lose();
                }
                result = RemoveOrUncover(face);
            }
        }
        // A failure that was only returned is raised here, so the bracket fails and does not keep
        // half a removal.
        if (!result.ok()) aci_RaiseApiError();
    });
}

bool aci_RemoveFaces(ENTITY_LIST& faces, bool deleteCells) {
    // Nothing to remove counts as success, and the first face is not looked up in an empty list.
    if (faces.iteration_count() == 0) return true;
    BODY* body = aci_GetOwningBody(faces[0]);
    int before = 0;
    aci_CountEntities(body, nullptr, nullptr, &before, nullptr);
    const outcome r = aci_InModifyBracket([&](outcome&) {
        if (deleteCells && !DropAllCells(body)) {
            aci_StoreErrorMessage("Could not delete cells");
            aci_RaiseApiError();
        }
        for (ENTITY* f : faces) {
            // The cells were already dropped once for the whole body, so the single removal is
            // told not to do it again.
            const outcome removed = aci_RemoveFace(static_cast<FACE*>(f), false);
            if (!removed.ok()) {
                aci_StoreErrorMessage("Failed to remove face");
                aci_StoreAcisError(removed.error_number());
                aci_RaiseApiError();
            }
        }
        int after = 0;
        aci_CountEntities(body, nullptr, nullptr, &after, nullptr);
        // Successful calls are not proof enough: if the body had 6 faces and still has 6, the
        // whole removal fails.
        if (after == before) aci_RaiseApiError();
    });
    return r.ok();
}
