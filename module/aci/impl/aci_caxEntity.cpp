/*
 * Answers questions about kernel entities of many kinds and manages the marks and named attributes
 * attached to them, through flat functions with an int status. A handle is turned into a kernel
 * pointer by Ent, the kernel or an aci helper is asked, and the result is converted back into the
 * caller's structures. Most functions open a call frame first, and those that add or remove marks
 * or stamps also work inside a modify bracket. Attributes written by one call are found again by
 * name, and Boolean marks by tag, in later calls. Several functions give 0 even when nothing was
 * found, so the output has to be examined too.
 */
#include "aci/impl/aci_caxEntity.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_PersAttrib.h"
#include "aci/impl/aci_SetQueries.h"
#include "aci/impl/aci_Util.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/api_bracket.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// The path is relative to the working directory, and each check opens it for writing anew, so a
// later check replaces the earlier report.
constexpr const char* kCheckFile = "./acis_tmp.dbg";

// A null handle becomes a null entity and is passed on as such; functions that read the entity
// themselves must test for it.
ENTITY* Ent(cax_ENTITY* h) { return h ? Acis(h) : nullptr; }

void Put(cax_Point* out, const SPAposition& p) {
    if (out) *out = cax_Point{p.x(), p.y(), p.z()};
}

// Runs one kernel list query and hands the list out; 1 when the query failed.
int ListQuery(outcome (*query)(ENTITY*, ENTITY_LIST&), cax_ENTITY* entity, cax_ENTITY_LIST* out) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    const outcome r = query(Ent(entity), list);
    // The list is handed out before the status is formed, so a failed query also replaces the
    // caller's list with whatever was collected.
    if (out) Cax(list, out);
    return r.ok() ? 0 : 1;
}

// These wrappers have exactly the two-argument signature that ListQuery's function pointer
// requires; a kernel function with further default arguments would not fit it.
outcome Vertices(ENTITY* e, ENTITY_LIST& l) { return api_get_vertices(e, l); }
outcome Edges(ENTITY* e, ENTITY_LIST& l) { return api_get_edges(e, l); }
outcome Faces(ENTITY* e, ENTITY_LIST& l) { return api_get_faces(e, l); }

}  // namespace

int cax_Entity_Identity(cax_ENTITY* entity, int level, int* out) {
    aci_CallFrame frame;
    // Translates kernel type constants into fixed codes of this interface, so the numbers on the
    // right must stay stable for callers. The level picks the depth in the class hierarchy: a
    // tolerant coedge gives 26 at level 0, its own type, but 14 at level 1, where it counts as a
    // coedge. A type without a row gives -1.
    static const int table[][2] = {
        {BODY_TYPE, 0},      {APOINT_TYPE, 1},    {CURVE_TYPE, 3},     {WIRE_TYPE, 4},     {PCURVE_TYPE, 5},
        {SHELL_TYPE, 6},     {SURFACE_TYPE, 7},   {SUBSHELL_TYPE, 8},  {ELLIPSE_TYPE, 9},  {FACE_TYPE, 10},
        {STRAIGHT_TYPE, 11}, {LOOP_TYPE, 12},     {SPHERE_TYPE, 13},   {COEDGE_TYPE, 14},  {CONE_TYPE, 15},
        {EDGE_TYPE, 16},     {PLANE_TYPE, 17},    {VERTEX_TYPE, 18},   {TORUS_TYPE, 19},   {SPLINE_TYPE, 20},
        {TRANSFORM_TYPE, 21}, {INTCURVE_TYPE, 22}, {ATTRIB_TYPE, 24},   {TCOEDGE_TYPE, 26},
    };
    ENTITY* e = Ent(entity);
    const int type = e ? e->identity(level) : -1;
    int code = -1;
    for (const auto& row : table)
        if (row[0] == type) {
            code = row[1];
            break;
        }
    if (out) *out = code;
    return 0;
}

int cax_Entity_GetArea(cax_ENTITY* entity, double* area, double accuracy) {
    aci_CallFrame frame;
    aci_GetEntityArea(Ent(entity), area, accuracy);
    return 0;
}

