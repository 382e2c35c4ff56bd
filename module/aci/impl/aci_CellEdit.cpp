// Taking the cellular topology of a body apart without touching its geometry: cell faces
// detached from their faces (with the faces' sidedness put right), cells and their shells
// released, cells merged across a face, and the lump's cell attribute kept up to date.
#include <vector>

#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Cell.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

// Clears the attribute's side that holds the cell face; true when it was one of them.
bool ClearSide(ATTRIB_FACECFACE* attrib, const CFACE* cface) {
    if (!attrib) return false;
    if (attrib->front_cface() == cface) {
        attrib->set_front_cface(nullptr);
        return true;
    }
    if (attrib->back_cface() == cface) {
        attrib->set_back_cface(nullptr);
        return true;
    }
    return false;
}

void LoseIfEmpty(ATTRIB_FACECFACE* attrib) {
    if (attrib && !attrib->front_cface() && !attrib->back_cface()) {
        attrib->unhook();
        attrib->lose();
    }
}

// Takes the cell face out of its shell and off its face's attribute (so that no side of the
// face refers to it any more) and loses it.
void DropCFace(CFACE* cface) {
    FACE* face = cface->face();
    ATTRIB_FACECFACE* attrib = face ? find_cface_attrib(face) : nullptr;
    ct_unlink_cface(cface);
    if (ClearSide(attrib, cface)) LoseIfEmpty(attrib);
    cface->set_face(nullptr);
    cface->lose();
}

// The first cell face of the face in the cell's shells (shells and cell faces in order).
CFACE* FirstCFaceOf(const CELL3D* cell, const FACE* face) {
    for (CSHELL* s = cell->cshell(); s; s = s->next())
        for (CFACE* cf = s->cface(); cf; cf = cf->next())
            if (cf->face() == face) return cf;
    return nullptr;
}

// Takes the cell out of the attribute's cell list (its next link kept).
void UnlinkCell(ATTRIB_CELL* attrib, CELL* cell) {
    if (attrib->cell() == cell) {
        attrib->set_cell(cell->next());
        return;
    }
    for (CELL* c = attrib->cell(); c; c = c->next())
        if (c->next() == cell) {
            c->set_next(cell->next());
            return;
        }
}

}  // namespace

outcome aci_Cell::DetachCFace(CFACE* cface, bool fix) {
    return aci_InModifyBracketNoUpdate([&](outcome&) {
        FACE* face = cface->face();
        ATTRIB_FACECFACE* attrib = face ? find_cface_attrib(face) : nullptr;
        CFACE* remaining = nullptr;
        bool detached = false;
        if (attrib && attrib->front_cface() == cface) {
            attrib->set_front_cface(nullptr);
            remaining = attrib->back_cface();
            detached = true;
        } else if (attrib && attrib->back_cface() == cface) {
            attrib->set_back_cface(nullptr);
            remaining = attrib->front_cface();
            detached = true;
        }
        if (detached && fix) {
            if (face->sides() == SINGLE_SIDED) {
                face->set_sides(DOUBLE_SIDED);
                face->set_cont(BOTH_OUTSIDE);
            } else if (face->cont() == BOTH_INSIDE) {
                face->set_sides(SINGLE_SIDED);
                if (remaining && remaining->sense() == REVERSED) {
                    api_reverse_face(face);
                    attrib->set_front_cface(nullptr);
                    attrib->set_back_cface(remaining);
                    remaining->set_sense(FORWARD);
                }
            }
            LoseIfEmpty(attrib);
        }
        cface->set_cell2d(nullptr);
    });
}

void aci_Cell::LoseSupercellTree(SUPERCELL* supercell) {
    if (!supercell) return;
    std::vector<SUPERCELL*> children;
    for (SUPERCELL* c = supercell->child(); c; c = c->sibling()) children.push_back(c);
    for (SUPERCELL* c : children) LoseSupercellTree(c);
    supercell->lose();
}

outcome aci_Cell::RemoveCell(CELL* cell) {
    return aci_InModifyBracketNoUpdate([&](outcome&) {
        ATTRIB_CELL* attrib = cell->lump() ? find_cell_attrib(cell->lump()) : nullptr;
        if (!attrib) aci_RaiseApiError();
        UnlinkCell(attrib, cell);
        cell->set_next(nullptr);
        cell->lose();
        SUPERCELL* tree = attrib->supercell();
        attrib->set_supercell(nullptr);
        LoseSupercellTree(tree);
        for (CELL* c = attrib->cell(); c; c = c->next())
            if (c->supercell()) c->set_supercell(nullptr);
        if (!attrib->cell()) {
            attrib->unhook();
            attrib->lose();
        }
    });
}

