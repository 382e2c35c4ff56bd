// The split quality measure of a candidate split line: how far the angles that a split leaves at
// its two ends are from multiples of 90 degrees, plus a penalty for ends close to the end of an
// edge. Lower is better; 50000 and more marks an unusable split. A Delaunay edge keeps its measure
// and a Delaunay point its penalty once computed (the triangulation is rebuilt after a split).
#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "mut/impl/mut_GeoServices.h"
#include "mut/impl/mut_MesException.h"

namespace {

// Returned in place of a measure when a line cannot be judged. The edge is then not marked as
// computed, so a later call tries again.
constexpr double kRefused = 50000.0;
// Added as a penalty and not returned alone. At a hundred times kRefused it ranks a line along its
// own straight edge behind a refused one.
constexpr double kAlongOwnEdge = 5000000.0;
// The base penalty of an end lying well away from the ends of its coedge; it doubles when m_Depth
// is above 1.
constexpr double kFarFromEnds = 300.0;
// Stands in for angles that cannot be used. One such angle costs 89.9 squared, about 8082, so a
// pair costs about 16164: bad, yet still below kRefused.
constexpr double kFloor = 0.1;
constexpr double kWideArc = 2.12685822648029;  // 0.677 pi

double Degrees(double radians) { return radians * 180.0 / M_PI; }

// Null for a vertex point as well as for a point off the boundary, so callers use the result to
// tell whether an end lies inside an edge.
const gml_CoedgeGI* CoedgeOf(const dtr_DelPoint* p) {
    return p && p->BdyElementType() == dtr_DPOnEdge ? static_cast<const gml_CoedgeGI*>(p->BdyElementOwner()) : nullptr;
}

const gml_VertexGI* VertexOf(const dtr_DelPoint* p) {
    return p && p->BdyElementType() == dtr_DPOnVertex ? static_cast<const gml_VertexGI*>(p->BdyElementOwner())
                                                       : nullptr;
}

bool IsPlane(const gml_FaceGI* face) { return face->Type() == 1; }

// Twice the smaller approximate circumradius of the triangles beside the edge.
double LocalSize(const gml_FaceGI* face, const dtr_DelEdge* edge) {
    // The negative start marks that no triangle has been seen. Radii of 3 and 5 give 6, an edge
    // with one triangle uses that one, and an edge with none gives 0.
    double r = -1.0;
    for (int i = 0; i < 2; ++i) {
        dtr_DelTri* t = edge->AdjTri(i);
        if (!t) continue;
        const double ri = t->ApproxCircumRadius(face);
        r = r < 0.0 ? ri : std::min(r, ri);
    }
    return r < 0.0 ? 0.0 : 2.0 * r;
}

// The vertex point's 3-D position: the vertex's coordinates.
gsl_Point PositionOf(const dtr_DelPoint* p) {
    if (const gml_VertexGI* v = VertexOf(p)) {
        gsl_Point at;
        v->GetCoords(at);
        return at;
    }
    return p->GetPosition3D();
}

// The coedges arriving at and leaving a vertex point, from its radiating boundary coedge.
bool ArrivingAndLeaving(const dtr_DelPoint* p, const gml_CoedgeGI*& arriving, const gml_CoedgeGI*& leaving) {
    const gml_CoedgeGI* r = p->GetRadiatingBndrCoedge();
    const gml_VertexGI* v = VertexOf(p);
    if (!r || !v) return false;
    // The radiating coedge may be either of the two, so its end vertex decides which one it is.
    // Where there is no neighbour, one coedge serves as both, which EndAngles later recognises by
    // comparing the pointers.
    if (r->EndVertex() == v) {
        arriving = r;
        leaving = r->Next() ? r->Next() : r;
    } else {
        arriving = r->Previous() ? r->Previous() : r;
        leaving = r;
    }
    return true;
}

// A straight coedge that has the vertex as one of its ends.
bool StraightCoedgeEndingAt(const gml_CoedgeGI* c, const gml_VertexGI* v) {
    return c && v && c->Type() == 1 && (c->StartVertex() == v || c->EndVertex() == v);
}

gsl_Point Stretched(const dtr_DelPoint* p) { return gsl_Point(p->x(true), p->y(true), 0.0); }

// The other end of a domain edge at p that lies on the coedge's edge (the point beside p).
dtr_DelPoint* PointBeside(dtr_DelPoint* p, const gml_CoedgeGI* coedge) {
    dtr_DelEdge* start = p->GetDelEdge();
    dtr_DelEdge* e = start;
    // Bounds the walk around the point in case the ring of edges does not lead back to its start.
    int guard = 0;
    while (e && guard++ < 100000) {
        dtr_DelPoint* o = e->other_end(p);
        if (e->IsDomainEdge() && o && o->IsOnEdge(coedge)) return o;
        e = e->next_around_pt(p);
        if (e == start) break;
    }
    return nullptr;
}

}  // namespace

