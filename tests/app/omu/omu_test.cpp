/*
 * Checks enumeration values that know their names, growable arrays, and id lists grouped by an
 * integer key. The enumeration tests rest on the name tables defined ahead of them: omu_PrimEnum
 * translates between values and names through these rows and lists them in its error texts. The
 * array test follows length and capacity through one sequence of changes, so its steps depend on
 * their order. omu_ListArrayInt is first tested alone and then wrapped by tst_IdSeq, which turns
 * one flat position into a key and an id.
 */
#include <gtest/gtest.h>

#include "app/nex/nex_AssertException.h"
#include "app/omu/omu_Varray.h"
#include "app/omu/omu_ValueErrorException.h"
#include "omu_PrimEnum.h"

namespace {
enum test_StressRate : int { STRESSRATE_UNKNOWN, POLAR, SPIN };
// The fixed underlying type is needed: it makes casting 2 or -1 to the enumeration well defined,
// which the tests do to get values outside the table.
enum test_BlendType : int { ROUND, CHAMFER };
}  // namespace

// The number is the index of the last named row, 2 for three names, and must agree with the one in
// the omu_PrimEnum alias. The null row that ends the table is not counted, so Count() gives 3.
OMU_PRIMENUM_DECLARE_TABLE(test_StressRate, 2)
OMU_PRIMENUM_DEFINE_TABLE(test_StressRate, 2) = {{"STRESSRATE_UNKNOWN", 0}, {"POLAR", 1}, {"SPIN", 2}, {nullptr, 0}};
OMU_PRIMENUM_DEFINE_TABLE(test_BlendType, 1) = {{"ROUND", 0}, {"CHAMFER", 1}, {nullptr, 0}};

using StressRate = omu_PrimEnum<test_StressRate, 2>;
using BlendType = omu_PrimEnum<test_BlendType, 1>;

TEST(OmuPrimEnum, LooksUpByValueAndExactName) {
    EXPECT_EQ(StressRate(POLAR).AsString(), "POLAR");
    EXPECT_EQ(StressRate(cow_String("POLAR")).Get(), POLAR);
    // Names must match in full: a change of case, a trailing blank and a mere prefix are all
    // refused.
    for (const char* bad : {"polar", "POLAR ", "POL", ""})
        EXPECT_THROW(StressRate{cow_String(bad)}, omu_ValueErrorException) << bad;
    EXPECT_THROW(StressRate{cow_String()}, omu_ValueErrorException);
    BlendType b(CHAMFER);
    // Unlike the constructor, SetValue reports a value outside the table by returning false, and
    // the old value stays.
    EXPECT_FALSE(b.SetValue(static_cast<test_BlendType>(2)));
    EXPECT_EQ(b.Get(), CHAMFER);
    EXPECT_TRUE(b.SetValue("ROUND"));
    EXPECT_EQ(b.Get(), ROUND);
    const auto m = StressRate(SPIN).PermissibleValues();
    EXPECT_EQ(m.Size(), 3);
    EXPECT_EQ(*m.ConstGet(cow_String("SPIN")), 2u);
    EXPECT_EQ(StressRate::Count(), 3);
    EXPECT_STREQ(StressRate::Name(1), "POLAR");
    std::unique_ptr<omu_Primitive> copy(StressRate(SPIN).Copy());
    EXPECT_TRUE(*copy == StressRate(SPIN));
    EXPECT_FALSE(*copy == StressRate(POLAR));
    // Conversion from another enumeration primitive goes by name.
    EXPECT_THROW(StressRate{static_cast<const omu_PrimEnumBase&>(BlendType(ROUND))}, omu_ValueErrorException);
}

