/*
 * Turns one geometric constraint at a time into strokes, markers or text labels in the sketch
 * plane. DrawConstraint sets font and colour, then chooses by constraint type; the helpers find an
 * anchor, either an entity's midpoint or the place where two curves meet, and emit the mark there.
 * Several marks ask Spread for their slot on the entity and then call Record, so the owner's
 * display lists carry the order from one drawing to the next. Coordinates are sketch coordinates
 * under the owner's placement transform, which a helper that changes it has to put back.
 */
#include "skc/impl/skc_SymbolPainter.h"

#include <algorithm>
#include <cmath>

#include "app/atr/atr_Translate.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/g3d/g3d_Marker.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gsl/gsl_Util.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_PDO.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {
g3d_Point G(double x, double y) { return g3d_Point(float(x), float(y), 0.0f, 1.0f); }
const char* const kSymbolFont = "-*-helvetica-medium-r-*-*-*-100-*-*-*-*-iso8859-1";

bool IsInternal(const skc_Entity* e) { return e && e->IsInternalEntity(); }

// The unit direction of a curve (x, y), (1, 0) when it has none.
void Direction(const skc_Entity* e, double& dx, double& dy) {
    dx = 1.0, dy = 0.0;
    if (const auto* g = dynamic_cast<const skc_Geom*>(e)) {
        const gsl_Vector d = g->GetDirection();
        const double len = std::hypot(d.GetX(), d.GetY());
        if (len > 0) dx = d.GetX() / len, dy = d.GetY() / len;
    }
}

// Where the infinite lines through two straight lines cross; false when they are parallel.
bool LineCrossing(const skc_Line& a, const skc_Line& b, gsl_Point& at) {
    const skc_Vertex *a0 = a.ConstGetVertex(0), *a1 = a.ConstGetVertex(1);
    const skc_Vertex *b0 = b.ConstGetVertex(0), *b1 = b.ConstGetVertex(1);
    if (!a0 || !a1 || !b0 || !b1) return false;
    const gsl_Point p = a0->Coords(), q = b0->Coords();
    const double ux = a1->Coords().X() - p.X(), uy = a1->Coords().Y() - p.Y();
    const double vx = b1->Coords().X() - q.X(), vy = b1->Coords().Y() - q.Y();
    // The cross product is the product of both lengths and the sine of the angle between them.
    // Comparing it with the product of the lengths makes the test depend on the angle alone: about
    // 1e-9 radians counts as parallel, for short and long lines alike.
    const double cross = ux * vy - uy * vx;
    const double scale = std::hypot(ux, uy) * std::hypot(vx, vy);
    // Written as a negated comparison so that a zero-length line and a NaN coordinate are both
    // turned away before the division.
    if (!(scale > 0) || std::fabs(cross) <= 1e-9 * scale) return false;
    // t is the position along the first line, 0 at its first vertex and 1 at its second, and may
    // fall outside that range. With a from (0, 0) to (2, 0) and b from (1, -1) to (1, 1), cross is
    // 4 and t is 2 / 4 = 0.5, so the crossing is (1, 0).
    const double t = ((q.X() - p.X()) * vy - (q.Y() - p.Y()) * vx) / cross;
    at = gsl_Point(p.X() + t * ux, p.Y() + t * uy, 0.0);
    return true;
}

void Segment(gdr_Renderer& r, double ax, double ay, double bx, double by) {
    r.BeginPrimitive(1);
    r.AddVertex(G(ax, ay));
    r.AddVertex(G(bx, by));
    r.EndPrimitive(0);
}
}  // namespace

static double Px(const skc_PDO* o, const gdr_Renderer& r, double n, const gsl_Point& at) { return o->PixelsToModel(r, n, at); }

