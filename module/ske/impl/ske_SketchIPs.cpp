// The interesting points of the old sketch: ends, middles and centres of its geometry, crossings
// of geometry (all of them in mode 2, those of guide lines in mode 1), and vertices where more
// than two uses meet; and the recalculation after an edit that also regenerates the dimensions
// and spreads DOOMED from deleted geometry to what depends on it.
#include <cmath>
#include <cstring>
#include <numbers>

#include "app/gsl/gsl_Matrix.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Spot.h"
#include "ske/impl/ske_Util.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A BACKGROUND geometry is not intersected once the sketch holds this many geometries:
// reference geometry brought into a sketch can be numerous and the crossings are quadratic.
constexpr int kBackgroundCrossingLimit = 250;

// Returns null both for a null geometry and for any other exact type, so callers can chain these
// casts without testing first. A blend is not returned as ske_Arc.
template <class G>
G* As(ske_Geom* g) {
    return g && g->DynTypeId() == G::TypeId() ? static_cast<G*>(g) : nullptr;
}

// An arc or a blend (a blend is an arc that trims two geometries): their ends, middles, centres
// and crossings follow the same rules.
ske_Arc* AsArcOrBlend(ske_Geom* g) {
    if (!g) return nullptr;
    const std::uint32_t k = g->DynTypeId();
    return k == ske_Arc::TypeId() || k == ske_Blend::TypeId() ? static_cast<ske_Arc*>(g) : nullptr;
}

// Spline, NURBS curve or ellipse: intersected through their kernel edges.
bool IsKernelCurve(const ske_Geom* g) {
    // The geometry must not be null, unlike in the two casts above.
    const std::uint32_t k = g->DynTypeId();
    return k == ske_Spline::TypeId() || k == ske_Nurbs::TypeId() || k == ske_Ellipse::TypeId();
}

// Used to leave out crossings that are merely the place where a curve itself ends, such as the
// corner of two joined lines.
bool IsEndOf(const gsl_Point& p, const ske_Geom& g) { return p == g.Start() || p == g.End(); }

// The end of h nearer to p (a tie gives the end point).
gsl_Point NearerEnd(const gsl_Point& p, const ske_Geom& h) { return ske_nearerPoint(p, h.Start(), h.End()); }

}  // namespace

// --- the table

void ske_Sketch::GrowInterestingPoints(int n) {
    // The strict comparison keeps at least one slot free after the new entries. With 99 of 100
    // slots used, asking for one more already grows the table to 200. A request as large as the
    // table or larger adds exactly that amount instead, which also lets an empty table grow.
    if (n < 0 || _nmr_ips + n < _ips_size) return;
    const int size = n < _ips_size ? 2 * _ips_size : _ips_size + n;
    auto** grown = new ske_InterestingPoint*[size]();
    // Only the pointers are copied; the entries stay at their addresses and pass to the new table.
    std::memcpy(grown, _ips, sizeof(ske_InterestingPoint*) * static_cast<std::size_t>(_nmr_ips));
    delete[] _ips;
    _ips = grown;
    _ips_size = size;
    DebugGrow("Grow interesting points size to ", _ips_size);
}

// Appends one entry, which the table owns from then on. Either geometry may be null, and the
// second point is optional; extension points use it for the line end they start from.
void ske_Sketch::AddInterestingPoint(const gsl_Point& point, int kind, ske_Geom* geomA, const gsl_Point* secondPoint,
                                     ske_Geom* geomB) {
    // Mode 2 keeps no extension points. Dropping them here lets the crossing code add them without
    // asking for the mode.
    if (_ip_calculations_on == 2 && kind == EXTENSION_POINT) return;
    GrowInterestingPoints(1);
    auto* ip = new ske_InterestingPoint;
    ip->point = point;
    // From a counter rather than the entry's address: negative and distinct on every platform.
    // It wraps (after 2^31 entries) back to -1, long after any entry of that age is gone.
    _last_ip_id = _last_ip_id <= -2147483647 ? -1 : _last_ip_id - 1;
    ip->id = _last_ip_id;
    ip->kind = kind;
    if (secondPoint) ip->secondPoint = *secondPoint;
    ip->geomA = geomA;
    ip->geomB = geomB;
    _ips[_nmr_ips++] = ip;
}

