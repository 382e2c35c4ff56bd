// Cuts of faces with one junction of three medial-axis branches (class 3), at or next to the
// junction with a softer end penalty, and of badly shaped three-sided faces (class 4), along a
// medial-axis chain that runs into a convex corner, with a penalty that depends on how
// elongated the face is.
#include <cmath>
#include <memory>
#include <vector>

#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceSides.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

namespace {

// The default end penalty: slope x (length / distance) + offset.
constexpr double kDefaultSlope = 1560.0;
// With these two values the formula gives 5 x 1560 - 6700 = 1100 at a ratio of 5 and reaches zero
// near 4.29.
constexpr double kDefaultOffset = -6700.0;
// Cuts of the second and third try of a three-sided face are kept only below this cost.
constexpr double kFallbackLimit = 3100.0;

// Gives the first match in the axis's own order, or null. A caller that wants a single type passes
// it twice. Every node must have a triangle.
const max_MedialAxisNode* FirstNodeOfType(const max_MedialAxis* axis, dtr_TriType a, dtr_TriType b) {
    for (const max_MedialAxisNode* n : axis->MANodes()) {
        const dtr_TriType type = n->Triangle()->type();
        if (type == a || type == b) return n;
    }
    return nullptr;
}

// Keeps the cut in `cuts` when it costs less than `limit`; deletes it otherwise.
bool KeepIfBelow(as2_SplitDataForm* cut, double limit, as2_SplitDataArray* cuts) {
    // Takes ownership before any test, so each refusal frees the cut.
    std::unique_ptr<as2_SplitDataForm> owned(cut);
    // A null cut is simply refused, which lets callers pass a search result without looking at it.
    // A cost that is not a number fails the negated comparison as well.
    if (!owned || !(owned->Cost() < limit)) return false;
    if (!cuts->Append(owned.get())) return false;
    owned.release();
    return true;
}

}  // namespace

// ---- end penalty for one search ------------------------------------------------------------------

void as2_AutoSubdivider2D::ClearCachedPenalties(dtr_Triang2D* ddt) {
    // Accepting null here lets a PenaltyScope be built and destroyed without a triangulation.
    if (!ddt) return;
    const int n = ddt->NumOfDPoints();
    // Penalties kept on the points were computed with the slope and offset of that moment, so they
    // have to be worked out again after a change.
    for (int i = 0; i < n; ++i) ddt->GetDPoint(i)->SetValueCached(false);
}

as2_AutoSubdivider2D::PenaltyScope::PenaltyScope(as2_AutoSubdivider2D& owner, dtr_Triang2D* ddt, double slope,
                                                 double offset)
    : m_Owner(owner), m_DDT(ddt), m_Slope(owner.m_PenaltySlope), m_Offset(owner.m_PenaltyOffset) {
    // The old values were saved by the initialisers above, which must happen before this line
    // replaces them.
    m_Owner.m_PenaltySlope = slope;
    m_Owner.m_PenaltyOffset = offset;
    ClearCachedPenalties(m_DDT);
}

// Puts the old values back however the block is left, also by an exception, and drops the
// penalties computed with the temporary ones. The owner and the triangulation must outlive the
// scope, and nested scopes have to end in reverse order.
as2_AutoSubdivider2D::PenaltyScope::~PenaltyScope() {
    m_Owner.m_PenaltySlope = m_Slope;
    m_Owner.m_PenaltyOffset = m_Offset;
    ClearCachedPenalties(m_DDT);
}

// ---- class 3 -------------------------------------------------------------------------------------

