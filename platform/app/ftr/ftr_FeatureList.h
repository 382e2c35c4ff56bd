#pragma once
// The feature kernel's list of a model's part instances, as far as the mesh tools use it: one
// mesh and one analysis theory per instance id, the features by id, the evaluated
// representation (evaluated data per instance and type atom, instance placements) and the time
// stamps that edits advance. A mesh taken for a change (GetMesh) is handed back with SetMesh.
//
// An instance's mesh lives in its evaluated mesh data (the evaluated data of the type atom
// MeshDataAtom(), made by the part-mesh module) when it has one: the list then gets, sets and
// drops the mesh through that data's mesh operations. Without one the list keeps the mesh
// itself (and owns it).
#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <utility>
#include <vector>

#include "app/bdo/bdo_Theory.h"
#include "app/cls/cls_Uid.h"
#include "app/ftr/ftr_Feature.h"
#include "app/gdy/gdy_Reinforcement.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_Atom.h"

class bme_Mesh;
class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class dep_Graph;
class gdy_DisplayRep;
class uti_BitSet;
class ftr_FeatureList;

class ftr_FeatureList;

// A part of the feature kernel: the mesh tools reach its feature list through it (the list is
// not owned; null when the part has none).
class ftr_PrimaryObject {
public:
    // Kind of the root assembly (parts are of kind 0).
    static constexpr int kRootAssemblyKind = 128;

    explicit ftr_PrimaryObject(ftr_FeatureList* features = nullptr, int kind = 0)
        : m_Features(features), m_Kind(kind) {}
    virtual ~ftr_PrimaryObject() = default;

    ftr_FeatureList* GetFeatureList() const { return m_Features; }
    const ftr_FeatureList* ConstGetFeatureList() const { return m_Features; }
    void SetFeatureList(ftr_FeatureList* features) { m_Features = features; }
    int Kind() const { return m_Kind; }
    // The feature list of the part an instance shows (looked up in the named model): a part
    // shows itself as instance 1000; an assembly's instances are those filed with
    // SetInstancePart. Null when the part is not known.
    const ftr_FeatureList* InstancePartList(unsigned instanceId, const std::string& modelName) const {
        (void)modelName;
        if (m_Kind != kRootAssemblyKind) return instanceId == 1000 ? m_Features : nullptr;
        const auto it = m_InstanceParts.find(instanceId);
        return it == m_InstanceParts.end() ? nullptr : it->second;
    }
    void SetInstancePart(unsigned instanceId, const ftr_FeatureList* part) { m_InstanceParts[instanceId] = part; }

private:
    ftr_FeatureList* m_Features = nullptr;
    int m_Kind = 0;
    std::map<unsigned, const ftr_FeatureList*> m_InstanceParts;
};

// Evaluated data of one instance (such as its evaluated geometry or its mesh): the instance id
// it was made for, a time value that changes advance, its own persistent id, and its type id for
// checked casts. The mesh, display and persistence operations do nothing (or give nothing) in
// the base; the kinds of data that hold a mesh override them. Stored as "ftr_EvaluatedData"
// (abstract: read only as the base part of a derived record).
class ftr_EvaluatedData {
public:
    explicit ftr_EvaluatedData(unsigned instanceId) : m_InstanceId(instanceId) {}
    // Reads the base part: "_id" and "_time"; the level's persistent id.
    explicit ftr_EvaluatedData(const cls_ReadVisitor& visitor);
    ftr_EvaluatedData(const ftr_EvaluatedData&) = default;
    ftr_EvaluatedData& operator=(const ftr_EvaluatedData&) = delete;
    virtual ~ftr_EvaluatedData() = default;
    virtual std::uint32_t DynTypeId() const = 0;

