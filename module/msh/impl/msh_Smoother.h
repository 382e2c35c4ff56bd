#pragma once
// msh_Smoother: moves the nodes of an existing mesh to improve element shapes without changing
// its topology. Face nodes are smoothed in their face's parameter space (x and y on a face of a
// two-dimensional part) and mapped back onto the surface, edge nodes slide along their coedge,
// and a node on a geometric vertex may hand the vertex to a neighbour along a boundary edge (a
// vertex swap, which re-anchors the mesh's discrete vertex and discrete coedges). Interior nodes
// of solid meshes move to the mean of their neighbours in three dimensions.
//
// Two methods: basic smoothing keeps or drops a whole face (solid, cell) after one comparison of
// its worst element quality; quality-controlled smoothing tests every node move against
// per-element bounds and retries it shorter or undoes it.
//
// The meshes are passed as pointers to const; their node coordinates, surface parameters,
// discrete vertex and coedge arrays and the internal element counts of their edge densities are
// changed all the same. Node data is taken for writing through the mesh's own holder, so a
// store shared with a copy of the mesh (or an undo snapshot) is detached first and the copy keeps
// its nodes.
//
// One smoother serves one request and may be called several times; it is not shared between
// threads. The source files are split by concern: entry points and preparation
// (msh_Smoother.cpp), face records (msh_SmootherFaceRecords.cpp), candidate positions
// (msh_SmootherRules.cpp), quality tests (msh_SmootherQuality.cpp), and the face, controlled and
// solid passes.
#include <cstdint>
#include <memory>
#include <vector>

#include "msh/impl/msh_NodeConnectivity.h"

class bme_ElementClass;
class bme_ElementData;
class bme_NodeData;
class gme_MeshQualityEvaluator;
class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_FaceList;
class gml_GeometricComponent;
class gml_VertexGI;
class gsl_Point;
class msh_DiscreteCell;
class msh_DiscreteCoedge;
class msh_DiscreteCoedgeArray;
class msh_DiscreteFace;
class msh_DiscreteVertex;
class msh_DiscreteVertexArray;
class msh_Mesh;
class msh_Mesh2D;
class msh_Mesh3D;
class msh_NodeData;
template <class T>
class omu_ObjVarray;

enum msh_SmoothingMethod : unsigned {
    BASIC_SMOOTHING = 0,       // Laplacian-type passes, a face (solid, cell) kept after one comparison
    CONTROLLED_SMOOTHING = 1,  // every move tested against element quality bounds
};

// Working record of one node (all zero: a free INTERNAL node).
struct msh_SmoothNode {
    enum Role : int { kFree = 0, kFixed = 1, kVertex = 2, kEdge = 3 };

    float param[3] = {0, 0, 0};     // (u, v, 0) on a face; (x, y) on a 2-D part; x, y, z inside a solid
    float position[3] = {0, 0, 0};  // coordinates before the current move
    float savedParam[2] = {0, 0};   // param before the current move
    unsigned quietVisits = 0;       // consecutive visits without a move of at least the tolerance
    float edgeStep = 0;             // relaxation step toward the target seed parameter
    int relaxSteps = 0;             // relaxation steps taken
    float targetParam = 0;          // edge parameter of the target seed
    float edgeParam = 0;            // current edge parameter
    float previousEdgeParam = 0;    // edgeParam before the last step
    const void* anchor = nullptr;   // msh_DiscreteVertex (vertex node) or msh_DiscreteCoedge (edge node)
    int nodeType = 0;               // msh_MeshNodeType
    int role = kFree;
    msh_DiscreteCoedge* coedge1 = nullptr;  // coedges meeting at a vertex node
    msh_DiscreteCoedge* coedge2 = nullptr;  // null when only one does (a closed edge)
    bool moved = false;             // moved during this call: written back
    bool active = false;            // the last visit moved the node by at least the tolerance
    float freeMoveLimit = 0;        // squared movement accepted untested (controlled mode)
    float accumulatedMove = 0;      // cumulative squared movement
    int areaRule = 0;               // 1: 3-valent or area-weighted rule instead of the mean

