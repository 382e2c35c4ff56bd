/*
 * Checks that disabling floating point traps nests: the first disable saves the trap mask, and
 * only the matching last enable restores it. The mask belongs to the thread's floating point
 * environment, so the test puts back the traps it found.
 */
#include "app/omn/omn_FPE.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace CAE_TEST_FILE {

TEST(OmnFPE, SwitchesNestAndRestore) {
    const int original = omn_CurrentTrappedFPE();
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    const int trapped = omn_CurrentTrappedFPE();
    ASSERT_EQ(trapped & (FE_DIVBYZERO | FE_INVALID), FE_DIVBYZERO | FE_INVALID);

    omn_disableFPE();
    EXPECT_EQ(omn_CurrentTrappedFPE(), 0);
    // Volatile keeps the compiler from working out the division in advance.
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;  // no trap while disabled
    EXPECT_TRUE(r > 1e308);
    omn_disableFPE();  // nested
    EXPECT_EQ(omn_FPEDisableDepth(), 2);
    omn_enableFPE();
    EXPECT_EQ(omn_CurrentTrappedFPE(), 0);  // still inside the outer disable
    omn_enableFPE();
    EXPECT_EQ(omn_CurrentTrappedFPE(), trapped);
    omn_enableFPE();  // unmatched: nothing
    EXPECT_EQ(omn_CurrentTrappedFPE(), trapped);

    fedisableexcept(FE_ALL_EXCEPT);
    {
        // The guard disables on construction and enables on leaving the block, so the depth
        // returns to 0.
        omn_FPEDisabler guard;
        EXPECT_EQ(omn_FPEDisableDepth(), 1);
    }
    EXPECT_EQ(omn_FPEDisableDepth(), 0);
    if (original) feenableexcept(original);
}

}  // namespace CAE_TEST_FILE
