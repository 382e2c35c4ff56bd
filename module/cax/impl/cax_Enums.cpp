#include "cax/impl/cax_Enums.h"

#include <cstring>

const cax_EnumName cax_SeedStatus_Names[] = {
    {"SDSTATUS_UNKNOWN", SDSTATUS_UNKNOWN},
    {"SEED_FREE", SEED_FREE},
    {"SEED_FINER", SEED_FINER},
    {"SEED_FIXED", SEED_FIXED},
    {nullptr, 0},
};

const cax_EnumName cax_SeedCreator_Names[] = {
    {"SDCREATOR_UNKNOWN", SDCREATOR_UNKNOWN},
    {"USER_CREATOR", USER_CREATOR},
    {"SYSTEM_CREATOR", SYSTEM_CREATOR},
    {nullptr, 0},
};

const cax_EnumName cax_SeedType_Names[] = {
    {"SDTYPE_UNKNOWN", SDTYPE_UNKNOWN},
    {"SEED_BY_NUMBER", SEED_BY_NUMBER},
    {"SEED_BY_SIZE", SEED_BY_SIZE},
    {"SEED_BIASED", SEED_BIASED},
    {"SEED_EXPLICIT", SEED_EXPLICIT},
    {"SEED_PART", SEED_PART},
    {nullptr, 0},
};

