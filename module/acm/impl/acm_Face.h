#pragma once
// Display meshes of faces through the kernel's faceter and the module's facet manager, seam
// queries of periodic faces (acm_FaceSeam.cpp) and the search for the lines that open them
// (acm_FaceSeamSplits.cpp), and splits of periodic and singular faces, the selective imprint and
// the loop-type test (acm_FaceSplit.cpp).

#include <vector>

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_DisplayMesh.h"

class ENTITY;
class ENTITY_LIST;
class BODY;
class FACE;
class LOOP;
class EDGE;
class COEDGE;
class SPAbox;
class SPAposition;
class SPAunit_vector;

class acm_Face {
public:
    // Facets one face with the installed facet manager in boundary mode (edge chains, singular
    // nodes, averaged normals, face point) and records the outcome on the face: attempted after
    // a failure (null), valid with the mesh after a success. When the face's own settings give
    // no mesh, the refinement of its body is lent to the face for a second faceting. The caller
    // owns the mesh. The installed manager is always left reset with boundary mode off.
    static cax_DisplayMesh* GetFacets(ENTITY* face);
    // Facets the faces into one mesh (*mesh, the caller's) with a temporary facet manager whose
    // mode is the faceting type, after giving every face a refinement from the type (1 to 5) and
    // the size (not positive: a twentieth of each face box's diagonal). Several faces of one body
    // are faceted together, their shared boundary nodes once. The refinements stay on the faces;
    // the manager installed before is installed again on every path. *mesh is null first; the
    // operation's own failures (stored in the current error) leave it null and return true, as
    // do a type below 1 and an empty list. False only when a kernel error escaped the faceting.
    static bool ComputeFacets_NON_CONST(const ENTITY_LIST& faces, cax_DisplayMesh** mesh, int type, double size);
    // The faces (of one body, or of bodies faceted whole) in one faceting run, face i refined by
    // types[i]: neighbouring faces meet at the very same edge nodes, which faceting them one at a
    // time does not give (each run divides its edges for its own face). *mesh holds them all,
    // face i's triangles from firstTriangle[i] to the next face's first. Outcomes as
    // ComputeFacets_NON_CONST; also null (and firstTriangle empty) when the faceter did not
    // announce each face once, in the list's order.
    static bool ComputeFacetsTogether(const ENTITY_LIST& faces, const std::vector<int>& types, double size,
                                      cax_DisplayMesh** mesh, std::vector<int>& firstTriangle);
    // The engine's meshes of the faces made ahead on the kernel's facet threads
    // (api_facet_premesh), for the faceting of each face alone that follows: as
    // ComputeFacets_NON_CONST refines face i by types[i] and sizes[i] (each face keeps the
    // refinement it had until then), or as GetFacets facets it for display. The facets that
    // faceting makes are the same either way; nothing is done on one thread.
    static void PremeshFacets(const ENTITY_LIST& faces, const std::vector<int>& types, const std::vector<double>& sizes);
    static void PremeshDisplayFacets(const ENTITY_LIST& faces);
    // Drops what is meshed ahead and not taken.
    static void DropPremeshedFacets();
    // Number of GetFacets calls of the process.
    static int CallCount();

    // --- seams (acm_FaceSeam.cpp; the split lines in acm_FaceSeamSplits.cpp). Direction
    // arguments: non-zero u, 0 v (EdgesWrapPeriod and the seam edges name theirs). A split line
    // is a record of two points (mem_Malloc, each point also mem_Malloc'd or null) that the
    // caller frees with FreeSplitLine.
    typedef cax_Point** SplitLine;
    static void FreeSplitLine(SplitLine line);

