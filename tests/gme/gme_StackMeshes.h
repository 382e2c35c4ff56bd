#pragma once
// Stacked meshes for the stacking-tool tests and benchmark: a block of nx x ny x nz unit
// hexahedra and a strip of quadrilaterals, each element optionally turned by a reorientation so
// that its local numbering no longer follows the stack.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "app/uti/uti_CoordCont3D.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshStackingTool.h"
#include "gme_TestMeshes.h"

namespace tst_stack {

// Cube (i, j, k) is element i + nx (j + ny k). turn(element) gives the face to rotate to face 1
// (1 keeps the element as it is).
template <class Turn>
std::unique_ptr<gme_Mesh> HexBlock(unsigned nx, unsigned ny, unsigned nz, Turn turn) {
    std::vector<float> xyz;
    const unsigned mx = nx + 1, my = ny + 1;
    xyz.reserve(3u * mx * my * (nz + 1));
    for (unsigned k = 0; k <= nz; ++k)
        for (unsigned j = 0; j <= ny; ++j)
            for (unsigned i = 0; i <= nx; ++i)
                xyz.insert(xyz.end(), {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
    auto id = [&](unsigned i, unsigned j, unsigned k) { return static_cast<int>((k * my + j) * mx + i); };
    std::vector<int> conn;
    conn.reserve(8u * nx * ny * nz);
    unsigned e = 0;
    for (unsigned k = 0; k < nz; ++k)
        for (unsigned j = 0; j < ny; ++j)
            for (unsigned i = 0; i < nx; ++i, ++e) {
                const int c[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                                  id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
                int out[8] = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
                gme_MeshStackingTool::GetReorientedElemConnectivity(turn(e), false, c, 8, shp_HEX8, out, false);
                conn.insert(conn.end(), out, out + 8);
            }
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(static_cast<int>(e), "C3D8R", conn.data(), 8u);
    return std::make_unique<gme_Mesh>(0u, static_cast<unsigned>(xyz.size() / 3), coords, 1u, &cls, bme_MESH_ORPHAN,
                                      3u, nullptr);
}

// A block whose elements are turned at random (any of the six faces to face 1).
inline std::unique_ptr<gme_Mesh> ScrambledHexBlock(unsigned nx, unsigned ny, unsigned nz, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned> turns(static_cast<std::size_t>(nx) * ny * nz);
    for (unsigned& t : turns) t = static_cast<unsigned>(rng() % 6u);
    return HexBlock(nx, ny, nz, [&](unsigned e) { return turns[e]; });
}

// A column of 20-node hexahedra ("C3D20R") over a lattice of half steps (3 x 3 x 2 layers + 1
// points; the lattice points no element uses stay as free nodes).
inline std::unique_ptr<gme_Mesh> Hex20Column(unsigned layers) {
    const unsigned m = 3, h = 2 * layers + 1;
    std::vector<float> xyz;
    for (unsigned k = 0; k < h; ++k)
        for (unsigned j = 0; j < m; ++j)
            for (unsigned i = 0; i < m; ++i) xyz.insert(xyz.end(), {0.5f * i, 0.5f * j, 0.5f * k});
    const shp_Topology* t = shp_Topology::Standard(shp_HEX20);
    std::vector<int> conn;
    for (unsigned l = 0; l < layers; ++l)
        for (int n = 0; n < 20; ++n) {
            double xi[3];
            t->GetNodeIsoCoords(n, xi);
            const unsigned i = static_cast<unsigned>(xi[0] + 1), j = static_cast<unsigned>(xi[1] + 1),
                           k = static_cast<unsigned>(xi[2] + 1) + 2 * l;
            conn.push_back(static_cast<int>((k * m + j) * m + i));
        }
    return tst_GmeMesh(xyz, {{"C3D20R", conn}});
}

}  // namespace tst_stack
