#pragma once
// A named set of b-rep entities of a part or of the part instances of an assembly: vertices,
// edges (through one coedge each), faces, cells and reference points, each held as a persistent
// descriptor that finds its entity again after the part regenerates. Surfaces and the geometric
// mesh controls derive from it.
//
// Members: per kind an array of owned descriptors (a slot may be null after reading a record that
// stored one) with one lower-dimension exclusion flag per vertex, edge and face (the flag lists may
// be shorter: a missing flag reads 0), and the reinforcement names keyed by an entity's position
// within its kind. The components a set is built from are captured and used by the regeneration
// that follows construction; every later one finds the entities through the descriptors.
//
// Construction, copying, queries and the stored record are in rgnF_GeomSet.cpp and
// rgnF_GeomSetStore.cpp; regeneration and recovery in rgnF_GeomSetRecovery.cpp; following the
// geometry (splits, Booleans, deleted instances) and the kernel marks in rgnF_GeomSetUpdate.cpp.
//
// Stored as "rgnF_GeomSet" (component 599, class 5, version 1048) after the rgnF_Set record.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_Map.h"
#include "app/cow/cow_String.h"
#include "app/ftr/ftr_Feature.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "cax/impl/cax_Enums.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_Types.h"
#include "rgn/ftr/impl/rgnF_Set.h"

class cls_ClassRegistrar;
class geu_CellDescriptor;
class geu_EdgeDescriptor;
class geu_FaceDescriptor;
class geu_FeatureDescriptor;
class geu_GeomDescriptor;
class geu_VtxDescriptor;
class gml_BoolMap;
class gml_GeometricComponent;
class gml_GeometricModel;

// Reinforcement names by member position (or by component position in recovery outputs).
using rgnF_NameMap = cow_Map<int, cow_List<cow_String>>;
// An array of hit records: each element a gdy_HitRecord pointer (brp_HitRecord for b-rep
// entities, brp_RefHitRecord for reference points).
using rgnF_HitArray = omu_Varray<void*>;
// Persistent-id maps of one kind by instance id, as a modelling operation reports its splits.
using rgnF_InstancePersIdMaps = std::map<int, ftr_PersIdMap>;
struct rgnF_PersIdTables {
    rgnF_InstancePersIdMaps cells;
    rgnF_InstancePersIdMaps faces;
    rgnF_InstancePersIdMaps edges;
};

// The outputs of the input recovery, one entry per entity found, in the order vertices, edges,
// faces, cells.
struct rgnF_Recovered {
    omu_ObjVarray<gml_GeometricComponent> components;
    omu_Varray<int> instances;
    omu_Varray<int> codes;       // exclusion codes (a surface: sides)
    omu_Varray<int> agreement;   // 1 when the recorded virtual flag equals the found IsComposite
    rgnF_NameMap names;
};

// The reinforcement names of the found components: for every face or coedge i, the names of its
// instance's reinforcements that lie on it (an empty list when none), under key i.
void rgnF_GetReinforcementNameMap(const ftr_FeatureList& list, const omu_ObjVarray<gml_GeometricComponent>& components,
                                  const omu_Varray<int>& instances, rgnF_NameMap& names);

class rgnF_GeomSet : public rgnF_Set {
public:
    // Member kinds in the order of recovery (and of CapturedComponent's kind argument).
    enum Kind : int { VERTICES = 0, EDGES = 1, FACES = 2, CELLS = 3 };

    // From pick results: the five hit arrays may be null. Members are built cells, faces, edges,
    // vertices, then reference points; see rgnF_GeomSet.cpp.
    rgnF_GeomSet(ftr_FeatureList* list, const rgnF_HitArray* vertices, const rgnF_HitArray* edges,
                 const rgnF_HitArray* faces, const rgnF_HitArray* cells, const rgnF_HitArray* refPoints,
                 const std::string& name, cax_MigrationType split, cax_MigrationType merge, int extraBits,
                 const rgnF_NameMap& names);
    // From components (no exclusion flags, empty name); with ignored only coedges and vertices
    // are taken, as descriptors of softened entities.
    rgnF_GeomSet(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components, cax_MigrationType split,
                 cax_MigrationType merge, bool lowerDim, int extraBits, const rgnF_NameMap& names, bool ignored);
    // Deep copy; own uid kept, collection uids fresh, nothing captured.
    rgnF_GeomSet(const rgnF_GeomSet& other);
    // Deep copy of the contents; this set's uids stay.
    rgnF_GeomSet& operator=(const rgnF_GeomSet& other);
    explicit rgnF_GeomSet(const cls_ReadVisitor& visitor);
    ~rgnF_GeomSet() override;

