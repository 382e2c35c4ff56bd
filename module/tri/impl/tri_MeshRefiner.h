#pragma once
// The triangle mesh refiner: edits the triangle mesh of one face in place through a background
// triangle mesh (bgm_TriMesh) built over the caller's btr_Mesh. It offers the local operations
// the free triangle and quadrilateral meshers are made of: diagonal swaps under three criteria,
// passes that make nodes optimal by swapping, recovery of a required edge, point insertion and
// refinement, node moves and smoothing, target-size control and node deletion.
//
// Indices are slot indices of the btr_Mesh; deletions leave empty slots, which the caller packs
// at the end with ComputeMappingsForMeshPacking. A broken invariant is the fatal mesh error:
// "\nUnexpected Mesh Error.\n" at a non-zero debug level, then mut_MesException with an empty
// reason. Long passes poll the user interrupt and throw uti_InterruptedException (kind 2).
//
// The operations live in files named after them: tri_MeshRefiner.cpp (walks, element
// replacement, queries, normals, projection), tri_MeshRefinerCheck.cpp (the consistency check),
// tri_MeshRefinerSwap.cpp (swaps, optimal nodes), tri_MeshRefinerRecover.cpp (edge recovery),
// tri_MeshRefinerRefine.cpp (refinement, insertion, moves), tri_MeshRefinerSizes.cpp (target
// sizes, aspect ratio, packing), tri_MeshRefinerPlane.cpp and tri_MeshRefinerPlaneRefine.cpp
// (refinement in the plane over flat arrays: the copy, its smoothing and mending; the passes),
// tri_MeshRefinerSmooth.cpp (smoothing), tri_MeshRefinerNeedles.cpp (needles round a node) and
// tri_MeshRefinerDelete.cpp, tri_MeshRefinerCavity.cpp and tri_MeshRefinerPinch.cpp (node
// deletion and clean-up).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "bgm/impl/bgm_TriMesh.h"
#include "tri/impl/tri_FaceFeet.h"

class gml_FaceGI;
class omi_BlkBitVect;
class tri_GradedSize;

// 0 Delaunay, 1 surface curvature, 2 unconditional (whenever geometrically valid).
enum tri_swap_criterion : int {
    tri_DELAUNAY = 0,
    tri_SURF_CURVATURE = 1,
    tri_UNCONDITIONAL = 2,
};

class tri_MeshRefiner {
public:
    tri_MeshRefiner();
    tri_MeshRefiner(const tri_MeshRefiner&) = delete;
    tri_MeshRefiner& operator=(const tri_MeshRefiner&) = delete;
    // Deletes the background mesh; the btr_Mesh handed to Initialize stays the caller's.
    virtual ~tri_MeshRefiner();

    // --- the virtual operations (a subclass's override also serves the refiner's own passes)
    // False for an empty slot or a side outside 0..2; true for a side without neighbour;
    // otherwise whether its two nodes form a segment.
    virtual bool ConstrainedElemEdge(int elem, int side) const;
    // Splits elem into three at a new node at p (no geometric test); the new node.
    virtual int InsertPoint(const gsl_Point* p, int elem, double size, bool fixed);
    // Packed numbers per slot (-1 for an empty slot); one entry per slot.
    virtual void ComputeMappingsForMeshPacking(int* nodeMap, int* elemMap) const;
    // Swaps the diagonal shared by elemA and elemB (side of elemA, or found when negative).
    virtual bool Swap(int elemA, int elemB, int side, tri_swap_criterion criterion);
    // Moves the node unless an element would fold; a refusal restores the node.
    virtual bool MoveInteriorNode(int node, const gsl_Point* p);
    virtual bgm_TriMesh* CreateMesh(btr_Mesh* mesh, bool planar);

