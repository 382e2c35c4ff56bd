// The id table of loads and saves: insertion, lookup and removal in a table that grows, including
// removals inside runs of colliding entries; every id keeps its value.
#include <gtest/gtest.h>

#include <random>
#include <map>

#include "app/cls/cls_UidTable.h"

namespace CAE_TEST_FILE {

namespace {

TEST(UidTable, AgreesWithAnOrderedMapThroughInsertsAndErases) {
    cls_UidTable set;
    std::map<std::uint64_t, std::uint64_t> model;
    std::mt19937_64 rng(17);
    // Small ids collide often in a small table; large random ones spread.
    auto draw = [&](int k) { return k % 2 ? 1 + rng() % 300 : 1 + (rng() >> 1); };
    for (int k = 0; k < 20000; ++k) {
        const std::uint64_t id = draw(k);
        if (rng() % 3 == 0) {
            set.Erase(id);
            model.erase(id);
        } else {
            const auto added = model.emplace(id, id * 3);
            const auto got = set.Insert(id, id * 3);
            EXPECT_EQ(got.second, added.second);
            EXPECT_EQ(got.first, added.first->second);
        }
    }
    EXPECT_EQ(set.Size(), model.size());
    for (std::uint64_t id = 1; id <= 300; ++id) EXPECT_EQ(set.Contains(id), model.count(id) > 0) << id;
    for (const auto& [id, value] : model) {
        ASSERT_NE(set.Find(id), nullptr);
        EXPECT_EQ(*set.Find(id), value);
    }
    EXPECT_FALSE(set.Insert(0).second);   // 0 is no object
    EXPECT_FALSE(set.Contains(0));
    set.Clear();
    EXPECT_EQ(set.Size(), 0u);
    EXPECT_FALSE(set.Contains(model.begin()->first));
}

}  // namespace

}  // namespace CAE_TEST_FILE
