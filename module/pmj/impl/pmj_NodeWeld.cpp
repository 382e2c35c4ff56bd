// Nodes a rounding apart made one.
#include "pmj/impl/pmj_NodeWeld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

// Each node is compared only with earlier nodes that were kept, so clusters do not grow by
// chaining. With `within` 1 and nodes at x = 0, 0.9 and 1.8, the second joins the first, while the
// third is measured against the first alone, 1.8 away, and stays. Coordinates never move and `xyz`
// keeps its length; only the element lists change.
int WeldNearNodes(const std::vector<float>& xyz, double within, std::vector<int>& triangles,
                  std::vector<int>& faceOfTriangle, std::vector<int>& quads, std::vector<int>& faceOfQuad) {
    // Written as a negation so that a NaN distance also returns here, before it is used as a
    // divisor.
    if (!(within > 0.0)) return 0;
    const std::size_t nodes = xyz.size() / 3;
    // Nodes by grid cell of the weld distance: a node's partners lie in its cell or the next.
    std::map<std::array<long long, 3>, std::vector<int>> cells;
    // A node maps to itself or directly to a kept node, so one lookup gives the final number.
    std::vector<int> to(nodes);
    int merged = 0;
    for (std::size_t n = 0; n < nodes; ++n) {
        std::array<long long, 3> cell;
        // Floor keeps the cells equally wide on both sides of zero: with `within` 0.5, -0.2 falls
        // in cell -1 and 0.2 in cell 0.
        for (int k = 0; k < 3; ++k) cell[k] = static_cast<long long>(std::floor(xyz[3 * n + k] / within));
        to[n] = static_cast<int>(n);
        // The test on `to[n]` in all three loops ends the whole search at the first partner found,
        // which need not be the nearest one.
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
                        // Strictly nearer: two nodes exactly `within` apart stay separate.
                        if (d2 < within * within) {
                            to[n] = m;
                            break;
                        }
                    }
                }
        // Only an unmerged node enters the grid, so no later node can be sent to one that is
        // itself merged away.
        if (to[n] != static_cast<int>(n)) ++merged;
        else cells[cell].push_back(static_cast<int>(n));
    }
    if (merged == 0) return 0;
    std::vector<int> tris, triFace, quadsLeft, quadFace;
    // Rebuilds one element from the welded numbers, dropping a corner equal to the one before it.
    // A quad welded to 4, 7, 7, 9 becomes the triangle 4, 7, 9; an element left with fewer than
    // three corners is not added.
    auto add = [&](const int* v, std::size_t count, int face) {
        int c[4];
        std::size_t kept = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const int n = to[static_cast<std::size_t>(v[k])];
            if (kept > 0 && c[kept - 1] == n) continue;
            c[kept++] = n;
        }
        // The last corner is also a neighbour of the first: 5, 6, 8, 5 closes on itself and leaves
        // 5, 6, 8.
        if (kept > 1 && c[kept - 1] == c[0]) --kept;
        if (kept == 3) {
            tris.insert(tris.end(), c, c + 3);
            triFace.push_back(face);
        } else if (kept == 4) {
            quadsLeft.insert(quadsLeft.end(), c, c + 4);
            quadFace.push_back(face);
        }
    };
    // The face lists set the element counts, so they must match the corner lists. Triangles go
    // first, and those made from quads follow them in the new list.
    for (std::size_t t = 0; t < faceOfTriangle.size(); ++t) add(&triangles[3 * t], 3, faceOfTriangle[t]);
    for (std::size_t q = 0; q < faceOfQuad.size(); ++q) add(&quads[4 * q], 4, faceOfQuad[q]);
    triangles = std::move(tris);
    faceOfTriangle = std::move(triFace);
    quads = std::move(quadsLeft);
    faceOfQuad = std::move(quadFace);
    return merged;
}

// Works in two passes: mark the nodes in use, then give them new numbers in their old order. Every
// corner must be a valid node number, as it indexes the table unchecked.
void KeepUsedNodes(std::vector<float>& xyz, std::vector<int>& triangles, std::vector<int>& quads) {
    std::vector<int> renumber(xyz.size() / 3, -1);
    for (int n : triangles) renumber[static_cast<std::size_t>(n)] = 0;
    for (int n : quads) renumber[static_cast<std::size_t>(n)] = 0;
    std::vector<float> kept;
    kept.reserve(xyz.size());
    for (std::size_t n = 0; n < renumber.size(); ++n) {
        if (renumber[n] < 0) continue;
        // The new number is the count of nodes kept so far: with nodes 0, 2 and 3 of four in use,
        // they become 0, 1 and 2.
        renumber[n] = static_cast<int>(kept.size() / 3);
        kept.insert(kept.end(), xyz.begin() + static_cast<std::ptrdiff_t>(3 * n),
                    xyz.begin() + static_cast<std::ptrdiff_t>(3 * n + 3));
    }
    // With nothing dropped every node kept its own number, so the elements are already right.
    if (kept.size() == xyz.size()) return;
    for (int& n : triangles) n = renumber[static_cast<std::size_t>(n)];
    for (int& n : quads) n = renumber[static_cast<std::size_t>(n)];
    xyz = std::move(kept);
}

