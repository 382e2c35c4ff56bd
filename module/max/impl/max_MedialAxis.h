#pragma once
// The medial axis of one face, read off the face's conforming Delaunay triangulation: a graph
// whose nodes sit on triangles that are not plain pass-through triangles (junctions, corners,
// ends) and whose edges are chains of pass-through triangles between two nodes. ComputeMAT
// re-types the domain triangles with the medial-axis letters (dtr_TriType) and traces the axis.
//
// Two forms: the first is given the triangulation and the list of the face's domain triangles
// and owns neither; the second builds, and owns, a triangulation of its own. Failures throw
// mut_MesException. Every walk, the construction's and the chain queries', runs on an explicit
// stack, so a long axis cannot overflow the call stack.

#include <vector>

#include "dtr/impl/dtr_DelTri.h"

class dtr_Triang2D;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_VertexGI;
class max_MedialAxisEdge;
class max_MedialAxisNode;

class max_MedialAxis {
public:
    // First form: copies the list; "Error: Triangulation not initialized" when it is empty.
    max_MedialAxis(const gml_FaceGI& face, dtr_Triang2D* triangulation, const std::vector<dtr_DelTri*>& triangles);
    // Second form: triangulates the face itself; "Error: Cannot generate DDT for face" when the
    // face cannot be triangulated (no triangulation is kept), "Error: Triangulation not
    // initialized" when it has no domain triangle.
    explicit max_MedialAxis(const gml_FaceGI& face);
    ~max_MedialAxis();
    max_MedialAxis(const max_MedialAxis&) = delete;
    max_MedialAxis& operator=(const max_MedialAxis&) = delete;

    // Re-types the domain triangles and builds the axis (once).
    void ComputeMAT();

    int NumMANodes() const { return static_cast<int>(m_Nodes.size()); }
    int NumMAEdges() const { return static_cast<int>(m_Edges.size()); }
    // Null when i is outside 0 .. count - 1.
    max_MedialAxisNode* GetMANode(int i) const;
    max_MedialAxisEdge* GetMAEdge(int i) const;
    const std::vector<max_MedialAxisNode*>& MANodes() const { return m_Nodes; }
    const std::vector<max_MedialAxisEdge*>& MAEdges() const { return m_Edges; }
    dtr_Triang2D* DDT() const { return m_Triangulation; }
    const gml_FaceGI& Face() const { return *m_Face; }
    const std::vector<dtr_DelTri*>& GetDomainTriangles() const { return *m_Domain; }
    // Whether the construction reached the domain triangle at list position i (false outside
    // the list or before ComputeMAT).
    bool TriangleVisited(int i) const;
    void SetMANodesVisited(bool visited);
    void SetMAEdgesVisited(bool visited);

    // First form only ("Error: Illegal call to function" otherwise): clears every domain
    // triangle's excluded flag, in order, and answers true at the first that is UNKNOWN, OUTSIDE
    // or INSIDE.
    bool IsInvalid();
    // First form only ("Error: Invalid call to function" otherwise): every domain triangle's
    // index becomes its list position and its excluded flag is cleared.
    void UpdateAfterSplit();

    // --- chain queries. The arrays are the caller's, with room for every edge (every node plus
    // one); `count` is the number of entries written. The walks do not clear the visited marks
    // of the edges (the caller does), except GetChainAlongEdge's coedge form.
    // Depth first from `start` to the nearest node of the target kind; with stopAtJunctions no J
    // node is passed.
    bool GetChainMAEdges(const max_MedialAxisNode* start, dtr_TriType target, bool stopAtJunctions,
                         const max_MedialAxisEdge** edges, int& count) const;
    // To a C or CE node; with stopAtJunctions no J or E node is passed.
    bool GetChainMAEdgesToCnvxCrnr(const max_MedialAxisNode* start, bool stopAtJunctions,
                                   const max_MedialAxisEdge** edges, int& count) const;
    // To a J node (or E with acceptE). The node form stores the start node first when count is 0.
    bool GetChainBtwnJs(const max_MedialAxisNode* start, bool acceptE, const max_MedialAxisNode** nodes,
                        int& count) const;
    bool GetChainBtwnJs(const max_MedialAxisNode* start, bool acceptE, const max_MedialAxisEdge** edges,
                        int& count) const;
    // Along the coedge from `start` to a node at the target vertex, through nodes associated with
    // the coedge.
    bool GetChainAlongEdge(const gml_CoedgeGI* coedge, const max_MedialAxisNode* start, const gml_VertexGI* target,
                           const max_MedialAxisEdge** edges, int& count) const;
    // The chain along the coedge from its start vertex to its end vertex; without `whole`, an
    // end edge at a C, T, F or CE node is dropped.
    bool GetChainAlongEdge(const gml_CoedgeGI* coedge, const max_MedialAxisEdge** edges, int& count,
                           bool whole) const;
    // The number of the node's chains (through nodes of two edges) that end at a node of three.
    int NumChainsRadToBranchNodes(const max_MedialAxisNode* node) const;
    // The length of the axis extended to the boundary; false (length as far as summed) when the
    // axis has a J node.
    bool FindFacePrimaryLength(const gml_FaceGI& face, double& length) const;

private:
    void Build();
    void Trace(dtr_DelTri* start);
    void BuildTPath();
    void BuildRings();
    bool MakeEdge(const std::vector<const dtr_DelTri*>& chain);
    max_MedialAxisNode* NodeOf(const dtr_DelTri* t);
    max_MedialAxisNode* NewNode(const dtr_DelTri* t);
    max_MedialAxisEdge* NewEdge(max_MedialAxisNode* a, max_MedialAxisNode* b, const std::vector<const dtr_DelTri*>& chain);
    // List position of a triangle of the domain list, or -1.
    int Position(const dtr_DelTri* t) const;
    bool Qualifies(const dtr_DelTri* from, int i) const;
    void WriteTrianglesFile() const;
    void ClearAxis();

    const gml_FaceGI* m_Face;
    dtr_Triang2D* m_Triangulation = nullptr;
    bool m_TriangulationGiven;
    const std::vector<dtr_DelTri*>* m_Domain = nullptr;
    std::vector<dtr_DelTri*> m_OwnTriangles;
    std::vector<max_MedialAxisNode*> m_Nodes;
    std::vector<max_MedialAxisEdge*> m_Edges;
    // Per list position (through Position): visited mark and node number.
    std::vector<char> m_Visited;
    std::vector<int> m_NodeOf;
    // Triangle index -> list position (the triangles' indices need not be list positions).
    std::vector<int> m_PositionOf;
};
