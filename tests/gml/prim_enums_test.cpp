/*
 * Checks the wrapper classes made from omu_PrimEnum, which tie an enumeration to a table of
 * permitted names. Compile-time assertions first fix the template arguments behind each wrapper.
 * The tests then build wrappers from a name, an enumeration value, another wrapper and a stored
 * record, and compare most refusals by their exact message, which ValueError extracts. Throughout,
 * the name and not the number carries a value from one wrapper or record to another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "app/omu/omu_ValueErrorException.h"
#include "cax/impl/cax_PrimEnums.h"
#include "gml/impl/gml_CompTypeEnum.h"
#include "record_roundtrip.h"

namespace CAE_TEST_FILE {

namespace {

// The second template argument is part of each exported class's identity.
static_assert(std::is_same_v<cax_ElemDeletion_Enum, omu_PrimEnum<cax_ElemDeletion, 2>>);
// The same enumeration with another number is a separate, unrelated type, so changing the 2 in an
// alias would break code compiled or overloaded against the old class.
static_assert(std::is_same_v<cax_StressRate_Enum, omu_PrimEnum<cax_StressRate, 2>>);
static_assert(std::is_same_v<cax_SeedType_Enum, omu_PrimEnum<cax_SeedType, 2>>);
static_assert(std::is_same_v<cax_SeedStatus_Enum, omu_PrimEnum<cax_SeedStatus, 2>>);
static_assert(std::is_same_v<cax_MeshTopology_Enum, omu_PrimEnum<cax_MeshTopology, 2>>);
static_assert(std::is_same_v<cax_MeshTechnique_Enum, omu_PrimEnum<cax_MeshTechnique, 2>>);
static_assert(std::is_same_v<cax_MeshAlgorithm_Enum, omu_PrimEnum<cax_MeshAlgorithm, 2>>);
static_assert(std::is_same_v<cax_KinematicSplit_Enum, omu_PrimEnum<cax_KinematicSplit, 2>>);
static_assert(std::is_same_v<cax_HourglassControl_Enum, omu_PrimEnum<cax_HourglassControl, 2>>);
static_assert(std::is_same_v<cax_GeomOrder_Enum, omu_PrimEnum<cax_GeomOrder, 2>>);
static_assert(std::is_same_v<cax_ElemLibrary_Enum, omu_PrimEnum<cax_ElemLibrary, 2>>);
static_assert(std::is_same_v<cax_DistortionControl_Enum, omu_PrimEnum<cax_DistortionControl, 2>>);
// From here on the second argument is 1. The number can't be derived from the enumeration, so each
// alias is pinned separately.
static_assert(std::is_same_v<cax_SoAccuracy_Enum, omu_PrimEnum<cax_SoAccuracy, 1>>);
static_assert(std::is_same_v<cax_SeedCreator_Enum, omu_PrimEnum<cax_SeedCreator, 1>>);
static_assert(std::is_same_v<cax_PropertyKind_Enum, omu_PrimEnum<cax_PropertyKind, 1>>);
static_assert(std::is_same_v<cax_PartPropKind_Enum, omu_PrimEnum<cax_PartPropKind, 1>>);
static_assert(std::is_same_v<cax_MigrationType_Enum, omu_PrimEnum<cax_MigrationType, 1>>);
static_assert(std::is_same_v<cax_AllowStructAlg_Enum, omu_PrimEnum<cax_AllowStructAlg, 1>>);
static_assert(std::is_same_v<cax_MeshTransition_Enum, omu_PrimEnum<cax_MeshTransition, 1>>);
static_assert(std::is_same_v<cax_BodyPrecision_Enum, omu_PrimEnum<cax_BodyPrecision, 1>>);
static_assert(std::is_same_v<cax_BlendType_Enum, omu_PrimEnum<cax_BlendType, 1>>);
static_assert(std::is_same_v<gml_CompType_Enum, omu_PrimEnum<gml_CompType, 1>>);

// The message of the value error thrown by build(), or "" when nothing was thrown.
template <class F>
std::string ValueError(F build) {
    // Only the value error is caught. An exception of an unrelated type leaves the helper and
    // fails the calling test, so it can't be mistaken for a refusal.
    try {
        build();
    } catch (const omu_ValueErrorException& e) {
        // The text is copied into the returned string before the handler ends and the exception is
        // destroyed.
        return e.AsString().CStr();
    }
    return "";
}

template <class Enum>
int ValueOfName(const char* name) {
    // An unknown name throws from the constructor, so there is no return value for failure. The -1
    // in the table below is only a marker.
    return static_cast<int>(Enum(cow_String(name)).Get());
}

TEST(PrimEnums, NamesAreExactAndCaseSensitive) {
    struct Case {
        const char* name;
        // The lookup is wrapped in a function because a refused name throws; called directly, it
        // would abort the building of the table.
        std::function<int()> lookUp;
        int value;  // -1: rejected
    };
    // The names are taken as the tables spell them, which need not follow the type:
    // SACCURACY_UNKNOWN is accepted and SOACCURACY_UNKNOWN refused. In the last row the length 7
    // is passed explicitly, since a string built from the bare literal would stop at the NUL,
    // leave "POLAR" and be accepted as 1.
    const Case cases[] = {
        {"POLAR", [] { return ValueOfName<cax_StressRate_Enum>("POLAR"); }, 1},
        {"polar", [] { return ValueOfName<cax_StressRate_Enum>("polar"); }, -1},
        {"POLAR ", [] { return ValueOfName<cax_StressRate_Enum>("POLAR "); }, -1},
        {"POL", [] { return ValueOfName<cax_StressRate_Enum>("POL"); }, -1},
        {"SACCURACY_UNKNOWN", [] { return ValueOfName<cax_SoAccuracy_Enum>("SACCURACY_UNKNOWN"); }, 0},
        {"SOACCURACY_UNKNOWN", [] { return ValueOfName<cax_SoAccuracy_Enum>("SOACCURACY_UNKNOWN"); }, -1},
        {"UNKNOWN_ELEM_DELETION", [] { return ValueOfName<cax_ElemDeletion_Enum>("UNKNOWN_ELEM_DELETION"); }, 0},
        {"ELEM_DELETION_UNKNOWN", [] { return ValueOfName<cax_ElemDeletion_Enum>("ELEM_DELETION_UNKNOWN"); }, -1},
        {"TOLERANT", [] { return ValueOfName<cax_BodyPrecision_Enum>("TOLERANT"); }, 2},
        {"tolerant", [] { return ValueOfName<cax_BodyPrecision_Enum>("tolerant"); }, -1},
        {"VERTEX_TYPE", [] { return ValueOfName<gml_CompType_Enum>("VERTEX_TYPE"); }, 4},
        // A NUL inside the text ends no comparison early.
        {"POLAR\\0X", [] { return static_cast<int>(cax_StressRate_Enum(cow_String(std::string("POLAR\0X", 7))).Get()); }, -1},
    };
    for (const Case& c : cases) {
        if (c.value < 0) {
            EXPECT_THROW(c.lookUp(), omu_ValueErrorException) << c.name;
        } else {
            EXPECT_EQ(c.lookUp(), c.value) << c.name;
        }
    }
}

TEST(PrimEnums, ConversionBetweenEnumerationsGoesByName) {
    const cax_SeedStatus_Enum free(SEED_FREE);
    // The cast to the base class selects the constructor that converts by name. SEED_FREE is
    // missing from the seed type table, and this constructor's message does not list the
    // permissible names.
    EXPECT_EQ(ValueError([&] { cax_SeedType_Enum t(static_cast<const omu_PrimEnumBase&>(free)); }),
              "omu_PrimEnum(const omu_PrimEnumBase&) - str not allowed: SEED_FREE");
    // A name both tables hold converts.
    const omu_PrimEnum<cax_SeedStatus, 2> unknown(SDSTATUS_UNKNOWN);
    // Source and target are the same type here, so without the cast the copy constructor would run
    // and the lookup by name would go untested.
    const cax_SeedStatus_Enum again(static_cast<const omu_PrimEnumBase&>(unknown));
    EXPECT_EQ(again.Get(), SDSTATUS_UNKNOWN);
}

TEST(PrimEnums, ValuesOutsideTheTableAndEmptyTextsAreRefusedWithTheirMessage) {
    // The values 2 and -1 try both sides of the table. The message gives the refused number
    // followed by the names that would have been accepted.
    EXPECT_EQ(ValueError([] { cax_BlendType_Enum b(static_cast<cax_BlendType>(2)); }),
              "omu_PrimEnum(Enum) - Enum value not allowed: 2  Permissible: ROUND, CHAMFER");
    EXPECT_EQ(ValueError([] { cax_BlendType_Enum b(static_cast<cax_BlendType>(-1)); }),
              "omu_PrimEnum(Enum) - Enum value not allowed: -1  Permissible: ROUND, CHAMFER");
    // The braces matter: with parentheses around cow_String() this would declare a function,
    // nothing would be built and nothing thrown.
    EXPECT_EQ(ValueError([] { cax_BlendType_Enum b{cow_String()}; }),
              "omu_PrimEnum(const cow_String&) - str not allowed:   Permissible: ROUND, CHAMFER");
    EXPECT_EQ(ValueError([] { cax_BlendType_Enum b{cow_String("")}; }),
              "omu_PrimEnum(const cow_String&) - str not allowed:   Permissible: ROUND, CHAMFER");

    cax_BlendType_Enum chamfer(CHAMFER);
    // Unlike the constructors, SetValue reports a refusal by returning false, and the wrapper
    // keeps its earlier value. The lower-case "round" fails because names are case-sensitive here
    // too.
    EXPECT_FALSE(chamfer.SetValue(static_cast<cax_BlendType>(2)));
    EXPECT_FALSE(chamfer.SetValue("round"));
    EXPECT_EQ(chamfer.Get(), CHAMFER);
    EXPECT_EQ(chamfer.AsString(), cow_String("CHAMFER"));
}

TEST(PrimEnums, PermissibleValuesAndCopies) {
    const gml_CompType_Enum face(FACE_TYPE);
    // The map leads from each name to its number, here with five entries. ConstGet returns a
    // pointer, so it is checked before the first dereference.
    const cow_Map<cow_String, unsigned int> m = face.PermissibleValues();
    EXPECT_EQ(m.Size(), 5);
    ASSERT_NE(m.ConstGet(cow_String("CELL_TYPE")), nullptr);
    EXPECT_EQ(*m.ConstGet(cow_String("CELL_TYPE")), 1u);
    EXPECT_EQ(*m.ConstGet(cow_String("VERTEX_TYPE")), 4u);

    auto original = std::make_unique<gml_CompType_Enum>(COEDGE_TYPE);
    // Copy hands back a base-class pointer that the caller must delete, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<omu_Primitive> copy(original->Copy());
    // The original is changed and then destroyed, so a copy that still shared its value would show
    // CELL_TYPE or read freed memory instead of COEDGE_TYPE.
    original->SetValue(CELL_TYPE);
    original.reset();
    // The cast succeeds only if the copy is still the enumeration wrapper and not merely some
    // primitive.
    auto* asEnum = dynamic_cast<gml_CompType_Enum*>(copy.get());
    ASSERT_NE(asEnum, nullptr);
    EXPECT_EQ(asEnum->Get(), COEDGE_TYPE);
    EXPECT_EQ(asEnum->AsString(), cow_String("COEDGE_TYPE"));
}

TEST(PrimEnums, AStoredEnumerationReadsBackByNameAndAForeignNameIsRefused) {
    const cax_BodyPrecision_Enum tolerant(TOLERANT);
    const tst_StoredRecords stored([&](const cls_WriteVisitor& v) { tolerant.DBWrite(v); });
    // The record is found by the Uid of the object that wrote it, and the object read back takes
    // over that Uid along with the value.
    const cax_BodyPrecision_Enum back(stored.Visitor(tolerant.Uid()));
    EXPECT_EQ(back.Get(), TOLERANT);
    EXPECT_EQ(back.Uid(), tolerant.Uid());

    // A record naming a row of another table: the reading constructor's message.
    const cax_StressRate_Enum polar(POLAR);
    const tst_StoredRecords foreign([&](const cls_WriteVisitor& v) { polar.DBWrite(v); });
    // POLAR has the number 1, which lies below TOLERANT's 2 and could pass if records were matched
    // by number. The refusal shows that the stored name decides.
    EXPECT_EQ(ValueError([&] { cax_BodyPrecision_Enum p(foreign.Visitor(polar.Uid())); }),
              "omu_PrimEnum(const cls_ReadVisitor&) - str not allowed: POLAR  Permissible: BDYPRECISE_UNKNOWN, "
              "PRECISE, TOLERANT");
}

}  // namespace

}  // namespace CAE_TEST_FILE
