/*
 * Trims, extends, breaks and auto-trims sketch curves by working on temporary kernel edges and
 * then swapping the curve for new ones. The Fetch methods compute the resulting edges and hand
 * them to the caller without touching the sketch's geometry. TrimExtend, Break and AutoTrim check
 * that the curve belongs to the sketch, call their Fetch and pass the pieces to Replace, which
 * changes the sketch or restores it. m_Cache holds crossing points by curve id and then by the
 * other curve's id, and feeds AutoTrimFetch. Edges belong to one holder at a time, and Take or
 * Release passes them on.
 */
#include "skc/impl/skc_TrimExtend.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/atr/atr_Translate.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_GslConvert.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"

namespace {

constexpr const char* kZeroLengthCurve = "Zero length sketch geometry cannot be extended or trimmed.";
constexpr const char* kZeroLengthBoundary = "Zero length sketch geometry cannot be trimmed against.";
constexpr const char* kClosedCurve = "Use Auto Trim for closed geometry. Closed geometry cannot be extended";
constexpr const char* kTrimFailed = "Trimming failed.";

void ReportError(const char* text) { cmdC_WIP::Get().Error(atr_TranslatedString(text), 0); }

// An edge made by MakeEdge (a handle on the application heap): the edge deleted and the handle
// freed when the holder goes, unless the edge was handed on (Take).
class OwnedEdge {
public:
    explicit OwnedEdge(cax_EDGE* edge = nullptr) : m_Edge(edge) {}
    OwnedEdge(const OwnedEdge&) = delete;
    OwnedEdge& operator=(const OwnedEdge&) = delete;
    // The vector of holders in ComputeIntersections relies on this move; clearing the source keeps
    // the same handle from being freed twice.
    OwnedEdge(OwnedEdge&& other) noexcept : m_Edge(other.m_Edge) { other.m_Edge = nullptr; }
    OwnedEdge& operator=(OwnedEdge&&) = delete;
    ~OwnedEdge() { Reset(nullptr); }
    // The handle is freed even when its edge is null, since Take leaves such an empty handle
    // behind.
    void Reset(cax_EDGE* edge) {
        if (m_Edge) {
            if (m_Edge->edge) cax_Edge_Delete(m_Edge);
            mem_Free(m_Edge);
        }
        m_Edge = edge;
    }
    explicit operator bool() const { return m_Edge && m_Edge->edge; }
    cax_EDGE* get() const { return m_Edge; }
    // The handle and its edge, no longer deleted here.
    cax_EDGE* Release() {
        cax_EDGE* out = m_Edge;
        m_Edge = nullptr;
        return out;
    }
    // The edge, no longer deleted here.
    cax_EDGE Take() {
        cax_EDGE out{m_Edge ? m_Edge->edge : nullptr};
        if (m_Edge) m_Edge->edge = nullptr;
        return out;
    }

private:
    cax_EDGE* m_Edge;
};

// A free edge the kernel made for us, deleted when the holder goes unless handed on.
struct KernelEdge {
    cax_EDGE edge{nullptr};
    KernelEdge() = default;
    KernelEdge(const KernelEdge&) = delete;
    KernelEdge& operator=(const KernelEdge&) = delete;
    ~KernelEdge() {
        if (edge.edge) cax_Edge_Delete(&edge);
    }
    cax_EDGE Take() {
        const cax_EDGE out = edge;
        edge.edge = nullptr;
        return out;
    }
};

void DeleteEdge(cax_EDGE* edge) {
    if (edge && edge->edge) {
        cax_Edge_Delete(edge);
        edge->edge = nullptr;
    }
}

bool Ends(cax_EDGE* edge, gsl_Point& start, gsl_Point& end) {
    cax_Point s{}, e{};
    if (cax_Edge_GetStartPoint(edge, &s) != 0 || cax_Edge_GetEndPoint(edge, &e) != 0) return false;
    start = CaxToGsl(s);
    end = CaxToGsl(e);
    return true;
}

// The bounded crossings of two edges.
std::vector<gsl_Point> Crossings(cax_EDGE* a, cax_EDGE* b, bool bounded) {
    cax_Point* hits = nullptr;
    const int n = cax_Edge_IntersectCurves(a, b, bounded ? 1 : 0, &hits);
    std::vector<gsl_Point> out;
    for (int i = 0; i < n; ++i) out.push_back(CaxToGsl(hits[i]));
    mem_Free(hits);
    return out;
}

bool IsSplineOrEllipse(const skc_Geom* curve) {
    return dynamic_cast<const skc_Spline*>(curve) || dynamic_cast<const skc_Ellipse*>(curve);
}

bool IsCons(const skc_Geom* curve) { return curve->GetDrawType() == skc_DrawType::CONS; }

// The parameter of the point's foot on the edge's curve, and whether it lies in the edge's range.
bool InsideRange(cax_EDGE* edge, const gsl_Point& point) {
    double lo = 0.0, hi = 0.0, t = 0.0;
    cax_Point p = GslToCax(point), foot{};
    if (cax_Edge_GetStartParam(edge, &lo) != 0 || cax_Edge_GetEndParam(edge, &hi) != 0 ||
        cax_Edge_EvalFootParam(edge, &p, &p, &foot, &t, 0) != 0)
        return false;
    // The slack grows with the range: 0 to 50 gives 5e-8, and a range shorter than 1 keeps 1e-9,
    // so an end that is off only by rounding still counts as inside.
    const double tol = 1e-9 * std::max(1.0, hi - lo);
    return t >= lo - tol && t <= hi + tol;
}

// A copy of the edge cut back to the stretch between the two points that holds `keep`.
bool TrimmedCopy(cax_EDGE* edge, const gsl_Point& from, const gsl_Point& to, const gsl_Point& keep, cax_EDGE* out) {
    KernelEdge copy;
    // Works on a copy because AutoTrimFetch cuts several pieces from one edge. The output is
    // written only on success; on failure the holder deletes the copy.
    if (cax_Edge_Copy(edge, 0, &copy.edge) != 0 || !copy.edge.edge) return false;
    cax_Point a = GslToCax(from), b = GslToCax(to), k = GslToCax(keep);
    if (cax_Edge_TrimEdge(&copy.edge, &a, &b, &k) != 0) return false;
    *out = copy.Take();
    return true;
}

bool PointAt(cax_EDGE* edge, double fraction, gsl_Point& point) {
    cax_Point p{};
    double t = 0.0;
    if (cax_Edge_EvalPoint(edge, fraction, &p, &t) != 0) return false;
    point = CaxToGsl(p);
    return true;
}

}  // namespace

