#pragma once
// Surface data of faces: the defining data of planes, cones, spheres and tori, the kind of a
// spline surface, surface derivatives and the axis of revolution of a face. The data queries
// read the face's surface definition directly (in the body's own frame). They answer true; a
// face without surface, or whose surface is not of the kind asked for, gets false and nothing
// written.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

class FACE;

class acm_Surface {
public:
    // Root point and normal; the normal is negated when the face is reversed against its plane.
    static bool PlaneSurfaceData(FACE* face, cax_Point* root, cax_Vector* normal);
    // Base centre, axis (the base ellipse's normal), major axis (its length the major radius),
    // radius ratio, sine and cosine of the half angle.
    static bool ConeSurfaceData(FACE* face, cax_Point* centre, cax_Vector* axis, cax_Vector* major, double* ratio,
                                double* sine, double* cosine);
    static bool SphereSurfaceData(FACE* face, cax_Point* centre, double* radius);
    static bool TorusSurfaceData(FACE* face, cax_Point* centre, cax_Vector* axis, double* major, double* minor);
    // 1 surface of revolution, 2 rolling-ball blend, 3 sum surface, 4 swept surface, 0 any other
    // spline and every other surface.
    static int GetSplineSurfType(FACE* face);
    // The derivatives at (u, v): *first becomes a new record of two new vectors (by u, by v);
    // with wantSecond *second becomes a new record of three (uu, uv, vv), else it is not touched.
    // Records and vectors are allocated with mem_Malloc; the caller frees them with mem_Free.
    static bool EvalSurfDerivs(FACE* face, cax_Vector*** first, cax_Vector*** second, bool wantSecond, double u,
                               double v);
    // The axis of revolution: cones and tori their axis, spheres their centre with any direction
    // ((1, 0, 0) reported), splines of revolution, sum or sweep kind with a circular defining
    // curve that circle's axis, other periodic splines the common axis of ten circular
    // isolines (u first, then v).
    static bool GetRevolutionAxis(FACE* face, cax_Point* point, cax_Vector* direction, bool* hasAxis,
                                  bool* anyDirection);
};

// The flat interface (status 0, or 1 when the query answered false). The derivatives are copied
// into the caller's arrays (two vectors, and three when flag is 1).
int cax_Surface_PlaneSurfaceData(cax_FACE* face, cax_Point* root, cax_Vector* normal);
int cax_Surface_SphereSurfaceData(cax_FACE* face, cax_Point* centre, double* radius);
int cax_Surface_ConeSurfaceData(cax_FACE* face, cax_Point* centre, cax_Vector* axis, cax_Vector* major,
                                double* ratio, double* sine, double* cosine);
int cax_Surface_TorusSurfaceData(cax_FACE* face, cax_Point* centre, cax_Vector* axis, double* major, double* minor);
int cax_Surface_EvalSurfDerivs(cax_FACE* face, cax_Vector* first, cax_Vector* second, int flag, double u, double v);
int cax_Surface_GetSplineSurfType(cax_FACE* face, int* out);
int cax_Face_GetRevolutionAxis(cax_FACE* face, cax_Point* point, cax_Vector* direction, int* hasAxis,
                               int* anyDirection);
