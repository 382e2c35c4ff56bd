#pragma once
// The tolerances of the old sketch and the small geometric services that every kind of sketch
// geometry, the sketch and its display share. Every comparison works in the sketch plane (x, y);
// curve work goes through a kernel edge that the geometry makes for the occasion and that the
// utility releases before it returns.

#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_Singleton.h"

struct cax_EDGE;
class ske_Geom;
class ske_Sketch;

// One per process (omi_Singleton<ske_Util>::Instance); the values never change.
class ske_Util : public omi_Singleton<ske_Util> {
public:
    ske_Util() = default;

    const double _tolerance = 1e-6;           // lengths: coincidence, degenerate lengths, comparisons
    const double _squaredTolerance = 1e-12;   // squared distances and parallelism cross products
    const double _parameterTolerance = 1e-10; // parameter ranges of blends
    const double _coarseTolerance = 1e-4;     // held for callers outside the sketch

    static double Tol() { return Instance()._tolerance; }
    static double Tol2() { return Instance()._squaredTolerance; }
};

// What the parameter functions give when no parameter can be found.
constexpr double ske_NoParameter = 1987654321.0;

// Whether a and b coincide in the sketch plane: each difference within the tolerance and the
// squared distance strictly below the squared tolerance (z is not compared).
bool ske_coincidentPoints(const gsl_Point& a, const gsl_Point& b);

// The parameter of the foot of `point` on the geometry's edge: the fraction of the edge's length
// from its start when normalized, otherwise the kernel curve's parameter; ske_NoParameter when
// the geometry makes no edge or the foot cannot be found.
double ske_paramFromPointOnGeom(const ske_Geom& geom, const gsl_Point& point, bool normalized);
// The point of the geometry's edge at t (a length fraction when normalized). A geometry without
// an edge reports "Can't convert parameter to point" through the work-in-progress service and
// gives the origin.
gsl_Point ske_pointFromParamOnGeom(const ske_Geom& geom, double t, bool normalized);
// The same for an edge at hand; mode 1 gives the length fraction, mode 0 the curve parameter.
double ske_paramFromPointOnEdge(cax_EDGE* edge, const gsl_Point& point, unsigned char mode);
gsl_Point ske_pointFromParamOnEdge(cax_EDGE* edge, double t, bool normalized);

// Whichever of a and b lies nearer to the reference in the plane (a tie gives b).
gsl_Point ske_nearerPoint(const gsl_Point& reference, const gsl_Point& a, const gsl_Point& b);

// The intersection of a and b nearest to the reference (3-D distance); false, result untouched,
// when either makes no edge or they do not meet. bounded: only points within both edges.
bool ske_intersectNearest(const ske_Geom& a, const ske_Geom& b, bool bounded, const gsl_Point& reference,
                          gsl_Point& result);
// As ske_intersectNearest, with b extended at both ends (bounded set).
bool ske_intersectExtendedNearest(const ske_Geom& a, const ske_Geom& b, const gsl_Point& reference,
                                  gsl_Point& result);

// Adds the points where a and b cross to the sketch's interesting points (INTERSECTION_POINT,
// a first): none where they merely meet at a common end. Above 30 geometries in the sketch, a
// pair whose handle boxes lie apart is not intersected at all.
void ske_addIntersectionPoints(ske_Sketch& sketch, ske_Geom* a, ske_Geom* b);
// Whether one of the sketch's interesting points is an INTERSECTION_POINT of a and b (either
// order).
bool ske_geomsShareIntersection(const ske_Sketch& sketch, const ske_Geom* a, const ske_Geom* b);
