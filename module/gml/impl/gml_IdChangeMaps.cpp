/*
 * Keeps one change record per component kind and translates old indices to current ones; every
 * access picks its record through the same kind-to-slot mapping.
 */
#include "gml/impl/gml_IdChangeMaps.h"

#include <algorithm>

namespace {

int Slot(gml_CompType kind) {
    switch (kind) {
        case COEDGE_TYPE: return 1;
        case FACE_TYPE: return 2;
        case CELL_TYPE: return 3;
        // Vertices have no case of their own: they share slot 0 with unknown kinds.
        default: return 0;
    }
}

}  // namespace

void gml_IdChangeMaps::Clear() {
    for (Kind& k : m_Kinds) k = Kind();
}

bool gml_IdChangeMaps::IsEmpty() const {
    for (const Kind& k : m_Kinds)
        if (!k.renumbered.empty() || !k.added.empty() || !k.removed.empty()) return false;
    return true;
}

gml_IdChangeMaps::Kind& gml_IdChangeMaps::Of(gml_CompType kind) { return m_Kinds[Slot(kind)]; }

const gml_IdChangeMaps::Kind& gml_IdChangeMaps::Of(gml_CompType kind) const { return m_Kinds[Slot(kind)]; }

int gml_IdChangeMaps::NewIndex(gml_CompType kind, int oldIndex) const {
    const Kind& k = Of(kind);
    if (auto it = k.renumbered.find(oldIndex); it != k.renumbered.end()) return it->second;
    // With renumbered {5: 3} and removed {7}, index 5 gives 3, 7 gives -1 and 6 stays 6.
    if (std::find(k.removed.begin(), k.removed.end(), oldIndex) != k.removed.end()) return -1;
    return oldIndex;
}
