#include <gtest/gtest.h>

#include "app/lib/app_Libraries.h"
#include "cae/impl/CAE_Module.h"

namespace CAE_TEST_FILE {

namespace {

// Every case starts and ends with everything stopped; the counters are process-wide.

TEST(ModuleFrame, SecondInitializeOnlyCountsAndLastFinalizeStops) {
    int counter = 0;
    CAE_Module_initialize(counter);
    const int started = counter;
    EXPECT_EQ(started, CAE_Module_ComponentCount());
    EXPECT_EQ(started, 1 + 24 + 35);
    EXPECT_EQ(CAE_Module_AbsentCount(), 0) << "libcae loads every layer";
    EXPECT_TRUE(app_LibraryIsRunning("UTI_CoreUtils"));
    EXPECT_TRUE(app_LibraryIsRunning("Viewer_ModKer"));

    CAE_Module_initialize(counter);
    EXPECT_EQ(counter, started);
    CAE_Module_finalize(counter);
    EXPECT_EQ(counter, started);
    EXPECT_TRUE(app_LibraryIsRunning("Model_Database"));

    CAE_Module_finalize(counter);
    EXPECT_EQ(counter, 0);
    EXPECT_FALSE(app_LibraryIsRunning("UTI_CoreUtils"));
    EXPECT_FALSE(app_LibraryIsRunning("Viewer_ModKer"));
}

TEST(ModuleFrame, ModuleStartedOnItsOwnOutlivesTheLibrary) {
    int counter = 0;
    mut_initialize(counter);
    EXPECT_EQ(counter, 1);

    CAE_Module_initialize(counter);
    // mut was already up: the library starts every other component once.
    EXPECT_EQ(counter, CAE_Module_ComponentCount());

    CAE_Module_finalize(counter);
    EXPECT_EQ(counter, 1) << "mut keeps running until its own finalize";

    mut_finalize(counter);
    EXPECT_EQ(counter, 0) << "the second finalize of mut is the one that stops it";
}

TEST(ModuleFrame, FinalizeWithoutInitializeSwallowsTheNextInitialize) {
    int counter = 0;
    CAE_Module_finalize(counter);  // library counter falls to -1, nothing stops
    EXPECT_EQ(counter, 0);

    CAE_Module_initialize(counter);  // back to 0: starts nothing
    EXPECT_EQ(counter, 0);
    EXPECT_FALSE(app_LibraryIsRunning("UTI_CoreUtils"));

    CAE_Module_initialize(counter);  // this one starts everything
    EXPECT_EQ(counter, CAE_Module_ComponentCount());
    EXPECT_TRUE(app_LibraryIsRunning("UTI_CoreUtils"));

    CAE_Module_finalize(counter);
    EXPECT_EQ(counter, 0);
}

TEST(ModuleFrame, ModuleFinalizeWithoutInitializeOnlyMovesItsOwnCounter) {
    int counter = 0;
    skc_finalize(counter);  // skc counter -1
    EXPECT_EQ(counter, 0);
    skc_initialize(counter);  // back to 0, no start
    EXPECT_EQ(counter, 0);
    skc_initialize(counter);
    EXPECT_EQ(counter, 1);
    skc_finalize(counter);
    EXPECT_EQ(counter, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
