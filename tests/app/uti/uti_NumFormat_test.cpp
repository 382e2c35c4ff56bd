/*
 * Formats doubles under a kind, two numeric settings and a trim flag, and compares the exact text.
 * The table fixes the rules for rounding, exponents and trimming. The other tests cover values
 * that are not finite and settings changed on an existing format.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/uti/uti_NumFormat.h"

namespace CAE_TEST_FILE {

namespace {

// `second` bounds the digits before the point and `third` gives the decimals. With second = 3, 999
// is written plainly and 1000 as "1.0e+03". `trim` drops trailing zeros, and the point if nothing
// follows it.
struct Case {
    int kind, second, third;
    bool trim;
    double value;
    const char* text;
};

TEST(uti_NumFormat, WritesEachKindAsDocumented) {
    // A value that rounds to zero loses its minus sign, and a `third` of 40 is capped.
    const Case cases[] = {
        {1, 10, 2, false, 12.5, "12.50"},
        {1, 10, 2, false, 10.0, "10.00"},
        {1, 10, 0, false, 2.5, "2"},  // round half to even, as printf does
        {1, 10, 3, false, -0.0001, "0.000"},
        {1, 10, 2, false, -3.14159, "-3.14"},
        {1, 10, 2, false, 1.25e12, "1.25e+12"},
        {1, 10, 2, false, 9999999999.0, "9999999999.00"},
        {1, 10, 4, true, 12.5, "12.5"},
        {1, 10, 4, true, 20.0, "20"},
        {1, 10, 4, true, 1.5e12, "1.5e+12"},
        {1, 10, 40, false, 1.0, "1.000000000000000"},
        {1, 10, 2, false, -0.0, "0.00"},
        {1, 3, 1, false, 999.0, "999.0"},
        {1, 3, 1, false, 1000.0, "1.0e+03"},
        {0, 10, 3, false, 0.125, "0.125"},  // other kinds: as kind 1 for now
        {7, 10, 2, true, 0.5, "0.5"},
    };
    for (const Case& c : cases) {
        const uti_NumFormat f(c.kind, c.second, c.third, c.trim);
        // Made a std::string so that the characters are compared; two C strings would be compared
        // by address.
        EXPECT_EQ(std::string(f.Format(c.value).c_str()), c.text)
            << "kind " << c.kind << " settings " << c.second << ", " << c.third << " value " << c.value;
    }
}

TEST(uti_NumFormat, NonFiniteValuesGiveTheEmptyText) {
    const uti_NumFormat f(1, 10, 2, false);
    EXPECT_TRUE(f.Format(std::numeric_limits<double>::quiet_NaN()).IsEmpty());
    EXPECT_TRUE(f.Format(std::numeric_limits<double>::infinity()).IsEmpty());
    EXPECT_TRUE(uti_NumFormat(1, 10, 3, true).Format(-std::numeric_limits<double>::infinity()).IsEmpty());
}

TEST(uti_NumFormat, SettingsChangedAfterConstruction) {
    uti_NumFormat f(1, 10, 2, false);
    f.SetSecond(2);
    f.SetThird(3);
    EXPECT_EQ(f.Second(), 2);
    EXPECT_EQ(f.Third(), 3);
    // Now 123.25 has more than 2 digits before the point and gets an exponent. 1.2325 lies exactly
    // halfway, and the even 1.232 wins.
    EXPECT_EQ(std::string(f.Format(123.25).c_str()), "1.232e+02");  // printf rounds half to even
    EXPECT_EQ(std::string(f.Format(12.25).c_str()), "12.250");
}

}  // namespace

}  // namespace CAE_TEST_FILE
