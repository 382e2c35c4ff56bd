// Splits beside a strongly curved boundary edge: a cut across the medial-axis chain that runs
// beside the face's most curved edge, or a cut to a triangle's circumcentre when the chain cut is
// poor; and the finders other strategies use along a coedge: the cheapest cut among the triangles
// beside it, the end penalty of a split end within a run of coedges, and the acceptance test of a
// split.
//
// The searches along a coedge go from medial-axis node to node through the nodes associated with
// the coedge. They run on explicit stacks of (node, next radial slot) frames, depth first in slot
// order, so a long axis cannot overflow the call stack.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/atr/atr_String.h"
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
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_MesException.h"

namespace {

constexpr const char* kSource = "as2/impl/as2_AutoSubdivider2D";
constexpr double kUnusable = 50000.0;
constexpr double kFarFromEnds = 300.0;
constexpr int kPlane = 1;
constexpr int kClass5 = 5;
constexpr double kLongChainFactor = 6.0;
// A chain cut above this BSQM is compared with the circumcentre splits.
constexpr double kGoodChainCut = 1600.0;
// A chain cut is applied only below this BSQM, and below depth 1 only below the penalty.
constexpr double kPoorChainCut = 8100.0;
constexpr double kPoorDeepPenalty = 11100.0;
constexpr double kFoundCutPenalty = 2000.0;
constexpr double kTie = 1e-8;

using Record = std::unique_ptr<as2_SplitDataForm>;

const gml_CoedgeGI* OwnerCoedge(const dtr_DelPoint* p) {
    return p && p->BdyElementType() == dtr_DPOnEdge ? static_cast<const gml_CoedgeGI*>(p->BdyElementOwner())
                                                     : nullptr;
}

const gml_VertexGI* OwnerVertex(const dtr_DelPoint* p) {
    return p && p->BdyElementType() == dtr_DPOnVertex ? static_cast<const gml_VertexGI*>(p->BdyElementOwner())
                                                       : nullptr;
}

// C, T, F and CE nodes: the corners and thin ends that the walks along a coedge pass by.
bool IsCornerOrThinNode(const max_MedialAxisNode* node) {
    const dtr_TriType type = node->Triangle()->type();
    return type == dtr_C_TYPE || type == dtr_T_TYPE || type == dtr_F_TYPE || type == dtr_CE_TYPE;
}

double SquaredLength(const as2_SplitDataForm& record) {
    gsl_Point a, b;
    record.GetStartPoint(a);
    record.GetEndPoint(b);
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y(), dz = b.Z() - a.Z();
    return dx * dx + dy * dy + dz * dz;
}

// Keeps `found` in `held` when it is cheaper than the bound (lowering the bound); deletes it
// otherwise. Whether it was kept.
bool KeepIfCheaper(Record found, as2_SplitDataForm*& held, double& bound) {
    if (!found || !(found->Cost() < bound)) return false;
    bound = found->Cost();
    delete held;
    held = found.release();
    return true;
}

// Walks the axis depth first from `start`, over the radial edges not yet visited in slot order,
// marking each visited. `step` (edge, node reached, the frame's value) answers whether the walk
// goes on from the node reached; `enter` gives the value of the node's new frame. A frame holds
// its node, its next radial slot and its value, so the walk needs no call stack of its own.
template <class Step, class Enter>
void WalkAlongCoedge(const max_MedialAxisNode* start, Step step, Enter enter) {
    struct Frame {
        const max_MedialAxisNode* node;
        std::int8_t slot;
        double value;
    };
    std::vector<Frame> stack{{start, 0, enter()}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.slot > 2) {
            stack.pop_back();
            continue;
        }
        max_MedialAxisEdge* edge = top.node->RadialEdge(top.slot++);
        if (!edge || edge->Visited()) continue;
        edge->SetVisited(true);
        const max_MedialAxisNode* next = edge->GetOtherNode(top.node);
        if (!next || !step(edge, next, top.value)) continue;
        const double value = enter();
        stack.push_back({next, 0, value});
    }
}

// The first node of the axis associated with the coedge, skipping C, T, F and CE nodes unless
// `all`.
const max_MedialAxisNode* FirstNodeAlong(const max_MedialAxis* axis, const gml_CoedgeGI* coedge, bool all) {
    for (const max_MedialAxisNode* node : axis->MANodes())
        if ((all || !IsCornerOrThinNode(node)) && node->AssociatedWithCoedge(*coedge)) return node;
    return nullptr;
}

}  // namespace

// ---- the strategy -----------------------------------------------------------------------------

