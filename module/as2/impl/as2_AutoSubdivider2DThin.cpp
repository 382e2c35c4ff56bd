// Cuts across thin regions and through ring-shaped faces.
//
// Thin regions: T triangles (whose corners all lie on one curve) mark where a curved boundary
// bulges out of the rest of the face; the strategy cuts off such a bulge along the cheapest
// Delaunay edge of the few triangles at the end of each T chain, where the boundary between the
// cut's ends turns far enough. Ring faces: a face whose medial axis closes round a hole gets one cut, the cheapest over
// all its triangles, which opens the ring into a band.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/gsl/gsl_Point.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_EdgeTurning.h"

namespace {

constexpr double kUnusable = 50000.0;
constexpr int kStrategyCapacity = 50;
// The first cut of a face's T chains must cost less than this.
constexpr double kTChainCostBound = 10000.0;
// Triangles examined from the end of a T chain.
constexpr int kChainWindow = 5;
// Cut places closer than this in the curve's parameter count as one place.
constexpr double kSameParameter = 0.02;
// Slack of the angle comparison against the limit, in degrees (rounding of the parameters).
constexpr double kAngleSlack = 1e-9;
constexpr int kPlane = 1;
constexpr int kEllipse = 2;

const gml_CoedgeGI* CoedgeOf(const dtr_DelPoint* p) {
    return p && p->BdyElementType() == dtr_DPOnEdge ? static_cast<const gml_CoedgeGI*>(p->BdyElementOwner()) : nullptr;
}

const gml_VertexGI* VertexOf(const dtr_DelPoint* p) {
    return p && p->BdyElementType() == dtr_DPOnVertex ? static_cast<const gml_VertexGI*>(p->BdyElementOwner())
                                                       : nullptr;
}

// The corner of the triangle that is neither end of the edge; null when the edge is not one of
// the triangle's.
const dtr_DelPoint* OppositeCorner(const dtr_DelTri* t, const dtr_DelEdge* e) {
    for (int i = 0; i < 3; ++i) {
        const dtr_DelPoint* p = t->GetDPoint(i);
        if (p != e->origin() && p != e->dest()) return p;
    }
    return nullptr;
}

// The coedge on c's curve that the end p is measured on, and p's place: the point's own coedge
// and position, or for a vertex point c itself (when c ends there) or a coedge at the vertex
// on c's curve, and the vertex's coordinates. False when p cannot be related to c's curve.
bool RelateEnd(const dtr_DelPoint* p, const gml_CoedgeGI* c, const gml_CoedgeGI*& q, gsl_Point& x) {
    if (const gml_CoedgeGI* on = CoedgeOf(p)) {
        q = on;
        x = p->GetPosition3D();
        return true;
    }
    const gml_VertexGI* v = VertexOf(p);
    if (!v) return false;
    if (c->StartVertex() == v || c->EndVertex() == v) {
        q = c;
    } else {
        q = p->GetRadiatingBndrCoedge();
        if (!q) return false;
        if (!q->CommonCurve(*c)) {
            q = q->StartVertex() == v ? q->Previous() : q->Next();
            if (!q || !q->CommonCurve(*c)) return false;
        }
    }
    v->GetCoords(x);
    return true;
}

}  // namespace

// ---- thin regions (T chains) --------------------------------------------------------------------

void as2_AutoSubdivider2D::SplitByClassification() {
    bool first = true;
    bool applied = true;
    while (applied) {
        if (IsSplitLimitReached()) return;
        applied = false;
        std::unique_ptr<as2_SplitDataArray> records;
        for (int i = 0; i < m_Faces.length(); ++i) {
            CheckInterrupt();
            const auto* face = static_cast<const gml_FaceGI*>(m_Faces.at(i));
            max_MedialAxis* axis = GetMedialAxis(face);
            ClassifyFace(face, axis, true, false);
            const int faceClass = m_FaceMATable->GetClass(m_FaceMATable->Find(face));
            if (faceClass == 0 || faceClass == 1) continue;
            if (faceClass == 2 && !first) continue;
            if (!records) records = std::make_unique<as2_SplitDataArray>(kStrategyCapacity);
            if (FindTChainSplits(face, axis, records.get())) {
                ApplySplits(records.get(), true);
                records.reset();
                --i;
                applied = true;
            }
        }
        first = false;
    }
}