    const msh_DiscreteCoedge* AnchorCoedge() const { return static_cast<const msh_DiscreteCoedge*>(anchor); }
    const msh_DiscreteVertex* AnchorVertex() const { return static_cast<const msh_DiscreteVertex*>(anchor); }
};

// Parameter-space description of one face.
struct msh_SurfaceData {
    bool hasSeam = false;  // periodic in u or v and not on a 2-D part
    bool seamU = false;
    bool seamV = false;
    float uMin = 0, uMax = 0, uMid = 0, uHalf = 0;
    float vMin = 0, vMax = 0, vMid = 0, vHalf = 0;
    bool inPlaneXY = false;  // face of a two-dimensional part: parameters are x and y
};

// A swappable vertex with the two coedges meeting at it (coedge2 null on a closed edge).
struct msh_VertexCoedges {
    msh_DiscreteVertex* vertex = nullptr;
    msh_DiscreteCoedge* coedge1 = nullptr;
    msh_DiscreteCoedge* coedge2 = nullptr;
};

// Working record of one discrete face.
struct msh_FaceData {
    msh_DiscreteFace* face = nullptr;
    std::vector<msh_DiscreteCoedge*> coedges;        // in loop order, one per geometric edge
    std::vector<msh_DiscreteVertex*> vertices;       // swappable vertex nodes' discrete vertices
    std::vector<msh_VertexCoedges> vertexCoedges;    // one per entry of vertices
    double faceTolerance = 0;                        // squared distance
    bool hasLockedSeeds = false;
    msh_SurfaceData surface;
    std::vector<unsigned> listedElements;            // bad in the last relaxation pass
    unsigned listedCount = 0;
    unsigned relaxRounds = 0;                        // relaxation passes undone
};

class msh_Smoother {
public:
    msh_Smoother(unsigned maxPasses, msh_SmoothingMethod method);
    msh_Smoother(const msh_Smoother&) = delete;
    msh_Smoother& operator=(const msh_Smoother&) = delete;
    ~msh_Smoother();

    // Every discrete face of a 2-D mesh, by the configured method. Null or fewer than 5 nodes:
    // nothing.
    void Smooth(const msh_Mesh2D* mesh);
    // The faces, then the interior of a solid mesh. Null or fewer than 5 nodes: nothing.
    void Smooth(const msh_Mesh3D* mesh);
    // The parts of the mesh on the listed faces (always quality-controlled) and cells (always
    // basic); clears vertex swaps for the rest of the smoother's life. Null mesh: nothing.
    void Smooth(const msh_Mesh* mesh, const omu_ObjVarray<gml_GeometricComponent>& components);

    unsigned MaxPasses() const { return m_MaxPasses; }
    unsigned Method() const { return m_Method; }
    float Tolerance() const { return m_Tolerance; }
    bool MoveVertices() const { return m_MoveVertices; }
    bool MoveAlongEdges() const { return m_MoveAlongEdges; }
    unsigned NodeCount() const { return m_NodeCount; }
    // The working record of a node after a call (null outside the records).
    const msh_SmoothNode* Node(unsigned node) const { return node < m_NodeCount ? &m_Nodes[node] : nullptr; }
    // Restricts the face pass of solid meshes to the two lists (not owned; both may be null).
    void SetRestrictedFaces(const gml_FaceList* allMoves, const gml_FaceList* freeOnly);

    // --- quality rules (pure)
    // Whether a set of elements whose worst deviation and aspect ratio went from old to new may
    // keep the change.
    static bool QualityAcceptance(float oldDeviation, float newDeviation, float newAspect, float oldAspect,
                                  bool relaxed);
    static float AspectBound(float aspect);
    static float DeviationBound(float deviation);
    // Combined distortion from d = deviation / normalising angle and e = 1 - 1 / aspect.
    static float DistortionMeasure(float d, float e);
    // False for an element of fewer than two dimensions; angle 60 for three corners, else 90.
    static bool ElementNormaliser(const bme_ElementData& elements, unsigned element, float& angle);

    // --- coedge rules
    // A third of the smallest seed spacing along the coedge (parameter units); 0 without density.
    static double StepLimit(const gml_CoedgeGI* coedge);
    // The bias ratio of a user-created biased density (inverted on an open coedge running against
    // its curve), else 1; biased tells which.
    static double BiasRatio(const gml_CoedgeGI* coedge, bool& biased);

private:
    friend class msh_SmootherTestAccess;      // tests of the entry points, rules and quality tests
    friend class msh_SmootherPassTestAccess;  // tests of the face and solid passes

