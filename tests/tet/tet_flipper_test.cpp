#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <vector>

#include "fixtures/tet_surfaces.h"
#include "tet/impl/tet_MeshFlipper.h"
#include "tet/impl/tet_MeshImprover.h"

namespace CAE_TEST_FILE {

namespace {

struct Mesh {
    std::vector<float> xyz;
    std::vector<int> tets;

    int Add(double x, double y, double z) {
        xyz.insert(xyz.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        return static_cast<int>(xyz.size() / 3) - 1;
    }
    // Adds the tetrahedron the right way out.
    void Tet(int a, int b, int c, int d) {
        int t[4] = {a, b, c, d};
        if (Volume(t) < 0) std::swap(t[2], t[3]);
        tets.insert(tets.end(), t, t + 4);
    }
    void Corners(const int* t, double c[4][3]) const {
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) c[k][i] = xyz[3 * static_cast<std::size_t>(t[k]) + i];
    }
    double Volume(const int* t) const {
        double c[4][3];
        Corners(t, c);
        double u[3], v[3], w[3];
        for (int i = 0; i < 3; ++i) u[i] = c[1][i] - c[0][i], v[i] = c[2][i] - c[0][i], w[i] = c[3][i] - c[0][i];
        return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0])) / 6.0;
    }
    double TotalVolume() const {
        double sum = 0.0;
        for (std::size_t t = 0; t < tets.size(); t += 4) sum += Volume(&tets[t]);
        return sum;
    }
    double Worst() const {
        double worst = 1.0;
        for (std::size_t t = 0; t < tets.size(); t += 4) {
            double c[4][3];
            Corners(&tets[t], c);
            worst = std::min(worst, tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]));
        }
        return worst;
    }
    // The faces of one tetrahedron (the surface); fails the test where a face has more than two.
    std::set<std::array<int, 3>> Surface() const {
        int overShared = 0;
        auto surface = tet_fixtures::OuterFaces(tets, overShared);
        EXPECT_EQ(0, overShared);
        return surface;
    }
};

// Two tetrahedra on a triangle: a flat cap just above it and a sound one below (2-3 fixes the
// cap).
Mesh TwoOnATriangle(double above, double below, double x, double y) {
    Mesh m;
    const int a = m.Add(1, 0, 0), b = m.Add(-0.5, std::sqrt(3.0) / 2, 0), c = m.Add(-0.5, -std::sqrt(3.0) / 2, 0);
    const int d = m.Add(x, y, above), e = m.Add(x, y, -below);
    m.Tet(a, b, c, d);
    m.Tet(a, b, c, e);
    return m;
}
// n tetrahedra round an edge from (x, y, height) to (x, y, -height), their far corners on the unit
// circle: close to a side of that ring, the tetrahedron on the side is a sliver.
Mesh RingRoundAnEdge(int n, double height, double x, double y) {
    Mesh m;
    std::vector<int> ring;
    for (int i = 0; i < n; ++i) ring.push_back(m.Add(std::cos(2 * std::numbers::pi * i / n), std::sin(2 * std::numbers::pi * i / n), 0));
    const int d = m.Add(x, y, height), e = m.Add(x, y, -height);
    for (int i = 0; i < n; ++i) m.Tet(d, e, ring[static_cast<std::size_t>(i)], ring[static_cast<std::size_t>((i + 1) % n)]);
    return m;
}

