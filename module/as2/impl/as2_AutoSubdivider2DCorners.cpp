// Splits that start at a vertex: from every isolated vertex inside a face to the face's boundary,
// and from every reflex corner of a working face into the face.
#include <cmath>
#include <memory>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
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
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_MesException.h"

namespace {

constexpr double kUnusable = 50000.0;
constexpr int kStrategyCapacity = 50;
constexpr int kRingGuard = 1000000;

double Degrees(double radians) { return radians * 180.0 / M_PI; }

}  // namespace

void as2_AutoSubdivider2D::SplitAtIsolatedVertices(const gml_FaceGI* face) {
    int n = 0;
    const gml_VertexGI** vertices = gml_GetIsolatedVerticesInFace(face, n);
    // Taking hold of the array before the n == 0 return means it is given back to mem_Free on that
    // exit too, and when a split throws.
    std::unique_ptr<const gml_VertexGI*, void (*)(const gml_VertexGI**)> keep(
        vertices, [](const gml_VertexGI** v) { mem_Free(v); });
    if (n == 0) return;
    auto records = std::make_unique<as2_SplitDataArray>(kStrategyCapacity);
    for (int i = 0; i < n; ++i) SplitAtIsolatedVertex(face, vertices[i], records.get());
    // Applied once after the loop, so the search for each vertex runs before any of this batch's
    // cuts is made.
    if (records->Count() > 0) ApplySplits(records.get(), true);
}

bool as2_AutoSubdivider2D::SplitAtIsolatedVertex(const gml_FaceGI* face, const gml_VertexGI* vertex,
                                                 as2_SplitDataArray* records) {
    max_MedialAxis* axis = GetMedialAxis(face);
    dtr_Triang2D* ddt = axis->DDT();
    for (dtr_DelTri* t : axis->GetDomainTriangles()) {
        bool added = false;
        for (int c = 0; c < 3; ++c) {
            dtr_DelPoint* p = t->GetDPoint(c);
            if (p->BdyElementType() != dtr_DPOnVertex || p->BdyElementOwner() != vertex) continue;
            dtr_DelEdge* edge = nullptr;
            double sqm = 0.0, penalty = 0.0;
            if (!BestEdgeAtPoint(face, ddt, p, edge, sqm, penalty)) continue;
            auto record = std::unique_ptr<as2_SplitDataForm>(MakeSplitFromEdge(face, edge, sqm, penalty));
            // The array owns the record only if Append accepts it; otherwise the unique_ptr
            // deletes it.
            if (records->Append(record.get())) {
                record.release();
                added = true;
            }
        }
        // Stops at the first triangle that gave a record, so the vertex is not cut again through
        // the other triangles around it.
        if (added) return true;
    }
    return false;
}

// Outputs sqm and penalty are written only when an edge is found. The comparison is strict and
// starts at kUnusable: with qualities 50000, 900 and 900 the first is refused and the second is
// kept.
bool as2_AutoSubdivider2D::BestEdgeAtPoint(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* point,
                                           dtr_DelEdge*& edge, double& sqm, double& penalty) {
    edge = nullptr;
    double best = kUnusable;
    dtr_DelEdge* start = point->GetDelEdge();
    dtr_DelEdge* e = start;
    for (int guard = 0; e && guard < kRingGuard; ++guard) {
        double pen = 0.0;
        const double q = EdgeSplitQuality(face, ddt, e, pen);
        if (q < best) {
            best = q;
            edge = e;
            sqm = q;
            penalty = pen;
        }
        e = e->next_around_pt(point);
        if (e == start) break;
    }
    return edge != nullptr;
}

void as2_AutoSubdivider2D::SplitAtReflexCorners() {
    bool applied = true;
    while (applied) {
        applied = false;
        std::unique_ptr<as2_SplitDataArray> records;
        for (int i = 0; i < m_Faces.length(); ++i) {
            CheckInterrupt();
            const auto* face = static_cast<const gml_FaceGI*>(m_Faces.at(i));
            if (!HasReflexCorner(face, m_NarrowAngleMax)) continue;
            if (!records) records = std::make_unique<as2_SplitDataArray>(kStrategyCapacity);
            // An array left over from a face without splits can be used again, because a false
            // return means that nothing was put in it.
            if (FindReflexCornerSplits(face, records.get())) {
                ApplySplits(records.get(), true);
                records.reset();
                // Cancels the loop's increment, so the same index is examined again after the cut.
                --i;
                applied = true;
            }
        }
    }
}

// A quick test that decides whether the axis search is worth running; true does not promise a
// split. Empty loops and a coedge that doubles back on the edge before it also count as true,
// without measuring an angle.
bool as2_AutoSubdivider2D::HasReflexCorner(const gml_FaceGI* face, double bound) const {
    for (int loop = 1; loop <= face->LoopCount(); ++loop) {
        const int n = face->LoopCoedgeCount(loop);
        const gml_CoedgeGI* first = face->LoopFirstCoedge(loop);
        if (n == 0 || !first) return true;
        const gml_CoedgeGI* c = first;
        for (int k = 0; k < n && c; ++k) {
            const gml_CoedgeGI* p = c->Previous();
            // In a loop of one coedge the previous coedge is the coedge itself, so there is no
            // corner to measure.
            if (!p || p == c) break;
            if (p->SameEdge(c)) return true;
            if (!p->CommonCurve(*c) && c->StartVertex() &&
                Degrees(gml_GetMaterialAngle(*c->StartVertex(), *c, *face)) > bound)
                return true;
            c = c->Next();
        }
    }
    return false;
}

