#pragma once
// How many samples a hit record takes on its entity: the segments of a coedge for a spacing or a
// count, their normalised parameters, and the divisions of a face's interior grid. The counts are
// capped: the spacing and the least grid divisions come from callers and from the environment,
// and an unbounded count would have a pick ask for billions of points.
#include <vector>

#include "app/cow/cow_List.h"
#include "app/g3d/g3d_Point.h"
#include "app/g3d/g3d_Vector.h"
#include "app/gsl/gsl_Matrix.h"

class gml_CoedgeGI;
class gml_FaceGI;

class brp_HitSampling {
public:
    // The most segments a coedge is cut into, and the most divisions of a face's grid (far above
    // what a pick draws or tests: hundreds of points on an edge, a 50-division grid).
    static constexpr int kMaxCoedgeSegments = 1000;
    static constexpr int kMaxGridDivisions = 200;
    // The range a spacing- or count-driven grid is clamped to.
    static constexpr int kMinGridDivisions = 3;
    static constexpr int kMaxDrivenGridDivisions = 20;

    // Segments of a coedge of the length: count - 1 for a zero spacing, else the length over the
    // spacing rounded, raised to count - 1; at most kMaxCoedgeSegments.
    static int CoedgeSegments(double length, double spacing, int count);
    // The normalised parameters of n segments: 0, 1/n ... 1 (a value within 2^-52 of 1 taken as
    // exactly 1 when clampNearOne); 0.5 alone for n at most 0.
    static std::vector<double> NormalisedParameters(int segments, bool clampNearOne);
    // The least grid divisions the environment asks for (WPJ_INTERIOR_POINTS truncated): 0 when
    // unset or not a positive number, at most kMaxGridDivisions.
    static int InteriorPointsFloor();
    // The same read from a text (null: unset).
    static int InteriorPointsFloor(const char* text);
    // The count a spacing or count gives a face of the box size, clamped to 3 to 20.
    static int DrivenGridDivisions(double boxSize, double spacing, int count);

    // Appends the coedge's sample points (CoedgeSegments of its length, parameters clamped near
    // 1), placed by the transform. Nothing for a null coedge.
    static void SampleCoedgePoints(const gml_CoedgeGI* coedge, double spacing, int count, const gsl_Matrix& xform,
                                   cow_List<g3d_Point>& out);
    // Appends the points of the face's interior grid that lie on the face (inside its box grown
    // by 1e-6 and inside the face), placed by the transform; a pass that keeps fewer than 3 is
    // taken again with 2 more divisions while the count stays within 20. A virtual face over
    // several faces samples, in its place, its children that cover 90% of its area. Returns how
    // many points it appended.
    static int SampleFaceInteriorPoints(const gml_FaceGI* face, double spacing, int count, const gsl_Matrix& xform,
                                        cow_List<g3d_Point>& out);
    // What a coedge's vectors are: its tangent, the face's normal (z without a face), or the
    // tangent crossed with that normal.
    enum VectorMode { TANGENT, FACE_NORMAL, EDGE_NORMAL };
    // Appends the coedge's sample points and one vector at each, placed by the transform (vectors
    // rotated only) and negated when reverse. The parameters are those of the points without the
    // clamp near 1, except that a pick on the start (side 108) samples the start alone and one
    // on the end (109) the end alone.
    static void SampleCoedgeVectors(const gml_CoedgeGI* coedge, const gml_FaceGI* face, double spacing, int count,
                                    int side, bool reverse, const gsl_Matrix& xform, VectorMode mode,
                                    cow_List<g3d_Point>& points, cow_List<g3d_Vector>& vectors);
    // The interior grid as SampleFaceInteriorPoints, with the face's normal at each kept point
    // (turned for a double-sided face against its surface, negated when reverse); a point whose
    // normal cannot be evaluated is dropped.
    static int SampleFaceInteriorNormals(const gml_FaceGI* face, double spacing, int count, bool reverse,
                                         const gsl_Matrix& xform, cow_List<g3d_Point>& points,
                                         cow_List<g3d_Vector>& normals);
    static g3d_Vector ToViewer(const gsl_Vector& v);
    // The viewer point of a model point (w = 1).
    static g3d_Point ToViewer(const gsl_Point& p);
};
