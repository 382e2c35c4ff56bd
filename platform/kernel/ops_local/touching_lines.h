#pragma once
// Where a solid touches itself along a line away from its edges (a round pin standing in a slot
// its own width, a bent lead's crook resting on the face below it), the engine's volume maker
// splits the faces on the one side along the line (the pin's side, cut where it meets each wall)
// but leaves the line an INTERNAL edge of the face on the other side, which it does not divide:
// the line is an edge of the one side and only lies in the other. A mesh of that face then has no
// nodes along the line, and the pin's nodes along it lie on the face's triangles. Here that face
// is split along the line, carried on from each end that stops inside the face straight on (in
// the face's parameters) to the first of the face's edges it meets, so that the line bounds faces
// on both sides: the solid then touches itself along an edge of four faces, which a surface mesh
// keeps as an edge where the solid touches itself (kernel .cpp files only: Open CASCADE types).

#include <TopoDS_Shape.hxx>

// The solid with every face that holds such a line split along it; `split` (when given) gets how
// many faces were. The solid as it was (and 0) when no face holds one, or when the split does not
// leave one valid solid of the same volume without such a line. `volume` (when given) brings the
// solid's volume where the caller knows it (0 when not: it is measured only if a face holds a
// line) and takes back the volume of the solid returned, measured once (0 when the solid came back
// as it was and its volume was not known).
TopoDS_Shape split_at_touching_lines(const TopoDS_Shape& solid, int* split = nullptr, double* volume = nullptr);
