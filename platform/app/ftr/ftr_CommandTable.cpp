/*
 * Counts invalidations per pair of list and instance id, so whoever recorded an earlier number can
 * tell that its sets are stale.
 */
#include "app/ftr/ftr_CommandTable.h"

ftr_CommandTable& ftr_CommandTable::Instance() {
    static ftr_CommandTable table;
    return table;
}

void ftr_CommandTable::InvalidateMeshSets(const ftr_FeatureList* list, unsigned id) {
    if (list) ++m_Generations[{list, id}];
}

unsigned ftr_CommandTable::MeshSetGeneration(const ftr_FeatureList* list, unsigned id) const {
    // Uses find, not operator[], so that asking adds no entry.
    auto it = m_Generations.find({list, id});
    return it == m_Generations.end() ? 0u : it->second;
}

void ftr_CommandTable::Forget(const ftr_FeatureList* list) {
    // Takes the iterator erase returns, since the erased one is no longer valid.
    for (auto it = m_Generations.begin(); it != m_Generations.end();)
        it = it->first.first == list ? m_Generations.erase(it) : std::next(it);
}
