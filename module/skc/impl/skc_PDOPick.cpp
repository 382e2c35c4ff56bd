// skc_PDO picking and pre-selection: each candidate is drawn into the viewer's selector and the
// selector says whether it was hit; the sketch adds the kind filters, the priorities, the
// nearest-vertex rule and the snapping of point mode.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/gdr/gdr_ASelector.h"
#include "app/g3d/g3d_Marker.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "app/omi/omi_Singleton.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_ConstructionCircle.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_DisplayOptions.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_PDO.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {
skc_SessionOptions& Session() { return omi_Singleton<skc_SessionOptions>::Instance(); }
double Dist(const gsl_Point& a, const gsl_Point& b) { return std::hypot(a.X() - b.X(), a.Y() - b.Y()); }
bool IsConstruction(skc_DrawType t) { return t == skc_DrawType::CONS || t == skc_DrawType::USER_CONS; }
}  // namespace

// --- hits and selection

void skc_PDO::Hit::Select() {
    // In deselect mode the first record with the same type and index leaves the list; point and
    // owner are not compared. The loop returns right after the erase because the iterator is no
    // longer valid then. In the normal mode the record is appended without a check for duplicates.
    std::vector<skc_HitRecord>* list = m_PDO._selectionList;
    if (!list) return;
    if (m_PDO._deselectMode) {
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->type == m_Record.type && it->index == m_Record.index) {
                list->erase(it);
                return;
            }
        return;
    }
    m_PDO.AppendSelection(m_Record);
}

// The selector is not asked here: a hit counts as detected when it names the same type and index
// as the current pre-selection. With no pre-selection the answer is false, whatever m_PreSelection
// still holds.
bool skc_PDO::Hit::HitDetected(gdr_ASelector&) const {
    return m_PDO.m_HasPreSelection && m_PDO.m_PreSelection.type == m_Record.type &&
           m_PDO.m_PreSelection.index == m_Record.index;
}

void skc_PDO::AppendSelection(const skc_HitRecord& record) {
    if (_selectionList) _selectionList->push_back(record);
}

void skc_PDO::ClearSelection() {
    if (_selectionList) _selectionList->clear();
}

void skc_PDO::Highlight() {
    if (_hitList) _hitList->HighlightHits(true);
}

// The types are the same bits as in m_PickMask: 1 vertices, 2 geometry, 4 dimensions, 16
// constraints. Type 8, a bare point, has no case and so changes nothing. An index that is no
// longer in its table is ignored, so a stale record does no harm.
void skc_PDO::HighlightHit(const skc_HitRecord& record, bool on) {
    auto set = [&](auto& table) {
        const auto it = table.find(record.index);
        if (it != table.end()) it->second->highlight = on;
    };
    switch (record.type) {
        case 1: set(m_Lists.Vertices()); break;
        case 2: set(m_Lists.Geoms()); break;
        case 4: set(m_Lists.Dims()); break;
        case 16: set(m_Lists.Constraints()); break;
        default: break;
    }
}

// Rebuilds the viewer's hit list from the selection, with a new Hit for each record. With a null
// or empty selection the list ends up cleared and nothing is added.
void skc_PDO::RepopulateHitlist() {
    if (!_hitList) return;
    _hitList->Clear();
    _hitList->SelectAll();
    if (!_selectionList || _selectionList->empty()) return;
    _hitList->SelectAll();
    for (const skc_HitRecord& r : *_selectionList) _hitList->Add(new Hit(r, *this));
}

void skc_PDO::AddHit(const skc_HitRecord& record) {
    if (_hitList) _hitList->Add(new Hit(record, *this));
}

// --- coordinates

