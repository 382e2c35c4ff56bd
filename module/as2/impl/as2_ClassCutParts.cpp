/*
 * Looks up nodes and edge chains on a medial axis and hands finished cuts to a record array. A
 * Chain reuses one buffer for its queries, so each new query overwrites the chain found before.
 */
#include "as2/impl/as2_ClassCutParts.h"

#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisNode.h"

namespace as2_cut_parts {

const max_MedialAxisNode* NodeOfKind(const max_MedialAxis* axis, int skip, dtr_TriType a, dtr_TriType b) {
    for (const max_MedialAxisNode* node : axis->MANodes()) {
        const dtr_TriType type = node->Triangle()->type();
        if (type != a && type != b) continue;
        // The skip counts matching nodes only: with matches at nodes 2, 5 and 7, a skip of 1
        // passes node 2 and returns node 5.
        if (skip-- == 0) return node;
    }
    return nullptr;
}

double NodeRadius(const max_MedialAxisNode* node) {
    return const_cast<dtr_DelTri*>(node->Triangle())->GetVirtualRadius();
}

bool AppendCut(as2_SplitDataArray* records, as2_SplitDataForm* cut) {
    if (!cut) return false;
    // Once accepted, the cut belongs to the array and the caller must not delete it.
    if (records->Append(cut)) return true;
    delete cut;
    return false;
}

Chain::Chain(const max_MedialAxis* axis)
    : axis(axis), edges(static_cast<std::size_t>(axis->NumMAEdges()) + 1, nullptr) {}

// The axis's queries write from the slot `count` names: each chain starts at slot 0.
bool Chain::ToKind(const max_MedialAxisNode* start, dtr_TriType kind) {
    count = 0;
    // A chain without edges counts as not found, even if the axis reports success.
    return axis->GetChainMAEdges(start, kind, true, Edges(), count) && count > 0;
}

bool Chain::ToConvexCorner(const max_MedialAxisNode* start) {
    count = 0;
    return axis->GetChainMAEdgesToCnvxCrnr(start, true, Edges(), count) && count > 0;
}

bool Chain::BetweenJunctions(const max_MedialAxisNode* start) {
    count = 0;
    return axis->GetChainBtwnJs(start, true, Edges(), count) && count > 0;
}

}  // namespace as2_cut_parts
