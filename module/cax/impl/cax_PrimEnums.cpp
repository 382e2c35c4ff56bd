/*
 * Defines the rows that tie each enumerator of the flat interface to its text, then instantiates
 * the enumeration template for each of them. The lookups in cax_Enums.cpp and the scripting
 * enumerations read these same rows. A new enumerator needs a row here as well as its entry in
 * cax_Enums.h, and a new enumeration needs a table, an instantiation at the end, and a pointer and
 * directory entry in cax_Enums.cpp.
 */
#include "cax/impl/cax_PrimEnums.h"

// The number given to the macro is the same as the second template argument in this enumeration's
// instantiation at the end; keep the two in step. The closing null row is what stops the scans, so
// new rows go above it.
OMU_PRIMENUM_DEFINE_TABLE(cax_SeedStatus, 2) = {
    {"SDSTATUS_UNKNOWN", SDSTATUS_UNKNOWN},
    {"SEED_FREE", SEED_FREE},
    {"SEED_FINER", SEED_FINER},
    {"SEED_FIXED", SEED_FIXED},
    {nullptr, 0},
};

// The unset value has a row of its own, so looking up 0 gives "SDCREATOR_UNKNOWN" and not null.
OMU_PRIMENUM_DEFINE_TABLE(cax_SeedCreator, 1) = {
    {"SDCREATOR_UNKNOWN", SDCREATOR_UNKNOWN},
    {"USER_CREATOR", USER_CREATOR},
    {"SYSTEM_CREATOR", SYSTEM_CREATOR},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(cax_SeedType, 2) = {
    {"SDTYPE_UNKNOWN", SDTYPE_UNKNOWN},
    {"SEED_BY_NUMBER", SEED_BY_NUMBER},
    {"SEED_BY_SIZE", SEED_BY_SIZE},
    {"SEED_BIASED", SEED_BIASED},
    {"SEED_EXPLICIT", SEED_EXPLICIT},
    {"SEED_PART", SEED_PART},
    {nullptr, 0},
};

// Leaving out a row does not stop the build: the value would simply have no name, and
// cax_EnumToName would return null for it.
OMU_PRIMENUM_DEFINE_TABLE(cax_MeshTopology, 2) = {
    {"MTOPO_UNKNOWN", MTOPO_UNKNOWN},
    {"LINE_TOPO", LINE_TOPO},
    {"TRI_TOPO", TRI_TOPO},
    {"QUAD_TOPO", QUAD_TOPO},
    {"QUAD_TRI_TOPO", QUAD_TRI_TOPO},
    {"TET_TOPO", TET_TOPO},
    {"WEDGE_TOPO", WEDGE_TOPO},
    {"HEX_TOPO", HEX_TOPO},
    {"HEX_WEDGE_TOPO", HEX_WEDGE_TOPO},
    {"QUAD_HEX_TRANS", QUAD_HEX_TRANS},
    {"NO_TRANS", NO_TRANS},
    {"TRI_PRISM_TRANS", TRI_PRISM_TRANS},
    {"TRI_TET", TRI_TET},
    {nullptr, 0},
};

// The enumerations are unscoped, so short enumerators such as FREE and MAP are global names; a
// macro of the same name defined earlier would break these rows.
OMU_PRIMENUM_DEFINE_TABLE(cax_MeshTechnique, 2) = {
    {"MTECH_UNKNOWN", MTECH_UNKNOWN},
    {"FREE", FREE},
    {"MAP", MAP},
    {"SWEEP_REV", SWEEP_REV},
    {"UNMESHABLE", UNMESHABLE},
    {"AUTO_COMPUTE", AUTO_COMPUTE},
    {"BOTTOM_UP", BOTTOM_UP},
    {nullptr, 0},
};

// The text is what a lookup by name matches. Renaming an enumerator and its string together means
// that names stored earlier are no longer found.
OMU_PRIMENUM_DEFINE_TABLE(cax_MeshAlgorithm, 2) = {
    {"MALGORITHM_UNKNOWN", MALGORITHM_UNKNOWN},
    {"MEDIAL_AXIS", MEDIAL_AXIS},
    {"ADV_FRONT", ADV_FRONT},
    {"OLD_TET_ALGORITHM", OLD_TET_ALGORITHM},
    {"NEW_TET_ALGORITHM", NEW_TET_ALGORITHM},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(cax_MeshTransition, 1) = {
    {"MTRANS_UNKNOWN", MTRANS_UNKNOWN},
    {"MINIMUM_TRANS", MINIMUM_TRANS},
    {"DEFAULT_TRANS", DEFAULT_TRANS},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(cax_AllowStructAlg, 1) = {
    {"ALLOW_STRUCT_ALG_UNKNOWN", ALLOW_STRUCT_ALG_UNKNOWN},
    {"ALLOW_STRUCT_ALG", ALLOW_STRUCT_ALG},
    {"DISALLOW_STRUCT_ALG", DISALLOW_STRUCT_ALG},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(cax_GeomOrder, 2) = {
    {"ORDER_UNKNOWN", ORDER_UNKNOWN},
    {"FIRST_ORDER", FIRST_ORDER},
    {"SECOND_ORDER", SECOND_ORDER},
    {nullptr, 0},
};

// STD_EXP is 3, which is also STD | EXP, but the lookup compares whole values and needs this
// separate row.
OMU_PRIMENUM_DEFINE_TABLE(cax_ElemLibrary, 2) = {
    {"LIB_UNKNOWN", LIB_UNKNOWN},
    {"STD", STD},
    {"EXP", EXP},
    {"STD_EXP", STD_EXP},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(cax_KinematicSplit, 2) = {
    {"KINESPLIT_UNKNOWN", KINESPLIT_UNKNOWN},
    {"AVERAGE_STRAIN", AVERAGE_STRAIN},
    {"ORTHOGONAL", ORTHOGONAL},
    {"CENTROID", CENTROID},
    {nullptr, 0},
};

// DEFAULT_HRGLSCTRL (6) is a setting in its own right, distinct from the unset 0 that a new
// cax_ElemCtrlParams holds; records with one and the other compare unequal.
OMU_PRIMENUM_DEFINE_TABLE(cax_HourglassControl, 2) = {
    {"HRGLSCTRL_UNKNOWN", HRGLSCTRL_UNKNOWN},
    {"RELAX_STIFFNESS", RELAX_STIFFNESS},
    {"STIFFNESS", STIFFNESS},
    {"VISCOUS", VISCOUS},
    {"COMBINED", COMBINED},
    {"ENHANCED", ENHANCED},
    {"DEFAULT_HRGLSCTRL", DEFAULT_HRGLSCTRL},
    {nullptr, 0},
};

// As with hourglass control, the explicit default (3) and the unset value (0) are different values
// with different names.
OMU_PRIMENUM_DEFINE_TABLE(cax_DistortionControl, 2) = {
    {"DISTCTRL_UNKNOWN", DISTCTRL_UNKNOWN},
    {"DISTCTRL_ON", DISTCTRL_ON},
    {"DISTCTRL_OFF", DISTCTRL_OFF},
    {"DISTCTRL_DEFAULT", DISTCTRL_DEFAULT},
    {nullptr, 0},
};

// The unset name begins with SACCURACY and the others with SOACCURACY. Lookups need the exact
// spelling, so the difference matters.
OMU_PRIMENUM_DEFINE_TABLE(cax_SoAccuracy, 1) = {
    {"SACCURACY_UNKNOWN", SACCURACY_UNKNOWN},
    {"SOACCURACY_ON", SOACCURACY_ON},
    {"SOACCURACY_OFF", SOACCURACY_OFF},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(cax_StressRate, 2) = {
    {"STRESSRATE_UNKNOWN", STRESSRATE_UNKNOWN},
    {"POLAR", POLAR},
    {"SPIN", SPIN},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(cax_ElemDeletion, 2) = {
    {"UNKNOWN_ELEM_DELETION", UNKNOWN_ELEM_DELETION},
    {"ELEM_DELETION_ON", ELEM_DELETION_ON},
    {"ELEM_DELETION_OFF", ELEM_DELETION_OFF},
    {"ELEM_DELETION_DEFAULT", ELEM_DELETION_DEFAULT},
    {nullptr, 0},
};

// Values run from 0 to 13 without a gap, one row each.
OMU_PRIMENUM_DEFINE_TABLE(cax_PropertyKind, 1) = {
    {"PROPERTY_NONE", PROPERTY_NONE},
    {"PROPERTY_LOAD", PROPERTY_LOAD},
    {"PROPERTY_SECTION", PROPERTY_SECTION},
    {"PROPERTY_EDGE_SEED", PROPERTY_EDGE_SEED},
    {"PROPERTY_BOUNDARY_CONDITION", PROPERTY_BOUNDARY_CONDITION},
    {"PROPERTY_ELEMENT", PROPERTY_ELEMENT},
    {"PROPERTY_MESH", PROPERTY_MESH},
    {"PROPERTY_MAPRGN", PROPERTY_MAPRGN},
    {"PROPERTY_SWPRGN", PROPERTY_SWPRGN},
    {"PROPERTY_DEL_EDGE_SEED", PROPERTY_DEL_EDGE_SEED},
    {"PROPERTY_ELEM_GEOM_SENSE", PROPERTY_ELEM_GEOM_SENSE},
    {"PROPERTY_SOFTEN", PROPERTY_SOFTEN},
    {"PROPERTY_SEAM_CRACK", PROPERTY_SEAM_CRACK},
    {"PROPERTY_DEL_SEAM_CRACK", PROPERTY_DEL_SEAM_CRACK},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(cax_PartPropKind, 1) = {
    {"PART_PROPERTY_NONE", PART_PROPERTY_NONE},
    {"PART_PROPERTY_SEED", PART_PROPERTY_SEED},
    {"DEL_PART_PROPERTY_SEED", DEL_PART_PROPERTY_SEED},
    {nullptr, 0},
};

// The first row has the same value, 0, as the closing row; only the null name tells them apart.
OMU_PRIMENUM_DEFINE_TABLE(cax_MigrationType, 1) = {
    {"SPLIT_VOLATILE", SPLIT_VOLATILE},
    {"SPLIT_COPY", SPLIT_COPY},
    {"SPLIT_CUSTOM", SPLIT_CUSTOM},
    {"MERGE_VOLATILE", MERGE_VOLATILE},
    {"MERGE_STABLE", MERGE_STABLE},
    {"MERGE_EXPAND", MERGE_EXPAND},
    {"MERGE_CUSTOM", MERGE_CUSTOM},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(cax_BodyPrecision, 1) = {
    {"BDYPRECISE_UNKNOWN", BDYPRECISE_UNKNOWN},
    {"PRECISE", PRECISE},
    {"TOLERANT", TOLERANT},
    {nullptr, 0},
};

// ROUND is 0, so a zero-initialised blend type means ROUND; there is no unset value to test for.
OMU_PRIMENUM_DEFINE_TABLE(cax_BlendType, 1) = {
    {"ROUND", ROUND},
    {"CHAMFER", CHAMFER},
    {nullptr, 0},
};

// Explicit instantiation makes the compiler emit the template's members for these arguments in
// this translation unit. Both arguments are part of the type, so a different number would name a
// different class.
template class omu_PrimEnum<cax_SeedStatus, 2>;
template class omu_PrimEnum<cax_SeedCreator, 1>;
template class omu_PrimEnum<cax_SeedType, 2>;
template class omu_PrimEnum<cax_MeshTopology, 2>;
template class omu_PrimEnum<cax_MeshTechnique, 2>;
template class omu_PrimEnum<cax_MeshAlgorithm, 2>;
template class omu_PrimEnum<cax_MeshTransition, 1>;
template class omu_PrimEnum<cax_AllowStructAlg, 1>;
template class omu_PrimEnum<cax_GeomOrder, 2>;
template class omu_PrimEnum<cax_ElemLibrary, 2>;
template class omu_PrimEnum<cax_KinematicSplit, 2>;
template class omu_PrimEnum<cax_HourglassControl, 2>;
template class omu_PrimEnum<cax_DistortionControl, 2>;
template class omu_PrimEnum<cax_SoAccuracy, 1>;
template class omu_PrimEnum<cax_StressRate, 2>;
template class omu_PrimEnum<cax_ElemDeletion, 2>;
template class omu_PrimEnum<cax_PropertyKind, 1>;
template class omu_PrimEnum<cax_PartPropKind, 1>;
template class omu_PrimEnum<cax_MigrationType, 1>;
template class omu_PrimEnum<cax_BodyPrecision, 1>;
template class omu_PrimEnum<cax_BlendType, 1>;
