#pragma once
// Edge operations of the seam queries (acm_Edge.cpp), and where a coedge's edge meets a full
// circle or a sphere (acm_EdgeIntersect.cpp).
//
// The circle and sphere operations build a temporary kernel entity (the circle edge, the sphere
// body) inside a query bracket, which discards it: the model is left as it was. Their result
// points are new mem_Malloc records of three doubles in the order the kernel reports them, listed
// in a new mem_Malloc array of pointers; the caller owns the array and every point. A count of 0
// comes with no array.

#include <vector>

#include "cax/impl/cax_Types.h"

class COEDGE;
class EDGE;
class SPAposition;

class acm_Edge {
public:
    // The points where edge a meets edge b. Edges sharing an end point (within the linear
    // tolerance, coordinate by coordinate; start-start, end-end, start-end, end-start tested in
    // that order) give that one point. Otherwise a real edge (two distinct vertices or a curve)
    // is intersected with b, and an intersection that starts or ends an overlap clears the clean
    // flag; a point edge gives its point when it lies on b. True when a point was produced;
    // false (count 0) on a kernel failure. Runs inside the caller's bracket.
    static bool IntersectEdges(EDGE* a, EDGE* b, bool* clean, int* count, std::vector<SPAposition>& points);

    // The circle: centre, unit normal (the vector's direction is used), radius vector as its
    // major axis (its length is the radius). The count is 0 before the bracket opens; true when
    // the bracket succeeded (a kernel failure inside only stores its error and gives count 0).
    static bool EvalCircleIntersect(COEDGE* coedge, const cax_Vector& normal, const cax_Point& centre,
                                    const cax_Vector& radius, cax_Point*** points, int* count);
    // The sphere of the radius about the centre: the isolated points where the edge meets it
    // (pieces of the edge lying on the sphere are passed over).
    static bool EvalSphereIntersect(COEDGE* coedge, const cax_Point& centre, double radius, cax_Point*** points,
                                    int* count);

    // The same, for callers already inside a bracket: the count is returned.
    static int IntersectCircle(COEDGE* coedge, const cax_Vector& normal, const cax_Point& centre,
                               const cax_Vector& radius, cax_Point*** points);
    static int IntersectSphere(COEDGE* coedge, const cax_Point& centre, double radius, cax_Point*** points);
};
