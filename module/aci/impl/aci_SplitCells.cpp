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

constexpr int kCellFaceKind = 6;

// Every face of the cell carries the cell's number (a mark of kind 6), so that the cells attached
// after the cut can be told which old cell they come from.
void MarkCellFaces(CELL3D* cell, int number) {
    for (CSHELL* s = cell->cshell(); s; s = s->next())
        for (CFACE* cf = s->cface(); cf; cf = cf->next())
            if (cf->face()) new aci_BoolMark(cf->face(), 0, number, kCellFaceKind);
}

// Numbers each new 3-D cell of the body after the first marked face it has, then takes the face
// marks away.
void NumberCellsFromFaceMarks(BODY* body) {
    for (LUMP* l = body->lump(); l; l = l->next()) {
        ATTRIB_CELL* a = find_cell_attrib(l);
        for (CELL* c = a ? a->cell() : nullptr; c; c = c->next()) {
            if (!is_CELL3D(c)) continue;
            CELL3D* cell = static_cast<CELL3D*>(c);
            int number = -1;
            for (CSHELL* s = cell->cshell(); s && number < 0; s = s->next())
                for (CFACE* cf = s->cface(); cf && number < 0; cf = cf->next())
                    if (aci_BoolMark* m = cf->face() ? aci_FindBoolMark(cf->face(), kCellFaceKind) : nullptr)
                        number = m->GetValue(1);
            if (number >= 0) aci_NumberCellFaces(cell, number);
        }
    }
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* f : faces)
        while (aci_BoolMark* m = aci_FindBoolMark(f, kCellFaceKind)) m->lose();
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
        ENTITY* head = cells.first();
        CELL3D* first = head && is_CELL3D(head) ? static_cast<CELL3D*>(head) : nullptr;
        BODY* blank = first && first->lump() ? first->lump()->body() : nullptr;
        BODY* source = aci_GetOwningBody(face);
        if (!blank || !source) aci_RaiseApiError();
        BODY* tool = aci_CopyBody(source, true, true, true, true);
        if (!tool) aci_RaiseApiError();
        if (!api_body_to_2d(tool).ok()) Fail("body to 2d failed");
        if (!aci_ApplyTransform(tool, toolPlacement).ok() || !aci_ApplyTransform(blank, blankPlacement).ok())
            Fail("body transform failed");

        // The old cells hand their attributes to holders numbered after them and are invalidated;
        // their faces carry their numbers through the cut.
        int i = 0;
        for (ENTITY* e : cells) {
            if (!e || !is_CELL3D(e)) continue;
            CELL3D* cell = static_cast<CELL3D*>(e);
            MarkCellFaces(cell, i);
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
        NumberCellsFromFaceMarks(blank);
        if (!aci_RestoreAttribsAfterCellSplit(blank, holders)) Fail("restore cell attribute failed");
        for (aci_BoolMark* h : holders) h->lose();
        holders.clear();
        aci_MergeRemovableVertices(blank);
    });
    SetCellCheck(1);
    return !bracket.Failed();
}
