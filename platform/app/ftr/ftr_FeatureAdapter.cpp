/*
 * Holds the selection as owned hit records, looks features up in it, and decides whether a pick
 * may select a feature.
 */
#include "app/ftr/ftr_FeatureAdapter.h"

#include "app/ftr/ftr_FeatureList.h"

ftr_FeatureAdapter::~ftr_FeatureAdapter() = default;

void ftr_FeatureAdapter::ClearSOL() { m_Selections.clear(); }

const ftr_FeatureHitRecord* ftr_FeatureAdapter::GetNthFeatureSelection(int n) const {
    return n >= 0 && n < NumSelections() ? m_Selections[static_cast<std::size_t>(n)].get() : nullptr;
}

bool ftr_FeatureAdapter::FindFeatureId(unsigned featureId) const {
    for (const auto& s : m_Selections)
        if (s->FeatureId() == featureId) return true;
    return false;
}

bool ftr_FeatureAdapter::CheckInstanceFeaturePicking(unsigned featureId, unsigned instanceId) const {
    // With instances 4 and 7 pickable, a pick on 5 is refused here.
    if (!m_Pickable.empty() && !m_Pickable.count(instanceId)) return false;
    // Without a list or a matching feature, nothing counts as suppressed.
    const ftr_Feature* feature = m_FeatureList ? m_FeatureList->Get(featureId) : nullptr;
    return !(feature && feature->IsSuppressed());
}
