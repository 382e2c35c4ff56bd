// The faceter's own triangle refinement, on plain data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "kernel/facet/facet_trimesh.h"

namespace CAE_TEST_FILE {

namespace {

double len(const facet_trimesh& m, int a, int b) { return (m.nodes[a].X - m.nodes[b].X).len(); }

// A unit square in two triangles on the plane z = 0 (u, v = x, y).
facet_trimesh square() {
    facet_trimesh m;
    m.add_node(0, 0, SPAposition(0, 0, 0));
    m.add_node(1, 0, SPAposition(1, 0, 0));
    m.add_node(1, 1, SPAposition(1, 1, 0));
    m.add_node(0, 1, SPAposition(0, 1, 0));
    m.tris = {{0, 1, 2}, {0, 2, 3}};
    return m;
}

// A 6 x 6 grid of nodes over [0, 1] x [0, 1] in (u, v), placed by `eval`, two triangles a cell.
facet_trimesh grid6(const std::function<SPAposition(double, double)>& eval) {
    facet_trimesh m;
    for (int j = 0; j <= 5; ++j)
        for (int i = 0; i <= 5; ++i) m.add_node(0.2 * i, 0.2 * j, eval(0.2 * i, 0.2 * j));
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            const int a = j * 6 + i, b = a + 1, c = a + 7, d = a + 6;
            m.tris.push_back({a, b, c});
            m.tris.push_back({a, c, d});
        }
    return m;
}

double signed_area_uv(const facet_trimesh& m, const std::array<int, 3>& t) {
    const auto& a = m.nodes[t[0]];
    const auto& b = m.nodes[t[1]];
    const auto& c = m.nodes[t[2]];
    return 0.5 * ((b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v));
}

}  // namespace

TEST(FacetTrimesh, RefineParamsByLengthAndDeviation) {
    auto line = [](double s) { return SPAposition(s, 0, 0); };
    std::vector<int> idx;
    auto p = facet_refine_params({0.0, 1.0, 3.5}, 0.5, 0.0, 0.0, line, &idx);
    ASSERT_EQ(p.size(), 8u);   // 2 + 5 pieces
    EXPECT_EQ(idx, (std::vector<int>{0, 2, 7}));
    for (std::size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i] - p[i - 1], 0.5 + 1e-12);
    // A circle of radius 1 from 0 to pi/2 in one piece: deviation 0.29; tolerance 0.01.
    auto circle = [](double s) { return SPAposition(std::cos(s), std::sin(s), 0); };
    auto q = facet_refine_params({0.0, 1.5707963267948966}, 0.0, 0.01, 0.0, circle);
    for (std::size_t i = 1; i < q.size(); ++i) {
        const double h = q[i] - q[i - 1];
        EXPECT_LE(1.0 - std::cos(h / 2), 0.01);
    }
    // A curve whose speed varies: every piece within the length, not only the average.
    auto fast_end = [](double s) { return SPAposition(s * s * s, 0, 0); };
    auto r = facet_refine_params({0.0, 1.0}, 0.1, 0.0, 0.0, fast_end);
    for (std::size_t i = 1; i < r.size(); ++i) EXPECT_LE(fast_end(r[i]).x() - fast_end(r[i - 1]).x(), 0.1 + 1e-9);
        // Nothing asked: unchanged; the minimum length stops refinement.
    EXPECT_EQ(facet_refine_params({0.0, 1.0}, 0.0, 0.0, 0.0, line).size(), 2u);
    EXPECT_EQ(facet_refine_params({0.0, 1.0}, 0.1, 0.0, 2.0, line).size(), 2u);
}

TEST(FacetTrimesh, SplitBoundaryKeepsOrientationAndArea) {
    facet_trimesh m = square();
    const int a = m.add_node(0.25, 0, SPAposition(0.25, 0, 0));
    const int b = m.add_node(0.75, 0, SPAposition(0.75, 0, 0));
    const int c = m.add_node(1, 0.5, SPAposition(1, 0.5, 0));
    std::map<std::pair<int, int>, std::vector<int>> splits{{{0, 1}, {a, b}}, {{1, 0}, {b, a}}, {{1, 2}, {c}},
                                                           {{2, 1}, {c}}};
    facet_split_boundary(m, [&](int x, int y) -> const std::vector<int>* {
        auto it = splits.find({x, y});
        return it == splits.end() ? nullptr : &it->second;
    });
    EXPECT_EQ(m.tris.size(), 5u);
    double area = 0.0;
    for (const auto& t : m.tris) {
        const double s = signed_area_uv(m, t);
        EXPECT_GT(s, 0.0);
        area += s;
    }
    EXPECT_NEAR(area, 1.0, 1e-12);
}

