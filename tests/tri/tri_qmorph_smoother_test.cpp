// The QMorph smoother: quality records, node moves and smoothing, and the topological clean-up,
// on small hand-made quad-dominant meshes.
#include <gtest/gtest.h>

#include <set>

#include <cmath>

#include "gml/debug_capture.h"
#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphMesher.h"
#include "tri/impl/tri_QMorphQuality.h"
#include "tri/impl/tri_QMorphSmoother.h"
#include "fixtures/tri_square.h"
#include "tri_refiner_meshes.h"

namespace CAE_TEST_FILE {

namespace {

using tri_test::Refined;

tri_QMorphMesher* Q(const Refined& r) { return static_cast<tri_QMorphMesher*>(r.refiner.get()); }

// Every node gets the size; boundary nodes (type 1) are fixed.
void Prepare(const Refined& r, double size) {
    tri_QMorphMesher* m = Q(r);
    for (int n = 0; n <= m->LastNode(); ++n) {
        if (!m->Node(n)) continue;
        m->SetElemSize(n, size);
        m->SetFixedNode(n, m->BackgroundMesh()->NodeType(n) != bgm_INTERIOR_NODE);
    }
}

Refined Mesh(const std::vector<double>& xyz, const std::vector<std::array<int, 3>>& tris, double size = 1.0) {
    Refined r = tri_test::Build(xyz, tris, true, new tri_QMorphMesher());
    Prepare(r, size);
    return r;
}

// An n x n grid of unit quads (each cell's two triangles paired).
Refined QuadGrid(int n, double jitter = 0.0) {
    Refined r = tri_test::Grid(n, n, 1.0, jitter, new tri_QMorphMesher());
    Prepare(r, 1.0);
    for (int e = 0; e + 1 < 2 * n * n; e += 2) EXPECT_TRUE(Q(r)->ConstructQuad(e, e + 1));
    return r;
}

double Dist(const gsl_Point& a, double x, double y) { return std::hypot(a.X() - x, a.Y() - y); }

// Node 0 at the origin inside n nodes on the unit circle (node i at 2 pi (i - 1) / n), with the
// n triangles (0, i, i + 1).
struct Fan {
    std::vector<double> xyz{0, 0, 0};
    std::vector<std::array<int, 3>> tris;
    explicit Fan(int n) {
        for (int i = 0; i < n; ++i) xyz.insert(xyz.end(), {std::cos(i * 2 * M_PI / n), std::sin(i * 2 * M_PI / n), 0.0});
        for (int i = 1; i <= n; ++i) tris.push_back({0, i, i % n + 1});
    }
};

// Every paired triangle's partner points back; the quad count matches.
void ExpectConsistentPairs(tri_QMorphMesher* m) {
    int paired = 0;
    for (int e = 0; e <= m->LastElement(); ++e) {
        const tri_QMorphElemInfo* info = m->QElemInfo(e);
        if (!info || info->PartnerSide() < 0) continue;
        ++paired;
        EXPECT_TRUE(m->CheckQuadElement(e)) << e;
    }
    EXPECT_EQ(paired, 2 * m->NumQuads());
    EXPECT_TRUE(m->CheckMesh());
}

// The refiner's unit square at uniform size h (boundary nodes fixed); no refiner when that fails.
Refined RefinedSquare(double h) {
    Refined r{tri_fixtures::UnitSquare(), std::make_unique<tri_QMorphMesher>()};
    if (!r->Initialize(r.mesh.get(), true, nullptr) || !tri_fixtures::SeedBoundary(*r.refiner, h)) {
        r.refiner.reset();
        return r;
    }
    for (int n = 0; n <= r->LastNode(); ++n)
        if (r->Node(n)) r->SetFixedNode(n, r->BackgroundMesh()->NodeType(n) != bgm_INTERIOR_NODE);
    if (!r->RefineMesh(1000)) r.refiner.reset();
    return r;
}

// No element of the planar mesh turns over.
void ExpectUnfolded(tri_QMorphMesher* m) {
    for (int e = 0; e <= m->LastElement(); ++e) {
        if (m->Element(e)) {
            EXPECT_GT(m->TriMesh()->UnitNormal(e).StoredZ(), 0.0) << e;
        }
    }
}

// The node is gone and the mesh holds that many quads and lone triangles, consistently paired.
void ExpectRemoved(tri_QMorphMesher* m, int node, int quads, int triangles) {
    EXPECT_EQ(m->Node(node), nullptr);
    EXPECT_EQ(m->NumQuads(), quads);
    EXPECT_EQ(m->NumTriangles(), triangles);
    ExpectConsistentPairs(m);
}

}  // namespace

// --- quality record

TEST(QMorphQuality, BetterThanAcceptableAndNeedsWork) {
    struct Case {
        double aMin, aMax, bMin, bMax;
        bool better;
    };
    const Case cases[] = {
        {0.5, 2.0, 0.4, 2.0, true},   // B loses at the small angle
        {0.5, 2.0, 0.6, 3.2, true},   // B's largest angle beyond 3.14
        {0.5, 2.0, 0.5, 2.0, false},  // itself
        {0.4, 2.0, 0.5, 2.0, false},
        {0.5, 2.0, 0.5, 2.5, true},   // same small angle, larger large angle
        {0.5, 2.5, 0.6, 2.0, false},  // B better on both
    };
    for (const Case& c : cases) {
        const tri_QMorphQuality a(c.aMin, c.aMax), b(c.bMin, c.bMax);
        EXPECT_EQ(a.BetterThan(b), c.better) << c.aMin << " " << c.aMax << " vs " << c.bMin << " " << c.bMax;
    }
    EXPECT_TRUE(tri_QMorphQuality(0.3142, 2.618).Acceptable());
    EXPECT_FALSE(tri_QMorphQuality(0.3141, 2.0).Acceptable());
    EXPECT_FALSE(tri_QMorphQuality(0.5, 2.619).Acceptable());
    EXPECT_FALSE(tri_QMorphQuality(0.4712, 2.3562).NeedsWork());
    EXPECT_TRUE(tri_QMorphQuality(0.47, 2.0).NeedsWork());
    EXPECT_TRUE(tri_QMorphQuality(0.5, 2.36).NeedsWork());
    tri_QMorphQuality fresh;
    fresh.Combine(tri_QMorphQuality(0.5, 2.0));
    fresh.Combine(tri_QMorphQuality(0.7, 2.5));
    EXPECT_DOUBLE_EQ(fresh.Min(), 0.5);
    EXPECT_DOUBLE_EQ(fresh.Max(), 2.5);
}

TEST(QMorphQuality, SquareQuadEquilateralTriangleAndNode) {
    Refined r = QuadGrid(2);
    tri_QMorphMesher* m = Q(r);
    tri_QMorphQuality quad(m);
    ASSERT_TRUE(quad.SetFromQuad(0));
    EXPECT_NEAR(quad.Min(), 1.5708, 1e-4);
    EXPECT_NEAR(quad.Max(), 1.5708, 1e-4);
    EXPECT_TRUE(quad.Acceptable());
    tri_QMorphQuality node(m);
    ASSERT_TRUE(node.SetFromNode(4));  // the centre node among four square quads
    EXPECT_NEAR(node.Min(), 1.5708, 1e-4);
    EXPECT_NEAR(node.Max(), 1.5708, 1e-4);
    const int corners[4] = {0, 1, 4, 3};
    tri_QMorphQuality four(m);
    ASSERT_TRUE(four.SetFromConnectedNodes(corners));
    EXPECT_NEAR(four.Max(), 1.5708, 1e-4);
    const int notSides[4] = {0, 4, 1, 3};
    EXPECT_FALSE(four.SetFromConnectedNodes(notSides));

    Refined t = Mesh({0, 0, 0, 1, 0, 0, 0.5, std::sqrt(0.75), 0}, {{0, 1, 2}});
    tri_QMorphQuality tri(Q(t));
    ASSERT_TRUE(tri.SetFromTriangle(0));
    EXPECT_NEAR(tri.Min(), 1.5708, 1e-4);
    EXPECT_NEAR(tri.Max(), 1.5708, 1e-4);
    EXPECT_FALSE(tri.SetFromQuad(0));
}

TEST(QMorphQuality, FixedWideCornerCountsMore) {
    // A quad whose corner at node 2 opens to about 160 degrees with three fixed corners.
    Refined r = Mesh({0, 0, 0, 2, 0, 0, 1, 0.2, 0, 1, 1, 0}, {{0, 2, 3}, {0, 1, 2}});
    tri_QMorphMesher* m = Q(r);
    ASSERT_TRUE(m->ConstructQuad(0, 1));
    tri_QMorphQuality loose(m);
    for (int n = 0; n < 4; ++n) m->SetFixedNode(n, false);
    ASSERT_TRUE(loose.SetFromQuad(0));
    for (int n = 0; n < 4; ++n) m->SetFixedNode(n, true);
    tri_QMorphQuality fixed(m);
    ASSERT_TRUE(fixed.SetFromQuad(0));
    EXPECT_GT(loose.Max(), 2.5133);
    EXPECT_NEAR(fixed.Max(), loose.Max() + 1.5708, 1e-9);
}

// --- smoothing

TEST(QMorphSmoother, RightAngledQuadsStayUnderBothMethods) {
    Refined r = QuadGrid(4);
    tri_QMorphMesher* m = Q(r);
    tri_QMorphSmoother* s = m->Smoother();
    for (int method : {1, 2}) {
        s->SetSmoothingMethod(method);
        for (int n : {6, 7, 8, 11, 12, 13, 16, 17, 18}) {
            EXPECT_EQ(s->SmoothNode(n, false), 0.0) << method << " " << n;
            EXPECT_LT(Dist(m->NodeCoord(n), n % 5, n / 5), 0.001);
        }
    }
}

TEST(QMorphSmoother, GlobalSmoothConvergesAndWarns) {
    Refined r = QuadGrid(4, 0.2);
    tri_QMorphMesher* m = Q(r);
    {
        DebugCapture capture;
        m->SetQMorphDebug(1);
        m->Smoother()->GlobalSmooth(2, 1e6, 3);
        EXPECT_EQ(capture.Text(), "");
    }
    {
        DebugCapture capture;
        m->Smoother()->GlobalSmooth(2, 0.05, 0);
        EXPECT_EQ(capture.Text(), "Warning: Global smoothing failed to converge after 0 iterations.\n");
    }
    {
        DebugCapture capture;
        m->SetQMorphDebug(0);
        m->Smoother()->GlobalSmooth(2, 0.05, 0);
        EXPECT_EQ(capture.Text(), "");
    }
    // Enough passes bring the jittered grid back to its right angles.
    m->Smoother()->GlobalSmooth(2, 0.001, 200);
    for (int n : {6, 12, 18}) EXPECT_LT(Dist(m->NodeCoord(n), n % 5, n / 5), 0.02) << n;
    ExpectConsistentPairs(m);
    m->Smoother()->GlobalSmooth(7, 0.05, 5);  // an unknown type does nothing
}

// The global passes smooth again only the nodes near a move; the nodes end where passes that
// smooth every interior node end them, to the last bit, under both methods.
TEST(QMorphSmoother, GlobalPassesEndWhereFullPassesEnd) {
    for (int method : {1, 2}) {
        for (double tolerance : {0.05, 0.0005}) {
            Refined a = tri_test::Grid(12, 12, 1.0, 0.3, new tri_QMorphMesher());
            Refined b = tri_test::Grid(12, 12, 1.0, 0.3, new tri_QMorphMesher());
            Prepare(a, 1.0);
            Prepare(b, 1.0);
            tri_QMorphMesher *ma = Q(a), *mb = Q(b);
            ASSERT_TRUE(ma->QMorph(true));
            ASSERT_TRUE(mb->QMorph(true));
            ASSERT_EQ(ma->LastNode(), mb->LastNode());
            // Fresh jitter, the same on both, so that there is something to smooth.
            for (int n = 0; n <= ma->LastNode(); ++n) {
                if (!ma->Node(n) || ma->BackgroundMesh()->NodeType(n) != bgm_INTERIOR_NODE) continue;
                const gsl_Point& p = ma->NodeCoord(n);
                const gsl_Point q(p.X() + 0.08 * std::sin(7.0 * n), p.Y() + 0.08 * std::cos(5.0 * n), 0.0);
                if (ma->MoveInteriorNode(n, &q)) {
                    ASSERT_TRUE(mb->MoveInteriorNode(n, &q));
                }
            }
            const int passes = 40;
            ma->Smoother()->GlobalSmooth(method, tolerance, passes);
            tri_QMorphSmoother* s = mb->Smoother();
            int full = 0;
            for (; full < passes; ++full) {
                bool converged = true;
                for (int n = 0; n <= mb->LastNode(); ++n) {
                    if (!mb->Node(n) || mb->BackgroundMesh()->NodeType(n) != bgm_INTERIOR_NODE) continue;
                    const double d = method == 1 ? s->LaplacianSmooth(n) : s->AngleBasedSmooth(n);
                    if (d > tolerance * mb->ElemSize(n)) converged = false;
                }
                if (converged) break;
            }
            EXPECT_GE(full, 1) << method << " " << tolerance;  // a second pass at least
            for (int n = 0; n <= ma->LastNode(); ++n) {
                if (!ma->Node(n)) continue;
                EXPECT_EQ(ma->NodeCoord(n).X(), mb->NodeCoord(n).X()) << method << " " << tolerance << " " << n;
                EXPECT_EQ(ma->NodeCoord(n).Y(), mb->NodeCoord(n).Y()) << method << " " << tolerance << " " << n;
            }
        }
    }
}

TEST(QMorphSmoother, TwoEdgeNeighboursGiveTheirCentroid) {
    // Node 4 between two quads (0 1 2 4) and (2 3 0 4): its edge-connected neighbours are 0 and 2.
    Refined r = Mesh({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1.1, 0.8, 0}, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
    tri_QMorphMesher* m = Q(r);
    ASSERT_TRUE(m->ConstructQuad(0, 1));
    ASSERT_TRUE(m->ConstructQuad(2, 3));
    m->Smoother()->SetSmoothingMethod(2);
    EXPECT_GT(m->Smoother()->SmoothNode(4, false), 0.0);
    EXPECT_LT(Dist(m->NodeCoord(4), 1.0, 1.0), 1e-9);
}

TEST(QMorphSmoother, RefusedMoveAndCheckedMoves) {
    Refined r = QuadGrid(4);
    tri_QMorphMesher* m = Q(r);
    tri_QMorphSmoother* s = m->Smoother();
    // Beyond the neighbours every element would fold: refused, the node stays.
    EXPECT_EQ(s->MoveNode(12, gsl_Point(5.0, 2.0, 0.0)), -1.0);
    EXPECT_LT(Dist(m->NodeCoord(12), 2.0, 2.0), 1e-12);
    EXPECT_EQ(s->MoveNode(0, gsl_Point(0.5, 0.5, 0.0)), 0.0);        // fixed
    EXPECT_EQ(s->MoveNode(12, gsl_Point(2.0005, 2.0, 0.0)), 0.0);    // below 0.001 of the size
    EXPECT_NEAR(s->MoveNode(12, gsl_Point(2.2, 2.1, 0.0)), std::hypot(0.2, 0.1), 1e-12);

    // With checking, no smoothing step leaves a node's surroundings worse; without, some do.
    Refined a = tri_test::Grid(6, 6, 1.0, 0.35, new tri_QMorphMesher());
    Refined b = tri_test::Grid(6, 6, 1.0, 0.35, new tri_QMorphMesher());
    Prepare(a, 1.0);
    Prepare(b, 1.0);
    int worse = 0;
    for (int n = 0; n <= Q(a)->LastNode(); ++n) {
        if (Q(a)->BackgroundMesh()->NodeType(n) != bgm_INTERIOR_NODE) continue;
        for (Refined* x : {&a, &b}) {
            const bool check = x == &a;
            tri_QMorphQuality before(Q(*x)), after(Q(*x));
            before.SetFromNode(n);
            Q(*x)->Smoother()->SmoothNode(n, check);
            after.SetFromNode(n);
            if (check)
                EXPECT_FALSE(before.BetterThan(after)) << n;
            else if (before.BetterThan(after))
                ++worse;
        }
    }
    EXPECT_GT(worse, 0);
}

// --- clean-up

TEST(QMorphCleanup, UntouchedPatterns) {
    // Four quads around a node: never changed.
    Refined grid = QuadGrid(2);
    EXPECT_FALSE(Q(grid)->Smoother()->NodeCleanup(4));
    EXPECT_EQ(Q(grid)->NumQuads(), 4);
    EXPECT_FALSE(Q(grid)->Smoother()->CleanupPasses(5));
    EXPECT_EQ(Q(grid)->NumQuads(), 4);
    EXPECT_EQ(Q(grid)->NumNodes(), 9);

    // Five lone triangles around a node: never changed.
    Fan fan(5);
    std::vector<double>& xyz = fan.xyz;
    std::vector<std::array<int, 3>>& tris = fan.tris;
    Refined pentagon = Mesh(xyz, tris);
    EXPECT_FALSE(Q(pentagon)->Smoother()->NodeCleanup(0));
    EXPECT_EQ(Q(pentagon)->NumElements(), 5);
}

TEST(QMorphCleanup, CanRemoveNode) {
    Fan fan(6);
    std::vector<double>& xyz = fan.xyz;
    std::vector<std::array<int, 3>>& tris = fan.tris;
    Refined plane = Mesh(xyz, tris);
    EXPECT_TRUE(Q(plane)->Smoother()->CanRemoveNode(0));
    Q(plane)->SetFixedNode(0, true);
    EXPECT_FALSE(Q(plane)->Smoother()->CanRemoveNode(0));
    // One neighbour lifted high: the corner normals around the node disagree (a folded surface).
    xyz[3 * 1 + 2] = 3.0;
    Refined folded = tri_test::Build(xyz, tris, false, new tri_QMorphMesher());
    Prepare(folded, 1.0);
    DebugCapture capture;
    Q(folded)->SetQMorphDebug(1);
    EXPECT_FALSE(Q(folded)->Smoother()->CanRemoveNode(0));
    EXPECT_EQ(capture.Text(), "Node 0 cannot be removed!\n");
    EXPECT_EQ(Q(folded)->Smoother()->NodeCleanup(0), false);
}

TEST(QMorphCleanup, TwoQuadsOrFourLoneTrianglesBecomeOneQuad) {
    // Node 4 inside the square of nodes 0..3, with two quads (0 1 2 4), (2 3 0 4) or with four
    // lone triangles: either way node 4 goes and one quad is left.
    for (bool paired : {true, false}) {
        Refined r = Mesh({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1.1, 0.8, 0}, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
        tri_QMorphMesher* m = Q(r);
        if (paired) {
            ASSERT_TRUE(m->ConstructQuad(0, 1));
            ASSERT_TRUE(m->ConstructQuad(2, 3));
        }
        EXPECT_TRUE(m->Smoother()->NodeCleanup(4)) << paired;
        ExpectRemoved(m, 4, 1, 0);
    }
}

TEST(QMorphCleanup, PairTriangles) {
    // A single lone triangle beside a quad: nothing to pair.
    Refined one = Mesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0.5, 0}, {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}});
    ASSERT_TRUE(Q(one)->ConstructQuad(0, 1));
    EXPECT_FALSE(Q(one)->Smoother()->PairTriangles(false));
    EXPECT_EQ(Q(one)->NumQuads(), 1);
    // Two lone neighbours whose quad would open to about 166 degrees stay triangles.
    Refined dart = Mesh({0, 0, 0, 2, 0, 0, 1, 1, 0, -2, 0.5, 0}, {{0, 1, 2}, {0, 2, 3}});
    EXPECT_FALSE(Q(dart)->Smoother()->PairTriangles(false));
    EXPECT_EQ(Q(dart)->NumQuads(), 0);
    // Two lone halves of a square pair.
    Refined square = Mesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{0, 1, 2}, {0, 2, 3}});
    EXPECT_TRUE(Q(square)->Smoother()->PairTriangles(false));
    EXPECT_EQ(Q(square)->NumQuads(), 1);
    ExpectConsistentPairs(Q(square));
}

