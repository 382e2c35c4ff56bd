#pragma once
// Merging edges: a chain of consecutive edges of a part replaced by one tolerant cubic edge
// through points spaced evenly along the chain, so that a boundary made of several pieces
// becomes a single edge while the faces on both sides keep a closed boundary.
//
// Kernel types are only forward-declared here.

class EDGE;
class ENTITY_LIST;

// Puts the new edge (a free edge spanning the chain) in the chain's place: it takes the chain's
// two outer vertices (its own end vertices are deleted), each outer vertex links it in place of
// the chain edge that ends there, and a coedge of it replaces the chain's run in the loop of the
// first chain edge's coedge and in the loop of that coedge's partner; its parameter-space curves
// are added. The chain (in chain order, either direction per edge) is left for the caller to
// delete. An empty chain does nothing. Runs in the caller's bracket; false when a splice failed.
bool aci_ReplaceEdgeChain(EDGE* newEdge, const ENTITY_LIST& chain);

// Merges chains of the listed edges (of one body), each chain into one tolerant cubic edge
// through the 101 points that divide it into 100 pieces of equal length. With chain false the
// whole list is one chain; with chain true every listed edge grows its chain through vertices
// with exactly two edges (unlisted edges included, closed edges skipped) and the list is
// consumed as chains are taken. Each chain is one unit of change, kept or undone as a whole; an
// interrupt undoes the chain in progress and ends the run. The faces at the new edge's end
// vertices lose the back pointers and valid-mesh marks of their loops, coedges, edges and
// vertices. True when at least one chain was merged and kept.
bool aci_MergeEdgeChains(ENTITY_LIST& edges, bool chain);
