/*
 * Reads, switches off and deletes the virtual-topology marks of entities, and clears soft marks at
 * the crossings that intersection records point to. Marks are looked up through
 * aci_VirtualTopoProp::Find, which goes from a coedge to its edge, so coedges that share an edge
 * see the same mark. The queries open an aci_DirectAccess before they read a mark, whereas edits
 * run inside a modifying aci_KernelBracket and report no result. Classify judges one entity and
 * Merge gathers that judgement over several; both leave it to the caller to open the access.
 */
#include "aci/impl/aci_VirtualTopo.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_VirtualTopoProp.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

namespace {
// At most one flag comes back true. No mark, a mark of another kind, and a soft mark with no id or
// with three or more ids all give false for both.
void Classify(ENTITY* entity, bool& single, bool& two) {
    single = false;
    two = false;
    const aci_VirtualTopoProp* mark = aci_VirtualTopoProp::Find(entity);
    if (!mark || mark->GetVirtTopoKind() != aci_VirtualTopoProp::KindSoft) return;
    single = mark->GetFeatureIdCount() == 1;
    two = mark->GetFeatureIdCount() == 2;
}

// Single wins over two for one entity, as the owner test asks.
void Merge(ENTITY* entity, bool& single, bool& two) {
    // The flags are raised here and never lowered, so results add up over calls: one vertex with a
    // single id and another with two ids leave both flags true.
    bool s = false, t = false;
    Classify(entity, s, t);
    if (s)
        single = true;
    else if (t)
        two = true;
}

// A null list or a null item array counts as empty.
template <class F>
void ForEachItem(const cax_ENTITY_LIST* entities, F f) {
    if (!entities || !entities->items) return;
    for (int i = 0; i < entities->count; ++i) f(entities->items[i]);
}
}  // namespace

// The id is written before the kind is judged, so a false answer can come with an id: a child mark
// whose first id is 7 gives false and 7.
bool aci_IsSoftVirtTopoId(ENTITY* entity, int* id) {
    aci_DirectAccess access;
    if (id) *id = 0;
    const aci_VirtualTopoProp* mark = aci_VirtualTopoProp::Find(entity);
    if (!mark) return false;
    if (id) *id = mark->GetFeatureId(0);
    return mark->GetVirtTopoKind() == aci_VirtualTopoProp::KindSoft;
}

bool aci_IsSoftVirtTopo(ENTITY* entity) { return aci_IsSoftVirtTopoId(entity, nullptr); }

bool aci_IsChildVirtTopo(ENTITY* entity, int* id) {
    aci_DirectAccess access;
    if (id) *id = 0;
    const aci_VirtualTopoProp* mark = aci_VirtualTopoProp::Find(entity);
    if (!mark) return false;
    if (id) *id = mark->GetFeatureId(0);
    return mark->GetVirtTopoKind() == aci_VirtualTopoProp::KindChild;
}

bool aci_IsChildVirtTopoSingle(ENTITY* entity) { return aci_IsChildVirtTopo(entity, nullptr); }

bool aci_HasVirtTopoAttrib(ENTITY* entity, int* id) {
    aci_DirectAccess access;
    if (id) *id = 0;
    const aci_VirtualTopoProp* mark = aci_VirtualTopoProp::Find(entity);
    if (!mark) return false;
    if (id) *id = mark->GetFeatureId(0);
    return true;
}

void aci_ClassifySoftVirtTopoFtrList(ENTITY* entity, bool* single, bool* two) {
    aci_DirectAccess access;
    bool s = false, t = false;
    Classify(entity, s, t);
    if (single) *single = s;
    if (two) *two = t;
}