bool as2_AutoSubdivider2D::SplitClass3Face(gml_GeometricModel* /*model*/, const gml_FaceGI* face) {
    max_MedialAxis* axis = GetMedialAxis(face);
    const max_MedialAxisNode* junction = FirstNodeOfType(axis, dtr_J_TYPE, dtr_J_TYPE);
    if (!junction) return false;
    std::unique_ptr<as2_SplitDataForm> best;
    {
        // At a ratio of 5 this gives 300 where the default gives 1100. The block limits the softer
        // penalty to the search, so the defaults are back before the cut is applied.
        const PenaltyScope soft(*this, GetFaceDDT(face), 660.0, -3000.0);
        as2_SplitDataForm* cut = nullptr;
        // The junction's own triangle provides the first candidate. Bound 0 restricts it to inner
        // edges.
        if (BestSplitInTriangle(face, junction->Triangle(), 0.0, cut)) best.reset(cut);
        // Cleared once for the whole loop and not between its queries, so marks set by one query
        // are still there for the next.
        axis->SetMAEdgesVisited(false);
        std::vector<const max_MedialAxisEdge*> chain(axis->NumMAEdges() + 1);
        for (int i = 0; i < junction->NumEdges(); ++i) {
            int n = 0;
            // The query only decides whether this step is searched; the cut itself comes from the
            // two end nodes of the radial edge.
            if (!axis->GetChainMAEdges(junction, dtr_E_TYPE, true, chain.data(), n)) continue;
            const max_MedialAxisEdge* radial = junction->RadialEdge(static_cast<std::int8_t>(i));
            std::unique_ptr<as2_SplitDataForm> between(
                BestSplitBetweenNodes(face, radial->StartNode(), radial->EndNode()));
            // The first cut found is taken at any cost; later ones must be cheaper. Moving it over
            // frees the one it replaces.
            if (between && (!best || between->Cost() < best->Cost())) best = std::move(between);
        }
    }
    if (!best) return false;
    ApplySplit(best.get(), true);
    return true;
}

// ---- class 4 -------------------------------------------------------------------------------------

bool as2_AutoSubdivider2D::SplitClass4Face(gml_GeometricModel* /*model*/, const gml_FaceGI* face, bool& reflex) {
    max_MedialAxis* axis = GetMedialAxis(face);
    auto cuts = std::make_unique<as2_SplitDataArray>(2);
    // The flag is only ever raised, so the caller has to set it to false beforehand.
    if (ThreeSidedFaceCut(face, axis, cuts.get())) reflex = true;
    // The fallback runs only when the three-sided search stored nothing; its result is read from
    // the number of stored cuts.
    if (cuts->Count() == 0) FindAlongEdgeSplit(face, axis, cuts.get());
    if (cuts->Count() == 0) return false;
    RefineSplitEnds(face, cuts.get());
    ApplySplits(cuts.get(), true);
    return true;
}

double as2_AutoSubdivider2D::LongestToShortSide(const double lengths[3], int& longest, int& shortSide) {
    longest = 0;
    for (int i = 1; i < 3; ++i)
        if (lengths[i] > lengths[longest]) longest = i;
    // The shorter of the two other sides: the first of the pair unless the second is shorter
    // or as long.
    static const int kPairs[3][2] = {{1, 2}, {0, 2}, {1, 0}};
    // Lengths 2, 9, 3 make side 1 the longest, so sides 0 and 2 are compared. Side 0 is the
    // shorter one and the ratio is 9 / 2 = 4.5.
    const int a = kPairs[longest][0];
    const int b = kPairs[longest][1];
    shortSide = lengths[b] > lengths[a] ? a : b;
    // A short side of zero length gives the ratio 0 and avoids a division by zero.
    return lengths[shortSide] > 0.0 ? lengths[longest] / lengths[shortSide] : 0.0;
}

