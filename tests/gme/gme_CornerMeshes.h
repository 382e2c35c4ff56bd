#pragma once
// Meshes built from element corners: each element gives its type name and its corner node ids
// (in the corner order of its primitive); mid-side nodes are shared between elements that share
// the edge's corners (placed halfway), and any other node of a shape (face nodes) is a fresh
// node at the element's centre. One element class per element, in the order given.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/shp/shp_Topology.h"
#include "app/uti/uti_CoordCont3D.h"
#include "gme/impl/gme_Mesh.h"

struct tst_CornerElement {
    std::string type;
    std::vector<int> corners;
};

inline std::unique_ptr<gme_Mesh> tst_CornerMesh(std::vector<float> xyz, const std::vector<tst_CornerElement>& elements,
                                                std::vector<std::vector<int>>* rows = nullptr) {
    std::map<std::pair<int, int>, int> mids;
    auto add = [&](const float* p) {
        xyz.insert(xyz.end(), p, p + 3);
        return static_cast<int>(xyz.size() / 3 - 1);
    };
    std::vector<bme_ElementClass*> classes;
    for (const tst_CornerElement& el : elements) {
        const shp_Topology* s = shp_ShapeDictionary::Instance().GetShape(el.type.c_str());
        std::vector<int> row(static_cast<std::size_t>(s->NumNodes()), -1);
        float centre[3] = {0, 0, 0};
        for (int c = 0; c < s->GetNumCorners(); ++c) {
            row[static_cast<std::size_t>(s->CornerNode(c))] = el.corners[static_cast<std::size_t>(c)];
            for (int d = 0; d < 3; ++d) centre[d] += xyz[3 * el.corners[static_cast<std::size_t>(c)] + d] / s->GetNumCorners();
        }
        for (int a = 0; a < s->GetNumCorners(); ++a)
            for (int b = a + 1; b < s->GetNumCorners(); ++b) {
                const int pos = s->MidSideNode(a, b);
                if (pos < 0) continue;
                const int na = el.corners[static_cast<std::size_t>(a)], nb = el.corners[static_cast<std::size_t>(b)];
                const auto key = std::make_pair(std::min(na, nb), std::max(na, nb));
                auto it = mids.find(key);
                if (it == mids.end()) {
                    float p[3];
                    for (int d = 0; d < 3; ++d) p[d] = 0.5f * (xyz[3 * na + d] + xyz[3 * nb + d]);
                    it = mids.emplace(key, add(p)).first;
                }
                row[static_cast<std::size_t>(pos)] = it->second;
            }
        for (int& n : row)
            if (n < 0) n = add(centre);
        if (rows) rows->push_back(row);
        classes.push_back(bme_ElementClass::ConstructObject(1, el.type.c_str(), row.data(), static_cast<unsigned>(row.size())));
    }
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    return std::make_unique<gme_Mesh>(0u, static_cast<unsigned>(xyz.size() / 3), coords,
                                      static_cast<unsigned>(classes.size()), classes.data(), bme_MESH_ORPHAN, 3u, nullptr);
}

// Corner positions of an nx x ny x nz block of unit cubes: node (i, j, k) = i + (nx+1) (j + (ny+1) k).
inline std::vector<float> tst_BlockPoints(int nx, int ny, int nz) {
    std::vector<float> xyz;
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) xyz.insert(xyz.end(), {float(i), float(j), float(k)});
    return xyz;
}
// The hexahedron corners of cube (i, j, k) of such a block, bottom first, counter-clockwise.
inline std::vector<int> tst_BlockCube(int nx, int ny, int i, int j, int k) {
    auto id = [&](int a, int b, int c) { return a + (nx + 1) * (b + (ny + 1) * c); };
    return {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
            id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
}
// The same cube turned over: its face 1 lies on the cube's bottom.
inline std::vector<int> tst_TurnedOver(const std::vector<int>& c) { return {c[4], c[7], c[6], c[5], c[0], c[3], c[2], c[1]}; }
