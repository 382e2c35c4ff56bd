// Class 5, 6 and 7 faces: faces whose medial axis has junctions and ends in combinations a mesher
// cannot take as they are. Each strategy tries a fixed series of finders, stops at the first that
// yields a cut, and applies what it found.
#include <algorithm>
#include <memory>
#include <vector>

#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_ClassCutParts.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

using namespace as2_cut_parts;

namespace {

// Turns the shape of a face's medial axis into cut records and applies them. A strategy first
// turns away faces with a nearly vanishing side, then lets its finders fill one record array, each
// later finder running only while that array is still empty, and hands the array to the common
// last step, which refines and applies it. The finders walk chains of medial-axis edges from
// junction or end nodes and keep the cheapest cut within a window scaled by the node's radius. The
// visited marks on those edges are shared state between walks, so where and when they are reset
// decides which chains a finder can still meet.
bool IsPlane(const gml_FaceGI* face) { return face->Type() == 1; }

// The node at the far end of a chain that leaves `from`: for one edge its other node, else the
// node of the last edge that the edge before it does not share.
const max_MedialAxisNode* FarNode(const max_MedialAxisNode* from, const max_MedialAxisEdge* const* edges, int count) {
    // The count must be at least 1, since the last edge is read before anything is tested.
    const max_MedialAxisEdge* last = edges[count - 1];
    if (count == 1) return last->GetOtherNode(from);
    const max_MedialAxisEdge* before = edges[count - 2];
    const max_MedialAxisNode* s = last->StartNode();
    // With edges A-B then B-C, the last edge may be stored as B-C or C-B. If its start is B,
    // shared with the edge before, the far node is its end C; if its start is C, that is already
    // the answer.
    return (s == before->StartNode() || s == before->EndNode()) ? last->EndNode() : s;
}

// Up to `most` chains from the junction towards an E node (the edges' visited marks as the caller
// left them), stopping at the first missing one; each chain longer than three mean widths offers
// its cheapest cut from 0.4 r to the smaller of 1.5 r and 0.8 of its length, r the junction's
// radius.
void CutsTowardsEnds(as2_AutoSubdivider2D& sub, const gml_FaceGI* face, max_MedialAxis* axis,
                     const max_MedialAxisNode* junction, int most, as2_SplitDataArray* records) {
    Chain chain(axis);
    const double r = NodeRadius(junction);
    for (int k = 0; k < most; ++k) {
        if (!chain.ToKind(junction, dtr_E_TYPE)) break;
        double length = 0.0, smallest = 0.0, largest = 0.0;
        // A short chain uses up one of the permitted tries but does not end the search. The call
        // also fills in the length that caps the window below.
        if (!sub.IsChainLong(chain.Edges(), chain.count, 3.0, length, smallest, largest)) continue;
        // With r = 2 and a length of 10 the window is 0.8 to 3.0; with a length of 3 the cap takes
        // over and it ends at 2.4, short of the chain's far end.
        AppendCut(records, sub.CheapestCutAlongChain(face, junction->Triangle(), chain.Edges(), chain.count, 0.4 * r,
                                                     std::min(1.5 * r, 0.8 * length)));
    }
}

}  // namespace

// Takes ownership of the array, so callers pass it with release() and must not touch it
// afterwards; it is freed on each way out, exceptions included.
bool as2_AutoSubdivider2D::ApplyClassCuts(const gml_FaceGI* face, as2_SplitDataArray* records) {
    std::unique_ptr<as2_SplitDataArray> owned(records);
    // False tells the class sweep that nothing was cut. It then settles a class 5 or 6 face for
    // good, while a class 7 face stays open for another look.
    if (owned->Count() == 0) return false;
    RefineSplitEnds(face, owned.get());
    ApplySplits(owned.get(), true);
    return true;
}

bool as2_AutoSubdivider2D::HasDegenerateSide(const gml_FaceGI* face) {
    Sides sides;
    SplitLoopIntoSidesPlain(face, sides.lists, m_WideAngleMin, m_WideAngleMax, sides.count);
    // Other side counts are never reported as degenerate, however short a side is. The test also
    // guarantees that side 0 exists before its length is read.
    if (sides.count < 3 || sides.count > 6) return false;
    double shortest = sides[0].Length();
    for (int i = 1; i < sides.count; ++i) shortest = std::min(shortest, sides[i].Length());
    const int type = face->Type();
    // The bound depends on the surface type: a shortest side of 0.00003 passes on types 1 and 2
    // but makes a face of another type degenerate, and its strategy then leaves it uncut.
    return shortest < ((type == 1 || type == 2) ? 0.00001 : 0.00005);
}

