#pragma once
// How large a smallest angle a plane face's triangulation can have, from its boundary alone.
// Round a boundary node whose two boundary sides meet at an angle a (inside the face), the
// triangles at the node share a between them: one triangle has the angle a there, two or more
// have one of at most a / 2. So no triangulation whose boundary nodes are the face's has a
// smallest angle above the least such corner angle.

#include <array>
#include <vector>

// The angle (degrees) at a between the sides to b and c, as a face's mesh is judged (JudgeFace):
// the same arithmetic, so that a corner's bound and the angle of the one triangle that fills
// it are the same number. 0 when b or c is at a.
double CornerAngle(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c);

// The least angle (degrees) inside the region at a convex corner of the boundary loops (points
// in order, the region on their left looking down `normal`); 180 when no corner is convex (a
// bound no smaller angle of a triangle reaches). The bound holds for every triangulation of
// the region without folds whose boundary nodes are the loops' points, with its triangles
// judged as CornerAngle does. Corners of a thousandth of a degree or less are left out: there
// the sides' rounding off the plane could outweigh the half.
double PlaneCornerBound(const std::vector<std::vector<std::array<double, 3>>>& loops,
                        const std::array<double, 3>& normal);
