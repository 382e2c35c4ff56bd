#pragma once
// Edge operations of the seam queries.

#include <vector>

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
};
