/*
 * Clears cells and cell shells that have lost their cell faces, takes the cellular topology off a
 * body or lump, and carries cell attributes across a split. For the split, the index of an old
 * cell travels as marks on its cell faces, or on its faces when the cell faces will be made
 * afresh. The restore step then uses that number as an index into the list of holders. The list
 * walks read the next link before they unlink an entity, because unlinking clears it or may change
 * it.
 */
#include "aci/impl/aci_CellCleanup.h"

#include <map>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_ModOpAttrib.h"
#include "kernel/attrib.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace {

// Stored as the third value of a mark. Marks on cell faces and marks on faces share this kind, so
// only the owning entity tells them apart.
constexpr int kNumberingKind = 6;

// The valid 3-D cells of a body (every lump) or of a lump.
void CellsOf(ENTITY* entity, ENTITY_LIST& cells) {
    // identity(1) is the type one level below ENTITY, so a class derived from LUMP takes this
    // branch too.
    if (entity && entity->identity(1) == LUMP_TYPE) {
        if (const ATTRIB_CELL* a = find_cell_attrib(static_cast<LUMP*>(entity)))
            for (CELL* c = a->cell(); c; c = c->next())
                if (is_CELL3D(c) && c->valid()) cells.add(c);
        return;
    }
    aci_GetCellList(entity, cells);
}

template <class Visit>
void ForEachCellFace(CELL3D* cell, Visit visit) {
    // The next link is read after the visit, so a visitor may add or lose marks on the cell face
    // but must not unlink or lose the cell face itself.
    for (CSHELL* s = cell ? cell->cshell() : nullptr; s; s = s->next())
        for (CFACE* f = s->cface(); f; f = f->next()) visit(f);
}

// The cellular topology of the entity goes; vacate first when asked.
bool DropCells(ENTITY* entity, bool vacate) {
    // The cells are collected before anything changes, since vacating and removing alter the lists
    // they would be read from.
    ENTITY_LIST cells;
    CellsOf(entity, cells);
    const int wpj = AttribWPJ::TypeNumber();
    const outcome r = aci_InModifyBracketNoUpdate([&](outcome& result) {
        for (int i = 0; i < cells.iteration_count(); ++i) {
            if (vacate && !api_ct_vacate_cell(static_cast<CELL3D*>(cells[i])).ok()) aci_RaiseApiError();
            // Vacating may already have deleted the cell, and a deleted cell must not be asked for
            // its attributes.
            if (!cells[i]->is_deleted()) aci_DeleteEntityAttribs(cells[i], wpj, -1);
        }
        ENTITY_LIST targets;
        targets.add(entity);
        result = api_ct_remove(targets);
        if (!result.ok()) return;
        // Faces can still carry their cell-face attribute after the removal. Each such attribute
        // goes together with the cell faces it names, so no face keeps a pointer to a lost one.
        ENTITY_LIST faces;
        api_get_faces(entity, faces);
        for (int i = 0; i < faces.iteration_count(); ++i) {
            ATTRIB_FACECFACE* a = find_cface_attrib(static_cast<FACE*>(faces[i]));
            if (!a) continue;
            for (CFACE* cf : {a->front_cface(), a->back_cface()})
                if (cf) {
                    cf->set_cell2d(nullptr);
                    cf->lose();
                }
            a->set_front_cface(nullptr);
            a->set_back_cface(nullptr);
            a->unhook();
            a->lose();
        }
    });
    return r.ok();
}

}  // namespace

const outcome& aci_RemoveEmptyCellShells(outcome& result, CELL3D* cell) {
    result = aci_InModifyBracketNoUpdate([&](outcome&) {
        // The last shell kept so far. With shells A (filled), B (empty) and C (filled), B is met
        // with previous = A, and A is linked straight to C; an empty first shell moves the head of
        // the list instead.
        CSHELL* previous = nullptr;
        for (CSHELL* s = cell ? cell->cshell() : nullptr; s;) {
            CSHELL* next = s->next();
            if (s->cface()) {
                previous = s;
            } else {
                if (previous) previous->set_next(next);
                else cell->set_cshell(next);
                // The link is cut before the loss, so the lost shell no longer refers to shells
                // that stay in the cell.
                s->set_next(nullptr);
                s->lose();
            }
            s = next;
        }
    });
    return result;
}

const outcome& aci_RemoveEmptyCells(outcome& result, ATTRIB_CELL* cells) {
    result = aci_InModifyBracketNoUpdate([&](outcome& r) {
        for (CELL* c = cells ? cells->cell() : nullptr; c && r.ok();) {
            CELL* next = c->next();
            // A cell that is neither 3-D nor 2-D keeps this value and is removed.
            bool keep = false;
            if (is_CELL3D(c)) {
                CELL3D* c3 = static_cast<CELL3D*>(c);
                aci_RemoveEmptyCellShells(r, c3);
                // A failed shell step keeps the cell, and the loop condition then ends the walk.
                // On success the empty shells are gone, so looking at the first shell is enough.
                keep = !r.ok() || (c3->cshell() && c3->cshell()->cface());
            } else if (is_CELL2D(c)) {
                keep = static_cast<CELL2D*>(c)->cface() != nullptr;
            }
            if (!keep) {
                cells->remove_cell(c);
                c->lose();
            }
            c = next;
        }
    });
    return result;
}

