#pragma once
// msh_DiscreteEntity: the nodes and elements of one mesh that lie on one geometric component
// (vertex, coedge, face or cell), as two lists of 0-based indices into the mesh's node and
// element data. Besides the lists it keeps what finds the component again after the part was
// regenerated: the model's persistent id, a reference point on the component and the modeller
// version of the last match. The subclasses hold the component and its index (1-based, 0: none).
//
// Persistent (800:1, class version 1018, abstract). The two lists belong to the entity and are
// plain arrays from mem_Malloc (null when empty). Renumbering takes an old-to-new map indexed by
// the old index, an entry below 0 meaning removed; an index the map does not cover raises the
// map's out-of-range failure before anything is changed.

#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_AllocationOperators.h"
#include "gml/impl/gml_Types.h"

class bme_Mesh;
class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class ftr_FeatureList;
class gml_GeometricComponent;
class gml_GeometricModel;

class msh_DiscreteEntity : public mem_AllocationOperators {
public:
    msh_DiscreteEntity();
    explicit msh_DiscreteEntity(const gml_GeometricComponent* component);
    msh_DiscreteEntity(const gml_GeometricComponent* component, const gsl_Point& point);
    // Copies both arrays (the caller keeps its own); a count of 0 leaves that list empty.
    msh_DiscreteEntity(const gml_GeometricComponent* component, unsigned numNodes, unsigned numElements,
                       const unsigned* nodes, const unsigned* elements);
    // Copies lists, point (with its id), flags, version, gmPid and uid; the list uids are fresh.
    msh_DiscreteEntity(const msh_DiscreteEntity& other);
    explicit msh_DiscreteEntity(const cls_ReadVisitor& visitor);