void aci_FtrListOwner(ENTITY* entity, bool boundary, bool* single, bool* two) {
    aci_DirectAccess access;
    bool s = false, t = false;
    // The edge's own mark plays no part in this branch, and a coedge without an edge leaves both
    // flags false.
    if (boundary && entity && entity->identity(1) == COEDGE_TYPE) {
        if (EDGE* edge = static_cast<COEDGE*>(entity)->edge()) {
            Merge(edge->start(), s, t);
            Merge(edge->end(), s, t);
        }
    } else if (boundary && is_FACE(entity)) {
        // Once both flags are set no further coedge can change the result, so both loops stop.
        for (LOOP* loop = static_cast<FACE*>(entity)->loop(); loop && !(s && t); loop = loop->next()) {
            COEDGE* first = loop->start();
            for (COEDGE* c = first; c && !(s && t);) {
                Merge(c, s, t);
                c = c->next();
                // A closed ring ends on its return to the first coedge, an open chain on a null
                // next.
                if (c == first) break;
            }
        }
    } else {
        Classify(entity, s, t);
    }
    if (single) *single = s;
    if (two) *two = t;
}

// Since the mark sits on the edge, each listed coedge of a marked edge is appended, so one edge
// can appear several times. The id compared is the one from GetFeatureId(0), not the whole feature
// list.
void aci_RecoverSoftVirtComps(BODY* body, int featureId, aci_DynArray<void*>& out) {
    aci_DirectAccess access;
    if (!body) return;
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(body, faces, coedges, vertices);
    int id = 0;
    for (ENTITY_LIST* list : {&coedges, &vertices})
        for (int i = 0; i < list->iteration_count(); ++i) {
            ENTITY* e = (*list)[i];
            if (e && aci_IsSoftVirtTopoId(e, &id) && id == featureId) out.Append(e);
        }
}

void aci_RemoveVirtTopoAtIntersections(BODY* body) {
    if (!body) return;
    ENTITY_LIST coedges;
    // Follows a whole chain of wires and gathers into one shared list, which keeps each coedge
    // once.
    auto addWires = [&](WIRE* w) {
        for (; w; w = w->next()) api_get_coedges(w, coedges);
    };
    addWires(body->wire());
    for (LUMP* lump = body->lump(); lump; lump = lump->next())
        for (SHELL* shell = lump->shell(); shell; shell = shell->next()) addWires(shell->wire());
    // Targets are gathered first and deleted together after the walk, so no mark disappears while
    // the records are still being read.
    ENTITY_LIST marked;
    for (int i = 0; i < coedges.iteration_count(); ++i) {
        for (ATTRIB* a = find_attrib(coedges[i], ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE); a;
             a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE)) {
            auto* rec = static_cast<ATTRIB_INTCOED*>(a);
            if (!rec->face() || rec->face()->identity(1) != FACE_TYPE || rec->flag() != 0) continue;
            if (rec->meets() && aci_IsSoftVirtTopo(rec->meets())) marked.add(rec->meets());
        }
    }
    if (marked.iteration_count() == 0) return;
    // The handle list belongs to this function and has to be cleared after the deletion.
    cax_ENTITY_LIST handles{};
    Cax(marked, &handles);
    aci_DeleteVirtualTopoAttribs(&handles);
    cax_ClearEntityList(&handles);
}

void aci_DeleteVirtualTopoAttrib(ENTITY* entity) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        if (aci_VirtualTopoProp* mark = aci_VirtualTopoProp::Find(entity)) mark->lose();
    });
}

void aci_DeleteVirtualTopoAttribs(const cax_ENTITY_LIST* entities) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        ForEachItem(entities, [](ENTITY* e) {
            // The test is needed even for entities known to be marked: of two listed coedges
            // sharing an edge, the first may already have taken the mark away.
            if (aci_VirtualTopoProp* mark = aci_VirtualTopoProp::Find(e)) mark->lose();
        });
    });
}

// The feature ids stay on the mark, so aci_HasVirtTopoAttrib still answers true while the soft and
// child queries answer false.
void aci_DisableVirtualTopoAttrib(ENTITY* entity) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        if (aci_VirtualTopoProp* mark = aci_VirtualTopoProp::Find(entity))
            mark->SetVirtTopoKind(aci_VirtualTopoProp::KindDisabled);
    });
}

void aci_DisableVirtualTopoAttribs(const cax_ENTITY_LIST* entities) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        ForEachItem(entities, [](ENTITY* e) {
            if (aci_VirtualTopoProp* mark = aci_VirtualTopoProp::Find(e))
                mark->SetVirtTopoKind(aci_VirtualTopoProp::KindDisabled);
        });
    });
}