TEST(OmuPrimEnum, ErrorTextsAreExact) {
    struct Case {
        std::function<void()> build;
        const char* text;
        // The line the exception must report for itself, together with the fixed file name checked
        // below; it is not a line of this test.
        int line;
    };
    const Case cases[] = {
        {[] { BlendType b(static_cast<test_BlendType>(2)); },
         "omu_PrimEnum(Enum) - Enum value not allowed: 2  Permissible: ROUND, CHAMFER", 54},
        {[] { BlendType b(static_cast<test_BlendType>(-1)); },
         "omu_PrimEnum(Enum) - Enum value not allowed: -1  Permissible: ROUND, CHAMFER", 54},
        {[] { BlendType b(cow_String("FILLET")); },
         "omu_PrimEnum(const cow_String&) - str not allowed: FILLET  Permissible: ROUND, CHAMFER", 81},
        {[] { BlendType b{cow_String()}; },
         "omu_PrimEnum(const cow_String&) - str not allowed:   Permissible: ROUND, CHAMFER", 81},
        {[] { BlendType::FromStoredName(cow_String("X")); },
         "omu_PrimEnum(const cls_ReadVisitor&) - str not allowed: X  Permissible: ROUND, CHAMFER", 95},
        {[] { BlendType b(static_cast<const omu_PrimEnumBase&>(StressRate(POLAR))); },
         "omu_PrimEnum(const omu_PrimEnumBase&) - str not allowed: POLAR", 67},
    };
    for (const Case& c : cases) {
        try {
            c.build();
            // Reached when build throws nothing, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const omu_ValueErrorException& e) {
            EXPECT_EQ(e.AsString(), c.text);
            EXPECT_EQ(e.File(), "generated/include/omu_PrimEnum");
            EXPECT_EQ(e.Line(), c.line);
        }
    }
}

TEST(OmuVarray, GrowthFindFirstAndClear) {
    omu_Varray<int> v;
    EXPECT_EQ(v.capacity(), 0);
    // Sixteen elements fill the first block exactly. The 17th doubles the capacity to 32 and the
    // 33rd, appended by the loop further down, to 64.
    for (int i = 0; i < 16; ++i) v.append(i * 10);
    EXPECT_EQ(v.capacity(), 16);
    v.append(160);
    EXPECT_EQ(v.capacity(), 32);
    for (int i = 17; i < 33; ++i) v.append(i * 10);
    EXPECT_EQ(v.capacity(), 64);
    EXPECT_EQ(v.findFirst(50), 5);
    // A value that is not found gives the length, not -1, so callers must compare with length().
    EXPECT_EQ(v.findFirst(7), v.length());
    // The front goes from 0, 10, 20 to -1, 0, 10. remove(1) then returns the 0 it takes out, and
    // removing -1 leaves 10 first.
    v.insert(0, -1);
    EXPECT_EQ(v[0], -1);
    EXPECT_EQ(v.remove(1), 0);
    EXPECT_TRUE(v.removeFirst(-1));
    EXPECT_EQ(v[0], 10);
    v.clear();
    EXPECT_EQ(v.length(), 0);
    EXPECT_EQ(v.capacity(), 64);  // storage kept
    // The result 0 equals the length and so means not found, even though the storage was kept.
    EXPECT_EQ(v.findFirst(10), 0);
    EXPECT_THROW(v.at(0), nex_AssertException);
    EXPECT_THROW(v.insert(1, 3), nex_AssertException);

    int a = 1, b = 2;
    // Holds plain pointers to ints on the stack, so it must not delete them. Searching goes by
    // address, and a null that is not in the array gives the length, 2.
    omu_ObjVarray<int> o;
    o.append(&a);
    o.append(&b);
    EXPECT_EQ(o.findFirst(&b), 1);
    EXPECT_EQ(o.findFirst(nullptr), 2);
    omu_ObjVarray<int> copy = o;
    // The copy has its own row of pointers, so replacing one there leaves o unchanged.
    copy.set(0, &b);
    EXPECT_EQ(o[0], &a);
    int sum = 0;
    for (int* p : o) sum += *p;
    EXPECT_EQ(sum, 3);
}

#include "app/omu/omu_ListArrayInt.h"
#include "app/omu/omu_Shortcut.h"

TEST(OmuListArrayInt, KeysAndAppendOrMerge) {
    omu_ListArrayInt a;
    a.Append(omu_IntAndArrayInt(3, cow_List<int>{7, 1}));
    a.Append(omu_IntAndArrayInt(5, cow_List<int>{2}));
    omu_ListArrayInt b;
    b.Append(omu_IntAndArrayInt(5, cow_List<int>{9, 2}));
    b.Append(omu_IntAndArrayInt(8, cow_List<int>{}));
    // Key 5 is in both lists, so 9 and 2 are added after its 2, with the repeated id kept. Key 8
    // is new and is appended although it has no ids. The total is 2 + 3 + 0 = 5.
    a.AppendOrMerge(b);
    // Starts with a stray 42 to show that GetKeys replaces what the list held.
    cow_List<int> keys{42};
    a.GetKeys(keys);
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), (std::vector<int>{3, 5, 8}));
    EXPECT_EQ(std::vector<int>(a.Entry(1).Ids().begin(), a.Entry(1).Ids().end()), (std::vector<int>{2, 9, 2}));
    EXPECT_EQ(a.TotalSize(), 5);
    EXPECT_EQ(b.NumEntries(), 2);  // the other list is untouched
    a.AppendOrMerge(a);             // merging with itself doubles every entry
    EXPECT_EQ(a.TotalSize(), 10);
    EXPECT_EQ(a.NumEntries(), 3);

    const omu_Shortcut none, path(cow_String("mdb.models['M'].parts['P'].nodes"));
    EXPECT_FALSE(none.HasValue());
    EXPECT_TRUE(path.HasValue());
    EXPECT_EQ(path.Name(), "nodes");
}

