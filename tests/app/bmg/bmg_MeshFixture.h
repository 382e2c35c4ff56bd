#pragma once
// Small meshes and mesh picks for the tests of the viewer's mesh pick helpers.
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gsl/gsl_Vector.h"
#include "app/uti/uti_CoordCont3D.h"

namespace bmg_test {

// A strip of five unit quads folded once: elements 0-2 lie flat along x (z = 0), elements 3-4
// stand up at x = 3 (a 90 degree crease between 2 and 3). Nodes 2i, 2i+1 are (i, 0|1, 0) for
// i = 0..3, then (3, 0|1, 1) and (3, 0|1, 2). Elements 0-2 form one class, 3-4 another.
struct FoldedStrip {
    std::vector<float> xyz;
    std::unique_ptr<bme_Mesh> mesh;
    FoldedStrip() {
        for (int i = 0; i <= 3; ++i) xyz.insert(xyz.end(), {float(i), 0, 0, float(i), 1, 0});
        for (int k = 1; k <= 2; ++k) xyz.insert(xyz.end(), {3, 0, float(k), 3, 1, float(k)});
        const std::vector<int> flat{0, 2, 3, 1, 2, 4, 5, 3, 4, 6, 7, 5};
        const std::vector<int> up{6, 8, 9, 7, 8, 10, 11, 9};
        bme_ElementClass* classes[2] = {bme_ElementClass::ConstructObject(3, "S4R", flat.data(), 4u),
                                        bme_ElementClass::ConstructObject(2, "S4R", up.data(), 4u)};
        uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
        mesh = std::make_unique<bme_Mesh>(0u, 12u, coords, 2u, classes, bme_MESH_ORPHAN, 3u, nullptr);
    }
    bme_FEMElemList All() const {
        bme_FEMElemList e(mesh.get());
        e.SetAll();
        return e;
    }
};

// A 2 x 1 x 1 block of unit hexahedra: element 0 at x 0..1, element 1 at x 1..2.
inline std::unique_ptr<bme_Mesh> TwoBricks(std::vector<float>& xyz) {
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 2; ++i) xyz.insert(xyz.end(), {float(i), float(j), float(k)});
    auto id = [](int i, int j, int k) { return i + 3 * (j + 2 * k); };
    std::vector<int> conn;
    for (int i = 0; i < 2; ++i)
        conn.insert(conn.end(), {id(i, 0, 0), id(i + 1, 0, 0), id(i + 1, 1, 0), id(i, 1, 0), id(i, 0, 1),
                                 id(i + 1, 0, 1), id(i + 1, 1, 1), id(i, 1, 1)});
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(2, "C3D8", conn.data(), 8u);
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    return std::make_unique<bme_Mesh>(0u, 12u, coords, 1u, &cls, bme_MESH_ORPHAN, 3u, nullptr);
}

// An n x n x n block of unit hexahedra; node (i, j, k) = i + (n+1) (j + (n+1) k).
inline std::unique_ptr<bme_Mesh> Block(int n) {
    const int m = n + 1;
    std::vector<float> xyz;
    for (int k = 0; k < m; ++k)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) xyz.insert(xyz.end(), {float(i), float(j), float(k)});
    auto id = [m](int i, int j, int k) { return i + m * (j + m * k); };
    std::vector<int> conn;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                conn.insert(conn.end(), {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k),
                                         id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1),
                                         id(i, j + 1, k + 1)});
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(n * n * n, "C3D8", conn.data(), 8u);
    return std::make_unique<bme_Mesh>(0u, static_cast<unsigned>(m * m * m), coords, 1u, &cls, bme_MESH_ORPHAN, 3u,
                                      nullptr);
}

inline gdy_BitVecCompHit* MeshHit(int code, std::vector<int> indices, unsigned instance = 7) {
    auto* h = new gdy_BitVecCompHit(gdy_HITREC_MESH, static_cast<gdy_CompHitType>(code), gdy_SURF_NONE, instance);
    for (int i : indices) h->AddHit(i);
    return h;
}

inline std::vector<int> Indices(const gdy_CompositeHit* hit) {
    cow_List<int> l;
    hit->GetIndices(l);
    std::vector<int> v;
    for (int i = 0; i < l.Size(); ++i) v.push_back(l[i]);
    return v;
}

inline const gsl_Vector kNoScale(0, 0, 0);

}  // namespace bmg_test