gsl_Point skc_PDO::CursorInSketch(const gdr_Renderer& selector) const {
    const gdr_ASelector* s = dynamic_cast<const gdr_ASelector*>(&selector);
    const g3d_Point window = s ? s->Cursor() : g3d_Point();
    g3d_Point onPlane;
    // A ray that does not meet the plane, such as one parallel to it, still has to give a point,
    // so the ray's origin is projected instead.
    if (!m_Plane.Project(selector.GetRay(window), onPlane)) onPlane = m_Plane.Project(selector.GetRay(window).Origin());
    gsl_Point p(onPlane.X(), onPlane.Y(), onPlane.Z());
    if (m_Sketch) p = m_Sketch->GetInverseTransform().Transform(p);
    return gsl_Point(p.X(), p.Y(), 0.0);
}

// Rounds p to the nearest grid node, working in the grid's own frame because the grid may be moved
// or turned against the sketch. Without `force` the node is taken only when p lies within 3 pixels
// of it in both X and Y, a square window rather than a circle; otherwise p comes back unchanged.
// With `force` the distance does not matter, which GridPointOnCurve relies on.
gsl_Point skc_PDO::SnapToGrid(const gdr_Renderer& renderer, const gsl_Point& p, bool force) const {
    if (!m_Options || !m_Sketch) return p;
    double step = m_Options->_gridSize;
    // Written as a negated test so that NaN, infinite, zero and negative sizes are all turned away
    // before the step is used as a divisor below.
    if (!(std::isfinite(step) && step >= gsl_Util::GetTolerance())) return p;
    // The snapping step is the grid size times the frequency, split by the minor divisions. Size
    // 10, frequency 2 and 4 divisions give 10 * 2 / 4 = 5.
    step *= std::max(1, m_Options->_gridFrequency);
    const int m = Session().m_MinorGridDivisions;
    if (m > 1) step /= m;
    const gsl_Matrix& toSketch = m_Sketch->SketchToGridTransform();
    const bool framed = !toSketch.IsIdentity();
    const gsl_Point q = framed ? toSketch.InverseRigidTransform().Transform(p) : p;
    // Adding half a step before the floor rounds to the nearest node, also for negative
    // coordinates. With step 5, X = 12.4 gives floor(14.9 / 5) = 2 and so 10, while 12.6 gives
    // floor(15.1 / 5) = 3 and so 15.
    gsl_Point g(step * std::floor((step / 2 + q.X()) / step), step * std::floor((step / 2 + q.Y()) / step), 0.0);
    if (framed) g = toSketch.Transform(g);
    const double t3 = PixelsToModel(renderer, 3.0, p);
    if (force || (std::fabs(p.X() - g.X()) < t3 && std::fabs(p.Y() - g.Y()) < t3)) return gsl_Point(g.X(), g.Y(), 0.0);
    return p;
}

// --- filters and tests

bool skc_PDO::VertexPasses(const skc_DisplayVertex& rec) const {
    if ((m_PickFlags & 0x2u) && rec.displayKind == 2) return false;
    if (m_PickFlags & 0x100u) {
        const skc_Vertex* v = m_Sketch->ConstGetVertex(rec.id);
        if (!v || !v->IsSpot()) return false;
    }
    return true;
}