// Squares the deviation from the nearest fitting multiple of 90 degrees, shared out over the n
// right angles in it. 100 degrees gives 10 squared, or 100; 170 degrees gives 5 squared, or 25.
// The limits are where two neighbouring choices cost the same: at 120 both give 30, at 216 both
// give 18 and at 308.57 both give 12.86, so the measure does not jump there.
double as2_AutoSubdivider2D::AngleDeviation(double angle) {
    double n = 4.0, t = 360.0;
    if (angle <= 120.0) {
        n = 1.0;
        t = 90.0;
    } else if (angle <= 216.0) {
        n = 2.0;
        t = 180.0;
    } else if (angle <= 308.57) {
        n = 3.0;
        t = 270.0;
    }
    const double d = (t - angle) / n;
    return d * d;
}

double as2_AutoSubdivider2D::SumOfDeviations(double a1, double a2, double a3, double a4) {
    return AngleDeviation(a1) + AngleDeviation(a2) + AngleDeviation(a3) + AngleDeviation(a4);
}

// The deviation a vertex has before any split. The measures subtract it, so that only what the
// split adds is counted: a 130 degree corner starts at 625, two halves of 65 cost 1250, and the
// split is charged 625. A vertex whose angle has not been stored yet, or is not positive, counts
// as 0.
double as2_AutoSubdivider2D::VertexDeviation(const dtr_DelPoint* point) const {
    if (!point || point->BdyElementType() != dtr_DPOnVertex || point->GetAuxValue() <= 0.0) return 0.0;
    return AngleDeviation(point->GetAuxValue());
}

// The length against which the distance to an end is judged. A closed coedge counts as a third of
// its length. An arc wider than kWideArc counts as if it were that wide, so a half circle of
// length 10 is taken as 6.77.
double as2_AutoSubdivider2D::EffectiveCoedgeLength(const gml_CoedgeGI* coedge) const {
    double length = coedge->EdgeLength();
    if (coedge->StartVertex() && coedge->StartVertex() == coedge->EndVertex()) return length / 3.0;
    if (coedge->Type() == 2) {
        gsl_Point range;
        coedge->ParameterRange(range);
        const double width = std::fabs(range.Y() - range.X());
        if (width >= kWideArc) length = length * kWideArc / width;
    }
    return length;
}

namespace {

// The distance along the coedge from the point to the nearer end of the coedge.
double DistanceToNearerEnd(const gml_CoedgeGI* coedge, const gsl_Point& at) {
    gsl_Point range;
    coedge->ParameterRange(range);
    const double t = coedge->EvaluateParameter(at);
    const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
    // A point that evaluates just outside the range is held at its limit, so it counts as lying on
    // the end instead of giving a negative distance.
    const double tc = std::clamp(t, lo, hi);
    const double total = coedge->EdgeLength();
    // Measured from the lower parameter, whichever way the coedge runs; the minimum below makes
    // the choice of end irrelevant. A total of 10 with 7 behind the point gives 3.
    const double fromStart = tc <= lo ? 0.0 : coedge->EdgeLength(lo, tc);
    return std::min(fromStart, total - fromStart);
}

[[noreturn]] void CorruptGeometry() {
    throw mut_MesException(atr_String(as2_MessageText(9)), false);
}

}  // namespace