bool as2_AutoSubdivider2D::SplitClass5Face(gml_GeometricModel* model, const gml_FaceGI* face) {
    if (HasDegenerateSide(face)) return false;
    max_MedialAxis* axis = GetMedialAxis(face);
    std::unique_ptr<as2_SplitDataArray> records(new as2_SplitDataArray(4));
    JunctionAndTwoEndsCut(face, axis, records.get());
    // The array's count decides whether to go on, not the finder's return value, so the order of
    // these lines is the order of preference.
    if (records->Count() == 0) AddCornerChainCuts(face, 6.0, 2, axis, records.get());
    if (records->Count() == 0) SplitFourSidedFace(face, axis, records.get());
    return ApplyClassCuts(face, records.release());
}

bool as2_AutoSubdivider2D::SplitClass6Face(gml_GeometricModel* model, const gml_FaceGI* face, bool& reflex) {
    // Cleared before the first return so the caller can read it on any outcome. A true value makes
    // the class sweep set the flag that widens the next call's choice of recursion faces.
    reflex = false;
    if (HasDegenerateSide(face)) return false;
    max_MedialAxis* axis = GetMedialAxis(face);
    const max_MedialAxisNode* junction = NodeOfKind(axis, 0, dtr_J_TYPE);
    if (!junction) return false;
    std::unique_ptr<as2_SplitDataArray> records(new as2_SplitDataArray(2));
    // CutsTowardsEnds does not reset the marks itself, so marks left by earlier walks over this
    // axis must be cleared here.
    axis->SetMAEdgesVisited(false);
    CutsTowardsEnds(*this, face, axis, junction, 2, records.get());
    if (records->Count() == 0) AddCornerChainCuts(face, 4.0, 3, axis, records.get());
    if (records->Count() == 0) JunctionCuts(face, axis, records.get(), reflex);
    if (records->Count() == 0) AppendCut(records.get(), CheapestJunctionChainCut(face, 4.0, axis));
    return ApplyClassCuts(face, records.release());
}

bool as2_AutoSubdivider2D::SplitClass7Face(gml_GeometricModel* model, const gml_FaceGI* face, bool& reflex) {
    reflex = false;
    if (HasDegenerateSide(face)) return false;
    max_MedialAxis* axis = GetMedialAxis(face);
    const max_MedialAxisNode* first = NodeOfKind(axis, 0, dtr_J_TYPE);
    const max_MedialAxisNode* second = NodeOfKind(axis, 1, dtr_J_TYPE);
    if (!first) return false;
    std::unique_ptr<as2_SplitDataArray> records(new as2_SplitDataArray(3));
    // With two junctions the chain joining them is preferred, and chains towards the ends are
    // tried only if it gives no cut. With one junction up to three end chains are tried at once.
    if (second) {
        Chain chain(axis);
        const double r = NodeRadius(first);
        axis->SetMAEdgesVisited(false);
        if (chain.ToKind(first, dtr_J_TYPE))
            AppendCut(records.get(),
                      CheapestCutAlongChain(face, first->Triangle(), chain.Edges(), chain.count, 0.2 * r, 1.5 * r));
        if (records->Count() == 0) {
            // The walk between the junctions may have marked edges that the end chains need. One
            // reset serves both calls below, so the second junction does not take up edges already
            // walked from the first.
            axis->SetMAEdgesVisited(false);
            CutsTowardsEnds(*this, face, axis, first, 1, records.get());
            CutsTowardsEnds(*this, face, axis, second, 1, records.get());
        }
    } else {
        CutsTowardsEnds(*this, face, axis, first, 3, records.get());
    }
    if (records->Count() == 0) AddCornerChainCuts(face, 6.0, 4, axis, records.get());
    // All or nothing: a penalty above 500 at one corner of the junction's triangle rejects all
    // three cuts. It needs a single junction because the cuts meet at that triangle's centre.
    if (records->Count() == 0 && !second) AddThreeWayCut(face, first, 500.0, records.get());
    // The last resort works only on planes and above the deepest recursion level. Its cut ends at
    // a point inside the face, and the reflex flag is raised only when the record was really
    // added.
    if (records->Count() == 0 && AddJunctionCentreCut(face, axis, records.get())) reflex = true;
    return ApplyClassCuts(face, records.release());
}

