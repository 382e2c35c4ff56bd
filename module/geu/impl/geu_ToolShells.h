#pragma once
// Tool shells for cutting a part with a surface: a planar disk standing in for an infinite plane,
// or a face's surface extended, each large enough to cross a given box. The caller owns the tool
// returned; every failure gives null and leaves no partial tool behind.

class gml_FaceGI;
class gml_ToolGeometry;
class gsl_BBox;
class gsl_Matrix;
class gsl_Point;
class gsl_Vector;

// A disk in the plane through the point with the normal, about the point, of radius 1.1 times
// half the box's diagonal plus the distance from the point to the box centre (mapped by the
// transform).
gml_ToolGeometry* geu_MakeInfPlanarShellPointNormal(const gsl_BBox& box, gsl_Matrix transform, const gsl_Point& point,
                                                    const gsl_Vector& normal);

// The face's surface extended over the box: a plane as a disk about the face's centroid, a cone
// or cylinder reaching R beyond the box (R as for the disk; a cone stops a tenth of the apex
// distance short of its apex), a sphere whole. The first matrix maps the box centre; the second,
// unless it is the identity, is undone after it. Null for a torus, a spline or no surface.
gml_ToolGeometry* geu_MakeShellFromExtendedFace(const gsl_BBox& box, const gml_FaceGI* face, const gsl_Matrix* first,
                                                const gsl_Matrix* second);