// An end further away than a fifth of the length gets the flat penalty; a nearer one gets a term
// that grows as length over distance, a ratio of 5 or more. The bound, a local triangle size, can
// shorten the length first.
double as2_AutoSubdivider2D::EndPenalty(const gml_CoedgeGI* coedge, const gsl_Point& at, double bound,
                                        bool useBound) const {
    const double scale = m_Depth > 1 ? 2.0 : 1.0;
    double length = EffectiveCoedgeLength(coedge);
    const double d = DistanceToNearerEnd(coedge, at);
    if (d > 0.2 * length) return kFarFromEnds * scale;
    if (useBound) {
        // A bound smaller than the distance takes the coedge end out of account.
        if (bound < d) return kFarFromEnds * scale;
        // A bound under a fifth of the length replaces it by three times the bound, which is why
        // the distance is tested again below. With length 10, distance 1 and bound 1.5 the length
        // becomes 4.5, its fifth is 0.9, and the end now counts as far.
        if (5.0 * bound < length) length = 3.0 * bound;
    }
    if (d > 0.2 * length) return kFarFromEnds * scale;
    // The distance is the divisor below, so a point practically on the coedge end is reported as
    // message 9 instead.
    if (std::fabs(d) < 1e-6) CorruptGeometry();
    return (m_PenaltySlope * length / d + m_PenaltyOffset) * scale;
}

// Here the bound itself replaces the length when it is the shorter, without the factor used in
// EndPenalty. Length 10, bound 4 and distance 1 give a limit of 0.8, so the end counts as far. A
// bound of 0.0001 or less is ignored.
double as2_AutoSubdivider2D::BoundedEndPenalty(const gml_CoedgeGI* coedge, const gsl_Point& at,
                                               double lengthBound) const {
    const double scale = m_Depth > 1 ? 2.0 : 1.0;
    double length = EffectiveCoedgeLength(coedge);
    if (lengthBound > 0.0001 && lengthBound < length) length = lengthBound;
    const double d = DistanceToNearerEnd(coedge, at);
    if (d > 0.2 * length) return kFarFromEnds * scale;
    if (std::fabs(d) < 1e-6) CorruptGeometry();
    return (m_PenaltySlope * length / d + m_PenaltyOffset) * scale;
}

// The first computed value stays with the point, so later calls get it back whatever bound they
// pass. A point that is not inside an edge gives 0 and is not marked.
double as2_AutoSubdivider2D::CachedEndPenalty(dtr_DelPoint* point, double bound, bool useBound) const {
    if (point->IsValueCached()) return point->GetCachedValue();
    const gml_CoedgeGI* c = CoedgeOf(point);
    if (!c) return 0.0;
    const double pen = EndPenalty(c, point->GetPosition3D(), bound, useBound);
    point->SetCachedValue(pen);
    point->SetValueCached(true);
    return pen;
}

double as2_AutoSubdivider2D::PointPenalty(dtr_Triang2D* ddt, dtr_DelPoint* point, bool useBound) const {
    if (point->IsValueCached()) return point->GetCachedValue();
    if (point->BdyElementType() == dtr_DPOnVertex) {
        point->SetCachedValue(0.0);
        point->SetValueCached(true);
        return 0.0;
    }
    double bound = 0.0;
    // The bound comes from an internal edge at the point; without such an edge the penalty is
    // computed unbounded.
    dtr_DelEdge* e = point->GetInternalDelEdge();
    if (e)
        bound = LocalSize(ddt->GetParentFace(), e);
    else
        useBound = false;
    return CachedEndPenalty(point, bound, useBound);
}

// ---- the parametric setting ------------------------------------------------------------------