    // --- virtual operations, in their fixed order
    virtual ~msh_DiscreteEntity();
    virtual void DebugPrint();
    // Removes the first entry equal to the key; a list of fewer than two entries is kept.
    virtual void RemoveNode(unsigned node);
    virtual void RemoveElement(unsigned element);
    virtual void RemoveElements(const cow_List<int>& elements);
    virtual void AppendNode(unsigned node);
    virtual void AppendNodes(const cow_List<int>& nodes);
    virtual void AppendElement(unsigned element);
    virtual void AppendElements(const cow_List<int>& elements);
    // Renumbers, dropping the entries mapped below 0.
    virtual void RemoveAndRewireNodeIds(const cow_List<int>& oldToNew);
    virtual void RemoveAndRewireElemIds(const cow_List<int>& oldToNew);
    // Renumbers in order; stops with false at the first entry mapped below 0.
    virtual bool RewireNodeIds(const cow_List<int>& oldToNew);
    // Renumbers the entries mapped to 0 or more; the others keep their old index.
    virtual void RewireElemIds(const cow_List<int>& oldToNew);
    // The per-element side codes of the entities that list element sides; null here.
    virtual const signed char* ElementCodes() const;
    virtual bool Rewire(const ftr_FeatureList* features, unsigned evalIndex) = 0;
    virtual void UpdateIdFromPtr() = 0;
    virtual bool UpdateBackPointer();
    virtual int GCId() const = 0;
    virtual void SetManuallyCreated(bool manual);
    virtual std::uint32_t DynTypeId() const;
    // A copy made through the stored form (every object and record id new) of the object's own
    // class (each subclass gives it typed as itself); the caller owns it.
    msh_DiscreteEntity* DeepCopy() const;
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    static constexpr std::uint32_t TypeId() { return 0x03200001u; }
    static constexpr std::uint32_t ClassVersion() { return 1018u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool IsNodeMember(unsigned node) const;
    bool IsElementMember(unsigned element) const;
    // Take over the array (from mem_Malloc); a count of 0 leaves the list empty and does not
    // take the array.
    void SetNodesIndices(unsigned count, unsigned* nodes);
    void SetElementsIndices(unsigned count, unsigned* elements);
    void SetIndices(unsigned numNodes, unsigned numElements, unsigned* nodes, unsigned* elements);
    // Overwrite one entry; the position must be below the count (else nothing changes).
    void SetNode(unsigned position, unsigned node);
    void SetElement(unsigned position, unsigned element);
    unsigned NumNodes() const { return m_NumNodes; }
    unsigned NumElements() const { return m_NumElements; }
    const unsigned* NodesIndices() const { return m_Nodes; }
    const unsigned* ElementsIndices() const { return m_Elements; }
    void ClearIndices();

    bool ManuallyCreated() const { return m_ManuallyCreated; }
    unsigned GmPid() const { return m_GmPid; }
    bool IsPointSet() const { return m_PointSet; }
    void GetPoint(gsl_Point& point) const;
    const gsl_Point& RefPoint() const { return m_Point; }
    void SetPoint(const gsl_Point& point);
    // The component's arbitrary point (with its persistent id); nothing for a null component.
    void SetPointFromGC(const gml_GeometricComponent* component);
    // The current modeller version, or one less when outdated (the next Rewire matches by point).
    void SetAcisVersion(bool outdated);
    int AcisVersion() const { return m_AcisVersion; }
    bool IsAcisVersionOutdated() const;
    // The component of the kind that the reference point identifies (old index tried first).
    const gml_GeometricComponent* FindMatchingGC(const gml_GeometricModel* model, gml_CompType kind,
                                                 int oldIndex) const;
    // The feature list's mesh for the state is a mesh with discrete entities and every index of
    // both lists lies inside its node and element data.
    bool AreIndicesInMesh(const ftr_FeatureList* features, unsigned evalIndex) const;

    const cls_Uid& Uid() const { return m_Uid; }

    // The model of the feature list's state, or null.
    static const gml_GeometricModel* ModelOf(const ftr_FeatureList* features, unsigned evalIndex);

    // Same object, or equal counts and equal lists entry by entry.
    bool operator==(const msh_DiscreteEntity& other) const;
    bool operator!=(const msh_DiscreteEntity& other) const { return !(*this == other); }
    msh_DiscreteEntity& operator=(const msh_DiscreteEntity& other);

protected:
    // What Rewire shares across the kinds (steps 1 to 3): the model of the feature list's state,
    // then the component by index while the stored version is current, by point otherwise.
    // `index` is the stored component index and receives the new one after a match by point;
    // `byPoint` tells that the match was by point. False when there is no model, no component,
    // or an outdated version without a point.
    bool FindComponent(const ftr_FeatureList* features, unsigned evalIndex, gml_CompType kind, int& index,
                       const gml_GeometricComponent*& component, bool& byPoint);
    // The mesh exists and carries discrete entities (a mesh of type 800:9 or derived).
    static bool MeshHasEntities(const bme_Mesh* mesh);
    // Before a write: an unset reference point is taken from the component; from then on the
    // point counts as set.
    void EnsurePoint(const gml_GeometricComponent* component) const;
    void SetGmPid(unsigned pid) { m_GmPid = pid; }
    void SetPointFlag(bool set) { m_PointSet = set; }
    void SetRefPointWithId(const gsl_Point& point) {
        m_Point = point;
        m_PointSet = true;
    }
    // Raises the map's out-of-range failure when an entry of the list lies outside the map.
    static void CheckMap(const unsigned* list, unsigned count, const cow_List<int>& oldToNew);
    // Node renumbering that also drops an entry whose new index was already kept (two nodes
    // merged into one leave one entry); the order of the rest stays.
    void RemoveAndRewireNodeIdsUnique(const cow_List<int>& oldToNew);
    // Drops the storage down to the count when more than 1000 entries went.
    static void ShrinkIfMuchSmaller(unsigned*& list, unsigned oldCount, unsigned newCount);
    unsigned*& NodesRef() { return m_Nodes; }
    unsigned*& ElementsRef() { return m_Elements; }
    unsigned& NumNodesRef() { return m_NumNodes; }
    unsigned& NumElementsRef() { return m_NumElements; }

private:
    unsigned m_NumNodes = 0;
    unsigned m_NumElements = 0;
    unsigned* m_Nodes = nullptr;
    unsigned* m_Elements = nullptr;
    bool m_ManuallyCreated = false;
    unsigned m_GmPid = 0;
    mutable bool m_PointSet = false;
    mutable gsl_Point m_Point;
    int m_AcisVersion = 0;
    cls_Uid m_Uid;
    cls_Uid m_NodeListUid;
    cls_Uid m_ElementListUid;
};

// 100 .. 105 to 1 .. 6; every other value to 0.
int msh_OffsetCodeToOrdinal(int code);

// A new mem_Malloc copy of count entries (null for 0).
unsigned* msh_CopyIndices(const unsigned* list, unsigned count);
// The same for per-element side codes (null for 0 or no codes).
signed char* msh_CopyCodes(const signed char* codes, unsigned count);
// A new mem_Malloc array 0, 1, ..., n - 1 (null for 0).
unsigned* msh_SequenceIndices(unsigned n);