namespace {

// Three quads (a h0 h1 h2), (a h2 h3 h4), (a h4 h5 h0) around node 0 inside a regular hexagon
// (nodes 1..6); the centre node at (x, y). Node 1 is moved in to 0.9 (the nearest corner, where
// the new diagonal starts) and node 4 out to far.
Refined ThreeQuads(double x, double y, double far) {
    Fan fan(6);
    std::vector<double>& xyz = fan.xyz;
    std::vector<std::array<int, 3>>& tris = fan.tris;
    xyz[0] = x;
    xyz[1] = y;
    xyz[3] = 0.9;
    xyz[12] = -far;
    Refined r = Mesh(xyz, tris);
    for (int e = 0; e < 6; e += 2) EXPECT_TRUE(Q(r)->ConstructQuad(e, e + 1));
    return r;
}

}  // namespace

TEST(QMorphCleanup, ThreeTwoQuadConversion) {
    // Node 4 far out: the two new quads (1 2 3 4) and (4 5 6 1) would rate worse than the three.
    Refined centred = ThreeQuads(0.0, 0.0, 2.5);
    tri_QMorphMesher* m = Q(centred);
    m->SetQMorphDebug(2);
    DebugCapture capture;
    EXPECT_FALSE(m->Smoother()->NodeCleanup(0));
    EXPECT_NE(capture.Text().find("Quality worse in ThreeTwoQuadConversion...undoing.\n"), std::string::npos);
    EXPECT_EQ(m->NumQuads(), 3);
    ASSERT_NE(m->Node(0), nullptr);
    EXPECT_EQ(m->QuadValency(0), 3);  // the undo smooths node 0 but keeps its three quads
    ExpectConsistentPairs(m);

    // Pushed towards a side, the three quads are bad and two quads replace them.
    Refined pushed = ThreeQuads(0.45, 0.6, 1.0);
    tri_QMorphMesher* p = Q(pushed);
    EXPECT_TRUE(p->Smoother()->NodeCleanup(0));
    ExpectRemoved(p, 0, 2, 0);
}

