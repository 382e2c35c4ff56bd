#include "app/gsl/gsl_DirectionalDistance.h"

#include <cmath>
#include <limits>

#include "app/gsl/gsl_Util.h"

// The shapes touch for the motions t (along the unit direction u) of one closed interval: the
// Minkowski difference of two convex shapes is convex, and a line meets it in an interval. Its
// ends are contact events: a corner of one shape meeting the other, or two edges crossing. All
// events are gathered (for every t, not only t >= 0); their least and greatest t bound the
// interval.

namespace {

struct V {
    double x, y, z;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(V a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(V a) { return std::sqrt(Dot(a, a)); }
V Of(const gsl_Point& p) { return {p.X(), p.Y(), p.Z()}; }

// The contact interval with the points of its two ends.
struct Events {
    bool any = false;
    double lo = 0.0, hi = 0.0;
    V atLo{0, 0, 0}, atHi{0, 0, 0};
    void Add(double t, V p) {
        if (!any || t < lo) {
            lo = t;
            atLo = p;
        }
        if (!any || t > hi) {
            hi = t;
            atHi = p;
        }
        any = true;
    }
};

// Ray p + t u against the segment q0-q1 (every t). The contact point is on the segment, or p
// itself with pointIsContact.
void RaySegment(V p, V u, V q0, V q1, double tol, Events& ev, bool pointIsContact) {
    const V f = q1 - q0;
    const double lf = Len(f);
    const V w = q0 - p;
    const V n = Cross(u, f);
    const double ln = Len(n);
    if (lf <= tol) {   // the segment is a point
        const double t = Dot(w, u);
        if (Len(w - u * t) <= tol) ev.Add(t, pointIsContact ? p : q0);
        return;
    }
    if (ln <= 1e-12 * lf) {   // parallel: contact only when on one line, from end to end
        const double t0 = Dot(w, u);
        if (Len(w - u * t0) > tol) return;
        ev.Add(t0, pointIsContact ? p : q0);
        ev.Add(Dot(q1 - p, u), pointIsContact ? p : q1);
        return;
    }
    if (std::fabs(Dot(w, n)) / ln > tol) return;   // skew lines: they never meet
    // p + t u = q0 + r f, solved within the plane of u and f.
    const double t = Dot(Cross(w, f), n) / (ln * ln);
    const double r = Dot(Cross(w, u), n) / (ln * ln);
    const double slack = tol / lf;
    if (r < -slack || r > 1.0 + slack) return;
    ev.Add(t, pointIsContact ? p : q0 + f * r);
}

// Segment a0-a1 moving along u against segment b0-b1; contact points on b.
void SegSeg(V a0, V a1, V b0, V b1, V u, double tol, Events& ev) {
    const V e = a1 - a0, f = b1 - b0;
    const double le = Len(e), lf = Len(f);
    const double det = Dot(e, Cross(f, u));   // columns e, -f, u up to sign
    if (le > tol && lf > tol && std::fabs(det) > 1e-9 * le * lf) {
        // a0 + s e + t u = b0 + r f.
        const V w = b0 - a0;
        const double s = Dot(w, Cross(f, u)) / det;
        const double r = -Dot(e, Cross(w, u)) / det;
        const double t = Dot(e, Cross(f, w)) / det;
        const double se = tol / le, sf = tol / lf;
        if (s >= -se && s <= 1.0 + se && r >= -sf && r <= 1.0 + sf) ev.Add(t, b0 + f * r);
        return;
    }
    // Directions in one plane: the contacts are end points meeting the other segment.
    RaySegment(a0, u, b0, b1, tol, ev, false);
    RaySegment(a1, u, b0, b1, tol, ev, false);
    // b's end points met by the moving segment: b's point travelling against u meets the
    // segment after the same distance.
    RaySegment(b0, u * -1.0, a0, a1, tol, ev, true);
    RaySegment(b1, u * -1.0, a0, a1, tol, ev, true);
}

// Ray p + t u against the triangle's plane, kept when the hit lies inside the triangle.
void RayTriangle(V p, V u, const V t[3], double tol, Events& ev, bool pointIsContact) {
    const V n = Cross(t[1] - t[0], t[2] - t[0]);
    const double ln = Len(n);
    if (ln <= 1e-300) return;
    const V nu = n * (1.0 / ln);
    const double d = Dot(u, nu);
    if (std::fabs(d) < 1e-12) return;   // parallel: the edge tests take it
    const double s = Dot(t[0] - p, nu) / d;
    const V q = p + u * s;
    for (int k = 0; k < 3; ++k) {
        const V edge = t[(k + 1) % 3] - t[k];
        const double le = Len(edge);
        if (le <= 0.0) continue;
        // Signed distance of q inside the triangle from this edge.
        if (Dot(Cross(edge, q - t[k]), nu) / le < -tol) return;
    }
    ev.Add(s, pointIsContact ? p : q);
}

// The answer from the interval, as the header says.
bool Finish(const Events& ev, const bool* flags, double tol, gsl_Point* point, double& dist) {
    if (!ev.any) return false;
    const bool bothWays = flags && flags[0];
    double t = 0.0;
    V at{0, 0, 0};
    if (ev.lo >= 0.0) {
        t = ev.lo;
        at = ev.atLo;
    } else if (ev.hi < -tol) {
        if (!bothWays) return false;   // only backwards
        t = ev.hi;
        at = ev.atHi;
    } else {   // touching or overlapping already
        t = 0.0;
        at = std::fabs(ev.lo) < std::fabs(ev.hi) ? ev.atLo : ev.atHi;
    }
    if (std::fabs(t) < std::fabs(dist)) {
        dist = t;
        if (point) point->Set(at.x, at.y, at.z);
    }
    return true;
}

double Tol(double tol) { return tol > 0.0 ? tol : gsl_Util::GetTolerance(); }

bool UnitOf(const gsl_Vector& dir, V& u) {
    const V d{dir.StoredX(), dir.StoredY(), dir.StoredZ()};
    const double l = Len(d);
    if (!(l > 0.0)) return false;
    u = d * (1.0 / l);
    return true;
}

// Quick rejection: the shapes seen along u (projected on a plane across it) do not overlap.
bool ApartAcross(V u, const V* a, int na, const V* b, int nb, double tol) {
    const V helper = std::fabs(u.x) < 0.9 ? V{1, 0, 0} : V{0, 1, 0};
    const V v = Cross(u, helper) * (1.0 / Len(Cross(u, helper)));
    const V w = Cross(u, v);
    for (V axis : {v, w}) {
        double alo = std::numeric_limits<double>::max(), ahi = -alo, blo = alo, bhi = -alo;
        for (int i = 0; i < na; ++i) {
            const double x = Dot(a[i], axis);
            alo = std::fmin(alo, x);
            ahi = std::fmax(ahi, x);
        }
        for (int i = 0; i < nb; ++i) {
            const double x = Dot(b[i], axis);
            blo = std::fmin(blo, x);
            bhi = std::fmax(bhi, x);
        }
        if (alo > bhi + tol || blo > ahi + tol) return true;
    }
    return false;
}

}  // namespace

bool gsl_TriTriMinDirectionalDist(const gsl_Vector& dir, const gsl_Point& a0, const gsl_Point& a1, const gsl_Point& a2,
                                  const gsl_Point& b0, const gsl_Point& b1, const gsl_Point& b2, const bool* flags,
                                  double tol, gsl_Point* point, double& dist) {
    V u;
    if (!UnitOf(dir, u)) return false;
    tol = Tol(tol);
    const V a[3] = {Of(a0), Of(a1), Of(a2)};
    const V b[3] = {Of(b0), Of(b1), Of(b2)};
    if (ApartAcross(u, a, 3, b, 3, tol)) return false;
    Events ev;
    for (const V& p : a) RayTriangle(p, u, b, tol, ev, false);
    // b's corners travelling against u meet a after the same distance.
    for (const V& p : b) RayTriangle(p, u * -1.0, a, tol, ev, true);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) SegSeg(a[i], a[(i + 1) % 3], b[j], b[(j + 1) % 3], u, tol, ev);
    return Finish(ev, flags, tol, point, dist);
}

bool gsl_InPlaneSegSegMinDirectionalDist(const gsl_Vector& dir, const gsl_Point& a0, const gsl_Point& a1,
                                         const gsl_Point& b0, const gsl_Point& b1, const bool* flags, double tol,
                                         gsl_Point* point, double& dist) {
    V u;
    if (!UnitOf(dir, u)) return false;
    tol = Tol(tol);
    const V a[2] = {Of(a0), Of(a1)};
    const V b[2] = {Of(b0), Of(b1)};
    if (ApartAcross(u, a, 2, b, 2, tol)) return false;
    Events ev;
    SegSeg(a[0], a[1], b[0], b[1], u, tol, ev);
    return Finish(ev, flags, tol, point, dist);
}
