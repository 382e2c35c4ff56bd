// The automatic virtual topology's vertex rules, the restoring of edges at dangling vertices, the
// closing of dangling edges and the final clean-up of soft vertices.
#include "vtp/impl/vtp_AutoVirtualTopoBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_ShapeQueries.h"
#include "gml/impl/gml_Types.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_SoftValidity.h"
#include "vtp/impl/vtp_AutoVirtualTopoWalks.h"

using namespace vtp_walks;

// --- vertex rules ----------------------------------------------------------------------------------

int vtp_AutoVirtualTopoBuilder::HardValence(const gml_VertexGI* v) const {
    // This tally decides every vertex rule below: 0 means fully soft, 1 can mean dangling, and 2
    // means the two remaining edges can read as one through the vertex.
    int n = 0;
    for (const gml_CoedgeGI* e : EdgesAt(v))
        if (!IsSoft(e)) ++n;
    return n;
}

// A vertex at which EdgesAt lists nothing also passes, because its count is zero as well.
bool vtp_AutoVirtualTopoBuilder::IsFullySoftVertex(const gml_VertexGI* v) const { return HardValence(v) == 0; }

// Dangling means that exactly one hard edge is left among at least one soft edge. One hard and two
// soft edges qualify, two hard and one soft do not. With allowClosed false a closed hard edge does
// not count, since it comes back to the same vertex and has no free end to trim.
bool vtp_AutoVirtualTopoBuilder::IsDanglingVertex(const gml_VertexGI* v, bool allowClosed) const {
    // A vertex no soft edge ever ended at has no soft edge.
    if (!v || !m_SoftEdgeEnds.Test(Index(v))) return false;
    // Keeps the last hard edge met. It is read only when hardCount is 1, so it is then the single
    // hard edge.
    const gml_CoedgeGI* hard = nullptr;
    int hardCount = 0, softCount = 0;
    for (const gml_CoedgeGI* e : EdgesAt(v)) {
        if (IsSoft(e)) {
            ++softCount;
        } else {
            ++hardCount;
            hard = e;
        }
    }
    return hardCount == 1 && softCount >= 1 && (allowClosed || !IsClosed(hard));
}

// Three things must hold: the soft check accepts the vertex, it really computed an angle, and that
// angle is strictly below the feature angle. Without the computed test, a vertex whose angle was
// not measured could pass on the 0.0 set here.
bool vtp_AutoVirtualTopoBuilder::VertexValid(const gml_VertexGI* v, double& angle) const {
    bool computed = false;
    angle = 0.0;
    return vtp_IsVertexValidAsSoft(m_SoftCoedgeSet, v, true, m_MergeRedundantEntities, m_MergeRedundantEntities,
                                   angle, computed) &&
           computed && m_FeatureAngleRad > angle;
}

// Turns soft edges hard again, starting at v beside c, and follows each restored edge to its far
// end for as long as that end is left dangling in its turn. The result tells whether at least one
// edge came back, which CloseDanglingEdges uses to decide whether the other end still needs the
// same treatment.
bool vtp_AutoVirtualTopoBuilder::RestoreChain(const gml_CoedgeGI* c, const gml_VertexGI* v) {
    bool any = false;
    for (int guard = 0; guard < kMaxWalk; ++guard) {
        const gml_CoedgeGI* e = ChooseRestoredEdge(c, v);
        if (!e) break;
        UnsoftenEdge(e);
        any = true;
        const gml_VertexGI* w = FarEnd(e, v);
        // A far end equal to v means the restored edge closed on itself, so there is nowhere to go
        // on to.
        if (w == v || !IsDanglingVertex(w, false)) break;
        c = e;
        v = w;
    }
    return any;
}

