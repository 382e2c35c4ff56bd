// Fresh persistent ids: drawn by several threads at once (each from blocks of the one sequence
// it takes for itself), they never repeat, are never nil and survive signed 64-bit storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/cls/cls_Uid.h"

namespace CAE_TEST_FILE {

namespace {

TEST(Uid, IdsDrawnByManyThreadsAtOnceAreDistinctNonNilAndBelowTwoToThe63) {
    constexpr int kThreads = 8;
    // Not a multiple of a block: each thread ends inside one, and the next draws go on from there.
    constexpr int kEach = 40001;
    std::vector<std::vector<std::uint64_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            drawn[t].reserve(2 * kEach);
            for (int k = 0; k < kEach; ++k) drawn[t].push_back(cls_Uid::NewValue());
            // Objects made as well as bare values.
            for (int k = 0; k < kEach; ++k) drawn[t].push_back(cls_Uid().Value());
        });
    for (std::thread& t : threads) t.join();
    // And the main thread's own, before and after theirs.
    std::vector<std::uint64_t> all{cls_Uid::AllocateUid().Value()};
    for (const auto& d : drawn) all.insert(all.end(), d.begin(), d.end());
    all.push_back(cls_Uid::NewValue());
    ASSERT_EQ(all.size(), 2u * kThreads * kEach + 2u);
    for (std::uint64_t v : all) {
        ASSERT_NE(v, 0u);
        ASSERT_LT(v, std::uint64_t{1} << 63);
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an id was drawn twice";
}

}  // namespace

}  // namespace CAE_TEST_FILE
