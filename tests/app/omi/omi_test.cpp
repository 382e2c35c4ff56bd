/*
 * Exercises small containers and helpers: a growing bit vector with a running count, singletons
 * that register themselves, an integer keyed table, a prime search, a counter and a blocked array.
 * The steps inside a test build on each other, so the expected counts hold only in the given
 * order. The singleton test works on state shared by the whole process and therefore destroys the
 * Options instance before it ends.
 */
#include <gtest/gtest.h>

#include "app/nex/nex_AssertException.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omi/omi_BlockedArray.h"
#include "app/omi/omi_IntTable.h"
#include "app/omi/omi_Singleton.h"
#include "app/omi/omi_Utils.h"

namespace CAE_TEST_FILE {

TEST(OmiBlkBitVect, CountFollowsSetAndReset) {
    omi_BlkBitVect v;
    EXPECT_EQ(v.Count(), 0);
    v.Set(3);
    v.Set(3);  // setting twice counts once
    v.Set(5000);
    v.Set(-1);  // ignored
    EXPECT_EQ(v.Count(), 2);
    v.Reset(4);  // not set: no change
    v.Reset(100000);
    EXPECT_EQ(v.Count(), 2);
    v.Reset(3);
    EXPECT_EQ(v.Count(), 1);
    EXPECT_FALSE(v.Test(3));
    EXPECT_TRUE(v.Test(5000));
    EXPECT_FALSE(v.Test(1 << 30));
    v.SetRange(10, 20);
    // Both ends of the range are included: 11 bits from 10 to 20 plus the remaining 5000 make 12.
    EXPECT_EQ(v.Count(), 12);

    omi_BlkBitVect w;
    w.Set(10);
    w.Set(7);
    omi_BlkBitVect u = v;
    u |= w;
    // Bit 10 is in both vectors, so only 7 is new: 12 + 1 = 13. Subtracting w then removes both 7
    // and 10, leaving 11 and nothing in common with w.
    EXPECT_EQ(u.Count(), 13);
    u -= w;
    EXPECT_EQ(u.Count(), 11);
    u &= w;
    EXPECT_EQ(u.Count(), 0);
    const int sizeBefore = v.Size();
    v.Clear();
    EXPECT_EQ(v.Count(), 0);
    // Clear resets the bits but keeps the size reached so far.
    EXPECT_EQ(v.Size(), sizeBefore);
}

TEST(OmiBlkBitVect, TraversalInIncreasingOrder) {
    omi_BlkBitVect v;
    // Set out of order on purpose; 63 and 64 lie on either side of a 64-bit boundary.
    for (int i : {700, 1, 64, 63, 0}) v.Set(i);
    std::vector<int> seen;
    for (omi_BlkBitVectTrav t(v); t.More(); t.Next()) seen.push_back(t.Current());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 63, 64, 700}));
    EXPECT_EQ(v.Last(), 700);
    EXPECT_EQ(omi_BlkBitVect().First(), -1);
}

namespace {
// Deriving from the base with itself as the argument is what lets the base's constructor record
// the object.
struct Options : omi_SingletonBase<Options> {
    int value = 4;
};
// Has no singleton base, to show that omi_Singleton also works for a plain type.
struct Free {
    int x = 9;
};
}  // namespace

TEST(OmiSingleton, CreatesOnceAndRecordsTheInstance) {
    EXPECT_EQ(omi_SingletonBase<Options>::Instance(), nullptr);
    Options& a = omi_Singleton<Options>::Instance();
    EXPECT_EQ(&a, &omi_Singleton<Options>::Instance());
    EXPECT_EQ(omi_SingletonBase<Options>::Instance(), &a);
    omi_SingletonBase<Options>::DestroyInstance();
    EXPECT_EQ(omi_SingletonBase<Options>::Instance(), nullptr);
    // An object built directly is recorded by the base's constructor, and forgotten when deleted.
    Options* direct = new Options;
    EXPECT_EQ(omi_SingletonBase<Options>::Instance(), direct);
    EXPECT_EQ(&omi_Singleton<Options>::Instance(), direct);
    delete direct;
    EXPECT_EQ(omi_SingletonBase<Options>::Instance(), nullptr);
    // A local object made while an instance lives leaves the instance in place when it goes.
    Options& held = omi_Singleton<Options>::Instance();
    {
        // The first instance wins: constructing a second object neither replaces the record nor,
        // on destruction, clears it.
        Options local;
        local.value = 7;
        EXPECT_EQ(omi_SingletonBase<Options>::Instance(), &held);
    }
    EXPECT_EQ(omi_SingletonBase<Options>::Instance(), &held);
    EXPECT_EQ(held.value, 4);
    omi_SingletonBase<Options>::DestroyInstance();
    EXPECT_EQ(omi_Singleton<Free>::Instance().x, 9);
}

TEST(OmiMisc, TablesPrimesCounterAndBlockedArray) {
    omi_IntTable<int> t;
    EXPECT_TRUE(t.Insert(-5, 1));
    // Insert returns true only for a new key; for an existing one it returns false but still
    // replaces the value.
    EXPECT_FALSE(t.Insert(-5, 2));
    EXPECT_EQ(*t.Find(-5), 2);
    EXPECT_EQ(t.Find(3), nullptr);
    EXPECT_TRUE(t.Remove(-5));
    EXPECT_TRUE(t.IsEmpty());
    struct P { int in, out; };
    // The result is the smallest prime not below the input, so 17 stays 17 and 14 becomes 17.
    for (P p : {P{0, 2}, P{2, 2}, P{14, 17}, P{17, 17}, P{90, 97}}) EXPECT_EQ(omi_nextPrime(p.in), p.out) << p.in;
    const unsigned long a = omi_gettimecounter();
    EXPECT_LT(a, omi_gettimecounter());
    omi_BlockedArray<int> arr;
    int& first = arr.Append(1);
    for (int i = 0; i < 1000; ++i) arr.Append(i);
    EXPECT_EQ(&first, &arr[0]);  // elements do not move
    // The array holds 1 + 1000 elements, so 1000 is the last valid index.
    EXPECT_THROW(arr[1001], nex_AssertException);
}

}  // namespace CAE_TEST_FILE
