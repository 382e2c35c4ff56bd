/*
 * Checks that a copied map keeps its own contents once either side is changed by an insert, a
 * removal or a clear, and that lookup gives back the stored pointers.
 */
#include <gtest/gtest.h>

#include "app/mdl/mdl_MapInt2ObjCow.h"

namespace CAE_TEST_FILE {

TEST(MdlMapInt2ObjCow, CopiesShareUntilWritten) {
    int a = 1, b = 2, c = 3;
    mdl_MapInt2ObjCow<int> m;
    EXPECT_TRUE(m.IsEmpty());
    m.Insert(5, &a);
    m.Insert(1, &b);
    mdl_MapInt2ObjCow<int> copy = m;
    copy.Insert(1, &c);
    copy.Remove(5);
    EXPECT_EQ(m.Find(1), &b);
    EXPECT_EQ(m.Find(5), &a);
    EXPECT_EQ(copy.Find(1), &c);
    EXPECT_EQ(copy.Find(5), nullptr);
    std::vector<int> keys;
    for (const auto& [k, v] : m) keys.push_back(k);
    // Iteration goes by ascending key, although 5 was inserted first.
    EXPECT_EQ(keys, (std::vector<int>{1, 5}));
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(copy.Size(), 1);
}

}  // namespace CAE_TEST_FILE
