// A plane face's corners bound the smallest angle of every triangulation of it.
#include "pmj/impl/pmj_CornerBound.h"

#include <algorithm>
#include <cmath>

namespace {

using Vec = std::array<double, 3>;

double Distance(const Vec& a, const Vec& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Corners this small are left out of the bound (see the header).
constexpr double kSmallestCorner = 1e-3;

}  // namespace

double CornerAngle(const Vec& a, const Vec& b, const Vec& c) {
    const double la = Distance(a, b), lc = Distance(a, c);
    if (la <= 0.0 || lc <= 0.0) return 0.0;
    double dot = 0.0;
    for (int i = 0; i < 3; ++i) dot += (b[i] - a[i]) * (c[i] - a[i]);
    return std::acos(std::clamp(dot / (la * lc), -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
}

double PlaneCornerBound(const std::vector<std::vector<Vec>>& loops, const Vec& normal) {
    double bound = 180.0;
    for (const std::vector<Vec>& loop : loops) {
        const std::size_t n = loop.size();
        if (n < 3) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const Vec &p = loop[(i + n - 1) % n], &a = loop[i], &q = loop[(i + 1) % n];
            // Going p, a, q with the region on the left, the corner is convex when the side to
            // q turns to the side to p the short way round the normal.
            const Vec u = {q[0] - a[0], q[1] - a[1], q[2] - a[2]}, w = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
            const double turn = (u[1] * w[2] - u[2] * w[1]) * normal[0] + (u[2] * w[0] - u[0] * w[2]) * normal[1] +
                                (u[0] * w[1] - u[1] * w[0]) * normal[2];
            if (!(turn > 0.0)) continue;
            // The triangle that alone fills the corner is (p, a, q) in the region's turn: from a,
            // the side to q comes first, as JudgeFace takes it.
            const double angle = CornerAngle(a, q, p);
            if (angle > kSmallestCorner) bound = std::min(bound, angle);
        }
    }
    return bound;
}
