// Layer nodes of a swept region between source and target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "app/bme/bme_Mesh.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_AssertException.h"
#include "app/uti/uti_InterruptedException.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme/impl/gme_GenSweepMesh.h"
#include "gme_TestMeshes.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

// Holds doubles so that the maps and expected values are worked out in double; they narrow to
// float only when written to a mesh or a node list.
struct P3 {
    double x, y, z;
};
using LayerMap = std::function<P3(const P3& src, unsigned path, unsigned layer)>;

// A 4 x 4 grid of nodes (x, y in 1..4, z = 0) with nine quadrilaterals; the twelve boundary
// nodes carry guide paths whose layer k lies where the map puts it.
struct Sweep {
    // Make passes raw pointers to these meshes and to the two vectors below, so a Sweep has to
    // outlive the generators made from it, and the vectors must not be resized while one is in
    // use.
    std::unique_ptr<gme_Mesh> src, guide;
    // Source node for each guide node, indexed like the guide mesh. Only the layer 0 entries are
    // filled; those of higher layers stay -1.
    std::vector<int> g2s;
    // Entry k of paths[p] is the guide node of path p in layer k.
    std::vector<cow_List<unsigned>> paths;
    std::vector<unsigned> pathNode;  // source node of each path
    unsigned n = 0, layers = 0;

    // With no coordinates given, the constructor builds the grid, its quadrilaterals and its
    // boundary paths. With coordinates given, the caller must also name the path nodes, and the
    // source mesh then has no elements, so such a sweep serves node placement only.
    Sweep(unsigned L, const LayerMap& f, std::vector<float> xyz = {}, std::vector<unsigned> onPath = {}) : layers(L) {
        std::vector<int> quads;
        if (xyz.empty()) {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    xyz.insert(xyz.end(), {float(1 + c), float(1 + r), 0.0f});
                    // Leaves 5, 6, 9 and 10 as the only nodes without a path, which is why the
                    // tests on the grid probe exactly these four.
                    if (r == 0 || r == 3 || c == 0 || c == 3) onPath.push_back(unsigned(r * 4 + c));
                }
            // Each quadrilateral runs round its cell: r = 1, c = 2 gives nodes 6, 7, 11, 10.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    quads.insert(quads.end(), {r * 4 + c, r * 4 + c + 1, r * 4 + c + 5, r * 4 + c + 4});
        }
        n = unsigned(xyz.size() / 3);
        src = quads.empty() ? tst_GmeMesh(xyz, {}) : tst_GmeMesh(xyz, {{"S4R", quads}});
        pathNode = onPath;
        const unsigned P = unsigned(onPath.size());
        std::vector<float> g;
        g2s.assign(P * L, -1);
        paths.resize(P);
        for (unsigned k = 0; k < L; ++k)
            for (unsigned p = 0; p < P; ++p) {
                // Guide nodes are numbered layer by layer: the outer loop is over layers, so node
                // k * P + p is the one written on this pass and the one appended to paths[p].
                const unsigned s = onPath[p];
                const P3 q = f({xyz[3 * s], xyz[3 * s + 1], xyz[3 * s + 2]}, p, k);
                g.insert(g.end(), {float(q.x), float(q.y), float(q.z)});
                if (k == 0) g2s[p] = int(s);
                paths[p].Append(k * P + p);
            }
        guide = tst_GmeMesh(g, {});
    }
    // Depends on the number of paths, not on their lengths, so it still holds after a test
    // replaces a path by a shorter one. With twelve paths, path 0 in layer 2 is guide node 24.
    unsigned GuideNode(unsigned p, unsigned k) const { return k * unsigned(paths.size()) + p; }
    std::unique_ptr<gme_GenSweepMesh> Make(bool incremental, bool tryTranslation, std::vector<bool> mask = {}) {
        bool* m = nullptr;
        if (!mask.empty()) {
            // std::vector<bool> packs its bits and has no bool array to point at, so the mask is
            // copied into a plain buffer. An empty mask passes null, and then every path drives
            // the fit.
            m = static_cast<bool*>(mem_Malloc(mask.size() * sizeof(bool)));
            for (std::size_t i = 0; i < mask.size(); ++i) m[i] = mask[i];
        }
        return std::make_unique<gme_GenSweepMesh>(src.get(), guide.get(), g2s.data(), paths.data(),
                                                  unsigned(paths.size()), m, incremental, tryTranslation);
    }
    // The target layer: the map applied to every source node.
    bme_NodeData Target(const LayerMap& f) const {
        // The map is called with path number 0 for every node, so a map that treats path 0
        // specially applies that treatment to the whole target layer.
        bme_NodeData t;
        for (unsigned i = 0; i < n; ++i) {
            const float* c = src->GetNodeData().Coord(i);
            const P3 q = f({c[0], c[1], c[2]}, 0, layers - 1);
            t.AppendNode(float(q.x), float(q.y), float(q.z));
        }
        return t;
    }
};

