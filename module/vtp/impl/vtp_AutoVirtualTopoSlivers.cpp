// The automatic virtual topology's passes over sliver faces and small corner angles, and the
// chains of edges they try.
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

// --- chains ---------------------------------------------------------------------------------------

vtp_AutoVirtualTopoBuilder::ChainTrial vtp_AutoVirtualTopoBuilder::TryChain(const gml_CoedgeList& chain,
                                                                            bool retryMode,
                                                                            bool blendAreaShortcut) {
    // Judges each edge of the chain and records the verdict as approved or rejected, without
    // softening anything. The caller first compares two trials in ChooseChain and then softens the
    // chosen chain. In the result, count equal to the chain size means that the whole chain can
    // go.
    ChainTrial trial;
    for (int i = 0; i < chain.Size(); ++i) {
        const gml_CoedgeGI* c = chain.GetCoedge(i);
        const bool blendRejected = m_BlendRejectedEdges.Test(Index(c));
        // A retry looks again at the edges the blend check alone refused, besides the fresh ones.
        if (IsRejected(c) && !(retryMode && blendRejected)) continue;
        // An edge that is soft already counts as merged but adds nothing to maxAngle, which covers
        // only edges approved in this call.
        if (IsSoft(c)) {
            ++trial.count;
            trial.any = true;
            continue;
        }
        double angle = 0.0;
        bool measured = false;
        // An unmeasured angle does not refuse an edge that the check accepted; a measured one must
        // not exceed the feature angle. The false passed to RejectEdge, against true for a blend
        // refusal below, separates the refusals that stand from those a retry may look at again.
        if (!vtp_IsCoedgeValidAsSoft(c, true, angle, measured) || (measured && angle > m_FeatureAngleRad)) {
            RejectEdge(c, false);
            continue;
        }
        if (PassesBlendCheck(c, blendAreaShortcut)) {
            // Both marks are withdrawn on the whole ring before the approval. If they stayed, the
            // IsRejected test in HandleSliver would skip the edge that has just passed.
            if (blendRejected)
                for (const gml_CoedgeGI* p : Ring(c)) {
                    m_RejectedEdges.Reset(Index(p));
                    m_BlendRejectedEdges.Reset(Index(p));
                }
            ApproveEdge(c);
            ++trial.count;
            trial.any = true;
            if (measured && angle > trial.maxAngle) trial.maxAngle = angle;
        } else {
            RejectEdge(c, true);
        }
    }
    return trial;
}

void vtp_AutoVirtualTopoBuilder::EndsStayValid(const gml_CoedgeList& chain, int& validEnds, int& softAtEnds) const {
    // Counts at how many of its two ends the chain could disappear without leaving a bad vertex.
    // At most one other hard edge is fine, two must meet below the feature angle, and three or
    // more fail. An end with four hard edges including the chain's own leaves three and so is not
    // valid. An empty chain gives zero for both counts.
    validEnds = 0;
    softAtEnds = 0;
    if (chain.Size() == 0) return;
    const struct {
        const gml_VertexGI* v;
        const gml_CoedgeGI* own;
    } ends[2] = {{ChainStart(chain), chain.GetCoedge(0)}, {ChainEnd(chain), chain.GetCoedge(chain.Size() - 1)}};
    for (const auto& end : ends) {
        std::vector<const gml_CoedgeGI*> hard;
        for (const gml_CoedgeGI* e : EdgesAt(end.v)) {
            if (IsSoft(e)) {
                ++softAtEnds;
                continue;
            }
            // The chain's own edge at this end is left out, as if it were soft already: the first
            // coedge at the start, the last one at the end.
            if (e->SameEdge(end.own)) continue;
            hard.push_back(e);
        }
        bool valid = hard.size() < 2;
        if (hard.size() == 2) {
            double angle = 0.0;
            // If the angle between the two edges cannot be found, the end counts as not valid.
            valid = end.v && end.v->GetAngleBetweenEdges(hard[0], hard[1], angle) && angle < m_FeatureAngleRad;
        }
        if (valid) ++validEnds;
    }
}

