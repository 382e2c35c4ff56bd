#pragma once
// Kernel bodies of the mesh-from-facets tests, in a translation unit of their own (the kernel's
// entity-kind constants and the model's component kinds share names).

#include "aci/impl/aci_Handles.h"

namespace tri_test {

// Starts the modeller with the attribute classes and the faceter installed (once).
void Start();
// A sheet of two unit squares in z = 0 sharing the edge x = 1.
cax_BODY TwoSquareSheet();
// An open wire of three straight edges.
cax_BODY ThreeEdgeWire();
// The two-square sheet and, away from it, a wire of three edges, in one body.
cax_BODY SheetAndWire();

// A sphere of radius 2 about the origin.
cax_BODY Sphere();
// A cone of height 2 with base radius 1 (apex at (0, 0, 2)); with `cylinder` a cylinder of
// radius 1 and height 2 instead.
cax_BODY Cone(bool cylinder);
// A sheet of one torus patch (major radius 3, minor radius 2, a quarter of the sweep).
cax_BODY TorusPatch();
// The plate [-50, 50]^2 x [-2.5, 2.5] with one hole of radius 1.5 through it.
cax_BODY HoledPlate();
// That plate turned 0.7 radians about the axis (1, 2, 3): its planes lie along no axis, so their
// points carry rounding off the plane.
cax_BODY TiltedHoledPlate();

}  // namespace tri_test