// The offset is 1.5 pixels along x and 2 pixels along y. The point `at` only says where the pixel
// size is measured; at 0.1 units per pixel, (10, 10) becomes (10.15, 10.2).
gsl_Point skc_SymbolPainter::MarkerAnchor(const gdr_Renderer& r, const gsl_Point& p, const gsl_Point& at) const {
    const double s = Px(m_Owner, r, 3.0, at);
    return gsl_Point(p.X() + s / 2.0, p.Y() + s / 1.5, 0.0);
}

// The slot is the constraint's index in the entity's list. With ids 7, 9 and 12 recorded,
// constraint 12 has k = 2 and moves 10 pixels, and an unrecorded one has k = 3. An entity without
// a list leaves p alone, which matches slot 0. The lists are only read here, so the caller has to
// call Record itself.
gsl_Point skc_SymbolPainter::Spread(const gdr_Renderer& r, int entityId, int constraintId, gsl_Point p, double dx,
                                    double dy, List list) const {
    const skc_SketchDO& lists = m_Owner->DisplayLists();
    const auto& map = list == List::AlongCurve ? lists.AlongCurveSymbols() : lists.AlongXSymbols();
    const auto it = map.find(entityId);
    if (it == map.end()) return p;
    // Not yet recorded (the first drawing after a load): after those already there.
    const auto at = std::find(it->second.begin(), it->second.end(), constraintId);
    const double k = double(at - it->second.begin());
    const double step = k * Px(m_Owner, r, 5.0, p);
    const double len = std::hypot(dx, dy);
    if (len > 0) p = gsl_Point(p.X() + step * dx / len, p.Y() + step * dy / len, 0.0);
    return p;
}

void skc_SymbolPainter::Record(int entityId, int constraintId, List list) {
    if (list == List::AlongCurve)
        m_Owner->DisplayLists().AddAlongCurveSymbol(entityId, constraintId);
    else
        m_Owner->DisplayLists().AddAlongXSymbol(entityId, constraintId);
}

// d has to be of unit length, because it is multiplied by 4 pixels without normalising, while the
// across vector is divided by its own length. For d = (1, 0) at the origin the strokes run from
// (2, 1) to (-2, 1) and from (-2, -1) to (2, -1), in pixels.
void skc_SymbolPainter::DrawParallelMark(gdr_Renderer& r, const gsl_Point& p, gsl_Vector d) {
    const double s4 = Px(m_Owner, r, 4.0, p), s2 = Px(m_Owner, r, 2.0, p);
    const double ux = d.GetX() * s4, uy = d.GetY() * s4;
    double vx = -d.GetY(), vy = d.GetX();
    const double vl = std::hypot(vx, vy);
    if (vl > 0) vx *= s2 / vl, vy *= s2 / vl;
    r.BeginPrimitive(1);
    r.AddVertex(G(p.X() + ux / 2 + vx / 2, p.Y() + uy / 2 + vy / 2));
    r.AddVertex(G(p.X() - ux / 2 + vx / 2, p.Y() - uy / 2 + vy / 2));
    r.AddVertex(G(p.X() - ux / 2 - vx / 2, p.Y() - uy / 2 - vy / 2));
    r.AddVertex(G(p.X() + ux / 2 - vx / 2, p.Y() + uy / 2 - vy / 2));
    r.EndPrimitive(0);
}

void skc_SymbolPainter::DrawRightAngle(gdr_Renderer& r, const gsl_Point& p, const gsl_Vector& a, const gsl_Vector& b) {
    const double ax = a.StoredX(), ay = a.StoredY(), bx = b.StoredX(), by = b.StoredY();
    r.BeginPrimitive(3);
    r.AddVertex(G(p.X(), p.Y()));
    r.AddVertex(G(p.X() + ax, p.Y() + ay));
    r.AddVertex(G(p.X() + ax + bx, p.Y() + ay + by));
    r.AddVertex(G(p.X() + bx, p.Y() + by));
    r.AddVertex(G(p.X(), p.Y()));
    r.EndPrimitive(0);
}

