/*
 * Finds, deletes and moves attributes, mostly inside kernel modifying brackets so that a failure
 * can be undone. Bulk deletion runs from aci_DeleteAttribs, which opens one bracket, through
 * DeleteRecursive, which chooses sub-entities by the kind of the entity, down to
 * aci_DeleteEntityAttribs, which opens an inner bracket per entity with a match. Loops along an
 * attribute chain read the successor before they change the current attribute. aci_MoveWPJAttribs
 * and aci_NotifyMergeWPJAttribs leave the bracket to their caller.
 */
#include "aci/impl/aci_AttribCleanup.h"

#include <cstring>

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Cell.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

namespace {

constexpr int kCollectKind = 10;
// Kind given to the free-standing marks that aci_ParkWPJAttribs creates, so aci_FindBoolMark can
// tell them from marks to collect.
constexpr int kHolderKind = 3;

namespace tf = topo_filter;
// Each filter lists only what lies below its subject: kFaceSet has no FACE and kShellSet no SHELL.
// The body set contains the shell set, which contains the face set, so a kind added to kFaceSet
// also widens the other two, but not kEdgeSet.
constexpr int kFaceSet = tf::LOOP | tf::COEDGE | tf::EDGE | tf::VERTEX;
constexpr int kShellSet = tf::SUBSHELL | tf::FACE | tf::WIRE | kFaceSet;
constexpr int kBodySet = tf::LUMP | tf::SHELL | kShellSet;
constexpr int kEdgeSet = tf::COEDGE | tf::VERTEX;

// The entity itself is left out because DeleteRecursive has already cleaned it before choosing a
// filter.
void CleanEach(ENTITY* entity, int filter, int type, int subtype) {
    ENTITY_LIST subs;
    api_get_entities(entity, subs, filter);
    for (int i = 0; i < subs.iteration_count(); ++i)
        if (subs[i] != entity) aci_DeleteEntityAttribs(subs[i], type, subtype);
}

void DeleteRecursive(ENTITY* entity, int type, int subtype, bool recurse) {
    aci_DeleteEntityAttribs(entity, type, subtype);
    if (!recurse || !entity) return;
    switch (entity->identity(1)) {
        case BODY_TYPE: {
            CleanEach(entity, kBodySet, type, subtype);
            // Cells are not covered by the topology filters, so they are fetched separately. Only
            // their own attributes go here; their faces were already reached through kBodySet.
            ENTITY_LIST in, cells;
            in.add(entity);
            api_ct_get_all_cells(in, cells);
            for (int i = 0; i < cells.iteration_count(); ++i) aci_DeleteEntityAttribs(cells[i], type, subtype);
            break;
        }
        case SHELL_TYPE: CleanEach(entity, kShellSet, type, subtype); break;
        case FACE_TYPE: CleanEach(entity, kFaceSet, type, subtype); break;
        case EDGE_TYPE: CleanEach(entity, kEdgeSet, type, subtype); break;
        case COEDGE_TYPE: CleanEach(entity, tf::VERTEX, type, subtype); break;
        default:
            // A 3-D cell is recognised at identity level 2, so it cannot be a case of the switch,
            // which looks at level 1. Its faces go back through this function and take the
            // FACE_TYPE branch.
            if (entity->identity(2) == CELL3D_TYPE) {
                ENTITY_LIST faces;
                aci_CellFaceList(static_cast<CELL3D*>(entity), faces);
                for (int i = 0; i < faces.iteration_count(); ++i) DeleteRecursive(faces[i], type, subtype, true);
            }
            break;
    }
}

}  // namespace

aci_BoolMark* aci_FindBoolMark(const ENTITY* entity, int kind) {
    for (aci_BoolMark* m = aci_BoolMark::First(entity); m; m = aci_BoolMark::Next(m))
        if (m->GetValue(2) == kind) return m;
    return nullptr;
}

bool aci_HasBoolMark(const ENTITY* entity, int kind) { return aci_FindBoolMark(entity, kind) != nullptr; }

