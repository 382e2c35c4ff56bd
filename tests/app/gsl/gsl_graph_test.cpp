#include <gtest/gtest.h>

#include <vector>

#include "app/gsl/gsl_Graph.h"

namespace CAE_TEST_FILE {

namespace {

// Components of an n-node graph given by its edges (the diagonal set, as callers build it).
std::vector<int> Components(int n, const std::vector<std::pair<int, int>>& edges, int& count) {
    std::vector<std::vector<unsigned char>> table(n, std::vector<unsigned char>(n, 0));
    for (int i = 0; i < n; ++i) table[i][i] = 1;
    for (auto [a, b] : edges) table[a][b] = table[b][a] = 1;
    std::vector<const unsigned char*> rows;
    for (auto& r : table) rows.push_back(r.data());
    std::vector<int> component(n, 99);
    gsl_DepthFirstSearch(rows.data(), n, component.data(), count);
    return component;
}

TEST(GslDepthFirstSearch, LabelsComponentsInTheOrderOfTheirFirstNode) {
    struct Case {
        int n;
        std::vector<std::pair<int, int>> edges;
        int count;
        std::vector<int> labels;
    };
    const Case cases[] = {
        {0, {}, 0, {}},
        {1, {}, 1, {0}},
        {3, {}, 3, {0, 1, 2}},
        // 0-2 and 1-3 joined only through a later node: labels follow the lowest node.
        {4, {{0, 2}, {1, 3}}, 2, {0, 1, 0, 1}},
        // A chain reached from its far end.
        {5, {{4, 3}, {3, 2}, {2, 1}, {1, 0}}, 1, {0, 0, 0, 0, 0}},
        {5, {{0, 4}, {2, 3}}, 3, {0, 1, 2, 2, 0}},
    };
    for (const Case& c : cases) {
        int count = -1;
        const std::vector<int> labels = Components(c.n, c.edges, count);
        EXPECT_EQ(count, c.count) << "n " << c.n;
        EXPECT_EQ(labels, c.labels) << "n " << c.n;
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
