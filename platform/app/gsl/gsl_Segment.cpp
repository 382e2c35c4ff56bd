#include "app/gsl/gsl_Segment.h"

#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Util.h"

namespace {
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
}  // namespace

gsl_Point gsl_Segment::ClosestPoint(const gsl_Point& p) const {
    const gsl_Vector d(m_Start, m_End);
    const double l2 = d.SquaredLength();
    if (l2 == 0.0) return m_Start;
    const double t = Clamp01(gsl_Vector(m_Start, p).Dot(d) / l2);
    return m_Start + d * t;
}

double gsl_Segment::GetDistance(const gsl_Segment& other, gsl_Segment& shortest) const {
    // Closest points of two segments (parameters s on this one, t on the other, both in [0, 1]).
    const gsl_Vector d1(m_Start, m_End);
    const gsl_Vector d2(other.m_Start, other.m_End);
    const gsl_Vector r(other.m_Start, m_Start);
    const double a = d1.SquaredLength(), e = d2.SquaredLength(), f = d2.Dot(r);
    double s = 0.0, t = 0.0;
    if (a == 0.0 && e == 0.0) {
        s = t = 0.0;
    } else if (a == 0.0) {
        t = Clamp01(f / e);
    } else {
        const double c = d1.Dot(r);
        if (e == 0.0) {
            s = Clamp01(-c / a);
        } else {
            const double b = d1.Dot(d2);
            const double denom = a * e - b * b;
            s = denom > 1e-14 * a * e ? Clamp01((b * f - c * e) / denom) : 0.0;
            t = (b * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = Clamp01(-c / a);
            } else if (t > 1.0) {
                t = 1.0;
                s = Clamp01((b - c) / a);
            }
        }
    }
    const gsl_Point p = m_Start + d1 * s;
    const gsl_Point q = other.m_Start + d2 * t;
    shortest.Set(p, q);
    return p.GetDistance(q);
}

bool gsl_Segment::Intersect(const gsl_StLine& line, gsl_Point& hit) const {
    // Closest points of the segment's carrier (parameter s) and the line (parameter t); the line
    // crosses the segment where they coincide and s lies in [0, 1].
    const gsl_Vector d1(m_Start, m_End);
    const gsl_Vector& d2 = line.Direction();
    const double len1 = d1.Length(), len2 = std::sqrt(d2.SquaredLength());
    if (len1 == 0.0 || len2 == 0.0) return false;
    const double a = d1.Dot(d1), b = d1.Dot(d2), c = d2.Dot(d2);
    const double denom = a * c - b * b;
    // |d1 x d2| / (|d1| |d2|) is the sine of the angle between them.
    if (denom <= 0.0 || std::sqrt(denom) / (len1 * len2) < 1e-12) return false;
    const gsl_Vector w(line.PointOn(), m_Start);
    const double d = d1.Dot(w), e = d2.Dot(w);
    const double s = (b * e - c * d) / denom;
    const double t = (a * e - b * d) / denom;
    const double tol = gsl_Util::GetTolerance();
    const double slack = tol / len1;
    if (s < -slack || s > 1.0 + slack) return false;
    const gsl_Point onSegment = m_Start + d1 * Clamp01(s);
    const gsl_Point onLine = line.PointOn() + d2 * t;
    if (onSegment.GetDistance(onLine) >= tol) return false;
    hit = onSegment;
    return true;
}
