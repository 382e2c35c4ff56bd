#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "app/nex/nex_AssertException.h"
#include "app/omu/omu_VaryMatrixUint.h"

namespace CAE_TEST_FILE {

TEST(OmuVaryMatrixUint, RowsGrowPastTheirInitialWidth) {
    omu_VaryMatrixUint table(3, 2);
    EXPECT_EQ(table.NumRows(), 3);
    for (unsigned v = 0; v < 5; ++v) table.Append(1, 10 + v);
    table.Append(2, 7);
    EXPECT_EQ(table.RowLength(0), 0);
    EXPECT_EQ(table.RowLength(1), 5);
    EXPECT_EQ(table.Entry(1, 4), 14u);
    EXPECT_EQ(table.Entry(2, 0), 7u);
    std::ostringstream dump;
    table.Dump(dump);
    EXPECT_EQ(dump.str(), "Row 0:\nRow 1: 10 11 12 13 14\nRow 2: 7\n");
    EXPECT_THROW(table.Append(3, 1), nex_AssertException);
    EXPECT_THROW(table.Entry(2, 1), nex_AssertException);
    EXPECT_THROW(table.RowLength(-1), nex_AssertException);
}

// A table rebuilt the way the lookup tables of the mesh data model build theirs: cleared,
// sized, rows added, growth set, then filled.
TEST(OmuVaryMatrixUint, RebuiltTableFollowsItsGrowthSettings) {
    omu_VaryMatrixUint table(2, 3);
    table.Append(1, 5);
    table.ClearAll();
    EXPECT_EQ(table.NumRows(), 0);
    table.setSize(4);
    EXPECT_EQ(table.NumRows(), 0);
    EXPECT_GE(table.RowListCapacity(), 4);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(table.AddRow(), r);
    table.SetRowListGrowth(1.5);
    table.SetInitialRowWidth(2);
    table.SetRowGrowth(2.0);
    std::vector<int> capacities;
    for (unsigned v = 0; v < 5; ++v) {
        table.Add(3, v);
        capacities.push_back(table.RowCapacity(3));
    }
    EXPECT_EQ(capacities, (std::vector<int>{2, 2, 4, 4, 8}));
    EXPECT_EQ(table.Entry(3, 4), 4u);
    EXPECT_EQ(table.RowLength(0), 0);
    // The row list grows by its factor once the reserved rows are used.
    const int before = table.RowListCapacity();
    table.AddRow();
    EXPECT_EQ(table.RowListCapacity(), std::max(before + 1, static_cast<int>(before * 1.5)));
    // Settings that would not grow are refused and leave the setting.
    EXPECT_THROW(table.SetRowGrowth(1.0), nex_AssertException);
    EXPECT_THROW(table.SetRowListGrowth(0.5), nex_AssertException);
    EXPECT_THROW(table.SetInitialRowWidth(0), nex_AssertException);
    EXPECT_EQ(table.RowGrowth(), 2.0);
    EXPECT_EQ(table.InitialRowWidth(), 2);
    EXPECT_THROW(table.Add(5, 1), nex_AssertException);
}

}  // namespace CAE_TEST_FILE