// A null body leaves the list as it was, since the outer loop then starts at null.
void aci_TakeBoolMarkedFaces(BODY* body, ENTITY_LIST& faces) {
    for (LUMP* l = body ? body->lump() : nullptr; l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (FACE* f = s->face(); f; f = f->next())
                if (aci_BoolMark* m = aci_FindBoolMark(f, kCollectKind)) {
                    m->lose();
                    faces.add(f);
                }
}

void aci_DeleteEntityAttribs(ENTITY* entity, int type, int subtype) {
    ATTRIB* a = find_attrib(entity, type, subtype);
    if (!a) return;
    aci_InInnerModifyBracket([&](outcome&) {
        while (a) {
            // unhook takes the attribute out of the owner's chain, so its successor has to be read
            // first.
            ATTRIB* next = find_next_attrib(a, type, subtype);
            a->unhook();
            a->lose();
            a = next;
        }
    });
}

bool aci_DeleteAttribs(ENTITY* entity, int type, int subtype, bool recurse) {
    const outcome result =
        aci_InModifyBracketNoUpdate([&](outcome&) { DeleteRecursive(entity, type, subtype, recurse); });
    return result.ok();
}

void aci_DeleteFacePointAttribs(ENTITY* entity) {
    ENTITY_LIST faces;
    api_get_faces(entity, faces);
    aci_InModifyBracketNoUpdate([&](outcome&) {
        for (int i = 0; i < faces.iteration_count(); ++i)
            if (ATTRIB_GEN_NAME* a = find_named_attrib(faces[i], "wpj_face_point")) {
                a->unhook();
                a->lose();
            }
    });
}

void aci_DeleteEdgeSeedAttribs(const ENTITY_LIST& coedges) {
    const int wpj = AttribWPJ::TypeNumber();
    for (int i = 0; i < coedges.iteration_count(); ++i) {
        ENTITY* c = coedges[i];
        EDGE* edge = (c && c->identity(1) == COEDGE_TYPE) ? static_cast<COEDGE*>(c)->edge() : nullptr;
        for (ATTRIB* a = find_attrib(edge, wpj); a;) {
            // Declared outside the lambda because the loop needs it after the bracket closes. Each
            // attribute gets its own bracket, so seeds already removed do not depend on later
            // ones.
            ATTRIB* next = nullptr;
            aci_InModifyBracketNoUpdate([&](outcome&) {
                next = find_next_attrib(a, wpj);
                if (std::strcmp(a->type_name(), "EdgeSeedAttrib") == 0) {
                    a->unhook();
                    a->lose();
                }
            });
            a = next;
        }
    }
}

bool aci_DeleteGSSLAttribs() { return true; }

void aci_MoveWPJAttribs(ENTITY* from, ENTITY* to) {
    const int wpj = AttribWPJ::TypeNumber();
    for (ATTRIB* a = find_attrib(from, wpj); a;) {
        ATTRIB* next = find_next_attrib(a, wpj);
        a->move(to);
        a = next;
    }
}

void aci_NotifyMergeWPJAttribs(ENTITY* entity, ENTITY* other, bool deleteOwner) {
    const int wpj = AttribWPJ::TypeNumber();
    for (ATTRIB* a = find_attrib(entity, wpj); a;) {
        // merge_owner may move the attribute to the other entity, as aci_BackPointer does when
        // deleteOwner is true, so the successor is read beforehand.
        ATTRIB* next = find_next_attrib(a, wpj);
        a->merge_owner(other, deleteOwner ? TRUE : FALSE);
        a = next;
    }
}

aci_BoolMark* aci_ParkWPJAttribs(ENTITY* entity, int number) {
    aci_BoolMark* holder = nullptr;
    aci_InModifyBracketNoUpdate([&](outcome&) {
        holder = new aci_BoolMark(nullptr, 0, number, kHolderKind);
        aci_MoveWPJAttribs(entity, holder);
    });
    return holder;
}

const outcome& aci_TransferWPJAttribs(outcome& result, ENTITY* from, ENTITY* to) {
    result = aci_InModifyBracketNoUpdate([&](outcome&) {
        // The parked attributes stay attached to the holder, and only the holder is moved; on the
        // target they are reached through that mark, not directly.
        aci_BoolMark* holder = aci_ParkWPJAttribs(from, 0);
        if (holder) holder->move(to);
    });
    return result;
}
