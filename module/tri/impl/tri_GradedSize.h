#pragma once
// A graded element size over a plane: the element size h, brought down near sides of the
// boundary whose nodes lie closer than h (a tight curve's sag limit, a face's area bound, seeds)
// and growing back to h at a rate g away from them: size(x) = min(h, min over those sides
// (h_side + g * distance(x, side))). The triangle refiner gives a new node this size in place of
// the one it interpolates from the nodes of the element the node falls in: over a start mesh
// whose triangles span from boundary to boundary those are boundary sizes, and the fine spacing
// of one hole would otherwise spread over every triangle the front grows from it.
//
// A side reaches (h - h_side) / g; a grid of cells over the sides' reach lists the sides each
// cell is within the reach of, so that a look-up measures only the sides near the point, and a
// point beyond every reach gets h at the cost of a cell look-up.
#include <functional>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"

class tri_GradedSize {
public:
    tri_GradedSize(double size, double growth) : m_Size(size), m_Growth(growth) {}

    // A side from a to b whose nodes are `size` apart (sizes within 2 % of h or above are left
    // out: they would grade nothing).
    void AddSide(const gsl_Point& a, const gsl_Point& b, double size);
    // A bound from outside the plane's sides (a size limit near another face), in the plane's
    // units: the size at a point is no more than it.
    void SetLimit(std::function<double(const gsl_Point&)> limit) { m_Limit = std::move(limit); }
    // Lays the grid out over the sides added; none (and no limit) leaves every point at h.
    void Build();
    bool Empty() const { return m_Sides.empty() && !m_Limit; }
    double Size() const { return m_Size; }

    double SizeAt(const gsl_Point& p) const;

private:
    double FromSides(const gsl_Point& p) const;
    struct Side {
        double ax, ay, bx, by, size;
    };
    double m_Size;
    double m_Growth;
    std::vector<Side> m_Sides;
    std::function<double(const gsl_Point&)> m_Limit;
    double m_X0 = 0.0, m_Y0 = 0.0, m_Cell = 1.0;
    int m_Nx = 0, m_Ny = 0;
    // The sides of cell (i, j) are m_Listed[m_First[i + j * m_Nx] .. m_First[i + j * m_Nx + 1]).
    std::vector<int> m_First;
    std::vector<int> m_Listed;
};
