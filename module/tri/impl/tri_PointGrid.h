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

    // Calls f(index, distance) for every filed point within `reach` of p (below the grid's
    // reach), in no particular order (but the same for the same points filed in the same order).
    template <class F>
    void ForNear(const gsl_Point& p, double reach, F f) const {
        Scan(p, reach, [&](std::size_t index, double d) {
            f(index, d);
            return false;
        });
    }

    // The lowest index of the points within `reach` of p; `none` when there is none.
    std::size_t FirstNear(const gsl_Point& p, double reach, std::size_t none) const {
        std::size_t first = none;
        ForNear(p, reach, [&](std::size_t index, double) {
            if (first == none || index < first) first = index;
        });
        return first;
    }

    // Whether a filed point stands within `reach` of p: FirstNear's answer to whether there is
    // one, from the first found.
    bool AnyNear(const gsl_Point& p, double reach) const {
        return Scan(p, reach, [](std::size_t, double) { return true; });
    }

private:
    struct Entry {
        gsl_Point point;
        std::size_t index;
    };

    // Calls stop(index, distance) for the filed points within `reach` of p, in ForNear's order,
    // until it returns true; whether it did.
    template <class F>
    bool Scan(const gsl_Point& p, double reach, F stop) const {
        const std::array<std::int64_t, 3> c = Cube(p);
        // A neighbouring cube farther from p across their common face than the reach holds none
        // of the points asked: along each axis, the cubes on the far side of a face more than the
        // reach away are passed over (a reach of half the side asks 8 cubes, not 27). The margin
        // covers the rounding of the cube a point was filed in and of its distance, so that the
        // same points come in the same order as from all 27.
        const double at[3] = {p.X(), p.Y(), p.Z()};
        std::int64_t from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            const double slack = reach + 1e-9 * (m_Cell + std::fabs(at[a]));
            const double low = static_cast<double>(c[a]) * m_Cell;
            from[a] = at[a] - low <= slack ? -1 : 0;
            to[a] = low + m_Cell - at[a] <= slack ? 1 : 0;
        }
        for (std::int64_t i = from[0]; i <= to[0]; ++i)
            for (std::int64_t j = from[1]; j <= to[1]; ++j)
                for (std::int64_t k = from[2]; k <= to[2]; ++k) {
                    const auto bin = m_Bins.find(Key({c[0] + i, c[1] + j, c[2] + k}));
                    if (bin == m_Bins.end()) continue;
                    for (const Entry& e : bin->second) {
                        const double d = e.point.GetDistance(p);
                        if (d <= reach && stop(e.index, d)) return true;
                    }
                }
        return false;
    }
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
