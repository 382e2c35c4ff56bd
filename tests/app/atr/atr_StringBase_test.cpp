// Numbers written by the string class for messages: the shortest text that reads back as the
// same value, the same text every time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/atr/atr_StringBase.h"

namespace CAE_TEST_FILE {

namespace {

TEST(AtrStringBase, RealsReadBackAsTheSameValue) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{10.0, "10"},         {0.1, "0.1"},     {-2.5e-7, "-2.5e-07"}, {1e300, "1e+300"},
                          {-0.0, "-0"},         {1.0 / 3.0, "0.3333333333333333"},
                          {std::nan(""), "nan"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}};
    for (const Case& c : cases) {
        EXPECT_EQ(atr_StringBase(c.value).Text(), c.text) << c.text;
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::stod(atr_StringBase(c.value).Text()), c.value) << c.text;
        }
    }
    const double tiny = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(std::strtod(atr_StringBase(tiny).Text().c_str(), nullptr), tiny);   // stod refuses subnormals
    EXPECT_EQ(atr_StringBase(-7).Text(), "-7");
    EXPECT_EQ(atr_StringBase(123456789012L).Text(), "123456789012");
    // Into a message as the messages take it.
    atr_String message("Length of edge = %s");
    message.ReplaceNonTranslated("%s", atr_StringBase(12.5));
    EXPECT_EQ(message, "Length of edge = 12.5");
}

}  // namespace

}  // namespace CAE_TEST_FILE
