#pragma once
// as2_AutoSubdivider2D: splits faces that a free mesher cannot mesh as they stand, in the
// solid-modelling kernel, until every piece is simple enough to mesh. The caller hands it an
// array of faces (ApplyAutoPartition) and afterwards asks whether a split was made and which
// faces must not get a mesh transition. Splits are chosen on each working face's Delaunay
// triangulation and medial axis, by a fixed sequence of strategies, and made in place in the
// faces' geometric model.
//
// Working state for one input face: the working faces (the face and every piece split off it),
// a face table with their medial axes and classes, and the pieces cut off at a singular point.
// It is released when the input face ends, and on every way out of ApplyAutoPartition.

#include "app/omu/omu_Varray.h"
#include "cax/impl/cax_Handles.h"

class as2_FaceMATable;
class as2_SplitDataArray;
class as2_SplitDataForm;
class dtr_DelEdge;
class dtr_DelPoint;
class dtr_DelTri;
class dtr_Triang2D;
class gml_CoedgeGI;
class gml_CoedgeList;
class gml_FaceGI;
class gml_FaceList;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_ToolGeometry;
class gml_VertexGI;
class gsl_Point;
class max_MedialAxis;
class max_MedialAxisEdge;
class max_MedialAxisNode;

// The user text of a message index; empty outside the table (0 .. 22).
const char* as2_MessageText(int index);

class as2_AutoSubdivider2D {
public:
    as2_AutoSubdivider2D();
    // Releases the working state; the ancestors are not restored.
    virtual ~as2_AutoSubdivider2D();
    as2_AutoSubdivider2D(const as2_AutoSubdivider2D&) = delete;
    as2_AutoSubdivider2D& operator=(const as2_AutoSubdivider2D&) = delete;

    // Subdivides the faces in array order; the first failure ends the call and is passed on
    // (mut_MesException, uti_InterruptedException, nex_OutOfMemoryException). `splitLimit` is a
    // debug stop (see IsSplitLimitReached).
    virtual void ApplyAutoPartition(const gml_FaceGI* const* faces, int count, int splitLimit);

    bool SplitsApplied() const { return m_SplitsApplied; }
    // The shared-triangulation slot: never filled, always null.
    dtr_Triang2D* GetActiveDDT() const { return m_ActiveDDT; }
    // The current interface objects of the no-transition faces, in a new list that replaces and
    // releases the previous one (owned by the subdivider); null when there is no list.
    const gml_FaceList* GetNoTransitionFaces();

    // Read-only views of the working state (for callers' checks and diagnostics).
    int NumSplits() const { return m_NumSplits; }
    int Depth() const { return m_Depth; }
    int MaxDepth() const { return m_MaxDepth; }
    const as2_FaceMATable* FaceMATable() const { return m_FaceMATable; }
    const omu_ObjVarray<gml_GeometricComponent>& WorkingFaces() const { return m_Faces; }
    // Kernel splits allowed for one input face before it is given up as needing manual
    // subdivision; 0 (the default) means the bound computed from the face.
    void SetFaceSplitCap(int cap) { m_FaceSplitCapOverride = cap; }
    int FaceSplitCapFor(const gml_FaceGI& face);

    // ---- driver and working state -------------------------------------------------------
    void RestoreAncestors();
    void ReleaseWorkingState();
    void PartitionInputFace(const gml_FaceGI* face, int count, int position);
    void SubdivideFace(const gml_FaceGI* face, int count, int position);
    void RecurseSubdivision(int count, int position);
    bool IsSplitLimitReached() const;
    // Throws uti_InterruptedException (kind 2) after restoring the ancestors and releasing the
    // working state when the user interrupted.
    void CheckInterrupt();
    // Posts message 0 at trunc(start + share x fraction) percent at depth 1 only.
    void PostMilestone(int start, int share, double fraction) const;
    // Ends a partition call from inside its catch block: restores the ancestors, releases the
    // working state and throws the exception on (std::bad_alloc as nex_OutOfMemoryException
    // from `source`).
    // Starts a call over `count` faces: stores the split limit and replaces the no-transition list.
    void BeginPartitionCall(int count, int splitLimit);
    [[noreturn]] void AbandonPartitionCall(const char* source, int line);

    // ---- face table upkeep --------------------------------------------------------------
    void ResetMedialAxes(bool useActiveDDT);
    gml_FaceList* AdjacentWorkingFaces(const gml_FaceGI* face) const;
    void ReplaceVirtualFaces();
    void LogNonDelaunayEnd(const as2_SplitDataForm& record);
    void UpdateAfterSplit(const gml_FaceGI* oldFace, const gml_FaceList* adjacent, cax_ENTITY oldEntity);
    void AddNoTransitionFace(const gml_FaceGI* face);

    // ---- preparing a face -----------------------------------------------------------------
    // The faces to subdivide (mem_Free by the caller; null when none) and their count.
    const gml_FaceGI** PrepareFace(const gml_FaceGI* face, int& count);
    // PrepareFace past the singular split: the face without a singular point.
    const gml_FaceGI** PrepareSplitFace(gml_GeometricModel* model, const gml_FaceGI* face, int& count);
    const gml_FaceGI* SplitSingularFace(gml_GeometricModel* model, const gml_FaceGI* face);
    bool CheckSingularSplit(const gml_FaceGI* const* faces, int count);
    bool SingularZoneBoundary(const gml_FaceGI* piece, const gml_FaceGI* const* faces, int count,
                              gml_CoedgeList*& chain, const gml_CoedgeGI*& seam);
    // Up to four sector points into `points`; returns how many.
    int MakeSingularZoneTools(const gml_CoedgeList& chain, const gml_CoedgeGI* seam, const gsl_Point& singular,
                              gsl_Point* points);
    const gml_FaceGI** SplitPeriodicFace(gml_GeometricModel* model, const gml_FaceGI* face, int& count);

