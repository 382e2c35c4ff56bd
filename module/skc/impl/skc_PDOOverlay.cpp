// skc_PDO cursor feedback: the marks of what is pre-selected or snapped, the rubber-band preview
// of what a sketching procedure is about to make, and the coordinate read-out. Preview entities
// are temporaries built from the anchors and the cursor, drawn when well formed and destroyed.
#include <cmath>
#include <memory>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/atr/atr_Translate.h"
#include "cax/impl/cax_Arrays.h"
#include "app/g3d/g3d_Marker.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "app/omi/omi_Singleton.h"
#include "app/uti/uti_NumFormat.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimDist.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_DimObl.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_DisplayOptions.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_PDO.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_TrimExtend.h"
#include "skc/impl/skc_Vertex.h"

namespace {
// Sketch coordinates are planar, so z is dropped and the doubles are narrowed to the renderer's
// single precision: (1.5, 2, 7) becomes (1.5, 2, 0) with weight 1.
g3d_Point G(const gsl_Point& p) { return g3d_Point(float(p.X()), float(p.Y()), 0.0f, 1.0f); }

// The points are joined in the order given and the figure is not closed, so a caller that wants a
// closed outline repeats the first point at the end, as mode 3 does.
void Strip(gdr_Renderer& r, std::initializer_list<gsl_Point> points, int primitive = 3) {
    r.BeginPrimitive(primitive);
    for (const gsl_Point& p : points) r.AddVertex(G(p));
    r.EndPrimitive(0);
}

// Every edge a trim query hands out is ours to delete, whether or not it is drawn.
struct FetchedEdge {
    // Starts null because a query may leave it unset; the destructor and the drawing code both
    // read null as "no edge". Copying is deleted so that no two holders delete the same edge.
    cax_EDGE edge{nullptr};
    FetchedEdge() = default;
    FetchedEdge(const FetchedEdge&) = delete;
    FetchedEdge& operator=(const FetchedEdge&) = delete;
    ~FetchedEdge() {
        if (edge.edge) cax_Edge_Delete(&edge);
    }
};

// The edge sampled at n points as one strip.
void DrawEdge(gdr_Renderer& r, cax_EDGE& edge, int n) {
    // A strip needs two points at least, and a fetch may have produced no edge, so both cases
    // leave before anything is allocated.
    if (!edge.edge || n < 2) return;
    // Three doubles per point; the third is skipped below and the edge is drawn at z 0.
    cax_PointArray points = cax_CreatePointArray(3 * n);
    // Zero means success. On failure nothing is drawn, but the array is still released below.
    if (cax_Edge_GetDiscretizedEdge(&edge, &points, n) == 0) {
        r.BeginPrimitive(3);
        for (int i = 0; i < n; ++i) r.AddVertex(g3d_Point(float(points.values[3 * i]), float(points.values[3 * i + 1]), 0.0f));
        r.EndPrimitive(0);
    }
    cax_ClearPointArray(&points);
}

// Marker shape for a snap kind. Kinds without a case of their own get marker 4; kind 7 is one of
// them, and Sketch tells it apart by a larger scale.
int SnapMarker(unsigned kind) {
    switch (kind) {
        case 1: return 9;
        case 2: return 0;
        case 3: return 5;
        case 8: return 8;
        default: return 4;
    }
}
}  // namespace

// All comparisons are strict. With vertices (0,0) and (10,4), p (12,2) gives 15 and (5,6) gives
// 13, while (5,2) inside the box and (12,6) beyond a corner both give 20. Vertices at the same
// height leave no y between them, so 15 cannot result, and likewise 13 for vertices at the same x.
// A missing vertex also gives 20, which the preview then declines to draw.
int skc_PDO::GetDynamicRubberMode(const gsl_Point& p) const {
    if (!_firstVertex || !_secondVertex) return 20;
    const gsl_Point a = _firstVertex->Coords(), b = _secondVertex->Coords();
    const double loX = std::min(a.X(), b.X()), hiX = std::max(a.X(), b.X());
    const double loY = std::min(a.Y(), b.Y()), hiY = std::max(a.Y(), b.Y());
    if (p.Y() > loY && p.Y() < hiY && (p.X() > hiX || p.X() < loX)) return 15;
    if (p.X() > loX && p.X() < hiX && (p.Y() > hiY || p.Y() < loY)) return 13;
    return 20;
}