#include "app/nex/nex_CommandException.h"
#include "app/omu/omu_IdSeqIntObj.h"

namespace CAE_TEST_FILE {

namespace {
// The id operations of the base, with the sequence protocol left out.
class tst_IdSeq : public omu_IdSeqIntObj {
public:
    using omu_IdSeqIntObj::omu_IdSeqIntObj;
    omu_Primitive* Copy() const override { return new tst_IdSeq(*this); }
    omu_Primitive* Index(int) const override { return nullptr; }
    omu_Primitive* Slice(int, int) const override { return nullptr; }
    omu_Primitive* Repeat(int) const override { return nullptr; }
    omu_Primitive* Concat(const omu_SeqIntObj&) const override { return nullptr; }
    int Remove(int) override { return 0; }
    int RemoveSlice(int, int) override { return 0; }
};
}  // namespace

TEST(OmuIdSeqIntObj, PositionsSlicesAndDuplicates) {
    omu_ListArrayInt ids;
    // Flat positions run through the entries in order: 0 to 2 are the ids of key 4, and 3 and 4
    // those of key 9.
    ids.Append(omu_IntAndArrayInt(4, cow_List<int>{10, 11, 10}));
    ids.Append(omu_IntAndArrayInt(9, cow_List<int>{5, 6}));
    tst_IdSeq seq(ids);
    EXPECT_EQ(seq.Length(), 5);
    // With two keys present the first one is returned; an empty sequence gives -1.
    EXPECT_EQ(seq.GetSingleInstanceId(), 4);
    const struct { int pos, inst, id; } items[] = {{0, 4, 10}, {2, 4, 10}, {3, 9, 5}, {-1, 9, 6}, {-5, 4, 10}};
    for (const auto& c : items) {
        int inst = -7, id = -7;
        // The second argument is the length, which is added to negative positions: -1 becomes 4,
        // the id 6 under key 9, and -5 becomes 0.
        seq.ConvertSubscrIndex(c.pos, 5, inst, id);
        EXPECT_EQ(inst, c.inst) << c.pos;
        EXPECT_EQ(id, c.id) << c.pos;
    }
    // 5 and -6 are the first positions outside the range on either side.
    for (int bad : {5, -6, 100}) {
        int inst = 0, id = 0;
        EXPECT_THROW(seq.ConvertSubscrIndex(bad, 5, inst, id), nex_CommandException) << bad;
    }
    // The end is exclusive and is cut to the length, so 3 to 100 gives two ids, and -2 to 5 means
    // 3 to 5. A start past the end gives an empty list. The slice 0 to 3 stops where key 4 ends,
    // so key 9 must not appear with an empty entry.
    const struct { int i, j; std::vector<int> keys; int total; } slices[] = {
        {1, 4, {4, 9}, 3}, {3, 100, {9}, 2}, {-2, 5, {9}, 2}, {4, 2, {}, 0}, {0, 3, {4}, 3}};
    for (const auto& s : slices) {
        const omu_ListArrayInt cut = seq.Subscripts(s.i, s.j);
        cow_List<int> keys;
        cut.GetKeys(keys);
        EXPECT_EQ(std::vector<int>(keys.begin(), keys.end()), s.keys) << s.i << ":" << s.j;
        EXPECT_EQ(cut.TotalSize(), s.total) << s.i << ":" << s.j;
    }
    // The second 10 under key 4 is dropped and the order of the others is kept.
    seq.RemoveDuplicates();
    EXPECT_EQ(seq.Length(), 4);
    EXPECT_EQ(std::vector<int>(seq.Ids().Entry(0).Ids().begin(), seq.Ids().Entry(0).Ids().end()), (std::vector<int>{10, 11}));
    EXPECT_EQ(tst_IdSeq().GetSingleInstanceId(), -1);
}

}  // namespace CAE_TEST_FILE
