/*
 * Checks that blocks from the different allocation functions and class operators are all counted
 * by one live block counter and can be released, and that tracker phases behave as a stack. The
 * counter is compared with its value at the start of the test, since other code may hold blocks.
 */
#include "app/mem/mem_Alloc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/mem/mem_AllocationOperators.h"
#include "app/mem/mem_AllocationOperatorsTiny.h"
#include "app/mem/mem_Tracker_Interface.h"

namespace CAE_TEST_FILE {

namespace {
struct Obj : mem_AllocationOperators {
    int v[4] = {1, 2, 3, 4};
};
struct Tiny : mem_AllocationOperatorsTiny {
    double d = 2.5;
};
}  // namespace

TEST(MemAlloc, EveryEntryPointGoesBackWithFree) {
    const long before = mem_LiveBlockCount();
    void* a = mem_Malloc(10);
    void* b = mem_Calloc(4, 8);
    void* c = mem_OperatorNewThrowBuiltin(32);
    void* d = mem_OperatorNewTinyThrow(8);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(std::memcmp(b, "\0\0\0\0\0\0\0\0", 8), 0);
    a = mem_Realloc(a, 1000);
    ASSERT_NE(a, nullptr);
    // Realloc replaces a block without adding one, so the four allocations still count as four.
    EXPECT_EQ(mem_LiveBlockCount(), before + 4);
    for (void* p : {a, b, c, d}) mem_Free(p);
    mem_Free(nullptr);
    EXPECT_EQ(mem_LiveBlockCount(), before);

    Obj* o = new Obj;
    Tiny* t = new Tiny;
    // An array is one block however many elements it has, so the three new expressions add three.
    Obj* arr = new Obj[3];
    EXPECT_EQ(mem_LiveBlockCount(), before + 3);
    EXPECT_EQ(o->v[3], 4);
    EXPECT_EQ(t->d, 2.5);
    delete o;
    delete t;
    delete[] arr;
    EXPECT_EQ(mem_LiveBlockCount(), before);
}

TEST(MemAlloc, TrackerPhasesNest) {
    mem_Tracker_Interface::EnterPhase("Acis", 0);
    mem_Tracker_Interface::EnterPhase("Inner", 0);
    EXPECT_EQ(mem_Tracker_Interface::Depth(), 2);
    EXPECT_STREQ(mem_Tracker_Interface::CurrentPhase(), "Inner");
    mem_Tracker_Interface::ExitPhase(0);
    EXPECT_STREQ(mem_Tracker_Interface::CurrentPhase(), "Acis");
    mem_Tracker_Interface::ExitPhase(0);
    mem_Tracker_Interface::ExitPhase(0);  // unmatched exit is harmless
    EXPECT_EQ(mem_Tracker_Interface::Depth(), 0);
    // The number of entries stays on record after the phase has been left.
    EXPECT_EQ(mem_Tracker_Interface::PhaseEntries("Acis"), 1);
}

}  // namespace CAE_TEST_FILE
