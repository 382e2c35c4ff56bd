// The display object's interactive drawing: the cursor marker and guide symbols, the highlight
// of the pre-selection, the rubber-band preview of the creation in progress and the read-out.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/atr/atr_Translate.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gru/gru_Utils.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_DimAng.h"
#include "ske/impl/ske_DimHor.h"
#include "ske/impl/ske_DimObl.h"
#include "ske/impl/ske_DimRad.h"
#include "ske/impl/ske_DimVer.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_SketchPDO.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Trim.h"
#include "ske/impl/ske_Util.h"

namespace {

// The flavours of a guide geometry that the guide symbols tell apart.
constexpr int kFlavourTangent = 1;
// DrawPreview does not use these two. Sketch compares them with the flavour of a pre-selected
// point, and then only in modes 2 and 21, after the kinds that have a symbol of their own.
constexpr int kFlavourNormal = 2;

// The redraw counter of the three-point arc hint and the preview buffer, one for all display
// objects. The buffer grows to the longest polyline asked for and is kept, so that redrawing at
// every cursor move does not allocate.
int s_arcHintCounter = 0;
// Callers that fill the buffer ask for the geometry's maximum point count first, so DrawBuffer's
// later request for the points actually written finds room enough and gets the same storage back.
// A request for a longer polyline may move the storage, so a pointer from data() must not be kept
// across such a call.
std::vector<double>& PreviewBuffer(int points) {
    static std::vector<double> buffer(360);
    // Three reals per point, and at least one point: a count of 0 or below still gives 3 reals,
    // and a negative count never reaches the conversion to an unsigned size.
    const std::size_t need = 3 * static_cast<std::size_t>(std::max(points, 1));
    if (buffer.size() < need) buffer.resize(need);
    return buffer;
}

// Narrows to the renderer's float points. With flat set, z becomes 0 whatever the sketch point
// holds.
g3d_Point G3(const gsl_Point& p, bool flat = false) {
    return {float(p.X()), float(p.Y()), flat ? 0.0f : float(p.Z())};
}

}  // namespace

void ske_SketchPDO::ResetArcHintCounter() { s_arcHintCounter = 0; }

// A negative n is ignored. An n beyond the end first pads the list with default points: with an
// empty list and n = 2, two are added, the point lands at index 2 and the count becomes 3. Mode 5
// of DrawPreview reads the list up to that count.
void ske_SketchPDO::AnchorNthPoint(int n, const gsl_Point& point) {
    if (n < 0) return;
    if (static_cast<std::size_t>(n) > _anchors.size()) _anchors.resize(static_cast<std::size_t>(n));
    _anchors.insert(_anchors.begin() + n, point);
    _nmrAnchors = std::max(_nmrAnchors, n + 1);
}

void ske_SketchPDO::DrawSymbol(gdr_Renderer& renderer, const atr_String& text, const g3d_Point& at,
                               const gsl_Vector& d, float pixels) const {
    renderer.SetFont("-*-helvetica-bold-r-*-*-*-100-*-*-*-*-iso8859-1");
    const float L = PixelsToLength(renderer, pixels);
    const double tol = ske_Util::Tol();
    // The sign of z picks the side of d on which the symbol lands, so that it does not jump when
    // the direction reverses. For d = (1,0,0) and for d = (-1,0,0) the cross product s is (0,1,0),
    // above; for d = (0,1,0) and d = (0,-1,0) it is (1,0,0), to the right.
    gsl_Vector z(0, 0, -1);
    if (std::fabs(d.GetX()) >= tol) {
        if (d.GetX() < 0) z = gsl_Vector(0, 0, 1);
    } else if (d.GetY() > 0) {
        z = gsl_Vector(0, 0, 1);
    }
    const gsl_Vector s = d.Cross(z);
    // Half the text width, turned from pixels into sketch length. Taking it off x centres the text
    // on the offset point.
    const float h = PixelsToLength(renderer, renderer.GetTextWidth(text) / 2.0f);
    renderer.DrawText(text, g3d_Point(float(at.X() + L * s.GetX() - h), float(at.Y() + L * s.GetY()), 0.0f), 0);
}

