#pragma once
// Flat interface of coedges: walks round a coedge (loop, partner ring, vertices, face, cell),
// its senses and ranges, evaluations on its curve, lengths and facets. Status 0 for success,
// 1 where stated (no such neighbour, faceting not complete) or when a handle is null or the
// geometry cannot be evaluated (the text is then the current error). Int flags in: only 1 is
// set; int flags out: 1 or 0. Output lists and arrays are new and owned by the caller.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

struct cax_DisplayMesh;

// --- topology
int cax_Coedge_CountLoopCoedges(cax_COEDGE* coedge, int* count);
int cax_Coedge_GetAdjacent(cax_COEDGE* coedge, int next, cax_COEDGE* out);   // 1 when none
int cax_Coedge_GetCommonVertex(cax_COEDGE* a, cax_COEDGE* b, cax_VERTEX* out);   // 1 when none
int cax_Coedge_GetFace(cax_COEDGE* coedge, cax_FACE* out);                        // 1 for a wire coedge
int cax_Coedge_GetNextOnCell(cax_COEDGE* coedge, cax_CELL* cell, cax_COEDGE* out);  // 1 when none
int cax_Coedge_GetNextOnEdge(cax_COEDGE* coedge, cax_COEDGE* out);                // 1 when none
int cax_Coedge_GetPartner(cax_COEDGE* coedge, cax_ENTITY* out);                   // 1 when none
int cax_Coedge_GetEdge(cax_COEDGE* coedge, cax_EDGE* out);                        // 1 when none
int cax_Coedge_GetStartVertex(cax_COEDGE* coedge, cax_VERTEX* out);               // 1 when null
int cax_Coedge_GetEndVertex(cax_COEDGE* coedge, cax_VERTEX* out);                 // 1 when null
int cax_Coedge_Get_Vertices(cax_COEDGE* coedge, cax_VERTEX* start, cax_VERTEX* end);
int cax_Coedge_GetSense(cax_COEDGE* coedge, int* out);
int cax_Coedge_IsIncreasing(cax_COEDGE* coedge, int* out);
int cax_Coedge_SameEdge(cax_COEDGE* a, cax_COEDGE* b, int* out);
int cax_Coedge_SameLoop(cax_COEDGE* a, cax_COEDGE* b, int* out);
int cax_Coedge_SameCurve(cax_COEDGE* a, cax_COEDGE* b, int* out);
int cax_Coedge_IsSeam(cax_COEDGE* coedge, int* out);
int cax_Coedge_IsShell(cax_COEDGE* coedge, int* out);
int cax_Coedge_IsPureShell(cax_COEDGE* coedge, int* out);
int cax_Coedge_IsPureSolid(cax_COEDGE* coedge, int allRound, int* out);
int cax_Coedge_InternalLoopType(cax_COEDGE* coedge, int* out);
int cax_Coedge_HasPcurve(cax_COEDGE* coedge, int* out);
int cax_Coedge_IsCurveClosed(cax_COEDGE* coedge, int* out);
int cax_Coedge_GetApproxAngleBetweenFaces(cax_COEDGE* a, cax_COEDGE* b, double* out);   // 1 when not found

// --- geometry
int cax_Coedge_EvalPosition(cax_COEDGE* coedge, cax_Point* out, double t);
int cax_Coedge_EvalTangent(cax_COEDGE* coedge, cax_Vector* out, double t);
int cax_Coedge_EvalCurvature(cax_COEDGE* coedge, cax_Vector* out, double t);
int cax_Coedge_EvalPcurvePositionUV(cax_COEDGE* coedge, cax_Point* out, double t);
int cax_Coedge_EvalParam(cax_COEDGE* coedge, cax_Point* point, double* out);
int cax_Coedge_EvalPoint(cax_COEDGE* coedge, double fraction, cax_Point* out, double* param);
int cax_Coedge_EvalArcLengthParam(cax_COEDGE* coedge, double t0, double length, double* out);
int cax_Coedge_EvalBoundedLength(cax_COEDGE* coedge, double t0, double t1, double* out);
int cax_Coedge_EvalPointAtDistance(cax_COEDGE* coedge, cax_Point* out, double distance, double offset, int percent);
int cax_Coedge_GetStartPoint(cax_COEDGE* coedge, cax_Point* out);
int cax_Coedge_GetEndPoint(cax_COEDGE* coedge, cax_Point* out);
int cax_Coedge_GetParamRange(cax_COEDGE* coedge, double* start, double* end);
int cax_Coedge_GetPcurveParamRange(cax_COEDGE* coedge, double* start, double* end);
// 0 when the faceting reached the end, 1 otherwise (the points are delivered in both cases).
int cax_Coedge_GetFacets(cax_COEDGE* coedge, double tol, cax_PointArray* out);
int cax_Coedge_GetFacetsAndParams(cax_COEDGE* coedge, double t0, double t1, double tol, cax_PointArray* points,
                                  cax_DoubleArray* params);
int cax_Coedge_GetWireFacets(cax_COEDGE* coedge, cax_DisplayMesh** out, double factor);