// Frees the entries but keeps the table's capacity. The id counter is not reset, so an id handed
// out earlier does not soon turn up on a new point.
void ske_Sketch::ClearInterestingPoints() {
    for (int i = 0; i < _nmr_ips; ++i) {
        delete _ips[i];
        _ips[i] = nullptr;
    }
    _nmr_ips = 0;
}

void ske_Sketch::RemoveInterestingPoint(int index) {
    if (index < 0 || index >= _nmr_ips) return;
    delete _ips[index];
    // Closes the gap by shifting, which preserves the order of the rest. Indices above the removed
    // one drop by one, while ids stay valid.
    for (int k = index + 1; k < _nmr_ips; ++k) _ips[k - 1] = _ips[k];
    _ips[--_nmr_ips] = nullptr;
}

// Searches from the newest entry back. If the id is not found, the three outputs are left
// untouched.
bool ske_Sketch::FindInterestingPoint(int id, gsl_Point& point, int& kind, gsl_Point& secondPoint) const {
    for (int i = _nmr_ips - 1; i >= 0; --i) {
        const ske_InterestingPoint& ip = *_ips[i];
        if (ip.id != id) continue;
        point = ip.point;
        kind = ip.kind;
        secondPoint = ip.secondPoint;
        return true;
    }
    return false;
}

// This point belongs to no geometry, so both geometry links are null and readers of the table have
// to allow for that.
void ske_Sketch::AddEndPointIP(const gsl_Point& point, DrawType drawType) {
    SetIdKind(drawType);
    AddInterestingPoint(point, END_POINT, nullptr, nullptr, nullptr);
}

bool ske_Sketch::GetGeomCenter(int id, gsl_Point& center) const {
    // The constness is cast away only to use the lookup; the geometry is just read. An unknown id
    // gives null, which fails every cast below and leads to false with the centre unchanged.
    ske_Geom* g = const_cast<ske_Sketch*>(this)->GetGeomForEdit(id);
    if (const auto* c = As<ske_Circle>(g)) {
        center = c->Center();
        return true;
    }
    if (const auto* a = AsArcOrBlend(g)) {
        center = a->Center();
        return true;
    }
    if (const auto* e = As<ske_Ellipse>(g)) {
        center = e->CenterPoint();
        return true;
    }
    return false;
}

// --- the entries of one geometry

bool ske_Sketch::CalculatesCrossings(const ske_Geom* g, bool isLine) const {
    // With 249 geometries BACKGROUND is still intersected, with 250 it no longer is. The limit
    // comes first, so it holds in mode 2 and for guide lines alike.
    if (g->GetDrawType() == BACKGROUND && _nmr_geoms >= kBackgroundCrossingLimit) return false;
    if (_ip_calculations_on == 2) return true;
    // Outside mode 2, only a line drawn as TEMP_CONSTRUCTION is intersected.
    return isLine && _ip_calculations_on != 0 && g->GetDrawType() == TEMP_CONSTRUCTION;
}

// Chooses the method by exact type; mode 0 and a null geometry add nothing. The start is the table
// index from which partners are taken, so a caller can avoid treating a pair twice.
void ske_Sketch::AddGeomIPs(ske_Geom* geom, int start) {
    if (_ip_calculations_on == 0 || !geom) return;
    const std::uint32_t k = geom->DynTypeId();
    if (k == ske_Line::TypeId())
        AddLineIPs(geom, start);
    else if (k == ske_Circle::TypeId())
        AddCircleIPs(geom, start);
    else if (k == ske_Arc::TypeId() || k == ske_Blend::TypeId())
        AddArcIPs(geom, start);
    else if (k == ske_Ellipse::TypeId())
        AddEllipseIPs(geom, start);
    else if (k == ske_Spline::TypeId())
        AddSplineIPs(geom, start);
    else if (k == ske_Nurbs::TypeId())
        AddNurbsIPs(geom, start);
    else if (k == ske_Spot::TypeId())
        AddSpotIPs(geom, start);
}

