// List blocks: elements constructed and destroyed with the block, bounds checked, and a write
// through a shared block made private first.
#include <gtest/gtest.h>

#include <string>

#include "app/cow/cow_ListBlock.h"
#include "app/nex/nex_AssertException.h"

namespace CAE_TEST_FILE {

namespace {

// Counts constructions, copies included, minus destructions. The string member starts as "x", so
// an element that was never constructed would not show that value.
struct Counted {
    static int live;
    Counted() { ++live; }
    Counted(const Counted& o) : value(o.value) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
    std::string value = "x";
};
int Counted::live = 0;

TEST(CowListBlock, ElementsLiveWithTheBlockAndIndicesAreChecked) {
    {
        cow_ListBlock<Counted> block(16);
        // The block constructs all 16 elements up front, before one is asked for.
        EXPECT_EQ(Counted::live, 16);
        EXPECT_EQ(block.Size(), 16);
        EXPECT_EQ(block.ShareCount(), 1);
        block.Get(15)->value = "last";
        EXPECT_EQ(block.ConstGet(15)->value, "last");
        EXPECT_EQ(block.ConstGet(0)->value, "x");
        // Elements are contiguous, so pointer arithmetic from the first one is valid.
        EXPECT_EQ(block.Get(1), block.Get(0) + 1);
        // Valid indices run from 0 to 15; the size itself is already out of range.
        EXPECT_THROW(block.Get(16), nex_AssertException);
        EXPECT_THROW(block.ConstGet(-1), nex_AssertException);
    }
    EXPECT_EQ(Counted::live, 0);
    cow_ListBlock<int> empty(0);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_THROW(empty.Get(0), nex_AssertException);
}

TEST(CowListBlock, AWriteThroughASharedBlockNeverShowsInTheOtherList) {
    auto* shared = new cow_ListBlock<int>(4);
    for (int i = 0; i < 4; ++i) *shared->Get(i) = i * 10;
    // Stands in for a second list taking hold of the block: the count goes from 1 to 2.
    shared->Share();
    EXPECT_EQ(shared->ShareCount(), 2);

    // The caller's share moves to the copy: the old block drops from 2 to 1 and the new one starts
    // at 1.
    cow_ListBlock<int>* mine = cow_ListBlock<int>::MakePrivate(shared);
    ASSERT_NE(mine, shared);
    EXPECT_EQ(shared->ShareCount(), 1);
    EXPECT_EQ(mine->ShareCount(), 1);
    *mine->Get(2) = -1;
    EXPECT_EQ(*shared->ConstGet(2), 20);
    EXPECT_EQ(*mine->ConstGet(3), 30);
    // A block held by one list is written in place.
    EXPECT_EQ(cow_ListBlock<int>::MakePrivate(mine), mine);
    // True means the last share is gone. Unshare does not delete the block, so the caller must.
    EXPECT_TRUE(mine->Unshare());
    delete mine;
    shared->Share();
    // With two shares the first release answers false, and deleting then would pull the block from
    // under the other holder.
    EXPECT_FALSE(shared->Unshare());
    EXPECT_TRUE(shared->Unshare());
    delete shared;
}

}  // namespace

}  // namespace CAE_TEST_FILE
