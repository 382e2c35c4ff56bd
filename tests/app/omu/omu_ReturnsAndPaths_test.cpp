// What scripting methods hand back (omu_ReturnPrim), the paths of sequence elements
// (omu_SimpleSeqShortcutImpl) and the displayed-object kinds read from their names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omu_HostileNames.h"
#include "app/omu/omu_PrimType.h"
#include "app/omu/omu_ReturnPrim.h"
#include "app/omu/omu_SimpleSeqShortcutImpl.h"
#include "app/omu/omu_ValueErrorException.h"

namespace CAE_TEST_FILE {

namespace {

// Takes ownership of the primitive and frees it once its text has been copied.
std::string Written(omu_Primitive* p) {
    std::unique_ptr<omu_Primitive> held(p);
    return held->AsString().CStr();
}

TEST(OmuReturnPrim, ValuesAndTablesOfStrings) {
    EXPECT_EQ(Written(omu_ReturnPrim(3)), "3");
    EXPECT_EQ(Written(omu_ReturnPrim(true)), "True");
    EXPECT_EQ(Written(omu_ReturnPrim(std::string("a"))), "'a'");
    // The casts choose the overload; a null pointer of either kind is written as None.
    EXPECT_EQ(Written(omu_ReturnPrim(static_cast<const char*>(nullptr))), "None");
    EXPECT_EQ(Written(omu_ReturnPrim(static_cast<omu_Primitive*>(nullptr))), "None");
    std::unique_ptr<omu_Primitive> f(omu_ReturnPrim(2.5));
    EXPECT_EQ(f->TypeString(), cow_String("float"));

    // A datum table: rows of three strings; every hostile name stays one literal that reads
    // back as itself.
    std::vector<std::vector<std::string>> rows;
    // Only the first column holds a hostile name. The other two are plain, so the reading loop
    // below can step over them.
    for (const std::string& name : HostileNames()) rows.push_back({name, "Point", "(1, 2, 3)"});
    std::unique_ptr<omu_Primitive> table(omu_ReturnPrim(rows));
    const auto* outer = dynamic_cast<const omu_PrimTuple*>(table.get());
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->Size(), rows.size());
    const std::string text = outer->AsString().CStr();
    std::size_t pos = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto* row = dynamic_cast<const omu_PrimTuple*>(outer->Get(r));
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->Size(), 3u);
        // Moves to the quote that opens this row's name, since ReadLiteral expects to start on
        // one.
        pos = text.find('\'', pos);
        if (pos == std::string::npos) pos = text.find('"');
        std::string back;
        // ReadLiteral decodes one literal and advances pos past it. The walk depends on this: a
        // name that ended its literal early would put the following reads out of step.
        ASSERT_TRUE(omu_PrimString::ReadLiteral(text, pos, back)) << r;
        EXPECT_EQ(back, rows[r][0]) << r;
        // Steps over "Point" and "(1, 2, 3)", so that the next search finds the name of the
        // following row.
        for (int skip = 0; skip < 2; ++skip) {
            pos = text.find_first_of("'\"", pos);
            ASSERT_TRUE(omu_PrimString::ReadLiteral(text, pos, back));
        }
    }
    EXPECT_EQ(Written(omu_ReturnPrim(std::vector<std::vector<std::string>>{})), "()");
}

TEST(OmuSimpleSeqShortcutImpl, AnElementIsItsSequencesPathWithItsSubscript) {
    // The model name contains an escaped quote, which must come through unchanged when the
    // subscript is added.
    const omu_Shortcut base(cow_String("mdb.models['a\\'b'].parts['P'].ips"));
    EXPECT_EQ(omu_SimpleSeqShortcutImpl(base, 3, "").Path(), cow_String("mdb.models['a\\'b'].parts['P'].ips[3]"));
    EXPECT_EQ(omu_SimpleSeqShortcutImpl(base, 0, ".pointOn").AsShortcut().Path(),
              cow_String("mdb.models['a\\'b'].parts['P'].ips[0].pointOn"));
    // A negative subscript is written as given and not turned into a position from the start.
    EXPECT_EQ(omu_SimpleSeqShortcutImpl(base, -1, ".a.b_2").Path(), cow_String("mdb.models['a\\'b'].parts['P'].ips[-1].a.b_2"));
    // Without a base path the result is empty, not a bare "[3]".
    EXPECT_TRUE(omu_SimpleSeqShortcutImpl(omu_Shortcut(), 3, "").Path().IsEmpty());
    // A text that is not attributes could end the expression: refused.
    for (const std::string& text : HostileNames()) {
        // An empty text is valid and means the element itself, as in the first check, so it is
        // left out here.
        if (!text.empty()) {
            EXPECT_THROW(omu_SimpleSeqShortcutImpl(base, 1, text), omu_ValueErrorException) << text;
        }
    }
    // Refused in turn: a dot without a name, a name without a dot, a name starting with a digit,
    // an empty name between dots, a blank and a bracket.
    for (const char* text : {".", "x", ".1a", "..a", ".a b", ".a["}) EXPECT_THROW(omu_SimpleSeqShortcutImpl(base, 1, text), omu_ValueErrorException) << text;
}

TEST(OmuPrimType, NamesReadExactly) {
    struct Case {
        const char* text;
        int type;
    };
    // The comparison is exact: lower case, a trailing blank and an empty text all fall back to
    // kNone.
    const Case cases[] = {{"PART", omu_PrimType::kPart}, {"ASSEMBLY", omu_PrimType::kAssembly}, {"SKETCH", omu_PrimType::kSketch},
                          {"NONE", omu_PrimType::kNone}, {"part", omu_PrimType::kNone},          {"PART ", omu_PrimType::kNone},
                          {"", omu_PrimType::kNone}};
    for (const Case& c : cases) EXPECT_EQ(omu_PrimType::ConverStringToType(c.text), c.type) << c.text;
    EXPECT_EQ(omu_PrimType::kPart, 1);
    // Turning a type into its name and back must give the same number.
    for (int t : {0, 1, 2, 3}) EXPECT_EQ(omu_PrimType::ConverStringToType(omu_PrimType::TypeName(t)), t);
    // A number outside the known types is named like kNone.
    EXPECT_STREQ(omu_PrimType::TypeName(42), "NONE");
}

}  // namespace

}  // namespace CAE_TEST_FILE