int cax_Entity_GetAreas(const cax_ENTITY* entities, int count, double* areas, double accuracy) {
    aci_CallFrame frame;
    std::vector<ENTITY*> kernel;
    for (int i = 0; i < count; ++i) {
        // The input array is const while Ent takes a pointer to a changeable handle, so each
        // handle is copied first.
        cax_ENTITY e = entities[i];
        kernel.push_back(Ent(&e));
    }
    const std::vector<double> found = aci_GetEntityAreas(kernel, accuracy);
    // The values are copied in the order they come back, and the caller's array must have room for
    // all of them.
    std::copy(found.begin(), found.end(), areas);
    return 0;
}

int cax_Entity_GetOwningBody(cax_ENTITY* entity, cax_BODY* out) {
    aci_CallFrame frame;
    BODY* body = aci_GetOwningBody(Ent(entity));
    if (out) *out = CaxBody(body);
    return body ? 0 : 1;
}

int cax_Entity_GetVertices(cax_ENTITY* entity, cax_ENTITY_LIST* out) { return ListQuery(Vertices, entity, out); }
int cax_Entity_GetEdges(cax_ENTITY* entity, cax_ENTITY_LIST* out) { return ListQuery(Edges, entity, out); }
int cax_Entity_GetFaces(cax_ENTITY* entity, cax_ENTITY_LIST* out) { return ListQuery(Faces, entity, out); }

int cax_Entity_GetFacesFromEntityList(cax_ENTITY_LIST* entities, cax_ENTITY_LIST* out) {
    aci_CallFrame frame;
    ENTITY_LIST faces;
    int status = 0;
    // A failing entity sets the status but does not stop the loop, so the faces of the others are
    // still delivered. The kernel list holds an entity once, so a face reached from two entries
    // appears a single time.
    for (int i = 0; entities && entities->items && i < entities->count; ++i)
        if (!api_get_faces(entities->items[i], faces).ok()) status = 1;
    if (out) Cax(faces, out);
    return status;
}

int cax_Entitylist_Copy(cax_ENTITY_LIST* source, cax_ENTITY_LIST* out) {
    aci_CallFrame frame;
    if (!source || !source->items) return 1;
    ENTITY_LIST list;
    Acis(source, list);
    if (out) Cax(list, out);
    // Despite the name this is a move: the source list is cleared once its content has been passed
    // on, even when out is null.
    cax_ClearEntityList(source);
    return 0;
}

int cax_Entity_Transform(cax_ENTITY* entity, cax_Transform* transform) {
    aci_CallFrame frame;
    if (!transform) return 1;
    SPAtransf tr;
    aci_MakeAcisTransf(*transform, tr);
    return api_apply_transf(Ent(entity), tr).ok() ? 0 : 1;
}

int cax_Entity_FindClosestDistance(cax_ENTITY* a, cax_ENTITY* b, cax_Point* onA, cax_Point* onB, double* distance) {
    aci_CallFrame frame;
    SPAposition pa, pb;
    double d = 0.0;
    const outcome r = api_entity_entity_distance(Ent(a), Ent(b), pa, pb, d);
    // The distance is written before the outcome is tested and the two points after it, so on
    // status 1 the points are untouched but the distance is not.
    if (distance) *distance = d;
    if (!r.ok()) return 1;
    Put(onA, pa);
    Put(onB, pb);
    return 0;
}

int cax_Entity_FindClosestPoint(cax_ENTITY* entity, cax_Point* point, cax_Point* out) {
    aci_CallFrame frame;
    ENTITY* e = Ent(entity);
    // Three-dimensional cells are told apart at level 2, one step below their base class, and are
    // refused before the distance call.
    if (!e || !point || e->identity(2) == CELL3D_TYPE) return 1;
    // A coedge is one use of an edge, so the distance is measured to the edge beneath it. Level 1
    // also catches tolerant coedges, which derive from the ordinary ones.
    if (e->identity(1) == COEDGE_TYPE) e = static_cast<COEDGE*>(e)->edge();
    SPAposition closest;
    double d = 0.0;
    if (!api_entity_point_distance(e, SPAposition(point->x, point->y, point->z), closest, d).ok()) return 1;
    Put(out, closest);
    return 0;
}

