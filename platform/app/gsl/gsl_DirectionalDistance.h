#pragma once
// Directional distances of the core-geometry library: how far the first triangle (or segment)
// travels along a direction before it touches the second one.
//
// Both functions work the same way. dir gives the motion (its length does not matter; a
// direction of no length gives no distance). flags may be null; flags[0] true lets the motion
// run either way: the distance is then signed (negative against dir) and the one of least size
// is taken. Without it only motion along dir counts, and shapes that already touch or overlap
// give 0. tol is the contact tolerance (the geometric tolerance of gsl_Util when tol <= 0).
//
// The result is true when the shapes can touch at all. dist is compared with the value it holds
// (by size) and replaced by a smaller one; point, when not null, then receives the point of
// contact on the second shape.

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

bool gsl_TriTriMinDirectionalDist(const gsl_Vector& dir, const gsl_Point& a0, const gsl_Point& a1, const gsl_Point& a2,
                                  const gsl_Point& b0, const gsl_Point& b1, const gsl_Point& b2, const bool* flags,
                                  double tol, gsl_Point* point, double& dist);

// The segments are expected to lie in one plane with dir (edges of faces that slide along one
// another); segments that do not are handled too.
bool gsl_InPlaneSegSegMinDirectionalDist(const gsl_Vector& dir, const gsl_Point& a0, const gsl_Point& a1,
                                         const gsl_Point& b0, const gsl_Point& b1, const bool* flags, double tol,
                                         gsl_Point* point, double& dist);
