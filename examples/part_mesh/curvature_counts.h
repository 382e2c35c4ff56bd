#pragma once
// A part seed's curvature control refines an edge's size only when the edge's seeds are placed
// (dns_EdgeDensity::GetUserSeedPosns), after the count the interval program starts from was
// taken from the coarse size. Interval matching keeps counts near that start and may lower a
// free edge to one element: a half circle then spans its chord, and no face mesher can keep a
// triangle on the surface beside it. The job raises every edge's count to its curvature's before
// the matching.

class gml_GeometricModel;

// Places the part seed's seeds of every edge and raises the edge's interval count to their
// number where it is below; returns the edges raised.
int HoldCountsToEdgeCurvature(gml_GeometricModel& model);

// Raises the count of every edge whose elements are more than ratio times as long as those of an
// edge it meets at a vertex on a face they both bound (a straight seam of a small hole beside the
// curvature's fine arcs: at one element it leaves a long thin triangle on the curved face, and
// tetrahedra flat against it with all four corners on the surface); returns the edges raised.
// One sweep over the faces, so a fine edge grades only its neighbours, not the whole part. A
// ratio below 1 raises nothing.
int GradeCountsAtVertices(gml_GeometricModel& model, double ratio);