    // Whether the surface's seam in the direction crosses the face (query bracket); *out false
    // first; false when the bracket failed ("ERROR*** - acm_Face::SeamInFace API FAILED" at
    // debug level 2).
    static bool SeamInFace(FACE* face, int direction, bool* out);
    // Whether the coedge lies on its face's outer boundary: the kernel's external loop on a
    // plane, one of the two seam loops on any other face (query bracket).
    static bool CoedgeOnExternalLoop(COEDGE* coedge, bool* out);
    // Up to two split lines that cut a periodic face into pieces without a closed seam (query
    // bracket); count 0 and false when the bracket failed.
    static bool FindBestSeamSplits(FACE* face, const SPAbox& box, SplitLine* first, SplitLine* second, int* count);
    // Whether the edges (or coedges) run all the way round the face's periodic direction
    // (direction 0: v, else u): their samples mark all 12 bands of the face's range. Edges of
    // zero length are passed over. Returns true.
    static bool EdgesWrapPeriod(const ENTITY_LIST& edges, FACE* face, int direction, bool* out);

    // Steps of the above, run inside the caller's bracket.
    static bool SeamCrossesFace(FACE* face, int direction);
    static void FindSeamLoops(FACE* face, LOOP** loopA, LOOP** loopB);
    static bool CoedgeOnSeamLoop(COEDGE* coedge);
    static void SearchSeamSplits(FACE* face, const SPAbox& box, SplitLine* first, SplitLine* second, int* count);
    static void MakeVIsolineEdge(FACE* face, EDGE** edge, double u);
    static void MakeUIsolineEdge(FACE* face, EDGE** edge, double v);
    static void MakeUSeamEdge(FACE* face, EDGE** edge);
    static void MakeVSeamEdge(FACE* face, EDGE** edge);
    static bool IntersectUSeam(COEDGE* coedge, bool* clean, int* count, std::vector<SPAposition>& points);
    static bool IntersectVSeam(COEDGE* coedge, bool* clean, int* count, std::vector<SPAposition>& points);
    static bool MakeSlicingSheet(FACE* face, BODY** sheet, SPAunit_vector* axis, SPAposition* axisPoint);
    static FACE* MakeConeSlicingFace(FACE* face, double a, double b);
    static FACE* MakeSphereSlicingFace(FACE* face, double a, double b);
    static FACE* MakeTorusSlicingFace(FACE* face, double a, double b);
    static bool IsSliceAcceptable(BODY* slice, FACE* face, LOOP* loopA, LOOP* loopB);
    static void MakeSeamSplitLines(FACE* face, LOOP* loopA, LOOP* loopB, int runCount, double e, double f,
                                   SplitLine* first, SplitLine* second, int* count);
    static void SplitLineEndPoints(EDGE* line, LOOP* loopA, LOOP* loopB, SplitLine splitLine);
    static bool LoopHasStraightEdgeBetween(LOOP* loop, SplitLine line);

    // Steps 4 to 6 of the split search on the accepted angular positions 0 to 11: the number of
    // runs, the central and outer positions and the angles e and f (f only with two loops).
    struct SeamRuns {
        int count = 0;
        int runs[13][2] = {};
        int central = -1;
        int outer = -1;
        double e = 0.0;
        double f = 0.0;
    };
    static SeamRuns ChooseSeamRuns(const bool accepted[12], bool twoLoops);

    // --- splits (API brackets; at debug level 2 a failure prints "ERROR*** - acm_Face::<name>
    // API FAILED")
    // Cuts the face along its periodic seams (twice for a surface periodic in u and v), so that
    // no piece closes round the surface.
    static bool SplitPeriodicFace(FACE* face);
    // Cuts each of the faces (distinct faces of one body) as SplitPeriodicFace would, one after
    // the other, the body rebuilt once; split[i] tells whether faces[i] was cut. A face the cut
    // fails on is left whole and the others are cut all the same; false (nothing changed) when
    // the list is no such list or the kernel fails on the whole.
    static bool SplitPeriodicFaces(const std::vector<FACE*>& faces, std::vector<bool>& split);
    // Imprints a small cutting cylinder around each singular border of the face (cone apex,
    // sphere poles, the singular points of a degenerate torus, some splines), so the region
    // round the singular point becomes a face of its own. The box bounds the region whose
    // surface parameter ranges are used. A face without singular border is left as it is (true);
    // when a cutting tool cannot be made or the imprint fails, everything is undone and the
    // answer is false.
    static bool SplitSingularFace(FACE* face, const SPAbox& box);
    // Imprints onto the blank the intersections of every pair (tool face, blank face) of the
    // lists; false, with the changes undone, when the imprint failed. The tool keeps its own
    // transform.
    static bool SelectiveImprint_NON_CONST(BODY* tool, const ENTITY_LIST& toolFaces, BODY* blank,
                                           const ENTITY_LIST& blankFaces);
    // Imprints the faces of all the tools onto the blank faces in one pass, as if each tool were
    // imprinted in turn on the blank faces and the pieces the tools before it cut off them. The
    // tools are not changed. False, with the changes undone, when the kernel refused the imprint
    // or when a tool would add no cut of its own (one lying wholly along earlier cuts or edges
    // already there: imprinted in turn, the kernel refuses it).
    static bool SelectiveImprintTogether(const std::vector<BODY*>& tools, BODY* blank, const ENTITY_LIST& blankFaces);
    // Whether a loop of the face has the kernel loop type (0 to 6; anything else, or a failed
    // query, counts as 0).
    static bool FaceHasLoopOfType(FACE* face, const int* type);

