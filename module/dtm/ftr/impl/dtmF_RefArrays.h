#pragma once
// The persistent arrays in which a datum axis stores its references (omu_xoObjVarray of planes,
// lines and points, each entry the reference's own record or a null entry).
#include <cstdint>

#include "app/gsl/gsl_References.h"
#include "app/omu/omu_xoObjVarray.h"

class cls_ClassRegistrar;

template <>
struct omu_xoObjVarrayTraits<gsl_Plane> {
    static constexpr std::uint32_t TypeId = (778u << 16) | 20u;
    static constexpr const char* Name = "gsl_ArrayPlane";
};
template <>
struct omu_xoObjVarrayTraits<gsl_StLine> {
    static constexpr std::uint32_t TypeId = (778u << 16) | 21u;
    static constexpr const char* Name = "gsl_ArrayStLine";
};
template <>
struct omu_xoObjVarrayTraits<gsl_Dot> {
    static constexpr std::uint32_t TypeId = (778u << 16) | 22u;
    static constexpr const char* Name = "gsl_ArrayDot";
};

using dtmF_PlaneArray = omu_xoObjVarray<gsl_Plane>;
using dtmF_LineArray = omu_xoObjVarray<gsl_StLine>;
using dtmF_DotArray = omu_xoObjVarray<gsl_Dot>;

extern template class omu_xoObjVarray<gsl_Plane>;
extern template class omu_xoObjVarray<gsl_StLine>;
extern template class omu_xoObjVarray<gsl_Dot>;

// The stored layouts of the three arrays.
void dtmF_BuildRefArrayMetadata(cls_ClassRegistrar& registrar);