// The flags add up: a record has to satisfy each one that is set, and a flag that is not set asks
// nothing. Temporary construction geometry never passes, and other construction geometry passes
// only while the session shows it.
bool skc_PDO::GeomPasses(const skc_DisplayGeom& rec) const {
    const skc_DrawType t = rec.drawType;
    const std::uint32_t f = m_PickFlags;
    if (t == skc_DrawType::TEMP_CONS) return false;
    if (IsConstruction(t) && !Session().m_ShowConstructionGeometry) return false;
    if ((f & 0x1u) && t != skc_DrawType::BG) return false;
    if ((f & 0x2u) && t == skc_DrawType::BG) return false;
    if ((f & 0x800u) && t == skc_DrawType::BG) return false;
    // 0x10 and 0x20 are read only together with 0x4, straight curves. The first two points are
    // enough to tell the direction of a straight curve: (3,0) and (3,5) differ by 0 in X, so they
    // pass 0x10 (vertical), but by 5 in Y, so they fail 0x20 (horizontal).
    if (f & 0x4u) {
        if (!rec.curve || !rec.curve->IsStraight()) return false;
        const double tol = gsl_Util::GetTolerance();
        if (rec.pointCount < 2) return false;
        if ((f & 0x10u) && std::fabs(rec.points[0].X() - rec.points[1].X()) > tol) return false;
        if ((f & 0x20u) && std::fabs(rec.points[0].Y() - rec.points[1].Y()) > tol) return false;
    }
    // Round curves only. The three classes are asked for one by one, as a plain circle, an arc and
    // a construction circle each have a class of their own.
    if ((f & 0x8u) && !dynamic_cast<const skc_Circle*>(rec.curve) && !dynamic_cast<const skc_Arc*>(rec.curve) &&
        !dynamic_cast<const skc_ConstructionCircle*>(rec.curve))
        return false;
    // 0x40 asks for CONS and 0x200 for USER_CONS; 0x400 overrides both and accepts either kind.
    // Without 0x400, setting 0x40 and 0x200 together lets nothing through. 0x80 goes the other way
    // and shuts construction geometry out, except that 0x800 lets USER_CONS back in.
    if ((f & 0x40u) && !(f & 0x400u) && t != skc_DrawType::CONS) return false;
    if ((f & 0x80u) && (t == skc_DrawType::CONS || (t == skc_DrawType::USER_CONS && !(f & 0x800u)))) return false;
    if ((f & 0x200u) && !(f & 0x400u) && t != skc_DrawType::USER_CONS) return false;
    if ((f & 0x400u) && !IsConstruction(t)) return false;
    return true;
}

bool skc_PDO::TestPoint(gdr_ASelector& s, const g3d_Point& p) {
    s.BeginPrimitive(0);
    s.AddVertex(p);
    s.EndPrimitive(0);
    return s.HitTest() != 0;
}

// A record with one point has no line to draw, so it is tested as a marker; from two points on the
// polyline is drawn. The display points are tested, not the exact curve, so the result depends on
// how finely the curve was broken up.
bool skc_PDO::TestGeom(gdr_ASelector& s, const skc_DisplayGeom& rec) {
    if (rec.pointCount <= 0) return false;
    if (rec.pointCount == 1) {
        s.SetMarkerScale(4.0f);
        s.DrawMarker(g3d_Marker(8), rec.points[0], 9);
    } else {
        s.DrawPoints(3, rec.pointCount, rec.points.data());
    }
    return s.HitTest() != 0;
}

// Of the vertices hit, a vertex of the sketch's own geometry beats a background one, and the
// nearest to the cursor wins among equals.
bool skc_PDO::ChooseVertex(gdr_ASelector& s, skc_HitRecord& best) {
    const gsl_Point cursor = CursorInSketch(s);
    int bestKind = 2;
    double bestDistance = FLT_MAX;
    bool found = false;
    for (const auto& [id, rec] : m_Lists.Vertices()) {
        if (!VertexPasses(*rec) || !TestPoint(s, rec->position)) continue;
        const gsl_Point at(rec->position.X(), rec->position.Y(), 0.0);
        const double d = Dist(at, cursor);
        // bestKind starts at 2, the background. The first own vertex (kind 1) therefore wins
        // whatever its distance, and from then on only a nearer vertex of kind 1 can replace it.
        // For example, an own vertex at distance 5 beats a background one at 1, and is itself
        // beaten by an own vertex at 4.
        if ((rec->displayKind != bestKind && rec->displayKind == 1) || (rec->displayKind == bestKind && d < bestDistance)) {
            bestKind = rec->displayKind;
            bestDistance = d;
            best = skc_HitRecord{};
            best.type = 1;
            best.index = id;
            const skc_Vertex* v = m_Sketch->ConstGetVertex(id);
            best.point = v ? v->Coords() : at;
            found = true;
        }
    }
    return found;
}

// --- pre-selection