bool as2_AutoSubdivider2D::FindReflexCornerSplits(const gml_FaceGI* face, as2_SplitDataArray* records) {
    max_MedialAxis* axis = GetMedialAxis(face);
    dtr_Triang2D* ddt = axis->DDT();
    ddt->SetDPVisited(false);
    std::vector<as2_SplitDataForm*> candidates;
    // A node adds at most one candidate because of the break below, so with one slot per node
    // push_back need not allocate while a raw record is in hand.
    candidates.reserve(axis->NumMANodes());
    struct Cleanup {
        std::vector<as2_SplitDataForm*>& list;
        ~Cleanup() {
            for (as2_SplitDataForm* r : list) delete r;
        }
    } cleanup{candidates};
    // Each row names the corner to try, then the other two corners of the triangle, which
    // CornerPointsAbove needs to find the coedge out.
    static const int kOrder[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};
    // Face types other than 1 and 2 get twice the excess over 180 degrees: an m_NarrowAngleMax of
    // 200 would give a bound of 220.
    const double twoChainBound =
        face->Type() == 1 || face->Type() == 2 ? m_NarrowAngleMax : (m_NarrowAngleMax - 180.0) * 2.0 + 180.0;
    for (max_MedialAxisNode* node : axis->MANodes()) {
        auto* t = const_cast<dtr_DelTri*>(node->Triangle());
        if (!t || t->type() != dtr_I_TYPE) continue;
        const double bound = axis->NumChainsRadToBranchNodes(node) != 2 ? m_WideAngleMax : twoChainBound;
        for (const auto& o : kOrder) {
            dtr_DelPoint* p = t->GetDPoint(o[0]);
            if (p->IsVisited()) continue;
            double angle = 0.0;
            const gml_CoedgeGI* out = nullptr;
            if (!CornerPointsAbove(face, t, p, o[1], o[2], bound, angle, out)) continue;
            as2_SplitDataForm* r = BestSplitFromVertex(face, ddt, p, angle, out);
            // Marked even when no split came back, so the vertex is not searched twice. A corner
            // that failed the angle test stays unmarked, because another node may try it with a
            // lower bound.
            p->SetVisited(true);
            if (r) candidates.push_back(r);
            break;
        }
    }
    if (candidates.empty()) return false;
    std::vector<as2_SplitDataForm*> handed;
    // Empties the list that Cleanup deletes from. Up to here an exception frees the candidates;
    // from here on they are passed to SelectSplits and not deleted in this method.
    handed.swap(candidates);
    SelectSplits(records, handed.data(), static_cast<int>(handed.size()));
    return records->Count() > 0;
}

bool as2_AutoSubdivider2D::CornerPointsAbove(const gml_FaceGI* face, dtr_DelTri* triangle, dtr_DelPoint* point,
                                             int i, int j, double bound, double& vertexAngle,
                                             const gml_CoedgeGI*& coedgeOut) {
    if (point->BdyElementType() != dtr_DPOnVertex) return false;
    const auto* vertex = static_cast<const gml_VertexGI*>(point->BdyElementOwner());
    const double stored = point->GetAuxValue();
    // A negative value means the angle has not been measured yet. With a stored angle at or below
    // the bound, coedgeOut is left as it was, so callers may use it only on true.
    if (stored >= 0.0) {
        vertexAngle = stored;
        return stored > bound && triangle->GetCoedgeOut(vertex, i, j, &coedgeOut);
    }
    if (!triangle->GetCoedgeOut(vertex, i, j, &coedgeOut)) return false;
    vertexAngle = Degrees(gml_GetMaterialAngle(*vertex, *coedgeOut, *face));
    point->SetAuxValue(vertexAngle);
    return vertexAngle > bound;
}

// Returns the cheapest split from the vertex, owned by the caller, or null if all the edges around
// it lie on the boundary. Unlike BestEdgeAtPoint it has no quality limit, so a poor split can come
// back and the choice is left to SelectSplits.
as2_SplitDataForm* as2_AutoSubdivider2D::BestSplitFromVertex(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                             dtr_DelPoint* vertexPoint, double vertexAngle,
                                                             const gml_CoedgeGI* coedge) {
    if (!vertexPoint || vertexPoint->BdyElementType() != dtr_DPOnVertex)
        throw mut_MesException(atr_String(as2_MessageText(8)), false);
    const auto* vertex = static_cast<const gml_VertexGI*>(vertexPoint->BdyElementOwner());
    dtr_DelEdge* start = vertexPoint->GetDelEdge();
    std::unique_ptr<as2_SplitDataForm> kept;
    dtr_DelEdge* e = start;
    for (int guard = 0; e && guard < kRingGuard; ++guard) {
        if (!ddt->IsDelEdgeOnBndr(e->origin(), e->dest())) {
            double pen = 0.0;
            const double q = VertexEdgeSplitQuality(face, ddt, vertexPoint, vertex, coedge, vertexAngle, e, pen);
            std::unique_ptr<as2_SplitDataForm> r(MakeSplitFromEdge(face, e, q, pen));
            // Snapping works on the record itself, so it has to come before the costs are
            // compared; on equal cost the earlier edge stays.
            SnapSplitEndsAlongCoedge(face, ddt, r.get());
            if (!kept || r->Cost() < kept->Cost()) kept = std::move(r);
        }
        e = e->next_around_pt(vertexPoint);
        if (e == start) break;
    }
    return kept.release();
}
