#pragma once
// A quick proof that a closed triangle surface does not cross itself, tried before TetGen's own
// self-intersection check (switch d): on thin parts that check costs several times the meshing
// it runs beside, most of it in exact arithmetic on the many coplanar triangles of flat faces.
//
// Every pair of triangles whose bounding boxes meet is shown apart by a separating plane: the
// plane of one triangle, the plane through a side of one upright to it, through a side of one
// along a side of the other, or (where they share a node) through the shared node and a side
// of each. Each plane passes through input nodes exactly (a third point where needed is any
// point off the side, as the side plus the triangle's normal), and which side a node lies on
// is decided by an orientation filter that answers only where its rounding cannot change the
// sign. A triangle must lie on one side (touching the plane only in the nodes that define it)
// and the other on the other side, touching it only in the nodes the two share. So "apart"
// holds exactly: no two triangles meet other than in the nodes and sides they share. Where any
// pair is not shown apart (a real crossing, a pair too close or too awkward for the planes
// tried), or a side is too short beside the part for TetGen to keep its nodes apart, the
// answer is "not shown" and TetGen's check decides as before.

namespace tetkit {

struct Surface;

// boxes: room for 6 doubles a triangle; order: room for 3 ints a triangle (the sweep's order,
// then its strips' lists). With unproven (room for one char a triangle) the sweep goes on past
// the first pair not shown apart and marks 1 both triangles of every such pair, the others 0: a
// crossing pair is among them, so TetGen's check of those alone finds every pair of the whole
// that crosses. Every triangle is marked where a
// side is too short (TetGen's check is then to see the whole surface).
bool ShownApart(const Surface& s, double* boxes, int* order, char* unproven = nullptr);

}  // namespace tetkit
