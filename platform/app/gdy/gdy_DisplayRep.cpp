/*
 * Files display data per instance id and finds or removes it by type name or by what it shows. An
 * id's data stay in filing order, and the lookups return the first match. Removal by kind goes
 * through one helper that also drops an id left without data, so the id count and id list cover
 * only ids that hold some. Instance names live in a separate map and can outlast the data.
 */
#include "app/gdy/gdy_DisplayRep.h"

#include "app/dtf/dtf_DisplayDatum.h"

void gdy_DisplayRep::AddDisplayData(unsigned id, gdy_DisplayData* data) {
    if (!data) {
        // Only the data go; the instance name stays, unlike in RemoveInstanceDisplayData.
        m_Data.erase(id);
        return;
    }
    std::unique_ptr<gdy_DisplayData> taken(data);
    // This may create an empty list for a new id, but one of the two paths below then puts the
    // data in it.
    auto& list = m_Data[id];
    for (auto& d : list)
        if (d->TypeName() == data->TypeName()) {
            // Replacing in place keeps the position, so data filed first stay what GetDisplayData
            // returns. The old object is deleted, and pointers handed out to it end here.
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

gdy_DisplayRep::gdy_DisplayRep(const sesC_DisplayOptions& options) : m_Options(options) {}

void gdy_DisplayRep::RemoveIf(unsigned id, bool (*match)(const gdy_DisplayData&)) {
    auto it = m_Data.find(id);
    if (it == m_Data.end()) return;
    // All matching data of the id are removed, not just the first one that a lookup would return.
    std::erase_if(it->second, [match](const std::unique_ptr<gdy_DisplayData>& d) { return match(*d); });
    if (it->second.empty()) m_Data.erase(it);
}

void gdy_DisplayRep::RemoveInstanceDisplayData(unsigned id) {
    m_Data.erase(id);
    m_Names.erase(id);
}

void gdy_DisplayRep::RemoveGeom(unsigned id) {
    RemoveIf(id, [](const gdy_DisplayData& d) { return d.IsGeom(); });
}

void gdy_DisplayRep::RemoveMesh(unsigned id) {
    RemoveIf(id, [](const gdy_DisplayData& d) { return d.GetMeshDO() != nullptr; });
}

void gdy_DisplayRep::RemoveDatum(unsigned id) {
    RemoveIf(id, [](const gdy_DisplayData& d) { return dynamic_cast<const dtf_DisplayDatum*>(&d) != nullptr; });
}

void gdy_DisplayRep::ClearAllData() {
    // The time stamp, display flags and options are kept.
    m_Data.clear();
    m_Names.clear();
}

std::string gdy_DisplayRep::GetInstanceName(unsigned id) const {
    const auto it = m_Names.find(id);
    return it == m_Names.end() ? std::string() : it->second;
}
