/*
 * Ties a kernel entity to two opaque pointers, a current and an original one, and keeps them
 * meaningful while the kernel moves, splits, merges or copies the entity. Pieces of a split share
 * the original pointer, and GetSplitGCs uses this to gather them again by walking from neighbour
 * to neighbour. Existing attributes are backed up before their fields change, so a rolled-back
 * bracket restores them.
 */
#include "aci/impl/aci_BackPointer.h"

#include "kernel/cells/cellular_topology.h"

#include <cstring>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Vertex.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/entity_list.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"
#include "kernel/topology.h"

ACI_ATTRIB_DEFINE(aci_BackPointer, AttribWPJ, AttribWPJ::Subtypes())

aci_BackPointer::aci_BackPointer() = default;

aci_BackPointer::aci_BackPointer(ENTITY* owner, void* current, bool changed, void* original)
    : AttribWPJ(owner), m_current(current), m_original(original), m_changed(changed) {}

aci_BackPointer* aci_BackPointer::Find(const ENTITY* entity) {
    return static_cast<aci_BackPointer*>(find_attrib(entity, AttribWPJ::TypeNumber(), TypeNumber()));
}

// An attribute already present is updated in place and keeps its changed flag; a new one starts
// with the flag false.
aci_BackPointer* aci_BackPointer::SetOnEntity(ENTITY* entity, void* current, void* original) {
    if (!entity) return nullptr;
    if (aci_BackPointer* bp = Find(entity)) {
        bp->backup();
        bp->m_current = current;
        bp->m_original = original;
        return bp;
    }
    return new aci_BackPointer(entity, current, false, original);
}

// Null can mean either that the entity has no back pointer or that the stored pointer is null.
void* aci_BackPointer::GetGC(const ENTITY* entity, bool original) {
    const aci_BackPointer* bp = Find(entity);
    if (!bp) return nullptr;
    return original ? bp->m_original : bp->m_current;
}

void aci_BackPointer::SetCurrent(void* current) {
    backup();
    m_current = current;
}

void aci_BackPointer::ClearChanged() {
    backup();
    m_changed = false;
}

// When a vertex, coedge or edge hands its attribute to the tolerant form of the same kind, the
// current pointer is dropped while the original is kept. The types are compared at level 0, the
// most derived one, because a tolerant entity also matches its plain base type at a higher level.
void aci_BackPointer::move(ENTITY* target) {
    ENTITY* from = entity();
    if (from && target && m_current) {
        const int a = from->identity(0);
        const int b = target->identity(0);
        if ((a == VERTEX_TYPE && b == TVERTEX_TYPE) || (a == COEDGE_TYPE && b == TCOEDGE_TYPE) ||
            (a == EDGE_TYPE && b == TEDGE_TYPE)) {
            backup();
            m_current = nullptr;
        }
    }
    ATTRIB::move(target);
}

// The new piece has no current object yet, but inherits the original, which is what later links it
// to this entity in GetSplitGCs.
void aci_BackPointer::split_owner(ENTITY* newPiece) {
    backup();
    new aci_BackPointer(newPiece, nullptr, false, m_original);
}

void aci_BackPointer::merge_owner(ENTITY* other, logical deleteOwner) {
    backup();
    if (Find(other)) return;   // the absorbing entity keeps its own
    if (!deleteOwner) return;
    // Set before move, which may clear the current pointer, so the flag reflects the state before
    // the merge.
    m_changed = m_current != nullptr;
    move(other);
}

// Unlike a split piece, a copy keeps the current pointer and is flagged as changed.
AttribWPJ* aci_BackPointer::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    return new aci_BackPointer(target, m_current, true, m_original);
}

// Record part: the chain and the base's part only (the class is never saved: savable false).
void aci_BackPointer::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
}

void aci_BackPointer::RestorePart() { AttribWPJ::RestorePart(); }

