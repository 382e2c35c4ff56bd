#pragma once
// Segments in 3-D (the sides of a front, or points as segments of no length), kept by their
// boxes in uniform grids of cubes, one grid a level, each level's cubes twice the last's: a
// segment goes to the first level whose cube is no shorter than its box's longest extent, so it
// lies in at most eight cubes however the lengths range (a boundary far finer than the inside).
// The segments near a point then cost the neighbourhood to find, not a walk over all of them; a
// query whose box spans more cubes of a level than the level holds walks what it holds instead.
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tri/impl/tri_SurfaceRemesher.h"

class tri_SideGrid {
public:
    using Side = std::pair<int, int>;

    // `cube`: the edge of the first level's cubes; not above zero or not finite takes 1.
    explicit tri_SideGrid(double cube);

    // The segment between the points a and b (its ends never move while it is held).
    void Insert(const Side& side, const tri_Vec3& a, const tri_Vec3& b);
    // The segment as inserted, with the same points; one not held is let be.
    void Remove(const Side& side, const tri_Vec3& a, const tri_Vec3& b);

    // Every segment held whose box may meet the cube about `centre` of half-edge `reach` (an
    // infinite reach takes all), each once, in increasing order.
    void Near(const tri_Vec3& centre, double reach, std::vector<Side>& out) const;
    // The same segments to `visit`, a segment over several cubes once for each, in no order.
    template <class Visit>
    void Each(const tri_Vec3& centre, double reach, Visit&& visit) const;

    std::size_t Size() const { return m_Count; }
    double Cube() const { return m_Cube; }

private:
    struct Cell {
        std::int64_t i, j, k;
        bool operator==(const Cell& o) const { return i == o.i && j == o.j && k == o.k; }
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const {
            return static_cast<std::size_t>(c.i * 73856093LL ^ c.j * 19349663LL ^ c.k * 83492791LL);
        }
    };
    struct Level {
        double cube;
        std::unordered_map<Cell, std::vector<Side>, CellHash> cells;
    };

    double m_Cube;
    std::map<int, Level> m_Levels;  // by level, the non-empty ones
    std::size_t m_Count = 0;

    int LevelOf(const tri_Vec3& a, const tri_Vec3& b) const;
    static Cell At(const tri_Vec3& p, double cube);
    // The span of the cube about `centre` in the level's cubes, and whether it holds more of them
    // than the level does (its cells are then better walked than looked up).
    static bool Spans(const Level& level, const tri_Vec3& centre, double reach, Cell& lo, Cell& hi);
};

template <class Visit>
void tri_SideGrid::Each(const tri_Vec3& centre, double reach, Visit&& visit) const {
    // A segment whose nearest point lies just at the reach is still found when rounding moved it.
    reach *= 1.0 + 1e-9;
    for (const auto& [l, level] : m_Levels) {
        (void)l;
        Cell lo, hi;
        const bool all = !(reach < std::numeric_limits<double>::infinity());
        if (all || Spans(level, centre, reach, lo, hi)) {
            for (const auto& [cell, sides] : level.cells)
                if (all || (cell.i >= lo.i && cell.i <= hi.i && cell.j >= lo.j && cell.j <= hi.j && cell.k >= lo.k && cell.k <= hi.k))
                    for (const Side& s : sides) visit(s);
            continue;
        }
        for (std::int64_t i = lo.i; i <= hi.i; ++i)
            for (std::int64_t j = lo.j; j <= hi.j; ++j)
                for (std::int64_t k = lo.k; k <= hi.k; ++k) {
                    const auto at = level.cells.find({i, j, k});
                    if (at != level.cells.end())
                        for (const Side& s : at->second) visit(s);
                }
    }
}
