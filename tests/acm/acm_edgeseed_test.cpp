// Edge seeds: division on splits, combination on merges, creation and the saved record.

#include <gtest/gtest.h>

#include <cmath>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Handles.h"
#include "acm/impl/acm_EdgeSeedProp.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "acm_test_util.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

namespace {

// One row of the split table: the seed before the split, the geometry of the split, then what each
// piece must hold afterwards.
struct DivideCase {
    cax_SeedType type;
    int n;
    double ratio;
    // Length of the whole edge before the split, not of what the owner keeps: with 10 elements on
    // 10.0 and a new piece of 3.0, the owner is left with 7 elements and the new piece gets 3.
    double ownerLength;
    double newLength;
    // Tells which end the new piece takes, which matters for a biased seed. With elements 1, 2, 4,
    // a new piece of length 3 at the start takes the first two, while one of length 4 at the end
    // takes only the last.
    bool newAtStart;
    // False when the new piece runs against the owner, so that its ratio has to be inverted; all
    // rows of this table use true.
    bool alongOwner;
    int ownN;
    double ownRatio;
    int newN;
    double newRatio;
    // Expected value of both keep flags; false means that the seed is to be dropped from both
    // pieces.
    bool keep;
};

TEST(EdgeSeedDivide, TableOfSplits) {
    // The rows by number also pin the rounding. Shares of 9.6 and 0.4 out of 10 give 9 and 1,
    // because neither piece may end up without an element. Five elements halved give the owner 3
    // and the new piece 2. A single element cannot be shared, so each piece gets one and the total
    // grows to 2.
    const DivideCase cases[] = {
        {SEED_BY_NUMBER, 10, 1.0, 10.0, 3.0, false, true, 7, 1.0, 3, 1.0, true},
        {SEED_BY_NUMBER, 10, 1.0, 10.0, 7.0, false, true, 3, 1.0, 7, 1.0, true},
        {SEED_BY_NUMBER, 10, 1.0, 10.0, 9.6, false, true, 1, 1.0, 9, 1.0, true},
        {SEED_BY_NUMBER, 10, 1.0, 10.0, 0.4, false, true, 9, 1.0, 1, 1.0, true},
        {SEED_BY_NUMBER, 5, 1.0, 10.0, 5.0, false, true, 3, 1.0, 2, 1.0, true},
        {SEED_BY_NUMBER, 1, 1.0, 10.0, 5.0, false, true, 1, 1.0, 1, 1.0, true},
        // Biased 3 elements at ratio 4 on length 7 (elements 1, 2, 4).
        {SEED_BIASED, 3, 4.0, 7.0, 3.0, true, true, 1, 1.0, 2, 2.0, true},
        {SEED_BIASED, 3, 4.0, 7.0, 4.0, false, true, 2, 2.0, 1, 1.0, true},
        // A ratio within 1e-8 of 1 divides in proportion.
        {SEED_BIASED, 10, 1.0 + 1e-9, 10.0, 3.0, false, true, 7, 1.0 + 1e-9, 3, 1.0 + 1e-9, true},
        // Nothing to divide: no elements, a ratio without logarithm, a piece of no length.
        {SEED_BY_NUMBER, 0, 1.0, 10.0, 3.0, false, true, 0, 1.0, 0, 1.0, true},
        {SEED_BIASED, 4, 0.0, 10.0, 3.0, false, true, 4, 0.0, 4, 0.0, true},
        {SEED_BIASED, 4, -2.0, 10.0, 3.0, false, true, 4, -2.0, 4, -2.0, true},
        {SEED_BY_NUMBER, 10, 1.0, 10.0, 0.0, false, true, 10, 1.0, 10, 1.0, true},
        // Size seeds stay; explicit and part seeds go from both pieces.
        {SEED_BY_SIZE, 0, 1.0, 10.0, 3.0, false, true, 0, 1.0, 0, 1.0, true},
        {SEED_EXPLICIT, 4, 1.0, 10.0, 3.0, false, true, 4, 1.0, 4, 1.0, false},
        {SEED_PART, 4, 1.0, 10.0, 3.0, false, true, 4, 1.0, 4, 1.0, false},
    };
    for (const DivideCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " n " << c.n << " ratio " << c.ratio << " new "
                                        << c.newLength);
        cax_SeedControls own(c.n, 2.5, c.ratio, c.type, SEED_FIXED, USER_CREATOR);
        // The division edits both seeds in place, so the new piece has to start as a full copy of
        // the owner's seed; where there is nothing to divide, both are expected to come out with
        // their old values.
        cax_SeedControls copy = own;
        // Both flags start true, so a false afterwards can only have been written by the division.
        bool keepOwn = true, keepCopy = true;
        acm_EdgeSeedProp::DivideSeed(own, copy, c.ownerLength, c.newLength, c.newAtStart, c.alongOwner, keepOwn,
                                     keepCopy);
        EXPECT_EQ(own.m_numElems, c.ownN);
        EXPECT_EQ(copy.m_numElems, c.newN);
        EXPECT_NEAR(own.m_lfRatio, c.ownRatio, 1e-9);
        EXPECT_NEAR(copy.m_lfRatio, c.newRatio, 1e-9);
        EXPECT_TRUE(std::isfinite(own.m_lfRatio) && std::isfinite(copy.m_lfRatio));
        EXPECT_EQ(keepOwn, c.keep);
        EXPECT_EQ(keepCopy, c.keep);
        // Status and element size take no part in the division, so the 2.5 and SEED_FIXED given
        // above must come through in every row, whatever the seed type.
        EXPECT_EQ(own.m_seedStatus, SEED_FIXED);
        EXPECT_DOUBLE_EQ(copy.m_approxElemSz, 2.5);
    }
}

