/*
 * Gathers, copies and removes attributes and topology for a whole body at a time. A body's members
 * are first collected into ENTITY_LISTs, by the traversal for faces, coedges and vertices and by
 * separate calls for cells, edges and shells, and then walked list by list. Pushing feature ids
 * and deleting imported attributes run inside aci_InModifyBracket, while
 * aci_DeleteWPJAttribsOfList and aci_MergeAttribOwners open no bracket of their own. The array
 * functions copy list members into mem_Malloc blocks.
 */
#include "aci/impl/aci_BodyAttribs.h"

#include <cstring>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_DatumHolder.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_PartPropHolder.h"
#include "aci/impl/aci_RefNodeHolder.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_ValidMesh.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/attrib.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

void aci_TraverseBodyWithCells(ENTITY* body, ENTITY_LIST& cells, ENTITY_LIST& faces, ENTITY_LIST& coedges,
                               ENTITY_LIST& vertices) {
    aci_TraverseBody(body, faces, coedges, vertices);
    aci_GetCellList(body, cells);
}

void aci_ListToArray(ENTITY_LIST& list, int* count, ENTITY*** array) {
    *count = 0;
    *array = nullptr;
    const int n = list.count();
    if (n == 0) return;
    ENTITY** items = static_cast<ENTITY**>(mem_Malloc(sizeof(ENTITY*) * static_cast<std::size_t>(n)));
    // A failed allocation looks like an empty list to the caller: count 0 and a null array.
    if (!items) return;
    int i = 0;
    for (ENTITY* e = list.first(); e && i < n; e = list.next()) items[i++] = e;
    *count = i;
    *array = items;
}

void aci_FillAcisPointers(ENTITY* body, int* cellCount, int* faceCount, int* coedgeCount, int* vertexCount,
                          ENTITY*** cells, ENTITY*** faces, ENTITY*** coedges, ENTITY*** vertices) {
    *cellCount = *faceCount = *coedgeCount = *vertexCount = 0;
    *cells = *faces = *coedges = *vertices = nullptr;
    ENTITY_LIST c, f, ce, v;
    aci_TraverseBodyWithCells(body, c, f, ce, v);
    aci_ListToArray(c, cellCount, cells);
    aci_ListToArray(f, faceCount, faces);
    aci_ListToArray(ce, coedgeCount, coedges);
    aci_ListToArray(v, vertexCount, vertices);
}

void aci_PushFeatureIds(ENTITY* body, int featureId) {
    if (!body) return;
    aci_InModifyBracket([&](outcome&) {
        ENTITY_LIST cells, faces, coedges, vertices, edges;
        aci_TraverseBodyWithCells(body, cells, faces, coedges, vertices);
        for (ENTITY* f = faces.first(); f; f = faces.next()) aci_PushFeatureId(f, featureId);
        for (ENTITY* c = coedges.first(); c; c = coedges.next()) {
            // The traversal yields no edges, so they are gathered from the coedges. Two coedges of
            // one edge add it once, because an ENTITY_LIST keeps no duplicates; otherwise the id
            // would be appended to that edge twice.
            if (EDGE* e = static_cast<COEDGE*>(c)->edge()) edges.add(e);
            aci_PushFeatureId(c, featureId);
        }
        for (ENTITY* e = edges.first(); e; e = edges.next()) aci_PushFeatureId(e, featureId);
        for (ENTITY* v = vertices.first(); v; v = vertices.next()) aci_PushFeatureId(v, featureId);
        for (ENTITY* c = cells.first(); c; c = cells.next()) aci_PushFeatureId(c, featureId);
        if (ENTITY* h = aci_DatumHolder::Find(body)) aci_PushFeatureId(h, featureId);
        if (ENTITY* h = aci_PartPropHolder::Find(body)) aci_PushFeatureId(h, featureId);
        if (ENTITY* h = aci_RefNodeHolder::Find(body)) aci_PushFeatureId(h, featureId);
    });
}

namespace {

// The translator's names that stay.
bool KeptName(const char* name) {
    if (!name || !*name) return false;
    static const char* const kNames[] = {"DUD_PART_NAME",   "WPJ_PART_NAME",      "ATTRIB_XACIS_ID",
                                         "ATTRIB_XACIS_PID", "ATTRIB_XACIS_PNAME", "ATTRIB_XACIS_FEAT_ID"};
    for (const char* kept : kNames)
        if (std::strcmp(name, kept) == 0) return true;
    // The prefix test also keeps longer names: ATTRIB_XACIS_ID_2 matches in its first 15
    // characters, whereas ATTRIB_XACIS_PID2 equals no table entry and fails here too.
    return std::strncmp(name, "ATTRIB_XACIS_ID", 15) == 0;
}

bool IsBaseAttrib(const ENTITY* e) { return std::strcmp(e->type_name(), "attrib") == 0; }

void Lose(ATTRIB* a) {
    a->unhook();
    a->lose();
}

void DeleteImportedOf(ENTITY* e) {
    for (ATTRIB* a = e->attrib(); a;) {
        // The successor is read first, since Lose unhooks the attribute from the chain being
        // walked.
        ATTRIB* next = a->next();
        if (IsBaseAttrib(a)) {
            Lose(a);
        } else if (is_ATTRIB_GEN_NAME(a) && !KeptName(static_cast<ATTRIB_GEN_NAME*>(a)->name())) {
            Lose(a);
        }
        a = next;
    }
    // The list member may itself be a base attribute; once lost it must not be touched again,
    // hence the return before the family's attributes are deleted.
    if (is_ATTRIB(e) && IsBaseAttrib(e)) {
        Lose(static_cast<ATTRIB*>(e));
        return;
    }
    aci_DeleteEntityAttribs(e, AttribWPJ::TypeNumber(), -1);
}

}  // namespace

void aci_DeleteImportedAttribs(ENTITY_LIST& list) {
    if (list.count() == 0) return;
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e = list.first(); e; e = list.next()) {
            if (is_BODY(e)) {
                ENTITY_LIST faces, coedges, vertices, edges, cells, shells;
                aci_TraverseBody(e, faces, coedges, vertices);
                aci_GetEdgeList(e, edges);
                aci_GetCellList(e, cells);
                aci_GetShellList(e, shells);
                // These lists hold no bodies, so the recursion goes one level deep; the body's own
                // attributes follow below.
                for (ENTITY_LIST* sub : {&faces, &coedges, &vertices, &edges, &cells, &shells})
                    aci_DeleteImportedAttribs(*sub);
            }
            DeleteImportedOf(e);
        }
    });
}

bool aci_DeleteWPJAttribsOfList(ENTITY_LIST& list, int subtype, bool subEntities) {
    for (ENTITY* e = list.first(); e; e = list.next()) {
        aci_DeleteAttribs(e, AttribWPJ::TypeNumber(), subtype, subEntities);
        // Face-point names go with the valid mesh: subtype -1 or aci_ValidMesh's number removes
        // them from a face as well, and another subtype leaves them.
        if ((subtype == -1 || subtype == aci_ValidMesh::TypeNumber()) && is_FACE(e)) aci_DeleteFacePointAttribs(e);
    }
    return true;
}

void aci_MergeAttribOwners(ENTITY* first, ENTITY* second) {
    if (!first || !second) return;
    aci_NotifyMergeWPJAttribs(first, second, false);
    aci_NotifyMergeWPJAttribs(second, first, true);
}