    // --- set-up
    // Builds and initializes the background mesh over the caller's mesh; false (nothing kept,
    // the mesh still the caller's) when that fails.
    bool Initialize(btr_Mesh* mesh, bool planar, const gml_FaceGI* face);
    // The face's parameters of a node, as the mesher that made the mesh had them (exact: the
    // node is the surface's point at them; else a start for the foot nearby): the node's normal
    // and projections then start from them, with no search over the whole surface. Nothing on a
    // face whose feet are not kept (a plane, a quadric, a face of several).
    void KnowParameters(int node, double u, double v, bool exact) const;
    // The node has just moved from `from` (moved), or was put beside it: the parameters known
    // there start its foot's iteration when it is next asked for (tri_FaceFeet::Carry). Nothing
    // where feet are not kept.
    void CarryParameters(const gsl_Point& from, int node, bool moved) const;
    // The face's parameters of the node's foot, kept from its last look-up (a normal, a
    // projection) or found as a projection finds them; false where feet are not kept.
    bool NodeParameters(int node, double& u, double& v) const;
    int DebugFlag() const { return m_Debug; }
    void Debug() const;
    void PrintStatistics() const;
    static long SwapTests() { return s_SwapTests; }
    static long Swaps() { return s_Swaps; }

    bgm_TriMesh* BackgroundMesh() const { return m_Mesh; }
    btr_Mesh* TriMesh() const { return m_Mesh->Mesh(); }
    bool Planar() const { return m_Planar; }
    const gml_FaceGI* Face() const { return m_Face; }

    // --- node and element data (forwarded to the background mesh; indices trusted)
    void SetNodeType(int node, bgm_NodeType type) { m_Mesh->NodeInfo(node)->SetNodeType(type); }
    void SetFixedNode(int node, bool fixed) { m_Mesh->NodeInfo(node)->SetFixed(fixed); }
    void SetElemSize(int node, double size) { m_Mesh->NodeInfo(node)->SetElementSize(HeldSize(size)); }
    void SetParentElem(int node, int elem) { m_Mesh->NodeInfo(node)->SetParentElem(elem); }
    void AddSegment(int node1, int node2) { m_Mesh->AddSegment(node1, node2); }
    void SetAdjElem(int elem, int side, int adj) { m_Mesh->SetAdjElem(elem, side, adj); }
    int NumNodes() const { return TriMesh()->NumNodes(); }
    int NumElements() const { return TriMesh()->NumElements(); }
    int LastNode() const { return TriMesh()->NodeArrayLength() - 1; }
    int LastElement() const { return TriMesh()->ElementArrayLength() - 1; }
    btr_Node* Node(int node) const { return TriMesh()->Node(node); }
    btr_Element* Element(int elem) const { return TriMesh()->Element(elem); }
    int ElemNode(int elem, int k) const { return TriMesh()->NodeId(elem, k); }
    const gsl_Point& NodeCoord(int node) const { return TriMesh()->Node(node)->Coord(); }
    double ElemSize(int node) const { return m_Mesh->NodeInfo(node)->ElementSize(); }

    // --- queries
    int GetBoundaryElement(int node, bool forward, int start = -1) const;
    bool ConstrainedElemEdgeByNodes(int node1, int node2) const;
    bool AdjacentElems(int a, int b) const;
    double InteriorAngle(int node) const;
    gsl_Vector SurfaceNormalAtNode(int node);
    // The foot on the face; near, a point on the surface close to p (the node p moves from),
    // lets it be found from there.
    void ProjectOntoFace(const gsl_Point* p, gsl_Point* out, double size, bool flag, const gsl_Point* near = nullptr) const;
    bool CheckMesh() const;

