/*
 * Converts transforms, curves, surfaces and parameter curves between Open CASCADE handles and the
 * kernel's own classes. A surface is first stripped of trims and offsets, then matched against the
 * analytic types, and only if none fits is it bounded and converted to a B-spline. The kind of the
 * resulting spline comes from its sweep or revolution or, failing that, from the innermost
 * spline_kind_scope. That scope is found through a per-thread pointer, the one piece of state
 * shared between calls. The last function goes the other way and approximates elliptic cones for
 * algorithms that need a standard surface.
 */
#include "kernel/geom/geom_occ.h"

#include <GeomConvert.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cmath>

#include "kernel/geom/geom_elliptic_cone.h"
#include "kernel/geom/tolerances.h"

gp_Trsf occ_trsf(const SPAtransf& t) {
    if (t.shear()) throw geom_error(geom_error::not_defined, "shearing or non-uniform transform");
    gp_Trsf r;
    if (t.identity()) return r;
    const SPAmatrix L = t.linear();
    const SPAvector tr = t.translation();
    // No scale is passed separately: SetValues works out the factor from the matrix. It raises on
    // a singular matrix, which the guard reports as bad_input.
    occ_guard(geom_error::bad_input, "transform", [&] {
        r.SetValues(L.element(0, 0), L.element(0, 1), L.element(0, 2), tr.x(),
                    L.element(1, 0), L.element(1, 1), L.element(1, 2), tr.y(),
                    L.element(2, 0), L.element(2, 1), L.element(2, 2), tr.z());
    });
    return r;
}

SPAtransf spa_transf(const gp_Trsf& t) {
    const double s = std::fabs(t.ScaleFactor());
    SPAmatrix a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a.set_element(i, j, t.Value(i + 1, j + 1) / s);
    const gp_XYZ& tr = t.TranslationPart();
    return restore_transf(a, SPAvector(tr.X(), tr.Y(), tr.Z()), s, true, false, false);
}

