// Faces with a side that turns too much to be meshed as one side: the side is a run of coedges
// of the outer loop between sharp corners, and the face is cut from the point of that side where
// the cheapest cut starts.
#include <memory>
#include <vector>

#include "app/omu/omu_Varray.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_ClassCutParts.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"

namespace {

constexpr double kUnusable = 50000.0;
constexpr int kStraight = 1;
constexpr int kCircular = 2;

}  // namespace

void as2_AutoSubdivider2D::SplitCurvedSides() {
    if (!m_FaceMATable) return;
    for (int row = 0; row < m_FaceMATable->Size(); ++row) m_FaceMATable->SetSettled(row, false);
    // A sweep follows another only when the one before found a side to cut and the working faces
    // grew meanwhile: a cut refused by the acceptance test adds no face and ends the strategy.
    bool found = false;
    int countBefore = -1;
    while (m_Faces.length() > 0) {
        const int countNow = m_Faces.length();
        if (countBefore >= 0 && (!found || countNow == countBefore)) break;
        countBefore = countNow;
        found = false;
        for (int i = 0; i < m_Faces.length(); ++i) {
            CheckInterrupt();
            const auto* face = static_cast<const gml_FaceGI*>(m_Faces.at(i));
            max_MedialAxis* axis = GetMedialAxis(face);
            if (m_FaceMATable->IsSettled(m_FaceMATable->Find(face))) continue;
            as2_cut_parts::Sides sides;
            SplitLoopIntoSides(face, sides.lists, m_NarrowAngleMin, m_NarrowAngleMax, sides.angles, sides.count);
            for (int s = 0; s < sides.lists.length() && s < sides.angles.length(); ++s) {
                const gml_CoedgeList* side = sides.lists.at(s);
                if (!side || side->Size() <= 1 || !IsSideTooCurved(face, *side, *sides.angles.at(s))) continue;
                if (SplitCurvedSide(face, side, axis)) {
                    found = true;
                    break;
                }
            }
        }
    }
}

bool as2_AutoSubdivider2D::SplitCurvedSide(const gml_FaceGI* face, const gml_CoedgeList* side, max_MedialAxis* axis) {
    const int n = side ? side->Size() : 0;
    if (n <= 1) return false;

    // A long class-5 face bounded by circular arcs is left to the class strategies.
    const int row = m_FaceMATable ? m_FaceMATable->Find(face) : -1;
    if (row >= 0 && m_FaceMATable->GetClass(row) == 5) {
        bool allCircular = true;
        for (int i = 0; i < n && allCircular; ++i) allCircular = side->GetCoedge(i)->Type() == kCircular;
        if (allCircular && IsLongChainFace(face, axis, 6.0)) return false;
    }

    std::vector<double> position(std::size_t(n), 0.0);
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        position[std::size_t(i)] = total;
        total += side->GetCoedge(i)->EdgeLength();
    }
    if (!(total > SmallestRadiusAlongSide(*side, axis, face))) return false;

    const gml_CoedgeGI* first = side->GetCoedge(0);
    const gml_CoedgeGI* before = first->Previous();
    // A side listed against the loop's direction has its second coedge before its first.
    if (before == side->GetCoedge(1)) before = first->Next();

    std::unique_ptr<bool[]> examined(new bool[std::size_t(n)]);
    SideCoedgesToExamine(*side, examined.get());
    std::unique_ptr<as2_SplitDataForm> best;
    double bestCost = kUnusable;
    for (int i = 0; i < n; ++i) {
        const gml_CoedgeGI* coedge = side->GetCoedge(i);
        if (examined[std::size_t(i)]) {
            as2_SplitDataForm* found = nullptr;
            if (BestCutAlongCoedge(face, coedge, axis, found, false) && found) {
                std::unique_ptr<as2_SplitDataForm> cut(found);
                ReviseEndPenalty(coedge, before, cut.get(), total, position[std::size_t(i)]);
                if (cut->Cost() < bestCost) {
                    bestCost = cut->Cost();
                    best = std::move(cut);
                }
            }
        }
        before = coedge;
    }
    if (!best) return false;
    if (IsSplitAcceptable(best.get())) {
        SnapSplitEnds(face, best.get());
        ApplySplit(best.get(), true);
    }
    return true;
}

void as2_AutoSubdivider2D::SideCoedgesToExamine(const gml_CoedgeList& side, bool* examined) {
    const int n = side.Size();
    int lastCurved = 0;
    for (int i = 0; i < n; ++i)
        if (side.GetCoedge(i)->Type() != kStraight) lastCurved = i;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        examined[i] = side.GetCoedge(i)->Type() != kStraight || (any && i < lastCurved);
        any = any || examined[i];
    }
}