// "H" or "V" beside the cursor when d (from the first anchor) runs along a grid axis.
void ske_SketchPDO::DrawHVSymbol(gdr_Renderer& renderer, const gsl_Vector& d) const {
    const double tol = ske_Util::Tol();
    // Without this test a zero d would pass the horizontal check below, and an "H" would appear
    // while the cursor still sits on the anchor.
    if (!(d.Length() > tol)) return;
    // The transform is applied to a sketch vector and yields its components along the grid axes;
    // DrawPreview uses the inverse for the way back. On a grid turned by 30 degrees, a d at 30
    // degrees therefore counts as horizontal. The symbol itself is still placed with the
    // untransformed d.
    const gsl_Vector g = _sketch->HasGridTransform() ? _sketch->Grid2SketchTransform().Transform(d) : d;
    const g3d_Point at = G3(*_cursorPoint);
    if (std::fabs(g.StoredY()) < tol)
        DrawSymbol(renderer, atr_TranslatedString("H\\@old sketch horizontal symbol"), at, d, 4.0f);
    else if (std::fabs(g.StoredX()) < tol)
        DrawSymbol(renderer, atr_TranslatedString("V\\@old sketch vertical symbol"), at, d, 4.0f);
}

// Gives the three-point arc a direction that stays steady while the cursor moves. The first eight
// calls after a counter reset return a zero vector. From then on the stored hint changes just when
// the cursor passes in or out of a two-pixel radius around the reference, and is otherwise
// returned as it was.
gsl_Vector ske_SketchPDO::ArcHint(gdr_Renderer& renderer, const gsl_Point& reference) {
    if (++s_arcHintCounter <= 8) return gsl_Vector(0, 0, 0);
    // This measures from the mapped cursor and not from _cursorPoint, which Sketch may already
    // have moved to a pre-selected point or to the grid.
    const gsl_Vector v(reference, MapCursorToSketchGSL(renderer));
    const bool near = PixelsToLength(renderer, 2.0f) > v.Length();
    if (near != _arcHintNear) _arcHint = v;
    _arcHintNear = near;
    return _arcHint;
}

void ske_SketchPDO::HighlightGeom(gdr_Renderer& renderer, int record) const {
    // An index outside the records is ignored, so the result of a record lookup can be passed in
    // without a check.
    if (record < 0 || record >= _nmrGeoms) return;
    const Geom& g = _geomRecords[static_cast<std::size_t>(record)];
    renderer.SetLineParameter(0.5f);
    // A selected geometry switches to draw mode 0, others keep the mode the caller set. Sketch
    // sets mode, line parameter and line style back to 0 once the highlights are done.
    if (g.selected) renderer.SetDrawMode(0);
    if (g.drawType == CONSTRUCTION) renderer.SetLineStyle(1);
    // One point makes no line, so a geometry with a single point is shown as a marker. A record
    // without points draws nothing.
    if (g.points.size() == 1) {
        renderer.SetLineWidth(7.0f, 0);
        renderer.DrawMarker(g3d_Marker(8), g.points[0], 9);
    } else if (!g.points.empty()) {
        renderer.DrawPoints(3, static_cast<int>(g.points.size()), g.points.data(), 0, 0);
    }
}

// Draws what the caller has just written to the shared preview buffer. The argument counts reals
// and not points: 12 reals are 4 points, and fewer than 3 draw nothing. Nothing else may write to
// the buffer between filling it and this call.
void ske_SketchPDO::DrawBuffer(gdr_Renderer& renderer, int reals) const {
    const int n = reals / 3;
    if (n <= 0) return;
    const std::vector<double>& buffer = PreviewBuffer(n);
    renderer.EnableVertexArray(0);
    renderer.SetVertexArray(3, gdr_Renderer::kDoubles, 0, n, buffer.data());
    renderer.DrawVertexArray(3, 0, n);
    renderer.DisableVertexArray(0);
}