P3 At(const bme_NodeData& d, unsigned i) {
    const float* c = d.Coord(i);
    return {c[0], c[1], c[2]};
}

const LayerMap kTranslate = [](const P3& s, unsigned, unsigned k) { return P3{s.x + 0.1 * k, s.y - 0.05 * k, s.z + k}; };
const LayerMap kLift = [](const P3& s, unsigned, unsigned k) { return P3{s.x, s.y, s.z + 0.5 * k}; };
// Not affine: the layers bulge, so the fits leave residuals.
const LayerMap kBulge = [](const P3& s, unsigned, unsigned k) {
    // The x part is linear in x and an affine fit can follow it; the square in z is what it
    // cannot. In layer 1, x = 1 rises to z = 1.05 but x = 4 to z = 1.8.
    return P3{s.x * (1 + 0.1 * k), s.y, s.z + k + 0.05 * k * s.x * s.x};
};

// A pure translation is affine, so even the fitted route must reproduce it, up to rounding. Both
// methods run with and without the short cut, each on a new generator so that no state carries
// over.
TEST(gme_GenSweepMesh, TranslationIsExactWithShortCutAndFittedWithout) {
    for (bool shortCut : {true, false}) {
        Sweep sw(4, kTranslate);
        for (int method = 0; method < 2; ++method) {
            auto gen = sw.Make(false, shortCut);
            bme_NodeData out;
            ASSERT_TRUE(method == 0 ? gen->GenerateNodesIncrementalLeastSqr(out) : gen->GenerateNodesLeastSqr(out));
            // No target is passed, yet the output holds all four layers, the source layer included
            // as layer 0.
            ASSERT_EQ(out.GetNumNodes(), 4 * sw.n);
            for (unsigned k = 0; k < 4; ++k)
                for (unsigned i : {5u, 6u, 9u, 10u}) {
                    const P3 s = At(sw.src->GetNodeData(), i), want = kTranslate(s, 0, k), got = At(out, k * sw.n + i);
                    // Equality to float precision is asked only of the incremental method with the
                    // short cut on; the other three combinations go through the 1e-5 tolerance.
                    if (shortCut && method == 0) {
                        EXPECT_FLOAT_EQ(float(got.x), float(want.x));
                        EXPECT_FLOAT_EQ(float(got.z), float(want.z));
                    } else {
                        EXPECT_NEAR(got.x, want.x, 1e-5);
                        EXPECT_NEAR(got.y, want.y, 1e-5);
                        EXPECT_NEAR(got.z, want.z, 1e-5);
                    }
                }
        }
    }
}

// All path nodes of a layer share one z, so the data says nothing about stretching along the
// normal. The fit still has to return a full identity, with 1 rather than 0 in the last diagonal
// entry.
TEST(gme_GenSweepMesh, PlanarSourceAlongItsNormalFitsIdentity) {
    Sweep sw(4, kLift);
    auto gen = sw.Make(false, false);
    bme_NodeData out;
    // The layer-to-layer call works on a list that already holds the starting layer, so layer 0 is
    // filled by hand before the first step.
    for (unsigned i = 0; i < sw.n; ++i) {
        const P3 s = At(sw.src->GetNodeData(), i);
        out.AppendNode(float(s.x), float(s.y), float(s.z));
    }
    for (unsigned k = 1; k < 4; ++k) {
        ASSERT_TRUE(gen->GenerateNodesLeastSqrFromToLayer(k - 1, k, out));
        // Read after each step, since the matrix belongs to the latest fit. Each step goes from
        // the layer before it, so the expected matrix is the same for every k.
        const double* m = gen->LastFitMatrix();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[3 * r + c], r == c ? 1.0 : 0.0, 1e-9);
        EXPECT_NEAR(At(out, k * sw.n + 5).z, 0.5 * k, 1e-6);
    }
}