curve* make_curve_from_occ(const Handle(Geom_Curve)& h0) {
    if (h0.IsNull()) throw geom_error(geom_error::bad_input, "null curve handle");
    Handle(Geom_Curve) h = h0;
    // A trim is dropped only when its basis is a line, circle, ellipse or another trim, so the
    // result there covers the whole basis. A trimmed B-spline or other curve keeps its trim, and
    // the conversion below then covers just the trimmed range.
    while (h->IsKind(STANDARD_TYPE(Geom_TrimmedCurve))) {
        Handle(Geom_Curve) basis = Handle(Geom_TrimmedCurve)::DownCast(h)->BasisCurve();
        if (basis->IsKind(STANDARD_TYPE(Geom_Line)) || basis->IsKind(STANDARD_TYPE(Geom_Circle)) ||
            basis->IsKind(STANDARD_TYPE(Geom_Ellipse)) || basis->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
            h = basis;
        else
            break;
    }
    if (auto l = Handle(Geom_Line)::DownCast(h)) {
        const gp_Ax1& ax = l->Position();
        return new straight(spa_pos(ax.Location()), spa_dir(ax.Direction()));
    }
    if (auto c = Handle(Geom_Circle)::DownCast(h)) {
        const gp_Ax2& ax = c->Position();
        return new ellipse(spa_pos(ax.Location()), spa_dir(ax.Direction()),
                           spa_vec(gp_Vec(ax.XDirection())) * c->Radius(), 1.0);
    }
    // The major axis vector carries the size and the minor radius goes in as a ratio: radii 4 and
    // 2 give a vector of length 4 and 0.5.
    if (auto e = Handle(Geom_Ellipse)::DownCast(h)) {
        const gp_Ax2& ax = e->Position();
        return new ellipse(spa_pos(ax.Location()), spa_dir(ax.Direction()),
                           spa_vec(gp_Vec(ax.XDirection())) * e->MajorRadius(),
                           e->MinorRadius() / e->MajorRadius());
    }
    const double f = h->FirstParameter(), l = h->LastParameter();
    if (Precision::IsInfinite(f) || Precision::IsInfinite(l))
        throw geom_error(geom_error::bad_input, "unbounded curve cannot become an intcurve");
    bs3_curve_def def;
    occ_guard(geom_error::construction_failed, "curve conversion", [&] {
        // A curve that is already a B-spline is used through its own handle, without conversion;
        // any other type, including a trimmed B-spline, is converted.
        def.h = Handle(Geom_BSplineCurve)::DownCast(h);
        if (def.h.IsNull()) def.h = GeomConvert::CurveToBSplineCurve(h);
    });
    return new intcurve(&def);
}

namespace {
// The line a curve is (a line or a trimmed line), or null.
Handle(Geom_Line) line_of(Handle(Geom_Curve) c) {
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
    // The cast gives null when what remains is not a line, and the callers take that as "not a
    // swept line".
    return Handle(Geom_Line)::DownCast(c);
}

// The plane, cylinder or cone that a surface of extrusion or revolution of a line is; null for
// any other surface (a line skew to its axis of revolution sweeps a hyperboloid).
Handle(Geom_Surface) analytic_of_swept_line(const Handle(Geom_Surface)& h) {
    constexpr double eps = kernel_tol::rounding;
    if (auto ex = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(h)) {
        Handle(Geom_Line) ln = line_of(ex->BasisCurve());
        if (ln.IsNull()) return nullptr;
        // Both directions have unit length, so the magnitude is the sine of the angle between
        // them. A line extruded along itself sweeps no plane and is refused. The order of the
        // product matches the sweep's own normal: a line along X extruded along Y gives a plane
        // facing Z.
        const gp_Vec n = gp_Vec(ln->Position().Direction()).Crossed(gp_Vec(ex->Direction()));
        if (n.Magnitude() < kernel_tol::angle) return nullptr;
        return new Geom_Plane(gp_Ax3(ln->Position().Location(), gp_Dir(n), ln->Position().Direction()));
    }
    auto rev = Handle(Geom_SurfaceOfRevolution)::DownCast(h);
    if (rev.IsNull()) return nullptr;
    Handle(Geom_Line) ln = line_of(rev->BasisCurve());
    if (ln.IsNull()) return nullptr;
    const gp_Ax1 axis = rev->Axis();
    const gp_Pnt a = axis.Location();
    const gp_Vec D(axis.Direction());
    const gp_Pnt p0 = ln->Position().Location();
    const gp_Vec d(ln->Position().Direction());
    // Coplanar with the axis, or the line sweeps no cone.
    const gp_Vec ap(a, p0);
    const gp_Vec dxD = d.Crossed(D);
    // dxD is normal to both directions, so the projection of ap on it is the distance between the
    // line and the axis. For a line parallel to the axis dxD is near zero and could not be
    // normalised, but such a line is always coplanar with it. The allowed distance grows with that
    // of p0 from the axis point.
    if (dxD.Magnitude() > kernel_tol::angle && std::fabs(ap.Dot(dxD.Normalized())) > kernel_tol::angle * std::max(1.0, ap.Magnitude()))
        return nullptr;
    // Splits a point into its height z along the axis and the vector dir, of length r, that leads
    // from the axis to it.
    auto radial = [&](const gp_Pnt& p, double& z, double& r, gp_Vec& dir) {
        const gp_Vec v(a, p);
        z = v.Dot(D);
        dir = v - D * z;
        r = dir.Magnitude();
    };
    double z0, r0, z1, r1;
    gp_Vec x0, x1;
    radial(p0, z0, r0, x0);
    // d has unit length, so this second point lies one unit further along the line and the two
    // heights differ by the cosine of its angle with the axis.
    radial(p0.Translated(d), z1, r1, x1);
    if (std::fabs(z1 - z0) < eps) {
        // Perpendicular to the axis: a plane.
        return new Geom_Plane(gp_Ax3(a, axis.Direction()));
    }
    // Reference circle at the end with the larger radius.
    const bool first = r0 >= r1;
    const double zr = first ? z0 : z1, rr = first ? r0 : r1;
    const gp_Vec xr = first ? x0 : x1;
    if (rr < 1e-9) return nullptr;   // absolute: a line this close to the axis sweeps no surface
    // The X direction points at the line, so U = 0 runs through it. gp_Dir raises on a zero
    // vector, which is why the radius is tested first.
    const gp_Ax3 pos(a.Translated(D * zr), axis.Direction(), gp_Dir(xr));
    const double slope = (r1 - r0) / (z1 - z0);
    // A slope this small counts as parallel to the axis, as a conical surface needs a semi-angle
    // that is not zero.
    if (std::fabs(slope) < kernel_tol::rounding) return new Geom_CylindricalSurface(pos, rr);
    return new Geom_ConicalSurface(pos, std::atan(slope), rr);
}
}  // namespace

namespace {
// The kind of spline a surface of revolution or extrusion becomes, with its defining curve: for a
// revolution the circle that the profile point farthest from the axis describes about it (no
// curve when the profile lies on the axis), for an extrusion the profile. Other surfaces stay
// plain.
void defining_curve_of(Handle(Geom_Surface) h, spline_kind& kind, std::unique_ptr<curve>& def) {
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(h)) h = t->BasisSurface();
    if (auto rev = Handle(Geom_SurfaceOfRevolution)::DownCast(h)) {
        kind = rot_spline;
        occ_guard(geom_error::construction_failed, "defining curve", [&] {
            const Handle(Geom_Curve) profile = rev->BasisCurve();
            const gp_Ax1 axis = rev->Axis();
            const gp_Vec d(axis.Direction());
            double t0 = profile->FirstParameter(), t1 = profile->LastParameter();
            // An unbounded profile has no end to sample from, so all nine samples fall on the
            // point at parameter 0.
            if (Precision::IsInfinite(t0) || Precision::IsInfinite(t1)) t0 = t1 = 0.0;
            gp_Pnt best;
            double best_r = -1.0;
            // Takes nine evenly spaced samples, so the farthest point is the best of these and not
            // an exact maximum: a range of 0 to 16 is read at 0, 2, 4 up to 16.
            for (int i = 0; i <= 8; ++i) {
                const gp_Pnt p = profile->Value(t0 + (t1 - t0) * i / 8.0);
                const gp_Vec v(axis.Location(), p);
                const double r = (v - d * v.Dot(d)).Magnitude();
                if (r > best_r) best_r = r, best = p;
            }
            // This leaves the lambda only: kind stays rot_spline and def stays null.
            if (best_r < 1e-9) return;   // absolute: every pole on the axis, no radius to measure
            const gp_Vec v(axis.Location(), best);
            // The centre is the foot of the farthest point on the axis, so the vector from it to
            // that point is perpendicular to the axis and has the circle's radius as its length.
            const gp_Pnt c = axis.Location().Translated(d * v.Dot(d));
            def = std::make_unique<ellipse>(spa_pos(c), spa_dir(axis.Direction()), spa_vec(gp_Vec(c, best)), 1.0);
        });
        return;
    }
    if (auto ex = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(h)) {
        kind = sweep_spline;
        Handle(Geom_Curve) profile = ex->BasisCurve();
        if (!profile.IsNull()) def.reset(make_curve_from_occ(profile));
    }
}
}  // namespace

