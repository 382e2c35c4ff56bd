#include "app/ftr/ftr_Feature.h"

ftr_Feature::ftr_Feature() = default;
ftr_Feature::~ftr_Feature() = default;

ftr_PersIdMap* ftr_Feature::GetPersIdMap(int kind) const {
    if (kind < 0 || kind >= kPersIdMapKinds) return nullptr;
    return m_PersIdMaps[kind].get();
}

ftr_PersIdMap* ftr_Feature::CreatePersIdMap(int kind) {
    if (kind < 0 || kind >= kPersIdMapKinds) return nullptr;
    if (!m_PersIdMaps[kind]) m_PersIdMaps[kind] = std::make_unique<ftr_PersIdMap>();
    return m_PersIdMaps[kind].get();
}
