/*
 * Makes, reshapes, splits and sorts kernel edges behind flat functions that take handles and
 * answer with an int status. A typical call turns its handles into kernel pointers, lets aci_Edge
 * or a kernel api function do the geometry, and stores the resulting edge in the output handle
 * through Put. The functions that work on B-splines directly do so inside a modify bracket and
 * raise an error there when a step is refused. Nothing is kept between calls except the kernel
 * model and the caller's handles, and several edits leave a handle pointing at a different edge
 * than before.
 */
#include "aci/impl/aci_caxEdgeBuild.h"

#include <cmath>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxGuard.h"
#include "cax/impl/cax_KernelValues.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"

namespace {

void Put(cax_EDGE* out, EDGE* e) {
    if (out) out->edge = e;
}

// Doubles as the test for a spline edge: null for a null edge, an edge without a curve, or any
// other curve type. The pointer leads into the edge's own curve and is no copy, so it must not
// outlive that curve.
const intcurve* SplineCurve(const EDGE* e) {
    const CURVE* c = e ? e->geometry() : nullptr;
    return (c && c->equation().type() == intcurve_type) ? &static_cast<const intcurve&>(c->equation()) : nullptr;
}

bool Same(const SPAposition& a, const SPAposition& b) { return same_point(a, b, SPAresabs); }

// The kernel trim of the edge at the position, keeping the side of the keep point.
bool TrimAt(EDGE* edge, const SPAposition& at, const SPAposition& keep) {
    // The keep point enters the kernel call as the root of the pick ray; the ray's direction is a
    // fixed +z whatever the edge's plane.
    const entity_with_ray pick(edge, keep, SPAunit_vector(0.0, 0.0, 1.0));
    return aci_InCallFrame([&] { return api_trim_curve(pick, &at, nullptr); }).ok();
}

}  // namespace

int cax_Edge_Copy(cax_EDGE* edge, int reverse, cax_EDGE* out) {
    return aci_CaxF([&] {
        // A null edge clears the output handle and still gives 0, so callers must look at the
        // handle and not at the status.
        Put(out, AcisOrNull(edge) ? aci_Edge::Copy(AcisOrNull(edge), cax_IntToBool(reverse)) : nullptr);
        return 0;
    });
}

int cax_Edge_Delete(cax_EDGE* edge) {
    return aci_CaxF([&] {
        if (AcisOrNull(edge)) aci_Edge::Delete(AcisOrNull(edge));
        return 0;
    });
}

int cax_Edge_Transform(cax_EDGE* edge, cax_Transform* transform) {
    return aci_CaxF([&] {
        if (AcisOrNull(edge) && transform) aci_Edge::Transform(AcisOrNull(edge), *transform);
        return 0;
    });
}

int cax_Edge_CreateSpline(cax_Point** points, int count, int reverse, cax_EDGE* out) {
    return aci_CaxF([&] {
        EDGE* made = nullptr;
        const bool ok = points && aci_Edge::CreateSpline(points, count, cax_IntToBool(reverse), made);
        // The output is written on both paths, so a failed call leaves null there and not an edge
        // from an earlier use of the handle.
        Put(out, ok ? made : nullptr);
        return ok ? 0 : 1;
    });
}

int cax_Edge_CreateEllipse(cax_Point centre, cax_Vector majorAxis, double ratio, double start, double end,
                           cax_Vector normal, cax_EDGE* out) {
    return aci_CaxF([&] {
        EDGE* made = nullptr;
        const bool ok = aci_Edge::CreateEllipse(centre, majorAxis, ratio, start, end, normal, made) && made;
        Put(out, ok ? made : nullptr);
        return ok ? 0 : 1;
    });
}