const outcome& aci_CleanLumpCells(outcome& result, LUMP* lump) {
    result = aci_InModifyBracketNoUpdate([&](outcome& r) {
        if (ATTRIB_CELL* a = lump ? find_cell_attrib(lump) : nullptr) aci_RemoveEmptyCells(r, a);
    });
    return result;
}

bool aci_DeleteCellTopology(ENTITY* entity) { return DropCells(entity, true); }

void aci_RemoveCells(ENTITY* entity) { DropCells(entity, false); }

CELL3D* aci_FindCellWithoutModOp(ATTRIB_CELL* cells) {
    for (CELL* c = cells ? cells->cell() : nullptr; c; c = c->next())
        if (is_CELL3D(c) && !aci_ModOp::Find(c)) return static_cast<CELL3D*>(c);
    return nullptr;
}

void aci_NumberCellFaces(CELL3D* cell, int number) {
    // The new mark hangs on the cell face as its attribute. Marks already there stay, so numbering
    // a cell twice leaves two marks on each cell face.
    ForEachCellFace(cell, [&](CFACE* f) { new aci_BoolMark(f, 0, number, kNumberingKind); });
}

void aci_MarkCellFaces(CELL3D* cell, int number) {
    for (CSHELL* s = cell ? cell->cshell() : nullptr; s; s = s->next())
        for (CFACE* cf = s->cface(); cf; cf = cf->next())
            if (cf->face()) new aci_BoolMark(cf->face(), 0, number, kNumberingKind);
}

void aci_NumberCellsFromFaceMarks(BODY* body) {
    ENTITY_LIST cells;
    aci_GetCellList(body, cells);
    for (ENTITY* e : cells) {
        CELL3D* cell = static_cast<CELL3D*>(e);
        // Negative means not found yet; both loops stop at the first mark with a number of 0 or
        // more.
        int number = -1;
        for (CSHELL* s = cell->cshell(); s && number < 0; s = s->next())
            for (CFACE* cf = s->cface(); cf && number < 0; cf = cf->next())
                if (aci_BoolMark* m = cf->face() ? aci_FindBoolMark(cf->face(), kNumberingKind) : nullptr)
                    number = m->GetValue(1);
        if (number >= 0) aci_NumberCellFaces(cell, number);
    }
    // The face marks go only after all cells have been read, because one face can border two cells
    // and both need its mark.
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* f : faces)
        while (aci_BoolMark* m = aci_FindBoolMark(f, kNumberingKind)) m->lose();
}

int aci_GetCellNumber(CELL3D* cell, bool lose) {
    int number = -1;
    ForEachCellFace(cell, [&](CFACE* f) {
        aci_BoolMark* mark = aci_FindBoolMark(f, kNumberingKind);
        if (!mark) return;
        // Only the first number found counts, but with lose the walk goes on over the remaining
        // cell faces to strip their marks too.
        if (number == -1) number = mark->GetValue(1);
        if (!lose) return;
        while (mark) {
            mark->lose();
            mark = aci_FindBoolMark(f, kNumberingKind);
        }
    });
    return number;
}

bool aci_RestoreAttribsAfterCellSplit(ENTITY* entity, std::vector<aci_BoolMark*>& holders) {
    ENTITY_LIST cells;
    CellsOf(entity, cells);
    const int wpj = AttribWPJ::TypeNumber();
    // Two passes are needed: the move empties the holder, so the later cells of a number must hear
    // the split while the attributes are still parked there. If old cell 2 became P and Q, pass
    // one records P and splits onto Q, and pass two moves the attributes to P.
    std::map<aci_BoolMark*, CELL3D*> firstCell;
    for (int i = 0; i < cells.iteration_count(); ++i) {
        CELL3D* cell = static_cast<CELL3D*>(cells[i]);
        const int n = aci_GetCellNumber(cell, false);
        if (n == -1) continue;
        // This is the only failing exit. It comes before any move and before any numbering mark is
        // lost.
        if (n < 0 || n >= static_cast<int>(holders.size()) || !holders[static_cast<std::size_t>(n)]) return false;
        aci_BoolMark* holder = holders[static_cast<std::size_t>(n)];
        // A first value of 0 means the holder already has its first cell. Holders must therefore
        // arrive with a nonzero value, or no cell would receive the attributes by move.
        if (holder->GetValue(0) != 0) {
            for (ATTRIB* a = find_attrib(holder, wpj); a;) {
                ATTRIB* next = find_next_attrib(a, wpj);
                a->split_owner(cell);
                a = next;
            }
        } else {
            firstCell[holder] = cell;
            holder->SetValue(1, 0);
        }
    }
    for (int i = 0; i < cells.iteration_count(); ++i) {
        CELL3D* cell = static_cast<CELL3D*>(cells[i]);
        // Reading with lose strips the numbering from every cell, including those that receive
        // nothing here.
        const int n = aci_GetCellNumber(cell, true);
        if (n < 0 || n >= static_cast<int>(holders.size())) continue;
        aci_BoolMark* holder = holders[static_cast<std::size_t>(n)];
        const auto it = firstCell.find(holder);
        if (it != firstCell.end() && it->second == cell) aci_MoveWPJAttribs(holder, cell);
    }
    return true;
}
