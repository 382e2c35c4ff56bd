// Candidate splits of a working face: its medial axis and triangulation (built once and kept in
// the face table), boundary queries on Delaunay points and edges, records made from Delaunay
// edges, the choice of one pass's splits, compatible subsets of sorted candidates and the
// refinement of split ends towards cheaper boundary points.
#include <memory>
#include <new>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "app/mem/mem_Alloc.h"
#include "mut/impl/mut_GeoServices.h"

namespace {

// Candidates whose cost reaches this value are passed over by the fallback in SelectSplits as long
// as a cheaper one exists.
constexpr double kUnusable = 50000.0;

const gml_CoedgeGI* CoedgeOf(const dtr_DelPoint* p) {
    // The owner pointer is untyped without the element type, so the type is tested before the
    // cast. Null stands for a null point, a vertex point or a point off the boundary, and callers
    // use that as their test.
    return p && p->BdyElementType() == dtr_DPOnEdge ? static_cast<const gml_CoedgeGI*>(p->BdyElementOwner()) : nullptr;
}

const gml_VertexGI* VertexOf(const dtr_DelPoint* p) {
    return p && p->BdyElementType() == dtr_DPOnVertex ? static_cast<const gml_VertexGI*>(p->BdyElementOwner())
                                                       : nullptr;
}

bool HasEndVertex(const gml_CoedgeGI* c, const gml_VertexGI* v) {
    return c && v && (c->StartVertex() == v || c->EndVertex() == v);
}

bool SameEdge(const gml_CoedgeGI* a, const gml_CoedgeGI* b) { return a && b && a->SameEdge(b); }

// Record j's end vertices and coedges conflict with record i's (the rules of the compatible
// choice).
bool Conflict(const as2_SplitDataForm& i, const as2_SplitDataForm& j) {
    const gml_VertexGI* iv[2] = {i.GetStartVertex(), i.GetEndVertex()};
    const gml_VertexGI* jv[2] = {j.GetStartVertex(), j.GetEndVertex()};
    const gml_CoedgeGI* ic[2] = {i.GetStartCoedge(), i.GetEndCoedge()};
    const gml_CoedgeGI* jc[2] = {j.GetStartCoedge(), j.GetEndCoedge()};
    // Two cuts conflict if they end at the same vertex, or at two vertices that a coedge connects.
    for (const gml_VertexGI* a : iv)
        for (const gml_VertexGI* b : jv)
            if (a && b && (a == b || gml_GetConnectedCoedge(a, b))) return true;
    // A coedge end of i conflicts with a j end on the same edge, and also with a j end at either
    // vertex of that coedge.
    for (const gml_CoedgeGI* c : ic) {
        if (!c) continue;
        for (const gml_CoedgeGI* d : jc)
            if (SameEdge(c, d)) return true;
        for (const gml_VertexGI* b : jv)
            if (HasEndVertex(c, b)) return true;
    }
    // The mirror case: a vertex end of i against the coedges of j. An end of i that also carries a
    // coedge is skipped, as its coedge was compared above.
    for (int k = 0; k < 2; ++k) {
        if (!iv[k] || ic[k]) continue;
        for (const gml_CoedgeGI* d : jc)
            if (HasEndVertex(d, iv[k])) return true;
    }
    return false;
}

// The target holds a record joining the same two positions the other way round: the same cut,
// offered from both of its ends (two reflex corners facing each other). Made twice, the second
// cut finds nothing left to split and the kernel refuses the whole split.
bool HoldsReversed(const as2_SplitDataArray& target, const as2_SplitDataForm& record) {
    gsl_Point start, end;
    record.GetStartPoint(start);
    record.GetEndPoint(end);
    // A record whose ends coincide equals its own reverse, so the test would say nothing about
    // direction.
    if (start == end) return false;
    for (int i = 0; i < target.Count(); ++i) {
        gsl_Point s, e;
        target.GetItems()[i]->GetStartPoint(s);
        target.GetItems()[i]->GetEndPoint(e);
        if (s == end && e == start) return true;
    }
    return false;
}

}  // namespace

