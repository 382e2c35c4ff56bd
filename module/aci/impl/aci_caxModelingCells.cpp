/*
 * Builds, validates, splits and removes cells, and deletes topology, on behalf of flat callers.
 * Work on a list goes through OnList, which owns the conversion and the write-back, so the
 * functions built on it supply just the worker call. Work on a body goes through aci_CaxOnBody,
 * except validation, which opens its own modifying bracket.
 */
#include "aci/impl/aci_caxModelingCells.h"

#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_caxGuard.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_EdgeRemoval.h"
#include "aci/impl/aci_FaceRemoval.h"
#include "aci/impl/aci_SplitCells.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

namespace {

// The shape shared by the list workers: the caller's list converted, the worker run on the
// kernel list, and on success the caller's list released and rebuilt from it.
template <class Worker>
int OnList(cax_ENTITY_LIST* list, Worker worker) {
    aci_CallFrame frame;
    if (!list) return 1;
    ENTITY_LIST kernelList;
    Acis(list, kernelList);
    // A failed worker returns before the caller's list is touched, so its old items remain usable.
    if (!worker(kernelList)) return 1;
    // The old items must be released first, because filling the list does not release them.
    cax_ClearEntityList(list);
    Cax(kernelList, list);
    return 0;
}

}  // namespace

int cax_Modeling_AddCells(cax_ENTITY_LIST* faces, cax_IntArray* flags) {
    // The flags are copied into a local array that the worker reads by reference during the OnList
    // call.
    aci_DynArray<int> sides;
    aci_AppendIntArray(flags, sides);
    return OnList(faces, [&](ENTITY_LIST& l) { return aci_AddCells(l, sides); });
}

int cax_Modeling_ValidateCells(cax_BODY* body) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(body);
    if (!b) return 1;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome& result) {
        ENTITY_LIST bodies, cells;
        bodies.add(b);
        result = api_ct_get_all_cells(bodies, cells);
        // The failed outcome stays in result, which makes the bracket report the failure as status
        // 1.
        if (!result.ok()) return;
        for (ENTITY* e : cells) {
            CELL* cell = static_cast<CELL*>(e);
            // Cells that are already valid are left alone, so a second call on an unchanged body
            // does no new validation.
            if (!cell->valid()) cell->validate();
        }
    });
    *body = CaxBody(b);
    return bracket.Status();
}

int cax_Modeling_RemoveCells(cax_BODY* body) {
    return aci_CaxOnBody(body, [&](BODY* b) {
        // The worker reports nothing back, so the lambda's 0 is the answer whenever it has run.
        aci_RemoveCells(b);
        return 0;
    });
}

int cax_Modeling_SetBodyAsShell(cax_BODY* body) {
    return aci_CaxOnBody(body, [&](BODY* b) {
        aci_SetBodyAsShell(b);
        return 0;
    });
}

int cax_Modeling_SplitCells(cax_FACE* tool, cax_ENTITY_LIST* cells, cax_Transform* toolTransform,
                            cax_Transform* bodyTransform, int trim) {
    // The tool is checked before the list is converted, so a null face leaves the list as it was.
    FACE* face = tool ? Acis(tool) : nullptr;
    if (!face) return 1;
    return OnList(cells, [&](ENTITY_LIST& l) {
        return aci_SplitCellsWithSheet(face, l, toolTransform, bodyTransform, trim);
    });
}

int cax_Modeling_DeleteCells(cax_ENTITY_LIST* cells) {
    return OnList(cells, [](ENTITY_LIST& l) { return aci_DeleteCells(l); });
}

int cax_Modeling_DeleteEdges(cax_ENTITY_LIST* coedges, int mergeVertices) {
    return OnList(coedges, [&](ENTITY_LIST& l) { return aci_DeleteEdges(l, mergeVertices != 0); });
}

int cax_Modeling_DeleteFaces(cax_ENTITY_LIST* faces, int removeCellsFirst) {
    return OnList(faces, [&](ENTITY_LIST& l) { return aci_RemoveFaces(l, removeCellsFirst != 0); });
}

int cax_Modeling_DeleteVertices(cax_ENTITY_LIST* vertices) {
    return OnList(vertices, [](ENTITY_LIST& l) { return aci_DeleteVertices(l); });
}
