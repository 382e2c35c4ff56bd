#pragma once
// dns_ElementDensity: makes sure every coedge of the region about to be meshed carries an edge
// density. Seeds of seeded edges are carried to their unseeded neighbours around face loops and
// through shared vertices, what is left gets defaults, and a selection that still has unseeded
// edges is reported as insufficiently seeded. It also seeds the new edges of mid-point
// subdivision, raises the seeds of very short loops, clears seeds and their conflict flags,
// refines part seeds against face curvature and balances the faces that refinement left lopsided,
// copies user seeds of split edges onto their pieces and hands the pieces' solver seeds back to
// their original edges.
//
// Propagation only creates densities for coedges that have none; the minimum-density and the
// balancing operations change existing system seeds, the clearing operations delete densities.
// A coedge is seeded when dns_GetDensity finds a density on it or on a partner of its edge.
// Every operation is const: the object holds only the default element number.
//
// Failures are mut_MesException throws (source module/dns/impl/dns_ElementDensity); a user
// interrupt found by polling the work-in-progress service throws uti_InterruptedException (kind
// 2). Densities created or changed before a failure stay.

template <class T>
class omu_ObjVarray;
class gml_CellGI;
class gml_CoedgeGI;
class gml_CoedgeList;
class gml_FaceGI;
class gml_FaceList;
class gml_GeometricComponent;
class gml_GeometricModel;
class omi_BlkBitVect;

class dns_ElementDensity {
public:
    explicit dns_ElementDensity(int defaultNumElems);
    ~dns_ElementDensity();

    int DefaultNumElems() const { return m_defaultNumElems; }

    // --- propagation
    // A mixed selection (cells, faces, coedges; other kinds are ignored): a round without
    // defaults, a round with defaults, then the check that throws "dns_ElementDensity - Model has
    // insufficient seeding." for a group still unseeded. Nothing for count < 1.
    void Propagate(gml_GeometricComponent* const* components, int count) const;
    // Over the faces of cells: single-sided faces always get defaults at the end, double-sided
    // ones only with `defaults`.
    void Propagate(const gml_CellGI* const* cells, int count, bool defaults) const;
    void Propagate(const gml_FaceGI* const* faces, int count, bool defaults) const;

    // Part seeds for the unseeded coedges without an edge seed of their own (nothing without a
    // part seed).
    void PartSeedUnseededEdges(const gml_FaceGI* face) const;
    void PartSeedUnseededEdges(const gml_CellGI* cell) const;

    // Every coedge concerned is seeded (true for an empty list or array).
    bool AllDensitiesSet(const gml_CoedgeList& list) const;
    bool AllDensitiesSet(const gml_FaceGI* const* faces, int count) const;
    bool AllDensitiesSet(const gml_CellGI* const* cells, int count) const;
    // Cells by their faces, faces by their coedges, anything else as a coedge.
    bool AllDensitiesSet(gml_GeometricComponent* const* components, int count) const;
    bool AllDensitiesSet(const gml_GeometricModel& model) const;

    // --- mid-point subdivision
    void PropagateInMPSShell(const gml_GeometricModel& model) const;
    void PropagateInMPSSolid(const gml_GeometricModel& model) const;

    // Raises the seeds of the listed coedges on loops of one or two coedges.
    void SetMinDensityForTriDependentMeshes(const gml_GeometricModel& model, const omi_BlkBitVect& coedges) const;

    // --- clearing
    void ResetSeedConflictFlag(const gml_FaceGI* const* faces, int count) const;
    void ResetSeedConflictFlag(const gml_CellGI* const* cells, int count) const;
    // Cells and faces of the array (other kinds are ignored).
    void ResetSeedConflictFlag(gml_GeometricComponent* const* components, int count) const;
    void ResetSeedConflictFlag(const gml_GeometricModel& model) const;
    void ClearSeeds(const gml_FaceGI* const* faces, int count) const;
    void ClearSeeds(const gml_CellGI* const* cells, int count) const;
    void ClearSystemSeeds(const gml_FaceGI* face) const;
    void ClearSystemSeeds(const gml_CoedgeGI* const* coedges, int count) const;
    void ClearSystemSeeds(const gml_FaceGI* const* faces, int count) const;
    void ClearSystemSeeds(const gml_CellGI* const* cells, int count) const;
    // Cells, faces and coedges of the array (other kinds are ignored).
    void ClearSystemSeeds(gml_GeometricComponent* const* components, int count) const;