int vtp_AutoVirtualTopoBuilder::ChooseChain(const gml_CoedgeList& a, const ChainTrial& ta, const gml_CoedgeList& b,
                                            const ChainTrial& tb, const gml_FaceGI* sliverFace) const {
    // Returns 1 for a, 2 for b and 0 when neither has an edge that can go. The tests run from the
    // most to the least important, and each one decides only when the chains differ in it, so
    // their order is part of the rule.
    if (!ta.any && !tb.any) return 0;
    if (ta.any != tb.any) return ta.any ? 1 : 2;
    // A complete chain beats a partial one whatever the counts: 2 of 2 edges wins over 4 of 5,
    // because merging the latter would leave a hard edge behind.
    const bool fullA = ta.count == a.Size(), fullB = tb.count == b.Size();
    if (fullA != fullB) return fullA ? 1 : 2;
    int eA = 0, sA = 0, eB = 0, sB = 0;
    EndsStayValid(a, eA, sA);
    EndsStayValid(b, eB, sB);
    if (eA != eB) return eA > eB ? 1 : 2;
    if (sliverFace) {
        // For a sliver the chain with fewer edges goes first, and after that the one bordering
        // another sliver. The second test relies on SliverFacePass having filled
        // m_SliverCandidates before the first sliver is handled.
        if (a.Size() != b.Size()) return a.Size() < b.Size() ? 1 : 2;
        const auto bordersCandidate = [&](const gml_CoedgeList& chain) {
            for (int i = 0; i < chain.Size(); ++i) {
                const gml_CoedgeGI* c = chain.GetCoedge(i);
                const gml_CoedgeGI* p = Partner(c);
                for (const gml_FaceGI* f : {c->GetFacePtr(), p ? p->GetFacePtr() : nullptr})
                    if (f && f != sliverFace && m_SliverCandidates.Test(Index(f))) return true;
            }
            return false;
        };
        const bool bA = bordersCandidate(a), bB = bordersCandidate(b);
        if (bA != bB) return bA ? 1 : 2;
    }
    // Angles below a tenth of the feature angle count as equally smooth. With a feature angle of
    // 0.5 the bound is 0.05, so 0.01 and 0.04 do not decide directly, and the number of soft edges
    // at the chain ends is compared first.
    const double h = 0.1 * m_FeatureAngleRad;
    const double mA = ta.maxAngle, mB = tb.maxAngle;
    if ((mA < h && mB < h) || gsl_RealEqual(mA, mB, 0.1 * mA)) {
        if (sA != sB) return sA > sB ? 1 : 2;
        return mA < mB ? 1 : 2;
    }
    // On equal angles the comparison is false and b is taken, here as in the branch above.
    return mA < mB ? 1 : 2;
}

