#pragma once
// The display representation of a feature list: display data by id (the instance id of what it
// shows), owned by the representation. Display data that shows a mesh hands out its mesh
// display object.
#include <map>
#include <memory>
#include <vector>

class bmg_MeshDO;
class dtf_DisplayDatum;

class ftr_DisplayData {
public:
    virtual ~ftr_DisplayData() = default;
    // The mesh display object, null for display data that shows no mesh.
    virtual bmg_MeshDO* GetMeshDO() { return nullptr; }
    virtual const bmg_MeshDO* GetMeshDO() const { return nullptr; }
};

class ftr_DisplayRep {
public:
    ftr_DisplayRep() = default;
    ftr_DisplayRep(const ftr_DisplayRep&) = delete;
    ftr_DisplayRep& operator=(const ftr_DisplayRep&) = delete;

    // Files display data under the id (taken over; it replaces what was there; null removes).
    void AddDisplayData(unsigned id, ftr_DisplayData* data);
    ftr_DisplayData* GetDisplayData(unsigned id) const;
    // The ids that hold display data, ascending (replaces the list's content).
    void GetDisplayDataIds(std::vector<unsigned>& ids) const;
    int NumDisplayData() const { return static_cast<int>(m_Data.size()); }
    // The display data of the datums under the id, null when the id holds none or other data.
    dtf_DisplayDatum* GetDatum(unsigned id) const;

private:
    std::map<unsigned, std::unique_ptr<ftr_DisplayData>> m_Data;
};