void as2_AutoSubdivider2D::EndAngles(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* end,
                                     dtr_DelPoint* other, double& e1, double& e2) {
    const bool up = ddt->FaceIsAligned();
    if (end->BdyElementType() == dtr_DPOnVertex) {
        const gml_CoedgeGI *arriving = nullptr, *leaving = nullptr;
        if (!ArrivingAndLeaving(end, arriving, leaving)) {
            // Without a radiating coedge the vertex has no boundary to measure from, and the full
            // turn is left on one side.
            e1 = 0.0;
            e2 = 360.0;
            return;
        }
        dtr_DelPoint* beside = nullptr;
        // With one edge on both sides there are no two neighbours to measure between, so the angle
        // is set directly: 180 where a closed coedge meets itself, 360 where the boundary runs
        // back along the same edge.
        if (arriving->SameEdge(leaving)) {
            beside = PointBeside(end, leaving);
            if (end->GetAuxValue() < 0.0) end->SetAuxValue(arriving == leaving ? 180.0 : 360.0);
        } else {
            beside = PointBeside(end, leaving);
            // A negative stored value means not measured yet. Once set it is reused for the other
            // lines at this vertex and by VertexDeviation.
            if (end->GetAuxValue() < 0.0) {
                dtr_DelPoint* before = PointBeside(end, arriving);
                if (before && beside)
                    end->SetAuxValue(Degrees(mut_GetAngle(Stretched(before), Stretched(end), Stretched(beside), up)));
            }
        }
        if (!beside) {
            e1 = e2 = kFloor;
            return;
        }
        e1 = Degrees(mut_GetAngle(Stretched(other), Stretched(end), Stretched(beside), up));
        e2 = end->GetAuxValue() - e1;
    } else if (const gml_CoedgeGI* c = CoedgeOf(end)) {
        dtr_DelPoint* next = NextPointOnCoedge(end, c, face);
        if (!next) {
            e1 = e2 = kFloor;
            return;
        }
        e1 = Degrees(mut_GetAngle(Stretched(other), Stretched(end), Stretched(next), up));
        // Values from 180 to 200 pass this test but make e2 negative, and the last line of the
        // method then turns them into the floor pair.
        if (e1 > 200.0) {
            e1 = e2 = kFloor;
            return;
        }
        e2 = 180.0 - e1;
    } else {
        e1 = e2 = kFloor;
        return;
    }
    if (e1 < 0.0 || e2 < 0.0) e1 = e2 = kFloor;
}

double as2_AutoSubdivider2D::EndAnglesAndPenalty(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* end,
                                                 dtr_DelPoint* other, double bound, bool useBound, double& e1,
                                                 double& e2) {
    // Comes first so that e1 and e2 are set on each return below.
    EndAngles(face, ddt, end, other, e1, e2);
    const gml_CoedgeGI* c = CoedgeOf(end);
    if (!c) return 0.0;
    // This penalty depends on the other end as well, so it is returned without being stored on the
    // point, where lines to other ends would pick it up.
    if (StraightCoedgeEndingAt(c, VertexOf(other))) return kAlongOwnEdge;
    return CachedEndPenalty(end, bound, useBound);
}

// ---- 3-D end angles on a plane face ----------------------------------------------------------

