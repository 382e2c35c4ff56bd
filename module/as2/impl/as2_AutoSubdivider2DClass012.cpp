// Cuts of faces whose medial axis has no real junction: class 0 faces across their widest
// region, class 1 faces across their widest region when they are elongated and from a vertex
// to a far boundary point otherwise, class 2 faces across the middle of their chain when they
// have two long sides, else at their cheapest wide place.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceSides.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_MesException.h"

namespace {

constexpr const char* kSource = "as2/impl/as2_AutoSubdivider2D";
// Starting cost of the searches below. As they compare strictly, a candidate at or above it is
// never chosen.
constexpr double kNoCut = 50000.0;
// A cut across the chain of a two-sided face is kept only below this cost.
constexpr double kTwoSidedCutLimit = 3600.0;

// Callers pass their own line number, because the macro used here would always name this line.
// They also rely on this call not returning: the code after a failed check uses the checked value
// directly.
[[noreturn]] void Fail(int message, int line) {
    mut_MesException(atr_String(as2_MessageText(message)), false).Throw(kSource, line);
}

// The point must not be null. It gives null for a vertex point, just as VertexOf does for an edge
// point, so at most one of the two answers is set.
const gml_CoedgeGI* CoedgeOf(const dtr_DelPoint* p) {
    return p->BdyElementType() == dtr_DPOnEdge ? static_cast<const gml_CoedgeGI*>(p->BdyElementOwner()) : nullptr;
}

const gml_VertexGI* VertexOf(const dtr_DelPoint* p) {
    return p->BdyElementType() == dtr_DPOnVertex ? static_cast<const gml_VertexGI*>(p->BdyElementOwner()) : nullptr;
}

bool OnBoundary(const dtr_DelPoint* p) {
    return p->BdyElementType() == dtr_DPOnEdge || p->BdyElementType() == dtr_DPOnVertex;
}

// Works in the face's parameter coordinates and leaves out the square root, so callers have to
// compare it with a squared limit.
double SquaredDistance(const dtr_DelPoint* p, double u, double v) {
    const double du = p->x(false) - u;
    const double dv = p->y(false) - v;
    return du * du + dv * dv;
}

}  // namespace

double as2_FaceSides::Length(int i) const {
    double length = 0.0;
    // An index past the end or a missing list counts as an empty side of length 0.
    const gml_CoedgeList* side = i < lists.length() ? lists[i] : nullptr;
    for (int k = 0; side && k < side->Size(); ++k) length += side->GetCoedge(k)->EdgeLength();
    return length;
}

bool as2_AutoSubdivider2D::TwoSidedSearchStart(double side1, double side2, double& from) {
    const double s = std::min(side1, side2);
    const double l = std::max(side1, side2);
    // Both a long and a short side are needed; below a ratio of 6 the start is left unset.
    if (l < 6.0 * s) return false;
    // Sides of 1 and 10 give (10 - 2) x 0.165 = 1.32 as the distance to skip at the start of the
    // chain.
    from = (l - 2.0 * s) * 0.165;
    return true;
}

double as2_AutoSubdivider2D::WidestRadius(const gml_FaceGI* face, max_MedialAxis* axis, double* narrowest) {
    const std::vector<dtr_DelTri*>& triangles = axis->GetDomainTriangles();
    // `narrowest` is not written in this case, so a caller that asks for it has to set it
    // beforehand.
    if (triangles.empty()) return 0.0;
    dtr_DelTri* narrow = nullptr;
    dtr_DelTri* wide = nullptr;
    // The last argument keeps triangles with an unreliable circumradius from becoming the widest,
    // unless it is the first triangle. This matters because callers derive their width thresholds
    // from the result.
    WidestAndNarrowestTriangles(face, triangles.data(), static_cast<int>(triangles.size()), narrow, wide, true);
    if (narrowest) *narrowest = narrow ? narrow->GetVirtualRadius() : 0.0;
    return wide ? wide->GetVirtualRadius() : 0.0;
}