skc_TrimExtend::skc_TrimExtend(skc_Sketch* sketch, bool precompute) : m_Sketch(sketch) {
    if (precompute) ComputeIntersections(-1);
}

skc_TrimExtend::~skc_TrimExtend() = default;

void skc_TrimExtend::Record(int id, int other, const cax_Point* points, int count) {
    xion_data& record = m_Cache[id][other];
    record.count = count;
    record.points.Items().clear();
    for (int i = 0; i < count; ++i) record.points.Items().push_back(CaxToGsl(points[i]));
}

// With -1, each curve's edge is made once and used for all its pairs, and a crossing is stored
// under both curves. With a single id, crossings are stored under that id only.
void skc_TrimExtend::ComputeIntersections(int id) {
    if (!m_Sketch) return;
    const cow_List<int> ids = m_Sketch->GetGeomIds(true);
    if (id == -1) {
        std::vector<std::pair<const skc_Geom*, OwnedEdge>> curves;
        curves.reserve(static_cast<std::size_t>(ids.Length()));
        for (int i = 0; i < ids.Length(); ++i) {
            m_Cache[ids[i]];
            const skc_Geom* g = m_Sketch->ConstGetGeom(ids[i]);
            curves.emplace_back(g, g ? g->MakeEdge(0) : nullptr);
        }
        for (std::size_t i = 0; i < curves.size(); ++i) {
            const skc_Geom* a = curves[i].first;
            if (!a || a->GetDrawType() == skc_DrawType::CONS || a->GetDrawType() == skc_DrawType::BG ||
                !curves[i].second)
                continue;
            for (std::size_t j = i + 1; j < curves.size(); ++j) {
                const skc_Geom* b = curves[j].first;
                if (!b || b->IsInternalEntity() || !curves[j].second) continue;
                cax_Point* hits = nullptr;
                // Flag 0 asks for unbounded crossings when the second curve is CONS, and flag 1
                // for bounded ones otherwise.
                const int n = cax_Edge_IntersectCurves(curves[i].second.get(), curves[j].second.get(), IsCons(b) ? 0 : 1, &hits);
                if (n > 0) {
                    Record(a->GetID(), b->GetID(), hits, n);
                    Record(b->GetID(), a->GetID(), hits, n);
                }
                mem_Free(hits);
            }
        }
        return;
    }
    const skc_Geom* curve = m_Sketch->ConstGetGeom(id);
    if (!curve || curve->GetDrawType() == skc_DrawType::CONS || curve->GetDrawType() == skc_DrawType::BG) return;
    OwnedEdge edge(curve->MakeEdge(0));
    if (!edge) return;
    m_Cache[id];
    for (int i = 0; i < ids.Length(); ++i) {
        const skc_Geom* other = m_Sketch->ConstGetGeom(ids[i]);
        if (!other || other == curve || other->IsInternalEntity()) continue;
        OwnedEdge otherEdge(other->MakeEdge(0));
        if (!otherEdge) continue;
        cax_Point* hits = nullptr;
        const int n = cax_Edge_IntersectCurves(edge.get(), otherEdge.get(), IsCons(other) ? 0 : 1, &hits);
        if (n > 0) Record(id, other->GetID(), hits, n);
        mem_Free(hits);
    }
}

