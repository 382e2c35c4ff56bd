#pragma once
// What the display object draws of a component, read off the model's display meshes: a face's
// facets as a flat list of triangle corners, an edge's polyline (the node chain its face's mesh
// keeps for the coedge, or the coedge's own facets for a wire edge or a face without a mesh);
// and the components a page shows (brp_PDOShown: its display group's, or the whole body's).
// Points are in the model's frame, x, y and z per point.
#include <vector>

#include "app/omi/omi_BlkBitVect.h"

class brp_PDO;
class gml_CoedgeGI;
class gml_FaceGI;

namespace brp_PDOGeometry {
// Three corners per facet; empty without a display mesh.
std::vector<double> FaceTriangles(const gml_FaceGI* face);
// The edge's polyline along the coedge, from the display mesh of the coedge's face (null for a
// wire coedge: its own facets); empty when it has none.
std::vector<double> EdgePoints(const gml_CoedgeGI* coedge, const gml_FaceGI* face);
// A sphere holding every point of such a list: the centre of the points' box and the largest
// distance of a point from it (x, y, z, radius); radius -1 for no points.
void BoundingSphere(const std::vector<double>& xyz, double sphere[4]);
}  // namespace brp_PDOGeometry

struct brp_PDOShown {
    explicit brp_PDOShown(const brp_PDO& pdo);
    omi_BlkBitVect vertices, edges, faces, cells;
    // Whether the display group hides some faces of the body (interior faces are drawn then).
    bool hidesFaces = false;
    bool hasGroup = false;
};
