#include "app/gdy/gdy_DisplayRep.h"

#include "app/dtf/dtf_DisplayDatum.h"

void gdy_DisplayRep::AddDisplayData(unsigned id, gdy_DisplayData* data) {
    if (!data) {
        m_Data.erase(id);
        return;
    }
    std::unique_ptr<gdy_DisplayData> taken(data);
    auto& list = m_Data[id];
    for (auto& d : list)
        if (d->TypeName() == data->TypeName()) {
            d = std::move(taken);
            return;
        }
    list.push_back(std::move(taken));
}

gdy_DisplayData* gdy_DisplayRep::GetDisplayData(unsigned id) const {
    auto it = m_Data.find(id);
    return it == m_Data.end() || it->second.empty() ? nullptr : it->second.front().get();
}

gdy_DisplayData* gdy_DisplayRep::GetDisplayDataByType(unsigned id, const std::string& typeName) const {
    auto it = m_Data.find(id);
    if (it == m_Data.end()) return nullptr;
    for (const auto& d : it->second)
        if (d->TypeName() == typeName) return d.get();
    return nullptr;
}

gdy_DisplayData* gdy_DisplayRep::GetGeom(unsigned id) const {
    auto it = m_Data.find(id);
    if (it != m_Data.end())
        for (const auto& d : it->second)
            if (d->IsGeom()) return d.get();
    return nullptr;
}

gdy_DisplayData* gdy_DisplayRep::GetMesh(unsigned id) const {
    auto it = m_Data.find(id);
    if (it != m_Data.end())
        for (const auto& d : it->second)
            if (d->GetMeshDO()) return d.get();
    return nullptr;
}

void gdy_DisplayRep::GetDisplayDataIds(std::vector<unsigned>& ids) const {
    ids.clear();
    for (const auto& [id, data] : m_Data) ids.push_back(id);
}

dtf_DisplayDatum* gdy_DisplayRep::GetDatum(unsigned id) const {
    auto it = m_Data.find(id);
    if (it == m_Data.end()) return nullptr;
    for (const auto& d : it->second)
        if (auto* datum = dynamic_cast<dtf_DisplayDatum*>(d.get())) return datum;
    return nullptr;
}
