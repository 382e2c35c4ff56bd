/*
 * Takes wire edges out of a body, either deleting them or gathering them in another one, and turns
 * wires into sheet bodies. Trouble deep in the work goes through Fail, whose raised error unwinds
 * to the enclosing aci_InModifyBracket, which rolls the model back and yields a failed outcome.
 * aci_SheetFromWire opens no bracket and so depends on its caller's. The cax_ functions open a
 * call frame, convert the handles, run the matching aci_ function and turn its result into 0 or 1.
 */
#include "aci/impl/aci_WireSheets.h"

#include <vector>

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_ValidMesh.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

// The message has to be stored first, because the raise does not come back.
[[noreturn]] void Fail(const char* message) {
    aci_StoreErrorMessage(message);
    aci_RaiseApiError();
}


// The edge unhooked from its wire into a body of its own; a failure abandons the bracket.
BODY* UnhookOrFail(EDGE* edge) {
    BODY* edgeBody = nullptr;
    if (!api_unhook_wire_edge(edge, edgeBody).ok()) Fail("Removing edge failed");
    return edgeBody;
}

}  // namespace

// Judges by the first coedge alone. identity(1) gives the type one level below ENTITY, so an owner
// of a class derived from WIRE passes too. An edge without a coedge, or a coedge without an owner,
// gives false.
bool aci_IsWireEdge(const ENTITY* entity) {
    const EDGE* e = aci_Coedge::ToEdge(entity);
    return e && e->coedge() && e->coedge()->owner() && e->coedge()->owner()->identity(1) == WIRE_TYPE;
}

namespace {
// The wire edge the list holds at i (a coedge stands for its edge), or null.
EDGE* WireEdgeAt(const ENTITY_LIST& list, int i) {
    ENTITY* entity = list[i];
    return entity && aci_IsWireEdge(entity) ? aci_Coedge::ToEdge(entity) : nullptr;
}
}  // namespace

bool aci_RemoveWireEdges(BODY* /*body*/, ENTITY_LIST& list) {
    const outcome r = aci_InModifyBracket([&](outcome&) {
        const int n = list.count();
        // n can stay fixed because remove empties a slot without shifting the rest. Of 3 entries
        // with the first removed, the second is still at 1, count() stays 3 and iteration_count()
        // drops to 2; that difference triggers the compaction below.
        for (int i = 0; i < n; ++i) {
            EDGE* edge = WireEdgeAt(list, i);
            if (!edge) continue;
            // Fetched separately because the entry may be a coedge rather than the edge itself.
            // After the deletion this pointer serves just as the key for remove.
            ENTITY* entity = list[i];
            if (!aci_DeleteBody(UnhookOrFail(edge))) Fail("Deleting edge failed");
            list.remove(entity);
        }
        if (list.iteration_count() != list.count()) list.reverse(true);
    });
    return r.ok();
}

bool aci_RemoveWiresReturnBody(BODY* /*body*/, ENTITY_LIST& list, BODY*& collected) {
    const outcome r = aci_InModifyBracket([&](outcome&) {
        const int n = list.count();
        for (int i = 0; i < n; ++i) {
            EDGE* edge = WireEdgeAt(list, i);
            if (!edge) continue;
            // Gathered before the first unhook, since unhooking changes the chain that next()
            // walks. The attributes come off the coedge before the edge leaves its wire and are
            // put back on the new coedge afterwards.
            std::vector<AttribWPJ*> moved;
            for (ATTRIB* a = edge->coedge()->attrib(); a; a = a->next())
                if (AttribWPJ::IsA(a)) moved.push_back(static_cast<AttribWPJ*>(a));
            for (AttribWPJ* a : moved) a->unhook();
            BODY* edgeBody = UnhookOrFail(edge);
            ENTITY_LIST edges;
            api_get_edges(edgeBody, edges);
            // The body was made from one edge, so its first edge leads to the new coedge. If there
            // is none, owner stays null and the attributes are dropped uncopied.
            COEDGE* owner = edges[0] ? static_cast<EDGE*>(edges[0])->coedge() : nullptr;
            for (AttribWPJ* a : moved) {
                if (!aci_ValidMesh::IsA(a) && owner) aci_InModifyBracket([&](outcome&) { a->CopyOnto(owner); });
                a->lose();
            }
            // The first wire edge found creates the collecting body when the caller gave none;
            // later edges join the same one.
            if (!collected && !api_body(collected).ok()) Fail("Combine edge failed");
            if (!api_combine_body(edgeBody, collected).ok()) Fail("Combine edge failed");
        }
        if (list.iteration_count() != list.count()) list.reverse(true);
    });
    if (collected) aci_DeleteWPJAttribs(collected, aci_BackPointer::TypeNumber(), true);
    return r.ok();
}

bool aci_SeparateWireEdges(BODY* body, BODY*& collected) {
    ENTITY_LIST coedges, vertices, edges;
    aci_GetWireCoedgesAndVertices(body, coedges, vertices);
    api_get_edges(body, edges);
    // A wire edge has one coedge in its wire, so equal counts mean there is nothing but wire
    // edges. With 3 wire coedges and 15 edges the work goes on; with 3 and 3 it stops here.
    if (coedges.iteration_count() == edges.iteration_count()) return true;
    const outcome r = aci_InModifyBracket([&](outcome&) {
        for (ENTITY* c : coedges) {
            BODY* edgeBody = UnhookOrFail(static_cast<COEDGE*>(c)->edge());
            if (!collected && !api_body(collected).ok()) Fail("Removing edge failed");
            // edgeBody is the tool and collected the blank, so the result ends up in collected and
            // edgeBody is used up. Unlike the plain combine above, a union also joins edges where
            // they meet.
            if (!api_boolean(edgeBody, collected, UNION, NDBOOL_KEEP_NEITHER).ok()) Fail("Removing edge failed");
        }
    });
    return r.ok();
}

