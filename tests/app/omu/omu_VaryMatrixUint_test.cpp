#include <gtest/gtest.h>

#include <sstream>

#include "app/nex/nex_AssertException.h"
#include "app/omu/omu_VaryMatrixUint.h"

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
