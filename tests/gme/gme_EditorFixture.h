#pragma once
// A feature list holding test meshes for the mesh-editor tests.
#include <memory>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "gme/impl/gme_MeshEditor.h"
#include "gme_TestMeshes.h"

struct tst_Editor {
    ftr_FeatureList list;
    gme_MeshEditor editor{&list};

    // Gives instance `id` the mesh (taken) and the theory.
    gme_Mesh* Add(unsigned id, std::unique_ptr<gme_Mesh> mesh, const bdo_Theory& theory = bdo_Theory()) {
        list.AddInstance(id, theory);
        gme_Mesh* m = mesh.release();
        list.SetMesh(id, m);
        m_Base = list.SetMeshCount();
        return m;
    }
    // SetMesh calls since the last Add.
    unsigned Commits() const { return list.SetMeshCount() - m_Base; }
    unsigned m_Base = 0;
};

inline gdy_BitVecCompHit* tst_Hit(gdy_CompHitType kind, unsigned id, const std::vector<int>& indices) {
    auto* h = new gdy_BitVecCompHit(gdy_HITREC_MESH, kind, gdy_SURF_NONE, id);
    for (int i : indices) h->AddHit(i);
    return h;
}

inline std::vector<int> tst_Row(const bme_Mesh& m, unsigned e) {
    const bme_ElementClass* cls = m.GetElementData().GetElemClass(e);
    const int* r = m.GetElementData().GetElemConnectivity(e);
    return std::vector<int>(r, r + cls->NumNodesPerElem());
}

// A row of n unit quadrilaterals along x (node 2i at (i, 0), 2i + 1 at (i, 1)), counter-clockwise
// seen from +z; the listed elements are inverted. Nodes start at `first` (x shifted by it).
inline std::vector<int> tst_StripConnectivity(int n, const std::vector<int>& inverted = {}, int first = 0) {
    std::vector<int> conn;
    for (int k = 0; k < n; ++k) {
        const int a = first + 2 * k;
        std::vector<int> q = {a, a + 2, a + 3, a + 1};
        for (int inv : inverted)
            if (inv == k) q = {a, a + 1, a + 3, a + 2};
        conn.insert(conn.end(), q.begin(), q.end());
    }
    return conn;
}
inline std::vector<float> tst_StripNodes(int n, float x0 = 0) {
    std::vector<float> xyz;
    for (int i = 0; i <= n; ++i) xyz.insert(xyz.end(), {x0 + float(i), 0, 0, x0 + float(i), 1, 0});
    return xyz;
}
