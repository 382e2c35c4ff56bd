#pragma once
// A named set of mesh entities (nodes, elements, element faces, element edges) of the meshes of
// one or more part instances. Members are indices into the instances' current meshes, which the
// set reaches through its feature list (ConstGetMesh by instance id). The set keeps them valid:
// members that no longer exist are dropped when the set is made, copied and written; members are
// renumbered from labels after a mesh was rebuilt (UpdateByLabels) and when picked nodes or
// elements are deleted from a mesh (RemoveEntitiesAndUpdate). Members of an instance that has no
// mesh stay and are passed over by every query that needs the mesh.
//
// A member is four ints: kind (bme_CType: 1000 node, 1001 element edge, 1002 element face, 1003
// element, 1004 a kind handed to the viewer unread, 1005 a kind the pick did not name), instance
// id (1000 the part itself; -1 only while marked for removal), index (node, element, element * 8
// + local face, or a bme_EncodedEdge code) and side (gdy_SurfType).
//
// Stored as "rgnF_MeshSet" (component 599, class 6, version 800) after the region record: "_ids"
// (a list of unsigned, four per member) and "_dim". A record whose list is not a whole number of
// members is refused (dbm_DatabaseException).
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/bme/bme_Types.h"
#include "rgn/ftr/impl/rgnF_Set.h"

class bme_Mesh;
class gdy_CompositeHit;
class gdy_CompositeHitSet;
class gme_Mesh;
class gme_RegenerationData;

// Member kinds of a mesh set beyond the four of bme_CType.
inline constexpr int rgnF_MESH_KIND_OTHER = 1004;   // kept and handed to the viewer, never read
inline constexpr int rgnF_MESH_KIND_ANY = 1005;     // a member of a kind the pick did not name; as
                                                    // a query argument: every kind

class rgnF_MeshSet : public rgnF_Set {
public:
    static constexpr int kIntsPerMember = 4;

    // Members taken from the array (a trailing partial member is left out), then tested against
    // the meshes.
    rgnF_MeshSet(ftr_FeatureList* list, const std::string& name, const std::vector<int>& members, int space, int dim);
    // One member per index of every composite hit of the set, then tested against the meshes.
    rgnF_MeshSet(ftr_FeatureList* list, const std::string& name, const gdy_CompositeHitSet& hits, int space, int dim);
    // Own uid kept, list uid fresh; the members are tested again.
    rgnF_MeshSet(const rgnF_MeshSet& other);
    // The region part and the members; dimension, validity flag and own uid stay.
    rgnF_MeshSet& operator=(const rgnF_MeshSet& other);
    // Members are not tested until the set is regenerated or written.
    explicit rgnF_MeshSet(const cls_ReadVisitor& visitor);
    ~rgnF_MeshSet() override;