void ske_SketchPDO::DrawPolylineOf(gdr_Renderer& renderer, const ske_Geom& geom) const {
    // The buffer must be sized before GetPolyline writes to it. The return value of GetPolyline is
    // the number of reals written, which is what DrawBuffer expects.
    std::vector<double>& buffer = PreviewBuffer(geom.MaxPolylinePoints());
    DrawBuffer(renderer, geom.GetPolyline(buffer.data()));
}

void ske_SketchPDO::Sketch(gdr_Renderer& renderer) {
    // A frozen display object keeps its last _cursorPoint, since nothing below this line runs.
    if (_frozen) return;
    renderer.SetTransform(&_xform, 1.0f, 1);
    *_cursorPoint = MapCursorToSketchGSL(renderer);
    const g3d_Marker cursorMarker(8);
    renderer.SetDrawMode(2);
    renderer.SetLineParameter(0.0f);
    // _cursorPoint starts as the mapped cursor and is replaced by a pre-selected point, or else by
    // the grid point when snapping is on. Both DrawPreview and DrawXYPos read it afterwards, so
    // this has to come before the preview. A point under the cursor thus wins over the grid.
    if (_pickFilter & kPoint) {
        if (_preselected && _preselection.type == kPoint) {
            const Point& P = _pointRecords[static_cast<std::size_t>(_preselection.index)];
            const int k = P.kind;
            renderer.SetLineWidth(3.5f, 0);
            int marker = 4;
            switch (k) {
                case MID_POINT: marker = 11; break;
                case END_POINT: marker = 5; break;
                case PROFILE_POINT: marker = 4; break;
                // Same marker as the default, but with a thinner line than the 3.5 set above.
                case 7:
                    renderer.SetLineWidth(2.0f, 0);
                    marker = 4;
                    break;
                case 8: marker = 8; break;
                case 0:
                case 1:
                case 4:
                case 6: marker = 9; break;
                default: marker = 4; break;
            }
            *_cursorPoint = _preselection.point;
            // The marker is drawn at z = 0, while the symbols below start from a point that keeps
            // its z.
            renderer.DrawMarker(g3d_Marker(marker), G3(*_cursorPoint, true), 9);
            const gsl_Vector d(_anchor1, *_cursorPoint);
            const g3d_Point at = G3(*_cursorPoint);
            const double tol = ske_Util::Tol();
            // In these two modes the preview is a line from the first anchor, so d is its
            // direction and the symbols can be placed beside it.
            if (_mode == 2 || _mode == 21) {
                // An extension point lies off its geometry: a line in style 2 joins it to the
                // record's second point. The style goes back to 0 at once, so that later drawing
                // is not affected.
                if (k == EXTENSION_POINT && d.Length() > tol) {
                    renderer.SetLineStyle(2);
                    renderer.BeginPrimitive(1);
                    renderer.AddVertex(at);
                    renderer.AddVertex(P.second);
                    renderer.EndPrimitive(0);
                    renderer.SetLineStyle(0);
                }
                // The kind of the point is tested before its flavour, and "H" or "V" comes last. A
                // mid-point with the normal flavour therefore shows the mid-point symbol and no
                // square.
                if (k == MID_POINT) {
                    DrawSymbol(renderer, atr_TranslatedString("//\\@old sketch symbol"), at, d, 4.0f);
                } else if (k == 4) {
                    DrawSymbol(renderer, atr_TranslatedString("/O\\@old sketch symbol"), at, d, 4.0f);
                } else if (k == 6) {
                    DrawSymbol(renderer, atr_TranslatedString("|\\@old sketch symbol"), at, d, 4.0f);
                    DrawSymbol(renderer, atr_TranslatedString("__\\@old sketch symbol"), at, d, 4.0f);
                } else if (P.flavour == kFlavourNormal) {
                    // A zero d cannot be normalized, so no square is drawn then.
                    if (d.Length() > 0.0) {
                        const float px = PixelsToLength(renderer, 3.0f);
                        const gsl_Vector u = d.NormalizedCopy() * px;
                        // u runs along d and n at right angles to it, both 3 pixels long in sketch
                        // length. For d = (0,5,0) they are (0,px,0) and (px,0,0). The five
                        // vertices go round the square and return to the anchor to close it.
                        const gsl_Vector n = u.Cross(gsl_Vector(0, 0, 1)).NormalizedCopy() * px;
                        const gsl_Point& a = _anchor1;
                        renderer.BeginPrimitive(3);
                        renderer.AddVertex(G3(a));
                        renderer.AddVertex(G3(a + u));
                        renderer.AddVertex(G3(a + u + n));
                        renderer.AddVertex(G3(a + n));
                        renderer.AddVertex(G3(a));
                        renderer.EndPrimitive(0);
                    }
                } else if (P.flavour == kFlavourTangent) {
                    // As with the square, the symbol belongs to the start of the line and is drawn
                    // at the first anchor, not at the cursor.
                    DrawSymbol(renderer, atr_TranslatedString("/O\\@old sketch symbol"), G3(_anchor1), d, 3.0f);
                } else {
                    DrawHVSymbol(renderer, d);
                }
            } else if (k == MID_POINT) {
                // Other modes need no direction from an anchor, so a fixed one along x is used,
                // which puts the symbol above the point.
                DrawSymbol(renderer, atr_TranslatedString("//\\@old sketch symbol"), at, gsl_Vector(1, 0, 0), 4.0f);
            }
        } else if (_mode != 0) {
            // Snapping comes before the marker is drawn, so the marker shows the point that the
            // preview will use.
            if (_snapOn) *_cursorPoint = SnapToGrid(*_cursorPoint, renderer, false);
            renderer.SetLineWidth(2.0f, 0);
            renderer.DrawMarker(cursorMarker, G3(*_cursorPoint), 9);
            if (_mode == 2) DrawHVSymbol(renderer, gsl_Vector(_anchor1, *_cursorPoint));
        }
    }
    if ((_pickFilter & kVertex) && _preselected && _preselection.type == kVertex) {
        renderer.SetLineWidth(3.5f, 0);
        *_cursorPoint = _preselection.point;
        renderer.DrawMarker(g3d_Marker(5), _vertexRecords[static_cast<std::size_t>(_preselection.index)].position, 9);
    }
    if ((_pickFilter & kDimension) && _preselected && _preselection.type == kDimension) {
        const ske_Dim* d = _sketch->GetDim(_dimRecords[static_cast<std::size_t>(_preselection.index)].id);
        // The dimension is looked up again by its ID, and one that is not found is skipped.
        if (d) DrawDims(renderer, d);
    }
    // Mode 25 is left out because DrawPreview shows there just the piece that the trim would take,
    // and highlighting the whole geometry would hide it.
    if ((_pickFilter & kGeometry) && _preselected && _preselection.type == kGeometry && _mode != 25) {
        const int r = _preselection.index;
        if (_chain && IsForegroundGeom(r)) {
            auto& sketch = const_cast<ske_Sketch&>(*_sketch);
            // The chain consists of geometry IDs, while HighlightGeom wants record indexes, hence
            // the lookup for each member.
            const cow_List<int> chain = sketch.ChainThroughGeom(_geomRecords[static_cast<std::size_t>(r)].id);
            for (int k = 0; k < chain.Size(); ++k) HighlightGeom(renderer, FindGeomRecord(chain.ConstGet(k)));
        } else {
            HighlightGeom(renderer, r);
        }
    }
    renderer.SetDrawMode(0);
    renderer.SetLineParameter(0.0f);
    renderer.SetLineStyle(0);
    // Default for the modes that do not set a sense of rotation. Mode 7 overwrites it in
    // DrawPreview when its arc can be built.
    _clockwise = true;
    DrawPreview(renderer);
}