const gml_CoedgeGI* vtp_AutoVirtualTopoBuilder::ChooseRestoredEdge(const gml_CoedgeGI* c,
                                                                   const gml_VertexGI* v) const {
    // Picks the soft edge at v that should become hard again to continue c. With short-edge
    // merging on, a short smooth edge is looked for first; failing that, an edge softened by a
    // face merge is chosen by its angle to c. A null result ends the walk in RestoreChain.
    if (!c || !v) return nullptr;
    std::vector<const gml_CoedgeGI*> candidates;
    for (const gml_CoedgeGI* e : EdgesAt(v))
        if (!e->SameEdge(c)) candidates.push_back(e);

    if (m_MergeShortEdges) {
        // A chain of soft tangent short edges from v that reaches a vertex not fully soft.
        bool reaches = false;
        const gml_CoedgeGI* previous = c;
        const gml_VertexGI* at = v;
        for (int step = 0; step < kShortChainReach && !reaches; ++step) {
            const gml_CoedgeGI* next = nullptr;
            double best = -1.0;
            for (const gml_CoedgeGI* e : EdgesAt(at)) {
                double a = 0.0;
                if (e->SameEdge(previous) || !IsSoft(e) || !(e->EdgeLength() < m_ShortEdgeLength) ||
                    ClosedAt(e, at) || !Turning(at, previous, e, a) || !(a < m_FeatureAngleRad))
                    continue;
                if (a > best) {
                    best = a;
                    next = e;
                }
            }
            if (!next) break;
            at = FarEnd(next, at);
            previous = next;
            reaches = !IsFullySoftVertex(at);
        }
        // The short choice applies only when c is the sole hard edge at v. One other hard
        // candidate is enough to fall through to the choice by angle below.
        const bool allSoft = std::all_of(candidates.begin(), candidates.end(),
                                         [this](const gml_CoedgeGI* e) { return IsSoft(e); });
        if (reaches && allSoft) {
            const gml_CoedgeGI* choice = nullptr;
            for (const gml_CoedgeGI* e : candidates) {
                double a = 0.0;
                if (ClosedAt(e, v) || !(e->EdgeLength() < m_ShortEdgeLength) || !Turning(v, c, e, a) ||
                    !(a < m_FeatureAngleRad))
                    continue;
                // The shortest fitting edge wins, and the earlier one stays on equal length.
                if (!choice || e->EdgeLength() < choice->EdgeLength()) choice = e;
            }
            if (choice) return choice;
        }
    }

    const gml_CoedgeGI* choice = nullptr;
    double bestScore = M_PI;
    bool taken = false;
    for (const gml_CoedgeGI* e : candidates) {
        if (!IsSoft(e) || ClosedAt(e, v)) continue;
        bool merged = false;
        // The whole ring is tested because the small face pass sets the merge mark on just the one
        // coedge it came from, which may not be the coedge that EdgesAt gives here.
        for (const gml_CoedgeGI* p : Ring(e)) merged = merged || m_FaceMergeEdges.Test(Index(p));
        double a = 0.0;
        if (!merged || !Turning(v, c, e, a) || !(a > m_SmallCornerAngleRad)) continue;
        // The score is the distance of the angle from pi, and the lowest score wins. An angle of
        // 3.0 scores about 0.14 and beats 2.0, which scores about 1.14.
        const double score = std::fabs(a - M_PI);
        if (!taken) {
            if (IsFullySoftVertex(FarEnd(e, v))) continue;
            choice = e;
            bestScore = score;
            taken = true;
        } else if (score < bestScore) {
            choice = e;
            bestScore = score;
        }
    }
    return choice;
}

// --- closing dangling edges and the final clean-up ---------------------------------------------------