bool as2_AutoSubdivider2D::FindTChainSplits(const gml_FaceGI* face, max_MedialAxis* axis,
                                            as2_SplitDataArray* records) {
    dtr_Triang2D* ddt = axis->DDT();
    if (ddt->IsAllTType()) return false;
    ddt->SetDTVisited(false);
    double bound = kTChainCostBound;
    const int triangles = ddt->NumOfTriangles();
    std::unique_ptr<bool[]> marks(new bool[triangles > 0 ? triangles : 1]);
    for (max_MedialAxisNode* node : axis->MANodes()) {
        auto* t = const_cast<dtr_DelTri*>(node->Triangle());
        if (!t || t->type() != dtr_T_TYPE || t->IsVisited()) continue;
        dtr_DelTri* end = ddt->GetEndOfTChain(t);
        if (!end) end = t;

        std::fill(marks.get(), marks.get() + triangles, false);
        // The end is stored first; marked, it is not met again through its neighbours.
        if (end->GetIndex() >= 0 && end->GetIndex() < triangles) marks[end->GetIndex()] = true;
        dtr_DelTri* window[kChainWindow];
        int count = 0;
        ddt->GetNgbrFiniteContacts(end, marks.get(), window, kChainWindow, count);

        std::unique_ptr<as2_SplitDataForm> candidate;
        for (int k = 0; k < count; ++k) {
            dtr_DelTri* tk = window[k];
            as2_SplitDataForm* found = nullptr;
            if (!BestSplitAcrossTriangle(face, tk, found)) continue;
            std::unique_ptr<as2_SplitDataForm> r(found);
            dtr_DelEdge* e = r->GetDelEdge();
            bool accepted = false;
            if (tk->type() != dtr_T_TYPE || SubtendsEnoughAcross(face, e, tk)) {
                SnapSplitEnds(face, r.get());
                accepted = true;
            } else {
                SnapSplitEnds(face, r.get());
                accepted = r->GetDPoint1() && r->GetDPoint2() &&
                           SubtendsEnoughBetween(face, r->GetDPoint1(), r->GetDPoint2(), e, tk);
            }
            if (accepted && r->Cost() < bound) {
                bound = r->Cost();
                candidate = std::move(r);
            }
        }
        if (candidate) AddSplitIfBetter(records, candidate.release());
    }
    return records->Count() > 0;
}

bool as2_AutoSubdivider2D::BestSplitAcrossTriangle(const gml_FaceGI* face, dtr_DelTri* triangle,
                                                   as2_SplitDataForm*& record) {
    record = nullptr;
    dtr_Triang2D* ddt = GetFaceDDT(face);
    std::unique_ptr<as2_SplitDataForm> kept;
    for (int i = 0; i < 3; ++i) {
        dtr_DelEdge* e = triangle->GetDelEdge(i);
        if (!e || ddt->IsDelEdgeOnBndr(e->origin(), e->dest())) continue;
        double penalty = 0.0;
        const double sqm = EdgeSplitQuality(face, ddt, e, penalty);
        std::unique_ptr<as2_SplitDataForm> r(MakeSplitFromEdge(face, e, sqm, penalty));
        if (r->Cost() < kUnusable && (!kept || r->Cost() < kept->Cost())) kept = std::move(r);
    }
    record = kept.release();
    return record != nullptr;
}

bool as2_AutoSubdivider2D::SubtendsEnoughAcross(const gml_FaceGI* face, const dtr_DelEdge* edge,
                                                const dtr_DelTri* triangle) {
    const dtr_DelPoint* p3 = edge && triangle ? OppositeCorner(triangle, edge) : nullptr;
    return p3 && StretchSubtendsEnough(face, edge->origin(), edge->dest(), p3);
}

bool as2_AutoSubdivider2D::SubtendsEnoughBetween(const gml_FaceGI* face, const dtr_DelPoint* p1,
                                                 const dtr_DelPoint* p2, const dtr_DelEdge* edge,
                                                 const dtr_DelTri* triangle) {
    const dtr_DelPoint* p3 = edge && triangle ? OppositeCorner(triangle, edge) : nullptr;
    return p3 && StretchSubtendsEnough(face, p1, p2, p3);
}

