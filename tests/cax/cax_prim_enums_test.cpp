/*
 * Pins the names and values of the cax enumerations as the library stores them. A template helper
 * takes the raw table, the scripting class built on it and a hand-written list, and compares them
 * row by row in order. The first test feeds it each enumeration in turn, and the second goes
 * through the constructors of some of the classes, by value and by name, including the exception
 * for input that matches no row. An intended change to a table has to be repeated in the list
 * here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "app/omu/omu_ValueErrorException.h"
#include "cax/impl/cax_PrimEnums.h"

namespace CAE_TEST_FILE {

namespace {

// The stored names of each enumeration, written out here rather than read from the library's
// tables, so that a renamed, dropped or reordered row shows.
struct StoredName {
    // This is the exact text of the row, compared character by character, so case and underscores
    // count.
    const char* name;
    // Kept as a plain int so that one struct serves the lists of all the enumerations; the
    // enumerators convert to it implicitly.
    int value;
};

// Enum is the scripting class and cannot be deduced from the arguments, so each call names it.
// Pairing a class with the table of another enumeration fails on the first check.
template <class Enum>
void ExpectStoredNames(const cax_EnumName* names, std::initializer_list<StoredName> expected) {
    // The helper runs once per enumeration and its failures carry the same line numbers, so the
    // first stored name is attached to tell which one failed. The list must therefore not be
    // empty.
    SCOPED_TRACE(expected.begin()->name);
    // This compares addresses, not contents: an equal copy of the table would fail.
    EXPECT_EQ(names, Enum::Rows()) << "cax_Enums and the scripting enumeration share one table";
    // A differing count ends the helper before the loop can ask for a row the table does not have.
    // It returns only from the helper, so the remaining enumerations are still checked.
    ASSERT_EQ(Enum::Count(), static_cast<int>(expected.size()));
    int n = 0;
    // The position n is what ties a list entry to a table row, so two swapped rows fail even when
    // each name still has its right value.
    for (const StoredName& row : expected) {
        EXPECT_STREQ(Enum::Name(n), row.name);
        // The expected value is the enumerator itself, so this catches a name paired with the
        // wrong enumerator. It does not fix the number behind the enumerator.
        EXPECT_EQ(static_cast<int>(Enum::Value(n)), row.value) << row.name;
        ++n;
    }
}

TEST(CaxPrimEnums, TablesHoldTheStoredNames) {
    // The row for the unknown state comes first and has the value 0, an arrangement most of the
    // tables below follow.
    ExpectStoredNames<cax_SeedStatus_Enum>(cax_SeedStatus_Names, {{"SDSTATUS_UNKNOWN", SDSTATUS_UNKNOWN},
                                                                  {"SEED_FREE", SEED_FREE},
                                                                  {"SEED_FINER", SEED_FINER},
                                                                  {"SEED_FIXED", SEED_FIXED}});
    ExpectStoredNames<cax_SeedCreator_Enum>(
        cax_SeedCreator_Names,
        {{"SDCREATOR_UNKNOWN", SDCREATOR_UNKNOWN}, {"USER_CREATOR", USER_CREATOR}, {"SYSTEM_CREATOR", SYSTEM_CREATOR}});
    // Six rows give the values 0 to 5, so SEED_PART is the last valid one. The exception check at
    // the end of the file relies on 9 lying outside this range.
    ExpectStoredNames<cax_SeedType_Enum>(cax_SeedType_Names, {{"SDTYPE_UNKNOWN", SDTYPE_UNKNOWN},
                                                              {"SEED_BY_NUMBER", SEED_BY_NUMBER},
                                                              {"SEED_BY_SIZE", SEED_BY_SIZE},
                                                              {"SEED_BIASED", SEED_BIASED},
                                                              {"SEED_EXPLICIT", SEED_EXPLICIT},
                                                              {"SEED_PART", SEED_PART}});
    // The longest but one of the tables: thirteen rows, with TRI_TET at 12. The transition names
    // sit among the plain shapes, and NO_TRANS is a row of its own, distinct from the unknown one.
    ExpectStoredNames<cax_MeshTopology_Enum>(cax_MeshTopology_Names, {{"MTOPO_UNKNOWN", MTOPO_UNKNOWN},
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
                                                                      {"TRI_TET", TRI_TET}});
    // UNMESHABLE and AUTO_COMPUTE are stored values like the real techniques, so code that
    // switches over this enumeration has to expect them.
    ExpectStoredNames<cax_MeshTechnique_Enum>(cax_MeshTechnique_Names, {{"MTECH_UNKNOWN", MTECH_UNKNOWN},
                                                                        {"FREE", FREE},
                                                                        {"MAP", MAP},
                                                                        {"SWEEP_REV", SWEEP_REV},
                                                                        {"UNMESHABLE", UNMESHABLE},
                                                                        {"AUTO_COMPUTE", AUTO_COMPUTE},
                                                                        {"BOTTOM_UP", BOTTOM_UP}});
    ExpectStoredNames<cax_MeshAlgorithm_Enum>(cax_MeshAlgorithm_Names, {{"MALGORITHM_UNKNOWN", MALGORITHM_UNKNOWN},
                                                                        {"MEDIAL_AXIS", MEDIAL_AXIS},
                                                                        {"ADV_FRONT", ADV_FRONT},
                                                                        {"OLD_TET_ALGORITHM", OLD_TET_ALGORITHM},
                                                                        {"NEW_TET_ALGORITHM", NEW_TET_ALGORITHM}});
    ExpectStoredNames<cax_MeshTransition_Enum>(
        cax_MeshTransition_Names,
        {{"MTRANS_UNKNOWN", MTRANS_UNKNOWN}, {"MINIMUM_TRANS", MINIMUM_TRANS}, {"DEFAULT_TRANS", DEFAULT_TRANS}});
    ExpectStoredNames<cax_AllowStructAlg_Enum>(cax_AllowStructAlg_Names,
                                               {{"ALLOW_STRUCT_ALG_UNKNOWN", ALLOW_STRUCT_ALG_UNKNOWN},
                                                {"ALLOW_STRUCT_ALG", ALLOW_STRUCT_ALG},
                                                {"DISALLOW_STRUCT_ALG", DISALLOW_STRUCT_ALG}});
    // The number equals the order it names: 1 for first, 2 for second, and 0 while it is unknown.
    ExpectStoredNames<cax_GeomOrder_Enum>(
        cax_GeomOrder_Names,
        {{"ORDER_UNKNOWN", ORDER_UNKNOWN}, {"FIRST_ORDER", FIRST_ORDER}, {"SECOND_ORDER", SECOND_ORDER}});
    // STD_EXP is a row of its own with the value 3, after STD with 1 and EXP with 2.
    ExpectStoredNames<cax_ElemLibrary_Enum>(
        cax_ElemLibrary_Names, {{"LIB_UNKNOWN", LIB_UNKNOWN}, {"STD", STD}, {"EXP", EXP}, {"STD_EXP", STD_EXP}});
    ExpectStoredNames<cax_KinematicSplit_Enum>(cax_KinematicSplit_Names, {{"KINESPLIT_UNKNOWN", KINESPLIT_UNKNOWN},
                                                                          {"AVERAGE_STRAIN", AVERAGE_STRAIN},
                                                                          {"ORTHOGONAL", ORTHOGONAL},
                                                                          {"CENTROID", CENTROID}});
    // The unknown and default rows build their names in opposite word order, HRGLSCTRL_UNKNOWN but
    // DEFAULT_HRGLSCTRL. Names are matched as whole strings, so neither can be derived from the
    // other.
    ExpectStoredNames<cax_HourglassControl_Enum>(cax_HourglassControl_Names,
                                                 {{"HRGLSCTRL_UNKNOWN", HRGLSCTRL_UNKNOWN},
                                                  {"RELAX_STIFFNESS", RELAX_STIFFNESS},
                                                  {"STIFFNESS", STIFFNESS},
                                                  {"VISCOUS", VISCOUS},
                                                  {"COMBINED", COMBINED},
                                                  {"ENHANCED", ENHANCED},
                                                  {"DEFAULT_HRGLSCTRL", DEFAULT_HRGLSCTRL}});
    // Default is a separate state here, neither on nor off, and also differs from unknown.
    ExpectStoredNames<cax_DistortionControl_Enum>(cax_DistortionControl_Names,
                                                  {{"DISTCTRL_UNKNOWN", DISTCTRL_UNKNOWN},
                                                   {"DISTCTRL_ON", DISTCTRL_ON},
                                                   {"DISTCTRL_OFF", DISTCTRL_OFF},
                                                   {"DISTCTRL_DEFAULT", DISTCTRL_DEFAULT}});
    // The first name is spelled SACCURACY, without the O that the other two carry. This is the
    // stored spelling, and a lookup by name depends on it, so it must not be evened out.
    ExpectStoredNames<cax_SoAccuracy_Enum>(cax_SoAccuracy_Names, {{"SACCURACY_UNKNOWN", SACCURACY_UNKNOWN},
                                                                  {"SOACCURACY_ON", SOACCURACY_ON},
                                                                  {"SOACCURACY_OFF", SOACCURACY_OFF}});
    ExpectStoredNames<cax_StressRate_Enum>(
        cax_StressRate_Names, {{"STRESSRATE_UNKNOWN", STRESSRATE_UNKNOWN}, {"POLAR", POLAR}, {"SPIN", SPIN}});
    // The unknown row puts UNKNOWN in front, unlike the other three rows, which start with
    // ELEM_DELETION.
    ExpectStoredNames<cax_ElemDeletion_Enum>(cax_ElemDeletion_Names,
                                             {{"UNKNOWN_ELEM_DELETION", UNKNOWN_ELEM_DELETION},
                                              {"ELEM_DELETION_ON", ELEM_DELETION_ON},
                                              {"ELEM_DELETION_OFF", ELEM_DELETION_OFF},
                                              {"ELEM_DELETION_DEFAULT", ELEM_DELETION_DEFAULT}});
    // The largest table, fourteen rows from 0 to 13. Deletions have kinds of their own, such as
    // PROPERTY_DEL_EDGE_SEED beside PROPERTY_EDGE_SEED, and 0 means none rather than unknown.
    ExpectStoredNames<cax_PropertyKind_Enum>(cax_PropertyKind_Names,
                                             {{"PROPERTY_NONE", PROPERTY_NONE},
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
                                              {"PROPERTY_DEL_SEAM_CRACK", PROPERTY_DEL_SEAM_CRACK}});
    ExpectStoredNames<cax_PartPropKind_Enum>(cax_PartPropKind_Names,
                                             {{"PART_PROPERTY_NONE", PART_PROPERTY_NONE},
                                              {"PART_PROPERTY_SEED", PART_PROPERTY_SEED},
                                              {"DEL_PART_PROPERTY_SEED", DEL_PART_PROPERTY_SEED}});
    // There is no unknown row: 0 is already SPLIT_VOLATILE, so a zeroed field reads as a real
    // choice and cannot signal a missing one.
    ExpectStoredNames<cax_MigrationType_Enum>(cax_MigrationType_Names, {{"SPLIT_VOLATILE", SPLIT_VOLATILE},
                                                                        {"SPLIT_COPY", SPLIT_COPY},
                                                                        {"SPLIT_CUSTOM", SPLIT_CUSTOM},
                                                                        {"MERGE_VOLATILE", MERGE_VOLATILE},
                                                                        {"MERGE_STABLE", MERGE_STABLE},
                                                                        {"MERGE_EXPAND", MERGE_EXPAND},
                                                                        {"MERGE_CUSTOM", MERGE_CUSTOM}});
    ExpectStoredNames<cax_BodyPrecision_Enum>(
        cax_BodyPrecision_Names,
        {{"BDYPRECISE_UNKNOWN", BDYPRECISE_UNKNOWN}, {"PRECISE", PRECISE}, {"TOLERANT", TOLERANT}});
    // As with the migration types, no row stands for unknown, and a zeroed value means ROUND.
    ExpectStoredNames<cax_BlendType_Enum>(cax_BlendType_Names, {{"ROUND", ROUND}, {"CHAMFER", CHAMFER}});
}

TEST(CaxPrimEnums, ByValueAndByName) {
    // Construction from a value must lead back to the stored name, and the next case goes the
    // other way, from the name to the value.
    const cax_MeshTechnique_Enum e(SWEEP_REV);
    EXPECT_STREQ(e.GetString().CStr(), "SWEEP_REV");
    const cax_ElemDeletion_Enum d(cow_String("ELEM_DELETION_DEFAULT"));
    EXPECT_EQ(d.Get(), ELEM_DELETION_DEFAULT);
    // Both constructors reject what the table does not hold with the same exception type: 9 lies
    // past the last seed type, and FILLET is neither ROUND nor CHAMFER.
    EXPECT_THROW(cax_SeedType_Enum(static_cast<cax_SeedType>(9)), omu_ValueErrorException);
    EXPECT_THROW(cax_BlendType_Enum(cow_String("FILLET")), omu_ValueErrorException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
