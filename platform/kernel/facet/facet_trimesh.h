#pragma once
// The faceter's own refinement of a face's triangles (no Open CASCADE here): boundary segments
// subdivided on the edge curves are carried into the triangles (fans), and interior edges that are
// too long or stray too far from the surface are split at their parameter midpoint, the new node
// put onto the surface. Edges that bound the triangulation (used by one triangle) are never split
// here: the edge curves own them.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/geom/spa_values.h"

struct facet_trimesh {
    struct node {
        double u = 0.0, v = 0.0;   // the surface parameters the evaluator takes
        SPAposition X;
        // A node at a singular point of the surface (a pole, an apex): which parameter does not
        // matter there (1: u, 2: v, 0: none). Midpoints take that parameter from the other end.
        int free_par = 0;
    };
    std::vector<node> nodes;
    std::vector<std::array<int, 3>> tris;   // counter-clockwise in (u, v)

    int add_node(double u, double v, const SPAposition& X) {
        nodes.push_back(node{u, v, X});
        return static_cast<int>(nodes.size()) - 1;
    }
};

// Splits the triangles along boundary segments: split(a, b) gives the nodes inserted between a
// and b, in the order a to b (empty when the segment was not subdivided). Segments are asked in
// both directions.
void facet_split_boundary(facet_trimesh& m,
                          const std::function<const std::vector<int>*(int a, int b)>& split);

struct facet_refine_settings {
    double max_edge_length = 0.0;   // <= 0: none
    double surface_tol = 0.0;       // <= 0: none
    double min_edge_length = 0.0;   // no edge at or below this length is split
    bool check_deviation = true;    // false for planes (nothing can stray)
    std::size_t max_nodes = 4000000;
};

// Splits interior edges longest first until every interior edge is at most max_edge_length and
// every interior edge midpoint and triangle centre lies within surface_tol of the surface (the
// chord midpoint against the surface point at the parameter midpoint). Gives the number of
// nodes added.
int facet_refine(facet_trimesh& m, const facet_refine_settings& s,
                 const std::function<SPAposition(double u, double v)>& eval);

// Subdivides a polyline of curve parameters so that every segment is at most max_len long and
// its chord midpoint within tol of the curve (either <= 0: not applied); segments at or below
// min_len are left. eval gives the curve point at a parameter. Returns the new parameter list
// (the given ones kept, in order) and, per given parameter, its index in the new list.
std::vector<double> facet_refine_params(const std::vector<double>& params, double max_len, double tol,
                                        double min_len, const std::function<SPAposition(double)>& eval,
                                        std::vector<int>* index_of_given = nullptr);
