/*
 * Declares a table for each listed enumeration and names the matching omu_PrimEnum instantiation
 * with an alias ending in _Enum. The two lists run in the same order, and each enumeration appears
 * once in both. Code that needs the wrapper uses the alias, so the number that goes with an
 * enumeration is written here and not at each use. A new enumeration needs a line in both lists
 * and its table contents in cax_PrimEnums.cpp.
 */
#pragma once
// The flat-interface enumerations as scripting and stored-name enumerations (omu_PrimEnum).
// Their tables (cax_PrimEnums.cpp) are the only tables of stored names: the cax_*_Names of
// cax_Enums.h point at them.

#include "cax/impl/cax_Enums.h"
#include "omu_PrimEnum.h"

// The number given here must equal the second template argument of the alias below: cax_SeedStatus
// has 2 in both places, cax_SeedCreator 1. omu_PrimEnum with 1 and with 2 are unrelated types to
// the compiler, so changing only one of the two lines would leave the alias naming a different
// type from the one its table was declared for.
OMU_PRIMENUM_DECLARE_TABLE(cax_SeedStatus, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_SeedCreator, 1)
OMU_PRIMENUM_DECLARE_TABLE(cax_SeedType, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_MeshTopology, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_MeshTechnique, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_MeshAlgorithm, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_MeshTransition, 1)
OMU_PRIMENUM_DECLARE_TABLE(cax_AllowStructAlg, 1)
OMU_PRIMENUM_DECLARE_TABLE(cax_GeomOrder, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_ElemLibrary, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_KinematicSplit, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_HourglassControl, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_DistortionControl, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_SoAccuracy, 1)
OMU_PRIMENUM_DECLARE_TABLE(cax_StressRate, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_ElemDeletion, 2)
OMU_PRIMENUM_DECLARE_TABLE(cax_PropertyKind, 1)
OMU_PRIMENUM_DECLARE_TABLE(cax_PartPropKind, 1)
OMU_PRIMENUM_DECLARE_TABLE(cax_MigrationType, 1)
OMU_PRIMENUM_DECLARE_TABLE(cax_BodyPrecision, 1)
OMU_PRIMENUM_DECLARE_TABLE(cax_BlendType, 1)

using cax_SeedStatus_Enum = omu_PrimEnum<cax_SeedStatus, 2>;
using cax_SeedCreator_Enum = omu_PrimEnum<cax_SeedCreator, 1>;
using cax_SeedType_Enum = omu_PrimEnum<cax_SeedType, 2>;
using cax_MeshTopology_Enum = omu_PrimEnum<cax_MeshTopology, 2>;
using cax_MeshTechnique_Enum = omu_PrimEnum<cax_MeshTechnique, 2>;
using cax_MeshAlgorithm_Enum = omu_PrimEnum<cax_MeshAlgorithm, 2>;
using cax_MeshTransition_Enum = omu_PrimEnum<cax_MeshTransition, 1>;
using cax_AllowStructAlg_Enum = omu_PrimEnum<cax_AllowStructAlg, 1>;
using cax_GeomOrder_Enum = omu_PrimEnum<cax_GeomOrder, 2>;
using cax_ElemLibrary_Enum = omu_PrimEnum<cax_ElemLibrary, 2>;
using cax_KinematicSplit_Enum = omu_PrimEnum<cax_KinematicSplit, 2>;
using cax_HourglassControl_Enum = omu_PrimEnum<cax_HourglassControl, 2>;
using cax_DistortionControl_Enum = omu_PrimEnum<cax_DistortionControl, 2>;
using cax_SoAccuracy_Enum = omu_PrimEnum<cax_SoAccuracy, 1>;
using cax_StressRate_Enum = omu_PrimEnum<cax_StressRate, 2>;
using cax_ElemDeletion_Enum = omu_PrimEnum<cax_ElemDeletion, 2>;
using cax_PropertyKind_Enum = omu_PrimEnum<cax_PropertyKind, 1>;
using cax_PartPropKind_Enum = omu_PrimEnum<cax_PartPropKind, 1>;
using cax_MigrationType_Enum = omu_PrimEnum<cax_MigrationType, 1>;
using cax_BodyPrecision_Enum = omu_PrimEnum<cax_BodyPrecision, 1>;
using cax_BlendType_Enum = omu_PrimEnum<cax_BlendType, 1>;