dtr_DelEdge* as2_AutoSubdivider2D::CheapestWideEdge(const gml_FaceGI* face, dtr_DelTri* const* triangles, int count,
                                                    double threshold, double& sqm, double& penalty) {
    dtr_Triang2D* ddt = GetFaceDDT(face);
    dtr_DelEdge* best = nullptr;
    // Without a usable edge this value stays in `sqm` and the result is null; callers test the
    // pointer.
    sqm = kNoCut;
    penalty = 0.0;
    for (int i = 0; i < count; ++i) {
        dtr_DelTri* t = triangles[i];
        // Written as a negated comparison so that a radius that is not a number is skipped too.
        if (t->type() == dtr_UNKNOWN_TYPE || !(t->GetVirtualRadius() > threshold)) continue;
        for (int k = 0; k < 3; ++k) {
            dtr_DelEdge* e = t->GetDelEdge(k);
            // Only inner edges can carry a cut through the face.
            if (!e || !e->DInternal()) continue;
            double p = 0.0;
            const double q = EdgeSplitQuality(face, ddt, e, p);
            // An edge shared by two wide triangles is measured twice, but the strict comparison
            // makes the second time harmless. The penalty is stored together with the measure it
            // belongs to.
            if (q < sqm) {
                sqm = q;
                penalty = p;
                best = e;
            }
        }
    }
    return best;
}

// ---- class 0 -------------------------------------------------------------------------------------

bool as2_AutoSubdivider2D::SplitClass0Face(gml_GeometricModel* /*model*/, const gml_FaceGI* face) {
    max_MedialAxis* axis = GetMedialAxis(face);
    // The width sets the threshold for the edge search: with a widest radius of 10, only triangles
    // with a radius above 7 are considered.
    const double widest = WidestRadius(face, axis, nullptr);
    double sqm = 0.0, penalty = 0.0;
    const std::vector<dtr_DelTri*>& triangles = axis->GetDomainTriangles();
    dtr_DelEdge* edge =
        CheapestWideEdge(face, triangles.data(), static_cast<int>(triangles.size()), 0.7 * widest, sqm, penalty);
    if (!edge) return false;
    std::unique_ptr<as2_SplitDataForm> cut(MakeSplitFromEdge(face, edge, sqm, penalty));
    // The ends are snapped before the cut is applied, as applying works on the final end points.
    SnapSplitEnds(face, cut.get());
    ApplySplit(cut.get(), true);
    return true;
}

// ---- class 1 -------------------------------------------------------------------------------------

bool as2_AutoSubdivider2D::SplitClass1Face(gml_GeometricModel* /*model*/, const gml_FaceGI* face) {
    max_MedialAxis* axis = GetMedialAxis(face);
    double narrowest = 0.0;
    // `narrowest` was preset to 0 because an axis without triangles leaves it alone.
    const double widest = WidestRadius(face, axis, &narrowest);
    auto cuts = std::make_unique<as2_SplitDataArray>(3);
    bool sameCurve = false;
    bool found = false;
    if (IsElongated(axis, face, widest, narrowest, sameCurve))
        found = AddWideRegionCut(face, axis, axis->GetDomainTriangles().data(),
                                 static_cast<int>(axis->GetDomainTriangles().size()), widest, cuts.get());
    // Serves two cases: faces that are not elongated, and elongated ones for which no wide cut
    // could be added.
    if (!found) found = AddVertexToFarPointCut(face, narrowest, cuts.get());
    if (!found) return false;
    // The ends are refined on the stored cuts, so this has to come after the searches and before
    // the cuts are applied.
    RefineSplitEnds(face, cuts.get());
    ApplySplits(cuts.get(), true);
    return true;
}