void skc_PDO::PreSelect(gdr_ASelector& s) {
    if (s.Suppressed() || !m_Sketch) return;
    m_HasPreSelection = false;
    m_PreSelection.owner = -1;
    if (!m_PreSelectOn) return;
    SetPlacementTransform(s);

    if (m_PickMask & 8u) {
        const float ax = s.ApertureWidth(), ay = s.ApertureHeight();
        s.SetAperture(1.5f, 1.5f);  // a 3 by 3 pixel window
        skc_HitRecord best;
        if (ChooseVertex(s, best)) {
            // The first owner of the vertex goes into the record; a vertex without owners keeps
            // the record's default.
            const skc_Vertex* v = m_Sketch->ConstGetVertex(best.index);
            if (v && !v->OwnerIdsInOrder().IsEmpty()) best.owner = v->OwnerIdsInOrder()[0];
            m_PreSelection = best;
            m_HasPreSelection = true;
            m_SnapKind = 3;
        }
        // The aperture goes back before CurveSnap runs, and on every path, so that curves are
        // tested with the viewer's own window and not the small one meant for vertices.
        s.SetAperture(ax, ay);
        if (m_HasPreSelection || CurveSnap(s)) return;
    }
    if (m_PickMask & 1u) {
        skc_HitRecord best;
        if (ChooseVertex(s, best)) {
            m_PreSelection = best;
            m_HasPreSelection = true;
            m_SnapKind = 3;
        }
    }
    const gsl_Point cursor = CursorInSketch(s);
    // Starts from a fresh record each time, so that no owner or flavour of an earlier candidate is
    // carried over into the new one.
    auto take = [&](unsigned type, int id) {
        m_PreSelection = skc_HitRecord{};
        m_PreSelection.type = type;
        m_PreSelection.index = id;
        m_PreSelection.point = cursor;
        m_HasPreSelection = true;
    };
    if (m_PickMask & 2u) {
        for (const auto& [id, rec] : m_Lists.Geoms()) {
            if (!GeomPasses(*rec) || !TestGeom(s, *rec)) continue;
            // Geometry drawn as a single point beats a vertex already found and ends the search,
            // as nothing more exact can follow. Any other curve is taken only while there is no
            // pre-selection, so a vertex keeps its place and the first curve hit wins among
            // curves.
            if (rec->pointCount == 1) {
                take(2, id);
                break;
            }
            if (!m_HasPreSelection) take(2, id);
        }
    }
    // Dimensions, and constraints after them, replace whatever was found before. The last one hit
    // in table order is therefore the one that stays.
    if ((m_PickMask & 4u) && Session().m_ShowDimensions)
        for (const auto& [id, rec] : m_Lists.Dims()) {
            const skc_Dim* dim = rec->dim;
            if (!dim) continue;
            DrawDimension(s, *dim, true);
            if (s.HitTest()) take(4, id);
        }
    if ((m_PickMask & 16u) && Session().m_ShowConstraints)
        for (const auto& [id, rec] : m_Lists.Constraints()) {
            const skc_Constraint* c = rec->constraint;
            if (!c || rec->internal) continue;
            SetPlacementTransform(s);
            m_Painter.DrawConstraint(s, *c);
            if (s.HitTest()) take(16, id);
        }
}

