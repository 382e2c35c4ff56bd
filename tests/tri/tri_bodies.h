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

}  // namespace tri_test
