/*
 * Exercises cax_String through construction, copying, appending, comparing, trimming and taking
 * substrings. Many checks read the text back and also ask for its length, so the terminator and
 * the stored count have to agree. The last two tests use the allocator as well: one compares the
 * live block count around a scope, the other makes an allocation fail partway through an append.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_String.h"

namespace CAE_TEST_FILE {

namespace {

TEST(CaxString, ConstructionAndInvariant) {
    const cax_String empty;
    EXPECT_EQ(empty.length(), 0);
    ASSERT_NE(empty.ConstGetString(), nullptr);
    EXPECT_STREQ(empty.ConstGetString(), "");

    const cax_String neg(-42);
    EXPECT_STREQ(neg.ConstGetString(), "-42");
    EXPECT_EQ(neg.length(), 3);
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would give a wider type.
    EXPECT_STREQ(cax_String(-2147483647 - 1).ConstGetString(), "-2147483648");

    const cax_String fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.length(), 0);
    EXPECT_STREQ(fromNull.ConstGetString(), "");
}

TEST(CaxString, CopiesNeverShare) {
    cax_String a("abc");
    cax_String b(a);
    EXPECT_NE(a.ConstGetString(), b.ConstGetString());
    b[0] = 'x';
    EXPECT_STREQ(a.ConstGetString(), "abc");
    EXPECT_TRUE(a == cax_String("abc"));

    cax_String c("zzzzzz");
    c = a;
    EXPECT_NE(c.ConstGetString(), a.ConstGetString());
    EXPECT_EQ(c.length(), 3);
    c.GetString()[1] = 'Q';
    EXPECT_STREQ(a.ConstGetString(), "abc");

    const char* before = a.ConstGetString();
    // The reference names the same object, which tests self-assignment without the warning that
    // compilers may give for a plain a = a.
    const cax_String& self = a;
    a = self;  // self-assignment keeps the text and the buffer
    EXPECT_EQ(a.ConstGetString(), before);
    EXPECT_STREQ(a.ConstGetString(), "abc");
}

TEST(CaxString, ConcatenationCompareTrim) {
    cax_String a("ab");
    a += cax_String("cd");
    EXPECT_STREQ(a.ConstGetString(), "abcd");
    EXPECT_EQ(a.length(), 4);
    // Source and target share one buffer here, so releasing or overwriting it before the operand
    // is read would spoil the result.
    a += a;  // appending itself
    EXPECT_STREQ(a.ConstGetString(), "abcdabcd");
    EXPECT_EQ(a.length(), 8);
    const cax_String s = cax_String("x") + cax_String(12);
    EXPECT_STREQ(s.ConstGetString(), "x12");

    EXPECT_EQ(cax_String("abc").Compare(cax_String("abd")), -1);
    EXPECT_EQ(cax_String("abc").Compare(cax_String("ab")), 1);
    EXPECT_EQ(cax_String("abc").Compare(cax_String("abc")), 0);
    // The byte is 233 unsigned but -23 as a signed char, which would sort it before 'a' (97).
    EXPECT_EQ(cax_String("\xe9").Compare(cax_String("a")), 1);  // bytes compare as unsigned
    EXPECT_FALSE(cax_String("ab") == cax_String("abc"));

    cax_String t("CGPE5H");
    // LeftTrim changes t itself, as the length check below shows.
    EXPECT_STREQ(t.LeftTrim("CGPE5").ConstGetString(), "H");
    EXPECT_EQ(t.length(), 1);
    cax_String h("H");
    EXPECT_STREQ(h.LeftTrim("CGPE5").ConstGetString(), "H");
    // A one-character argument removes three characters, so trimming repeats until something else
    // comes first.
    cax_String all("CCC");
    EXPECT_EQ(all.LeftTrim("C").length(), 0);
}

TEST(CaxString, SubstringsStayInsideTheText) {
    const cax_String t("hello");
    EXPECT_STREQ(t.Substr(0, 100).ConstGetString(), "hello");
    EXPECT_STREQ(t.Substr(0, 2).ConstGetString(), "he");
    EXPECT_STREQ(t.Substr(1, 3).ConstGetString(), "ell");
    EXPECT_EQ(t.Substr(9, 3).length(), 0);   // position past the end
    EXPECT_EQ(t.Substr(0, -4).length(), 0);  // negative count
    EXPECT_STREQ(cax_String_Sub("hello", 0, 4).ConstGetString(), "hell");
    // An end reaching far past the text stops at its terminator instead of reading beyond it.
    const char shortText[] = "ab";
    const cax_String sub = cax_String_Sub(shortText, 0, 1 << 30);
    EXPECT_EQ(sub.length(), 2);
    EXPECT_STREQ(sub.ConstGetString(), "ab");
    EXPECT_EQ(cax_String_Sub(nullptr, 0, 5).length(), 0);
}

TEST(CaxString, ReleasesEveryBuffer) {
    // Comparing against a starting count ignores blocks held elsewhere; the inner scope runs the
    // destructors before the second count.
    const long before = mem_LiveBlockCount();
    {
        cax_String a("one");
        cax_String b(a);
        b += a;
        a = b + cax_String(7);
        a.LeftTrim("o");
        cax_String c = a.Substr(0, 2);
    }
    EXPECT_EQ(mem_LiveBlockCount(), before);
}

TEST(CaxString, ExhaustionLeavesTheStringIntact) {
    cax_String a("keep");
    mem_SimulateExhaustion(1);
    EXPECT_ANY_THROW(a += cax_String("more"));  // the operand is built first, then the append fails
    // The simulation has to end here, or later allocations could fail too.
    mem_SimulateExhaustion(0);
    EXPECT_STREQ(a.ConstGetString(), "keep");
    EXPECT_EQ(a.length(), 4);
}

}  // namespace

}  // namespace CAE_TEST_FILE