    // ---------------------------------------------------------------- preparation and driver
    // nodeCount, fresh node records, index maps, node roles from the discrete entities.
    void Prepare(const msh_Mesh* mesh);
    void BuildIndexMaps(const msh_Mesh* mesh);
    void FreeIndexMaps();
    // The discrete coedge (vertex) of a geometric one, through the index map when built.
    msh_DiscreteCoedge* FindDCoedge(const msh_Mesh* mesh, const gml_CoedgeGI* coedge) const;
    msh_DiscreteVertex* FindDVertex(const msh_Mesh* mesh, const gml_VertexGI* vertex) const;
    // The discrete coedge of the coedge itself, else of the first partner on its edge that has one.
    msh_DiscreteCoedge* FindDCoedgeOnEdge(const msh_Mesh* mesh, const gml_CoedgeGI* coedge) const;
    // A working copy of the mesh's node data (always an msh_NodeData: a mesh without node
    // records gets default ones, INTERNAL with parameters unset).
    static std::unique_ptr<msh_NodeData> WorkingCopy(const msh_Mesh* mesh);
    // The mesh's node data for writing, through its holder (a shared store is detached first).
    // Take it once per write-back, after the passes.
    static bme_NodeData& NodeDataToModify(const msh_Mesh* mesh);
    // Sets a node's coordinates in node data taken by NodeDataToModify and, with params, its
    // surface parameters (msh_Node::SetData; nothing when the data keeps no node records).
    static void WriteMeshNode(bme_NodeData& target, unsigned node, double x, double y, double z,
                              const float* params);
    // Node-to-element rows of the whole mesh (msh_NodeConnectivity::BuildNodeElements). Their
    // counts are kept apart, since rebuilding the neighbour lists (of one face) reuses the
    // table's count array: always read rows through ElementRow.
    void BuildElementRows(const msh_Mesh* mesh);
    unsigned ElementRow(unsigned node, const int*& row) const;
    unsigned NeighbourRow(unsigned node, const int*& neighbours) const;
    // Throws uti_InterruptedException (kind 2) when the user interrupted.
    static void PollInterrupt();
    static bool IsFaceSkipped(const msh_DiscreteFace* face);  // null face or surface type 6

    void SmoothMesh2DBasic(const msh_Mesh* mesh);
    void SmoothMesh2DControlled(const msh_Mesh* mesh);
    void SmoothMesh3DBasic(const msh_Mesh3D* mesh);
    void SmoothMesh3DControlled(const msh_Mesh3D* mesh);
    void SmoothListedFaces(const msh_Mesh* mesh, msh_NodeData& work,
                           const omu_ObjVarray<gml_GeometricComponent>& components);
    void SmoothListedCells(const msh_Mesh* mesh, msh_NodeData& work,
                           const omu_ObjVarray<gml_GeometricComponent>& components);

    // Face record set-up: coedges, swappable vertices, locked seeds, surface, tolerance.
    void BuildFaceRecord(const msh_Mesh* mesh, msh_DiscreteFace* face, msh_FaceData& record);
    void SetFaceCoedges(const msh_Mesh* mesh, const gml_FaceGI* face, std::vector<msh_DiscreteCoedge*>& coedges);
    void SetFaceVertices(const msh_Mesh* mesh, const gml_FaceGI* face, std::vector<msh_DiscreteVertex*>& vertices,
                         std::vector<msh_VertexCoedges>& vertexCoedges);
    // Marks the vertex's node as a swap candidate (role 2) or fixes it.
    void SetVertexCandidate(const msh_Mesh* mesh, const gml_VertexGI* vertex, msh_DiscreteCoedge* coedge1,
                            msh_DiscreteCoedge* coedge2, std::vector<msh_DiscreteVertex*>& vertices,
                            std::vector<msh_VertexCoedges>& vertexCoedges);
    void FixVertexNode(const msh_Mesh* mesh, const gml_VertexGI* vertex);
    static bool FaceHasLockedSeeds(const gml_FaceGI* face);
    static bool IsFaceIn2DSpace(const gml_FaceGI* face);
    static void SetSurfaceData(const gml_FaceGI* face, bool inPlaneXY, msh_SurfaceData& surface);
    // Squared distances / 100 from the first edge's length and the seed spacings of the edges.
    static double FaceTolerance(const gml_FaceGI* face);
    static double CellTolerance(const gml_CellGI* cell);
    static double EdgesTolerance(const gml_CoedgeGI* const* edges, int count);
    // Smallest cell tolerance over the mesh's discrete cells; false when it has none.
    static bool SolidTolerance(const msh_Mesh* mesh, double& tolerance);