surface* make_surface_from_occ(const Handle(Geom_Surface)& h0, const double* uv_bounds) {
    if (h0.IsNull()) throw geom_error(geom_error::bad_input, "null surface handle");
    Handle(Geom_Surface) h = h0;
    // Trimmed and offset surfaces: the analytic surface they are, when there is one.
    for (int depth = 0; depth < 8; ++depth) {
        if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(h)) {
            Handle(Geom_Surface) basis = t->BasisSurface();
            // Keeps the trim on a B-spline so that the conversion yields just the trimmed patch.
            // Other bases lose theirs, so a trimmed extrusion can become unbounded again here and
            // then needs uv_bounds further down.
            if (basis->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) break;
            h = basis;
        } else if (auto o = Handle(Geom_OffsetSurface)::DownCast(h)) {
            Handle(Geom_Surface) eq;
            occ_guard(geom_error::construction_failed, "offset surface", [&] { eq = o->Surface(); });
            // A null result means the offset has no simpler equivalent; the offset surface itself
            // then goes on to the conversion.
            if (eq.IsNull()) break;
            h = eq;
        } else {
            break;
        }
    }
    if (Handle(Geom_Surface) a = analytic_of_swept_line(h)) h = a;
    if (auto p = Handle(Geom_Plane)::DownCast(h)) {
        const gp_Ax3& ax = p->Position();
        // gp_Ax3 may be left-handed, and its Direction() is then opposite to X x Y. The product
        // gives the normal that follows from the plane's own U and V directions.
        const gp_Dir n = ax.XDirection().Crossed(ax.YDirection());
        return new plane(spa_pos(ax.Location()), spa_dir(n), spa_vec(gp_Vec(ax.XDirection())));
    }
    if (auto c = Handle(Geom_CylindricalSurface)::DownCast(h)) {
        const gp_Ax3& ax = c->Position();
        // A cylinder is a cone whose half-angle has sine 0 and cosine 1.
        return new cone(spa_pos(ax.Location()), spa_dir(ax.Direction()),
                        spa_vec(gp_Vec(ax.XDirection())) * c->Radius(), 1.0, 0.0, 1.0);
    }
    if (auto c = Handle(Geom_ConicalSurface)::DownCast(h)) {
        const gp_Ax3& ax = c->Position();
        const double a = c->SemiAngle();
        gp_Pnt centre = ax.Location();
        double radius = c->RefRadius();
        if (radius <= SPAresabs) {
            // Referred to its apex (a cone ending in a point: a drill tip, a countersink): our
            // cone is referred to a circle, taken a unit along the axis on the side the cone
            // opens to. The point set is the same; the face's loops are rebuilt on it.
            const double d = a < 0.0 ? -1.0 : 1.0;
            centre.Translate(gp_Vec(ax.Direction()) * (d * std::cos(a)));
            radius += d * std::sin(a);
        }
        return new cone(spa_pos(centre), spa_dir(ax.Direction()), spa_vec(gp_Vec(ax.XDirection())) * radius, 1.0,
                        std::sin(a), std::cos(a));
    }
    if (auto s = Handle(Geom_SphericalSurface)::DownCast(h)) {
        const gp_Ax3& ax = s->Position();
        return new sphere(spa_pos(ax.Location()), s->Radius(), spa_dir(ax.XDirection()), spa_dir(ax.Direction()));
    }
    if (auto t = Handle(Geom_ToroidalSurface)::DownCast(h)) {
        const gp_Ax3& ax = t->Position();
        return new torus(spa_pos(ax.Location()), spa_dir(ax.Direction()), t->MajorRadius(), t->MinorRadius(),
                         spa_dir(ax.XDirection()));
    }
    // An unbounded direction (an extrusion or a revolution of a line ...) is bounded by the
    // parameter range the face uses, with a margin.
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    h->Bounds(u0, u1, v0, v1);
    const bool u_inf = Precision::IsInfinite(u0) || Precision::IsInfinite(u1);
    const bool v_inf = Precision::IsInfinite(v0) || Precision::IsInfinite(v1);
    if ((u_inf || v_inf) && !Handle(Geom_BSplineSurface)::DownCast(h)) {
        // The surface alone cannot say how much of it is wanted, so an unbounded one is refused
        // when the caller gives no range.
        if (!uv_bounds) throw geom_error(geom_error::bad_input, "infinite surface");
        occ_guard(geom_error::construction_failed, "surface bounds", [&] {
            auto widen = [](double a, double b, double& lo, double& hi) {
                // The margin is a tenth of the range but at least 1: 0 to 20 becomes -2 to 22, and
                // 0 to 3 becomes -1 to 4.
                const double m = std::max(0.1 * (b - a), 1.0);
                lo = a - m;
                hi = b + m;
            };
            double lo = 0, hi = 0;
            if (u_inf) {
                widen(uv_bounds[0], uv_bounds[1], lo, hi);
                h = new Geom_RectangularTrimmedSurface(h, lo, hi, Standard_True);
            }
            if (v_inf) {
                widen(uv_bounds[2], uv_bounds[3], lo, hi);
                h = new Geom_RectangularTrimmedSurface(h, lo, hi, Standard_False);
            }
        });
    }
    spline_kind kind = plain_spline;
    std::unique_ptr<curve> def_curve;
    // Has to run before the conversion, because the B-spline no longer shows that it came from a
    // revolution or an extrusion.
    defining_curve_of(h, kind, def_curve);
    bs3_surface_def def;
    occ_guard(geom_error::construction_failed, "surface conversion", [&] {
        def.h = Handle(Geom_BSplineSurface)::DownCast(h);
        if (def.h.IsNull()) def.h = GeomConvert::SurfaceToBSplineSurface(h);
    });
    if (def.h.IsNull()) throw geom_error(geom_error::construction_failed, "surface conversion failed");
    // A revolution or extrusion keeps the kind found above; the scope is asked only about surfaces
    // still plain.
    if (kind == plain_spline) kind = spline_kind_scope::kind_of(def.h);
    // def_curve keeps ownership and destroys the curve on return, so the pointer is only lent for
    // the constructor call.
    return new spline(&def, kind, def_curve.get());
}

