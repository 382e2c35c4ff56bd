/*
 * Builds wires and edges from points, vectors, coedges and existing edges, and tests, covers,
 * offsets and unites wires. Most makers follow one path: refuse a null out handle, preset it to
 * null, then check the inputs and call the worker inside aci_CaxF, with BodyOut or EdgeOut turning
 * the result into a handle and a status. cax_Wire_MakeWire differs by leaving its output alone on
 * failure, and cax_Wire_CoplanarWires builds on it, keeping the wire only if it proves planar.
 */
#include "aci/impl/aci_caxWire.h"

#include <vector>

#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_Wire.h"
#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxGuard.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Util.h"
#include "cax/impl/cax_Vector.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

namespace {

// Checks the real type behind the handle, so a handle holding something other than a body is
// treated like an empty one and callers need a single null test.
BODY* BodyOf(cax_BODY* h) {
    ENTITY* e = h ? static_cast<ENTITY*>(Acis(h)) : nullptr;
    return e && e->identity(0) == BODY_TYPE ? static_cast<BODY*>(e) : nullptr;
}

// A constructor's out handle: the body or edge made, null when none.
int BodyOut(cax_BODY* out, BODY* made) {
    *out = Cax(made);
    // Status and handle always agree: 0 comes with a body, 1 with a null handle.
    return made ? 0 : 1;
}

// Needs both a successful worker and a pointer; an edge left in made by a failed call is not
// passed on.
int EdgeOut(cax_EDGE* out, bool ok, EDGE* made) {
    *out = Cax(ok ? made : nullptr);
    return ok && made ? 0 : 1;
}

cax_Vector Between(const cax_Point* a, const cax_Point* b) { return cax_Vector{b->x - a->x, b->y - a->y, b->z - a->z}; }

// Whether sample points that passed the plane test span a plane: some point off the line of the
// first two. At most one point passes; two points, or points all on one line, do not.
bool SpanAPlane(const aci_DynArray<void*>& points) {
    const int n = points.Count();
    if (n <= 1) return true;
    if (n < 3) return false;
    const cax_Point* first = static_cast<const cax_Point*>(points[0]);
    // All later points are measured from the first one, so this direction serves as the line to
    // compare with.
    const cax_Vector base = Between(first, static_cast<const cax_Point*>(points[1]));
    // For (0,0,0), (1,0,0), (2,0,0) the directions (1,0,0) and (2,0,0) are parallel and the answer
    // is false. A fourth point (0,1,0) gives direction (0,1,0), which is not parallel, and the
    // answer becomes true.
    for (int i = 2; i < n; ++i)
        if (!cax_Vector_IsParallel(base, Between(first, static_cast<const cax_Point*>(points[i])), 0.001)) return true;
    return false;
}

}  // namespace

int cax_Wire_MakeStraight(cax_Point* start, cax_Vector* offset, int reversed, cax_EDGE* out) {
    // Tested outside the guard because the next statement writes through out. Clearing the handle
    // before any work means that each failure further down leaves null instead of an old edge; the
    // other makers with this opening rely on the same order.
    if (!out) return 1;
    *out = Cax(static_cast<EDGE*>(nullptr));
    return aci_CaxF([&] {
        if (!start || !offset) return 1;
        EDGE* edge = nullptr;
        // Only 1 reverses the edge; other nonzero values do not.
        const bool ok = aci_Wire::MakeStraight(*start, *offset, reversed == 1, edge);
        return EdgeOut(out, ok, edge);
    });
}

int cax_Wire_MakeEllipse(cax_Point* centre, cax_Vector* normal, cax_Vector* majorAxis, int reversed, double ratio,
                         double startParameter, double endParameter, cax_EDGE* out) {
    if (!out) return 1;
    *out = Cax(static_cast<EDGE*>(nullptr));
    return aci_CaxF([&] {
        if (!centre || !normal || !majorAxis) return 1;
        EDGE* edge = nullptr;
        const bool ok = aci_Wire::MakeEllipse(*centre, *normal, *majorAxis, reversed == 1, ratio, startParameter,
                                              endParameter, edge);
        return EdgeOut(out, ok, edge);
    });
}

int cax_Wire_MakeArcAtOrigin(double radius, cax_Vector* startDirection, cax_Vector* normal, double angle,
                             cax_BODY* out) {
    if (!out) return 1;
    *out = Cax(static_cast<BODY*>(nullptr));
    return aci_CaxF([&] {
        if (!startDirection || !normal) return 1;
        return BodyOut(out, aci_Wire::MakeArcAtOrigin(radius, *startDirection, *normal, angle));
    });
}

int cax_Wire_MakeArcCenteredAtPoint(cax_Point* centre, cax_Point* start, cax_Vector* normal, double angle,
                                    cax_BODY* out) {
    if (!out) return 1;
    *out = Cax(static_cast<BODY*>(nullptr));
    return aci_CaxF([&] {
        if (!centre || !start || !normal) return 1;
        // The worker takes the start point before the centre, the opposite of this function's own
        // order. Both have the same type, so the compiler would not notice a swap.
        return BodyOut(out, aci_Wire::MakeArcCenteredAtPoint(*start, *centre, *normal, angle));
    });
}