    // Element bounds from the evaluator's stored measures; lowered after accepted moves.
    void SetElementBounds(const gme_MeshQualityEvaluator& evaluator, unsigned elementCount);
    void LowerElementBounds(unsigned node, const gme_MeshQualityEvaluator& evaluator);

    // Write-back of the moved nodes of a face: coordinates, and param of nodes neither on an
    // edge nor on a vertex.
    void WriteBackFace(const msh_Mesh* mesh, const msh_NodeData& work, const msh_DiscreteFace* face);
    // Mid-side nodes to the midpoint of their corners, then back onto their coedge or face.
    void RepositionMidNodes(const msh_Mesh* mesh);

    // Copies of the discrete vertex and coedge arrays, to undo vertex swaps.
    struct DiscreteCopies {
        msh_DiscreteVertexArray* vertices = nullptr;
        msh_DiscreteCoedgeArray* coedges = nullptr;
    };
    static DiscreteCopies TakeDiscreteCopies(const msh_Mesh* mesh);
    // The copies become the mesh's arrays; the densities' internal counts follow the restored
    // coedges. The copies are consumed.
    static void RestoreDiscreteCopies(const msh_Mesh* mesh, DiscreteCopies& copies);
    static void DropDiscreteCopies(DiscreteCopies& copies);
    // Every coedge's density takes the coedge's element count as its internal count.
    static void SyncDensityCounts(const msh_DiscreteCoedgeArray* coedges);

    // ---------------------------------------------------------------- candidate positions
    bool EvaluateSmoothedPos2D(const bme_ElementData& elements, const msh_NodeData& nodes, unsigned node,
                               const msh_SurfaceData& surface, float& u, float& v);
    bool EvaluateSmoothedPos2DWithSeam(const bme_ElementData& elements, const msh_NodeData& nodes, unsigned node,
                                       const msh_SurfaceData& surface, float& u, float& v);
    bool EvaluateSmoothedPos2DNoSeam(const bme_ElementData& elements, const msh_NodeData& nodes, unsigned node,
                                     bool inPlaneXY, float& u, float& v);
    bool EvaluateSmoothedPos2DNoSeamLaplacian(unsigned node, float& u, float& v) const;
    bool EvaluateSmoothedPos2DNoSeamArea(const bme_ElementData& elements, unsigned node, float& u, float& v) const;
    bool EvaluateSmoothedPos2DNoSeam3Valent(const msh_NodeData& nodes, unsigned node, bool inPlaneXY, float& u,
                                            float& v) const;
    // Seam mean over the listed neighbours.
    void SmoothNodeSmoothing2DWithSeam(const int* neighbours, unsigned count, const msh_SurfaceData& surface,
                                       bool crossU, bool crossV, float& u, float& v) const;
    // Whether the node with these neighbours crosses the seam in u (v).
    void SeamCrossing(unsigned node, const int* neighbours, unsigned count, const msh_SurfaceData& surface,
                      bool& crossU, bool& crossV) const;

