#pragma once
// A plane face meshed in its parameter plane where the engine's mesher makes nothing of it.

#include <vector>

#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS_Face.hxx>

namespace facet_detail {

// The face's loops discretised at the engine's sag and angle (radians), their polygons
// triangulated in the plane's parameters by ear clipping, a hole joined to the outer loop at a
// node they share or by a bridge: the triangulation (counter-clockwise in the parameters, its
// nodes in space) and the polygon of each edge on it, in the order the face's edges are
// explored, with their curves' parameters. False, with nothing made, for a face that is not a
// plane, an edge whose face curve does not share its parameter, loops that cross, or loops of
// more than a couple of thousand corners.
bool planar_loops_mesh(const TopoDS_Face& F, double deflection, double angle, Handle(Poly_Triangulation)& tri,
                       std::vector<Handle(Poly_PolygonOnTriangulation)>& polys);

}  // namespace facet_detail
