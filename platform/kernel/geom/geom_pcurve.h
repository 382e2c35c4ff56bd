// Parameter-space curves (`pcurve`): a 2-D curve in the (u, v) plane of a surface. The pcurve
// holds an Open CASCADE 2-D curve handle behind a private implementation (kernel/geom/geom_occ.h)
// and, optionally, a copy of its surface so that 3-D positions can be evaluated.
// `negate` reverses the sense (t -> -t). Failures throw geom_error.
#pragma once

#include <iosfwd>
#include <memory>

#include "kernel/geom/geom_error.h"
#include "kernel/geom/spa_values.h"

struct geom_pcurve_impl;  // defined in kernel/geom/geom_occ.h
class surface;

class pcurve {
public:
    pcurve();  // undefined (no curve)
    // The straight parameter line from a (t = 0) to b (t = 1) on the surface (copied; may be
    // null).
    pcurve(const SPApar_pos& a, const SPApar_pos& b, const surface* surf = nullptr);
    pcurve(const pcurve& other);
    pcurve& operator=(const pcurve& other);
    pcurve(pcurve&&) noexcept;
    pcurve& operator=(pcurve&&) noexcept;
    ~pcurve();

    bool undefined() const;
    pcurve& negate();
    bool reversed() const;

    SPAinterval param_range() const;
    bool periodic() const;
    double param_period() const;

    SPApar_pos eval_position(double t) const;
    SPApar_vec eval_deriv(double t) const;
    void eval(double t, SPApar_pos& uv, SPApar_vec* d1 = nullptr, SPApar_vec* d2 = nullptr) const;
    // 3-D position through the surface (throws geom_error when the pcurve has no surface).
    SPAposition eval_3d(double t) const;
    // Parameter of the nearest point to uv.
    double param(const SPApar_pos& uv) const;

    const surface* surf() const;  // may be null
    void set_surface(const surface* surf);  // copies
    // Shifts the curve in parameter space (used when a periodic surface's range moves).
    pcurve& operator+=(const SPApar_vec& shift);
    // Equality within tol of the 2-D data and sense.
    bool same_pcurve(const pcurve& other, double tol = SPAresabs) const;
    void debug(std::ostream& os) const;

    geom_pcurve_impl& impl() { return *impl_; }
    const geom_pcurve_impl& impl() const { return *impl_; }

private:
    std::unique_ptr<geom_pcurve_impl> impl_;
};