TEST(QMorphCleanup, NothingWhileFrontsRemain) {
    Refined r = tri_test::Grid(2, 2, 1.0, 0.0, new tri_QMorphMesher());
    Prepare(r, 1.0);
    tri_QMorphMesher* m = Q(r);
    m->NewFront();
    ASSERT_EQ(m->NumFronts(), 1);
    const gsl_Point before = m->NodeCoord(4);
    m->Smoother()->SmoothAndCleanup();
    EXPECT_EQ(m->NumQuads(), 0);
    EXPECT_EQ(m->NumElements(), 8);
    EXPECT_FALSE(m->Smoother()->PairTriangles(false));
    EXPECT_FALSE(m->Smoother()->RepairTriangles(3));
    EXPECT_FALSE(m->Smoother()->BoundaryPairEdit());
    EXPECT_EQ(m->NodeCoord(4).X(), before.X());
    m->DeleteAllFronts();
    // Without fronts the clean-up runs: the lone triangles pair.
    m->Smoother()->SetSmoothingMethod(2);
    m->SmoothAndCleanup(true);
    EXPECT_GT(m->NumQuads(), 0);
    ExpectConsistentPairs(m);
}

TEST(QMorphCleanup, EndToEndOnJitteredGrids) {
    for (bool triangles : {false, true}) {
        Refined r = tri_test::Grid(8, 8, 1.0, 0.25, new tri_QMorphMesher());
        Prepare(r, 1.0);
        tri_QMorphMesher* m = Q(r);
        ASSERT_TRUE(m->QMorph(triangles)) << triangles;
        if (!triangles) {
            EXPECT_EQ(m->NumTriangles(), 0);
        }
        ExpectConsistentPairs(m);
        int acceptable = 0;
        for (int e = 0; e <= m->LastElement(); ++e) {
            tri_QMorphQuality q(m);
            if (m->QElemInfo(e) && m->QElemInfo(e)->Partner() > e && q.SetFromQuad(e) && q.Acceptable()) ++acceptable;
        }
        printf("triangles %d: %d quads, %d acceptable, %d triangles\n", triangles, m->NumQuads(), acceptable,
               m->NumTriangles());
    }
}

