/*
 * Add collects the points that can lower the limit, Build files them under one shared search
 * radius, and At takes the least limit among those near.
 */
#include "tri/impl/tri_SizeLimit.h"

#include <algorithm>

tri_SizeLimit::tri_SizeLimit(double size, double growth) : m_Size(size), m_Growth(growth) {}

void tri_SizeLimit::Add(const gsl_Point& p, double size) {
    if (!(m_Growth > 0.0) || !(size > 0.0) || !(size < m_Size)) return;
    m_Points.push_back({p, size});
}

void tri_SizeLimit::Build() {
    m_Reach = 0.0;
    // With size 10, growth 0.5 and a point of 2, the reach is 16.
    for (const Point& p : m_Points) m_Reach = std::max(m_Reach, (m_Size - p.size) / m_Growth);
    m_Grid = tri_PointGrid(m_Reach);
    for (std::size_t i = 0; i < m_Points.size(); ++i) m_Grid.Add(m_Points[i].at, i);
    m_Built = true;
}

double tri_SizeLimit::At(const gsl_Point& x) const {
    double best = m_Size;
    if (!m_Built || m_Points.empty()) return best;
    m_Grid.ForNear(x, m_Reach, [&](std::size_t i, double d) { best = std::min(best, m_Points[i].size + m_Growth * d); });
    return best;
}
