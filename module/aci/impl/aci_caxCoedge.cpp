/*
 * Exposes coedge topology, curve evaluation and faceting through handles, with aci_Coedge doing
 * most of the work. Results leave in three ways: yes/no answers through Flag, entities through
 * PutHandle, and numbers or points through out pointers that the helper or the lambda fills. The
 * meaning of the status differs accordingly, since PutHandle reports a missing entity as 1 while
 * Flag and most evaluators answer 0 regardless. The faceting functions also own temporary point
 * blocks, which they release after the guarded part has ended.
 */
#include "aci/impl/aci_caxCoedge.h"

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_caxGuard.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/topology.h"

namespace {

// The status is 0 for both answers and also when out is null, so a caller learns the answer from
// out alone, never from the return value.
int Flag(int* out, bool value) {
    if (out) *out = cax_BoolToInt(value);
    return 0;
}

// The handle is written before the status is formed, so a missing entity overwrites an old handle
// with null and answers 1. For a query such as the common vertex, 1 therefore also means that
// there is none, not just that something failed.
template <class H, class T>
int PutHandle(H* out, T* value) {
    if (out) *out = Cax(value);
    return value ? 0 : 1;
}

// The array holds bare pointers to blocks from the mem allocator, so each block has to be freed
// one by one before the array is cleared. Clearing first would lose the addresses.
void FreeBlocks(aci_DynArray<void*>& points) {
    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
    points.Clear();
}

}  // namespace

// --- topology ---------------------------------------------------------------------------------------

int cax_Coedge_CountLoopCoedges(cax_COEDGE* coedge, int* count) {
    return aci_CaxN([&] {
        if (count) *count = aci_Coedge::CountLoopCoedges(AcisOrNull(coedge));
        return 0;
    });
}

int cax_Coedge_GetAdjacent(cax_COEDGE* coedge, int next, cax_COEDGE* out) {
    return aci_CaxN([&] { return PutHandle(out, aci_Coedge::GetAdjacent(AcisOrNull(coedge), cax_IntToBool(next))); });
}

int cax_Coedge_GetCommonVertex(cax_COEDGE* a, cax_COEDGE* b, cax_VERTEX* out) {
    return aci_CaxF([&] { return PutHandle(out, aci_Coedge::GetCommonVertex(AcisOrNull(a), AcisOrNull(b))); });
}

int cax_Coedge_GetFace(cax_COEDGE* coedge, cax_FACE* out) {
    return aci_CaxN([&] { return PutHandle(out, aci_Coedge::GetFace(AcisOrNull(coedge))); });
}

int cax_Coedge_GetNextOnCell(cax_COEDGE* coedge, cax_CELL* cell, cax_COEDGE* out) {
    // The cell is unwrapped only if its address is given, so a null cell argument reaches the
    // helper as a null cell.
    return aci_CaxN(
        [&] { return PutHandle(out, aci_Coedge::GetNextOnCell(AcisOrNull(coedge), cell ? Acis(cell) : nullptr)); });
}

int cax_Coedge_GetNextOnEdge(cax_COEDGE* coedge, cax_COEDGE* out) {
    return aci_CaxN([&] { return PutHandle(out, aci_Coedge::GetNextOnEdge(AcisOrNull(coedge))); });
}

int cax_Coedge_GetPartner(cax_COEDGE* coedge, cax_ENTITY* out) {
    return aci_CaxN([&] {
        COEDGE* c = AcisOrNull(coedge);
        // The cast makes PutHandle see an ENTITY pointer, which matches the general entity handle
        // that this function fills; the edge and vertex queries fill typed handles instead.
        return PutHandle(out, static_cast<ENTITY*>(c ? c->partner() : nullptr));
    });
}

int cax_Coedge_GetEdge(cax_COEDGE* coedge, cax_EDGE* out) {
    return aci_CaxN([&] {
        COEDGE* c = AcisOrNull(coedge);
        return PutHandle(out, c ? c->edge() : nullptr);
    });
}

int cax_Coedge_GetStartVertex(cax_COEDGE* coedge, cax_VERTEX* out) {
    return aci_CaxN([&] { return PutHandle(out, aci_Coedge::GetVertex(AcisOrNull(coedge), true)); });
}

int cax_Coedge_GetEndVertex(cax_COEDGE* coedge, cax_VERTEX* out) {
    return aci_CaxN([&] { return PutHandle(out, aci_Coedge::GetVertex(AcisOrNull(coedge), false)); });
}

int cax_Coedge_Get_Vertices(cax_COEDGE* coedge, cax_VERTEX* start, cax_VERTEX* end) {
    return aci_CaxN([&] {
        COEDGE* c = AcisOrNull(coedge);
        // Leaves both handles as they were, whereas the single-vertex queries write a null handle
        // when they find nothing. Either output may be null if only one end is wanted.
        if (!c) return 1;
        if (start) *start = Cax(c->start());
        if (end) *end = Cax(c->end());
        return 0;
    });
}

