/*
 * Edits, builds and splits kernel bodies behind plain handles and int statuses. An entry point
 * typically resolves its handle with BodyOf inside the aci_CaxF guard, leaves with 1 when there is
 * no body, makes the kernel or helper call and folds an outcome into 0 or 1 with KernelStatus. The
 * pcurve reset and the attachment removal work outside that guard, the first with its own try
 * block, the second by chaining other flat functions. The spline wire takes two kernel steps, edge
 * and then wire, and stores its errors.
 */
#include "aci/impl/aci_caxBodyEdit.h"

#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyAttribs.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyMerge.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BodyValidity.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_WireSheets.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxBoolMark.h"
#include "aci/impl/aci_caxGuard.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

// The type is compared at level 0, the entity's own most derived type, before the downcast, so a
// face or edge handle gives null just like a null address or an empty handle.
BODY* BodyOf(cax_BODY* h) {
    ENTITY* e = h ? static_cast<ENTITY*>(Acis(h)) : nullptr;
    return e && e->identity(0) == BODY_TYPE ? static_cast<BODY*>(e) : nullptr;
}

int KernelStatus(const outcome& r) { return r.ok() ? 0 : 1; }

// Number of the body's edges the kernel check alone finds faulty.
int CountFaultyEdges(BODY* body) {
    ENTITY_LIST edges, bad;
    api_get_edges(body, edges);
    for (ENTITY* e : edges) aci_CollectIfInvalid(e, bad);
    // An entity list holds an entity once however often it is added, so this counts distinct
    // faulty entities.
    return bad.iteration_count();
}

}  // namespace

// --- attribute removal

int cax_Body_DeleteWPJAttrs(cax_BODY* body, int subtype) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        return aci_DeleteWPJAttribs(b, subtype, true) ? 0 : 1;
    });
}

int cax_Body_DeleteBackPointerAttr(cax_BODY* body) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        // The answer is dropped, unlike in cax_Body_DeleteWPJAttrs: once a body is found, the
        // status does not depend on it.
        aci_DeleteWPJAttribs(b, aci_BackPointer::TypeNumber(), true);
        return 0;
    });
}

int cax_Body_DeleteMeshAttr(cax_BODY* body) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        aci_DeleteMeshAttribs(b, true);
        return 0;
    });
}

int cax_Body_DeleteRefinementAttr(cax_BODY* body) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        return aci_DeleteAttribs(b, ATTRIB_EYE_TYPE, -1, true) ? 0 : 1;
    });
}

int cax_Body_DeleteImportedAttr(cax_ENTITY_LIST* bodies) {
    return aci_CaxF([&] {
        if (!bodies) return 1;
        ENTITY_LIST list;
        Acis(bodies, list);
        aci_DeleteImportedAttribs(list);
        return 0;
    });
}

int cax_Body_OverwriteModOpIds(cax_BODY* body, void* unused) {
    (void)unused;
    return aci_CaxF([&] {
        if (BODY* b = BodyOf(body)) aci_OverwriteModOpIds(b, 0);
        return 0;
    });
}

int cax_Body_DeleteGSSLAttrs(cax_BODY* body) {
    return aci_CaxF([&] {
        if (!BodyOf(body)) return 1;
        return aci_DeleteGSSLAttribs() ? 0 : 1;
    });
}

// --- transforms and orientation

int cax_Body_Transform(cax_BODY* body, cax_Transform* transform) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        return KernelStatus(aci_ApplyTransform(b, transform));
    });
}

int cax_Body_Change_Transform(cax_BODY* body) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        return KernelStatus(api_change_body_trans(b, nullptr, FALSE));
    });
}

int cax_Body_Remove_Transform(cax_BODY* body) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        api_remove_transf(b);
        return 0;
    });
}

int cax_Body_RemoveBodyScaling(cax_ENTITY_LIST* bodies) {
    return aci_CaxF([&] {
        if (!bodies) return 1;
        ENTITY_LIST list;
        Acis(bodies, list);
        aci_RemoveTransforms(list);
        // The entities are already in list, so emptying the caller's array loses none of them;
        // done before the Acis call, it would leave nothing to process.
        cax_ClearEntityList(bodies);
        Cax(list, bodies);
        return 0;
    });
}

int cax_Body_SetContainment(cax_BODY* body) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        aci_SetContainment(b);
        return 0;
    });
}