void skc_SymbolPainter::DrawConstraint(gdr_Renderer& r, const skc_Constraint& c) {
    if (c.IsInternal()) return;
    r.SetFont(kSymbolFont);
    const auto& table = m_Owner->DisplayLists().Constraints();
    const auto rec = table.find(c.GetID());
    // A constraint without a display record is drawn white; with one, the highlight red wins over
    // the record's own colour code.
    g3d_Color color{1, 1, 1, 1};
    if (rec != table.end()) color = rec->second->highlight ? g3d_Color{1, 0, 0, 1} : skc_PDO::ColorOfCode(rec->second->colorCode);
    r.SetColor(color);
    const skc_Entity* e1 = c.GetEntity1();
    const skc_Entity* e2 = c.GetEntity2();
    // Also true when one entity is missing, so a constraint on a single entity can still pass.
    const bool neither = !IsInternal(e1) && !IsInternal(e2);
    switch (c.GetType()) {
        case skc_ConstraintType::COINCIDENT: {
            if (!neither || !e1) break;
            // The mark goes on the vertex when either side is one, the first taking precedence;
            // without a vertex it falls back to the first entity's midpoint.
            const skc_Entity* v = dynamic_cast<const skc_Vertex*>(e1) ? e1 : dynamic_cast<const skc_Vertex*>(e2) ? e2 : nullptr;
            const gsl_Point p = v ? v->GetMidPoint() : e1->GetMidPoint();
            r.SetMarkerScale(2.5f);
            r.DrawMarker(g3d_Marker(4), [&] { const gsl_Point a = MarkerAnchor(r, p, p); return G(a.X(), a.Y()); }(), 9);
            break;
        }
        case skc_ConstraintType::CONCENTRIC: {
            if (!neither || !e1 || !e2) break;
            const gsl_Point p1 = e1->GetMidPoint(), p2 = e2->GetMidPoint();
            // Both offsets are measured at p1 so that the two marks sit equally far from their
            // midpoints.
            const gsl_Point a1 = MarkerAnchor(r, p1, p1), a2 = MarkerAnchor(r, p2, p1);
            for (float size : {0.1f, 3.5f}) {
                r.SetMarkerScale(size);
                const int kind = size < 1.0f ? 0 : 4;
                r.DrawMarker(g3d_Marker(kind), G(a1.X(), a1.Y()), 9);
                r.DrawMarker(g3d_Marker(kind), G(a2.X(), a2.Y()), 9);
            }
            break;
        }
        case skc_ConstraintType::TANGENT:
            if (neither) DrawTangent(r, c);
            break;
        case skc_ConstraintType::PARALLEL: {
            if (!neither) break;
            // The mark keeps a fixed 45 degree slant, (k, k) being of unit length, whatever way
            // the curves run; dx and dy only say which way successive marks are spread.
            const double k = 1.0 / std::sqrt(2.0);
            for (const skc_Entity* e : {e1, e2}) {
                if (!e) continue;
                double dx, dy;
                Direction(e, dx, dy);
                const gsl_Point p = Spread(r, e->GetID(), c.GetID(), e->GetMidPoint(), dx, dy, List::AlongCurve);
                DrawParallelMark(r, p, gsl_Vector(k, k, 0.0));
                Record(e->GetID(), c.GetID(), List::AlongCurve);
            }
            break;
        }
        case skc_ConstraintType::PERPENDICULAR:
        case skc_ConstraintType::NORMAL:
            if (neither) DrawPerpendicular(r, c);
            break;
        case skc_ConstraintType::FIXED:
            if (e1 && !IsInternal(e1) && e1->GetDrawType() != skc_DrawType::BG) DrawFixed(r, c);
            break;
        case skc_ConstraintType::EQUAL_DISTANCE:
            // No test on the entities here: DrawEqualDistance checks the curve that joins each
            // pair of vertices instead.
            DrawEqualDistance(r, c);
            break;
        case skc_ConstraintType::HORIZONTAL:
            if (e1 && !IsInternal(e1)) DrawLetter(r, c, "H\\@sketch horizontal symbol", 2.0);
            break;
        case skc_ConstraintType::VERTICAL:
            if (e1 && !IsInternal(e1)) DrawLetter(r, c, "V\\@sketch vertical symbol", 3.0);
            break;
        case skc_ConstraintType::SYMMETRY: {
            if (!e1 || IsInternal(e1)) break;
            const std::string text = atr_TranslatedString("\xC2\xBA|\xC2\xBA\\@sketch symmetry symbol").AsStdString();
            const bool vertex = dynamic_cast<const skc_Vertex*>(e1) != nullptr;
            for (const skc_Entity* e : {e1, e2}) {
                if (!e) continue;
                gsl_Point p = e->GetMidPoint();
                if (!vertex) p = Spread(r, e->GetID(), c.GetID(), p, 1, 0, List::AlongX);
                m_Owner->DrawTextLabel(r, text, p, 1, 0, 3);
                Record(e->GetID(), c.GetID(), List::AlongX);
            }
            break;
        }
        case skc_ConstraintType::MIDPOINT: {
            // Only a vertex has a place for the mark.
            const auto* v = dynamic_cast<const skc_Vertex*>(c.GetEntity(2));
            if (!v) break;
            const std::string text = atr_TranslatedString("|\xC2\xBA|\\@sketch midpoint symbol").AsStdString();
            m_Owner->DrawTextLabel(r, text, v->Coords(), 1, 0, 3);
            break;
        }
        case skc_ConstraintType::EQUAL_RADIUS:
            if (neither) DrawEqualRadius(r, c);
            break;
        default:
            break;
    }
}

