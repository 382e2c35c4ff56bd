/*
 * Checks that nested initialize and finalize calls share one mut_MeshOutcome singleton, which
 * keeps its recorded data until the last matching finalize.
 */
#include <gtest/gtest.h>

#include "app/omi/omi_Singleton.h"
#include "cae/impl/CAE_Module.h"
#include "mut/impl/mut_MeshOutcome.h"

namespace CAE_TEST_FILE {

namespace {

TEST(MutModule, OutcomeLivesUntilTheLastFinalize) {
    int counter = 0;
    mut_initialize(counter);
    mut_initialize(counter);
    // Two calls leave 1, not 2, and the first finalize also leaves 1, so counter is no nesting
    // depth.
    EXPECT_EQ(counter, 1);

    omi_Singleton<mut_MeshOutcome>::Instance().SetConflictFailure(7u);
    ASSERT_NE(omi_SingletonBase<mut_MeshOutcome>::Instance(), nullptr);

    mut_finalize(counter);
    EXPECT_EQ(counter, 1);
    ASSERT_NE(omi_SingletonBase<mut_MeshOutcome>::Instance(), nullptr) << "one finalize is not enough";
    EXPECT_TRUE(omi_SingletonBase<mut_MeshOutcome>::Instance()->SeedConflictFailure(7u));

    mut_finalize(counter);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(omi_SingletonBase<mut_MeshOutcome>::Instance(), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
