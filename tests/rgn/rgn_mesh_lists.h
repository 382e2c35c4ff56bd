#pragma once
// Feature lists whose instances carry hand-built meshes, for the mesh-set tests: instance 1000
// the part itself, and part instances added on demand, each with a mesh of tests/fixtures/
// mesh_grids.h (as the system's mesh, gme_Mesh) or none.
#include <memory>
#include <vector>

#include "app/ftr/ftr_FeatureList.h"
#include "app/ftr/ftr_PartInstance.h"
#include "fixtures/mesh_grids.h"
#include "fixtures/rgn_part_list.h"
#include "gme/impl/gme_Mesh.h"

namespace rgn_test {

// Members of a mesh set, four ints each.
struct Member {
    int kind, instance, index, side;
};
inline std::vector<int> Flat(std::initializer_list<Member> members) {
    std::vector<int> out;
    for (const Member& m : members) out.insert(out.end(), {m.kind, m.instance, m.index, m.side});
    return out;
}

class MeshList {
public:
    MeshList() : list(std::make_unique<ftr_FeatureList>()) {
        rgn_fixtures::Start();
        list->AddInstance(1000, bdo_Theory());
    }
    // A new part instance (its feature id); without a mesh until one is set.
    unsigned AddInstance() {
        auto* instance = static_cast<ftr_PartInstance*>(list->Insert(new ftr_PartInstance(list.get())));
        list->AddInstance(instance->GetID(), bdo_Theory());
        return instance->GetID();
    }
    // Gives the instance the mesh as a gme_Mesh of the type; answers the list's mesh.
    gme_Mesh* SetMesh(unsigned instance, const bme_Mesh& record, bme_MeshType type = bme_MESH_PART) {
        auto* mesh = new gme_Mesh(record, 0u);
        mesh->SetMeshType(type);
        list->SetMesh(instance, mesh);
        return mesh;
    }
    gme_Mesh* SetGrid(unsigned instance, mesh_grids::Cell cell, int nx, int ny, int nz,
                      bme_MeshType type = bme_MESH_PART) {
        mesh_grids::Grid grid(cell, nx, ny, nz);
        return SetMesh(instance, grid.Mesh(), type);
    }
    gme_Mesh* Mesh(unsigned instance) {
        return const_cast<gme_Mesh*>(dynamic_cast<const gme_Mesh*>(list->ConstGetMesh(instance)));
    }

    std::unique_ptr<ftr_FeatureList> list;
};

}  // namespace rgn_test
