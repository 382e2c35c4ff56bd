/*
 * Measures distances from points on one face to the facets of the others by casting lines at
 * triangles. The constructor marks each triangle with its face and, when there is a reach, Sort
 * files the triangles into a uniform grid. Gap and Behind share one path: Walk hands them
 * candidate triangles, Along finds where the line meets each, and they keep the nearest. The grid
 * only narrows the candidates, so both queries test face, sign and reach themselves. After
 * construction the const queries only read the members.
 */
#include "pmj/impl/pmj_FacetGaps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cax/impl/cax_DisplayMesh.h"

namespace {

// The distance along the unit direction d from p to the triangle (a, b, c), in `along` (below 0
// behind p); false when the line misses it (or runs along its plane).
bool Along(const double p[3], const double d[3], const float* a, const float* b, const float* c, double& along) {
    // Solves p + along * d = a + u * e1 + v * e2 by cross products. With a = (0,0,0), b = (1,0,0),
    // c = (0,1,0), p = (0.25,0.25,2) and d = (0,0,1), det is -1, u and v are 0.25 and along is -2:
    // the triangle lies 2 behind p.
    double e1[3], e2[3], s[3];
    for (int i = 0; i < 3; ++i) e1[i] = b[i] - a[i], e2[i] = c[i] - a[i], s[i] = p[i] - a[i];
    const double h[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
    const double scale = e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2] + e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2];
    // Measured against the squared sides, so the test means the same for tiny and huge triangles;
    // a triangle without area has det 0 and is refused here, before the divisions.
    if (std::fabs(det) <= 1e-12 * scale) return false;
    const double u = (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]) / det;
    if (u < 0.0 || u > 1.0) return false;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    if (v < 0.0 || u + v > 1.0) return false;
    along = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
    return true;
}

}  // namespace

// A reach that is negative or not finite becomes 0, which means no limit. Without facets or ranges
// m_Facets is set to null, the one sign by which Gap and Behind know to answer 0.
FacetGaps::FacetGaps(const cax_DisplayMesh* facets, const std::vector<std::vector<std::pair<int, int>>>* ranges,
                     double reach)
    : m_Facets(facets), m_Reach(reach > 0.0 && std::isfinite(reach) ? reach : 0.0) {
    if (!m_Facets || !ranges || m_Facets->elementCount <= 0) {
        m_Facets = nullptr;
        return;
    }
    m_Faces = static_cast<int>(ranges->size());
    m_Face.assign(static_cast<std::size_t>(m_Facets->elementCount), 0);
    // Ranges are half-open and cut to the triangles there are; where two overlap, the later face
    // takes the triangle.
    for (std::size_t f = 0; f < ranges->size(); ++f)
        for (const auto& [first, end] : (*ranges)[f])
            for (int t = std::max(0, first); t < std::min(end, m_Facets->elementCount); ++t)
                m_Face[static_cast<std::size_t>(t)] = static_cast<int>(f) + 1;
    if (m_Reach > 0.0) Sort();
}