// --- sliver faces ---------------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::HandleSliver(const SliverRecord& record) {
    // Merges a sliver into the neighbour across one of its long sides. The kind of face decides
    // which sides form the long pair a and b and which are the short ones s1 and s2; both long
    // chains are tried and at most one is softened. The pointers only borrow the chains, which
    // stay owned by the record.
    const gml_CoedgeList* a = nullptr;
    const gml_CoedgeList* b = nullptr;
    const gml_CoedgeList* s1 = nullptr;
    const gml_CoedgeList* s2 = nullptr;
    const auto side = [&record](int i) { return record.sides[i].get(); };
    switch (record.kind) {
        case 4:
            // Opposite sides of a four-sided face are 0 and 2, or 1 and 3, and longPair tells
            // which of the two pairs is the long one.
            if (record.longPair) {
                a = side(0), b = side(2), s1 = side(1), s2 = side(3);
            } else {
                a = side(1), b = side(3), s1 = side(0), s2 = side(2);
            }
            break;
        case 2:
            if (!record.longPair) return;
            a = side(0), b = side(1);
            break;
        case 3:
            if (record.closed) {
                if (!record.longPair) return;
                a = side(0), b = side(2);
            } else {
                // Among three different lengths the shortest side becomes s1 and the other two are
                // tried. Lengths 1, 5, 6 take the first branch with side 0 short, 5, 1, 6 the
                // second with side 1, and 5, 6, 1 the last with side 2.
                const double l0 = side(0)->Length(), l1 = side(1)->Length(), l2 = side(2)->Length();
                if (l0 < l1 && l2 > l0) {
                    a = side(1), b = side(2), s1 = side(0);
                } else if (l0 > l1 && l2 > l1) {
                    a = side(0), b = side(2), s1 = side(1);
                } else {
                    a = side(0), b = side(1), s1 = side(2);
                }
            }
            break;
        default:
            return;
    }
    if (!a || !b) return;

    // A sliver with a tiny side is merged as if small blends were not protected; the option is
    // set again when the face is done, however it ends.
    bool lifted = false;
    if (m_ProtectSmallBlends && m_MergeShortEdges) {
        // The bound is a twentieth of the short edge length, so 2.0 gives 0.1. One short side
        // below it is enough to lift the protection.
        const double tiny = 0.05 * m_ShortEdgeLength;
        if (s1)
            lifted = s1->Length() < tiny;
        if (!lifted && s2) lifted = s2->Length() < tiny;
    }
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_ProtectSmallBlends, m_ProtectSmallBlends};
    // This must follow the construction of restore, which has saved the old value; in the reverse
    // order the destructor would put back false.
    if (lifted) m_ProtectSmallBlends = false;

    // The lifted flag doubles as the retry mode. Edges that an earlier trial refused for their
    // blend alone would otherwise be skipped as rejected, and lifting the protection would not
    // help them.
    const ChainTrial ta = TryChain(*a, lifted, false);
    const ChainTrial tb = TryChain(*b, lifted, false);
    const int choice = ChooseChain(*a, ta, *b, tb, record.face);
    if (choice == 0) return;
    const gml_CoedgeList& chosen = choice == 1 ? *a : *b;
    // Edges of the chosen chain that were refused stay hard while the others are softened, so a
    // chain may be merged in part.
    for (int i = 0; i < chosen.Size(); ++i)
        if (!IsRejected(chosen.GetCoedge(i))) SoftenEdge(chosen.GetCoedge(i));
}

