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
#include <memory>
#include <utility>
#include <vector>

#include "app/bdo/bdo_Theory.h"
#include "app/cls/cls_Uid.h"
#include "app/ftr/ftr_Feature.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_Atom.h"

class bme_Mesh;
class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class ftr_DisplayRep;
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

private:
    ftr_FeatureList* m_Features = nullptr;
    int m_Kind = 0;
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
    virtual void AppendDisplayData(ftr_DisplayRep& rep, const ftr_FeatureList& list, unsigned id, gsl_BBox& box,
                                   const gsl_Matrix& transform);
    virtual void UpdateDisplayData(ftr_DisplayRep& rep, const ftr_FeatureList& list, unsigned id);
    virtual gsl_BBox GetMeshBBox(int unused1, int unused2) const;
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

class ftr_FeatureList {
public:
    ftr_FeatureList();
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
    // The evaluated representation: the instance ids and their evaluated data.
    const ftr_EvaluatedRep& EvaluatedRep() const { return m_Rep; }
    ftr_EvaluatedRep& EvaluatedRep() { return m_Rep; }
    const ftr_EvaluatedRep& ConstEvaluatedRep() const { return m_Rep; }
    ftr_EvaluatedRep& GetEvaluatedRep() { return m_Rep; }

    // The feature of an id, null when the list has none; AddFeature makes it (or gives the one
    // there).
    ftr_Feature* Get(unsigned id);
    const ftr_Feature* Get(unsigned id) const;
    ftr_Feature* AddFeature(unsigned id);

    // Time stamps: the list's time advances by one with every UpdateTimeStamp, which also
    // stamps the kind (4: meshes) with the new time; UpdateInstanceTimeStamp stamps an
    // instance's kind with the list's current time. A stamp never set reads 0.
    void UpdateTimeStamp(int kind, bool flag = false, const char* text = nullptr);
    void UpdateInstanceTimeStamp(unsigned id, int kind);
    double GetTime() const { return m_Time; }
    double TimeStamp(int kind) const;
    double InstanceTimeStamp(unsigned id, int kind) const;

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
    const ftr_EvaluatedData* MeshData(unsigned id) const;
    ftr_EvaluatedData* MeshData(unsigned id);

    std::map<unsigned, Instance> m_Instances;
    std::map<unsigned, std::unique_ptr<ftr_Feature>> m_Features;
    std::map<int, double> m_KindStamps;
    std::map<std::pair<unsigned, int>, double> m_InstanceStamps;
    double m_Time = 0.0;
    ftr_EvaluatedRep m_Rep;
    ftr_Feature m_BaseFeature;
    unsigned m_SetMeshCount = 0;
    bool m_LookupByIndex = false;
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
};