// ---- medial axis and boundary queries --------------------------------------------------------

max_MedialAxis* as2_AutoSubdivider2D::GetMedialAxis(const gml_FaceGI* face) {
    // Outside a partition call there is no working state yet: the table starts here.
    if (!m_FaceMATable) m_FaceMATable = new as2_FaceMATable(100);
    // Three cases follow: a row with an axis is answered at once, a row without one is filled
    // through Set, and a missing row is created through Add.
    const int row = m_FaceMATable->Find(face);
    if (row >= 0)
        if (max_MedialAxis* axis = m_FaceMATable->GetMedialAxisAt(row)) return axis;
    // Held by a unique_ptr while it is computed, so an exception from ComputeMAT frees the axis
    // and leaves the table as it was.
    auto axis = std::make_unique<max_MedialAxis>(*face);
    axis->ComputeMAT();
    max_MedialAxis* kept = axis.release();
    if (row < 0)
        m_FaceMATable->Add(face, kept, false, 9);
    else
        m_FaceMATable->Set(face, kept, false, 9);
    return kept;
}

// The triangulation belongs to the medial axis kept in the table, so callers must not delete it.
// The first call for a face pays for computing the axis.
dtr_Triang2D* as2_AutoSubdivider2D::GetFaceDDT(const gml_FaceGI* face) { return GetMedialAxis(face)->DDT(); }

dtr_DelPoint* as2_AutoSubdivider2D::NextPointOnCoedge(const dtr_DelPoint* point, const gml_CoedgeGI* coedge,
                                                      const gml_FaceGI* face) {
    dtr_Triang2D* ddt = GetFaceDDT(face);
    const dtr_SegLink* segment = ddt->EdgeSegment(coedge);
    if (!segment) return nullptr;
    // Stops one short of the end so that i + 1 stays valid. With 4 points, indices 0 to 2 are
    // tried; the last point of the coedge, like a point that is not on it, gives null.
    for (int i = 0; i + 1 < segment->NoPtsOnEdge(); ++i)
        if (ddt->GetDPoint(segment->DelPt(i)) == point) return ddt->GetDPoint(segment->DelPt(i + 1));
    return nullptr;
}

bool as2_AutoSubdivider2D::EndsOnUnrelatedCoedges(const dtr_DelPoint* p, const dtr_DelPoint* q) const {
    // The order of the tests matters: a vertex end counts as unrelated straight away, before
    // coedges are compared, even if that vertex bounds the other end's coedge.
    if (p->BdyElementType() == dtr_DPOnVertex || q->BdyElementType() == dtr_DPOnVertex) return true;
    const gml_CoedgeGI* a = CoedgeOf(p);
    const gml_CoedgeGI* b = CoedgeOf(q);
    // Also true when neither point lies on a coedge, since both are then null. The next line is
    // therefore left with exactly one null.
    if (a == b) return false;
    if (!a || !b) return true;
    const gml_VertexGI* av[2] = {a->StartVertex(), a->EndVertex()};
    const gml_VertexGI* bv[2] = {b->StartVertex(), b->EndVertex()};
    for (const gml_VertexGI* x : av)
        for (const gml_VertexGI* y : bv)
            if (x && x == y) return false;
    return true;
}

// An end at one of the coedge's own vertices counts as touching, not just an end in its interior.
bool as2_AutoSubdivider2D::TouchesCoedge(const dtr_DelEdge* edge, const gml_CoedgeGI* coedge) const {
    for (const dtr_DelPoint* p : {edge->origin(), edge->dest()}) {
        if (!p) continue;
        if (CoedgeOf(p) == coedge) return true;
        if (const gml_VertexGI* v = VertexOf(p))
            if (HasEndVertex(coedge, v)) return true;
    }
    return false;
}