// The constraint's first entity must not be null; DrawConstraint checks that before it calls.
// Labels are spread along the sketch x axis whatever the curve's direction, while (dx, dy) and the
// offset are handed on to the text label.
void skc_SymbolPainter::DrawLetter(gdr_Renderer& r, const skc_Constraint& c, const char* key, double offset) {
    const skc_Entity* e = c.GetEntity1();
    double dx, dy;
    Direction(e, dx, dy);
    const gsl_Point p = Spread(r, e->GetID(), c.GetID(), e->GetMidPoint(), 1, 0, List::AlongX);
    m_Owner->DrawTextLabel(r, atr_TranslatedString(key).AsStdString(), p, dx, dy, offset);
    Record(e->GetID(), c.GetID(), List::AlongX);
}

void skc_SymbolPainter::DrawFixed(gdr_Renderer& r, const skc_Constraint& c) {
    const skc_Entity* e = c.GetEntity1();
    const bool vertex = dynamic_cast<const skc_Vertex*>(e) != nullptr;
    gsl_Point p = e->GetMidPoint();
    if (!vertex) p = Spread(r, e->GetID(), c.GetID(), p, 1, 0, List::AlongX);
    const double s = Px(m_Owner, r, 3.0, p);
    // Each hatch stroke moves by t in both x and y, so it is s / 1.75 long at 45 degrees; with s =
    // 3 pixels that is about 1.71 pixels.
    const double t = s / (1.75 * std::sqrt(2.0));
    // The frame puts the local origin 1.5 pixels along x and 2 pixels along y from the anchor, on
    // top of the sketch placement, so the shape below can be written from (0, 0).
    const g3d_XForm frame = m_Owner->Placement() * g3d_XForm::Translation(p.X() + s / 2, p.Y() + s / 1.5, 0.0);
    r.SetTransform(&frame, 1.0f, 1);
    r.BeginPrimitive(3);
    for (const g3d_Point& q : {G(0, 0), G(s, 0), G(s / 2, s / std::sqrt(2.0)), G(0, 0)}) r.AddVertex(q);
    r.EndPrimitive(0);
    r.BeginPrimitive(1);
    for (double x : {0.0, s / 3, 2 * s / 3, s}) {
        r.AddVertex(G(x, 0));
        r.AddVertex(G(x - t, -t));
    }
    r.EndPrimitive(0);
    // Marks drawn after this one give sketch coordinates, so the plain placement has to be
    // restored before returning.
    m_Owner->SetPlacementTransform(r);
    if (!vertex) Record(e->GetID(), c.GetID(), List::AlongX);
}

