/*
 * Changes the use counts, coordinates and equations of the geometry entities, with backup() called
 * before a member is altered so that roll-back can restore the earlier state. Curve and surface
 * equations are copied with make_copy() on the way in, so an entity never shares one with its
 * caller. make_curve and make_surface go the other way round, choosing the entity class from the
 * equation's type().
 */
#include "kernel/geometry.h"

void GEOMETRY_BASE::add_use() {
    backup();
    ++use_count_;
}

void GEOMETRY_BASE::remove_use() {
    // A count already at zero stays there and no backup is made.
    if (use_count_ <= 0) return;
    backup();
    --use_count_;
}

void GEOMETRY_BASE::set_use_count(int n) {
    if (n == use_count_) return;
    backup();
    use_count_ = n;
}

// With a count of 2, the first call leaves 1 and keeps the entity; the second reaches 0 and loses
// it. A count that was never raised is lost at the first call.
void GEOMETRY_BASE::lose_use() {
    remove_use();
    if (use_count_ <= 0) lose();
}

// ---------------------------------------------------------------------------------------------
APOINT::APOINT(const SPAposition& p) : pos_(p) {}
APOINT::APOINT(double x, double y, double z) : pos_(x, y, z) {}

void APOINT::set_coords(const SPAposition& p) {
    backup();
    pos_ = p;
}

void APOINT::apply_transform(const SPAtransf& t) { set_coords(pos_ * t); }

// ---------------------------------------------------------------------------------------------
curve& CURVE::equation_for_update() {
    // The backup has to come first, because the caller writes through the returned reference
    // afterwards. A later set_def destroys the object it refers to.
    backup();
    return *eq_.get();
}

// The type of c is not checked, yet def() in the derived classes casts statically, so c must match
// the entity's class.
void CURVE::set_def(const curve& c) {
    backup();
    eq_.reset(c.make_copy());
}

void CURVE::apply_transform(const SPAtransf& t) { equation_for_update() *= t; }

STRAIGHT::STRAIGHT(const SPAposition& root, const SPAunit_vector& dir, double param_scale)
    : CURVE(new straight(root, dir, param_scale)) {}
STRAIGHT::STRAIGHT(const straight& s) : CURVE(s.make_copy()) {}

ELLIPSE::ELLIPSE(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major_axis,
                 double radius_ratio)
    : CURVE(new ellipse(centre, normal, major_axis, radius_ratio)) {}
ELLIPSE::ELLIPSE(const ellipse& e) : CURVE(e.make_copy()) {}

INTCURVE::INTCURVE(bs3_curve bs) : CURVE(new intcurve(bs)) {}
INTCURVE::INTCURVE(const intcurve& c) : CURVE(c.make_copy()) {}

// The static casts rely on type() naming the real class of c. Any other type gives null, which
// callers must test for.
CURVE* make_curve(const curve& c) {
    switch (c.type()) {
        case straight_type: return new STRAIGHT(static_cast<const straight&>(c));
        case ellipse_type: return new ELLIPSE(static_cast<const ellipse&>(c));
        case intcurve_type: return new INTCURVE(static_cast<const intcurve&>(c));
        default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
PCURVE::PCURVE(const pcurve& p) : eq_(p) {}

void PCURVE::set_def(const pcurve& p) {
    backup();
    eq_ = p;
}

// ---------------------------------------------------------------------------------------------
surface& SURFACE::equation_for_update() {
    backup();
    return *eq_.get();
}

// As for CURVE::set_def, s must be of the kind the entity's def() casts to.
void SURFACE::set_def(const surface& s) {
    backup();
    eq_.reset(s.make_copy());
}

void SURFACE::apply_transform(const SPAtransf& t) { equation_for_update() *= t; }

PLANE::PLANE(const SPAposition& root, const SPAunit_vector& normal) : SURFACE(new plane(root, normal)) {}
PLANE::PLANE(const plane& p) : SURFACE(p.make_copy()) {}
CONE::CONE(const cone& c) : SURFACE(c.make_copy()) {}
SPHERE::SPHERE(const SPAposition& centre, double radius) : SURFACE(new sphere(centre, radius)) {}
SPHERE::SPHERE(const sphere& s) : SURFACE(s.make_copy()) {}
TORUS::TORUS(const torus& t) : SURFACE(t.make_copy()) {}
SPLINE::SPLINE(const spline& s) : SURFACE(s.make_copy()) {}

SURFACE* make_surface(const surface& s) {
    switch (s.type()) {
        case plane_type: return new PLANE(static_cast<const plane&>(s));
        case cone_type: return new CONE(static_cast<const cone&>(s));
        case sphere_type: return new SPHERE(static_cast<const sphere&>(s));
        case torus_type: return new TORUS(static_cast<const torus&>(s));
        case spline_type: return new SPLINE(static_cast<const spline&>(s));
        default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
TRANSFORM::TRANSFORM(const SPAtransf& t) : t_(t) {}

void TRANSFORM::set_transform(const SPAtransf& t) {
    backup();
    t_ = t;
}