// Settles m_CursorSketch first and draws with it afterwards: the raw cursor position is replaced
// by the pre-selected point or a nearby grid point, and the rubber band and the read-out then use
// the result. Moving either of those calls up would make them show the unsnapped cursor.
void skc_PDO::Sketch(gdr_Renderer& r) {
    if (_suppressOverlay || !m_Sketch) return;
    // The marks and previews below are given in sketch coordinates, so the placement has to be in
    // force before the first of them is drawn.
    SetPlacementTransform(r);
    m_CursorSketch = MapCursorToSketchGSL(r);
    int marker = 8;
    r.SetColorIndex(2);
    r.SetLineWidth(0.0f, 0);
    // Bit 8 of the pick mask turns on the snap marks. A pre-selection takes precedence over the
    // grid, which is consulted only when nothing is pre-selected and a rubber-band mode is active.
    if (m_PickMask & 8u) {
        if (m_HasPreSelection) {
            marker = SnapMarker(m_SnapKind);
            if (m_SnapKind == 7) r.SetMarkerScale(2.0f);
            // From here on the cursor is the snapped point, so the preview ends exactly where the
            // mark is shown.
            m_CursorSketch = m_PreSelection.point;
            r.DrawMarker(g3d_Marker(marker), G(m_CursorSketch), 9);
            // In these two modes the preview runs from the first anchor to the cursor, which is
            // the line the flavour mark describes.
            if (_rubberMode == 2 || _rubberMode == 21) DrawFlavourMark(r);
        } else if (_rubberMode != 0) {
            // Without force the point moves only when a grid point lies within 3 pixels; otherwise
            // the cursor stays free.
            if (m_GridSnap) m_CursorSketch = SnapToGrid(r, m_CursorSketch, false);
            r.SetMarkerScale(2.0f);
            r.DrawMarker(g3d_Marker(8), G(m_CursorSketch), 9);
        }
    }
    // The type is tested as a bit here, whereas dimensions, constraints and curves below need an
    // exact match. The marker needs a record in the display lists, but the cursor moves to the
    // pre-selected point even if there is none, and even when the snap bit is off.
    if (m_HasPreSelection && (m_PickMask & 1u) && (m_PreSelection.type & 1u)) {
        const auto it = m_Lists.Vertices().find(m_PreSelection.index);
        if (it != m_Lists.Vertices().end()) {
            r.SetMarkerScale(3.5f);
            r.DrawMarker(g3d_Marker(5), it->second->position, 9);
        }
        m_CursorSketch = m_PreSelection.point;
    }
    // The dimension is looked up in the sketch by its index; if the sketch has none under that
    // index, nothing is highlighted.
    if (m_HasPreSelection && (m_PickMask & 4u) && m_PreSelection.type == 4u)
        if (const skc_Dim* d = m_Sketch->ConstGetDimension(m_PreSelection.index)) {
            r.SetColorIndex(0);
            DrawDimension(r, *d, false);
        }
    if (m_HasPreSelection && (m_PickMask & 16u) && m_PreSelection.type == 16u)
        if (const skc_Constraint* c = m_Sketch->ConstGetConstraint(m_PreSelection.index)) {
            r.SetColorIndex(0);
            m_Painter.DrawConstraint(r, *c);
        }
    // Mode 25 is left out because its own preview draws the piece of the curve that would be
    // trimmed away.
    if (m_HasPreSelection && (m_PickMask & 2u) && m_PreSelection.type == 2u && _rubberMode != 25) {
        std::vector<int> ids{m_PreSelection.index};
        const skc_Geom* g = m_Sketch->ConstGetGeom(m_PreSelection.index);
        // Only curves of draw type FG extend to their chain. The chain's ids replace the picked
        // one rather than joining it, so the picked curve is not drawn a second time.
        if (_chainHighlight && g && g->GetDrawType() == skc_DrawType::FG) {
            ids.clear();
            for (int id : m_Sketch->GetGeomChain(m_PreSelection.index)) ids.push_back(id);
        }
        for (int id : ids) {
            const auto it = m_Lists.Geoms().find(id);
            // The points come from the display lists, so an id with no record there, or a record
            // without points, is passed over.
            if (it == m_Lists.Geoms().end() || it->second->pointCount <= 0) continue;
            const skc_DisplayGeom& rec = *it->second;
            r.SetLineWidth(0.5f, 0);
            if (rec.highlight) r.SetColorIndex(0);
            if (rec.drawType == skc_DrawType::CONS || rec.drawType == skc_DrawType::USER_CONS) r.SetLineStyle(1);
            // A single point cannot form a line, so it is shown as a marker.
            if (rec.pointCount == 1) {
                r.SetMarkerScale(4.0f);
                r.DrawMarker(g3d_Marker(8), rec.points[0], 9);
            } else {
                r.DrawPoints(3, rec.pointCount, rec.points.data());
            }
            // Ends the dashed style of a construction curve so that the next curve of the chain
            // does not inherit it.
            r.SetLineStyle(0);
        }
    }
    // These two come last because they read the settled cursor. The read-out switches to a window
    // transform and restores the placement when it is done.
    DrawRubberBand(r);
    DrawXYPos(r);
}

