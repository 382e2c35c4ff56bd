#include "tri/impl/tri_SideGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// The most cubes a side's box is put in: a longer side goes to the list every query reads.
constexpr double kMostCubes = 64.0;
// Indices are held to this (a point far off the grid's scale still has a cube).
constexpr double kFarthest = 1e12;

}  // namespace

tri_SideGrid::tri_SideGrid(double cube) : m_Cube(std::isfinite(cube) && cube > 0.0 ? cube : 1.0) {}

std::int64_t tri_SideGrid::Index(double x) const {
    const double q = std::floor(x / m_Cube);
    return static_cast<std::int64_t>(std::isfinite(q) ? std::clamp(q, -kFarthest, kFarthest) : (q > 0 ? kFarthest : -kFarthest));
}

bool tri_SideGrid::Span(const tri_Vec3& a, const tri_Vec3& b, Cell& lo, Cell& hi) const {
    lo = {Index(std::min(a[0], b[0])), Index(std::min(a[1], b[1])), Index(std::min(a[2], b[2]))};
    hi = {Index(std::max(a[0], b[0])), Index(std::max(a[1], b[1])), Index(std::max(a[2], b[2]))};
    const double cubes = static_cast<double>(hi.i - lo.i + 1) * static_cast<double>(hi.j - lo.j + 1) *
                         static_cast<double>(hi.k - lo.k + 1);
    return cubes <= kMostCubes;
}

void tri_SideGrid::Insert(const Side& side, const tri_Vec3& a, const tri_Vec3& b) {
    ++m_Count;
    Cell lo, hi;
    if (!Span(a, b, lo, hi)) {
        m_Long.push_back(side);
        return;
    }
    for (std::int64_t i = lo.i; i <= hi.i; ++i)
        for (std::int64_t j = lo.j; j <= hi.j; ++j)
            for (std::int64_t k = lo.k; k <= hi.k; ++k) m_Cells[{i, j, k}].push_back(side);
}

void tri_SideGrid::Remove(const Side& side, const tri_Vec3& a, const tri_Vec3& b) {
    bool found = false;
    auto drop = [&](std::vector<Side>& in) {
        const auto at = std::find(in.begin(), in.end(), side);
        if (at == in.end()) return;
        *at = in.back();
        in.pop_back();
        found = true;
    };
    Cell lo, hi;
    if (!Span(a, b, lo, hi)) {
        drop(m_Long);
    } else {
        for (std::int64_t i = lo.i; i <= hi.i; ++i)
            for (std::int64_t j = lo.j; j <= hi.j; ++j)
                for (std::int64_t k = lo.k; k <= hi.k; ++k) {
                    const auto at = m_Cells.find({i, j, k});
                    if (at == m_Cells.end()) continue;
                    drop(at->second);
                    if (at->second.empty()) m_Cells.erase(at);
                }
    }
    if (found) --m_Count;
}

void tri_SideGrid::Near(const tri_Vec3& centre, double reach, std::vector<Side>& out) const {
    out.assign(m_Long.begin(), m_Long.end());
    // A side whose nearest point lies just at the reach is still found when rounding moved it.
    reach *= 1.0 + 1e-9;
    const tri_Vec3 lower{centre[0] - reach, centre[1] - reach, centre[2] - reach};
    const tri_Vec3 upper{centre[0] + reach, centre[1] + reach, centre[2] + reach};
    Cell lo{Index(lower[0]), Index(lower[1]), Index(lower[2])}, hi{Index(upper[0]), Index(upper[1]), Index(upper[2])};
    const double cubes = static_cast<double>(hi.i - lo.i + 1) * static_cast<double>(hi.j - lo.j + 1) *
                         static_cast<double>(hi.k - lo.k + 1);
    if (!(reach < INFINITY) || !(cubes <= static_cast<double>(m_Cells.size()))) {
        for (const auto& [cell, sides] : m_Cells) {
            (void)cell;
            out.insert(out.end(), sides.begin(), sides.end());
        }
    } else {
        for (std::int64_t i = lo.i; i <= hi.i; ++i)
            for (std::int64_t j = lo.j; j <= hi.j; ++j)
                for (std::int64_t k = lo.k; k <= hi.k; ++k) {
                    const auto at = m_Cells.find({i, j, k});
                    if (at != m_Cells.end()) out.insert(out.end(), at->second.begin(), at->second.end());
                }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
