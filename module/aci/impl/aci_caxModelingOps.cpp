/*
 * Bridges handle-based calls to the kernel: functions on a single body or entity unwrap the
 * handle, answer 1 when it yields nothing, and otherwise pass the kernel object to a worker or a
 * kernel function. The three topology queries share one template that differs only in the query
 * passed in. Most transforms and the Boolean marks go through aci_CaxOnBody with the work given as
 * a lambda. The stream-to-disk values are kept here as plain variables, and
 * cax_Modeling_StreamToDisk does not consult them.
 */
#include "aci/impl/aci_caxModelingOps.h"

#include <cstdlib>

#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_BooleanMarks.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_caxGuard.h"
#include "aci/impl/aci_Util.h"
#include "cax/impl/cax_Transform.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/kernel_start.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

bool g_streamToDisk = false;
int g_streamToDiskLimit = 512;

constexpr int kCacheRunMode = 1;
constexpr int kCacheSizeOn = 96;
// Off shrinks the caches to this size; it does not disable them, since the run mode stays the same
// either way.
constexpr int kCacheSizeOff = 2;

// Runs one topology query and writes its result through out. With a null handle, an empty handle
// or a null out it returns before anything is written. When the query itself fails, *out is still
// overwritten with what the list held by then, so a status of 1 does not prove that *out is
// unchanged.
template <class Query>
int ListOf(cax_BODY* entity, cax_ENTITY_LIST* out, Query query) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    ENTITY* e = entity ? static_cast<ENTITY*>(Acis(entity)) : nullptr;
    if (!e || !out) return 1;
    ENTITY_LIST list;
    const outcome r = query(e, list);
    Cax(list, out);
    return r.ok() ? 0 : 1;
}

}  // namespace

// --- settings

int cax_Modeling_SetStreamToDisk(int on) {
    // Any non-zero value counts as on: setting 5 reads back as 1.
    g_streamToDisk = on != 0;
    return 0;
}

int cax_Modeling_GetStreamToDisk(int* on) {
    if (on) *on = g_streamToDisk ? 1 : 0;
    return 0;
}

int cax_Modeling_SetStreamToDiskLimit(int limit) {
    g_streamToDiskLimit = limit;
    return 0;
}

int cax_Modeling_GetStreamToDiskLimit(int* limit) {
    if (limit) *limit = g_streamToDiskLimit;
    return 0;
}

int cax_Modeling_SetEvalCache(int on) {
    aci_CallFrame frame;
    set_ic_global_cache_run_mode(kCacheRunMode);
    set_ss_global_cache_run_mode(kCacheRunMode);
    const int size = on ? kCacheSizeOn : kCacheSizeOff;
    set_ic_global_cache_size(size);
    set_ss_global_cache_size(size);
    return 0;
}

// --- kernel memory and deletion

int cax_Modeling_StreamToDisk(cax_BODY* body) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(body);
    if (!b) return 1;
    ENTITY_LIST list;
    list.add(b);
    return api_minimize_entities(list).ok() ? 0 : 1;
}

// Opens no call frame itself; the helper receives the caller's list directly, without a kernel
// list in between.
int cax_Modeling_ClearList(cax_ENTITY_LIST* bodies) {
    aci_DeleteBodiesAndClearList(bodies);
    return 0;
}

// --- topology lists

int cax_Modeling_GetFaces(cax_BODY* entity, cax_ENTITY_LIST* out) {
    return ListOf(entity, out, [](ENTITY* e, ENTITY_LIST& l) { return api_get_faces(e, l); });
}

int cax_Modeling_GetEdges(cax_BODY* entity, cax_ENTITY_LIST* out) {
    return ListOf(entity, out, [](ENTITY* e, ENTITY_LIST& l) { return api_get_edges(e, l); });
}

int cax_Modeling_GetVertices(cax_BODY* entity, cax_ENTITY_LIST* out) {
    return ListOf(entity, out, [](ENTITY* e, ENTITY_LIST& l) { return api_get_vertices(e, l); });
}

int cax_Modeling_GetIntegerAttribute(cax_ENTITY* entity, const char* name, int* value) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    ENTITY* e = entity ? Acis(entity) : nullptr;
    if (!e || !name) return 1;
    ATTRIB_GEN_NAME* attrib = nullptr;
    // A failed search and a successful one that leaves no attribute both end as not found.
    if (!api_find_named_attribute(e, name, attrib).ok() || !attrib) return 1;
    if (is_ATTRIB_GEN_INTEGER(attrib)) {
        if (value) *value = static_cast<ATTRIB_GEN_INTEGER*>(attrib)->value();
        return 0;
    }
    if (is_ATTRIB_GEN_STRING(attrib)) {
        const char* text = static_cast<ATTRIB_GEN_STRING*>(attrib)->value();
        if (!text || !*text) return 1;   // no text: not found
        // atoi stops at the first character that does not fit a number: "12mm" gives 12, while
        // "mm" gives 0 with status 0, so that 0 looks the same as a stored zero.
        if (value) *value = std::atoi(text);
        return 0;
    }
    return 1;
}

// --- transforms

int cax_Modeling_PositionBody(cax_BODY* body, cax_Transform* first, cax_Transform* second) {
    return aci_CaxOnBody(body, [&](BODY* b) {
        cax_Transform identity;
        cax_Transform_FillIdentity(&identity);
        aci_PositionBody(b, first ? *first : identity, second ? *second : identity);
        return 0;
    });
}

int cax_Modeling_Scale(cax_BODY* body, double factor) {
    return aci_CaxOnBody(body, [&](BODY* b) {
        aci_ScaleBody(b, factor);
        return 0;
    });
}

int cax_Modeling_Mirror(cax_BODY* body, cax_Point* point, cax_Vector* normal) {
    aci_CallFrame frame;
    BODY* b = aci_BodyOfHandle(body);
    // Point and normal are checked together with the body, so a null one leaves the body
    // unmirrored. The length of the normal is not checked here.
    if (!b || !point || !normal) return 1;
    aci_MirrorBody(b, *point, *normal);
    return 0;
}

// --- Boolean marks

int cax_Modeling_CreateBoolMarksWithPersId(cax_BODY* body, int kind) {
    return aci_CaxOnBody(body, [&](BODY* b) {
        // The lambda returns 0 whatever the worker did, so the status tells that there was a body,
        // not how many marks were made.
        aci_CreateBoolMarksWithPersId(b, kind);
        return 0;
    });
}

int cax_Modeling_DeleteBoolMarks(cax_BODY* body) {
    return aci_CaxOnBody(body, [&](BODY* b) {
        aci_DeleteBoolMarks(b);
        return 0;
    });
}

int cax_Modeling_DeleteWPJAttrsExceptBoolMarkType(cax_BODY* body, int kind) {
    return aci_CaxOnBody(body, [&](BODY* b) {
        aci_DeleteWPJAttribsExceptBoolMarkType(b, kind);
        return 0;
    });
}
