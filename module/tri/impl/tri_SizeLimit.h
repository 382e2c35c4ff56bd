#pragma once
// A bound on the element size inside a face set from outside it: points in space, each with the
// size asked where it stands, and the size growing from each at a rate per unit of distance:
// limit(x) = min over the points (size_i + growth * |x - p_i|). The points are those of a
// neighbouring face held fine (a thin wall's curved side): the face across the wall's gap takes
// sides near theirs there, and the tetrahedra across the gap join sides of like length, rather
// than fine ones to sides of the element size.
#include <cstddef>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "tri/impl/tri_PointGrid.h"

class tri_SizeLimit {
public:
    // At most `size` anywhere (the element size; a point asking as much or more bounds nothing).
    tri_SizeLimit(double size, double growth);

    void Add(const gsl_Point& p, double size);
    // Files the points added for At (call once, after the last Add).
    void Build();
    bool Empty() const { return m_Points.empty(); }
    double Size() const { return m_Size; }
    double Growth() const { return m_Growth; }

    // The limit at x, at most the size (the size before Build).
    double At(const gsl_Point& x) const;

private:
    struct Point {
        gsl_Point at;
        double size;
    };
    double m_Size;
    double m_Growth;
    double m_Reach = 0.0;  // the farthest any point bounds, (size - its size) / growth
    std::vector<Point> m_Points;
    // Filed at that reach: a point farther from x bounds nothing there.
    tri_PointGrid m_Grid{1.0};
    bool m_Built = false;
};