    // A copy of this data for the list (null: this kind is not copied).
    virtual ftr_EvaluatedData* Copy(const ftr_FeatureList& list) const;
    // The atom under which the representation files the data, and that of its display data.
    virtual omu_Atom GetTypeAtom() const { return omu_Atom(); }
    virtual omu_Atom GetDisplayAtom() const { return omu_Atom(); }
    // The mesh the data holds (see the mesh data of the part-mesh module); none in the base.
    virtual const bme_Mesh* ConstGetNativeMesh(const ftr_FeatureList* list) const;
    virtual bme_Mesh* GetOwnedNativeMesh(ftr_FeatureList* list);
    virtual void SetNativeMesh(bme_Mesh* mesh, const ftr_FeatureList* list);
    virtual void ClearNativeMesh() {}
    virtual bool HasNativeMesh(int unused) const;
    virtual void SetTheoryOnGMs(const bdo_Theory& theory);
    // Adds the data's display to the representation under the id and grows the box.
    virtual void AppendDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned id, gsl_BBox& box,
                                   const gsl_Matrix& transform);
    virtual void UpdateDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned id);
    virtual gsl_BBox GetMeshBBox(int unused1, int unused2) const;
    // The box of the evaluated geometry the data stands for: in the base, that of its mesh;
    // data that holds a model answers the model's box.
    virtual gsl_BBox GetGeomBBox() const { return GetMeshBBox(0, 0); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    unsigned InstanceId() const { return m_InstanceId; }
    double TimeStamp() const { return m_TimeStamp; }
    void UpdateTimeStamp() { m_TimeStamp += 1.0; }
    void SetTimeStamp(double t) { m_TimeStamp = t; }
    const cls_Uid& Uid() const { return m_Uid; }

    // Component 769, class 8.
    static constexpr std::uint32_t TypeId() { return 769u * 65536u + 8u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
    // Registers the type table of component 769 and the class metadata (idempotent).
    static void RegisterClasses();

private:
    unsigned m_InstanceId;
    double m_TimeStamp = 0.0;
    cls_Uid m_Uid;
};

// The evaluated representation of the list: the ids of its instances and, per instance, its
// evaluated geometry and further evaluated data by type atom (shared by copies of the
// representation), and its placement (the identity unless set).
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
    // Removes an instance id with its evaluated geometry, data and placement (an instance
    // deleted from the assembly); nothing for an unknown id.
    void RemoveId(unsigned id);
    // Gives an instance its evaluated geometry (taken over; null removes it); the id is added.
    void SetGeom(unsigned id, ftr_EvaluatedData* geometry);

    // The instance's evaluated data of a type atom, null when it has none.
    const ftr_EvaluatedData* GetDataByType(unsigned id, const omu_Atom& type) const;
    ftr_EvaluatedData* GetDataByType(unsigned id, const omu_Atom& type);
    // Files data under the id and its own type atom (taken over; it replaces what was filed
    // there); the id is added. Data without a type atom is refused (deleted, false).
    bool SetData(unsigned id, ftr_EvaluatedData* data);
    // Deletes the data filed under the id and type atom (nothing when none).
    void RemoveData(unsigned id, const omu_Atom& type);

    // The instance's placement; the identity when none was set.
    gsl_Matrix GetTransform(unsigned id) const;
    void SetTransform(unsigned id, const gsl_Matrix& transform);

private:
    std::vector<unsigned> m_Ids;
    std::map<unsigned, std::shared_ptr<ftr_EvaluatedData>> m_Geoms;
    std::map<std::pair<unsigned, omu_Atom>, std::shared_ptr<ftr_EvaluatedData>> m_Data;
    std::map<unsigned, gsl_Matrix> m_Transforms;
};

// The outcome of one regeneration run of a list.
struct ftr_RegenerationResult {
    // The features in the order they were regenerated (suppressed ones left out).
    std::vector<unsigned> order;
    // The features that failed (Regenerate answered false or threw), in that order.
    std::vector<unsigned> failed;
};

class ftr_FeatureList {
public:
    ftr_FeatureList();
    // Reads a stored list: its clock, the next feature id, its instances with their theories and
    // its features in list order (each attached to this list).
    explicit ftr_FeatureList(const cls_ReadVisitor& visitor);
    ~ftr_FeatureList();
    ftr_FeatureList(const ftr_FeatureList&) = delete;
    ftr_FeatureList& operator=(const ftr_FeatureList&) = delete;

