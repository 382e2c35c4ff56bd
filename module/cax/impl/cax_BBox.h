#pragma once
// Axis-aligned boxes of the flat interface.

#include "cax/impl/cax_Types.h"

void cax_BBox_Init(cax_BBox* box);  // the empty box (0, 0, 0) .. (-1, -1, -1)
void cax_BBox_SetLowHigh(cax_BBox* box, const cax_Point& low, const cax_Point& high);
// Maximum minus minimum on axis 0, 1 or 2 (0.0 for any other axis).
double cax_BBox_GetLength(const cax_BBox& box, int axis);
cax_Point cax_BBox_GetCenter(const cax_BBox& box);
cax_Point cax_BBox_GetCenter(cax_Point* out, const cax_BBox& box);  // writes and returns
bool cax_BBox_IsEmpty(const cax_BBox& box);
double cax_BBox_Size(const cax_BBox& box);  // -1.0 when empty, else the corner distance
// Maps both corners and stores them again as minimum and maximum, without reordering.
void cax_BBox_Transform(cax_BBox* box, const cax_Transform& t);
void cax_BBox_Add(cax_BBox* box, const cax_Point& p);
void cax_BBox_AddBBox(cax_BBox* box, const cax_BBox& other);
// True when on every axis the extent of the union is at most the sum of the extents.
bool cax_BBox_Intersect(const cax_BBox& a, const cax_BBox& b);
