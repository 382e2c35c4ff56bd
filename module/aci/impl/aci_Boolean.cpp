/*
 * Writes persistent ids onto the entities of a body as marks, and removes marks or other
 * attributes of the same family again. The body-level routines each open one modifying bracket,
 * list the topology of the wanted kinds, then treat the 3-D cells in a second pass. Marking,
 * stripping with the same tag and finally deleting the marks is the order that lets ids survive a
 * Boolean.
 */
#include "aci/impl/aci_Boolean.h"

#include <cstring>

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_PersAttrib.h"
#include "cax/impl/cax_Types.h"
#include "kernel/attrib.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace {

// The entities that carry persistent-id marks: faces, coedges and vertices.
constexpr int kMarkedKinds = topo_filter::VERTEX | topo_filter::COEDGE | topo_filter::FACE;
// Every topology kind below the body except the coedges.
constexpr int kCleanedKinds = topo_filter::VERTEX | topo_filter::EDGE | topo_filter::WIRE | topo_filter::LOOP |
                              topo_filter::FACE | topo_filter::SUBSHELL | topo_filter::SHELL | topo_filter::LUMP;
// Stops the build if the kernel's filter bits ever give another sum for these three kinds.
static_assert(kMarkedKinds == 8392706);

void GetCells(BODY* body, ENTITY_LIST& cells) {
    ENTITY_LIST bodies, all;
    bodies.add(body);
    api_ct_get_all_cells(bodies, all);
    // The kernel call returns cells of every kind, so only the 3-D ones are passed on.
    for (ENTITY* c = all.first(); c; c = all.next())
        if (is_CELL3D(c)) cells.add(c);
}

void MarkWithPersId(ENTITY* entity, int tag) {
    const cax_PersId id = aci_PersAttrib::GetEntityPersId(entity, false);
    new aci_BoolMark(entity, id.first, id.second, tag);
}

void LoseBoolMarks(ENTITY* entity) {
    for (aci_BoolMark* m = aci_BoolMark::First(entity); m;) {
        // The next mark is fetched before this one is unhooked, because an unhooked mark no longer
        // leads along the chain.
        aci_BoolMark* next = aci_BoolMark::Next(m);
        m->unhook();
        m->lose();
        m = next;
    }
}

}  // namespace

bool aci_CreateBoolMarksWithPersId(BODY* body, int tag) {
    if (!body) return true;
    // The bracket's outcome is dropped, so the true returned below says nothing about whether the
    // kernel work succeeded.
    aci_InModifyBracket([&](outcome&) {
        ENTITY_LIST list;
        api_get_entities(body, list, kMarkedKinds);
        for (ENTITY* e = list.first(); e; e = list.next()) MarkWithPersId(e, tag);
        ENTITY_LIST cells;
        GetCells(body, cells);
        for (ENTITY* c = cells.first(); c; c = cells.next()) MarkWithPersId(c, tag);
    });
    return true;
}

bool aci_DeleteBoolMarks(BODY* body) {
    if (!body) return true;
    aci_InModifyBracket([&](outcome&) {
        ENTITY_LIST list;
        api_get_entities(body, list, kMarkedKinds);
        for (ENTITY* e = list.first(); e; e = list.next()) LoseBoolMarks(e);
        ENTITY_LIST cells;
        GetCells(body, cells);
        for (ENTITY* c = cells.first(); c; c = cells.next()) LoseBoolMarks(c);
    });
    return true;
}

bool aci_DeleteEntityAttribsExceptBoolMarkType(ENTITY* entity, int tag) {
    if (!entity) return true;
    const int wpj = AttribWPJ::TypeNumber();
    for (ATTRIB* a = find_attrib(entity, wpj); a;) {
        ATTRIB* next = find_next_attrib(a, wpj);
        // The type name is tested first, as the cast is valid only for that class. With tag 2, a
        // mark (7, 1, 2) stays, while (7, 1, 3) and attributes of other classes go.
        const bool keep = std::strcmp(a->type_name(), "aci_BoolMark") == 0 &&
                          static_cast<aci_BoolMark*>(a)->GetValue(2) == tag;
        if (!keep) {
            a->unhook();
            a->lose();
        }
        a = next;
    }
    return true;
}

bool aci_DeleteWPJAttribsExceptBoolMarkType(BODY* body, int tag) {
    if (!body) return true;
    aci_InModifyBracket([&](outcome&) {
        // The body is handled on its own because kCleanedKinds covers only the kinds below it.
        aci_DeleteEntityAttribsExceptBoolMarkType(body, tag);
        ENTITY_LIST list;
        api_get_entities(body, list, kCleanedKinds);
        for (ENTITY* e = list.first(); e; e = list.next()) aci_DeleteEntityAttribsExceptBoolMarkType(e, tag);
        ENTITY_LIST cells;
        GetCells(body, cells);
        for (ENTITY* c = cells.first(); c; c = cells.next()) aci_DeleteEntityAttribsExceptBoolMarkType(c, tag);
    });
    return true;
}