TEST(FacetTrimesh, RefineToMaximumLengthOnACurvedSurface) {
    // The square mapped onto a cylinder of radius 1 (u the angle, v the height).
    auto eval = [](double u, double v) { return SPAposition(std::cos(u), std::sin(u), v); };
    // Boundary edges 0.2 long, diagonals 0.28.
    facet_trimesh m = grid6(eval);
    facet_refine_settings s;
    s.max_edge_length = 0.2;
    s.surface_tol = 0.01;   // the boundary chords stray 0.005: they meet it
    const int added = facet_refine(m, s, eval);
    EXPECT_GE(added, 25);
    for (const auto& n : m.nodes) EXPECT_NEAR(std::hypot(n.X.x(), n.X.y()), 1.0, 1e-12);
    for (const auto& t : m.tris) {
        EXPECT_GT(signed_area_uv(m, t), 0.0);
        // Interior edges obey the length; boundary edges (used once) were left alone.
    }
    std::map<std::pair<int, int>, int> uses;
    for (const auto& t : m.tris)
        for (int k = 0; k < 3; ++k) uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}]++;
    for (const auto& [e, n] : uses) {
        if (n == 2) {
            EXPECT_LE(len(m, e.first, e.second), 0.2 + 1e-12);
        }
        EXPECT_LE(n, 2);
    }
}

// A node its edge placed off the surface at its own parameters (a p-curve that disagrees with
// the 3-D edge): splitting the facets beside it never brings them to the length or the tolerance,
// as every split's far half still reaches the stray node. The refinement settles all the same,
// refining the rest of the face as asked, rather than running to its limits.
TEST(FacetTrimesh, NodeOffTheSurfaceAtItsParametersLetsTheRefinementSettle) {
    auto plane = [](double u, double v) { return SPAposition(u, v, 0); };
    const auto grid = [&](double lift) {
        // The boundary node at (1, 0.4) stands at (1, 0.9, lift).
        facet_trimesh m = grid6(plane);
        m.nodes[2 * 6 + 5].X = SPAposition(1.0, 0.9, lift);
        return m;
    };
    struct Case {
        const char* what;
        double max_len, tol, lift;
    } cases[] = {{"by length", 0.2, -1.0, 0.0}, {"by deviation", 0.0, 0.01, 0.05}, {"by both", 0.2, 0.01, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        facet_trimesh m = grid(c.lift);
        facet_refine_settings s;
        s.max_edge_length = c.max_len;
        s.surface_tol = c.tol;
        s.check_deviation = c.tol > 0.0;
        ASSERT_NO_THROW(facet_refine(m, s, plane));
        EXPECT_LT(m.nodes.size(), 2000u);
        // Away from the stray node the length holds on every interior edge.
        std::map<std::pair<int, int>, int> uses;
        for (const auto& t : m.tris)
            for (int k = 0; k < 3; ++k) uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}]++;
        for (const auto& [e, n] : uses) {
            const auto& a = m.nodes[e.first];
            const auto& b = m.nodes[e.second];
            const bool near_stray = std::hypot(a.u - 1.0, a.v - 0.4) < 0.45 || std::hypot(b.u - 1.0, b.v - 0.4) < 0.45;
            if (n == 2 && c.max_len > 0.0 && !near_stray) {
                EXPECT_LE(len(m, e.first, e.second), c.max_len * (1 + 1e-9));
            }
        }
    }
}