// The sqm passed in includes the penalty, and the record keeps the two apart: sqm 700 with penalty
// 200 is stored as 500 and 200. The caller owns the new record.
as2_SplitDataForm* as2_AutoSubdivider2D::MakeSplitFromEdge(const gml_FaceGI* face, dtr_DelEdge* edge, double sqm,
                                                           double penalty) {
    dtr_DelPoint* a = edge->origin();
    dtr_DelPoint* b = edge->dest();
    return new as2_SplitDataForm(a, b, face, CoedgeOf(a), CoedgeOf(b), VertexOf(a), VertexOf(b), edge, sqm - penalty,
                                 penalty);
}

// Takes over all candidates: each one ends up either in the target or deleted, and the caller's
// array is left filled with nulls. Every acceptable candidate is offered; if none gets in, the
// cheapest is used so that the pass still has something to cut.
void as2_AutoSubdivider2D::SelectSplits(as2_SplitDataArray* target, as2_SplitDataForm** candidates, int count) {
    if (count <= 0) return;
    // 0 means not offered, 1 offered but refused by the target, 2 held by the target. The last
    // loop depends on this to delete exactly what the target did not take.
    std::vector<char> handed(count, 0);
    int added = 0;
    for (int i = 0; i < count; ++i) {
        as2_SplitDataForm* c = candidates[i];
        if (!c || c->GetBSQM() >= 900.0 || c->GetPenalty() >= 300.0 || target->Contains(*c) ||
            HoldsReversed(*target, *c))
            continue;
        handed[i] = 1;
        if (target->Append(c)) {
            handed[i] = 2;
            ++added;
        }
    }
    // The fallback ignores the limits of 900 and 300 and looks at cost alone, first among
    // candidates below kUnusable.
    if (added == 0) {
        int best = -1;
        for (int i = 0; i < count; ++i)
            if (candidates[i] && candidates[i]->Cost() < kUnusable &&
                (best < 0 || candidates[i]->Cost() < candidates[best]->Cost()))
                best = i;
        // With costs 60000 and 55000 the first search finds nothing, and this one settles for
        // 55000.
        if (best < 0) {
            for (int i = 0; i < count; ++i)
                if (candidates[i] && (best < 0 || candidates[i]->Cost() < candidates[best]->Cost())) best = i;
        }
        // A best candidate that was offered above and refused is not offered a second time.
        if (best >= 0 && !handed[best] && target->Append(candidates[best])) handed[best] = 2;
    }
    for (int i = 0; i < count; ++i) {
        if (handed[i] != 2) delete candidates[i];
        candidates[i] = nullptr;
    }
}

// ---- compatible splits -----------------------------------------------------------------------

int* as2_AutoSubdivider2D::SelectIndependentSplits(const as2_SplitDataArray& records, int& count) const {
    // Greedy choice in the order given: a record is taken if it conflicts with none taken before.
    // If 1 conflicts with both 0 and 2, but 0 and 2 do not conflict, the result is 0 and 2,
    // because the rejected 1 no longer counts.
    const int n = records.Count();
    as2_SplitDataForm** items = records.GetItems();
    // Never of size zero, so there is an array even for no records. The caller frees it with
    // delete[].
    int* selected = new int[n > 0 ? n : 1];
    count = 0;
    for (int i = 0; i < n; ++i) {
        bool free = true;
        for (int k = 0; k < count && free; ++k)
            if (Conflict(*items[i], *items[selected[k]])) free = false;
        if (free) selected[count++] = i;
    }
    return selected;
}

