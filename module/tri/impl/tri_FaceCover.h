#pragma once
// Whether a road's triangles cover its face once, as the face's boundary sides bound it: what a
// road that grows its own triangles (tri_FrontFaceRoad) checks before it calls a face meshed, in
// one pass over the triangles.
//
// Every boundary side lies in one triangle, all of them turned alike along the boundary; every
// other side in two triangles turned against each other (the mesh closes over the face, one
// sheet). The triangles' area is no more than the face's and what the boundary's chords take in
// beyond the face (past a hole's chords, the hole's slivers); on a plane, no less than the face's
// less what they leave out. A chord's sliver is measured from its curve's points a quarter, a
// half and three quarters of the way along it (by parameter), by the trapezoids under them in
// the triangle's plane, each point where it falls along the chord: a parabola's sliver to within
// a sixteenth, a circle's to within a tenth up to a half turn. Flat triangles on a curved surface
// hold less area than it: there only the bound above holds.
#include <array>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"

// One boundary side a -> b (node numbers), the face on its left as the road started it, with
// its curve's points a quarter, a half and three quarters of the way between them (either way).
struct tri_BoundarySide {
    int a, b;
    std::array<gsl_Point, 3> curve;
};

// False with the reason (that of a road: "the front's triangles ...") when they do not cover the
// face so. `faceArea` the face's (no bound by area when it is not positive); `planar` for a plane
// face. `who` opens the reason ("the front's triangles"). `tolerance` is the largest of the
// tolerances of the face's edges and vertices: a boundary node stands anywhere within it of the
// curves it joins, so the area is not known closer than the boundary's length times it.
bool tri_CoversFace(const std::vector<gsl_Point>& nodes, const std::vector<std::array<int, 3>>& triangles,
                    const std::vector<tri_BoundarySide>& sides, double faceArea, bool planar, const std::string& who,
                    std::string& why, double tolerance = 0.0);
