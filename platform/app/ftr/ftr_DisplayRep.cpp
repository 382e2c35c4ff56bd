/*
 * Owns display objects in a map ordered by id; lookups hand out plain pointers that end with their
 * entry.
 */
#include "app/ftr/ftr_DisplayRep.h"

#include "app/dtf/dtf_DisplayDatum.h"

void ftr_DisplayRep::AddDisplayData(unsigned id, ftr_DisplayData* data) {
    if (data)
        m_Data[id].reset(data);
    else
        m_Data.erase(id);
}

ftr_DisplayData* ftr_DisplayRep::GetDisplayData(unsigned id) const {
    auto it = m_Data.find(id);
    return it == m_Data.end() ? nullptr : it->second.get();
}

void ftr_DisplayRep::GetDisplayDataIds(std::vector<unsigned>& ids) const {
    ids.clear();
    for (const auto& [id, data] : m_Data) ids.push_back(id);
}

// The cast of a null pointer is null, so a missing id needs no test of its own.
dtf_DisplayDatum* ftr_DisplayRep::GetDatum(unsigned id) const { return dynamic_cast<dtf_DisplayDatum*>(GetDisplayData(id)); }
