// Open CASCADE access to the geometry value classes. Include this ONLY from kernel .cpp files:
// it pulls in Open CASCADE headers.
//
// Parameter maps: a curve's parameter t is the handle's parameter s = a * t + b. A surface's
// (u, v) maps to the handle's (U, V) by
//   swap == false: U = su * u + ou, V = sv * v + ov
//   swap == true : U = su * v + ou, V = sv * u + ov
// and the surface normal is nsign times the handle's normal.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include <memory>
#include <vector>

#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_pcurve.h"
#include "kernel/geom/geom_surface.h"

struct geom_curve_impl {
    Handle(Geom_Curve) h;
    double a = 1.0;        // s = a * t + b
    double b = 0.0;
    // Periodic curves: our t at which the principal period starts (else the handle's first
    // parameter mapped to ours).
    bool has_start = false;
    double start = 0.0;
    double to_occ(double t) const { return a * t + b; }
    double from_occ(double s) const { return (s - b) / a; }
};

class GeomAPI_ProjectPointOnSurf;

// The engine's projection onto one handle within fixed bounds, kept between feet: its search
// grid over the surface is built on the first point and serves every later one. A grid is
// large, so only the surfaces projected onto most recently keep theirs (geom_surface_foot.cpp
// holds the lists, one for grids and one for closed forms); a copy starts empty.
struct geom_projector_cache {
    const Geom_Surface* of = nullptr;  // the handle it was made for
    double U1 = 0, U2 = 0, V1 = 0, V2 = 0;
    std::shared_ptr<GeomAPI_ProjectPointOnSurf> projector;
    bool closed_form = false;  // the handle's projection is in closed form (no search grid)

    geom_projector_cache() = default;
    geom_projector_cache(const geom_projector_cache&) {}
    geom_projector_cache& operator=(const geom_projector_cache&) {
        clear();
        return *this;
    }
    ~geom_projector_cache() { clear(); }
    // Drops the projection (and this cache's place in the recent list).
    void clear();
};

struct geom_surface_impl {
    Handle(Geom_Surface) h;
    // Emptied whenever the handle may change (a transform, a new handle, a copy): see
    // surface::impl() and the transforms.
    mutable geom_projector_cache projection;
    bool swap = false;
    double su = 1.0, ou = 0.0, sv = 1.0, ov = 0.0;
    double nsign = 1.0;
    // Our own parameter ranges where they differ from the handle's (degenerate tori);
    // an infinite interval means "take the handle's".
    SPAinterval u_lim = SPAinterval(interval_infinite);
    SPAinterval v_lim = SPAinterval(interval_infinite);
    void to_occ(const SPApar_pos& uv, double& U, double& V) const {
        const double x = swap ? uv.v : uv.u;
        const double y = swap ? uv.u : uv.v;
        U = su * x + ou;
        V = sv * y + ov;
    }
    SPApar_pos from_occ(double U, double V) const {
        const double x = (U - ou) / su;
        const double y = (V - ov) / sv;
        return swap ? SPApar_pos(y, x) : SPApar_pos(x, y);
    }
};

struct geom_pcurve_impl {
    Handle(Geom2d_Curve) h;
    double a = 1.0;
    double b = 0.0;
    std::unique_ptr<surface> surf;
};

struct bs3_curve_def {
    Handle(Geom_BSplineCurve) h;
    int form = -1;  // bs3_curve_form set explicitly, -1 when not set
};
struct bs3_surface_def {
    Handle(Geom_BSplineSurface) h;
};

