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
        if (skip-- == 0) return node;
    }
    return nullptr;
}

double NodeRadius(const max_MedialAxisNode* node) {
    return const_cast<dtr_DelTri*>(node->Triangle())->GetVirtualRadius();
}

bool AppendCut(as2_SplitDataArray* records, as2_SplitDataForm* cut) {
    if (!cut) return false;
    if (records->Append(cut)) return true;
    delete cut;
    return false;
}

Chain::Chain(const max_MedialAxis* axis) : edges(static_cast<std::size_t>(axis->NumMAEdges()) + 1, nullptr) {}

}  // namespace as2_cut_parts