void vtp_AutoVirtualTopoBuilder::SliverFacePass() {
    Milestone("Merging sliver faces...");
    // Works in two phases. All slivers are measured and recorded first, so that ChooseChain can
    // see every candidate, and then they are handled in an order that follows rows of neighbouring
    // slivers.
    std::vector<SliverRecord> records;
    std::vector<int> recordOfFace;   // by face index, -1 for none
    m_SliverCandidates.Clear();
    for (const gml_FaceGI* face : ScopeFaces()) {
        Poll(1923);
        double ratio = 0.0;
        int kind = 0;
        bool closed = false, longPair = false;
        gml_CoedgeList* sides[4] = {nullptr, nullptr, nullptr, nullptr};
        const bool ok = gml_GetAspectRatio(face, ratio, kind, sides, closed, longPair);
        SliverRecord record;
        // The chains are handed to the record before the ratio is tested, so the continue below
        // releases them for faces that are not slivers.
        for (int i = 0; i < 4; ++i) record.sides[i].reset(sides[i]);
        if (!ok || !(ratio > m_SliverAspectRatio)) continue;
        record.face = face;
        record.kind = kind;
        record.closed = closed;
        record.longPair = longPair;
        const int fi = Index(face);
        if (fi > 0) {
            if (static_cast<int>(recordOfFace.size()) <= fi) recordOfFace.resize(static_cast<std::size_t>(fi) + 1, -1);
            // The stored value is the position the record is about to get, so this has to come
            // before the push_back.
            recordOfFace[static_cast<std::size_t>(fi)] = static_cast<int>(records.size());
            m_SliverCandidates.Set(fi);
        }
        records.push_back(std::move(record));
    }

    omi_BlkBitVect visited;
    int visitedCount = 0;
    const int n = static_cast<int>(records.size());
    const auto unvisited = [&](int i) { return !visited.Test(Index(records[static_cast<std::size_t>(i)].face)); };
    const auto hasHardEnd = [&](const SliverRecord& r) {
        // Looks at the ends of sides 0 and 2 for a vertex with two or three distinct hard edges.
        for (int k : {0, 2}) {
            const gml_CoedgeList* chain = r.sides[k].get();
            if (!chain || chain->Size() == 0) continue;
            for (const gml_VertexGI* v : {ChainStart(*chain), ChainEnd(*chain)}) {
                int hard = 0;
                for (const gml_CoedgeGI* e : DistinctEdgesAt(v))
                    if (!IsSoft(e)) ++hard;
                if (hard == 2 || hard == 3) return true;
            }
        }
        return false;
    };
    const auto qualifies = [&](int i) {
        // Four-sided slivers wait for a hard end, while the other kinds qualify at once. The
        // answer is worked out anew at each scan, because softening edges of one sliver can change
        // the hard counts at its neighbours.
        const SliverRecord& r = records[static_cast<std::size_t>(i)];
        return unvisited(i) && (r.kind != 4 || hasHardEnd(r));
    };
    const auto scan = [&](int from) {
        // Sweeps from the given position to the end, then from the beginning, and last takes any
        // unvisited record whether it qualifies or not, so that no sliver is starved. With five
        // records and from equal to 3 the order is 3, 4, 0, 1, 2. A result of -1 means that all
        // have been visited.
        for (int i = from; i < n; ++i)
            if (qualifies(i)) return i;
        for (int i = 0; i < std::min(from, n); ++i)
            if (qualifies(i)) return i;
        for (int i = 0; i < n; ++i)
            if (unvisited(i)) return i;
        return -1;
    };
    const auto acrossShortSides = [&](const SliverRecord& r) {
        // These are the same sides that HandleSliver uses as s1 and s2 for a four-sided face: 1
        // and 3 if the long pair is 0 and 2, otherwise 0 and 2.
        const int shortSides[2] = {r.longPair ? 1 : 0, r.longPair ? 3 : 2};
        for (int k : shortSides) {
            const gml_CoedgeList* chain = r.sides[k].get();
            if (!chain) continue;
            for (int i = 0; i < chain->Size(); ++i) {
                const gml_CoedgeGI* p = Partner(chain->GetCoedge(i));
                // A boundary coedge ends the search on this side, and the other short side is
                // still looked at.
                if (!p) break;
                const int fi = Index(p->GetFacePtr());
                if (fi > 0 && fi < static_cast<int>(recordOfFace.size()) && recordOfFace[static_cast<std::size_t>(fi)] >= 0 &&
                    !visited.Test(fi))
                    return recordOfFace[static_cast<std::size_t>(fi)];
            }
        }
        return -1;
    };

    int current = n > 0 ? scan(0) : -1;
    // The count bounds the loop to one round per record, independently of what the scan finds.
    while (current >= 0 && visitedCount < n) {
        const SliverRecord& r = records[static_cast<std::size_t>(current)];
        HandleSliver(r);
        Poll(1610);
        visited.Set(Index(r.face));
        ++visitedCount;
        // Going on through a short side handles a strip of four-sided slivers from one to the
        // next. When the strip ends, the scan picks up after the current record.
        int next = r.kind == 4 ? acrossShortSides(r) : -1;
        if (next < 0) next = scan(current + 1);
        current = next;
    }
}

// --- small corner angles -----------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::SoftenFromCorner(const gml_CoedgeList& chain, const gml_VertexGI* v) {
    // Softens the chain from the corner v outwards and stops at the first rejected edge, so the
    // soft run stays connected to v. In a chain of four whose third edge is rejected, two edges go
    // when v is at the front and one when v is at the back. TryChain must have set the rejections
    // before.
    if (chain.Size() == 0) return;
    const gml_CoedgeGI* first = chain.GetCoedge(0);
    // A closed first edge has both ends at one vertex, so no direction can be told from v and just
    // this edge is considered.
    if (IsClosed(first)) {
        if (!IsRejected(first)) SoftenEdge(first);
        return;
    }
    if (v == first->StartVertex() || v == first->EndVertex()) {
        for (int i = 0; i < chain.Size() && !IsRejected(chain.GetCoedge(i)); ++i) SoftenEdge(chain.GetCoedge(i));
    } else {
        for (int i = chain.Size() - 1; i >= 0 && !IsRejected(chain.GetCoedge(i)); --i) SoftenEdge(chain.GetCoedge(i));
    }
}