namespace {
thread_local spline_kind_scope* current_kind_scope = nullptr;

bool same_bspline(const Handle(Geom_BSplineSurface)& a, const Handle(Geom_BSplineSurface)& b) {
    if (a == b) return true;
    // The counts must agree before the loop, which reads the poles of b with the counts of a.
    // Neither handle may be null here.
    if (a->UDegree() != b->UDegree() || a->VDegree() != b->VDegree() || a->NbUPoles() != b->NbUPoles() ||
        a->NbVPoles() != b->NbVPoles())
        return false;
    for (int i = 1; i <= a->NbUPoles(); ++i)
        for (int j = 1; j <= a->NbVPoles(); ++j)
            if (a->Pole(i, j).Distance(b->Pole(i, j)) > 1e-9) return false;   // the same surface, not a near one
    return true;
}
}  // namespace

// outer_ takes the previous scope before the body installs this one, which links the scopes into a
// stack. The surfaces given must not be null, since kind_of compares their poles.
spline_kind_scope::spline_kind_scope(std::vector<Handle(Geom_BSplineSurface)> surfaces, spline_kind kind)
    : surfaces_(std::move(surfaces)), kind_(kind), outer_(current_kind_scope) {
    current_kind_scope = this;
}

// Restores the scope that was current at construction, so scopes have to end in reverse order and
// on the thread that made them.
spline_kind_scope::~spline_kind_scope() { current_kind_scope = outer_; }