int cax_Edge_CreateSplineFromControlPoints(int degree, int rational, int closed, int periodic, int count,
                                           cax_Point** controlPoints, double* weights, double pointTol, int knotCount,
                                           double* knots, double knotTol, int dimension, cax_EDGE* out) {
    const bool isRational = cax_IntToBool(rational);
    const bool isPeriodic = cax_IntToBool(periodic);
    // What the constructors will read must be there.
    if (!controlPoints || !knots || degree < 1 || count < 1 || (isRational && !weights)) return 1;
    // Dropping the repeats must leave something to build from. With degree 3, count 10 and
    // knotCount 14 the periodic constructor gets 7 points and the 8 knots from knots[3] to
    // knots[10]; a count of 3 would leave no point and is refused.
    if (isPeriodic && (count - degree < 1 || knotCount - 2 * degree < 1)) return 1;
    std::vector<SPAposition> points;
    // The points are gathered before the bracket opens, so a null entry ends the call before any
    // kernel work has begun.
    for (int i = 0; i < count; ++i) {
        if (!controlPoints[i]) return 1;
        points.push_back(Acis(*controlPoints[i]));
    }
    EDGE* made = nullptr;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome& r) {
        bs3_curve bs = nullptr;
        if (isPeriodic) {
            bs = bs3_curve_from_periodic_ctrlpts(degree, isRational, count - degree, points.data(),
                                                 isRational ? weights : nullptr, pointTol, knotCount - 2 * degree,
                                                 knots + degree, knotTol, dimension);
        } else {
            bs = bs3_curve_from_ctrlpts(degree, isRational, cax_IntToBool(closed), FALSE, count, points.data(),
                                        isRational ? weights : nullptr, pointTol, knotCount, knots, knotTol, dimension);
        }
        // Raising here keeps a null curve away from the edge constructor; made is still null then,
        // which gives status 1 below.
        if (!bs) aci_RaiseApiError();
        // The periodic constructor takes no closed argument, so for a periodic curve this is the
        // one place where the flag has an effect.
        if (cax_IntToBool(closed)) {
            bs3_curve_set_closed(bs);
            bs3_curve_set_form(bs);
        }
        r = api_mk_ed_bs3_curve(bs, made);
        // The outcome is merely recorded in r, so this local B-spline is freed also when the
        // kernel reports that no edge could be made.
        bs3_curve_delete(bs);
    });
    if (bracket.Failed() || !made) return 1;
    Put(out, made);
    return 0;
}

int cax_Edge_ConvertToSpline(cax_EDGE* edge) {
    return aci_CaxF([&] {
        EDGE* old = AcisOrNull(edge);
        EDGE* made = nullptr;
        // Each failure returns before the handle or the old edge is touched. After success any
        // other handle on the old edge is stale, because that edge is deleted.
        if (!old || !api_edge_to_spline(old, made).ok() || !made) return 1;
        edge->edge = made;
        aci_Edge::Delete(old);
        return 0;
    });
}

int cax_Edge_SetControlPoints(cax_EDGE* edge, cax_PointArray* points) {
    EDGE* e = AcisOrNull(edge);
    if (!SplineCurve(e)) return 1;
    // Three reals per point; never read beyond the array.
    if (!points || !points->values || points->count < 3 || points->count % 3 != 0) return 1;
    // A count of 12 reals gives 4 points, read as x, y, z triples.
    const int n = points->count / 3;
    return aci_CaxF([&] {
        std::vector<SPAposition> p;
        for (int i = 0; i < n; ++i) p.emplace_back(points->values[3 * i], points->values[3 * i + 1], points->values[3 * i + 2]);
        const std::vector<double> w(static_cast<std::size_t>(n), 1.0);
        aci_InModifyBracket([&](outcome&) {
            // The new points go into a copy, so a refusal leaves the edge's curve as it was. The
            // copy is freed before the error is raised, since nothing after the raise would run.
            bs3_curve bs = bs3_curve_copy(SplineCurve(e)->cur());
            const bool set = bs3_curve_set_ctrlpts(bs, n, p.data(), w.data());
            if (set) static_cast<intcurve&>(e->geometry()->equation_for_update()).set_cur(bs);
            bs3_curve_delete(bs);
            if (!set) aci_RaiseApiError();
        });
        return 0;
    });
}