void as2_AutoSubdivider2D::ApplyBestSplits(const gml_FaceGI* face, as2_SplitDataArray* records, bool tryEdgeToEdge) {
    // Must come before the selection, which favours earlier records. It reorders the caller's
    // array, and the selected indices refer to that new order.
    records->Sort();
    int count = 0;
    std::unique_ptr<int[]> selected(SelectIndependentSplits(*records, count));
    auto best = std::make_unique<as2_SplitDataArray>(count);
    as2_SplitDataForm** items = records->GetItems();
    for (int k = 0; k < count; ++k) {
        const as2_SplitDataForm* r = items[selected[k]];
        // The first selected record is kept whatever its quality, so a non-empty input still leads
        // to a cut; the others must stay below 2000.
        if (k > 0 && r->GetBSQM() >= 2000.0) continue;
        // Copies are used because RefineSplitEnds rewrites the ends in place, and the caller's
        // records should keep theirs.
        auto copy = std::make_unique<as2_SplitDataForm>(*r);
        // Ownership passes only if the array accepted the copy; a refused one is deleted at the
        // end of the round.
        if (best->Append(copy.get())) copy.release();
    }
    // The ends must be final before ApplySplits, which builds the tools from the records' end
    // points.
    RefineSplitEnds(face, best.get());
    ApplySplits(best.get(), tryEdgeToEdge);
}

// Takes ownership of the record: it is stored or deleted. Only the first stored record that
// conflicts is weighed against it, and the search ends there.
void as2_AutoSubdivider2D::AddSplitIfBetter(as2_SplitDataArray* records, as2_SplitDataForm* record) const {
    if (!record) return;
    as2_SplitDataForm** items = records->GetItems();
    for (int k = 0; k < records->Count(); ++k) {
        as2_SplitDataForm* s = items[k];
        bool conflict = false;
        for (const gml_VertexGI* v : {record->GetStartVertex(), record->GetEndVertex()})
            if (v && (v == s->GetStartVertex() || v == s->GetEndVertex())) conflict = true;
        const gml_CoedgeGI* rc[2] = {record->GetStartVertex() ? nullptr : record->GetStartCoedge(),
                                     record->GetEndCoedge()};
        for (const gml_CoedgeGI* c : rc)
            if (SameEdge(c, s->GetStartCoedge()) || SameEdge(c, s->GetEndCoedge())) conflict = true;
        if (!conflict) continue;
        // On equal cost the new record wins. It takes over the old one's slot, so the number of
        // records stays the same.
        if (s->Cost() < record->Cost()) {
            delete record;
        } else {
            delete s;
            items[k] = record;
        }
        return;
    }
    if (!records->Append(record)) delete record;
}

void as2_AutoSubdivider2D::RefineSplitEnds(const gml_FaceGI* face, as2_SplitDataArray* records) {
    for (int k = 0; k < records->Count(); ++k) SnapSplitEnds(face, records->GetItems()[k]);
}

namespace {

// a: the smaller virtual radius, b: the larger approximate circumradius of the triangles
// beside the edge.
void EdgeRadii(const gml_FaceGI* face, const dtr_DelEdge* e, double& a, double& b) {
    // The negative value marks that no triangle has been seen yet; an edge on the border has one
    // on one side only. If neither side has one, a ends as 0, which makes Range 0 and so rules out
    // all moves.
    a = -1.0;
    b = 0.0;
    for (int i = 0; i < 2; ++i) {
        dtr_DelTri* t = e->AdjTri(i);
        if (!t) continue;
        const double r = t->GetVirtualRadius();
        a = a < 0.0 ? r : std::min(a, r);
        b = std::max(b, static_cast<double>(t->ApproxCircumRadius(face)));
    }
    if (a < 0.0) a = 0.0;
}

// Left squared, without a root, because it is compared with Range, which is squared as well.
double SquaredStretched(const dtr_DelPoint* p, const dtr_DelPoint* q) {
    const double dx = p->x(true) - q->x(true), dy = p->y(true) - q->y(true);
    return dx * dx + dy * dy;
}

// A squared distance. For a = 10, face types 1 and 2 give 44, a reach of about 6.6; other types
// give 11, a reach of about 3.3.
double Range(const gml_FaceGI* face, double a) { return (face->Type() == 1 || face->Type() == 2 ? 0.44 : 0.11) * a * a; }

}  // namespace

