// Mesh picks grown by feature angle: faces, elements, nodes and edges; ambiguous seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "app/bmg/bmg_HitsByAngle.h"

#include "app/bmg/bmg_MeshFixture.h"

namespace CAE_TEST_FILE {

using namespace bmg_test;

TEST(BmgHitsByAngle, FacesStopAtACreaseSharperThanTheAngle) {
    FoldedStrip s;
    const float* c = s.xyz.data();
    // kind, angle, the indices expected in the output hit
    struct Case {
        int kind;
        double angle;
        std::vector<int> expected;
    } cases[] = {
        {gdy_COMPHIT_ELEMENT_FACES, 30, {0, 8, 16}},
        {gdy_COMPHIT_ELEMENT_FACES, 95, {0, 8, 16, 24, 32}},
        {gdy_COMPHIT_ELEMENTS, 30, {0, 1, 2}},
        {gdy_COMPHIT_NODES, 30, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& k : cases) {
        std::unique_ptr<gdy_CompositeHit> seed(MeshHit(gdy_COMPHIT_ELEMENT_FACES, {8}));  // element 1's face
        gdy_CompositeHitSet out;
        const int n = bmg_propagateHitsByAngle(s.mesh.get(), nullptr, s.All(), k.angle, seed.get(), k.kind, c,
                                               kNoScale, c, out);
        ASSERT_EQ(out.NumCompositeHits(), 1) << k.kind << " " << k.angle;
        EXPECT_EQ(n, static_cast<int>(k.expected.size()));
        EXPECT_EQ(Indices(out.GetNthHit(0)), k.expected) << k.kind << " " << k.angle;
        const gdy_CompositeHitCTX ctx = out.GetNthHit(0)->Context();
        EXPECT_EQ(ctx.hitRecKind, gdy_HITREC_MESH);
        EXPECT_EQ(ctx.compHitCode, k.kind);
        EXPECT_EQ(ctx.instanceId, 7u);
    }
}

TEST(BmgHitsByAngle, OnlyShownElementsAndFacesAreCandidates) {
    FoldedStrip s;
    const float* c = s.xyz.data();
    std::unique_ptr<gdy_CompositeHit> seed(MeshHit(gdy_COMPHIT_ELEMENTS, {0}));
    bme_FEMElemList shown = s.All();
    shown.Reset(1);  // a hidden element cuts the strip
    gdy_CompositeHitSet out;
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, shown, 180, seed.get(), gdy_COMPHIT_ELEMENTS, c,
                                       kNoScale, c, out),
              1);
    EXPECT_EQ(Indices(out.GetNthHit(0)), std::vector<int>{0});

    // The display's face list limits the walk as well; the seed counts even when not listed.
    bme_FEMFaceList faces(s.mesh.get());
    faces.Set(8);
    faces.Set(24);
    gdy_CompositeHitSet out2;
    std::unique_ptr<gdy_CompositeHit> face0(MeshHit(gdy_COMPHIT_ELEMENT_FACES, {16}));
    bmg_propagateHitsByAngle(s.mesh.get(), &faces, s.All(), 180, face0.get(), gdy_COMPHIT_ELEMENT_FACES, c,
                             kNoScale, c, out2);
    EXPECT_EQ(Indices(out2.GetNthHit(0)), (std::vector<int>{8, 16, 24}));
}

TEST(BmgHitsByAngle, AnglesAreMeasuredWhereTheDisplayPutsTheNodes) {
    FoldedStrip s;
    // Deformed shape: the standing part laid flat onto z = 0 (x 4 and 5).
    std::vector<float> flat = s.xyz;
    for (int n = 8; n < 12; ++n) {
        flat[3 * n] = 3.0f + flat[3 * n + 2];
        flat[3 * n + 2] = 0.0f;
    }
    std::unique_ptr<gdy_CompositeHit> seed(MeshHit(gdy_COMPHIT_ELEMENT_FACES, {0}));
    gdy_CompositeHitSet shown, undeformed;
    bmg_propagateHitsByAngle(s.mesh.get(), nullptr, s.All(), 10, seed.get(), gdy_COMPHIT_ELEMENTS, s.xyz.data(),
                             gsl_Vector(1, 1, 1), flat.data(), shown);
    bmg_propagateHitsByAngle(s.mesh.get(), nullptr, s.All(), 10, seed.get(), gdy_COMPHIT_ELEMENTS, s.xyz.data(),
                             kNoScale, flat.data(), undeformed);
    EXPECT_EQ(Indices(shown.GetNthHit(0)), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Indices(undeformed.GetNthHit(0)), (std::vector<int>{0, 1, 2}));
}

TEST(BmgHitsByAngle, EdgesFollowStraightChains) {
    FoldedStrip s;
    const float* c = s.xyz.data();
    // Edge 0 of element 0's face runs from node 0 to node 2 along y = 0.
    std::unique_ptr<gdy_CompositeHit> seed(MeshHit(gdy_COMPHIT_ELEMENT_EDGES, {0}));
    gdy_CompositeHitSet out;
    bmg_propagateHitsByAngle(s.mesh.get(), nullptr, s.All(), 10, seed.get(), gdy_COMPHIT_NODES, c, kNoScale, c, out);
    // The y = 0 line up to the crease: nodes 0, 2, 4, 6.
    EXPECT_EQ(Indices(out.GetNthHit(0)), (std::vector<int>{0, 2, 4, 6}));
    gdy_CompositeHitSet bent;
    bmg_propagateHitsByAngle(s.mesh.get(), nullptr, s.All(), 90, seed.get(), gdy_COMPHIT_NODES, c, kNoScale, c, bent);
    // Through the crease the chain goes on up x = 3 (and across the strip's ends).
    const std::vector<int> nodes = Indices(bent.GetNthHit(0));
    EXPECT_TRUE(std::find(nodes.begin(), nodes.end(), 10) != nodes.end());
    gdy_CompositeHitSet codes;
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, s.All(), 10, seed.get(), gdy_COMPHIT_ELEMENT_EDGES, c,
                                       kNoScale, c, codes),
              3);
    for (int e : Indices(codes.GetNthHit(0))) EXPECT_EQ(e % 32, 0) << e;  // each the lowest code of its edge
}