// Point mode on curves: a crossing within 2 pixels, else a mid-point within 3, else the nearest
// foot point. True when PreSelect is done (also when nothing is under the cursor).
bool skc_PDO::CurveSnap(gdr_ASelector& s) {
    std::vector<const skc_DisplayGeom*> under;
    // All curves under the cursor are gathered first, because the choice below depends on how many
    // there are. The pick flags are not applied here; only construction geometry that is switched
    // off is left out.
    for (const auto& [id, rec] : m_Lists.Geoms()) {
        if (rec->drawType != skc_DrawType::TEMP_CONS && IsConstruction(rec->drawType) &&
            !Session().m_ShowConstructionGeometry)
            continue;
        if (TestGeom(s, *rec)) under.push_back(rec.get());
    }
    if (under.empty()) return true;
    const gsl_Point P = CursorInSketch(s);
    const double s3 = PixelsToModel(s, 3.0, P), s2 = PixelsToModel(s, 2.0, P);
    const int lastGeom = m_Sketch->LastGeomId();
    // Fills the pre-selection for a snapped point. The owner is the curve itself when its id lies
    // below the sketch's last geometry id, and -1 otherwise. The kinds passed in are 1 crossing, 2
    // mid-point, 7 foot point and 8 grid point.
    auto snap = [&](const skc_DisplayGeom& rec, const gsl_Point& at, unsigned kind) {
        m_PreSelection = skc_HitRecord{};
        m_PreSelection.type = 2;
        m_PreSelection.index = rec.id;
        m_PreSelection.point = gsl_Point(at.X(), at.Y(), 0.0);
        m_PreSelection.owner = rec.id < lastGeom ? rec.id : -1;
        m_PreSelection.flavor = rec.flavor;
        m_SnapKind = kind;
        m_HasPreSelection = true;
        return true;
    };
    // Only arcs and lines offer a mid-point, and construction geometry of the kinds CONS and
    // TEMP_CONS offers none. `at` is meaningful only when the answer is true.
    auto midPoint = [&](const skc_DisplayGeom& rec, gsl_Point& at) {
        if (rec.drawType == skc_DrawType::CONS || rec.drawType == skc_DrawType::TEMP_CONS) return false;
        if (!dynamic_cast<const skc_Arc*>(rec.curve) && !dynamic_cast<const skc_Line*>(rec.curve)) return false;
        return rec.curve->GetPointFromParam(0.5, true, at);
    };
    // The three searches run in order of rank, each with its own limit, so a crossing 1.9 pixels
    // away wins over a mid-point at 0.5. The comparison is strict: a point exactly at the limit
    // does not count, and of two equally near points the first one stays.
    if (under.size() >= 2) {
        const skc_DisplayGeom* winner = nullptr;
        gsl_Point best;
        double bestD = s2;
        for (const skc_DisplayGeom* a : under)
            for (const skc_DisplayGeom* b : under) {
                gsl_Point at;
                if (a == b || !a->curve || !b->curve || !a->curve->FindNearestIntersection(b->curve, true, P, at)) continue;
                // Each pair is met in both orders. The curve credited is the first of the pair if
                // its id lies below the last geometry id, else the second, so the point is tied to
                // a curve that can be its owner where there is one.
                if (Dist(at, P) < bestD) bestD = Dist(at, P), best = at, winner = a->id < lastGeom ? a : b;
            }
        if (winner) return snap(*winner, best, 1);
        bestD = s3;
        for (const skc_DisplayGeom* a : under) {
            gsl_Point at;
            if (midPoint(*a, at) && Dist(at, P) < bestD) bestD = Dist(at, P), best = at, winner = a;
        }
        if (winner) return snap(*winner, best, 2);
        // No limit for the foot point: the curve was already hit by the selector, so the nearest
        // foot is accepted however far it is.
        bestD = DBL_MAX;
        for (const skc_DisplayGeom* a : under) {
            double t;
            gsl_Point foot;
            if (a->curve && a->curve->GetParamFromPoint(P, false, t, foot) && Dist(foot, P) < bestD)
                bestD = Dist(foot, P), best = foot, winner = a;
        }
        if (winner) return snap(*winner, best, 7);
    }
    // Reached with a single curve, or when none of several gave a foot point. The grid comes after
    // the mid-point and before the foot, so a foot point is used only when neither of the others
    // is near enough.
    const skc_DisplayGeom& last = *under.back();
    gsl_Point at;
    if (midPoint(last, at) && Dist(at, P) < s3) return snap(last, at, 2);
    if (m_GridSnap && GridPointOnCurve(s, last, P, s3, at)) return snap(last, at, 8);
    double t;
    gsl_Point foot;
    if (last.curve && last.curve->GetParamFromPoint(P, false, t, foot)) return snap(last, foot, 7);
    // No point could be found on the curve; PreSelect goes on with the other kinds in the mask.
    return false;
}