    // --- swaps and optimal nodes
    bool DelaunaySwappable(int node1, int node2, int node3, int node4) const;
    bool SurfCurvatureSwappable(int node1, int node2, int node3, int node4, int elemA, int elemB);
    // The decision of SurfCurvatureSwappable from the two reductions and the largest angle
    // opposite the new diagonal.
    static bool CurvatureSwapTable(double hi, double lo, double maxOppositeAngle);
    double SpanningAngleReductionBySwap(int node1, int node2, int node3, int node4);
    double SurfNormalDeviationReductionBySwap(int node1, int node2, int node3, int node4, int elemA, int elemB);
    bool CurvedSwappable(int node1, int node2, int node3, int node4, int elemA, int elemB, int sideA,
                         int sideB) const;
    int MakeNodeOptimalByOppSwaps(int node, tri_swap_criterion criterion);
    int MakeInteriorNodeOptimalByAdjSwaps(int node, tri_swap_criterion criterion);
    int MakeBoundaryNodeDelaunayOptimalByAdjSwaps(int node);
    int MakeNodeDelaunayOptimalByAdjSwaps(int node);
    int MakeAllNodesOptimal(tri_swap_criterion criterion);
    int FindEnclosingElementByAdjSwaps(int elem, int side, const gsl_Point* p);

    // --- edge recovery
    bool RecoverElemEdge(int node1, int node2);

