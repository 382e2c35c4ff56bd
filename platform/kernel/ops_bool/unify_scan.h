#pragma once
// A quick look for what Open CASCADE's same-domain unification of a Boolean result could join
// (kernel .cpp files only: this header pulls in Open CASCADE). The unification walks and rebuilds
// the whole shape even when nothing joins, which is most of the time (a hole drilled into a
// plate leaves no two faces on one surface): the look decides whether to run it at all.

#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

namespace ops_occ {

// Whether the shape may hold something the unification would join: two faces along a common
// edge whose surfaces may be one (faces), or two edges through a vertex only they use whose
// curves may be one (edges). Errs towards true: only pairs that certainly differ (surfaces or
// curves of different elementary kinds, planes or lines apart, circles or cylinders of other
// axes or radii) count as nothing to join. Edges through a vertex of `kept` do not count: the
// unification keeps such a vertex, and the two edges at it (a region's vertex on its border,
// which faces outside the region use as well).
// edge_faces: the faces of each edge of s (TopExp::MapShapesAndAncestors of s, edges to faces)
// when the caller has it already; made here otherwise.
bool may_unify(const TopoDS_Shape& s, bool edges, bool faces, const TopTools_MapOfShape& kept = TopTools_MapOfShape(),
               const TopTools_IndexedDataMapOfShapeListOfShape* edge_faces = nullptr);

// Whether the two faces on the sides of the edge may be joined by the unification: their normals
// agree at the edge and their surfaces may be one (errs towards true as may_unify does).
bool faces_may_join_across(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2);

// The edges between two faces of the shape on one periodic surface (cylinder, cone, sphere,
// torus) given in two frames turned or flipped against each other. The unification joins such
// faces in the frame of one of them, moving the other's parameter curves across the surface's
// parameter cut, and there it fails on a result the engine's Boolean built soundly (a fillet in
// two quarter-cylinder pieces whose frames differ by a quarter turn, one piece's range ending at
// the period: "TopoDS_Vertex hasn't gp_Pnt"). Where the unification fails, it is run again
// with these edges kept, and such faces are left to the layer's own join of faces on one
// surface. (Not before: where the unification of such pieces does not fail, a join that comes
// back wrong is found by the Boolean's check, which a join of the layer's may pass.)
TopTools_MapOfShape edges_between_turned_frames(const TopoDS_Shape& s);

}  // namespace ops_occ