// What the temporary construction line under the cursor stands for, marked beside the line
// being drawn from the first anchor: 2 square to it, 1 parallel, 3 horizontal, 4 vertical.
void skc_PDO::DrawFlavourMark(gdr_Renderer& r) {
    const gsl_Point& a = _firstAnchor;
    const gsl_Point& c = m_CursorSketch;
    double dx = c.X() - a.X(), dy = c.Y() - a.Y();
    const double len = std::hypot(dx, dy);
    // When the cursor sits on the anchor the direction stays (0, 0), which avoids a division by
    // zero.
    if (len > 0) dx /= len, dy /= len;
    switch (m_PreSelection.flavor) {
        case 2: {
            // The leg is 3 pixels converted to model length at the anchor, so the mark keeps its
            // screen size at any zoom. With direction (0.6, 0.8) and a leg of 2 the sides are
            // (1.2, 1.6) and (1.6, -1.2).
            const double leg = PixelsToModel(r, 3.0, a);
            // The direction and its perpendicular (the direction crossed with z).
            m_Painter.DrawRightAngle(r, a, gsl_Vector(dx * leg, dy * leg, 0.0), gsl_Vector(dy * leg, -dx * leg, 0.0));
            break;
        }
        case 1: m_Painter.DrawParallelMark(r, a, gsl_Vector(dx, dy, 0.0)); break;
        case 3:
        case 4:
            // The letter stands at the cursor end of the line, 4 pixels off, while the other two
            // marks sit at the anchor. Here the direction is passed at full length.
            DrawTextLabel(r,
                          atr_TranslatedString(m_PreSelection.flavor == 3 ? "H\\@sketch horizontal symbol"
                                                                          : "V\\@sketch vertical symbol")
                              .AsStdString(),
                          c, c.X() - a.X(), c.Y() - a.Y(), 4.0);
            break;
        default: break;
    }
}

void skc_PDO::DrawPreviewCurve(gdr_Renderer& r, const skc_Geom& curve) const {
    // Temporaries built from coinciding or otherwise unusable points are dropped here, so the
    // callers can build a curve from any cursor position without checking first.
    if (!curve.IsOK()) return;
    const int n = curve.NmrDisplayPoints();
    if (n <= 0) return;
    std::vector<double> buffer(3 * std::size_t(n));
    // The returned count is in doubles, not points. It is held to the buffer size before the
    // division: for n = 50 the buffer takes 150 doubles, so a return of 150 or more gives 50
    // points.
    const int count = std::min(curve.GetDisplayPoints(buffer.data(), *m_Sketch), 3 * n) / 3;
    if (count <= 0) return;
    r.EnableVertexArray(0);
    // The array refers to the local buffer, so it is enabled for this one draw only and disabled
    // again while the buffer still exists.
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, count, buffer.data());
    r.DrawVertexArray(3, 0, count);
    r.DisableVertexArray(0);
}