    // --- refinement, insertion, moves, smoothing, sizes
    bool RefineMesh(int maxIterations);
    int InsertExteriorEdgeNode(int node1, int node2, const gsl_Point* p);
    int SplitElementInsertExteriorEdgeNode(int elem, int side, const gsl_Point* p, bool fixed, bool optimize);
    int InsertInteriorEdgeNode(int node1, int node2, const gsl_Point* p);
    int SplitElementInsertInteriorEdgeNode(int node1, int node2, int elem, const gsl_Point* p);
    bool MoveEdgeNode(int node, const gsl_Point* p);
    void SmoothAllInteriorNodes();
    // Each free interior node with an element of its fan below `degrees` moves to the place
    // towards its neighbours' mean that makes the fan's smallest angle largest, when that is
    // larger than where it stands (tri_MeshRefinerNeedles.cpp); the moves made. The elements
    // and the boundary stay as they are: swaps after it take what a move leaves.
    int MendNeedles(double degrees);
    // The smallest angle of the elements listed (degrees, on the nodes' own places).
    double FanSmallestAngle(const std::vector<int>& fan) const;
    // The flat records of refinement in the plane: a node (place, element size, parent element,
    // type and fixed mark; an empty slot not present) and an element (nodes, neighbours, a mark
    // a side that is a segment, the active mark; an empty slot not there).
    struct PlaneNode {
        double x, y, size;
        int parent;
        std::uint8_t present, type, fixed;
    };
    struct PlaneElem {
        enum : std::uint8_t { kSegment0 = 1, kActive = 8, kExists = 16 };
        int n[3];
        int adj[3];
        std::uint8_t flags;
        bool Exists() const { return (flags & kExists) != 0; }
    };
    // The result of RefineAndSmoothPlane by slot, as the mesh's slots would be after its passes
    // (the mesh's own slots first, then the ones made, in the order made).
    struct PlaneMesh {
        std::vector<PlaneNode> nodes;
        std::vector<PlaneElem> elements;
    };
    // RefineMesh and then SmoothAllInteriorNodes in the plane z = 0 over flat arrays, their
    // result handed out and the mesh left as it was: for a caller that only reads the result. The
    // result is the mesh those two calls would leave. With mendBelowDegrees above 0, an element
    // left with an angle below it (a smoothed node can leave one) then has its sides swapped
    // under the Delaunay criterion, which makes the pair's smallest angle larger. False (nothing
    // done) where the flat passes do not apply (a subclass, a node off the plane, a segment that
    // is no side).
    bool RefineAndSmoothPlane(int maxIterations, PlaneMesh& result, double mendBelowDegrees = 0.0);
    // SmoothAllInteriorNodes in the plane z = 0 over flat copies; false (nothing done) where it
    // does not apply.
    bool SmoothPlaneNodes();
    void AssignSizesToInteriorNodes(double size, bool noSmoothing);
    void SmoothInteriorSizes();
    void AdjustSizesByCurvature();
    void AdjustSizesByLocalCurvature(double factor);
    double GetAspectRatio(int elem, int& longestSide, int& shortestSide) const;
    int SplitHighAspectRatioElements(int elem, double maxRatio, omi_BlkBitVect& visited);
    btr_Node* CreateNode(const gsl_Point* p) const;
    static double MeanSize(double a, double b);
    double InterpolatedElemSize(const gsl_Point* p, int elem) const;
    // A size field (kept by the caller, null for none) that refinement's new nodes take in place
    // of the size interpolated from their element's nodes; the front's steps keep to it too.
    void SetSizeField(const tri_GradedSize* field) { m_SizeField = field; }
    // A bound on the sizes (kept by the caller, null for none): new nodes take no more than it,
    // whether their size comes from the field or from their element's nodes, and the front's
    // steps keep to it.
    void SetSizeCap(const tri_GradedSize* cap) { m_SizeCap = cap; }
    // A floor under the sizes interpolated from an element's nodes (kept by the caller, null for
    // none): new nodes take no less than it, the cap still over both. Where the boundary's nodes
    // are fine all round a wide span (small holes along a plate's rim and none inside), their
    // sizes interpolated across it stay fine all over; the floor lets them grow from the sides.
    void SetSizeFloor(const tri_GradedSize* floor, double share) {
        m_SizeFloor = floor;
        m_FloorShare = share;
    }
    // The floor's size at a point; 0 without one.
    double FloorAt(const gsl_Point& p) const;
    // The least of the field's and the cap's sizes at a point; none (infinite) without either.
    double BoundAt(const gsl_Point& p) const;
    // BoundAt the middle of the side between two nodes.
    double FieldAt(int a, int b) const;
    // The smallest size the refiner aims at (0, the default: none), in its mesh's units: every
    // node's size and the size field's are held to it. A short boundary side (a small edge, the
    // seeds of a tight curve) then stays as it is, but its length no longer spreads over the
    // face: without the bound a plane with one edge a thousandth of the element size long is
    // filled at about that edge's length, a million triangles where a hundred would do.
    void SetSmallestSize(double size) { m_SmallestSize = size > 0.0 && std::isfinite(size) ? size : 0.0; }
    double SmallestSize() const { return m_SmallestSize; }
    // The most nodes refinement may make the mesh hold (0, the default: no bound). Refinement
    // stops once past it, and Overgrown says so: a start that grows far past what its sizes
    // need (a fallback from slivers spanning a face of many holes) ends there, not after
    // minutes and hundreds of thousands of nodes.
    void SetMostNodes(int most) { m_MostNodes = most > 0 ? most : 0; }
    bool Overgrown() const { return m_Overgrown; }
    // A size of 0 or less stays: it marks a node whose size is not set.
    double HeldSize(double size) const { return size > 0.0 && size < m_SmallestSize ? m_SmallestSize : size; }
    bool TooCloseToBoundarySide(const gsl_Point* p, int elem) const;
    bool TooCloseToNearbyNodes(const gsl_Point* p, int elem, double size, int sideNode1, int sideNode2) const;
    bool TryInsertPoint(const gsl_Point* p, int elem, int sideNode1, int sideNode2);