int cax_Edge_SubsetSplineCurveToEdgeParamRange(cax_EDGE* edge, cax_EDGE* out) {
    EDGE* e = AcisOrNull(edge);
    const intcurve* ic = SplineCurve(e);
    if (!ic) return 1;
    return aci_CaxF([&] {
        double lo = 0.0, hi = 0.0;
        aci_Edge::GetParamRange(e, &lo, &hi);
        // The B-spline runs in the curve's unreversed sense.
        const SPAinterval range = ic->reversed() ? SPAinterval(-hi, -lo) : SPAinterval(lo, hi);
        EDGE* made = nullptr;
        aci_KernelBracket bracket(aci_KernelBracket::Modify);
        bracket.Run([&](outcome& r) {
            const bs3_curve bs = ic->cur();
            const SPAinterval whole = bs3_curve_range(bs);
            const double length = range.end_pt() - range.start_pt();
            // These limits hold for non-periodic curves alone, as a range on a periodic one may
            // lie outside the base period. On a B-spline over 0 to 10, the range 2 to 5 passes, 0
            // to 10 is refused as the whole curve, and 2 to 11 is refused as reaching outside.
            // SPAresnor is the slack at each end.
            if (!bs3_curve_periodic(bs)) {
                const bool same = std::fabs(whole.start_pt() - range.start_pt()) <= SPAresnor &&
                                  std::fabs(whole.end_pt() - range.end_pt()) <= SPAresnor;
                const bool inside = whole.start_pt() <= range.start_pt() + SPAresnor &&
                                    range.end_pt() <= whole.end_pt() + SPAresnor;
                if (same || (length > 0.0 && length < 0.001) || !inside) aci_RaiseApiError();
            }
            bs3_curve subset = bs3_curve_subset(bs, range);
            if (!subset) aci_RaiseApiError();
            r = api_mk_ed_bs3_curve(subset, made);
            bs3_curve_delete(subset);
        });
        if (bracket.Failed() || !made) {
            Put(out, nullptr);
            return 1;
        }
        Put(out, made);
        return 0;
    });
}

int cax_Edge_FilletCurves(cax_EDGE* a, cax_Point* pickA, cax_EDGE* b, cax_Point* pickB, double radius, cax_EDGE* out) {
    return aci_CaxF([&] {
        if (!AcisOrNull(a) || !AcisOrNull(b) || !pickA || !pickB) return 1;
        EDGE* made = nullptr;
        // Success without an edge counts as failure, and the output handle is then left alone.
        if (!aci_Edge::FilletCurves(AcisOrNull(a), *pickA, AcisOrNull(b), *pickB, radius, made) || !made) return 1;
        Put(out, made);
        return 0;
    });
}

int cax_Edge_TrimCurves(cax_EDGE* a, cax_Point* pickA, cax_EDGE* b, cax_Point* pickB, int bounded) {
    return aci_CaxF([&] {
        if (!AcisOrNull(a) || !AcisOrNull(b) || !pickA || !pickB) return 1;
        // The bounded value goes on as a plain int, unlike the flags elsewhere that pass through
        // cax_IntToBool, so its meaning is set by aci_Edge::TrimCurves.
        return aci_Edge::TrimCurves(AcisOrNull(a), *pickA, AcisOrNull(b), *pickB, bounded) ? 0 : 1;
    });
}

int cax_Edge_TrimEdge(cax_EDGE* edge, cax_Point* first, cax_Point* second, cax_Point* keep) {
    EDGE* e = AcisOrNull(edge);
    if (!e || !first || !second || !keep) return 1;
    const SPAposition S = e->start_pos();
    const SPAposition E = e->end_pos();
    const SPAposition A = Acis(*first), B = Acis(*second), Kp = Acis(*keep);
    // Coinciding ends mark a closed edge, which one cut cannot shorten to a side. So it is split
    // at one point and the piece kept is trimmed at the other. On a circle with its seam at 0
    // degrees, points at 90 and 200 and a keep point at 150: the split at 90 leaves the piece from
    // 90 to 360, and the trim at 200 leaves 90 to 200.
    if (Same(S, E)) {
        cax_Point split = *first;
        SPAposition remaining = B;
        // A split on the seam would separate nothing, so the second point takes over as split
        // point; with both points on the seam there is no part to choose.
        if (Same(A, S)) {
            if (Same(B, S)) return 1;
            split = *second;
            remaining = A;
        }
        ENTITY_LIST pieces;
        aci_Edge::SplitCurve(e, &split, nullptr, pieces);
        EDGE* chosen = nullptr;
        for (ENTITY* x : pieces) {
            EDGE* piece = static_cast<EDGE*>(x);
            const double t = aci_Edge::EvalParam(piece, *keep);
            double lo = 0.0, hi = 0.0;
            aci_Edge::GetParamRange(piece, &lo, &hi);
            // Both bounds count as inside, so a keep point lying on the split itself goes to the
            // first matching piece in the list.
            if (lo <= t && t <= hi) {
                chosen = piece;
                break;
            }
        }
        if (!chosen) return 1;
        for (ENTITY* x : pieces)
            if (x != chosen) aci_Edge::Delete(x);
        // When the remaining point is already an end of the chosen piece, as with a point on the
        // seam, there is nothing left to cut.
        if (!Same(remaining, chosen->start_pos()) && !Same(remaining, chosen->end_pos()) &&
            !TrimAt(chosen, remaining, Kp)) {
            aci_Edge::Delete(chosen);
            return 1;
        }
        edge->edge = chosen;
        return 0;
    }
    // A point on an end of the edge needs no cut. On an edge from 0 to 10 with points 2 and 7 and
    // keep point 5, the first trim leaves 0 to 7 and the second 2 to 7.
    if (!Same(B, S) && !Same(B, E) && !TrimAt(e, B, Kp)) return 1;
    if (Same(A, S) || Same(A, E)) return 0;
    return TrimAt(e, A, Kp) ? 0 : 1;
}

