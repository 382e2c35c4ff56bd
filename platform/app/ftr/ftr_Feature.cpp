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

void ftr_Feature::AddFeatureEntity(int list, const bmg_HitRecord& record) {
    if (list == 0 || list == 1) m_Entities[list].push_back(record);
}

void ftr_Feature::GetFeatureEntities(std::vector<bmg_HitRecord*>& first, std::vector<bmg_HitRecord*>& second) const {
    for (const bmg_HitRecord& r : m_Entities[0]) first.push_back(new bmg_HitRecord(r));
    for (const bmg_HitRecord& r : m_Entities[1]) second.push_back(new bmg_HitRecord(r));
}