// Adds what one line and one partner have in common. A shared or touching end is tried first and
// ends the work for that partner, so a computed crossing does not add a second entry at almost the
// same place.
void ske_Sketch::LinePartnerIPs(ske_Line& line, ske_Geom* partner) {
    if (auto* g = As<ske_Line>(partner)) {
        const gsl_Point* meet = line.ContainsPoint(g->Start()) ? &g->Start()
                                : line.ContainsPoint(g->End()) ? &g->End()
                                                               : nullptr;
        if (meet) {
            // If the touching point is also an end of this line, the two merely join at a corner
            // and no crossing is recorded.
            if (!IsEndOf(*meet, line)) AddInterestingPoint(*meet, INTERSECTION_POINT, g, nullptr, &line);
            return;
        }
        gsl_Point p, q;
        bool insideG = false, insideL = false;
        // The crossing is computed from both sides because each call reports only whether it lies
        // inside the line passed to it.
        if (!line.IntersectLine(*g, p, insideG) || !g->IntersectLine(line, q, insideL)) return;
        const bool orthogonal =
            line.GetDrawType() == TEMP_CONSTRUCTION && line.Direction().IsOrthogonal(g->Direction());
        if (insideG && insideL) {
            AddInterestingPoint(p, INTERSECTION_POINT, g, nullptr, &line);
        } else if (insideG && orthogonal) {
            const gsl_Point end = NearerEnd(p, line);
            AddInterestingPoint(p, EXTENSION_POINT, g, &end, &line);
        } else if (insideL && orthogonal) {
            const gsl_Point end = NearerEnd(p, *g);
            AddInterestingPoint(p, EXTENSION_POINT, &line, &end, g);
        }
        return;
    }
    if (auto* g = As<ske_Circle>(partner)) {
        if (line.ContainsPoint(g->End())) {
            if (!IsEndOf(g->End(), line)) AddInterestingPoint(g->End(), INTERSECTION_POINT, g, nullptr, &line);
            return;
        }
        gsl_Point p[2];
        bool in[2] = {false, false};
        const int n = line.IntersectCircle(*g, p[0], in[0], p[1], in[1]);
        // A crossing outside the line becomes an extension point here whatever the line's draw
        // type; the perpendicular test applies only between two lines.
        for (int i = 0; i < n; ++i) {
            if (in[i]) {
                AddInterestingPoint(p[i], INTERSECTION_POINT, g, nullptr, &line);
            } else {
                const gsl_Point end = NearerEnd(p[i], line);
                AddInterestingPoint(p[i], EXTENSION_POINT, g, &end, &line);
            }
        }
        return;
    }
    if (auto* g = AsArcOrBlend(partner)) {
        if (line.ContainsPoint(g->End())) {
            if (!IsEndOf(g->End(), line)) AddInterestingPoint(g->End(), INTERSECTION_POINT, g, nullptr, &line);
            return;
        }
        gsl_Point p[2];
        bool in[2] = {false, false};
        const int n = line.IntersectArc(*g, p[0], in[0], p[1], in[1]);
        for (int i = 0; i < n; ++i) {
            gsl_Point foot;
            bool footInside = false;
            // The flag from IntersectArc does not settle by itself that the point lies within the
            // line. Its foot on the line must fall inside as well, otherwise it counts as a point
            // on the line's extension.
            if (in[i] && line.FootPoint(p[i], foot, footInside) && footInside) {
                AddInterestingPoint(p[i], INTERSECTION_POINT, g, nullptr, &line);
            } else {
                const gsl_Point end = NearerEnd(p[i], line);
                AddInterestingPoint(p[i], EXTENSION_POINT, g, &end, &line);
            }
        }
        return;
    }
    // Any other kind, such as a spot, has no crossings with a line.
    if (IsKernelCurve(partner)) ske_addIntersectionPoints(*this, partner, &line);
}