// Chooses the contact point by the number of intersections. One is taken as it is; none, which
// rounding can cause where curves just touch, uses the closest point; with several, the tangents
// have to be parallel, and a hit on both curves wins over the first parallel one. If no hit is
// parallel, nothing is drawn.
void skc_SymbolPainter::DrawTangent(gdr_Renderer& r, const skc_Constraint& c) {
    const auto* g1 = dynamic_cast<const skc_Geom*>(c.GetEntity1());
    const auto* g2 = dynamic_cast<const skc_Geom*>(c.GetEntity2());
    if (!g1 || !g2) return;
    cls_xo1DArrayList<gsl_Point> hits;
    g1->FindIntersections(g2, false, hits);
    gsl_Point at;
    bool found = false;
    if (hits.Count() == 1) {
        at = hits.Items()[0], found = true;
    } else if (hits.Count() == 0) {
        gsl_Point q;
        double d = 0;
        found = g1->FindClosestDistance(g2, at, q, d);
    } else {
        const gsl_Point* candidate = nullptr;
        for (const gsl_Point& p : hits.Items()) {
            gsl_Vector t1, t2;
            if (!g1->GetTangentAt(p, t1) || !g2->GetTangentAt(p, t2) || !t1.IsParallel(t2, 0.00001)) continue;
            if (g1->ContainsPoint(p) && g2->ContainsPoint(p)) {
                at = p, found = true;
                break;
            }
            if (!candidate) candidate = &p;
        }
        if (!found && candidate) at = *candidate, found = true;
    }
    gsl_Vector t;
    if (!found || !g1->GetTangentAt(at, t)) return;
    DrawParallelMark(r, at, gsl_Vector(t.GetX(), t.GetY(), 0.0).NormalizedCopy());
}

void skc_SymbolPainter::DrawPerpendicular(gdr_Renderer& r, const skc_Constraint& c) {
    const auto* g1 = dynamic_cast<const skc_Geom*>(c.GetEntity1());
    const auto* g2 = dynamic_cast<const skc_Geom*>(c.GetEntity2());
    if (!g1 || !g2) return;
    cls_xo1DArrayList<gsl_Point> hits;
    // Two straight lines that are not parallel cross once: that point needs no kernel curves,
    // which would otherwise dominate drawing a sketch of many rectangles.
    const auto* s1 = dynamic_cast<const skc_Line*>(g1);
    const auto* s2 = dynamic_cast<const skc_Line*>(g2);
    gsl_Point crossing;
    if (s1 && s2 && LineCrossing(*s1, *s2, crossing))
        hits.Items().push_back(crossing);
    else
        g1->FindIntersections(g2, false, hits);
    const gsl_Point* at = nullptr;
    // A single crossing is used without checking the angle; the tangent test only chooses between
    // several. `at` points into hits, so the list must not change from here to the end.
    if (hits.Count() == 1) {
        at = &hits.Items()[0];
    } else {
        const gsl_Point* first = nullptr;
        for (const gsl_Point& p : hits.Items()) {
            gsl_Vector t1, t2;
            if (!g1->GetTangentAt(p, t1) || !g2->GetTangentAt(p, t2) || !t1.IsOrthogonal(t2)) continue;
            if (g1->ContainsPoint(p) && g2->ContainsPoint(p)) {
                at = &p;
                break;
            }
            if (!first) first = &p;
        }
        if (!at) at = first;
    }
    if (!at) return;
    const double leg = Px(m_Owner, r, 3.0, *at);
    auto legOf = [&](const skc_Geom* g) {
        gsl_Vector v;
        if (const auto* line = dynamic_cast<const skc_Line*>(g)) {
            v = gsl_Vector(*at, line->ConstGetVertex(0)->Coords());
            // A corner lying on the line's first vertex gives a vector too short to show a
            // direction, so the second vertex is used.
            if (v.Length() < gsl_Util::GetTolerance()) v = gsl_Vector(*at, line->ConstGetVertex(1)->Coords());
        } else if (!g->GetTangentAt(*at, v)) {
            v = gsl_Vector(1, 0, 0);
        }
        return gsl_Vector(v.GetX() * leg, v.GetY() * leg, 0.0);
    };
    DrawRightAngle(r, *at, legOf(g1), legOf(g2));
}