int cax_Coedge_GetSense(cax_COEDGE* coedge, int* out) {
    return aci_CaxN([&] { return Flag(out, aci_Coedge::GetSense(AcisOrNull(coedge))); });
}

int cax_Coedge_IsIncreasing(cax_COEDGE* coedge, int* out) {
    return aci_CaxF([&] { return Flag(out, aci_Coedge::IsIncreasing(AcisOrNull(coedge))); });
}

int cax_Coedge_SameEdge(cax_COEDGE* a, cax_COEDGE* b, int* out) {
    return aci_CaxN([&] { return Flag(out, aci_Coedge::SameEdge(AcisOrNull(a), AcisOrNull(b))); });
}

int cax_Coedge_SameLoop(cax_COEDGE* a, cax_COEDGE* b, int* out) {
    return aci_CaxN([&] { return Flag(out, aci_Coedge::SameLoop(AcisOrNull(a), AcisOrNull(b))); });
}

int cax_Coedge_SameCurve(cax_COEDGE* a, cax_COEDGE* b, int* out) {
    return aci_CaxF([&] { return Flag(out, aci_Coedge::SameCurve(AcisOrNull(a), AcisOrNull(b))); });
}

int cax_Coedge_IsSeam(cax_COEDGE* coedge, int* out) {
    return aci_CaxF([&] { return Flag(out, aci_Coedge::IsSeam(AcisOrNull(coedge))); });
}

int cax_Coedge_IsShell(cax_COEDGE* coedge, int* out) {
    return aci_CaxN([&] { return Flag(out, aci_Coedge::IsShell(AcisOrNull(coedge))); });
}

int cax_Coedge_IsPureShell(cax_COEDGE* coedge, int* out) {
    return aci_CaxN([&] { return Flag(out, aci_Coedge::IsPureShell(AcisOrNull(coedge))); });
}

int cax_Coedge_IsPureSolid(cax_COEDGE* coedge, int allRound, int* out) {
    return aci_CaxN([&] { return Flag(out, aci_Coedge::IsPureSolid(AcisOrNull(coedge), cax_IntToBool(allRound))); });
}

int cax_Coedge_InternalLoopType(cax_COEDGE* coedge, int* out) {
    return aci_CaxN([&] { return Flag(out, aci_Coedge::InternalLoopType(AcisOrNull(coedge))); });
}

int cax_Coedge_HasPcurve(cax_COEDGE* coedge, int* out) {
    return aci_CaxN([&] { return Flag(out, aci_Coedge::HasPcurve(AcisOrNull(coedge))); });
}

int cax_Coedge_IsCurveClosed(cax_COEDGE* coedge, int* out) {
    return aci_CaxF([&] { return Flag(out, aci_Coedge::IsCurveClosed(AcisOrNull(coedge))); });
}

int cax_Coedge_GetApproxAngleBetweenFaces(cax_COEDGE* a, cax_COEDGE* b, double* out) {
    // The helper writes the angle through out itself and answers true on success, which is turned
    // round into the 0 of the flat interface.
    return aci_CaxF([&] { return aci_Coedge::GetApproxAngleBetweenFaces(AcisOrNull(a), AcisOrNull(b), out) ? 0 : 1; });
}

// --- geometry -------------------------------------------------------------------------------------

int cax_Coedge_EvalPosition(cax_COEDGE* coedge, cax_Point* out, double t) {
    return aci_CaxF([&] {
        // The helper gets the raw out pointer and its result is not reported. The status stays 0,
        // here and in the tangent, curvature and pcurve evaluators below, whatever the helper
        // could compute.
        aci_Coedge::EvalPosition(AcisOrNull(coedge), out, t);
        return 0;
    });
}

int cax_Coedge_EvalTangent(cax_COEDGE* coedge, cax_Vector* out, double t) {
    return aci_CaxF([&] {
        aci_Coedge::EvalTangent(AcisOrNull(coedge), out, t);
        return 0;
    });
}

int cax_Coedge_EvalCurvature(cax_COEDGE* coedge, cax_Vector* out, double t) {
    return aci_CaxF([&] {
        aci_Coedge::EvalCurvature(AcisOrNull(coedge), out, t);
        return 0;
    });
}

int cax_Coedge_EvalPcurvePositionUV(cax_COEDGE* coedge, cax_Point* out, double t) {
    return aci_CaxF([&] {
        aci_Coedge::EvalPcurvePositionUV(AcisOrNull(coedge), out, t);
        return 0;
    });
}

int cax_Coedge_EvalParam(cax_COEDGE* coedge, cax_Point* point, double* out) {
    return aci_CaxF([&] {
        // The point is passed on by reference, so a null address has to be stopped before it is
        // dereferenced.
        if (!point) return 1;
        const double t = aci_Coedge::EvalParam(AcisOrNull(coedge), *point);
        if (out) *out = t;
        return 0;
    });
}