TEST(QMorphCleanup, CleanupOfRefinedTriangles) {
    // The whole post-processing straight on a refined triangle mesh (no fronts): lone triangles
    // pair, nodes among triangles go, and every step keeps the mesh valid.
    for (double h : {0.1, 0.05}) {
        Refined r = RefinedSquare(h);
        ASSERT_TRUE(r.refiner);
        tri_QMorphMesher* m = Q(r);
        const int elements = m->NumElements();
        m->Smoother()->SetSmoothingMethod(2);
        m->SmoothAndCleanup(true);
        ExpectConsistentPairs(m);
        EXPECT_GT(2 * m->NumQuads(), elements / 2) << h;
        ExpectUnfolded(m);
        int acceptable = 0;
        for (int e = 0; e <= m->LastElement(); ++e) {
            tri_QMorphQuality q(m);
            if (m->QElemInfo(e) && m->QElemInfo(e)->Partner() > e && q.SetFromQuad(e) && q.Acceptable()) ++acceptable;
        }
        printf("h %g: %d triangles in, %d quads (%d acceptable) and %d triangles out\n", h, elements, m->NumQuads(),
               acceptable, m->NumTriangles());
    }
}

TEST(QMorphCleanup, QuadCornerAndTriangleQuadQuadPatterns) {
    // Node 0 with one quad (0 1 2 3) and two lone triangles inside the square of nodes 1..4:
    // the quad takes node 4 as its corner and node 0 goes.
    Refined corner = Mesh({0.1, 0.1, 0, -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0},
                          {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
    tri_QMorphMesher* m = Q(corner);
    ASSERT_TRUE(m->ConstructQuad(0, 1));
    EXPECT_TRUE(m->Smoother()->NodeCleanup(0));
    ExpectRemoved(m, 0, 1, 0);

    // Node 0 in a regular pentagon with one lone triangle and two quads: one quad and one
    // triangle replace the five triangles, node 0 goes.
    Fan fan(5);
    std::vector<double>& xyz = fan.xyz;
    std::vector<std::array<int, 3>>& tris = fan.tris;
    Refined pentagon = Mesh(xyz, tris);
    tri_QMorphMesher* p = Q(pentagon);
    ASSERT_TRUE(p->ConstructQuad(1, 2));
    ASSERT_TRUE(p->ConstructQuad(3, 4));
    EXPECT_TRUE(p->Smoother()->NodeCleanup(0));
    ExpectRemoved(p, 0, 1, 1);
}

TEST(QMorphCleanup, BadQuadsDissolveOnlyWhenTrianglesAreAllowed) {
    for (bool triangles : {false, true}) {
        // A quad opening to about 166 degrees at node 0.
        Refined dart = Mesh({0, 0, 0, 2, 0, 0, 1, 1, 0, -2, 0.5, 0}, {{0, 1, 2}, {0, 2, 3}});
        tri_QMorphMesher* m = Q(dart);
        ASSERT_TRUE(m->ConstructQuad(0, 1));
        m->SmoothAndCleanup(triangles);
        EXPECT_EQ(m->NumQuads(), triangles ? 0 : 1) << triangles;
        ExpectConsistentPairs(m);
    }
}

TEST(QMorphCleanup, RepairTrianglesMovesThePairing) {
    // Lone triangle 0 beside the quad of 1 and 2, which opens to 150 degrees at node 3; pairing
    // 0 with 1 gives the unit square and leaves the equilateral 2 alone.
    Refined r = Mesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -std::sqrt(0.75), 0.5, 0}, {{0, 1, 2}, {0, 2, 3}, {3, 4, 0}});
    tri_QMorphMesher* m = Q(r);
    ASSERT_TRUE(m->ConstructQuad(1, 2));
    EXPECT_TRUE(m->Smoother()->RepairTriangles(3));
    EXPECT_EQ(m->NumQuads(), 1);
    EXPECT_EQ(m->QElemInfo(0)->Partner(), 1);
    EXPECT_EQ(m->QElemInfo(2)->Partner(), -1);
    ExpectConsistentPairs(m);
    // Nothing better is left: a second call changes nothing.
    EXPECT_FALSE(m->Smoother()->RepairTriangles(3));
}

