/*
 * Gives four descriptor types their persistent array form by pairing each with a stored type id
 * and name. The traits must be declared before anything instantiates the matching array, so they
 * stand ahead of the aliases and the extern declarations.
 */
#pragma once
// The persistent arrays of descriptors a feature keeps: edge, face, cell and ignored-edge
// descriptors (omu_xoObjVarray instances stored as "geu_Array...Descriptor" / "...Dscr").
#include <cstdint>

#include "app/omu/omu_xoObjVarray.h"
#include "geu/impl/geu_CellDescriptor.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu/impl/geu_IgnoredEdgeDscr.h"

template <>
struct omu_xoObjVarrayTraits<geu_EdgeDescriptor> {
    // The upper 16 bits are 0x032D (813) and the lower 16 the number within that group, here 14.
    // Stored data is identified by it, so a value must stay unique and unchanged.
    static constexpr std::uint32_t TypeId = 0x032D000Eu;
    static constexpr const char* Name = "geu_ArrayEdgeDescriptor";
};
template <>
struct omu_xoObjVarrayTraits<geu_FaceDescriptor> {
    static constexpr std::uint32_t TypeId = 0x032D000Fu;
    static constexpr const char* Name = "geu_ArrayFaceDescriptor";
};
template <>
struct omu_xoObjVarrayTraits<geu_CellDescriptor> {
    static constexpr std::uint32_t TypeId = 0x032D0010u;
    static constexpr const char* Name = "geu_ArrayCellDescriptor";
};
template <>
struct omu_xoObjVarrayTraits<geu_IgnoredEdgeDscr> {
    static constexpr std::uint32_t TypeId = 0x032D0012u;
    static constexpr const char* Name = "geu_ArrayIgnoredEdgeDscr";
};

using geu_ArrayEdgeDescriptor = omu_xoObjVarray<geu_EdgeDescriptor>;
using geu_ArrayFaceDescriptor = omu_xoObjVarray<geu_FaceDescriptor>;
using geu_ArrayCellDescriptor = omu_xoObjVarray<geu_CellDescriptor>;
using geu_ArrayIgnoredEdgeDscr = omu_xoObjVarray<geu_IgnoredEdgeDscr>;

// Suppresses implicit instantiation in including files; one source file must provide the matching
// explicit instantiation.
extern template class omu_xoObjVarray<geu_EdgeDescriptor>;
extern template class omu_xoObjVarray<geu_FaceDescriptor>;
extern template class omu_xoObjVarray<geu_CellDescriptor>;
extern template class omu_xoObjVarray<geu_IgnoredEdgeDscr>;
