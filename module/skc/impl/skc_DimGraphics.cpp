// skc_PDO::DrawDimension: the arrows, dimension line or arc, extension lines and label of one
// dimension, built as the viewer's glyphs from the dimension's own geometry.
#include <cmath>
#include <optional>

#include "app/atr/atr_String.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gru/gru_Glyphs.h"
#include "app/omi/omi_Singleton.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimAxial.h"
#include "skc/impl/skc_DimDist.h"
#include "skc/impl/skc_DimObl.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_DisplayOptions.h"
#include "skc/impl/skc_PDO.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"

namespace {
// Sketch geometry is flat, so Z is dropped and the glyphs are placed at zero in the plane set by
// SetPlacementTransform.
g3d_Point G(const gsl_Point& p) { return g3d_Point(float(p.X()), float(p.Y()), 0.0f, 1.0f); }
g3d_Vector V(double x, double y) { return g3d_Vector(float(x), float(y), 0.0f); }

struct Unit {
    double x = 1, y = 0;
};
Unit UnitFrom(const gsl_Point& a, const gsl_Point& b) {
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y(), len = std::hypot(dx, dy);
    // Coincident points give the x direction instead of a zero vector, so arrows and tails still
    // have a direction to follow.
    return len > 0 ? Unit{dx / len, dy / len} : Unit{};
}
}  // namespace

void skc_PDO::DrawDimension(gdr_Renderer& r, const skc_Dim& dim, bool preview) {
    if (!m_Sketch) return;
    SetPlacementTransform(r);
    r.SetLineStyle(0);
    const auto rec = m_Lists.Dims().find(dim.GetID());
    g3d_Color color{1, 0, 0, 1};  // a preview has no record
    // A highlighted dimension keeps the red set above; only a record without highlight brings in
    // its own colour.
    if (rec != m_Lists.Dims().end() && !rec->second->highlight) color = ColorOfCode(rec->second->colorCode);
    r.SetColor(color);

    const double g = m_Options->_gridSize, h = m_Options->_dimensionTextHeight;
    gsl_Point e1, e2, anchor, x1, x2, x3, x4;
    int code = 0;
    dim.GetLeaderPoints(g, e1, e2, anchor, code);
    const bool extensions = dim.GetExtensionLines(g, x1, x2, x3, x4);
    std::optional<gru_ArrowGlyph> first, second;
    std::optional<gru_StLine> line, out1, out2;
    bool drawExtensions = false;
    const Unit u = UnitFrom(e1, e2);
    if (dynamic_cast<const skc_DimRad*>(&dim)) {
        // A radial dimension has one arrow, at e1, directed away from e2, and a line between the
        // two points.
        first.emplace(G(e1), V(-h * u.x, -h * u.y), true);
        line.emplace(G(e1), G(e2));
    } else if (dynamic_cast<const skc_DimAxial*>(&dim) || dynamic_cast<const skc_DimObl*>(&dim) ||
               dynamic_cast<const skc_DimDist*>(&dim)) {
        const gsl_Point mid((e1.X() + e2.X()) / 2, (e1.Y() + e2.Y()) / 2, 0);
        // The choice depends on the size on screen, not in the sketch, so zooming can change it. A
        // length of 0.5 at 10 pixels per unit is 5 pixels and takes the short form below.
        const double lengthPx = std::hypot(e2.X() - e1.X(), e2.Y() - e1.Y()) * r.GetPixelScale(G(mid));
        if (lengthPx >= 7.0) {
            first.emplace(G(e1), V(-h * u.x, -h * u.y), true);
            second.emplace(G(e2), V(h * u.x, h * u.y), true);
            line.emplace(G(e1), G(e2));
        } else {
            // Too short for arrows between the ends: they point in from 7-pixel tails outside.
            const double tail = PixelsToModel(r, 7.0, mid);
            // With e1 = (0, 0), u = (1, 0) and a tail of 2, o1 is (-2, 0) and its arrow is
            // directed along +x, towards e2; the second mirrors it. The variable line stays empty,
            // so nothing is drawn between the ends.
            const gsl_Point o1(e1.X() - tail * u.x, e1.Y() - tail * u.y, 0), o2(e2.X() + tail * u.x, e2.Y() + tail * u.y, 0);
            const Unit in1 = UnitFrom(o1, e1), in2 = UnitFrom(o2, e2);
            first.emplace(G(e1), V(h * in1.x, h * in1.y), true);
            second.emplace(G(e2), V(h * in2.x, h * in2.y), true);
            out1.emplace(G(e1), G(o1));
            out2.emplace(G(e2), G(o2));
            // Replaces the alignment that GetLeaderPoints chose; the anchor is kept.
            code = 8;
        }
        drawExtensions = true;
    } else if (const auto* ang = dynamic_cast<const skc_DimAng*>(&dim)) {
        gsl_Vector t1, t2;
        ang->GetArcTangent(e1, t1);
        ang->GetArcTangent(e2, t2);
        first.emplace(G(e1), V(h * t1.GetX(), h * t1.GetY()), true);
        second.emplace(G(e2), V(h * t2.GetX(), h * t2.GetY()), true);
        drawExtensions = true;
        // The arc is drawn from points already stored in the record, so without a record only the
        // arrows, extension lines and label can appear.
        if (rec != m_Lists.Dims().end() && rec->second->arcPointCount > 0)
            r.DrawPoints(3, rec->second->arcPointCount, rec->second->arcPoints.data());
    }
    for (auto* arrow : {&first, &second}) {
        // Glyphs that the chosen branch did not make are empty and skipped. Those drawn are new on
        // each call, so halving the head radius does not add up.
        if (!*arrow) continue;
        (*arrow)->SetHeadRadiusPercent((*arrow)->GetHeadRadiusPercent() / 2.0f);
        (*arrow)->SetColor(color);
        (*arrow)->DrawWire(r, false);
    }
    for (auto* l : {&line, &out1, &out2}) {
        if (!*l) continue;
        (*l)->SetColor(color);
        (*l)->DrawWire(r, false);
    }
    // The points x1 to x4 count only if GetExtensionLines answered true. Radial dimensions leave
    // drawExtensions false, and a preview omits these lines for every kind.
    if (drawExtensions && extensions && !preview) {
        for (const auto& [a, b] : {std::pair{x1, x2}, std::pair{x3, x4}}) {
            gru_StLine ext(G(a), G(b));
            ext.SetColor(color);
            ext.DrawWire(r, false);
        }
    }
    const bool names = omi_Singleton<skc_SessionOptions>::Instance().m_ShowParameterNames;
    // The label comes last and uses code as settled above, so the short form must have changed it
    // before this point.
    gru_TextGlyph label(dim.GetLabelText(*m_Sketch, m_Options->_dimensionPrecision, names).AsStdString(), G(anchor));
    label.SetFont(DimensionFont(h));
    label.SetColor(color);
    label.SetAlignment(code);
    label.DrawWire(r, false);
}
