#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/cls/cls_Value.h"

namespace CAE_TEST_FILE {

namespace {

// Values are copied as records are copied (deep copies, kept stores): a copy owns its text and
// list, and every kind keeps its own view after the copy.
TEST(PersistValue, CopiesOwnTheirTextsAndListsAndKeepEveryKind) {
    const std::vector<cls_Value> kinds = {
        cls_Value(),
        cls_Value::MakeInt(-7),
        cls_Value::MakeUint(1ull << 63),
        cls_Value::MakeReal(-2.5),
        cls_Value::MakeFloat(std::nanf("")),
        cls_Value::MakeBool(true),
        cls_Value::MakeText("text"),
        cls_Value::MakeBlob(std::string("\0\1\2", 3)),
        cls_Value::MakeRef(42, 9),
        cls_Value::MakeList({cls_Value::MakeInt(1), cls_Value::MakeText("two"), cls_Value::MakeList({cls_Value::MakeReal(3)})}),
    };
    for (const cls_Value& v : kinds) {
        SCOPED_TRACE(static_cast<int>(v.GetKind()));
        cls_Value copy(v);
        EXPECT_EQ(v, copy);
        EXPECT_EQ(v.GetKind(), copy.GetKind());
        EXPECT_EQ(v.AsInt(), copy.AsInt());
        EXPECT_EQ(v.Bytes(), copy.Bytes());
        EXPECT_EQ(v.GetRef().typeId, copy.GetRef().typeId);
        EXPECT_EQ(v.GetRef().oid, copy.GetRef().oid);
        cls_Value assigned;
        assigned = v;
        EXPECT_EQ(v, assigned);
    }
    EXPECT_EQ(-7, kinds[1].AsInt());
    EXPECT_EQ(1ull << 63, kinds[2].AsUint());
    EXPECT_EQ(-2.5, kinds[3].AsReal());
    EXPECT_EQ(-2, kinds[3].AsInt());
    // A value without text or items reads as empty.
    EXPECT_TRUE(kinds[1].Bytes().empty());
    EXPECT_TRUE(kinds[0].Items().empty());
    // Changing a copy's list or a moved-to value leaves the original alone.
    cls_Value list = kinds[9];
    list.Items()[1] = cls_Value::MakeText("changed");
    list.Items().push_back(cls_Value::MakeInt(4));
    EXPECT_EQ("two", kinds[9].Items()[1].Bytes());
    EXPECT_EQ(3u, kinds[9].Items().size());
    EXPECT_FALSE(list == kinds[9]);
    cls_Value moved(std::move(list));
    EXPECT_EQ(4u, moved.Items().size());
    EXPECT_EQ("changed", moved.Items()[1].Bytes());
}

// A value is 16 bytes (a mesh's lists hold millions): moves hand the text or list over, a
// reference is set whole, and a value assigned over a list lets the list go.
TEST(PersistValue, MovesHandTheirPayloadOverAndReferencesAreSetWhole) {
    static_assert(sizeof(cls_Value) == 16);
    cls_Value text = cls_Value::MakeText(std::string(100, 'x'));
    cls_Value moved(std::move(text));
    EXPECT_EQ(std::string(100, 'x'), moved.Bytes());
    cls_Value list = cls_Value::MakeList({cls_Value::MakeText("a"), cls_Value::MakeRef(3, 4)});
    list = std::move(moved);  // the list goes, the text comes
    EXPECT_EQ(cls_Value::Text, list.GetKind());
    EXPECT_EQ(100u, list.Bytes().size());
    EXPECT_TRUE(list.Items().empty());
    cls_Value ref = cls_Value::MakeInt(5);
    EXPECT_EQ(0u, ref.GetRef().oid);  // a scalar is no reference
    ref.SetRef({77, 1ull << 60});
    EXPECT_EQ(cls_Value::Ref, ref.GetKind());
    EXPECT_EQ(77u, ref.GetRef().typeId);
    EXPECT_EQ(1ull << 60, ref.GetRef().oid);
    EXPECT_EQ(cls_Value::MakeRef(77, 1ull << 60), ref);
    EXPECT_FALSE(cls_Value::MakeRef(78, 1ull << 60) == ref);
}

}  // namespace

}  // namespace CAE_TEST_FILE
