#include "app/gdy/gdy_DisplayRep.h"

void gdy_DisplayRep::AddDisplayData(unsigned id, gdy_DisplayData* data) {
    if (data)
        m_Data[id].reset(data);
    else
        m_Data.erase(id);
}

gdy_DisplayData* gdy_DisplayRep::GetDisplayData(unsigned id) const {
    auto it = m_Data.find(id);
    return it == m_Data.end() ? nullptr : it->second.get();
}

void gdy_DisplayRep::GetDisplayDataIds(std::vector<unsigned>& ids) const {
    ids.clear();
    for (const auto& [id, data] : m_Data) ids.push_back(id);
}
