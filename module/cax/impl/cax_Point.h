#pragma once
// Points of the flat interface and point-by-point access to counted point arrays.

#include "cax/impl/cax_Types.h"

cax_Point CaxPoint(double x, double y, double z);

double cax_Point_GetDistance(const cax_Point& a, const cax_Point& b);
cax_Point cax_Point_GetMidPoint(const cax_Point& a, const cax_Point& b);
cax_Point cax_Point_GetMidPoint(cax_Point* out, const cax_Point& a, const cax_Point& b);  // writes and returns
cax_Point cax_Point_AddVector(const cax_Point& p, const cax_Vector& v);
void cax_Point_Transform(cax_Point* p, const cax_Transform& t);  // p = R p + t
bool cax_Point_IsOn(const cax_Point& a, const cax_Point& b);     // distance < linear tolerance

// Distance of p from the line through q with direction d: |(q - p) x d| / |d|.
double cax_Point_GetDistanceFromLine(const cax_Point& p, const cax_Vector& d, const cax_Point& q);

// Point i of the array occupies doubles 3i .. 3i + 2. No bounds test: the caller keeps i valid.
void cax_PointArray_Set(cax_PointArray* array, int i, double x, double y, double z);
cax_Point cax_PointArray_Get(const cax_PointArray& array, int i);
