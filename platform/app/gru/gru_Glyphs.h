#pragma once
// The viewer's glyphs as drawing code builds them for dimensions and labels, drawn in wire form
// into a renderer (DrawWire; the flag is the viewer's and is not used):
//
//   gru_StLine:    a straight segment between two points (one line batch);
//   gru_Arrow:     an arrow with its tip at a point, pointing along a vector whose length is the
//                  arrow's length; its head is HeadRadiusPercent (default 20) percent of the
//                  length wide, drawn as the shaft and the two sides of the head, which open
//                  square to the vector and to z (to x when the vector runs along z);
//   gru_ArrowGlyph: the arrow as a glyph (the flag at construction: the tip at the point);
//   gru_TextGlyph: a text at a point with a font, colour and alignment code (one DrawText, which
//                  records the code);
//   gru_Text3D:    a text drawn at the origin of the renderer's current transform; CenterAtOrigin
//                  gives the transform that centres it there for a text height h.
#include <string>

#include "app/g3d/g3d_Color.h"
#include "app/g3d/g3d_Point.h"
#include "app/g3d/g3d_Vector.h"
#include "app/g3d/g3d_XForm.h"

class gdr_Renderer;

class gru_StLine {
public:
    gru_StLine(const g3d_Point& a, const g3d_Point& b) : m_A(a), m_B(b) {}
    void SetColor(const g3d_Color& color) { m_Color = color; }
    void DrawWire(gdr_Renderer& renderer, bool flag) const;

private:
    g3d_Point m_A, m_B;
    g3d_Color m_Color{1, 1, 1, 1};
};

class gru_Arrow {
public:
    gru_Arrow(const g3d_Point& point, const g3d_Vector& vector) : m_Point(point), m_Vector(vector) {}
    virtual ~gru_Arrow() = default;
    float GetHeadRadiusPercent() const { return m_HeadPercent; }
    void SetHeadRadiusPercent(float percent) { m_HeadPercent = percent; }
    void SetColor(const g3d_Color& color) { m_Color = color; }
    void DrawWire(gdr_Renderer& renderer, bool flag) const;

private:
    g3d_Point m_Point;
    g3d_Vector m_Vector;
    float m_HeadPercent = 20.0f;
    g3d_Color m_Color{1, 1, 1, 1};
};

class gru_ArrowGlyph : public gru_Arrow {
public:
    gru_ArrowGlyph(const g3d_Point& point, const g3d_Vector& vector, bool tipAtPoint)
        : gru_Arrow(point, vector), m_TipAtPoint(tipAtPoint) {}
    bool TipAtPoint() const { return m_TipAtPoint; }

private:
    bool m_TipAtPoint;
};

class gru_TextGlyph {
public:
    gru_TextGlyph(std::string text, const g3d_Point& point) : m_Text(std::move(text)), m_Point(point) {}
    void SetFont(const std::string& font) { m_Font = font; }
    void SetColor(const g3d_Color& color) { m_Color = color; }
    void SetAlignment(int code) { m_Alignment = code; }
    int Alignment() const { return m_Alignment; }
    void DrawWire(gdr_Renderer& renderer, bool flag) const;

private:
    std::string m_Text;
    g3d_Point m_Point;
    std::string m_Font;
    g3d_Color m_Color{1, 1, 1, 1};
    int m_Alignment = 0;
};

class gru_Text3D {
public:
    gru_Text3D(std::string text, std::string font) : m_Text(std::move(text)), m_Font(std::move(font)) {}
    // The translation that puts the text's middle at the origin: half its width (the renderer's
    // text-width rule, in model lengths at one per pixel) back along x, half of h down along y.
    g3d_XForm CenterAtOrigin(float h) const;
    void Draw(gdr_Renderer& renderer, bool flag, bool flag2) const;

private:
    std::string m_Text;
    std::string m_Font;
};