void ske_SketchPDO::DrawPreview(gdr_Renderer& renderer) {
    // Local copies, because the geometry constructors below take the addresses of modifiable
    // points.
    gsl_Point c = *_cursorPoint;
    gsl_Point a1 = _anchor1, a2 = _anchor2;
    const auto strip = [&](int primitive, std::initializer_list<g3d_Point> points) {
        renderer.BeginPrimitive(primitive);
        for (const g3d_Point& p : points) renderer.AddVertex(p);
        renderer.EndPrimitive(0);
    };
    const auto curve = [&](const ske_Geom& g, bool ok) {
        if (ok) DrawPolylineOf(renderer, g);
    };
    const gsl_Matrix s2g = _sketch->Grid2SketchTransform().InverseRigidTransform();
    // Rounding can leave the matrix element a little beyond 1, for which asin would return NaN and
    // spoil every coordinate derived from the angle.
    const double sinT = std::clamp(s2g.Get(1, 0), -1.0, 1.0);
    const double thetaDeg = std::asin(sinT) * 180.0 / M_PI;
    // A quarter turn of the grid gives the axis-parallel rectangle again: "exactly" 90 degrees
    // within the rounding of the stored rotation.
    const bool quarter = std::fabs(std::fabs(thetaDeg) - 90.0) < 1e-9;
    // The tangent of 90 degrees would come out as a huge number and ruin the rectangle's corners,
    // so a quarter turn uses slope 0.
    const double slope = quarter ? 0.0 : std::tan(thetaDeg * M_PI / 180.0);
    const double thetaRad = thetaDeg * M_PI / 180.0;
    // Draws the line given by two points, clipped to the sheet. Three corners define the sheet:
    // for a size of 200 they are (-100,-100), (-100,100) and (100,100). With a grid transform they
    // are turned along with the grid first. A line that cannot be built or misses the sheet draws
    // nothing.
    const auto sheetLine = [&](gsl_Point from, gsl_Point to) {
        ske_Line line(&from, &to);
        if (!line.OK()) return;
        const double h = _sketch->GetSheetSize() / 2;
        gsl_Point p0(-h, -h, 0), p1(-h, h, 0), p2(h, h, 0);
        if (_sketch->HasGridTransform())
            for (gsl_Point* p : {&p0, &p1, &p2}) *p = s2g.Transform(*p);
        if (line.ClipToParallelogram(p0, p1, p2, true)) curve(line, true);
    };
    const gsl_Point V = _refVertex1 ? _refVertex1->Coords() : gsl_Point(0, 0, 0);
    switch (_mode) {
        case 0:
        case 4:
        case 17: break;
        case 1: strip(1, {G3(a1), G3(c)}); break;
        case 2: strip(3, {G3(a1), G3(c)}); break;
        case 12:
            // Modes 12 and 14 differ in where the path bends. With the vertex at (0,0) and the
            // cursor at (4,3), mode 12 turns at (0,3) and mode 14 at (4,0).
            if (_refVertex1) strip(3, {G3(V, true), g3d_Point(float(V.X()), float(c.Y()), 0), G3(c, true)});
            break;
        case 14:
            if (_refVertex1) strip(3, {G3(V, true), g3d_Point(float(c.X()), float(V.Y()), 0), G3(c, true)});
            break;
        case 19:
            if (_refVertex1) strip(3, {G3(V, true), G3(c, true)});
            break;
        case 3: {
            // The anchor and the cursor are opposite corners, and the sides follow the grid slope
            // t. The second corner is where the line of slope t through the cursor meets its
            // perpendicular through the anchor; the fourth swaps the two roles. With t = 1, anchor
            // (0,0) and cursor (4,2), they are (1,-1) and (3,3). With t = 0 the sides are parallel
            // to the axes.
            const double t = slope, A_x = a1.X(), A_y = a1.Y(), C_x = c.X(), C_y = c.Y();
            const double bx = (t * A_y + A_x + t * t * C_x - t * C_y) / (1 + t * t), by = C_y + t * (bx - C_x);
            const double dx = (t * C_y + C_x + t * t * A_x - t * A_y) / (1 + t * t), dy = A_y + t * (dx - A_x);
            strip(3, {g3d_Point(float(A_x), float(A_y), 0), g3d_Point(float(bx), float(by), 0),
                      g3d_Point(float(C_x), float(C_y), 0), g3d_Point(float(dx), float(dy), 0),
                      g3d_Point(float(A_x), float(A_y), 0)});
            break;
        }
        case 5: {
            // The points already placed, followed by the cursor as a provisional last one. The
            // pointers are collected after the last push_back, since growth of the vector would
            // invalidate them.
            std::vector<gsl_Point> pts(_anchors.begin(), _anchors.begin() + std::min<std::size_t>(_anchors.size(), std::size_t(_nmrAnchors)));
            pts.push_back(c);
            std::vector<gsl_Point*> ptrs;
            for (gsl_Point& p : pts) ptrs.push_back(&p);
            ske_Spline spline(static_cast<int>(ptrs.size()), ptrs.data());
            if (spline.OK()) {
                curve(spline, true);
                renderer.SetLineWidth(3.5f, 0);
                // The bound leaves out the last point, the cursor, which has its own marker.
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) renderer.DrawMarker(g3d_Marker(9), G3(pts[i]), 9);
            }
            break;
        }
        case 6: {
            ske_Arc arc(&a1, &c, _tangent);
            curve(arc, arc.OK());
            break;
        }
        case 7: {
            // The hint is measured from the second anchor. While it is still a zero vector the arc
            // is built without a direction from the cursor.
            const gsl_Vector hint = ArcHint(renderer, _anchor2);
            ske_Arc arc(&a1, &a2, &c, hint);
            if (arc.OK()) {
                _clockwise = arc.ClockWise();
                curve(arc, true);
            }
            break;
        }
        case 8: {
            ske_Arc arc(&a1, &a2, &c);
            curve(arc, arc.OK());
            break;
        }
        case 9: {
            // Besides drawing the circle, this mode resets the arc hint. As "near" is set, the
            // hint stays zero until the cursor first leaves the two-pixel radius.
            _arcHintNear = true;
            _arcHint = gsl_Vector(0, 0, 0);
            _clockwise = true;
            s_arcHintCounter = 0;
            ske_Circle circle(&a1, &c);
            curve(circle, circle.OK());
            break;
        }
        case 10:
        case 11: {
            // Mode 11 has no second anchor to offer, so the cursor serves for both points of the
            // ellipse.
            gsl_Point first = _mode == 10 ? a2 : c, second = c;
            ske_Ellipse ellipse(a1, first, second, nullptr, FOREGROUND);
            curve(ellipse, ellipse.OK());
            break;
        }
        case 13:
        case 15:
        case 20: {
            // The dimensions of these modes are temporary objects built from the two vertices and
            // the cursor. Without both vertices there is nothing to measure.
            if (!_refVertex1 || !_refVertex2) break;
            if (_mode == 13) {
                ske_DimHor d(_refVertex1, _refVertex2, c);
                if (d.OK()) DrawDims(renderer, &d);
            } else if (_mode == 15) {
                ske_DimVer d(_refVertex1, _refVertex2, c);
                if (d.OK()) DrawDims(renderer, &d);
            } else {
                ske_DimObl d(_refVertex1, _refVertex2, c);
                if (d.OK()) DrawDims(renderer, &d);
            }
            break;
        }
        case 16: {
            if (!_refGeom1) break;
            ske_DimRad d(_refGeom1, c);
            if (d.OK()) DrawDims(renderer, &d);
            break;
        }
        case 18: {
            if (!_refGeom1 || !_refGeom2) break;
            ske_DimAng d(_refGeom1, _refGeom2, c);
            if (d.OK()) {
                std::vector<double>& buffer = PreviewBuffer(d.Arc().MaxPolylinePoints());
                // The arc is drawn before DrawDims is called, so the buffer content is used up by
                // then.
                DrawBuffer(renderer, d.ArcPolyline(buffer.data()));
                DrawDims(renderer, &d);
            }
            break;
        }
        case 21: sheetLine(a1, c); break;
        case 22:
        case 23:
        case 24: {
            // The second point lies one unit from the cursor and serves to give the direction.
            // Turning it about the cursor by the grid angle makes modes 22 and 23 follow the grid
            // axes.
            gsl_Point from = _mode == 22   ? gsl_Point(c.X() + 1, c.Y(), c.Z())
                             : _mode == 23 ? gsl_Point(c.X(), c.Y() + 1, c.Z())
                                           : c;
            if (_mode == 24) {
                // In mode 24 the x of the first anchor holds an angle in degrees and not a
                // coordinate. It is added to the grid angle: with 30 and an unturned grid, the
                // second point is the cursor plus (0.866, 0.5).
                const double a = thetaRad + _anchor1.X() * M_PI / 180.0;
                from = gsl_Point(c.X() + std::cos(a), c.Y() + std::sin(a), c.Z());
            } else {
                gsl_Matrix turn;
                turn.AxisRotation(c, gsl_Vector(0, 0, 1), thetaRad);
                from = turn.Transform(from);
            }
            sheetLine(from, c);
            break;
        }
        case 25:
        case 26:
        case 27: {
            if (!_preselectOn || !_preselected || _preselection.type != kGeometry) break;
            ske_Geom* geom = _geomRecords[static_cast<std::size_t>(_preselection.index)].geometry;
            auto& sketch = const_cast<ske_Sketch&>(*_sketch);
            if (_mode == 25) {
                ske_Geom *piece = nullptr, *startSide = nullptr, *endSide = nullptr;
                if (ske_findTrimSegment(sketch, geom, c, piece, startSide, endSide) && piece) {
                    std::vector<double>& buffer = PreviewBuffer(piece->MaxPolylinePoints());
                    // The polyline is copied to the buffer before the piece, which belongs to this
                    // code, is deleted. The drawing then needs just the buffer.
                    const int reals = piece->GetPolyline(buffer.data());
                    delete piece;
                    renderer.SetDrawMode(0);
                    renderer.SetLineParameter(1.0f);
                    DrawBuffer(renderer, reals);
                }
            } else if (geom != _refGeom1 && _refGeom1) {
                if (_mode == 26) {
                    ske_Geom* result = nullptr;
                    if (ske_previewExtend(sketch, _refGeom1, _anchor1, geom, c, result) && result) {
                        std::vector<double>& buffer = PreviewBuffer(result->MaxPolylinePoints());
                        const int reals = result->GetPolyline(buffer.data());
                        delete result;
                        renderer.SetDrawMode(2);
                        DrawBuffer(renderer, reals);
                    }
                } else {
                    gsl_Point p;
                    // The two geometries play different parts in this call, so the exchanged order
                    // is tried when the first finds no intersection.
                    if (ske_intersectExtendedNearest(*_refGeom1, *geom, c, p) ||
                        ske_intersectExtendedNearest(*geom, *_refGeom1, c, p)) {
                        renderer.SetLineWidth(5.0f, 0);
                        renderer.DrawMarker(g3d_Marker(4), G3(p), 9);
                    }
                }
            }
            break;
        }
        default:
            // Each mode from 0 to 27 has a case above, so control arrives here just for a value
            // outside that range, and the assertion then fails.
            gru_Utils::Assert(_mode >= 0 && _mode <= 27, "_mode <= 27", __FILE__, __LINE__);
            break;
    }
}