bool as2_AutoSubdivider2D::IsThreeSidedFaceToSplit(const gml_FaceGI* face, double& ratio) {
    as2_FaceSides sides;
    SplitLoopIntoSides(face, sides.lists, m_WideAngleMin, m_WideAngleMax, sides.angles, sides.count);
    if (sides.count != 3) return false;
    double total = 0.0;
    for (int s = 0; s < 3; ++s) {
        const omu_Varray<double>& angles = *sides.angles[s];
        const int n = sides.lists[s]->Size();
        // Inside a side, each angle between neighbouring coedges counts by how far it is from
        // straight: 170 degrees adds 10.
        for (int k = 0; k + 1 < n; ++k) total += std::fabs(180.0 - angles[k]);
        // The last angle is the corner to the next side and counts in full.
        if (n > 0) total += angles[n - 1];
    }
    // Corners of 60, 70 and 90 with one inner bend of 10 add up to 230 and go on; three corners of
    // 60 with straight sides give 180 and stop here.
    if (total < 210.0) return false;
    const double lengths[3] = {sides.Length(0), sides.Length(1), sides.Length(2)};
    int longest = 0, shortSide = 0;
    const double r = LongestToShortSide(lengths, longest, shortSide);
    const int type = face->Type();
    const double tiny = type == 1 || type == 2 ? 0.00001 : 0.00005;
    // Returns before `ratio` is written. This also catches the zero side, for which the ratio
    // would mean nothing.
    if (lengths[shortSide] < tiny) return false;
    ratio = r;
    // Above this ratio the face qualifies by its shape alone, and the side tests below are not
    // needed.
    if (ratio > 3.33) return true;
    for (int s = 0; s < 3; ++s) {
        const gml_CoedgeList& side = *sides.lists[s];
        if (side.Size() < 2) continue;
        // A coedge that is very small for its side also qualifies the face. A short side of 12
        // asks for a coedge under 2, another side of 30 for one under 3.
        const double bound = lengths[s] / (s == shortSide ? 6.0 : 10.0);
        for (int k = 0; k < side.Size(); ++k)
            if (side.GetCoedge(k)->EdgeLength() < bound) return true;
    }
    for (int s = 0; s < 3; ++s)
        if (sides.lists[s]->Size() > 1 && IsSideTooCurved(face, *sides.lists[s], *sides.angles[s])) return true;
    return false;
}

as2_AutoSubdivider2D::ThreeSidedSearch as2_AutoSubdivider2D::ThreeSidedSearchFor(double ratio) {
    ThreeSidedSearch search;
    // Longer faces may pay more for a cut. A ratio of 6 allows costs below 5500 over the last
    // three quarters of the chain; a ratio of 2 allows only 3100 over the first three quarters.
    if (ratio > 5.0) {
        search = {5500.0, 0.25, 1.0};
    } else if (ratio > 2.5) {
        search = {4200.0, 0.25, 1.0};
    } else {
        search = {kFallbackLimit, 0.0, 0.75};
    }
    if (ratio > 10.0) {
        search.softPenalty = true;
        search.slope = 1600.0 / (ratio - 5.0);
        // The offset makes every such line pass through 1900 at a length to distance ratio of 5,
        // and the slope falls as the face gets longer. A ratio of 15 gives slope 160 and offset
        // 1100. As the ratio is above 10 here, the divisor above stays over 5.
        search.offset = 1900.0 - 5.0 * search.slope;
    }
    return search;
}