    // --- node deletion and clean-up
    bool DeleteInteriorNode(int node);
    bool DeleteThreeValentNode(int node);
    bool DeleteFourValentNode(int node, bool optimize);
    bool DeleteInteriorNodeCollapseTwoElements(int node, int target, bool optimize);
    bool DeleteInteriorEdgeNode(int node, int prev, int next);
    bool DeleteExteriorEdgeNode(int node);
    // Deletes boundary nodes that block each other's deletion one at a time (a thin strip whose
    // two sides carry nodes a chord of either side would pass): the elements at any of them go,
    // and each loop round what is left, the nodes dropped, is cut into its ears in the plane.
    // False, the mesh unchanged, when a loop does not bound a simple polygon.
    bool DeleteExteriorEdgeNodesTogether(const std::vector<int>& nodes);
    int ReduceBoundaryNodeValency(int node);
    void DeleteSingleElementEdgeNode(int node);
    bool DeleteTwoValentEdgeNode(int node);
    bool DeleteHighValentEdgeNode(int node);
    bool KillMeshGap(int elem, int side);
    // Whether the node's elements make more than one fan (a pinch: two loops of the face's
    // boundary, or two stretches of one, meet at the node, as display facets have them at a
    // vertex two loops share). A walk round the node sees one fan only, so the deletions take
    // the node out of one fan at a time and keep it while another still holds it (DropNode).
    // Found over the whole mesh at the first deletion (KnowPinches); a node the refiner made
    // since is none (no operation pinches a node), and one a deletion freed of its other fans
    // still answers true.
    bool Pinched(int node);
    // Finds the pinched nodes, once: before a deletion's first change, so that every deletion
    // sees the mesh's pinches as they were before it.
    void KnowPinches();
    void DeleteThinElements(double minHeight);
    void DeleteExcessInteriorFaceNodes();
    void DeleteAllInteriorFaceNodes();
    bool EdgeCollapsible(int elem, int side) const;
    bool OnSingleCoedgeEdge(int node) const;

protected:
    [[noreturn]] void UnexpectedMeshError(int line) const;
    void Warn(const char* message) const;
    void PollInterrupt(int line) const;
    // Position 0..2 of the node in the element (fatal when absent). Inline: every walk round a
    // node asks it at each step.
    int Pos(int node, int elem) const {
        const btr_Mesh* mesh = TriMesh();
        if (elem >= 0 && elem < mesh->ElementArrayLength())
            if (const btr_Element* element = mesh->Element(elem)) {
                const int k = element->GetIndex(node);
                if (k >= 0) return k;
            }
        UnexpectedMeshError(__LINE__);
    }
    // The side of some element joining the two nodes, with that element in elem; none is the
    // fatal mesh error (after the message, when one is given).
    int SideJoining(int node1, int node2, int& elem, const char* missing) const;
    // The element a walk around the node starts from: the parent element when elements surround
    // the node, else its backward boundary element; closed tells which.
    int FanStart(int node, bool& closed) const;
    // The elements around the node in forward order from FanStart.
    void Fan(int node, std::vector<int>& elems, bool& closed) const;
    // The neighbour nodes in forward order (the last one of an open fan included).
    void Neighbours(int node, std::vector<int>& nodes, bool& closed) const;
    // Right after MoveInteriorNode moved the node: its elements as Fan gives them (the move
    // walked round it and changes no element).
    const std::vector<int>& MovedFan(int node) const { return node == m_WalkedNode ? m_NeighbourFan : m_MoveFan; }
    // Replaces the elements `old` by the triangles, reusing the old slots first (in order) and
    // deleting the rest. Adjacency comes from the sides the new triangles share and from the
    // outer neighbours of the old elements; parent elements of the nodes involved are moved.
    std::vector<int> ReplaceElements(const std::vector<int>& old, const std::vector<std::array<int, 3>>& tris);
    // Records an element that became active, for the next refinement iteration.
    void Touch(int elem) {
        if (!m_TrackActive || elem < 0) return;
        const auto e = static_cast<std::size_t>(elem);
        if (e >= m_Listed.size()) m_Listed.resize(std::max(e + 1, 2 * m_Listed.size()), 0);
        // Each element once: one already on the active list or recorded is not recorded again.
        if (m_Listed[e]) return;
        m_Listed[e] = 1;
        m_Touched.push_back(elem);
    }