namespace {

// Both ends of the record's Delaunay edge that lie on a coedge are offered to `tryEnd` (end, other
// end); nothing for a record without edge or with both ends at vertices.
template <class TryEnd>
void ForEachCoedgeEnd(const gml_FaceGI* face, as2_SplitDataForm* record, TryEnd tryEnd) {
    if (!record || (record->GetStartVertex() && record->GetEndVertex())) return;
    // Read once, before any end is tried: a successful try stores a null edge in the record, while
    // this local pointer still gives the second end its points.
    dtr_DelEdge* e = record->GetDelEdge();
    if (!e) return;
    double a = 0.0, b = 0.0;
    EdgeRadii(face, e, a, b);
    dtr_DelPoint* p = e->origin();
    dtr_DelPoint* q = e->dest();
    if (CoedgeOf(p)) tryEnd(a, b, p, q);
    // The first try may have replaced p in the record. If q is still one of the record's points,
    // the other point stored there is the current partner, so the second try builds on the first
    // move instead of undoing it.
    dtr_DelPoint* partner = p;
    if (q == record->GetDPoint2() && record->GetDPoint1())
        partner = record->GetDPoint1();
    else if (q == record->GetDPoint1() && record->GetDPoint2())
        partner = record->GetDPoint2();
    if (CoedgeOf(q)) tryEnd(a, b, q, partner);
}

}  // namespace

// The cheap variant: for each coedge end it offers just one alternative, the nearer end of that
// coedge's point chain.
void as2_AutoSubdivider2D::SnapSplitEnds(const gml_FaceGI* face, as2_SplitDataForm* record) {
    ForEachCoedgeEnd(face, record, [&](double a, double b, dtr_DelPoint* end, dtr_DelPoint* other) {
        TryNearerSegmentEnd(face, record, a, b, end, other);
    });
}

// The thorough variant: it offers every chain point reached from the present end without leaving
// the range, in both directions.
void as2_AutoSubdivider2D::SnapSplitEndsAlongCoedge(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                    as2_SplitDataForm* record) {
    ForEachCoedgeEnd(face, record, [&](double a, double b, dtr_DelPoint* end, dtr_DelPoint* other) {
        TrySegmentPointsNearby(face, ddt, record, a, b, end, other);
    });
}

void as2_AutoSubdivider2D::TryNearerSegmentEnd(const gml_FaceGI* face, as2_SplitDataForm* record, double a, double b,
                                               dtr_DelPoint* p, dtr_DelPoint* q) {
    dtr_Triang2D* ddt = GetFaceDDT(face);
    const dtr_SegLink* segment = ddt->EdgeSegment(CoedgeOf(p));
    if (!segment || segment->NoPtsOnEdge() < 1) return;
    dtr_DelPoint* first = ddt->GetDPoint(segment->DelPt(0));
    dtr_DelPoint* last = ddt->GetDPoint(segment->DelPt(segment->NoPtsOnEdge() - 1));
    const double dF = SquaredStretched(first, p), dL = SquaredStretched(last, p);
    const double r2 = Range(face, a);
    // Only the nearer of the two chain ends is considered, and on equal distance the last one. It
    // must also lie within the range given by a.
    if (dL > dF) {
        if (dF < r2) TryBetterEnd(face, ddt, record, first, q, b);
    } else if (dL < r2) {
        TryBetterEnd(face, ddt, record, last, q, b);
    }
}