void as2_AutoSubdivider2D::SplitAlongEdges() {
    if (!m_FaceMATable) return;
    for (int row = 0; row < m_FaceMATable->Size(); ++row) m_FaceMATable->SetSettled(row, false);
    bool applied = true;
    while (applied) {
        applied = false;
        for (int i = 0; i < m_Faces.length(); ++i) {
            CheckInterrupt();
            const auto* face = static_cast<const gml_FaceGI*>(m_Faces.at(i));
            max_MedialAxis* axis = GetMedialAxis(face);
            const int row = m_FaceMATable->Find(face);
            if (m_FaceMATable->IsSettled(row)) continue;
            if (SplitAlongMostCurvedEdge(face, axis)) {
                applied = true;
                --i;
            } else {
                m_FaceMATable->SetSettled(row, true);
            }
        }
    }
}

const gml_CoedgeGI* as2_AutoSubdivider2D::MostCurvedCoedge(const gml_FaceGI* face, bool withElliptic) {
    const gml_CoedgeGI* worst = nullptr;
    AllCoedgesWithinSubtendedLimit(face, m_AcceptableAngle, worst, withElliptic);
    return worst;
}

bool as2_AutoSubdivider2D::IsChainCutApplicable(const as2_SplitDataForm& record) const {
    if (!(record.GetBSQM() < kPoorChainCut)) return false;
    return m_Depth <= 1 || record.GetPenalty() < kPoorDeepPenalty;
}

namespace {

// The cheapest cut between a quarter and three quarters along the chain beside the coedge
// (asked `whole` or without its end edges at corners); null without a chain or a cut.
as2_SplitDataForm* MiddleChainCut(as2_AutoSubdivider2D& sub, const gml_FaceGI* face, const max_MedialAxis* axis,
                                  const gml_CoedgeGI* coedge, bool whole) {
    std::vector<const max_MedialAxisEdge*> edges(static_cast<std::size_t>(axis->NumMAEdges()) + 1);
    int count = 0;
    if (!axis->GetChainAlongEdge(coedge, edges.data(), count, whole) || count <= 0) return nullptr;
    const max_MedialAxisNode* start = edges[0]->StartNode();
    if (count > 1 && (edges[1]->StartNode() == start || edges[1]->EndNode() == start)) start = edges[0]->EndNode();
    const double length = sub.ChainLength(edges.data(), count);
    return sub.CheapestCutAlongChain(face, start->Triangle(), edges.data(), count, 0.25 * length, 0.75 * length);
}

}  // namespace

bool as2_AutoSubdivider2D::SplitAlongMostCurvedEdge(const gml_FaceGI* face, max_MedialAxis* axis) {
    ClassifyFaceAgain(face, false);
    const bool longChain = m_FaceMATable->GetClass(m_FaceMATable->Find(face)) == kClass5 &&
                           IsLongChainFace(face, axis, kLongChainFactor);
    const gml_CoedgeGI* coedge = MostCurvedCoedge(face, !longChain);
    if (!coedge) return false;

    Record cut(MiddleChainCut(*this, face, axis, coedge, false));
    if (cut && cut->GetBSQM() > kGoodChainCut) {
        if (const max_MedialAxisNode* node = FirstNodeAlong(axis, coedge, false)) {
            axis->SetMAEdgesVisited(false);
            double bound = cut->Cost();
            as2_SplitDataForm* found = nullptr;
            CircumcentreSplitSearch(face, coedge, node, found, bound);
            Record held(found);
            if (held && held->Cost() < cut->Cost()) {
                cut = std::move(held);
                m_RecurseReflexFaces = true;
            }
        }
    }
    if (!cut || !IsChainCutApplicable(*cut)) return false;
    ApplySplit(cut.get(), false);
    return true;
}

bool as2_AutoSubdivider2D::FindAlongEdgeSplit(const gml_FaceGI* face, max_MedialAxis* axis,
                                              as2_SplitDataArray* records) {
    const gml_CoedgeGI* coedge = MostCurvedCoedge(face, false);
    if (!coedge) return false;
    Record cut(MiddleChainCut(*this, face, axis, coedge, true));
    if (!cut || cut->GetBSQM() > kGoodChainCut || cut->GetPenalty() > kFoundCutPenalty) return false;
    if (!records->Append(cut.get())) return false;
    cut.release();
    return true;
}

// ---- circumcentre splits ----------------------------------------------------------------------

bool as2_AutoSubdivider2D::CircumcentreSplit(const gml_FaceGI* face, const gml_CoedgeGI* coedge,
                                             const max_MedialAxisNode* node, as2_SplitDataForm*& record) {
    record = nullptr;
    auto* t = const_cast<dtr_DelTri*>(node->Triangle());
    dtr_DelPoint* corner = nullptr;
    for (int i = 0; i < 3 && !corner; ++i)
        if (t->GetDPoint(i)->IsOnCoedge(coedge)) corner = t->GetDPoint(i);
    if (!corner) return false;
    const gsl_Point& uv = t->CCentre(face);
    gsl_Point centre;
    face->EvaluatePositionAtUV(centre, uv.X(), uv.Y());
    if (face->PointContainment(&centre) != 0) return false;
    const double penalty = PointPenalty(GetFaceDDT(face), corner, false);
    record = new as2_SplitDataForm(corner, centre, face, penalty);
    return true;
}