bool as2_AutoSubdivider2D::StretchSubtendsEnough(const gml_FaceGI* face, const dtr_DelPoint* p1,
                                                 const dtr_DelPoint* p2, const dtr_DelPoint* p3) {
    const gml_CoedgeGI* c = CoedgeOf(p3);
    if (!c || !p1 || !p2) return false;
    const gml_CoedgeGI* q1 = nullptr;
    const gml_CoedgeGI* q2 = nullptr;
    gsl_Point x1, x2;
    if (!RelateEnd(p1, c, q1, x1) || !RelateEnd(p2, c, q2, x2)) return false;
    const double t1 = c->EvaluateParameter(x1);
    const double t2 = c->EvaluateParameter(x2);
    const double dt = std::fabs(t2 - t1);
    if (dt <= kSameParameter) return false;

    const double limit = m_SubtendedAngleLimit - kAngleSlack;
    if (c->Type() == kEllipse && face->Type() == kPlane) {
        if (std::fabs(dt - 2.0 * M_PI) <= 0.001) return true;
        double turn = dt / (2.0 * M_PI) * 360.0;
        // Parameters measured across the curve's seam: the arc the coedges span tells which way
        // about the centre the ends lie.
        gsl_Point centre, start;
        const gml_CoedgeGI* round = q1->ArcCenter(centre) ? q1 : c->ArcCenter(centre) ? c : nullptr;
        if (round && round->StartVertex()) {
            round->StartVertex()->GetCoords(start);
            const double radius = centre.GetDistance(start);
            if (radius > 0.0) {
                const double span = gml_GetLengthConnectedComCurve(q1, q2) / (2.0 * M_PI * radius) * 360.0;
                if (span + 5.0 < turn) turn = 360.0 - turn;
            }
        }
        return turn >= limit;
    }
    return mut_GetEdgeSubtendAng(*c, *face, t1, t2, true) >= limit;
}

// ---- ring faces ---------------------------------------------------------------------------------

void as2_AutoSubdivider2D::SplitRingFaces() {
    for (int i = 0; i < m_Faces.length(); ++i) {
        CheckInterrupt();
        const auto* face = static_cast<const gml_FaceGI*>(m_Faces.at(i));
        auto records = std::make_unique<as2_SplitDataArray>(kStrategyCapacity);
        SplitRingFace(face, records.get());
        if (records->Count() > 0) ApplySplits(records.get(), true);
    }
}

bool as2_AutoSubdivider2D::SplitRingFace(const gml_FaceGI* face, as2_SplitDataArray* records) {
    max_MedialAxis* axis = GetMedialAxis(face);
    std::unique_ptr<const max_MedialAxisNode*[]> buffer(new const max_MedialAxisNode*[axis->NumMANodes() + 1]);
    int count = 0;
    if (!IsRingMedialAxis(axis, buffer.get(), count)) return false;
    return FindRingCut(face, axis, records);
}

bool as2_AutoSubdivider2D::IsRingMedialAxis(const max_MedialAxis* axis, const max_MedialAxisNode** buffer,
                                            int& count) {
    count = 0;
    int ringNodes = 0;
    int ends = 0;
    const auto isRing = [](const max_MedialAxisNode* n) {
        const dtr_TriType type = n->Triangle()->type();
        return type == dtr_I_TYPE || type == dtr_FJ_TYPE;
    };
    for (const max_MedialAxisNode* node : axis->MANodes()) {
        const dtr_TriType type = node->Triangle()->type();
        if (type == dtr_J_TYPE || type == dtr_E_TYPE) return false;
        if (isRing(node))
            ++ringNodes;
        else if (node->IsEndNode())
            ++ends;
        else
            buffer[count++] = node;
    }
    if (ends > 0 && ringNodes == 0) return false;
    int ringEdges = 0;
    for (int i = 0; i < axis->NumMAEdges(); ++i) {
        const max_MedialAxisEdge* e = axis->GetMAEdge(i);
        if (e->StartNode() && e->EndNode() && isRing(e->StartNode()) && isRing(e->EndNode())) ++ringEdges;
    }
    return ringEdges == ringNodes;
}

bool as2_AutoSubdivider2D::FindRingCut(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* records) {
    double bestCost = kUnusable;
    double bound = kUnusable;
    std::unique_ptr<as2_SplitDataForm> best;
    for (dtr_DelTri* t : axis->GetDomainTriangles()) {
        as2_SplitDataForm* found = nullptr;
        if (!BestSplitInTriangle(face, t, bound, found)) continue;
        std::unique_ptr<as2_SplitDataForm> r(found);
        if (r->Cost() < bestCost) {
            bestCost = r->Cost();
            bound = r->GetBSQM();
            best = std::move(r);
        }
    }
    if (!best || !records->Append(best.get())) return false;
    best.release();
    return true;
}
