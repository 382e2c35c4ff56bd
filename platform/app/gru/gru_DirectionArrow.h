#pragma once
// An arrow that shows a direction at a point (a face's normal, an edge's sense): its tail at the
// point, pointing along the vector, whose length is the arrow's. A default arrow sits at the
// origin with a zero vector and draws nothing.
#include "app/gru/gru_Glyphs.h"

class gru_DirectionArrow : public gru_Arrow {
public:
    gru_DirectionArrow() : gru_DirectionArrow(g3d_Point(0, 0, 0), g3d_Vector(0, 0, 0)) {}
    gru_DirectionArrow(const g3d_Point& point, const g3d_Vector& vector)
        : gru_Arrow(Tip(point, vector), vector), m_Tail(point), m_Direction(vector) {}

    const g3d_Point& GetPoint() const { return m_Tail; }
    const g3d_Vector& GetVector() const { return m_Direction; }
    // Whether the arrow shows anything (a non-zero vector).
    bool IsNull() const { return !(m_Direction.Length() > 0.0); }

private:
    static g3d_Point Tip(const g3d_Point& p, const g3d_Vector& v) {
        return g3d_Point(p.X() + v.X(), p.Y() + v.Y(), p.Z() + v.Z());
    }
    g3d_Point m_Tail;
    g3d_Vector m_Direction;
};
