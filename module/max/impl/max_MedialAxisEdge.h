#pragma once
// An edge of a face's medial axis: the chain of adjacent triangles from its start node's
// triangle to its end node's (both included, at least two). In a ring axis both nodes sit on the
// same triangle. Owned by its max_MedialAxis; the nodes are the axis's.

#include "app/mem/mem_AllocationOperators.h"

class dtr_DelTri;
class gml_FaceGI;
class max_MedialAxisNode;

class max_MedialAxisEdge : public mem_AllocationOperators {
public:
    // Copies the count triangles; throws mut_MesException "Error: cannot construct MA edge;
    // inconsistent arguments" when the start node's triangle is not the first or the end node's
    // not the last (or a node or the array is missing, or count < 2).
    max_MedialAxisEdge(max_MedialAxisNode* start, max_MedialAxisNode* end, const dtr_DelTri* const* triangles,
                       int count);
    ~max_MedialAxisEdge();
    max_MedialAxisEdge(const max_MedialAxisEdge&) = delete;
    max_MedialAxisEdge& operator=(const max_MedialAxisEdge&) = delete;

    max_MedialAxisNode* StartNode() const { return m_Start; }
    max_MedialAxisNode* EndNode() const { return m_End; }
    // The other end for either end node; null for any other node.
    max_MedialAxisNode* GetOtherNode(const max_MedialAxisNode* node) const;
    // A new copy of the chain (mem_Free by the caller).
    const dtr_DelTri** Triangles() const;
    // i in 0 .. NumTriangles() - 1, unchecked.
    const dtr_DelTri* GetTriangle(int i) const { return m_Triangles[i]; }
    int NumTriangles() const { return m_Count; }
    bool Visited() const { return m_Visited; }
    void SetVisited(bool visited) { m_Visited = visited; }

    // The chain's length through the triangles' circumcentres: in the virtual plane without a
    // face; with a face, the 3-D distances between the face's points at the (u, v) circumcentres.
    double GetLength() const;
    double GetLength(const gml_FaceGI& face) const;

private:
    const dtr_DelTri** m_Triangles = nullptr;
    int m_Count = 0;
    max_MedialAxisNode* m_Start;
    max_MedialAxisNode* m_End;
    bool m_Visited = false;
};
