#pragma once
// The display representation of a feature list: display data by id (the instance id of what it
// shows), owned by the representation. Display data that shows a mesh hands out its mesh
// display object.
#include <map>
#include <memory>
#include <vector>

class bmg_MeshDO;

class gdy_DisplayData {
public:
    virtual ~gdy_DisplayData() = default;
    // The mesh display object, null for display data that shows no mesh.
    virtual bmg_MeshDO* GetMeshDO() { return nullptr; }
    virtual const bmg_MeshDO* GetMeshDO() const { return nullptr; }
};

class gdy_DisplayRep {
public:
    gdy_DisplayRep() = default;
    gdy_DisplayRep(const gdy_DisplayRep&) = delete;
    gdy_DisplayRep& operator=(const gdy_DisplayRep&) = delete;

    // Files display data under the id (taken over; it replaces what was there; null removes).
    void AddDisplayData(unsigned id, gdy_DisplayData* data);
    gdy_DisplayData* GetDisplayData(unsigned id) const;
    // The ids that hold display data, ascending (replaces the list's content).
    void GetDisplayDataIds(std::vector<unsigned>& ids) const;
    int NumDisplayData() const { return static_cast<int>(m_Data.size()); }

private:
    std::map<unsigned, std::unique_ptr<gdy_DisplayData>> m_Data;
};
