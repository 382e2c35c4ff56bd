/*
 * Answers questions about a single face by turning its flat handle into a kernel FACE, running one
 * aci_Face, aci_Entity or kernel call, and converting the result to plain outputs. Each body runs
 * inside aci_CaxF when it evaluates the surface, or aci_CaxN when it walks topology or reads the
 * surface type; both turn a geom_error into status 1. FaceFlag and FaceList hold the common shape
 * of the yes-or-no and the list queries. The functions share no state and can be called in any
 * order.
 */
#include "aci/impl/aci_caxFaceQuery.h"

#include "aci/impl/aci_Entity.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_caxGuard.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

SPAbox Box(const cax_BBox& b) {
    return SPAbox(SPAposition(b.minX, b.minY, b.minZ), SPAposition(b.maxX, b.maxY, b.maxZ));
}

// A query of one face answering 1 or 0 (call frame with hooks: they evaluate the surface).
template <class Q>
int FaceFlag(cax_FACE* face, int* out, Q&& query) {
    return aci_CaxF([&] {
        if (FACE* f = AcisOrNull(face); f && out) *out = query(f) ? 1 : 0;
        return 0;
    });
}

// A list of the face's entities into a new flat list.
template <class L>
int FaceList(cax_FACE* face, cax_ENTITY_LIST* out, L&& lister) {
    return aci_CaxN([&] {
        FACE* f = AcisOrNull(face);
        if (!f || !out) return 0;
        ENTITY_LIST list;
        lister(f, list);
        // The copy comes last, so a geom_error thrown by the lister leaves the caller's list as it
        // was.
        Cax(list, out);
        return 0;
    });
}

}  // namespace

// --- evaluation

int cax_Face_EvalPosition(cax_FACE* face, cax_Point* out, double u, double v) {
    return aci_CaxF([&] {
        if (FACE* f = AcisOrNull(face); f && out) aci_Face::EvalPosition(f, out, u, v);
        return 0;
    });
}

int cax_Face_EvalNormalAtParam(cax_FACE* face, cax_Vector* out, double u, double v) {
    return aci_CaxF([&] {
        if (FACE* f = AcisOrNull(face); f && out) aci_Face::EvalNormalAtParam(f, out, u, v);
        return 0;
    });
}

int cax_Face_EvalParams(cax_FACE* face, double* u, double* v, cax_Point* point) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f || !point) return 0;
        // The parameters travel in a point, u in x and v in y. It starts with the caller's values,
        // or 0 for a null address, so a parameter the evaluation does not write comes back
        // unchanged. Either address may be null when only the other parameter is wanted.
        cax_Point uv{u ? *u : 0.0, v ? *v : 0.0, 0.0};
        aci_Face::EvalParams(f, &uv, *point);
        if (u) *u = uv.x;
        if (v) *v = uv.y;
        return 0;
    });
}

int cax_Face_EvalParamsNear(cax_FACE* face, double* u, double* v, cax_Point* point, double nearU, double nearV,
                            const double* range, int* local) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f || !point) return 0;
        cax_Point uv{u ? *u : 0.0, v ? *v : 0.0, 0.0};
        // The pair is seeded and copied back as in cax_Face_EvalParams. Both ways of finding the
        // foot write u and v, and only local tells them apart.
        const bool near = aci_Face::EvalParamsNear(f, &uv, *point, nearU, nearV, range);
        if (u) *u = uv.x;
        if (v) *v = uv.y;
        if (local) *local = near ? 1 : 0;
        return 0;
    });
}

int cax_Face_EvalParamRange(cax_FACE* face, cax_BBox* box, double* uLow, double* uHigh, double* vLow,
                            double* vHigh) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        // No output may be missing here, since the addresses go straight to aci_Face instead of
        // through locals.
        if (!f || !box || !uLow || !uHigh || !vLow || !vHigh) return 0;
        aci_Face::EvalParamRange(f, Box(*box), uLow, uHigh, vLow, vHigh);
        return 0;
    });
}

