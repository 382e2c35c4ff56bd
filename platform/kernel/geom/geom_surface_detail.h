// What the files of the surface classes share (geom_surface.cpp, geom_surface_foot.cpp,
// geom_surface_analytic.cpp, geom_spline_surface.cpp): the engine handle's parameter bounds and
// what counts as unbounded. Private to geom/: it pulls in Open CASCADE headers.
#pragma once

#include <cmath>

#include <Geom_Surface.hxx>
#include <Precision.hxx>

namespace geom_surface_detail {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBig = 1e99;

// Whether a handle parameter stands for no bound.
inline bool unbounded(double s) { return Precision::IsInfinite(s) || std::fabs(s) > kBig; }

// Handle parameter bounds.
struct occ_bounds {
    double U1, U2, V1, V2;
};
inline occ_bounds bounds_of(const Handle(Geom_Surface)& h) {
    occ_bounds b{};
    h->Bounds(b.U1, b.U2, b.V1, b.V2);
    return b;
}

}  // namespace geom_surface_detail
