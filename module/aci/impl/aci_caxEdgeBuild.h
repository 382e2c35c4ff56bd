#pragma once
// Flat interface of edge construction and editing: copies, deletion, transforms, splines through
// points and from control points, ellipses, conversion to splines, fillets, trims, splits,
// projection onto a plane, and wires from sorted edges. Status 0 on success, 1 on failure unless
// a function says otherwise. New edges are free edges owned by the caller (delete them with
// cax_Edge_Delete when they end up in no body); an output handle holds null when nothing was made.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

int cax_Edge_Copy(cax_EDGE* edge, int reverse, cax_EDGE* out);   // 0 (out null when the copy failed)
int cax_Edge_Delete(cax_EDGE* edge);                              // 0
int cax_Edge_Transform(cax_EDGE* edge, cax_Transform* transform);   // 0
int cax_Edge_CreateSpline(cax_Point** points, int count, int reverse, cax_EDGE* out);
int cax_Edge_CreateEllipse(cax_Point centre, cax_Vector majorAxis, double ratio, double start, double end,
                           cax_Vector normal, cax_EDGE* out);
// A B-spline edge from control points, weights (rational only) and knots. Periodic: the last
// `degree` control points and weights (the wrap-around repeats) and `degree` knots at each end
// are dropped before the periodic constructor. Closed: marked closed afterwards.
int cax_Edge_CreateSplineFromControlPoints(int degree, int rational, int closed, int periodic, int count,
                                           cax_Point** controlPoints, double* weights, double pointTol, int knotCount,
                                           double* knots, double knotTol, int dimension, cax_EDGE* out);
// The edge replaced by a spline edge of the same shape (the old one deleted).
int cax_Edge_ConvertToSpline(cax_EDGE* edge);
// The spline's control points replaced (every weight 1). The array holds three reals per point;
// a count that is not a multiple of 3 is refused (1). 0 for a spline edge also when the kernel
// refused the points (nothing changed then); 1 for any other edge.
int cax_Edge_SetControlPoints(cax_EDGE* edge, cax_PointArray* points);
// A new edge on the part of the edge's B-spline over the edge's range; 1 (out null) when the
// edge covers its whole non-periodic B-spline, the range is shorter than 0.001 or not inside it.
int cax_Edge_SubsetSplineCurveToEdgeParamRange(cax_EDGE* edge, cax_EDGE* out);
int cax_Edge_FilletCurves(cax_EDGE* a, cax_Point* pickA, cax_EDGE* b, cax_Point* pickB, double radius, cax_EDGE* out);
int cax_Edge_TrimCurves(cax_EDGE* a, cax_Point* pickA, cax_EDGE* b, cax_Point* pickB, int bounded);
// The edge cut back to the part between the two points that holds the keep point. A closed edge
// is split and its other pieces deleted (the handle takes the piece kept); an open edge is trimmed
// in place.
int cax_Edge_TrimEdge(cax_EDGE* edge, cax_Point* first, cax_Point* second, cax_Point* keep);
// The pieces of the edge split at the point, or where the second edge crosses it (point null).
int cax_Edge_SplitCurves(cax_EDGE* edge, cax_Point* point, cax_EDGE* splitter, cax_ENTITY_LIST* out);
// The edge split at the point; the handle then holds the edge its coedge lies on.
int cax_Edge_SplitAtPoint(cax_EDGE* edge, cax_Point* point);
// Every listed coedge's edge split at the arc-length fraction.
int cax_Edge_SplitAtParam(cax_ENTITY_LIST* coedges, double fraction);
int cax_Edge_ProjectToPlane(cax_EDGE* edge, cax_Point* planePoint, cax_Vector* normal, cax_Transform* before,
                            cax_Transform* after, cax_EDGE* out);   // 0 (out null when nothing valid resulted)
// The edges sorted into wire bodies; 0, or the failure code (1 a copy failed, 2 no wires, 3 a wire
// intersects itself). The outputs are written only when wires exist.
int cax_Edge_SortAndMakeWires(cax_ENTITY_LIST* edges, int* count, cax_ENTITY_LIST* out, int useCopies, int check);
