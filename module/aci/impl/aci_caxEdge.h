#pragma once
// Flat interface of edge queries: evaluation and parameters, curve kinds and data, topology and
// classification of one kernel edge (or a pair). Status 0 on success, 1 on failure unless a
// function says otherwise; a status 1 leaves the outputs as they were, except those set to 0
// first. A null handle, an edge without a curve (where the curve is read) or without a coedge
// (where the coedge is used) gives status 1.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// --- evaluation and parameters
int cax_Edge_EvalPosition(cax_EDGE* edge, double t, cax_Point* out);
int cax_Edge_EvalPoint(cax_EDGE* edge, double fraction, cax_Point* out, double* param);
int cax_Edge_EvalParam(cax_EDGE* edge, cax_Point* point, double* out);
int cax_Edge_FindParameter(cax_EDGE* edge, double unused, cax_Point* point, double* out);   // 0 on the curve
int cax_Edge_EvalFootParam(cax_EDGE* edge, cax_Point* point, cax_Point* guess, cax_Point* foot, double* param,
                           int useGuess);
int cax_Edge_EvalNormalizedParam(cax_EDGE* edge, double t, double* fraction, int* inside);
int cax_Edge_EvalPointIn(cax_EDGE* edge, cax_Point* point, int* out);
int cax_Edge_PointContained(cax_EDGE* edge, cax_Point* point, cax_Point* foot);   // 0 on the edge
int cax_Edge_GetStartParam(cax_EDGE* edge, double* out);
int cax_Edge_GetEndParam(cax_EDGE* edge, double* out);
int cax_Edge_GetCurveParamRange(cax_EDGE* edge, double* start, double* end);
int cax_Edge_GetStartPoint(cax_EDGE* edge, cax_Point* out);
int cax_Edge_GetEndPoint(cax_EDGE* edge, cax_Point* out);
int cax_Edge_GetMidPoint(cax_EDGE* edge, cax_Point* out);
int cax_Edge_GetUnitTangent(cax_EDGE* edge, double t, cax_Vector* out);
int cax_Edge_GetLength(cax_EDGE* edge, double* out);   // 0 always (read-only bracket)
// n points evenly spaced in curve parameter, in the curve's direction, into an array that holds
// exactly 3n reals; 1 (array untouched) otherwise or for n < 2.
int cax_Edge_GetDiscretizedEdge(cax_EDGE* edge, cax_PointArray* array, int n);
// Facet points in order; tolerance 0 means 0.006 times the edge's length. 0 when the faceting
// reached the end.
int cax_Edge_GetEdgeFacets(cax_EDGE* edge, double tol, cax_PointArray* out);
int cax_Edge_EdgeEdgeDistance(cax_EDGE* a, cax_EDGE* b, cax_Point* onA, cax_Point* onB, double* distance);
// The number of intersection points; *out becomes a new mem_Malloc array of them (untouched
// when there is none).
int cax_Edge_IntersectCurves(cax_EDGE* a, cax_EDGE* b, int bounded, cax_Point** out);

// --- curve data
int cax_Edge_GetCurveType(cax_EDGE* edge, int* out);
int cax_Edge_IsSpline(cax_EDGE* edge, int* out);
int cax_Edge_CountSegment(cax_EDGE* edge, int* out);
int cax_Edge_GetArcCenter(cax_EDGE* edge, cax_Point* out);
int cax_Edge_GetNormal(cax_EDGE* edge, cax_Vector* out);
int cax_Edge_GetMajorAxis(cax_EDGE* edge, cax_Vector* out);
int cax_Edge_GetRadiusRatio(cax_EDGE* edge, double* out);
int cax_Edge_GetEllipseData(cax_EDGE* edge, double* ratio, cax_Point* centre, cax_Vector* majorAxis,
                            cax_Vector* normal, double* startAngle, double* endAngle);
int cax_Edge_IsRational(cax_EDGE* edge, int* out);
int cax_Edge_GetDegree(cax_EDGE* edge, int* out);
int cax_Edge_GetKnots(cax_EDGE* edge, cax_DoubleArray* knots, int* count);
int cax_Edge_GetControlPoints(cax_EDGE* edge, cax_PointArray* points, cax_DoubleArray* weights, int* count);
int cax_Edge_IsPeriodic(cax_EDGE* edge, int* out);
int cax_Edge_IsCurvePeriodic(cax_EDGE* edge, int* out);
int cax_Edge_IsRevolved(cax_EDGE* edge, cax_Vector* axis, cax_Point* point, int* out);

// --- topology and classification
int cax_Edge_GetCoedge(cax_EDGE* edge, cax_COEDGE* out);
int cax_Edge_GetCoedges(cax_EDGE* edge, cax_ENTITY_LIST* out);
int cax_Edge_GetEdgesFromCoedges(cax_ENTITY_LIST* coedges, cax_ENTITY_LIST* out);
int cax_Edge_IsSenseReversed(cax_EDGE* edge, int* out);
int cax_Edge_IsWire(cax_EDGE* edge, int* out);
int cax_Edge_IsSolid(cax_EDGE* edge, int* out);
int cax_Edge_SelectEdgeByFeatAngle(cax_EDGE* edge, double limit, cax_ENTITY_LIST* out, cax_ENTITY_LIST* allowed);
int cax_Entity_Is_Tedge(cax_ENTITY* entity);   // 0 for a tolerant edge, 1 otherwise
int cax_Entity_Tedge_Tolerance(cax_ENTITY* entity, double* out);
