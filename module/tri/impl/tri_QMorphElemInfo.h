#pragma once
// What the QMorph mesher knows of one triangle of its background mesh, beyond the neighbours:
// the side it shares with the other triangle of its quad (-1 for a lone triangle) and one
// front-edge slot per side (side i runs from local node i to local node (i + 1) mod 3).
//
// A quad exists only as two partner triangles until the mesh is packed. Each record knows the
// background mesh it belongs to (given by tri_QMorphMesh::CreateElemInfo), so two meshers can run
// side by side.
#include "bgm/impl/bgm_TriElemInfo.h"

class bgm_TriMesh;
class tri_QMorphFrontEdge;

class tri_QMorphElemInfo : public bgm_TriElemInfo {
public:
    explicit tri_QMorphElemInfo(const bgm_TriMesh* mesh = nullptr) : m_Mesh(mesh) {}
    tri_QMorphElemInfo(const bgm_TriMesh* mesh, int adj0, int adj1, int adj2)
        : bgm_TriElemInfo(adj0, adj1, adj2), m_Mesh(mesh) {}
    ~tri_QMorphElemInfo() override;

    const bgm_TriMesh* Mesh() const { return m_Mesh; }
    void SetMesh(const bgm_TriMesh* mesh) { m_Mesh = mesh; }

    // -1 when not half of a quad; else the side shared with the partner.
    int PartnerSide() const { return m_PartnerSide; }
    void SetPartnerSide(int side) { m_PartnerSide = side; }
    bool Paired() const { return m_PartnerSide >= 0; }
    // The partner element (the neighbour across the partner side), -1 for a lone triangle.
    int Partner() const { return m_PartnerSide >= 0 ? AdjElem(m_PartnerSide) : -1; }

    tri_QMorphFrontEdge* FrontEdge(int side) const { return m_Edge[side]; }
    void SetFrontEdge(int side, tri_QMorphFrontEdge* edge) { m_Edge[side] = edge; }

    // The record of the neighbour across the side; null without neighbour (or without mesh).
    tri_QMorphElemInfo* NeighbourInfo(int side) const;
    // Pairs with the neighbour across the side; false when already paired, without neighbour,
    // or when the neighbour does not point back.
    bool Pair(int side);
    // Dissolves the pair; false when not paired, the partner is missing or not paired.
    bool Unpair();
    void DebugPrint() const;

private:
    const bgm_TriMesh* m_Mesh = nullptr;
    int m_PartnerSide = -1;
    tri_QMorphFrontEdge* m_Edge[3] = {nullptr, nullptr, nullptr};
};