int cax_Coedge_EvalPoint(cax_COEDGE* coedge, double fraction, cax_Point* out, double* param) {
    return aci_CaxF([&] {
        aci_Coedge::EvalPoint(AcisOrNull(coedge), fraction, out, param);
        return 0;
    });
}

int cax_Coedge_EvalArcLengthParam(cax_COEDGE* coedge, double t0, double length, double* out) {
    return aci_CaxF([&] {
        // The value is computed into a local first, so the work is done even when out is null and
        // out is written only after the helper has returned.
        const double t = aci_Coedge::EvalArcLengthParam(AcisOrNull(coedge), t0, length);
        if (out) *out = t;
        return 0;
    });
}

int cax_Coedge_EvalBoundedLength(cax_COEDGE* coedge, double t0, double t1, double* out) {
    return aci_CaxF([&] {
        const double l = aci_Coedge::EvalBoundedLength(AcisOrNull(coedge), t0, t1);
        if (out) *out = l;
        return 0;
    });
}

int cax_Coedge_EvalPointAtDistance(cax_COEDGE* coedge, cax_Point* out, double distance, double offset, int percent) {
    return aci_CaxF([&] {
        aci_Coedge::EvalPointAtDistance(AcisOrNull(coedge), out, distance, offset, cax_IntToBool(percent));
        return 0;
    });
}

int cax_Coedge_GetStartPoint(cax_COEDGE* coedge, cax_Point* out) {
    return aci_CaxF([&] {
        aci_Coedge::GetStartPoint(AcisOrNull(coedge), out);
        return 0;
    });
}

int cax_Coedge_GetEndPoint(cax_COEDGE* coedge, cax_Point* out) {
    return aci_CaxF([&] {
        aci_Coedge::GetEndPoint(AcisOrNull(coedge), out);
        return 0;
    });
}

int cax_Coedge_GetParamRange(cax_COEDGE* coedge, double* start, double* end) {
    return aci_CaxF([&] {
        aci_Coedge::GetParamRange(AcisOrNull(coedge), start, end);
        return 0;
    });
}

int cax_Coedge_GetPcurveParamRange(cax_COEDGE* coedge, double* start, double* end) {
    return aci_CaxF([&] {
        aci_Coedge::GetPcurveParamRange(AcisOrNull(coedge), start, end);
        return 0;
    });
}

int cax_Coedge_GetFacets(cax_COEDGE* coedge, double tol, cax_PointArray* out) {
    // Declared outside the lambda so that the blocks are still reachable after the guard returns.
    // FreeBlocks then runs on each status, including the early 1 for a missing coedge, when the
    // array is empty.
    aci_DynArray<void*> points;
    const int status = aci_CaxF([&] {
        COEDGE* c = AcisOrNull(coedge);
        if (!c) return 1;
        // The last argument is the coedge's sense turned round: a sense of true passes false, and
        // false passes true.
        const bool reached = aci_Coedge::GetFacets(c, tol, points, !aci_Coedge::GetSense(c));
        if (out) aci_ToCaxPointArray(points, out);
        // A 1 here comes with the points gathered so far already in out, while the 1 for a missing
        // coedge leaves out untouched. The conversion must stay ahead of FreeBlocks, which
        // destroys its source.
        return reached ? 0 : 1;
    });
    FreeBlocks(points);
    return status;
}

int cax_Coedge_GetFacetsAndParams(cax_COEDGE* coedge, double t0, double t1, double tol, cax_PointArray* points,
                                  cax_DoubleArray* params) {
    aci_DynArray<void*> pts;
    aci_DynArray<double> prm;
    const int status = aci_CaxF([&] {
        COEDGE* c = AcisOrNull(coedge);
        if (!c) return 1;
        // Points and parameters are filled by the same call and converted separately, so a caller
        // may ask for either one alone. Only pts needs FreeBlocks, because prm stores plain
        // numbers that go with the array.
        const bool reached = aci_Coedge::FacetRange(c, t0, t1, tol, pts, prm);
        if (points) aci_ToCaxPointArray(pts, points);
        if (params) *params = aci_ToCaxDoubleArray(prm);
        return reached ? 0 : 1;
    });
    FreeBlocks(pts);
    return status;
}

int cax_Coedge_GetWireFacets(cax_COEDGE* coedge, cax_DisplayMesh** out, double factor) {
    return aci_CaxF([&] {
        // The mesh is built whether or not the caller wants it. With an out address the ownership
        // passes to the caller, who has to delete it; without one it is deleted here, as nobody
        // else would hold the pointer.
        cax_DisplayMesh* mesh = aci_Coedge::GetWireFacets(AcisOrNull(coedge), factor);
        if (out)
            *out = mesh;
        else
            cax_DisplayMesh_Delete(mesh);
        return 0;
    });
}