spline_kind spline_kind_scope::kind_of(const Handle(Geom_BSplineSurface)& h) {
    // Only the innermost scope is searched: a surface named just by an outer one comes out as
    // plain_spline.
    const spline_kind_scope* scope = current_kind_scope;
    if (!scope || h.IsNull()) return plain_spline;
    for (const Handle(Geom_BSplineSurface)& s : scope->surfaces_)
        if (same_bspline(s, h)) return scope->kind_;
    return plain_spline;
}

pcurve make_pcurve_from_occ(const Handle(Geom2d_Curve)& h, const surface* surf) {
    if (h.IsNull()) throw geom_error(geom_error::bad_input, "null 2-D curve handle");
    pcurve p;
    // The pcurve gets its own copy, so later changes to the caller's curve do not reach it. Copy()
    // returns the general geometry type, hence the cast.
    p.impl().h = Handle(Geom2d_Curve)::DownCast(h->Copy());
    p.set_surface(surf);
    return p;
}

bs3_curve bs3_curve_from_occ(const Handle(Geom_BSplineCurve)& h) {
    // Null in gives null out, where make_curve_from_occ throws. Otherwise the result is a new
    // object for the caller to release.
    if (h.IsNull()) return nullptr;
    auto* def = new bs3_curve_def;
    def->h = Handle(Geom_BSplineCurve)::DownCast(h->Copy());
    return def;
}

bs3_surface bs3_surface_from_occ(const Handle(Geom_BSplineSurface)& h) {
    if (h.IsNull()) return nullptr;
    auto* def = new bs3_surface_def;
    def->h = Handle(Geom_BSplineSurface)::DownCast(h->Copy());
    return def;
}

Handle(Geom_Surface) occ_standard_surface(const surface& s, const SPApar_box& range, double tol) {
    const geom_surface_impl& m = s.impl();
    // Any other type is returned as the surface's own handle, not a copy, and range and tol are
    // then ignored.
    if (!m.h->IsKind(STANDARD_TYPE(geom_EllipticCone))) return m.h;
    if (!range.u_range().finite() || !range.v_range().finite())
        throw geom_error(geom_error::bad_input, "approximation needs a finite parameter range");
    double u1, v1, u2, v2;
    // The corners are mapped into the handle's parameters, and a negative factor turns their order
    // round: su = -1 and ou = 0 map 0..2 to 0..-2. The min and max below put the bounds back in
    // rising order.
    m.to_occ(range.low(), u1, v1);
    m.to_occ(range.high(), u2, v2);
    return occ_guard(geom_error::construction_failed, "surface approximation", [&]() -> Handle(Geom_Surface) {
        Handle(Geom_RectangularTrimmedSurface) trimmed = new Geom_RectangularTrimmedSurface(
            m.h, std::min(u1, u2), std::max(u1, u2), std::min(v1, v2), std::max(v1, v2));
        GeomConvert_ApproxSurface approx(Handle(Geom_Surface)(trimmed), tol, GeomAbs_C2, GeomAbs_C2, 9, 9, 200, 1);
        // An approximation can have a result without meeting tol, so the error is checked as well.
        // Up to ten times tol is accepted, which is 1e-6 for the default of 1e-7. The geom_error
        // thrown here is no Standard_Failure and passes through the guard unchanged.
        if (!approx.HasResult() || approx.MaxError() > tol * 10)
            throw geom_error(geom_error::construction_failed, "surface approximation out of tolerance");
        return approx.Surface();
    });
}
