/*
 * Checks how an entity edits, renumbers, compares and prints its node and element index lists,
 * using PlainEntity as the object under test. Most edits run from one table that builds an entity,
 * applies a single change and compares both lists. The separate tests cover what the table cannot
 * show: when storage is replaced, that a map too short changes nothing, and the exact text of the
 * debug listing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/nex/nex_AssertException.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Elements;
using msh_test::List;
using msh_test::Map;
using msh_test::Nodes;
using msh_test::PlainEntity;
using U = std::vector<unsigned>;

namespace {

// Half open: Range(10, 18) gives the eight values 10 to 17, and the result is empty when from is
// not below to.
std::vector<unsigned> Range(unsigned from, unsigned to) {
    std::vector<unsigned> r;
    for (unsigned i = from; i < to; ++i) r.push_back(i);
    return r;
}

TEST(MshDiscreteEntity, ListEditsAsATableOfCases) {
    struct Case {
        const char* name;
        U nodes, elements;
        // A plain function pointer, so the lambdas in the table cannot capture anything and must
        // build their lists and maps themselves.
        void (*edit)(msh_DiscreteEntity&);
        U wantNodes, wantElements;
    };
    // The rewiring rows differ in how they treat -1. With 2 mapped to -1, RemoveAndRewireNodeIds
    // drops that node and goes on to {10, 11, 13}. RewireNodeIds returns false at that point and
    // leaves the list half renumbered as {10, 11, 2, 3}. RewireElemIds skips the entry, so element
    // 1 keeps its old index and the rest are renumbered.
    const Case cases[] = {
        {"RemoveNode keeps the only node", {5}, {}, [](msh_DiscreteEntity& e) { e.RemoveNode(5); }, {5}, {}},
        {"RemoveNode drops the match of two", {5, 6}, {}, [](msh_DiscreteEntity& e) { e.RemoveNode(5); }, {6}, {}},
        {"RemoveNode of an absent key", {5, 6}, {}, [](msh_DiscreteEntity& e) { e.RemoveNode(9); }, {5, 6}, {}},
        {"RemoveElement keeps the only element", {}, {3}, [](msh_DiscreteEntity& e) { e.RemoveElement(3); }, {}, {3}},
        {"RemoveElements keeps the order of the rest", {}, {1, 2, 3, 4},
         [](msh_DiscreteEntity& e) { e.RemoveElements(List({4, 2})); }, {}, {1, 3}},
        {"AppendNode", {1}, {}, [](msh_DiscreteEntity& e) { e.AppendNode(7); }, {1, 7}, {}},
        {"AppendElements in list order", {}, {1}, [](msh_DiscreteEntity& e) { e.AppendElements(List({9, 8})); }, {},
         {1, 9, 8}},
        {"AppendNodes of an empty list", {1}, {}, [](msh_DiscreteEntity& e) { e.AppendNodes(List({})); }, {1}, {}},
        {"RemoveAndRewireNodeIds drops only the removed node", {0, 1, 2, 3}, {},
         [](msh_DiscreteEntity& e) { e.RemoveAndRewireNodeIds(Map(4, {{0, 10}, {1, 11}, {2, -1}, {3, 13}})); },
         {10, 11, 13}, {}},
        {"RewireNodeIds stops at the removed third node", {0, 1, 2, 3}, {},
         [](msh_DiscreteEntity& e) { EXPECT_FALSE(e.RewireNodeIds(Map(4, {{0, 10}, {1, 11}, {2, -1}, {3, 13}}))); },
         {10, 11, 2, 3}, {}},
        {"RewireNodeIds renumbers all", {0, 1}, {},
         [](msh_DiscreteEntity& e) { EXPECT_TRUE(e.RewireNodeIds(Map(2, {{0, 1}, {1, 0}}))); }, {1, 0}, {}},
        {"RewireElemIds keeps an element mapped to -1", {}, {0, 1, 2},
         [](msh_DiscreteEntity& e) { e.RewireElemIds(Map(3, {{0, 5}, {1, -1}, {2, 7}})); }, {}, {5, 1, 7}},
        {"RemoveAndRewireElemIds", {}, {0, 1, 2},
         [](msh_DiscreteEntity& e) { e.RemoveAndRewireElemIds(Map(3, {{0, -1}, {1, 0}, {2, 1}})); }, {}, {0, 1}},
    };
    for (const Case& c : cases) {
        // The trace also names the case for the expectations that sit inside the edit functions.
        SCOPED_TRACE(c.name);
        PlainEntity e(c.nodes, c.elements);
        c.edit(e);
        EXPECT_EQ(Nodes(e), c.wantNodes);
        EXPECT_EQ(Elements(e), c.wantElements);
    }
}

TEST(MshDiscreteEntity, RemovingMoreThanAThousandElementsReleasesTheStorage) {
    // The two counts lie on either side of the limit: removing 1001 replaces the array, while
    // removing 1000 shrinks the list in place.
    for (int removed : {1001, 1000}) {
        SCOPED_TRACE(removed);
        PlainEntity e({}, Range(0, 2000));
        // Kept for its address only. After 1001 removals the array it names has been released and
        // must not be read.
        const unsigned* before = e.ElementsIndices();
        cow_List<int> drop;
        for (int i = 0; i < removed; ++i) drop.Append(i);
        e.RemoveElements(drop);
        ASSERT_EQ(e.NumElements(), 2000u - static_cast<unsigned>(removed));
        // The indices 0 to removed - 1 are gone and the order is kept, so the first one left
        // equals the number removed.
        EXPECT_EQ(e.ElementsIndices()[0], static_cast<unsigned>(removed));
        if (removed > 1000)
            EXPECT_NE(e.ElementsIndices(), before);  // a new array of exactly the new count
        else
            EXPECT_EQ(e.ElementsIndices(), before);
    }
}

TEST(MshDiscreteEntity, EmptyListsFromSetIndicesCanBeAppendedToAndReleased) {
    PlainEntity e({1, 2}, {3});
    // Zero counts with null pointers leave null lists, and the appends below must be able to start
    // from those.
    e.SetIndices(0, 0, nullptr, nullptr);
    EXPECT_EQ(e.NumNodes(), 0u);
    EXPECT_EQ(e.NodesIndices(), nullptr);
    e.AppendNode(4);
    e.AppendElement(5);
    EXPECT_EQ(Nodes(e), U({4}));
    EXPECT_EQ(Elements(e), U({5}));
    e.ClearIndices();
    EXPECT_EQ(e.NumElements(), 0u);
}

// A map that does not cover an index fails before anything is renumbered.
TEST(MshDiscreteEntity, AShortMapFailsWithTheEntityUnchanged) {
    // Node 5 lies outside a map of 3 entries and element 9 outside one of 2. Index 0 comes first
    // and is mapped to 7, so a method that checked while renumbering would leave a 7 behind.
    PlainEntity e({0, 1, 5}, {0, 9});
    EXPECT_THROW(e.RemoveAndRewireNodeIds(Map(3, {{0, 7}})), nex_AssertException);
    EXPECT_THROW(e.RewireNodeIds(Map(3, {{0, 7}})), nex_AssertException);
    EXPECT_THROW(e.RemoveAndRewireElemIds(Map(2, {{0, 7}})), nex_AssertException);
    EXPECT_THROW(e.RewireElemIds(Map(2, {{0, 7}})), nex_AssertException);
    EXPECT_EQ(Nodes(e), U({0, 1, 5}));
    EXPECT_EQ(Elements(e), U({0, 9}));
}

TEST(MshDiscreteEntity, EqualListsCompareEqualWhateverTheComponent) {
    // The last argument is the component, the only difference between a and b. c holds the same
    // nodes in another order, which is enough to make it unequal.
    PlainEntity a({1, 2}, {3}, 1), b({1, 2}, {3}, 2), c({2, 1}, {3}, 1), d({1, 2}, {}, 1);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
    EXPECT_TRUE(a != d);
    PlainEntity copy(d);
    copy = a;
    EXPECT_EQ(Nodes(copy), U({1, 2}));
    // Assignment takes over the Uid along with the lists.
    EXPECT_EQ(copy.Uid(), a.Uid());
}

TEST(MshDiscreteEntity, OffsetCodesMapToOrdinals) {
    // Codes 100 to 105 give code - 99, so 100 becomes 1 and 105 becomes 6. Values outside that
    // range, including the neighbours 99 and 106, give 0.
    const std::pair<int, int> table[] = {{100, 1}, {101, 2}, {102, 3}, {103, 4}, {104, 5},
                                         {105, 6}, {99, 0},  {106, 0}, {0, 0},   {-100, 0}};
    for (const auto& [code, ordinal] : table) EXPECT_EQ(msh_OffsetCodeToOrdinal(code), ordinal) << code;
}

TEST(MshDiscreteEntity, VersionAndPoint) {
    PlainEntity e({1});
    EXPECT_FALSE(e.IsAcisVersionOutdated());
    EXPECT_FALSE(e.IsPointSet());
    e.SetAcisVersion(true);
    EXPECT_TRUE(e.IsAcisVersionOutdated());
    e.SetPoint(gsl_Point(1, 2, 3));
    gsl_Point p;
    e.GetPoint(p);
    EXPECT_TRUE(e.IsPointSet());
    EXPECT_DOUBLE_EQ(p.Y(), 2.0);
    EXPECT_TRUE(e.IsNodeMember(1));
    // Index 1 is a node here and not an element; the two lists are searched separately.
    EXPECT_FALSE(e.IsElementMember(1));
}

TEST(MshDiscreteEntity, DebugListingBelowLevelTwoIsUnframed) {
    PlainEntity e({1, 2}, {3});
    {
        msh_test::DebugCapture capture(1);
        e.DebugPrint();
        EXPECT_EQ(capture.Text(), "Nodes on Face\n1,  2,  \nElements along entity\n3, \n");
    }
    PlainEntity big(Range(0, 8), Range(10, 18));
    msh_test::DebugCapture capture(2);
    big.DebugPrint();
    const std::string text = capture.Text();
    const std::string unframed =
        "Nodes on Face\n0,  1,  2,  3,  4,  5,  6,  7,  \nElements along entity\n10, 11, 12, 13, 14, 15, 16, 17, \n";
    // Fatal, since substr below throws when the text is shorter than the unframed part.
    ASSERT_EQ(text.substr(0, unframed.size()), unframed);
    const std::string framed = text.substr(unframed.size());
    EXPECT_NE(framed.find("--- debug msh/impl/msh_DiscreteEntity"), std::string::npos);
    // Seven indices to a line: the seventh ends it.
    EXPECT_NE(framed.find("0,  1,  2,  3,  4,  5,  6\n7,  \n"), std::string::npos) << framed;
    // The framed listing breaks after seven indices, so 17 moves to a second line, whereas the
    // unframed one keeps all eight on one line.
    EXPECT_NE(framed.find("(10, (11, (12, (13, (14, (15, (16\n(17, \n"), std::string::npos) << framed;
}

}  // namespace

}  // namespace CAE_TEST_FILE
