// omu_Table: a dense int-keyed table that reads unset keys as its default.
#include <gtest/gtest.h>

#include "app/omu/omu_Table.h"

namespace CAE_TEST_FILE {

TEST(OmuTable, UnsetAndNegativeKeysReadTheDefaultAndSettingGrowsTheTable) {
    omu_Table<int> t(-1);
    EXPECT_EQ(t.Get(0), -1);
    EXPECT_EQ(t.Get(-5), -1);
    t.Set(12, 3);
    EXPECT_EQ(t.Size(), 13);
    EXPECT_EQ(t[12], 3);
    EXPECT_EQ(t.Get(5), -1);   // a gap reads the default
    EXPECT_EQ(t.Get(13), -1);
    t.Set(-2, 9);              // ignored
    EXPECT_EQ(t.Size(), 13);
    t.Set(0, 7);
    EXPECT_EQ(t.Get(0), 7);
    t.Clear();
    EXPECT_EQ(t.Size(), 0);
    EXPECT_EQ(t.Get(12), -1);
}

}  // namespace CAE_TEST_FILE
