#pragma once
// The enumerations of the flat interface. Each is a plain int; each has a table of stored names
// (null-terminated {name, value} list) used when a value is stored or shown by name.
// The value 0 is the unset value in every enumeration except cax_MigrationType and cax_BlendType.
// The tables are those of the scripting enumerations (cax_PrimEnums.h): one table per enumeration
// serves both the name lookups below and omu_PrimEnum.

#include "app/omu/omu_PrimEnumBase.h"

enum cax_SeedStatus : int { SDSTATUS_UNKNOWN = 0, SEED_FREE = 1, SEED_FINER = 2, SEED_FIXED = 3 };

enum cax_SeedCreator : int { SDCREATOR_UNKNOWN = 0, USER_CREATOR = 1, SYSTEM_CREATOR = 2 };

enum cax_SeedType : int {
    SDTYPE_UNKNOWN = 0,
    SEED_BY_NUMBER = 1,
    SEED_BY_SIZE = 2,
    SEED_BIASED = 3,
    SEED_EXPLICIT = 4,
    SEED_PART = 5
};

enum cax_MeshTopology : int {
    MTOPO_UNKNOWN = 0,
    LINE_TOPO = 1,
    TRI_TOPO = 2,
    QUAD_TOPO = 3,
    QUAD_TRI_TOPO = 4,
    TET_TOPO = 5,
    WEDGE_TOPO = 6,
    HEX_TOPO = 7,
    HEX_WEDGE_TOPO = 8,
    QUAD_HEX_TRANS = 9,
    NO_TRANS = 10,
    TRI_PRISM_TRANS = 11,
    TRI_TET = 12
};

enum cax_MeshTechnique : int {
    MTECH_UNKNOWN = 0,
    FREE = 1,
    MAP = 2,
    SWEEP_REV = 3,
    UNMESHABLE = 4,
    AUTO_COMPUTE = 5,
    BOTTOM_UP = 6
};

enum cax_MeshAlgorithm : int {
    MALGORITHM_UNKNOWN = 0,
    MEDIAL_AXIS = 1,
    ADV_FRONT = 2,
    OLD_TET_ALGORITHM = 3,
    NEW_TET_ALGORITHM = 4
};

enum cax_MeshTransition : int { MTRANS_UNKNOWN = 0, MINIMUM_TRANS = 1, DEFAULT_TRANS = 2 };

enum cax_AllowStructAlg : int { ALLOW_STRUCT_ALG_UNKNOWN = 0, ALLOW_STRUCT_ALG = 1, DISALLOW_STRUCT_ALG = 2 };

enum cax_GeomOrder : int { ORDER_UNKNOWN = 0, FIRST_ORDER = 1, SECOND_ORDER = 2 };

enum cax_ElemLibrary : int { LIB_UNKNOWN = 0, STD = 1, EXP = 2, STD_EXP = 3 };

enum cax_KinematicSplit : int { KINESPLIT_UNKNOWN = 0, AVERAGE_STRAIN = 1, ORTHOGONAL = 2, CENTROID = 3 };

enum cax_HourglassControl : int {
    HRGLSCTRL_UNKNOWN = 0,
    RELAX_STIFFNESS = 1,
    STIFFNESS = 2,
    VISCOUS = 3,
    COMBINED = 4,
    ENHANCED = 5,
    DEFAULT_HRGLSCTRL = 6
};

enum cax_DistortionControl : int { DISTCTRL_UNKNOWN = 0, DISTCTRL_ON = 1, DISTCTRL_OFF = 2, DISTCTRL_DEFAULT = 3 };

enum cax_SoAccuracy : int { SACCURACY_UNKNOWN = 0, SOACCURACY_ON = 1, SOACCURACY_OFF = 2 };

enum cax_StressRate : int { STRESSRATE_UNKNOWN = 0, POLAR = 1, SPIN = 2 };

enum cax_ElemDeletion : int {
    UNKNOWN_ELEM_DELETION = 0,
    ELEM_DELETION_ON = 1,
    ELEM_DELETION_OFF = 2,
    ELEM_DELETION_DEFAULT = 3
};

enum cax_PropertyKind : int {
    PROPERTY_NONE = 0,
    PROPERTY_LOAD = 1,
    PROPERTY_SECTION = 2,
    PROPERTY_EDGE_SEED = 3,
    PROPERTY_BOUNDARY_CONDITION = 4,
    PROPERTY_ELEMENT = 5,
    PROPERTY_MESH = 6,
    PROPERTY_MAPRGN = 7,
    PROPERTY_SWPRGN = 8,
    PROPERTY_DEL_EDGE_SEED = 9,
    PROPERTY_ELEM_GEOM_SENSE = 10,
    PROPERTY_SOFTEN = 11,
    PROPERTY_SEAM_CRACK = 12,
    PROPERTY_DEL_SEAM_CRACK = 13
};

enum cax_PartPropKind : int { PART_PROPERTY_NONE = 0, PART_PROPERTY_SEED = 1, DEL_PART_PROPERTY_SEED = 2 };

enum cax_MigrationType : int {
    SPLIT_VOLATILE = 0,
    SPLIT_COPY = 1,
    SPLIT_CUSTOM = 2,
    MERGE_VOLATILE = 3,
    MERGE_STABLE = 4,
    MERGE_EXPAND = 5,
    MERGE_CUSTOM = 6
};

enum cax_BodyPrecision : int { BDYPRECISE_UNKNOWN = 0, PRECISE = 1, TOLERANT = 2 };

enum cax_BlendType : int { ROUND = 0, CHAMFER = 1 };

// One stored name of an enumeration; tables end with {nullptr, 0}.
using cax_EnumName = omu_PrimEnumBase::PrimEnumTableEl;

extern const cax_EnumName* const cax_SeedStatus_Names;
extern const cax_EnumName* const cax_SeedCreator_Names;
extern const cax_EnumName* const cax_SeedType_Names;
extern const cax_EnumName* const cax_MeshTopology_Names;
extern const cax_EnumName* const cax_MeshTechnique_Names;
extern const cax_EnumName* const cax_MeshAlgorithm_Names;
extern const cax_EnumName* const cax_MeshTransition_Names;
extern const cax_EnumName* const cax_AllowStructAlg_Names;
extern const cax_EnumName* const cax_GeomOrder_Names;
extern const cax_EnumName* const cax_ElemLibrary_Names;
extern const cax_EnumName* const cax_KinematicSplit_Names;
extern const cax_EnumName* const cax_HourglassControl_Names;
extern const cax_EnumName* const cax_DistortionControl_Names;
extern const cax_EnumName* const cax_SoAccuracy_Names;
extern const cax_EnumName* const cax_StressRate_Names;
extern const cax_EnumName* const cax_ElemDeletion_Names;
extern const cax_EnumName* const cax_PropertyKind_Names;
extern const cax_EnumName* const cax_PartPropKind_Names;
extern const cax_EnumName* const cax_MigrationType_Names;
extern const cax_EnumName* const cax_BodyPrecision_Names;
extern const cax_EnumName* const cax_BlendType_Names;

// The stored name of a value, or null when the table has none.
const char* cax_EnumToName(const cax_EnumName* table, int value);
// The value of a stored name (exact text); false and *value untouched when the table has none.
bool cax_EnumFromName(const cax_EnumName* table, const char* name, int* value);

// Every table with the name of its enumeration, ending with {nullptr, nullptr}.
struct cax_EnumTable {
    const char* enumName;
    const cax_EnumName* names;
};
extern const cax_EnumTable cax_EnumTables[];
