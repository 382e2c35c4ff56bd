#pragma once
// Flat interface of one face for its interface object: evaluation at parameters and positions,
// isolines; its loops, coedges, vertices and the coedges it shares with another face;
// its surface kind, sense, sides, cells, closure, periodicity and singular borders.
//
// Status 0 unless said otherwise. A null face handle (or a null output address) leaves the
// outputs as they were; callers initialise them. Interface objects are handed out as untyped
// pointers (the current object of the entity's back pointer; null when it has none).

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// --- evaluation
int cax_Face_EvalPosition(cax_FACE* face, cax_Point* out, double u, double v);
// Unit normal at (u, v), negated for a face reversed on its surface; (0, 0, 0) where the
// surface has no normal (the apex of a cone, the pole of a sphere).
int cax_Face_EvalNormalAtParam(cax_FACE* face, cax_Vector* out, double u, double v);
int cax_Face_EvalParams(cax_FACE* face, double* u, double* v, cax_Point* point);
// The parameters of the point's foot reached from (nearU, nearV), the known parameters of a foot
// nearby, without a search over the whole surface; range (u low, u high, v low, v high, or null
// for the surface's) bounds the iteration in the directions that do not run round. Where it does
// not converge, or stops on the range's rim, the general inversion's (cax_Face_EvalParams).
// local (may be null): 1 when the foot was the one reached from near, else 0.
int cax_Face_EvalParamsNear(cax_FACE* face, double* u, double* v, cax_Point* point, double nearU, double nearV,
                            const double* range, int* local);
int cax_Face_EvalParamRange(cax_FACE* face, cax_BBox* box, double* uLow, double* uHigh, double* vLow,
                            double* vHigh);
int cax_Face_GetSurfaceRange(cax_FACE* face, double* uLow, double* uHigh, double* vLow, double* vHigh);
// The signed principal curvatures and their unit directions at (u, v), in the kernel's order.
int cax_Face_EvalPrincipalCurvatureVectors(cax_FACE* face, double* k1, double* k2, double u, double v,
                                           cax_Vector* d1, cax_Vector* d2);
// 0 inside the face, 1 outside (also when the kernel cannot classify), 2 on its boundary.
int cax_Face_EvalPoint(cax_FACE* face, cax_Point* point, int* out);
// Foot of the perpendicular on the face's surface; out untouched when the kernel fails.
int cax_Face_GetPointPerpendicular(cax_FACE* face, cax_Point* point, cax_Point* foot);
// The point of the (bounded) face closest to the point; status 1 (out untouched) when the kernel
// fails or an argument is null.
int cax_Face_ClosestPoint(cax_FACE* face, cax_Point* point, cax_Point* out);
// Distance from the point to the face; status 1 (out untouched) when the kernel fails.
int cax_Face_DistanceFromPoint(cax_FACE* face, cax_Point* point, double* out);
// Isoline points of n lines in u and n in v: the counts are appended to the caller's counts
// (the array is replaced by one holding both), the points to the caller's point array.
int cax_Face_EvalIsolines(cax_FACE* face, int n, cax_IntArray* counts, cax_PointArray* points);

// --- loops and topology
// Interface object of the vertex of loop n (1-based) when that loop is a vertex loop.
int cax_Face_LoopVertex(cax_FACE* face, int n, void** out);
// Curve-bearing coedges loop by loop; the same with one coedge per edge; the start vertices of
// those coedges and the vertex of every vertex loop, each once. New lists.
int cax_Face_GetCoedges(cax_FACE* face, cax_ENTITY_LIST* out);
int cax_Face_GetCoedgesUnique(cax_FACE* face, cax_ENTITY_LIST* out);
int cax_Face_GetVertices(cax_FACE* face, cax_ENTITY_LIST* out);
// Interface object of the coedge of the given coedge's partner ring that lies on the face.
int cax_Face_GetPartnerCoedge(cax_FACE* face, cax_COEDGE* coedge, void** out);
// Coedges of the face whose partner ring reaches the other face: {count, new array of their
// interface objects} (application allocator, the caller frees the items with mem_Free); flag 1
// when there is at least one. None: count 0, flag 0, the array untouched.
int cax_Face_InBetween(cax_FACE* face, cax_FACE* other, cax_VoidArray* out, int* flag);

// --- classification (each int output 1 or 0; the sense, sides and cells are in
// aci_caxFaceCells.h)
int cax_Face_GetSurfaceType(cax_FACE* face, int* out);   // 1 plane ... 5 spline, 0 other
int cax_Face_IsClosedInU(cax_FACE* face, int* out);
int cax_Face_IsClosedInV(cax_FACE* face, int* out);
// 1 and the period when periodic; 0 and period 0 otherwise.
int cax_Face_IsParamPeriodicU(cax_FACE* face, double* period, int* out);
int cax_Face_IsParamPeriodicV(cax_FACE* face, double* period, int* out);
// The singular borders of the surface range that lie on the face (u low, u high, v low,
// v high) and whether any is.
int cax_Face_HasSingularity(cax_FACE* face, int* uLow, int* uHigh, int* vLow, int* vHigh, int* any);
// Not exported: the face interface objects call them.
int cax_Face_IsSingularU(cax_FACE* face, double u, int* out);
int cax_Face_IsSingularV(cax_FACE* face, double v, int* out);
