#pragma once
// The boundary nodes of a face's free mesh put at the points its neighbours' meshes stand at: the
// seeds of its edges and its vertices (the anchors).

#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"

struct BoundaryAnchors {
    std::vector<gsl_Point> points;  // the nodes, each boundary node at its anchor
    int off = 0;      // boundary nodes at no anchor
    int twice = 0;    // boundary nodes at an anchor another node took
    int missing = 0;  // required anchors no node took

    bool Sound() const { return off == 0 && twice == 0 && missing == 0; }
    // Why the face cannot be meshed so, for the user; empty when sound.
    std::string Why() const;
};

// How near a boundary node must stand to an anchor to be put there, and how near two anchors
// stand to be one place (a vertex and the seed at an edge's end, a rounding or an edge's
// tolerance apart): a thousandth of the element size, but under a quarter of the shortest step
// between two seeds of one edge, so that two places never count as one (`shortestStep` 0: none).
double AnchorReach(double size, double shortestStep);

// The least distance, up to `within`, from a seed inside one edge (its ends left out) to a seed
// of another (`edges`, each edge's seeds end to end), over the pairs further apart than `same`
// (a seam's two coedges list one edge's seeds twice): 0 when none is. Seeds of two edges a thin
// strip apart (a crescent between two arcs a hair apart) are closer than one edge's steps, and
// the reach must stay under that too.
double ShortestStepAcrossEdges(const std::vector<std::vector<gsl_Point>>& edges, double within, double same);

// Each boundary node (boundary[n] true) goes exactly to the anchor nearest it within `reach`,
// which takes every anchor within `reach` of that one (the same place listed again).
// `required[a]`: anchor a must have a node. `apart`: vertices nearer each other than `reach` that
// are places of their own all the same (the two ends of an edge far shorter than any element, a
// node at each, which the surface's weld makes one as it does the neighbour's nodes there): an
// anchor nearest one of them is not the same place as one nearest another.
BoundaryAnchors PutAtAnchors(const std::vector<gsl_Point>& nodes, const std::vector<char>& boundary,
                             const std::vector<gsl_Point>& anchors, const std::vector<char>& required, double reach,
                             const std::vector<gsl_Point>& apart = {});