TEST(TetMeshFlipper, FlipsRaiseTheWorstAndKeepTheSurfaceAndVolume) {
    struct Case {
        const char* name;
        Mesh mesh;
        std::size_t tetsAfter;
        int flips23, flips32, removals;
    } cases[] = {
        {"2-3", TwoOnATriangle(0.05, 1.0, 0.0, 0.0), 3, 1, 0, 0},
        // The edge close to the side between the ring's first two corners.
        {"3-2", RingRoundAnEdge(3, 1.0, 0.24, 0.42), 2, 0, 1, 0},
        {"5-6", RingRoundAnEdge(5, 1.0, 0.62, 0.45), 6, 0, 0, 1},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        Mesh& m = k.mesh;
        const double worst = m.Worst(), volume = m.TotalVolume();
        const auto surface = m.Surface();
        ASSERT_GT(worst, 0.0);
        ASSERT_LT(worst, 0.2);
        // The same flips from the qualities a caller keeps, and from a list of the wrong length
        // (not used).
        Mesh given = m, wrong = m;
        std::vector<double> quality;
        for (std::size_t t = 0; t < m.tets.size(); t += 4) {
            double c[4][3];
            m.Corners(&m.tets[t], c);
            quality.push_back(tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]));
        }
        const std::vector<double> shortList(quality.begin(), quality.end() - 1);
        tet_MeshFlipper::Flip(given.xyz, given.tets, 0.25, 4, &quality);
        tet_MeshFlipper::Flip(wrong.xyz, wrong.tets, 0.25, 4, &shortList);
        const tet_MeshFlipper::Report r = tet_MeshFlipper::Flip(m.xyz, m.tets, 0.25);
        EXPECT_EQ(m.tets, given.tets);
        EXPECT_EQ(m.tets, wrong.tets);
        EXPECT_EQ(k.flips23, r.flips23);
        EXPECT_EQ(k.flips32, r.flips32);
        EXPECT_EQ(0, r.flips44);
        EXPECT_EQ(k.removals, r.edgeRemovals);
        EXPECT_EQ(4 * k.tetsAfter, m.tets.size());
        EXPECT_GT(m.Worst(), 0.4);  // from below 0.2
        EXPECT_NEAR(volume, m.TotalVolume(), 1e-12);
        EXPECT_EQ(surface, m.Surface());
    }
}

TEST(TetMeshFlipper, NothingChangesWhereNoFlipHelps) {
    // The apexes beside the triangle, not over it: the edge joining them misses the triangle, so
    // the 2-3 flip would turn a tetrahedron inside out; a lone sliver has no neighbour at all;
    // and a corner index out of range leaves the mesh as it is.
    Mesh beside = TwoOnATriangle(0.1, 0.1, 2.0, 0.0);
    Mesh lone;
    lone.Tet(lone.Add(0, 0, 0), lone.Add(1, 0, 0), lone.Add(0, 1, 0), lone.Add(0.3, 0.3, 0.01));
    Mesh outOfRange = TwoOnATriangle(0.05, 1.0, 0.0, 0.0);
    outOfRange.tets[7] = 5;
    for (Mesh* m : {&beside, &lone, &outOfRange}) {
        ASSERT_LT(m->Worst(), 0.2);
        const std::vector<int> before = m->tets;
        EXPECT_EQ(0, tet_MeshFlipper::Flip(m->xyz, m->tets, 0.25).Total());
        EXPECT_EQ(before, m->tets);
    }
}

// A cube of 2 x 2 x 2 cells, six tetrahedra a cell round its diagonal, its middle node pushed
// toward a corner, every node held (as where all four corners of the poor tetrahedra lie on the
// surface). Flips alone mend some of the poor tetrahedra but not the worst (it has a short edge
// no flip or split takes away); the edge splits then add free nodes that mend most of the rest.
// Either way the held nodes stay, and the surface, the volume and a conforming mesh are kept.
// Two cubes a side, each cut into six tetrahedra round its diagonal, the middle node pushed
// towards a corner: poor tetrahedra with every node held (all are, the middle one too).
Mesh HeldCubes() {
    Mesh start;
    std::map<std::array<int, 3>, int> node;
    for (int k = 0; k <= 2; ++k)
        for (int j = 0; j <= 2; ++j)
            for (int i = 0; i <= 2; ++i)
                node[{i, j, k}] = (i == 1 && j == 1 && k == 1) ? start.Add(1.8, 1.75, 1.9) : start.Add(i, j, k);
    static const int kPaths[6][2] = {{1, 3}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 6}};
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                auto corner = [&](int bits) { return node[{i + (bits & 1), j + (bits >> 1 & 1), k + (bits >> 2 & 1)}]; };
                for (const auto& p : kPaths) start.Tet(corner(0), corner(p[0]), corner(p[1]), corner(7));
            }
    return start;
}