void vtp_AutoVirtualTopoBuilder::CloseDanglingEdges() {
    // Removes hard edges that end freely. Each hard coedge with a dangling end is either softened,
    // after which the walk moves on to the edge behind it, or kept, in which case soft edges at
    // its free end are restored so that it no longer ends in nothing.
    const CompList& coedges = m_Model->GetComps(COEDGE_TYPE);
    // A coedge accepted at a dangling vertex: approved already, or a clean edge between two faces
    // meeting smoothly.
    const auto accepted = [this](const gml_CoedgeGI* c) {
        if (m_ApprovedEdges.Test(Index(c))) return true;
        double angle = 0.0;
        bool measured = false;
        // A coedge with no partner has no face across it, so it cannot be merged away and is
        // refused before the check runs.
        return Partner(c) && vtp_IsCoedgeValidAsSoft(c, true, angle, measured) && measured &&
               angle < m_FeatureAngleRad;
    };
    for (int i = 0; i < coedges.length(); ++i) {
        const auto* c = dynamic_cast<const gml_CoedgeGI*>(coedges.at(i));
        if (!c || (!m_MergeRedundantEntities && gml_IsScratch(c))) continue;
        for (int guard = 0; c && guard < kMaxWalk; ++guard) {
            if (IsSoft(c)) break;
            const gml_VertexGI* s = c->StartVertex();
            const gml_VertexGI* e = c->EndVertex();
            // Both flags are taken before this round changes anything. Softening c lowers the hard
            // count at both ends, so testing again later in the round would give other answers.
            const bool sd = IsDanglingVertex(s, false), ed = IsDanglingVertex(e, false);
            const auto endWalk = [&] {
                // The start is tried first, and the end is tried only when nothing came back at
                // the start.
                const bool restored = sd && RestoreChain(c, s);
                if (!restored && ed) RestoreChain(c, e);
            };
            const gml_VertexGI* from = nullptr;
            // A rejected edge can still go if it separates nothing: both sides belong to one face
            // or to faces on a common surface, and the loop check on the first face succeeds.
            // Otherwise it stays, and the soft edges at its free end are restored.
            if (IsRejected(c)) {
                if (!sd && !ed) break;
                const gml_CoedgeGI* p = Partner(c);
                const gml_FaceGI* f1 = c->GetFacePtr();
                const gml_FaceGI* f2 = p ? p->GetFacePtr() : nullptr;
                bool ok = false;
                if (!f1 || !f2 || !(f1 == f2 || f1->CommonSurface(*f2)) ||
                    !gml_VerifyFaceTopologyOneLoop(f1, 4, false, ok) || !ok) {
                    endWalk();
                    break;
                }
                SoftenEdge(c);
                // With both ends dangling, c was the last hard edge at each of them, so there is
                // nothing left to follow.
                if (sd && ed) break;
                from = sd ? e : s;
            } else {
                if (!sd && !ed) break;
                bool atStart = false, atEnd = false;
                if (sd) {
                    if (!accepted(c)) {
                        RejectEdge(c, false);
                        RestoreChain(c, s);
                        break;
                    }
                    ApproveEdge(c);
                    atStart = true;
                }
                if (ed) {
                    if (!accepted(c)) {
                        RejectEdge(c, false);
                        endWalk();
                        break;
                    }
                    ApproveEdge(c);
                    atEnd = true;
                }
                SoftenEdge(c);
                if (atStart && atEnd) break;
                from = atStart ? e : s;
            }
            // Move on along the only other hard edge at the far vertex.
            const gml_CoedgeGI* next = nullptr;
            int hard = 0;
            for (const gml_CoedgeGI* x : EdgesAt(from)) {
                if (IsSoft(x) || x->SameEdge(c)) continue;
                ++hard;
                next = x;
            }
            // Exactly one other hard edge means the far vertex has become dangling through the
            // softening of c, so the next round judges that edge. With two or more left the vertex
            // is still a proper junction, and with none the walk has run out.
            c = hard == 1 ? next : nullptr;
        }
    }
}

void vtp_AutoVirtualTopoBuilder::FinalVertexCleanup() {
    // Settles the soft vertices once the soft edges are known, first dropping those that no longer
    // fit and then testing the ends of the soft edges. The indices are collected first, so that
    // DropVertex runs after the traversal of m_SoftVertexSet has ended.
    std::vector<int> drop;
    for (omi_BlkBitVectTrav t(m_SoftVertexSet); t.More(); t.Next()) {
        const int n = HardValence(m_Model->GetVertex(t.Current()));
        // A soft vertex may lie inside a merged face, with 0 hard edges, or inside a merged edge,
        // with 2. A count of 1 or of 3 and more needs a real vertex there.
        if (n != 0 && n != 2) drop.push_back(t.Current());
    }
    for (int i : drop) DropVertex(m_Model->GetVertex(i));
    std::vector<int> edges;
    for (omi_BlkBitVectTrav t(m_SoftEdgeSet); t.More(); t.Next()) edges.push_back(t.Current());
    for (int i : edges) {
        const gml_CoedgeGI* c = m_Model->GetCoedge(i);
        if (!c) continue;
        for (const gml_VertexGI* v : {c->StartVertex(), c->EndVertex()}) {
            const int vi = Index(v);
            if (!v || IsSoftVertex(v)) continue;
            // An earlier verdict of eligible is enough to make the vertex soft. The check below
            // may still mark it invalid, but that does not take it out of the soft set again.
            if (m_EligibleVertices.Test(vi)) m_SoftVertexSet.Set(vi);
            // Verdicts are kept, so a vertex shared by several soft edges is measured once: a
            // valid one is soft at the next visit, and an invalid one stops here.
            if (m_InvalidVertices.Test(vi)) continue;
            double angle = 0.0;
            if (VertexValid(v, angle)) {
                m_SoftVertexSet.Set(vi);
                m_EligibleVertices.Set(vi);
            } else {
                m_InvalidVertices.Set(vi);
            }
        }
    }
}