void as2_AutoSubdivider2D::TrySegmentPointsNearby(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                  as2_SplitDataForm* record, double a, double b, dtr_DelPoint* p,
                                                  dtr_DelPoint* q) {
    const dtr_SegLink* segment = ddt->EdgeSegment(CoedgeOf(p));
    if (!segment) return;
    const int n = segment->NoPtsOnEdge();
    int j = -1;
    // Finds the position of p in the chain, from which the two walks below start; a point that is
    // not in it ends the search.
    for (int i = 0; i < n && j < 0; ++i)
        if (ddt->GetDPoint(segment->DelPt(i)) == p) j = i;
    if (j < 0) return;
    const double r2 = Range(face, a);
    // Starts at p itself, so the present end is rated again with the current partner. Each success
    // lowers the cost the next point has to beat, so the walk ends on the best one accepted.
    for (int i = j; i >= 0; --i) {
        dtr_DelPoint* s = ddt->GetDPoint(segment->DelPt(i));
        // Leaves the walk instead of skipping the point, so a chain that bends back into range
        // further on is not followed there.
        if (SquaredStretched(s, p) >= r2) break;
        TryBetterEnd(face, ddt, record, s, q, b);
    }
    // Starts one past p, which the first walk has already rated.
    for (int i = j + 1; i < n; ++i) {
        dtr_DelPoint* s = ddt->GetDPoint(segment->DelPt(i));
        if (SquaredStretched(s, p) >= r2) break;
        TryBetterEnd(face, ddt, record, s, q, b);
    }
}

// Rates the cut from p to q with the measure that fits the kinds of its ends, and rewrites the
// record only if the result is strictly cheaper. x is the larger circumradius from EdgeRadii,
// passed on doubled.
void as2_AutoSubdivider2D::TryBetterEnd(const gml_FaceGI* face, dtr_Triang2D* ddt, as2_SplitDataForm* record,
                                        dtr_DelPoint* p, dtr_DelPoint* q, double x) {
    if (!record || p == q) return;
    const double oldCost = record->Cost();
    // Bounds the new quality without its penalty. With a stored quality of 300 the limit is 1550:
    // a measure of 1700 with penalty 200 leaves 1500 and passes, provided the old cost was above
    // 1700.
    const double limit = record->GetBSQM() + 1250.0;
    const bool pv = p->BdyElementType() == dtr_DPOnVertex, qv = q->BdyElementType() == dtr_DPOnVertex;
    const bool unrelated = EndsOnUnrelatedCoedges(p, q);
    // The vertex to vertex measure reports no penalty, so pen must start at 0 for the subtraction
    // below.
    double m = 0.0, pen = 0.0;
    if (pv && qv) {
        m = VertexVertexSplitQuality(face, ddt, p, q);
    } else if (pv) {
        m = VertexPointSplitQuality(face, ddt, p, q, CoedgeOf(q), 2.0 * x, unrelated, pen);
    } else if (qv) {
        // The vertex goes first in this call, hence q before p. The record is still set with p as
        // its start.
        m = VertexPointSplitQuality(face, ddt, q, p, CoedgeOf(p), 2.0 * x, unrelated, pen);
    } else {
        // Without a vertex, an end must lie on a coedge to be rated; for a point inside the face
        // the record stays unchanged.
        if (!CoedgeOf(p) || !CoedgeOf(q)) return;
        m = PointPointSplitQuality(face, ddt, p, CoedgeOf(p), q, CoedgeOf(q), q->GetPosition3D(), 2.0 * x, unrelated,
                                   pen);
    }
    // The Delaunay edge is stored as null, since the new ends need not be joined by one. A later
    // refinement of this record therefore stops at once in ForEachCoedgeEnd.
    if (m < oldCost && m - pen < limit)
        record->Set(p, q, face, CoedgeOf(p), CoedgeOf(q), VertexOf(p), VertexOf(q), nullptr, m - pen, pen);
}

int as2_AutoSubdivider2D::CountReflexCorners(const gml_FaceGI* face) const {
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        // Each corner is visited through the coedge that starts there, so the two coedges meeting
        // at it do not count it twice.
        const gml_VertexGI* v = coedges[i]->StartVertex();
        if (v && static_cast<int>(mut_VertexStatus(*v, *coedges[i], *face, 60.0, 36.0)) == 2) ++count;
    }
    // The coedge array was allocated for this call and is released here; the coedges themselves
    // belong to the face.
    mem_Free(coedges);
    return count;
}