// Runs f, turning an Open CASCADE failure into geom_error(code, what).
template <class F>
auto occ_guard(geom_error::code_t code, const char* what, F&& f) -> decltype(f());
// Conversions of values.
inline gp_Pnt occ_pnt(const SPAposition& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
inline gp_Vec occ_vec(const SPAvector& v) { return gp_Vec(v.x(), v.y(), v.z()); }
inline gp_Dir occ_dir(const SPAvector& v) { return gp_Dir(v.x(), v.y(), v.z()); }
inline SPAposition spa_pos(const gp_Pnt& p) { return SPAposition(p.X(), p.Y(), p.Z()); }
inline SPAvector spa_vec(const gp_Vec& v) { return SPAvector(v.X(), v.Y(), v.Z()); }
inline SPAunit_vector spa_dir(const gp_Dir& d) { return SPAunit_vector(d.X(), d.Y(), d.Z()); }
// Throws geom_error for a transform with non-uniform scaling or shear.
gp_Trsf occ_trsf(const SPAtransf& t);
SPAtransf spa_transf(const gp_Trsf& t);

// The handles. A curve's handle is in the unreversed sense, parameter s = a * t + b (see impl).
inline const Handle(Geom_Curve)& occ_curve(const curve& c) { return c.impl().h; }
inline const Handle(Geom_Surface)& occ_surface(const surface& s) { return s.impl().h; }
inline const Handle(Geom2d_Curve)& occ_pcurve(const pcurve& p) { return p.impl().h; }

// Our equation for an Open CASCADE geometry: lines -> straight, circles and ellipses ->
// ellipse (trimmed lines and conics are unwrapped to their basis), anything else (offset,
// B-spline, Bezier, other trimmed curves ...) -> intcurve over the handle's
// range (an unbounded curve must be trimmed first). The parameterisation of the handle is kept
// (t == s) whenever the type allows it. Caller owns the result; throws geom_error.
curve* make_curve_from_occ(const Handle(Geom_Curve)& h);
// Planes, cylinders, cones, spheres, tori -> our analytic types (parameters remapped; see the
// impl maps); anything else -> spline (converted to B-spline; unbounded surfaces must be
// bounded: uv_bounds, {u0, u1, v0, v1} of the face on it, bounds unbounded directions). Trimmed and
// offset surfaces become the analytic surface they are when there is one. Caller owns the
// result; throws geom_error.
surface* make_surface_from_occ(const Handle(Geom_Surface)& h, const double* uv_bounds = nullptr);
// While alive, the B-spline surfaces that make_surface_from_occ converts on this thread and that
// equal one of the given surfaces (degrees, pole counts and poles) become splines of the given
// kind (an algorithm names the surfaces it made, e.g. the rounds of a blend). Scopes nest; the
// innermost decides.
class spline_kind_scope {
public:
    spline_kind_scope(std::vector<Handle(Geom_BSplineSurface)> surfaces, spline_kind kind);
    ~spline_kind_scope();
    spline_kind_scope(const spline_kind_scope&) = delete;
    spline_kind_scope& operator=(const spline_kind_scope&) = delete;
    // The kind for a converted surface: the scope's kind when it names the surface, else plain.
    static spline_kind kind_of(const Handle(Geom_BSplineSurface)& h);

private:
    std::vector<Handle(Geom_BSplineSurface)> surfaces_;
    spline_kind kind_;
    spline_kind_scope* outer_;
};
pcurve make_pcurve_from_occ(const Handle(Geom2d_Curve)& h, const surface* surf = nullptr);
// A handle that Open CASCADE's algorithms (topology builders, Booleans) handle: the surface's
// own handle when it is one of the engine's types, otherwise (elliptic cones) a B-spline
// approximation within tol over `range` (our parameters, finite) with the same handle
// parameterisation. Throws geom_error.
Handle(Geom_Surface) occ_standard_surface(const surface& s, const SPApar_box& range, double tol = 1e-7);
bs3_curve bs3_curve_from_occ(const Handle(Geom_BSplineCurve)& h);      // takes a copy
bs3_surface bs3_surface_from_occ(const Handle(Geom_BSplineSurface)& h);  // takes a copy

#include <Standard_Failure.hxx>
#include <string>

template <class F>
auto occ_guard(geom_error::code_t code, const char* what, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const Standard_Failure& e) {
        const char* msg = e.GetMessageString();
        throw geom_error(code, std::string(what) + ((msg && *msg) ? std::string(": ") + msg : ""));
    }
}
