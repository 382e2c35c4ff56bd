// The id set that a load keeps of the objects it created: insertion, lookup and removal in a
// table that grows, including removals inside runs of colliding entries.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "app/cls/cls_UidSet.h"

namespace {

TEST(UidSet, AgreesWithAnOrderedSetThroughInsertsAndErases) {
    cls_UidSet set;
    std::set<std::uint64_t> model;
    std::mt19937_64 rng(17);
    // Small ids collide often in a small table; large random ones spread.
    auto draw = [&](int k) { return k % 2 ? 1 + rng() % 300 : 1 + (rng() >> 1); };
    for (int k = 0; k < 20000; ++k) {
        const std::uint64_t id = draw(k);
        if (rng() % 3 == 0) {
            set.Erase(id);
            model.erase(id);
        } else {
            EXPECT_EQ(set.Insert(id), model.insert(id).second);
        }
    }
    EXPECT_EQ(set.Size(), model.size());
    for (std::uint64_t id = 1; id <= 300; ++id) EXPECT_EQ(set.Contains(id), model.count(id) > 0) << id;
    for (std::uint64_t id : model) EXPECT_TRUE(set.Contains(id));
    EXPECT_FALSE(set.Insert(0));   // 0 is no object
    EXPECT_FALSE(set.Contains(0));
    set.Clear();
    EXPECT_EQ(set.Size(), 0u);
    EXPECT_FALSE(set.Contains(*model.begin()));
}

}  // namespace
