// The distinct nodes of a set of elements, over a hand-built hexahedral grid.
#include <gtest/gtest.h>

#include <vector>

#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_AssertException.h"
#include "fixtures/mesh_grids.h"
#include "gme/impl/gme_Utils.h"

namespace CAE_TEST_FILE {

namespace {

TEST(GmeNodeSets, NodeIdsOfElementsAreDistinctAndAscending) {
    mesh_grids::Grid grid(mesh_grids::Cell::kHex, 2, 1, 1);  // two cubes sharing four nodes
    // The elements are given in descending order, so the ascending result cannot simply follow the
    // input; two cubes of eight nodes less the four shared ones give twelve.
    const unsigned both[2] = {1, 0};
    unsigned count = 99;
    unsigned* nodes = gme_GetNodeIdsFromElem(&grid.Mesh(), both, 2, count);
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(std::vector<unsigned>(nodes, nodes + count), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // The caller owns the returned array and must release it with mem_Free before the pointer is
    // reused.
    mem_Free(nodes);

    // Naming element 1 twice still yields its eight nodes once each.
    const unsigned second[2] = {1, 1};
    nodes = gme_GetNodeIdsFromElem(&grid.Mesh(), second, 2, count);
    EXPECT_EQ(std::vector<unsigned>(nodes, nodes + count),
              (std::vector<unsigned>{grid.Node(1, 0, 0), grid.Node(2, 0, 0), grid.Node(1, 1, 0), grid.Node(2, 1, 0),
                                     grid.Node(1, 0, 1), grid.Node(2, 0, 1), grid.Node(1, 1, 1), grid.Node(2, 1, 1)}));
    mem_Free(nodes);

    // Zero elements give null and also reset count, which still held 8 from the call before.
    EXPECT_EQ(gme_GetNodeIdsFromElem(&grid.Mesh(), both, 0, count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(gme_GetNodeIdsFromElem(nullptr, both, 2, count), nullptr);
    // Valid indices are 0 and 1, so 2 is the first past the end.
    const unsigned outside[1] = {2};
    EXPECT_THROW(gme_GetNodeIdsFromElem(&grid.Mesh(), outside, 1, count), nex_AssertException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