// Covers the direction flag that the table leaves at true: the same division, but with the new
// piece running opposite to the owner.
TEST(EdgeSeedDivide, BiasedAgainstTheOwnerInvertsTheRatio) {
    cax_SeedControls own(3, 4.0, SEED_FREE, USER_CREATOR);
    cax_SeedControls copy = own;
    bool k1 = true, k2 = true;
    acm_EdgeSeedProp::DivideSeed(own, copy, 7.0, 3.0, false, false, k1, k2);
    // Lr = 4: the owner keeps 2 elements at ratio 2, the reversed new piece 1 element at 1 / 1.
    EXPECT_EQ(own.m_numElems, 2);
    EXPECT_EQ(copy.m_numElems, 1);
    cax_SeedControls own2(4, 8.0, SEED_FREE, USER_CREATOR);   // g = 2, h = 15 / 15 on length 15
    cax_SeedControls copy2 = own2;
    // The elements are 1, 2, 4, 8 on length 15. The new piece of 12 at the end leaves the owner a
    // length of 3, which is exactly elements 1 and 2; the new piece gets 4 and 8, a ratio of 2
    // before it is inverted.
    acm_EdgeSeedProp::DivideSeed(own2, copy2, 15.0, 12.0, false, false, k1, k2);
    EXPECT_EQ(own2.m_numElems, 2);
    EXPECT_EQ(copy2.m_numElems, 2);
    EXPECT_NEAR(copy2.m_lfRatio, 0.5, 1e-12);   // runs against the owner: 1 / 2
}