    bool EvaluateSmoothedPos2DAtEdge(const msh_DiscreteFace* face, const gml_CoedgeGI* coedge, bool inPlaneXY,
                                     bool biased, double ratio, unsigned node, unsigned previous, unsigned next,
                                     const msh_SurfaceData& surface, float& u, float& v);
    bool EvaluateSmoothedPos2DNoSeamAtEdge(const msh_DiscreteFace* face, const gml_CoedgeGI* coedge, bool inPlaneXY,
                                           bool biased, double ratio, unsigned node, unsigned previous,
                                           unsigned next, float& u, float& v);
    bool EvaluateSmoothedPos2DWithSeamAtEdge(const msh_DiscreteFace* face, const gml_CoedgeGI* coedge, bool biased,
                                             double ratio, unsigned node, unsigned previous, unsigned next,
                                             const msh_SurfaceData& surface, float& u, float& v);
    bool SmoothNodeSmoothing2DWithSeamAtEdge(const msh_DiscreteFace* face, unsigned node, unsigned previous,
                                             unsigned next, const msh_SurfaceData& surface, float& u, float& v);
    // Whether the node is one of the face's nodes: a mark per node, laid out again when the face
    // changes (a search of the face's node list per neighbour grows with the face's size).
    bool IsFaceNode(const msh_DiscreteFace* face, unsigned node) const;
    // Biased edge candidate: the coedge point at (t_next + ratio t_prev) / (ratio + 1).
    bool BiasedEdgeCandidate(const gml_FaceGI* face, const gml_CoedgeGI* coedge, bool inPlaneXY, double ratio,
                             unsigned previous, unsigned next, float& u, float& v) const;
    bool EvaluateSmoothedPos3DAtEdge(const msh_NodeData& nodes, const gml_CoedgeGI* coedge, bool biased,
                                     double ratio, unsigned node, unsigned previous, unsigned next, double& x,
                                     double& y, double& z) const;

    // Projection of a parameter-space candidate onto the node's anchor coedge with the step
    // limit; false when there is no candidate. foot is the foot point, t its parameter.
    bool ProjectOntoEdge(const gml_FaceGI* face, const gml_CoedgeGI* coedge, bool inPlaneXY, unsigned node, float u,
                         float v, double stepLimit, gsl_Point& foot, double& t) const;
    // The same from a three-dimensional candidate, starting from the node's working coordinates.
    bool ProjectOntoEdge3D(const msh_NodeData& nodes, const gml_CoedgeGI* coedge, unsigned node, double x, double y,
                           double z, double stepLimit, gsl_Point& foot, double& t) const;
    // The point of parameters (u, v) on the face, or (u, v, 0) on a 2-D part.
    static void PointAtParams(const gml_FaceGI* face, bool inPlaneXY, float u, float v, gsl_Point& point);
    // The parameters of a point: (x, y) on a 2-D part, else of its projection onto the face.
    static void ParamsOfPoint(const gml_FaceGI* face, bool inPlaneXY, const gsl_Point& point, float& u, float& v);

    // Area-rule marks.
    void SetNodesForAreaSmoothing(const msh_Mesh* mesh);
    void SetNodesForAreaSmoothing(const msh_Mesh* mesh, const msh_DiscreteFace* face);
    void SetNodesForAreaSmoothing(const msh_Mesh* mesh, const msh_FaceData& record);
    void SetNodesForAreaSmoothing(const msh_Mesh* mesh, const msh_FaceData* records, unsigned count);
    void SetNodesForAreaSmoothing(const msh_Mesh* mesh, const msh_DiscreteCoedge* coedge);
    void SetNodesForAreaSmoothing(const msh_Mesh* mesh, const msh_DiscreteVertex* vertex);
    // The coedge bends more than 60 degrees on the face.
    static bool IsStronglyCurved(const gml_CoedgeGI* coedge, const gml_FaceGI* face);
    // The face's material angle at the vertex exceeds 190 degrees (with the coedge leaving it).
    static bool IsReentrant(const gml_VertexGI* vertex, const gml_CoedgeGI* coedge, const gml_FaceGI* face);

