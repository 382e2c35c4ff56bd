/*
 * Publishes the name tables of the enumerations and translates between values and stored names.
 * Each table is reached in two ways: through its own pointer, or through the directory
 * cax_EnumTables, which pairs it with the name of its enumeration. Both lead to the same rows, so
 * a row added to a table shows up in both. The two lookup functions take any such table and scan
 * it in order until a null name ends it.
 */
#include "cax/impl/cax_Enums.h"

#include <cstring>

#include "cax/impl/cax_PrimEnums.h"

// The stored names are the rows of the scripting enumerations' tables (cax_PrimEnums.cpp).
constinit const cax_EnumName* const cax_SeedStatus_Names = cax_SeedStatus_Enum::Rows();
// A const object at namespace scope has internal linkage by default; the extern declarations in
// the header are what make these pointers visible to other translation units. constinit makes the
// build fail if an initialiser is not constant, so the pointers are already set when dynamic
// initialisers run elsewhere.
constinit const cax_EnumName* const cax_SeedCreator_Names = cax_SeedCreator_Enum::Rows();
constinit const cax_EnumName* const cax_SeedType_Names = cax_SeedType_Enum::Rows();
constinit const cax_EnumName* const cax_MeshTopology_Names = cax_MeshTopology_Enum::Rows();
constinit const cax_EnumName* const cax_MeshTechnique_Names = cax_MeshTechnique_Enum::Rows();
constinit const cax_EnumName* const cax_MeshAlgorithm_Names = cax_MeshAlgorithm_Enum::Rows();
constinit const cax_EnumName* const cax_MeshTransition_Names = cax_MeshTransition_Enum::Rows();
constinit const cax_EnumName* const cax_AllowStructAlg_Names = cax_AllowStructAlg_Enum::Rows();
constinit const cax_EnumName* const cax_GeomOrder_Names = cax_GeomOrder_Enum::Rows();
constinit const cax_EnumName* const cax_ElemLibrary_Names = cax_ElemLibrary_Enum::Rows();
constinit const cax_EnumName* const cax_KinematicSplit_Names = cax_KinematicSplit_Enum::Rows();
constinit const cax_EnumName* const cax_HourglassControl_Names = cax_HourglassControl_Enum::Rows();
constinit const cax_EnumName* const cax_DistortionControl_Names = cax_DistortionControl_Enum::Rows();
constinit const cax_EnumName* const cax_SoAccuracy_Names = cax_SoAccuracy_Enum::Rows();
constinit const cax_EnumName* const cax_StressRate_Names = cax_StressRate_Enum::Rows();
constinit const cax_EnumName* const cax_ElemDeletion_Names = cax_ElemDeletion_Enum::Rows();
constinit const cax_EnumName* const cax_PropertyKind_Names = cax_PropertyKind_Enum::Rows();
constinit const cax_EnumName* const cax_PartPropKind_Names = cax_PartPropKind_Enum::Rows();
// Zero is a real choice in this table (SPLIT_VOLATILE), so a zero value looked up here gives that
// name and not an unset one.
constinit const cax_EnumName* const cax_MigrationType_Names = cax_MigrationType_Enum::Rows();
constinit const cax_EnumName* const cax_BodyPrecision_Names = cax_BodyPrecision_Enum::Rows();
constinit const cax_EnumName* const cax_BlendType_Names = cax_BlendType_Enum::Rows();

// Built from the tables themselves (not the pointers above) so that it is constant-initialised.
constinit const cax_EnumTable cax_EnumTables[] = {
    {"cax_SeedStatus", cax_SeedStatus_Enum::Rows()},
    {"cax_SeedCreator", cax_SeedCreator_Enum::Rows()},
    {"cax_SeedType", cax_SeedType_Enum::Rows()},
    {"cax_MeshTopology", cax_MeshTopology_Enum::Rows()},
    {"cax_MeshTechnique", cax_MeshTechnique_Enum::Rows()},
    {"cax_MeshAlgorithm", cax_MeshAlgorithm_Enum::Rows()},
    {"cax_MeshTransition", cax_MeshTransition_Enum::Rows()},
    {"cax_AllowStructAlg", cax_AllowStructAlg_Enum::Rows()},
    {"cax_GeomOrder", cax_GeomOrder_Enum::Rows()},
    {"cax_ElemLibrary", cax_ElemLibrary_Enum::Rows()},
    {"cax_KinematicSplit", cax_KinematicSplit_Enum::Rows()},
    {"cax_HourglassControl", cax_HourglassControl_Enum::Rows()},
    {"cax_DistortionControl", cax_DistortionControl_Enum::Rows()},
    {"cax_SoAccuracy", cax_SoAccuracy_Enum::Rows()},
    {"cax_StressRate", cax_StressRate_Enum::Rows()},
    {"cax_ElemDeletion", cax_ElemDeletion_Enum::Rows()},
    {"cax_PropertyKind", cax_PropertyKind_Enum::Rows()},
    {"cax_PartPropKind", cax_PartPropKind_Enum::Rows()},
    {"cax_MigrationType", cax_MigrationType_Enum::Rows()},
    {"cax_BodyPrecision", cax_BodyPrecision_Enum::Rows()},
    {"cax_BlendType", cax_BlendType_Enum::Rows()},
    {nullptr, nullptr},
};

// Linear scan in which the first matching row wins. With the mesh topology table, 12 gives
// "TRI_TET", while 13 runs to the end and gives null, so callers must be ready for null before
// using the text.
const char* cax_EnumToName(const cax_EnumName* table, int value) {
    if (!table) return nullptr;
    // The end is recognised by the null name alone. The end row's value is 0, which is also a
    // valid value, so testing the value would stop at the first row of these tables.
    for (; table->name; ++table)
        if (table->value == value) return table->name;
    return nullptr;
}

// The match is case-sensitive: "TET_TOPO" gives 5 in the mesh topology table, but "tet_topo" is
// not found.
bool cax_EnumFromName(const cax_EnumName* table, const char* name, int* value) {
    if (!table || !name) return false;
    for (; table->name; ++table) {
        if (std::strcmp(table->name, name) == 0) {
            // A null value pointer is allowed, which turns the call into a plain test of whether
            // the name exists.
            if (value) *value = table->value;
            return true;
        }
    }
    return false;
}