bool as2_AutoSubdivider2D::IsElongated(max_MedialAxis* axis, const gml_FaceGI* face, double widest, double narrowest,
                                       bool& sameCurve) {
    if (gml_FaceCoedgesOnSameCurve(face)) {
        sameCurve = true;
        double ratio = 0.0;
        const gml_CoedgeGI* first = face->LoopFirstCoedge(1);
        // On a face whose coedges share one curve, the ratio of that curve's radii decides. If the
        // coedge cannot give one, the width measure below is used instead.
        if (first && first->RadiusRatio(ratio)) return ratio <= 0.5;
    }
    sameCurve = false;
    double length = 0.0;
    double ratio = 0.0;
    if (axis->FindFacePrimaryLength(*face, length)) {
        // The length is a divisor next, so a value close to zero fails here.
        if (std::fabs(length) < 1e-6) Fail(9, __LINE__);
        // Twice the radius is the width. A widest radius of 2 on a length of 10 gives 0.4, which
        // is elongated; a radius of 3 gives 0.6, which is not.
        ratio = 2.0 * widest / length;
    } else {
        if (std::fabs(widest) < 1e-6) Fail(9, __LINE__);
        // Without a primary length the spread of the radii stands in for it: 1 to 4 gives 0.25 and
        // counts as elongated.
        ratio = narrowest / widest;
    }
    return ratio <= 0.5;
}

bool as2_AutoSubdivider2D::AddWideRegionCut(const gml_FaceGI* face, max_MedialAxis* /*axis*/,
                                            dtr_DelTri* const* triangles, int count, double widest,
                                            as2_SplitDataArray* cuts) {
    double sqm = 0.0, penalty = 0.0;
    // The threshold is stricter than for class 0 faces: with a widest radius of 10, only triangles
    // above 8 take part.
    dtr_DelEdge* edge = CheapestWideEdge(face, triangles, count, 0.8 * widest, sqm, penalty);
    if (!edge) return false;
    std::unique_ptr<as2_SplitDataForm> cut(MakeSplitFromEdge(face, edge, sqm, penalty));
    // The array owns the cut only after a successful append. The holder lets go afterwards, so a
    // refused cut is still freed.
    if (!cuts->Append(cut.get())) return false;
    cut.release();
    return true;
}

bool as2_AutoSubdivider2D::AddVertexToFarPointCut(const gml_FaceGI* face, double narrowest, as2_SplitDataArray* cuts) {
    int count = 0;
    // The array comes from the memory module and has to go back through mem_Free, which the holder
    // below does on every way out, exceptions included. The vertices themselves are not freed.
    const gml_VertexGI** vertices = gml_GetFaceVertices(face, count);
    std::unique_ptr<const gml_VertexGI*, void (*)(const gml_VertexGI**)> owned(
        vertices, [](const gml_VertexGI** v) { mem_Free(v); });
    as2_SplitDataForm* cut = nullptr;
    // A face without vertices has no corner to start from, so the start of its loop is used
    // instead.
    const bool found = count > 0 ? VertexToFarPointCut(face, vertices, count, narrowest, cut)
                                 : LoopStartToFarPointCut(face, narrowest, cut);
    if (!found || !cut) return false;
    // On success the array owns the cut; otherwise it is deleted here.
    if (cuts->Append(cut)) return true;
    delete cut;
    return false;
}

