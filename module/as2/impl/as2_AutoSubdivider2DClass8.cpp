// Cuts towards the centre of a medial-axis junction, and the strategy for faces that touch
// themselves (class 8 and unclassified faces).
//
// A junction-centre cut ends at a free point: the circumcentre of the junction's Delaunay
// triangle evaluated on the face, which must lie strictly inside the face. None of these cuts is
// made at the deepest recursion level.
#include <memory>
#include <vector>

#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_FaceGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisNode.h"

namespace {

constexpr int kPlaneSurface = 1;
constexpr int kInsideFace = 0;
// A corner penalty must be below this for a junction-centre cut to start there.
constexpr double kCentreCutPenaltyBound = 4700.0;
constexpr int kStrategyCapacity = 50;

dtr_DelTri* NodeTriangle(const max_MedialAxisNode* node) {
    return node ? const_cast<dtr_DelTri*>(node->Triangle()) : nullptr;
}

// The triangle's circumcentre in the face's parameter plane, evaluated on the face; false when
// that point is not strictly inside the face.
bool CentreInsideFace(const gml_FaceGI* face, dtr_DelTri* triangle, gsl_Point& centre) {
    const gsl_Point& uv = triangle->CCentre(face);
    face->EvaluatePositionAtUV(centre, uv.X(), uv.Y());
    return face->PointContainment(&centre) == kInsideFace;
}

}  // namespace

as2_SplitDataForm* as2_AutoSubdivider2D::JunctionCentreCut(const gml_FaceGI* face, const max_MedialAxisNode* node) {
    if (!face || face->Type() != kPlaneSurface || m_Depth >= m_MaxDepth) return nullptr;
    dtr_DelTri* triangle = NodeTriangle(node);
    if (!triangle) return nullptr;
    gsl_Point centre;
    if (!CentreInsideFace(face, triangle, centre)) return nullptr;
    dtr_Triang2D* ddt = GetFaceDDT(face);
    std::unique_ptr<as2_SplitDataForm> best;
    double bestPenalty = kCentreCutPenaltyBound;
    for (int c = 0; c < 3; ++c) {
        dtr_DelPoint* corner = triangle->GetDPoint(c);
        if (corner->BdyElementType() != dtr_DPOnEdge) continue;
        const double penalty = PointPenalty(ddt, corner, false);
        if (penalty < bestPenalty) {
            best = std::make_unique<as2_SplitDataForm>(corner, centre, face, penalty);
            bestPenalty = penalty;
        }
    }
    return best.release();
}

as2_SplitDataForm* as2_AutoSubdivider2D::LargestJunctionCentreCut(const gml_FaceGI* face, max_MedialAxis* axis) {
    if (!face || !axis || face->Type() != kPlaneSurface || m_Depth >= m_MaxDepth) return nullptr;
    const max_MedialAxisNode* widest = nullptr;
    double widestRadius = 0.0;
    for (const max_MedialAxisNode* node : axis->MANodes()) {
        if (node->NumEdges() != 3 || !node->Triangle()) continue;
        const double r = NodeTriangle(node)->GetVirtualRadius();
        if (r > widestRadius) {
            widestRadius = r;
            widest = node;
        }
    }
    return widest ? JunctionCentreCut(face, widest) : nullptr;
}

bool as2_AutoSubdivider2D::AddJunctionCentreCut(const gml_FaceGI* face, max_MedialAxis* axis,
                                                as2_SplitDataArray* records) {
    std::unique_ptr<as2_SplitDataForm> cut(LargestJunctionCentreCut(face, axis));
    if (!cut || !records->Append(cut.get())) return false;
    cut.release();
    return true;
}

bool as2_AutoSubdivider2D::AddThreeWayCut(const gml_FaceGI* face, const max_MedialAxisNode* node,
                                          double penaltyLimit, as2_SplitDataArray* records) {
    if (m_Depth >= m_MaxDepth) return false;
    dtr_DelTri* triangle = NodeTriangle(node);
    if (!face || !triangle || !records) return false;
    gsl_Point centre;
    if (!CentreInsideFace(face, triangle, centre)) return false;
    dtr_Triang2D* ddt = GetFaceDDT(face);
    double penalties[3];
    for (int c = 0; c < 3; ++c) {
        penalties[c] = PointPenalty(ddt, triangle->GetDPoint(c), false);
        if (penalties[c] > penaltyLimit) return false;
    }
    for (int c = 0; c < 3; ++c) {
        // Free-ended records carry no Delaunay edge, so the array does not refuse them.
        auto cut = std::make_unique<as2_SplitDataForm>(triangle->GetDPoint(c), centre, face, penalties[c]);
        if (records->Append(cut.get())) cut.release();
    }
    return true;
}

bool as2_AutoSubdivider2D::SplitClass8Face(gml_GeometricModel* /*model*/, const gml_FaceGI* face) {
    if (!face || !TouchesItself(face)) return false;
    max_MedialAxis* axis = GetMedialAxis(face);
    // Exactly two junction or edge-like nodes, and no thin stretch.
    std::vector<dtr_DelTri*> edgeLike;
    const max_MedialAxisNode* last = nullptr;
    int counted = 0;
    for (const max_MedialAxisNode* node : axis->MANodes()) {
        dtr_DelTri* t = NodeTriangle(node);
        const dtr_TriType type = t->type();
        if (type == dtr_T_TYPE) return false;
        if (type != dtr_J_TYPE && type != dtr_E_TYPE) continue;
        if (++counted == 3) return false;
        last = node;
        if (type == dtr_E_TYPE) edgeLike.push_back(t);
    }
    if (counted != 2) return false;

    // The edge-like ends are walked as junctions; their type is given back on every way out.
    struct Retype {
        std::vector<dtr_DelTri*>& triangles;
        ~Retype() {
            for (dtr_DelTri* t : triangles) t->SetType(dtr_E_TYPE);
        }
    };
    auto records = std::make_unique<as2_SplitDataArray>(kStrategyCapacity);
    bool walked = false;
    {
        axis->SetMAEdgesVisited(false);
        for (dtr_DelTri* t : edgeLike) t->SetType(dtr_J_TYPE);
        Retype back{edgeLike};
        std::vector<const max_MedialAxisNode*> chain(axis->NumMANodes() + 1);
        bool pairFound = false;
        walked = WalkJunctionChains(face, axis, last, chain.data(), records.get(), pairFound);
    }
    if (!walked) return false;
    ApplyBestSplits(face, records.get(), true);
    return true;
}