// The smallest sweep: layer 1 is already the target and nothing lies between. All four
// least-squares entry points must cope with it, then the two weighted-distance passes and their
// blend.
TEST(gme_GenSweepMesh, TwoLayers) {
    Sweep sw(2, kBulge);
    const bme_NodeData target = sw.Target(kBulge);
    for (int method = 0; method < 4; ++method) {
        auto gen = sw.Make(true, true);
        bme_NodeData out;
        switch (method) {
        case 0: ASSERT_TRUE(gen->GenerateNodesLeastSqr(out)); break;
        case 1: ASSERT_TRUE(gen->GenerateNodesIncrementalLeastSqr(out)); break;
        case 2: ASSERT_TRUE(gen->GenerateNodesLeastSqr(target, out)); break;
        default: ASSERT_TRUE(gen->GenerateNodesIncrementalLeastSqrFromTarget(target, out)); break;
        }
        EXPECT_EQ(out.GetNumNodes(), 2 * sw.n) << method;
        if (method >= 2) {  // the backward steps leave the target layer as given
            for (unsigned i = 0; i < sw.n; ++i) EXPECT_FLOAT_EQ(float(At(out, sw.n + i).z), float(At(target, i).z));
        }
    }
    auto gen = sw.Make(false, false);
    bme_NodeData a, b;
    gen->GenerateNodesWeightedDist(a);
    gen->GenerateNodesFromTargetWeightedDist(target, b);
    EXPECT_EQ(a.GetNumNodes(), 2 * sw.n);
    EXPECT_EQ(b.GetNumNodes(), 2 * sw.n);
    // The blend writes its result into the first list. At the last layer the pass made from the
    // target has to win completely, so the interior nodes of a end up at the target's z.
    gen->BlendSrcTgtNodes(a, b);
    for (unsigned i : {5u, 6u, 9u, 10u}) EXPECT_FLOAT_EQ(float(At(a, sw.n + i).z), float(At(target, i).z));
}

// A generator keeps data from its latest fit. A layer 1 to 2 step changes that data, and a later
// fit from the source must not pick it up, so its result is compared with that of a generator that
// never made the step.
TEST(gme_GenSweepMesh, FitFromTheSourceAfterALayerStepIsUnchanged) {
    Sweep sw(4, kBulge);
    auto fresh = sw.Make(false, false);
    bme_NodeData want;
    // Placeholders for layer 0: the single-layer call appends its nodes, so the list needs n
    // entries first for layer 1 to start at index n.
    for (unsigned i = 0; i < sw.n; ++i) want.AppendNode(0, 0, 0);
    ASSERT_TRUE(fresh->GenerateNodesLeastSqr(1, want));

    auto gen = sw.Make(false, false);
    bme_NodeData out;
    for (unsigned i = 0; i < sw.n; ++i) {
        const P3 s = At(sw.src->GetNodeData(), i);
        out.AppendNode(float(s.x), float(s.y), float(s.z));
    }
    ASSERT_TRUE(gen->GenerateNodesLeastSqr(1, out));
    ASSERT_TRUE(gen->GenerateNodesLeastSqrFromToLayer(1, 2, out));
    bme_NodeData again;
    for (unsigned i = 0; i < sw.n; ++i) again.AppendNode(0, 0, 0);
    ASSERT_TRUE(gen->GenerateNodesLeastSqr(1, again));
    // Compared with plain equality, not a tolerance: the same fit on the same input has to give
    // the same bits, and the smallest leftover from the step would show.
    for (unsigned i = 0; i < 2 * sw.n; ++i) {
        EXPECT_EQ(At(again, i).x, At(want, i).x);
        EXPECT_EQ(At(again, i).z, At(want, i).z);
    }
}

