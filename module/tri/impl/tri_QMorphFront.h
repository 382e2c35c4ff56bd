#pragma once
// The advancing fronts of the QMorph mesher. A front is a closed ring of mesh edges bounding the
// part of the triangle mesh not yet turned into quads; the unmeshed triangles lie on one side of
// every front edge. The mesher (tri_QMorphMesher) builds one front per boundary loop, asks every
// front for its best edge and advances the front whose edge wins: a special operation at a sharp
// corner or a change of edge length, or one quad on the edge, after which the front is rewired
// around the quad (split in two or merged with another front where the quad touches one).
//
// Each edge and front keeps a pointer to its mesher, through which it reaches the background
// mesh and the mesher's assertion; nothing is process-wide, so two meshers can run at once.
//
// The operations are spread over three files: tri_QMorphFront.cpp (edges, building, selection,
// the advance and the front update after a quad), tri_QMorphSideEdges.cpp (side-edge search,
// quad acceptance and FormQuad) and tri_QMorphSpecialOps.cpp (triangles, seams, transitions).

#include <vector>

class tri_QMorphMesher;
class tri_QMorphMesh;

// One edge of a front, from Node() to Prev()->Node(). Walking a front follows Prev(), which visits
// the nodes in the direction of the edges; Next() walks backwards (Next() ends at Node()).
// The front element is the triangle in which the two nodes follow each other in its own order
// (the unmeshed side); the back element is the one across that side (none on a boundary segment).
class tri_QMorphFrontEdge {
public:
    enum flag_bits : int { FAILED = 1, SEAMED = 2 };
    // Selection tolerances (angle, length) of Precedes.
    static constexpr double kTightAngle = 0.001, kTightLength = 0.01;
    static constexpr double kLooseAngle = 0.05, kLooseLength = 0.1;

    tri_QMorphFrontEdge(tri_QMorphMesher* mesher, int front) : m_Mesher(mesher), m_Front(front) {}
    tri_QMorphFrontEdge(const tri_QMorphFrontEdge&) = delete;
    tri_QMorphFrontEdge& operator=(const tri_QMorphFrontEdge&) = delete;

    tri_QMorphMesher* Mesher() const { return m_Mesher; }
    int Front() const { return m_Front; }
    void SetFront(int front) { m_Front = front; }
    int Node() const { return m_Node; }
    tri_QMorphFrontEdge* Next() const { return m_Next; }
    tri_QMorphFrontEdge* Prev() const { return m_Prev; }
    // The end node (Prev()->Node()), -1 without prev.
    int EndNode() const { return m_Prev ? m_Prev->m_Node : -1; }
    int Layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    int Flags() const { return m_Flags; }
    bool Failed() const { return (m_Flags & FAILED) != 0; }
    void SetFailed(bool on) { m_Flags = on ? (m_Flags | FAILED) : (m_Flags & ~FAILED); }
    bool Seamed() const { return (m_Flags & SEAMED) != 0; }
    void SetSeamed(bool on) { m_Flags = on ? (m_Flags | SEAMED) : (m_Flags & ~SEAMED); }
    double CachedLength() const { return m_Length; }
    double CachedAngle() const { return m_Angle; }
    // Drop the caches (after a node of the edge moved).
    void ForgetLength() { m_Length = -1.0; }
    void ForgetAngle() { m_Angle = -1.0; }

    // The only ways to change links and node; each resets the caches it invalidates and all flags.
    // Null links and negative nodes are ignored.
    void SetNext(tri_QMorphFrontEdge* edge);
    void SetPrev(tri_QMorphFrontEdge* edge);
    void SetNode(int node);

    // false when node < 0 or without prev; else true when the end node is >= 0.
    bool Nodes(int& start, int& end) const;
    // The element holding start -> end in its own order, with the local index of start; -1 none.
    int FrontElement(int& side) const;
    // The front element (-1 when none) with its side, and the back element and its side (-1 on
    // a boundary segment). All -1 when the nodes are missing.
    int FrontAndBackElements(int& side, int& back, int& backSide) const;
    // Puts this edge into (on) or takes it out of (off) the slots of its front and back elements.
    // False when there is no front element.
    bool Register(bool on);

    double Length();
    // The front angle at the start node, through the unmeshed triangles (above pi at reflex
    // corners).
    double Angle();
    double BlendedLength();
    // Not Seamed and at least 0.333 x the mean target size of its two nodes.
    bool LongEnough();
    // Whether this edge is to be advanced before the other one.
    bool Precedes(tri_QMorphFrontEdge* other, double angleTolerance, double lengthTolerance);
    // One line per edge to the debug printer, with warnings for broken links and stale caches.
    void Dump();

private:
    tri_QMorphMesher* m_Mesher;
    int m_Front;
    int m_Node = -1;
    tri_QMorphFrontEdge* m_Next = nullptr;
    tri_QMorphFrontEdge* m_Prev = nullptr;
    int m_Layer = 0;
    double m_Length = -1.0;
    double m_Angle = -360.0;
    int m_Flags = 0;
};

