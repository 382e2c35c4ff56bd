#pragma once
// Points of a solver spline (B-spline, rational or not) at a curve parameter, over the same
// scalar types as the residuals so that the derivatives in the control points and in the
// parameter come out exact.

#include <algorithm>
#include <vector>

#include "solver2d/dcm_Nodes.h"
#include "solver2d/dcm_Relations.h"

namespace dcm {

inline double SplineStart(const Geom& g) { return g.knots[g.degree]; }
inline double SplineEnd(const Geom& g) {
    return g.knots[g.p.size() / 2];
}

// The point at t (clamped to the domain) into out; `cp` holds x, y of each control point.
template <class T> void SplinePoint(const Geom& g, const T* cp, T t, T out[2]) {
    const int p = g.degree;
    const int n = static_cast<int>(g.p.size() / 2);
    const std::vector<double>& k = g.knots;
    double tv = Val(t);
    tv = std::clamp(tv, k[p], k[n]);
    int span = p;
    while (span < n - 1 && !(tv < k[span + 1])) ++span;
    while (span > p && k[span] == k[span + 1]) --span;
    T N[32], left[32], right[32];
    N[0] = T(1.0);
    for (int j = 1; j <= p; ++j) {
        left[j] = t - T(k[span + 1 - j]);
        right[j] = T(k[span + j]) - t;
        T saved(0.0);
        for (int r = 0; r < j; ++r) {
            const T temp = N[r] / (right[r + 1] + left[j - r]);
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    T x(0.0), y(0.0), w(0.0);
    for (int i = 0; i <= p; ++i) {
        const int c = span - p + i;
        const double wi = g.rational ? g.weights[c] : 1.0;
        const T b = N[i] * T(wi);
        x = x + b * cp[2 * c];
        y = y + b * cp[2 * c + 1];
        w = w + b;
    }
    out[0] = x / w;
    out[1] = y / w;
}

} // namespace dcm