// Decides which way a centre-start-end arc turns from the direction in which the cursor leaves the
// start point. The result goes to m_AntiClockwise, which DrawRubberBand has already set to false,
// so an early return means clockwise. The call counter is static and thus shared by the display
// objects; the circle preview of mode 9 resets it.
void skc_PDO::TrackArcDirection(const gdr_Renderer& r, const gsl_Point& centre, const gsl_Point& start) {
    if (++s_ArcCalls <= 8) return;  // the first previews run clockwise
    const gsl_Point cursor = MapCursorToSketchGSL(r);
    const double s2 = PixelsToModel(r, 2.0, cursor);
    const double vx = cursor.X() - start.X(), vy = cursor.Y() - start.Y();
    // Near means within 2 pixels of the start point, whatever the zoom.
    const bool near = s2 > std::hypot(vx, vy);
    // The direction is recorded only when the cursor crosses the edge of that small disc and is
    // kept while it moves on outside. To reverse the arc, the user brings the cursor back to the
    // start and leaves on the other side.
    if (near != m_Near) {
        m_ArcDirection = gsl_Vector(vx, vy, 0.0);
        m_Near = near;
    }
    // If no usable direction has been recorded, the positive x direction stands in.
    double dx = 1, dy = 0;
    if (m_ArcDirection.Length() > gsl_Util::GetTolerance()) dx = m_ArcDirection.GetX(), dy = m_ArcDirection.GetY();
    const double rx = start.X() - centre.X(), ry = start.Y() - centre.Y();
    // Sign of the cross product of the radius and the leaving direction. With centre (0,0) and
    // start (5,0), leaving along (0,3) gives 5*3 - 0 = 15, anticlockwise; leaving along (0,-3)
    // gives -15, clockwise. Zero, a purely radial move, counts as clockwise.
    m_AntiClockwise = rx * dy - ry * dx > 0;
}

