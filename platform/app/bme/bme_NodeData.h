#pragma once
// Node store of a mesh record: single-precision coordinates (x, y, z per node, dense indices from
// 0) and optional user labels (one per node when present; otherwise a node's label is its
// index + 1). Shared between mesh copies through the record's counted holder; a writer takes its
// own copy first (bme_Mesh::GetNodeDataToModify).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/cow/cow_List.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class uti_CoordCont3D;

class bme_NodeData : public cow_IntrusiveCountedBase {
public:
    // dim is kept for callers that pass it (2 or 3); capacity reserves room for nodes.
    explicit bme_NodeData(unsigned dim = 3, unsigned capacity = 0);
    explicit bme_NodeData(const uti_CoordCont3D& coords);
    bme_NodeData(unsigned numNodes, const uti_CoordCont3D& coords);
    // Takes the arrays as they stand (x, y, z per node; no labels or one per node), without a copy.
    bme_NodeData(std::vector<float> coords, std::vector<int> labels);
    bme_NodeData(const bme_NodeData& other);
    explicit bme_NodeData(const cls_ReadVisitor& visitor);
    bme_NodeData& operator=(const bme_NodeData&) = delete;
    ~bme_NodeData() override;

    virtual bme_NodeData* Clone() const;

    // Labels: the user label when every node has one, index + 1 otherwise.
    virtual int NodeLabelFromIndex(unsigned index) const;
    // The index of a label, -1 when no node has it.
    virtual int NodeIndexFromLabel(int label) const;
    virtual unsigned GetNumNodes() const { return static_cast<unsigned>(m_Coords.size() / 3); }
    unsigned NumNodes() const { return GetNumNodes(); }
    // Coordinates of a node; false (outputs untouched) for an index out of range.
    virtual bool GetNodalCoord(unsigned index, float& x, float& y, float& z) const;
    virtual bool GetNodalCoord(unsigned index, float xyz[3]) const;
    // True when the two nodes lie within tol of each other in every coordinate.
    virtual bool AreNodesEqual(unsigned a, unsigned b, float tol) const;
    virtual const float* GetCoordArray() const { return m_Coords.data(); }
    // The three coordinates of a node; out-of-range indices throw nex_AssertException.
    virtual const float* Coord(unsigned index) const;
    // Removes one node; later nodes move down by one.
    virtual void DeleteNode(unsigned index);
    // Appends a node; the integer is its user label (labels are kept only when every node has
    // one). Returns the new index.
    virtual unsigned AppendNode(float x, float y, float z, int label);
    virtual unsigned AppendNode(float x, float y, float z);
    virtual void AppendNodes(const uti_CoordCont3D& coords);
    virtual void AppendNodes(const bme_NodeData& other);
    // False for an index out of range.
    virtual bool SetNodalCoord(unsigned index, float x, float y, float z);
    // Renumbers by an old-to-new map of one entry per node: a node mapped below 0 goes, the
    // others move to their new index. The new indices must be 0..k-1 for the k kept nodes, each
    // once; a map that is not is refused (nex_AssertException) before anything changes.
    virtual void DeleteNodes(const int* oldToNew);
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    // User labels.
    bool HasUserNodeLabels() const { return !m_Labels.empty() && m_Labels.size() == GetNumNodes(); }
    unsigned GetUserNodeLabelCount() const { return static_cast<unsigned>(m_Labels.size()); }
    const int* GetUserNodeLabels() const { return m_Labels.empty() ? nullptr : m_Labels.data(); }
    // Sets one label per node (a list of another length throws nex_AssertException).
    void SetUserNodeLabels(const cow_List<int>& labels);
    void SetUserNodeLabels(const int* labels, unsigned count);
    void ClearUserNodeLabels();

    void Reserve(unsigned n) { m_Coords.reserve(3u * n); }
    std::size_t MemoryBytes() const;
    const cls_Uid& Uid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 0x00250002u; }
    static constexpr std::uint32_t ClassVersion() { return 1u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void DropLabelIndex() const { m_LabelIndex.reset(); }
    std::vector<float> m_Coords;
    std::vector<int> m_Labels;
    mutable std::unique_ptr<std::unordered_map<int, unsigned>> m_LabelIndex;
    cls_Uid m_Uid;
};
