// The counted copy-on-write holder: copies share one object, a write gives the writer its own
// copy, the last holder deletes the object.
#include <gtest/gtest.h>

#include "app/cow/cow_COW.h"

namespace CAE_TEST_FILE {

namespace {
struct Counted {
    static inline int alive = 0;
    int value = 0;
    explicit Counted(int v) : value(v) { ++alive; }
    Counted(const Counted& o) : value(o.value) { ++alive; }
    ~Counted() { --alive; }
    Counted* Copy() const { return new Counted(*this); }
};
}  // namespace

TEST(CowCOW, SharesUntilWrittenAndDeletesWithTheLastHolder) {
    {
        cow_COW<Counted> a(new Counted(1));
        cow_COW<Counted> b = a;
        EXPECT_EQ(a.Get(), b.Get());
        EXPECT_EQ(a.UseCount(), 2);
        EXPECT_EQ(Counted::alive, 1);
        b.Write()->value = 2;  // b gets its own
        EXPECT_NE(a.Get(), b.Get());
        EXPECT_EQ(a->value, 1);
        EXPECT_EQ(b->value, 2);
        EXPECT_EQ(Counted::alive, 2);
        Counted* own = b.Write();
        EXPECT_EQ(own, b.Get());  // not shared: no further copy
        a.Reset();
        EXPECT_TRUE(a.IsEmpty());
        EXPECT_EQ(a.Write(), nullptr);
        EXPECT_EQ(Counted::alive, 1);
        a = b;
        cow_COW<Counted> moved(std::move(b));
        EXPECT_TRUE(b.IsEmpty());
        EXPECT_EQ(moved.UseCount(), 2);
    }
    EXPECT_EQ(Counted::alive, 0);
}

}  // namespace CAE_TEST_FILE
