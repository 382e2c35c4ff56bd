#pragma once
// gml_GMAdo: the stored, lazily loaded, reference-counted handle through which a part's
// evaluated geometry holds its geometric model (class "gml_GMAdo"). A handle read from the
// database holds only an agent until first dereferenced; writing a handle that was never read
// passes the stored model record through unread. Assigning a new model pointer gives the handle
// a new record identity.
#include <cstdint>

#include "app/dbm/dbm_PtrAdo.h"
#include "gml/impl/gml_GeometricModel.h"

template <>
struct dbm_PtrAdoTraits<gml_GeometricModel> {
    static constexpr std::uint32_t TypeId = 0x032E0010u;
    static constexpr const char* Name = "gml_GMAdo";
    static constexpr std::uint32_t Version = 800;
};

using gml_GMAdo = dbm_PtrAdo<gml_GeometricModel>;
using gml_GMHandle = cow_IntrusiveCountedHld<gml_GeometricModel>;
