// Nodes a rounding apart made one.
#include "pmj/impl/pmj_NodeWeld.h"

#include <array>
#include <cmath>
#include <map>

int WeldNearNodes(const std::vector<float>& xyz, double within, std::vector<int>& triangles,
                  std::vector<int>& faceOfTriangle, std::vector<int>& quads, std::vector<int>& faceOfQuad) {
    if (!(within > 0.0)) return 0;
    const std::size_t nodes = xyz.size() / 3;
    // Nodes by grid cell of the weld distance: a node's partners lie in its cell or the next.
    std::map<std::array<long long, 3>, std::vector<int>> cells;
    std::vector<int> to(nodes);
    int merged = 0;
    for (std::size_t n = 0; n < nodes; ++n) {
        std::array<long long, 3> cell;
        for (int k = 0; k < 3; ++k) cell[k] = static_cast<long long>(std::floor(xyz[3 * n + k] / within));
        to[n] = static_cast<int>(n);
        for (long long dx = -1; dx <= 1 && to[n] == static_cast<int>(n); ++dx)
            for (long long dy = -1; dy <= 1 && to[n] == static_cast<int>(n); ++dy)
                for (long long dz = -1; dz <= 1 && to[n] == static_cast<int>(n); ++dz) {
                    const auto at = cells.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
                    if (at == cells.end()) continue;
                    for (int m : at->second) {
                        double d2 = 0.0;
                        for (int k = 0; k < 3; ++k) {
                            const double d = double(xyz[3 * n + k]) - xyz[3 * static_cast<std::size_t>(m) + k];
                            d2 += d * d;
                        }
                        if (d2 < within * within) {
                            to[n] = m;
                            break;
                        }
                    }
                }
        if (to[n] != static_cast<int>(n)) ++merged;
        else cells[cell].push_back(static_cast<int>(n));
    }
    if (merged == 0) return 0;
    std::vector<int> tris, triFace, quadsLeft, quadFace;
    auto add = [&](const int* v, std::size_t count, int face) {
        int c[4];
        std::size_t kept = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const int n = to[static_cast<std::size_t>(v[k])];
            if (kept > 0 && c[kept - 1] == n) continue;
            c[kept++] = n;
        }
        if (kept > 1 && c[kept - 1] == c[0]) --kept;
        if (kept == 3) {
            tris.insert(tris.end(), c, c + 3);
            triFace.push_back(face);
        } else if (kept == 4) {
            quadsLeft.insert(quadsLeft.end(), c, c + 4);
            quadFace.push_back(face);
        }
    };
    for (std::size_t t = 0; t < faceOfTriangle.size(); ++t) add(&triangles[3 * t], 3, faceOfTriangle[t]);
    for (std::size_t q = 0; q < faceOfQuad.size(); ++q) add(&quads[4 * q], 4, faceOfQuad[q]);
    triangles = std::move(tris);
    faceOfTriangle = std::move(triFace);
    quads = std::move(quadsLeft);
    faceOfQuad = std::move(quadFace);
    return merged;
}

void KeepUsedNodes(std::vector<float>& xyz, std::vector<int>& triangles, std::vector<int>& quads) {
    std::vector<int> renumber(xyz.size() / 3, -1);
    for (int n : triangles) renumber[static_cast<std::size_t>(n)] = 0;
    for (int n : quads) renumber[static_cast<std::size_t>(n)] = 0;
    std::vector<float> kept;
    kept.reserve(xyz.size());
    for (std::size_t n = 0; n < renumber.size(); ++n) {
        if (renumber[n] < 0) continue;
        renumber[n] = static_cast<int>(kept.size() / 3);
        kept.insert(kept.end(), xyz.begin() + static_cast<std::ptrdiff_t>(3 * n),
                    xyz.begin() + static_cast<std::ptrdiff_t>(3 * n + 3));
    }
    if (kept.size() == xyz.size()) return;
    for (int& n : triangles) n = renumber[static_cast<std::size_t>(n)];
    for (int& n : quads) n = renumber[static_cast<std::size_t>(n)];
    xyz = std::move(kept);
}