int cax_Face_GetSurfaceRange(cax_FACE* face, double* uLow, double* uHigh, double* vLow, double* vHigh) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f || !uLow || !uHigh || !vLow || !vHigh) return 0;
        aci_Face::GetSurfaceRange(f, uLow, uHigh, vLow, vHigh);
        return 0;
    });
}

int cax_Face_EvalPrincipalCurvatureVectors(cax_FACE* face, double* k1, double* k2, double u, double v,
                                           cax_Vector* d1, cax_Vector* d2) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f) return 0;
        // Locals take the results because each output may be null. They are copied only after the
        // evaluation returns, so a geom_error leaves all four outputs untouched.
        double c1 = 0.0, c2 = 0.0;
        cax_Vector a{0, 0, 0}, b{0, 0, 0};
        aci_Face::EvalPrincipalCurvatureVectors(f, &c1, &c2, u, v, &a, &b);
        if (k1) *k1 = c1;
        if (k2) *k2 = c2;
        if (d1) *d1 = a;
        if (d2) *d2 = b;
        return 0;
    });
}

int cax_Face_EvalPoint(cax_FACE* face, cax_Point* point, int* out) {
    return aci_CaxF([&] {
        if (FACE* f = AcisOrNull(face); f && point && out) *out = aci_Entity::ClassifyPoint(f, *point);
        return 0;
    });
}

int cax_Face_GetPointPerpendicular(cax_FACE* face, cax_Point* point, cax_Point* foot) {
    return aci_CaxF([&] {
        if (FACE* f = AcisOrNull(face); f && point && foot) aci_Face::GetPointPerpendicular(f, *point, foot);
        return 0;
    });
}

int cax_Face_ClosestPoint(cax_FACE* face, cax_Point* point, cax_Point* out) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        // A missing argument is status 1 here, not 0 as in cax_Face_GetPointPerpendicular, so the
        // caller can rely on the status to know whether out was set.
        if (!f || !point || !out) return 1;
        return cax_ConvertStatusToInt(aci_Face::ClosestPoint(f, *point, out));
    });
}

int cax_Face_DistanceFromPoint(cax_FACE* face, cax_Point* point, double* out) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f || !point || !out) return 1;
        SPAposition closest;
        double d = 0.0;
        // The kernel call also wants a place for the closest point, which is dropped. The distance
        // goes through a local so that out changes only on success.
        if (!api_entity_point_distance(f, SPAposition(point->x, point->y, point->z), closest, d).ok()) return 1;
        *out = d;
        return 0;
    });
}

int cax_Face_EvalIsolines(cax_FACE* face, int n, cax_IntArray* counts, cax_PointArray* points) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f || !counts || !points) return 0;
        aci_DynArray<int> all;
        aci_AppendIntArray(counts, all);   // the caller's counts stay first
        // New counts go behind the copied ones: counts {5, 5} on entry and two new lines of 7
        // points each give {5, 5, 7, 7}. The points go directly into the caller's array.
        aci_Face::EvalIsolines(f, n, all, points);
        cax_IntArray merged = aci_ToCaxIntArray(all);
        // The merged array is built before the caller's old one is cleared, and then takes its
        // place. A pointer to the old items must not be used after this call.
        cax_ClearIntArray(counts);
        *counts = merged;
        return 0;
    });
}

// --- loops and topology

int cax_Face_LoopVertex(cax_FACE* face, int n, void** out) {
    return aci_CaxN([&] {
        if (FACE* f = AcisOrNull(face); f && out) *out = aci_Face::GetLoopVertex(f, n);
        return 0;
    });
}

int cax_Face_GetCoedges(cax_FACE* face, cax_ENTITY_LIST* out) {
    return FaceList(face, out, [](FACE* f, ENTITY_LIST& l) { aci_Face::GetCoedges(f, l); });
}

