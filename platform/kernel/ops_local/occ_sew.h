#pragma once
// Sewing of Open CASCADE shapes with a history the result builder can follow (kernel .cpp files
// only). Shared by stitching, gap tightening and healing.

#include <utility>
#include <vector>

#include <BRepTools_History.hxx>
#include <TopoDS_Shape.hxx>

namespace occ_sew {

struct result {
    TopoDS_Shape shape;                 // solids for closed shells, shells and faces otherwise
    Handle(BRepTools_History) history;  // input sub-shapes -> their sewn images
    int free_edges = 0;                 // free edges left in the result
};

// Sews the faces of the shapes with the tolerance. make_solids: closed shells become solids;
// orient: with their material inside. Raises a kernel error when sewing fails.
result sew(const std::vector<TopoDS_Shape>& shapes, double tol, bool make_solids, bool orient);

// The smallest of the tolerances tried (each ten times the last, from tol_min up to tol_max)
// with which sewing leaves no free edge; negative when none does.
double closing_tolerance(const TopoDS_Shape& shape, double tol_min, double tol_max);

}  // namespace occ_sew

class BODY;
// After a tolerant change: edges and vertices of the body whose geometry misses the faces
// (vertices: the edges) by more than SPAresabs become tolerant ones (TEDGE, TVERTEX) carrying
// the gap, so that the body checks valid. Must run inside a bracket.
void settle_tolerances(BODY* body);

class VERTEX;
// The vertex made a tolerant one (TVERTEX) of tolerance t, or its tolerance set to t when it is
// one already. Must run inside a bracket.
void raise_vertex_tolerance(VERTEX* v, double t);
// raise_vertex_tolerance for each (vertex, tolerance) of the list, each vertex once, the body's
// edges walked once for all of them.
void raise_vertex_tolerances(const std::vector<std::pair<VERTEX*, double>>& vertices);
