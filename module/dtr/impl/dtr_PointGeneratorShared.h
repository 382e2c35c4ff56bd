#pragma once
// What the point generator's files share: its failures, the face types it tells apart, when two
// parameters or two points are one place, and the walk round a loop of coedges.
#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "mut/impl/mut_ThrowMes.h"

namespace dtr_pgen {

[[noreturn]] inline void Fail(const char* reason, int line) {
    mut_ThrowMesException(reason, "dtr/impl/dtr_PointGenerator", line);
}

constexpr int kPlane = 1, kCone = 2, kSphere = 3, kTorus = 4, kSpline = 5;

inline bool Near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

// Two points nearer than this in each coordinate are one place.
constexpr double kPointTolerance = 1e-6;

inline bool SamePosition(const gsl_Point& a, const gsl_Point& b) {
    return std::fabs(a.X() - b.X()) < kPointTolerance && std::fabs(a.Y() - b.Y()) < kPointTolerance &&
           std::fabs(a.Z() - b.Z()) < kPointTolerance;
}

// Walks the coedges of a loop from `first` (at most `limit` steps, against a broken ring).
template <class F>
void WalkLoop(const gml_CoedgeGI* first, F&& visit, int limit = 100000) {
    const gml_CoedgeGI* c = first;
    for (int k = 0; c && k < limit; ++k) {
        visit(c);
        c = c->Next();
        if (c == first) break;
    }
}

}  // namespace dtr_pgen
