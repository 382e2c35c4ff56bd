/*
 * Checks the records that carry mesh settings: seeds, mesh controls, element parameters, the small
 * flag records and the sweep options, together with the enumeration tables their fields draw on.
 * Much of it fixes what copying, assignment and equality leave out, since these do not treat all
 * fields alike. Records that own heap blocks are tested inside an inner scope, with the live block
 * count compared before and after, so a lost block shows. The element parameters keep a flag
 * beside many of their numbers, and equality looks at the flags rather than the numbers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_MeshControlRecords.h"

namespace CAE_TEST_FILE {

namespace {

TEST(CaxSeedControls, ConstructorsAndDefaults) {
    // A ratio of 1.0 means no bias, and -1.0 marks a size or factor that nobody has set.
    const cax_SeedControls def;
    EXPECT_EQ(def.m_seedStatus, SDSTATUS_UNKNOWN);
    EXPECT_EQ(def.m_seedType, SDTYPE_UNKNOWN);
    EXPECT_EQ(def.m_lfRatio, 1.0);
    EXPECT_EQ(def.m_maxRelativeSag, -1.0);
    EXPECT_EQ(def.m_minElemSzFactor, -1.0);
    EXPECT_EQ(def.m_minElemSz, -1.0);
    EXPECT_EQ(def.m_numExplPosns, 0);
    EXPECT_EQ(def.m_explPosns, nullptr);

    // The type of the first argument selects the constructor: an int is a number of elements, a
    // double an approximate size. Writing 8.0 here would not give a seed by number.
    const cax_SeedControls byNumber(8, SEED_FIXED, USER_CREATOR);
    EXPECT_EQ(byNumber.m_seedType, SEED_BY_NUMBER);
    EXPECT_EQ(byNumber.m_numElems, 8);
    EXPECT_EQ(byNumber.m_lfRatio, 1.0);
    EXPECT_EQ(byNumber.m_seedStatus, SEED_FIXED);

    // The extra double after the count is the bias ratio, and its presence alone makes the type
    // SEED_BIASED.
    const cax_SeedControls biased(6, 1.5, SEED_FREE, SYSTEM_CREATOR);
    EXPECT_EQ(biased.m_seedType, SEED_BIASED);
    EXPECT_EQ(biased.m_lfRatio, 1.5);

    // The size constructor takes the seed type from the caller, and the element count stays 0.
    const cax_SeedControls bySize(0.25, SEED_FINER, USER_CREATOR, SEED_PART);
    EXPECT_EQ(bySize.m_seedType, SEED_PART);
    EXPECT_EQ(bySize.m_approxElemSz, 0.25);
    EXPECT_EQ(bySize.m_numElems, 0);

    // The full form infers nothing: the third argument is the ratio, and the type is taken as
    // given.
    const cax_SeedControls full(3, 0.5, 2.0, SEED_EXPLICIT, SEED_FREE, USER_CREATOR);
    EXPECT_EQ(full.m_numElems, 3);
    EXPECT_EQ(full.m_lfRatio, 2.0);
    EXPECT_EQ(full.m_seedType, SEED_EXPLICIT);
    EXPECT_EQ(full.m_minElemSz, -1.0);
}

TEST(CaxSeedControls, BiasSenseAndMinSize) {
    // Only a ratio above 1 gives a true sense; 1.0 itself and anything below it give false.
    const double ratios[] = {1.0, 0.5, 1.5};
    const bool sense[] = {false, false, true};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cax_SeedControls(4, ratios[i], SEED_FREE, USER_CREATOR).GetBiasSense(), sense[i]);

    cax_SeedControls s(2.0, SEED_FREE, USER_CREATOR, SEED_BY_SIZE);
    // The copy constructor recomputes the minimum size as factor times approximate size, here -1.0
    // * 2.0, even though the factor is unset.
    const cax_SeedControls copyUnset(s);  // factor -1.0: minimum size becomes -2.0
    EXPECT_EQ(copyUnset.m_minElemSz, -2.0);
    // The setter updates the derived size at once: 0.25 * 2.0 = 0.5.
    s.SetMinElemSzFactor(0.25);
    EXPECT_EQ(s.m_minElemSz, 0.5);

    // Assignment copies the minimum size as it is (no recomputation).
    cax_SeedControls odd(2.0, SEED_FREE, USER_CREATOR, SEED_BY_SIZE);
    // Writing the field directly makes it disagree with the factor, which is what lets the test
    // tell a plain copy from a recomputation.
    odd.m_minElemSz = 42.0;
    cax_SeedControls target;
    target = odd;
    EXPECT_EQ(target.m_minElemSz, 42.0);
    // In contrast to the assignment above, copy construction drops the 42.0 and computes -2.0
    // again.
    const cax_SeedControls copied(odd);
    EXPECT_EQ(copied.m_minElemSz, -2.0);
}

TEST(CaxSeedControls, ExplicitPositionsAreOwnedAndNeverShared) {
    // The inner scope makes the destructors run before the second count is taken, so a block that
    // any of the records failed to free would show.
    const long before = mem_LiveBlockCount();
    {
        double values[] = {0.1, 0.4, 0.9};
        cax_SeedControls a(3, SEED_FIXED, USER_CREATOR);
        a.SetExplPosns(cax_DoubleArray{3, values});
        ASSERT_EQ(a.m_numExplPosns, 3);
        // The record holds its own block, so the change to the caller's array on the next line
        // must not reach it.
        ASSERT_NE(a.m_explPosns, values);
        values[1] = 99.0;
        EXPECT_EQ(a.m_explPosns[1], 0.4);

        // Copies and assignments do not take the positions; records differing only in them are equal.
        const cax_SeedControls copy(a);
        EXPECT_EQ(copy.m_explPosns, nullptr);
        EXPECT_TRUE(copy == a);
        cax_SeedControls target(5, SEED_FREE, SYSTEM_CREATOR);
        double other[] = {0.5};
        target.SetExplPosns(cax_DoubleArray{1, other});
        // The target keeps the single position it had while taking the other fields of a. Its
        // positions therefore need not match the element count it has just received.
        target = a;
        EXPECT_EQ(target.m_numExplPosns, 1);
        EXPECT_EQ(target.m_explPosns[0], 0.5);

        // Replacing and clearing release the earlier block.
        a.SetExplPosns(cax_DoubleArray{1, other});
        a.SetExplPosns(cax_DoubleArray{0, nullptr});
        EXPECT_EQ(a.m_explPosns, nullptr);
        EXPECT_EQ(a.m_numExplPosns, 0);
        a.SetExplPosns(cax_DoubleArray{4, nullptr});  // a count without values gives none
        EXPECT_EQ(a.m_numExplPosns, 0);
        const cax_DoubleArray arr{2, values};
        // The overload taking a pointer copies like the other one, and a null pointer clears the
        // positions.
        a.SetExplPosns(&arr);
        EXPECT_EQ(a.m_numExplPosns, 2);
        a.SetExplPosns(static_cast<const cax_DoubleArray*>(nullptr));
        EXPECT_EQ(a.m_numExplPosns, 0);
    }
    EXPECT_EQ(mem_LiveBlockCount(), before);
}

TEST(CaxSeedControls, Equality) {
    const cax_SeedControls a(4, SEED_FREE, USER_CREATOR);
    cax_SeedControls b(4, SEED_FREE, USER_CREATOR);
    EXPECT_TRUE(a == a);
    EXPECT_TRUE(a == b);
    // The minimum size follows from the factor and the approximate size, so equality leaves it
    // out. The sag and the creator, changed below, do count.
    b.m_minElemSz = 17.0;  // not compared
    EXPECT_TRUE(a == b);
    b.m_maxRelativeSag = 0.1;
    EXPECT_TRUE(a != b);
    cax_SeedControls c(4, SEED_FREE, SYSTEM_CREATOR);
    EXPECT_FALSE(a == c);
}

TEST(CaxMeshControls, AlgorithmAndEquality) {
    cax_MeshControls m(HEX_TOPO, SWEEP_REV, MINIMUM_TRANS, ALLOW_STRUCT_ALG, 1.2);
    EXPECT_EQ(m.m_meshAlgorithm, MALGORITHM_UNKNOWN);
    m.SetMeshAlgorithm(MEDIAL_AXIS);
    // Setting the unknown algorithm is ignored, so the setter cannot clear an algorithm once it
    // has been chosen.
    m.SetMeshAlgorithm(MALGORITHM_UNKNOWN);
    EXPECT_EQ(m.m_meshAlgorithm, MEDIAL_AXIS);
    cax_MeshControls n(HEX_TOPO, SWEEP_REV, MINIMUM_TRANS, ALLOW_STRUCT_ALG, 1.2);
    EXPECT_TRUE(m != n);
    n.SetMeshAlgorithm(MEDIAL_AXIS);
    EXPECT_TRUE(m == n);
    // The growth ratio is compared without a useful tolerance: a change of 1e-7 already makes the
    // records differ.
    n.m_growthRatio = 1.2000001;
    EXPECT_TRUE(m != n);
    const cax_MeshControls zero;
    EXPECT_EQ(zero.m_meshTopology, 0);
    EXPECT_EQ(zero.m_growthRatio, 0.0);
}

TEST(CaxElemCtrlParams, DefaultsAndTypeName) {
    cax_ElemCtrlParams p;
    EXPECT_STREQ(p.GetElemType(), "NOT_APPLICABLE");
    EXPECT_EQ(p.m_lengthRatio, 0.1);
    EXPECT_EQ(p.m_weightFactor, 0.5);
    EXPECT_EQ(p.m_displHrGls, 1.0);
    EXPECT_EQ(p.m_quadraticBulkVisk, 1.0);
    EXPECT_FALSE(p.m_viscosityDefined);

    p.SetElemType("ABCDEFGHIJKLMNOPQRST");  // 20 characters: the first 15 stay
    EXPECT_STREQ(p.GetElemType(), "ABCDEFGHIJKLMNO");
    p.SetElemType("C3D8R");
    EXPECT_STREQ(p.GetElemType(), "C3D8R");
    // The new name ends at index 5, so index 6 would still hold the G of the longer name if the
    // setter copied only the characters it needs.
    EXPECT_EQ(p.m_elemType[6], '\0');  // nothing of the longer name left behind
    // A null name is accepted and gives an empty string, not the NOT_APPLICABLE of a new record.
    p.SetElemType(nullptr);
    EXPECT_STREQ(p.GetElemType(), "");
}

TEST(CaxElemCtrlParams, EqualityIgnoresRealsButNotFlags) {
    cax_ElemCtrlParams a, b;
    // The stiffness now differs, yet the records stay equal until the flag is raised. Code that
    // changes a number and relies on equality to notice must raise the flag or call
    // FlagDataChanges.
    b.SetHrGlsStiffness(5.0);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(b.m_hrGlsStiffnessDefined);  // setters leave the flags alone
    b.m_hrGlsStiffnessDefined = true;
    EXPECT_TRUE(a != b);
    cax_ElemCtrlParams c;
    c.m_quadraticBulkViskDefined = true;
    EXPECT_FALSE(a == c);
    cax_ElemCtrlParams d;
    d.SetElemType("S4R");
    EXPECT_FALSE(a == d);
    cax_ElemCtrlParams e;
    e.m_stressRate = SPIN;
    EXPECT_FALSE(a == e);
}

TEST(CaxElemCtrlParams, FlagDataChanges) {
    const cax_ElemCtrlParams ref;
    cax_ElemCtrlParams p;
    // The call compares the numbers of this record with those of the reference and raises a flag
    // for each that differs.
    p.FlagDataChanges(ref);
    EXPECT_TRUE(p == ref);  // a default record sets no flag

    p.SetLengthRatio(0.2);
    p.FlagDataChanges(ref);
    EXPECT_TRUE(p.m_lengthRatioDefined);
    // Equality compares the flags, so a record with just this one raised proves that none of the
    // others went up.
    cax_ElemCtrlParams onlyLength;
    onlyLength.m_lengthRatioDefined = true;
    EXPECT_TRUE(p == onlyLength);  // no other flag went up

    // The value is back at its default of 0.1, but the flag stays: it records that a change was
    // seen, not that one exists now.
    p.SetLengthRatio(0.1);
    p.FlagDataChanges(ref);
    EXPECT_TRUE(p.m_lengthRatioDefined);  // never cleared

    cax_ElemCtrlParams q;
    q.SetDrillingHrGls(1e-11);  // below the threshold
    q.SetRotHrGls(1.5);
    // The field is written directly, without a setter, and is still detected, because the call
    // looks at the values.
    q.m_viscosity = 0.3;
    q.m_weightFactor = 0.9;  // has no flag
    q.FlagDataChanges(ref);
    EXPECT_FALSE(q.m_drillingHrGlsDefined);
    EXPECT_TRUE(q.m_rotHrGlsDefined);
    EXPECT_TRUE(q.m_viscosityDefined);
    EXPECT_FALSE(q.m_displHrGlsDefined);
}

TEST(CaxElemControls, CommonLibraryAndOrderTable) {
    // Zero means unknown and is skipped, so 1, 0, 1 gives 1. Two different known values give 0,
    // and that conflict is final: in 1, 2, 1 the last value agrees with the first and the result
    // stays 0.
    struct Case {
        int a, b, c, expected;
    } cases[] = {{1, 0, 1, 1}, {1, 2, 0, 0}, {0, 0, 2, 2}, {0, 0, 0, 0},
                 {2, 2, 2, 2}, {0, 3, 0, 3}, {1, 1, 2, 0}, {0, 2, 2, 2}, {1, 2, 1, 0}};
    for (const auto& k : cases) {
        cax_ElemCtrlParams p1, p2, p3;
        p1.m_elemLibrary = static_cast<cax_ElemLibrary>(k.a);
        p2.m_elemLibrary = static_cast<cax_ElemLibrary>(k.b);
        p3.m_elemLibrary = static_cast<cax_ElemLibrary>(k.c);
        // The same numbers go into the geometric order, since both getters follow one rule. The 3
        // has no named order and still passes through as a number.
        p1.m_geomOrder = static_cast<cax_GeomOrder>(k.a);
        p2.m_geomOrder = static_cast<cax_GeomOrder>(k.b);
        p3.m_geomOrder = static_cast<cax_GeomOrder>(k.c);
        const cax_ElemControls ctl(p1, p2, p3);
        EXPECT_EQ(ctl.GetElemLibrary(), k.expected) << k.a << k.b << k.c;
        EXPECT_EQ(ctl.GetGeomOrder(), k.expected) << k.a << k.b << k.c;
    }
}

TEST(CaxElemControls, NamesAndEquality) {
    cax_ElemCtrlParams a, b, c;
    a.SetElemType("C3D8R");
    b.SetElemType("C3D6");
    c.SetElemType("C3D4");
    // The position of each argument decides its family: line, quad and hex first, then tri and
    // wedge, then tet.
    const cax_ElemControls ctl(a, b, c);
    EXPECT_STREQ(ctl.GetLineQuadHexElem(), "C3D8R");
    EXPECT_STREQ(ctl.GetTriWedgeElem(), "C3D6");
    EXPECT_STREQ(ctl.GetTetElem(), "C3D4");
    const cax_ElemControls def;
    EXPECT_STREQ(def.GetTetElem(), "NOT_APPLICABLE");
    EXPECT_TRUE(ctl != def);
    cax_ElemControls same(a, b, c);
    EXPECT_TRUE(ctl == same);
    // Changing same must not reach ctl. The records could not differ here if they shared their
    // parameters.
    same.m_tetParams.m_elemDeletion = ELEM_DELETION_ON;
    EXPECT_TRUE(ctl != same);
}

TEST(CaxFlagRecords, GeomSenseSeamCrackSweepOptions) {
    cax_ElemGeomSense s;
    EXPECT_TRUE(s.m_sense);
    const cax_ElemGeomSense f(false);
    EXPECT_TRUE(s != f);
    s = f;
    EXPECT_TRUE(s == f);
    EXPECT_TRUE(cax_SeamCrack() == cax_SeamCrack(true));
    EXPECT_TRUE(cax_SeamCrack() != cax_SeamCrack(false));

    const long before = mem_LiveBlockCount();
    {
        cax_SweepOptions o;
        EXPECT_EQ(o.m_centerOfTwist, nullptr);
        o.SetCenterOfTwist(cax_Point{1, 2, 3});
        o.SetCenterOfTwist(cax_Point{4, 5, 6});  // the earlier centre is released
        // Copying gives the new record a centre block of its own, as assignment does below. With a
        // shared pointer, both destructors would free the same block.
        cax_SweepOptions copy(o);
        ASSERT_NE(copy.m_centerOfTwist, o.m_centerOfTwist);
        EXPECT_EQ(copy.m_centerOfTwist->y, 5.0);
        cax_SweepOptions assigned;
        assigned = o;
        ASSERT_NE(assigned.m_centerOfTwist, o.m_centerOfTwist);
        EXPECT_EQ(assigned.m_centerOfTwist->z, 6.0);
    }
    EXPECT_EQ(mem_LiveBlockCount(), before);
}

TEST(CaxEnums, StoredNamesAndValues) {
    // The 21 enumerations, each table complete and consistent with the enumerators.
    int tables = 0;
    // The list of tables has no stored length; an entry with a null enumName ends it.
    for (const cax_EnumTable* t = cax_EnumTables; t->enumName; ++t) ++tables;
    EXPECT_EQ(tables, 21);

    struct Case {
        const cax_EnumName* table;
        int value;
        const char* name;
    } cases[] = {
        {cax_SeedStatus_Names, SEED_FIXED, "SEED_FIXED"},
        {cax_SeedCreator_Names, 0, "SDCREATOR_UNKNOWN"},
        {cax_SeedType_Names, SEED_PART, "SEED_PART"},
        {cax_MeshTopology_Names, 12, "TRI_TET"},
        {cax_MeshTopology_Names, 9, "QUAD_HEX_TRANS"},
        {cax_MeshTechnique_Names, 6, "BOTTOM_UP"},
        {cax_MeshAlgorithm_Names, 4, "NEW_TET_ALGORITHM"},
        {cax_MeshTransition_Names, 2, "DEFAULT_TRANS"},
        {cax_AllowStructAlg_Names, 2, "DISALLOW_STRUCT_ALG"},
        {cax_GeomOrder_Names, 2, "SECOND_ORDER"},
        {cax_ElemLibrary_Names, 3, "STD_EXP"},
        {cax_KinematicSplit_Names, 3, "CENTROID"},
        {cax_HourglassControl_Names, 6, "DEFAULT_HRGLSCTRL"},
        {cax_DistortionControl_Names, 3, "DISTCTRL_DEFAULT"},
        {cax_SoAccuracy_Names, 0, "SACCURACY_UNKNOWN"},
        {cax_SoAccuracy_Names, 1, "SOACCURACY_ON"},
        {cax_StressRate_Names, 2, "SPIN"},
        {cax_ElemDeletion_Names, 0, "UNKNOWN_ELEM_DELETION"},
        {cax_PropertyKind_Names, 13, "PROPERTY_DEL_SEAM_CRACK"},
        {cax_PropertyKind_Names, 10, "PROPERTY_ELEM_GEOM_SENSE"},
        {cax_PartPropKind_Names, 2, "DEL_PART_PROPERTY_SEED"},
        {cax_MigrationType_Names, 0, "SPLIT_VOLATILE"},
        {cax_MigrationType_Names, 6, "MERGE_CUSTOM"},
        {cax_BodyPrecision_Names, 2, "TOLERANT"},
        {cax_BlendType_Names, 0, "ROUND"},
        {cax_BlendType_Names, 1, "CHAMFER"},
    };
    // Each row is checked in both directions. The name lookup is asserted first so that a null is
    // not compared as text, and v starts at -99, a value no row uses.
    for (const auto& c : cases) {
        ASSERT_NE(cax_EnumToName(c.table, c.value), nullptr) << c.name;
        EXPECT_STREQ(cax_EnumToName(c.table, c.value), c.name);
        int v = -99;
        EXPECT_TRUE(cax_EnumFromName(c.table, c.name, &v));
        EXPECT_EQ(v, c.value);
    }
    // The four values run from 0 to 3, so 4 is the first without a name. The lookup by name is
    // case sensitive and leaves its output alone when it fails.
    EXPECT_EQ(cax_EnumToName(cax_SeedStatus_Names, 4), nullptr);
    int v = 5;
    EXPECT_FALSE(cax_EnumFromName(cax_SeedStatus_Names, "SEED_free", &v));
    EXPECT_EQ(v, 5);

    // Sizes of the tables: every value from 0 up without gaps.
    struct Size {
        const cax_EnumName* table;
        int count;
    } sizes[] = {{cax_SeedStatus_Names, 4},     {cax_SeedCreator_Names, 3},       {cax_SeedType_Names, 6},
                 {cax_MeshTopology_Names, 13},  {cax_MeshTechnique_Names, 7},     {cax_MeshAlgorithm_Names, 5},
                 {cax_MeshTransition_Names, 3}, {cax_AllowStructAlg_Names, 3},    {cax_GeomOrder_Names, 3},
                 {cax_ElemLibrary_Names, 4},    {cax_KinematicSplit_Names, 4},    {cax_HourglassControl_Names, 7},
                 {cax_DistortionControl_Names, 4}, {cax_SoAccuracy_Names, 3},     {cax_StressRate_Names, 3},
                 {cax_ElemDeletion_Names, 4},   {cax_PropertyKind_Names, 14},     {cax_PartPropKind_Names, 3},
                 {cax_MigrationType_Names, 7},  {cax_BodyPrecision_Names, 3},     {cax_BlendType_Names, 2}};
    for (const auto& s : sizes) {
        int n = 0;
        // The value must equal the row's position, which is what allows a value to serve as an
        // index into its table. A row with a null name ends the walk.
        for (const cax_EnumName* e = s.table; e->name; ++e, ++n) EXPECT_EQ(e->value, n) << e->name;
        EXPECT_EQ(n, s.count);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
