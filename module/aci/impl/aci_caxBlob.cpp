/*
 * Saves the body that owns an entity as a binary kernel stream and restores such a stream into a
 * body. In both directions an aci_IOfilter stands between the kernel call and the caller's
 * callback, and kernel options are set before the call. After a restore, records of the older
 * stored versions have the sets on their cell faces moved, and faceting attributes are dropped. A
 * failed read also asks the kernel for a new empty body, so the status has to be looked at to tell
 * it from a real result.
 */
#include "aci/impl/aci_caxBlob.h"

#include <unordered_set>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_Set.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/io/restore_def.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"
#include "kernel/options.h"

namespace {
// A name that find_option does not know is skipped without an error, so a misspelt option has no
// effect and gives no sign.
void SetIntOption(const char* name, int value) {
    if (option_header* o = find_option(name)) o->set(value);
}

// The kernel no longer finds the persistent-name definition under the geometry-side attributes
// (once per process; nothing when either definition is unknown).
void DetachPidNameRestoreDef() {
    restore_def* sg = find_restore_def("sg-attrib");
    restore_def* pid = find_restore_def("pid_name-sg-attrib");
    if (sg && pid) restore_def::remove_from_list(sg, pid);
}
}  // namespace

int cax_WriteBodyToDatabase(cax_BODY body, void* writeContext, aci_BlobWriteFunc writeFunc) {
    aci_CallFrame frame;
    if (!writeFunc) return 0;   // nothing could be written: never reported as written
    ENTITY* given = body.body;
    if (given) aci_DeleteAttribs(given, ATTRIB_SG_TYPE, -1, true);
    SetIntOption("binary_format", 3);
    SetIntOption("binary_read_format", 3);
    ENTITY_LIST list;
    // With a null entity the list stays empty and is saved all the same. Reading that stream back
    // gives status 0 and a new empty body.
    if (given) {
        BODY* owner = aci_GetOwningBody(given);
        if (!owner) return 0;
        list.add(owner);
    }
    aci_IOfilter filter(writeContext, writeFunc);
    if (!aci_SetSatFileHeader()) return 0;
    outcome result;
    {
        aci_CallFrame inner;
        result = api_save_entity_list_file(&filter, list);
    }
    if (!result.ok()) {
        aci_StoreAcisError(result.error_number());
        return 0;
    }
    return 1;
}

int cax_ReadBodyFromDatabase(cax_BODY* body, void* readContext, aci_BlobReadFunc readFunc, int storedVersion) {
    aci_CallFrame frame;
    cax_ClearError();
    if (body) body->body = nullptr;
    DetachPidNameRestoreDef();

    // No return lies between switching the check off and on again, so a failed restore reaches the
    // second call too. An early exit added in between would have to keep that.
    SetIntOption("ct_validity_check", 0);
    ENTITY_LIST restored;
    outcome result;
    {
        aci_IOfilter filter(readContext, readFunc);
        aci_CallFrame inner;
        result = api_restore_entity_list_file(&filter, restored);
        if (!result.ok()) aci_StoreAcisError(result.error_number());
    }
    SetIntOption("ct_validity_check", 1);

    BODY* out = nullptr;
    if (result.ok()) {
        ENTITY* first = restored.iteration_count() > 0 ? restored[0] : nullptr;
        if (!first) {
            aci_StoreErrorMessage("Database read failed");
        } else if (first->identity(1) == BODY_TYPE) {
            out = static_cast<BODY*>(first);
        } else {
            // Only a body is a result: anything else restored is not kept.
            aci_StoreErrorMessage("Database read failed");
            // Each entity is asked whether it is deleted already, because deleting an earlier one
            // may have taken others of the list with it.
            aci_InModifyBracket([&](outcome&) {
                for (int i = 0; i < restored.iteration_count(); ++i)
                    if (ENTITY* e = restored[i]; e && !e->is_deleted()) api_del_entity(e);
            });
        }
        if (out && storedVersion >= 1 && storedVersion <= 14)
            aci_InModifyBracket([&](outcome&) { aci_MoveCellFaceSetsToCells(out); });
    }
    int status = 1;
    if (!out) {
        aci_InModifyBracket([&](outcome& o) { o = api_body(out); });
        status = 0;
    }
    if (out) aci_DeleteAttribs(out, ATTRIB_EYE_TYPE, -1, true);
    if (body) body->body = out;
    return status;
}

void aci_MoveSetToCell(ENTITY* setAttrib, ENTITY* cell) {
    aci_Set* set = static_cast<aci_Set*>(setAttrib);
    if (!set || !cell) return;
    if (set->FindSameSet(cell, false))
        set->lose();
    else
        set->move(cell);
}

void aci_MoveCellFaceSetsToCells(BODY* body) {
    if (!body) return;
    // Every chain is walked once: a chain that comes back to an entity already seen ends there,
    // so a damaged cyclic chain cannot keep the walk going.
    std::unordered_set<const ENTITY*> seen;
    // insert reports true only for a pointer not yet in the set, so one test both checks and marks
    // the entity.
    auto first_visit = [&seen](const ENTITY* e) { return seen.insert(e).second; };
    for (LUMP* l = body->lump(); l && first_visit(l); l = l->next()) {
        const ATTRIB* a = find_attrib(l, ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE);
        if (!a) continue;
        for (CELL* c = static_cast<const ATTRIB_CELL*>(a)->cell(); c && first_visit(c); c = c->next()) {
            if (c->identity(2) != CELL3D_TYPE) continue;
            CELL3D* cell = static_cast<CELL3D*>(c);
            for (CSHELL* s = cell->cshell(); s && first_visit(s); s = s->next())
                for (CFACE* f = s->cface(); f && first_visit(f); f = f->next()) {
                    // The sets are gathered before any is moved: lose and move take a set off the
                    // face, and NextSet could then no longer lead to the face's remaining ones.
                    std::vector<aci_Set*> sets;
                    for (aci_Set* set = aci_Set::FirstSet(f); set; set = aci_Set::NextSet(set)) sets.push_back(set);
                    for (aci_Set* set : sets) aci_MoveSetToCell(set, cell);
                }
        }
    }
}
