#include <gtest/gtest.h>

#include "app/gdy/gdy_CompositeHit.h"

TEST(GdyCompositeHit, BitVectorHitsAndSets) {
    auto* hit = new gdy_BitVecCompHit(gdy_HITREC_ELEMENT_FACE, gdy_COMPHIT_ELEMENTS, gdy_SURF_NONE, 12u);
    for (int i : {130, 3, 64, 3, -5, 0}) hit->AddHit(i, 0, 0, 0, 0);
    EXPECT_EQ(hit->NumHits(), 4);
    EXPECT_TRUE(hit->HasHit(64));
    EXPECT_FALSE(hit->HasHit(65));
    EXPECT_FALSE(hit->HasHit(100000));
    cow_List<int> out = {99};
    hit->GetIndices(out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{0, 3, 64, 130}));
    EXPECT_EQ(hit->HitRecType(), gdy_HITREC_ELEMENT_FACE);
    EXPECT_EQ(hit->CompHitType(), gdy_COMPHIT_ELEMENTS);
    EXPECT_EQ(hit->SurfType(), gdy_SURF_NONE);
    EXPECT_EQ(hit->InstanceId(), 12u);

    gdy_CompositeHitSet set;
    set.AddHit(hit);
    set.AddHit(nullptr);
    set.AddHit(new gdy_BitVecCompHit(gdy_HITREC_NODE, gdy_COMPHIT_NODES, gdy_SURF_NONE, 1u));
    EXPECT_EQ(set.NumCompositeHits(), 2);
    EXPECT_EQ(set.GetNthHit(0), hit);
    EXPECT_EQ(set.GetNthHit(2), nullptr);
    EXPECT_EQ(set.NumHits(), 4);
}
