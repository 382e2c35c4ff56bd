#pragma once
// Small triangle meshes for the background-mesh suites.
#include <memory>
#include <vector>

#include "bgm/impl/bgm_TriMesh.h"

namespace bgm_test {

struct Tri {
    int a, b, c;
};

// A background mesh over plain nodes at the points (x, y, z each) with the triangles; not
// initialized.
inline std::unique_ptr<bgm_TriMesh> Mesh(const std::vector<double>& xyz, const std::vector<Tri>& tris,
                                         bool planar = true) {
    auto* mesh = new btr_Mesh(static_cast<int>(xyz.size() / 3), static_cast<int>(tris.size()));
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) mesh->AddNode(new btr_Node(xyz[i], xyz[i + 1], xyz[i + 2]));
    for (const Tri& t : tris) mesh->AddElement(new btr_Element(t.a, t.b, t.c));
    return std::make_unique<bgm_TriMesh>(mesh, planar);
}

// A regular hexagon of six unit triangles around node 0 at the origin; node i (1..6) at angle
// 60 (i - 1) degrees; element i - 1 is (0, i, i % 6 + 1).
std::unique_ptr<bgm_TriMesh> Hexagon();

// A strip of 2n right triangles over [0, n] x [0, 1]: nodes 2i (i, 0) and 2i + 1 (i, 1); elements
// 2i (2i, 2i + 2, 2i + 1) and 2i + 1 (2i + 1, 2i + 2, 2i + 3). Initialized.
std::unique_ptr<bgm_TriMesh> Strip(int n);

}  // namespace bgm_test