// A surface whose parameters run at very uneven speeds (as a rational spline's do when its weights
// are far from 1): the point at a facet's parameter midpoint slides far along the surface, which
// is no stray of the facet. A plane so parameterised needs no refinement; on a cylinder so
// parameterised the facets still come within the tolerance of the surface itself.
TEST(FacetTrimesh, UnevenParameterSpeedIsNoStray) {
    auto grid = [](int n, const std::function<SPAposition(double, double)>& eval) {
        facet_trimesh m;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) m.add_node(double(i) / n, double(j) / n, eval(double(i) / n, double(j) / n));
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
                m.tris.push_back({a, b, c});
                m.tris.push_back({a, c, d});
            }
        return m;
    };
    // Four hundred times faster at one end than at the other.
    auto slow = [](double s) { return std::expm1(6.0 * s) / std::expm1(6.0); };
    facet_refine_settings s;
    s.surface_tol = 0.01;
    s.max_nodes = 20000;

    auto plane = [&](double u, double v) { return SPAposition(slow(u), slow(v), 0.0); };
    facet_trimesh flat = grid(1, plane);
    EXPECT_EQ(facet_refine(flat, s, plane), 0);

    auto cylinder = [&](double u, double v) {
        const double a = 0.25 * slow(u);   // the boundary chords stray at most 0.005
        return SPAposition(std::cos(a), std::sin(a), v);
    };
    facet_trimesh round = grid(4, cylinder);
    ASSERT_NO_THROW(facet_refine(round, s, cylinder));
    std::map<std::pair<int, int>, int> uses;
    for (const auto& t : round.tris)
        for (int k = 0; k < 3; ++k) uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}]++;
    for (const auto& [e, n] : uses) {
        if (n != 2) continue;   // the boundary's own subdivision is not this refinement's
        const SPAposition& a = round.nodes[e.first].X;
        const SPAposition& b = round.nodes[e.second].X;
        const double r = std::hypot(0.5 * (a.x() + b.x()), 0.5 * (a.y() + b.y()));
        EXPECT_LE(1.0 - r, s.surface_tol) << e.first << "-" << e.second;
    }
}

// A surface whose parameter crowds all its turn into the last stretch of its range (as near a
// singular line of a badly parameterised face): the parameter midpoint of a chord across that
// stretch lands next to one end, so splitting there leaves a half as long as the chord however
// often it is split. Such a chord is given up, as one off the surface at its end is, and the
// refinement settles instead of running to its limit.
TEST(FacetTrimesh, ASplitThatDoesNotShortenItsEdgeIsGivenUp) {
    auto cylinder = [](double u, double v) {
        const double a = 2.0 * std::pow(u, 40.0);   // two radians turned over u in [0.75, 1]
        return SPAposition(std::cos(a), std::sin(a), v);
    };
    facet_trimesh m;
    for (const auto& [u, v] : std::vector<std::pair<double, double>>{
             {0.5, 0}, {0.75, 0}, {1, 0}, {0.5, 1}, {0.75, 1}, {1, 1}, {0.75, 0.5}, {1, 0.5}})
        m.add_node(u, v, cylinder(u, v));
    // The chord from node 6 to node 7, across the crowded stretch, is shared by two triangles.
    m.tris = {{1, 2, 7}, {1, 7, 6}, {6, 7, 5}, {6, 5, 4}, {0, 1, 6}, {0, 6, 4}, {0, 4, 3}};
    facet_refine_settings s;
    s.surface_tol = 0.01;
    ASSERT_NO_THROW(facet_refine(m, s, cylinder));
    EXPECT_LT(m.nodes.size(), 100u);
}

