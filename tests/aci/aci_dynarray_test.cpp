/*
 * Checks the growable array: when its block grows, which positions it refuses, how order survives
 * insertion and removal, and that copies hold blocks of their own. Items reads an array into a
 * std::vector so that a whole content can be compared in one expectation, and Make fills one
 * through Append, so the later tests lean on the growth behaviour that the first one pins down.
 * The arrays are local to each test. The last test also compares the application's live block
 * count before and after, which works only because its arrays are destroyed before the second
 * reading.
 */
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_DynArray.h"
#include "app/mem/mem_Alloc.h"

namespace CAE_TEST_FILE {

namespace {

std::vector<int> Items(const aci_DynArray<int>& a) {
    std::vector<int> v;
    for (int i = 0; i < a.Count(); ++i) v.push_back(a.At(i));
    return v;
}

aci_DynArray<int> Make(std::initializer_list<int> values) {
    aci_DynArray<int> a;
    for (int v : values) a.Append(v);
    return a;
}

TEST(AciDynArray, GrowsOneItemEarly) {
    aci_DynArray<int> a;
    EXPECT_EQ(a.Capacity(), 16);
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(a.Append(i));
    EXPECT_EQ(a.Capacity(), 16);
    // The block grows as soon as an append fills it, not when the next item finds no room: 15
    // items leave 16 slots, and the 16th doubles them to 32.
    ASSERT_TRUE(a.Append(15));  // the 16th append
    EXPECT_EQ(a.Count(), 16);
    EXPECT_EQ(a.Capacity(), 32);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.At(i), i);

    // The same early growth with another factor: the 16th append gives 16 * 1.5 = 24 slots and the
    // 24th gives 24 * 1.5 = 36.
    aci_DynArray<int> b(16, 1.5);
    for (int i = 0; i < 16; ++i) b.Append(i);
    EXPECT_EQ(b.Capacity(), 24);
    for (int i = 16; i < 24; ++i) b.Append(i);
    EXPECT_EQ(b.Capacity(), 36);
}

TEST(AciDynArray, DegenerateCapacitiesStillFindRoom) {
    // Multiplying cannot make room here, since 0 * 2.0 stays 0 and 1 * 1.0 stays 1, so growth
    // needs a way to enlarge that does not rest on the factor.
    aci_DynArray<int> zero(0, 2.0);
    aci_DynArray<int> flat(1, 1.0);  // a factor that cannot enlarge
    aci_DynArray<int> fromNone(0, static_cast<const int*>(nullptr));
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(zero.Append(i));
        ASSERT_TRUE(flat.Append(i));
        ASSERT_TRUE(fromNone.Append(i));
    }
    EXPECT_EQ(zero.At(99), 99);
    EXPECT_EQ(flat.At(50), 50);
    EXPECT_LE(flat.Count(), flat.Capacity());
    EXPECT_EQ(fromNone.Count(), 100);
}

TEST(AciDynArray, InsertAndRemoveKeepOrder) {
    aci_DynArray<int> a = Make({1, 2, 3});
    ASSERT_TRUE(a.InsertAt(0, 5));
    EXPECT_EQ(Items(a), (std::vector<int>{5, 1, 2, 3}));
    ASSERT_TRUE(a.InsertAt(2, 9));
    EXPECT_EQ(Items(a), (std::vector<int>{5, 1, 9, 2, 3}));
    ASSERT_TRUE(a.InsertAt(5, 7));  // at the count: an append
    EXPECT_EQ(Items(a), (std::vector<int>{5, 1, 9, 2, 3, 7}));
    // Insert positions run from 0 to the count, 6 here. Beyond either end the call answers false
    // and adds nothing.
    EXPECT_FALSE(a.InsertAt(7, 0));
    EXPECT_FALSE(a.InsertAt(-1, 0));
    EXPECT_EQ(a.Count(), 6);

    aci_DynArray<int> b = Make({1, 2, 3});
    int out = 0;
    ASSERT_TRUE(b.RemoveAt(1, &out));
    EXPECT_EQ(out, 2);
    EXPECT_EQ(Items(b), (std::vector<int>{1, 3}));
    aci_DynArray<int> c = Make({1, 2, 3});
    ASSERT_TRUE(c.RemoveAt(2, &out));
    EXPECT_EQ(out, 3);
    EXPECT_EQ(Items(c), (std::vector<int>{1, 2}));
    // Index 2 was valid for the removal above, but c now holds two items, so it lies past the end.
    EXPECT_FALSE(c.RemoveAt(2, &out));
    EXPECT_FALSE(c.RemoveAt(-1, &out));
    ASSERT_TRUE(c.RemoveAt(0, nullptr));
    EXPECT_EQ(Items(c), (std::vector<int>{2}));

    // Removal from the middle of a longer array keeps the rest in order (no swap with the last).
    aci_DynArray<int> d = Make({10, 11, 12, 13, 14, 15});
    ASSERT_TRUE(d.RemoveAt(1, nullptr));
    EXPECT_EQ(Items(d), (std::vector<int>{10, 12, 13, 14, 15}));
}