void FacetGaps::Sort() {
    double lo[3], hi[3];
    for (int c = 0; c < 3; ++c) lo[c] = hi[c] = m_Facets->positions[3 * m_Facets->elements[0] + c];
    for (int t = 0; t < m_Facets->elementCount; ++t)
        for (int v = 0; v < 3; ++v)
            for (int c = 0; c < 3; ++c) {
                const double x = m_Facets->positions[3 * m_Facets->elements[3 * t + v] + c];
                lo[c] = std::min(lo[c], x), hi[c] = std::max(hi[c], x);
            }
    // Cells of a quarter of the reach, fewer and larger where a small reach over a large body
    // would ask more than about a million.
    m_Cell = m_Reach / 4.0;
    // Counted in double, since the product could overflow an int before the cells are enlarged. A
    // cube of side 100 with reach 1 starts at cell 0.25 (401 cells an axis), then goes through 0.5
    // and 1 (101 an axis, still over a million) to 2, with 51.
    auto cells = [&] {
        double n = 1.0;
        for (int c = 0; c < 3; ++c) n *= std::floor((hi[c] - lo[c]) / m_Cell) + 1.0;
        return n;
    };
    while (cells() > 1e6) m_Cell *= 2.0;
    for (int c = 0; c < 3; ++c) {
        m_Corner[c] = lo[c];
        m_Count[c] = static_cast<int>(std::floor((hi[c] - lo[c]) / m_Cell)) + 1;
    }
    // Each triangle's cells (the ranges along each axis its box meets), found once for both
    // passes: the counts, then the triangles into their places.
    const int triangles = m_Facets->elementCount;
    std::vector<int> spans(6 * static_cast<std::size_t>(triangles));
    for (int t = 0; t < triangles; ++t) {
        const int* e = &m_Facets->elements[3 * t];
        int* r = &spans[6 * static_cast<std::size_t>(t)];
        for (int c = 0; c < 3; ++c) {
            double l = HUGE_VAL, h = -HUGE_VAL;
            for (int v = 0; v < 3; ++v) {
                const double x = m_Facets->positions[3 * e[v] + c];
                l = std::min(l, x), h = std::max(h, x);
            }
            // The clamp holds the index inside the grid should rounding carry it over the last
            // wall.
            r[c] = std::clamp(static_cast<int>(std::floor((l - m_Corner[c]) / m_Cell)), 0, m_Count[c] - 1);
            r[3 + c] = std::clamp(static_cast<int>(std::floor((h - m_Corner[c]) / m_Cell)), 0, m_Count[c] - 1);
        }
    }
    // Counts go one place above their cell, so that the running sum leaves each cell's start in
    // its own place: counts 2, 0, 3 become 0, 2, 2, 5, the last being the total.
    m_First.assign(static_cast<std::size_t>(m_Count[0]) * m_Count[1] * m_Count[2] + 1, 0);
    for (int t = 0; t < triangles; ++t) {
        const int* r = &spans[6 * static_cast<std::size_t>(t)];
        for (int k = r[2]; k <= r[5]; ++k)
            for (int j = r[1]; j <= r[4]; ++j)
                for (int i = r[0]; i <= r[3]; ++i) ++m_First[static_cast<std::size_t>(CellIndex(i, j, k)) + 1];
    }
    for (std::size_t c = 1; c < m_First.size(); ++c) m_First[c] += m_First[c - 1];
    m_Items.resize(static_cast<std::size_t>(m_First.back()));
    // A copy of the starts moves on as cells fill; m_First itself must stay as it is for Walk.
    std::vector<int> next(m_First.begin(), m_First.end() - 1);
    for (int t = 0; t < triangles; ++t) {
        const int* r = &spans[6 * static_cast<std::size_t>(t)];
        for (int k = r[2]; k <= r[5]; ++k)
            for (int j = r[1]; j <= r[4]; ++j)
                for (int i = r[0]; i <= r[3]; ++i)
                    m_Items[static_cast<std::size_t>(next[static_cast<std::size_t>(CellIndex(i, j, k))]++)] = t;
    }
}

// The direction must be of unit length, as the steps are compared with the reach as distances.
// Without a reach there is no grid and behindOnly has no effect, so the caller has to check the
// sign of a hit.
template <class Offer>
void FacetGaps::Walk(const double p[3], const double d[3], Offer offer, bool behindOnly) const {
    if (m_Reach == 0.0) {
        for (int t = 0; t < m_Facets->elementCount; ++t) offer(t);
        return;
    }
    // A hit within the reach lies in a cell the line passes through within the reach of the
    // point (each triangle is in every cell its box meets): the cells walked in order from one
    // end of that stretch to the other.
    double o[3], tNext[3], tStep[3];
    int cell[3], step[3];
    for (int c = 0; c < 3; ++c) {
        o[c] = p[c] - m_Reach * d[c];
        // Not clamped: the stretch may start outside the grid and enter it later, so cells outside
        // are stepped through without being read.
        cell[c] = static_cast<int>(std::floor((o[c] - m_Corner[c]) / m_Cell));
        step[c] = d[c] > 0.0 ? 1 : d[c] < 0.0 ? -1 : 0;
        // The next wall is the upper one going up, the lower one going down. With corner 0, cell
        // side 1, o = 2.3 and d = 0.5, the wall is 3, first reached at 1.4 and then every 2.
        const double wall = m_Corner[c] + (cell[c] + (step[c] > 0 ? 1 : 0)) * m_Cell;
        tNext[c] = step[c] ? (wall - o[c]) / d[c] : HUGE_VAL;
        tStep[c] = step[c] ? m_Cell / std::fabs(d[c]) : HUGE_VAL;
    }
    const double walked = behindOnly ? m_Reach : 2.0 * m_Reach;
    for (double t = 0.0; t <= walked;) {
        if (cell[0] >= 0 && cell[1] >= 0 && cell[2] >= 0 && cell[0] < m_Count[0] && cell[1] < m_Count[1] &&
            cell[2] < m_Count[2]) {
            const int at = CellIndex(cell[0], cell[1], cell[2]);
            for (int item = m_First[static_cast<std::size_t>(at)]; item < m_First[static_cast<std::size_t>(at) + 1];
                 ++item)
                offer(m_Items[static_cast<std::size_t>(item)]);
        }
        // The axis whose wall comes first is stepped; one the line does not move along holds
        // HUGE_VAL and is not chosen while another is finite.
        const int c = tNext[0] <= tNext[1] && tNext[0] <= tNext[2] ? 0 : tNext[1] <= tNext[2] ? 1 : 2;
        if (!std::isfinite(tNext[c])) break;
        t = tNext[c];
        cell[c] += step[c];
        tNext[c] += tStep[c];
    }
}