namespace {

// e1 at a vertex end towards `to`, from the coedge arriving at the vertex; false without a
// radiating coedge.
bool VertexEndE1(const gml_FaceGI* face, const dtr_DelPoint* end, const gsl_Point& to, double& e1,
                 const gml_CoedgeGI*& leaving) {
    const gml_CoedgeGI* arriving = nullptr;
    if (!ArrivingAndLeaving(end, arriving, leaving)) return false;
    gsl_Vector d(PositionOf(end), to);
    e1 = Degrees(gml_GetAngle(*VertexOf(end), *leaving, *face, d));
    return true;
}

// The stored vertex angle of a vertex point, measured at the leaving coedge and stored first.
double StoredVertexAngle(const gml_FaceGI* face, dtr_DelPoint* p, const gml_CoedgeGI* leaving) {
    if (p->GetAuxValue() < 0.0) p->SetAuxValue(Degrees(gml_GetMaterialAngle(*VertexOf(p), *leaving, *face)));
    return p->GetAuxValue();
}

// e1 and e2 at a vertex end towards `to` with the point's stored vertex angle (0 and 360 without
// a radiating coedge).
void StoredAngleEnd(const gml_FaceGI* face, dtr_DelPoint* end, const gsl_Point& to, double& e1, double& e2) {
    const gml_CoedgeGI* leaving = nullptr;
    if (!VertexEndE1(face, end, to, e1, leaving)) {
        e1 = 0.0;
        e2 = 360.0;
        return;
    }
    // Can be negative when e1 exceeds the vertex angle; the callers replace it by kFloor.
    e2 = StoredVertexAngle(face, end, leaving) - e1;
}

// e1 and e2 at a boundary point towards `to`; both 0.1 above the limit.
void PointEndAngles(const gml_FaceGI* face, const dtr_DelPoint* end, const gml_CoedgeGI* coedge, const gsl_Point& at,
                    const gsl_Point& to, double limit, double& e1, double& e2) {
    gsl_Vector d(at, to);
    e1 = Degrees(gml_GetAngle(at, *coedge, *face, d));
    (void)end;
    if (e1 > limit) {
        e1 = e2 = kFloor;
        return;
    }
    e2 = 180.0 - e1;
}

// The angles at the mid-point of the boundary piece a-b towards `from`, in the stretched plane,
// with the later of the two points along the coedge as the neighbouring boundary point.
void MidPointAngles(const dtr_Triang2D* ddt, const dtr_DelPoint* from, const dtr_DelPoint* a, const dtr_DelPoint* b,
                    const gml_CoedgeGI* coedge, double& e1, double& e2) {
    // Later means further along the coedge's own direction. On a coedge with decreasing parameter,
    // a at 0.2 and b at 0.6 make a the later one.
    const bool aLater = coedge->IncreasingParameter() ? a->GetCoedgeParam() > b->GetCoedgeParam()
                                                      : a->GetCoedgeParam() < b->GetCoedgeParam();
    // The middle is taken in the stretched plane, the same plane as the other two points of the
    // angle.
    const gsl_Point m((a->x(true) + b->x(true)) / 2, (a->y(true) + b->y(true)) / 2, 0.0);
    e1 = Degrees(mut_GetAngle(Stretched(from), m, Stretched(aLater ? a : b), ddt->FaceIsAligned()));
    e2 = 180.0 - e1;
    if (e1 < 0.0 || e2 < 0.0) e1 = e2 = kFloor;
}

}  // namespace

