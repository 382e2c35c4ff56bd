/*
 * Checks the arithmetic of mut_Rvector and mut_Rmatrix, the tolerance lookup of mut_HashTableReals
 * and the helpers of mut_VectorUtils. The arithmetic operators that build a new object return a
 * reference to it on the heap, so a test hands the result to Own or deletes its address. Operands
 * of unequal size are legal, while bad indexes and empty operands throw mut_MesException, which
 * ExpectReason matches by text. The hash table takes the index by reference: Insert returns false
 * and leaves it alone for a new value, or returns true and overwrites it with the stored index.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_Exception.h"
#include "mut/impl/mut_HashTableReals.h"
#include "mut/impl/mut_MesException.h"
#include "mut/impl/mut_Rmatrix.h"
#include "mut/impl/mut_Rvector.h"
#include "mut/impl/mut_VectorUtils.h"

namespace CAE_TEST_FILE {

namespace {

// Runs f, expecting a meshing failure whose text starts with the reason.
template <class F>
void ExpectReason(F f, const std::string& reason) {
    try {
        f();
        // Reached when f returns normally. The failure is nonfatal, so the caller's remaining
        // checks still run.
        ADD_FAILURE() << "no exception for: " << reason;
    } catch (const mut_MesException& e) {
        EXPECT_EQ(std::string(e.AsString().CStr()), reason);
        EXPECT_FALSE(e.MidpointLocationFailed());
        // This prefix fits both the vector and the matrix sources, and searching for it ignores
        // whatever directories the build puts in front.
        EXPECT_NE(std::string(e.File().CStr()).find("mut/impl/mut_R"), std::string::npos);
    }
}

// Takes ownership of an operator result.
template <class T>
std::unique_ptr<T> Own(T& r) {
    // The unique_ptr will delete the object, so r must come from new and have no other owner; a
    // local variable must not be passed.
    return std::unique_ptr<T>(&r);
}

// The list must not be empty, because the length constructor throws for zero.
mut_Rvector Vec(std::initializer_list<double> values) {
    mut_Rvector v(static_cast<int>(values.size()), 0.0);
    int i = 0;
    for (double x : values) v[i++] = x;
    return v;
}

std::string Print(const mut_Rvector& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

TEST(MutRvector, LengthsAndElementWise) {
    const mut_Rvector a = Vec({1, 2, 3});
    const mut_Rvector b = Vec({10, 20, 30, 40, 50});
    // The result takes the shorter length, min(3, 5) = 3, whichever side the shorter operand is
    // on; b / a below relies on the same rule.
    auto sum = Own(a + b);
    EXPECT_EQ(sum->Length(), 3);
    EXPECT_EQ(Print(*sum), "(11, 22, 33)");

    mut_Rvector longer = b;
    longer += a;  // only the first three change
    EXPECT_EQ(Print(longer), "(11, 22, 33, 40, 50)");
    // Here the right side is longer. The target keeps its own length of 3 and the last two values
    // of b are ignored.
    mut_Rvector shorter = a;
    shorter -= b;
    EXPECT_EQ(Print(shorter), "(-9, -18, -27)");

    auto quot = Own(b / a);
    EXPECT_EQ(Print(*quot), "(10, 10, 10)");
    auto scaled = Own(a * 2.0);
    EXPECT_EQ(Print(*scaled), "(2, 4, 6)");
    auto neg = Own(-a);
    EXPECT_EQ(Print(*neg), "(-1, -2, -3)");

    // An unrolled loop must handle lengths that are not multiples of four.
    mut_Rvector seven(7, 1.0);
    // Seven elements make one group of four and three left over. Each must go through both steps,
    // 1 * 3 + 0.5 = 3.5, so a skipped remainder would show in the printed text.
    seven *= 3.0;
    seven += mut_Rvector(7, 0.5);
    EXPECT_EQ(Print(seven), "(3.5, 3.5, 3.5, 3.5, 3.5, 3.5, 3.5)");
}

TEST(MutRvector, EqualityAndAssignment) {
    mut_Rvector a = Vec({1, 2, 3});
    const mut_Rvector same = Vec({1, 2, 3});
    EXPECT_TRUE(a == same);
    // One case differs in length alone and the next in the last element alone, so neither test can
    // stand in for the other.
    EXPECT_TRUE(a != Vec({1, 2}));
    EXPECT_TRUE(a != Vec({1, 2, 4}));

    const double* storage = a.Elements();
    a = same;  // equal contents: the storage stays
    EXPECT_EQ(a.Elements(), storage);
    a = Vec({5, 6});
    EXPECT_EQ(a.Length(), 2);
    // A scalar fills the current length, now 2, and does not resize.
    a = 7.0;
    EXPECT_EQ(Print(a), "(7, 7)");
    EXPECT_EQ(Print(mut_Rvector()), "()");
}

TEST(MutRvector, FailuresCarryTheirReasons) {
    ExpectReason([] { mut_Rvector v(0, 1.0); }, "mut_Rvector - cannot create an array of zero or negative length");
    ExpectReason([] { mut_Rvector v(-3, 1.0); }, "mut_Rvector - cannot create an array of zero or negative length");
    mut_Rvector v(3, 0.0);
    ExpectReason([&] { v[3] = 1.0; }, "mut_Rvector - array bound exceeded");
    ExpectReason([&] { v[-1] = 1.0; }, "mut_Rvector - array bound exceeded");
    const mut_Rvector empty;
    // The common length is min(0, 3) = 0, so creating the result throws the constructor's reason.
    // No reference comes back and the delete is never reached.
    ExpectReason([&] { delete &(empty + v); }, "mut_Rvector - cannot create an array of zero or negative length");
}

TEST(MutRmatrix, WiderSecondOperand) {
    mut_Rmatrix a(2, 3, 1.0);
    mut_Rmatrix b(2, 5, 0.0);
    // The value encodes its position, b[1][4] = 14, so a mixed-up row or column gives a wrong
    // number.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) b[r][c] = 10.0 * r + c;
    auto sum = Own(a + b);
    EXPECT_EQ(sum->Rows(), 2);
    EXPECT_EQ((*sum)[0].Length(), 5);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ((*sum)[r][c], 1.0 + b[r][c]);
        // Columns 3 and 4 exist in b alone, and a counts as zero there. The same rule gives 0 - 14
        // = -14 for the difference and 0 * 14 = 0 for the product below.
        for (int c = 3; c < 5; ++c) EXPECT_EQ((*sum)[r][c], b[r][c]);
    }
    auto diff = Own(a - b);
    EXPECT_EQ((*diff)[1][4], -14.0);
    auto prod = Own(a * b);
    EXPECT_EQ((*prod)[1][4], 0.0);
    // The product is taken element by element, 1 * 12 = 12; it is not the linear algebra product,
    // for which a 2 by 3 and a 2 by 5 matrix would not fit.
    EXPECT_EQ((*prod)[1][2], 12.0);

    mut_Rmatrix three(3, 2, 2.0);
    auto fewer = Own(three + a);  // the smaller row count
    EXPECT_EQ(fewer->Rows(), 2);

    std::ostringstream os;
    os << mut_Rmatrix(2, 2, 1.5);
    EXPECT_EQ(os.str(), "((1.5, 1.5), (1.5, 1.5))");
}

TEST(MutRmatrix, AssignmentCopiesAndScalars) {
    mut_Rmatrix a(2, 2, 1.0);
    mut_Rmatrix b(a);
    b[0][0] = 9.0;
    EXPECT_EQ(a[0][0], 1.0);  // deep copy
    EXPECT_TRUE(a != b);
    a = b;
    EXPECT_TRUE(a == b);
    a = 4.0;
    EXPECT_EQ(a[1][1], 4.0);
    // Assigning a vector copies it into the rows, so a[0][0] is 7. Halving makes it 3.5, which
    // explains the -3.5 and 4.5 expected below.
    a = Vec({7, 8});
    EXPECT_EQ(a[1][0], 7.0);
    EXPECT_EQ(a[0][1], 8.0);
    a *= 0.5;
    EXPECT_EQ(a[1][1], 4.0);
    auto n = Own(-a);
    EXPECT_EQ((*n)[0][0], -3.5);
    auto s = Own(a + 1.0);
    EXPECT_EQ((*s)[0][0], 4.5);
}

TEST(MutRmatrix, FailuresCarryTheirReasons) {
    ExpectReason([] { mut_Rmatrix m(0, 3, 1.0); }, "mut_Rmatrix - cannot construct an mut_Rmatrix of zero dimension");
    ExpectReason([] { mut_Rmatrix m(2, 0, 1.0); }, "mut_Rmatrix - cannot construct an mut_Rmatrix of zero dimension");
    mut_Rmatrix m(2, 2, 0.0);
    ExpectReason([&] { m[2][0] = 1.0; }, "mut_Rmatrix - parameters out of range");
    const mut_Rmatrix empty;
    // Unlike the vector case, an empty operand gives the range reason here and not the zero
    // dimension one.
    ExpectReason([&] { delete &(empty + m); }, "mut_Rmatrix - parameters out of range");
}

TEST(MutNumeric, NoLeaks) {
    // The inner scope makes the destructors of the locals run before the second count; without it
    // their live blocks would look like leaks.
    const long before = mem_LiveBlockCount();
    {
        mut_Rmatrix a(3, 4, 1.0), b(2, 6, 2.0);
        delete &(a / b);
        delete &(-a);
        mut_Rmatrix c;
        c = a;
        mut_Rvector v(5, 1.0);
        delete &(v - v);
        mut_HashTableReals table(50, 1e-8);
        int index = 0;
        table.Insert(0.5, index);
    }
    EXPECT_EQ(mem_LiveBlockCount(), before);
}

TEST(MutHashTableReals, ThirteenBucketSequence) {
    mut_HashTableReals table(13, 1.0);
    ASSERT_EQ(table.TableSize(), 13);

    int index = 0;
    EXPECT_FALSE(table.Insert(10.2, index));
    ASSERT_NE(table.Bucket(10), nullptr);
    EXPECT_EQ(table.Bucket(10)->index, 0);  // its own cell (10) has a free first position
    EXPECT_DOUBLE_EQ(table.Bucket(10)->value, 10.2);

    index = 1;
    // 10.9 is 0.7 from the stored 10.2, within the tolerance of 1.0, so it counts as the same
    // value and index changes from 1 to 0.
    EXPECT_TRUE(table.Insert(10.9, index));
    EXPECT_EQ(index, 0);

    index = 1;
    EXPECT_FALSE(table.Insert(8.1, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(table.Bucket(8)->index, 1);
    index = 5;
    EXPECT_TRUE(table.Insert(8.1, index));  // found again under its own index
    EXPECT_EQ(index, 1);
    // Entered counts the four Insert calls, repeats included; stored counts the distinct values
    // 10.2 and 8.1.
    EXPECT_EQ(table.ValuesEntered(), 4);
    EXPECT_EQ(table.ValuesStored(), 2);
}

TEST(MutHashTableReals, ToleranceAndCollisions) {
    mut_HashTableReals table(20, 1e-3);
    EXPECT_GE(table.TableSize(), 20);
    int index = 0;
    EXPECT_FALSE(table.Insert(-3.2e-3, index));
    index = 1;
    EXPECT_FALSE(table.Insert(3.2e-3, index));  // same first bucket, told apart by value
    index = 7;
    EXPECT_TRUE(table.Insert(3.25e-3, index));
    EXPECT_EQ(index, 1);
    index = 7;
    // -3.6e-3 is 0.4 steps from -3.2e-3, so it must find index 0 and not the positive value's
    // index 1.
    EXPECT_TRUE(table.Insert(-3.6e-3, index));
    EXPECT_EQ(index, 0);
    index = 2;
    EXPECT_FALSE(table.Insert(4.7e-3, index));  // 1.5 steps away: never the same value

    // Values a fraction of a step apart on both sides of a cell's integer are one value.
    mut_HashTableReals cells(13, 1.0);
    index = 4;
    EXPECT_FALSE(cells.Insert(29.0 - 1e-9, index));
    index = 0;
    // The stored value lies just below 29 and this one above it, only about 0.3 apart. A lookup
    // confined to one unit cell would miss it.
    EXPECT_TRUE(cells.Insert(29.3, index));
    EXPECT_EQ(index, 4);
    index = 0;
    EXPECT_TRUE(cells.Insert(28.6, index));
    EXPECT_EQ(index, 4);

    // Many values at the structured meshes' step: every distinct one gets its own index and a
    // value computed slightly differently finds it again.
    mut_HashTableReals big(140, 1e-8);
    for (int i = 0; i < 100; ++i) {
        int idx = i;
        EXPECT_FALSE(big.Insert(i * 0.01, idx)) << i;
    }
    for (int i = 0; i < 100; ++i) {
        int idx = -5;
        // The shift of 3e-9 is 0.3 of the tolerance, while neighbours are 0.01 apart, a million
        // tolerances, so just one stored value can match. The start value -5 is no stored index
        // and shows that Insert wrote idx.
        EXPECT_TRUE(big.Insert(i * 0.01 + 3e-9, idx)) << i;
        EXPECT_EQ(idx, i);
    }
}

TEST(MutHashTableReals, FullTableAndHugeKeysStaySafe) {
    mut_HashTableReals table(2, 1.0);  // 2 buckets
    ASSERT_EQ(table.TableSize(), 2);
    int index = 0;
    EXPECT_FALSE(table.Insert(100.0, index));
    index = 1;
    EXPECT_FALSE(table.Insert(200.0, index));
    index = 2;
    EXPECT_FALSE(table.Insert(300.0, index));  // full: reported new, not stored
    EXPECT_EQ(table.ValuesStored(), 2);
    index = 9;
    // Lookups must still end and succeed with no free bucket left. Since false does not prove that
    // a value was stored, ValuesStored is checked above.
    EXPECT_TRUE(table.Insert(200.0, index));
    EXPECT_EQ(index, 1);

    // Keys far beyond the int range still land inside the table.
    mut_HashTableReals wide(11, 1e-8);
    // Measured in tolerances, even 1e3 is 1e11, too large for a 32-bit int, and 1e300 becomes
    // 1e308, which a double still holds.
    const double values[] = {1e3, -1e3, 5e12, -7.5e20, 1e300};
    for (int i = 0; i < 5; ++i) {
        int idx = i;
        EXPECT_FALSE(wide.Insert(values[i], idx));
    }
    for (int i = 0; i < 5; ++i) {
        int idx = -1;
        EXPECT_TRUE(wide.Insert(values[i], idx));
        EXPECT_EQ(idx, i);
    }

    mut_HashTableReals none(0, 1.0);  // no buckets: nothing stored, no crash
    EXPECT_FALSE(none.Insert(1.0, index));
    // The same value is new again because the first call had nowhere to keep it.
    EXPECT_FALSE(none.Insert(1.0, index));
}

TEST(MutHashTableReals, LeavesTheProcessRandomGeneratorAlone) {
    std::srand(12345);
    const int expected1 = std::rand();
    const int expected2 = std::rand();
    std::srand(12345);
    const int first = std::rand();
    // The table works between the first and second draw. If it called rand or srand, the last draw
    // would no longer equal expected2.
    mut_HashTableReals table(3, 1.0);
    int index = 0;
    for (int i = 0; i < 10; ++i) {  // collisions force secondary probes
        index = i;
        table.Insert(3.0 * i, index);
    }
    // Proves that collisions really happened; otherwise the test would pass without running the
    // secondary probes.
    EXPECT_GT(table.RehashCount(), 0);
    EXPECT_EQ(first, expected1);
    EXPECT_EQ(std::rand(), expected2);
}

TEST(MutVectorUtils, InvertAndDeterminant) {
    const int p[] = {2, 0, 1};
    // The inverse satisfies r[p[i]] = i: p[0] = 2 gives r[2] = 0. The array belongs to the caller
    // and is released with mem_Free.
    int* r = mut_InvertVector(3, p);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(r[2], 0);
    mem_Free(r);

    // Three entries fill a result of length 5, and the slots no entry points to hold -1.
    int* r5 = mut_InvertVector(3, 5, p);
    const int expected[] = {1, 2, 0, -1, -1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r5[i], expected[i]);
    mem_Free(r5);

    const unsigned up[] = {1, 3, 0, 2};
    unsigned* ur = mut_InvertVector(4u, up);
    EXPECT_EQ(ur[1], 0u);
    EXPECT_EQ(ur[3], 1u);
    EXPECT_EQ(ur[0], 2u);
    EXPECT_EQ(ur[2], 3u);
    mem_Free(ur);
    // Just the first two entries of up, 1 and 3, are read, so the result needs room beyond the
    // input count.
    unsigned* us = mut_InvertVector(2u, 6u, up);
    EXPECT_EQ(us[1], 0u);
    EXPECT_EQ(us[3], 1u);
    mem_Free(us);

    const int bad[] = {0, 7, -2};  // out-of-range entries are skipped, nothing written outside
    int* rb = mut_InvertVector(3, bad);
    EXPECT_EQ(rb[0], 0);
    EXPECT_EQ(rb[1], -1);
    EXPECT_EQ(rb[2], -1);
    mem_Free(rb);

    const double m[] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    EXPECT_DOUBLE_EQ(mut_DeterminatMatrix3X3(m), 24.0);
    const double n[] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    // By the first row: 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3.
    // Transposing keeps a determinant, so this holds for either storage order.
    EXPECT_DOUBLE_EQ(mut_DeterminatMatrix3X3(n), -3.0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
