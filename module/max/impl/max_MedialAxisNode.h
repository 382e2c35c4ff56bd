#pragma once
// A node of a face's medial axis: a triangle of the face's triangulation that is not a plain
// pass-through triangle (a junction, a corner, an end), with up to three radiating edges.
// Owned by its max_MedialAxis; the edges are the axis's.

#include <cstdint>

#include "app/mem/mem_AllocationOperators.h"

class dtr_DelTri;
class gml_CoedgeGI;
class max_MedialAxisEdge;

class max_MedialAxisNode : public mem_AllocationOperators {
public:
    explicit max_MedialAxisNode(const dtr_DelTri* triangle) : m_Triangle(triangle) {}
    max_MedialAxisNode(const max_MedialAxisNode&) = delete;
    max_MedialAxisNode& operator=(const max_MedialAxisNode&) = delete;

    const dtr_DelTri* Triangle() const { return m_Triangle; }
    void SetTriangle(const dtr_DelTri* triangle) { m_Triangle = triangle; }
    // Slot i (0..2, unchecked); null for an empty slot.
    max_MedialAxisEdge* RadialEdge(std::int8_t i) const { return m_Edges[i]; }
    std::int8_t NumEdges() const { return m_NumEdges; }
    // Puts the edge into the first empty slot; throws mut_MesException when all three are taken.
    void AttachEdge(max_MedialAxisEdge* edge);
    bool Visited() const { return m_Visited; }
    void SetVisited(bool visited) { m_Visited = visited; }

    // One edge, or a triangle of kind T, N, NT, F or E.
    bool IsEndNode() const;
    // Some corner of the triangle is an edge point of the coedge or a vertex point at one of its
    // end vertices.
    bool AssociatedWithCoedge(const gml_CoedgeGI& coedge) const;

private:
    const dtr_DelTri* m_Triangle;
    max_MedialAxisEdge* m_Edges[3] = {nullptr, nullptr, nullptr};
    std::int8_t m_NumEdges = 0;
    bool m_Visited = false;
};
