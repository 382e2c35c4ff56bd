#pragma once
// Graph helpers over small dense adjacency tables.

// Labels the connected components of the graph of n nodes whose adjacency table has rows
// `adjacency[i]` of n bytes (non-zero: an edge between i and j; the table is read as given, so
// pass it symmetric). component[i] receives the component of node i, numbered from 0 in the
// order of their lowest node; `count` the number of components (0 for n <= 0). The walk keeps
// its own stack, so long chains do not deepen the call stack.
void gsl_DepthFirstSearch(const unsigned char* const* adjacency, int n, int* component, int& count);
