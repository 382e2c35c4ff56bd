#pragma once
// What the background triangle mesh knows of one element: the element across each side (-1
// until set, -1000 for a side without neighbour; any negative value means none) and whether the
// element still takes part (active).
#include "btr/impl/btr_BlockPool.h"

class bgm_TriElemInfo {
public:
    bgm_TriElemInfo() = default;
    // Active, with the three neighbours.
    bgm_TriElemInfo(int adj0, int adj1, int adj2) : m_Adj{adj0, adj1, adj2} {}
    explicit bgm_TriElemInfo(const bgm_TriElemInfo* other)
        : m_Adj{other->m_Adj[0], other->m_Adj[1], other->m_Adj[2]}, m_Active(other->m_Active) {}
    bgm_TriElemInfo(const bgm_TriElemInfo&) = delete;
    bgm_TriElemInfo& operator=(const bgm_TriElemInfo&) = delete;
    virtual ~bgm_TriElemInfo();

    // From the pool of blocks of this size: meshes hold millions of these.
    static void* operator new(std::size_t size) { return btr_BlockPool::New<bgm_TriElemInfo>(size); }
    static void operator delete(void* p, std::size_t size) { btr_BlockPool::Delete<bgm_TriElemInfo>(p, size); }

    int AdjElem(int side) const { return m_Adj[side]; }
    void SetAdjElem(int side, int e) { m_Adj[side] = e; }
    bool Active() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }

private:
    int m_Adj[3] = {-1, -1, -1};
    bool m_Active = true;
};

// The marker of a side that has no neighbour.
inline constexpr int bgm_NO_NEIGHBOUR = -1000;