TEST(BmgHitsByAngle, RefusedInputLeavesTheOutputAlone) {
    FoldedStrip s;
    std::vector<float> other;
    auto bricks = TwoBricks(other);
    const float* c = s.xyz.data();
    std::unique_ptr<gdy_CompositeHit> faces(MeshHit(gdy_COMPHIT_ELEMENT_FACES, {0}));
    std::unique_ptr<gdy_CompositeHit> nodes(MeshHit(gdy_COMPHIT_NODES, {0}));
    std::unique_ptr<gdy_CompositeHit> edges(MeshHit(gdy_COMPHIT_ELEMENT_EDGES, {0}));
    gdy_CompositeHitCTX geo;  // a reference-point pick (a geometry kind with a mesh code reads as a mesh pick)
    geo.hitRecKind = gdy_HITREC_REFPOINT;
    geo.compHitCode = gdy_COMPHIT_ELEMENT_FACES;
    std::unique_ptr<gdy_CompositeHit> geometry(new gdy_BitVecCompHit(geo));
    geometry->AddHit(0);
    bme_FEMElemList foreign(bricks.get());
    foreign.SetAll();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    gdy_CompositeHitSet out;
    const bme_FEMElemList all = s.All();
    EXPECT_EQ(bmg_propagateHitsByAngle(nullptr, nullptr, all, 10, faces.get(), 4, c, kNoScale, c, out), -1);
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, all, 10, nullptr, 4, c, kNoScale, c, out), -1);
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, all, 10, faces.get(), 4, nullptr, kNoScale, c, out), -1);
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, all, -1, faces.get(), 4, c, kNoScale, c, out), -1);
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, all, nan, faces.get(), 4, c, kNoScale, c, out), -1);
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, all, 10, faces.get(), 9, c, kNoScale, c, out), -1);
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, all, 10, faces.get(), 5, c, kNoScale, c, out), -1);
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, all, 10, edges.get(), 4, c, kNoScale, c, out), -1);
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, all, 10, nodes.get(), 1, c, kNoScale, c, out), -1);
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, all, 10, geometry.get(), 4, c, kNoScale, c, out), -1);
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, foreign, 10, faces.get(), 4, c, kNoScale, c, out), -1);
    EXPECT_EQ(out.NumCompositeHits(), 0);
    // Indices outside the mesh are no seeds: nothing is added.
    std::unique_ptr<gdy_CompositeHit> stray(MeshHit(gdy_COMPHIT_ELEMENT_FACES, {8 * 40, 5}));
    EXPECT_EQ(bmg_propagateHitsByAngle(s.mesh.get(), nullptr, all, 10, stray.get(), 4, c, kNoScale, c, out), 0);
    EXPECT_EQ(out.NumCompositeHits(), 0);
}

TEST(BmgHitsByAngle, AmbiguousSeedsGrowOnceAndHonourThePickThroughSettings) {
    std::vector<float> xyz;
    auto mesh = TwoBricks(xyz);
    const float* c = xyz.data();
    // The two bottom faces (z = 0) of the bricks; find their codes from the free faces.
    bme_FEMFaceList all(mesh.get());
    all.SetAll();
    all.SetFree();
    std::vector<int> bottom;
    for (int f = all.First(); f >= 0; f = all.Next(f)) {
        gsl_Vector n;
        ASSERT_EQ(mesh->ComputeFaceNorml(0, static_cast<unsigned>(f / 8), static_cast<unsigned>(f % 8), n), 0);
        if (n.GetZ() < -0.99) bottom.push_back(f);
    }
    ASSERT_EQ(bottom.size(), 2u);

    std::unique_ptr<gdy_CompositeHit> both(MeshHit(gdy_COMPHIT_ELEMENT_FACES, bottom));
    gdy_CompositeHitSet propagated;
    // The first seed's growth takes the second: one seed grown.
    EXPECT_EQ(bmg_AmbiguousHitsByAngle(mesh.get(), nullptr, 10, true, false, both.get(), c, kNoScale, c, propagated),
              1);
    ASSERT_EQ(propagated.NumCompositeHits(), 1);
    EXPECT_EQ(Indices(propagated.GetNthHit(0)), bottom);
    // Asked again, every seed is held already.
    EXPECT_EQ(bmg_AmbiguousHitsByAngle(mesh.get(), nullptr, 10, true, false, both.get(), c, kNoScale, c, propagated),
              0);

    // Without the outside setting free faces are no candidates: each seed stays alone.
    gdy_CompositeHitSet inner;
    EXPECT_EQ(bmg_AmbiguousHitsByAngle(mesh.get(), nullptr, 10, false, true, both.get(), c, kNoScale, c, inner), 2);
    EXPECT_EQ(Indices(inner.GetNthHit(0)), bottom);
    gdy_CompositeHitSet untouched;
    EXPECT_EQ(bmg_AmbiguousHitsByAngle(mesh.get(), nullptr, -5, true, true, both.get(), c, kNoScale, c, untouched), -1);
    EXPECT_EQ(bmg_AmbiguousHitsByAngle(mesh.get(), nullptr, 10, true, true, nullptr, c, kNoScale, c, untouched), -1);
    EXPECT_EQ(untouched.NumCompositeHits(), 0);
}

}  // namespace CAE_TEST_FILE