    // --- curvature and balancing
    // Refines the free part seeds of the listed coedges (indices) against their faces' curvature.
    void PropCurvSeedsToEdges(const gml_GeometricModel& model, const omi_BlkBitVect& coedges) const;
    // Refines the part seeds of the faces' edges (and their partners), then balances the faces;
    // nothing when the part seed has no positive sag.
    void PropagateCurvatureBasedSeeds(const gml_FaceGI* const* faces, int count) const;
    // Raises the coarse side of long thin four-sided faces and of rings between two circles whose
    // other side curvature refinement made far finer.
    void BalanceSeedsInFaces(const omu_ObjVarray<gml_GeometricComponent>& faces) const;
    // The counts interval matching starts from, after propagation. A part seed's curvature control
    // refines an edge's size only when its seeds are placed, after the count was taken from the
    // coarse size, and matching keeps counts near that start (it may lower a free edge to one
    // element, a half circle then spanning its chord): every edge with a curvature control is
    // raised to the count of its placed seeds. Returns the edges raised.
    int HoldCountsToCurvature(const gml_GeometricModel& model) const;
    // Raises every edge whose elements are more than ratio times as long as those of an edge it
    // meets at a vertex on a face they both bound (a straight seam of a small hole beside the
    // curvature's fine arcs: at one element it leaves a long thin triangle on the curved face,
    // and tetrahedra flat against it with all four corners on the surface). One sweep over the
    // faces, so a fine edge grades its neighbours, not the whole part; a ratio below 1 raises
    // nothing. No edge is graded to elements shorter than `smallest` (a length; 0: no bound).
    // Returns the edges raised.
    int GradeCountsAtVertices(const gml_GeometricModel& model, double ratio, double smallest = 0.0) const;
    // Raises every edge to elements that each turn through at most a quarter turn, and a closed
    // edge (its start vertex its end vertex) to at least three. A small circle at the coarse size
    // takes one element, a single node on the loop, or two, a loop of two coincident sides:
    // neither bounds a face. Three round a face that turns with the loop (a cylinder's end) make
    // flat sides whose normals stand 60 degrees off the surface's at their nodes, at the limit of
    // a triangle lying on the face. A half circle of one element spans its chord straight across
    // a thin half ring beside it. A face's loop of fewer than three elements in all (two short
    // arcs of one element each) has its longest edge raised to make three. Returns the edges
    // raised.
    int FloorEdgesToTheirTurn(const gml_GeometricModel& model) const;

    // --- originals of split edges
    // Copies user seeds of originals onto their pieces; a fixed seed's count is shared out.
    void DeriveDensityFromOriginal(const gml_FaceGI* face) const;
    void DeriveDensityFromOriginal(const gml_FaceGI* const* faces, int count) const;
    void DeriveDensityFromOriginal(const gml_CellGI* cell) const;
    void DeriveDensityFromOriginal(const gml_GeometricModel& model) const;
    // Writes the pieces' solver seeds back onto their originals.
    void MoveEdgeSeedsToOriginalEdges(const gml_FaceGI* const* faces, int count) const;

private:
    friend class dns_ElementDensityTestAccess;

    // --- tests
    bool AllDensitiesSet(const gml_FaceGI* face) const;
    bool AllDensitiesSet(const gml_CellGI* cell) const;
    bool AllDensitiesSet(const gml_CoedgeGI* const* coedges, int count) const;
    bool NoDensitySet(const gml_CoedgeList& list) const;
    bool AnyDensitySet(const gml_CoedgeGI* const* coedges, int count) const;
    bool FaceHasDerivableSeed(const gml_FaceGI* face) const;
    bool FaceIsSeeded(const gml_FaceGI* face) const;
    bool CellsAreSeeded(const gml_CellGI* const* cells, int count) const;
    bool FacesAreSeeded(const gml_FaceGI* const* faces, int count) const;

    // --- propagation
    void Propagate(const gml_FaceGI* face, bool strict) const;
    void Propagate(const gml_CoedgeGI* const* coedges, int count, bool defaults) const;
    void Propagate(const gml_GeometricModel& model) const;
    void PropagateInShell(const gml_GeometricModel& model) const;
    void PropagateInSolid(const gml_GeometricModel& model) const;
    void PropagateInFaceList(gml_FaceList& list, bool strict) const;
    void PropagateDefaultInFace(const gml_FaceGI* face) const;
    void PartSeedUnseededEdges(const gml_FaceGI* const* faces, int count) const;
    void PartSeedUnseededEdges(const gml_CellGI* const* cells, int count) const;
    void CopyOriginalSeedsInFace(const gml_FaceGI* face) const;
    void PropagateInMPSShellFace(const gml_FaceGI* face) const;
    void PropagateInMPSSolidFace(const gml_FaceGI* face) const;

    // --- clearing
    void ResetSeedConflictFlag(const gml_FaceGI* face) const;
    void ResetSeedConflictFlag(const gml_CellGI* cell) const;
    void ClearSeeds(const gml_FaceGI* face) const;
    void ClearSeeds(const gml_GeometricModel& model) const;

    // --- curvature and balancing
    void RefineCoedgeForCurvature(const gml_CoedgeGI* coedge) const;
    void RefineCoedges(const gml_GeometricModel& model, const omi_BlkBitVect& coedges) const;
    void BalanceFace(const gml_FaceGI* face, double threshold) const;
    bool BalancePair(gml_CoedgeList& a, gml_CoedgeList& b, int na, int nb) const;
    void BalanceFourSidedFace(const gml_FaceGI* face, double threshold) const;
    void BalanceAnnularFace(const gml_FaceGI* face) const;
    void SetSideIntproElems(gml_CoedgeList& side, int target) const;
    bool SideHasCurvatureRefinement(const gml_CoedgeList& side) const;
    bool SideHasOnlyPartSeeds(const gml_CoedgeList& side) const;

    // --- originals
    const gml_CoedgeGI* FindPartnerWithOriginal(const gml_CoedgeGI* coedge) const;
    void DeriveDensityFromOriginalInShell(const gml_GeometricModel& model) const;
    void DeriveDensityFromOriginalInSolid(const gml_GeometricModel& model) const;
    void DeriveSplitPiecesFromOriginal(const gml_CoedgeGI* reference, const gml_CoedgeGI* const* pieces,
                                       int count) const;
    void MatchPiecesToFixedSeed(const gml_CoedgeGI* original, const gml_CoedgeGI* const* pieces, int count) const;
    // A new chain (the caller's) of the pieces from the reference vertex of the original's density.
    gml_CoedgeList* ChainPiecesFromRefVertex(const gml_CoedgeGI* original, const gml_CoedgeGI* const* pieces,
                                             int count) const;

    int m_defaultNumElems;
};
