#pragma once
// A face meshed in 3-D from its boundary nodes by an advancing front: the seeds of its edges
// (each one boundary node, exactly at the seed) make the front, and triangles grow inwards from
// its shortest side, each new point put on the surface at the size and kept inside the front,
// until the front closes on itself; the flips and smoothing of the surface remesher then improve
// the inside. Neither a parameter plane nor a triangulation of the face's own is used, so a face
// whose fine triangulation folds over itself (a spline with a bad parameterisation), a seam or
// periodic face and one through a pole go as any other.
#include <string>

#include "tri/impl/tri_SurfaceRoad.h"

class tri_FrontFaceRoad : public tri_SurfaceRoad {
public:
    explicit tri_FrontFaceRoad(const gml_FaceGI* face, double sag = 0.1) : tri_SurfaceRoad(face, sag) {}

    // Meshes the face at element size `size`; false with the reason when its boundary does not
    // close into loops, the side of a loop the face lies on cannot be told, the front cannot
    // close, or its triangles do not cover the face once (tri_FaceCover). An earlier result is
    // dropped.
    bool Mesh(double size, std::string& why) override;
};
