#pragma once
// How flat a surface triangle is as the surface stores it. The faces' nodes are joined into one
// surface in single precision, so a triangle that keeps a height in double precision can lie
// on one line (or turn over) once its corners are rounded: a small triangle far from the
// origin, whose height is below the rounding there. The roads judge a triangle by the corners
// it will have.
#include <algorithm>
#include <array>
#include <cmath>

// The least height over its longest side, as a part of that side, of a triangle the roads keep:
// a flatter one has no area for the tetrahedra.
inline constexpr double tri_kFlatHeight = 1e-6;

// The height of the triangle over its longest side, as a part of that side, its corners rounded
// to single precision as the surface stores them; 0 when they fall on one point. `side`, when
// given, is the longest side k (corner k to corner k + 1).
inline double tri_StoredFlatness(const std::array<double, 3>& a, const std::array<double, 3>& b,
                                 const std::array<double, 3>& c, int* side = nullptr) {
    std::array<std::array<double, 3>, 3> p;
    const std::array<double, 3>* in[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k)
        for (int x = 0; x < 3; ++x) p[static_cast<std::size_t>(k)][static_cast<std::size_t>(x)] = static_cast<float>((*in[k])[static_cast<std::size_t>(x)]);
    // The differences of floats are exact in double: the cross product is the stored triangle's.
    auto sub = [&](int i, int j) {
        const auto &u = p[static_cast<std::size_t>(i)], &w = p[static_cast<std::size_t>(j)];
        return std::array<double, 3>{u[0] - w[0], u[1] - w[1], u[2] - w[2]};
    };
    auto length2 = [](const std::array<double, 3>& v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; };
    int k = 0;
    double longest2 = -1.0;
    for (int j = 0; j < 3; ++j)
        if (const double l = length2(sub((j + 1) % 3, j)); l > longest2) longest2 = l, k = j;
    if (side) *side = k;
    if (!(longest2 > 0.0)) return 0.0;
    const auto u = sub((k + 1) % 3, k), w = sub((k + 2) % 3, k);
    const std::array<double, 3> n = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    // |u x w| is the longest side times the height.
    return std::sqrt(length2(n)) / longest2;
}
