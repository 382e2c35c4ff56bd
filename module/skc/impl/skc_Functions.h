#pragma once
// Free functions of the sketch on its curves and vertices.
#include "app/gsl/gsl_Point.h"

class gsl_Matrix;
class skc_Geom;
class skc_Sketch;
class skc_Vertex;

// The vertex two curves share (the lowest id when several); null when none.
skc_Vertex* skc_GetCommonVertex(const skc_Geom* a, const skc_Geom* b, const skc_Sketch* sketch);
// The point `distance` along the curve from the end at `start` (from the other end when `start`
// is not the curve's start); `percent`: the distance is a percentage of the length. False when
// the curve has no edge, a zero length or is shorter than the distance.
bool skc_GetPointFromArcLengthDistance(const skc_Geom* curve, const gsl_Point& start, double distance, bool percent,
                                       gsl_Point& result);
// The vertex has at most one owner and no other vertex that is not BG lies at its position.
bool skc_IsVertexConnectedToSingleGeom(const skc_Vertex* vertex, const skc_Sketch* sketch);
// The closest points of two curves' bounded edges; false when the kernel fails.
bool skc_FindClosestPoints(const skc_Geom* a, const skc_Geom* b, gsl_Point& pa, gsl_Point& pb);
// A new sketch with that placement whose first two curves are its axes: internal, fixed
// construction lines from the origin along x (id 0) and y (id 1); evaluated once.
skc_Sketch* skc_CreateSketchWithXYAxis(const gsl_Matrix* placement);
