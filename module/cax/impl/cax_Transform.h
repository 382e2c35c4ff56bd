#pragma once
// 4 x 4 transforms of the flat interface (row by row; translation in column 3).

#include "cax/impl/cax_Types.h"

void cax_Transform_FillIdentity(cax_Transform* t);
// 1 when rotation and translation entries are those of the identity within 1e-5 (bounds
// included); row 3 is not examined.
int cax_Transform_Is_Identity(const cax_Transform& t);
// The vector becomes the first three entries of column 0..3 / row 0..3; the vector is returned.
// Other indices change nothing.
cax_Vector cax_Transform_SetColumn(cax_Transform* t, int column, const cax_Vector& v);
cax_Vector cax_Transform_SetRow(cax_Transform* t, int row, const cax_Vector& v);
void cax_Transform_SetTranslation(cax_Transform* t, const cax_Vector& v);
cax_Vector cax_Transform_GetTranslation(const cax_Transform& t);
cax_Vector cax_Transform_GetTranslation(cax_Vector* out, const cax_Transform& t);  // writes and returns
// Rotation angles about x, y and z (radians) of the rotation part.
void cax_Transform_GetRotationAngles(const cax_Transform& t, double* ax, double* ay, double* az);
// t becomes s times t (s applied after t).
void cax_Transform_Concatenate(cax_Transform* t, const cax_Transform& s);
// Rotation by angle (radians) about the axis through the point. False, with the identity in
// out, when the axis is shorter than the linear tolerance.
bool cax_Transform_AxisRotation(cax_Transform* out, const cax_Point& p, const cax_Vector& axis, double angle);
// Inverse of a rigid transform: transposed rotation, translation -R^T t. Row 3 of out is kept.
void cax_Transform_GetInverse(cax_Transform* out, const cax_Transform& t);
