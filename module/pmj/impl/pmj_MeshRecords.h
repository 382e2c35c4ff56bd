#pragma once
// Mesh records of the job's meshes for the model database and the quality measures: a record of
// the nodes and one class of elements, the surface mesh's record, the shape factor and smallest
// angle of every element of a record, and the scaled Jacobian of a tetrahedron.

#include <memory>
#include <vector>

#include "pmj/impl/pmj_PartJob.h"
#include "app/cow/cow_List.h"

class gme_Mesh;

std::unique_ptr<gme_Mesh> MakeMesh(unsigned tag, const std::vector<float>& xyz, const std::vector<int>& cells,
                                   int nodesPerCell, const char* type);
// The surface mesh's record: its triangles (S3), then its quads (S4).
std::unique_ptr<gme_Mesh> MakeSurfaceRecord(const SurfaceMesh& surface);
// Shape factor and smallest angle of every element of a mesh record.
void Measure(gme_Mesh& mesh, cow_List<float>& shape, cow_List<float>& small);
// Scaled Jacobian of a linear tetrahedron of the job's single-precision nodes (the improver's
// measure: negative when inside out).
double ScaledJacobian(const float* p0, const float* p1, const float* p2, const float* p3);