const cax_EnumName cax_MeshTopology_Names[] = {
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

const cax_EnumName cax_MeshTechnique_Names[] = {
    {"MTECH_UNKNOWN", MTECH_UNKNOWN},
    {"FREE", FREE},
    {"MAP", MAP},
    {"SWEEP_REV", SWEEP_REV},
    {"UNMESHABLE", UNMESHABLE},
    {"AUTO_COMPUTE", AUTO_COMPUTE},
    {"BOTTOM_UP", BOTTOM_UP},
    {nullptr, 0},
};

const cax_EnumName cax_MeshAlgorithm_Names[] = {
    {"MALGORITHM_UNKNOWN", MALGORITHM_UNKNOWN},
    {"MEDIAL_AXIS", MEDIAL_AXIS},
    {"ADV_FRONT", ADV_FRONT},
    {"OLD_TET_ALGORITHM", OLD_TET_ALGORITHM},
    {"NEW_TET_ALGORITHM", NEW_TET_ALGORITHM},
    {nullptr, 0},
};

const cax_EnumName cax_MeshTransition_Names[] = {
    {"MTRANS_UNKNOWN", MTRANS_UNKNOWN},
    {"MINIMUM_TRANS", MINIMUM_TRANS},
    {"DEFAULT_TRANS", DEFAULT_TRANS},
    {nullptr, 0},
};

const cax_EnumName cax_AllowStructAlg_Names[] = {
    {"ALLOW_STRUCT_ALG_UNKNOWN", ALLOW_STRUCT_ALG_UNKNOWN},
    {"ALLOW_STRUCT_ALG", ALLOW_STRUCT_ALG},
    {"DISALLOW_STRUCT_ALG", DISALLOW_STRUCT_ALG},
    {nullptr, 0},
};

const cax_EnumName cax_GeomOrder_Names[] = {
    {"ORDER_UNKNOWN", ORDER_UNKNOWN},
    {"FIRST_ORDER", FIRST_ORDER},
    {"SECOND_ORDER", SECOND_ORDER},
    {nullptr, 0},
};

const cax_EnumName cax_ElemLibrary_Names[] = {
    {"LIB_UNKNOWN", LIB_UNKNOWN},
    {"STD", STD},
    {"EXP", EXP},
    {"STD_EXP", STD_EXP},
    {nullptr, 0},
};

const cax_EnumName cax_KinematicSplit_Names[] = {
    {"KINESPLIT_UNKNOWN", KINESPLIT_UNKNOWN},
    {"AVERAGE_STRAIN", AVERAGE_STRAIN},
    {"ORTHOGONAL", ORTHOGONAL},
    {"CENTROID", CENTROID},
    {nullptr, 0},
};

const cax_EnumName cax_HourglassControl_Names[] = {
    {"HRGLSCTRL_UNKNOWN", HRGLSCTRL_UNKNOWN},
    {"RELAX_STIFFNESS", RELAX_STIFFNESS},
    {"STIFFNESS", STIFFNESS},
    {"VISCOUS", VISCOUS},
    {"COMBINED", COMBINED},
    {"ENHANCED", ENHANCED},
    {"DEFAULT_HRGLSCTRL", DEFAULT_HRGLSCTRL},
    {nullptr, 0},
};

const cax_EnumName cax_DistortionControl_Names[] = {
    {"DISTCTRL_UNKNOWN", DISTCTRL_UNKNOWN},
    {"DISTCTRL_ON", DISTCTRL_ON},
    {"DISTCTRL_OFF", DISTCTRL_OFF},
    {"DISTCTRL_DEFAULT", DISTCTRL_DEFAULT},
    {nullptr, 0},
};

const cax_EnumName cax_SoAccuracy_Names[] = {
    {"SACCURACY_UNKNOWN", SACCURACY_UNKNOWN},
    {"SOACCURACY_ON", SOACCURACY_ON},
    {"SOACCURACY_OFF", SOACCURACY_OFF},
    {nullptr, 0},
};

const cax_EnumName cax_StressRate_Names[] = {
    {"STRESSRATE_UNKNOWN", STRESSRATE_UNKNOWN},
    {"POLAR", POLAR},
    {"SPIN", SPIN},
    {nullptr, 0},
};

const cax_EnumName cax_ElemDeletion_Names[] = {
    {"UNKNOWN_ELEM_DELETION", UNKNOWN_ELEM_DELETION},
    {"ELEM_DELETION_ON", ELEM_DELETION_ON},
    {"ELEM_DELETION_OFF", ELEM_DELETION_OFF},
    {"ELEM_DELETION_DEFAULT", ELEM_DELETION_DEFAULT},
    {nullptr, 0},
};

const cax_EnumName cax_PropertyKind_Names[] = {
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

const cax_EnumName cax_PartPropKind_Names[] = {
    {"PART_PROPERTY_NONE", PART_PROPERTY_NONE},
    {"PART_PROPERTY_SEED", PART_PROPERTY_SEED},
    {"DEL_PART_PROPERTY_SEED", DEL_PART_PROPERTY_SEED},
    {nullptr, 0},
};

const cax_EnumName cax_MigrationType_Names[] = {
    {"SPLIT_VOLATILE", SPLIT_VOLATILE},
    {"SPLIT_COPY", SPLIT_COPY},
    {"SPLIT_CUSTOM", SPLIT_CUSTOM},
    {"MERGE_VOLATILE", MERGE_VOLATILE},
    {"MERGE_STABLE", MERGE_STABLE},
    {"MERGE_EXPAND", MERGE_EXPAND},
    {"MERGE_CUSTOM", MERGE_CUSTOM},
    {nullptr, 0},
};

const cax_EnumName cax_BodyPrecision_Names[] = {
    {"BDYPRECISE_UNKNOWN", BDYPRECISE_UNKNOWN},
    {"PRECISE", PRECISE},
    {"TOLERANT", TOLERANT},
    {nullptr, 0},
};

const cax_EnumName cax_BlendType_Names[] = {
    {"ROUND", ROUND},
    {"CHAMFER", CHAMFER},
    {nullptr, 0},
};

const cax_EnumTable cax_EnumTables[] = {
    {"cax_SeedStatus", cax_SeedStatus_Names},
    {"cax_SeedCreator", cax_SeedCreator_Names},
    {"cax_SeedType", cax_SeedType_Names},
    {"cax_MeshTopology", cax_MeshTopology_Names},
    {"cax_MeshTechnique", cax_MeshTechnique_Names},
    {"cax_MeshAlgorithm", cax_MeshAlgorithm_Names},
    {"cax_MeshTransition", cax_MeshTransition_Names},
    {"cax_AllowStructAlg", cax_AllowStructAlg_Names},
    {"cax_GeomOrder", cax_GeomOrder_Names},
    {"cax_ElemLibrary", cax_ElemLibrary_Names},
    {"cax_KinematicSplit", cax_KinematicSplit_Names},
    {"cax_HourglassControl", cax_HourglassControl_Names},
    {"cax_DistortionControl", cax_DistortionControl_Names},
    {"cax_SoAccuracy", cax_SoAccuracy_Names},
    {"cax_StressRate", cax_StressRate_Names},
    {"cax_ElemDeletion", cax_ElemDeletion_Names},
    {"cax_PropertyKind", cax_PropertyKind_Names},
    {"cax_PartPropKind", cax_PartPropKind_Names},
    {"cax_MigrationType", cax_MigrationType_Names},
    {"cax_BodyPrecision", cax_BodyPrecision_Names},
    {"cax_BlendType", cax_BlendType_Names},
    {nullptr, nullptr},
};

const char* cax_EnumToName(const cax_EnumName* table, int value) {
    if (!table) return nullptr;
    for (; table->name; ++table)
        if (table->value == value) return table->name;
    return nullptr;
}

bool cax_EnumFromName(const cax_EnumName* table, const char* name, int* value) {
    if (!table || !name) return false;
    for (; table->name; ++table) {
        if (std::strcmp(table->name, name) == 0) {
            if (value) *value = table->value;
            return true;
        }
    }
    return false;
}