    // --- feature slots
    // Stamps the instances; without regenerate also removes the set's marks.
    bool PreDelete(bool fromList, bool regenerate) override;
    ftr_Feature* Copy() const override { return new rgnF_GeomSet(*this); }
    void Suppress(bool suppress) override;
    // Finds the members, installs the marks; always true (exceptions pass, the regenerating flag
    // cleared). rgnF_GeomSetRecovery.cpp.
    bool Regenerate(ftr_FeatureList* list, bool force) override;
    std::string IdMapSuffix() const override { return "!!Set!!"; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // --- region slots
    bool IsGeomElemSet() const override { return true; }
    cow_List<int> InstanceIds() const override;
    int Dim() const override;
    bool IsPointSet() const override;
    bool IsRefPointSet() const override;
    bool IsContinuumRegion() const override { return true; }
    bool IsBodySet() const override;
    bool IsNonMeshableWires() const override;
    bool IsNonMeshableWiresOrAttachmentLines() const override;
    bool IsAttachmentPoints() const override;
    bool IsAttachmentLines() const override;
    bool IsAttachments() const override;
    int NumberOfEntities() const override;

    // --- slots of its own
    virtual void AppendRecords(ftr_FeatureList* list, const rgnF_HitArray* vertices, const rgnF_HitArray* edges,
                               const rgnF_HitArray* faces, const rgnF_HitArray* cells, const rgnF_NameMap& names);
    // Finds the members of the instance key (-1: every instance) and appends the outputs.
    virtual void RecoverInput(rgnF_Recovered& out, bool includeLocked, int instanceKey);
    virtual bool IsLockedRecovery() const { return m_LockedRecovery; }
    virtual bool OkToDeleteInstanceEntities() const { return false; }
    // Drops the members of the given instances; false (nothing changed) when the set uses none.
    virtual bool DeleteInstanceEntities(const omi_BlkBitVect& instances);
    virtual int GetFlip(gml_CompType /*kind*/, int /*index*/) const { return 0; }
    virtual void UpdateSurfType(gml_CompType /*kind*/, const omu_Varray<int>& /*values*/) {}
    virtual gml_GeometricComponent* RecoverGC(geu_GeomDescriptor* descriptor, const gml_GeometricModel* model) const;

    // --- recovery steps (rgnF_GeomSetRecovery.cpp)
    gml_GeometricComponent* LocateEntity(geu_GeomDescriptor* descriptor) const;
    gml_GeometricComponent* RecoverEntity(geu_GeomDescriptor* descriptor, int index, Kind kind, bool ignoreLock,
                                          bool& locked);
    gml_GeometricComponent* CapturedComponent(int index, Kind kind);
    // Replaces every composite virtual coedge or face by its children, each taking the
    // component's value and names; names re-keyed 0, 1, 2 ... in output order.
    static void ExpandVirtualComponents(omu_ObjVarray<gml_GeometricComponent>& components, omu_Varray<int>& values,
                                        rgnF_NameMap& names);
    void ReportCountChanges(int vertices, int edges, int faces, int cells);

    // --- following the geometry and the marks (rgnF_GeomSetUpdate.cpp)
    void Update(const rgnF_PersIdTables& tables);
    void UpdateDescriptors(const ftr_FeatureList* list, const gml_BoolMap& map, int instanceId);
    void RemoveSetAttributes();
    void RetrieveSetComponents(omu_ObjVarray<gml_GeometricComponent>& components, omu_Varray<int>& instances,
                               bool flag) const;

    // --- other operations
    // New reference-point hit records (brp_RefHitRecord), appended; the caller owns them.
    void GetRefPoints(omu_Varray<void*>& records) const;
    bool HasLowerDimensionExclusionData() const;
    bool ContainsComponent(const gml_GeometricComponent* component, bool flag) const;

    // --- members
    int NumVertices() const { return static_cast<int>(m_Vertices.size()); }
    int NumEdges() const { return static_cast<int>(m_Edges.size()); }
    int NumFaces() const { return static_cast<int>(m_Faces.size()); }
    int NumCells() const { return static_cast<int>(m_Cells.size()); }
    int NumRefPoints() const { return static_cast<int>(m_RefPoints.size()); }
    const geu_VtxDescriptor* Vertex(int i) const { return m_Vertices.at(static_cast<std::size_t>(i)).get(); }
    const geu_EdgeDescriptor* Edge(int i) const { return m_Edges.at(static_cast<std::size_t>(i)).get(); }
    const geu_FaceDescriptor* Face(int i) const { return m_Faces.at(static_cast<std::size_t>(i)).get(); }
    const geu_CellDescriptor* Cell(int i) const { return m_Cells.at(static_cast<std::size_t>(i)).get(); }
    const geu_FeatureDescriptor* RefPoint(int i) const { return m_RefPoints.at(static_cast<std::size_t>(i)).get(); }
    // The exclusion flag of member i of a kind (0 when the list holds none for it).
    int ExclusionFlag(Kind kind, int i) const;
    // The stored exclusion lists (possibly shorter than the descriptor arrays).
    const std::vector<int>& ExclusionFlags(Kind kind) const { return m_Excluded[kind]; }
    const rgnF_NameMap& ReinforcementNames() const { return m_Names; }
    cax_MigrationType HowToSplit() const { return m_HowToSplit; }
    cax_MigrationType HowToMerge() const { return m_HowToMerge; }
    bool IsBodySetFlag() const { return m_IsBodySet; }
    void SetIsBodySet(bool value) { m_IsBodySet = value; }
    bool IsMapped() const { return m_IsMapped; }
    void SetIsMapped(bool value) { m_IsMapped = value; }
    const omi_BlkBitVect& InstanceSet() const { return m_InstanceSet; }
    bool IsRegenerating() const { return m_Regenerating; }
    void SetRegenerating(bool value) { m_Regenerating = value; }
    bool HasCapturedComponents() const;
    const cls_Uid& GeomSetUid() const { return m_OwnUid; }
    const cls_Uid& CollectionUid(int i) const { return m_ListUids.at(static_cast<std::size_t>(i)); }

    // Component 599, class 5.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 5u; }
    static constexpr std::uint32_t ClassVersion() { return 1048u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // Test hook: a non-zero count makes the next that many descriptor lookups of LocateEntity,
    // or the next input recoveries of Regenerate when negative, fail as an allocation does.
    static void FailAllocationsForTest(int lookups);

protected:
    // The recovery behind RecoverInput: value(kind, i) gives the third output of member i;
    // bodyRule applies the body-candidate rule (and starts _is_bodySet true).
    void RecoverMembers(rgnF_Recovered& out, bool includeLocked, int instanceKey, bool bodyRule,
                        const std::function<int(Kind, int)>& value);
    // Drops the members of the instances (the names keep to their members); the caller has
    // checked that the set uses one of them.
    void DropInstanceMembers(const omi_BlkBitVect& instances);
    // The kind whose positions key the reinforcement names: faces when the set has faces, else
    // edges.
    Kind NamesKind() const { return m_Faces.empty() ? EDGES : FACES; }

    std::vector<std::unique_ptr<geu_VtxDescriptor>> m_Vertices;
    std::vector<std::unique_ptr<geu_EdgeDescriptor>> m_Edges;
    std::vector<std::unique_ptr<geu_FaceDescriptor>> m_Faces;
    std::vector<std::unique_ptr<geu_CellDescriptor>> m_Cells;
    std::vector<std::unique_ptr<geu_FeatureDescriptor>> m_RefPoints;
    // Exclusion flags of vertices, edges and faces (the cell slot stays empty).
    std::array<std::vector<int>, 4> m_Excluded;
    rgnF_NameMap m_Names;
    cax_MigrationType m_HowToSplit = SPLIT_VOLATILE;
    cax_MigrationType m_HowToMerge = MERGE_VOLATILE;
    bool m_IsBodySet = true;
    bool m_IsMapped = false;
    omi_BlkBitVect m_InstanceSet;
    bool m_Regenerating = false;
    std::array<std::vector<const gml_GeometricComponent*>, 4> m_Captured;
    bool m_LockedRecovery = false;

private:
    void CopyContents(const rgnF_GeomSet& other);
    void ClearContents();
    // Parent and instance bit of one member of the instance; the connector rule adds the
    // component's modification-operation id for the part itself.
    void NoteInstance(unsigned instanceId, const gml_GeometricComponent* component, bool connectorRule);
    // One member from a hit (components are captured only while constructing).
    void AddHit(const ftr_EvaluatedRep* rep, const void* record, Kind kind, bool connectorRule, bool capture);
    void AddComponent(const gml_InstanceGC& gc, bool lowerDim, bool ignored, bool connectorRule);
    void TakeNames(const rgnF_NameMap& names);
    bool ConnectorRule() const;
    // The edges (and for attachment points vertices) found through their descriptors.
    std::vector<const gml_GeometricComponent*> FoundMembers(bool withVertices) const;

    cls_Uid m_OwnUid;
    std::array<cls_Uid, 11> m_ListUids;
};
