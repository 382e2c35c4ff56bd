#pragma once
// The display representation of a feature list: per instance id, the display data that show it
// (geometry, a mesh, datums ...), owned by the representation, at most one of each type name.
// Display data that shows a mesh hands out its mesh display object; display data of geometry
// says so (IsGeom).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ses/sesC_DisplayOptions.h"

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
    // A representation drawn with the given display options (copied).
    explicit gdy_DisplayRep(const sesC_DisplayOptions& options);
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

    // Removes display data of an id: all of it, its geometry, its mesh or its datum data
    // (nothing when the id holds none of that).
    void RemoveInstanceDisplayData(unsigned id);
    void RemoveGeom(unsigned id);
    void RemoveMesh(unsigned id);
    void RemoveDatum(unsigned id);
    // Removes the display data of every id and every instance name.
    void ClearAllData();

    // The name shown for an instance id (empty when none was set).
    void SetInstanceName(unsigned id, const std::string& name) { m_Names[id] = name; }
    std::string GetInstanceName(unsigned id) const;
    bool HasInstanceName(unsigned id) const { return m_Names.count(id) != 0; }

    // When the representation was last brought up to date, on the clock of the feature list it
    // shows (0 until set): the refresh compares the instances' time stamps with it.
    double GetTimeStamp() const { return m_TimeStamp; }
    void ResetTimeStamp(double now) { m_TimeStamp = now; }

    const sesC_DisplayOptions& GetDisplayOptions() const { return m_Options; }

    // The switches are off until the viewer sets them.
    void SetDisplayFlag(gdy_DisplayFlag flag, bool on) { m_Flags[flag == gdy_DISPLAY_REF_POINT_NAMES] = on; }
    bool GetDisplayFlag(gdy_DisplayFlag flag) const { return m_Flags[flag == gdy_DISPLAY_REF_POINT_NAMES]; }

private:
    void RemoveIf(unsigned id, bool (*match)(const gdy_DisplayData&));

    bool m_Flags[2] = {false, false};
    double m_TimeStamp = 0.0;
    sesC_DisplayOptions m_Options;
    std::map<unsigned, std::string> m_Names;
    std::map<unsigned, std::vector<std::unique_ptr<gdy_DisplayData>>> m_Data;
};