BODY* aci_PlanarWireSheetBody(aci_BodyWrapper* holder) {
    if (!holder || !holder->body) return nullptr;
    BODY* sheet = nullptr;
    if (!api_body(sheet).ok()) return nullptr;
    const outcome r = aci_InModifyBracket([&](outcome& result) {
        ENTITY_LIST wires, uncovered;
        wires.add(holder->body);
        // Handing the kernel's outcome to the bracket is what makes a refused covering count as a
        // failure.
        result = api_cover_planar_wires(wires, sheet, uncovered, TRUE);
    });
    return r.ok() ? sheet : nullptr;
}

BODY* aci_SheetFromWire(ENTITY* wire, FACE* face, const cax_Transform* transform) {
    BODY* body = aci_GetOwningBody(wire);
    if (!body) Fail("failed to turn wire into sheet - error:\t");
    aci_CopyBody(body, false, true, true, false);

    const surface* surf = nullptr;
    ENTITY* surfaceCopy = nullptr;
    if (face) {
        const outcome r = aci_InCallFrame([&] { return api_copy_entity(face->geometry(), surfaceCopy); });
        if (!r.ok() || !surfaceCopy) Fail("Failed to copy SURFACE \n");
        // surf points into the copied SURFACE, so the copy must live until the covering is done.
        // Without a face surf stays null and the kernel chooses the surface.
        surf = &static_cast<SURFACE*>(surfaceCopy)->equation();
    }
    if (!aci_ApplyTransform(body, transform).ok()) Fail("Failed to transform body \n");
    // Folds the transformation into the geometry without moving the body. The surface is not
    // transformed, so it has to fit the wires where they lie after the transformation.
    aci_InCallFrame([&] { return api_change_body_trans(body, nullptr); });

    ENTITY_LIST faces;
    outcome r = aci_InCallFrame([&] { return api_cover_wires(body, surf, faces); });
    if (!r.ok()) {
        // The wire body stays: the caller's bracket rolls the whole operation back.
        aci_StoreAcisError(r.error_number());
        Fail("failed to turn wire into sheet - error:\t");
    }
    if (surfaceCopy) aci_InCallFrame([&] { return api_del_entity(surfaceCopy); });   // only its equation was needed
    r = aci_InCallFrame([&] { return api_body_to_2d(body); });
    if (!r.ok()) {
        aci_StoreAcisError(r.error_number());
        Fail("failed to convert into double-sided sheet - error:\t");
    }
    return body;
}

BODY* aci_MakeSheetFromWire(ENTITY* wire, FACE* face, const cax_Transform* transform) {
    BODY* body = nullptr;
    // Supplies the bracket that aci_SheetFromWire needs. body may have been set before a failure
    // at the bracket's end, hence the outcome decides what is returned.
    const outcome r = aci_InModifyBracket([&](outcome&) { body = aci_SheetFromWire(wire, face, transform); });
    return r.ok() ? body : nullptr;
}

int cax_Wire_RemoveWireEdges(cax_BODY* body, cax_ENTITY_LIST* coedges) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    Acis(coedges, list);
    // Works on a converted copy of the list, so a failure leaves the caller's list as it was.
    if (!aci_RemoveWireEdges(body ? Acis(body) : nullptr, list)) return 1;
    if (coedges) {
        cax_ClearEntityList(coedges);
        Cax(list, coedges);
    }
    return 0;
}

int cax_Wire_RemoveWiresReturnBody(cax_BODY* body, cax_ENTITY_LIST* coedges, cax_BODY* collected) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    Acis(coedges, list);
    BODY* into = collected ? Acis(collected) : nullptr;
    if (!aci_RemoveWiresReturnBody(body ? Acis(body) : nullptr, list, into)) return 1;
    // Written on success alone; after a failure the caller's handle keeps the body it held.
    if (collected) *collected = CaxBody(into);
    if (coedges) {
        cax_ClearEntityList(coedges);
        Cax(list, coedges);
    }
    return 0;
}

int cax_Modeling_MakeSheetFromWire(cax_ENTITY* wire, cax_FACE* face, cax_Transform* transform, cax_BODY* out) {
    aci_CallFrame frame;
    BODY* sheet = aci_MakeSheetFromWire(wire ? Acis(wire) : nullptr, face ? Acis(face) : nullptr, transform);
    // Written after a failure as well, then from a null body.
    if (out) *out = CaxBody(sheet);
    return sheet ? 0 : 1;
}

int cax_Modeling_PlanarWireSheetBody(cax_BODY* wireBody, cax_BODY* out) {
    aci_CallFrame frame;
    aci_BodyWrapper holder(wireBody ? Acis(wireBody) : nullptr);
    BODY* sheet = aci_PlanarWireSheetBody(&holder);
    if (out) *out = CaxBody(sheet);
    return sheet ? 0 : 1;
}