    bgm_TriMesh* m_Mesh = nullptr;
    const tri_GradedSize* m_SizeField = nullptr;
    const tri_GradedSize* m_SizeCap = nullptr;
    const tri_GradedSize* m_SizeFloor = nullptr;
    double m_FloorShare = 1.0;
    double m_SmallestSize = 0.0;
    int m_MostNodes = 0;
    bool m_Overgrown = false;
    bool m_Planar = false;
    const gml_FaceGI* m_Face = nullptr;
    int m_Debug = 0;
    // The feet on a face of one curved surface (made on the first foot asked).
    mutable std::unique_ptr<tri_FaceFeet> m_Feet;
    const tri_FaceFeet* Feet() const;

private:
    // RefineMesh in the plane z = 0 over flat arrays (tri_MeshRefinerPlane.h); false (nothing
    // done) where it does not apply.
    class PlaneRefinement;
    bool RefinePlane(int maxIterations);
    // The smoothing passes over flat copies (tri_MeshRefinerSmooth.cpp).
    void SmoothRings(std::vector<double>& xy, const std::vector<int>& moving, const std::vector<int>& start,
                     const std::vector<int>& ring, const std::function<double(int)>& sizeOf) const;
    bool FindFirstIntersectingEdge(int node1, int node2, double x, bool& exists, int& elem,
                                   std::deque<std::array<int, 2>>& list);
    bool CollectIntersectingEdges(int node1, int node2, int elem, double x, std::deque<std::array<int, 2>>& list);
    bool SwapOutIntersectingElemEdges(int node1, int node2, std::deque<std::array<int, 2>>& list);
    bool ShiftNode(int node, const gsl_Vector& dir, double by);
    int MarkActiveElements(std::vector<int>& active);
    void GenerateCandidatePoints(const std::vector<int>& active, std::vector<gsl_Point>& points,
                                 std::vector<std::array<int, 3>>& owners);
    void ComputeNodalNormals(std::vector<gsl_Vector>& normals) const;
    bool ConstantCurvatureRadius(double& radius) const;
    bool ThinElementAtNode(int node, double minHeight) const;
    int CrowdingCount(int node) const;
    bool FreeInteriorFaceNode(int node) const;
    // The node's elements of one fan replaced by ones without it: the node goes, unless it is
    // pinched and an element of another fan still holds it, which becomes its parent. True when
    // the node went.
    bool DropNode(int node);
    // Deletes the boundary node from the fan its parent element is in (DeleteExteriorEdgeNode).
    bool DeleteExteriorEdgeNodeFromFan(int node);

    static long s_SwapTests;
    static long s_Swaps;
    // Merges the touched elements (each once, none already on the list; emptied) into the
    // active list, which stays in slot order from one refinement iteration to the next.
    static void MergeTouched(std::vector<int>& active, std::vector<int>& touched) {
        if (touched.empty()) return;
        std::sort(touched.begin(), touched.end());
        const auto middle = static_cast<std::ptrdiff_t>(active.size());
        active.insert(active.end(), touched.begin(), touched.end());
        touched.clear();
        std::inplace_merge(active.begin(), active.begin() + middle, active.end());
    }
    // Takes the element off the refinement's list marks (it left the active list).
    void Unlist(int elem) {
        if (elem >= 0 && static_cast<std::size_t>(elem) < m_Listed.size()) m_Listed[static_cast<std::size_t>(elem)] = 0;
    }
    bool m_TrackActive = false;
    std::vector<int> m_Touched;
    // By element: whether it is on refinement's active list or among the touched ones.
    std::vector<char> m_Listed;
    // Buffers of the hot paths (neighbours, insertion, node moves), kept between calls.
    mutable std::vector<int> m_NeighbourFan;
    std::vector<int> m_InsertFan;
    std::vector<int> m_MoveFan;
    // The node whose fan m_NeighbourFan holds while smoothing moves it (-1 otherwise): the move
    // then takes that fan, as nothing changed the mesh between the walk and the move.
    int m_WalkedNode = -1;
    // By node: pinched at the first deletion (KnowPinches); empty until then.
    std::vector<char> m_Pinched;
    bool m_PinchesFound = false;
};
