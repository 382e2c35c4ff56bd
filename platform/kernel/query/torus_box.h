#pragma once
// The box of a face on a torus in closed form (kernel sources only: pulls in Open CASCADE).
//
// The engine's optimal box of such a face samples the surface and refines every side by a
// particle search, some ten milliseconds a face; a part with a hundred rounded pins spends
// seconds on it each time its box is asked for. On a torus each coordinate has its extremes at
// known points (and at known circles where the axis lies along the coordinate's direction), so
// the box of the face is the box of its edges together with those of the points that lie in the
// face, enlarged as the engine enlarges the surface's part.

#include <Bnd_Box.hxx>
#include <TopoDS_Face.hxx>

namespace query_occ {

// Adds the box of a face on a torus to b and answers true; false, b untouched, for a face on
// another surface, on a torus whose tube passes its axis, a face flagged as the whole surface or
// one without pcurves (those go to the engine).
// useShapeTolerance: enlarged by the face's and the edges' tolerances, as the engine's
// optimal box with the same flag.
bool add_torus_face_box(const TopoDS_Face& face, bool useShapeTolerance, Bnd_Box& b);

}  // namespace query_occ
