/*
 * Exercises a table of discrete coedges built on the edges of a block, where one coedge can have
 * several entries and two coedges share an edge. Lookups go by coedge, by edge, by element set or
 * through an index map, and the tests pin down which entry wins when several match. Further tests
 * follow the table through renumbering, copying and growth. The last one checks that a static
 * caching switch is off again after success, failure and exception alike.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "app/bme/bme_NodeData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_VaryMatrixUint.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Map;
using msh_test::Nodes;
using U = std::vector<unsigned>;

namespace {

// Makes a boundary entry. Passing a code array selects this constructor, and every element gets
// code 1 because the tests here do not look at the codes.
msh_DiscreteCoedge* Boundary(const gml_CoedgeGI* coedge, U nodes, U elements) {
    std::vector<signed char> codes(elements.size(), 1);
    return new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                                  nodes.data(), elements.data(), codes.data(), true);
}
// The constructor without codes makes a domain entry, one for which IsBoundary() is false.
msh_DiscreteCoedge* Domain(const gml_CoedgeGI* coedge, U nodes, U elements) {
    return new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                                  nodes.data(), elements.data(), true);
}

class MshDiscreteCoedgeArray : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        m_Block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        ASSERT_TRUE(m_Block);
        // m_C and m_P run in opposite directions along one edge, so they tell lookups by coedge
        // from lookups by edge. m_Other lies on a different edge.
        m_C = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0));
        m_P = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(10, 0, 0), gsl_Point(0, 0, 0));
        m_Other = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(10, 0, 0), gsl_Point(10, 10, 0));
        ASSERT_TRUE(m_C && m_P && m_Other);
        ASSERT_TRUE(m_C->SameEdge(m_P));
    }
    std::unique_ptr<gml_GeometricModel> m_Block;
    const gml_CoedgeGI* m_C = nullptr;
    const gml_CoedgeGI* m_P = nullptr;
    const gml_CoedgeGI* m_Other = nullptr;
};

TEST_F(MshDiscreteCoedgeArray, LookupsByCoedgeAndByEdge) {
    msh_DiscreteCoedgeArray array;
    // Appended first so that the entries on m_C sit at 1 and 2, and a lookup that simply returned
    // the first entry would fail.
    msh_DiscreteCoedge* other = Domain(m_Other, {7, 8}, {30});
    msh_DiscreteCoedge* domain = Domain(m_C, {1, 2, 3}, {10, 11});
    msh_DiscreteCoedge* boundary = Boundary(m_C, {1, 2, 3}, {20, 21});
    array.Append(other);
    array.Append(domain);
    array.Append(boundary);

    EXPECT_EQ(array.GetDiscreteCoedge(m_C), domain);  // the first in the table
    EXPECT_EQ(array.GetDiscreteCoedge(m_C, true), boundary);
    EXPECT_EQ(array.GetDiscreteCoedge(m_C, false), domain);
    unsigned index = 99;
    std::vector<const msh_DiscreteCoedge*> visited;
    // The search starts at the given position and writes the position found into index, so passing
    // index + 1 steps to the next entry on the same coedge until null ends the loop.
    for (msh_DiscreteCoedge* dc = array.GetDiscreteCoedge(m_C, 0u, index); dc;
         dc = array.GetDiscreteCoedge(m_C, index + 1, index))
        visited.push_back(dc);
    EXPECT_EQ(visited, (std::vector<const msh_DiscreteCoedge*>{domain, boundary}));
    // The elements of the boundary entry in reverse order: the match is by content, not by
    // sequence. An element count of 0 matches nothing.
    const unsigned wanted[] = {21, 20};
    EXPECT_EQ(array.GetDiscreteCoedge(m_C, wanted, 2u, index), boundary);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(array.GetDiscreteCoedge(m_C, wanted, 0u, index), nullptr);
    EXPECT_EQ(array.NumDomainDEntities(), 2u);

    // The partner coedge has no discrete coedge of its own; its edge has.
    EXPECT_EQ(array.GetDiscreteCoedge(m_P), nullptr);
    EXPECT_FALSE(array.IsCoedgeInArray(m_P));
    EXPECT_EQ(array.GetDiscreteEdge(m_P), domain);
    EXPECT_TRUE(array.IsEdgeInArray(m_P));
    EXPECT_EQ(array.GetDiscreteEdge(m_P, wanted, 2u), boundary);
    unsigned count = 0;
    // Returns an allocated array of the matches in table order, which the caller releases with
    // mem_Free. With no match it returns null and sets the count to 0.
    msh_DiscreteCoedge** all = array.GetDiscreteEdge(m_P, count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(all[0], domain);
    EXPECT_EQ(all[1], boundary);
    mem_Free(all);
    const gml_CoedgeGI* lonely = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 10, 10), gsl_Point(10, 10, 10));
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(array.GetDiscreteEdge(lonely, count), nullptr);
    EXPECT_EQ(count, 0u);

    // The index map: the later of two entries on one coedge wins; partners are found through it.
    int* map = array.GetMapGCIndexToDE();
    // The map is indexed by coedge index and holds table positions, with -1 where a coedge has no
    // entry. Because later entries overwrite earlier ones, the lookup through it finds the
    // boundary entry, while the direct edge lookup above finds the domain one.
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[m_C->GetGCIndex()], 2);
    EXPECT_EQ(map[m_Other->GetGCIndex()], 0);
    EXPECT_EQ(map[m_P->GetGCIndex()], -1);
    EXPECT_EQ(array.GetDiscreteEdge(m_P, map), boundary);
    EXPECT_EQ(array.GetDiscreteEdge(lonely, map), nullptr);
    mem_Free(map);
}

TEST_F(MshDiscreteCoedgeArray, LookupTableSkipsCoedgeIndexZero) {
    msh_DiscreteCoedgeArray array;
    omu_VaryMatrixUint table;
    // An empty array builds no table and says so by returning false.
    EXPECT_FALSE(array.BuildLookupTable(table));
    array.Append(Domain(m_C, {1, 2}, {10}));
    array.Append(Boundary(m_C, {1, 2}, {20}));
    array.Append(Domain(nullptr, {5, 6}, {40}));  // no coedge: index 0
    ASSERT_TRUE(array.BuildLookupTable(table));
    // One row per coedge of the model plus row 0, which stays empty because the entry without a
    // coedge is left out.
    const int rows = m_Block->GetComps(COEDGE_TYPE).length() + 1;
    EXPECT_EQ(table.NumRows(), rows);
    EXPECT_EQ(table.RowLength(0), 0);
    EXPECT_EQ(table.InitialRowWidth(), 2);
    EXPECT_DOUBLE_EQ(table.RowGrowth(), 2.0);
    EXPECT_DOUBLE_EQ(table.RowListGrowth(), 1.5);
    // The row lists the positions of both entries on m_C, boundary and domain alike.
    ASSERT_EQ(table.RowLength(m_C->GetGCIndex()), 2);
    EXPECT_EQ(table.Entry(m_C->GetGCIndex(), 0), 0u);
    EXPECT_EQ(table.Entry(m_C->GetGCIndex(), 1), 1u);
}

TEST_F(MshDiscreteCoedgeArray, RenumberingDropsTouchedBoundaryCoedgesButKeepsLivingDomainOnes) {
    msh_DiscreteCoedgeArray array;
    array.Append(Boundary(m_C, {1, 2, 3}, {10, 11}));
    array.Append(Domain(m_C, {1, 2, 3}, {0, 1}));
    array.Append(Domain(m_Other, {2}, {1}));
    // Node 2 (an inner node) goes; the node and element numbering closes up.
    cow_List<int> nodes = Map(5, {{2, -1}, {3, 2}, {4, 3}});
    cow_List<int> elements = Map(12, {{1, -1}});
    array.RemoveAndRewireIds(nodes, elements);
    ASSERT_EQ(array.NumDEntities(), 1u);
    const msh_DiscreteCoedge* kept = array.GetDiscreteCoedge(0u);
    EXPECT_FALSE(kept->IsBoundary());
    EXPECT_EQ(Nodes(*kept), U({1, 2}));
    EXPECT_EQ(kept->NumElements(), 1u);
}

TEST_F(MshDiscreteCoedgeArray, CopiesAppendsAndComparesEntryByEntry) {
    msh_DiscreteCoedgeArray array(4);
    array.Append(Boundary(m_C, {1, 2, 3}, {10, 11}));
    msh_DiscreteCoedgeArray copy(array);
    EXPECT_TRUE(copy == array);
    // The copy holds entries of its own that compare equal, so the two tables do not share
    // objects.
    EXPECT_NE(copy.GetDiscreteCoedge(0u), array.GetDiscreteCoedge(0u));
    copy.AppendCopies(array);
    EXPECT_EQ(copy.NumDEntities(), 2u);
    EXPECT_TRUE(copy != array);
    EXPECT_TRUE(*copy.GetDiscreteCoedge(1u) == *array.GetDiscreteCoedge(0u));
    // Appending past the capacity grows the table.
    for (int i = 0; i < 3; ++i) copy.AppendCopies(copy);
    EXPECT_EQ(copy.NumDEntities(), 16u);
}

// A coedge whose rewire fails by exception, to see the array's clean-up on that exit.
class ThrowingCoedge : public msh_DiscreteCoedge {
public:
    explicit ThrowingCoedge(const gml_CoedgeGI* c) : msh_DiscreteCoedge(c, false) {}
    bool Rewire(const ftr_FeatureList*, unsigned) override { throw std::runtime_error("rewire failed"); }
};

// The switch is static on gml_CoedgeGI, shared by all coedges, so leaving it on after one call
// would affect later work on unrelated ones.
TEST_F(MshDiscreteCoedgeArray, RewireAndOrientSwitchesPointOnCachingOffOnEveryExit) {
    ftr_FeatureList features;  // no evaluated geometry: every coedge fails to rewire
    bme_NodeData nodes({0, 0, 0}, {});
    msh_DiscreteCoedgeArray failing;
    failing.Append(Domain(m_C, {0}, {}));
    EXPECT_FALSE(failing.RewireAndOrient(&features, 1, nodes));
    EXPECT_FALSE(gml_CoedgeGI::IsPointOnCaching());
    msh_DiscreteCoedgeArray throwing;
    throwing.Append(new ThrowingCoedge(m_C));
    // The exception must reach the caller, and the switch must still be reset on the way out.
    EXPECT_THROW(throwing.RewireAndOrient(&features, 1, nodes), std::runtime_error);
    EXPECT_FALSE(gml_CoedgeGI::IsPointOnCaching());
    msh_DiscreteCoedgeArray empty;
    // An empty array counts as success here, unlike in Rewire below.
    EXPECT_TRUE(empty.RewireAndOrient(&features, 1, nodes));
    EXPECT_FALSE(gml_CoedgeGI::IsPointOnCaching());
    // Rewire alone refuses an empty array and a missing feature list.
    EXPECT_FALSE(empty.Rewire(&features, 1));
    EXPECT_FALSE(failing.Rewire(nullptr, 1));
    EXPECT_FALSE(failing.RewiredByPoint());
}

}  // namespace

}  // namespace CAE_TEST_FILE
