#pragma once
// Small meshes and accessors for the tests of the mesh edit tools.
#include <cmath>
#include <string>
#include <vector>

#include "gme_TestMeshes.h"

namespace edt {

inline std::vector<int> Row(const bme_Mesh& m, unsigned element) {
    const bme_ElementData& ed = m.GetElementData();
    const bme_ElementClass* c = ed.GetElemClass(element);
    const int* r = ed.GetElemConnectivity(element);
    return std::vector<int>(r, r + c->NumNodesPerElem());
}
inline std::string Type(const bme_Mesh& m, unsigned cls) {
    return m.GetElementData().GetClass(cls)->GetElemType().c_str();
}
inline std::vector<float> At(const bme_Mesh& m, unsigned n) {
    const float* p = m.GetNodeData().Coord(n);
    return {p[0], p[1], p[2]};
}
inline bool SamePlace(const bme_Mesh& m, unsigned a, unsigned b) { return At(m, a) == At(m, b); }

// A planar grid of nx x ny unit quadrilaterals ("S4R") in z = 0; node (i, j) is j (nx + 1) + i
// and element (i, j) is j nx + i, corners counter-clockwise from (i, j).
inline std::vector<float> GridNodes(int nx, int ny, double step = 1.0) {
    std::vector<float> xyz;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) xyz.insert(xyz.end(), {float(i * step), float(j * step), 0.f});
    return xyz;
}
inline std::vector<int> GridQuads(int nx, int ny) {
    std::vector<int> conn;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = j * (nx + 1) + i;
            conn.insert(conn.end(), {a, a + 1, a + nx + 2, a + nx + 1});
        }
    return conn;
}
inline std::unique_ptr<gme_Mesh> QuadGrid(int nx, int ny, double step = 1.0) {
    return tst_GmeMesh(GridNodes(nx, ny, step), {{"S4R", GridQuads(nx, ny)}});
}

// A fan of n triangles ("S3") around node 0 at the origin; rim node k + 1 at angle 2 pi k / n,
// radius 1, height `tip` below the apex (a cone when tip != 0). open: the last triangle is left
// out.
inline std::unique_ptr<gme_Mesh> TriangleFan(int n, float tip = 0.f, bool open = false) {
    std::vector<float> xyz = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        xyz.insert(xyz.end(), {float(std::cos(a)), float(std::sin(a)), -tip});
    }
    std::vector<int> conn;
    for (int k = 0; k < (open ? n - 1 : n); ++k) conn.insert(conn.end(), {0, k + 1, (k + 1) % n + 1});
    return tst_GmeMesh(xyz, {{"S3", conn}});
}

}  // namespace edt
