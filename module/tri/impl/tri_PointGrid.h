#pragma once
// Points binned in cubes of a given side, so that the points within that distance of a point are
// found among the 27 cubes round its own cube rather than by a pass over all of them: a face of
// thousands of short edges has as many boundary points, and a pass per point made its boundary
// quadratic in them.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/gsl/gsl_Point.h"

class tri_PointGrid {
public:
    // `reach` is the largest distance asked for (the cube's side); not positive, 1.
    explicit tri_PointGrid(double reach) : m_Cell(reach > 0.0 ? reach : 1.0) {}

    // Files the point under its index (the caller's numbering, in any order).
    void Add(const gsl_Point& p, std::size_t index) { m_Bins[Key(Cube(p))].push_back({p, index}); }

    // Calls f(index, distance) for every filed point within `reach` of p (at most the grid's
    // reach), in no particular order.
    template <class F>
    void ForNear(const gsl_Point& p, double reach, F f) const {
        const std::array<std::int64_t, 3> c = Cube(p);
        for (std::int64_t i = -1; i <= 1; ++i)
            for (std::int64_t j = -1; j <= 1; ++j)
                for (std::int64_t k = -1; k <= 1; ++k) {
                    const auto bin = m_Bins.find(Key({c[0] + i, c[1] + j, c[2] + k}));
                    if (bin == m_Bins.end()) continue;
                    for (const Entry& e : bin->second) {
                        const double d = e.point.GetDistance(p);
                        if (d <= reach) f(e.index, d);
                    }
                }
    }

    // The lowest index of the points within `reach` of p; `none` when there is none.
    std::size_t FirstNear(const gsl_Point& p, double reach, std::size_t none) const {
        std::size_t first = none;
        ForNear(p, reach, [&](std::size_t index, double) {
            if (first == none || index < first) first = index;
        });
        return first;
    }

private:
    struct Entry {
        gsl_Point point;
        std::size_t index;
    };
    std::array<std::int64_t, 3> Cube(const gsl_Point& p) const {
        return {static_cast<std::int64_t>(std::floor(p.X() / m_Cell)), static_cast<std::int64_t>(std::floor(p.Y() / m_Cell)),
                static_cast<std::int64_t>(std::floor(p.Z() / m_Cell))};
    }
    static std::uint64_t Key(const std::array<std::int64_t, 3>& c) {
        std::uint64_t h = 1469598103934665603ull;
        for (const std::int64_t v : c) h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
        return h;
    }
    double m_Cell;
    std::unordered_map<std::uint64_t, std::vector<Entry>> m_Bins;
};