// Tries every pair of a face vertex and a boundary point that are far enough apart, and keeps the
// pair with the lowest measure. The caller owns the resulting cut.
bool as2_AutoSubdivider2D::VertexToFarPointCut(const gml_FaceGI* face, const gml_VertexGI* const* vertices, int count,
                                               double narrowest, as2_SplitDataForm*& cut) {
    cut = nullptr;
    dtr_Triang2D* ddt = GetFaceDDT(face);
    int relCount = 0;
    const dtr_PointVxRel* rels = ddt->GetPointGenerator()->GetPtVxRels(relCount);
    // Squared to match SquaredDistance: a narrowest radius of 4 gives a smallest distance of 3 and
    // a limit of 9.
    const double limit = (0.75 * narrowest) * (0.75 * narrowest);
    double best = kNoCut;
    dtr_DelPoint* bestFrom = nullptr;
    dtr_DelPoint* bestTo = nullptr;
    const gml_VertexGI* bestVertex = nullptr;
    for (int i = 0; i < count; ++i) {
        dtr_DelPoint* from = nullptr;
        for (int r = 0; r < relCount && !from; ++r)
            if (rels[r].vertex == vertices[i]) from = ddt->GetDPoint(rels[r].point);
        // Each vertex needs its point in the triangulation, since its coordinates are read next.
        if (!from) Fail(13, __LINE__);
        const double u = from->x(false);
        const double v = from->y(false);
        const int n = ddt->NumOfDPoints();
        for (int k = 0; k < n; ++k) {
            dtr_DelPoint* to = ddt->GetDPoint(k);
            // The start point drops out by itself: its distance is 0, which is not greater than
            // the limit even when that is 0.
            if (!OnBoundary(to) || !(SquaredDistance(to, u, v) > limit)) continue;
            double penalty = 0.0;
            // A target on a vertex has no coedge, so it needs the vertex to vertex measure; the
            // other one takes the target's coedge.
            const double q = to->BdyElementType() == dtr_DPOnVertex
                                 ? VertexVertexSplitQuality(face, ddt, from, to)
                                 : VertexPointSplitQuality(face, ddt, from, to, CoedgeOf(to), 0.0, false, penalty);
            if (q < best) {
                best = q;
                bestFrom = from;
                bestTo = to;
                bestVertex = vertices[i];
            }
        }
    }
    if (!bestTo) return false;
    // Exactly one of the target's coedge and vertex is set, as it lies on the boundary. The
    // measure served only to choose the pair: the cut itself is created with zero quality and
    // penalty.
    cut = new as2_SplitDataForm(bestFrom, bestTo, face, nullptr, CoedgeOf(bestTo), bestVertex, VertexOf(bestTo), nullptr,
                                0.0, 0.0);
    return true;
}

bool as2_AutoSubdivider2D::LoopStartToFarPointCut(const gml_FaceGI* face, double narrowest, as2_SplitDataForm*& cut) {
    cut = nullptr;
    const gml_CoedgeGI* coedge = face->LoopFirstCoedge(1);
    // A face without a first loop coedge has no boundary to start from.
    if (!coedge) Fail(20, __LINE__);
    dtr_Triang2D* ddt = GetFaceDDT(face);
    dtr_PointGenerator* generator = ddt->GetPointGenerator();
    int relCount = 0;
    const dtr_PointVxRel* rels = generator->GetPtVxRels(relCount);
    dtr_DelPoint* start = nullptr;
    for (int r = 0; r < relCount; ++r)
        if (rels[r].vertex == coedge->StartVertex()) start = ddt->GetDPoint(rels[r].point);
    // A loop start without a point in the triangulation is no error here, unlike in the vertex
    // search; there is just no cut.
    if (!start) return false;
    gsl_Point range, at, uv;
    coedge->ParameterRange(range);
    coedge->EvaluatePosition(at, range.X());
    // The start of the coedge is evaluated in space and brought back to face parameters, so that
    // it can be compared with the coordinates of the triangulation points.
    face->EvaluateParameters(uv, at);
    const double limit = (0.75 * narrowest) * (0.75 * narrowest);
    const dtr_SegLink* segment = generator->EdgeSegment(coedge);
    if (!segment) return false;
    double best = kNoCut;
    dtr_DelPoint* bestTo = nullptr;
    for (int i = 0; i < segment->NoPtsOnEdge(); ++i) {
        dtr_DelPoint* to = ddt->GetDPoint(segment->DelPt(i));
        if (!OnBoundary(to) || !(SquaredDistance(to, uv.X(), uv.Y()) > limit)) continue;
        double penalty = 0.0;
        // Both ends lie on the same coedge, which is why it is passed twice.
        const double q =
            PointPointSplitQuality(face, ddt, start, coedge, to, coedge, to->GetPosition3D(), 0.0, false, penalty);
        if (q < best) {
            best = q;
            bestTo = to;
        }
    }
    if (!bestTo) return false;
    cut = new as2_SplitDataForm(start, bestTo, face, nullptr, nullptr, nullptr, nullptr, nullptr, 0.0, 0.0);
    return true;
}

