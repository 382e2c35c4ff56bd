// Four-sided faces: a face whose four sides pair up in length and hardly bend is left uncut and
// meshed without transitions when its medial axis is long; otherwise it is cut across the middle
// of its axis or from its most bent side.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_ClassCutParts.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

using namespace as2_cut_parts;

namespace {

// Decides whether a face whose loop falls into four sides stays whole or is cut, and where.
// SplitFourSidedFace checks the side lengths and bends first, then the widths along the medial
// axis; a face that passes and has a long axis is noted as free of transitions and gets no cut.
// Otherwise a strongly bent side is tried first, and a cut across the axis follows only if the
// checks failed and the record array is still empty. The ratios p (sides 0 and 2) and q (sides 1
// and 3) are worked out once, by the first check, and steer the later steps.
constexpr double kNoCut = 50000.0;

// a : b, turned round to be at least 1; infinite when a side has no length.
double SideRatio(double a, double b) {
    // Infinity fails the upper limits on p and q, so a side without length rejects the face with
    // no division by zero.
    if (a <= 0.0 || b <= 0.0) return std::numeric_limits<double>::infinity();
    return a >= b ? a / b : b / a;
}

// Every coedge of the side lies on a common curve with its first.
bool OnOneCurve(const gml_CoedgeList& side) {
    // A side of one coedge passes with nothing compared. The first coedge is read unconditionally,
    // so the list must not be empty; AddSideBendCut asks only for sides of two or more.
    const gml_CoedgeGI* first = side.GetCoedge(0);
    for (int i = 1; i < side.Size(); ++i)
        if (!side.GetCoedge(i)->CommonCurve(*first)) return false;
    return true;
}

// The first of the four sides that holds the coedge, -1 when none does.
int SideOf(const gml_CoedgeGI* coedge, const omu_ObjVarray<gml_CoedgeList>& sides) {
    if (!coedge) return -1;
    for (int i = 0; i < 4 && i < sides.length(); ++i) {
        int at = 0;
        if (sides.at(i)->Member(*coedge, at)) return i;
    }
    return -1;
}

// The node at the start of a chain: the node of its first edge that the second does not
// share (the first edge's start node for a chain of one edge).
const max_MedialAxisNode* ChainStartNode(const max_MedialAxisEdge* const* edges, int count) {
    // The chain must hold at least one edge, because the first is read before the count is looked
    // at.
    const max_MedialAxisEdge* first = edges[0];
    if (count < 2) return first->StartNode();
    const max_MedialAxisEdge* second = edges[1];
    const max_MedialAxisNode* s = first->StartNode();
    return (s == second->StartNode() || s == second->EndNode()) ? first->EndNode() : s;
}

// The chain between junctions from the first J or E node of the axis (the node, or null when
// either is missing); the edges' visited marks are cleared first.
const max_MedialAxisNode* JunctionChain(max_MedialAxis* axis, Chain& chain) {
    const max_MedialAxisNode* node = NodeOfKind(axis, 0, dtr_J_TYPE, dtr_E_TYPE);
    if (!node) return nullptr;
    // Marks left by an earlier walk would make edges look used up, so each request for the chain
    // starts afresh.
    axis->SetMAEdgesVisited(false);
    if (!chain.BetweenJunctions(node)) return nullptr;
    return node;
}

}  // namespace

void as2_AutoSubdivider2D::SplitFourSidedFace(const gml_FaceGI* face, max_MedialAxis* axis,
                                              as2_SplitDataArray* records) {
    Sides sides;
    SplitLoopIntoSides(face, sides.lists, m_WideAngleMin, m_WideAngleMax, sides.angles, sides.count);
    if (sides.count != 4) return;
    double p = 0.0, q = 0.0, r = 0.0;
    bool ok = FourSidedRatiosAcceptable(face, p, q, r, sides.lists, sides.angles);
    // The width check is skipped for a face with well-paired sides that is at least a hundred
    // times longer one way than the other, such as sides of 200, 1, 200 and 1.
    if (ok && !(p < 1.5 && q < 1.5 && r >= 100.0)) ok = FourSidedWidthsMatch(face, axis, sides.lists);
    if (ok && IsLongChainFace(face, axis, 3.0)) {
        AddNoTransitionFace(face);
        return;
    }
    // This also runs for a face that passed the checks but whose axis is not long. Such a face may
    // end with neither a cut nor a no-transition entry.
    AddSideBendCut(face, axis, 70.0, p, q, sides.lists, sides.angles, records);
    if (!ok && records->Count() == 0) AddMidChainCut(face, axis, p, q, sides.lists, records);
}

