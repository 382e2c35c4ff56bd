#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "dtr/impl/dtr_ExactPredicates.h"
#include "dtr/impl/dtr_InsertionOrder.h"

namespace CAE_TEST_FILE {

namespace {

int Sign128(__int128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Exact references on integer coordinates (the doubles are those integers times a power of two,
// which scales every determinant by a positive factor).
int RefOrient(long long ax, long long ay, long long bx, long long by, long long cx, long long cy) {
    const __int128 d = static_cast<__int128>(ax - cx) * (by - cy) -
                       static_cast<__int128>(ay - cy) * (bx - cx);
    return Sign128(d);
}

int RefInCircle(long long ax, long long ay, long long bx, long long by, long long cx, long long cy,
                long long dx, long long dy) {
    const __int128 adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx,
                   cdy = cy - dy;
    const __int128 al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy,
                   cl = cdx * cdx + cdy * cdy;
    return Sign128(al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) +
                   cl * (adx * bdy - bdx * ady));
}

}  // namespace

// Points a few units in the last place off the line y = x through (12, 12) and (24, 24): the
// exact sign is the sign of y - x, which plain double evaluation gets wrong for many of them.
TEST(DtrExactPredicates, OrientNearCollinearGridHasTheExactSign) {
    const double ulp = std::nextafter(0.5, 1.0) - 0.5;
    int naiveWrong = 0;
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 16; ++j) {
            const double x = 0.5 + i * ulp;
            const double y = 0.5 + j * ulp;
            const int expected = (j > i) - (j < i);
            EXPECT_EQ(dtr_ExactPredicates::Orient(12, 12, 24, 24, x, y), expected) << i << " " << j;
            const double naive = (12 - x) * (24 - y) - (12 - y) * (24 - x);
            if (((naive > 0) - (naive < 0)) != expected) ++naiveWrong;
        }
    }
    EXPECT_GT(naiveWrong, 0) << "the grid no longer exercises the exact fallback";
}

TEST(DtrExactPredicates, CocircularPointsFarFromTheOriginAreOnTheCircle) {
    const double x0 = 1048576.5;  // 2^20 + 0.5: every coordinate below is exact
    const double y0 = -1048576.25;
    // (5, 0), (0, 5), (-5, 0) counter-clockwise; (3, 4) and (-4, -3) on their circle.
    EXPECT_EQ(dtr_ExactPredicates::InCircle(x0 + 5, y0, x0, y0 + 5, x0 - 5, y0, x0 + 3, y0 + 4), 0);
    EXPECT_EQ(dtr_ExactPredicates::InCircle(x0 + 5, y0, x0, y0 + 5, x0 - 5, y0, x0 - 4, y0 - 3), 0);
    const double tiny = std::ldexp(1.0, -30);
    EXPECT_EQ(dtr_ExactPredicates::InCircle(x0 + 5, y0, x0, y0 + 5, x0 - 5, y0, x0 + 3,
                                            y0 + 4 - tiny),
              1);
    EXPECT_EQ(dtr_ExactPredicates::InCircle(x0 + 5, y0, x0, y0 + 5, x0 - 5, y0, x0 + 3,
                                            y0 + 4 + tiny),
              -1);
    // Clockwise order flips the sign.
    EXPECT_EQ(dtr_ExactPredicates::InCircle(x0 - 5, y0, x0, y0 + 5, x0 + 5, y0, x0 + 3,
                                            y0 + 4 - tiny),
              -1);
}

// Small integer spreads around a large offset, scaled by 2^-30 (very small) and 2^10 (large):
// many collinear and cocircular quadruples, where the double filter cannot decide.
TEST(DtrExactPredicates, AgreeWithIntegerArithmeticOnDegenerateSets) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> small(-6, 6);
    const long long offset = 1LL << 20;
    for (const int exponent : {-30, 0, 10}) {
        const double s = std::ldexp(1.0, exponent);
        int zeros = 0;
        for (int k = 0; k < 4000; ++k) {
            long long c[8];
            for (long long& v : c) v = offset + small(gen);
            const auto d = [&](int i) { return static_cast<double>(c[i]) * s; };
            ASSERT_EQ(dtr_ExactPredicates::Orient(d(0), d(1), d(2), d(3), d(4), d(5)),
                      RefOrient(c[0], c[1], c[2], c[3], c[4], c[5]));
            const int ref = RefInCircle(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
            ASSERT_EQ(dtr_ExactPredicates::InCircle(d(0), d(1), d(2), d(3), d(4), d(5), d(6), d(7)),
                      ref);
            zeros += ref == 0;
        }
        EXPECT_GT(zeros, 50);
    }
}

TEST(DtrInsertionOrder, IsAPermutationThatRepeatsAndKeepsNeighboursClose) {
    std::vector<double> xs, ys;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            xs.push_back(i);
            ys.push_back(j);
        }
    const std::vector<int> order = dtr_InsertionOrder::Order(xs, ys);
    ASSERT_EQ(order.size(), xs.size());
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), xs.size());
    EXPECT_EQ(order, dtr_InsertionOrder::Order(xs, ys));
    // Mean step between consecutive points stays a few grid units (a random order gives ~52).
    double total = 0.0;
    for (std::size_t k = 1; k < order.size(); ++k)
        total += std::hypot(xs[order[k]] - xs[order[k - 1]], ys[order[k]] - ys[order[k - 1]]);
    EXPECT_LT(total / (order.size() - 1), 8.0);
    // The first points are a sparse sample, not a corner of the grid.
    double sx = 0.0;
    for (int k = 0; k < 50; ++k) sx += xs[order[k]];
    EXPECT_GT(sx / 50, 20.0);
    EXPECT_LT(sx / 50, 80.0);
    EXPECT_TRUE(dtr_InsertionOrder::Order({}, {}).empty());
}

}  // namespace CAE_TEST_FILE