int cax_Entity_Check_Entity(cax_ENTITY* entity, cax_ENTITY_LIST* out, char** fileName) {
    aci_CallFrame frame;
    FILE* report = std::fopen(kCheckFile, "w");
    if (!report) return 1;
    ENTITY_LIST insane;
    const outcome r = api_check_entity(Ent(entity), &insane, report);
    // Closing the report before its name is returned makes sure the text has been written out when
    // the caller opens it.
    std::fclose(report);
    if (out) Cax(insane, out);
    if (fileName) {
        // The name is a fresh allocation that the caller owns; the extra byte holds the
        // terminator.
        char* name = static_cast<char*>(mem_OperatorNewThrowBuiltin(std::strlen(kCheckFile) + 1));
        std::memcpy(name, kCheckFile, std::strlen(kCheckFile) + 1);
        *fileName = name;
    }
    // The status reflects the outcome of the check call; a non-empty list of bad entities does not
    // turn it into 1 by itself.
    return r.ok() ? 0 : 1;
}

int cax_Entity_GetSetIds(cax_ENTITY* entity, cax_IntArray* out) {
    aci_CallFrame frame;
    aci_DynArray<int> ids;
    aci_GetSetIds(ids, Ent(entity));
    if (out) *out = aci_ToCaxIntArray(ids);
    return 0;
}

int cax_Entity_GetChangeCount(std::uint64_t* out) {
    if (out) *out = kernel_change_count();
    return 0;
}

// --- Boolean marks --------------------------------------------------------------------------------

int cax_Entity_CreateBoolMark(cax_ENTITY* entity, int value0, int value1, int tag) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    // The pointer is not kept because a kernel attribute hooks itself to the entity given to its
    // constructor and belongs to it from then on.
    bracket.Run([&](outcome&) { new aci_BoolMark(Ent(entity), value0, value1, tag); });
    return 0;
}

int cax_Entity_DeleteBoolMarks(cax_ENTITY* entity, int tag) {
    aci_CallFrame frame;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // The search restarts from the entity each time, since a lost mark cannot be stepped on
        // from. Unhooking takes the mark out of the entity's chain, without which the same mark
        // would be found again.
        while (aci_BoolMark* m = aci_FindBoolMark(Ent(entity), tag)) {
            m->unhook();
            m->lose();
        }
    });
    return 0;
}

int cax_Entity_GetPersIdFromBoolMark(cax_ENTITY* entity, int tag, cax_PersId* out) {
    aci_CallFrame frame;
    aci_BoolMark* m = aci_FindBoolMark(Ent(entity), tag);
    if (!m) return 1;
    if (out) *out = cax_PersId{m->GetValue(0), m->GetValue(1)};
    return 0;
}

// --- named attributes -----------------------------------------------------------------------------

int cax_Entity_SetStringAttribute(cax_ENTITY* entity, const char* name, const char* value) {
    aci_CallFrame frame;
    // With these options a split copies the string to the new entity and a merge keeps the strings
    // of both, so one entity can end up with several attributes of the same name. A null value is
    // stored as an empty string.
    api_add_generic_named_attribute(Ent(entity), name, value ? value : "", SplitCopy, MergeKeepAll, TransIgnore,
                                    CopyCopy);
    return 0;
}

int cax_Entity_GetStringAttribute(cax_ENTITY* entity, const char* name, const char** out) {
    aci_CallFrame frame;
    if (!out) return 0;
    *out = nullptr;
    ATTRIB_GEN_NAME* a = name ? find_named_attrib(Ent(entity), name) : nullptr;
    // The text is not copied: the pointer belongs to the attribute, so the caller must not free it
    // or use it after the attribute is gone.
    if (a && is_ATTRIB_GEN_STRING(a)) *out = static_cast<ATTRIB_GEN_STRING*>(a)->value();
    return 0;
}

int cax_Entity_GetStringAttributes(cax_ENTITY* entity, const char* name, cax_VoidArray* out) {
    aci_CallFrame frame;
    aci_DynArray<void*> values;
    for (ATTRIB_GEN_NAME* a = name ? find_named_attrib(Ent(entity), name) : nullptr; a; a = find_next_named_attrib(a))
        values.Append(is_ATTRIB_GEN_STRING(a)
                          ? const_cast<char*>(static_cast<ATTRIB_GEN_STRING*>(a)->value())
                          : nullptr);
    if (out) aci_ToCaxPtrArray(values, out);
    return 0;
}