bool as2_AutoSubdivider2D::CircumcentreSplitSearch(const gml_FaceGI* face, const gml_CoedgeGI* coedge,
                                                   const max_MedialAxisNode* node, as2_SplitDataForm*& record,
                                                   double& bound) {
    if (face->Type() != kPlane || !node) return false;
    auto measure = [&](const max_MedialAxisNode* at) {
        as2_SplitDataForm* made = nullptr;
        CircumcentreSplit(face, coedge, at, made);
        return Record(made);
    };
    bool held = KeepIfCheaper(measure(node), record, bound);
    // A junction's own split was measured when the walk reached it: it cannot be cheaper than
    // the bound then, so its frame starts with its length to beat on equal cost only.
    WalkAlongCoedge(
        node,
        [&](const max_MedialAxisEdge*, const max_MedialAxisNode* next, double& lengthToBeat) {
            if (next->Triangle()->type() != dtr_J_TYPE || !next->AssociatedWithCoedge(*coedge)) return false;
            Record found = measure(next);
            if (!found) return true;
            const double cost = found->Cost();
            if (cost < bound) {
                held = KeepIfCheaper(std::move(found), record, bound) || held;
            } else if (std::fabs(cost - bound) <= kTie && SquaredLength(*found) > lengthToBeat) {
                lengthToBeat = SquaredLength(*found);
                delete record;
                record = found.release();
                held = true;
            }
            return true;
        },
        [&] { return record ? SquaredLength(*record) : 1e9; });
    return held;
}

// ---- cuts touching a coedge -------------------------------------------------------------------

bool as2_AutoSubdivider2D::BestCutAlongCoedge(const gml_FaceGI* face, const gml_CoedgeGI* coedge,
                                              max_MedialAxis* axis, as2_SplitDataForm*& record, bool all) {
    record = nullptr;
    double bound = kUnusable;
    axis->SetMAEdgesVisited(false);
    const max_MedialAxisNode* node = FirstNodeAlong(axis, coedge, all);
    if (!node) return false;
    return CutsAlongCoedgeFrom(face, axis->DDT(), coedge, node, bound, record, all);
}

bool as2_AutoSubdivider2D::CutsAlongCoedgeFrom(const gml_FaceGI* face, dtr_Triang2D* ddt, const gml_CoedgeGI* coedge,
                                               const max_MedialAxisNode* node, double& bound,
                                               as2_SplitDataForm*& record, bool all) {
    if (!node) return false;
    auto touching = [&](const dtr_DelTri* t) {
        as2_SplitDataForm* made = nullptr;
        BestSplitTouchingCoedge(face, ddt, coedge, t, made);
        return Record(made);
    };
    bool held = KeepIfCheaper(touching(node->Triangle()), record, bound);
    // A node's own triangle was measured when the walk reached it, as above.
    WalkAlongCoedge(
        node,
        [&](const max_MedialAxisEdge* edge, const max_MedialAxisNode* next, double&) {
            if (!next->AssociatedWithCoedge(*coedge) || (!all && IsCornerOrThinNode(next))) return false;
            as2_SplitDataForm* onEdge = nullptr;
            BestCutOnEdgeTriangles(edge, face, ddt, coedge, onEdge);
            held = KeepIfCheaper(Record(onEdge), record, bound) || held;
            held = KeepIfCheaper(touching(next->Triangle()), record, bound) || held;
            return true;
        },
        [] { return 0.0; });
    return held;
}

bool as2_AutoSubdivider2D::BestCutOnEdgeTriangles(const max_MedialAxisEdge* edge, const gml_FaceGI* face,
                                                  dtr_Triang2D* ddt, const gml_CoedgeGI* coedge,
                                                  as2_SplitDataForm*& record) {
    record = nullptr;
    double bound = kUnusable;
    for (int i = 0; i < edge->NumTriangles(); ++i) {
        as2_SplitDataForm* made = nullptr;
        BestSplitTouchingCoedge(face, ddt, coedge, edge->GetTriangle(i), made);
        KeepIfCheaper(Record(made), record, bound);
    }
    return record != nullptr;
}

bool as2_AutoSubdivider2D::BestSplitTouchingCoedge(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                   const gml_CoedgeGI* coedge, const dtr_DelTri* triangle,
                                                   as2_SplitDataForm*& record) {
    record = nullptr;
    double bound = kUnusable;
    for (int i = 0; i < 3; ++i) {
        dtr_DelEdge* edge = triangle->GetDelEdge(i);
        if (!edge || !TouchesCoedge(edge, coedge)) continue;
        double penalty = 0.0;
        const double sqm = EdgeSplitQuality(face, ddt, edge, penalty);
        Record made(MakeSplitFromEdge(face, edge, sqm, penalty));
        SnapSplitEnds(face, made.get());
        KeepIfCheaper(std::move(made), record, bound);
    }
    return record != nullptr;
}

