#pragma once
// The faceter's own refinement of a face's triangles (no Open CASCADE here): boundary segments
// subdivided on the edge curves are carried into the triangles (fans), and interior edges that are
// too long or stray too far from the surface are split at their parameter midpoint, the new node
// put onto the surface. Edges that bound the triangulation (used by one triangle) are never split
// here: the edge curves own them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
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

// Hard limits of the refinement. No refinement loop may run away: when a face or an edge would
// need more than these, the refinement stops with facet_limit_error (the faceter turns it into a
// failed faceting of the face) instead of producing millions of facets.
//   facet_max_face_nodes   nodes of one face's triangulation (about twice as many triangles);
//                          with the default grid-line limit (512) a sound face stays far below it
//   facet_max_refine_passes  refinement passes over one face (each pass splits every edge it
//                          can; a sound mesh converges in a few dozen)
//   facet_max_edge_points  points of one edge's subdivision
inline constexpr std::size_t facet_max_face_nodes = 1000000;
inline constexpr int facet_max_refine_passes = 200;
inline constexpr std::size_t facet_max_edge_points = 100000;

class facet_limit_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct facet_refine_settings {
    double max_edge_length = 0.0;   // <= 0: none
    double surface_tol = 0.0;       // <= 0: none
    double min_edge_length = 0.0;   // no edge at or below this length is split
    bool check_deviation = true;    // false for planes (nothing can stray)
    std::size_t max_nodes = facet_max_face_nodes;   // at most facet_max_face_nodes is used
    int max_passes = facet_max_refine_passes;       // at most facet_max_refine_passes is used
};

// Splits interior edges longest first until every interior edge is at most max_edge_length and
// every interior edge midpoint and triangle centre lies within surface_tol of the surface (the
// chord midpoint against the surface point at the parameter midpoint). Gives the number of
// nodes added. Throws facet_limit_error when that would need more than max_nodes nodes or more
// than max_passes passes (the mesh is then left part-refined and must not be used).
int facet_refine(facet_trimesh& m, const facet_refine_settings& s,
                 const std::function<SPAposition(double u, double v)>& eval);

// Subdivides a polyline of curve parameters so that every segment is at most max_len long and
// its chord midpoint within tol of the curve (either <= 0: not applied); segments at or below
// min_len are left. eval gives the curve point at a parameter. Returns the new parameter list
// (the given ones kept, in order) and, per given parameter, its index in the new list.
// Throws facet_limit_error when that would need more than facet_max_edge_points points.
std::vector<double> facet_refine_params(const std::vector<double>& params, double max_len, double tol,
                                        double min_len, const std::function<SPAposition(double)>& eval,
                                        std::vector<int>* index_of_given = nullptr);