bool as2_AutoSubdivider2D::FourSidedRatiosAcceptable(const gml_FaceGI* face, double& p, double& q, double& r,
                                                     const omu_ObjVarray<gml_CoedgeList>& sides,
                                                     const omu_ObjVarray<omu_Varray<double>>& sideAngles) {
    // On this exit p, q and r keep the values the caller gave them.
    if (sides.length() < 4 || sideAngles.length() < 4) return false;
    double length[4];
    for (int i = 0; i < 4; ++i) length[i] = sides.at(i)->Length();
    p = SideRatio(length[0], length[2]);
    q = SideRatio(length[1], length[3]);
    r = SideRatio(length[0], length[1]);
    // The sum limits two middling mismatches together: p = 4 and q = 3 pass singly but fail at 7.
    if (p > 5.0 || q > 5.0 || p + q > 6.7) return false;
    if (gml_AllEdgesStraight(face)) return true;
    const double a = (length[0] + length[2]) / 2.0, b = (length[1] + length[3]) / 2.0;
    const double shortAverage = std::min(a, b), longAverage = std::max(a, b);
    // Well-paired sides on a face no more than three times longer than wide are accepted without
    // measuring any bend. Sides of 10, 30, 10 and 30 just qualify.
    if (p <= 2.0 && q <= 2.0 && 3.0 * shortAverage >= longAverage) return true;
    for (int i = 0; i < 4; ++i) {
        double t = 0.0;
        if (!SideTurnExcess(face, *sides.at(i), *sideAngles.at(i), t)) continue;
        // The three limits trade bend against mismatch. With p = 2.5 and an excess of 65, a side
        // of two coedges fails here, while a side of a single coedge passes all three tests.
        if (t > 60.0 && sides.at(i)->Size() > 1 && (p > 2.0 || q > 2.0)) return false;
        if (t > 120.0 && 3.0 * shortAverage <= longAverage) return false;
        if (t > 70.0 && (p > 3.0 || q > 3.0)) return false;
    }
    return true;
}

bool as2_AutoSubdivider2D::FourSidedWidthsMatch(const gml_FaceGI* face, max_MedialAxis* axis,
                                                const omu_ObjVarray<gml_CoedgeList>& sides) {
    Chain chain(axis);
    // Without a chain there are no widths to compare, so the face is not rejected on this ground.
    if (!JunctionChain(axis, chain) || sides.length() < 4) return true;
    double smallest = 0.0, largest = 0.0;
    bool uniform = false;
    IsChainWidthUniform(chain.Edges(), chain.count, smallest, largest, uniform);
    if (uniform) return true;
    double m = SideDelaunayLength(*sides.at(0), axis);
    for (int i = 1; i < 4; ++i) m = std::min(m, SideDelaunayLength(*sides.at(i), axis));
    // The shortest side sets the scale: with m = 4 the chain may be at most 6 at its widest and
    // must be at least 1 at its narrowest.
    return !(1.5 * m < largest || m / 4.0 > smallest);
}

bool as2_AutoSubdivider2D::AddSideBendCut(const gml_FaceGI* face, max_MedialAxis* axis, double bendLimit, double p,
                                          double q, const omu_ObjVarray<gml_CoedgeList>& sides,
                                          const omu_ObjVarray<omu_Varray<double>>& sideAngles,
                                          as2_SplitDataArray* records) {
    // The side that stops the scan and the most bent side can differ. With a limit of 70, a first
    // side on one curve bending 80 stays under its threshold of 84, then a broken side bending 75
    // stops the scan; the cut from a side still starts on the first.
    int mostBent = -1, stopping = -1;
    double largestBend = -1.0, stoppingBend = 0.0;
    for (int i = 0; i < 4 && i < sides.length() && i < sideAngles.length(); ++i) {
        const double bend = SideSubtendedAngle(face, *sides.at(i), *sideAngles.at(i));
        if (bend > largestBend) {
            largestBend = bend;
            mostBent = i;
        }
        const double threshold = (sides.at(i)->Size() < 2 || OnOneCurve(*sides[i])) ? 1.2 * bendLimit : bendLimit;
        if (bend > threshold) {
            stopping = i;
            stoppingBend = bend;
            break;
        }
    }
    // Past this test mostBent is a valid index, since a side over its threshold has also raised
    // largestBend from -1. Bends below 90 are let go when both pairs match closely.
    if (stopping < 0 || (stoppingBend < 90.0 && p < 1.5 && q < 1.5)) return false;

    std::unique_ptr<as2_SplitDataForm> cut;
    double best = kNoCut;
    Chain chain(axis);
    if (JunctionChain(axis, chain)) {
        const max_MedialAxisNode* first = ChainStartNode(chain.Edges(), chain.count);
        const double length = ChainLength(chain.Edges(), chain.count);
        // Only the middle half of the chain is searched, which keeps the cut away from its ends.
        cut.reset(CheapestCutAlongChain(face, first->Triangle(), chain.Edges(), chain.count, 0.25 * length,
                                        0.75 * length));
        if (cut) best = cut->Cost();
    }
    // When the chain gave no cut, best is still kNoCut, so this branch covers that case as well as
    // a dear cut. On equal cost the chain's cut stays.
    if (best > 1000.0) {
        std::unique_ptr<as2_SplitDataForm> fromSide(CheapestCoedgeCut(face, axis, sides.at(mostBent), false));
        if (fromSide && fromSide->Cost() < best) cut = std::move(fromSide);
    }
    // Ownership leaves this method here; the pointer is null when neither search found a cut.
    return AppendCut(records, cut.release());
}

