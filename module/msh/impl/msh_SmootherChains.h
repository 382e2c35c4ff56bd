#pragma once
// Node-chain helpers of the smoother's passes over discrete coedges. A second-order chain lists
// its corner nodes first (elements + 1 of them), then its mid-side nodes.
#include "msh/impl/msh_DiscreteCoedge.h"

// The number of corner nodes at the head of the chain.
inline unsigned msh_ChainCorners(const msh_DiscreteCoedge& coedge) {
    const unsigned nn = coedge.NumNodes(), ne = coedge.NumElements();
    return ne > 0 && nn == 2 * ne + 1 ? ne + 1 : nn;
}

// The node is the first or the last corner of the chain.
inline bool msh_ChainHasEnd(const msh_DiscreteCoedge& coedge, unsigned node) {
    const unsigned corners = msh_ChainCorners(coedge);
    return corners > 0 && (coedge.NodesIndices()[0] == node || coedge.NodesIndices()[corners - 1] == node);
}

// The second corner from the node's end of the chain; ~0u when the node is at neither end.
inline unsigned msh_ChainNeighbourAtEnd(const msh_DiscreteCoedge& coedge, unsigned node) {
    const unsigned corners = msh_ChainCorners(coedge);
    const unsigned* chain = coedge.NodesIndices();
    if (corners < 2) return ~0u;
    if (chain[0] == node) return chain[1];
    if (chain[corners - 1] == node) return chain[corners - 2];
    return ~0u;
}
