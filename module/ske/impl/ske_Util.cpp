/*
 * Compares points, projects them onto curves and finds crossings for sketch geometry. The
 * functions that take a geometry have it build an edge, keep that edge in an EdgeHolder, and pass
 * it to the edge-level functions or to the kernel's intersection call. The crossings that
 * ske_addIntersectionPoints records in the sketch are what ske_geomsShareIntersection looks up
 * later, so the lookup computes nothing itself. Point arrays handed back by the kernel are
 * released here with mem_Free.
 */
#include "ske/impl/ske_Util.h"

#include <algorithm>
#include <cmath>

#include "aci/impl/aci_caxEdge.h"
#include "app/atr/atr_Translate.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_GslConvert.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

bool ske_coincidentPoints(const gsl_Point& a, const gsl_Point& b) {
    const ske_Util& u = ske_Util::Instance();
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
    // The first two tests only reject cheaply; the squared distance decides, so two points one
    // tolerance apart along one axis do not coincide.
    if (std::fabs(dx) > u._tolerance) return false;
    if (std::fabs(dy) > u._tolerance) return false;
    // Two points can pass both axis tests and still differ: with dx = dy = 0.8e-6 the sum is
    // 1.28e-12, above the squared tolerance of 1e-12.
    return dx * dx + dy * dy < u._squaredTolerance;
}

double ske_paramFromPointOnEdge(cax_EDGE* edge, const gsl_Point& point, unsigned char mode) {
    cax_Point p = GslToCax(point);
    cax_Point foot{0.0, 0.0, 0.0};
    double param = 0.0;
    // A nonzero kernel status becomes ske_NoParameter, an ordinary double, so callers must compare
    // against it before using the result.
    if (cax_Edge_EvalFootParam(edge, &p, &p, &foot, &param, 0) != 0) return ske_NoParameter;
    if (mode != 1) return param;
    double fraction = 0.0;
    int inside = 0;
    if (cax_Edge_EvalNormalizedParam(edge, param, &fraction, &inside) != 0) return ske_NoParameter;
    return fraction;
}

gsl_Point ske_pointFromParamOnEdge(cax_EDGE* edge, double t, bool normalized) {
    cax_Point p{0.0, 0.0, 0.0};
    // With normalized set, t = 0.5 means half the edge's length; the curve parameter that this
    // call also yields is not needed and is dropped.
    if (normalized) {
        double param = 0.0;
        cax_Edge_EvalPoint(edge, t, &p, &param);
    } else {
        cax_Edge_EvalPosition(edge, t, &p);
    }
    return CaxToGsl(p);
}

double ske_paramFromPointOnGeom(const ske_Geom& geom, const gsl_Point& point, bool normalized) {
    ske_Geom::EdgeHolder edge(geom.MakeEdge(0));
    if (!edge) return ske_NoParameter;
    return ske_paramFromPointOnEdge(edge.get(), point, normalized ? 1 : 0);
}

gsl_Point ske_pointFromParamOnGeom(const ske_Geom& geom, double t, bool normalized) {
    ske_Geom::EdgeHolder edge(geom.MakeEdge(0));
    if (!edge) {
        cmdC_WIP::Get().Error(atr_TranslatedString("Can't convert parameter to point"), 0);
        return gsl_Point();
    }
    return ske_pointFromParamOnEdge(edge.get(), t, normalized);
}

gsl_Point ske_nearerPoint(const gsl_Point& reference, const gsl_Point& a, const gsl_Point& b) {
    const double ax = a.X() - reference.X(), ay = a.Y() - reference.Y();
    const double bx = b.X() - reference.X(), by = b.Y() - reference.Y();
    // Squared distances give the same order without a root. From reference (0,0), a = (3,0) and b
    // = (0,2) compare as 9 < 4, which is false, so b is returned.
    return (ax * ax + ay * ay < bx * bx + by * by) ? a : b;
}

