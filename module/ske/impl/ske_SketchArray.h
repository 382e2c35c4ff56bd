#pragma once
// ske_SketchArray: the stored growable array of old sketches ("ske_SketchArray", 779:16). It
// holds the sketches' pointers only: destroying it frees its storage, never a sketch. A stored
// growth ratio of 1 or less reads as the default ratio, so that the array can always grow.
#include <cstdint>

#include "app/omu/omu_xoObjVarray.h"
#include "ske/impl/ske_Sketch.h"

template <>
struct omu_xoObjVarrayTraits<ske_Sketch> {
    static constexpr std::uint32_t TypeId = (779u << 16) | 16u;
    static constexpr const char* Name = "ske_SketchArray";
};

using ske_SketchArray = omu_xoObjVarray<ske_Sketch>;

void ske_SketchArray_BuildClassMetadata(cls_ClassRegistrar& registrar);