    // Steps of the operations above (inside their brackets).
    static void SplitPeriodicSeams(FACE* face);
    static bool CutSingularRegions(FACE* face, const SPAbox& box);
    // The cutting tool of one singular border: start 1 for the start border, 0 for the end;
    // direction 1 for u, 0 for v.
    static bool MakeSingularCutTool(FACE* face, const SPAbox& box, int start, int direction, BODY*& tool);
    // The cutting sheet across the face at a quarter (start) or three quarters (end) of the
    // direction's range over the box; null when it could not be made.
    static bool SplitAtQuarterLine(FACE* face, const SPAbox& box, int start, int direction, BODY*& sheet);
    static bool SelectiveImprintBodies(BODY* tool, const ENTITY_LIST& toolFaces, BODY* blank,
                                       const ENTITY_LIST& blankFaces);
    static bool GetLoopType(LOOP* loop, int* type);
};

// Status 0 always; *mesh is null on failure. The int and point arguments are not used.
int cax_Face_GetFacets(cax_FACE* face, cax_DisplayMesh** mesh, int unused, cax_Point* unusedPoint);
// The faces of the list into one mesh (acm_Face::ComputeFacets_NON_CONST). Status 0 always;
// *mesh is null on failure.
int cax_Face_ComputeFacets(cax_ENTITY_LIST* faces, cax_DisplayMesh** mesh, int type, double size);
// acm_Face::ComputeFacetsTogether over the flat list. Status 0 always; *mesh is null on failure.
int cax_Face_ComputeFacetsTogether(cax_ENTITY_LIST* faces, const std::vector<int>& types, double size,
                                   cax_DisplayMesh** mesh, std::vector<int>& firstTriangle);

// acm_Face::PremeshFacets, PremeshDisplayFacets and DropPremeshedFacets over flat lists.
void cax_Face_PremeshFacets(cax_ENTITY_LIST* faces, const std::vector<int>& types, const std::vector<double>& sizes);
void cax_Face_PremeshDisplayFacets(cax_ENTITY_LIST* faces);
void cax_Face_DropPremeshedFacets();
// The threads the kernel's faceting meshes faces ahead on (1 to 64; 1, the default, none
// ahead): status 0, or 1 for a count out of range.
int cax_SetFacetThreads(int threads);
int cax_FacetThreads();
// Whether the kernel's facetings leave the meshes they make on the shapes (1, the default) or
// leave the shapes as they found them (0): see api_set_facet_keep_meshes.
void cax_SetFacetKeepMeshes(int keep);
int cax_FacetKeepMeshes();

// Status 0 when the query ran (1 otherwise); *out 1 when the face has a seam in the direction
// (1: u, anything else: v).
int cax_Face_SeamInFace_CONST(cax_FACE* face, int direction, int* out);
// Status 0 when the query ran (1 otherwise); *out 1 when the coedge lies on its face's external
// loop.
int cax_Face_CoedgeOnExternalLoop_CONST(cax_COEDGE* coedge, int* out);