// The memory's lists of each node's tetrahedra, which a sweep started from makes again for the
// mesh it leaves: the same as listing that mesh afresh, after flips and after splits (which add
// nodes), or the next sweep and the improver's node searches would read tetrahedra that are gone.
TEST(TetMeshFlipper, TheMemorysNodeListsStandAfterItsSweeps) {
    Mesh m = HeldCubes();
    const int held = static_cast<int>(m.xyz.size() / 3);
    tet_MeshFlipper::Memory memory;
    memory.Start(m.xyz, m.tets);
    memory.ListTets(held, m.tets);
    auto expectListed = [&](const char* after) {
        tet_MeshFlipper::Memory fresh;
        fresh.ListTets(static_cast<int>(m.xyz.size() / 3), m.tets);
        EXPECT_TRUE(memory.tetsListed) << after;
        EXPECT_EQ(fresh.tetStart, memory.tetStart) << after;
        EXPECT_EQ(fresh.tetList, memory.tetList) << after;
    };
    const tet_MeshFlipper::Report flips = tet_MeshFlipper::Flip(m.xyz, m.tets, 0.25, memory);
    ASSERT_GT(flips.Total(), 0);
    expectListed("flips");
    const tet_MeshFlipper::Report splits = tet_MeshFlipper::Split(m.xyz, m.tets, 0.25, held, memory);
    ASSERT_GT(splits.splits, 0);
    expectListed("splits");
    // A sweep that changes nothing leaves them as they are.
    const std::vector<int> list = memory.tetList;
    tet_MeshFlipper::Flip(m.xyz, m.tets, -1.0, memory);
    EXPECT_EQ(list, memory.tetList);
}

TEST(TetMeshFlipper, TheImproverFlipsAndSplitsWhereNoNodeMayMove) {
    const Mesh start = HeldCubes();
    const double worst = start.Worst(), volume = start.TotalVolume();
    const auto surface = start.Surface();
    const int held = static_cast<int>(start.xyz.size() / 3);
    ASSERT_GT(worst, 0.0);
    ASSERT_LT(worst, 0.1);

    int poorByFlips = 0;
    for (const bool splits : {false, true}) {
        SCOPED_TRACE(splits ? "flips and splits" : "flips");
        Mesh m = start;
        tet_MeshImprover::Settings settings;
        settings.splits = splits;
        const tet_MeshImprover::Report r = tet_MeshImprover(settings).Improve(m.xyz, m.tets, held);
        EXPECT_GT(r.Flips(), 0);
        EXPECT_NEAR(worst, r.worstBefore, 1e-9);
        EXPECT_NEAR(m.Worst(), r.worstAfter, 1e-9);
        EXPECT_LT(r.poorAfter, r.poorBefore);
        if (splits) {
            EXPECT_GT(r.splits, 0);
            EXPECT_EQ(start.xyz.size() + 3 * static_cast<std::size_t>(r.splits), m.xyz.size());
            // The new nodes are free: the improver moves them.
            EXPECT_GT(r.movedNodes, 0);
            EXPECT_GE(r.worstAfter, worst);
            EXPECT_LT(r.poorAfter, poorByFlips);
        } else {
            // The worst tetrahedron has no improving flip of its own; the poor ones beside it do.
            EXPECT_EQ(0, r.splits);
            poorByFlips = r.poorAfter;
            EXPECT_EQ(0, r.movedNodes);
            EXPECT_GE(r.worstAfter, worst);
            EXPECT_EQ(start.xyz, m.xyz);
        }
        EXPECT_TRUE(std::equal(start.xyz.begin(), start.xyz.end(), m.xyz.begin()));
        EXPECT_NEAR(volume, m.TotalVolume(), 1e-9);
        EXPECT_EQ(surface, m.Surface());
        for (std::size_t t = 0; t < m.tets.size(); t += 4) EXPECT_GT(m.Volume(&m.tets[t]), 0.0);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