    // ---------------------------------------------------------------- quality tests
    // Evaluates the node's elements on the working data; stores the new measures on success.
    bool NodeMoveTest(const msh_NodeData& work, const bme_ElementData& elements, unsigned node,
                      gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations);
    bool VertexSwapTest(const msh_NodeData& work, const bme_ElementData& elements, unsigned vertexNode,
                        unsigned neighbour, gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations);
    // Gathers the node move test's maxima over one node's elements (scratch from `slot`);
    // false when an element breaks its own aspect bound and `strictAspect` is set.
    struct MoveMaxima {
        float boundAspect = 0, newAspect = 0, boundDeviation = 0, newDeviation = 0;
        float oldD = 0, oldE = 0, newD = 0, newE = 0;
    };
    bool GatherMoveMaxima(const msh_NodeData& work, const bme_ElementData& elements, unsigned node,
                          gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations, unsigned slot,
                          bool strictAspect, MoveMaxima& maxima);
    void StoreMoveMeasures(const bme_ElementData& elements, unsigned node, gme_MeshQualityEvaluator& evaluator,
                           const float* aspects, const float* deviations, unsigned slot) const;
    // Whole-face, solid-face, solid, cell and relaxation tests.
    bool FaceTest(const msh_NodeData& work, const msh_DiscreteFace* face, gme_MeshQualityEvaluator& evaluator) const;
    static bool SolidFaceTest(const msh_NodeData& work, const int* packed, unsigned recordCount,
                              const gme_MeshQualityEvaluator& evaluator);
    static bool SolidTest(const msh_NodeData& work, gme_MeshQualityEvaluator& evaluator, unsigned elementCount);
    static bool CellTest(const msh_NodeData& work, gme_MeshQualityEvaluator& evaluator,
                         const bme_ElementData& elements, const unsigned* classes, unsigned classCount);
    bool RelaxationTest(const msh_NodeData& work, const bme_ElementData& elements, msh_FaceData& record,
                        gme_MeshQualityEvaluator& evaluator, const float* referenceAspects,
                        const float* referenceDeviations);
    // Acceptance over elements [the listed ones] of old stored and new evaluated measures.
    static bool ElementsTest(const msh_NodeData& work, gme_MeshQualityEvaluator& evaluator, const unsigned* elements,
                             unsigned count, bool relaxed);

    // ---------------------------------------------------------------- basic face smoothing
    // Working parameters of a face's nodes from the working node data.
    void SetFaceNodeParams(const msh_Mesh* mesh, const msh_NodeData& work, const msh_DiscreteFace* face,
                           bool inPlaneXY);
    void BasicSmoothing(const msh_Mesh* mesh, msh_NodeData& work, msh_DiscreteFace* face,
                        gme_MeshQualityEvaluator& evaluator);
    void DoBasicSmoothing2D(const msh_Mesh* mesh, msh_DiscreteFace* face, bool inPlaneXY, msh_NodeData& work);
    void BasicSmoothing2D(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work);
    void BasicSmoothing2DFromVertices(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                      float& largestMove);
    void BasicSmoothing2DAlongEdges(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                    float& largestMove);
    void BasicSmoothing2DFree(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work, float& largestMove);

    // The working records of a face's nodes, saved before its passes; a refused face puts its
    // nodes back to the mesh's coordinates and their roles from before its swaps.
    struct SavedRole {
        unsigned node;
        int role, nodeType;
    };
    std::vector<SavedRole> SaveFaceRecords(const msh_DiscreteFace* face) const;
    void ResetFaceNodes(const msh_Mesh* mesh, msh_NodeData& work, const msh_DiscreteFace* face,
                        const std::vector<SavedRole>& before);

    // Vertex swap services (both methods).
    // A swap that both methods may make: the vertex node, the neighbour that takes the vertex,
    // the target parameters and foot point, and the coedges that lose and gain the end element.
    struct SwapPlan {
        unsigned vertexNode = 0, neighbour = 0;
        float targetU = 0, targetV = 0;
        msh_DiscreteCoedge* losing = nullptr;
        msh_DiscreteCoedge* gaining = nullptr;
    };
    // After a swap: the neighbour takes the vertex node's place and the vertex node its target.
    void TakeSwapPositions(const SwapPlan& plan);
    // Movability, candidate, target, seed test and neighbour of one vertex; false when no swap is
    // to be tried (foot receives the target's foot point).
    bool PlanSwap(const msh_DiscreteVertex* vertex, const msh_FaceData& record, const bme_ElementData& elements,
                  const msh_NodeData& work, SwapPlan& plan, gsl_Point& foot);
    // The free-node candidate of a vertex node (evaluated as if it were free).
    bool VertexCandidate(const bme_ElementData& elements, const msh_NodeData& work, unsigned node,
                         const msh_SurfaceData& surface, float& u, float& v);
    bool IsVertexMovable(const gml_FaceGI* face, unsigned node);
    // The target of a vertex node on its coedges: parameters, foot point and the coedge that gave
    // it (1 or 2); false without a target.
    bool VertexTarget(const gml_FaceGI* face, bool inPlaneXY, unsigned node, float u, float v, float& targetU,
                      float& targetV, gsl_Point& foot, int& which) const;
    // Whether a swap may move the end element of `losing` onto `gaining`.
    static bool SeedTestAllowsSwap(const msh_DiscreteCoedge* losing, const msh_DiscreteCoedge* gaining);
    // The neighbour that takes the vertex; throws "Discrete Enitities corrupted" when the vertex
    // node is at neither end of the losing coedge.
    unsigned SwapNeighbour(unsigned node, const msh_DiscreteCoedge* losing, bool twoCoedges) const;
    void SwapVertex(const msh_Mesh* mesh, unsigned node, unsigned neighbour, msh_DiscreteCoedge* losing,
                    msh_DiscreteCoedge* gaining);

