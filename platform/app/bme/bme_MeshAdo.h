#pragma once
// bme_MeshAdo: the stored, lazily loaded, reference-counted pointer to a mesh record (class
// "bme_MeshAdo"), through which a part's evaluated mesh holds its mesh. A pointer read from the
// database holds only an agent until first dereferenced; writing one never read passes the
// stored mesh through unread. Its metadata is registered with the mesh record's classes
// (bme_Mesh::RegisterClasses).
#include <cstdint>

#include "app/bme/bme_Mesh.h"
#include "app/dbm/dbm_PtrAdo.h"

template <>
struct dbm_PtrAdoTraits<bme_Mesh> {
    static constexpr std::uint32_t TypeId = 0x00250005u;
    static constexpr const char* Name = "bme_MeshAdo";
    static constexpr std::uint32_t Version = 800;
};

using bme_MeshAdo = dbm_PtrAdo<bme_Mesh>;
