#pragma once
// What the background triangle mesh knows of one node: target element size (-1 until set), node
// type, fixed flag, one element containing the node (-1 until set) and the other ends of the
// segments (constrained edges) recorded at the node.
#include <cstdint>
#include <memory>

#include "app/omu/omu_Varray.h"
#include "btr/impl/btr_BlockPool.h"

// 0 interior node of the region, 1 boundary node, 2 node on a segment inside the region.
enum bgm_NodeType : int {
    bgm_INTERIOR_NODE = 0,
    bgm_BOUNDARY_NODE = 1,
    bgm_SEGMENT_NODE = 2,
};

class bgm_NodeInfo {
public:
    bgm_NodeInfo() = default;
    bgm_NodeInfo(const bgm_NodeInfo&) = delete;
    bgm_NodeInfo& operator=(const bgm_NodeInfo&) = delete;

    // From the pool of blocks of this size: meshes hold millions of these.
    static void* operator new(std::size_t size) { return btr_BlockPool::New<bgm_NodeInfo>(size); }
    static void operator delete(void* p, std::size_t size) { btr_BlockPool::Delete<bgm_NodeInfo>(p, size); }

    double ElementSize() const { return m_Size; }
    void SetElementSize(double size) { m_Size = size; }
    bgm_NodeType NodeType() const { return static_cast<bgm_NodeType>(m_Type); }
    void SetNodeType(bgm_NodeType type) { m_Type = static_cast<std::uint8_t>(type); }
    bool Fixed() const { return m_Fixed; }
    void SetFixed(bool fixed) { m_Fixed = fixed; }
    int ParentElem() const { return m_Parent; }
    void SetParentElem(int e) { m_Parent = e; }

    int NumLinkedNodes() const { return m_Linked ? m_Linked->length() : 0; }
    // Range-checked as the array is (an empty one for a node without segments).
    int LinkedNode(int i) const { return m_Linked ? m_Linked->at(i) : omu_Varray<int>().at(i); }
    bool HasLinkedNode(int node) const { return m_Linked && m_Linked->findFirst(node) < m_Linked->length(); }
    void AddLinkedNode(int node) {
        if (!m_Linked) {
            m_Linked = std::make_unique<omu_Varray<int>>();
            m_Linked->reserve(1);
        }
        m_Linked->append(node);
    }
    bool RemoveLinkedNode(int node) { return m_Linked && m_Linked->removeFirst(node); }

private:
    // Packed to 24 bytes: a mesh holds one per node, and only the nodes on segments (a small
    // share) have other ends to record, in an array of their own.
    double m_Size = -1.0;
    int m_Parent = -1;
    std::uint8_t m_Type = bgm_INTERIOR_NODE;
    bool m_Fixed = false;
    std::unique_ptr<omu_Varray<int>> m_Linked;
};