void ske_Sketch::AddLineIPs(ske_Geom* geom, int start) {
    auto* line = As<ske_Line>(geom);
    if (!line) return;
    if (CalculatesCrossings(line, true)) {
        // When the range includes the line itself, its own start is found on it, recognised as its
        // end, and no entry results.
        for (int i = start; i < _nmr_geoms; ++i) {
            ske_Geom* g = _geoms[i];
            if (g->GetDrawType() != DOOMED) LinePartnerIPs(*line, g);
        }
    }
    const DrawType t = line->GetDrawType();
    // Mode 2 asks for crossings alone. Construction and guide lines have no ends or middle worth
    // snapping to, so in mode 1 they contribute crossings at most.
    if (_ip_calculations_on == 2 || t == CONSTRUCTION || t == CENTERLINE_CONSTRUCTION || t == TEMP_CONSTRUCTION)
        return;
    const gsl_Point& s = line->Start();
    const gsl_Point& e = line->End();
    AddInterestingPoint(gsl_Point((s.X() + e.X()) / 2.0, (s.Y() + e.Y()) / 2.0, 0.0), MID_POINT, line, nullptr,
                        nullptr);
    AddInterestingPoint(s, END_POINT, line, nullptr, nullptr);
    AddInterestingPoint(e, END_POINT, line, nullptr, nullptr);
}

// Crossings are taken in mode 2 only, ends in the other modes. In mode 1 the crossings of a circle
// with a guide line come from the line's side, through LinePartnerIPs.
void ske_Sketch::AddCircleIPs(ske_Geom* geom, int start) {
    auto* circle = As<ske_Circle>(geom);
    if (!circle) return;
    if (_ip_calculations_on == 2 && CalculatesCrossings(circle, false)) {
        for (int i = start; i < _nmr_geoms; ++i) {
            ske_Geom* g = _geoms[i];
            if (g->GetDrawType() == DOOMED) continue;
            if (auto* other = As<ske_Circle>(g)) {
                gsl_Point p1, p2;
                if (other->IntersectCircle(circle, p1, p2)) {
                    AddInterestingPoint(p1, INTERSECTION_POINT, other, nullptr, circle);
                    AddInterestingPoint(p2, INTERSECTION_POINT, other, nullptr, circle);
                }
            } else if (auto* line = As<ske_Line>(g)) {
                // A line that ends on the circle supplies that end itself as the meeting point,
                // and the computed crossings are skipped for this line.
                const gsl_Point* meet = circle->IsOnCircle(line->Start()) ? &line->Start()
                                        : circle->IsOnCircle(line->End()) ? &line->End()
                                                                          : nullptr;
                if (meet) {
                    if (!(*meet == circle->End()))
                        AddInterestingPoint(*meet, INTERSECTION_POINT, line, nullptr, circle);
                    continue;
                }
                gsl_Point p[2];
                bool in[2] = {false, false};
                const int n = line->IntersectCircle(*circle, p[0], in[0], p[1], in[1]);
                for (int k = 0; k < n; ++k) {
                    if (in[k]) {
                        AddInterestingPoint(p[k], INTERSECTION_POINT, line, nullptr, circle);
                    } else {
                        const gsl_Point end = NearerEnd(p[k], *line);
                        AddInterestingPoint(p[k], EXTENSION_POINT, line, &end, circle);
                    }
                }
            } else if (auto* arc = AsArcOrBlend(g)) {
                gsl_Point p1, p2;
                const int n = circle->IntersectArc(arc, p1, p2);
                // The count tells how many points were filled in; the second must not be read when
                // there is only one.
                if (n >= 1) AddInterestingPoint(p1, INTERSECTION_POINT, arc, nullptr, circle);
                if (n == 2) AddInterestingPoint(p2, INTERSECTION_POINT, arc, nullptr, circle);
            } else if (IsKernelCurve(g)) {
                ske_addIntersectionPoints(*this, g, circle);
            }
        }
    }
    if (_ip_calculations_on == 2) return;
    AddInterestingPoint(circle->Start(), END_POINT, circle, nullptr, nullptr);
    // The centre has no kind of its own and is entered as an END_POINT like the start.
    AddInterestingPoint(circle->Center(), END_POINT, circle, nullptr, nullptr);
}