TEST(QMorphCleanup, CollapsesRefusedOnARegularGrid) {
    // Around the quad (6 7 12 11) of a regular grid every node has four quads: collapsing its
    // diagonal would reach too far, and its sides have no valence-3 ends.
    Refined r = QuadGrid(4);
    tri_QMorphMesher* m = Q(r);
    int corners[4], pos = 4;
    ASSERT_TRUE(m->ElemConnect(10, corners, 6, pos));
    ASSERT_LT(pos, 4);
    EXPECT_FALSE(m->Smoother()->DiagonalCollapse(10, 6));
    EXPECT_FALSE(m->Smoother()->CollapseQuadSide(10, pos));
    EXPECT_EQ(m->NumQuads(), 16);
    EXPECT_EQ(m->NumNodes(), 25);
    ExpectConsistentPairs(m);
}

TEST(QMorphCleanup, CollapseQuadSideRemovesTwoValenceThreeNodes) {
    // Nodes 0 and 1 inside the hexagon 2 (d), 3 (s), 7 (w), 4 (l), 5 (p), 6 (u), each with three
    // quads: (0 1 2 3), (1 0 4 5), (1 5 6 2), (0 3 7 4). Collapsing side 0 - 1 leaves two quads
    // meeting along 2 - 4.
    Refined r = Mesh({-0.5, 0, 0, 0.5, 0, 0, 1, 1.5, 0, -1, 1.5, 0, -1, -1.5, 0, 1, -1.5, 0, 2.5, 0, 0, -2.5, 0, 0},
                     {{0, 1, 2}, {0, 2, 3}, {1, 0, 4}, {1, 4, 5}, {1, 5, 6}, {1, 6, 2}, {0, 3, 7}, {0, 7, 4}},
                     2.5);
    tri_QMorphMesher* m = Q(r);
    for (int e = 0; e < 8; e += 2) ASSERT_TRUE(m->ConstructQuad(e, e + 1));
    ASSERT_EQ(m->QuadValency(0), 3);
    ASSERT_EQ(m->QuadValency(1), 3);
    int corners[4], pos = 4;
    ASSERT_TRUE(m->ElemConnect(0, corners, 0, pos));
    EXPECT_TRUE(m->Smoother()->CollapseQuadSide(0, pos));
    EXPECT_EQ(m->Node(0), nullptr);
    EXPECT_EQ(m->Node(1), nullptr);
    EXPECT_EQ(m->NumQuads(), 2);
    EXPECT_EQ(m->NumElements(), 4);
    EXPECT_TRUE(tri_test::HasSide(*m, 2, 4) || tri_test::HasSide(*m, 4, 2));
    ExpectConsistentPairs(m);
}

