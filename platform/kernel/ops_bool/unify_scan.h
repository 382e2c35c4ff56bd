#pragma once
// A quick look for what Open CASCADE's same-domain unification of a Boolean result could join
// (kernel .cpp files only: this header pulls in Open CASCADE). The unification walks and rebuilds
// the whole shape even when nothing joins, which is most of the time (a hole drilled into a
// plate leaves no two faces on one surface): the look decides whether to run it at all.

#include <TopoDS_Shape.hxx>

namespace ops_occ {

// Whether the shape may hold something the unification would join: two faces along a common
// edge whose surfaces may be one (faces), or two edges through a vertex only they use whose
// curves may be one (edges). Errs towards true: only pairs that certainly differ (surfaces or
// curves of different elementary kinds, planes or lines apart, circles or cylinders of other
// axes or radii) count as nothing to join.
bool may_unify(const TopoDS_Shape& s, bool edges, bool faces);

}  // namespace ops_occ
