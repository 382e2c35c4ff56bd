/*
 * Computes coordinates and index triples for two planar triangle meshes and passes them to the
 * shared Mesh helper; the strip is initialized before it is returned, the hexagon is left to its
 * caller.
 */
#include "bgm_test_meshes.h"

#include <cmath>
#include <numbers>

namespace bgm_test {

std::unique_ptr<bgm_TriMesh> Hexagon() {
    std::vector<double> xyz = {0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        const double a = i * std::numbers::pi / 3;
        xyz.insert(xyz.end(), {std::cos(a), std::sin(a), 0});
    }
    std::vector<Tri> tris;
    // The modulo closes the ring: i = 6 gives (0, 6, 1).
    for (int i = 1; i <= 6; ++i) tris.push_back({0, i, i % 6 + 1});
    return Mesh(xyz, tris);
}

std::unique_ptr<bgm_TriMesh> Strip(int n) {
    std::vector<double> xyz;
    std::vector<Tri> tris;
    for (int i = 0; i <= n; ++i) xyz.insert(xyz.end(), {double(i), 0, 0, double(i), 1, 0});
    for (int i = 0; i < n; ++i) {
        tris.push_back({2 * i, 2 * i + 2, 2 * i + 1});
        tris.push_back({2 * i + 1, 2 * i + 2, 2 * i + 3});
    }
    auto mesh = Mesh(xyz, tris);
    mesh->Initialize();
    return mesh;
}

}  // namespace bgm_test
