#pragma once
// The display representation of a feature list: per instance id, the display data that show it
// (geometry, a mesh, datums ...), owned by the representation, at most one of each type name.
// Display data that shows a mesh hands out its mesh display object; display data of geometry
// says so (IsGeom).
#include <map>
#include <memory>
#include <string>
#include <vector>

class bmg_MeshDO;
class dtf_DisplayDatum;

class gdy_DisplayData {
public:
    virtual ~gdy_DisplayData() = default;
    // The type name the representation files the data under.
    virtual std::string TypeName() const { return "gdy_DisplayData"; }
    // Whether the data shows an instance's geometry.
    virtual bool IsGeom() const { return false; }
    // The mesh display object, null for display data that shows no mesh.
    virtual bmg_MeshDO* GetMeshDO() { return nullptr; }
    virtual const bmg_MeshDO* GetMeshDO() const { return nullptr; }
};

// Display switches of a representation: reference points drawn as symbols, and their names.
enum gdy_DisplayFlag : int {
    gdy_DISPLAY_REF_POINTS = 0,
    gdy_DISPLAY_REF_POINT_NAMES = 1,
};

class gdy_DisplayRep {
public:
    gdy_DisplayRep() = default;
    gdy_DisplayRep(const gdy_DisplayRep&) = delete;
    gdy_DisplayRep& operator=(const gdy_DisplayRep&) = delete;

    // Files display data under the id (taken over; it replaces the id's data of the same type
    // name; null removes all of the id's data).
    void AddDisplayData(unsigned id, gdy_DisplayData* data);
    // The id's first display data, null when it has none.
    gdy_DisplayData* GetDisplayData(unsigned id) const;
    // The id's display data of a type name, null when it has none.
    gdy_DisplayData* GetDisplayDataByType(unsigned id, const std::string& typeName) const;
    // The id's geometry (IsGeom) and mesh (with a mesh display object) data; null when none.
    gdy_DisplayData* GetGeom(unsigned id) const;
    gdy_DisplayData* GetMesh(unsigned id) const;
    // The ids that hold display data, ascending (replaces the list's content).
    void GetDisplayDataIds(std::vector<unsigned>& ids) const;
    int NumDisplayData() const { return static_cast<int>(m_Data.size()); }
    // The display data of the datums under the id, null when the id holds none.
    dtf_DisplayDatum* GetDatum(unsigned id) const;

    // The switches are off until the viewer sets them.
    void SetDisplayFlag(gdy_DisplayFlag flag, bool on) { m_Flags[flag == gdy_DISPLAY_REF_POINT_NAMES] = on; }
    bool GetDisplayFlag(gdy_DisplayFlag flag) const { return m_Flags[flag == gdy_DISPLAY_REF_POINT_NAMES]; }

private:
    bool m_Flags[2] = {false, false};
    std::map<unsigned, std::vector<std::unique_ptr<gdy_DisplayData>>> m_Data;
};
