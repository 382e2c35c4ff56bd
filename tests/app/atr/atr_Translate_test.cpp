/*
 * Checks the way from a message key to the shown text: a catalogue lookup by the whole key,
 * removal of the context that follows the \@ mark, then substitution of the arguments. The
 * catalogue is shared by the whole process, so the test that fills it also clears it.
 */
#include "app/atr/atr_Translate.h"

#include <gtest/gtest.h>

namespace CAE_TEST_FILE {

TEST(AtrTranslate, StripsContextAndSubstitutes) {
    struct Case {
        const char* format;
        std::initializer_list<atr_String> args;
        const char* expected;
    };
    // Plain %s and %d take the arguments in order, while %1 and %1$s pick by position, so "%2
    // before %1" with a and b gives "b before a". A number without an argument and a %NAME% token
    // stay as written, and %% becomes one percent sign.
    const Case cases[] = {
        {"H %s\\@sketch horizontal dimension", {"12"}, "H 12"},
        {"%2 before %1\\@ctx", {"a", "b"}, "b before a"},
        {"Volume = %1$s, %2$s", {"3", "4"}, "Volume = 3, 4"},
        {"value %d  Permissible: %s", {"7", "A, B"}, "value 7  Permissible: A, B"},
        {"100%% of %NUMEXPECTED% and %s", {"x"}, "100% of %NUMEXPECTED% and x"},
        {"missing %2 stays", {"a"}, "missing %2 stays"},
        {"no placeholders", {}, "no placeholders"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(atr_SubstituteFormat(atr_translate(c.format), c.args), c.expected) << c.format;
    EXPECT_EQ(atr_TranslatedString("H\\@old sketch horizontal symbol"), "H");
    EXPECT_EQ(atr_TranslateFormat1("Face %s failed\\@x", "3"), "Face 3 failed");
    EXPECT_EQ(atr_TranslateFormat2("%1 of %2", "a", "b"), "a of b");
    EXPECT_EQ(atr_TranslateFormatIntString("v %d: %s", -4, "t"), "v -4: t");
}

TEST(AtrTranslate, CatalogueTranslatesWholeKey) {
    atr_SetTranslation("Edges\\@pick", "Kanten");
    EXPECT_EQ(atr_TranslatedString("Edges\\@pick"), "Kanten");
    // The visible text matches but the context does not, so the lookup misses and the key's own
    // text is used.
    EXPECT_EQ(atr_TranslatedString("Edges\\@other"), "Edges");
    atr_ClearTranslations();
    EXPECT_EQ(atr_TranslatedString("Edges\\@pick"), "Edges");
}

TEST(AtrString, ReplaceNonTranslated) {
    atr_String t("expected %NUMEXPECTED% nodes, found %NUMFOUND%");
    const atr_String shared = t;
    t.ReplaceNonTranslated("%NUMEXPECTED%", 4).ReplaceNonTranslated("%NUMFOUND%", atr_String("3"));
    EXPECT_EQ(t, "expected 4 nodes, found 3");
    EXPECT_EQ(shared, "expected %NUMEXPECTED% nodes, found %NUMFOUND%");  // a copy is unaffected
    EXPECT_TRUE(atr_String().IsEmpty());
    EXPECT_FALSE(atr_String().HasBuffer());
}

}  // namespace CAE_TEST_FILE