// Entities 0 and 1 form the first pair, 2 and 3 the second, and the mark goes on the curve that
// owns both vertices of a pair. A pair without a common curve, or with an internal one, is passed
// over without affecting the other.
void skc_SymbolPainter::DrawEqualDistance(gdr_Renderer& r, const skc_Constraint& c) {
    const skc_Sketch* sketch = m_Owner->GetSketch();
    if (!sketch) return;
    for (int pair = 0; pair < 2; ++pair) {
        const auto* a = dynamic_cast<const skc_Vertex*>(c.GetEntity(2 * pair));
        const auto* b = dynamic_cast<const skc_Vertex*>(c.GetEntity(2 * pair + 1));
        const skc_Geom* g = (a && b) ? sketch->GetCommonOwner(a, b) : nullptr;
        if (!g || g->IsInternalEntity()) continue;
        double dx, dy;
        Direction(g, dx, dy);
        const gsl_Point p = Spread(r, g->GetID(), c.GetID(), g->GetMidPoint(), dx, dy, List::AlongCurve);
        const double co = 0.5, si = std::sqrt(3.0) / 2.0;  // 60 degrees about the normal
        // Rotates the curve's unit direction by 60 degrees: (1, 0) gives (0.5, 0.866). h is half
        // of 4 pixels, so the stroke reaches 2 pixels to each side of p.
        const double tx = dx * co - dy * si, ty = dx * si + dy * co;
        const double h = Px(m_Owner, r, 4.0, p) / 2.0;
        Segment(r, p.X() + h * tx, p.Y() + h * ty, p.X() - h * tx, p.Y() - h * ty);
        Record(g->GetID(), c.GetID(), List::AlongCurve);
    }
}

// Puts a 4 pixel stroke through each curve's midpoint, along the radius. For a centre at (0, 0)
// and a midpoint at (5, 0) the direction is (1, 0), and the stroke runs from 2 pixels outside to 2
// pixels inside. The pixel size is measured once, at the first entity, so both strokes have the
// same length.
void skc_SymbolPainter::DrawEqualRadius(gdr_Renderer& r, const skc_Constraint& c) {
    const double h = Px(m_Owner, r, 2.0, c.GetEntity1()->GetMidPoint());
    for (const skc_Entity* e : {c.GetEntity1(), c.GetEntity2()}) {
        gsl_Point centre;
        if (const auto* circle = dynamic_cast<const skc_Circle*>(e)) {
            if (!circle->GetCenterVertex()) continue;
            centre = circle->GetCenterVertex()->Coords();
        } else if (const auto* arc = dynamic_cast<const skc_Arc*>(e)) {
            centre = arc->Center();
        } else {
            continue;
        }
        const gsl_Point p = e->GetMidPoint();
        double ux = p.X() - centre.X(), uy = p.Y() - centre.Y();
        const double len = std::hypot(ux, uy);
        if (len <= 0) continue;
        ux /= len, uy /= len;
        Segment(r, p.X() + h * ux, p.Y() + h * uy, p.X() - h * ux, p.Y() - h * uy);
    }
}