// Empties the entry but keeps the id; AutoTrimFetch takes an empty entry as the signal to compute
// again. Unknown ids are ignored.
void skc_TrimExtend::ClearIntersections(int id) {
    const auto it = m_Cache.find(id);
    if (it != m_Cache.end()) it->second.clear();
}

const skc_TrimExtend::xion_data* skc_TrimExtend::Intersection(int id, int other) const {
    const auto it = m_Cache.find(id);
    if (it == m_Cache.end()) return nullptr;
    const auto found = it->second.find(other);
    return found == it->second.end() ? nullptr : &found->second;
}

int skc_TrimExtend::CreateCurve(cax_EDGE& edge, skc_DrawType type) {
    skc_GeomFactory factory(m_Sketch, skc_AnyVertex);
    return factory.CreateGeomFromEdge(edge, type);
}

// Compares the pointer and not just the id, so a curve of another sketch that happens to have the
// same id is refused.
bool skc_TrimExtend::Owns(const skc_Geom* curve) const {
    return m_Sketch && curve && m_Sketch->ConstGetGeom(curve->GetID()) == curve;
}

// Swaps the curve for its pieces, all or nothing. Null pieces are skipped, so with no usable piece
// the curve is simply deleted and the result is true; AutoTrim depends on this when nothing is
// left to keep.
bool skc_TrimExtend::Replace(skc_Geom* curve, cax_EDGE* const* pieces, int count) {
    // Id and type are read first because the curve must not be used once Delete has run.
    const int id = curve->GetID();
    const bool userCons = curve->GetDrawType() == skc_DrawType::USER_CONS;
    // Taken before anything changes: a refused creation gives the sketch back as it was.
    const std::unique_ptr<skc_Sketch> before(m_Sketch->Copy(false));
    omi_BlkBitVect geoms, none;
    geoms.Set(id);
    m_Sketch->Delete(geoms, none, none, none);
    for (int i = 0; i < count; ++i) {
        if (!pieces[i] || !pieces[i]->edge) continue;
        const int made = CreateCurve(*pieces[i], skc_DrawType::FG);
        skc_Geom* created = made < 0 ? nullptr : m_Sketch->GetGeom(made);
        // Assigning the saved copy back undoes the deletion and any pieces already made, while
        // m_Sketch stays the same object.
        if (!created) {
            *m_Sketch = *before;
            return false;
        }
        if (userCons) created->SetDrawType(skc_DrawType::USER_CONS);
    }
    return true;
}