TEST(gme_GenSweepMesh, LastLayerAndBeyond) {
    Sweep sw(3, kBulge);
    auto gen = sw.Make(false, false);
    bme_NodeData out;
    for (unsigned i = 0; i < sw.n; ++i) out.AppendNode(0, 0, 0);
    // Asks for layer 2 without having made layer 1. The nodes are appended right after the n
    // placeholders, so layer 2 occupies indices 16 to 31, not 32 to 47.
    ASSERT_TRUE(gen->GenerateNodesLeastSqr(2, out));
    ASSERT_EQ(out.GetNumNodes(), 2 * sw.n);
    // Path nodes of the fitted target layer sit on their guide nodes.
    const P3 g = At(sw.guide->GetNodeData(), sw.GuideNode(0, 2));
    EXPECT_FLOAT_EQ(float(At(out, sw.n + sw.pathNode[0]).z), float(g.z));
    // The record follows where the node really went: guide node 24 maps to new node 16 + 0 = 16.
    EXPECT_EQ(gen->GuideToNew(sw.GuideNode(0, 2)), int(sw.n + sw.pathNode[0]));
    // Valid layers are 0 to 2. Asking for layer 3 is refused by the return value and must leave
    // the list as it was.
    EXPECT_FALSE(gen->GenerateNodesLeastSqr(3, out));
    EXPECT_EQ(out.GetNumNodes(), 2 * sw.n);
}

TEST(gme_GenSweepMesh, MaskedPathsDoNotDriveButArePlaced) {
    // Path 0 (source node 0) runs wild; masked out, it must not change any interior node.
    const LayerMap wild = [](const P3& s, unsigned p, unsigned k) {
        P3 q = kBulge(s, p, k);
        // Layer 0 is left alone because the guide has to start on the source node. The offset is
        // the same in each higher layer.
        if (p == 0 && k > 0) q.x += 5.0, q.y -= 3.0;
        return q;
    };
    Sweep tame(4, kBulge), odd(4, wild);
    std::vector<bool> mask(tame.paths.size(), true);
    mask[0] = false;
    // Both targets use the undisturbed map, so the only difference between the two sweeps is guide
    // path 0. With the wild map, Target would shift every node of the layer, as it passes path 0
    // for all.
    const bme_NodeData tgtTame = tame.Target(kBulge), tgtOdd = odd.Target(kBulge);
    for (int method = 0; method < 5; ++method) {
        auto a = tame.Make(true, false, mask), b = odd.Make(true, false, mask);
        bme_NodeData oa, ob;
        switch (method) {
        case 0: ASSERT_TRUE(a->GenerateNodesLeastSqr(oa)); ASSERT_TRUE(b->GenerateNodesLeastSqr(ob)); break;
        case 1:
            ASSERT_TRUE(a->GenerateNodesIncrementalLeastSqr(oa));
            ASSERT_TRUE(b->GenerateNodesIncrementalLeastSqr(ob));
            break;
        case 2:
            ASSERT_TRUE(a->GenerateNodesLeastSqr(tgtTame, oa));
            ASSERT_TRUE(b->GenerateNodesLeastSqr(tgtOdd, ob));
            break;
        case 3:
            ASSERT_TRUE(a->GenerateNodesIncrementalLeastSqrFromTarget(tgtTame, oa));
            ASSERT_TRUE(b->GenerateNodesIncrementalLeastSqrFromTarget(tgtOdd, ob));
            break;
        default: a->GenerateNodesWeightedDist(oa); b->GenerateNodesWeightedDist(ob); break;
        }
        // Only the two middle layers are compared: they are neither the source layer nor the
        // target that two of the methods are given.
        for (unsigned k = 1; k < 3; ++k) {
            for (unsigned i : {5u, 6u, 9u, 10u}) {
                EXPECT_NEAR(At(oa, k * tame.n + i).x, At(ob, k * tame.n + i).x, 1e-5) << method;
                EXPECT_NEAR(At(oa, k * tame.n + i).z, At(ob, k * tame.n + i).z, 1e-5) << method;
            }
            // The masked path's node: placed by the fit (least squares) or copied from its guide
            // node (weighted distances), and recorded.
            const P3 g = At(odd.guide->GetNodeData(), odd.GuideNode(0, k));
            const P3 got = At(ob, k * odd.n + 0);
            // In layer 1 the wild guide node is at x = 1.1 + 5 = 6.1, while the undisturbed map
            // puts the node at 1.1. A gap above 1 therefore shows that the fit, not the guide,
            // placed it.
            if (method == 4) EXPECT_FLOAT_EQ(float(got.x), float(g.x));
            else EXPECT_GT(std::fabs(got.x - g.x), 1.0) << method;
            EXPECT_EQ(b->GuideToNew(odd.GuideNode(0, k)), int(k * odd.n)) << method;
        }
    }
}