// Each row combines s into t, and the result is read from t.
TEST(EdgeSeedMerge, TableOfCombinations) {
    struct Case {
        cax_SeedControls s, t;
        cax_SeedType type;
        int n;
        double size, ratio;
    };
    // Numbers add up (5 + 3 = 8) and sizes are averaged ((2 + 4) / 2 = 3). Two biased seeds add
    // their numbers and multiply their ratios (2 * 3 = 6). A size seed wins over a number seed in
    // either order and keeps its size of 2. A biased seed with a plain one loses its bias, giving
    // 7 elements at ratio 1.
    const Case cases[] = {
        {cax_SeedControls(5, SEED_FREE, USER_CREATOR), cax_SeedControls(3, SEED_FREE, USER_CREATOR), SEED_BY_NUMBER, 8,
         0.0, 1.0},
        {cax_SeedControls(2.0, SEED_FREE, USER_CREATOR, SEED_BY_SIZE),
         cax_SeedControls(4.0, SEED_FREE, USER_CREATOR, SEED_BY_SIZE), SEED_BY_SIZE, 0, 3.0, 1.0},
        {cax_SeedControls(4, 2.0, SEED_FREE, USER_CREATOR), cax_SeedControls(3, 3.0, SEED_FREE, USER_CREATOR),
         SEED_BIASED, 7, 0.0, 6.0},
        {cax_SeedControls(2.0, SEED_FREE, USER_CREATOR, SEED_BY_SIZE), cax_SeedControls(3, SEED_FREE, USER_CREATOR),
         SEED_BY_SIZE, 0, 2.0, 1.0},
        {cax_SeedControls(3, SEED_FREE, USER_CREATOR), cax_SeedControls(2.0, SEED_FREE, USER_CREATOR, SEED_BY_SIZE),
         SEED_BY_SIZE, 0, 2.0, 1.0},
        {cax_SeedControls(4, 2.0, SEED_FREE, USER_CREATOR), cax_SeedControls(3, SEED_FREE, USER_CREATOR),
         SEED_BY_NUMBER, 7, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        // The combination overwrites its second argument, so it works on a copy of the constant
        // row.
        cax_SeedControls t = c.t;
        acm_EdgeSeedProp::CombineSeeds(c.s, t);
        EXPECT_EQ(t.m_seedType, c.type);
        EXPECT_EQ(t.m_numElems, c.n);
        EXPECT_DOUBLE_EQ(t.m_approxElemSz, c.size);
        EXPECT_DOUBLE_EQ(t.m_lfRatio, c.ratio);
    }
}

class EdgeSeedKernel : public testing::Test {
protected:
    void SetUp() override { acm_test::Start(); }

    // Puts a seed on the edge through the public creation call and returns its result, 0 when the
    // seed was made. The ids are taken by value because the array handed over only points into the
    // vector, which has to live until the call returns.
    static int Create(EDGE* edge, int split, int merge, const cax_SeedControls& seed, std::vector<int> ids = {7}) {
        cax_ENTITY h = CaxEntity(edge);
        cax_IntArray a{static_cast<int>(ids.size()), ids.data()};
        return cax_EdgeSeedPropFirstCreation(&h, &a, split, merge, PROPERTY_EDGE_SEED, 1, &seed);
    }
};

// Checks that the seed follows the edge through real kernel operations, not just through direct
// calls of the division and combination.
TEST_F(EdgeSeedKernel, SplitThenMergeFollowsTheEdge) {
    EDGE* edge = acm_test::LineEdge(10.0);
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(Create(edge, SPLIT_CUSTOM, MERGE_CUSTOM, cax_SeedControls(10, SEED_FREE, USER_CREATOR)), 0);
    EDGE* piece = nullptr;
    // The vertex and its point are created directly with new, so this happens inside the modify
    // bracket together with the split that uses them.
    const outcome o = aci_InModifyBracket([&](outcome& result) {
        VERTEX* v = new VERTEX(new APOINT(SPAposition(3, 0, 0)));
        result = api_split_edge_at_vertex(edge, v, piece);
    });
    ASSERT_TRUE(o.ok());
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(acm_EdgeSeedProp::Find(edge), nullptr);
    ASSERT_NE(acm_EdgeSeedProp::Find(piece), nullptr);
    // The cut at x = 3 leaves the original edge 3 of the 10 units and so 3 elements; the new piece
    // takes the other 7.
    EXPECT_EQ(acm_EdgeSeedProp::Find(edge)->Seed().m_numElems, 3);
    EXPECT_EQ(acm_EdgeSeedProp::Find(piece)->Seed().m_numElems, 7);
    EXPECT_EQ(acm_EdgeSeedProp::Find(piece)->Seed().m_seedStatus, SEED_FREE);

    const outcome m = api_merge_edges(edge, piece);
    ASSERT_TRUE(m.ok());
    acm_EdgeSeedProp* merged = acm_EdgeSeedProp::Find(edge);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->Seed().m_numElems, 10);
    // The search goes on from the attribute after the merged one, to show that the edge carries a
    // single seed and that the one of the absorbed piece was not left beside it.
    EXPECT_EQ(acm_EdgeSeedProp::Find(edge) == merged && !acm_EdgeSeedProp::Find(merged->next()), true);
}

