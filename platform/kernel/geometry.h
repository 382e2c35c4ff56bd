#pragma once
// Geometry entities: APOINT (a vertex's point), CURVE (STRAIGHT, ELLIPSE, INTCURVE), PCURVE,
// SURFACE (PLANE, CONE, SPHERE, TORUS, SPLINE) and TRANSFORM (a body's transformation). Each
// holds its value equation (kernel/geom) by deep copy. Geometry entities may be shared by several
// topological entities; a use count (part of the backed-up state) tells when the last user has
// gone, and lose_use() then loses the geometry.

#include <memory>

#include "kernel/entity.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_pcurve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geom/spa_values.h"

// Deep-copying owner of a geometry value (curve, surface), so that entity copies and roll-back
// copies never share an equation.
template <class G>
class geom_value {
public:
    geom_value() = default;
    explicit geom_value(G* owned) : p_(owned) {}
    geom_value(const geom_value& o) : p_(o.p_ ? static_cast<G*>(o.p_->make_copy()) : nullptr) {}
    geom_value& operator=(const geom_value& o) {
        if (this != &o) p_.reset(o.p_ ? static_cast<G*>(o.p_->make_copy()) : nullptr);
        return *this;
    }
    G* get() const { return p_.get(); }
    void reset(G* owned) { p_.reset(owned); }

private:
    std::unique_ptr<G> p_;
};

// Shared-use bookkeeping of geometry entities.
class GEOMETRY_BASE : public ENTITY {
public:
    int use_count() const { return use_count_; }
    void add_use();          // backs up
    void remove_use();       // backs up
    void set_use_count(int n);   // backs up
    // Drops one use and loses the geometry when nobody uses it any more.
    void lose_use();

protected:
    GEOMETRY_BASE() = default;
    GEOMETRY_BASE(const GEOMETRY_BASE&) = default;
    GEOMETRY_BASE& operator=(const GEOMETRY_BASE&) = default;

private:
    int use_count_ = 0;
};

// ---------------------------------------------------------------------------------------------
class APOINT : public GEOMETRY_BASE {
    ENTITY_FUNCTIONS(APOINT, ENTITY, 1, APOINT_TYPE, "point")
public:
    explicit APOINT(const SPAposition& p = SPAposition());
    APOINT(double x, double y, double z);
    const SPAposition& coords() const { return pos_; }
    void set_coords(const SPAposition& p);   // backs up
    void apply_transform(const SPAtransf& t) override;

private:
    SPAposition pos_;
};
ENTITY_IS_FUNCTION(APOINT)

// ---------------------------------------------------------------------------------------------
class CURVE : public GEOMETRY_BASE {
    ENTITY_FUNCTIONS(CURVE, ENTITY, 1, CURVE_TYPE, "curve")
public:
    const curve& equation() const { return *eq_.get(); }
    curve& equation_for_update();   // backs up
    // Replaces the equation by a copy.
    void set_def(const curve& c);   // backs up
    void apply_transform(const SPAtransf& t) override;
    // The curve's own parameter range over a box (infinite for straights).
    SPAinterval param_range() const { return eq_.get()->param_range(); }

protected:
    explicit CURVE(curve* owned) : eq_(owned) {}

private:
    geom_value<curve> eq_;
};
ENTITY_IS_FUNCTION(CURVE)

class STRAIGHT : public CURVE {
    ENTITY_FUNCTIONS(STRAIGHT, CURVE, 2, STRAIGHT_TYPE, "straight")
public:
    STRAIGHT(const SPAposition& root, const SPAunit_vector& dir, double param_scale = 1.0);
    explicit STRAIGHT(const straight& s);
    const straight& def() const { return static_cast<const straight&>(equation()); }
};
ENTITY_IS_FUNCTION(STRAIGHT)

class ELLIPSE : public CURVE {
    ENTITY_FUNCTIONS(ELLIPSE, CURVE, 2, ELLIPSE_TYPE, "ellipse")
public:
    ELLIPSE(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
            double radius_ratio = 1.0);
    explicit ELLIPSE(const ellipse& e);
    const ellipse& def() const { return static_cast<const ellipse&>(equation()); }
};
ENTITY_IS_FUNCTION(ELLIPSE)