    // The type atom of an instance's evaluated mesh data ("mes_EvaluatedData").
    static omu_Atom MeshDataAtom();

    // Adds or replaces an instance with its theory (no mesh yet).
    void AddInstance(unsigned id, const bdo_Theory& theory);
    // The instance's mesh for reading; null when the instance has none. Through the evaluated
    // mesh data this may read the mesh from the model database.
    const bme_Mesh* ConstGetMesh(unsigned id) const;
    // The instance's mesh for changing; null when it has none (or, through evaluated mesh data,
    // when the instance only shares its mesh).
    bme_Mesh* GetMesh(unsigned id);
    // Hands a mesh back, or gives the instance a new one (the list or the evaluated mesh data
    // takes it and releases the one it replaces; null drops the mesh). An unknown id gets an
    // instance with the default theory.
    void SetMesh(unsigned id, bme_Mesh* mesh);
    // Whether the instance has a mesh (a stored one that is not read yet counts).
    bool MeshExists(unsigned id) const;
    // The instance's theory; the default theory for an unknown id.
    const bdo_Theory& GetTheory(unsigned id) const;
    bdo_Theory& GetTheory(unsigned id);
    // Whether an instance's theory has the space; the bits of every such instance are set.
    bool ContainsSpace(bdo_Space space, uti_BitSet& instances) const;
    // Whether the part instance of the id holds any of the lock bits (false for other ids).
    bool IsLocked(unsigned id, unsigned bits) const;
    // The evaluated representation: the instance ids and their evaluated data.
    const ftr_EvaluatedRep& EvaluatedRep() const { return m_Rep; }
    ftr_EvaluatedRep& EvaluatedRep() { return m_Rep; }
    const ftr_EvaluatedRep& ConstEvaluatedRep() const { return m_Rep; }
    ftr_EvaluatedRep& GetEvaluatedRep() { return m_Rep; }
    // The box of an instance's evaluated geometry where the instance lies (placed by its
    // transform; empty when it has none).
    gsl_BBox GetGeomBBox(unsigned id) const;

    // --- features
    // The feature of an id, null when the list has none.
    ftr_Feature* Get(unsigned id);
    const ftr_Feature* Get(unsigned id) const;
    const ftr_Feature* ConstGet(unsigned id) const { return Get(id); }
    // The feature of an id, made as a plain feature (ftr_PlainFeature) when there is none.
    ftr_Feature* AddFeature(unsigned id);
    // Takes a feature (constructed on this list) and appends it; a feature whose id is 0 or
    // taken gets a fresh one. Returns the feature.
    ftr_Feature* Insert(ftr_Feature* feature);
    // The ids of the features in list order.
    const std::vector<unsigned>& GetIds() const { return m_Order; }
    // The id of the feature of that name and id-map suffix; 0 when there is none.
    unsigned FindId(const std::string& name, const std::string& suffix = std::string()) const;
    // The id map: every feature under its name followed by its id-map suffix, in key order.
    const std::map<std::string, unsigned>& GetIdMap() const { return m_IdMap; }
    // Calls the feature's PreDelete, then removes the feature, its map entry and its graph node;
    // false for an unknown id. Its id is never given again.
    bool Delete(unsigned id);
    // A name "<base>-<n>" (n from 1) that no feature of the feature's id-map suffix holds.
    std::string CreateFeatureName(const ftr_Feature& feature, const std::string& base,
                                  const std::string& separator = std::string()) const;
    // A fresh feature id (features use it at construction).
    unsigned NewFeatureId() { return m_NextId++; }
    // Re-enters a renamed feature in the id map (features call it from SetName).
    void RekeyFeature(const ftr_Feature& feature, const std::string& oldKey);

