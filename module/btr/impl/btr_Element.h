#pragma once
// One triangle of a btr_Mesh: three node indices in the element's order (-1 when unset). Side k
// runs from position k to position (k + 1) mod 3; the order gives the element's orientation
// (right-hand rule on positions 0, 1, 2).
#include "btr/impl/btr_BlockPool.h"

class btr_Element {
public:
    btr_Element() = default;
    btr_Element(int a, int b, int c) : m_Nodes{a, b, c} {}
    explicit btr_Element(const btr_Element* other)
        : m_Nodes{other->m_Nodes[0], other->m_Nodes[1], other->m_Nodes[2]} {}

    // From the pool of blocks of this size: meshes hold millions of these.
    static void* operator new(std::size_t size) { return btr_BlockPool::New<btr_Element>(size); }
    static void operator delete(void* p, std::size_t size) { btr_BlockPool::Delete<btr_Element>(p, size); }

    int ElemNode(int k) const { return m_Nodes[k]; }
    void SetNode(int k, int node) { m_Nodes[k] = node; }
    // First position 0..2 holding the node, or -1.
    int GetIndex(int node) const {
        for (int k = 0; k < 3; ++k)
            if (m_Nodes[k] == node) return k;
        return -1;
    }

private:
    int m_Nodes[3] = {-1, -1, -1};
};