// Builds the preview of the current mode from the anchors, the vertices or curves already chosen,
// and the cursor. The temporaries live only inside their case, and the sketch itself is not added
// to. Cases that need a chosen entity draw nothing until it is set.
void skc_PDO::DrawRubberBand(gdr_Renderer& r) {
    // The highlights drawn earlier may have left another colour, width or style behind.
    r.SetColorIndex(0);
    r.SetLineWidth(0.0f, 0);
    r.SetLineStyle(0);
    // Cleared on every move, so AntiClockwise() reports true only when the arc preview of mode 6
    // or 7 has just set it.
    m_AntiClockwise = false;
    int mode = _rubberMode;
    const gsl_Point C = m_CursorSketch, A1 = _firstAnchor, A2 = _secondAnchor;
    // Resolved afresh on each move, so the previewed dimension switches between horizontal,
    // vertical and aligned as the cursor travels around the two vertices.
    if (mode == 28) mode = GetDynamicRubberMode(C);
    // Curves take vertices rather than points. In each case the vertices are declared before the
    // curve that uses them, so they are destroyed after it.
    auto vertex = [](const gsl_Point& p) { return std::make_unique<skc_Vertex>(gsl_Point(p.X(), p.Y(), 0.0)); };
    switch (mode) {
        case 1: Strip(r, {A1, C}, 1); break;
        case 2: Strip(r, {A1, C}); break;
        case 3: {
            // Element 4 is used as the sine of the grid's rotation; the clamp keeps rounding from
            // pushing it outside the domain of asin.
            const double theta = std::asin(std::clamp(m_Sketch->SketchToGridTransform().AsArray()[4], -1.0, 1.0)) * 180.0 / M_PI;
            // Slope of the grid's x axis. At a quarter turn the tangent is unbounded, but the
            // rectangle has the same sides as with no turn, so slope 0 serves.
            const double c = (theta == 90.0 || theta == -90.0) ? 0.0 : std::tan(theta * M_PI / 180.0);
            const double x1 = A1.X(), y1 = A1.Y(), x2 = C.X(), y2 = C.Y();
            // Corner q lies on the grid-parallel line through the cursor, at the foot of the
            // perpendicular from the anchor; r is the same with the two points exchanged. With
            // slope 0, anchor (0,0) and cursor (4,3), q is (0,3) and r is (4,0). With slope 1 and
            // cursor (4,0), they are (2,-2) and (2,2).
            const double qx = (x1 + c * c * x2 + c * (y1 - y2)) / (1 + c * c), qy = y2 + c * (qx - x2);
            const double rx = (x2 + c * c * x1 + c * (y2 - y1)) / (1 + c * c), ry = y1 + c * (rx - x1);
            Strip(r, {gsl_Point(x1, y1, 0), gsl_Point(qx, qy, 0), gsl_Point(x2, y2, 0), gsl_Point(rx, ry, 0),
                      gsl_Point(x1, y1, 0)});
            break;
        }
        case 5: {
            // Two lists because the spline takes plain pointers: owned keeps the vertices alive
            // for as long as through is in use.
            std::vector<std::unique_ptr<skc_Vertex>> owned;
            std::vector<skc_Vertex*> through;
            // Bounded by both the anchor count and the size of the list, so a count larger than
            // the stored anchors reads nothing beyond them.
            for (int i = 0; i < m_AnchorCount && i < int(m_Anchors.size()); ++i) {
                owned.push_back(vertex(m_Anchors[std::size_t(i)]));
                through.push_back(owned.back().get());
            }
            owned.push_back(vertex(C));
            through.push_back(owned.back().get());
            skc_Spline spline(through.data(), int(through.size()));
            // The edge is built before validity is tested, and the display points are refreshed
            // before DrawPreviewCurve reads them.
            spline.RebuildEdge();
            if (!spline.IsOK()) break;
            spline.UpdateDisplayPoints();
            DrawPreviewCurve(r, spline);
            r.SetMarkerScale(3.5f);
            // Marks the points already placed; the last entry is the moving cursor and gets no
            // marker.
            for (std::size_t i = 0; i + 1 < through.size(); ++i) r.DrawMarker(g3d_Marker(9), G(through[i]->Coords()), 9);
            break;
        }
        case 6: {
            bool anti = false;
            // The centre follows from both end points and the tangent at the start, and the call
            // also reports the turning sense. That sense is stored as well, so that the sketching
            // procedure can read the same one the preview showed.
            const gsl_Point centre = skc_Arc::GetCenterUsingTwoPointsAndTangent(A1, C, _tangent, anti);
            m_AntiClockwise = anti;
            auto s = vertex(A1), e = vertex(C), m = vertex(centre);
            skc_Arc arc(*s, *e, *m, skc_ArcType::CENTERSTARTEND, anti);
            DrawPreviewCurve(r, arc);
            break;
        }
        case 7: {
            // Must run before the arc is built, since it sets the turning sense passed to the
            // constructor. The first anchor is the centre, the second the start.
            TrackArcDirection(r, A1, A2);
            auto s = vertex(A2), e = vertex(C), m = vertex(A1);
            skc_Arc arc(*s, *e, *m, skc_ArcType::CENTERSTARTEND, m_AntiClockwise);
            DrawPreviewCurve(r, arc);
            break;
        }
        case 8: {
            auto a = vertex(A1), b = vertex(A2), c = vertex(C);
            skc_Arc arc(*a, *b, *c, skc_ArcType::THREEPOINTSARC, false);
            DrawPreviewCurve(r, arc);
            break;
        }
        case 9: {
            // This circle uses the first anchor as its centre, just as the arc of mode 7 does.
            // Each time it is drawn the direction tracking starts over, so a following arc does
            // not inherit the direction of an earlier one.
            s_ArcCalls = 0;
            m_Near = true;
            m_ArcDirection = gsl_Vector();
            auto centre = vertex(A1), on = vertex(C);
            skc_Circle circle(*centre, *on);
            DrawPreviewCurve(r, circle);
            break;
        }
        case 10:
        case 11: {
            // In mode 10 the axis end is the fixed second anchor and the cursor shapes the rest;
            // in mode 11 the axis end itself follows the cursor.
            auto centre = vertex(A1), end = vertex(mode == 10 ? A2 : C);
            skc_Ellipse ellipse(*centre, *end, *end, C);
            DrawPreviewCurve(r, ellipse);
            break;
        }
        // Modes 12 and 14 draw the two legs of a right angle and differ in which comes first. From
        // vertex (1,2) to cursor (5,7), mode 12 turns at (1,7) and mode 14 at (5,2).
        case 12:
            if (_firstVertex) Strip(r, {_firstVertex->Coords(), gsl_Point(_firstVertex->Coords().X(), C.Y(), 0), C});
            break;
        case 14:
            if (_firstVertex) Strip(r, {_firstVertex->Coords(), gsl_Point(C.X(), _firstVertex->Coords().Y(), 0), C});
            break;
        case 19:
            if (_firstVertex) Strip(r, {_firstVertex->Coords(), C});
            break;
        case 13:
        case 15:
        case 20: {
            // Also catches mode 28 with a vertex missing, which was resolved to 20.
            if (!_firstVertex || !_secondVertex) break;
            std::unique_ptr<skc_Dim> dim;
            if (mode == 13) dim = std::make_unique<skc_DimHor>(*_firstVertex, *_secondVertex, C, false);
            if (mode == 15) dim = std::make_unique<skc_DimVer>(*_firstVertex, *_secondVertex, C, false);
            if (mode == 20) dim = std::make_unique<skc_DimObl>(*_firstVertex, *_secondVertex, C, false);
            DrawDimension(r, *dim, false);
            break;
        }
        case 16:
        case 29:
        case 30: {
            if (!_firstGeom) break;
            const skc_DimRadDimType kind = mode == 16   ? skc_DimRadDimType::RADIUS
                                           : mode == 29 ? skc_DimRadDimType::MAJOR_RADIUS
                                                        : skc_DimRadDimType::MINOR_RADIUS;
            skc_DimRad dim(*_firstGeom, C, kind, false);
            DrawDimension(r, dim, false);
            break;
        }
        case 18: {
            if (!_firstGeom || !_secondGeom) break;
            skc_DimAng dim(*_firstGeom, *_secondGeom, C, false);
            std::vector<double> arc(3 * std::size_t(std::max(0, dim.NmrArcDisplayPoints())));
            // As in DrawPreviewCurve, the return counts doubles and is held to the buffer. An
            // empty buffer skips the call altogether.
            const int n = arc.empty() ? 0 : std::min(dim.GetArcDisplayPoints(arc.data(), *m_Sketch), int(arc.size())) / 3;
            if (n > 0) {
                r.BeginPrimitive(3);
                for (int i = 0; i < n; ++i) r.AddVertex(G(gsl_Point(arc[3 * i], arc[3 * i + 1], 0)));
                r.EndPrimitive(0);
            }
            DrawDimension(r, dim, false);
            break;
        }
        case 31:
        case 32: {
            // The cast gives both branches the common type skc_Entity*. A null vertex stays null
            // through it, so the test below still works.
            skc_Entity* first = mode == 31 ? static_cast<skc_Entity*>(_firstVertex) : _firstGeom;
            skc_Geom* second = mode == 31 ? _firstGeom : _secondGeom;
            if (!first || !second) break;
            skc_DimDist dim(*first, *second, C, false);
            DrawDimension(r, dim, false);
            break;
        }
        case 21: {
            skc_ConstructionLine line(A1, C);
            DrawPreviewCurve(r, line);
            break;
        }
        case 22:
        case 23:
        case 24: {
            // A line through the cursor along the grid's x or y axis, or at the angle in degrees
            // that the first anchor's x holds, measured from the grid's x axis.
            const gsl_Matrix& grid = m_Sketch->SketchToGridTransform();
            // Taking both sine and cosine gives the grid's rotation over the full circle.
            const double rotation = std::atan2(grid(1, 0), grid(0, 0));
            // For a grid turned by 30 degrees and an anchor x of 45, mode 24 draws the line at 75
            // degrees.
            const double angle = mode == 22 ? rotation : mode == 23 ? rotation + M_PI / 2 : rotation + A1.X() * M_PI / 180.0;
            // The second point lies one unit along the angle; it only fixes the line's direction.
            skc_ConstructionLine line(C, gsl_Point(C.X() + std::cos(angle), C.Y() + std::sin(angle), 0.0));
            DrawPreviewCurve(r, line);
            break;
        }
        case 25:
        case 26:
        case 27: {
            skc_TrimExtend* engine = m_Lists.TrimExtend();
            // These previews need the trim engine held by the display lists and a pre-selected
            // curve; any other pre-selection draws nothing.
            if (!engine || !m_PreSelectOn || !m_HasPreSelection || m_PreSelection.type != 2u) break;
            skc_Geom* picked = m_Sketch->GetGeom(m_PreSelection.index);
            if (!picked) break;
            if (mode == 25) {
                // The query yields the remaining pieces too, but only the removed one is shown.
                // All of them are released when this block is left, including by the break after a
                // failed query.
                FetchedEdge kept1, kept2, removed;
                if (!engine->AutoTrimFetch(picked, C, &kept1.edge, &kept2.edge, &removed.edge)) break;
                r.SetColorIndex(0);
                r.SetLineWidth(1.0f, 0);
                if (removed.edge.edge) {
                    DrawEdge(r, removed.edge, picked->NmrDisplayPoints());
                } else {  // the whole curve goes
                    // With no separate piece to sample, the curve's stored display points are
                    // drawn instead.
                    const auto it = m_Lists.Geoms().find(picked->GetID());
                    if (it != m_Lists.Geoms().end() && it->second->pointCount > 0)
                        r.DrawPoints(3, it->second->pointCount, it->second->points.data());
                }
            } else if (_firstGeom && picked != _firstGeom) {
                if (mode == 26) {
                    FetchedEdge result;
                    bool isTrim = false;
                    // The first curve is the one changed and the picked one is its boundary. The
                    // first anchor and the cursor tell the engine where each was picked.
                    if (engine->TrimExtendFetch(_firstGeom, picked, A1, C, &result.edge, isTrim)) {
                        r.SetColorIndex(2);
                        // Sampled with as many points as the original curve uses for display.
                        DrawEdge(r, result.edge, _firstGeom->NmrDisplayPoints());
                    }
                } else {
                    // The two halves are fetched but not drawn; the preview of a break is just a
                    // marker at the break point.
                    FetchedEdge first, second;
                    gsl_Point at;
                    if (engine->BreakFetch(_firstGeom, picked, A1, C, &first.edge, &second.edge, at)) {
                        r.SetMarkerScale(5.0f);
                        r.DrawMarker(g3d_Marker(4), G(at), 9);
                    }
                }
            }
            break;
        }
        default:
            break;  // 4, 17 and unknown modes draw nothing
    }
}