// Computes the reshaped edge and hands it to the caller, who then has to delete it. Both result
// and isTrim are written only on success, and a false return may come with or without an error
// message.
bool skc_TrimExtend::TrimExtendFetch(const skc_Geom* curve, const skc_Geom* boundary, const gsl_Point& pickOnCurve,
                                     const gsl_Point& pickOnBoundary, cax_EDGE* result, bool& isTrim) {
    if (!curve || !boundary || !result) return false;
    OwnedEdge edge(curve->MakeEdge(0));
    if (!edge) {
        ReportError(kZeroLengthCurve);
        return false;
    }
    OwnedEdge bound(boundary->MakeEdge(0));
    if (!bound) {
        ReportError(kZeroLengthBoundary);
        return false;
    }
    gsl_Point start, end;
    if (!Ends(edge.get(), start, end)) return false;
    if (start == end) {
        ReportError(kClosedCurve);
        return false;
    }

    // The curve as it is, to tell a shortening from a lengthening: measured against an edge
    // already lengthened to reach a spline, every new end would look inside.
    KernelEdge copy;
    if (cax_Edge_Copy(edge.get(), 0, &copy.edge) != 0 || !copy.edge.edge) return false;

    // A spline or ellipse boundary is met only within its bounds: lengthen the curve first,
    // on the side of the pick first.
    const bool splineOrEllipse = IsSplineOrEllipse(boundary);
    if (splineOrEllipse && Crossings(edge.get(), bound.get(), true).empty()) {
        const bool nearStart = pickOnCurve.GetDistance(start) < pickOnCurve.GetDistance(end);
        // The first lengthened edge that meets the boundary is taken; the second is taken even
        // without a meeting, and the kernel trim then decides. Each try starts from the curve
        // afresh, so the two lengthenings do not add up.
        const int order[2] = {nearStart ? 2 : 1, nearStart ? 1 : 2};
        for (int k = 0; k < 2; ++k) {
            OwnedEdge longer(curve->MakeEdge(order[k]));
            if (!longer) {
                ReportError(kTrimFailed);
                return false;
            }
            const bool meets = !Crossings(longer.get(), bound.get(), true).empty();
            if (meets || k == 1) {
                edge.Reset(longer.Release());
                break;
            }
        }
    }

    // Read again because the edge may have been lengthened above: the check for an unchanged
    // result must compare with what went into the kernel call.
    gsl_Point oldStart, oldEnd;
    if (!Ends(edge.get(), oldStart, oldEnd)) return false;
    cax_Point pa = GslToCax(pickOnCurve), pb = GslToCax(pickOnBoundary);
    if (cax_Edge_TrimCurves(edge.get(), &pa, bound.get(), &pb, splineOrEllipse ? 1 : 0) != 0) return false;
    gsl_Point newStart, newEnd;
    if (!Ends(edge.get(), newStart, newEnd)) return false;
    if (newStart == oldStart && newEnd == oldEnd) return false;
    // Both new ends inside the original range mean a trim. On a curve with parameters 0 to 10, a
    // new end at 7 gives true and one at 13 gives false.
    isTrim = InsideRange(&copy.edge, newStart) && InsideRange(&copy.edge, newEnd);
    *result = edge.Take();
    return true;
}

