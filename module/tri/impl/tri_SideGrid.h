#pragma once
// The sides of a front in 3-D, kept in a uniform grid of cubes by their boxes, so that the sides
// near a point cost the neighbourhood to find, not a walk over the whole front. A side whose box
// spans many cubes (a long side beside short ones) is kept aside and handed to every query; a
// query whose box spans more cubes than the grid holds walks what it holds instead.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tri/impl/tri_SurfaceRemesher.h"

class tri_SideGrid {
public:
    using Side = std::pair<int, int>;

    // `cube`: the cubes' edge; not above zero or not finite takes 1.
    explicit tri_SideGrid(double cube);

    // The side between the points a and b (its ends never move while it is held).
    void Insert(const Side& side, const tri_Vec3& a, const tri_Vec3& b);
    // The side as inserted, with the same points; one not held is let be.
    void Remove(const Side& side, const tri_Vec3& a, const tri_Vec3& b);

    // Every side held whose box may meet the cube about `centre` of half-edge `reach` (an
    // infinite reach takes all), each once, in increasing order.
    void Near(const tri_Vec3& centre, double reach, std::vector<Side>& out) const;

    std::size_t Size() const { return m_Count; }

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

    double m_Cube;
    std::unordered_map<Cell, std::vector<Side>, CellHash> m_Cells;
    std::vector<Side> m_Long;  // sides over more cubes than a side is put in
    std::size_t m_Count = 0;

    std::int64_t Index(double x) const;
    // The cubes the box of a and b spans, lower and upper corners; false when they are too many.
    bool Span(const tri_Vec3& a, const tri_Vec3& b, Cell& lo, Cell& hi) const;
};
