#include "pmj/impl/pmj_FilledSurface.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace {

using Triple = std::array<int, 3>;

Triple Sorted(int a, int b, int c) {
    Triple t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}

// The surface node of each node of the tetrahedra, or -(1 + the node) for a node inside. The
// bridges give the surface's nodes first, in its order: then no search is needed.
std::vector<int> SurfaceNodeOf(const std::vector<float>& surfaceXyz, const std::vector<float>& tetXyz) {
    const std::size_t nodes = tetXyz.size() / 3, surfaceNodes = surfaceXyz.size() / 3;
    std::vector<int> of(nodes);
    if (nodes >= surfaceNodes && std::equal(surfaceXyz.begin(), surfaceXyz.end(), tetXyz.begin())) {
        for (std::size_t i = 0; i < nodes; ++i) of[i] = i < surfaceNodes ? static_cast<int>(i) : -1 - static_cast<int>(i);
        return of;
    }
    std::map<std::array<float, 3>, int> at;
    for (std::size_t i = 0; i < surfaceNodes; ++i)
        at.emplace(std::array<float, 3>{surfaceXyz[3 * i], surfaceXyz[3 * i + 1], surfaceXyz[3 * i + 2]}, static_cast<int>(i));
    for (std::size_t i = 0; i < nodes; ++i) {
        const auto found = at.find({tetXyz[3 * i], tetXyz[3 * i + 1], tetXyz[3 * i + 2]});
        of[i] = found != at.end() ? found->second : -1 - static_cast<int>(i);
    }
    return of;
}

}  // namespace

std::string SurfaceFill::Describe() const {
    if (Filled()) return {};
    std::string text = "the tetrahedra do not fill the surface they were made on:";
    auto add = [&](int count, const char* what) {
        if (count) text += " " + std::to_string(count) + " " + what + ";";
    };
    add(unfilledTriangles, "surface triangles are not the face of exactly one tetrahedron");
    add(strayFaces, "faces of one tetrahedron are no triangle of the surface");
    add(overfullFaces, "faces are shared by three or more tetrahedra");
    text.pop_back();
    if (!faces.empty()) {
        text += " (face" + std::string(faces.size() > 1 ? "s " : " ");
        bool first = true;
        for (int f : faces) {
            text += (first ? "" : ", ") + std::to_string(f);
            first = false;
        }
        text += ")";
    }
    return text;
}

namespace {

// A face by its three nodes: the sorted triple, or where every node number fits in kKeyBits bits
// the three packed into one word (sorted in a fraction of the time; equal faces alike either way).
constexpr int kKeyBits = 21;
using Packed = std::uint64_t;

Packed Pack(int a, int b, int c) {
    if (a > b) std::swap(a, b);
    if (b > c) std::swap(b, c);
    if (a > b) std::swap(a, b);
    return (static_cast<Packed>(a) << (2 * kKeyBits)) | (static_cast<Packed>(b) << kKeyBits) | static_cast<Packed>(c);
}

// The tetrahedra's faces against the surface's triangles, with the faces named by key(a, b, c)
// from the tetrahedra's surface nodes (node(v)) and from the triangles' own nodes.
template <class Key, class MakeKey, class Node>
SurfaceFill Compare(const std::vector<int>& triangles, const std::vector<int>& faceOf, const std::vector<int>& tets,
                    MakeKey key, Node node) {
    std::vector<Key> tetFaces;
    tetFaces.reserve(tets.size());
    for (std::size_t t = 0; t + 3 < tets.size(); t += 4) {
        const int n[4] = {node(tets[t]), node(tets[t + 1]), node(tets[t + 2]), node(tets[t + 3])};
        for (int skip = 0; skip < 4; ++skip) tetFaces.push_back(key(n[(skip + 1) % 4], n[(skip + 2) % 4], n[(skip + 3) % 4]));
    }
    std::sort(tetFaces.begin(), tetFaces.end());
    // The faces of one tetrahedron only: the boundary the tetrahedra have.
    SurfaceFill fill;
    std::vector<Key> boundary;
    for (std::size_t i = 0; i < tetFaces.size();) {
        std::size_t j = i + 1;
        while (j < tetFaces.size() && tetFaces[j] == tetFaces[i]) ++j;
        if (j - i == 1) boundary.push_back(tetFaces[i]);
        else if (j - i > 2) ++fill.overfullFaces;
        i = j;
    }
    std::vector<Key> surface;
    surface.reserve(triangles.size() / 3);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) surface.push_back(key(triangles[t], triangles[t + 1], triangles[t + 2]));
    std::vector<std::size_t> order(surface.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return surface[a] < surface[b]; });
    // Both sorted: walked together. A triangle twice in the surface is filled at most once.
    std::size_t b = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Key& s = surface[order[k]];
        while (b < boundary.size() && boundary[b] < s) {
            ++fill.strayFaces;
            ++b;
        }
        const bool repeated = k > 0 && surface[order[k - 1]] == s;
        if (!repeated && b < boundary.size() && boundary[b] == s) {
            ++b;
            continue;
        }
        ++fill.unfilledTriangles;
        if (order[k] < faceOf.size()) fill.faces.insert(faceOf[order[k]]);
    }
    fill.strayFaces += static_cast<int>(boundary.size() - b);
    return fill;
}

}  // namespace

SurfaceFill CheckSurfaceFilled(const std::vector<float>& surfaceXyz, const std::vector<int>& triangles,
                               const std::vector<int>& faceOf, const std::vector<float>& tetXyz,
                               const std::vector<int>& tets) {
    const std::vector<int> of = SurfaceNodeOf(surfaceXyz, tetXyz);
    const auto surfaceNode = [&](int v) { return of[static_cast<std::size_t>(v)]; };
    // Packed: a surface node keeps its number, the node i inside becomes surface nodes + i (of
    // gives it as -1 - i), so that no two nodes share one; the triangles' nodes must be surface
    // nodes (any other could meet an inside node's number).
    const std::size_t surfaceNodes = surfaceXyz.size() / 3, nodes = tetXyz.size() / 3;
    bool packs = surfaceNodes + nodes < (std::size_t{1} << kKeyBits);
    for (std::size_t i = 0; packs && i < triangles.size(); ++i)
        packs = triangles[i] >= 0 && static_cast<std::size_t>(triangles[i]) < surfaceNodes;
    if (packs) {
        const int inside = static_cast<int>(surfaceNodes);
        return Compare<Packed>(triangles, faceOf, tets, Pack, [&](int v) {
            const int s = surfaceNode(v);
            return s >= 0 ? s : inside + (-1 - s);
        });
    }
    return Compare<Triple>(triangles, faceOf, tets, Sorted, surfaceNode);
}
