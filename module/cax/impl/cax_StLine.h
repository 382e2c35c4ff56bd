#pragma once
// Straight lines of the flat interface, each given by a direction and a point on it.

#include "cax/impl/cax_Types.h"

// Writes the point of line 1 closest to line 2 and returns the distance between the two
// closest points. The lines must not be parallel.
double cax_StLine_IntersectNonParallel(const cax_Vector& d1, const cax_Point& q, const cax_Vector& d2,
                                       const cax_Point& s, cax_Point* point);

// True with the intersection point and the (small) distance when the lines meet. Skew lines:
// false, outputs untouched. Parallel lines: false with their distance in *distance.
bool cax_StLine_Intersect(const cax_Vector& d1, const cax_Point& q, const cax_Vector& d2, const cax_Point& s,
                          cax_Point* point, double* distance);
