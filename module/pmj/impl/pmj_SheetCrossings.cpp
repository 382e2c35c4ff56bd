// The crossing check of an open triangle surface (see pmj_SheetCrossings.h).
#include "pmj/impl/pmj_SheetCrossings.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/cmdC/cmdC_WIP.h"
#include "app/uti/uti_InterruptedException.h"
#include "tet/impl/tet_CrossingCheck.h"


// Finds candidate pairs through a uniform grid instead of testing every triangle against every
// other: each triangle's box is entered in the bins it meets, and only triangles sharing a bin are
// compared, first by box, then side against triangle. Both triangles of a crossing pair are
// marked, and the marked ones are returned by index in ascending order. An interruption leaves by
// exception, without a result.
tet_CrossingCheck CheckOpenSurfaceCrossings(const std::vector<double>& xyz, const std::vector<int>& triangles) {
    tet_CrossingCheck out;
    const int count = static_cast<int>(triangles.size() / 3);
    const auto at = [&](int node) { return &xyz[3 * static_cast<std::size_t>(node)]; };
    if (count == 0) {
        out.outcome = tet_CrossingCheck::kClean;
        return out;
    }
    // Bins of the mean triangle's extent: a triangle goes into every bin its box meets.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, mean = 0.0;
    // The bounds take in every node, used by a triangle or not, so no box starts below lo and bin
    // indices start at 0.
    for (std::size_t n = 0; 3 * n + 2 < xyz.size(); ++n)
        for (int k = 0; k < 3; ++k) {
            lo[k] = n == 0 ? xyz[3 * n + k] : std::min(lo[k], xyz[3 * n + k]);
            hi[k] = n == 0 ? xyz[3 * n + k] : std::max(hi[k], xyz[3 * n + k]);
        }
    std::vector<double> boxes(6 * static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        const int* v = &triangles[3 * static_cast<std::size_t>(t)];
        double* b = &boxes[6 * static_cast<std::size_t>(t)];
        for (int k = 0; k < 3; ++k) {
            b[k] = std::min({at(v[0])[k], at(v[1])[k], at(v[2])[k]});
            b[3 + k] = std::max({at(v[0])[k], at(v[1])[k], at(v[2])[k]});
            // Averages the box sizes over the three axes as well as the triangles: one box of 3 by
            // 3 by 0 gives a mean of 2, so a cell of 4.
            mean += (b[3 + k] - b[k]) / (3.0 * count);
        }
    }
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // The lower bound keeps the cell above zero when all triangles have shrunk to points, since
    // bin divides by it.
    const double cell = std::max(2.0 * mean, 1e-9 * std::max(extent, 1e-300));
    const auto bin = [&](double x, int k) { return static_cast<long long>(std::floor((x - lo[k]) / cell)); };
    std::unordered_map<long long, std::vector<int>> bins;
    // Larger than the highest bin index on an axis, so the three indices work as digits of one
    // key: extent 10 and cell 2 give span 8, and bin (1, 2, 3) gets key (1 * 8 + 2) * 8 + 3 = 83.
    const long long span = static_cast<long long>(extent / cell) + 3;
    for (int t = 0; t < count; ++t) {
        const double* b = &boxes[6 * static_cast<std::size_t>(t)];
        for (long long i = bin(b[0], 0); i <= bin(b[3], 0); ++i)
            for (long long j = bin(b[1], 1); j <= bin(b[4], 1); ++j)
                for (long long k = bin(b[2], 2); k <= bin(b[5], 2); ++k) bins[(i * span + j) * span + k].push_back(t);
    }
    // Flags rather than a list, because two triangles can meet in several bins and be tested again
    // in each.
    std::vector<char> crossing(static_cast<std::size_t>(count), 0);
    int tested = 0;
    for (const auto& [key, members] : bins) {
        for (std::size_t x = 0; x < members.size(); ++x)
            for (std::size_t y = x + 1; y < members.size(); ++y) {
                const int s = members[x], t = members[y];
                // Counted before the box test, so long runs of rejected pairs still look for an
                // interruption.
                if (++tested % 4096 == 0 && cmdC_WIP::Get().Interrupted()) uti_InterruptedException(2).Throw(__FILE__, __LINE__);
                const double* a = &boxes[6 * static_cast<std::size_t>(s)];
                const double* b = &boxes[6 * static_cast<std::size_t>(t)];
                bool apart = false;
                // Strict comparison: boxes that just touch, or are flat along an axis, still go on
                // to the full test.
                for (int k = 0; k < 3 && !apart; ++k) apart = a[3 + k] < b[k] || b[3 + k] < a[k];
                if (apart) continue;
                const int* u = &triangles[3 * static_cast<std::size_t>(s)];
                const int* v = &triangles[3 * static_cast<std::size_t>(t)];
                // Corners are shared by node index, not by position; su and sv are used only when
                // exactly one matches.
                int shared = 0, su = -1, sv = -1;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        if (u[i] == v[j]) {
                            ++shared;
                            su = i;
                            sv = j;
                        }
                // Neighbours across a common side, and triangles on the same three nodes, are not
                // tested.
                if (shared >= 2) continue;
                bool hit = false;
                if (shared == 0) {
                    // Sides of both triangles are tried, since one can pierce the other without
                    // being pierced by its sides.
                    for (int k = 0; k < 3 && !hit; ++k)
                        hit = tet_SegmentHitsTriangle(at(u[k]), at(u[(k + 1) % 3]), at(v[0]), at(v[1]), at(v[2])) ||
                              tet_SegmentHitsTriangle(at(v[k]), at(v[(k + 1) % 3]), at(u[0]), at(u[1]), at(u[2]));
                } else {
                    // Sharing a corner, they cross where the side of one away from it passes through the other.
                    hit = tet_SegmentHitsTriangle(at(u[(su + 1) % 3]), at(u[(su + 2) % 3]), at(v[0]), at(v[1]), at(v[2])) ||
                          tet_SegmentHitsTriangle(at(v[(sv + 1) % 3]), at(v[(sv + 2) % 3]), at(u[0]), at(u[1]), at(u[2]));
                }
                if (hit) crossing[static_cast<std::size_t>(s)] = crossing[static_cast<std::size_t>(t)] = 1;
            }
    }
    for (int t = 0; t < count; ++t)
        if (crossing[static_cast<std::size_t>(t)]) out.triangles.push_back(t);
    out.outcome = out.triangles.empty() ? tet_CrossingCheck::kClean : tet_CrossingCheck::kCrossing;
    return out;
}