// ---------------------------------------------------------------------------------------------
namespace {

const char kEntityNoBpa[] = "aci_BackPointer::GetSplitGCs ERROR - entity has no BPA";
const char kFaceNoBpa[] = "aci_BackPointer::GetSplitGCs ERROR - face has no BPA";
const char kCoedgeNoBpa[] = "aci_BackPointer::GetSplitGCs ERROR - coedge has no BPA";
const char kCellNoBpa[] = "aci_BackPointer::GetSplitGCs ERROR - cell has no BPA";

// Looks at one neighbour: false (with the error recorded) when it has no back pointer; adds it
// to the list when it descends from the same original object.
bool Visit(ENTITY* neighbour, void* original, ENTITY_LIST& list, const char* error) {
    const aci_BackPointer* bp = aci_BackPointer::Find(neighbour);
    if (!bp) {
        aci_StoreErrorMessage(error);
        return false;
    }
    if (bp->Original() == original) list.add(neighbour);
    return true;
}

// Neighbours are found by following the partner ring of each coedge. The face itself is met too,
// which adds nothing new. A null partner ends the ring at a free edge, and a null next ends an
// open loop.
bool WalkFace(FACE* face, void* original, ENTITY_LIST& list) {
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
        COEDGE* first = loop->start();
        COEDGE* c = first;
        while (c) {
            COEDGE* ring = c;
            do {
                LOOP* l = ring->loop();
                FACE* f = l ? l->face() : nullptr;
                if (f && !Visit(f, original, list, kFaceNoBpa)) return false;
                ring = ring->partner();
            } while (ring && ring != c);
            c = c->next();
            if (c == first) break;
        }
    }
    return true;
}

// The cells across the cell faces of a 3-D cell's shells.
bool WalkCell(CELL3D* cell, void* original, ENTITY_LIST& list) {
    for (CSHELL* shell = cell->cshell(); shell; shell = shell->next()) {
        for (CFACE* cface = shell->cface(); cface; cface = cface->next()) {
            const ATTRIB_FACECFACE* sides = cface->face() ? find_cface_attrib(cface->face()) : nullptr;
            if (!sides) continue;
            // Picks the cell face on the opposite side. A null result means that no cell lies
            // there, and a result in the same shell leads nowhere new.
            CFACE* other = sides->back_cface() != cface ? sides->back_cface() : sides->front_cface();
            if (!other || !other->cshell() || other->cshell() == shell) continue;
            CELL3D* neighbour = other->cshell()->cell();
            if (neighbour && !Visit(neighbour, original, list, kCellNoBpa)) return false;
        }
    }
    return true;
}

bool WalkCoedge(COEDGE* coedge, void* original, ENTITY_LIST& list) {
    VERTEX* vertices[2] = {coedge->start(), coedge->end()};
    // A closed edge starts and ends at the same vertex, which is then searched once.
    const int n = vertices[1] != vertices[0] ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        if (!vertices[i]) continue;
        ENTITY_LIST edges;
        aci_Vertex::GetEdges(vertices[i], edges);
        for (ENTITY* e : edges) {
            if (!is_EDGE(e)) continue;
            COEDGE* first = static_cast<EDGE*>(e)->coedge();
            COEDGE* ring = first;
            while (ring) {
                if (!Visit(ring, original, list, kCoedgeNoBpa)) return false;
                ring = ring->partner();
                if (ring == first) break;
            }
        }
    }
    return true;
}

}  // namespace

// Returns the current pointers of all connected pieces with the same original, the given entity
// first. If a face with current A is split once and the new piece has not been given a pointer,
// the result is count 2 with A and null, so callers must expect null items. On failure count stays
// 0 and the array pointer is untouched.
void aci_BackPointer::GetSplitGCs(ENTITY* entity, int* count, void*** array) {
    if (count) *count = 0;
    if (!entity || !count || !array) return;
    const aci_BackPointer* own = Find(entity);
    if (!own) {
        aci_StoreErrorMessage(kEntityNoBpa);
        return;
    }
    void* original = own->m_original;
    if (!original) return;

    ENTITY_LIST list;
    list.add(entity);
    // The list is also the work queue: Visit appends matches while the loop runs, and count() is
    // read again each time. It ends because ENTITY_LIST keeps an entity only once.
    for (int i = 0; i < list.count(); ++i) {
        ENTITY* y = list[i];
        bool ok = true;
        if (is_FACE(y))
            ok = WalkFace(static_cast<FACE*>(y), original, list);
        else if (y && y->identity(1) == COEDGE_TYPE)
            ok = WalkCoedge(static_cast<COEDGE*>(y), original, list);
        else if (y && y->identity(0) == CELL3D_TYPE)
            ok = WalkCell(static_cast<CELL3D*>(y), original, list);
        // Other kinds add nothing.
        if (!ok) return;
    }

    const int n = list.count();
    // On success the caller owns this array, which comes from the mem_ allocator and is released
    // with mem_Free, as on the error path below.
    void** items = static_cast<void**>(mem_OperatorNewThrowBuiltin(sizeof(void*) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) {
        const aci_BackPointer* bp = Find(list[i]);
        if (!bp) {
            aci_StoreErrorMessage(kEntityNoBpa);
            mem_Free(items);
            return;
        }
        items[i] = bp->m_current;
    }
    *count = n;
    *array = items;
}
