/*
 * Axis-aligned box arithmetic resting on one convention: a box is empty when its maximum lies
 * below its minimum on at least one axis. Clear sets up that state and Add leaves it by taking the
 * first point as both corners. The corners of an empty box are only placeholders, so measuring and
 * overlap queries test IsEmpty before using them. Center does not, and gives (-0.5, -0.5, -0.5)
 * for a cleared box.
 */
#include "app/gsl/gsl_BBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/gsl/gsl_Matrix.h"

gsl_BBox::gsl_BBox() { Clear(); }

gsl_BBox::gsl_BBox(const gsl_Point& a, const gsl_Point& b) {
    Clear();
    Add(a);
    Add(b);
}

void gsl_BBox::Clear() {
    m_Min.Set(0, 0, 0);
    m_Max.Set(-1, -1, -1);
}

bool gsl_BBox::IsEmpty() const { return m_Max.X() < m_Min.X() || m_Max.Y() < m_Min.Y() || m_Max.Z() < m_Min.Z(); }

gsl_BBox& gsl_BBox::Add(const gsl_Point& p) {
    // Placeholder corners must not enter the min and max below: adding (5, 5, 5) to a cleared box
    // would otherwise span 0 to 5.
    if (IsEmpty()) {
        m_Min.Set(p.X(), p.Y(), p.Z());
        m_Max.Set(p.X(), p.Y(), p.Z());
    } else {
        m_Min.Set(std::min(m_Min.X(), p.X()), std::min(m_Min.Y(), p.Y()), std::min(m_Min.Z(), p.Z()));
        m_Max.Set(std::max(m_Max.X(), p.X()), std::max(m_Max.Y(), p.Y()), std::max(m_Max.Z(), p.Z()));
    }
    return *this;
}

gsl_BBox& gsl_BBox::Add(const gsl_BBox& b) {
    if (!b.IsEmpty()) {
        Add(b.m_Min);
        Add(b.m_Max);
    }
    return *this;
}

gsl_BBox& gsl_BBox::Enlarge(double d) {
    if (!IsEmpty()) {
        // A negative d shrinks the box, and one larger than half a side empties it: 0 to 2 with d
        // = -2 becomes 2 to 0.
        m_Min.Set(m_Min.X() - d, m_Min.Y() - d, m_Min.Z() - d);
        m_Max.Set(m_Max.X() + d, m_Max.Y() + d, m_Max.Z() + d);
    }
    return *this;
}

gsl_Point gsl_BBox::Center() const {
    return {(m_Min.X() + m_Max.X()) / 2, (m_Min.Y() + m_Max.Y()) / 2, (m_Min.Z() + m_Max.Z()) / 2};
}

double gsl_BBox::Size() const { return IsEmpty() ? -1.0 : m_Min.GetDistance(m_Max); }

double gsl_BBox::Diag() const { return IsEmpty() ? -1.0 : m_Min.GetSquaredDistance(m_Max); }

gsl_Vector gsl_BBox::GetExtentVector() const {
    if (IsEmpty()) return {};
    return gsl_Vector(m_Min, m_Max);
}

void gsl_BBox::GetExtent(gsl_Point& center, double& radius) const {
    center = Center();
    radius = IsEmpty() ? -1.0 : Size() / 2;
}

bool gsl_BBox::Intersect(const gsl_BBox& o, double tol) const {
    if (IsEmpty() || o.IsEmpty()) return false;
    // Boxes overlap only if their ranges do on all three axes; ranges 0 to 1 and 1.5 to 2 meet
    // once tol reaches 0.5.
    return m_Min.X() <= o.m_Max.X() + tol && o.m_Min.X() <= m_Max.X() + tol && m_Min.Y() <= o.m_Max.Y() + tol &&
           o.m_Min.Y() <= m_Max.Y() + tol && m_Min.Z() <= o.m_Max.Z() + tol && o.m_Min.Z() <= m_Max.Z() + tol;
}

bool gsl_BBox::Contains(const gsl_Point& p, double tol) const {
    if (IsEmpty()) return false;
    return p.X() >= m_Min.X() - tol && p.X() <= m_Max.X() + tol && p.Y() >= m_Min.Y() - tol &&
           p.Y() <= m_Max.Y() + tol && p.Z() >= m_Min.Z() - tol && p.Z() <= m_Max.Z() + tol;
}

double gsl_BBox::Distance(const gsl_Point& p) const {
    if (IsEmpty()) return std::numeric_limits<double>::infinity();
    const double q[3] = {p.X(), p.Y(), p.Z()};
    const double lo[3] = {m_Min.X(), m_Min.Y(), m_Min.Z()};
    const double hi[3] = {m_Max.X(), m_Max.Y(), m_Max.Z()};
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        // An axis adds only the amount by which p lies outside its range: for a box from 0 to 1,
        // the point (4, 5, 0.5) gives 3, 4 and 0, so distance 5.
        const double d = q[i] < lo[i] ? lo[i] - q[i] : q[i] > hi[i] ? q[i] - hi[i] : 0.0;
        sum += d * d;
    }
    return std::sqrt(sum);
}

gsl_BBox gsl_BBox::Transform(const gsl_Matrix& m) const {
    gsl_BBox out;
    if (IsEmpty()) return out;
    // The bits of i pick the corner, so 5 means maximum x, minimum y, maximum z. All eight are
    // needed because a rotation can make any of them extreme.
    for (int i = 0; i < 8; ++i)
        out.Add(m.Transform(gsl_Point(i & 1 ? m_Max.X() : m_Min.X(), i & 2 ? m_Max.Y() : m_Min.Y(),
                                      i & 4 ? m_Max.Z() : m_Min.Z())));
    return out;
}