TEST(QMorphCleanup, DiagonalCollapseMergesOppositeCorners) {
    // Quad (0 1 2 3) with its diagonal 0 - 2 between two valence-3 nodes; the four quads around
    // it, (1 0 4 6), (0 3 7 4), (2 1 8 5), (2 5 9 3), lie on the boundary. Node 0 merges into 2.
    Refined r = Mesh({-1, 0, 0, 0, -1, 0, 1, 0, 0, 0, 1, 0, -3, 0, 0, 3, 0, 0, -1.5, -2, 0, -1.5, 2, 0, 1.5, -2, 0,
                      1.5, 2, 0},
                     {{0, 1, 2}, {0, 2, 3}, {1, 0, 4}, {1, 4, 6}, {0, 3, 7}, {0, 7, 4}, {2, 1, 8}, {2, 8, 5}, {2, 5, 9},
                      {2, 9, 3}},
                     2.5);
    tri_QMorphMesher* m = Q(r);
    for (int e = 0; e < 10; e += 2) ASSERT_TRUE(m->ConstructQuad(e, e + 1));
    ASSERT_EQ(m->QuadValency(0), 3);
    EXPECT_TRUE(m->Smoother()->DiagonalCollapse(0, 0));
    EXPECT_EQ(m->Node(0), nullptr);
    EXPECT_EQ(m->NumQuads(), 4);
    EXPECT_EQ(m->NumElements(), 8);
    EXPECT_EQ(m->QuadValency(2), 4);
    ExpectConsistentPairs(m);
    ExpectUnfolded(m);
}