    // ---- applying splits ----------------------------------------------------------------
    void ApplySplits(as2_SplitDataArray* records, bool tryEdgeToEdge);
    void ApplySplit(as2_SplitDataForm* record, bool tryEdgeToEdge);
    void SplitFaceBetweenPoints(const gml_FaceGI* face, const gsl_Point& a, const gsl_Point& b, bool updateWorkingState);
    bool IsEdgeToEdgeSplit(const as2_SplitDataForm& record) const;

    // ---- candidate splits -----------------------------------------------------------------
    max_MedialAxis* GetMedialAxis(const gml_FaceGI* face);
    dtr_Triang2D* GetFaceDDT(const gml_FaceGI* face);
    dtr_DelPoint* NextPointOnCoedge(const dtr_DelPoint* point, const gml_CoedgeGI* coedge, const gml_FaceGI* face);
    bool EndsOnUnrelatedCoedges(const dtr_DelPoint* p, const dtr_DelPoint* q) const;
    bool TouchesCoedge(const dtr_DelEdge* edge, const gml_CoedgeGI* coedge) const;
    as2_SplitDataForm* MakeSplitFromEdge(const gml_FaceGI* face, dtr_DelEdge* edge, double sqm, double penalty);
    void SelectSplits(as2_SplitDataArray* target, as2_SplitDataForm** candidates, int count);

