// The solver's element-type table and the geometric check of one element.
#include <gtest/gtest.h>

#include "app/eqc/eqc_BasicElemClassData.h"
#include "app/eqc/eqc_BasicElemJeltvTable.h"
#include "app/eqc/eqc_BasicElemQualChecks.h"
#include "app/eqc/eqc_ElementQualityChecks.h"

namespace CAE_TEST_FILE {

// The type code is read from words[3], the fourth word of the array that GetJeltv fills.
TEST(EqcJeltvTable, CodesOfTheTypeFamilies) {
    const struct {
        const char* name;
        int code;
    } cases[] = {{"R3D4", 101},    {"RB3D2", 102},  {"CONN3D2", 103}, {"GK3D2", 104}, {"ACIN2D3", 105},
                 {"ACIN3D4", 412}, {"COH3D8", 424}, {"C3D8R", 61},    {"C3D20R", 62}, {"S3", 31},
                 {"C3D10M", 52},   {"GK3D18", 262}, {"B31", 21}};
    for (const auto& c : cases) {
        // A fresh array for each row keeps a code left by the previous lookup from passing for
        // this one.
        eqc_JeltvArray j;
        ASSERT_TRUE(eqc_BasicElemJeltvTable::Instance().GetJeltv(c.name, j)) << c.name;
        EXPECT_EQ(j.words[3], c.code) << c.name;
    }
    eqc_JeltvArray j;
    // The 7 is a marker: a lookup that fails, for an unknown or an empty name, must leave the
    // caller's array as it was.
    j.words[3] = 7;
    EXPECT_FALSE(eqc_BasicElemJeltvTable::Instance().GetJeltv("NOSUCH", j));
    EXPECT_FALSE(eqc_BasicElemJeltvTable::Instance().GetJeltv("", j));
    EXPECT_EQ(j.words[3], 7);
}

// Node 6 counts from zero: it is the triple 1, 1, 0.05. The same element gives -1 with the
// improved checks on and 0 with them off.
TEST(EqcQualChecks, WarningFollowsTheImprovedChecksFlag) {
    // Unit cube with node 6 lowered to z = 0.05: smallest nodal determinant 0.05 of the largest.
    const double xyz[24] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0.05, 0, 1, 1};
    const double params[3] = {1, 0, 0};
    eqc_JeltvArray j;
    ASSERT_TRUE(eqc_BasicElemJeltvTable::Instance().GetJeltv("C3D8R", j));
    const eqc_InterpolatorArray interp = eqc_BasicElemClassData("C3D8R").InitializeInterpolators();
    eqc_ElementQualityChecks& flags = eqc_ElementQualityChecks::Instance();
    // The instance is shared by the whole process and may have been refreshed before, so the count
    // is compared with this starting value.
    const unsigned refreshes = flags.RefreshCount();
    EXPECT_EQ(eqc_BasicElemQualChecks().CheckElementQuality(j, interp, xyz, params), -1);
    flags.SetImprovedChecksPreference(false);
    EXPECT_EQ(eqc_BasicElemQualChecks().CheckElementQuality(j, interp, xyz, params), -1);  // not refreshed yet
    flags.UpdateImprovedChecksFlag();
    EXPECT_EQ(eqc_BasicElemQualChecks().CheckElementQuality(j, interp, xyz, params), 0);
    // Turns the preference on again and refreshes, so the shared instance does not carry the off
    // state into later tests. This is the second refresh, hence the + 2 below.
    flags.SetImprovedChecksPreference(true);
    flags.UpdateImprovedChecksFlag();
    EXPECT_EQ(flags.RefreshCount(), refreshes + 2);
    // A type without interpolators passes whatever it is given.
    EXPECT_EQ(eqc_BasicElemQualChecks().CheckElementQuality(j, eqc_InterpolatorArray(), xyz, params), 0);
}

}  // namespace CAE_TEST_FILE
