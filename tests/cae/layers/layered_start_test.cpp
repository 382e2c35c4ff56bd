// The library's start in a program that loads only the lowest layers (this suite links the
// foundation and the application libraries, not libcae): it starts what is there, counts only
// that, and stops it all again.
#include <gtest/gtest.h>

#include "app/lib/app_Libraries.h"
#include "cae/impl/CAE_Module.h"

namespace CAE_TEST_FILE {

namespace {

TEST(LayeredStart, StartsAndStopsOnlyTheComponentsOfTheLoadedLayers) {
    EXPECT_EQ(CAE_Module_AbsentCount(), 35) << "no module layer is loaded in this program";
    EXPECT_EQ(CAE_Module_ComponentCount(), 1 + 24);
    int counter = 0;
    CAE_Module_initialize(counter);
    EXPECT_EQ(counter, CAE_Module_ComponentCount());
    EXPECT_TRUE(app_LibraryIsRunning("Viewer_ModKer"));
    CAE_Module_finalize(counter);
    EXPECT_EQ(counter, 0);
    EXPECT_FALSE(app_LibraryIsRunning("UTI_CoreUtils"));
}

}  // namespace

}  // namespace CAE_TEST_FILE
