#include "tri/impl/tri_PolygonEars.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

double Cross(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) {
    return (b.X() - a.X()) * (c.Y() - a.Y()) - (c.X() - a.X()) * (b.Y() - a.Y());
}

double Area(const std::vector<gsl_Point>& at, const std::vector<int>& loop) {
    double area = 0.0;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const gsl_Point &p = at[static_cast<std::size_t>(loop[k])], &q = at[static_cast<std::size_t>(loop[(k + 1) % loop.size()])];
        area += p.X() * q.Y() - q.X() * p.Y();
    }
    return 0.5 * area;
}

// Whether the open segments p-q and a-b cross (touching at an end point does not count).
bool Crosses(const gsl_Point& p, const gsl_Point& q, const gsl_Point& a, const gsl_Point& b) {
    const double d1 = Cross(p, q, a), d2 = Cross(p, q, b), d3 = Cross(a, b, p), d4 = Cross(a, b, q);
    return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

// Whether the segment from corner m to corner p crosses a side of any loop or passes through a
// corner (along a side of its own loop, say).
bool Blocked(const std::vector<gsl_Point>& at, int m, int p, const std::vector<const std::vector<int>*>& loops) {
    const gsl_Point &a = at[static_cast<std::size_t>(m)], &b = at[static_cast<std::size_t>(p)];
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y(), l2 = dx * dx + dy * dy;
    for (const std::vector<int>* loop : loops)
        for (std::size_t k = 0; k < loop->size(); ++k) {
            const int s = (*loop)[k], t = (*loop)[(k + 1) % loop->size()];
            if (s != m && s != p) {
                const gsl_Point& q = at[static_cast<std::size_t>(s)];
                const double f = ((q.X() - a.X()) * dx + (q.Y() - a.Y()) * dy) / l2;
                if (f > 0.0 && f < 1.0 && std::fabs(Cross(a, b, q)) <= 1e-12 * l2) return true;
            }
            if (s == m || s == p || t == m || t == p) continue;
            if (Crosses(a, b, at[static_cast<std::size_t>(s)], at[static_cast<std::size_t>(t)])) return true;
        }
    return false;
}

// Joins the holes to the polygon (counter-clockwise), rightmost hole first: the hole's rightmost
// corner to the nearest corner of the polygon so far whose segment to it crosses no side and
// leaves the polygon's corner into its inside.
bool Bridge(const std::vector<gsl_Point>& at, std::vector<int>& polygon, std::vector<std::vector<int>> holes) {
    auto x = [&](int i) { return at[static_cast<std::size_t>(i)].X(); };
    for (auto& hole : holes) {
        if (hole.size() < 3) return false;
        if (Area(at, hole) > 0.0) std::reverse(hole.begin(), hole.end());
        std::rotate(hole.begin(), std::max_element(hole.begin(), hole.end(), [&](int a, int b) { return x(a) < x(b); }), hole.end());
    }
    std::sort(holes.begin(), holes.end(), [&](const auto& a, const auto& b) { return x(a[0]) > x(b[0]); });
    for (std::size_t h = 0; h < holes.size(); ++h) {
        const int m = holes[h][0];
        std::vector<const std::vector<int>*> loops{&polygon};
        for (std::size_t o = h; o < holes.size(); ++o) loops.push_back(&holes[o]);
        std::size_t best = polygon.size();
        double nearest = 0.0;
        const std::size_t n = polygon.size();
        for (std::size_t k = 0; k < n; ++k) {
            const int p = polygon[k];
            const double d = at[static_cast<std::size_t>(p)].GetDistance(at[static_cast<std::size_t>(m)]);
            if (best < n && d >= nearest) continue;
            // Into the polygon's inside at p: within the corner between its sides there.
            const gsl_Point &prev = at[static_cast<std::size_t>(polygon[(k + n - 1) % n])], &here = at[static_cast<std::size_t>(p)],
                            &next = at[static_cast<std::size_t>(polygon[(k + 1) % n])], &to = at[static_cast<std::size_t>(m)];
            const bool convex = Cross(prev, here, next) > 0.0;
            const bool a = Cross(here, next, to) > 0.0, b = Cross(prev, here, to) > 0.0;
            if (!(convex ? a && b : a || b)) continue;
            if (Blocked(at, m, p, loops)) continue;
            best = k, nearest = d;
        }
        if (best == n) return false;
        // ... p, m, the hole round, m, p, ...
        std::vector<int> joined(polygon.begin(), polygon.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        joined.insert(joined.end(), holes[h].begin(), holes[h].end());
        joined.push_back(m);
        joined.insert(joined.end(), polygon.begin() + static_cast<std::ptrdiff_t>(best), polygon.end());
        polygon.swap(joined);
    }
    return true;
}

}  // namespace

std::vector<std::array<int, 3>> tri_PolygonEars(const std::vector<gsl_Point>& at, std::vector<int> polygon,
                                                std::vector<std::vector<int>> holes) {
    std::vector<std::array<int, 3>> out;
    if (polygon.size() < 3) return out;
    if (Area(at, polygon) < 0.0) std::reverse(polygon.begin(), polygon.end());
    if (!holes.empty() && !Bridge(at, polygon, std::move(holes))) return out;
    auto p = [&](int i) -> const gsl_Point& { return at[static_cast<std::size_t>(i)]; };
    const std::size_t n = polygon.size();
    std::vector<std::size_t> prev(n), next(n);
    for (std::size_t k = 0; k < n; ++k) prev[k] = (k + n - 1) % n, next[k] = (k + 1) % n;
    std::vector<char> gone(n, 0);
    // The ear at position k: its fatness (twice the area over the sum of the squared sides, the
    // best equilateral), or -1 when it is no ear.
    auto ear = [&](std::size_t k) {
        const int a = polygon[prev[k]], b = polygon[k], c = polygon[next[k]];
        const double turn = Cross(p(a), p(b), p(c));
        if (!(turn > 0.0)) return -1.0;
        for (std::size_t j = next[next[k]]; j != prev[k]; j = next[j]) {
            const int q = polygon[j];
            if (q == a || q == b || q == c) continue;
            if (Cross(p(a), p(b), p(q)) >= 0.0 && Cross(p(b), p(c), p(q)) >= 0.0 && Cross(p(c), p(a), p(q)) >= 0.0) return -1.0;
        }
        const double ab = p(a).GetDistance(p(b)), bc = p(b).GetDistance(p(c)), ca = p(c).GetDistance(p(a));
        return turn / (ab * ab + bc * bc + ca * ca);
    };
    std::vector<double> fat(n);
    for (std::size_t k = 0; k < n; ++k) fat[k] = ear(k);
    for (std::size_t left = n; left > 3; --left) {
        std::size_t best = n;
        // A cut may free an ear away from it (its corner stood inside that ear): with none kept,
        // every corner is judged again once.
        for (int pass = 0; pass < 2 && best == n; ++pass) {
            if (pass == 1)
                for (std::size_t k = 0; k < n; ++k)
                    if (!gone[k]) fat[k] = ear(k);
            for (std::size_t k = 0; k < n; ++k)
                if (!gone[k] && fat[k] >= 0.0 && (best == n || fat[k] > fat[best])) best = k;
        }
        if (best == n) return {};
        out.push_back({polygon[prev[best]], polygon[best], polygon[next[best]]});
        gone[best] = 1;
        const std::size_t a = prev[best], c = next[best];
        next[a] = c, prev[c] = a;
        fat[a] = ear(a), fat[c] = ear(c);
    }
    std::size_t k = 0;
    while (gone[k]) ++k;
    const int a = polygon[prev[k]], b = polygon[k], c = polygon[next[k]];
    if (!(Cross(p(a), p(b), p(c)) > 0.0)) return {};
    out.push_back({a, b, c});
    return out;
}
