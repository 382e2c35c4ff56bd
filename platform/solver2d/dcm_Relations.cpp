// The residual of every relation kind, over the geometry parameters of DCM_Solver.h: a point
// (x, y); a line (angle a, offset d: the points p with n.(p - anchor) = d, n = (-sin a, cos a));
// a circle
// (centre, radius); an ellipse (centre, axis angle, major and minor radius); a spline (its
// control points). Distances to circles and ellipses are measured to their centres. Residuals
// are in lengths or in sines of angles, so that one tolerance serves both at unit size.
#include "solver2d/dcm_Relations.h"

#include <algorithm>
#include <cmath>

#include "solver2d/dcm_Nodes.h"
#include "solver2d/dcm_Spline.h"

namespace dcm {

namespace {

// These kinds keep a position in their first two parameters, so X() and Y() are meaningful for
// them; on a line the same slots hold angle and offset.
bool Centred(int k) { return k == kPoint || k == kCircle || k == kEllipse; }
bool Axial(int k) { return k == kLine || k == kEllipse; }

// Finds the position of the first geometry of kind `a` and of a second of kind `b` in a pair,
// either order; -1 when the pair is not (a, b).
int Ordered(const int* gk, int a, int b) {
    // The result indexes the geometry of kind `a`, so callers reach its partner as 1 minus the
    // result. With a == b a matching pair gives 0.
    if (gk[0] == a && gk[1] == b) return 0;
    if (gk[0] == b && gk[1] == a) return 1;
    return -1;
}

// A view into the local parameter vector that owns nothing. The accessors do not check the kind:
// A() reads slot 2 for an ellipse and slot 0 for anything else, and R() is a radius only on a
// circle.
template <class T> struct Geo {
    const T* x;
    int k;
    double ax = 0, ay = 0; // a line's anchor
    T X() const { return x[0]; }
    T Y() const { return x[1]; }
    T A() const { return k == kEllipse ? x[2] : x[0]; } // axis angle of a line or ellipse
    T D() const { return x[1]; }                       // offset of a line
    T R() const { return x[2]; }                       // radius of a circle
    T Major() const { return x[3]; }
    T Minor() const { return x[4]; }
};

template <class T> T Hypot(T dx, T dy) {
    using std::sqrt;
    // The unqualified call picks the Dual overload for duals, which gives slope 0 when the two
    // points coincide instead of an infinite one.
    return sqrt(dx * dx + dy * dy);
}

// Signed distance of a position from a line.
template <class T> T Side(const Geo<T>& line, T px, T py) {
    using std::cos;
    using std::sin;
    // Positive on the side the normal (-sin a, cos a) points to. With a = 0, d = 2 and the anchor
    // at the origin, the point (5, 7) gives 7 - 2 = 5.
    const T a = line.x[0];
    return (T(0.0) - sin(a)) * (px - T(line.ax)) + cos(a) * (py - T(line.ay)) - line.x[1];
}

// The point of a line nearest its anchor.
template <class T> void OnLine(const Geo<T>& line, T& px, T& py) {
    using std::cos;
    using std::sin;
    // Steps from the anchor by the offset along the normal, so Side of the result from the same
    // line is 0.
    px = T(line.ax) - sin(line.x[0]) * line.x[1];
    py = T(line.ay) + cos(line.x[0]) * line.x[1];
}

// The signed quantity whose sign is the relation's side or sense (see CaptureSense).
template <class T> T SignedPart(const RelView& r, const Geo<T>* g) {
    using std::cos;
    using std::sin;
    const int* gk = r.gk;
    // Only these two kinds carry a signed quantity; the rest fall through to 1. The line is looked
    // for in either place, so the sign does not depend on the order of the pair.
    if (r.kind == 0 || r.kind == 7) {
        int o = Ordered(gk, kLine, kPoint);
        if (o < 0) o = Ordered(gk, kLine, kCircle);
        if (o < 0) o = Ordered(gk, kLine, kEllipse);
        if (o >= 0) return Side(g[o], g[1 - o].X(), g[1 - o].Y());
        if (gk[0] == kLine && gk[1] == kLine) {
            // The first line's point from the second.
            T qx, qy;
            OnLine(g[0], qx, qy);
            return Side(g[1], qx, qy);
        }
        // Projects the step from geometry 0 to geometry 1 on `dir`, so swapping the two flips the
        // sign. With dir (1, 0), the points (1, 1) and (4, 9) give 3.
        if (r.kind == 0 && r.directed)
            return T(r.dir[0]) * (g[1].X() - g[0].X()) + T(r.dir[1]) * (g[1].Y() - g[0].Y());
    }
    return T(1.0);
}

} // namespace

// Must agree with Residual case by case: Evaluate reads this many entries of its output and
// advances the row index by the same number. The largest count, 5, has to fit the 8-entry buffers
// there.
int RowCount(int kind, int ng, const int* gk, bool help0, bool help1) {
    const bool pair = ng == 2;
    switch (kind) {
    case 0:
        if (!pair || gk[0] == kSpline || gk[1] == kSpline) return 0;
        return 1;
    case 1:
    case 4:
    case 5:
        return pair && Axial(gk[0]) && Axial(gk[1]) ? 1 : 0;
    case 2:
        return pair && Centred(gk[0]) && Centred(gk[1]) ? 2 : 0;
    case 3:
        return ng == 1 && gk[0] == kCircle ? 1 : 0;
    case 10:
    case 11:
        return ng == 1 && gk[0] == kEllipse ? 1 : 0;
    case 6: {
        if (!pair) return 0;
        if (gk[0] == kPoint && gk[1] == kPoint) return 2;
        // Two points were handled above, so at most one place holds a point here, and `o` is the
        // place of the other geometry.
        const int o = gk[0] == kPoint ? 1 : (gk[1] == kPoint ? 0 : -1);
        if (o >= 0) {
            const bool help = o == 0 ? help0 : help1;
            switch (gk[o]) {
            case kLine: return 1;
            // Without a help parameter one distance row is enough. With one there are two
            // coordinate rows, but a free help value adds an unknown, so the net freedom removed
            // is the same.
            case kCircle: return help ? 2 : 1;
            case kEllipse:
            case kSpline: return 2;
            default: return 0;
            }
        }
        if (gk[0] != gk[1]) return 0;
        switch (gk[0]) {
        case kLine: return 2;
        case kCircle: return 3;
        case kEllipse: return 5;
        default: return 0;
        }
    }
    case 7:
        if (!pair) return 0;
        if (Ordered(gk, kLine, kCircle) >= 0 || Ordered(gk, kLine, kEllipse) >= 0) return 1;
        return gk[0] == kCircle && gk[1] == kCircle ? 1 : 0;
    case 9:
        // The third geometry is the mirror axis, and the two mirrored ones must be of the same
        // kind.
        if (ng != 3 || gk[2] != kLine || gk[0] != gk[1]) return 0;
        if (gk[0] == kPoint || gk[0] == kLine) return 2;
        return gk[0] == kCircle ? 3 : 0;
    case 12:
        return pair && gk[0] == kCircle && gk[1] == kCircle ? 1 : 0;
    case 13:
        return ng == 4 && gk[0] == kPoint && gk[1] == kPoint && gk[2] == kPoint && gk[3] == kPoint
                   ? 1
                   : 0;
    case 14:
        return ng == 3 && gk[0] == kPoint && gk[1] == kPoint && gk[2] == kPoint ? 2 : 0;
    case 18:
        return pair && (Ordered(gk, kLine, kCircle) >= 0 || Ordered(gk, kLine, kEllipse) >= 0)
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

int RowCount(const RelView& r) { return RowCount(r.kind, r.ng, r.gk, r.help[0] >= 0, r.help[1] >= 0); }

// True where Residual has no form without a curve parameter; Prepare then adds an unknown of the
// relation's own if no live one is supplied. A circle is left out because its distance row works
// alone.
bool NeedsHelp(int kind, int ng, const int* gk, int which) {
    if (kind != 6 || ng != 2 || which < 0 || which > 1) return false;
    return gk[1 - which] == kPoint && (gk[which] == kEllipse || gk[which] == kSpline);
}

bool AcceptsHelp(int kind, int ng, const int* gk, int which) {
    if (kind != 6 || ng != 2 || which < 0 || which > 1) return false;
    const int k = gk[which];
    return gk[1 - which] == kPoint && (k == kCircle || k == kEllipse || k == kSpline);
}

bool HasSense(int kind, int ng, const int* gk) {
    if (ng != 2) return false;
    if (kind == 1) return true;
    if (kind == 7) return true;
    // A distance between two centred geometries has no remembered side even when directed, since
    // `dir` already fixes the sign; EvaluateAlone then uses a sense of 1.
    if (kind == 0) {
        return gk[0] == kLine || gk[1] == kLine;
    }
    return false;
}

// `x` is the local vector of the relation, indexed by `at` and `valueAt`, not the unknowns of the
// component. The result is the factor or case selector that Residual reads from `sense`.
double CaptureSense(const RelView& r, const double* x) {
    Geo<double> g[4];
    for (int i = 0; i < r.ng; ++i) g[i] = {x + r.at[i], r.gk[i], r.anchor[i][0], r.anchor[i][1]};
    if (r.kind == 1) {
        // The counter-clockwise angle from the first line to the second, modulo a half turn:
        // sense 1 when it is nearer the value, -1 when its supplement is.
        const double pi = std::acos(-1.0);
        // fmod keeps the sign of its first argument, hence the shift into [0, pi). Lines at 10 and
        // 160 degrees with a value of 30 give a = 150; the supplement 30 is nearer, so the sense
        // is -1 and the residual sin(150 + 30) is 0.
        double a = std::fmod(g[1].A() - g[0].A(), pi);
        if (a < 0) a += pi;
        const double v = r.valueAt >= 0 ? x[r.valueAt] : r.value;
        return std::fabs(a - v) <= std::fabs((pi - a) - v) ? 1.0 : -1.0;
    }
    if (r.kind == 7 && r.gk[0] == kCircle && r.gk[1] == kCircle) {
        const double c = std::hypot(g[1].X() - g[0].X(), g[1].Y() - g[0].Y());
        // Compares the centre distance with the sum and with the difference of the radii and takes
        // the nearer, the sum on a tie. Radii 5 and 2 at distance 3.2 miss by 3.8 and 0.2, so the
        // inner contact wins with sense 2.
        const double ext = std::fabs(c - (g[0].R() + g[1].R()));
        const double in = std::fabs(c - std::fabs(g[0].R() - g[1].R()));
        if (ext <= in) return 1.0;
        // The sign tells which circle is the larger, so that Residual can subtract the radii in a
        // fixed order without an absolute value, which would have a kink at equal radii.
        return g[0].R() >= g[1].R() ? 2.0 : -2.0;
    }
    if (r.kind == 0 && r.directed && r.gk[0] != kLine && r.gk[1] != kLine) {
        return SignedPart(r, g) >= 0 ? 1.0 : -1.0;
    }
    return SignedPart(r, g) >= 0 ? 1.0 : -1.0;
}

// The result must use the same parametrisation as the help rows in Residual, otherwise the solve
// would start from a point elsewhere on the curve.
double PlaceHelp(const RelView& r, const double* x, int which) {
    const Geo<double> curve{x + r.at[which], r.gk[which]};
    const Geo<double> pt{x + r.at[1 - which], r.gk[1 - which]};
    if (curve.k == kCircle) return std::atan2(pt.Y() - curve.Y(), pt.X() - curve.X());
    if (curve.k == kEllipse) {
        const double c = std::cos(curve.A()), s = std::sin(curve.A());
        const double dx = pt.X() - curve.X(), dy = pt.Y() - curve.Y();
        // Turns the offset from the centre into the ellipse's own axes.
        const double u = c * dx + s * dy, v = -s * dx + c * dy;
        // Dividing by the radii gives the parameter t of (major cos t, minor sin t), not the polar
        // angle. It marks where the ray from the centre to the point crosses the ellipse, which is
        // the point itself when it already lies on the curve.
        return std::atan2(v / curve.Minor(), u / curve.Major());
    }
    if (curve.k == kSpline) {
        // Nearest of a sampling, then a few Newton steps on the squared distance.
        const Geom& g = *r.geom[which];
        const double t0 = SplineStart(g), t1 = SplineEnd(g);
        double best = t0, bestD = 1e300;
        // The sampling grows with the number of control points, as a longer spline can have more
        // local minima; Newton alone would settle in whichever is closest to its start.
        const int samples = 64 * std::max(1, static_cast<int>(g.p.size() / 2));
        for (int i = 0; i <= samples; ++i) {
            const double t = t0 + (t1 - t0) * i / samples;
            double q[2];
            SplinePoint<double>(g, curve.x, t, q);
            const double d = std::hypot(q[0] - pt.X(), q[1] - pt.Y());
            if (d < bestD) bestD = d, best = t;
        }
        for (int it = 0; it < 20; ++it) {
            Dual q[2];
            // The control points enter as constants and only the parameter has derivative 1, so
            // q[].d is the tangent of the curve.
            std::vector<Dual> cp(curve.x, curve.x + g.p.size());
            SplinePoint<Dual>(g, cp.data(), Dual(best, 1.0), q);
            // `f` is half the slope of the squared distance. `fp` leaves out the curvature term
            // and so cannot be negative, which keeps each step pointing downhill.
            const double f = (q[0].v - pt.X()) * q[0].d + (q[1].v - pt.Y()) * q[1].d;
            const double fp = q[0].d * q[0].d + q[1].d * q[1].d;
            // A vanishing tangent gives no direction to move in, and dividing by it would fail.
            if (fp <= 0) break;
            // Keeps the parameter within the spline's range. When the nearest point is an end, the
            // clamped step returns the same value and the test below stops the loop.
            const double next = std::clamp(best - f / fp, t0, t1);
            if (std::fabs(next - best) < 1e-14 * (1 + std::fabs(best))) break;
            best = next;
        }
        return best;
    }
    return 0;
}

template <class T> void Residual(const RelView& r, const T* x, T* out) {
    using std::cos;
    using std::sin;
    using std::sqrt;
    Geo<T> g[4];
    for (int i = 0; i < r.ng; ++i) g[i] = {x + r.at[i], r.gk[i], r.anchor[i][0], r.anchor[i][1]};
    // A value carried by a variable is read from `x`, so its derivative reaches the Jacobian; a
    // plain value is a constant.
    const T v = r.valueAt >= 0 ? x[r.valueAt] : T(r.value);
    const T s(r.sense);
    const int* gk = r.gk;
    switch (r.kind) {
    case 0: {
        // True when at least one of the two is a line. The signed distance times the sense keeps
        // the geometry on its side: a side of -5 with sense -1 meets a value of 5.
        if ((gk[0] == kLine) != (gk[1] == kLine) || (gk[0] == kLine && gk[1] == kLine)) {
            out[0] = s * SignedPart(r, g) - v;
        } else if (r.directed) {
            out[0] = s * SignedPart(r, g) - v;
        } else {
            // Unsigned, so the centres may turn freely about each other.
            out[0] = Hypot(g[1].X() - g[0].X(), g[1].Y() - g[0].Y()) - v;
        }
        return;
    }
    case 1:
        // The sine vanishes at every half turn, so reversing a line's direction changes nothing;
        // the sense chooses between the value and its supplement.
        out[0] = sin(g[1].A() - g[0].A() - s * v);
        return;
    case 2:
        out[0] = g[1].X() - g[0].X();
        out[1] = g[1].Y() - g[0].Y();
        return;
    case 3:
        out[0] = g[0].R() - v;
        return;
    case 10:
        out[0] = g[0].Major() - v;
        return;
    case 11:
        out[0] = g[0].Minor() - v;
        return;
    case 4:
        out[0] = sin(g[1].A() - g[0].A());
        return;
    case 5:
        out[0] = cos(g[1].A() - g[0].A());
        return;
    case 6: {
        if (gk[0] == kPoint && gk[1] == kPoint) {
            out[0] = g[1].X() - g[0].X();
            out[1] = g[1].Y() - g[0].Y();
            return;
        }
        const int o = gk[0] == kPoint ? 1 : (gk[1] == kPoint ? 0 : -1);
        if (o >= 0) {
            const Geo<T>& c = g[o];
            const Geo<T>& p = g[1 - o];
            switch (c.k) {
            case kLine:
                out[0] = Side(c, p.X(), p.Y());
                return;
            case kCircle:
                if (r.help[o] < 0) {
                    // Zero on the circle, negative inside it and positive outside.
                    out[0] = Hypot(p.X() - c.X(), p.Y() - c.Y()) - c.R();
                } else {
                    const T t = x[r.help[o]];
                    out[0] = p.X() - (c.X() + c.R() * cos(t));
                    out[1] = p.Y() - (c.Y() + c.R() * sin(t));
                }
                return;
            case kEllipse: {
                const T t = x[r.help[o]];
                // The point in the ellipse's own axes, turned by the axis angle and moved to the
                // centre below. PlaceHelp inverts this mapping.
                const T u = c.Major() * cos(t), w = c.Minor() * sin(t);
                const T ca = cos(c.A()), sa = sin(c.A());
                out[0] = p.X() - (c.X() + ca * u - sa * w);
                out[1] = p.Y() - (c.Y() + sa * u + ca * w);
                return;
            }
            case kSpline: {
                T q[2];
                // The control points are passed in the scalar type T along with the parameter, so
                // both get derivatives; the Geom supplies the rest of the spline's definition.
                SplinePoint<T>(*r.geom[o], c.x, x[r.help[o]], q);
                out[0] = p.X() - q[0];
                out[1] = p.Y() - q[1];
                return;
            }
            default:
                return;
            }
        }
        switch (gk[0]) {
        case kLine: {
            // Accepts lines running in opposite directions. Offsets are not compared directly,
            // because they depend on each line's anchor and change sign with its direction; a
            // point of the first line is measured from the second instead.
            out[0] = sin(g[1].x[0] - g[0].x[0]);
            T qx, qy;
            OnLine(g[0], qx, qy);
            out[1] = Side(g[1], qx, qy);
            return;
        }
        case kCircle:
            out[0] = g[1].X() - g[0].X();
            out[1] = g[1].Y() - g[0].Y();
            out[2] = g[1].R() - g[0].R();
            return;
        case kEllipse:
            out[0] = g[1].X() - g[0].X();
            out[1] = g[1].Y() - g[0].Y();
            // An ellipse turned by half a turn is the same ellipse, so a sine is enough here.
            out[2] = sin(g[1].A() - g[0].A());
            out[3] = g[1].Major() - g[0].Major();
            out[4] = g[1].Minor() - g[0].Minor();
            return;
        default:
            return;
        }
    }
    case 7: {
        if (gk[0] == kCircle && gk[1] == kCircle) {
            const T c = Hypot(g[1].X() - g[0].X(), g[1].Y() - g[0].Y());
            // The exact comparison works because CaptureSense returns exactly 1, 2 or -2; these
            // are selectors here, not factors.
            if (r.sense == 1) out[0] = c - (g[0].R() + g[1].R());
            else if (r.sense == 2) out[0] = c - (g[0].R() - g[1].R());
            else out[0] = c - (g[1].R() - g[0].R());
            return;
        }
        int o = Ordered(gk, kLine, kCircle);
        if (o >= 0) {
            // The centre stays one radius from the line on the remembered side: with radius 3 and
            // sense -1, a side of -3 gives 0.
            out[0] = s * Side(g[o], g[1 - o].X(), g[1 - o].Y()) - g[1 - o].R();
            return;
        }
        o = Ordered(gk, kLine, kEllipse);
        const Geo<T>& e = g[1 - o];
        const T rel = e.A() - g[o].x[0];
        const T sr = sin(rel), cr = cos(rel);
        // Half the extent of the ellipse across the line, which is the centre distance at contact.
        // A line along the major axis gives the minor radius, and one square to it gives the
        // major.
        const T h = sqrt(e.Major() * e.Major() * sr * sr + e.Minor() * e.Minor() * cr * cr);
        out[0] = s * Side(g[o], e.X(), e.Y()) - h;
        return;
    }
    case 9: {
        const Geo<T>& m = g[2];
        const T ca = cos(m.x[0]), sa = sin(m.x[0]);
        if (gk[0] == kLine) {
            // Mirroring turns angle a into 2m - a. With the axis at 45 degrees, a line at 10 must
            // map to 80, or to 260, which the sine treats alike.
            out[0] = sin(g[0].x[0] + g[1].x[0] - T(2.0) * m.x[0]);
            // A point of the first line, mirrored, lies on the second.
            T qx, qy;
            OnLine(g[0], qx, qy);
            const T off = Side(m, qx, qy);
            // Moves the point back by twice its offset along the axis normal (-sa, ca). For an
            // axis on the x axis, (3, 2) has offset 2 and lands on (3, -2).
            const T mx = qx - T(2.0) * off * (T(0.0) - sa), my = qy - T(2.0) * off * ca;
            out[1] = Side(g[1], mx, my);
            return;
        }
        // Two conditions make a mirrored pair: the midpoint lies on the axis, and the segment
        // between the two has no part along it.
        out[0] = Side(m, (g[0].X() + g[1].X()) * T(0.5), (g[0].Y() + g[1].Y()) * T(0.5));
        out[1] = ca * (g[1].X() - g[0].X()) + sa * (g[1].Y() - g[0].Y());
        if (gk[0] == kCircle) out[2] = g[1].R() - g[0].R();
        return;
    }
    case 12:
        out[0] = g[1].R() - g[0].R();
        return;
    case 13:
        out[0] = Hypot(g[1].X() - g[0].X(), g[1].Y() - g[0].Y()) -
                 Hypot(g[3].X() - g[2].X(), g[3].Y() - g[2].Y());
        return;
    case 14:
        out[0] = g[2].X() - (g[0].X() + g[1].X()) * T(0.5);
        out[1] = g[2].Y() - (g[0].Y() + g[1].Y()) * T(0.5);
        return;
    case 18: {
        int o = Ordered(gk, kLine, kCircle);
        if (o < 0) o = Ordered(gk, kLine, kEllipse);
        // The target distance is 0, so either sign describes the same position and no sense is
        // needed.
        out[0] = Side(g[o], g[1 - o].X(), g[1 - o].Y());
        return;
    }
    default:
        return;
    }
}

// The header only declares the template, so each scalar type used elsewhere must be instantiated
// here; a new one needs its own line.
template void Residual<double>(const RelView&, const double*, double*);
template void Residual<Dual>(const RelView&, const Dual*, Dual*);

} // namespace dcm