// Serves arcs and blends alike and follows the scheme of the circle: crossings in mode 2,
// otherwise the middle, the centre and both ends.
void ske_Sketch::AddArcIPs(ske_Geom* geom, int start) {
    auto* arc = AsArcOrBlend(geom);
    if (!arc) return;
    if (_ip_calculations_on == 2 && CalculatesCrossings(arc, false)) {
        for (int i = start; i < _nmr_geoms; ++i) {
            ske_Geom* g = _geoms[i];
            if (g->GetDrawType() == DOOMED) continue;
            if (auto* line = As<ske_Line>(g)) {
                const gsl_Point* meet = arc->IsOnArc(line->Start()) ? &line->Start()
                                        : arc->IsOnArc(line->End()) ? &line->End()
                                                                    : nullptr;
                if (meet) {
                    if (!IsEndOf(*meet, *arc)) AddInterestingPoint(*meet, INTERSECTION_POINT, line, nullptr, arc);
                    continue;
                }
                gsl_Point p[2];
                bool in[2] = {false, false};
                const int n = line->IntersectArc(*arc, p[0], in[0], p[1], in[1]);
                for (int k = 0; k < n; ++k) {
                    gsl_Point foot;
                    bool footInside = false;
                    // As on the line's side, a crossing counts only when it lies on the arc and
                    // its foot falls within the line.
                    if (in[k] && line->FootPoint(p[k], foot, footInside) && footInside) {
                        AddInterestingPoint(p[k], INTERSECTION_POINT, line, nullptr, arc);
                    } else {
                        const gsl_Point end = NearerEnd(p[k], *line);
                        AddInterestingPoint(p[k], EXTENSION_POINT, line, &end, arc);
                    }
                }
            } else if (auto* circle = As<ske_Circle>(g)) {
                gsl_Point p1, p2;
                const int n = circle->IntersectArc(arc, p1, p2);
                if (n >= 1) AddInterestingPoint(p1, INTERSECTION_POINT, circle, nullptr, arc);
                if (n == 2) AddInterestingPoint(p2, INTERSECTION_POINT, circle, nullptr, arc);
            } else if (auto* other = As<ske_Arc>(g)) {  // a blend partner is not intersected
                gsl_Point p1, p2;
                const int n = arc->IntersectArc(other, p1, p2);
                if (n >= 1) AddInterestingPoint(p1, INTERSECTION_POINT, other, nullptr, arc);
                if (n == 2) AddInterestingPoint(p2, INTERSECTION_POINT, other, nullptr, arc);
            } else if (IsKernelCurve(g)) {
                ske_addIntersectionPoints(*this, g, arc);
            }
        }
    }
    if (_ip_calculations_on == 2) return;
    const double s = arc->StartAngle();
    double e = arc->EndAngle();
    // The angles are unwrapped so that their mean lies on the arc. Counterclockwise from 270 to 90
    // degrees, the end becomes 450 and the middle 360, to the right of the centre. Without this
    // the mean would be 180, on the opposite side. A clockwise arc from 90 to 270 likewise gets
    // the end -90 and the middle 0.
    if (arc->ClockWise() && e > s) e -= kTwoPi;
    if (!arc->ClockWise() && e < s) e += kTwoPi;
    const double m = (s + e) / 2.0;
    const gsl_Point& c = arc->Center();
    const double r = arc->Radius();
    AddInterestingPoint(gsl_Point(c.X() + r * std::cos(m), c.Y() + r * std::sin(m), 0.0), MID_POINT, arc, nullptr,
                        nullptr);
    AddInterestingPoint(c, END_POINT, arc, nullptr, nullptr);
    AddInterestingPoint(arc->Start(), END_POINT, arc, nullptr, nullptr);
    AddInterestingPoint(arc->End(), END_POINT, arc, nullptr, nullptr);
}