// The coordinates shown are those of m_CursorSketch, so the user reads the snapped position rather
// than the raw cursor.
void skc_PDO::DrawXYPos(gdr_Renderer& r) const {
    if (!m_Sketch || !(_showCoordinates || (_rubberMode != 0 && (m_PickMask & 8u)))) return;
    const gsl_Point S = m_CursorSketch;
    const gsl_Matrix& toSketch = m_Sketch->SketchToGridTransform();
    // As used here the matrix takes grid coordinates to sketch coordinates, so its inverse gives
    // the grid position. With the grid origin at (10,0) and no rotation, sketch point (12,3) reads
    // as (2,3) on the grid. The rigid inverse holds only while the matrix is pure rotation and
    // translation.
    const gsl_Point Gp = toSketch.IsIdentity() ? S : toSketch.InverseRigidTransform().Transform(S);
    const uti_NumFormat format(0, 7, m_Options->_dimensionPrecision, false);
    auto text = [&](double v) { return atr_String(format.Format(v)); };
    r.SetFont(kSketchFont);
    const double W = r.GetWindowWidth(), H = r.GetWindowHeight();
    r.SetColorIndex(2);
    // The text is placed in window units, not on the sketch: in a window of 800 by 600 it starts
    // at (8, 582).
    const g3d_XForm left = g3d_XForm::Translation(0.01 * W, H - 0.03 * H, 0.0);
    r.SetTransform(&left, 1.0f, 1);
    // When the grid and sketch positions agree, one unlabelled read-out is enough; otherwise the
    // grid values go on the left and the sketch values on the right.
    const bool same = S == Gp;
    const gsl_Point& shown = same ? S : Gp;
    r.DrawText(atr_TranslateFormat2(same ? "x:%s, y:%s\\@coordinate display in sketch"
                                         : "Grid x:%s, y:%s\\@coordinate display in sketch",
                                    text(shown.X()), text(shown.Y())),
               g3d_Point(0, 0, 0), 0);
    if (!same) {
        const g3d_XForm right = g3d_XForm::Translation(W - 0.01 * W, H - 0.03 * H, 0.0);
        r.SetTransform(&right, 1.0f, 1);
        r.DrawText(atr_TranslateFormat2("Sketch x:%s, y:%s\\@coordinate display in sketch", text(S.X()), text(S.Y())),
                   g3d_Point(0, 0, 0), 0);
    }
    // Puts the sketch placement back in place of the window transform, so that whatever is drawn
    // next lands on the sketch.
    SetPlacementTransform(r);
}