// ---- end penalties within a run of coedges ------------------------------------------------------

void as2_AutoSubdivider2D::ReviseEndPenalty(const gml_CoedgeGI* c1, const gml_CoedgeGI* c2,
                                            as2_SplitDataForm* record, double runLength, double offset) {
    if (!record || !c1) return;
    dtr_DelEdge* edge = record->GetDelEdge();
    if (!edge) return;
    dtr_DelPoint* p = edge->origin();
    dtr_DelPoint* q = edge->dest();
    const bool unrelated = EndsOnUnrelatedCoedges(p, q);
    double bound = 0.0;
    if (unrelated) {
        const gml_FaceGI* face = c1->GetFacePtr();
        double smaller = -1.0;
        for (int i = 0; i < 2; ++i)
            if (dtr_DelTri* t = edge->AdjTri(i)) {
                const double r = t->ApproxCircumRadius(face);
                smaller = smaller < 0.0 ? r : std::min(smaller, r);
            }
        bound = smaller < 0.0 ? 0.0 : 2.0 * smaller;
    }
    dtr_DelPoint* end = OwnerCoedge(p) == c1 ? p : (OwnerCoedge(q) == c1 ? q : nullptr);
    if (!end) return;
    double chain = 0.0;
    const double own = ChainEndPenalty(end, end->GetPosition3D(), c1, c2, runLength, offset, chain, bound, unrelated);
    if (own < chain) record->SetPenalty(record->GetPenalty() - own + chain);
}

double as2_AutoSubdivider2D::ChainEndPenalty(dtr_DelPoint* point, const gsl_Point& at, const gml_CoedgeGI* c1,
                                             const gml_CoedgeGI* c2, double runLength, double offset,
                                             double& chainPenalty, double bound, bool useBound) {
    chainPenalty = 0.0;
    if (point->IsValueCached()) return point->GetCachedValue();
    auto far = [point] {
        point->SetCachedValue(kFarFromEnds);
        point->SetValueCached(true);
        return kFarFromEnds;
    };
    gsl_Point range;
    c1->ParameterRange(range);
    const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
    const double t = std::clamp(c1->EvaluateParameter(at), lo, hi);
    const double fromStart = t <= lo ? 0.0 : c1->EdgeLength(lo, t);
    const bool reversed =
        c2 && c2->EndVertex() == c1->StartVertex() && c2->StartVertex() == c1->StartVertex();
    const double d0 = reversed ? c1->EdgeLength() - fromStart + offset : offset + fromStart;
    const double d = std::min(d0, runLength - d0);
    if (d > 0.2 * runLength) return far();
    double length = runLength;
    if (useBound) {
        if (bound < d) return far();
        length = std::min(runLength, bound);
    }
    if (d > 0.2 * length) return far();
    if (std::fabs(d) < 1e-6) mut_MesException(atr_String(as2_MessageText(9)), false).Throw(kSource, __LINE__);
    chainPenalty = (m_PenaltySlope * length / d + m_PenaltyOffset) * (m_Depth > 1 ? 2.0 : 1.0);
    return CachedEndPenalty(point, bound, useBound);
}

// ---- acceptance ---------------------------------------------------------------------------------

bool as2_AutoSubdivider2D::IsSplitAcceptable(const as2_SplitDataForm* record) const {
    if (!record) return false;
    const double bsqm = record->GetBSQM(), cost = record->Cost();
    if (bsqm > 2000.0 || cost > 3600.0) return false;
    if (cost < 2000.0) return true;
    const dtr_DelEdge* edge = record->GetDelEdge();
    if (!edge) return true;
    const dtr_DelPoint* p = edge->origin();
    const dtr_DelPoint* q = edge->dest();
    const gml_CoedgeGI* kp = OwnerCoedge(p);
    const gml_CoedgeGI* kq = OwnerCoedge(q);
    if (!kp && !kq) return true;
    auto endsOf = [](const gml_CoedgeGI* c, const gml_VertexGI* v) {
        return c && v && (c->StartVertex() == v || c->EndVertex() == v);
    };
    auto besideVertex = [&](const gml_CoedgeGI* k, const gml_VertexGI* v) {
        return endsOf(k->Next(), v) || endsOf(k->Previous(), v);
    };
    if (kq && OwnerVertex(p)) return !besideVertex(kq, OwnerVertex(p));
    if (kp && OwnerVertex(q)) return !besideVertex(kp, OwnerVertex(q));
    if (kp && kq) return kq != kp->Next() && kq != kp->Previous();
    return false;
}
