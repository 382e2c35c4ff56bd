// Boundary recovery and refinement of dtr_Triang2D: every piece of every edge segment becomes an
// edge of the triangulation, encroached and curved pieces are divided, and on planar faces the
// straight edge facing a boundary vertex is split at the vertex's foot.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "mut/impl/mut_MesException.h"

namespace {
bool RealEqual(double a, double b, double tol) { return std::fabs(a - b) <= tol; }
}  // namespace

// Splits pieces until each one is an edge of the triangulation. An insertion can flip away an edge
// that was already checked, so after a segment with a gap the scan restarts from the first
// segment, and only a scan without gaps ends the loop. Classification follows because the
// triangles may have changed.
void dtr_Triang2D::EnsureBoundaryPieces() {
    for (;;) {
        bool missing = false;
        const int nseg = m_generator->NumEdgeSegments();
        for (int j = 0; j < nseg && !missing; ++j) {
            dtr_SegLink* seg = m_generator->EdgeSegment(j);
            // The segment grows while its pieces are split: re-read its length each time.
            for (int k = 0; k + 1 < seg->NoPtsOnEdge(); ++k) {
                dtr_DelPoint* p = m_generator->GetDPoint(seg->DelPt(k));
                dtr_DelPoint* q = m_generator->GetDPoint(seg->DelPt(k + 1));
                if (FindEdge(p, q) != nullptr) continue;
                missing = true;
                if (typ_DebugFlags::GetDebugFlags(806) >= 2) std::cerr << "INCOMPATIBILITY DETECTED  \n";
                const int before = seg->NoPtsOnEdge();
                // SplitMissingPiece expects the end with the lower parameter first, so the slots
                // are swapped where the parameter falls along the coedge.
                if (seg->GetCoedge()->IncreasingParameter())
                    SplitMissingPiece(seg->DelPt(k), seg->DelPt(k + 1), seg);
                else
                    SplitMissingPiece(seg->DelPt(k + 1), seg->DelPt(k), seg);
                // Bounds the outer loop, which could otherwise keep adding points.
                CountAddedPoints();
                // Skip the new point's second piece; it is checked on the next scan.
                if (seg->NoPtsOnEdge() > before) ++k;
            }
        }
        if (!missing) break;
    }
    Classify();
}

// An edge point carries its own parameter, but a vertex can belong to several coedges, so its
// parameter is taken from the end of this coedge where it lies. For a closed coedge, `first` gives
// 0 both for a range rising from 0 to 1 and for one falling from 1 to 0.
double dtr_Triang2D::PointParamOnCoedge(const dtr_DelPoint* p, const gml_CoedgeGI* coedge,
                                        bool first) const {
    if (p->BdyElementType() != dtr_DPOnVertex) return p->GetCoedgeParam();
    gsl_Point range;
    coedge->ParameterRange(range);
    // A coedge closed on one vertex has that vertex's point at both ends of its segment: the
    // piece's first end (its lower parameter) is the start where the parameter rises along the
    // slots, the end where it falls (the caller takes the pieces' ends in parameter order).
    const void* owner = p->BdyElementOwner();
    if (owner == static_cast<const void*>(coedge->StartVertex()) &&
        owner == static_cast<const void*>(coedge->EndVertex()))
        return (coedge->IncreasingParameter() ? first : !first) ? range.X() : range.Y();
    return owner == static_cast<const void*>(coedge->StartVertex()) ? range.X() : range.Y();
}

// Picks a parameter that the circles around both ends reach, as near the middle as possible. For
// ends 0 and 10, o = 7 and u = 2 overlap around the middle and give 5, while o = 4 and u = 1 give
// 4, the nearest point of the overlap. If the circles leave a gap around the middle, as with o = 2
// and u = 9, the nearer limit wins, here 2.
double dtr_Triang2D::ChooseSplitParam(double tA, double tB, double o, double u) {
    // A reach equal to its own end means that no intersection was found. It then counts as
    // covering the whole piece, so that it does not restrict the choice.
    if (RealEqual(o, tA, 1e-8))
        o = tB;
    else
        o = std::min(o, tB);
    if (RealEqual(u, tB, 1e-8))
        u = tA;
    else
        u = std::max(u, tA);
    const double m = (tA + tB) / 2.0;
    if (u < o) {
        if (u > m) return u;
        if (o < m) return o;
        return m;
    }
    if (o >= m || u <= m) return m;
    return (u - m > m - o) ? o : u;
}