// Adds up the deviations of the four angles at the two ends, takes off what the vertices had
// before, and adds the end penalties. Plane faces are measured in 3-D, others in the parametric
// plane. A line meeting two edges at right angles far from their ends costs 600 at depth 1, purely
// from penalties.
double as2_AutoSubdivider2D::EdgeSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelEdge* edge,
                                              double& penalty) {
    if (edge->SplitQualitySet()) {
        penalty = edge->Penalty();
        return edge->SQM();
    }
    dtr_DelPoint* ends[2] = {edge->origin(), edge->dest()};
    const bool unrelated = EndsOnUnrelatedCoedges(ends[0], ends[1]);
    // The local size matters only when the ends lie on unrelated coedges; otherwise the penalties
    // are computed without a bound.
    const double bound = unrelated ? LocalSize(face, edge) : 0.0;
    double angles[4] = {0, 0, 0, 0};
    penalty = 0.0;
    if (!IsPlane(face)) {
        for (int k = 0; k < 2; ++k)
            penalty += EndAnglesAndPenalty(face, ddt, ends[k], ends[1 - k], bound, unrelated, angles[2 * k],
                                           angles[2 * k + 1]);
    } else {
        for (int k = 0; k < 2; ++k) {
            dtr_DelPoint* e = ends[k];
            dtr_DelPoint* o = ends[1 - k];
            double& e1 = angles[2 * k];
            double& e2 = angles[2 * k + 1];
            if (e->BdyElementType() == dtr_DPOnVertex) {
                StoredAngleEnd(face, e, PositionOf(o), e1, e2);
            } else if (const gml_CoedgeGI* c = CoedgeOf(e)) {
                PointEndAngles(face, e, c, e->GetPosition3D(), PositionOf(o), 200.0, e1, e2);
                penalty += StraightCoedgeEndingAt(c, VertexOf(o)) ? kAlongOwnEdge : CachedEndPenalty(e, bound, unrelated);
            } else {
                penalty = 0.0;
                return kRefused;  // not cached
            }
            // Covers the negative e2 that either helper above can leave behind.
            if (e1 < 0.0 || e2 < 0.0) e1 = e2 = kFloor;
        }
    }
    const double sqm = SumOfDeviations(angles[0], angles[1], angles[2], angles[3]) - VertexDeviation(ends[0]) -
                       VertexDeviation(ends[1]) + penalty;
    // Flag, penalty and measure belong together: once the flag is set, both values are returned
    // without being computed again.
    edge->SetSplitQualityFlag(true);
    edge->SetPenalty(penalty);
    edge->SetSQM(sqm);
    return sqm;
}

// Like EdgeSplitQuality, but for an edge starting at a known vertex whose angle the caller
// supplies. Both methods store on the same edge, so whichever runs first fixes the result for the
// other.
double as2_AutoSubdivider2D::VertexEdgeSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                    dtr_DelPoint* vertexPoint, const gml_VertexGI* vertex,
                                                    const gml_CoedgeGI* coedge, double vertexAngle, dtr_DelEdge* edge,
                                                    double& penalty) {
    if (edge->SplitQualitySet()) {
        penalty = edge->Penalty();
        return edge->SQM();
    }
    dtr_DelPoint* other = edge->other_end(vertexPoint);
    penalty = 0.0;
    if (!other || (other->BdyElementType() != dtr_DPOnVertex && other->BdyElementType() != dtr_DPOnEdge))
        return kRefused;
    const bool unrelated = EndsOnUnrelatedCoedges(vertexPoint, other);
    const double bound = unrelated ? LocalSize(face, edge) : 0.0;
    double p1 = 0, p2 = 0, q1 = 0, q2 = 0;
    const gml_CoedgeGI* oc = CoedgeOf(other);
    // The line runs along the straight edge it would leave, so the angles are filled in as 0 and
    // 180 at both ends without measuring. They cost 16200 together, small beside the penalty.
    if (StraightCoedgeEndingAt(oc, vertex)) {
        penalty = kAlongOwnEdge;
        p1 = 0.0;
        p2 = 180.0;
        q1 = 0.0;
        q2 = 180.0;
    } else if (!IsPlane(face)) {
        // Storing the given angle first makes EndAngles use it, as it measures only where the
        // stored value is negative.
        vertexPoint->SetAuxValue(vertexAngle);
        EndAngles(face, ddt, vertexPoint, other, p1, p2);
        penalty = EndAnglesAndPenalty(face, ddt, other, vertexPoint, bound, unrelated, q1, q2);
    } else {
        gsl_Vector d(PositionOf(vertexPoint), PositionOf(other));
        p1 = Degrees(gml_GetAngle(*vertex, *coedge, *face, d));
        p2 = vertexAngle - p1;
        // Only the remainder is replaced: a vertex angle of 90 with p1 of 100 keeps 100 and sets
        // p2 to 0.1.
        if (p2 < 0.0) p2 = kFloor;
        if (other->BdyElementType() == dtr_DPOnVertex) {
            StoredAngleEnd(face, other, PositionOf(vertexPoint), q1, q2);
            if (q2 < 0.0) q2 = kFloor;
        } else {
            // The limit here is 190 degrees, tighter than the 200 used by the other callers.
            PointEndAngles(face, other, oc, other->GetPosition3D(), PositionOf(vertexPoint), 190.0, q1, q2);
            penalty = CachedEndPenalty(other, bound, unrelated);
        }
    }
    const double sqm = SumOfDeviations(p1, p2, q1, q2) - VertexDeviation(vertexPoint) - VertexDeviation(other) + penalty;
    edge->SetSplitQualityFlag(true);
    edge->SetPenalty(penalty);
    edge->SetSQM(sqm);
    return sqm;
}