bool skc_TrimExtend::TrimExtend(skc_Geom* curve, skc_Geom* boundary, const gsl_Point& pickOnCurve,
                                const gsl_Point& pickOnBoundary) {
    if (!Owns(curve)) return false;
    KernelEdge result;
    bool isTrim = false;
    if (!TrimExtendFetch(curve, boundary, pickOnCurve, pickOnBoundary, &result.edge, isTrim)) return false;
    cax_EDGE* pieces[1] = {&result.edge};
    return Replace(curve, pieces, 1);
}

// Splits the curve at the crossing nearest to the pick on the cutter; the pick on the curve is not
// used. The two edges are handed out only when the split gives exactly two pieces, but breakPoint
// is set before the split is tried.
bool skc_TrimExtend::BreakFetch(const skc_Geom* curve, const skc_Geom* cutter, const gsl_Point&,
                                const gsl_Point& pickOnCutter, cax_EDGE* first, cax_EDGE* second,
                                gsl_Point& breakPoint) {
    if (!curve || !cutter || !first || !second) return false;
    OwnedEdge edge(curve->MakeEdge(0));
    if (!edge) return false;
    std::vector<gsl_Point> hits;
    {
        OwnedEdge cut(cutter->MakeEdge(3));
        if (!cut) return false;
        hits = Crossings(edge.get(), cut.get(), true);
    }
    if (hits.empty()) return false;
    std::size_t best = 0;
    for (std::size_t i = 1; i < hits.size(); ++i)
        if (hits[i].GetDistance(pickOnCutter) < hits[best].GetDistance(pickOnCutter)) best = i;
    breakPoint = hits[best];

    // The split keeps the edge as its first piece and makes the others.
    cax_Point at = GslToCax(breakPoint);
    cax_ENTITY_LIST pieces{nullptr, 0};
    const int status = cax_Edge_SplitCurves(edge.get(), &at, nullptr, &pieces);
    std::vector<cax_EDGE> made;
    for (int i = 0; i < pieces.count; ++i) made.push_back(CaxEdgeFromEntity(pieces.items[i]));
    cax_ClearEntityList(&pieces);
    const bool ok = status == 0 && made.size() == 2;
    for (cax_EDGE& piece : made) {
        if (piece.edge == edge.get()->edge) continue;  // deleted with the holder unless handed on
        if (!ok) DeleteEdge(&piece);
    }
    if (!ok) return false;
    // When the original edge is itself one of the pieces, its holder has to let go of it, or the
    // caller would receive an edge deleted on return.
    for (const cax_EDGE& piece : made)
        if (piece.edge == edge.get()->edge) edge.Take();
    *first = made[0];
    *second = made[1];
    return true;
}

bool skc_TrimExtend::Break(skc_Geom* curve, skc_Geom* cutter, const gsl_Point& pickOnCurve,
                           const gsl_Point& pickOnCutter) {
    if (!Owns(curve)) return false;
    KernelEdge first, second;
    gsl_Point at;
    if (!BreakFetch(curve, cutter, pickOnCurve, pickOnCutter, &first.edge, &second.edge, at)) return false;
    cax_EDGE* pieces[2] = {&first.edge, &second.edge};
    return Replace(curve, pieces, 2);
}

