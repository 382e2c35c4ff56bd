/*
 * Checks how an array of discrete entities grows, drops, renumbers and compares its entries, and
 * how mesh attributes are chained on a geometric component. The entities are PlainEntity objects
 * built from a node list, an optional element list and an optional component index. Each array
 * test starts from its own arrays, while the attribute test takes a vertex from a block model and
 * mixes in an attribute of another type to show that the mesh functions step over it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/omu/omu_VaryMatrixUint.h"
#include "att/impl/att_Attrib.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteEntityArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Map;
using msh_test::Nodes;
using msh_test::PlainEntity;
using U = std::vector<unsigned>;

namespace {

TEST(MshDiscreteEntityArray, GrowsTo40ThenDoubles) {
    msh_DiscreteEntityArray a(0);
    // A requested capacity of 0 allocates nothing; the first Append makes the initial block of 40.
    EXPECT_EQ(a.DEntities(), nullptr);
    a.Append(new PlainEntity({1}));
    EXPECT_EQ(a.Capacity(), 40u);
    // With the entity above this makes 40, which fills the block exactly. Growth waits for the
    // 41st Append, which takes the capacity from 40 to 80.
    for (int i = 1; i < 40; ++i) a.Append(new PlainEntity({1}));
    EXPECT_EQ(a.Capacity(), 40u);
    a.Append(new PlainEntity({1}));
    EXPECT_EQ(a.Capacity(), 80u);
    EXPECT_EQ(a.NumDEntities(), 41u);
    // Index 41 is one past the last entity but within the capacity of 80, and it reads as null.
    EXPECT_EQ(a[41], nullptr);
    EXPECT_EQ(a.NumDomainDEntities(), 41u);
}

TEST(MshDiscreteEntityArray, ResizeNeverShrinks) {
    msh_DiscreteEntityArray a(10);
    a.Append(new PlainEntity({1}));
    {
        msh_test::DebugCapture capture(2);
        // Asking for the present capacity counts as a reduction too, so both this call and the one
        // with 0 only print a message and the capacity stays at 10.
        a.Resize(10);
        EXPECT_NE(capture.Text().find("cannot reduce the size of an already allocate array"), std::string::npos);
        a.Resize(0);
        EXPECT_NE(capture.Text().find("cannot allocate an array of size 0"), std::string::npos);
    }
    EXPECT_EQ(a.Capacity(), 10u);
    a.Resize(25);
    EXPECT_EQ(a.Capacity(), 25u);
    EXPECT_EQ(Nodes(*a[0]), U({1}));
}

TEST(MshDiscreteEntityArray, RemoveAndRewireIdsDropsAnEntityThatLostANode) {
    // Node 1 maps to -1, meaning it is gone, while nodes 0 and 2 keep their ids.
    const cow_List<int> nodeMap = Map(3, {{1, -1}});
    const cow_List<int> elementMap = Map(1);
    msh_DiscreteEntityArray whole(4), nodesOnly(4);
    whole.Append(new PlainEntity({0, 1, 2}, {0}));
    whole.Append(new PlainEntity({0, 2}, {0}));
    nodesOnly.Append(new PlainEntity({0, 1, 2}, {0}));
    whole.RemoveAndRewireIds(nodeMap, elementMap);
    nodesOnly.RemoveAndRewireNodeIds(nodeMap);
    ASSERT_EQ(whole.NumDEntities(), 1u);
    // This is the second entity, moved up to index 0: the first lost node 1 and was dropped whole.
    EXPECT_EQ(Nodes(*whole[0]), U({0, 2}));
    ASSERT_EQ(nodesOnly.NumDEntities(), 1u);
    // The node-only form keeps the entity and just trims it, so {0, 1, 2} becomes {0, 2}.
    EXPECT_EQ(Nodes(*nodesOnly[0]), U({0, 2}));
}

TEST(MshDiscreteEntityArray, ReverseMapsAreBuiltOnDemandAndFollowChanges) {
    msh_DiscreteEntityArray a(4);
    a.Append(new PlainEntity({4, 5}, {7}, 2));
    cow_Map<int, int> nodes, elements;
    a.GetReverseNodeMap(nodes);
    a.GetReverseElemMap(elements);
    int gc = 0;
    ASSERT_TRUE(nodes.Find(5, gc));
    EXPECT_EQ(gc, 2);
    ASSERT_TRUE(elements.Find(7, gc));
    a.Append(new PlainEntity({9}, {}, 3));
    // The maps were already built before node 9 arrived, so this call must see the change. Nodes
    // 4, 5 and 9 give the size of 3.
    a.GetReverseNodeMap(nodes);
    ASSERT_TRUE(nodes.Find(9, gc));
    EXPECT_EQ(gc, 3);
    EXPECT_EQ(nodes.Size(), 3);
    msh_DiscreteEntityArray empty(1);
    // The map still holds three entries here; an array without entities must clear it, not add to
    // it.
    empty.GetReverseNodeMap(nodes);
    EXPECT_TRUE(nodes.IsEmpty());
}

TEST(MshDiscreteEntityArray, ReleaseWithoutTheFlagLeavesTheEntitiesAlive) {
    auto* kept = new PlainEntity({1, 2});
    msh_DiscreteEntityArray a(5);
    a.Append(kept);
    // With false the slots are nulled and the count reset, but nothing is deleted, and the
    // capacity stays.
    a.ReleaseEntities(false);
    EXPECT_EQ(a.NumDEntities(), 0u);
    EXPECT_EQ(a.Capacity(), 5u);
    EXPECT_EQ(a.DEntities()[0], nullptr);
    EXPECT_EQ(Nodes(*kept), U({1, 2}));  // still alive: the caller owns it now
    delete kept;
}

TEST(MshDiscreteEntityArray, EmptyEntitiesGoAndTheBaseHasNoLookups) {
    msh_DiscreteEntityArray a(5);
    a.Append(new PlainEntity({1}));
    a.Append(new PlainEntity({}, {}));
    a.Append(new PlainEntity({}, {2}));
    // Only the entity with neither nodes nor elements goes. The one holding just element 2 stays
    // and moves from index 2 to 1.
    a.RemoveEmptyEntities();
    ASSERT_EQ(a.NumDEntities(), 2u);
    EXPECT_EQ(a[1]->NumElements(), 1u);
    omu_VaryMatrixUint table;
    EXPECT_FALSE(a.BuildLookupTable(table));
    EXPECT_EQ(a.GetMapGCIndexToDE(), nullptr);
    msh_DiscreteEntityArray b(2);
    b.Append(new PlainEntity({1}));
    b.Append(new PlainEntity({}, {2}));
    // The entities are separate objects and the capacities are 5 and 2, so equality rests on the
    // contents.
    EXPECT_TRUE(a == b);
    b.Append(new PlainEntity({3}));
    EXPECT_TRUE(a != b);
}

// A transient attribute of another kind (a seed attribute, type 3).
class OtherAttrib : public att_Attrib {
public:
    explicit OtherAttrib(gml_GeometricComponent* owner) : att_Attrib(owner, 3) {}
    void OfferToDerived(gml_GeometricComponent*) override {}
};

TEST(MshDiscreteEntityAttrib, ChainOrderAndRemoval) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    ASSERT_TRUE(model);
    gml_VertexGI* v = model->GetVertex(1);
    PlainEntity e({1});
    auto* first = new msh_DiscreteEntityAttrib(v, &e, 0, 4);
    EXPECT_EQ(v->GetAttrib(), first);
    auto* seed = new OtherAttrib(v);
    // The links are set by hand in both directions, which puts the foreign attribute between two
    // mesh attributes.
    first->SetNext(seed);
    seed->SetPrevious(first);
    // A new attribute goes to the end of the chain, giving first, seed, second.
    auto* second = new msh_DiscreteEntityAttrib(v, &e, 1, 5);
    EXPECT_EQ(seed->Next(), second);
    EXPECT_EQ(msh_FindDiscreteEntityAttrib(v), first);
    EXPECT_EQ(msh_NextDiscreteEntityAttrib(first), second);
    EXPECT_EQ(msh_NextDiscreteEntityAttrib(second), nullptr);
    EXPECT_EQ(second->MeshIndex(), 1);
    EXPECT_EQ(second->EntityIndex(), 5);
    msh_RemoveDiscreteEntityAttribs(v);
    // Both mesh attributes are unhooked and the chain closes around the seed, which becomes the
    // head with no neighbours.
    EXPECT_EQ(v->GetAttrib(), seed);
    EXPECT_EQ(seed->Next(), nullptr);
    EXPECT_EQ(seed->Previous(), nullptr);
    EXPECT_EQ(msh_FindDiscreteEntityAttrib(v), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
