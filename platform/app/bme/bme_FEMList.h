#pragma once
// Sets of mesh entities over one mesh record, as bit vectors that keep their count and are
// traversed in ascending number: nodes (node index), elements (element index), element faces
// (element * 8 + face) and element edges (element * 32 + face * 4 + edge). A list is sized from
// its mesh when made; numbers beyond that size are refused (nex_AssertException).
//
// Between an element list and a node list the difference works through the elements' nodes:
// elements -= nodes removes the elements that use any of the nodes, nodes -= elements removes
// the nodes the elements use.
#include <cstdint>
#include <vector>

#include "app/bme/bme_Types.h"

class bme_Mesh;
class bme_FEMNodeList;
class bme_FEMElemList;
class bme_FEMFaceList;
class bme_FEMEdgeList;

class bme_FEMList {
public:
    bme_FEMList(const bme_Mesh* mesh, bme_CType kind);
    bme_FEMList(const bme_FEMList&) = default;
    bme_FEMList& operator=(const bme_FEMList&) = default;
    virtual ~bme_FEMList();

    const bme_Mesh* GetMesh() const { return m_Mesh; }
    bool BelongsTo(const bme_Mesh* mesh) const { return m_Mesh == mesh; }
    bme_CType Kind() const { return m_Kind; }
    // Number of possible entries (bits).
    std::uint32_t Capacity() const { return m_Size; }

    void Set(std::uint32_t i);
    void Reset(std::uint32_t i);
    bool Test(std::uint32_t i) const { return i < m_Size && ((m_Bits[i >> 6] >> (i & 63)) & 1u); }
    bool IsSet(std::uint32_t i) const { return Test(i); }
    unsigned Count() const { return m_Count; }
    unsigned GetNumEntries() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    // Clears every bit (the list stays bound to its mesh).
    void ClearAll();
    // Every entity of the mesh.
    virtual void SetAll();

    // Ascending traversal: First() then Next(i) until -1.
    int First() const { return FindFrom(0); }
    int Next(int i) const { return i < 0 ? -1 : FindFrom(static_cast<std::uint32_t>(i) + 1); }

    // Set algebra with a list of the same kind over the same mesh (nex_AssertException
    // otherwise).
    bme_FEMList& operator|=(const bme_FEMList& o);
    bme_FEMList& operator&=(const bme_FEMList& o);
    bme_FEMList& operator-=(const bme_FEMList& o);
    bool operator==(const bme_FEMList& o) const;

protected:
    int FindFrom(std::uint32_t i) const;
    void CheckSame(const bme_FEMList& o) const;
    void CheckMesh(const bme_FEMList& o) const;
    void Recount();

    const bme_Mesh* m_Mesh;
    bme_CType m_Kind;
    std::uint32_t m_Size = 0;
    unsigned m_Count = 0;
    std::vector<std::uint64_t> m_Bits;
};

class bme_FEMNodeList : public bme_FEMList {
public:
    explicit bme_FEMNodeList(const bme_Mesh* mesh);
    void SetAll() override;
    // The nodes of the listed elements, faces or edges (replaces the content).
    void SetFromElemList(const bme_FEMElemList& elements);
    void SetFromFaceList(const bme_FEMFaceList& faces);
    void SetFromEdgeList(const bme_FEMEdgeList& edges);
    using bme_FEMList::operator-=;
    // Removes the nodes that the listed elements use.
    bme_FEMNodeList& operator-=(const bme_FEMElemList& elements);
};

class bme_FEMElemList : public bme_FEMList {
public:
    explicit bme_FEMElemList(const bme_Mesh* mesh);
    void SetAll() override;
    // The elements that use any of the nodes / own the faces / own the edges (replaces).
    void SetFromNodeList(const bme_FEMNodeList& nodes);
    void SetFromFaceList(const bme_FEMFaceList& faces);
    void SetFromEdgeList(const bme_FEMEdgeList& edges);
    // Keeps the elements whose shape dimension is chosen: point, line, surface, solid.
    void FilterByDimension(bool points, bool lines, bool surfaces, bool solids);
    using bme_FEMList::operator-=;
    // Removes the elements that use any of the nodes.
    bme_FEMElemList& operator-=(const bme_FEMNodeList& nodes);
};

class bme_FEMFaceList : public bme_FEMList {
public:
    explicit bme_FEMFaceList(const bme_Mesh* mesh);
    // Every face of every element.
    void SetAll() override;
    // Every face of the listed elements (replaces).
    void SetFromElemList(const bme_FEMElemList& elements);
    // The faces that touch the listed nodes: any node of the face listed (replaces).
    void SetFromNodeList(const bme_FEMNodeList& nodes);
    // The faces that hold a listed edge (replaces).
    void SetFromEdgeList(const bme_FEMEdgeList& edges);
    // Keeps the faces that no other element's face coincides with.
    void SetFree();
    // Keeps one face (the lowest number) of every group of coincident listed faces.
    void SetUnique();
    // Adds the coincident faces of other elements.
    void SetNonUnique();
    // The edges of the listed faces.
    void MakeEdgeList(bme_FEMEdgeList& edges) const;
    // The same in a new list; mustDelete tells whether the caller owns it (always true here).
    bme_FEMEdgeList* MakeEdgeList(bool& mustDelete) const;
};

class bme_FEMEdgeList : public bme_FEMList {
public:
    explicit bme_FEMEdgeList(const bme_Mesh* mesh);
    // Every face edge of every element.
    void SetAll() override;
    // The distinct edges of the listed elements (one entry per corner edge, the lowest number;
    // replaces).
    void SetFromElemList(const bme_FEMElemList& elements);
    // The edges of the listed faces (replaces).
    void SetFromFaceList(const bme_FEMFaceList& faces);
    // The edges that touch the listed nodes: any node of the edge listed (replaces).
    void SetFromNodeList(const bme_FEMNodeList& nodes);
    // Keeps one entry (the lowest number) of every group of listed edges with the same ends.
    void SetUnique();
    // Adds every face edge of the mesh that has the same ends as a listed edge.
    void SetNonUnique();
};
