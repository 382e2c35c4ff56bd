/*
 * Exercises the shared-storage string, list and map, and the two counted pointer holders. Copies
 * of the containers use one storage until one of them is written, which is checked by comparing
 * buffers, use counts or contents after a write. The holders are checked by counting destructor
 * calls as owners come and go. The list and string tests also pin down what happens at index
 * limits.
 */
#include <gtest/gtest.h>

#include "app/atr/atr_String.h"
#include "app/cow/cow_CountedHld.h"
#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_Map.h"
#include "app/cow/cow_String.h"
#include "app/nex/nex_AssertException.h"

namespace CAE_TEST_FILE {

TEST(CowString, CopiesShareOneBufferUntilReleased) {
    cow_String a("sketch");
    {
        cow_String b = a;
        atr_String t(a);
        cow_String c(t);
        EXPECT_EQ(a.Buffer(), b.Buffer());
        EXPECT_EQ(a.Buffer(), t.Buffer());
        EXPECT_EQ(a.Buffer(), c.Buffer());
        // The four holders are a, b, t and c; passing through atr_String and back copies no
        // characters.
        EXPECT_EQ(a.UseCount(), 4);
    }
    EXPECT_EQ(a.UseCount(), 1);
    cow_String empty;
    EXPECT_FALSE(empty.HasBuffer());
    // A string without a buffer still yields a valid empty C string, not null.
    EXPECT_STREQ(empty.CStr(), "");
    EXPECT_TRUE(empty == "");
    cow_String d = a;
    d += "_1";  // a write gives d its own buffer
    EXPECT_EQ(a, "sketch");
    EXPECT_EQ(d, "sketch_1");
    EXPECT_EQ(a.UseCount(), 1);
}

TEST(CowString, FindSubStringReplace) {
    const cow_String s("GK3D4N");
    EXPECT_EQ(s.Find("GK"), 0);
    EXPECT_EQ(s.Find("3D"), 2);
    EXPECT_EQ(s.Find("X"), -1);
    // The match at 0 lies before the start position 1, so it is not found.
    EXPECT_EQ(s.Find("GK", 1), -1);
    EXPECT_EQ(s.SubString(2, 2), "3D");
    // The length is cut at the end: from index 4 of six characters, two remain. A start past the
    // end gives an empty string instead of an error.
    EXPECT_EQ(s.SubString(4, 99), "4N");
    EXPECT_EQ(s.SubString(9), "");
    EXPECT_EQ(cow_String("a%Xb%X").Replaced("%X", "yy"), "ayybyy");
    EXPECT_EQ(cow_String::Format("%d-%s", 4, "x"), "4-x");
    // Printed with 17 digits this would be 0.10000000000000001; the short form is expected, while
    // one third below keeps its sixteen digits.
    EXPECT_EQ(cow_String::FromDouble(0.1), "0.1");
    EXPECT_EQ(cow_String::FromDouble(1.0 / 3.0).AsStdString(), "0.3333333333333333");
}

TEST(CowList, CopyOnWriteSharesUntilAWrite) {
    cow_List<int> a;
    a.Append(1).Append(2).Append(3);
    cow_List<int> b = a;
    EXPECT_TRUE(a.SharesStorageWith(b));
    // Get hands out a writable reference, so it separates the lists at the call. Reads go through
    // ConstGet, which leaves sharing alone.
    b.Get(0) = 7;
    EXPECT_FALSE(a.SharesStorageWith(b));
    EXPECT_EQ(a.ConstGet(0), 1);
    EXPECT_EQ(b.ConstGet(0), 7);
    a.Get(2) = 9;
    EXPECT_EQ(b.ConstGet(2), 3);
    cow_ListIter<int> it(a);
    a.Append(10);  // the iterator walks its own copy
    int n = 0;
    for (; it.More(); it.Next()) ++n;
    EXPECT_EQ(n, 3);
}

TEST(CowList, IndexOperationsAndSlices) {
    const cow_List<int> five{0, 1, 2, 3, 4};
    // The second argument is the end, not included. A start of -3 is raised to 0, an end of 99 is
    // lowered to the size, and an end before the start gives an empty list.
    EXPECT_EQ(five.Slice(-3, 2), (cow_List<int>{0, 1}));
    EXPECT_TRUE(five.Slice(4, 2).IsEmpty());
    EXPECT_EQ(five.Slice(2, 99), (cow_List<int>{2, 3, 4}));
    cow_List<int> l;
    // Step by step: {5}, {5, 7}, {1, 5, 7}, {1, 5, 6, 7}. An index equal to the size appends.
    l.InsertIndex(0, 5).InsertIndex(1, 7).InsertIndex(0, 1).InsertIndex(2, 6);
    EXPECT_EQ(l, (cow_List<int>{1, 5, 6, 7}));
    l.RemoveIndex(1);
    EXPECT_EQ(l.Pop(), 7);
    EXPECT_EQ(l, (cow_List<int>{1, 6}));
    cow_List<int> f = five;
    // Fill grows a list but does not shrink it: 3 leaves the five elements, 7 adds two nines at
    // indices 5 and 6.
    f.Fill(3, 9);
    EXPECT_EQ(f.Size(), 5);
    f.Fill(7, 9);
    EXPECT_EQ(f.ConstGet(6), 9);
    f.Resize(2);
    EXPECT_EQ(f, (cow_List<int>{0, 1}));
    // Resize cuts a list down but does not extend it, so asking for 50 leaves two elements.
    f.Resize(50);
    EXPECT_EQ(f.Size(), 2);
    int size = -1;
    // The array belongs to the caller, who releases it with mem_Free.
    int* arr = five.GetCArray(size);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(arr[4], 4);
    mem_Free(arr);
    EXPECT_THROW(five.ConstGet(5), nex_AssertException);
    EXPECT_THROW(cow_List<int>().Pop(), nex_AssertException);
    // The list holds two elements, so 2 is the highest index that can be inserted at.
    EXPECT_THROW(l.InsertIndex(5, 1), nex_AssertException);
}

TEST(CowList, Membership) {
    cow_List<int> l{1, 2, 1, 3};
    // Difference drops every occurrence of a listed value, and keeps duplicates of values that are
    // not listed.
    EXPECT_EQ(l.Difference(cow_List<int>{1}), (cow_List<int>{2, 3}));
    EXPECT_EQ(cow_List<int>({1, 1}).Difference(cow_List<int>()), (cow_List<int>{1, 1}));
    cow_List<int> r{1, 2, 1};
    // RemoveMember takes out the first match alone: {1, 2, 1} becomes {2, 1}.
    r.RemoveMember(1);
    EXPECT_EQ(r, (cow_List<int>{2, 1}));
    r.AppendUnlessMember(2).AppendUnlessMember(4);
    EXPECT_EQ(r, (cow_List<int>{2, 1, 4}));
    EXPECT_FALSE((cow_List<int>{1, 2}).IsEqual(cow_List<int>{2, 1}));
    EXPECT_TRUE(cow_List<int>().IsEqual(cow_List<int>()));
    // Appending a list to itself must stop at the original four elements, although the list grows
    // meanwhile.
    l.Concatenate(l);
    EXPECT_EQ(l.Size(), 8);
}

TEST(CowMap, CopyOnWriteAndInsertReplaces) {
    cow_Map<int, cow_String> m;
    m.Insert(2, "b").Insert(1, "a").Insert(2, "B");
    EXPECT_EQ(m.Size(), 2);
    EXPECT_EQ(*m.ConstGet(2), "B");
    cow_Map<int, cow_String> c = m;
    EXPECT_TRUE(c.SharesStorageWith(m));
    c.Insert(3, "c");
    EXPECT_FALSE(m.HasKey(3));
    EXPECT_EQ(c.Size(), 3);
    cow_String v;
    EXPECT_TRUE(m.Find(1, v));
    EXPECT_EQ(v, "a");
    EXPECT_FALSE(m.Find(7, v));
    // Keys come back in ascending order, though 2 was inserted before 1.
    EXPECT_EQ(m.Keys(), (cow_List<int>{1, 2}));
    EXPECT_TRUE(c.Remove(3));
    // The insert gave c its own storage, so this equality rests on the contents.
    EXPECT_TRUE(c == m);
}

namespace {
// Shared by both element types below, so the test resets it first and then reads it as a running
// total.
int g_destroyed = 0;
struct Counted : cow_IntrusiveCountedBase {
    ~Counted() override { ++g_destroyed; }
};
struct Plain {
    ~Plain() { ++g_destroyed; }
};
}  // namespace

TEST(CowCounted, LastOwnerDeletes) {
    g_destroyed = 0;
    {
        cow_CountedHld<Plain> a(new Plain);
        {
            cow_CountedHld<Plain> b = a;
            EXPECT_EQ(a.UseCount(), 2);
        }
        EXPECT_EQ(g_destroyed, 0);
        cow_CountedHld<Plain> c;
        c = a;
        // Ownership has passed to c, which alone keeps the object alive until the scope closes.
        a.Reset();
        EXPECT_EQ(g_destroyed, 0);
    }
    EXPECT_EQ(g_destroyed, 1);

    // Two holders may be built from one raw pointer here because the count sits in the object
    // itself. Plain carries no count, so its holders must be copied from one another.
    Counted* raw = new Counted;
    {
        cow_IntrusiveCountedHld<Counted> h1(raw);
        cow_IntrusiveCountedHld<Counted> h2(raw);  // made separately: one count in the object
        EXPECT_EQ(raw->RefCount(), 2);
        h1.Reset();
        EXPECT_EQ(g_destroyed, 1);
    }
    EXPECT_EQ(g_destroyed, 2);
}

}  // namespace CAE_TEST_FILE