int cax_Face_GetCoedgesUnique(cax_FACE* face, cax_ENTITY_LIST* out) {
    return FaceList(face, out, [](FACE* f, ENTITY_LIST& l) { aci_Face::GetCoedgesUnique(f, l); });
}

int cax_Face_GetVertices(cax_FACE* face, cax_ENTITY_LIST* out) {
    return FaceList(face, out, [](FACE* f, ENTITY_LIST& l) { aci_Face::GetVertices(f, l); });
}

int cax_Face_GetPartnerCoedge(cax_FACE* face, cax_COEDGE* coedge, void** out) {
    return aci_CaxN([&] {
        FACE* f = AcisOrNull(face);
        // Only the face and the output are required; a null coedge is passed on as null to
        // aci_Face::GetPartnerCoedge.
        if (!f || !out) return 0;
        *out = aci_Face::GetPartnerCoedge(f, coedge ? Acis(coedge) : nullptr);
        return 0;
    });
}

int cax_Face_InBetween(cax_FACE* face, cax_FACE* other, cax_VoidArray* out, int* flag) {
    return aci_CaxN([&] {
        FACE* f = AcisOrNull(face);
        FACE* g = AcisOrNull(other);
        if (!f || !g || !out) return 0;
        int count = 0;
        void** items = nullptr;
        const bool any = aci_Face::InBetween(f, g, &count, &items);
        // The count is written in both cases, but items only when something was found. A pointer
        // already in out->items therefore survives an empty result, and the caller must look at
        // the count or the flag before treating items as a new array.
        out->count = count;
        if (any) out->items = items;
        if (flag) *flag = any ? 1 : 0;
        return 0;
    });
}

// --- classification

int cax_Face_GetSurfaceType(cax_FACE* face, int* out) {
    return aci_CaxN([&] {
        if (FACE* f = AcisOrNull(face); f && out) *out = aci_Face::GetSurfaceType(f);
        return 0;
    });
}

int cax_Face_IsClosedInU(cax_FACE* face, int* out) {
    return FaceFlag(face, out, [](FACE* f) { return aci_Face::IsClosedInU(f); });
}
int cax_Face_IsClosedInV(cax_FACE* face, int* out) {
    return FaceFlag(face, out, [](FACE* f) { return aci_Face::IsClosedInV(f); });
}

int cax_Face_IsParamPeriodicU(cax_FACE* face, double* period, int* out) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        // The period is written by the aci_Face call itself, so its address is as necessary as
        // out; the V version follows the same rule.
        if (!f || !period || !out) return 0;
        *out = aci_Face::IsParamPeriodicU(f, period) ? 1 : 0;
        return 0;
    });
}

int cax_Face_IsParamPeriodicV(cax_FACE* face, double* period, int* out) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f || !period || !out) return 0;
        *out = aci_Face::IsParamPeriodicV(f, period) ? 1 : 0;
        return 0;
    });
}

int cax_Face_HasSingularity(cax_FACE* face, int* uLow, int* uHigh, int* vLow, int* vHigh, int* any) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f) return 0;
        bool a = false, b = false, c = false, d = false;
        const bool has = aci_Face::HasSingularity(f, &a, &b, &c, &d);
        if (uLow) *uLow = a ? 1 : 0;
        if (uHigh) *uHigh = b ? 1 : 0;
        if (vLow) *vLow = c ? 1 : 0;
        if (vHigh) *vHigh = d ? 1 : 0;
        if (any) *any = has ? 1 : 0;
        return 0;
    });
}

int cax_Face_IsSingularU(cax_FACE* face, double u, int* out) {
    // FaceFlag passes its query nothing but the face, so the lambda carries the parameter along.
    return FaceFlag(face, out, [u](FACE* f) { return aci_Face::IsSingularU(f, u); });
}
int cax_Face_IsSingularV(cax_FACE* face, double v, int* out) {
    return FaceFlag(face, out, [v](FACE* f) { return aci_Face::IsSingularV(f, v); });
}
