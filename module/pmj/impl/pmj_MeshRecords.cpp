#include "pmj/impl/pmj_MeshRecords.h"

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/uti/uti_CoordCont3D.h"
#include "gme/impl/gme_Mesh.h"
#include "tet/impl/tet_MeshImprover.h"

namespace {

// One class of elements of a mesh record: the connectivity, nodes per element and type name.
struct ElementSet {
    const std::vector<int>* cells;
    int nodesPerCell;
    const char* type;
};

// A mesh record of the nodes and the element sets that are not empty, one class each.
// The record copies the arrays it is given: no copies of its own in between (a mesh of a
// million tetrahedra is 16 MB of connectivity a copy).
std::unique_ptr<gme_Mesh> MakeMesh(unsigned tag, const std::vector<float>& xyz, const std::vector<ElementSet>& sets) {
    std::vector<bme_ElementClass*> classes;
    for (const ElementSet& set : sets) {
        if (set.cells->empty()) continue;
        classes.push_back(bme_ElementClass::ConstructObject(static_cast<int>(set.cells->size()) / set.nodesPerCell,
                                                            set.type, set.cells->data(), set.nodesPerCell));
    }
    uti_CoordCont3D container(xyz.data(), static_cast<int>(xyz.size()), 3);
    return std::make_unique<gme_Mesh>(tag, static_cast<unsigned>(xyz.size() / 3), container,
                                      static_cast<unsigned>(classes.size()), classes.data(), bme_MESH_ORPHAN, 3u,
                                      nullptr);
}

}  // namespace

std::unique_ptr<gme_Mesh> MakeMesh(unsigned tag, const std::vector<float>& xyz, const std::vector<int>& cells,
                                   int nodesPerCell, const char* type) {
    return MakeMesh(tag, xyz, {{&cells, nodesPerCell, type}});
}

std::unique_ptr<gme_Mesh> MakeSurfaceRecord(const SurfaceMesh& surface) {
    return MakeMesh(1u, surface.xyz, {{&surface.triangles, 3, "S3"}, {&surface.quads, 4, "S4"}});
}

void Measure(gme_Mesh& mesh, cow_List<float>& shape, cow_List<float>& small) {
    bme_FEMElemList all(&mesh);
    all.SetAll();
    if (!mesh.GetQuality(MQM_SHAPE_FACTOR, all, shape) || !mesh.GetQuality(MQM_SMALL_ANGLE, all, small))
        throw JobError("the quality measures could not be evaluated");
}

double ScaledJacobian(const float* p0, const float* p1, const float* p2, const float* p3) {
    double c[4][3];
    const float* p[4] = {p0, p1, p2, p3};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) c[k][i] = p[k][i];
    return tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]);
}