// Refinement by deviation alone on a patch of the unit sphere, its boundary split first to the
// tolerance (four pieces a side of a grid cell): every triangle ends with its centre within the
// tolerance of the sphere, the triangles that a split made from one already found good included
// (a triangle's check stands only while its nodes do).
TEST(FacetTrimesh, EveryTriangleEndsWithinTheToleranceOnACurvedSurface) {
    auto sphere = [](double u, double v) {
        const double a = 1.2 * u, b = 1.2 * (v - 0.5);
        return SPAposition(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b));
    };
    for (double tol : {1e-2, 2e-3, 5e-4}) {
        SCOPED_TRACE(tol);
        facet_trimesh m = grid6(sphere);
        std::map<std::pair<int, int>, std::vector<int>> sides;
        const auto border = [](const facet_trimesh::node& n) { return n.u == 0 || n.u == 1 || n.v == 0 || n.v == 1; };
        for (int a = 0; a < 36; ++a)
            for (int b : {a + 1, a + 6}) {
                if (b >= 36 || (b == a + 1 && a % 6 == 5)) continue;
                const facet_trimesh::node p = m.nodes[a], q = m.nodes[b];
                if (!border(p) || !border(q) || (p.u != q.u && p.v != q.v) || (p.u == q.u && p.u != 0 && p.u != 1) ||
                    (p.v == q.v && p.v != 0 && p.v != 1))
                    continue;
                std::vector<int> ins;
                for (int i = 1; i < 4; ++i) {
                    const double f = i / 4.0, u = p.u + f * (q.u - p.u), v = p.v + f * (q.v - p.v);
                    ins.push_back(m.add_node(u, v, sphere(u, v)));
                }
                sides[{a, b}] = ins;
                std::reverse(ins.begin(), ins.end());
                sides[{b, a}] = ins;
            }
        ASSERT_EQ(sides.size(), 40u);   // 20 border sides, each way
        facet_split_boundary(m, [&](int x, int y) -> const std::vector<int>* {
            auto it = sides.find({x, y});
            return it == sides.end() ? nullptr : &it->second;
        });
        facet_refine_settings s;
        s.surface_tol = tol;
        ASSERT_GT(facet_refine(m, s, sphere), 0);
        for (const auto& t : m.tris) {
            const SPAposition& a = m.nodes[t[0]].X;
            const SPAposition& b = m.nodes[t[1]].X;
            const SPAposition& c = m.nodes[t[2]].X;
            const double r = std::sqrt(std::pow((a.x() + b.x() + c.x()) / 3, 2) + std::pow((a.y() + b.y() + c.y()) / 3, 2) +
                                       std::pow((a.z() + b.z() + c.z()) / 3, 2));
            EXPECT_LE(1.0 - r, tol * (1 + 1e-9));
        }
    }
}

// No refinement runs away: past the node, pass or edge point limit it fails instead of going on.
TEST(FacetTrimesh, RefinementLimitsFail) {
    auto plane = [](double u, double v) { return SPAposition(u, v, 0); };
    facet_trimesh m = square();
    facet_refine_settings capped;
    capped.max_edge_length = 1e-4;
    capped.max_nodes = 100;
    EXPECT_THROW(facet_refine(m, capped, plane), facet_limit_error);
    EXPECT_LE(m.nodes.size(), 100u);
    // Too few passes for the asked length.
    facet_trimesh m2 = square();
    facet_refine_settings few;
    few.max_edge_length = 0.1;
    few.max_passes = 3;
    EXPECT_THROW(facet_refine(m2, few, plane), facet_limit_error);
    // A length within the default limits settles once the boundary is split to it.
    facet_trimesh m3 = square();
    std::map<std::pair<int, int>, std::vector<int>> sides;
    const int corner[5] = {0, 1, 2, 3, 0};
    for (int k = 0; k < 4; ++k) {
        const facet_trimesh::node p = m3.nodes[corner[k]];
        const facet_trimesh::node q = m3.nodes[corner[k + 1]];
        std::vector<int> ins;
        for (int i = 1; i < 10; ++i) {
            const double f = i / 10.0, u = p.u + f * (q.u - p.u), v = p.v + f * (q.v - p.v);
            ins.push_back(m3.add_node(u, v, plane(u, v)));
        }
        sides[{corner[k], corner[k + 1]}] = ins;
        std::reverse(ins.begin(), ins.end());
        sides[{corner[k + 1], corner[k]}] = ins;
    }
    facet_split_boundary(m3, [&](int x, int y) -> const std::vector<int>* {
        auto it = sides.find({x, y});
        return it == sides.end() ? nullptr : &it->second;
    });
    facet_refine_settings ok;
    ok.max_edge_length = 0.1;
    EXPECT_NO_THROW(facet_refine(m3, ok, plane));
    for (const auto& t : m3.tris)
        for (int k = 0; k < 3; ++k) EXPECT_LE(len(m3, t[k], t[(k + 1) % 3]), 0.1 * (1 + 1e-9));
    // An edge whose subdivision needs more points than allowed (also beyond int range).
    auto line = [](double s) { return SPAposition(s, 0, 0); };
    const double too_short = 1.0 / static_cast<double>(facet_max_edge_points);
    EXPECT_THROW(facet_refine_params({0.0, 1.0}, too_short * 0.5, 0.0, 0.0, line), facet_limit_error);
    EXPECT_THROW(facet_refine_params({0.0, 1.0}, 1e-300, 0.0, 0.0, line), facet_limit_error);
    EXPECT_EQ(facet_refine_params({0.0, 1.0}, 1.0 / 1000, 0.0, 0.0, line).size(), 1001u);
}

}  // namespace CAE_TEST_FILE
