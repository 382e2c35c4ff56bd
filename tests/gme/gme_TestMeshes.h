/*
 * Builds small meshes for tests from flat lists of coordinates and connectivity. Each
 * tst_ClassSpec is turned into one element class by tst_MakeClasses, and the resulting pointer
 * array goes to the mesh constructor together with the coordinates, three per node. The node count
 * of a mesh is always derived from the length of the coordinate list, so that list must hold whole
 * triples.
 */
#pragma once
// Small meshes for the mesh-base tests.
#include <memory>
#include <string>
#include <vector>

#include "app/bme/bme_Mesh.h"
#include "app/uti/uti_CoordCont3D.h"

struct tst_ClassSpec {
    std::string type;
    std::vector<int> connectivity;
    std::vector<int> labels = {};
};

inline std::vector<bme_ElementClass*> tst_MakeClasses(const std::vector<tst_ClassSpec>& specs) {
    std::vector<bme_ElementClass*> classes;
    for (const tst_ClassSpec& s : specs) {
        const shp_Topology* shape = shp_ShapeDictionary::Instance().GetShape(s.type.c_str());
        // The node count of the shape cuts the flat connectivity into elements: 8 entries of a
        // four-node type give 2 elements. A type not found in the dictionary is cut into triples,
        // so 6 entries also give 2.
        const int n = shape ? shape->NumNodes() : 3;
        bme_ElementClass* c = bme_ElementClass::ConstructObject(static_cast<int>(s.connectivity.size()) / n,
                                                                s.type.c_str(), s.connectivity.data(),
                                                                static_cast<unsigned>(n));
        if (!s.labels.empty()) c->SetLabels(s.labels.data(), static_cast<unsigned>(s.labels.size()));
        classes.push_back(c);
    }
    return classes;
}

// One element of the given type over the given points (nodes 0..n-1 in order).
inline std::unique_ptr<bme_Mesh> tst_OneElement(const std::string& type, const std::vector<float>& xyz) {
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    // Three coordinates make a node: 24 floats give 8 nodes and the connectivity 0 to 7.
    std::vector<int> conn(xyz.size() / 3);
    for (std::size_t i = 0; i < conn.size(); ++i) conn[i] = static_cast<int>(i);
    auto classes = tst_MakeClasses({{type, conn}});
    return std::make_unique<bme_Mesh>(0u, static_cast<unsigned>(xyz.size() / 3), coords, 1u, classes.data(),
                                      bme_MESH_ORPHAN, 3u, nullptr);
}

// A gme_Mesh over the given points and classes.
#include "gme/impl/gme_Mesh.h"
inline std::unique_ptr<gme_Mesh> tst_GmeMesh(const std::vector<float>& xyz, const std::vector<tst_ClassSpec>& specs) {
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    auto classes = tst_MakeClasses(specs);
    return std::make_unique<gme_Mesh>(0u, static_cast<unsigned>(xyz.size() / 3), coords,
                                      static_cast<unsigned>(classes.size()), classes.data(), bme_MESH_ORPHAN, 3u,
                                      nullptr);
}

// The unit cube's corners in hexahedron order (0..3 at z = 0 counter-clockwise, 4..7 above).
inline std::vector<float> tst_UnitCube() {
    return {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
}