TEST(AciDynArray, AccessFindPopClear) {
    aci_DynArray<int> a = Make({7, 8, 7});
    EXPECT_EQ(a.Find(7), 0);
    EXPECT_EQ(a.FindLast(7), 2);
    // A missing value answers the count, 3 here, and not -1, from both search directions.
    EXPECT_EQ(a.Find(9), 3);
    EXPECT_EQ(a.FindLast(9), 3);

    int out = -1;
    EXPECT_TRUE(a.Get(1, &out));
    EXPECT_EQ(out, 8);
    // With a null destination Get just tells whether the index is valid.
    EXPECT_TRUE(a.Get(1, nullptr));
    EXPECT_FALSE(a.Get(3, &out));
    EXPECT_FALSE(a.Get(-1, &out));
    EXPECT_TRUE(a.Set(0, 4));
    EXPECT_FALSE(a.Set(3, 4));
    EXPECT_EQ(a.At(0), 4);

    // Asking for the element at the count appends a zero item and returns a reference into the
    // array, so the write through added is seen by At(3).
    int& added = a.ElementAt(3);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(a.Count(), 4);
    added = 6;
    EXPECT_EQ(a.At(3), 6);

    EXPECT_EQ(a.Pop(), 6);
    EXPECT_EQ(a.Count(), 3);
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 16);  // the block stays
    // Popping an empty array gives the zero value of the type and leaves the count at 0.
    EXPECT_EQ(a.Pop(), 0);
    EXPECT_EQ(a.Count(), 0);

    aci_DynArray<void*> p;
    EXPECT_EQ(p.Pop(), nullptr);
    int x = 0;
    p.Append(&x);
    EXPECT_EQ(p.Find(&x), 0);
    EXPECT_EQ(p.ElementAt(1), nullptr);
}

TEST(AciDynArray, CopiesReserveAndToArray) {
    const long before = mem_LiveBlockCount();
    {
        aci_DynArray<int> a(4, 3.0);
        // The fourth append fills the 4 slots and triples them to 12, which then hold all ten
        // items.
        for (int i = 0; i < 10; ++i) a.Append(i);
        const aci_DynArray<int> copy(a);
        EXPECT_EQ(copy.Capacity(), a.Capacity());
        EXPECT_EQ(copy.GrowthFactor(), 3.0);
        EXPECT_EQ(copy.InitialSize(), 4);
        EXPECT_NE(copy.Items(), a.Items());
        EXPECT_EQ(Items(copy), Items(a));

        aci_DynArray<int> assigned = Make({1});
        assigned = a;
        EXPECT_EQ(Items(assigned), Items(a));
        EXPECT_NE(assigned.Items(), a.Items());
        const auto& self = assigned;   // self-assignment, through a reference
        assigned = self;
        EXPECT_EQ(Items(assigned), Items(a));

        // False means that the capacity already suffices and nothing was enlarged.
        EXPECT_FALSE(a.Reserve(a.Capacity()));
        ASSERT_TRUE(a.Reserve(100));
        EXPECT_EQ(a.Capacity(), 100);
        EXPECT_EQ(Items(a), Items(copy));

        // The caller owns the returned block and releases it with mem_Free. It has to be a copy,
        // because a still frees its own block at the end of the scope.
        int* block = a.ToArray();
        ASSERT_NE(block, nullptr);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(block[i], i);
        mem_Free(block);

        const int raw[] = {3, 1, 4};
        const aci_DynArray<int> fromItems(3, raw);
        EXPECT_EQ(Items(fromItems), (std::vector<int>{3, 1, 4}));
        EXPECT_EQ(fromItems.Capacity(), 3);

        aci_DynArray<double> d;
        d.Append(1.5);
        d.Append(2.5);
        EXPECT_EQ(d.At(1), 2.5);
    }
    // Read after the inner scope has closed, so that the destructors have run and a leaked block
    // would show as a difference.
    EXPECT_EQ(mem_LiveBlockCount(), before);
}

}  // namespace

}  // namespace CAE_TEST_FILE
