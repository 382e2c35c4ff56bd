#pragma once
// What the point generator's files share: its failures, the face types it tells apart, when two
// parameters or two points are one place, and the walk round a loop of coedges.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "dtr/impl/dtr_DelPoint.h"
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

// The box of the generator's points past the three super points, each placed by at(point) as an
// {x, y} pair; false, the box left as it was, when there are none.
template <class At>
bool BoxOf(const std::vector<dtr_DelPoint*>& points, At&& at, double& minX, double& minY, double& maxX, double& maxY) {
    bool any = false;
    for (std::size_t i = 3; i < points.size(); ++i) {
        const auto [x, y] = at(points[i]);
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return any;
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
