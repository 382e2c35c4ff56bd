#pragma once
// Vector arithmetic of the flat interface.

#include "cax/impl/cax_Types.h"

cax_Vector CaxVector(double x, double y, double z);

cax_Vector cax_Vector_CreateVector(const cax_Point& a, const cax_Point& b);  // b - a
cax_Vector cax_Vector_Get_Difference(const cax_Vector& a, const cax_Vector& b);  // b - a
cax_Vector cax_Vector_Get_Difference(cax_Vector* out, const cax_Vector& a, const cax_Vector& b);  // writes and returns
cax_Vector cax_Vector_Add(const cax_Vector& a, const cax_Vector& b);       // a + b
cax_Vector cax_Vector_Subtract(const cax_Vector& a, const cax_Vector& b);  // a - b
cax_Vector cax_Vector_Copy(const cax_Vector& v);
cax_Vector cax_Vector_ScaledCopy(const cax_Vector& v, double s);
void cax_Vector_Scale(cax_Vector* v, double s);
double cax_Vector_GetDotProduct(const cax_Vector& a, const cax_Vector& b);
cax_Vector cax_Vector_GetCrossProduct(const cax_Vector& a, const cax_Vector& b);
cax_Vector cax_Vector_GetCrossProduct(cax_Vector* out, const cax_Vector& a, const cax_Vector& b);  // writes and returns
double cax_Vector_GetLength(const cax_Vector& v);

// The components divided by the length; v must not be the zero vector.
void cax_Vector_Get_Unit_Values(const cax_Vector& v, double* x, double* y, double* z);

// Divide v by its length; false and v unchanged when the length is below the tolerance.
bool cax_Vector_Normalize(cax_Vector* v);
bool cax_Vector_Normalize_with_tol(cax_Vector* v, double tol);
// v divided by its length, the zero vector when the length is below the linear tolerance.
cax_Vector cax_Vector_NormalizedCopy(const cax_Vector& v);

int cax_Vector_Are_Identical(const cax_Vector& a, const cax_Vector& b);  // |a - b| < lin tol
int cax_Vector_IsOn(const cax_Vector& a, const cax_Vector& b);           // parallel or opposite
bool cax_Vector_IsSameDirection(const cax_Vector& a, const cax_Vector& b, double tol);
bool cax_Vector_IsParallel(const cax_Vector& a, const cax_Vector& b, double tol);

// A vector orthogonal to v in the plane of v and the best-suited coordinate axis; not unit.
cax_Vector cax_Vector_BestAlignedOrthogonalUnit(const cax_Vector& v);
cax_Vector cax_Vector_BestAlignedOrthogonalUnit(cax_Vector* out, const cax_Vector& v);  // writes and returns

// Signed angle (radians, -pi..pi) from a to b about the axis. Normalises the three vectors in
// place. False when a or b is shorter than the linear tolerance or their axial parts differ.
bool cax_Vector_GetAngleBetween(cax_Vector* axis, cax_Vector* a, cax_Vector* b, double* angle);
