#include "tri/impl/tri_GradedSize.h"

#include <algorithm>
#include <cmath>

void tri_GradedSize::AddSide(const gsl_Point& a, const gsl_Point& b, double size) {
    if (!(size > 0.0) || !(size < 0.98 * m_Size)) return;
    m_Sides.push_back({a.X(), a.Y(), b.X(), b.Y(), size});
}

void tri_GradedSize::Build() {
    m_Nx = m_Ny = 0;
    m_First.clear();
    m_Listed.clear();
    if (m_Sides.empty() || !(m_Growth > 0.0)) return;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, reach = 0.0;
    for (const Side& s : m_Sides) {
        const double r = (m_Size - s.size) / m_Growth;
        reach = std::max(reach, r);
        x0 = std::min({x0, s.ax - r, s.bx - r}), x1 = std::max({x1, s.ax + r, s.bx + r});
        y0 = std::min({y0, s.ay - r, s.by - r}), y1 = std::max({y1, s.ay + r, s.by + r});
    }
    // Cells of half the largest reach (a side is listed in the few cells its reach covers), no
    // finer than the size, and no more of them than a few per side.
    double cell = std::max(0.5 * reach, m_Size);
    const double cap = 4.0 * static_cast<double>(m_Sides.size()) + 64.0;
    while ((x1 - x0) / cell * ((y1 - y0) / cell) > cap) cell *= 1.5;
    m_X0 = x0, m_Y0 = y0, m_Cell = cell;
    m_Nx = std::max(1, static_cast<int>(std::ceil((x1 - x0) / cell)));
    m_Ny = std::max(1, static_cast<int>(std::ceil((y1 - y0) / cell)));
    // Two passes: the counts per cell, then the lists.
    std::vector<int> count(static_cast<std::size_t>(m_Nx) * static_cast<std::size_t>(m_Ny) + 1, 0);
    auto cover = [&](const Side& s, auto&& visit) {
        const double r = (m_Size - s.size) / m_Growth;
        const int i0 = std::clamp(static_cast<int>((std::min(s.ax, s.bx) - r - m_X0) / cell), 0, m_Nx - 1);
        const int i1 = std::clamp(static_cast<int>((std::max(s.ax, s.bx) + r - m_X0) / cell), 0, m_Nx - 1);
        const int j0 = std::clamp(static_cast<int>((std::min(s.ay, s.by) - r - m_Y0) / cell), 0, m_Ny - 1);
        const int j1 = std::clamp(static_cast<int>((std::max(s.ay, s.by) + r - m_Y0) / cell), 0, m_Ny - 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) visit(static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * m_Nx);
    };
    for (const Side& s : m_Sides) cover(s, [&](std::size_t c) { ++count[c + 1]; });
    for (std::size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
    m_First = count;
    m_Listed.assign(static_cast<std::size_t>(count.back()), 0);
    for (std::size_t k = 0; k < m_Sides.size(); ++k)
        cover(m_Sides[k], [&](std::size_t c) { m_Listed[static_cast<std::size_t>(count[c]++)] = static_cast<int>(k); });
}

double tri_GradedSize::SizeAt(const gsl_Point& p) const {
    const double sides = FromSides(p);
    return m_Limit ? std::min(sides, m_Limit(p)) : sides;
}

double tri_GradedSize::FromSides(const gsl_Point& p) const {
    if (m_Nx == 0) return m_Size;
    const double fx = (p.X() - m_X0) / m_Cell, fy = (p.Y() - m_Y0) / m_Cell;
    if (!(fx >= 0.0) || !(fy >= 0.0) || fx >= m_Nx || fy >= m_Ny) return m_Size;
    const std::size_t c = static_cast<std::size_t>(fx) + static_cast<std::size_t>(fy) * m_Nx;
    double best = m_Size;
    for (int k = m_First[c]; k < m_First[c + 1]; ++k) {
        const Side& s = m_Sides[static_cast<std::size_t>(m_Listed[static_cast<std::size_t>(k)])];
        // The side's own size is a floor: only a side that could bring the size below the best
        // so far is measured.
        if (s.size >= best) continue;
        const double dx = s.bx - s.ax, dy = s.by - s.ay, len2 = dx * dx + dy * dy;
        double t = len2 > 0.0 ? ((p.X() - s.ax) * dx + (p.Y() - s.ay) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = p.X() - s.ax - t * dx, ey = p.Y() - s.ay - t * dy;
        // A side farther than the distance at which it would match the best is passed over on
        // the squared distance (with room for rounding far above the measure's own): most sides
        // a cell lists are, and their exact measure could not lower the best.
        const double within = (best - s.size) / m_Growth;
        if (ex * ex + ey * ey > within * within * (1.0 + 1e-9)) continue;
        const double d = std::hypot(ex, ey);
        best = std::min(best, s.size + m_Growth * d);
    }
    return best;
}