int cax_Edge_SplitCurves(cax_EDGE* edge, cax_Point* point, cax_EDGE* splitter, cax_ENTITY_LIST* out) {
    return aci_CaxF([&] {
        if (!AcisOrNull(edge)) return 1;
        ENTITY_LIST pieces;
        // A given point wins over the splitter edge, which is then not passed on at all.
        if (!aci_Edge::SplitCurve(AcisOrNull(edge), point, point ? nullptr : AcisOrNull(splitter), pieces)) return 1;
        if (out) Cax(pieces, out);
        return 0;
    });
}

int cax_Edge_SplitAtPoint(cax_EDGE* edge, cax_Point* point) {
    return aci_CaxF([&] {
        // The split works through a coedge, so an edge without one gives 1. Afterwards the coedge
        // may lie on another edge, which is why the handle is read again from it.
        COEDGE* c = AcisOrNull(edge) ? AcisOrNull(edge)->coedge() : nullptr;
        if (!c || !point || !aci_Edge::SplitAtPoint(c, *point)) return 1;
        edge->edge = c->edge();
        return 0;
    });
}

int cax_Edge_SplitAtParam(cax_ENTITY_LIST* coedges, double fraction) {
    return aci_CaxF([&] {
        if (!coedges || !coedges->items || coedges->count < 1) return 1;
        std::vector<COEDGE*> work;
        // The whole list is checked before the first split, so one null or foreign entry leaves
        // every edge uncut.
        for (int i = 0; i < coedges->count; ++i) {
            ENTITY* x = coedges->items[i];
            if (!x || !is_COEDGE(x)) return 1;
            work.push_back(static_cast<COEDGE*>(x));
        }
        const bool ok = aci_Edge::SplitAtParam(work.data(), coedges->count, fraction);
        // The split may replace entries in the work array, so they are copied back whatever the
        // result was.
        for (int i = 0; i < coedges->count; ++i) coedges->items[i] = work[static_cast<std::size_t>(i)];
        return ok ? 0 : 1;
    });
}

int cax_Edge_ProjectToPlane(cax_EDGE* edge, cax_Point* planePoint, cax_Vector* normal, cax_Transform* before,
                            cax_Transform* after, cax_EDGE* out) {
    return aci_CaxF([&] {
        EDGE* made = nullptr;
        if (AcisOrNull(edge) && planePoint && normal) aci_Edge::ProjectToPlane(AcisOrNull(edge), *planePoint, *normal, before, after, made);
        Put(out, made);
        return 0;
    });
}

int cax_Edge_SortAndMakeWires(cax_ENTITY_LIST* edges, int* count, cax_ENTITY_LIST* out, int useCopies, int check) {
    return aci_CaxF([&] {
        ENTITY_LIST list;
        Acis(edges, list);
        int n = 0;
        BODY** bodies = nullptr;
        int code = 0;
        aci_KernelBracket bracket(aci_KernelBracket::Modify);
        bool ok = false;
        bracket.Run([&](outcome&) {
            ok = aci_Edge::SortAndMakeWires(list, n, bodies, cax_IntToBool(useCopies), cax_IntToBool(check), &code);
        });
        // The wires go out whenever some exist, even if ok is false, so a caller can receive
        // bodies together with a nonzero status.
        if (!bracket.Failed() && n > 0 && bodies) {
            ENTITY_LIST made;
            for (int i = 0; i < n; ++i) made.add(bodies[i]);
            if (out) Cax(made, out);
            if (count) *count = n;
        }
        // This frees just the array of pointers; the bodies themselves live on in the kernel.
        delete[] bodies;
        if (ok && n > 0) return 0;
        return code != 0 ? code : 1;
    });
}
