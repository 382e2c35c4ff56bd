#pragma once
// The feature kernel's list of a model's part instances, as far as the mesh tools use it: one
// mesh and one analysis theory per instance id. A mesh taken for a change (GetMesh) is handed
// back with SetMesh; the list owns its meshes.
#include <map>
#include <memory>
#include <vector>

#include "app/bdo/bdo_Theory.h"
#include "app/ftr/ftr_Feature.h"

class bme_Mesh;

// A part of the feature kernel (only passed through by the mesh tools).
class ftr_PrimaryObject {
public:
    virtual ~ftr_PrimaryObject() = default;
};

// The evaluated representation of the list: the ids of its instances.
class ftr_EvaluatedRep {
public:
    explicit ftr_EvaluatedRep(const std::vector<unsigned>& ids) : m_Ids(ids) {}
    // The instance ids in ascending order.
    const std::vector<unsigned>& GetIds() const { return m_Ids; }

private:
    std::vector<unsigned> m_Ids;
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
    // The instance ids (a snapshot).
    ftr_EvaluatedRep EvaluatedRep() const;

    // The list's base feature (owned by the list).
    ftr_Feature* GetBaseFeature() { return &m_BaseFeature; }
    const ftr_Feature* GetBaseFeature() const { return &m_BaseFeature; }

    // How often SetMesh was called (the edits that handed a mesh back).
    unsigned SetMeshCount() const { return m_SetMeshCount; }

private:
    struct Instance {
        bdo_Theory theory;
        std::unique_ptr<bme_Mesh> mesh;
    };
    std::map<unsigned, Instance> m_Instances;
    ftr_Feature m_BaseFeature;
    unsigned m_SetMeshCount = 0;
};
