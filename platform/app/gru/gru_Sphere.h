#pragma once
// A sphere glyph (the mark of a picked point that has no entity of its own): a centre, a radius,
// and its resolution as the number of meridians and of parallels between the poles. Drawn in
// wire form as its meridians and parallels, line strips in the current colour.
#include "app/g3d/g3d_Color.h"
#include "app/g3d/g3d_Point.h"

class gdr_Renderer;

class gru_Sphere {
public:
    // Resolutions below 3 meridians or 1 parallel are raised to those.
    gru_Sphere(const g3d_Point& center, double radius, int meridians, int parallels);

    const g3d_Point& Center() const { return m_Center; }
    double Radius() const { return m_Radius; }
    int Meridians() const { return m_Meridians; }
    int Parallels() const { return m_Parallels; }
    const g3d_Color& Color() const { return m_Color; }
    void SetColor(const g3d_Color& color) { m_Color = color; }

    // One line strip per meridian (pole to pole) and per parallel (a closed ring); nothing for a
    // radius that is not positive and finite.
    void DrawWire(gdr_Renderer& renderer, bool flag) const;

private:
    g3d_Point m_Center;
    double m_Radius;
    int m_Meridians;
    int m_Parallels;
    g3d_Color m_Color{1, 1, 1, 1};
};
