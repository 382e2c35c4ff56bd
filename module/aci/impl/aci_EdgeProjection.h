#pragma once
// Edges brought onto a surface or onto the plane that best fits them, for the face repairs.
// Both run in one API bracket: a failure on any edge abandons the whole list (no new edge
// survives) and answers false.

class ENTITY_LIST;
class surface;

// In list order: an edge that lies on the surface (aci_IsEdgeOnSurface) goes to the out list as
// it is; any other is replaced by a new spline edge fitted through its own facet points (chord
// tolerance 0.6 % of its length) with its end directions. The spline follows the old edge; it is
// not moved onto the surface. An edge that cannot be fitted stores "Edge could not be projected
// on surface" with the kernel's error number.
bool aci_ProjectEdgesOnSurface(const ENTITY_LIST& edges, const surface& surf, ENTITY_LIST& out);

// Fits a plane (aci_FitPlane with tolerance x, whose verdict does not stop the operation) to the
// edges' end vertices and the points at a quarter, half and three quarters of each edge's curve
// interval, and appends to the out list one new edge per input edge, in order: its curve
// projected onto that plane. achieved: the largest height of the fit. At debug level 1 or more
// the achieved tolerance is printed.
bool aci_ProjectEdgesToBestFitPlane(const ENTITY_LIST& edges, double x, ENTITY_LIST& out, double* achieved);