// The result of one side-edge search: the top node (-1 when none), the front edge that starts
// at it when the top node lies on a front, and whether the search inserted the top node.
struct tri_QMorphSide {
    int top = -1;
    tri_QMorphFrontEdge* edge = nullptr;
    bool created = false;
};

class tri_QMorphFront {
public:
    tri_QMorphFront(tri_QMorphMesher* mesher, int id) : m_Id(id), m_Mesher(mesher) {}
    tri_QMorphFront(const tri_QMorphFront&) = delete;
    tri_QMorphFront& operator=(const tri_QMorphFront&) = delete;
    // Frees the remaining edge records (FreeEdges), without touching the element slots.
    ~tri_QMorphFront();

    int Count() const { return m_Count; }
    void SetCount(int count) { m_Count = count; }
    tri_QMorphFrontEdge* Current() const { return m_Current; }
    void SetCurrent(tri_QMorphFrontEdge* edge) { m_Current = edge; }
    tri_QMorphFrontEdge* Selected() const { return m_Selected; }
    void SetSelected(tri_QMorphFrontEdge* edge) { m_Selected = edge; }
    int Id() const { return m_Id; }
    tri_QMorphMesher* Mesher() const { return m_Mesher; }
    tri_QMorphMesh* Mesh() const;
    // -1 after Close or ClearFailures, 0 after a successful advance, 1 after a failed one.
    int Mode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    bool Exhausted() const { return m_Exhausted; }

    // A new edge record with this front's id (the count is the caller's affair); FreeEdge deletes
    // one (also clearing the selection when it was selected). Edges are freed only through
    // FreeEdge, which lets an advance tell whether its edge survived.
    tri_QMorphFrontEdge* NewEdge();
    void FreeEdge(tri_QMorphFrontEdge* edge);

    // --- building (tri_QMorphFront.cpp)
    bool AddEdge(int elem, int side);
    bool Close();

    // --- selection and the advance (tri_QMorphFront.cpp)
    tri_QMorphFrontEdge* SelectEdge();
    bool Advance();
    bool TrySpecialCase(tri_QMorphFrontEdge* p);
    // Rewires the front for one side of a new quad; base and side are updated in place (base
    // becomes null when used up). otherTop >= 0 on the first call (the end-node side).
    bool UpdateAfterQuad(tri_QMorphFrontEdge*& base, tri_QMorphSide& side, int otherTop);
    bool CloseTriangle();
    tri_QMorphFrontEdge* FrontEdgeAtNode(int elem, int side) const;
    // Prev-steps from a to b; 0 when equal, -1 on different fronts.
    int StepsTo(const tri_QMorphFrontEdge* a, const tri_QMorphFrontEdge* b) const;
    bool AllNodesFixed() const;
    void ClearFailures();
    // Unregisters and frees every edge.
    void DeleteEdges();
    // Frees the edges of the ring (at most its count, each once) without touching the slots.
    void FreeEdges();
    std::vector<tri_QMorphFrontEdge*> RingEdges() const;
    void Dump() const;

    // --- side edges and quad formation (tri_QMorphSideEdges.cpp)
    // end: the side at p's end node (p->Prev()->Node()); other: the side found at the other end.
    tri_QMorphSide FindSideEdge(tri_QMorphFrontEdge* p, bool end, const tri_QMorphSide* other);
    bool SideEdgeAcceptable(tri_QMorphFrontEdge* c, tri_QMorphFrontEdge* base, const tri_QMorphSide* other, bool end);
    bool SideEdgeParity(tri_QMorphFrontEdge* c, tri_QMorphFrontEdge* base, const tri_QMorphSide* other, bool end);
    // The quad on the base a -> b with top nodes c (above b) and d (above a).
    bool QuadAcceptable(int a, int b, int c, int d) const;
    bool FormQuad(tri_QMorphFrontEdge* base);

    // --- special operations (tri_QMorphSpecialOps.cpp)
    bool TriangleWanted(tri_QMorphFrontEdge* p);
    bool MakeTriangle(tri_QMorphFrontEdge* p);
    bool Seam(tri_QMorphFrontEdge* p);
    bool TransitionSplit(tri_QMorphFrontEdge* p);
    bool TransitionSeam(tri_QMorphFrontEdge* p);
    bool JumpStartTriangle();
    // An unexpected failure after the mesh changed: mut_MesException with an empty reason.
    [[noreturn]] void Fail() const;

private:
    int m_Count = 0;
    tri_QMorphFrontEdge* m_Current = nullptr;
    tri_QMorphFrontEdge* m_Selected = nullptr;
    int m_Id;
    tri_QMorphMesher* m_Mesher;
    int m_Mode = 0;
    bool m_Exhausted = false;
    // The edge an advance works on, cleared when FreeEdge frees it.
    tri_QMorphFrontEdge* m_Watch = nullptr;
};
