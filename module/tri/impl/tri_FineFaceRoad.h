#pragma once
// A face meshed without a parameter plane: the kernel's fine triangulation of the face, its
// boundary replaced by the seeds of the face's edges (each seed a boundary node, exactly at the
// seed, no two seeds at one node, the triangulation's own boundary points taken off), then
// remeshed to the size on the surface by local operations (tri_SurfaceRemesher). A face closed
// round on itself has its seam joined inside the mesh; a cone or sphere through a pole keeps
// its pole as a fixed inside node. Neither the triangulation's chords nor the surface's
// parameterisation have to be fit: every node moved or made is put on the surface, and
// triangles that cut across the face are refused by the remesher's every step.
#include <string>

#include "tri/impl/tri_SurfaceRoad.h"

class tri_FineFaceRoad : public tri_SurfaceRoad {
public:
    explicit tri_FineFaceRoad(const gml_FaceGI* face, double sag = 0.1) : tri_SurfaceRoad(face, sag) {}

    // Meshes the face at element size `size`; false with the reason when the face cannot be
    // faceted, a seed cannot be put on the triangulation's boundary, a point of that boundary
    // cannot be taken off or triangles stray from the surface. An earlier result is dropped.
    bool Mesh(double size, std::string& why) override;
};
