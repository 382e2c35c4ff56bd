/*
 * Labels connected components by starting a walk at each node that has no label yet and spreading
 * its label along the edges, with -1 marking unvisited nodes.
 */
#include "app/gsl/gsl_Graph.h"

#include <vector>

void gsl_DepthFirstSearch(const unsigned char* const* adjacency, int n, int* component, int& count) {
    count = 0;
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) component[i] = -1;
    std::vector<int> stack;
    for (int root = 0; root < n; ++root) {
        if (component[root] >= 0) continue;
        // The count before the increment is the new label, so labels run from 0 without gaps.
        const int label = count++;
        component[root] = label;
        stack.push_back(root);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const unsigned char* row = adjacency[i];
            for (int j = 0; j < n; ++j)
                if (row[j] && component[j] < 0) {
                    // Labelled when pushed, not when popped, so a node enters the stack only once.
                    component[j] = label;
                    stack.push_back(j);
                }
        }
    }
}