int cax_Body_Reverse(cax_BODY* body) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        const int status = KernelStatus(api_reverse_body(b));
        // With copy false the helper works on b itself, and only its last switch, the mesh
        // clean-up, is on. It runs even after a failed reversal, so the status is taken
        // beforehand.
        aci_CopyBody(b, false, false, false, true);
        return status;
    });
}

// --- copies, splits, new bodies

int cax_Body_CopyBodyAndClean(cax_BODY* body, int copy, int removeCells, int removeBackPointers, int removeMesh,
                              cax_BODY* result) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b || !result) return 1;
        *result = Cax(aci_CopyBody(b, cax_IntToBool(copy), cax_IntToBool(removeCells),
                                   cax_IntToBool(removeBackPointers), cax_IntToBool(removeMesh)));
        return 0;
    });
}

int cax_Body_SeparateBody(cax_BODY* body, int* count, cax_ENTITY_LIST* bodies) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b || !count || !bodies) return 1;
        int n = 0;
        BODY** parts = nullptr;
        const outcome r = api_separate_body(b, n, parts);
        // Without an array the count is forced to 0, so the loop below cannot index a null pointer
        // and the caller still gets an empty list. After a split into 3 parts, count is 3 and
        // items 0 to 2 hold them.
        if (!parts) n = 0;
        *count = n;
        *bodies = cax_CreateEntityList(n);
        for (int i = 0; i < n; ++i) bodies->items[i] = parts[i];
        // Only the kernel's pointer array is released; the bodies it pointed to live on through
        // the caller's list.
        delete[] parts;
        return KernelStatus(r);
    });
}

int cax_Body_Combine(cax_BODY* first, cax_BODY* second) {
    return aci_CaxF([&] {
        BODY* a = BodyOf(first);
        BODY* b = BodyOf(second);
        if (!a || !b) return 1;
        // The argument order decides which body survives: b does, and after success the handle in
        // first no longer names a live body.
        return KernelStatus(api_combine_body(a, b));
    });
}

int cax_Body_CreateBody(cax_BODY* body) {
    return aci_CaxF([&] {
        if (!body) return 1;
        BODY* made = nullptr;
        // The kernel's outcome leaves the lambda through result, and made is used only when the
        // bracket's outcome is ok, so a pointer set by a failed call never reaches the handle.
        const outcome r = aci_InModifyBracket([&](outcome& result) { result = api_body(made); });
        *body = Cax(r.ok() ? made : nullptr);
        return KernelStatus(r);
    });
}

int cax_Body_Make_Cuboid(double width, double depth, double height, cax_BODY* body) {
    return aci_CaxF([&] {
        if (!body) return 1;
        BODY* made = nullptr;
        const outcome r = api_make_cuboid(width, depth, height, made);
        *body = Cax(r.ok() ? made : nullptr);
        return KernelStatus(r);
    });
}

int cax_Body_Make_Frustum(double height, double radius1, double radius2, double top, cax_BODY* body) {
    return aci_CaxF([&] {
        if (!body) return 1;
        BODY* made = nullptr;
        const outcome r = api_make_frustum(height, radius1, radius2, top, made);
        *body = Cax(r.ok() ? made : nullptr);
        return KernelStatus(r);
    });
}

// --- geometry and display data

int cax_Body_ResetPcurves(cax_BODY* body, int* before, int* after) {
    BODY* b = BodyOf(body);
    if (!b || !before || !after) return 1;
    *before = 0;
    *after = 0;
    // Both counters start at 0 and are filled as the work proceeds. If the first count finds 3
    // faulty edges and a kernel error then ends the reset, before stays 3, after stays 0 and the
    // answer is 1.
    try {
        *before = CountFaultyEdges(b);
        aci_KernelBracket bracket(aci_KernelBracket::Modify, aci_KernelBracket::Inner);
        bracket.Run([&](outcome&) {
            // The old curves go first, so that the second call builds new ones instead of meeting
            // those that are to be replaced.
            sg_rm_pcurves_from_entity(b, FALSE, TRUE);
            sg_add_pcurves_to_entity(b);
        });
        *after = CountFaultyEdges(b);
        return bracket.Status();
    } catch (const geom_error& e) {
        aci_StoreErrorMessage(e.what());
        return 1;
    }
}