// Finds the stretch around the pick between its nearest crossings and returns what remains on
// either side. With crossings at 0.2, 0.6 and 0.9 and a pick at 0.5, the stretch 0.2 to 0.6 goes,
// kept1 runs from 0 to 0.2 and kept2 from 0.6 to 1. A single remaining piece goes to kept1 and
// leaves kept2 null. The removed stretch is built only if asked for.
bool skc_TrimExtend::AutoTrimFetch(const skc_Geom* curve, const gsl_Point& pick, cax_EDGE* kept1, cax_EDGE* kept2,
                                   cax_EDGE* removed) {
    if (!Owns(curve) || !kept1 || !kept2) return false;
    const int id = curve->GetID();
    // An entry is also empty when the curve meets nothing, in which case the crossings are looked
    // for again on each call.
    if (m_Cache[id].empty()) ComputeIntersections(id);

    std::vector<double> params;
    // Goes through the curves now in the sketch, so records under ids that are no longer there are
    // passed over.
    for (const int other : m_Sketch->GetGeomIds(true)) {
        const xion_data* record = Intersection(id, other);
        if (!record) continue;
        for (const gsl_Point& point : record->points.Items()) {
            double t = 0.0;
            gsl_Point foot;
            if (curve->GetParamFromPoint(point, true, t, foot)) params.push_back(t);
        }
    }
    double t = 0.0;
    gsl_Point foot;
    if (!curve->GetParamFromPoint(pick, true, t, foot)) return false;

    OwnedEdge edge(curve->MakeEdge(0));
    if (!edge) return false;
    params.insert(params.begin(), 0.0);
    params.push_back(1.0);
    double lo = 0.0, hi = 1.0;
    for (double p : params) {
        // Both comparisons are strict, so a pick exactly on a crossing ignores that crossing: a
        // pick at 0.6 in the example above makes the stretch 0.2 to 0.9.
        if (p < t && p > lo) lo = p;
        if (p > t && p < hi) hi = p;
    }
    gsl_Point start, end, atLo, atHi;
    if (!Ends(edge.get(), start, end) || !PointAt(edge.get(), lo, atLo) || !PointAt(edge.get(), hi, atHi)) return false;
    // A crossing that coincides with an end, as at a shared corner, may have a parameter just off
    // 0 or 1. Snapping it avoids a piece of almost no length and lets the exact comparisons below
    // work.
    if (atLo == start) {
        lo = 0.0;
        atLo = start;
    }
    if (atHi == end) {
        hi = 1.0;
        atHi = end;
    }
    // The outputs stay as the caller set them, so they must be null beforehand. AutoTrim passes
    // fresh holders, and Replace then only deletes.
    if (lo == 0.0 && hi == 1.0) return true;  // nothing crosses on either side: the whole curve goes

    gsl_Point keep;
    if (removed) {
        if (!PointAt(edge.get(), (lo + hi) / 2, keep) || !TrimmedCopy(edge.get(), atLo, atHi, keep, removed)) return false;
    }
    KernelEdge a, b;
    bool ok = true;
    // The keep point is the middle of the wanted stretch and tells the kernel which side of the
    // cuts survives: for 0.6 to 1 it lies at 0.8.
    if (lo == 0.0) {
        ok = PointAt(edge.get(), (hi + 1) / 2, keep) && TrimmedCopy(edge.get(), atHi, end, keep, &a.edge);
    } else if (hi == 1.0) {
        ok = PointAt(edge.get(), lo / 2, keep) && TrimmedCopy(edge.get(), start, atLo, keep, &a.edge);
    } else {
        gsl_Point keep2;
        ok = PointAt(edge.get(), lo / 2, keep) && TrimmedCopy(edge.get(), start, atLo, keep, &a.edge) &&
             PointAt(edge.get(), (hi + 1) / 2, keep2) && TrimmedCopy(edge.get(), atHi, end, keep2, &b.edge);
    }
    if (!ok) {
        // The removed stretch may already have been built, and a caller that gets false is not
        // expected to delete it.
        if (removed) DeleteEdge(removed);
        return false;
    }
    *kept1 = a.Take();
    *kept2 = b.Take();
    return true;
}

bool skc_TrimExtend::AutoTrim(skc_Geom* curve, const gsl_Point& pick) {
    if (!Owns(curve)) return false;
    KernelEdge a, b;
    if (!AutoTrimFetch(curve, pick, &a.edge, &b.edge, nullptr)) return false;
    const int id = curve->GetID();
    cax_EDGE* pieces[2] = {&a.edge, &b.edge};
    if (!Replace(curve, pieces, 2)) return false;
    // Cleared only after success: a failed Replace puts the curve back, and the crossings recorded
    // for it still hold.
    ClearIntersections(id);
    return true;
}