// Counts how many elements run each side, links the sides run once into a node graph, and looks
// there for isolated loops of three. Sides are gathered before any triangle is added, so the new
// triangles do not affect the search.
std::vector<int> CloseTinyHoles(const std::vector<float>& xyz, double most, std::vector<int>& triangles,
                                std::vector<int>& faceOfTriangle, const std::vector<int>& quads,
                                const std::vector<int>& faceOfQuad) {
    std::vector<int> closed;
    if (!(most > 0.0)) return closed;
    // Each side (its nodes in order) with the elements that run it, the last one's run and face.
    struct Side {
        int uses = 0;
        int from = -1, to = -1, face = -1;
    };
    std::map<std::pair<int, int>, Side> sides;
    auto add = [&](const int* v, int count, int face) {
        for (int k = 0; k < count; ++k) {
            const int a = v[k], b = v[(k + 1) % count];
            // The smaller node comes first in the key, so neighbours running a side in opposite
            // directions count on the same entry.
            Side& s = sides[{std::min(a, b), std::max(a, b)}];
            // Later elements overwrite the run and face, which is harmless because they are read
            // only for sides used once, where they belong to that one element.
            ++s.uses, s.from = a, s.to = b, s.face = face;
        }
    };
    for (std::size_t t = 0; t < faceOfTriangle.size(); ++t) add(&triangles[3 * t], 3, faceOfTriangle[t]);
    for (std::size_t q = 0; q < faceOfQuad.size(); ++q) add(&quads[4 * q], 4, faceOfQuad[q]);
    // The free sides at each node.
    std::map<int, std::vector<int>> around;
    for (const auto& [key, s] : sides)
        if (s.uses == 1) around[key.first].push_back(key.second), around[key.second].push_back(key.first);
    auto at = [&](int n) {
        return std::array<double, 3>{xyz[3 * static_cast<std::size_t>(n)], xyz[3 * static_cast<std::size_t>(n) + 1],
                                     xyz[3 * static_cast<std::size_t>(n) + 2]};
    };
    auto length = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
        return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    };
    // Corners of holes already closed; without it the same hole would be found again from its
    // other two corners.
    std::map<int, char> done;
    for (const auto& [a, next] : around) {
        if (next.size() != 2 || done[a]) continue;
        const int b = next[0], c = next[1];
        // Both lookups succeed, since a free side is entered at each of its ends.
        const auto nb = around.find(b), nc = around.find(c);
        if (nb->second.size() != 2 || nc->second.size() != 2 || done[b] || done[c]) continue;
        // b's free sides go to a and c, c's to a and b: the three close a loop.
        const auto has = [](const std::vector<int>& v, int n) { return v[0] == n || v[1] == n; };
        if (!has(nb->second, c) || !has(nc->second, b)) continue;
        const std::array<double, 3> pa = at(a), pb = at(b), pc = at(c);
        const double ab = length(pa, pb), bc = length(pb, pc), ca = length(pc, pa);
        if (ab + bc + ca > most) continue;
        // Not a hole of no area: its sides' lengths bound how flat a real one can be.
        const double u[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]}, w[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const double area2 = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const double longest = std::max({ab, bc, ca});
        // The cross product's length is the longest side times the height on it, so this asks for
        // a height above a millionth of that side. Three coincident corners give 0 > 0 and are
        // skipped too.
        if (!(area2 > 1e-6 * longest * longest)) continue;
        const Side* s3[3] = {&sides.at({std::min(a, b), std::max(a, b)}), &sides.at({std::min(b, c), std::max(b, c)}),
                             &sides.at({std::min(c, a), std::max(c, a)})};
        // The face that has two of the sides, else the first side's; the triangle runs that
        // face's side the other way.
        const Side* by = s3[0];
        for (int i = 0; i < 3; ++i)
            if (s3[i]->face == s3[(i + 1) % 3]->face) by = s3[i];
        // The corner that is not on the chosen side, by subtraction: for corners 4, 7, 9 and a
        // side run 7 to 9, 20 - 7 - 9 = 4, and the triangle is 9, 7, 4.
        const int third = a + b + c - by->from - by->to;
        triangles.insert(triangles.end(), {by->to, by->from, third});
        faceOfTriangle.push_back(by->face);
        closed.push_back(by->face);
        done[a] = done[b] = done[c] = 1;
    }
    return closed;
}
