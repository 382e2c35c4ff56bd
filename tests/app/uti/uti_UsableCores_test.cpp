/*
 * Checks that core counts are derived correctly from a quota text and from the calling thread's
 * affinity mask. The quota half feeds fixed strings to a parser and needs nothing from the
 * machine. The affinity half compares against what the kernel reports, narrows the thread to one
 * core, and must put the old mask back before the last check.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string>
#include <thread>

#include "app/uti/uti_UsableCores.h"

namespace CAE_TEST_FILE {

namespace {

TEST(uti_UsableCores, ReadsTheQuotaOfBothGroupFormats) {
    struct Case {
        const char* text;
        std::optional<int> cores;
        // Says what a failing row would mean and is printed with the text, as the rows share one
        // expectation.
        const char* fault;
    };
    const Case cases[] = {
        {"200000 100000", 2, "two cores' time"},
        {"150000 100000", 2, "a part core rounds up, not down to one"},
        {"50000 100000", 1, "less than a core is still one"},
        {"100000 100000", 1, "a whole core is not rounded up to two"},
        {"max 100000", std::nullopt, "v2: no quota"},
        {"-1 100000", std::nullopt, "v1: no quota"},
        {" 100000", std::nullopt, "v1: the quota file missing"},
        {"", std::nullopt, "no group file at all"},
        {"200000 0", std::nullopt, "a period of nothing"},
        {"2e5x 100000", std::nullopt, "a quota that is not a number"},
    };
    for (const Case& c : cases) EXPECT_EQ(uti_QuotaCores(c.text), c.cores) << c.fault << ": '" << c.text << "'";
}

TEST(uti_UsableCores, FollowsTheAffinityOfTheCaller) {
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    const int all = uti_UsableCores();
    EXPECT_GE(all, 1);
    EXPECT_LE(all, CPU_COUNT(&before));
    if (std::thread::hardware_concurrency() > 0) {
        EXPECT_LE(all, static_cast<int>(std::thread::hardware_concurrency()));
    }
    // Pinned to one core of those it had, the caller may run on that one alone.
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    // Kept in a variable so that the mask is restored before an expectation can report.
    const int pinned = uti_UsableCores();
    ::sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(uti_UsableCores(), all);
}

}  // namespace

}  // namespace CAE_TEST_FILE