bool as2_AutoSubdivider2D::JunctionAndTwoEndsCut(const gml_FaceGI* face, max_MedialAxis* axis,
                                                 as2_SplitDataArray* records) {
    int junctions = 0, ends = 0;
    const max_MedialAxisNode* junction = nullptr;
    for (const max_MedialAxisNode* node : axis->MANodes()) {
        const dtr_TriType type = node->Triangle()->type();
        if (type == dtr_J_TYPE) {
            ++junctions;
            junction = node;
        } else if (type == dtr_E_TYPE) {
            ++ends;
        }
    }
    // Past this test the remembered node is the only junction, so it does not matter that the loop
    // keeps the last one found.
    if (junctions != 1 || ends != 2) return false;
    axis->SetMAEdgesVisited(false);
    // One slot more than there are nodes: a chain closing on its first node lists it twice.
    std::vector<const max_MedialAxisNode*> buffer(static_cast<std::size_t>(axis->NumMANodes()) + 1, nullptr);
    bool junctionPair = false;
    const bool added = WalkJunctionChains(face, axis, junction, buffer.data(), records, junctionPair);
    return added && records->Count() > 0;
}

double as2_AutoSubdivider2D::CornerChainFactor(const gml_FaceGI* face, const dtr_DelTri* corner,
                                               double lengthFactor) const {
    double factor = lengthFactor;
    for (int i = 0; i < 3; ++i) {
        const dtr_DelPoint* point = corner->GetDPoint(i);
        // The owner may be cast to a coedge only for a point lying on an edge, so this test must
        // come before the cast below.
        if (!point || point->BdyElementType() != dtr_DPOnEdge) continue;
        const auto* coedge = static_cast<const gml_CoedgeGI*>(point->BdyElementOwner());
        if (!coedge || coedge->Type() == 1) continue;
        factor = IsPlane(face) ? 6.0 : 8.0;
        break;
    }
    // On a plane the factor can only fall, elsewhere only rise. Given 4.0 and a corner point on a
    // coedge whose type is not 1, a plane keeps min(4, 6) = 4 while another face gets max(4, 8) =
    // 8. Without such a coedge the given factor comes back unchanged.
    return IsPlane(face) ? std::min(lengthFactor, factor) : std::max(lengthFactor, factor);
}

bool as2_AutoSubdivider2D::AddCornerChainCuts(const gml_FaceGI* face, double lengthFactor, int nodeLimit,
                                              max_MedialAxis* axis, as2_SplitDataArray* records) {
    std::vector<const max_MedialAxisNode*> nodes;
    for (int k = 0; k < nodeLimit; ++k) {
        const max_MedialAxisNode* node = NodeOfKind(axis, k, dtr_J_TYPE, dtr_E_TYPE);
        if (!node) break;
        nodes.push_back(node);
    }
    if (nodes.empty()) return false;
    // One reset covers all the nodes, so a chain walked from one node is not offered again from a
    // later one.
    axis->SetMAEdgesVisited(false);
    Chain chain(axis);
    for (const max_MedialAxisNode* node : nodes) {
        for (int k = 0; k < 2; ++k) {
            if (!chain.ToConvexCorner(node)) break;
            const max_MedialAxisEdge* last = chain.Edges()[chain.count - 1];
            const dtr_DelTri* corner = last->StartNode()->Triangle();
            // The chain's last edge may be stored in either direction. If its start node is not of
            // a corner type, the corner is taken to be at its end.
            if (corner->type() != dtr_C_TYPE && corner->type() != dtr_CE_TYPE) corner = last->EndNode()->Triangle();
            const double factor = CornerChainFactor(face, corner, lengthFactor);
            double length = 0.0, smallest = 0.0, largest = 0.0;
            if (!IsChainLong(chain.Edges(), chain.count, factor, length, smallest, largest)) continue;
            const double r = NodeRadius(node);
            std::unique_ptr<as2_SplitDataForm> cut(CheapestCutAlongChain(
                face, node->Triangle(), chain.Edges(), chain.count, 0.0, std::min(2.0 * r, 0.8 * length)));
            // A corner is cut off only by a cut of acceptable cost: any cheaper than unusable
            // cuts the corners of a plain square, then the corners of its pieces, until the
            // split cap of the input face ends it.
            if (cut && cut->Cost() < m_MinSplitQuality) AppendCut(records, cut.release());
        }
    }
    return records->Count() > 0;
}

// The caller owns the result, which is null when no chain is long enough or none gives a cut.
// Unlike the corner chains, there is no upper bound on the cost, so this suits a last attempt.
as2_SplitDataForm* as2_AutoSubdivider2D::CheapestJunctionChainCut(const gml_FaceGI* face, double lengthFactor,
                                                                  max_MedialAxis* axis) {
    std::unique_ptr<as2_SplitDataForm> best;
    axis->SetMAEdgesVisited(false);
    Chain chain(axis);
    for (const max_MedialAxisNode* node : axis->MANodes()) {
        if (node->NumEdges() != 3) continue;
        const double r = NodeRadius(node);
        for (int k = 0; k < 3; ++k) {
            if (!chain.ToKind(node, dtr_F_TYPE)) break;
            double length = 0.0, smallest = 0.0, largest = 0.0;
            if (!IsChainLong(chain.Edges(), chain.count, lengthFactor, length, smallest, largest)) continue;
            std::unique_ptr<as2_SplitDataForm> cut(CheapestCutAlongChain(
                face, node->Triangle(), chain.Edges(), chain.count, 0.0, std::min(2.0 * r, 0.8 * length)));
            // The strict comparison keeps the first cut found among equals, and the replaced one
            // is freed by the move.
            if (cut && (!best || cut->Cost() < best->Cost())) best = std::move(cut);
        }
    }
    return best.release();
}