class INTCURVE : public CURVE {
    ENTITY_FUNCTIONS(INTCURVE, CURVE, 2, INTCURVE_TYPE, "intcurve")
public:
    explicit INTCURVE(bs3_curve bs);        // copies the B-spline
    explicit INTCURVE(const intcurve& c);
    const intcurve& def() const { return static_cast<const intcurve&>(equation()); }
};
ENTITY_IS_FUNCTION(INTCURVE)

// A curve entity of the class that matches the equation (a copy of it).
CURVE* make_curve(const curve& c);

// ---------------------------------------------------------------------------------------------
class PCURVE : public GEOMETRY_BASE {
    ENTITY_FUNCTIONS(PCURVE, ENTITY, 1, PCURVE_TYPE, "pcurve")
public:
    explicit PCURVE(const pcurve& p = pcurve());
    const pcurve& equation() const { return eq_; }
    void set_def(const pcurve& p);    // backs up

private:
    pcurve eq_;
};
ENTITY_IS_FUNCTION(PCURVE)

// ---------------------------------------------------------------------------------------------
class SURFACE : public GEOMETRY_BASE {
    ENTITY_FUNCTIONS(SURFACE, ENTITY, 1, SURFACE_TYPE, "surface")
public:
    const surface& equation() const { return *eq_.get(); }
    surface& equation_for_update();   // backs up
    void set_def(const surface& s);   // backs up
    void apply_transform(const SPAtransf& t) override;

protected:
    explicit SURFACE(surface* owned) : eq_(owned) {}

private:
    geom_value<surface> eq_;
};
ENTITY_IS_FUNCTION(SURFACE)

class PLANE : public SURFACE {
    ENTITY_FUNCTIONS(PLANE, SURFACE, 2, PLANE_TYPE, "plane")
public:
    PLANE(const SPAposition& root, const SPAunit_vector& normal);
    explicit PLANE(const plane& p);
    const plane& def() const { return static_cast<const plane&>(equation()); }
};
ENTITY_IS_FUNCTION(PLANE)

class CONE : public SURFACE {
    ENTITY_FUNCTIONS(CONE, SURFACE, 2, CONE_TYPE, "cone")
public:
    explicit CONE(const cone& c);
    const cone& def() const { return static_cast<const cone&>(equation()); }
};
ENTITY_IS_FUNCTION(CONE)

class SPHERE : public SURFACE {
    ENTITY_FUNCTIONS(SPHERE, SURFACE, 2, SPHERE_TYPE, "sphere")
public:
    SPHERE(const SPAposition& centre, double radius);
    explicit SPHERE(const sphere& s);
    const sphere& def() const { return static_cast<const sphere&>(equation()); }
};
ENTITY_IS_FUNCTION(SPHERE)

class TORUS : public SURFACE {
    ENTITY_FUNCTIONS(TORUS, SURFACE, 2, TORUS_TYPE, "torus")
public:
    explicit TORUS(const torus& t);
    const torus& def() const { return static_cast<const torus&>(equation()); }
};
ENTITY_IS_FUNCTION(TORUS)

class SPLINE : public SURFACE {
    ENTITY_FUNCTIONS(SPLINE, SURFACE, 2, SPLINE_TYPE, "spline")
public:
    explicit SPLINE(const spline& s);
    const spline& def() const { return static_cast<const spline&>(equation()); }
};
ENTITY_IS_FUNCTION(SPLINE)

SURFACE* make_surface(const surface& s);

// ---------------------------------------------------------------------------------------------
class TRANSFORM : public ENTITY {
    ENTITY_FUNCTIONS(TRANSFORM, ENTITY, 1, TRANSFORM_TYPE, "transform")
public:
    explicit TRANSFORM(const SPAtransf& t = SPAtransf());
    const SPAtransf& transform() const { return t_; }
    void set_transform(const SPAtransf& t);   // backs up

private:
    SPAtransf t_;
};
ENTITY_IS_FUNCTION(TRANSFORM)