// Here a must be the end with the lower parameter. The new point is evaluated on the coedge
// itself, so it lies on the true curve and not on the chord between the ends.
void dtr_Triang2D::SplitMissingPiece(int a, int b, dtr_SegLink* segment) {
    const gml_CoedgeGI* e = segment->GetCoedge();
    dtr_DelPoint* pa = m_generator->GetDPoint(a);
    dtr_DelPoint* pb = m_generator->GetDPoint(b);
    if (typ_DebugFlags::GetDebugFlags(806) >= 3) {
        const gsl_Point& A = pa->GetPosition3D();
        const gsl_Point& B = pb->GetPosition3D();
        std::cerr << "**Incomaptible Segment** gsl_Point " << a << "  (" << A.X() << ",  " << A.Y() << ",  "
                  << A.Z() << ")   " << "gsl_Point  " << b << "  (" << B.X() << ",  " << B.Y() << ",  " << B.Z()
                  << ")   \n";
    }
    const double tA = PointParamOnCoedge(pa, e, true);
    const double tB = PointParamOnCoedge(pb, e, false);
    const double o = SplitParamLimit(e, a, true);
    const double u = SplitParamLimit(e, b, false);
    const double t = ChooseSplitParam(tA, tB, o, u);
    gsl_Point p;
    e->EvaluatePosition(p, t);
    gsl_Point uv;
    m_face->EvaluateParameters(uv, p);
    dtr_DelPoint* added = m_generator->AddPointOnSegment(uv.X(), uv.Y(), t, p, dtr_DPOnEdge, e, segment, true);
    InsertPoint(added, nullptr);
}

// Finds how far the circumcircles of the triangles around the point reach along the coedge,
// towards higher or lower parameters. The farthest hit over all these triangles is returned, or
// the point's own parameter if there is none, which ChooseSplitParam recognises.
double dtr_Triang2D::SplitParamLimit(const gml_CoedgeGI* coedge, int point, bool upward) {
    dtr_DelPoint* p = m_generator->GetDPoint(point);
    gsl_Point s;
    m_face->EvaluatePositionAtUV(s, p->x(false), p->y(false));
    const double t0 = coedge->EvaluateParameter(s);
    double best = t0;
    dtr_DelEdge* entry = p->GetDelEdge();
    if (entry == nullptr) Fail("dtr_Triang2D*** TRIANGULATION TOPOLOGY CORRUPTED", __LINE__);
    dtr_DelEdge* prev = entry->prev_around_pt(p);
    dtr_DelEdge* e = entry;
    int steps = 0;
    do {
        if (++steps > 2000) Fail("dtr_Triang2D*** TRIANGULATION TOPOLOGY CORRUPTED", __LINE__);
        for (int k = 0; k < 2; ++k) {
            dtr_DelTri* t = e->AdjTri(k);
            // Neighbouring edges of the ring share a triangle. Skipping those beside the previous
            // edge handles each triangle once, and for the first edge the previous one is the last
            // of the ring.
            if (t == nullptr || t == prev->AdjTri(0) || t == prev->AdjTri(1)) continue;
            const gsl_Point& cuv = t->CCentre(m_face);
            gsl_Point c;
            m_face->EvaluatePositionAtUV(c, cuv.X(), cuv.Y());
            gsl_Vector radius(c, s);
            gsl_Point** points = nullptr;
            int n = 0;
            // On a planar face the circle lies in the face's plane. Elsewhere a sphere with the
            // same centre and radius takes its place.
            if (m_planar) {
                gsl_Vector normal;
                m_face->EvaluateNormalAtUV(normal, cuv.X(), cuv.Y());
                n = coedge->CircleIntersect(normal, c, radius, points);
            } else {
                n = coedge->SphereIntersect(c, radius.Length(), points);
            }
            double value = t0;
            bool any = false;
            for (int i = 0; i < n; ++i) {
                if (points[i] == nullptr) continue;
                const double ti = coedge->EvaluateParameter(*points[i]);
                // The circle passes through the point itself, so a hit at t0 says nothing and only
                // hits strictly beyond it count. One that rounding puts within 1e-8 of t0 is still
                // read as no reach by ChooseSplitParam.
                if (upward && ti > t0 && (!any || ti > value)) {
                    value = ti;
                    any = true;
                } else if (!upward && ti < t0 && (!any || ti < value)) {
                    value = ti;
                    any = true;
                }
                delete points[i];
            }
            // The intersection points are deleted one by one above, and the array that held them
            // is released separately.
            if (points != nullptr) mem_Free(points);
            best = upward ? std::max(best, value) : std::min(best, value);
        }
        prev = e;
        e = e->next_around_pt(p);
        if (e == nullptr) Fail("dtr_Triang2D*** TRIANGULATION TOPOLOGY CORRUPTED", __LINE__);
    } while (e != entry);
    return best;
}