namespace {

// Shared by both nearest-intersection functions. It owns the array the kernel allocates and frees
// it on both paths; result is written only when true is returned.
bool NearestCrossing(cax_EDGE* ea, cax_EDGE* eb, bool bounded, const gsl_Point& reference, gsl_Point& result) {
    cax_Point* points = nullptr;
    const int n = cax_Edge_IntersectCurves(ea, eb, bounded ? 1 : 0, &points);
    if (n <= 0 || !points) {
        mem_Free(points);
        return false;
    }
    // The first crossing stands until a later one is strictly nearer.
    int best = 0;
    double bestDist = CaxToGsl(points[0]).GetDistance(reference);
    for (int i = 1; i < n; ++i) {
        const double d = CaxToGsl(points[i]).GetDistance(reference);
        // For distances 5, 2, 2 the second crossing is chosen and the third does not replace it.
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    result = CaxToGsl(points[best]);
    mem_Free(points);
    return true;
}

}  // namespace

bool ske_intersectNearest(const ske_Geom& a, const ske_Geom& b, bool bounded, const gsl_Point& reference,
                          gsl_Point& result) {
    ske_Geom::EdgeHolder ea(a.MakeEdge(0));
    ske_Geom::EdgeHolder eb(b.MakeEdge(0));
    if (!ea || !eb) return false;
    return NearestCrossing(ea.get(), eb.get(), bounded, reference, result);
}

bool ske_intersectExtendedNearest(const ske_Geom& a, const ske_Geom& b, const gsl_Point& reference,
                                  gsl_Point& result) {
    ske_Geom::EdgeHolder ea(a.MakeEdge(0));
    // Only b is made longer, so a crossing must still lie on a as drawn, because the search below
    // is bounded.
    ske_Geom::EdgeHolder eb(b.MakeEdge(3));
    if (!ea || !eb) return false;
    return NearestCrossing(ea.get(), eb.get(), true, reference, result);
}

namespace {

// The box of a geometry's handle vertices in the plane; false for a geometry without handles.
bool HandleBox(const ske_Geom& g, double& x0, double& y0, double& x1, double& y1) {
    bool any = false;
    for (int i = 0; i < g.NmrHandles(); ++i) {
        const ske_SkVertex* v = g.GetHandle(i);
        if (!v) continue;
        const gsl_Point& p = v->Coords();
        // The first vertex found sets both corners; starting from zeros instead would pull the
        // origin into the box.
        if (!any) {
            x0 = x1 = p.X();
            y0 = y1 = p.Y();
            any = true;
            continue;
        }
        x0 = std::min(x0, p.X()), x1 = std::max(x1, p.X());
        y0 = std::min(y0, p.Y()), y1 = std::max(y1, p.Y());
    }
    return any;
}

bool AtAnEnd(const gsl_Point& p, const ske_Geom& g) {
    return ske_coincidentPoints(p, g.Start()) || ske_coincidentPoints(p, g.End());
}

}  // namespace

void ske_addIntersectionPoints(ske_Sketch& sketch, ske_Geom* a, ske_Geom* b) {
    if (!a || !b) return;
    // Above 30 geometries the handle boxes spare the kernel the pairs that lie apart.
    if (sketch.NmrGeoms() > 30) {
        double ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0, bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        // The comparisons are strict, so boxes that merely touch, such as ax1 = 5 and bx0 = 5,
        // still go to the kernel. A geometry without handles has no box and is not skipped either.
        if (HandleBox(*a, ax0, ay0, ax1, ay1) && HandleBox(*b, bx0, by0, bx1, by1) &&
            (ax1 < bx0 || bx1 < ax0 || ay1 < by0 || by1 < ay0))
            return;
    }
    ske_Geom::EdgeHolder ea(a->MakeEdge(0));
    ske_Geom::EdgeHolder eb(b->MakeEdge(0));
    if (!ea || !eb) return;
    cax_Point* points = nullptr;
    const int n = cax_Edge_IntersectCurves(ea.get(), eb.get(), 1, &points);
    ea.reset();
    eb.reset();
    // The condition also covers a negative count and a null array, in which case nothing is added.
    for (int i = 0; i < n && points; ++i) {
        const gsl_Point p = CaxToGsl(points[i]);
        // Meeting at a common end is no crossing.
        if (AtAnEnd(p, *a) && AtAnEnd(p, *b)) continue;
        // An end of only one geometry still counts: if a runs from (0,0) to (5,0) and b from
        // (5,-5) to (5,5), the point (5,0) is recorded.
        sketch.AddInterestingPoint(p, INTERSECTION_POINT, a, nullptr, b);
    }
    mem_Free(points);
}

bool ske_geomsShareIntersection(const ske_Sketch& sketch, const ske_Geom* a, const ske_Geom* b) {
    // Interesting points are numbered from 1, so the last index is the count itself. Geometries
    // are matched by pointer, not by shape.
    for (int i = 1; i <= sketch.NmrInterestingPoints(); ++i) {
        gsl_Point point, second;
        int kind = 0, id = 0;
        ske_Geom* ga = nullptr;
        ske_Geom* gb = nullptr;
        if (!sketch.GetInterestingPoint(i, point, kind, second, id, ga, gb)) continue;
        if (kind == INTERSECTION_POINT && ((ga == a && gb == b) || (ga == b && gb == a))) return true;
    }
    return false;
}
