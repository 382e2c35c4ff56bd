// The display object's dimensions (arrows, lines, witness lines, labels) and the debug ids.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/atr/atr_String.h"
#include "app/atr/atr_Translate.h"
#include "app/g3d/g3d_XFormStack.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gru/gru_Glyphs.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_DimObl.h"
#include "ske/impl/ske_DimRad.h"
#include "ske/impl/ske_DimVer.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_SketchPDO.h"

namespace {

// Narrows to the single precision that glyphs, display points and the box work in; the dimension
// geometry itself is worked out in double.
g3d_Point G3(const gsl_Point& p) { return {float(p.X()), float(p.Y()), float(p.Z())}; }

// The integer part of a stored real, within the int range; NaN as 0.
long long ClampedInt(double v) {
    // NaN has to go first: std::clamp would hand it back unchanged, and turning it into an integer
    // is undefined.
    if (std::isnan(v)) return 0;
    constexpr double lo = double(std::numeric_limits<int>::min()), hi = double(std::numeric_limits<int>::max());
    // Clamping comes before the cast so that even an infinite value fits: 1e300 ends as
    // 2147483647, while -2.7 is cut towards zero to -2.
    return static_cast<long long>(std::trunc(std::clamp(v, lo, hi)));
}

void Arrow(gdr_Renderer& r, const gsl_Point& at, double vx, double vy, const g3d_Color& c) {
    gru_ArrowGlyph arrow(G3(at), g3d_Vector(float(vx), float(vy), 0.0f), true);
    arrow.SetHeadRadiusPercent(arrow.GetHeadRadiusPercent() / 2.0f);
    arrow.SetColor(c);
    arrow.DrawWire(r, false);
}

void Line(gdr_Renderer& r, const gsl_Point& a, const gsl_Point& b, const g3d_Color& c) {
    gru_StLine line(G3(a), G3(b));
    line.SetColor(c);
    line.DrawWire(r, false);
}

}  // namespace

std::string ske_SketchPDO::DimensionFont(double textHeight) {
    return "-*-helvetica-medium-r-*-*-*-" + std::to_string(ClampedInt(10.0 * textHeight)) + "-*-*-*-*-iso8859-1";
}

