#pragma once
// The viewer's point: four floats x, y, z and the homogeneous weight w (1 for a plain point).

class g3d_Point {
public:
    g3d_Point() = default;
    g3d_Point(float x, float y, float z, float w = 1.0f) : m_X(x), m_Y(y), m_Z(z), m_W(w) {}

    float X() const { return m_X; }
    float Y() const { return m_Y; }
    float Z() const { return m_Z; }
    float W() const { return m_W; }
    bool operator==(const g3d_Point& o) const = default;

private:
    float m_X = 0.0f, m_Y = 0.0f, m_Z = 0.0f, m_W = 1.0f;
};
