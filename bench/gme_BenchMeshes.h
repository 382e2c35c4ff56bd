#pragma once
// Meshes of the mesh-base benchmarks: a structured shell mesh of quadrilaterals and a tetrahedral
// mesh (a structured hexahedral grid, each cube cut into six tetrahedra), of about 100 000 or
// 1 000 000 elements, built once per run and kept.
#include <cmath>
#include <memory>
#include <vector>

#include "app/uti/uti_CoordCont3D.h"
#include "gme/impl/gme_Mesh.h"

namespace bench_gme {

struct Input {
    std::vector<float> xyz;
    std::vector<int> conn;
    const char* type;
    unsigned elements;
};

// Quadrilateral grid of about `target` elements in the plane z = 0.1 x y (slightly warped).
inline Input QuadGrid(unsigned target) {
    const unsigned nx = static_cast<unsigned>(std::lround(std::sqrt(static_cast<double>(target))));
    const unsigned ny = (target + nx - 1) / nx;
    Input in{{}, {}, "S4R", nx * ny};
    in.xyz.reserve(3u * (nx + 1) * (ny + 1));
    for (unsigned j = 0; j <= ny; ++j)
        for (unsigned i = 0; i <= nx; ++i) {
            const float x = static_cast<float>(i) + 0.2f * static_cast<float>((i * 7 + j * 3) % 5) / 5.0f;
            const float y = static_cast<float>(j);
            in.xyz.insert(in.xyz.end(), {x, y, 0.001f * x * y});
        }
    in.conn.reserve(4u * in.elements);
    for (unsigned j = 0; j < ny; ++j)
        for (unsigned i = 0; i < nx; ++i) {
            const int a = static_cast<int>(j * (nx + 1) + i);
            in.conn.insert(in.conn.end(), {a, a + 1, a + static_cast<int>(nx) + 2, a + static_cast<int>(nx) + 1});
        }
    return in;
}

// Hexahedral grid of about target / 6 cubes, each cut into six tetrahedra around its diagonal.
inline Input TetGrid(unsigned target) {
    const unsigned n = static_cast<unsigned>(std::lround(std::cbrt(target / 6.0)));
    Input in{{}, {}, "C3D4", 6 * n * n * n};
    const unsigned m = n + 1;
    for (unsigned k = 0; k <= n; ++k)
        for (unsigned j = 0; j <= n; ++j)
            for (unsigned i = 0; i <= n; ++i)
                in.xyz.insert(in.xyz.end(), {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
    auto id = [m](unsigned i, unsigned j, unsigned k) { return static_cast<int>((k * m + j) * m + i); };
    // Cube corners 0..7 (hexahedron order) split along the diagonal 0-6.
    static const int tets[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
    in.conn.reserve(24u * n * n * n);
    for (unsigned k = 0; k < n; ++k)
        for (unsigned j = 0; j < n; ++j)
            for (unsigned i = 0; i < n; ++i) {
                const int c[8] = {id(i, j, k),         id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                                  id(i, j, k + 1),     id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
                for (const auto& t : tets) in.conn.insert(in.conn.end(), {c[t[0]], c[t[2]], c[t[1]], c[t[3]]});
            }
    return in;
}

inline const Input& Get(int kind, int size) {
    static std::unique_ptr<Input> cache[2][2];
    std::unique_ptr<Input>& slot = cache[kind][size];
    if (!slot) {
        const unsigned target = size == 0 ? 100000u : 1000000u;
        slot = std::make_unique<Input>(kind == 0 ? QuadGrid(target) : TetGrid(target));
    }
    return *slot;
}

inline std::unique_ptr<gme_Mesh> Build(const Input& in) {
    uti_CoordCont3D coords;
    coords.Adopt(std::vector<float>(in.xyz));
    bme_ElementClass* cls[1] = {bme_ElementClass::ConstructObject(static_cast<int>(in.elements), in.type, in.conn.data())};
    return std::make_unique<gme_Mesh>(0u, static_cast<unsigned>(coords.Size()), coords, 1u, cls, bme_MESH_ORPHAN, 3u,
                                      nullptr);
}

}  // namespace bench_gme
