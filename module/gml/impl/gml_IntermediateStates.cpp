/*
 * Holds the stored models in a map ordered by key, so that listing runs upwards and trimming works
 * from the top end.
 */
#include "gml/impl/gml_IntermediateStates.h"

#include "gml/impl/gml_GeometricModel.h"

gml_IntermediateStates::gml_IntermediateStates() = default;

// Defined here because destroying the unique_ptr values needs the complete gml_GeometricModel.
gml_IntermediateStates::~gml_IntermediateStates() = default;

void gml_IntermediateStates::AddState(int key, gml_GeometricModel* model) {
    if (!model) return;
    m_States[key].reset(model);
}

gml_GeometricModel* gml_IntermediateStates::GetState(int key) const {
    auto it = m_States.find(key);
    return it == m_States.end() ? nullptr : it->second.get();
}

void gml_IntermediateStates::GetFeatureIds(std::vector<int>& keys) const {
    keys.clear();
    keys.reserve(m_States.size());
    for (const auto& kv : m_States) keys.push_back(kv.first);
}

void gml_IntermediateStates::DeleteState(int key) { m_States.erase(key); }

std::vector<int> gml_IntermediateStates::DeleteStates(int key) {
    std::vector<int> deleted;
    // The last key is the largest: with keys 2, 5, 9 and key 4 this deletes 9, then 5, and stops
    // at 2.
    while (!m_States.empty() && m_States.rbegin()->first > key) {
        auto last = std::prev(m_States.end());
        deleted.push_back(last->first);
        m_States.erase(last);
    }
    return deleted;
}