void as2_AutoSubdivider2D::JunctionCuts(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* records,
                                        bool& reflex) {
    if (!IsPlane(face)) return;
    // The negative start value marks that no node with three edges was found, in which case the
    // face is left alone.
    double widest = -1.0;
    for (const max_MedialAxisNode* node : axis->MANodes())
        if (node->NumEdges() == 3) widest = std::max(widest, NodeRadius(node));
    if (widest < 0.0) return;

    Sides sides;
    SplitLoopIntoSides(face, sides.lists, m_NarrowAngleMin, m_NarrowAngleMax, sides.angles, sides.count);
    if (sides.count < 1) return;
    int shortest = 0, longest = 0;
    for (int i = 1; i < sides.count; ++i) {
        const double length = sides[i].Length();
        if (length < sides[shortest].Length())
            shortest = i;
        else if (length > sides[longest].Length())
            longest = i;
    }
    const double shortLength = sides[shortest].Length(), longLength = sides[longest].Length();

    const max_MedialAxisNode* junction = NodeOfKind(axis, 0, dtr_J_TYPE);
    if (!junction) return;
    // Twice the shortest side is compared with the widest junction radius: with a radius of 10, a
    // side of 4 leads to the centre cut, while a side of 6 goes on to the ratio test.
    if (2.0 * shortLength < widest) {
        if (AppendCut(records, JunctionCentreCut(face, junction))) reflex = true;
    } else if (5.0 * shortLength < longLength) {
        axis->SetMAEdgesVisited(false);
        Chain chain(axis);
        const double r = NodeRadius(junction);
        std::unique_ptr<as2_SplitDataForm> chainCut;
        for (int k = 0; k < 2; ++k) {
            if (!chain.ToKind(junction, dtr_E_TYPE)) break;
            const max_MedialAxisNode* far = FarNode(junction, chain.Edges(), chain.count);
            // Only a chain whose far node touches the longest side and not the shortest is used.
            // The first match ends the search, even if it gives no cut.
            if (!far || !NodeTouchesCoedges(far, sides.lists.at(longest)) ||
                NodeTouchesCoedges(far, sides.lists.at(shortest)))
                continue;
            const double length = ChainLength(chain.Edges(), chain.count);
            chainCut.reset(CheapestCutAlongChain(face, junction->Triangle(), chain.Edges(), chain.count, 0.0,
                                                 std::min(2.0 * r, 0.6 * length)));
            break;
        }
        // A chain cut under both limits is taken without computing the centre cut. Otherwise the
        // two compete on cost, and a tie goes to the chain cut.
        if (chainCut && chainCut->GetBSQM() < 300.0 && chainCut->GetPenalty() < 650.0) {
            AppendCut(records, chainCut.release());
        } else {
            std::unique_ptr<as2_SplitDataForm> centreCut(JunctionCentreCut(face, junction));
            if (centreCut && (!chainCut || centreCut->Cost() < chainCut->Cost())) {
                if (AppendCut(records, centreCut.release())) reflex = true;
            } else {
                AppendCut(records, chainCut.release());
            }
        }
    }
    // Strongly turning sides are considered only when the length tests above produced nothing;
    // here more than one side may add a cut, each needing a cost below 3600.
    if (records->Count() > 0) return;
    for (int i = 0; i < sides.count; ++i) {
        double turn = 0.0;
        if (!SideTurnExcess(face, sides[i], *sides.angles.at(i), turn) || turn <= 120.0) continue;
        std::unique_ptr<as2_SplitDataForm> cut(CheapestCoedgeCut(face, axis, sides.lists.at(i), true));
        if (cut && cut->Cost() < 3600.0) AppendCut(records, cut.release());
    }
}

// Tests the three corners of the node's Delaunay triangle rather than the node's own position, as
// it is those corners that lie on the boundary.
bool as2_AutoSubdivider2D::NodeTouchesCoedges(const max_MedialAxisNode* node, const gml_CoedgeList* coedges) {
    for (int i = 0; i < 3; ++i) {
        const dtr_DelPoint* point = node->Triangle()->GetDPoint(i);
        if (!point) continue;
        for (int k = 0; k < coedges->Size(); ++k)
            if (point->IsOnCoedge(coedges->GetCoedge(k))) return true;
    }
    return false;
}
