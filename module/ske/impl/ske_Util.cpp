#include "ske/impl/ske_Util.h"

#include <cmath>

#include "aci/impl/aci_caxEdge.h"
#include "app/atr/atr_Translate.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_GslConvert.h"
#include "ske/impl/ske_Geom.h"

bool ske_coincidentPoints(const gsl_Point& a, const gsl_Point& b) {
    const ske_Util& u = ske_Util::Instance();
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
    // The first two tests only reject cheaply; the squared distance decides, so two points one
    // tolerance apart along one axis do not coincide.
    if (std::fabs(dx) > u._tolerance) return false;
    if (std::fabs(dy) > u._tolerance) return false;
    return dx * dx + dy * dy < u._squaredTolerance;
}

double ske_paramFromPointOnEdge(cax_EDGE* edge, const gsl_Point& point, unsigned char mode) {
    cax_Point p = GslToCax(point);
    cax_Point foot{0.0, 0.0, 0.0};
    double param = 0.0;
    if (cax_Edge_EvalFootParam(edge, &p, &p, &foot, &param, 0) != 0) return ske_NoParameter;
    if (mode != 1) return param;
    double fraction = 0.0;
    int inside = 0;
    if (cax_Edge_EvalNormalizedParam(edge, param, &fraction, &inside) != 0) return ske_NoParameter;
    return fraction;
}

gsl_Point ske_pointFromParamOnEdge(cax_EDGE* edge, double t, bool normalized) {
    cax_Point p{0.0, 0.0, 0.0};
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
    return (ax * ax + ay * ay < bx * bx + by * by) ? a : b;
}

namespace {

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
    ske_Geom::EdgeHolder eb(b.MakeEdge(3));
    if (!ea || !eb) return false;
    return NearestCrossing(ea.get(), eb.get(), true, reference, result);
}