// Both outputs differ in how they start: ahead is reset even on an early return, while met is only
// added to, so one set can gather over several calls.
double FacetGaps::Gap(int face, const std::vector<double>& points, const std::vector<double>& normals,
                      std::set<int>* met, double* ahead) const {
    if (ahead) *ahead = 0.0;
    if (!m_Facets || face < 1 || face > m_Faces) return 0.0;
    const std::size_t count = std::min(points.size(), normals.size()) / 3;
    double nearest = 0.0;
    auto offer = [&](std::size_t i, const double* d, int t) {
        if (m_Face[static_cast<std::size_t>(t)] == face) return;
        const int* e = &m_Facets->elements[3 * t];
        // The hit stands at |along| from the point, in front of it where along is above 0.
        double along = 0.0;
        if (!Along(&points[3 * i], d, &m_Facets->positions[3 * e[0]], &m_Facets->positions[3 * e[1]],
                   &m_Facets->positions[3 * e[2]], along))
            return;
        const double s = std::fabs(along);
        // A hit at distance 0 is no gap, and 0 already stands for none. The reach is tested again
        // because a walked cell can hold triangles met beyond it.
        if (!(s > 0.0) || (m_Reach > 0.0 && s > m_Reach)) return;
        if (met && m_Face[static_cast<std::size_t>(t)] > 0) met->insert(m_Face[static_cast<std::size_t>(t)]);
        if (nearest == 0.0 || s < nearest) nearest = s;
        // Kept apart from nearest: hits at -0.5 and 2 give a gap of 0.5 and ahead 2.
        if (ahead && along > 0.0 && (*ahead == 0.0 || along < *ahead)) *ahead = along;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const double* n = &normals[3 * i];
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A normal of length zero gives no line, so its point is passed over.
        if (!(length > 0.0)) continue;
        const double d[3] = {n[0] / length, n[1] / length, n[2] / length};
        Walk(&points[3 * i], d, [&](int t) { offer(i, d, t); });
    }
    return nearest;
}

// Unlike Gap, this uses d as given, without normalising it; hits at -3 and -1.2 return 1.2.
double FacetGaps::Behind(int face, const double p[3], const double d[3], int* met, int* triangle) const {
    if (met) *met = 0;
    if (triangle) *triangle = -1;
    if (!m_Facets || face < 1 || face > m_Faces) return 0.0;
    double nearest = 0.0;
    Walk(p, d, [&](int t) {
        if (m_Face[static_cast<std::size_t>(t)] == face) return;
        const int* e = &m_Facets->elements[3 * t];
        double along = 0.0;
        if (!Along(p, d, &m_Facets->positions[3 * e[0]], &m_Facets->positions[3 * e[1]],
                   &m_Facets->positions[3 * e[2]], along) ||
            !(along < 0.0))
            return;
        const double s = -along;
        if (m_Reach > 0.0 && s > m_Reach) return;
        // Strictly nearer, so a triangle offered again from another cell changes nothing, and of
        // equal distances the first offered stays.
        if (nearest == 0.0 || s < nearest) {
            nearest = s;
            if (met) *met = m_Face[static_cast<std::size_t>(t)];
            if (triangle) *triangle = t;
        }
    }, true);
    return nearest;
}