TEST(QMorphCleanup, EndToEndOnRefinedSquare) {
    // QMorph with its clean-up on the refiner's unit square: all quads without triangles allowed,
    // quad-dominant with them; pairs consistent and no element folded either way.
    for (double h : {0.1, 0.05}) {
        for (bool triangles : {false, true}) {
            Refined r = RefinedSquare(h);
            ASSERT_TRUE(r.refiner);
            tri_QMorphMesher* m = Q(r);
            ASSERT_TRUE(m->QMorph(triangles)) << h << " " << triangles;
            if (!triangles) {
                EXPECT_EQ(m->NumTriangles(), 0);
            }
            EXPECT_GT(2 * m->NumQuads(), 10 * m->NumTriangles());
            ExpectConsistentPairs(m);
            ExpectUnfolded(m);
        }
    }
}

namespace {

// Two unit-square quads (0 1 2 3) and (1 0 7 8) share the side 0 - 1 between fixed nodes; each
// has one free corner, 2 and 7, facing each other across that side, and each free corner has two
// more quads around it (quad valence 3). Every other node is fixed. The free corners sit at
// (-1, 1) + d and (1, 0) - d.
Refined TwoTriValentQuads(double L, double c) {
    Refined r = Mesh({0, 0, 0,  0, L, 0,  -1, L - c, 0,  -1, c, 0,  0, L + 1, 0,  -2, L + 1, 0,  -2, c, 0,
                      1, c, 0,  1, L - c, 0,  0, -1, 0,  2, -1, 0,  2, L - c, 0},
                     {{0, 1, 2}, {0, 2, 3}, {1, 0, 7}, {1, 7, 8}, {2, 1, 4}, {2, 4, 5}, {2, 5, 6}, {2, 6, 3},
                      {7, 0, 9}, {7, 9, 10}, {7, 10, 11}, {7, 11, 8}});
    tri_QMorphMesher* m = Q(r);
    for (int n = 0; n < 12; ++n) m->SetFixedNode(n, n != 2 && n != 7);
    for (int e = 0; e < 12; e += 2) EXPECT_TRUE(m->ConstructQuad(e, e + 1));
    EXPECT_EQ(m->QuadValency(2), 3);
    EXPECT_EQ(m->QuadValency(7), 3);
    return r;
}

// The sorted corners of every quad.
std::set<std::set<int>> QuadCorners(tri_QMorphMesher* m) {
    std::set<std::set<int>> out;
    for (int e = 0; e <= m->LastElement(); ++e) {
        if (!m->Element(e) || !m->QElemInfo(e)->Paired()) continue;
        int c[4];
        EXPECT_TRUE(m->ElemConnect(e, c));
        out.insert(std::set<int>(c, c + 4));
    }
    return out;
}

}  // namespace