// Recomputes the residual correction by hand and compares it with the difference between a plain
// and an incremental run. The correction at a node is the mean of the path residuals weighted by
// distance, so farther paths count more.
TEST(gme_GenSweepMesh, ResidualCorrectionAtEachNodesOwnIndex) {
    Sweep sw(2, kBulge);
    auto plain = sw.Make(false, false), inc = sw.Make(true, false);
    bme_NodeData a, b;
    ASSERT_TRUE(plain->GenerateNodesLeastSqr(a));
    ASSERT_TRUE(inc->GenerateNodesLeastSqr(b));
    // The plain fit restricted to the source plane, from three interior images (5, 6, 9 at
    // (2, 2), (3, 2), (2, 3)); each path node's residual is its guide node less the fit's image.
    const P3 f0 = At(a, sw.n + 5), fx = At(a, sw.n + 6), fy = At(a, sw.n + 9);
    // An affine map on the plane is fixed by three images. Node 5 at (2, 2) is the origin, nodes 6
    // and 9 are one unit away in x and y, so the differences of their images are the map's
    // columns.
    auto fit = [&](const P3& x) {
        return P3{f0.x + (x.x - 2) * (fx.x - f0.x) + (x.y - 2) * (fy.x - f0.x),
                  f0.y + (x.x - 2) * (fx.y - f0.y) + (x.y - 2) * (fy.y - f0.y),
                  f0.z + (x.x - 2) * (fx.z - f0.z) + (x.y - 2) * (fy.z - f0.z)};
    };
    bool moved = false;
    for (unsigned i : {5u, 6u, 9u, 10u}) {
        const P3 xi = At(sw.src->GetNodeData(), i);
        double sum = 0.0;
        P3 corr{0, 0, 0};
        for (unsigned p = 0; p < sw.paths.size(); ++p) {
            const P3 xj = At(sw.src->GetNodeData(), sw.pathNode[p]);
            // Two coordinates are enough, as the source grid lies in z = 0.
            const double d = std::hypot(xi.x - xj.x, xi.y - xj.y);
            const P3 g = At(sw.guide->GetNodeData(), sw.GuideNode(p, 1)), fj = fit(xj);
            sum += d;
            corr.x += d * (g.x - fj.x), corr.y += d * (g.y - fj.y), corr.z += d * (g.z - fj.z);
        }
        const P3 pa = At(a, sw.n + i), pb = At(b, sw.n + i);
        EXPECT_NEAR(pb.x, pa.x + corr.x / sum, 2e-5) << i;
        EXPECT_NEAR(pb.z, pa.z + corr.z / sum, 2e-5) << i;
        // Guards against an empty check: if every residual were zero, both runs would agree and
        // the comparisons above would pass without testing anything. The movement shows in z,
        // where the map is not affine.
        if (std::fabs(pa.z - pb.z) > 1e-4) moved = true;
    }
    EXPECT_TRUE(moved);
    // Interior nodes that coincide with every driving path node get no correction, and the
    // node after them is still placed at its own index.
    const std::vector<float> xyz = {2, 2, 0, 2, 2, 0, 2, 2, 0, 5, 2, 0};
    const LayerMap spread = [](const P3& s, unsigned p, unsigned k) {
        return k == 0 ? s : P3{s.x + (p == 0 ? 0.5 : -0.5), s.y, s.z + 0.5};
    };
    Sweep co(2, spread, xyz, {1, 2});
    auto c1 = co.Make(false, false), c2 = co.Make(true, false);
    bme_NodeData o1, o2;
    ASSERT_TRUE(c1->GenerateNodesLeastSqr(o1));
    ASSERT_TRUE(c2->GenerateNodesLeastSqr(o2));
    // The path images are x = 2.5 and 1.5, so the residuals about their mean are +0.5 and -0.5. At
    // node 3 the equal weights cancel them, and both nodes must match the plain fit.
    for (unsigned i : {0u, 3u}) {
        const P3 p1 = At(o1, co.n + i), p2 = At(o2, co.n + i);
        EXPECT_FALSE(std::isnan(p2.x) || std::isnan(p2.y) || std::isnan(p2.z));
        EXPECT_NEAR(p1.x, p2.x, 1e-6);
        EXPECT_NEAR(p1.z, p2.z, 1e-6);
    }
}

