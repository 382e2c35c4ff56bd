/*
 * Segments are filed by the cubes their boxes touch, in sparse hashed grids created when a length
 * first needs one and dropped once empty. Insert and Remove derive level and cubes from the end
 * points alone, so nothing records where a segment went and removal must be given the same points.
 * Near gathers through Each, which asks Spans for each level whether to look cubes up or walk the
 * stored ones.
 */
#include "tri/impl/tri_SideGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Indices are held to this (a point far off the grid's scale still has a cube).
constexpr double kFarthest = 1e12;
// Levels are held to this: a segment longer than the first cube times 2^kTop goes to the top.
constexpr int kTop = 60;

std::int64_t Index(double x, double cube) {
    const double q = std::floor(x / cube);
    // The clamp comes before the cast because converting a double outside the integer's range is
    // undefined. A NaN quotient fails q > 0 and lands at -kFarthest.
    return static_cast<std::int64_t>(std::isfinite(q) ? std::clamp(q, -kFarthest, kFarthest) : (q > 0 ? kFarthest : -kFarthest));
}

}  // namespace

tri_SideGrid::tri_SideGrid(double cube) : m_Cube(std::isfinite(cube) && cube > 0.0 ? cube : 1.0) {}

tri_SideGrid::Cell tri_SideGrid::At(const tri_Vec3& p, double cube) {
    return {Index(p[0], cube), Index(p[1], cube), Index(p[2], cube)};
}

int tri_SideGrid::LevelOf(const tri_Vec3& a, const tri_Vec3& b) const {
    const double extent = std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
    if (!(extent > m_Cube)) return 0;
    if (!std::isfinite(extent)) return kTop;
    // Rounding up keeps the cube no shorter than the extent: with a first cube of 1, an extent of
    // 3 gives log2 1.58, so level 2 and cubes of 4.
    return std::min(kTop, static_cast<int>(std::ceil(std::log2(extent / m_Cube))));
}

void tri_SideGrid::Insert(const Side& side, const tri_Vec3& a, const tri_Vec3& b) {
    const int l = LevelOf(a, b);
    Level& level = m_Levels.try_emplace(l, Level{std::ldexp(m_Cube, l), {}}).first->second;
    const tri_Vec3 lower{std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2])};
    const tri_Vec3 upper{std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2])};
    const Cell lo = At(lower, level.cube), hi = At(upper, level.cube);
    for (std::int64_t i = lo.i; i <= hi.i; ++i)
        for (std::int64_t j = lo.j; j <= hi.j; ++j)
            for (std::int64_t k = lo.k; k <= hi.k; ++k) level.cells[{i, j, k}].push_back(side);
    ++m_Count;
}

void tri_SideGrid::Remove(const Side& side, const tri_Vec3& a, const tri_Vec3& b) {
    const auto at = m_Levels.find(LevelOf(a, b));
    if (at == m_Levels.end()) return;
    Level& level = at->second;
    const tri_Vec3 lower{std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2])};
    const tri_Vec3 upper{std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2])};
    const Cell lo = At(lower, level.cube), hi = At(upper, level.cube);
    bool found = false;
    for (std::int64_t i = lo.i; i <= hi.i; ++i)
        for (std::int64_t j = lo.j; j <= hi.j; ++j)
            for (std::int64_t k = lo.k; k <= hi.k; ++k) {
                const auto cell = level.cells.find({i, j, k});
                if (cell == level.cells.end()) continue;
                std::vector<Side>& in = cell->second;
                // One copy goes from each cube, so a segment inserted twice needs two removals.
                // The last entry fills the gap, which is cheap but loses the order.
                const auto s = std::find(in.begin(), in.end(), side);
                if (s == in.end()) continue;
                *s = in.back();
                in.pop_back();
                found = true;
                if (in.empty()) level.cells.erase(cell);
            }
    // Counted once per segment, however many cubes held it, to match Insert.
    if (found) --m_Count;
    if (level.cells.empty()) m_Levels.erase(at);
}

bool tri_SideGrid::Spans(const Level& level, const tri_Vec3& centre, double reach, Cell& lo, Cell& hi) {
    lo = At({centre[0] - reach, centre[1] - reach, centre[2] - reach}, level.cube);
    hi = At({centre[0] + reach, centre[1] + reach, centre[2] + reach}, level.cube);
    // Multiplied as doubles: spans near 2e12 on three axes would overflow 64 bits. lo and hi are
    // set whatever the answer, since Each also filters its walk by them.
    const double cubes = static_cast<double>(hi.i - lo.i + 1) * static_cast<double>(hi.j - lo.j + 1) *
                         static_cast<double>(hi.k - lo.k + 1);
    return !(cubes <= static_cast<double>(level.cells.size()));
}

void tri_SideGrid::Near(const tri_Vec3& centre, double reach, std::vector<Side>& out) const {
    out.clear();
    Each(centre, reach, [&](const Side& s) { out.push_back(s); });
    // Sorting brings the repeats from several cubes together, as unique drops only adjacent ones.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
