/*
 * Keeps feature adapters it does not own in registration order and passes the clearing of
 * selections on to them.
 */
#include "app/ftr/ftr_FeatureEditor.h"

#include <algorithm>

#include "app/ftr/ftr_FeatureAdapter.h"

void ftr_FeatureEditor::AddFeatureAdapter(ftr_FeatureAdapter* adapter) {
    // A second entry would clear the same adapter twice.
    if (!adapter || std::find(m_Adapters.begin(), m_Adapters.end(), adapter) != m_Adapters.end()) return;
    m_Adapters.push_back(adapter);
}

ftr_FeatureAdapter* ftr_FeatureEditor::GetFeatureAdapter(int i) const {
    return i >= 0 && i < NumFeatureAdapters() ? m_Adapters[static_cast<std::size_t>(i)] : nullptr;
}

void ftr_FeatureEditor::ClearSelections() {
    for (ftr_FeatureAdapter* a : m_Adapters) a->ClearSOL();
}