int cax_Wire_MakeHelixAtOrigin(double radius, cax_Point* axisPoint, cax_Vector* startDirection,
                               cax_Vector* axisDirection, double angle, double pitch, cax_BODY* out) {
    if (!out) return 1;
    *out = Cax(static_cast<BODY*>(nullptr));
    return aci_CaxF([&] {
        if (!axisPoint || !startDirection || !axisDirection) return 1;
        return BodyOut(out,
                       aci_Wire::MakeHelixAtOrigin(radius, *axisPoint, *startDirection, *axisDirection, angle, pitch));
    });
}

int cax_Wire_MakeCubicSplineFromPoints(int count, double** points, cax_Vector* startTangent, cax_Vector* endTangent,
                                       double tolerance, cax_BODY* out) {
    if (!out) return 1;
    *out = Cax(static_cast<BODY*>(nullptr));
    return aci_CaxF([&] {
        // The address of x stands for an array of three doubles, which relies on x, y and z lying
        // next to each other in cax_Vector. A missing tangent stays null, so either end can be
        // given without the other.
        const double* s = startTangent ? &startTangent->x : nullptr;
        const double* e = endTangent ? &endTangent->x : nullptr;
        // Count and points are passed on unchecked, so validating them is up to the worker.
        return BodyOut(out, aci_MakeCubicSplineWire(count, points, s, e, tolerance));
    });
}

int cax_Wire_MakeLinearFromPoints(cax_PointArray* points, cax_BODY* out, int unite) {
    if (!out) return 1;
    *out = Cax(static_cast<BODY*>(nullptr));
    return aci_CaxF([&] {
        if (!points) return 1;
        return BodyOut(out, aci_Wire::MakeLinearFromPoints(*points, unite == 1));
    });
}

int cax_Wire_MakeFromCoedge(cax_ENTITY* coedge, cax_BODY* out) {
    if (!out) return 1;
    *out = Cax(static_cast<BODY*>(nullptr));
    return aci_CaxF([&] {
        ENTITY* c = coedge ? Acis(coedge) : nullptr;
        // The parameter is a general entity handle, so the type must be confirmed before the cast
        // below; an edge handle is refused with 1.
        if (!c || c->identity(0) != COEDGE_TYPE) return 1;
        return BodyOut(out, aci_Wire::MakeFromCoedge(static_cast<COEDGE*>(c)));
    });
}

int cax_Wire_MakeFromEdgesAndPoints(cax_BODY* body, int closed, int edgeCount, int pointCount, double* points,
                                    int reversed, int check, cax_EDGE* edges, cax_BODY* out) {
    if (!out) return 1;
    *out = Cax(static_cast<BODY*>(nullptr));
    return aci_CaxF([&] {
        // The counts are checked before the vector is sized, since a negative count cast to size_t
        // would become a huge one. Null arrays are fine as long as their count is 0.
        if (edgeCount < 0 || pointCount < 0 || (edgeCount > 0 && !edges) || (pointCount > 0 && !points)) return 1;
        std::vector<EDGE*> given(static_cast<size_t>(edgeCount));
        // Unwraps the handles into plain pointers because the worker expects an array of EDGE*;
        // the vector keeps the caller's order and length.
        for (int i = 0; i < edgeCount; ++i) given[static_cast<size_t>(i)] = Acis(&edges[i]);
        BODY* made = nullptr;
        const bool ok = aci_Wire::MakeFromEdgesAndPoints(BodyOf(body), cax_IntToBool(closed), edgeCount, pointCount,
                                                         points, cax_IntToBool(reversed), cax_IntToBool(check),
                                                         given.data(), made);
        // Copies the pointers back by index, also when the worker failed, so the caller's handles
        // reflect any entry the worker replaced.
        for (int i = 0; i < edgeCount; ++i) edges[i] = Cax(given[static_cast<size_t>(i)]);
        return BodyOut(out, ok ? made : nullptr);
    });
}

int cax_Wire_MakeWire(cax_ENTITY_LIST* edges, cax_BODY* out, int onCopies) {
    return aci_CaxF([&] {
        // out is not cleared here, so after a failure it keeps its former value; a caller that
        // looks at the handle must set it to null beforehand.
        if (!edges || !out) return 1;
        ENTITY_LIST list;
        Acis(edges, list);
        // Only edges make a wire: anything else is refused before the kernel sees it.
        for (ENTITY* e : list)
            if (e->identity(0) != EDGE_TYPE) return 1;
        BODY* made = nullptr;
        // Edges in any order: the wires are grouped by the kernel and must come out as one.
        if (!aci_Edge::MakeWire(list, made, false, cax_IntToBool(onCopies)) || !made) return 1;
        *out = Cax(made);
        return 0;
    });
}