as2_SplitDataForm* as2_AutoSubdivider2D::CheapestCoedgeCut(const gml_FaceGI* face, max_MedialAxis* axis,
                                                           const gml_CoedgeList* coedges, bool allNodeTypes) {
    std::unique_ptr<as2_SplitDataForm> best;
    double bestCost = kNoCut;
    for (int i = 0; i < coedges->Size(); ++i) {
        as2_SplitDataForm* found = nullptr;
        BestCutAlongCoedge(face, coedges->GetCoedge(i), axis, found, allNodeTypes);
        // The record is taken over whatever the finder answered, so a dearer one is deleted at the
        // end of the pass. The caller owns the one returned, or gets null.
        std::unique_ptr<as2_SplitDataForm> cut(found);
        if (cut && cut->Cost() < bestCost) {
            bestCost = cut->Cost();
            best = std::move(cut);
        }
    }
    return best.release();
}

bool as2_AutoSubdivider2D::AddMidChainCut(const gml_FaceGI* face, max_MedialAxis* axis, double p, double q,
                                          const omu_ObjVarray<gml_CoedgeList>& sides, as2_SplitDataArray* records) {
    Chain chain(axis);
    const max_MedialAxisNode* node = JunctionChain(axis, chain);
    if (!node) return false;
    double length = 0.0, smallest = 0.0, largest = 0.0;
    // The call serves to obtain the chain length; its verdict on whether the chain is long is not
    // used.
    IsChainLong(chain.Edges(), chain.count, 3.0, length, smallest, largest);
    std::unique_ptr<as2_SplitDataForm> cut(
        CheapestCutAlongChain(face, node->Triangle(), chain.Edges(), chain.count, 0.2 * length, 0.8 * length));
    // A dear cut, or none at all in the middle stretch: the whole chain is searched.
    if (!cut || cut->Cost() > 2600.0)
        cut.reset(CheapestCutAlongChain(face, node->Triangle(), chain.Edges(), chain.count, 0.0, length));
    // A cut refused by the ratio test is deleted with its holder and leaves the array as it was.
    if (cut && CutRespectsSideRatios(cut.get(), p, q, sides)) AppendCut(records, cut.release());
    return records->Count() > 0;
}

bool as2_AutoSubdivider2D::CutRespectsSideRatios(const as2_SplitDataForm* cut, double p, double q,
                                                 const omu_ObjVarray<gml_CoedgeList>& sides) {
    // The ends matter only for a badly unequal pair. With p = 12 and q = 1, a cut from side 0 to
    // side 2 is refused, and one from side 1 to side 3 is allowed.
    if (p < 10.0 && q < 10.0) return true;
    const dtr_DelPoint* a = cut->GetDPoint1();
    const dtr_DelPoint* b = cut->GetDPoint2();
    if (!a || !b || a->BdyElementType() == dtr_DPOnVertex || b->BdyElementType() == dtr_DPOnVertex) return true;
    // An end on none of the four sides gives -1, which matches neither pair, so the cut is
    // allowed.
    const int from = SideOf(cut->GetStartCoedge(), sides), to = SideOf(cut->GetEndCoedge(), sides);
    if (((from == 0 && to == 2) || (from == 2 && to == 0)) && p > 10.0) return false;
    if (((from == 1 && to == 3) || (from == 3 && to == 1)) && q > 10.0) return false;
    return true;
}