    // ---- split quality measure ------------------------------------------------------------
    static double AngleDeviation(double angle);
    static double SumOfDeviations(double a1, double a2, double a3, double a4);
    double VertexDeviation(const dtr_DelPoint* point) const;
    double EffectiveCoedgeLength(const gml_CoedgeGI* coedge) const;
    double EndPenalty(const gml_CoedgeGI* coedge, const gsl_Point& at, double bound, bool useBound) const;
    double CachedEndPenalty(dtr_DelPoint* point, double bound, bool useBound) const;
    double BoundedEndPenalty(const gml_CoedgeGI* coedge, const gsl_Point& at, double lengthBound) const;
    double PointPenalty(dtr_Triang2D* ddt, dtr_DelPoint* point, bool useBound) const;
    // e1 and e2 of the end `end` of a split towards `other`, in the stretched parameter plane.
    void EndAngles(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* end, dtr_DelPoint* other, double& e1,
                   double& e2);
    double EndAnglesAndPenalty(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* end, dtr_DelPoint* other,
                               double bound, bool useBound, double& e1, double& e2);
    double EdgeSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelEdge* edge, double& penalty);
    double VertexEdgeSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* vertexPoint,
                                  const gml_VertexGI* vertex, const gml_CoedgeGI* coedge, double vertexAngle,
                                  dtr_DelEdge* edge, double& penalty);
    double VertexVertexSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* p, dtr_DelPoint* q);
    double VertexPointSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* vertexPoint,
                                   dtr_DelPoint* point, const gml_CoedgeGI* coedge, double bound, bool useBound,
                                   double& penalty);
    double VertexMidSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* vertexPoint,
                                 dtr_DelPoint* a, dtr_DelPoint* b, const gsl_Point& mid, const gml_CoedgeGI* coedge,
                                 double lengthBound, double& penalty);
    double PointPointSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* p,
                                  const gml_CoedgeGI* pCoedge, dtr_DelPoint* q, const gml_CoedgeGI* qCoedge,
                                  const gsl_Point& qPosition, double bound, bool useBound, double& penalty);
    double PointMidSplitQuality(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* p,
                                const gml_CoedgeGI* pCoedge, dtr_DelPoint* a, dtr_DelPoint* b, const gsl_Point& mid,
                                const gml_CoedgeGI* midCoedge, double& penalty);

    // ---- compatible splits ------------------------------------------------------------------
    // The indices (new[], freed by the caller with delete[]) and count of a compatible subset.
    int* SelectIndependentSplits(const as2_SplitDataArray& records, int& count) const;
    void ApplyBestSplits(const gml_FaceGI* face, as2_SplitDataArray* records, bool tryEdgeToEdge);
    void AddSplitIfBetter(as2_SplitDataArray* records, as2_SplitDataForm* record) const;
    void RefineSplitEnds(const gml_FaceGI* face, as2_SplitDataArray* records);
    void SnapSplitEnds(const gml_FaceGI* face, as2_SplitDataForm* record);
    void SnapSplitEndsAlongCoedge(const gml_FaceGI* face, dtr_Triang2D* ddt, as2_SplitDataForm* record);
    void TryNearerSegmentEnd(const gml_FaceGI* face, as2_SplitDataForm* record, double a, double b, dtr_DelPoint* p,
                             dtr_DelPoint* q);
    void TrySegmentPointsNearby(const gml_FaceGI* face, dtr_Triang2D* ddt, as2_SplitDataForm* record, double a,
                                double b, dtr_DelPoint* p, dtr_DelPoint* q);
    void TryBetterEnd(const gml_FaceGI* face, dtr_Triang2D* ddt, as2_SplitDataForm* record, dtr_DelPoint* p,
                      dtr_DelPoint* q, double x);
    int CountReflexCorners(const gml_FaceGI* face) const;

    // ---- isolated vertices and reflex corners ------------------------------------------------
    void SplitAtIsolatedVertices(const gml_FaceGI* face);
    bool SplitAtIsolatedVertex(const gml_FaceGI* face, const gml_VertexGI* vertex, as2_SplitDataArray* records);
    bool BestEdgeAtPoint(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* point, dtr_DelEdge*& edge,
                         double& sqm, double& penalty);
    void SplitAtReflexCorners();
    bool HasReflexCorner(const gml_FaceGI* face, double bound) const;
    bool FindReflexCornerSplits(const gml_FaceGI* face, as2_SplitDataArray* records);
    bool CornerPointsAbove(const gml_FaceGI* face, dtr_DelTri* triangle, dtr_DelPoint* point, int i, int j,
                           double bound, double& vertexAngle, const gml_CoedgeGI*& coedgeOut);
    as2_SplitDataForm* BestSplitFromVertex(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelPoint* vertexPoint,
                                           double vertexAngle, const gml_CoedgeGI* coedge);

    // ---- classification by the medial axis ---------------------------------------------------
    // The class (0 .. 8) of a face whose medial axis has j junction, c corner and e edge-like
    // nodes; 8 for every combination no simpler class describes.
    static int ClassFromCounts(int j, int c, int e);
    void ClassifyFace(const gml_FaceGI* face, max_MedialAxis* axis, bool narrow, bool flattenT);
    void ClassifyFaceAgain(const gml_FaceGI* face, bool narrow);
    void ClassifyUnclassifiedFaces(bool narrow);
    void RetypeCorners(const gml_FaceGI* face, max_MedialAxis* axis, bool narrow);
    static void MarkTAsF(max_MedialAxis* axis);
    static void RetypeJunctions(max_MedialAxis* axis);
    bool TouchesItself(const gml_FaceGI* face) const;
    // The material angle (degrees) of the face at the vertex point v, measured along the coedge
    // out of v's vertex that the boundary point b beside it lies on (or that joins it to v).
    double CornerAngle(const gml_FaceGI* face, const dtr_DelPoint* v, const dtr_DelPoint* b) const;

    // ---- thin regions (T chains) ---------------------------------------------------------------
    // Sweeps over the working faces, cutting across the T chains of faces not yet simple (classes
    // 2 to 9; class 2 in the first sweep only) until a sweep applies nothing.
    void SplitByClassification();
    // The cheapest acceptable cut near the end of each T chain of the face, cheaper than every
    // chain's before it, into `records`; whether `records` holds any.
    bool FindTChainSplits(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* records);
    // The cheapest cut (below 50000) along one of the triangle's inner Delaunay edges, a new
    // record in `record` (the caller's); no end refinement.
    bool BestSplitAcrossTriangle(const gml_FaceGI* face, dtr_DelTri* triangle, as2_SplitDataForm*& record);
    // The boundary curve of the triangle's corner opposite `edge` turns by at least the
    // subtended-angle limit between the edge's ends (Across) or between p1 and p2 (Between).
    bool SubtendsEnoughAcross(const gml_FaceGI* face, const dtr_DelEdge* edge, const dtr_DelTri* triangle);
    bool SubtendsEnoughBetween(const gml_FaceGI* face, const dtr_DelPoint* p1, const dtr_DelPoint* p2,
                               const dtr_DelEdge* edge, const dtr_DelTri* triangle);
    // The curve of the coedge that p3 lies on turns by at least the limit between the places of
    // p1 and p2; false when p3 is not on a coedge or an end cannot be related to that curve.
    bool StretchSubtendsEnough(const gml_FaceGI* face, const dtr_DelPoint* p1, const dtr_DelPoint* p2,
                               const dtr_DelPoint* p3);

    // ---- junction chains -----------------------------------------------------------------------
    // Cuts every branch of a branching medial axis (classes 7, 8 and 9) at its cheapest place.
    void SplitAtMedialNodes();
    bool FindJunctionChainSplits(const gml_FaceGI* face, as2_SplitDataArray* records);
    // Walks the chains between junctions (or edge-like ends) from `start` and offers a cut for
    // each; `pairFound` is set when a chain between two J nodes got one. The junctions reached
    // wait on an explicit stack, so an axis of any size is walked. True when a split was added.
    bool WalkJunctionChains(const gml_FaceGI* face, max_MedialAxis* axis, const max_MedialAxisNode* start,
                            const max_MedialAxisNode** chain, as2_SplitDataArray* records, bool& pairFound);
    bool ChooseChainSplit(const gml_FaceGI* face, dtr_Triang2D* ddt, const max_MedialAxisNode* const* chain,
                          int count, as2_SplitDataArray* records);
    // Which of a chain's three candidate kinds to take by cost (50000 for a missing one): 0 the
    // cut between adjacent nodes, 1 the cut at a chain node, 2 the cut at a pair of I nodes; ties
    // go to the lower kind.
    static int ChainSplitKind(double betweenNodes, double atNode, double atIPair);
    as2_SplitDataForm* BestSplitBetweenAdjacentNodes(const gml_FaceGI* face, const max_MedialAxisNode* const* chain,
                                                     int count);
    as2_SplitDataForm* BestSplitBetweenNodes(const gml_FaceGI* face, const max_MedialAxisNode* a,
                                             const max_MedialAxisNode* b);
    // Where to cut a medial-axis edge of `count` triangles: at a waist (the radius drops by 30 %
    // and rises again, or the other way round); the middle (`defaulted`) when there is none.
    static void ChainSplitPosition(const dtr_DelTri* const* triangles, int count, int& index, bool& defaulted);
    bool BestSplitAtChainNodes(const gml_FaceGI* face, dtr_Triang2D* ddt, const max_MedialAxisNode* const* chain,
                               int count, as2_SplitDataForm*& record);
    bool SplitAtFlatJunction(const gml_FaceGI* face, dtr_Triang2D* ddt, const max_MedialAxisNode* node,
                             as2_SplitDataForm*& record);
    bool SplitAtVertexTriangle(const gml_FaceGI* face, dtr_Triang2D* ddt, const max_MedialAxisNode* node,
                               as2_SplitDataForm*& record);
    bool BestSplitAtIPairs(const gml_FaceGI* face, dtr_Triang2D* ddt, const max_MedialAxisNode* const* chain,
                           int count, double lengthBound, as2_SplitDataForm*& record);
    bool SplitAtVertexCorner(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelTri* triangle, double lengthBound,
                             as2_SplitDataForm*& record);
    // The cut from the corner of an N triangle that lies alone on its coedge to the middle of the
    // boundary piece between the two other corners; null when a corner is a vertex point or the
    // corners do not lie two on one coedge and one on another.
    as2_SplitDataForm* SplitThroughNTriangle(const gml_FaceGI* face, dtr_Triang2D* ddt, const dtr_DelTri* t);

    // ---- ring faces ----------------------------------------------------------------------------
    // The cheapest cut (below 50000) along an inner edge of the triangle, its ends snapped; an N
    // triangle also offers its mid-point cut while the bound and the edge cut's BSQM exceed 900.
    // True when an edge cut was found (then `record` is new and the caller's; else null).
    bool BestSplitInTriangle(const gml_FaceGI* face, const dtr_DelTri* t, double bound, as2_SplitDataForm*& record);
    // One pass over the working faces: each face whose medial axis closes into a ring gets one
    // cut, the cheapest over all its triangles.
    void SplitRingFaces();
    bool SplitRingFace(const gml_FaceGI* face, as2_SplitDataArray* records);
    // No junction or edge-like node, and as many edges between ring nodes (I, FJ) as ring nodes.
    // `buffer` (room for every node) receives the nodes that are neither ring nor end nodes.
    static bool IsRingMedialAxis(const max_MedialAxis* axis, const max_MedialAxisNode** buffer, int& count);
    bool FindRingCut(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* records);

    // ---- curved boundary edges -----------------------------------------------------------------
    // Sweeps over the working faces cutting each beside its most curved edge until a sweep
    // applies nothing; a face with nothing to cut is marked settled.
    void SplitAlongEdges();
    bool SplitAlongMostCurvedEdge(const gml_FaceGI* face, max_MedialAxis* axis);
    // The chain cut beside the most curved edge (elliptic edges left out), appended to `records`
    // when it is good enough; whether one was added.
    bool FindAlongEdgeSplit(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* records);
    // The coedge whose subtended angle exceeds m_AcceptableAngle by the most; null when none.
    const gml_CoedgeGI* MostCurvedCoedge(const gml_FaceGI* face, bool withElliptic);
    // Whether a chain cut is good enough to be applied at the present depth.
    bool IsChainCutApplicable(const as2_SplitDataForm& record) const;
    // From the node triangle's first corner on the coedge to the triangle's circumcentre on the
    // face (a new record, owned by the caller); false when the centre is not inside the face.
    bool CircumcentreSplit(const gml_FaceGI* face, const gml_CoedgeGI* coedge, const max_MedialAxisNode* node,
                           as2_SplitDataForm*& record);
    // Circumcentre splits from the node and the junctions along the coedge reached from it (plane
    // faces only); the cheapest below `bound` (ties: the longer) is held in `record`.
    bool CircumcentreSplitSearch(const gml_FaceGI* face, const gml_CoedgeGI* coedge,
                                 const max_MedialAxisNode* node, as2_SplitDataForm*& record, double& bound);
    // The cheapest cut touching the coedge among the triangles of the nodes along it; `all`
    // also walks through C, T, F and CE nodes.
    bool BestCutAlongCoedge(const gml_FaceGI* face, const gml_CoedgeGI* coedge, max_MedialAxis* axis,
                            as2_SplitDataForm*& record, bool all);
    bool CutsAlongCoedgeFrom(const gml_FaceGI* face, dtr_Triang2D* ddt, const gml_CoedgeGI* coedge,
                             const max_MedialAxisNode* node, double& bound, as2_SplitDataForm*& record, bool all);
    bool BestCutOnEdgeTriangles(const max_MedialAxisEdge* edge, const gml_FaceGI* face, dtr_Triang2D* ddt,
                                const gml_CoedgeGI* coedge, as2_SplitDataForm*& record);
    bool BestSplitTouchingCoedge(const gml_FaceGI* face, dtr_Triang2D* ddt, const gml_CoedgeGI* coedge,
                                 const dtr_DelTri* triangle, as2_SplitDataForm*& record);
    // Re-measures the end penalty of the record's end on c1 when c1 is part of a run of coedges
    // of total length `runLength`, starting `offset` along it (c2: the coedge before c1).
    void ReviseEndPenalty(const gml_CoedgeGI* c1, const gml_CoedgeGI* c2, as2_SplitDataForm* record, double runLength,
                          double offset);
    // The point's own end penalty; `chainPenalty` gets its penalty within the run (0: none).
    double ChainEndPenalty(dtr_DelPoint* point, const gsl_Point& at, const gml_CoedgeGI* c1, const gml_CoedgeGI* c2,
                           double runLength, double offset, double& chainPenalty, double bound, bool useBound);
    bool IsSplitAcceptable(const as2_SplitDataForm* record) const;

    // ---- medial-axis chain measures and cuts along a chain -------------------------------------
    // A chain is an array of medial-axis edges in walking order, as the chain queries of
    // max_MedialAxis fill it. Positions along a chain are distances between the virtual
    // circumcentres of consecutive triangles. Cuts are new records owned by the caller.
    // The widest triangle (also in `widest`; with `reliableOnly` only triangles whose circumradius
    // is reliable on the face) and the narrowest, skipping unknown ones; null for no triangles.
    dtr_DelTri* WidestAndNarrowestTriangles(const gml_FaceGI* face, dtr_DelTri* const* triangles, int count,
                                            dtr_DelTri*& narrowest, dtr_DelTri*& widest, bool reliableOnly) const;
    // Sum of the edges' lengths in the virtual plane, on the face, and along the edges that join
    // consecutive nodes of a node path.
    double ChainLength(const max_MedialAxisEdge* const* chain, int count) const;
    double ChainLengthOnFace(const gml_FaceGI* face, const max_MedialAxisEdge* const* chain, int count) const;
    double NodePathLength(const gml_FaceGI* face, const max_MedialAxisNode* const* nodes, int count) const;
    // The smallest and largest virtual radius along the chain; not uniform once the chain both
    // widens past 1.3 times and narrows below 0.7 times the running extremes. An empty chain
    // leaves the outputs alone.
    void IsChainWidthUniform(const max_MedialAxisEdge* const* chain, int count, double& smallest, double& largest,
                             bool& uniform) const;
    // The chain is longer than `factor` mean widths ((smallest + largest) / 2 x factor).
    bool IsChainLong(const max_MedialAxisEdge* const* chain, int count, double factor, double& length,
                     double& smallest, double& largest) const;
    // The chain between junctions from the first J or E node is long, or its width varies more
    // than three times.
    bool IsLongChainFace(const gml_FaceGI* face, max_MedialAxis* axis, double factor) const;
    // The cheapest cut through a triangle between arc lengths `from` and `to` from the start
    // triangle (an end triangle of the first edge), or null.
    as2_SplitDataForm* CheapestCutAlongChain(const gml_FaceGI* face, const dtr_DelTri* start,
                                             const max_MedialAxisEdge* const* chain, int count, double from,
                                             double to);
    // Replaces `best` (deleting it) by the triangle's cheapest cut when that is cheaper than
    // `bestCost`; true when the triangle gave a cut at all.
    bool KeepCheaperTriangleCut(const gml_FaceGI* face, const dtr_DelTri* t, as2_SplitDataForm*& best,
                                double& bestCost);
    // The cheapest cut through any triangle of the chain, or null.
    as2_SplitDataForm* CheapestCutOnChain(const gml_FaceGI* face, const max_MedialAxisEdge* const* chain, int count);
    // The length of the coedge's point sequence in the axis's triangulation, in the virtual
    // plane (message 17 when the coedge has none); of a side, the sum over its coedges.
    double CoedgeDelaunayLength(const gml_CoedgeGI* coedge, const max_MedialAxis* axis) const;
    double SideDelaunayLength(const gml_CoedgeList& side, const max_MedialAxis* axis) const;

    // ---- subtended angle of an edge ------------------------------------------------------------
    // The angle (degrees) that the coedge subtends on the face, measured on the curve on a plane
    // and on its triangulation points elsewhere; true when it is within the limit (a coedge that
    // does not bend away from the face always is). Message 3 when the coedge has no points in the
    // face's triangulation.
    bool EdgeSubtendedAngle(const gml_CoedgeGI* coedge, const gml_FaceGI* face, double limit, double& angle);
    // Every coedge of the face (ellipses and circles only with `allCurves`) is within the limit;
    // `worst` is the failing coedge of the largest angle, or null.
    bool AllCoedgesWithinSubtendedLimit(const gml_FaceGI* face, double limit, const gml_CoedgeGI*& worst,
                                        bool allCurves);

    // ---- sides of a face -----------------------------------------------------------------------
    // A side is a run of consecutive coedges of the face's first loop between two corners (a
    // vertex whose material angle is below the corner bound `lo`); its angles (degrees) are those
    // at its inner vertices followed by the one at the corner that ends it. New sides (and angle
    // arrays) are appended to the caller's arrays, which own them; `count` is the number added.
    void SplitLoopIntoSides(const gml_FaceGI* face, omu_ObjVarray<gml_CoedgeList>& sides, double lo, double hi,
                            omu_ObjVarray<omu_Varray<double>>& angles, int& count) const;
    void SplitLoopIntoSidesPlain(const gml_FaceGI* face, omu_ObjVarray<gml_CoedgeList>& sides, double lo, double hi,
                                 int& count) const;
    // The side's turn beyond a straight run: its coedges subtending more than 3 degrees and its
    // reflex inner vertices between coedges of different curves; true when anything was added.
    bool SideTurnExcess(const gml_FaceGI* face, const gml_CoedgeList& side, const omu_Varray<double>& angles,
                        double& sum);
    // The side's curvature exceeds a limit of m_AcceptableAngle, lowered by 0.8 per inner vertex
    // above 175 degrees (never below 30).
    bool IsSideTooCurved(const gml_FaceGI* face, const gml_CoedgeList& side, const omu_Varray<double>& angles);
    // The larger of the side's convex and concave bend sums (degrees).
    double SideSubtendedAngle(const gml_FaceGI* face, const gml_CoedgeList& side,
                              const omu_Varray<double>& angles) const;
    // The smallest approximate circumradius of the medial-axis triangles beside the side's
    // coedges; 1e21 when no node lies beside them.
    double SmallestRadiusAlongSide(const gml_CoedgeList& side, max_MedialAxis* axis, const gml_FaceGI* face) const;
    // Lowers `radius` to the node's and, through unvisited medial-axis edges to nodes beside the
    // coedge (not C, T, F or CE), their triangles'; marks the edges it passes visited.
    void SmallestRadiusFrom(const gml_CoedgeGI* coedge, const max_MedialAxisNode* node, const gml_FaceGI* face,
                            double& radius) const;

    // ---- classification-driven splitting and global recursion ----------------------------------
    // Sweeps the working faces with the strategy of each face's class until none splits more, then
    // runs the faces still unfit to mesh (class 8, or with a corner above 216 degrees when
    // m_RecurseReflexFaces was set on entry) through RecurseSubdivision one level deeper.
    // `base` and `share` place its milestones (80 % and 90 % of the share).
    void SplitByClassRecursively(int count, int position, int base, int share);
    // One sweep of the pass over the working faces: the first stage (classes 0 to 4, 8 and 9) or
    // the second (5 to 7). Faces whose strategy throws join `failed` and are skipped from then on;
    // the milestone is posted on reaching index `milestoneAt` (-1: none). True when a face split.
    bool SweepByClass(bool secondStage, int milestoneAt, int base, int share,
                      omu_ObjVarray<gml_GeometricComponent>& failed);
    // Runs the strategy of a face of class `faceClass` for the stage; `reflex` is set when the
    // strategy reports a cut that may leave a reflex corner. True when the face was split.
    bool SplitFaceByClass(const gml_FaceGI* face, int faceClass, bool secondStage, bool& reflex);

    // ---- curved sides --------------------------------------------------------------------------
    // Cuts every working face from a point of the first side of its outer loop (between corners
    // below m_NarrowAngleMin) that turns too much, sweep after sweep while faces are added.
    void SplitCurvedSides();
    // The cheapest cut from the coedges of one side; applied when acceptable. True when the side
    // gave a cut, whether or not it was applied.
    bool SplitCurvedSide(const gml_FaceGI* face, const gml_CoedgeList* side, max_MedialAxis* axis);
    // Marks (in `examined`, one entry per coedge of the side) the coedges a side cut is sought
    // from: the curved ones, and the straight ones between the first and the last curved one.
    static void SideCoedgesToExamine(const gml_CoedgeList& side, bool* examined);

    // ---- class 0, 1 and 2 faces ----------------------------------------------------------------
    // Class strategies: each cuts the face (and answers true) or leaves it alone.
    bool SplitClass0Face(gml_GeometricModel* model, const gml_FaceGI* face);
    bool SplitClass1Face(gml_GeometricModel* model, const gml_FaceGI* face);
    bool SplitClass2Face(gml_GeometricModel* model, const gml_FaceGI* face);
    // The face is elongated: its ratio of widths (or of radii of its one curve) is at most 0.5;
    // `sameCurve` tells whether the answer came from the curve. Message 9 for a primary length
    // (or, without one, a widest radius) of 0.
    bool IsElongated(max_MedialAxis* axis, const gml_FaceGI* face, double widest, double narrowest, bool& sameCurve);
    // The cheapest inner edge of the triangles wider than 0.8 x `widest`, appended as a cut.
    bool AddWideRegionCut(const gml_FaceGI* face, max_MedialAxis* axis, dtr_DelTri* const* triangles, int count,
                          double widest, as2_SplitDataArray* cuts);
    // The cheapest cut from a vertex (from the loop's start point when the face has none) to a
    // boundary point more than 0.75 x `narrowest` away in the parameter plane, appended.
    bool AddVertexToFarPointCut(const gml_FaceGI* face, double narrowest, as2_SplitDataArray* cuts);
    // Message 13 for a vertex without its triangulation point.
    bool VertexToFarPointCut(const gml_FaceGI* face, const gml_VertexGI* const* vertices, int count, double narrowest,
                             as2_SplitDataForm*& cut);
    // Message 20 when the face has no first coedge.
    bool LoopStartToFarPointCut(const gml_FaceGI* face, double narrowest, as2_SplitDataForm*& cut);
    // Across the chain of a face with two sides, one at least six times the other; null when
    // none costs below 3600.
    as2_SplitDataForm* CutElongatedTwoSidedFace(const gml_FaceGI* face, max_MedialAxis* axis);
    // The cheapest inner-edge cut (ends snapped) of the triangles wider than 0.6 x the widest.
    as2_SplitDataForm* CheapestCutAmongWideTriangles(const gml_FaceGI* face, max_MedialAxis* axis);
    // Where along the chain a two-sided face's search starts, (long - 2 short) x 0.165; false
    // when the long side is shorter than six short ones.
    static bool TwoSidedSearchStart(double side1, double side2, double& from);
    // The virtual radius of the widest domain triangle with a reliable circumradius (and of the
    // narrowest one).
    double WidestRadius(const gml_FaceGI* face, max_MedialAxis* axis, double* narrowest);
    // The inner edge of least split quality (below 50000) among the triangles (not unknown) wider
    // than the threshold; null when none.
    dtr_DelEdge* CheapestWideEdge(const gml_FaceGI* face, dtr_DelTri* const* triangles, int count, double threshold,
                                  double& sqm, double& penalty);

    // ---- class 3 and 4 faces -------------------------------------------------------------------
    bool SplitClass3Face(gml_GeometricModel* model, const gml_FaceGI* face);
    // `reflex` is set when the three-sided cut was found.
    bool SplitClass4Face(gml_GeometricModel* model, const gml_FaceGI* face, bool& reflex);
    // A three-sided face shaped badly enough to be cut; `ratio` is its longest to short side.
    bool IsThreeSidedFaceToSplit(const gml_FaceGI* face, double& ratio);
    bool ThreeSidedFaceCut(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* cuts);
    // The cheapest cut on the chain between junctions from `first`, or null (`buffer`: room for
    // every medial-axis edge, or null).
    as2_SplitDataForm* CheapestCutBetweenJunctions(const gml_FaceGI* face, max_MedialAxis* axis,
                                                   const class max_MedialAxisNode* first,
                                                   const class max_MedialAxisNode* second,
                                                   const class max_MedialAxisEdge** buffer);
    // The longest side (the first of equal ones), the shorter of the two others and the ratio of
    // their lengths (0 when the short one has none).
    static double LongestToShortSide(const double lengths[3], int& longest, int& shortSide);
    // The first search of a three-sided face: the cost limit, the stretch as fractions of the
    // chain's length and, for very elongated faces, a softer end penalty.
    struct ThreeSidedSearch {
        double limit = 0.0, from = 0.0, to = 0.0;
        bool softPenalty = false;
        double slope = 0.0, offset = 0.0;
    };
    static ThreeSidedSearch ThreeSidedSearchFor(double ratio);
    // Clears the end penalty cached on every point of the triangulation.
    static void ClearCachedPenalties(dtr_Triang2D* ddt);
    // Gives the end penalty another slope and offset for one search: the cached penalties are
    // cleared on entry, and on every way out (an exception included) the previous slope and
    // offset come back and the cached penalties are cleared again.
    class PenaltyScope {
    public:
        PenaltyScope(as2_AutoSubdivider2D& owner, dtr_Triang2D* ddt, double slope, double offset);
        ~PenaltyScope();
        PenaltyScope(const PenaltyScope&) = delete;
        PenaltyScope& operator=(const PenaltyScope&) = delete;

    private:
        as2_AutoSubdivider2D& m_Owner;
        dtr_Triang2D* m_DDT;
        double m_Slope, m_Offset;
    };

    // ---- four-sided faces ----------------------------------------------------------------------
    // A face of four sides (corners below m_WideAngleMin) whose opposite sides are alike: left
    // uncut as a no-transition face when its axis is long, otherwise a cut across the middle of
    // its axis or from its most bent side is appended to `records`.
    void SplitFourSidedFace(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* records);
    // p, q: the ratios of opposite sides (0 : 2, 1 : 3), r of sides 0 : 1, each at least 1.
    bool FourSidedRatiosAcceptable(const gml_FaceGI* face, double& p, double& q, double& r,
                                   const omu_ObjVarray<gml_CoedgeList>& sides,
                                   const omu_ObjVarray<omu_Varray<double>>& sideAngles);
    bool FourSidedWidthsMatch(const gml_FaceGI* face, max_MedialAxis* axis, const omu_ObjVarray<gml_CoedgeList>& sides);
    // True when a cut was appended.
    bool AddSideBendCut(const gml_FaceGI* face, max_MedialAxis* axis, double bendLimit, double p, double q,
                        const omu_ObjVarray<gml_CoedgeList>& sides,
                        const omu_ObjVarray<omu_Varray<double>>& sideAngles, as2_SplitDataArray* records);
    // True when `records` holds a cut afterwards.
    bool AddMidChainCut(const gml_FaceGI* face, max_MedialAxis* axis, double p, double q,
                        const omu_ObjVarray<gml_CoedgeList>& sides, as2_SplitDataArray* records);
    // False for a cut between opposite sides whose length ratio exceeds 10.
    static bool CutRespectsSideRatios(const as2_SplitDataForm* cut, double p, double q,
                                      const omu_ObjVarray<gml_CoedgeList>& sides);
    // The cheapest cut from any coedge of the list (new, the caller's), or null.
    as2_SplitDataForm* CheapestCoedgeCut(const gml_FaceGI* face, max_MedialAxis* axis, const gml_CoedgeList* coedges,
                                         bool allNodeTypes);


    // ---- class 5, 6 and 7 faces ----------------------------------------------------------------
    // The class strategies: cuts found by a fixed series of finders are refined and applied;
    // true when the face was cut. `reflex`: a cut may have left a reflex corner.
    bool SplitClass5Face(gml_GeometricModel* model, const gml_FaceGI* face);
    bool SplitClass6Face(gml_GeometricModel* model, const gml_FaceGI* face, bool& reflex);
    bool SplitClass7Face(gml_GeometricModel* model, const gml_FaceGI* face, bool& reflex);
    // The shortest side of a face of 3 to 6 sides is too short to cut next to.
    bool HasDegenerateSide(const gml_FaceGI* face);
    bool JunctionAndTwoEndsCut(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* records);
    // True when `records` holds a cut afterwards.
    bool AddCornerChainCuts(const gml_FaceGI* face, double lengthFactor, int nodeLimit, max_MedialAxis* axis,
                            as2_SplitDataArray* records);
    // The length factor of a chain into the corner triangle: curved coedges at the corner make
    // it 6 (plane faces, never above `lengthFactor`) or 8 (others, never below it).
    double CornerChainFactor(const gml_FaceGI* face, const dtr_DelTri* corner, double lengthFactor) const;
    as2_SplitDataForm* CheapestJunctionChainCut(const gml_FaceGI* face, double lengthFactor, max_MedialAxis* axis);
    void JunctionCuts(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* records, bool& reflex);
    static bool NodeTouchesCoedges(const max_MedialAxisNode* node, const gml_CoedgeList* coedges);
    // Refines and applies the cuts (true), or false when there is none; the array is deleted.
    bool ApplyClassCuts(const gml_FaceGI* face, as2_SplitDataArray* records);


    // ---- junction-centre cuts and class 8 faces ------------------------------------------------
    // A cut from the cheapest boundary corner of the node's triangle to the triangle's centre on
    // the face (a plane face only, below the depth limit, centre inside the face); null otherwise.
    as2_SplitDataForm* JunctionCentreCut(const gml_FaceGI* face, const class max_MedialAxisNode* node);
    // JunctionCentreCut of the three-branch node whose triangle is widest; null when none.
    as2_SplitDataForm* LargestJunctionCentreCut(const gml_FaceGI* face, max_MedialAxis* axis);
    bool AddJunctionCentreCut(const gml_FaceGI* face, max_MedialAxis* axis, as2_SplitDataArray* records);
    // Appends the three cuts from the corners of the node's triangle to its centre when every
    // corner's penalty is within the limit; true when it did.
    bool AddThreeWayCut(const gml_FaceGI* face, const class max_MedialAxisNode* node, double penaltyLimit,
                        as2_SplitDataArray* records);
    // Faces of class 8 and 9 that touch themselves: the chains between their two junctions (or
    // edge-like ends, treated as junctions for the walk) are cut.
    bool SplitClass8Face(gml_GeometricModel* model, const gml_FaceGI* face);

