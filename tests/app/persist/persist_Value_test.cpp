#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/cls/cls_Record.h"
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

cls_Record OneField(const std::string& name, cls_Value v) {
    cls_Record r;
    r.uid = 12;
    r.typeId = 0x7F000001u;
    r.version = 3;
    r.fields.emplace_back(name, std::move(v));
    return r;
}

// A list written entry by entry keeps its scalar entries as stored bytes until a reference or a
// list comes: read, compared and stored, it is the list of the same values.
TEST(PersistValue, AListWrittenEntryByEntryIsTheListOfItsValues) {
    const std::vector<std::pair<const char*, std::vector<cls_Value>>> cases = {
        {"integers", {cls_Value::MakeInt(-1), cls_Value::MakeInt(1ll << 40), cls_Value::MakeUint(7)}},
        {"reals and texts", {cls_Value::MakeFloat(1.5f), cls_Value::MakeReal(-2e300), cls_Value::MakeText("ON_FACE"),
                             cls_Value::MakeBool(true), cls_Value()}},
        {"scalars, then a reference", {cls_Value::MakeInt(3), cls_Value::MakeRef(9, 10), cls_Value::MakeInt(4)}},
        {"a reference first", {cls_Value::MakeRef(9, 11), cls_Value::MakeText("x")}},
        {"a list inside", {cls_Value::MakeInt(1), cls_Value::MakeList({cls_Value::MakeInt(2)})}},
        {"nothing", {}},
    };
    for (const auto& [name, items] : cases) {
        SCOPED_TRACE(name);
        cls_Value added = cls_Value::MakeList();
        for (const cls_Value& v : items) added.AppendItem(v);
        const cls_Value whole = cls_Value::MakeList(items);
        EXPECT_EQ(items.size(), added.ItemCount());
        const std::string stored = OneField("##Items", added).Encode();
        EXPECT_EQ(OneField("##Items", whole).Encode(), stored);
        EXPECT_EQ(whole, added);
        EXPECT_EQ(items, added.Items());  // made values on first use
        EXPECT_FALSE(added.IsPacked());
        const cls_Record back = cls_Record::Decode(12, 0x7F000001u, 3, stored.data(), stored.size());
        EXPECT_EQ(whole, back.fields.at(0).second);
    }
}

// A record's bytes in pieces are its bytes, the checksum over the pieces is the checksum of the
// whole, and a record decoded from bytes it may take over is the record decoded from a copy.
TEST(PersistValue, ARecordInPiecesIsTheRecordWhole) {
    std::string blob(200000, '\0');
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 131 % 251);
    cls_Value many = cls_Value::MakeList();
    for (int i = 0; i < 40000; ++i) many.AppendItem(cls_Value::MakeInt(i * 977 - 5000));
    std::vector<cls_Record> records = {OneField("small", cls_Value::MakeInt(5)), OneField("##Data", cls_Value::MakeBlob(blob))};
    records.push_back(OneField("##Items", many));
    records.back().fields.emplace_back("text", cls_Value::MakeText(std::string(70000, 't')));
    records.back().fields.emplace_back("##Count", cls_Value::MakeUint(40000));
    for (const cls_Record& r : records) {
        SCOPED_TRACE(r.fields.front().first);
        const std::string whole = r.Encode();
        std::string pieces;
        std::uint32_t crc = cls_Record::ChecksumBegin(r.uid, r.typeId, r.version);
        r.EncodeTo([&](const char* p, std::size_t n) {
            pieces.append(p, n);
            crc = cls_Record::ChecksumAdd(crc, p, n);
        });
        EXPECT_EQ(whole, pieces);
        EXPECT_EQ(cls_Record::Checksum(r.uid, r.typeId, r.version, whole.data(), whole.size()), cls_Record::ChecksumEnd(crc));
        const cls_Record copied = cls_Record::Decode(r.uid, r.typeId, r.version, whole.data(), whole.size());
        std::string owned = whole;
        const cls_Record adopted = cls_Record::Decode(r.uid, r.typeId, r.version, std::move(owned));
        ASSERT_EQ(copied.fields.size(), adopted.fields.size());
        for (std::size_t i = 0; i < copied.fields.size(); ++i) {
            EXPECT_EQ(copied.fields[i].first, adopted.fields[i].first);
            EXPECT_EQ(copied.fields[i].second, adopted.fields[i].second);
        }
        EXPECT_EQ(whole, adopted.Encode());
    }
    // Damaged bytes taken over are refused as those read from a copy are.
    std::string cut = records[1].Encode();
    cut.pop_back();
    EXPECT_ANY_THROW(cls_Record::Decode(12, 0x7F000001u, 3, std::move(cut)));
}

}  // namespace

}  // namespace CAE_TEST_FILE
