#pragma once
// The presentation object of the datums on one display page: the ids of the datums it draws, in
// drawing order.
#include <vector>

class dtf_DatumPDO {
public:
    dtf_DatumPDO() = default;
    explicit dtf_DatumPDO(std::vector<unsigned> datumIds) : m_Ids(std::move(datumIds)) {}

    // The datum ids the page shows (replaces the list's content).
    void GetDatumIDs(std::vector<unsigned>& ids) const { ids = m_Ids; }
    void SetDatumIDs(std::vector<unsigned> ids) { m_Ids = std::move(ids); }

private:
    std::vector<unsigned> m_Ids;
};
