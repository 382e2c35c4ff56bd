#pragma once
// Least-squares plane through a set of points and the check of the points' heights above it.
// Point sets are growable arrays of pointers to cax_Point.

#include "aci/impl/aci_DynArray.h"
#include "cax/impl/cax_Types.h"

// The plane through the points' centroid whose normal is the direction of least scatter. The
// centroid must be the origin on entry and receives the mean of the points; the array must not
// be empty. Points on one line get a normal perpendicular to the line, a single repeated point
// the normal (0, 0, 1). Returns aci_CheckPlaneFit of the points against that plane.
bool aci_FitPlane(const aci_DynArray<void*>& points, cax_Point* centroid, cax_Vector* normal, double x,
                  double* largestHeight, double* largestRadius);

// Walks the points in order: the largest distance from the centroid and the largest signed
// height (normal . (point - centroid)); both start at 0, so points below the plane raise
// neither. With x > 0 a height above x ends the walk with false, the largest height being the
// one found before that point.
bool aci_CheckPlaneFit(const aci_DynArray<void*>& points, const cax_Point& centroid, const cax_Vector& normal, double x,
                       double* largestHeight, double* largestRadius);
