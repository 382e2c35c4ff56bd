/*
 * Answers topological questions about one face by following its loop, coedge and partner links,
 * and reaches the 3-D cells beside it through its cell-face attribute. The coedge and vertex
 * collectors share one loop walk, and the curve test decides which coedges count. Cells are
 * reached by two routes: SideCell first rules out sides by the kind of face and stores a message
 * for a broken link, while aci_GetFaceCellSides stays silent and drops invalid cells. Only
 * CopyToBody builds new topology, and it does so inside a modifying bracket.
 */
#include "aci/impl/aci_Face.h"

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/attrib.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// A missing edge and an edge without geometry both count as having no curve, so callers need no
// null tests of their own.
bool HasCurve(const COEDGE* c) { return c && c->edge() && c->edge()->geometry(); }

// A point loop: its first coedge starts and ends at one vertex and carries no curve.
bool IsPointLoop(const LOOP* loop) {
    const COEDGE* c = loop ? loop->start() : nullptr;
    return c && !HasCurve(c) && c->start() == c->end();
}

// Visits the coedges of every loop of the face, each loop from its first coedge along next until
// the walk is back at the first or meets a null link.
template <class Visit>
void ForEachCoedge(const FACE* face, Visit visit) {
    if (!face) return;
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
        COEDGE* first = loop->start();
        for (COEDGE* c = first; c;) {
            visit(c);
            c = c->next();
            // Tested after the step, not in the loop condition, so that the first coedge is still
            // visited. A loop of one coedge whose next is itself is visited exactly once.
            if (c == first) break;
        }
    }
}

// A coedge without a loop lies on no face, which lets the ring walks pass over it.
bool OnFace(const COEDGE* c, const FACE* face) {
    const LOOP* loop = c ? c->loop() : nullptr;
    return loop && loop->face() == face;
}

// The static cast relies on the type filter of the search: only an attribute of exactly this kind
// may come back from it.
const ATTRIB_FACECFACE* CellFaceAttrib(const FACE* face) {
    return face ? static_cast<const ATTRIB_FACECFACE*>(find_attrib(face, ATTRIB_CT_TYPE, ATTRIB_FACECFACE_TYPE))
                : nullptr;
}

// The 3-D cell of a cell face when its owner is a cell shell; null otherwise.
CELL3D* ShellCell(const CFACE* cface) {
    const ENTITY* owner = cface ? cface->owner() : nullptr;
    if (!owner || owner->identity(1) != CSHELL_TYPE) return nullptr;
    return static_cast<const CSHELL*>(owner)->cell();
}

