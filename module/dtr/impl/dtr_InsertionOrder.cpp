/*
 * Turns point coordinates into a repeatable insertion order. Order draws a random round for each
 * point, computes its HilbertKey inside the bounding box, and sorts by round, key and input
 * position.
 */
#include "dtr/impl/dtr_InsertionOrder.h"

#include <algorithm>
#include <cstdint>
#include <random>

unsigned long long dtr_InsertionOrder::HilbertKey(double x, double y) {
    constexpr std::uint32_t kSide = 1U << 16;
    const auto cell = [](double t) {
        const double c = std::clamp(t, 0.0, 1.0) * static_cast<double>(kSide - 1);
        // Rounds to the nearest of 65536 cells: t = 0.5 gives 32767.5 and so cell 32768.
        return static_cast<std::uint32_t>(c + 0.5);
    };
    std::uint32_t cx = cell(x);
    std::uint32_t cy = cell(y);
    unsigned long long d = 0;
    for (std::uint32_t s = kSide / 2; s > 0; s /= 2) {
        const std::uint32_t rx = (cx & s) ? 1U : 0U;
        const std::uint32_t ry = (cy & s) ? 1U : 0U;
        // The quadrants (0,0), (0,1), (1,1), (1,0) get the digits 0, 1, 2, 3, each worth the s * s
        // cells of one quadrant.
        d += static_cast<unsigned long long>(s) * s * ((3U * rx) ^ ry);
        // Mirrors and swaps the lower quadrants so that the curve inside them joins its neighbours
        // end to end.
        if (ry == 0) {
            if (rx == 1) {
                cx = kSide - 1 - cx;
                cy = kSide - 1 - cy;
            }
            std::swap(cx, cy);
        }
    }
    return d;
}

std::vector<int> dtr_InsertionOrder::Order(const std::vector<double>& xs,
                                           const std::vector<double>& ys) {
    const std::size_t n = std::min(xs.size(), ys.size());
    std::vector<int> order(n);
    if (n == 0) return order;
    double xmin = xs[0], xmax = xs[0], ymin = ys[0], ymax = ys[0];
    for (std::size_t i = 1; i < n; ++i) {
        xmin = std::min(xmin, xs[i]);
        xmax = std::max(xmax, xs[i]);
        ymin = std::min(ymin, ys[i]);
        ymax = std::max(ymax, ys[i]);
    }
    const double side = std::max(xmax - xmin, ymax - ymin);
    // One scale for both axes keeps the box's proportions; if all points coincide, each key is 0.
    const double scale = side > 0.0 ? 1.0 / side : 0.0;

    struct Key {
        int round;
        unsigned long long hilbert;
        int index;
    };
    std::vector<Key> keys(n);
    std::mt19937_64 bits(0x5eed1234abcdULL);
    constexpr int kMaxRound = 30;
    for (std::size_t i = 0; i < n; ++i) {
        // Round k (0 = the last, largest round) with probability 2^-(k+1).
        const unsigned long long r = bits();
        // Counts the trailing one bits of r: an ending of 011 gives round 2.
        int round = 0;
        while (round < kMaxRound && ((r >> round) & 1ULL) != 0) ++round;
        keys[i] = {round, HilbertKey((xs[i] - xmin) * scale, (ys[i] - ymin) * scale),
                   static_cast<int>(i)};
    }
    // High, sparse rounds come first. The index breaks ties, so the unstable sort still gives one
    // definite order.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.round != b.round) return a.round > b.round;
        if (a.hilbert != b.hilbert) return a.hilbert < b.hilbert;
        return a.index < b.index;
    });
    for (std::size_t i = 0; i < n; ++i) order[i] = keys[i].index;
    return order;
}
