#pragma once
// The viewer's 3-D vector: three floats (a direction or a displacement, never a position).
#include <cmath>

class g3d_Vector {
public:
    g3d_Vector() = default;
    g3d_Vector(float x, float y, float z) : m_X(x), m_Y(y), m_Z(z) {}

    float X() const { return m_X; }
    float Y() const { return m_Y; }
    float Z() const { return m_Z; }
    double Length() const { return std::sqrt(double(m_X) * m_X + double(m_Y) * m_Y + double(m_Z) * m_Z); }
    // The unit vector along this one; the zero vector stays zero.
    g3d_Vector Unit() const {
        const double n = Length();
        return n > 0 ? g3d_Vector(float(m_X / n), float(m_Y / n), float(m_Z / n)) : g3d_Vector();
    }
    double Dot(const g3d_Vector& o) const { return double(m_X) * o.m_X + double(m_Y) * o.m_Y + double(m_Z) * o.m_Z; }
    g3d_Vector Cross(const g3d_Vector& o) const {
        return {m_Y * o.m_Z - m_Z * o.m_Y, m_Z * o.m_X - m_X * o.m_Z, m_X * o.m_Y - m_Y * o.m_X};
    }
    bool operator==(const g3d_Vector& o) const = default;

private:
    float m_X = 0.0f, m_Y = 0.0f, m_Z = 0.0f;
};
