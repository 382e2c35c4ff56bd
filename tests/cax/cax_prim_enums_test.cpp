#include <gtest/gtest.h>

#include <cstring>

#include "app/omu/omu_ValueErrorException.h"
#include "cax/impl/cax_PrimEnums.h"

namespace {

// The name lookups of cax_Enums and the scripting enumeration share one table, which lists the
// stored names.
template <class Enum>
void ExpectSameTable(const cax_EnumName* names) {
    EXPECT_EQ(names, Enum::Rows());
    const int count = Enum::Count();
    int n = 0;
    for (const cax_EnumName* row = names; row->name; ++row, ++n) {
        ASSERT_LT(n, count);
        EXPECT_STREQ(Enum::Name(n), row->name);
        EXPECT_EQ(static_cast<int>(Enum::Value(n)), row->value);
    }
    EXPECT_EQ(n, count);
}

TEST(CaxPrimEnums, TablesMatchTheStoredNames) {
    ExpectSameTable<cax_SeedStatus_Enum>(cax_SeedStatus_Names);
    ExpectSameTable<cax_SeedCreator_Enum>(cax_SeedCreator_Names);
    ExpectSameTable<cax_SeedType_Enum>(cax_SeedType_Names);
    ExpectSameTable<cax_MeshTopology_Enum>(cax_MeshTopology_Names);
    ExpectSameTable<cax_MeshTechnique_Enum>(cax_MeshTechnique_Names);
    ExpectSameTable<cax_MeshAlgorithm_Enum>(cax_MeshAlgorithm_Names);
    ExpectSameTable<cax_MeshTransition_Enum>(cax_MeshTransition_Names);
    ExpectSameTable<cax_AllowStructAlg_Enum>(cax_AllowStructAlg_Names);
    ExpectSameTable<cax_GeomOrder_Enum>(cax_GeomOrder_Names);
    ExpectSameTable<cax_ElemLibrary_Enum>(cax_ElemLibrary_Names);
    ExpectSameTable<cax_KinematicSplit_Enum>(cax_KinematicSplit_Names);
    ExpectSameTable<cax_HourglassControl_Enum>(cax_HourglassControl_Names);
    ExpectSameTable<cax_DistortionControl_Enum>(cax_DistortionControl_Names);
    ExpectSameTable<cax_SoAccuracy_Enum>(cax_SoAccuracy_Names);
    ExpectSameTable<cax_StressRate_Enum>(cax_StressRate_Names);
    ExpectSameTable<cax_ElemDeletion_Enum>(cax_ElemDeletion_Names);
    ExpectSameTable<cax_PropertyKind_Enum>(cax_PropertyKind_Names);
    ExpectSameTable<cax_PartPropKind_Enum>(cax_PartPropKind_Names);
    ExpectSameTable<cax_MigrationType_Enum>(cax_MigrationType_Names);
    ExpectSameTable<cax_BodyPrecision_Enum>(cax_BodyPrecision_Names);
    ExpectSameTable<cax_BlendType_Enum>(cax_BlendType_Names);
}

TEST(CaxPrimEnums, ByValueAndByName) {
    const cax_MeshTechnique_Enum e(SWEEP_REV);
    EXPECT_STREQ(e.GetString().CStr(), "SWEEP_REV");
    const cax_ElemDeletion_Enum d(cow_String("ELEM_DELETION_DEFAULT"));
    EXPECT_EQ(d.Get(), ELEM_DELETION_DEFAULT);
    EXPECT_THROW(cax_SeedType_Enum(static_cast<cax_SeedType>(9)), omu_ValueErrorException);
    EXPECT_THROW(cax_BlendType_Enum(cow_String("FILLET")), omu_ValueErrorException);
}

}  // namespace