    // --- regeneration
    // Builds the dependency graph from every feature's AddToGraph and regenerates the features
    // in its order. A cycle throws nex_TextException naming its features before anything
    // regenerates (features, stamps and graph unchanged). A feature whose Regenerate answers
    // false or throws is marked failed and the run goes on; uti_InterruptedException ends the
    // run and passes to the caller.
    ftr_RegenerationResult Regenerate(bool force = false);
    // The graph of the last regeneration.
    const dep_Graph& GetGraph() const { return *m_Graph; }
    dep_Graph& GetGraph() { return *m_Graph; }

    // --- time
    // Time stamps: the list's time advances by one with every UpdateTimeStamp, which also
    // stamps the kind (4: meshes) with the new time; UpdateInstanceTimeStamp stamps an
    // instance's kind with the list's current time. A stamp never set reads 0.
    void UpdateTimeStamp(int kind, bool flag = false, const char* text = nullptr);
    void UpdateInstanceTimeStamp(unsigned id, int kind);
    double GetTime() const { return m_Time; }
    // Advances the clock and answers the new time (the features' stamps take it).
    double NextTime() { return m_Time += 1.0; }
    double TimeStamp(int kind) const;
    double GetTimeStamp(int kind) const { return TimeStamp(kind); }
    double InstanceTimeStamp(unsigned id, int kind) const;

    // The list's base feature (owned by the list).
    ftr_Feature* GetBaseFeature() { return m_BaseFeature.get(); }
    const ftr_Feature* GetBaseFeature() const { return m_BaseFeature.get(); }

    // The reinforcement table: each instance's reinforcements in the order they are kept (null
    // when the instance has none listed); setting an empty list removes the instance's entry.
    const std::vector<gdy_Reinforcement>* Reinforcements(unsigned id) const;
    void SetReinforcements(unsigned id, std::vector<gdy_Reinforcement> reinforcements);

    // How often SetMesh was called (the edits that handed a mesh back).
    unsigned SetMeshCount() const { return m_SetMeshCount; }

    // While set, objects tied to components find them again by their stored index even when the
    // modeller version changed (the list was rebuilt without renumbering its components).
    bool LookupByIndex() const { return m_LookupByIndex; }
    void SetLookupByIndex(bool byIndex) { m_LookupByIndex = byIndex; }

    // --- persistence: "ftr_FeatureList" (component 769, class 3)
    void DBWrite(const cls_WriteVisitor& visitor) const;
    static constexpr std::uint32_t TypeId() { return 769u * 65536u + 3u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    struct Instance {
        bdo_Theory theory;
        std::unique_ptr<bme_Mesh> mesh;
    };
    const ftr_EvaluatedData* MeshData(unsigned id) const;
    ftr_EvaluatedData* MeshData(unsigned id);
    void Enter(std::unique_ptr<ftr_Feature> feature);

    std::map<unsigned, Instance> m_Instances;
    std::unordered_map<unsigned, std::unique_ptr<ftr_Feature>> m_Features;
    std::vector<unsigned> m_Order;
    std::map<std::string, unsigned> m_IdMap;
    std::unique_ptr<dep_Graph> m_Graph;
    std::map<int, double> m_KindStamps;
    std::map<std::pair<unsigned, int>, double> m_InstanceStamps;
    double m_Time = 0.0;
    unsigned m_NextId = 1;
    ftr_EvaluatedRep m_Rep;
    std::unique_ptr<ftr_Feature> m_BaseFeature;
    unsigned m_SetMeshCount = 0;
    std::map<unsigned, std::vector<gdy_Reinforcement>> m_Reinforcements;
    bool m_LookupByIndex = false;
    cls_Uid m_Uid;
};

// Named access to the features of a list.
template <class T>
struct ftr_Accessor;
template <>
struct ftr_Accessor<ftr_Feature> {
    // The name of the list's feature of that id; empty when the list has none.
    static std::string GetName(const ftr_FeatureList& list, unsigned id) {
        const ftr_Feature* f = list.Get(id);
        return f ? f->GetName() : std::string();
    }
    // The id of the list's feature of that name; 0 when the list has none.
    static unsigned GetId(const ftr_FeatureList& list, const std::string& name) { return list.FindId(name); }
};