CELL3D* SideCell(const FACE* face, bool front) {
    const bool sheet = aci_Face::IsShell(face);
    // A sheet face is refused on both sides, and the front is looked up only on a double-sided
    // face. IsShell answers false for null, so the null test here has to come before sides() is
    // read.
    if (!face || sheet || (front && face->sides() != DOUBLE_SIDED)) return nullptr;
    const ATTRIB_FACECFACE* a = CellFaceAttrib(face);
    if (!a) return nullptr;
    const CFACE* cface = front ? a->front_cface() : a->back_cface();
    if (!cface) {
        aci_StoreErrorMessage(front ? "FrontCell error - front cface of an internal face is NULL"
                                    : "BackCell error - back cface of an internal or boundary face is NULL");
        return nullptr;
    }
    const ENTITY* owner = cface->owner();
    if (!owner || owner->identity(1) != CSHELL_TYPE) {
        aci_StoreErrorMessage(front ? "FrontCell error - owner of front cface of an internal face is not a cshell"
                                    : "BackCell error - owner of back cface of an internal or boundary face is not a "
                                      "cshell");
        return nullptr;
    }
    // The cell's valid flag is not consulted here, so this route can return a cell that
    // aci_GetFaceCellSides reports as absent.
    return static_cast<const CSHELL*>(owner)->cell();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
int aci_Face::CountLoops(const FACE* face) {
    int n = 0;
    for (LOOP* l = face ? face->loop() : nullptr; l; l = l->next()) ++n;
    return n;
}

int aci_Face::GetOutsideLoopIndex(const FACE* face) {
    LOOP* first = face ? face->loop() : nullptr;
    if (!first) return 0;
    if (!first->next()) return 1;
    int index = 1;
    for (LOOP* l = first; l; l = l->next(), ++index) {
        logical external = FALSE;
        // The flag is declared afresh for each loop, so an answer from one loop cannot carry over
        // to the next when a test fails.
        const outcome o = aci_InCallFrame([&] { return api_loop_external(l, external); });
        if (o.ok() && external) return index;
    }
    return 0;
}

LOOP* aci_Face::GetNthLoop(const FACE* face, int n) {
    LOOP* l = face ? face->loop() : nullptr;
    for (int i = 1; l && i < n; ++i) l = l->next();
    return l;
}

void* aci_Face::GetLoop(const FACE* face, int n) {
    const LOOP* l = GetNthLoop(face, n);
    // GetLoop and GetLoopVertex split the loops between them: for a given index at most one of the
    // two returns an object.
    if (!l || IsPointLoop(l)) return nullptr;
    return aci_BackPointer::GetGC(l->start(), false);
}

void* aci_Face::GetLoopVertex(const FACE* face, int n) {
    const LOOP* l = GetNthLoop(face, n);
    if (!l || !IsPointLoop(l)) return nullptr;
    return aci_BackPointer::GetGC(l->start()->start(), false);
}

void aci_Face::GetCoedges(const FACE* face, ENTITY_LIST& list) {
    ForEachCoedge(face, [&](COEDGE* c) {
        if (HasCurve(c)) list.add(c);
    });
}

void aci_Face::GetCoedgesUnique(const FACE* face, ENTITY_LIST& list) {
    ENTITY_LIST edges;
    ForEachCoedge(face, [&](COEDGE* c) {
        // The local edge list records what has been met; a negative lookup means the edge is new.
        // A seam edge used twice by the face therefore contributes one coedge, the first in
        // walking order.
        if (HasCurve(c) && edges.lookup(c->edge()) < 0) {
            edges.add(c->edge());
            list.add(c);
        }
    });
}

void aci_Face::GetVertices(const FACE* face, ENTITY_LIST& list) {
    ForEachCoedge(face, [&](COEDGE* c) {
        // A coedge without curve counts only when it closes on one vertex. One whose ends differ
        // is passed over.
        if (HasCurve(c) || c->start() == c->end()) list.add(c->start());
    });
}

void* aci_Face::GetPartnerCoedge(const FACE* face, const COEDGE* coedge) {
    if (!face || !coedge || coedge->owner() == nullptr || coedge->owner()->identity(1) == WIRE_TYPE) return nullptr;
    const COEDGE* c = coedge;
    // The coedge itself is tested before any partner, so one already on the face answers for
    // itself. The walk ends at a null partner (a free edge) or back at the start.
    do {
        if (OnFace(c, face)) return aci_BackPointer::GetGC(c, false);
        c = c->partner();
    } while (c && c != coedge);
    return nullptr;
}

bool aci_Face::InBetween(const FACE* a, const FACE* b, int* count, void*** array) {
    ENTITY_LIST taken;
    ForEachCoedge(a, [&](COEDGE* c) {
        // The ring is entered at the partner, so the coedge itself is never matched. With a and b
        // the same face, only coedges whose edge the face uses more than once, such as a seam, are
        // taken.
        for (const COEDGE* p = c->partner(); p && p != c; p = p->partner())
            if (OnFace(p, b)) {
                taken.add(c);
                break;
            }
    });
    const int n = taken.iteration_count();
    if (count) *count = n;
    if (n == 0) return false;
    void** out = static_cast<void**>(mem_OperatorNewThrowBuiltin(sizeof(void*) * static_cast<std::size_t>(n)));
    int i = 0;
    // A coedge without interface object still fills its slot with null, so the array length always
    // equals the count.
    for (ENTITY* e : taken) out[i++] = aci_BackPointer::GetGC(e, false);
    if (array) *array = out;
    return true;
}

bool aci_Face::HasTolerantCoedges(const FACE* face) {
    ENTITY_LIST coedges;
    GetCoedges(face, coedges);
    for (ENTITY* e : coedges)
        if (is_TCOEDGE(e)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
int aci_Face::GetSense(const FACE* face) { return face && face->sense() == FORWARD ? 1 : 0; }

void aci_Face::GetSides(const FACE* face, int* sides, int* containment) {
    if (!face) return;
    if (sides) *sides = face->sides();
    if (containment) *containment = face->cont();
}

bool aci_Face::IsSolidOutside(const FACE* face) { return face && face->sides() != DOUBLE_SIDED; }

bool aci_Face::IsSolidInside(const FACE* face) {
    return face && face->sides() == DOUBLE_SIDED && face->cont() == BOTH_INSIDE;
}

bool aci_Face::IsShell(const FACE* face) {
    return face && face->sides() == DOUBLE_SIDED && face->cont() == BOTH_OUTSIDE;
}

// ---------------------------------------------------------------------------------------------
CELL3D* aci_Face::FrontCell(const FACE* face) { return SideCell(face, true); }

CELL3D* aci_Face::BackCell(const FACE* face) { return SideCell(face, false); }

bool aci_Face::HasBackCell(const FACE* face) { return aci_GetFaceCellSides(face, nullptr, nullptr) == 1; }

bool aci_Face::HasBothCells(const FACE* face) { return aci_GetFaceCellSides(face, nullptr, nullptr) == 2; }

// A null face also ends up here as true, since it has no attribute and yields -1.
bool aci_Face::HasNoCells(const FACE* face) { return aci_GetFaceCellSides(face, nullptr, nullptr) == -1; }

bool aci_Face::IsNormalInwards(const CELL3D* cell, const FACE* face) {
    if (!cell) return false;
    const ATTRIB_FACECFACE* a = CellFaceAttrib(face);
    if (!a) return false;
    const CFACE* back = a->back_cface();
    // On a sheet face the owner of the back cell face is itself compared with the cell, with no
    // cell shell in between. A missing back cell face gives true.
    if (IsShell(face)) return !back || back->owner() != cell;
    return ShellCell(back) != cell;
}

int aci_GetFaceCellSides(const FACE* face, CELL3D** front, CELL3D** back) {
    if (front) *front = nullptr;
    if (back) *back = nullptr;
    const ATTRIB_FACECFACE* a = CellFaceAttrib(face);
    if (!a) return -1;
    CELL3D* f = ShellCell(a->front_cface());
    CELL3D* b = ShellCell(a->back_cface());
    // Invalid cells are cleared before the outputs and the code are formed, so both agree. With a
    // valid front cell and an invalid back one, the back output is null and the result is 0.
    if (f && !f->valid()) f = nullptr;
    if (b && !b->valid()) b = nullptr;
    if (front) *front = f;
    if (back) *back = b;
    if (f && b) return 2;
    if (f) return 0;
    if (b) return 1;
    return -1;
}

// ---------------------------------------------------------------------------------------------
BODY* aci_Face::CopyToBody(FACE* face) {
    BODY* body = nullptr;
    const outcome result = aci_InModifyBracketNoUpdate([&](outcome& r) {
        ENTITY* copy = nullptr;
        r = api_copy_entity_contents(face, copy);
        if (!r.ok() || !copy) {
            // A call that succeeds but delivers no copy gets a general failure code, because its
            // own error number would not report an error.
            aci_StoreAcisError(r.ok() ? kernel_err::API_FAILED : r.error_number());
            aci_RaiseApiError();
        }
        FACE* f = static_cast<FACE*>(copy);
        // The owners are built from the bottom up, each taking the finished level below it: face,
        // shell, lump, body.
        SHELL* shell = new SHELL(f, nullptr, nullptr);
        LUMP* lump = new LUMP(shell, nullptr);
        body = new BODY(lump);
        r = api_body_to_2d(body);
    });
    // The body pointer may already be set when the last step fails, so the outcome decides, not
    // the pointer.
    return result.ok() ? body : nullptr;
}

// ---------------------------------------------------------------------------------------------
bool aci_Entity::HasFreeCoedges(ENTITY* entity) {
    ENTITY_LIST coedges;
    api_get_coedges(entity, coedges);
    // One coedge with a null partner settles it, such as the border of an open sheet.
    for (ENTITY* e : coedges)
        if (!static_cast<COEDGE*>(e)->partner()) return true;
    return false;
}