    // ---------------------------------------------------------------- quality-controlled faces
    void ControlledSmoothing(const msh_Mesh* mesh, msh_NodeData& work, msh_FaceData* records, unsigned recordCount,
                             gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations);
    void SetSeedTargets(const msh_NodeData& work, msh_FaceData& record);
    void DoControlledSmoothing2D(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                 const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                 float* aspects, float* deviations, unsigned pass, float& largestMove);
    void DoControlledSmoothing2DRelaxEdges(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                           const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                           float* aspects, float* deviations, const float* referenceAspects,
                                           const float* referenceDeviations, unsigned pass, float& largestMove,
                                           bool& accepted);
    void ControlledSmoothing2DFromVertices(const msh_Mesh* mesh, msh_FaceData& record, msh_NodeData& work,
                                           const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                           float* aspects, float* deviations, float& largestMove);
    void ControlledSmoothing2DAlongEdges(msh_FaceData& record, msh_NodeData& work, const bme_ElementData& elements,
                                         gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations,
                                         bool relaxing, unsigned pass, float& largestMove);
    void ControlledSmoothing2DAlongEdge(msh_FaceData& record, msh_DiscreteCoedge* coedge, msh_NodeData& work,
                                        const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                        float* aspects, float* deviations, bool relaxing, float& largestMove);
    void ControlledSmoothing3DAlongEdge(msh_FaceData& record, msh_DiscreteCoedge* coedge, msh_NodeData& work,
                                        const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                        float* aspects, float* deviations, bool relaxing, float& largestMove);
    void RelaxAlongEdge(msh_FaceData& record, msh_DiscreteCoedge* coedge, msh_NodeData& work,
                        const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator, unsigned pass,
                        float& largestMove);
    void ControlledSmoothing2DFree(msh_FaceData& record, msh_NodeData& work, const bme_ElementData& elements,
                                   gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations,
                                   bool relaxing, float& largestMove);
    bool ControlSmoothing2DIntNode(msh_FaceData& record, unsigned node, msh_NodeData& work,
                                   const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                   float* aspects, float* deviations, bool relaxing, float& largestMove);
    // Boundary nodes' param, savedParam and position refreshed from the working data.
    void RefreshBoundaryParams(const msh_NodeData& work, msh_FaceData& record);
    void SetFaceQuiet(const msh_DiscreteFace* face, unsigned visits);
    // Aspect ratios and deviations of the node's measured elements, evaluated and stored.
    void StoreNodeMeasures(const msh_NodeData& work, const bme_ElementData& elements, unsigned node,
                           gme_MeshQualityEvaluator& evaluator);
    // Locked seeds: a foot parameter away from the target is refused, one past it is pulled back
    // onto it (foot re-evaluated).
    static bool SeedWindow(const msh_SmoothNode& rec, const gml_CoedgeGI* coedge, double& t, gsl_Point& foot);
    // The controlled moves of one coedge's edge nodes (parameter-space or 3-D candidate).
    void EdgeMoves(msh_FaceData& record, msh_DiscreteCoedge* coedge, msh_NodeData& work,
                   const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator, float* aspects,
                   float* deviations, bool relaxing, bool in3D, float& largestMove);
    // Counts a visit whose move stood: quiet below the tolerance, active otherwise.
    void CountVisit(msh_SmoothNode& rec, float move) const;
    // The mean of the node's neighbours' param (x, y, z); false without neighbours.
    bool NeighbourMean(unsigned node, float mean[3]) const;
    // A frozen node: no neighbours, or quiet for freezeCount visits (and, when asked, no active
    // neighbour).
    bool IsFrozen(unsigned node, bool lookAtNeighbours) const;

