// The colour context of the b-rep display: its defaults, the search for a colour number, the
// bound of the writable numbers and what a copy carries.
#include <gtest/gtest.h>

#include "app/nex/nex_AssertException.h"
#include "brp/impl/brp_ColorGC.h"

namespace CAE_TEST_FILE {

namespace {

const g3d_Color kWhite(1, 1, 1, 1), kYellow(1, 1, 0, 1), kRed(1, 0, 0, 1), kBlack(0, 0, 0, 1), kGrey(0.5f, 0.5f, 0.5f, 1);

TEST(BrpColorGC, DefaultsAndColorIndex) {
    const brp_ColorGC gc;
    EXPECT_EQ(gc.BodyColor(), kWhite);
    for (unsigned n = 1; n < 255; ++n) ASSERT_EQ(gc.Color(n), kYellow) << n;
    EXPECT_EQ(gc.Color(255), kRed);
    EXPECT_EQ(gc.ColorIndex(kWhite), 0);
    EXPECT_EQ(gc.ColorIndex(kYellow), 1);
    EXPECT_EQ(gc.ColorIndex(kGrey), 1);   // the first unset number
    EXPECT_EQ(brp_ColorGC(kGrey).BodyColor(), kGrey);
}

TEST(BrpColorGC, ColorIndexFindsTheColourThenAFreeNumberThenNothing) {
    brp_ColorGC gc;
    gc.SetRegularColor(7, kGrey);
    EXPECT_EQ(gc.ColorIndex(kGrey), 7);
    EXPECT_EQ(gc.ColorIndex(kBlack), 1);
    gc.SetRegularColor(1, kRed);
    EXPECT_EQ(gc.ColorIndex(kBlack), 2);   // 1 is set now
    // Every regular number written with colours other than the one searched: nothing is left.
    for (unsigned n = 1; n < 255; ++n) gc.SetRegularColor(n, g3d_Color(0, 0, float(n) / 255.0f, 1));
    EXPECT_EQ(gc.ColorIndex(kGrey), -1);
    EXPECT_EQ(gc.ColorIndex(g3d_Color(0, 0, 9.0f / 255.0f, 1)), 9);
}

TEST(BrpColorGC, NumbersFrom255AreRefusedAndChangeNothing) {
    brp_ColorGC gc;
    const brp_ColorGC before = gc;
    try {
        gc.SetRegularColor(255, kGrey);
        FAIL() << "255 was accepted";
    } catch (const nex_AssertException& e) {
        EXPECT_EQ(e.AsString(), atr_String("color_num < brp_MAX_REG_COLOR_NUM"));
        EXPECT_EQ(e.File(), cow_String("brp/impl/brp_ColorGC"));
        EXPECT_EQ(e.Line(), 68);
    }
    EXPECT_THROW(gc.SetRegularColor(1000, kGrey), nex_AssertException);
    for (unsigned n = 0; n < 255; ++n) ASSERT_EQ(gc.Color(n), before.Color(n)) << n;
    EXPECT_EQ(gc.Color(255), kRed);
    EXPECT_EQ(gc.ColorIndex(kGrey), 1);
    gc.SetRegularColor(254, kGrey);
    EXPECT_EQ(gc.Color(254), kGrey);
    EXPECT_TRUE(gc.IsSet(254));
    gc.SetRegularColor(0, kGrey);   // 0 is the body colour
    EXPECT_EQ(gc.BodyColor(), kGrey);
}

TEST(BrpColorGC, ACopyLeavesColour255BlackAndAnAssignmentKeepsItsOwn) {
    brp_ColorGC red;   // colour 255 is red by default
    red.SetRegularColor(3, kGrey);
    red.SetBodyColor(kBlack);
    const brp_ColorGC copy(red);
    EXPECT_EQ(copy.Color(255), kBlack);
    for (unsigned n = 0; n < 255; ++n) {
        ASSERT_EQ(copy.Color(n), red.Color(n)) << n;
        ASSERT_EQ(copy.IsSet(n), red.IsSet(n)) << n;
    }
    brp_ColorGC assigned(kWhite);
    assigned = copy;
    EXPECT_EQ(assigned.Color(255), kRed);
    EXPECT_EQ(assigned.Color(3), kGrey);
    assigned = assigned;
    EXPECT_EQ(assigned.Color(3), kGrey);
}

}  // namespace

}  // namespace CAE_TEST_FILE