void vtp_AutoVirtualTopoBuilder::SmallCornerAnglePass() {
    // Treats each loop corner as the start vertex of c, between c and the coedge before it. Where
    // the corner is sharp, the smooth chains leaving it on both sides are tried against each
    // other, and the better one is softened.
    Milestone("Merging faces with small corner angle...");
    for (const gml_FaceGI* face : ScopeFaces()) {
        Poll(m_WholeModel ? 3812 : 3824);
        for (const std::vector<const gml_CoedgeGI*>& loop : LoopsOf(face)) {
            const int size = static_cast<int>(loop.size());
            for (int i = 0; i < size; ++i) {
                const gml_CoedgeGI* c = loop[static_cast<std::size_t>(i)];
                const gml_CoedgeGI* before = loop[static_cast<std::size_t>((i + size - 1) % size)];
                // A loop of one coedge, or an edge followed directly by its own reverse, has no
                // two different edges to form a corner.
                if (c == before || c->SameEdge(before)) continue;
                const gml_VertexGI* v = c->StartVertex();
                double material = 0.0;
                if (!MaterialAngle(v, c, face, material)) continue;
                // A sharp spike of material lies near 0 and a sharp notch near a full turn. With a
                // limit of 0.3 the corner counts below 0.3 or above about 5.98.
                if (!(material < m_SmallCornerAngleRad || material > 2.0 * M_PI - m_SmallCornerAngleRad)) continue;

                // Chain A runs on from c while each coedge turns smoothly from the one before.
                gml_CoedgeList a(*c);
                std::vector<bool> inA(static_cast<std::size_t>(size), false);
                inA[static_cast<std::size_t>(i)] = true;
                for (int k = 1; k < size; ++k) {
                    const gml_CoedgeGI* prev = loop[static_cast<std::size_t>((i + k - 1) % size)];
                    const gml_CoedgeGI* next = loop[static_cast<std::size_t>((i + k) % size)];
                    double turn = 0.0;
                    if (!Turning(prev->EndVertex(), prev, next, turn) || !(turn < m_FeatureAngleRad)) break;
                    a.Append(*next);
                    inA[static_cast<std::size_t>((i + k) % size)] = true;
                }
                // Chain A has run round the loop back to the corner, so there is no separate
                // second chain to compare it with, and it is tried alone.
                if (ChainEnd(a) == v) {
                    if (TryChain(a, false, false).any) SoftenFromCorner(a, v);
                    continue;
                }
                // Chain B runs back from the coedge before c.
                const int bi = (i + size - 1) % size;
                // The coedge before c already belongs to chain A, so a chain B would compete with
                // A for the same edges.
                if (inA[static_cast<std::size_t>(bi)]) continue;
                gml_CoedgeList b(*loop[static_cast<std::size_t>(bi)]);
                for (int k = 1; k < size; ++k) {
                    // The added multiple of size keeps the remainder from going negative. With
                    // size 5, bi 0 and k 4 this is 6 % 5, which is position 1.
                    const int at = (bi - k + size * 2) % size;
                    const gml_CoedgeGI* later = loop[static_cast<std::size_t>((at + 1) % size)];
                    const gml_CoedgeGI* earlier = loop[static_cast<std::size_t>(at)];
                    // Stopping here keeps the two chains apart, so no edge can count for both.
                    if (at == i || inA[static_cast<std::size_t>(at)]) break;
                    double turn = 0.0;
                    if (!Turning(later->StartVertex(), earlier, later, turn) || !(turn < m_FeatureAngleRad)) break;
                    b.Append(*earlier);
                }
                const ChainTrial ta = TryChain(a, false, false);
                const ChainTrial tb = TryChain(b, false, false);
                // The null face leaves out the tests that matter to slivers alone, so after the
                // chain ends the angles decide.
                const int choice = ChooseChain(a, ta, b, tb, nullptr);
                if (choice != 0) SoftenFromCorner(choice == 1 ? a : b, v);
            }
        }
    }
}