// Weights grow with the square of the distance: 1 / (1 + 4) and 4 / (1 + 4).
TEST(gme_GenSweepMesh, WeightedDistances) {
    // Interior node 0 at the origin, path 0 at distance 1 moves up by 1, path 1 at distance 2
    // stays: the farther path weighs 4/5, the nearer 1/5.
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, -2, 0, 0};
    const LayerMap f = [](const P3& s, unsigned p, unsigned k) { return P3{s.x, s.y, s.z + (p == 0 ? double(k) : 0.0)}; };
    Sweep sw(3, f, xyz, {1, 2});
    auto gen = sw.Make(false, false);
    bme_NodeData out;
    gen->GenerateNodesWeightedDist(out);
    ASSERT_EQ(out.GetNumNodes(), 9u);
    // Index 3 is node 0 in layer 1 and index 6 is node 0 in layer 2. Only path 0 moves, so z is
    // 1/5 of 1 and 1/5 of 2.
    EXPECT_NEAR(At(out, 3).z, 0.2, 1e-6);
    EXPECT_NEAR(At(out, 6).z, 0.4, 1e-6);
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(float(At(out, 3 * k + 1).z), float(k));  // on its guide node
        EXPECT_EQ(gen->GuideToNew(sw.GuideNode(0, k)), int(3 * k + 1));
    }
    // From the target: layer 0 is not written, path nodes lie on their guide nodes.
    bme_NodeData tgt = sw.Target(f), fromT;
    gen->GenerateNodesFromTargetWeightedDist(tgt, fromT);
    ASSERT_EQ(fromT.GetNumNodes(), 9u);
    // Source node 1 has x = 1, so an x of 0 shows that the entry was reserved but never filled
    // from the source.
    EXPECT_EQ(At(fromT, 1).z, 0.0);
    EXPECT_EQ(At(fromT, 1).x, 0.0);
    EXPECT_FLOAT_EQ(float(At(fromT, 4).z), 1.0f);
    // A path shorter than the layers asked of it.
    Sweep shortPath(3, f, xyz, {1, 2});
    // Path 1 now has two entries while path 0 still has three, so layer 2 asks for an entry that
    // does not exist. That must end in an assertion, not in a read past the end.
    shortPath.paths[1] = cow_List<unsigned>();
    shortPath.paths[1].Append(shortPath.GuideNode(1, 0)).Append(shortPath.GuideNode(1, 1));
    auto sg = shortPath.Make(false, false);
    bme_NodeData so;
    EXPECT_THROW(sg->GenerateNodesWeightedDist(so), nex_AssertException);
}

// With every path masked out there is nothing to fit or to weigh. The least-squares methods report
// this by returning false, the weighted ones by throwing, and in either case no nodes may be left
// in the output.
TEST(gme_GenSweepMesh, NoDrivingPathIsRefused) {
    Sweep sw(3, kBulge);
    const bme_NodeData target = sw.Target(kBulge);
    std::vector<bool> none(sw.paths.size(), false);
    for (int method = 0; method < 6; ++method) {
        auto gen = sw.Make(true, true, none);
        bme_NodeData out;
        switch (method) {
        case 0: EXPECT_FALSE(gen->GenerateNodesLeastSqr(out)); break;
        case 1: EXPECT_FALSE(gen->GenerateNodesIncrementalLeastSqr(out)); break;
        case 2: EXPECT_FALSE(gen->GenerateNodesLeastSqr(target, out)); break;
        case 3: EXPECT_FALSE(gen->GenerateNodesIncrementalLeastSqrFromTarget(target, out)); break;
        case 4: EXPECT_THROW(gen->GenerateNodesWeightedDist(out), mut_MesException); break;
        default: EXPECT_THROW(gen->GenerateNodesFromTargetWeightedDist(target, out), mut_MesException); break;
        }
        EXPECT_EQ(out.GetNumNodes(), 0u) << method;
    }
    // The same refusal with no paths at all: the path array and the mask are null and the count is
    // 0.
    gme_GenSweepMesh empty(sw.src.get(), sw.guide.get(), sw.g2s.data(), nullptr, 0, nullptr, false, false);
    bme_NodeData out;
    EXPECT_FALSE(empty.GenerateNodesLeastSqr(out));
    EXPECT_THROW(empty.GenerateNodesWeightedDist(out), mut_MesException);
    EXPECT_EQ(out.GetNumNodes(), 0u);
}