std::string ske_SketchPDO::FormatReadout(double value, int digits) {
    const int precision = std::clamp(digits, 0, 15);
    // A width-7 field with that many decimals; the length is asked first, so that any value fits.
    const int n = std::snprintf(nullptr, 0, "%7.*f", precision, value);
    // snprintf reports a failure as a negative count, which must not reach the size computation
    // below.
    if (n <= 0) return std::string();
    // The extra character is room for the terminating null that snprintf writes; the resize
    // afterwards drops it again. 3.14159 with 2 digits gives "3.14" padded on the left with three
    // spaces to width 7.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%7.*f", precision, value);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Picking passes a single dimension so that the hit test covers it alone. That path ignores the
// display setting, has no record, and therefore neither grows the box nor draws an arc.
void ske_SketchPDO::DrawDims(gdr_Renderer& renderer, const ske_Dim* dim) const {
    if (dim) {
        renderer.SetLineStyle(0);
        DrawOneDim(renderer, *dim, nullptr);
        return;
    }
    if (!_sketch->GetDisplayDimensions()) return;
    renderer.SetLineStyle(0);
    for (const Dim& record : _dimRecords) {
        // A record keeps the dimension's id and no pointer, so the dimension is looked up again at
        // every drawing and one removed since Load is passed over.
        const ske_Dim* d = _sketch->GetDim(record.id);
        if (!d) continue;  // the sketch no longer knows it
        DrawOneDim(renderer, *d, &record);
    }
}

void ske_SketchPDO::DrawOneDim(gdr_Renderer& renderer, const ske_Dim& dim, const Dim* record) const {
    renderer.SetTransform(&_xform, 1.0f, 1);
    // Red serves both a selected record and a dimension drawn without a record; an unselected
    // record takes its own colour.
    g3d_Color colour(1, 0, 0, 1);
    if (record && !record->selected) ColorFromIndex(colour, record->colour);
    const double G = _sketch->GetGridSize();
    gsl_Point a1, a2, t, w1, w2, w3, w4;
    int align = 0;
    dim.GetDimensionLine(G, a1, a2, t, align);
    const bool witness = dim.GetWitnessLines(G, w1, w2, w3, w4);
    // The four witness points are used only when this returns true, both for the box here and for
    // the lines below.
    if (record) {
        for (const gsl_Point* p : {&a1, &a2, &t}) ExtendBox(G3(*p));
        if (witness)
            for (const gsl_Point* p : {&w1, &w2, &w3, &w4}) ExtendBox(G3(*p));
    }
    const double L = 2.0 * _sketch->GetDimensionTextHeight();
    double dx = a2.X() - a1.X(), dy = a2.Y() - a1.Y();
    const double len = std::hypot(dx, dy);
    // Makes (dx, dy) the unit direction from a1 to a2. Coinciding or non-finite ends give a zero
    // direction instead of a division by zero. With a1 (0,0), a2 (3,4) and text height 2, len is 5
    // and L is 4, so the linear kinds get arrow vectors (-2.4,-3.2) at a1 and (2.4,3.2) at a2.
    if (len > 0.0 && std::isfinite(len)) {
        dx /= len;
        dy /= len;
    } else {
        dx = dy = 0.0;
    }
    const std::uint32_t kind = dim.DynTypeId();
    // A radial dimension has one arrow, at a1, and no witness lines, even if GetWitnessLines
    // supplied some.
    if (kind == ske_DimRad::TypeId()) {
        Arrow(renderer, a1, -L * dx, -L * dy, colour);
        Line(renderer, a1, a2, colour);
    } else if (kind == ske_DimAng::TypeId()) {
        // ArrowDirection reads the dimension only; it is declared for the kinds that cache.
        auto& d = const_cast<ske_Dim&>(dim);
        // The straight direction between the ends does not serve for an angle, so each end asks
        // the dimension for its own; if there is none, the arrow gets a zero vector.
        for (const gsl_Point* p : {&a1, &a2}) {
            gsl_Vector dir;
            if (!d.ArrowDirection(*p, dir)) dir = gsl_Vector(0, 0, 0);
            Arrow(renderer, *p, L * dir.GetX(), L * dir.GetY(), colour);
        }
        if (witness) {
            Line(renderer, w1, w2, colour);
            Line(renderer, w3, w4, colour);
        }
        // The arc's points exist only in the snapshot record, so a call without a record shows
        // arrows, witness lines and text alone.
        if (record && !record->points.empty()) {
            renderer.SetColor(colour);
            renderer.DrawPoints(3, static_cast<int>(record->points.size()), record->points.data(), 0, 0);
        }
    } else {
        Arrow(renderer, a1, -L * dx, -L * dy, colour);
        Arrow(renderer, a2, L * dx, L * dy, colour);
        Line(renderer, a1, a2, colour);
        if (witness) {
            Line(renderer, w1, w2, colour);
            Line(renderer, w3, w4, colour);
        }
    }
    gru_TextGlyph text(dim.ValueText(_sketch->GetDimensionPrecision()).AsStdString(), G3(t));
    text.SetColor(colour);
    text.SetAlignment(align);
    text.SetFont(DimensionFont(_sketch->GetDimensionTextHeight()));
    text.DrawWire(renderer, false);
}

void ske_SketchPDO::DraftIds(gdr_Renderer& renderer) const {
    const double h0 = _sketch->GetDimensionTextHeight();
    const char* font = "-*-helvetica-medium-r-normal-*-*-100-";
    // The transforms apply from the last pushed to the first: the text is centred at the origin
    // with height h, moved to its place in the sketch plane, then carried by _xform. The plain
    // _xform is put back after each label for whatever is drawn next.
    const auto draw = [&](const atr_String& label, const g3d_Point& at, double h) {
        gru_Text3D text(label.AsStdString(), font);
        g3d_XFormStack stack(10);
        stack.Reset(_xform);
        stack.Push(g3d_XForm::Translation(at.X(), at.Y(), at.Z()));
        stack.Push(text.CenterAtOrigin(float(h)));
        renderer.SetTransform(&stack.Top(), 1.0f, 1);
        text.Draw(renderer, true, false);
        renderer.SetTransform(&_xform, 1.0f, 1);
    };
    renderer.SetColor(g3d_Color(0, 1, 0, 1));
    for (const Geom& g : _geomRecords) {
        if (g.points.empty()) continue;
        // Ids above 10000000 are written at half height; vertex labels take a further 0.75, so a
        // text height of 4 gives 2 for such a geometry and 1.5 for such a vertex.
        const double h = g.id > 10000000 ? h0 / 2 : h0;
        g3d_Point at = g.points[0];
        // The label sits halfway along a two-point line, at the middle display point of a longer
        // polyline (index 2 of 5), and on the point itself when there is just one.
        if (g.points.size() == 2)
            at = g3d_Point((g.points[0].X() + g.points[1].X()) / 2, (g.points[0].Y() + g.points[1].Y()) / 2, 0.0f);
        else if (g.points.size() > 2)
            at = g.points[g.points.size() / 2];
        draw(atr_TranslateFormatInt("%1d\\@old sketch geom id", g.id), at, h);
    }
    renderer.SetColor(g3d_Color(1, 0, 1, 1));
    for (int i = 0; i < _nmrVertices; ++i) {
        const Vertex& v = _vertexRecords[static_cast<std::size_t>(i)];
        const double h = v.id > 10000000 ? h0 / 2 : h0;
        draw(atr_TranslateFormatInt("%1d\\@old sketch vertex id", v.id), v.position, 0.75 * h);
    }
}