TEST_F(EdgeSeedKernel, CreationOnACoedgeGoesToItsEdgeAndDominanceDecides) {
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
    ENTITY_LIST coedges;
    api_get_coedges(body, coedges);
    COEDGE* c = static_cast<COEDGE*>(coedges[0]);
    cax_ENTITY h = CaxEntity(c);
    std::vector<int> ids{4};
    cax_IntArray a{1, ids.data()};
    const cax_SeedControls seed(6, SEED_FREE, USER_CREATOR);
    // The handle names a coedge, yet the seed must land on the edge below it; the two lookups that
    // follow check both sides of this.
    EXPECT_EQ(cax_EdgeSeedPropFirstCreation(&h, &a, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1, &seed), 0);
    EXPECT_EQ(acm_EdgeSeedProp::Find(c), nullptr);
    ASSERT_NE(acm_EdgeSeedProp::Find(c->edge()), nullptr);
    // The same feature again is discarded; no feature ids at all makes nothing.
    EXPECT_EQ(cax_EdgeSeedPropFirstCreation(&h, &a, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1, &seed), 1);
    cax_IntArray none{0, nullptr};
    EXPECT_EQ(cax_EdgeSeedPropFirstCreation(&h, &none, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1, &seed), 1);
    api_del_entity(body);
}

// Saves two seeded bodies and restores them, comparing the seeds field by field. The first seed
// uses a different value for each number and a status and creator unlike those of the second, so
// mixed-up fields would show.
TEST_F(EdgeSeedKernel, ExplicitSeedRecordRestoresWithoutPositions) {
    EDGE* edge = acm_test::LineEdge(4.0);
    ASSERT_EQ(Create(edge, SPLIT_COPY, MERGE_CUSTOM,
                     cax_SeedControls(2, 1.5, 2.0, SEED_EXPLICIT, SEED_FINER, SYSTEM_CREATOR)),
              0);
    // A second control after the seed on the same edge must restore intact.
    EDGE* other = acm_test::LineEdge(5.0);
    ASSERT_EQ(Create(other, SPLIT_COPY, MERGE_CUSTOM, cax_SeedControls(9, SEED_FIXED, USER_CREATOR)), 0);
    ENTITY_LIST list;
    // The order matters: the restored bodies are looked up by index, the explicit seed in back[0]
    // and the number seed in back[1].
    list.add(get_owning_body(edge));
    list.add(get_owning_body(other));
    // Runs the same round trip once in the text format and once in the binary one.
    for (bool text : {true, false}) {
        const std::string data = kernel_fixtures::save_entities(list, text);
        ASSERT_FALSE(data.empty());
        ENTITY_LIST back;
        ASSERT_TRUE(kernel_fixtures::restore_entities(data, text, back).ok());
        ASSERT_EQ(back.iteration_count(), 2);
        ENTITY_LIST e0, e1;
        api_get_edges(back[0], e0);
        api_get_edges(back[1], e1);
        acm_EdgeSeedProp* s = acm_EdgeSeedProp::Find(e0[0]);
        ASSERT_NE(s, nullptr);
        const cax_SeedControls& r = s->Seed();
        EXPECT_EQ(r.m_seedType, SEED_EXPLICIT);
        EXPECT_EQ(r.m_numElems, 2);
        EXPECT_DOUBLE_EQ(r.m_approxElemSz, 1.5);
        EXPECT_DOUBLE_EQ(r.m_lfRatio, 2.0);
        EXPECT_EQ(r.m_seedStatus, SEED_FINER);
        EXPECT_EQ(r.m_seedCreator, SYSTEM_CREATOR);
        // The seed was built without positions, so an explicit seed must come back with a count of
        // zero while still keeping its type and its 2 elements.
        EXPECT_EQ(r.m_numExplPosns, 0);
        EXPECT_DOUBLE_EQ(r.m_maxRelativeSag, -1.0);
        // The 7 is the default feature id that Create passes on.
        EXPECT_EQ(s->FeatureIds()[0], 7);
        // If reading the first record consumed too few or too many fields, the data after it would
        // be misread, and this seed would show it.
        acm_EdgeSeedProp* s2 = acm_EdgeSeedProp::Find(e1[0]);
        ASSERT_NE(s2, nullptr);
        EXPECT_EQ(s2->Seed().m_numElems, 9);
        EXPECT_EQ(s2->Seed().m_seedStatus, SEED_FIXED);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
