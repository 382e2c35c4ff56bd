#pragma once
// The flat interface of the mesh-geometry operations: intersections of a coedge with a circle or
// a sphere, old element-type names, imprints and splits of faces, seam splits, mid-point
// subdivision, cutting-tool sheets and the cell split by covering edges. (The facet, seam-flag
// and surface-data functions live beside their workers: acm_Face.h, acm_Surface.h.)
//
// Every function runs the call frame with its hooks (the pre-call hook once, the post-call hook
// once, also when it refuses its input), converts handles, lists and arrays, forwards to one
// worker and converts the result back. The workers run their own brackets and store their own
// errors; a wrapper records nothing itself.
//
// Status: 0 success, 1 failure. Bodies are handed out through the caller's body handle (null on
// failure); the caller owns them. Int flags count as set only when they equal 1; int flag
// results are 1 or 0.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// Points handed out by the intersections: count, then a mem_Malloc array of mem_Malloc points.
// The receiver owns the array and every point (mem_Free each).
struct cax_PointRefArray {
    int count;
    cax_Point** items;
};

// --- coedges and names
// The points where the coedge's edge meets the full circle (centre, normal, radius vector) or
// the sphere. With no point the count becomes 0 and the items pointer is left as it was. Status
// 1 only when the worker's query failed.
int cax_Coedge_EvalCircleIntersect_CONST(cax_COEDGE* coedge, cax_Point* centre, cax_Vector* normal,
                                         cax_Vector* radius, cax_PointRefArray* out);
int cax_Coedge_EvalSphereIntersect_CONST(cax_COEDGE* coedge, cax_Point* centre, double radius,
                                         cax_PointRefArray* out);
// *out becomes a new text (mem_Malloc; free it with mem_Free) holding the element-type name with
// its old prefix replaced (CGPE6MH gives CPEG4MH); other names come back unchanged. Status 0
// (1 only for a null argument).
int cax_ConvertCGPE_Types(const char* name, char** out);

// --- faces
// Imprints the intersections of every pair (face of A's list, face of B's list) onto B. Both body
// handles are written back; B's list is released and refilled from the worker's list.
int cax_Face_SelectiveImprint(cax_BODY* bodyA, cax_ENTITY_LIST* listA, cax_BODY* bodyB, cax_ENTITY_LIST* listB);
// Imprints the faces of all count tools onto B's faces of the list in one pass, as if one by one
// (acm_Face::SelectiveImprintTogether); the tools are not changed. Kernel status: 1, with nothing
// changed, when refused.
int cax_Face_SelectiveImprintTogether(cax_BODY* tools, int count, cax_BODY* bodyB, cax_ENTITY_LIST* listB);
int cax_Face_SplitPeriodicFace(cax_FACE* face);
// Splits each of the count faces (of one body) along its seams as cax_Face_SplitPeriodicFace,
// the body rebuilt once; split[i] gets 1 when faces[i] was split, 0 when it was left whole. The
// face handles are not valid after the call. Status 1, with nothing changed, when refused whole.
int cax_Face_SplitPeriodicFaces(cax_FACE* faces, int count, int* split);
int cax_Face_SplitSingularFace(cax_FACE* face, cax_BBox* box);
// *out 1 when a loop of the face has the loop type; status 0 then, 1 otherwise.
int cax_Face_FaceHasLoopOfType_CONST(cax_FACE* face, int* loopType, int* out);
// *out: the number of split lines (0, 1 or 2). With one or more, the first array's items receive
// the first line's points; with two, the second array's items the second line's; the first
// array's count (at most 2) gives how many points are copied into each. The copied points are the
// caller's (mem_Free each); points not copied are freed here. Status 1 only when the worker
// failed.
int cax_Face_FindBestSeamSplits_CONST(cax_FACE* face, cax_BBox* box, cax_VoidArray* first, cax_VoidArray* second,
                                      int* out);

// --- mid-point subdivision
// Record i holds the i-th coedge of the coedge list and r1[i] .. r4[i] (the parameter, side
// fraction and the two radial division counts). Lists or arrays holding fewer than n items are
// refused (status 1, nothing run). n = 0 runs the worker with no records.
int cax_MPS2D_Create_GenerateQuads(cax_FACE* face, cax_ENTITY_LIST* corners, cax_ENTITY_LIST* coedges, int n,
                                   cax_DoubleArray* r1, cax_DoubleArray* r2, cax_DoubleArray* r3,
                                   cax_DoubleArray* r4, cax_BODY* out);
// Record i holds the i-th coedge and the four reals of blocks[i]. n < 1 or no corners: status 1
// without running the worker.
int cax_MPS3D_Create_GenerateHexs(cax_CELL* cell, cax_ENTITY_LIST* corners, cax_ENTITY_LIST* coedges,
                                  double** blocks, int n, cax_BODY* out);

// --- cutting-tool sheets (0 and the body, or 1 and a null handle)
int cax_Shell_ShellNCoedgesInterpolate(cax_ENTITY_LIST* coedges, cax_Transform* transform, cax_BODY* out);
int cax_Shell_SplitShellLineBy2Points(cax_FACE* face, cax_Point* p1, cax_Point* p2, cax_Transform* transform,
                                      cax_BODY* out);
int cax_Shell_SplitShellPointsAndNormal(cax_Point* p1, cax_Point* p2, cax_Vector* normal, double halfWidth,
                                        cax_BODY* out);
int cax_Shell_SplitShellCurveBy2EdgePoints(cax_FACE* face, cax_COEDGE* c1, cax_COEDGE* c2, double t1, double t2,
                                           cax_Transform* transform, cax_BODY* out);
int cax_Shell_MakeConeShell(cax_Point* centre, cax_Vector* axis, cax_Vector* majorAxis, double radiusRatio,
                            double sine, double cosine, double startAngle, double endAngle, double height,
                            cax_BODY* out);
int cax_Shell_MakeSphereShell(cax_Point* centre, cax_Vector* originDir, cax_Vector* poleDir, double radius,
                              double angle1, double angle2, double angle3, double angle4, cax_BODY* out);
// transforms may be null or hold null (no transforms); else one transform per face.
int cax_Shell_MakeShellFromFaces(cax_ENTITY_LIST* faces, cax_Transform** transforms, cax_BODY* out);

// --- cells
// Splits the cell by a face spanned over the loop of coedges (list order); faces may be null or
// empty (no face given for any coedge), else one face (or null) per coedge. skipImprint set (1):
// the loop's free wire edges are not imprinted first. The cell handle is written back: the cell
// itself while it lives, after a split the first of the body's cells.
int cax_Solid_SplitCellCoverEdges(cax_CELL* cell, cax_ENTITY_LIST* coedges, cax_ENTITY_LIST* faces,
                                  int skipImprint);