// Neither end lies inside an edge, so there is no end penalty to add. The result is not stored.
double as2_AutoSubdivider2D::VertexVertexSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* p,
                                                      dtr_DelPoint* q) {
    double a[4] = {0, 0, 0, 0};
    if (!IsPlane(face)) {
        EndAngles(face, ddt, p, q, a[0], a[1]);
        EndAngles(face, ddt, q, p, a[2], a[3]);
    } else {
        dtr_DelPoint* ends[2] = {p, q};
        for (int k = 0; k < 2; ++k) {
            const gml_CoedgeGI* leaving = nullptr;
            // On a plane face a vertex without a radiating coedge refuses the line, whereas
            // EndAngles carries on with 0 and 360.
            if (!VertexEndE1(face, ends[k], PositionOf(ends[1 - k]), a[2 * k], leaving)) return kRefused;
            a[2 * k + 1] = Degrees(gml_GetMaterialAngle(*VertexOf(ends[k]), *leaving, *face)) - a[2 * k];
            if (a[2 * k + 1] < 0.0) a[2 * k + 1] = kFloor;
        }
    }
    return SumOfDeviations(a[0], a[1], a[2], a[3]) - VertexDeviation(p) - VertexDeviation(q);
}

double as2_AutoSubdivider2D::VertexPointSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                     dtr_DelPoint* vertexPoint, dtr_DelPoint* point,
                                                     const gml_CoedgeGI* coedge, double bound, bool useBound,
                                                     double& penalty) {
    penalty = 0.0;
    // A point that turns out to be a vertex is measured as a vertex pair, with the penalty left at
    // 0 and coedge and bound ignored.
    if (point->BdyElementType() == dtr_DPOnVertex) return VertexVertexSplitQuality(face, ddt, vertexPoint, point);
    if (point->BdyElementType() != dtr_DPOnEdge) return kRefused;
    double a[4] = {0, 0, 0, 0};
    if (!IsPlane(face)) {
        EndAngles(face, ddt, vertexPoint, point, a[0], a[1]);
        penalty = EndAnglesAndPenalty(face, ddt, point, vertexPoint, bound, useBound, a[2], a[3]);
    } else {
        const gml_CoedgeGI* leaving = nullptr;
        if (!VertexEndE1(face, vertexPoint, point->GetPosition3D(), a[0], leaving)) return kRefused;
        a[1] = Degrees(gml_GetMaterialAngle(*VertexOf(vertexPoint), *leaving, *face)) - a[0];
        if (a[1] < 0.0) a[1] = kFloor;
        PointEndAngles(face, point, coedge, point->GetPosition3D(), PositionOf(vertexPoint), 200.0, a[2], a[3]);
        // The floor pair already marks the angles at the point as unusable, and no end penalty is
        // added on top.
        if (a[2] != kFloor || a[3] != kFloor)
            penalty = StraightCoedgeEndingAt(coedge, VertexOf(vertexPoint))
                          ? kAlongOwnEdge
                          : EndPenalty(coedge, point->GetPosition3D(), bound, useBound);
    }
    return SumOfDeviations(a[0], a[1], a[2], a[3]) - VertexDeviation(vertexPoint) + penalty;
}

