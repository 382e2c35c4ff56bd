/*
 * Runs the kernel's healing and sorting of body faults and turns the results into plain numbers
 * and lists. Healing changes the body within a unit of change that is kept or undone as a whole,
 * while sorting only queries. Both take account of the 3-D cells: one removes and rebuilds them,
 * the other counts their bad faces.
 */
#include "aci/impl/aci_BodyFaults.h"

#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_GeometricModel.h"
#include "kernel/entity_list.h"
#include "kernel/ops_local/body_faults.h"
#include "kernel/topology.h"

bool aci_HealBodyFaults(BODY* body, aci_FaultHeal& healed) {
    if (!body) return false;
    return aci_InCallFrame([&] {
        // The healing replaces faces: the cells, which name them, are made again after it.
        const bool hadCells = aci_GetNumberOfCells(body) > 0;
        aci_UnitOfChange unit;
        body_fault_heal h;
        bool cells = true;
        const outcome result = aci_InModifyBracket([&](outcome& r) {
            if (hadCells) aci_RemoveCells(body);
            r = api_heal_body_faults(body, h);
            if (r.ok() && hadCells) cells = aci_AttachCells(body);
        });
        // For a body that had no cells the flag is still true here, and the kernel's outcome alone
        // decides.
        if (!result.ok() || !cells) {
            unit.Undo();
            return false;
        }
        unit.Keep();
        healed = {h.faces_before, h.faces_fixed, h.loop_vertices, h.loop_tolerance, h.faces_after};
        return true;
    });
}

bool aci_SortBodyFaults(BODY* body, ENTITY_LIST& sound, int& unsound) {
    if (!body) return false;
    // Reset before the check, so a failed check leaves 0 here and sound untouched.
    unsound = 0;
    ENTITY_LIST good, bad, cellFaces;
    const outcome result = aci_InCallFrame([&] {
        return aci_InQueryBracket([&](outcome& r) {
            r = api_sort_body_faults(body, good, bad);
            if (r.ok()) aci_FindBadCells(body, cellFaces);
        });
    });
    if (!result.ok()) return false;
    for (ENTITY* e : good) aci_CollectCheckedEntity(e, sound);
    unsound = bad.iteration_count() + cellFaces.iteration_count();
    return true;
}
