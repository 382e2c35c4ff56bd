#pragma once
// Whether the solids of a shape are surely bounded the right way round (kernel .cpp files only:
// this header pulls in Open CASCADE).
//
// The engine's Booleans classify a point at infinity against every argument solid, to treat one
// turned inside out (its material outside its faces) as unbounded: on a body of many faces that
// classification is a large share of the Boolean (a face intersector built for every face). A
// solid one of whose plane faces bounds it along an axis, its outward normal pointing away from
// the rest, has the outside of that face open to infinity: it is not inside out, and the
// engine's look at it can be left out with the same result.

#include <TopoDS_Shape.hxx>

namespace ops_occ {

// True when every solid of the shape is surely not inside out: each has a plane face, not
// internal or external, that lies at the solid's extreme along one of the axes (within the
// tolerances of the shape) with its outward normal along that axis pointing away, and every face
// lies on a surface whose bounding box the engine bounds from above (elementary surfaces,
// Bezier and B-spline patches; on plane faces the edges' curves alike). False whenever that is
// not sure: the engine then looks itself. A shape without solids is true.
bool solids_surely_outward(const TopoDS_Shape& s);

}  // namespace ops_occ
