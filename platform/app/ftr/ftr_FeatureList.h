#pragma once
// The feature kernel's list of a model's part instances, as far as the mesh tools use it: one
// mesh and one analysis theory per instance id. A mesh taken for a change (GetMesh) is handed
// back with SetMesh; the list owns its meshes.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/bdo/bdo_Theory.h"
#include "app/ftr/ftr_Feature.h"

class bme_Mesh;

class ftr_FeatureList;

// A part of the feature kernel: the mesh tools reach its feature list through it (the list is
// not owned; null when the part has none).
class ftr_PrimaryObject {
public:
    explicit ftr_PrimaryObject(ftr_FeatureList* features = nullptr) : m_Features(features) {}
    virtual ~ftr_PrimaryObject() = default;

    ftr_FeatureList* GetFeatureList() const { return m_Features; }
    void SetFeatureList(ftr_FeatureList* features) { m_Features = features; }

private:
    ftr_FeatureList* m_Features = nullptr;
};

// Evaluated data of one instance (such as its evaluated geometry): the instance id it was made
// for, a time stamp that changes advance, and its type id for checked casts.
class ftr_EvaluatedData {
public:
    explicit ftr_EvaluatedData(unsigned instanceId) : m_InstanceId(instanceId) {}
    ftr_EvaluatedData(const ftr_EvaluatedData&) = default;
    ftr_EvaluatedData& operator=(const ftr_EvaluatedData&) = delete;
    virtual ~ftr_EvaluatedData() = default;
    virtual std::uint32_t DynTypeId() const = 0;

    unsigned InstanceId() const { return m_InstanceId; }
    double TimeStamp() const { return m_TimeStamp; }
    void UpdateTimeStamp() { m_TimeStamp += 1.0; }
    void SetTimeStamp(double t) { m_TimeStamp = t; }

private:
    unsigned m_InstanceId;
    double m_TimeStamp = 0.0;
};

// The evaluated representation of the list: the ids of its instances and, per instance, its
// evaluated geometry (shared by copies of the representation).
class ftr_EvaluatedRep {
public:
    ftr_EvaluatedRep() = default;
    explicit ftr_EvaluatedRep(const std::vector<unsigned>& ids) : m_Ids(ids) {}
    // The instance ids in ascending order.
    const std::vector<unsigned>& GetIds() const { return m_Ids; }
    // The evaluated geometry of an instance, null when it has none.
    const ftr_EvaluatedData* GetGeom(unsigned id) const;
    ftr_EvaluatedData* GetGeom(unsigned id);

    // Adds an instance id (kept once, in ascending order).
    void AddId(unsigned id);
    // Gives an instance its evaluated geometry (taken over; null removes it); the id is added.
    void SetGeom(unsigned id, ftr_EvaluatedData* geometry);

private:
    std::vector<unsigned> m_Ids;
    std::map<unsigned, std::shared_ptr<ftr_EvaluatedData>> m_Geoms;
};

class ftr_FeatureList {
public:
    ftr_FeatureList();
    ~ftr_FeatureList();
    ftr_FeatureList(const ftr_FeatureList&) = delete;
    ftr_FeatureList& operator=(const ftr_FeatureList&) = delete;

    // Adds or replaces an instance with its theory (no mesh yet).
    void AddInstance(unsigned id, const bdo_Theory& theory);
    // The instance's mesh for reading; null when the instance has none.
    const bme_Mesh* ConstGetMesh(unsigned id) const;
    // The instance's mesh for changing; null when it has none.
    bme_Mesh* GetMesh(unsigned id);
    // Hands a mesh back, or gives the instance a new one (the list takes it and deletes the one
    // it replaces). An unknown id gets an instance with the default theory.
    void SetMesh(unsigned id, bme_Mesh* mesh);
    bool MeshExists(unsigned id) const;
    // The instance's theory; the default theory for an unknown id.
    const bdo_Theory& GetTheory(unsigned id) const;
    // The evaluated representation: the instance ids and their evaluated geometry.
    const ftr_EvaluatedRep& EvaluatedRep() const { return m_Rep; }
    const ftr_EvaluatedRep& ConstEvaluatedRep() const { return m_Rep; }
    ftr_EvaluatedRep& GetEvaluatedRep() { return m_Rep; }

    // The list's base feature (owned by the list).
    ftr_Feature* GetBaseFeature() { return &m_BaseFeature; }
    const ftr_Feature* GetBaseFeature() const { return &m_BaseFeature; }

    // How often SetMesh was called (the edits that handed a mesh back).
    unsigned SetMeshCount() const { return m_SetMeshCount; }

    // While set, objects tied to components find them again by their stored index even when the
    // modeller version changed (the list was rebuilt without renumbering its components).
    bool LookupByIndex() const { return m_LookupByIndex; }
    void SetLookupByIndex(bool byIndex) { m_LookupByIndex = byIndex; }

private:
    struct Instance {
        bdo_Theory theory;
        std::unique_ptr<bme_Mesh> mesh;
    };
    std::map<unsigned, Instance> m_Instances;
    ftr_EvaluatedRep m_Rep;
    ftr_Feature m_BaseFeature;
    unsigned m_SetMeshCount = 0;
    bool m_LookupByIndex = false;
};