    // ---------------------------------------------------------------- solid meshes
    void SetSolidFaceNodeParams(const msh_Mesh* mesh, const msh_NodeData& work, const msh_DiscreteFace* face,
                                bool inPlaneXY);
    void BasicSmoothingOnFaces(const msh_Mesh3D* mesh, msh_NodeData& work);
    void BasicSmoothingOnFaces(const msh_Mesh* mesh, msh_NodeData& work, msh_DiscreteFace* const* faces,
                               unsigned count);
    void BasicSmoothingOnFaces(const msh_Mesh* mesh, msh_NodeData& work, const gml_CellGI* const* cells,
                               unsigned count);
    void ControlledSmoothingOnFaces(const msh_Mesh3D* mesh, msh_NodeData& work, const bme_ElementData& elements,
                                    gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations);
    void ControlledSmoothing(const msh_Mesh* mesh, msh_DiscreteFace* face, msh_NodeData& work,
                             const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator, float* aspects,
                             float* deviations);
    void BasicSmoothingInternalNodes(const msh_Mesh3D* mesh, msh_NodeData& work);
    void BasicSmoothingInternalNodes(const msh_Mesh* mesh, msh_NodeData& work, const gml_CellGI* const* cells,
                                     unsigned count);
    void ControlledSmoothingInternalNodes(const msh_Mesh3D* mesh, msh_NodeData& work,
                                          const bme_ElementData& elements, gme_MeshQualityEvaluator& evaluator,
                                          float* aspects, float* deviations);
    // Interior working positions: param = position = coordinates; free for INTERNAL nodes.
    void SetInteriorPositions(const msh_Mesh* mesh, const msh_NodeData& work);
    void BasicSmoothing3D(const unsigned* nodes, unsigned count);
    void BasicSmoothing3D();
    void ControlledSmoothing3D(msh_NodeData& work, const bme_ElementData& elements,
                               gme_MeshQualityEvaluator& evaluator, float* aspects, float* deviations);
    void BasicSmoothing(const msh_Mesh* mesh, msh_NodeData& work, const gml_CellGI* const* cells, unsigned count);

    // ---------------------------------------------------------------- state
    unsigned m_NodeCount = 0;
    std::unique_ptr<msh_SmoothNode[]> m_Nodes;
    unsigned m_MaxPasses = 0;
    float m_Tolerance = 1e-4f;
    unsigned m_Method = BASIC_SMOOTHING;
    bool m_RestrictFaces = false;
    const gml_FaceList* m_AllMovesFaces = nullptr;
    const gml_FaceList* m_FreeOnlyFaces = nullptr;
    msh_NodeConnectivity m_Connectivity;
    bool m_FallbackToArea = true;
    bool m_MoveVertices = true;
    bool m_MoveAlongEdges = true;
    bool m_SmoothSolidFaces = true;
    bool m_SmoothInterior = true;
    bool m_EdgeMovesIn3D = false;
    std::vector<float> m_AspectBound;     // per element, controlled mode
    std::vector<float> m_DeviationBound;  // per element, controlled mode
    unsigned m_FreezeCount = 5;
    std::vector<int> m_ElementEdgeKind;   // 0 fixed seeds, 1 fixed system seeds, 2 other
    mutable const msh_DiscreteFace* m_MarkedFace = nullptr;  // the face of m_FaceMarks
    mutable std::vector<unsigned char> m_FaceMarks;          // 1 for the marked face's nodes
    std::vector<unsigned> m_CoedgeIndexMap;  // component index -> coedge array index (~0u none)
    std::vector<unsigned> m_VertexIndexMap;  // component index -> vertex array index (~0u none)
    std::vector<unsigned> m_RowCounts;       // element count of each node's row (BuildElementRows)
};