int cax_Wire_MakeOffsetCurve(cax_BODY* wire, double distance, cax_Vector* normal, int arcGaps, cax_BODY* out) {
    if (!out) return 1;
    *out = Cax(static_cast<BODY*>(nullptr));
    return aci_CaxF([&] {
        BODY* b = BodyOf(wire);
        if (!b || !normal) return 1;
        BODY* made = nullptr;
        // made is used only when ok is true, so a body left behind by a failed offset never
        // reaches the caller.
        const bool ok = aci_Wire::MakeOffsetCurve(b, distance, *normal, cax_IntToBool(arcGaps), made);
        return BodyOut(out, ok ? made : nullptr);
    });
}

int cax_Wire_IsOpen(cax_ENTITY* entity, int* open) {
    return aci_CaxF([&] {
        ENTITY* e = entity ? Acis(entity) : nullptr;
        // Like the worker: what cannot be told closed counts as open.
        if (open) *open = cax_BoolToInt(!e || aci_Wire::IsOpen(e));
        return 0;
    });
}

int cax_Wire_SelfIntersects(cax_BODY* wire, int* intersects) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(wire);
        // A handle without a body reports 1, the cautious answer, and the status is still 0, so
        // the flag alone cannot tell a bad handle from a real intersection.
        if (intersects) *intersects = cax_BoolToInt(!b || aci_Wire::SelfIntersects(b));
        return 0;
    });
}

int cax_Wire_CoverWires(cax_BODY* wire) {
    return aci_CaxF([&] {
        BODY* b = BodyOf(wire);
        // The conditional applies to the whole && expression: 0 needs both a body and a successful
        // cover. The given body itself is worked on, as there is no output handle.
        return b && aci_Wire::CoverWires(b) ? 0 : 1;
    });
}

int cax_Wire_CoverNestedWires(cax_ENTITY_LIST* wires, cax_BODY* out) {
    if (!out) return 1;
    *out = Cax(static_cast<BODY*>(nullptr));
    return aci_CaxF([&] {
        if (!wires) return 1;
        ENTITY_LIST list;
        Acis(wires, list);
        BODY* made = nullptr;
        // The list was filled from the caller's handles just above and is only a local container;
        // the covered result arrives separately in made.
        const bool ok = aci_Wire::CoverNestedWires(list, made);
        return BodyOut(out, ok ? made : nullptr);
    });
}

int cax_Wire_UniteWires(cax_BODY* source, cax_BODY* target, int* flag) {
    return aci_CaxF([&] {
        BODY* s = BodyOf(source);
        if (!s || !target || !flag) return 1;
        // BodyOf returns null both for an empty handle and for one holding another type. The next
        // test separates them: an empty target goes on to the worker as a null t, another type is
        // refused.
        BODY* t = BodyOf(target);
        if (!t && Acis(target)) return 1;   // a target that holds something else
        // Kept apart from the status: a union can succeed with status 0 and still report flag 0.
        // On failure neither target nor flag is written.
        bool countsAddUp = true;
        if (!aci_Wire::UniteWires(s, t, countsAddUp)) return 1;
        *target = Cax(t);
        *flag = cax_BoolToInt(countsAddUp);
        return 0;
    });
}

int cax_Wire_CoplanarWires(cax_ENTITY_LIST* edges, cax_Vector* normal, cax_BODY* wire) {
    // Both outputs are required and are reset before the guard starts, so an early exit leaves a
    // zero normal and a null wire.
    if (!normal || !wire) return 1;
    *normal = cax_Vector{0, 0, 0};
    *wire = Cax(static_cast<BODY*>(nullptr));
    return aci_CaxF([&] {
        // Has to start as null, because cax_Wire_MakeWire leaves its output untouched when it
        // fails. The wire stays in this local handle until it has passed the plane test.
        cax_BODY made{nullptr};
        if (cax_Wire_MakeWire(edges, &made, 0) != 0 || !made.body) return 1;
        bool coplanar = false;
        {
            // The sample points are released on every exit.
            struct Samples {
                aci_DynArray<void*> points;
                // Frees the individual points, which the array holds only as untyped pointers.
                // Being a destructor, it also covers the case where SpanAPlane is skipped because
                // the planarity test failed.
                ~Samples() {
                    for (int i = 0; i < points.Count(); ++i) mem_Free(points[i]);
                }
            } samples;
            cax_Point point{0, 0, 0};
            // Planarity alone is not enough: points on one straight line fit infinitely many
            // planes, so no single normal would exist. The && order matters too, since SpanAPlane
            // reads the samples that the first call collects.
            coplanar = aci_TestPlanarity(made.body, cax_Util_Get_LinTol(), &point, normal, true, samples.points) &&
                       SpanAPlane(samples.points);
        }
        // The wire was made by this function and has not been handed out yet, so it must be
        // deleted here or it would stay behind in the kernel with no handle to it.
        if (!coplanar) {
            aci_DeleteBody(made.body);
            return 1;
        }
        *wire = made;
        return 0;
    });
}