int cax_Entity_DeleteStringAttribute(cax_ENTITY* entity, const char* name) {
    aci_CallFrame frame;
    api_remove_generic_named_attribute(Ent(entity), name);
    return 0;
}

int cax_Entity_GetNamedAttribute(cax_ENTITY* entity, const char* prefix, const char** out) {
    aci_CallFrame frame;
    if (!out) return 0;
    *out = nullptr;
    ENTITY* e = Ent(entity);
    const std::size_t n = prefix ? std::strlen(prefix) : 0;
    for (ATTRIB* a = e ? e->attrib() : nullptr; a; a = a->next()) {
        // Attributes without a name share the same chain and must be skipped before the cast.
        if (!is_ATTRIB_GEN_NAME(a)) continue;
        const char* name = static_cast<ATTRIB_GEN_NAME*>(a)->name();
        if (!prefix) {
            *out = name;
            return 0;
        }
        // The result is the rest of the name behind the prefix: for a name "ID_42" and the prefix
        // "ID_" it is "42". It points into the attribute's own name, and the first match ends the
        // search.
        if (std::strncmp(name, prefix, n) == 0) {
            *out = name + n;
            return 0;
        }
    }
    return 0;
}

int cax_Edge_MarkIntegerAttribute(cax_EDGE* edge, const char* name, int value) {
    aci_CallFrame frame;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome& result) {
        // Unlike the string attributes, this integer stays with the original edge on a split, and
        // a merge retains the value of the surviving edge.
        result = api_add_generic_named_attribute(edge ? Acis(edge) : nullptr, name, value, SplitKeep, MergeKeepKept,
                                                 TransIgnore, CopyCopy);
    });
    return bracket.Status();
}

int cax_Edge_GetIntegerAttributeValue(cax_EDGE* edge, const char* name, int* out) {
    aci_CallFrame frame;
    int value = 0;
    bool found = false;
    aci_KernelBracket bracket(aci_KernelBracket::Query);
    bracket.Run([&](outcome& result) {
        ATTRIB_GEN_NAME* a = nullptr;
        result = api_find_named_attribute(edge ? Acis(edge) : nullptr, name, a);
        if (result.ok() && a && is_ATTRIB_GEN_INTEGER(a)) {
            value = static_cast<ATTRIB_GEN_INTEGER*>(a)->value();
            found = true;
        }
    });
    // The separate flag tells a stored 0 from a missing attribute; a failed search and an
    // attribute of another type also give 1 and leave out untouched.
    if (!found) return 1;
    if (out) *out = value;
    return 0;
}

int aci_StampPersIdNames(const cax_ENTITY_LIST* entities, const char* name1, const char* name2, int suffix) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        for (int i = 0; entities && entities->items && i < entities->count; ++i) {
            ENTITY* e = entities->items[i];
            const cax_PersId p = aci_PersAttrib::GetEntityPersId(e, false);
            const cax_PersId q = aci_PersAttrib::GetEntityPersId(e, true);
            // Earlier stamps under both names go first, so stamping twice does not pile up
            // duplicates and an outdated second name cannot remain.
            for (const char* name : {name1, name2})
                while (ATTRIB_GEN_NAME* a = find_named_attrib(e, name)) a->lose();
            // Three 32-bit ints take at most 11 characters each, so with two underscores and the
            // terminator 36 bytes suffice. An id of 12 and 3 with suffix 7 becomes "12_3_7".
            char text[64];
            std::snprintf(text, sizeof text, "%d_%d_%d", p.first, p.second, suffix);
            check_outcome(api_add_generic_named_attribute(e, name1, text, SplitCopy, MergeKeepAll, TransIgnore,
                                                          CopyCopy));
            // The second name is written just when the two ids differ, so an entity carrying name1
            // alone has the same id in both lookups.
            if (q.first != p.first || q.second != p.second) {
                std::snprintf(text, sizeof text, "%d_%d_%d", q.first, q.second, suffix);
                check_outcome(api_add_generic_named_attribute(e, name2, text, SplitCopy, MergeKeepAll, TransIgnore,
                                                              CopyCopy));
            }
        }
    });
    return bracket.Status();
}