outcome aci_Cell::Delete3DCell(CELL* cell, bool release) {
    if (!cell || !is_CELL3D(cell)) return outcome(0);
    CELL3D* c3 = static_cast<CELL3D*>(cell);
    const outcome result = aci_InModifyBracketNoUpdate([&](outcome& r) {
        outcome running;
        for (CSHELL* shell = c3->cshell(); shell && running.ok(); shell = shell->next()) {
            for (CFACE* cf = shell->cface(); cf && running.ok();) {
                CFACE* next = cf->next();
                running = DetachCFace(cf, release);
                cf->set_next(nullptr);
                cf->set_cshell(nullptr);
                if (release) cf->lose();
                cf = next;
            }
            shell->set_cface(nullptr);
        }
        // The shells go once all of them have been walked (each one's next link is still read).
        std::vector<CSHELL*> shells;
        for (CSHELL* shell = c3->cshell(); shell; shell = shell->next()) shells.push_back(shell);
        for (CSHELL* shell : shells) {
            shell->set_next(nullptr);
            shell->lose();
        }
        c3->set_cshell(nullptr);
        if (!running.ok()) aci_RaiseApiError();
        r = RemoveCell(cell);
    });
    return result;
}

outcome aci_Cell::RemoveFaceFromCell(FACE* face, CELL3D* cell) {
    return aci_InModifyBracket([&](outcome&) {
        int removed = 0;
        for (CSHELL* s = cell->cshell(); s && removed < 2; s = s->next())
            for (CFACE* cf = s->cface(); cf && removed < 2;) {
                CFACE* next = cf->next();
                if (cf->face() == face) {
                    DropCFace(cf);
                    ++removed;
                }
                cf = next;
            }
    });
}

outcome aci_Cell::MergeCellsAcrossFace(FACE* face, CELL3D* a, CELL3D* b) {
    return aci_InModifyBracket([&](outcome&) {
        CFACE* inA = a && b && a != b ? FirstCFaceOf(a, face) : nullptr;
        CFACE* inB = inA ? FirstCFaceOf(b, face) : nullptr;
        if (!inA || !inB) aci_RaiseApiError();
        CSHELL* sa = inA->cshell();
        CSHELL* sb = inB->cshell();
        DropCFace(inA);
        DropCFace(inB);
        // Sb's cell faces join the end of Sa's list.
        CFACE* last = sa->cface();
        while (last && last->next()) last = last->next();
        for (CFACE* cf = sb->cface(); cf; cf = cf->next()) cf->set_cshell(sa);
        if (last) last->set_next(sb->cface());
        else sa->set_cface(sb->cface());
        // Sb leaves b and goes.
        if (b->cshell() == sb) {
            b->set_cshell(sb->next());
        } else {
            for (CSHELL* s = b->cshell(); s; s = s->next())
                if (s->next() == sb) {
                    s->set_next(sb->next());
                    break;
                }
        }
        sb->set_cface(nullptr);
        sb->set_next(nullptr);
        sb->lose();
        // b's other shells follow a's.
        CSHELL* tail = a->cshell();
        while (tail && tail->next()) tail = tail->next();
        for (CSHELL* s = b->cshell(); s; s = s->next()) s->set_cell(a);
        if (tail) tail->set_next(b->cshell());
        else a->set_cshell(b->cshell());
        b->set_cshell(nullptr);
        // b leaves the cell list of the face's lump.
        LUMP* lump = lump_of_face(face);
        if (ATTRIB_CELL* attrib = lump ? find_cell_attrib(lump) : nullptr) UnlinkCell(attrib, b);
        b->set_next(nullptr);
        b->lose();
    });
}

outcome aci_Cell::Remove2DCellFaces(CFACE* first, CFACE* second) {
    return aci_InModifyBracketNoUpdate([&](outcome& r) {
        CELL2D* cell = first ? first->cell2d() : nullptr;
        if (!cell) aci_RaiseApiError();
        outcome running;
        for (CFACE* cf = cell->cface(); cf && running.ok();) {
            CFACE* next = cf->next();
            if (cf == first || cf == second) {
                ct_unlink_cface(cf);
                running = DetachCFace(cf, false);
                cf->lose();
            }
            cf = next;
        }
        r = running;
        if (running.ok() && !cell->cface()) r = RemoveCell(cell);
    });
}

bool aci_Cell::Vacate(CELL* cell) {
    if (!cell || !is_CELL3D(cell)) return false;
    if (!aci_DeleteWPJAttribs(cell, -1, false)) return false;
    return aci_InCallFrame([&] { return api_ct_vacate_cell(static_cast<CELL3D*>(cell)); }).ok();
}
