#include "app/gru/gru_Glyphs.h"

#include <cmath>

#include "app/atr/atr_String.h"
#include "app/gdr/gdr_Renderer.h"

void gru_StLine::DrawWire(gdr_Renderer& renderer, bool) const {
    renderer.SetColor(m_Color);
    renderer.BeginPrimitive(1);
    renderer.AddVertex(m_A);
    renderer.AddVertex(m_B);
    renderer.EndPrimitive(0);
}

void gru_Arrow::DrawWire(gdr_Renderer& renderer, bool) const {
    const g3d_Vector v = m_Vector;
    const double length = v.Length();
    if (!(length > 0.0)) return;
    const g3d_Vector u = v.Unit();
    // Across the arrow in the drawing plane (square to it and to z; to x when it runs along z),
    // so that an arrow drawn in a plane seen face on, as a sketch's dimensions are, shows its head.
    g3d_Vector across = g3d_Vector(0, 0, 1).Cross(u);
    if (across.Length() < 1e-6) across = g3d_Vector(1, 0, 0).Cross(u);
    across = across.Unit();
    const double head = length * m_HeadPercent / 100.0;
    const g3d_Point tip = m_Point;
    const auto at = [&](double back, double side) {
        return g3d_Point(float(tip.X() - back * u.X() + side * across.X()), float(tip.Y() - back * u.Y() + side * across.Y()),
                         float(tip.Z() - back * u.Z() + side * across.Z()));
    };
    renderer.SetColor(m_Color);
    renderer.BeginPrimitive(1);
    for (const g3d_Point& p : {at(length, 0), tip, at(2 * head, head), tip, at(2 * head, -head), tip}) renderer.AddVertex(p);
    renderer.EndPrimitive(0);
}

void gru_TextGlyph::DrawWire(gdr_Renderer& renderer, bool) const {
    renderer.SetColor(m_Color);
    if (!m_Font.empty()) renderer.SetFont(m_Font);
    renderer.DrawText(atr_String(m_Text), m_Point, 0, m_Alignment);
}

g3d_XForm gru_Text3D::CenterAtOrigin(float h) const {
    return g3d_XForm::Translation(-0.5 * gdr_Renderer::TextWidth(m_Text), -0.5 * h, 0.0);
}

void gru_Text3D::Draw(gdr_Renderer& renderer, bool, bool) const {
    if (!m_Font.empty()) renderer.SetFont(m_Font);
    renderer.DrawText(atr_String(m_Text), g3d_Point(0, 0, 0), 0);
}