// Relies on Sketch having run first, as it shows the snapped _cursorPoint and not the raw cursor.
// The values are given in grid coordinates when the sketch has a grid transform.
void ske_SketchPDO::DrawXYPos(gdr_Renderer& renderer) const {
    if (_mode == 0 || !(_pickFilter & kPoint)) return;
    gsl_Point p = *_cursorPoint;
    if (_sketch->HasGridTransform()) p = _sketch->Grid2SketchTransform().Transform(p);
    const int digits = _sketch->GetDimensionPrecision();
    const atr_String x(FormatReadout(p.X(), digits)), y(FormatReadout(p.Y(), digits));
    renderer.SetFont(kSketchFont);
    const float W = renderer.GetWindowWidth(), H = renderer.GetWindowHeight();
    // The text is placed in window coordinates, 1 percent from x = 0 and 3 percent of the height
    // below H: (10, 776) in a window of 1000 by 800. This replaces the sketch transform, which
    // Sketch sets anew on each run.
    const g3d_XForm at = g3d_XForm::Translation(0.01 * W, H - 0.03 * H, 0.0);
    renderer.SetTransform(&at, 1.0f, 1);
    renderer.SetDrawMode(2);
    renderer.DrawText(atr_TranslateFormat2("x:%s, y:%s\\@coordinate display in old sketch", x, y),
                      g3d_Point(0, 0, 0), 0);
}