// Makes parts - 1 points at equal parameter steps: 4 parts from 0 to 1 give 0.25, 0.5 and 0.75,
// and 1 part gives none. p must come before q along the coedge, since a vertex at p is taken as
// the coedge's start and one at q as its end. The points belong to the caller until the generator
// takes them.
void dtr_Triang2D::DividePiece(dtr_DelPoint* p, dtr_DelPoint* q, int parts, dtr_SegLink* segment,
                               std::vector<dtr_DelPoint*>& out) {
    const gml_CoedgeGI* e = segment->GetCoedge();
    gsl_Point range;
    e->ParameterRange(range);
    const double tp = p->BdyElementType() == dtr_DPOnVertex ? range.X() : p->GetCoedgeParam();
    const double tq = q->BdyElementType() == dtr_DPOnVertex ? range.Y() : q->GetCoedgeParam();
    const double delta = tq - tp;
    if (RealEqual(delta, 0.0, 1e-8)) Fail("dtr_Triang2D*** data corruption detected", __LINE__);
    for (int i = 1; i < parts; ++i) {
        const double t = tp + i * delta / parts;
        gsl_Point pos;
        e->EvaluatePosition(pos, t);
        gsl_Point uv;
        m_face->EvaluateParameters(uv, pos);
        out.push_back(new dtr_DelPoint(uv.X(), uv.Y(), t, pos, -1, dtr_DPOnEdge, e));
    }
}

// Divides pieces that are too long for the circumcircle of a neighbouring triangle. New points are
// first collected per segment, so slots and side triangles stay valid while its pieces are
// examined. The result says whether points were added.
bool dtr_Triang2D::SplitEncroachedPieces(dtr_SegLink** segments, int count) {
    const int before = NumOfDPoints();
    for (int j = 0; j < count; ++j) {
        dtr_SegLink* seg = segments[j];
        if (seg->RecoveryDone()) continue;
        const gml_CoedgeGI* e = seg->GetCoedge();
        const double len = e->EdgeLength();
        // Pieces shorter than h in the virtual plane are left alone, which keeps refinement from
        // going on without end. Edge length 20 gives 0.4 and length 5 gives 0.2. With a short
        // limit of 0.4, length 0.8 gives 0.08 and length 0.3 gives 0.1.
        const double h = len > 10.0 ? 0.4 : (len > 1.0 ? 0.2 : (len > m_shortCoedgeLimit ? 0.1 * len : 0.1));
        std::vector<dtr_DelPoint*> fresh;
        // The second bound matters when the side lists are empty, as they are after any change of
        // the segment's points.
        for (int k = 0; k + 1 < seg->NoPtsOnEdge() && k < seg->NumFaceSideTris(); ++k) {
            dtr_DelPoint* p = m_generator->GetDPoint(seg->DelPt(k));
            dtr_DelPoint* q = m_generator->GetDPoint(seg->DelPt(k + 1));
            const double dx = q->x(true) - p->x(true);
            const double dy = q->y(true) - p->y(true);
            if (std::fabs(dx) + std::fabs(dy) < h) continue;
            dtr_DelTri* ta = m_tris[static_cast<std::size_t>(seg->FaceSideTri(k))];
            dtr_DelTri* tb = m_tris[static_cast<std::size_t>(seg->OtherSideTri(k))];
            // A side triangle counts only inside the face, and only if it has exactly one boundary
            // edge or all its corners lie on the same boundary element.
            const auto counts = [&](dtr_DelTri* t) {
                if (!t->IsDomainTri()) return false;
                if (NumberOfBndrEdges(t) == 1) return true;
                const dtr_DelPoint* c0 = t->GetDPoint(0);
                for (int i = 1; i < 3; ++i)
                    if (t->GetDPoint(i)->BdyElementType() != c0->BdyElementType() ||
                        t->GetDPoint(i)->BdyElementOwner() != c0->BdyElementOwner())
                        return false;
                return true;
            };
            const double pq = std::hypot(dx, dy);
            const auto score = [&](dtr_DelTri* t) {
                const double r = t->GetVirtualRadius();
                if (RealEqual(r, 0.0, 1e-8)) return 0.0;
                // The chord is the same for both triangles, so the smaller circle gets the higher
                // score. With pq = 2, radius 1 scores about 0.62 and radius 2 about 0.07. The cap
                // at 1 keeps rounding from pushing the argument out of asin's range.
                const double s = std::asin(std::min(1.0, (pq / 2.0) / r));
                return s * s / 4.0;
            };
            try {
                const bool ca = counts(ta);
                const bool cb = counts(tb);
                dtr_DelTri* t = nullptr;
                if (ca && cb)
                    t = score(ta) > score(tb) ? ta : tb;
                else if (ca)
                    t = ta;
                else if (cb)
                    t = tb;
                if (t == nullptr) continue;
                const gsl_Point& centre = t->VirtCCentre();
                // The centre as a point of the virtual plane (stretch 1, no translates).
                dtr_DelPoint probe(centre.X(), centre.Y(), 0.0, gsl_Point(), -1, nullptr);
                const bool faceSide = t == ta;
                // Directs the piece so that the chosen triangle lies on its left. Choosing the
                // other side and a face that is not aligned each reverse the direction, and
                // together they cancel out.
                const bool forward = (faceSide == m_aligned);
                const int side = forward ? Orient(p, q, &probe) : Orient(q, p, &probe);
                // Three parts is the choice when the circumcentre lies on the far side of the
                // piece from the triangle (side 0).
                int n = 3;
                if (side != 0) {
                    const double r2 = t->GetVirtualRadiusSquared();
                    const double f = r2 < 9.0 ? 1.49 : (r2 < 25.0 ? 1.2 : (r2 < 121.0 ? 0.899 : 0.6));
                    // With r2 = 4 the factor is 1.49, so a piece of length 3 gives 9 / 5.96 = 1.5
                    // and is cut in 2, while length 2 gives 0.67, hence 1 part and no split.
                    n = static_cast<int>(std::ceil(pq * pq / (f * r2)));
                }
                if (n > 1) DividePiece(p, q, n, seg, fresh);
            } catch (const mut_MesException&) {
                // A degenerate side triangle: leave this piece as it is.
            }
        }
        if (fresh.empty()) {
            // Later rounds skip this segment. ReplaceContents clears the mark.
            seg->SetRecoveryDone(true);
        } else {
            for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) m_generator->AddPoint(*it, seg, true);
        }
    }
    // Insertion waits until all the segments are examined, because it changes the triangles that
    // the recorded positions refer to.
    return InsertNewGeneratorPoints(before);
}