// The backward pass fills layers from the target down, so a node it missed would keep its initial
// coordinates. The test looks for such gaps, then checks the path records and the elements.
TEST(gme_GenSweepMesh, BackwardFromTargetPlacesEveryNode) {
    Sweep sw(4, kBulge);
    const bme_NodeData target = sw.Target(kBulge);
    auto gen = sw.Make(false, false);
    bme_NodeData out;
    ASSERT_TRUE(gen->GenerateNodesIncrementalLeastSqrFromTarget(target, out));
    for (unsigned k = 1; k < 4; ++k)
        for (unsigned i = 0; i < sw.n; ++i) {
            const P3 p = At(out, k * sw.n + i);
            // A node left at the origin would sum to 0, whereas every mapped node has x of at
            // least 1.
            EXPECT_GT(std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z), 0.5) << k << " " << i;
        }
    for (unsigned p = 0; p < sw.paths.size(); ++p)
        for (unsigned k = 1; k < 3; ++k) {
            EXPECT_EQ(gen->GuideToNew(sw.GuideNode(p, k)), int(k * sw.n + sw.pathNode[p]));
            const P3 g = At(sw.guide->GetNodeData(), sw.GuideNode(p, k));
            EXPECT_FLOAT_EQ(float(At(out, k * sw.n + sw.pathNode[p]).z), float(g.z));
        }
    // The swept elements over the layers (source layer included) are sound.
    auto full = sw.Make(false, false);
    bme_NodeData all;
    ASSERT_TRUE(full->GenerateNodesLeastSqr(target, all));
    // One flag for each source quadrilateral, all set: nine elements times three gaps between four
    // layers gives 27.
    std::unique_ptr<bool[]> s(new bool[9]);
    for (int i = 0; i < 9; ++i) s[i] = true;
    std::unique_ptr<bme_ElementData> ed(full->GenerateElements(s.get()));
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->GetNumElems(), 27u);
    for (unsigned e = 0; e < 27; ++e)
        EXPECT_FALSE(gme_ElementIsInverted(ed->GetClass(0)->GetShape(), all, ed->GetElemConnectivity(e)));
}

// Lets a given number of polls pass and then reports an interrupt on each later one. With 0 the
// first poll stops the run; with 1 the first passes and the second stops it.
class StopAfter : public cmdC_WIPSink {
public:
    explicit StopAfter(int polls) : m_Left(polls) {}
    void Post(const cmdC_WIPEvent&) override {}
    bool Interrupted() override { return m_Left-- <= 0; }

private:
    int m_Left;
};

TEST(gme_GenSweepMesh, InterruptsThrowWithTheirSource) {
    Sweep sw(3, kBulge);
    const bme_NodeData target = sw.Target(kBulge);
    // polls chooses the check that fires, line is the value the exception must report for it, and
    // nodes is the number of whole layers in the output at that moment.
    struct Case {
        int method, polls, line;
        unsigned nodes;
    } cases[] = {{0, 0, 1595, 1}, {0, 1, 1604, 2}, {1, 0, 1644, 3}};
    for (const Case& c : cases) {
        StopAfter stop(c.polls);
        // The sink is shared by the whole process and points at a local object, so it has to be
        // cleared before the loop body ends.
        cmdC_WIP::Get().SetSink(&stop);
        auto gen = sw.Make(false, false);
        bme_NodeData out;
        try {
            if (c.method == 0) gen->GenerateNodesLeastSqr(target, out);
            else gen->GenerateNodesIncrementalLeastSqrFromTarget(target, out);
            // Reached only if nothing was thrown. It does not return from the test, so the sink is
            // still cleared afterwards.
            ADD_FAILURE() << "no interrupt";
        } catch (const uti_InterruptedException& e) {
            EXPECT_EQ(e.Kind(), 2);
            EXPECT_STREQ(e.File().c_str(), "gme/impl/gme_GenSweepMesh");  // the module root is dropped
            EXPECT_EQ(e.Line(), c.line);
        }
        cmdC_WIP::Get().SetSink(nullptr);
        // The output keeps what was there when the exception left. The backward method already
        // holds all three layers, 48 nodes, at its first poll, while the other has one or two.
        EXPECT_EQ(out.GetNumNodes(), c.nodes * sw.n);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