int cax_Body_AttachIndexedFacets(cax_BODY* body) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        MESH_MANAGER* previous = nullptr;
        api_get_mesh_manager(previous);
        INDEXED_MESH_MANAGER indexed;
        api_set_mesh_manager(&indexed);
        // The previous manager goes back on every exit, before the indexed one is destroyed.
        struct Reinstall {
            MESH_MANAGER* manager;
            // Locals are destroyed in reverse order of declaration, so reinstall must stay
            // declared after indexed; placed above it, the kernel would still hold the address of
            // a destroyed manager.
            ~Reinstall() { api_set_mesh_manager(manager); }
        } reinstall{previous};
        REFINEMENT* refinement = nullptr;
        api_get_default_refinement(refinement, AF_SURF_ALL);
        if (refinement) {
            api_set_entity_refinement(b, refinement);
            api_facet_entity(b);
        }
        // This runs with or without a default refinement, so one the body carried before the call
        // is dropped too. The status reports whether a default was found, not how the faceting
        // went.
        api_set_entity_refinement(b, nullptr);
        return refinement ? 0 : 1;
    });
}

int cax_Body_DeleteFacets(cax_BODY* body) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(body);
        if (!b) return 1;
        api_delete_entity_facets(b, TRUE);
        return 0;
    });
}

void cax_SetColorAttrib(cax_ENTITY_LIST* entities, double* colour) {
    aci_CaxF([&] {
        if (!entities) return 1;
        aci_InModifyBracket([&](outcome&) {
            for (int i = 0; i < entities->count; ++i) {
                ENTITY* e = entities->items ? entities->items[i] : nullptr;
                if (!e) continue;
                // Every colour goes, so that the entity never carries two.
                while (ATTRIB* a = find_attrib(e, ATTRIB_ST_TYPE, ATTRIB_RGB_TYPE)) a->lose();
                // The constructor links the attribute to e, so the pointer need not be kept. With
                // a null colour the entity only loses colours.
                if (colour) new ATTRIB_RGB(e, colour[0], colour[1], colour[2]);
            }
        });
        return 0;
    });
}

int cax_Body_RemoveAttachments(cax_BODY* body) {
    BODY* b = BodyOf(body);
    if (!b) return 1;
    // Zero-initialised so that the loop runs no times if the edge query leaves the list untouched;
    // the query's status is not looked at.
    cax_ENTITY_LIST edges{};
    cax_Body_GetEdgeList(body, &edges);
    ENTITY_LIST marked;
    for (int i = 0; i < edges.count; ++i) {
        cax_ENTITY e{edges.items[i]};
        if (cax_BoolMark_IsAttachmentPt(&e) || cax_BoolMark_IsAttachmentLine(&e)) marked.add(edges.items[i]);
    }
    cax_ClearEntityList(&edges);
    aci_RemoveWireEdges(b, marked);
    return 0;
}

BODY* aci_MakeCubicSplineWire(int count, double** points, const double* startDirection, const double* endDirection,
                              double fitTolerance) {
    // A count of 0 passes even with null points and leaves the verdict to the kernel. A negative
    // count or a null entry gives null without storing an error.
    if (count < 0 || (count > 0 && !points)) return nullptr;
    std::vector<SPAposition> positions;
    positions.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!points[i]) return nullptr;
        positions.emplace_back(points[i][0], points[i][1], points[i][2]);
    }
    const SPAvector start = startDirection ? SPAvector(startDirection[0], startDirection[1], startDirection[2])
                                           : SPAvector(0, 0, 0);
    const SPAvector end =
        endDirection ? SPAvector(endDirection[0], endDirection[1], endDirection[2]) : SPAvector(0, 0, 0);
    EDGE* edge = nullptr;
    outcome r = aci_InCallFrame([&] { return api_mk_ed_cubic(count, positions.data(), start, end, fitTolerance, edge); });
    if (!r.ok()) {
        aci_StoreAcisError(r.error_number());
        aci_StoreErrorMessage("failed to create cubic edge");
        return nullptr;
    }
    BODY* wire = nullptr;
    r = aci_InCallFrame([&] { return api_make_ewire(1, &edge, wire); });
    if (!r.ok()) {
        aci_StoreAcisError(r.error_number());
        aci_StoreErrorMessage("failed to create wire from edge");
        return nullptr;
    }
    return wire;
}