// Divides pieces of type 3 coedges along which the tangent turns by more than 0.52 radians, about
// 30 degrees. A turn of 1.2 gives 1.2 / 0.52 = 2.3 and so 3 parts.
bool dtr_Triang2D::RefineCurvedEdges() {
    const int before = NumOfDPoints();
    const int nseg = m_generator->NumEdgeSegments();
    for (int j = 0; j < nseg; ++j) {
        dtr_SegLink* seg = m_generator->EdgeSegment(j);
        if (seg->RefinementDone()) continue;
        const gml_CoedgeGI* e = seg->GetCoedge();
        if (e->Type() != 3) {
            seg->SetRefinementDone(true);
            continue;
        }
        std::vector<dtr_DelPoint*> fresh;
        gsl_Vector t1;
        // The first and last pieces are left out, so both ends are inner points with a coedge
        // parameter of their own. Five points give the pieces 1-2 and 2-3, and fewer than four
        // give none.
        for (int q = 1; q <= seg->NoPtsOnEdge() - 3; ++q) {
            dtr_DelPoint* a = m_generator->GetDPoint(seg->DelPt(q));
            dtr_DelPoint* b = m_generator->GetDPoint(seg->DelPt(q + 1));
            if (q == 1) {
                e->EvaluateTangent(t1, a->GetCoedgeParam());
                if (RealEqual(t1.Length(), 0.0, 1e-8)) Fail("dtr_Triang2D*** data corruption detected", __LINE__);
                t1.Normalize();
            }
            gsl_Vector t2;
            e->EvaluateTangent(t2, b->GetCoedgeParam());
            if (RealEqual(t2.Length(), 0.0, 1e-8)) Fail("dtr_Triang2D*** data corruption detected", __LINE__);
            t2.Normalize();
            const double alpha = t1.AngleWith(t2);
            if (alpha > 0.52) DividePiece(a, b, static_cast<int>(std::ceil(alpha / 0.52)), seg, fresh);
            // The end tangent of this piece is the start tangent of the next, so each is evaluated
            // once.
            t1 = t2;
        }
        if (fresh.empty())
            seg->SetRefinementDone(true);
        else
            for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) m_generator->AddPoint(*it, seg, true);
    }
    return InsertNewGeneratorPoints(before);
}