namespace {

// The crossings of a spline, NURBS curve or ellipse with its partners (mode 2). A curve is not
// intersected with itself: the kernel would report the whole curve, not a crossing.
void KernelCurvePartners(ske_Sketch& s, ske_Geom* curve, int start) {
    for (int i = start; i < s.NmrGeoms(); ++i) {
        ske_Geom* g = s.GeomAt(i);
        if (g == curve || g->GetDrawType() == DOOMED) continue;
        ske_addIntersectionPoints(s, curve, g);
    }
}

}  // namespace

void ske_Sketch::AddEllipseIPs(ske_Geom* geom, int start) {
    auto* e = As<ske_Ellipse>(geom);
    if (!e) return;
    if (_ip_calculations_on == 2) {
        if (CalculatesCrossings(e, false)) KernelCurvePartners(*this, e, start);
        return;
    }
    // The centre is entered along with the ends; a handle that is not there is passed over.
    for (ske_SkVertex* v : {e->GetHandle1st(), e->GetHandle2nd(), e->CenterHandle()})
        if (v) AddInterestingPoint(v->Coords(), END_POINT, e, nullptr, nullptr);
}

void ske_Sketch::AddSplineIPs(ske_Geom* geom, int start) {
    auto* sp = As<ske_Spline>(geom);
    if (!sp) return;
    if (_ip_calculations_on == 2) {
        if (CalculatesCrossings(sp, false)) KernelCurvePartners(*this, sp, start);
        return;
    }
    // Every handle of the spline is offered, inner ones included, not just its two ends.
    for (int i = 0; i < sp->NmrHandles(); ++i)
        if (ske_SkVertex* v = sp->GetHandle(i)) AddInterestingPoint(v->Coords(), END_POINT, sp, nullptr, nullptr);
}

void ske_Sketch::AddNurbsIPs(ske_Geom* geom, int start) {
    auto* n = As<ske_Nurbs>(geom);
    if (!n) return;
    if (_ip_calculations_on == 2) {
        if (CalculatesCrossings(n, false)) KernelCurvePartners(*this, n, start);
        return;
    }
    // Only the two ends are offered; other handles of the curve are not entered.
    AddInterestingPoint(n->Start(), END_POINT, n, nullptr, nullptr);
    AddInterestingPoint(n->End(), END_POINT, n, nullptr, nullptr);
}

void ske_Sketch::AddSpotIPs(ske_Geom* geom, int) {
    auto* spot = As<ske_Spot>(geom);
    // A spot is a single point without crossings, so mode 2 has nothing to add for it.
    if (!spot || _ip_calculations_on != 1) return;
    AddInterestingPoint(spot->Start(), END_POINT, spot, nullptr, nullptr);
}

// --- recalculation

void ske_Sketch::RecalculateIPs() {
    ClearInterestingPoints();
    if (_ip_calculations_on == 0) return;
    // Each geometry takes partners from its own index on, so the pair 2 and 5 is treated once,
    // when 2 is reached, and not again from 5.
    for (int i = 0; i < _nmr_geoms; ++i)
        if (_geoms[i]->GetDrawType() != DOOMED) AddGeomIPs(_geoms[i], i);
    // Two uses are an ordinary joint; from three on the vertex is entered as a crossing of its
    // first two owners.
    for (int i = 0; i < _nmr_vertices; ++i) {
        const ske_SkVertex* v = _vertices[i];
        if (v->UseCount() <= 2) continue;
        ske_Geom* first = v->Owner(1);
        // Three uses may be just two lines meeting at the centre of an arc or circle, which is no
        // crossing of curves, so that case is left out. With four or more uses the vertex is
        // always entered.
        if (v->UseCount() == 3) {
            if (v->HandleType(1) == -3) continue;  // the centre of its first owner
            const ske_Circle* c = As<ske_Circle>(first);
            if (c && c->Center() == v->Coords()) continue;
        }
        AddInterestingPoint(v->Coords(), INTERSECTION_POINT, first, nullptr, v->Owner(2));
    }
}

