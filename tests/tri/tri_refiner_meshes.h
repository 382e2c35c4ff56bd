#pragma once
// Planar meshes for the refiner suites: a btr_Mesh (the caller's) with a refiner bound to it.
#include <array>
#include <memory>
#include <vector>

#include "tri/impl/tri_MeshRefiner.h"

namespace tri_test {

// The mesh lives longer than the refiner (declared first), as a caller's mesh does.
struct Refined {
    std::unique_ptr<btr_Mesh> mesh;
    std::unique_ptr<tri_MeshRefiner> refiner;
    tri_MeshRefiner* operator->() const { return refiner.get(); }
};

// Nodes at the points (x, y, z each) with the triangles, bound to a new refiner (planar unless
// told) without a face. Nodes on the boundary get type 1.
Refined Build(const std::vector<double>& xyz, const std::vector<std::array<int, 3>>& tris, bool planar = true,
              tri_MeshRefiner* refiner = nullptr);
// An (nx + 1) x (ny + 1) grid of spacing h in z = 0, node j * (nx + 1) + i at (i h, j h); each
// cell split by its diagonal from (i, j) to (i + 1, j + 1). Interior nodes are moved by up to
// jitter * h in each direction (fixed seed).
Refined Grid(int nx, int ny, double h, double jitter = 0.0, tri_MeshRefiner* refiner = nullptr);
// A regular hexagon of six unit triangles around node 0 (node i at 60 (i - 1) degrees).
Refined Hexagon();
// Sets type 1 on every node whose elements do not surround it.
void MarkBoundary(tri_MeshRefiner& r);
// Whether some element has the side a -> b.
bool HasSide(const tri_MeshRefiner& r, int a, int b);
// Sets the refiner's debug flag (824) for the refiners built while it lives.
class DebugLevel {
public:
    explicit DebugLevel(int level);
    ~DebugLevel();
    DebugLevel(const DebugLevel&) = delete;
    DebugLevel& operator=(const DebugLevel&) = delete;
};

}  // namespace tri_test