// Looks for triangles whose single boundary edge joins a vertex to an edge point and whose third
// corner lies on a straight edge, and drops a perpendicular from the vertex onto that edge. The
// caller must recover the boundary afterwards, as the added points divide existing pieces.
bool dtr_Triang2D::ProjectVerticesOntoEdges() {
    if (!m_planar) return false;
    struct Candidate {
        dtr_DelPoint* point;
        int segment;
    };
    std::vector<Candidate> found;
    const std::size_t n = m_tris.size();
    for (std::size_t i = 0; i < n; ++i) {
        dtr_DelTri* t = m_tris[i];
        if (!t->IsDomainTri() || NumberOfBndrEdges(t) != 1) continue;
        for (int k = 0; k < 3; ++k) {
            dtr_DelPoint* a = t->GetDPoint((k + 1) % 3);
            dtr_DelPoint* b = t->GetDPoint((k + 2) % 3);
            if (!IsDelEdgeOnBndr(a, b)) continue;
            // With different types one end should be a vertex, so finding none below means corrupt
            // data.
            if (a->BdyElementType() == b->BdyElementType()) continue;
            dtr_DelPoint* v = a->BdyElementType() == dtr_DPOnVertex ? a : (b->BdyElementType() == dtr_DPOnVertex ? b : nullptr);
            if (v == nullptr) Fail("dtr_Triang2D: Data corruption detected", __LINE__);
            dtr_DelPoint* g = t->GetDPoint(k);
            if (g->BdyElementType() != dtr_DPOnEdge) continue;
            const auto* e = static_cast<const gml_CoedgeGI*>(g->BdyElementOwner());
            if (e->Type() != 1) continue;
            gsl_Point A, B;
            e->StartPoint(A);
            e->EndPoint(B);
            const gsl_Vector d(A, B);
            const double dd = d.SquaredLength();
            // An edge shorter than 0.01 is skipped, which also keeps the division by dd sound.
            if (dd < 0.0001) continue;
            const gsl_Point& v3 = v->GetPosition3D();
            // The position of the foot as a fraction of the edge. For an edge from (0,0,0) to
            // (10,0,0) and a vertex at (3,4,0) it is 30 / 100 = 0.3, so the foot is (3,0,0).
            const double s = (d.Dot(gsl_Vector(v3.X(), v3.Y(), v3.Z())) - d.Dot(gsl_Vector(A.X(), A.Y(), A.Z()))) / dd;
            // Such a foot is beyond the edge or practically at one of its ends, where a vertex
            // point already stands.
            if (s < 0.0001 || s > 0.9999) continue;
            gsl_Point range;
            e->ParameterRange(range);
            const gsl_Point foot(A.X() + s * (B.X() - A.X()), A.Y() + s * (B.Y() - A.Y()), A.Z() + s * (B.Z() - A.Z()));
            gsl_Point uv;
            m_face->EvaluateParameters(uv, foot);
            // The same fraction is applied to the parameter range, which relies on the parameter
            // running evenly along a straight edge.
            found.push_back({new dtr_DelPoint(uv.X(), uv.Y(), range.X() + s * (range.Y() - range.X()), foot, -1,
                                              dtr_DPOnEdge, e),
                             m_generator->EdgeSegmentIndex(e)});
        }
    }
    const int before = NumOfDPoints();
    const double tol = dtr_PointGenerator::kSamePlaceTol;
    // Candidates are added only after the scan, since adding a point empties the side lists of its
    // segment.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (it->segment < 0) {
            delete it->point;
            continue;
        }
        dtr_SegLink* seg = m_generator->EdgeSegment(it->segment);
        bool present = false;
        // Two triangles can yield the same foot. Points added earlier in this loop are already in
        // the segment, so the comparison catches these duplicates as well as points that were
        // there before.
        for (int k = 0; k < seg->NoPtsOnEdge() && !present; ++k) {
            const dtr_DelPoint* q = m_generator->GetDPoint(seg->DelPt(k));
            present = std::fabs(q->x(false) - it->point->x(false)) <= tol &&
                      std::fabs(q->y(false) - it->point->y(false)) <= tol;
        }
        if (present)
            delete it->point;
        else
            m_generator->AddPoint(it->point, seg, true);
    }
    InsertNewGeneratorPoints(before);
    // True also when each candidate was dropped as a duplicate.
    return !found.empty();
}
