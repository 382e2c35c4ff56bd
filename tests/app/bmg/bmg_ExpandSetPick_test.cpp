// Mesh picks grown to the element classes of the picked entities.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/bmg/bmg_ExpandSetPick.h"

#include "app/bmg/bmg_MeshFixture.h"

namespace CAE_TEST_FILE {

using namespace bmg_test;

TEST(BmgExpandSetPick, PicksGrowToTheirElementClasses) {
    FoldedStrip s;
    struct Case {
        int code;
        std::vector<int> picked;
        std::vector<int> expected;
    } cases[] = {
        {gdy_COMPHIT_ELEMENTS, {1}, {0, 1, 2}},
        {gdy_COMPHIT_ELEMENTS, {4}, {3, 4}},
        {gdy_COMPHIT_ELEMENT_FACES, {32}, {24, 32}},
        {gdy_COMPHIT_NODES, {11}, {6, 7, 8, 9, 10, 11}},
        {gdy_COMPHIT_NODES, {6}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},  // the crease's nodes are in both
    };
    for (const Case& k : cases) {
        std::unique_ptr<gdy_CompositeHit> hit(MeshHit(k.code, k.picked));
        gdy_CompositeHitSet out;
        EXPECT_EQ(bmg_ExpandSetPick(hit.get(), s.All(), out), static_cast<int>(k.expected.size())) << k.code;
        ASSERT_EQ(out.NumCompositeHits(), 1);
        EXPECT_EQ(Indices(out.GetNthHit(0)), k.expected) << k.code;
        EXPECT_EQ(out.GetNthHit(0)->CompHitType(), k.code);
    }
    // Edges: the distinct edges of the class's faces (two quads: 7 edges).
    std::unique_ptr<gdy_CompositeHit> edge(MeshHit(gdy_COMPHIT_ELEMENT_EDGES, {3 * 32}));
    gdy_CompositeHitSet edges;
    EXPECT_EQ(bmg_ExpandSetPick(edge.get(), s.All(), edges), 7);
    // Only shown elements are taken.
    bme_FEMElemList shown = s.All();
    shown.Reset(0);
    std::unique_ptr<gdy_CompositeHit> one(MeshHit(gdy_COMPHIT_ELEMENTS, {2}));
    gdy_CompositeHitSet out;
    bmg_ExpandSetPick(one.get(), shown, out);
    EXPECT_EQ(Indices(out.GetNthHit(0)), (std::vector<int>{1, 2}));
}

TEST(BmgExpandSetPick, RefusedAndEmptyPicks) {
    FoldedStrip s;
    gdy_CompositeHitSet out;
    std::unique_ptr<gdy_CompositeHit> cells(MeshHit(gdy_COMPHIT_CELLS, {0}));
    gdy_CompositeHitCTX geo;  // a reference-point pick (a geometry kind with a mesh code reads as a mesh pick)
    geo.hitRecKind = gdy_HITREC_REFPOINT;
    geo.compHitCode = gdy_COMPHIT_ELEMENTS;
    std::unique_ptr<gdy_CompositeHit> geometry(new gdy_BitVecCompHit(geo));
    geometry->AddHit(0);
    EXPECT_EQ(bmg_ExpandSetPick(nullptr, s.All(), out), -1);
    EXPECT_EQ(bmg_ExpandSetPick(cells.get(), s.All(), out), -1);
    EXPECT_EQ(bmg_ExpandSetPick(geometry.get(), s.All(), out), -1);
    std::unique_ptr<gdy_CompositeHit> stray(MeshHit(gdy_COMPHIT_ELEMENTS, {99}));
    EXPECT_EQ(bmg_ExpandSetPick(stray.get(), s.All(), out), 0);
    EXPECT_EQ(out.NumCompositeHits(), 0);
    // A pick of all elements is passed on as it is.
    std::unique_ptr<gdy_CompositeHit> every(MeshHit(gdy_COMPHIT_ALL_ELEMENTS, {0, 1, 2, 3, 4}));
    EXPECT_EQ(bmg_ExpandSetPick(every.get(), s.All(), out), 5);
    EXPECT_EQ(out.NumCompositeHits(), 1);
}

}  // namespace CAE_TEST_FILE