bool as2_AutoSubdivider2D::ThreeSidedFaceCut(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* cuts) {
    double ratio = 0.0;
    if (!IsThreeSidedFaceToSplit(face, ratio)) return false;
    const max_MedialAxisNode* nodes[2] = {nullptr, nullptr};
    int nodeCount = 0;
    for (const max_MedialAxisNode* n : axis->MANodes()) {
        const dtr_TriType type = n->Triangle()->type();
        if (type != dtr_J_TYPE && type != dtr_E_TYPE) continue;
        nodes[nodeCount++] = n;
        // Only the first two such nodes are used, which is also all the array can hold.
        if (nodeCount == 2) break;
    }
    if (nodeCount == 0) return false;

    const int room = axis->NumMAEdges() + 1;
    // Two buffers are needed: each query overwrites `chain`, while `longest` keeps the best result
    // so far.
    std::vector<const max_MedialAxisEdge*> chain(room), longest(room);
    int longestCount = 0;
    double longestLength = 0.0;
    const max_MedialAxisNode* longestNode = nullptr;
    // The longest of up to three chains from each node that the query finds, the first that does
    // not exist ending the node's search.
    auto rememberLongest = [&](auto query) {
        for (int k = 0; k < nodeCount; ++k)
            for (int c = 0; c < 3; ++c) {
                int n = 0;
                if (!query(nodes[k], n)) break;
                const double length = ChainLength(chain.data(), n);
                // The first chain is taken whatever its length, so even one of length 0 sets the
                // node.
                if (!longestNode || length > longestLength) {
                    longestNode = nodes[k];
                    longestLength = length;
                    longestCount = n;
                    longest.assign(chain.begin(), chain.begin() + n);
                    // The copy shrank the buffer to the chain's size; this restores its full room
                    // with null entries, and `longestCount` tells how many are valid.
                    longest.resize(room);
                }
            }
    };

    // First try: a chain into a convex corner, over the stretch the ratio gives.
    axis->SetMAEdgesVisited(false);
    rememberLongest([&](const max_MedialAxisNode* node, int& n) {
        return axis->GetChainMAEdgesToCnvxCrnr(node, true, chain.data(), n);
    });
    if (longestNode) {
        const ThreeSidedSearch search = ThreeSidedSearchFor(ratio);
        as2_SplitDataForm* cut = nullptr;
        {
            // An optional scope: it exists only when the ratio asks for the softer penalty, and it
            // ends with the block, before the later tries.
            std::unique_ptr<PenaltyScope> soft;
            if (search.softPenalty)
                soft = std::make_unique<PenaltyScope>(*this, GetFaceDDT(face), search.slope, search.offset);
            // The fractions are scaled by the chain's length: with a ratio of 6 and a length of 40
            // the search runs from 10 to 40.
            cut = CheapestCutAlongChain(face, longestNode->Triangle(), longest.data(), longestCount,
                                        search.from * longestLength, search.to * longestLength);
        }
        if (KeepIfBelow(cut, search.limit, cuts)) return true;
    }

    // Second try: a chain towards an F node, from 0 to 0.75 of the remembered length.
    const max_MedialAxisNode* firstNode = longestNode;
    // Node and length are reset so that this try's chains compete only with each other. The buffer
    // and its count are left alone, because the first try's chain may be needed again.
    longestNode = nullptr;
    longestLength = 0.0;
    axis->SetMAEdgesVisited(false);
    rememberLongest([&](const max_MedialAxisNode* node, int& n) {
        return axis->GetChainMAEdges(node, dtr_F_TYPE, true, chain.data(), n);
    });
    if (!longestNode && firstNode) {
        // The first try's chain, searched with the length of this try (none found: 0).
        longestNode = firstNode;
        // With a length of 0 the search stops as soon as it has moved a positive distance away
        // from the start triangle.
        longestLength = 0.0;
    }
    if (longestNode) {
        as2_SplitDataForm* cut = CheapestCutAlongChain(face, longestNode->Triangle(), longest.data(), longestCount,
                                                       0.0, 0.75 * longestLength);
        if (KeepIfBelow(cut, kFallbackLimit, cuts)) return true;
    }

    // Third try: the chain between the two junctions.
    if (nodeCount == 2) KeepIfBelow(CheapestCutBetweenJunctions(face, axis, nodes[0], nodes[1], nullptr),
                                    kFallbackLimit, cuts);
    // Reports what was stored, so a try whose cut was too dear counts as no cut.
    return cuts->Count() > 0;
}

as2_SplitDataForm* as2_AutoSubdivider2D::CheapestCutBetweenJunctions(const gml_FaceGI* face, max_MedialAxis* axis,
                                                                     const max_MedialAxisNode* first,
                                                                     const max_MedialAxisNode* /*second*/,
                                                                     const max_MedialAxisEdge** buffer) {
    axis->SetMAEdgesVisited(false);
    std::vector<const max_MedialAxisEdge*> own;
    // The caller may lend a buffer. The vector is declared outside this block because its memory
    // has to last until the search below has finished.
    if (!buffer) {
        own.resize(axis->NumMAEdges() + 1);
        buffer = own.data();
    }
    int n = 0;
    // The chain is found from the first node alone; the second one has no influence on it.
    if (!axis->GetChainBtwnJs(first, true, buffer, n) || n == 0) return nullptr;
    // Here all triangles of the chain are searched, both ends included, and cuts from a lone
    // corner are allowed.
    return CheapestCutOnChain(face, buffer, n);
}