// The grid lines through the grid point G nearest P run 10 sheet sizes either way in the grid's
// frame. A crossing of the curve with one of them within s3 of P is the point; failing that, a
// horizontal guide line (flavour 4) crossing the horizontal grid line, or a vertical one
// (flavour 3) crossing the vertical, pulls P onto that grid line when it is within s3 of it, and
// the foot of the pulled P on the guide line is the point.
bool skc_PDO::GridPointOnCurve(const gdr_Renderer& renderer, const skc_DisplayGeom& rec, const gsl_Point& P,
                               double s3, gsl_Point& at) const {
    if (!rec.curve || !m_Sketch) return false;
    // The forced snap gives the nearest node however far P is from it, as the grid lines are
    // needed even when the node itself is out of reach.
    const gsl_Point G = SnapToGrid(renderer, P, true);
    const gsl_Matrix& toSketch = m_Sketch->SketchToGridTransform();
    const bool framed = !toSketch.IsIdentity();
    const gsl_Point g = framed ? toSketch.InverseRigidTransform().Transform(G) : G;
    const double L = 10.0 * m_Sketch->GetSheetSize();
    auto sketchPoint = [&](double x, double y) {
        const gsl_Point q(x, y, 0.0);
        return framed ? toSketch.Transform(q) : q;
    };
    auto gridPoint = [&](const gsl_Point& q) { return framed ? toSketch.InverseRigidTransform().Transform(q) : q; };
    // A construction line runs on far past the two points it is given, in proportion to their
    // distance: it is given a unit step along the grid line, and a crossing counts only within
    // the grid line's own span.
    const skc_ConstructionLine horizontal(sketchPoint(g.X(), g.Y()), sketchPoint(g.X() + 1.0, g.Y()));
    const skc_ConstructionLine vertical(sketchPoint(g.X(), g.Y()), sketchPoint(g.X(), g.Y() + 1.0));
    gsl_Point h, v;
    // The span is measured in the grid's frame, hence the way back through gridPoint. The limit is
    // taken from the frame's origin and not from G: with a sheet size of 200, crossings up to 2000
    // either way count.
    const bool onH = rec.curve->FindNearestIntersection(&horizontal, true, P, h) && std::fabs(gridPoint(h).X()) <= L;
    const bool onV = rec.curve->FindNearestIntersection(&vertical, true, P, v) && std::fabs(gridPoint(v).Y()) <= L;
    if (onH || onV) {
        // With both crossings present the nearer one is used, and the horizontal line's in a tie.
        const gsl_Point c = onH && onV ? (Dist(v, P) < Dist(h, P) ? v : h) : (onH ? h : v);
        if (Dist(c, P) < s3) {
            at = gsl_Point(c.X(), c.Y(), 0.0);
            return true;
        }
    }
    gsl_Point pulled = P;
    if (onH && rec.flavor == 4 && std::fabs(P.Y() - G.Y()) < s3) pulled = gsl_Point(P.X(), G.Y(), 0.0);
    else if (onV && rec.flavor == 3 && std::fabs(P.X() - G.X()) < s3) pulled = gsl_Point(G.X(), P.Y(), 0.0);
    else return false;
    double t;
    gsl_Point foot;
    if (!rec.curve->GetParamFromPoint(pulled, false, t, foot)) return false;
    at = gsl_Point(foot.X(), foot.Y(), 0.0);
    return true;
}

// --- pick

