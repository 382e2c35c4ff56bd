// Cuts found triangle by triangle and the measures of medial-axis chains: the cheapest cut
// through one triangle (along an inner edge, or from an N triangle's lone corner to the middle of
// the opposite boundary piece), the widths and lengths of chains, the cheapest cut along a chain
// and the length of a coedge through the triangulation.
#include <memory>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Point.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "mut/impl/mut_MesException.h"

namespace {

constexpr double kNoCut = 50000.0;

const gml_CoedgeGI* CoedgeOf(const dtr_DelPoint* p) {
    return p && p->BdyElementType() == dtr_DPOnEdge ? static_cast<const gml_CoedgeGI*>(p->BdyElementOwner()) : nullptr;
}

}  // namespace

// ---- cuts through one triangle ---------------------------------------------------------------

as2_SplitDataForm* as2_AutoSubdivider2D::SplitThroughNTriangle(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                               const dtr_DelTri* t) {
    if (!t) return nullptr;
    dtr_DelPoint* p[3] = {t->GetDPoint(0), t->GetDPoint(1), t->GetDPoint(2)};
    for (const dtr_DelPoint* q : p)
        if (!q || q->BdyElementType() == dtr_DPOnVertex) return nullptr;
    const gml_CoedgeGI* c[3] = {CoedgeOf(p[0]), CoedgeOf(p[1]), CoedgeOf(p[2])};
    // The pair (a, b) on coedge X and the lone corner s; the pairs are tried in the order
    // (0, 1), (0, 2), (1, 2).
    static constexpr int kPairs[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    int a = -1, b = -1, s = -1;
    for (const auto& pair : kPairs) {
        if (c[pair[0]] && c[pair[0]] == c[pair[1]] && c[pair[2]] != c[pair[0]]) {
            a = pair[0];
            b = pair[1];
            s = pair[2];
            break;
        }
    }
    if (s < 0 || !c[s]) return nullptr;
    const gml_CoedgeGI* x = c[a];
    const gml_CoedgeGI* y = c[s];
    gsl_Point mid;
    x->EvaluatePosition(mid, (p[a]->GetCoedgeParam() + p[b]->GetCoedgeParam()) / 2.0);
    double penalty = 0.0;
    const double measure = PointMidSplitQuality(face, ddt, p[s], y, p[a], p[b], mid, x, penalty);
    return new as2_SplitDataForm(p[s], mid, face, y, x, nullptr, nullptr, t->GetDelEdge(s), measure - penalty,
                                 penalty);
}

bool as2_AutoSubdivider2D::BestSplitInTriangle(const gml_FaceGI* face, const dtr_DelTri* t, double bound,
                                               as2_SplitDataForm*& record) {
    record = nullptr;
    if (!t) return false;
    dtr_Triang2D* ddt = GetFaceDDT(face);
    std::unique_ptr<as2_SplitDataForm> best;
    double bestCost = kNoCut;
    for (int i = 0; i < 3; ++i) {
        dtr_DelEdge* e = t->GetDelEdge(i);
        if (!e || ddt->IsDelEdgeOnBndr(e->origin(), e->dest())) continue;
        double penalty = 0.0;
        const double sqm = EdgeSplitQuality(face, ddt, e, penalty);
        std::unique_ptr<as2_SplitDataForm> candidate(MakeSplitFromEdge(face, e, sqm, penalty));
        SnapSplitEnds(face, candidate.get());
        if (candidate->Cost() < bestCost) {
            bestCost = candidate->Cost();
            best = std::move(candidate);
        }
    }
    if (!best) return false;
    if (t->type() == dtr_N_TYPE && bound > 900.0 && best->GetBSQM() > 900.0) {
        std::unique_ptr<as2_SplitDataForm> mid(SplitThroughNTriangle(face, ddt, t));
        if (mid && mid->Cost() < bestCost) best = std::move(mid);
    }
    record = best.release();
    return true;
}