protected:
    // Makes the tool of one record (edge to edge when allowed); null when none could be made.
    gml_ToolGeometry* MakeSplitTool(const as2_SplitDataForm& record, bool edgeToEdge);
    // Splits the face with the tools (owned by the caller) in one kernel call, with the debug
    // files and the working-state upkeep around it; message 19 when the kernel refuses.
    void SplitWithTools(const gml_FaceGI* face, gml_ToolGeometry* const* tools, int toolCount,
                        as2_SplitDataForm* const* records, int recordCount, bool update, bool updateBeforeWrite);
    // Throws message 7 once the kernel splits of the input face reach the cap.
    void CheckFaceSplitCap() const;
    // Debug kernel files at debug flag 805 above 1.
    static void WriteDebugModel(const gml_GeometricModel& model, const char* stem);
    static void WriteDebugTool(const gml_ToolGeometry& tool, const char* stem);

    gml_FaceList* m_NoTransitionFaces = nullptr;
    int m_NumSplits = 0;
    omu_ObjVarray<gml_GeometricComponent> m_Faces;
    int m_SplitLimit = 0;
    int m_Depth = 0;
    int m_MaxDepth = 4;
    bool m_ShowProgress = true;
    bool m_SplitsApplied = false;
    as2_FaceMATable* m_FaceMATable = nullptr;
    dtr_Triang2D* m_ActiveDDT = nullptr;
    bool m_UseActiveDDT = false;
    bool m_RecurseReflexFaces = false;
    gml_GeometricComponent* m_AncestorGC = nullptr;
    omu_ObjVarray<gml_GeometricComponent> m_SingularSplitFaces;
    double m_WideAngleMin = 150.0;
    double m_NarrowAngleMin = 165.0;
    double m_WideAngleMax = 216.0;
    double m_NarrowAngleMax = 185.0;
    double m_AcceptableAngle = 120.0;
    double m_SubtendedAngleLimit = 100.0;
    double m_MinSplitQuality = 3600.0;
    double m_PenaltyOffset = -6700.0;
    double m_PenaltySlope = 1560.0;

    // Split-count bound of the input face being subdivided (see FaceSplitCapFor).
    int m_FaceSplitCap = 0;
    int m_FaceSplitsStart = 0;
    int m_FaceSplitCapOverride = 0;

    // (fields of the curved-edge and curved-side strategies)

    // (fields of the classification-driven pass and the class strategies)
    // Stands in for the class strategies in SplitFaceByClass when set: the pass's own tests use it
    // to drive its sweeps with strategies of known outcome. Null in every other use.
    bool (*m_ClassStrategyStandIn)(as2_AutoSubdivider2D& subdivider, int faceClass, const gml_FaceGI* face,
                                   bool& reflex) = nullptr;

    // (fields of the four-sided faces and junction-centre cuts)
};
