#include "gme/impl/gme_MeshUndoStack.h"

#include <algorithm>

void gme_MeshUndoStack::CacheMesh(const void* featureList, unsigned meshIndex, const gme_Mesh* mesh) {
    m_Entries.push_back({featureList, meshIndex, mesh});
}

void gme_MeshUndoStack::ClearCache(const gme_Mesh* mesh) {
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [mesh](const Entry& e) { return e.mesh == mesh; });
    if (it == m_Entries.end()) return;
    const Entry key = *it;
    std::erase_if(m_Entries, [&key](const Entry& e) {
        return e.featureList == key.featureList && e.meshIndex == key.meshIndex;
    });
}

bool gme_MeshUndoStack::IsCached(const gme_Mesh* mesh) const {
    return std::any_of(m_Entries.begin(), m_Entries.end(), [mesh](const Entry& e) { return e.mesh == mesh; });
}