void skc_PDO::Pick(gdr_ASelector& s) {
    if (!m_Sketch) return;
    SetPlacementTransform(s);
    const gsl_Point P = CursorInSketch(s);
    auto record = [&](unsigned type, int id, const gsl_Point& at, int owner = -1) {
        skc_HitRecord r;
        r.type = type;
        r.index = id;
        r.point = at;
        r.owner = owner;
        return r;
    };
    auto chainHits = [&](int curveId) {
        const cow_List<int> chain = m_Sketch->GetGeomChain(curveId);
        for (int id : chain) AddHit(record(2, id, P));
        return !chain.IsEmpty();
    };
    // Point mode (8) takes a pre-selection of any type, since a snapped point is stored under the
    // type of the vertex or curve it lies on. The other kinds must match the type: with mask 3 and
    // a pre-selected curve, kind 1 is passed over and kind 2 records it. If no kind matches,
    // nothing is added.
    static const unsigned kOrder[] = {1u, 8u, 2u, 4u, 16u};
    if (m_HasPreSelection) {
        for (unsigned kind : kOrder) {
            if (!(m_PickMask & kind)) continue;
            if (kind != 8u && !(m_PreSelection.type & kind)) continue;
            // With chain highlighting a foreground curve stands for its whole chain, so every
            // member is added in place of the single record.
            if (kind == 2u && _chainHighlight) {
                const skc_Geom* g = m_Sketch->ConstGetGeom(m_PreSelection.index);
                if (g && g->GetDrawType() == skc_DrawType::FG) {
                    chainHits(m_PreSelection.index);
                    return;
                }
            }
            AddHit(m_PreSelection);
            return;
        }
        return;
    }
    if (m_PickMask & 1u) {
        const g3d_Point* previous = nullptr;
        for (const auto& [id, rec] : m_Lists.Vertices()) {
            if (!VertexPasses(*rec) || !TestPoint(s, rec->position)) continue;
            // Only the vertex recorded just before is compared, so coincident vertices are merged
            // when no other hit lies between them in table order. The pointer into the table stays
            // valid because the loop does not change the table.
            if (m_PickFlag3 && previous && *previous == rec->position) continue;
            AddHit(record(1, id, gsl_Point(rec->position.X(), rec->position.Y(), rec->position.Z())));
            previous = &rec->position;
        }
    }
    if (m_PickMask & 8u) {
        bool any = false;
        if (!m_PreSelectOn) {
            const g3d_Point* previous = nullptr;
            for (const auto& [key, pt] : m_Lists.Points()) {
                if (!TestPoint(s, pt->position) || (previous && *previous == pt->position)) continue;
                AddHit(record(8, key, gsl_Point(pt->position.X(), pt->position.Y(), pt->position.Z()), pt->ownerId));
                previous = &pt->position;
                any = true;
            }
        }
        // Point mode always yields a point: if no stored point was hit, the cursor position is
        // recorded as a free point, moved to the grid node when snapping is on and the node is
        // within 3 pixels. The return keeps curves, dimensions and constraints out of a point
        // pick.
        if (!any) AddHit(record(8, skc_HitRecord::kFreePoint, m_GridSnap ? SnapToGrid(s, P, false) : P));
        return;
    }
    if (m_PickMask & 2u) {
        for (const auto& [id, rec] : m_Lists.Geoms()) {
            if (!GeomPasses(*rec) || !TestGeom(s, *rec)) continue;
            // Here the chain is represented by its first member, whichever member was hit, and the
            // pick ends there. A curve without a chain is passed over and the search goes on.
            if (_chainHighlight && rec->drawType == skc_DrawType::FG) {
                const cow_List<int> chain = m_Sketch->GetGeomChain(id);
                if (chain.IsEmpty()) continue;
                AddHit(record(2, chain[0], P));
                return;
            }
            AddHit(record(2, id, P));
        }
    }
    if ((m_PickMask & 4u))
        for (const auto& [id, rec] : m_Lists.Dims()) {
            const skc_Dim* dim = rec->dim;
            if (!dim) continue;
            DrawDimension(s, *dim, true);
            if (s.HitTest()) AddHit(record(4, id, P));
        }
    if (m_PickMask & 16u)
        for (const auto& [id, rec] : m_Lists.Constraints()) {
            const skc_Constraint* c = rec->constraint;
            if (!c || rec->internal) continue;
            SetPlacementTransform(s);
            m_Painter.DrawConstraint(s, *c);
            if (s.HitTest()) AddHit(record(16, id, P));
        }
}