TEST(QMorphCleanup, BoundaryPairEdit) {
    const std::set<std::set<int>> original = {{0, 1, 2, 3}, {0, 1, 7, 8}, {1, 2, 4, 5}, {2, 3, 5, 6}, {0, 7, 9, 10}, {7, 8, 10, 11}};
    // Shared side 3 long, the free corners 1 from its ends: the two quads are long and thin and the
    // hexagon is split along 2 - 7 instead; both free corners then have four quads.
    {
        Refined r = TwoTriValentQuads(3.0, 1.0);
        tri_QMorphMesher* m = Q(r);
        EXPECT_TRUE(m->Smoother()->BoundaryPairEdit());
        std::set<std::set<int>> edited = original;
        edited.erase({0, 1, 2, 3});
        edited.erase({0, 1, 7, 8});
        edited.insert({2, 3, 0, 7});
        edited.insert({7, 8, 1, 2});
        EXPECT_EQ(QuadCorners(m), edited);
        EXPECT_EQ(m->NumQuads(), 6);
        EXPECT_EQ(m->QuadValency(2), 4);
        EXPECT_EQ(m->QuadValency(7), 4);
        ExpectConsistentPairs(m);
        ExpectUnfolded(m);
    }
    // Two unit squares: the split rates worse, so the old quads come back and 2 and 7 stay put.
    {
        Refined r = TwoTriValentQuads(1.0, 0.0);
        tri_QMorphMesher* m = Q(r);
        const gsl_Point f = m->NodeCoord(2), g = m->NodeCoord(7);
        EXPECT_FALSE(m->Smoother()->BoundaryPairEdit());
        EXPECT_EQ(QuadCorners(m), original);
        EXPECT_EQ(m->NodeCoord(2).GetDistance(f), 0.0);
        EXPECT_EQ(m->NodeCoord(7).GetDistance(g), 0.0);
        ExpectConsistentPairs(m);
    }
    // A second free corner on the first quad: not tried.
    {
        Refined r = TwoTriValentQuads(3.0, 1.0);
        tri_QMorphMesher* m = Q(r);
        m->SetFixedNode(3, false);
        EXPECT_FALSE(m->Smoother()->BoundaryPairEdit());
        EXPECT_EQ(QuadCorners(m), original);
    }
}

}  // namespace CAE_TEST_FILE