// ---- class 2 -------------------------------------------------------------------------------------

bool as2_AutoSubdivider2D::SplitClass2Face(gml_GeometricModel* /*model*/, const gml_FaceGI* face) {
    max_MedialAxis* axis = GetMedialAxis(face);
    std::unique_ptr<as2_SplitDataForm> cut(CutElongatedTwoSidedFace(face, axis));
    // This second search has no cost limit of its own beyond the common starting cost, so it can
    // still give a cut where the first one refused.
    if (!cut) cut.reset(CheapestCutAmongWideTriangles(face, axis));
    if (!cut) return false;
    ApplySplit(cut.get(), true);
    return true;
}

as2_SplitDataForm* as2_AutoSubdivider2D::CutElongatedTwoSidedFace(const gml_FaceGI* face, max_MedialAxis* axis) {
    const max_MedialAxisNode* node = nullptr;
    for (const max_MedialAxisNode* n : axis->MANodes()) {
        const dtr_TriType type = n->Triangle()->type();
        if (type == dtr_J_TYPE || type == dtr_E_TYPE) {
            node = n;
            break;
        }
    }
    // The chain search needs a junction or an E node as its starting point.
    if (!node) return nullptr;
    double from = 0.0;
    {
        // The inner block ends the life of the side lists once the search start is known; only
        // `from` is needed afterwards.
        as2_FaceSides sides;
        SplitLoopIntoSides(face, sides.lists, m_WideAngleMin, m_WideAngleMax, sides.angles, sides.count);
        // The search start is defined for exactly two sides.
        if (sides.count != 2) return nullptr;
        if (!TwoSidedSearchStart(sides.Length(0), sides.Length(1), from)) return nullptr;
    }
    axis->SetMAEdgesVisited(false);
    std::vector<const max_MedialAxisEdge*> chain(axis->NumMANodes() + 1);
    int n = 0;
    if (!axis->GetChainMAEdges(node, dtr_F_TYPE, true, chain.data(), n) || n == 0) return nullptr;
    // The last tenth of the chain is left out: on a length of 20 the search stops once it has
    // passed 18.
    const double to = 0.9 * ChainLength(chain.data(), n);
    std::unique_ptr<as2_SplitDataForm> cut(CheapestCutAlongChain(face, node->Triangle(), chain.data(), n, from, to));
    // Cuts that are too dear are freed here, and null sends the caller to the search among wide
    // triangles. The negated comparison also rejects a cost that is not a number.
    if (!cut || !(cut->Cost() < kTwoSidedCutLimit)) return nullptr;
    SnapSplitEnds(face, cut.get());
    return cut.release();
}

as2_SplitDataForm* as2_AutoSubdivider2D::CheapestCutAmongWideTriangles(const gml_FaceGI* face, max_MedialAxis* axis) {
    // The loosest of the width thresholds: with a widest radius of 10, triangles above 6 are
    // searched.
    const double threshold = 0.6 * WidestRadius(face, axis, nullptr);
    as2_SplitDataForm* best = nullptr;
    double bestCost = kNoCut;
    // `best` owns the cheapest cut so far; KeepCheaperTriangleCut deletes the losing one of each
    // pair, so only the winner is left for the caller.
    for (dtr_DelTri* t : axis->GetDomainTriangles())
        if (t->type() != dtr_UNKNOWN_TYPE && t->GetVirtualRadius() > threshold)
            KeepCheaperTriangleCut(face, t, best, bestCost);
    return best;
}