    ftr_Feature* Copy() const override { return new rgnF_MeshSet(*this); }
    // Tests every member (without dropping any); always true.
    bool Regenerate(ftr_FeatureList* list, bool force) override;
    std::string IdMapSuffix() const override { return "!!Set!!"; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // Drops the members that do not exist first, unless they were all found valid since.
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    bool IsGeomElemSet() const override { return false; }
    cow_List<int> InstanceIds() const override;
    bool ContainsNativeMesh() const override;
    int Dim() const override { return m_Dim; }
    bool IsPointSet() const override { return (m_SetTypeBits & rgnF_NODES) != 0; }
    bool IsRefPointSet() const override { return false; }
    bool IsContinuumRegion() const override { return (m_SetTypeBits & rgnF_NODES) != 0; }
    bool IsBodySet() const override { return (m_SetTypeBits & rgnF_ELEMENTS) != 0; }
    // Nodes only, none of them used by an element; true for an empty node set.
    bool IsNonConformNodes() const override;
    int NumberOfEntities() const override { return GetNumEntities(); }

    // Labels of the instance's element and element-face members (user labels on request) and
    // the local face numbers their sides name.
    virtual void GetLabelsAndFaceIds(std::vector<int>& labels, std::vector<int>& faceNumbers, int instance,
                                     bool userLabels, int kind) const;
    // Labels and side names of the members, grouped by key (or by instance when key is 1000).
    virtual void GetLabelAndSideMaps(std::map<int, std::vector<int>>& labels,
                                     std::map<int, std::vector<std::string>>& sides, int key, bool userLabels,
                                     int kind) const;
    // "Set contains N elements " and "Set contains N nodes " lines, as the kind bits say.
    virtual void PrintCounts(std::ostream& out) const;
    virtual void Print(std::ostream& out) const { PrintCounts(out); }

    int GetNumEntities() const { return static_cast<int>(m_Ids.size() / kIntsPerMember); }
    // Appends the four ints of every member that exists.
    void GetSetData(std::vector<int>& out) const;
    // Replaces the members (a trailing partial member is left out) and advances the stamps.
    void ReplaceSetData(const std::vector<int>& members);
    // Removes the instance's members; true when the count went down.
    bool RemoveMeshEntities(unsigned instance);
    // Removes the hit's nodes or elements and renumbers the instance's remaining members as if
    // they had been deleted from the mesh.
    void RemoveEntitiesAndUpdate(const gdy_CompositeHit& hit);
    // Renumbers the instance's members through their labels in the snapshot taken before the
    // mesh was rebuilt; members whose label is gone are removed.
    void UpdateByLabels(unsigned instance, const gme_Mesh* mesh, const gme_RegenerationData* data);
    // Adds the existing members of the kind (1005: all) to the hit set for display; with the
    // elements flag faces and edges are given as their elements.
    void SetCompositeHits(gdy_CompositeHitSet* hits, int kind, bool elements) const;
    // The nodes of the set's elements, faces and edges per instance (under key, or under each
    // instance when key is 1000); a set without elements leaves the map as it was.
    void GetNodeIdsFromElset(std::map<int, std::vector<int>>& out, int key) const;
    // Recomputes face and edge sides from the local numbers in their indices.
    void UpdateSurfTypeFromIdx();

    const std::vector<int>& Members() const { return m_Ids; }
    bool MembersValid() const { return m_MembersValid; }
    const cls_Uid& MeshSetUid() const { return m_OwnUid; }
    const cls_Uid& MemberListUid() const { return m_ListUid; }

    // Component 599, class 6.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 6u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

protected:
    // The mesh of an instance id, null when it has none (or for -1).
    const bme_Mesh* MeshOf(int instance) const;
    // Whether member i exists in its mesh (true at once while the members are known valid).
    bool IsValidEntry(int i) const;
    // The mesh test itself, without the validity flag.
    bool EntryExists(int i) const;
    // The same in the mesh of the member's instance.
    bool EntryExistsIn(const bme_Mesh& mesh, int i) const;
    void ValidateEntries();
    // Takes out the members marked with instance id -1 (n of them).
    void RemoveMarkedEntries(int n);
    void UpdateSetTypeBits();
    // The element of member i (an edge's element, a face's element, else the index).
    int EntryElementIndex(int i) const;
    int NumElementEntries() const;
    int NumNodeEntries() const;
    // The side of a gasket element's face: 100 becomes 107 and 101 becomes 106.
    static int AdjustGasketSide(const bme_Mesh& mesh, unsigned element, int side);

    int& Kind(int i) { return m_Ids[static_cast<std::size_t>(i) * 4]; }
    int& Instance(int i) { return m_Ids[static_cast<std::size_t>(i) * 4 + 1]; }
    int& Index(int i) { return m_Ids[static_cast<std::size_t>(i) * 4 + 2]; }
    int& Side(int i) { return m_Ids[static_cast<std::size_t>(i) * 4 + 3]; }
    int Kind(int i) const { return m_Ids[static_cast<std::size_t>(i) * 4]; }
    int Instance(int i) const { return m_Ids[static_cast<std::size_t>(i) * 4 + 1]; }
    int Index(int i) const { return m_Ids[static_cast<std::size_t>(i) * 4 + 2]; }
    int Side(int i) const { return m_Ids[static_cast<std::size_t>(i) * 4 + 3]; }

    std::vector<int> m_Ids;
    int m_Dim = 0;
    bool m_MembersValid = false;

private:
    cls_Uid m_OwnUid;
    cls_Uid m_ListUid;
};
