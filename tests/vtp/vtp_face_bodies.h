#pragma once
// Kernel bodies of the virtual-face tests beside the shared ones (fixtures/vtp_models.h), as
// flat-interface handles (the model's headers and
// the kernel's do not mix in one file). Each starts the modeller with the system's attributes
// and the facet manager; null when the kernel refused.

#include "aci/impl/aci_Handles.h"

namespace vtp_face_bodies {

// The block [0, 10]^3 whose top face is split at x = 3, moved by (0, dy, dz); with soft, the
// split line's edge and its two end vertices carry soft virtual-topology marks.
cax_BODY TopSplit(double dy, double dz, bool soft);
// A cone of height 4 and base radius 2: its side face has the apex as a vertex loop.
cax_BODY Cone();
// The sheets of fixtures/vtp_grid_bodies.h.
cax_BODY GridPlate(int n, double c);
cax_BODY CombPlate(int n);
cax_BODY AreaStrips();

}  // namespace vtp_face_bodies