// Measures a line from a vertex to the middle of the boundary piece between a and b. The middle is
// not a Delaunay point, so its penalty is worked out from the position and nothing is stored for
// it.
double as2_AutoSubdivider2D::VertexMidSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                   dtr_DelPoint* vertexPoint, dtr_DelPoint* a, dtr_DelPoint* b,
                                                   const gsl_Point& mid, const gml_CoedgeGI* coedge,
                                                   double lengthBound, double& penalty) {
    penalty = 0.0;
    double ang[4] = {0, 0, 0, 0};
    if (!IsPlane(face)) {
        // In the parametric setting the angles at the vertex are taken towards a, standing in for
        // the middle; the plane branch aims at mid itself.
        EndAngles(face, ddt, vertexPoint, a, ang[0], ang[1]);
        MidPointAngles(ddt, vertexPoint, a, b, coedge, ang[2], ang[3]);
    } else {
        const gml_CoedgeGI* leaving = nullptr;
        if (!VertexEndE1(face, vertexPoint, mid, ang[0], leaving)) return kRefused;
        ang[1] = Degrees(gml_GetMaterialAngle(*VertexOf(vertexPoint), *leaving, *face)) - ang[0];
        if (ang[1] < 0.0) ang[1] = kFloor;
        PointEndAngles(face, nullptr, coedge, mid, PositionOf(vertexPoint), 200.0, ang[2], ang[3]);
    }
    penalty = BoundedEndPenalty(coedge, mid, lengthBound);
    return SumOfDeviations(ang[0], ang[1], ang[2], ang[3]) - VertexDeviation(vertexPoint) + penalty;
}

// Both ends lie inside edges, so no vertex deviation is taken off and each end adds its own
// penalty. The position of q is passed separately: the plane branch and the penalty use qPosition,
// while the parametric branch works from q.
double as2_AutoSubdivider2D::PointPointSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* p,
                                                    const gml_CoedgeGI* pCoedge, dtr_DelPoint* q,
                                                    const gml_CoedgeGI* qCoedge, const gsl_Point& qPosition,
                                                    double bound, bool useBound, double& penalty) {
    double a[4] = {0, 0, 0, 0};
    if (!IsPlane(face)) {
        EndAngles(face, ddt, p, q, a[0], a[1]);
        EndAngles(face, ddt, q, p, a[2], a[3]);
    } else {
        PointEndAngles(face, p, pCoedge, p->GetPosition3D(), qPosition, 200.0, a[0], a[1]);
        PointEndAngles(face, q, qCoedge, qPosition, p->GetPosition3D(), 200.0, a[2], a[3]);
    }
    // Calls EndPenalty directly, so penalties stored on the points are neither used nor changed.
    penalty = EndPenalty(pCoedge, p->GetPosition3D(), bound, useBound) + EndPenalty(qCoedge, qPosition, bound, useBound);
    return SumOfDeviations(a[0], a[1], a[2], a[3]) + penalty;
}

// Combines an edge point with the middle of a boundary piece. Both penalties are computed without
// a bound, so two ends far from their coedge ends add 600, or 1200 when m_Depth is above 1.
double as2_AutoSubdivider2D::PointMidSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* p,
                                                  const gml_CoedgeGI* pCoedge, dtr_DelPoint* a, dtr_DelPoint* b,
                                                  const gsl_Point& mid, const gml_CoedgeGI* midCoedge,
                                                  double& penalty) {
    double ang[4] = {0, 0, 0, 0};
    if (!IsPlane(face)) {
        EndAngles(face, ddt, p, a, ang[0], ang[1]);
        MidPointAngles(ddt, p, a, b, midCoedge, ang[2], ang[3]);
    } else {
        PointEndAngles(face, p, pCoedge, p->GetPosition3D(), mid, 200.0, ang[0], ang[1]);
        PointEndAngles(face, nullptr, midCoedge, mid, p->GetPosition3D(), 200.0, ang[2], ang[3]);
    }
    penalty = EndPenalty(pCoedge, p->GetPosition3D(), 0.0, false) + EndPenalty(midCoedge, mid, 0.0, false);
    return SumOfDeviations(ang[0], ang[1], ang[2], ang[3]) + penalty;
}