namespace {

// Whether some owner of the vertex still has it as a handle.
bool IsSomeHandle(const ske_SkVertex& v) {
    // Being listed as an owner is not enough: the geometry must still point back at this very
    // vertex, compared by address.
    for (int k = v.UseCount(); k >= 1; --k) {
        const ske_Geom* g = v.Owner(k);
        if (!g) continue;
        for (int h = 0; h < g->NmrHandles(); ++h)
            if (g->GetHandle(h) == &v) return true;
    }
    return false;
}

// A missing owner counts as gone, and a vertex without any owners gives true.
bool EveryOwnerGone(const ske_SkVertex& v) {
    for (int k = 1; k <= v.UseCount(); ++k) {
        const ske_Geom* g = v.Owner(k);
        if (g && g->GetDrawType() != DOOMED) return false;
    }
    return true;
}

// A null reference is not doomed. Dimensions that use only some of their four references rely on
// this, or they would vanish at the first recalculation.
bool IsDoomed(const ske_Geom* g) { return g && g->GetDrawType() == DOOMED; }
bool IsDoomed(const ske_SkVertex* v) { return v && v->GetDrawType() == DOOMED_VERTEX; }

}  // namespace

// The closing step after an edit. The order of the loops matters, because deletion spreads from
// geometry to blends, from there to vertices, and last to dimensions. Deleting a line dooms the
// blend that trims it, then a vertex used only by that blend, then a dimension attached to that
// vertex, all in one call.
void ske_Sketch::RecalculateIPsDims() {
    RecalculateIPs();
    for (int i = 0; i < _nmr_dims; ++i) _dims[i]->Regenerate();

    // Blends that trim a doomed geometry go with it.
    for (int i = 0; i < _nmr_geoms; ++i) {
        ske_Geom* g = _geoms[i];
        if (g->DynTypeId() != ske_Blend::TypeId() || g->GetDrawType() == DOOMED) continue;
        const auto* b = static_cast<const ske_Blend*>(g);
        if (IsDoomed(b->TrimmedGeomA()) || IsDoomed(b->TrimmedGeomB())) g->SetDrawType(DOOMED);
    }
    for (int i = 0; i < _nmr_vertices; ++i) {
        ske_SkVertex* v = _vertices[i];
        // Vertices are judged afresh each time, so one that is in use again returns to normal. A
        // DOOMED_DIM, by contrast, is skipped below and stays doomed.
        v->SetDrawType(NORMAL_VERTEX);
        if (v->UseCount() < 1 || !IsSomeHandle(*v) || EveryOwnerGone(*v)) v->SetDrawType(DOOMED_VERTEX);
    }
    for (int i = 0; i < _nmr_dims; ++i) {
        ske_Dim* d = _dims[i];
        if (d->GetDrawType() == DOOMED_DIM) continue;
        if (IsDoomed(d->ReferenceGeomA()) || IsDoomed(d->ReferenceGeomB()) || IsDoomed(d->ReferenceVertexA()) ||
            IsDoomed(d->ReferenceVertexB()))
            d->SetDrawType(DOOMED_DIM);
    }
    ReclipConstructionLines();
}

// Clips construction lines and centerlines to the sheet, a square centred on the origin.
// TEMP_CONSTRUCTION lines are left as they are.
void ske_Sketch::ReclipConstructionLines() {
    const double h = _sheet_size / 2.0;
    // Three corners define the area, and the fourth follows from them. For a sheet size of 200
    // they are (-100, -100), (-100, 100) and (100, 100), which implies (100, -100).
    gsl_Point corners[3] = {gsl_Point(-h, -h, 0.0), gsl_Point(-h, h, 0.0), gsl_Point(h, h, 0.0)};
    // The corners have to be in the same coordinates as the lines. After the transform the sheet
    // need not be parallel to the axes, which is why the clipping works on a parallelogram.
    if (HasGridTransform())
        for (gsl_Point& p : corners) p.Transform(_sketch2grid_transform);
    for (int i = 0; i < _nmr_geoms; ++i) {
        auto* line = As<ske_Line>(_geoms[i]);
        if (!line) continue;
        const DrawType t = line->GetDrawType();
        if (t == CONSTRUCTION || t == CENTERLINE_CONSTRUCTION)
            line->ClipToParallelogram(corners[0], corners[1], corners[2], false);
    }
}
