#pragma once
// Kernel bodies for the geometry scripting suites, made where the kernel's own headers are seen
// (their entity-type constants clash with the model's component kinds).
#include "cax/impl/cax_Handles.h"

namespace brp_script {

// The cylinder of radius 2 and height 5 (base at z = 0).
cax_BODY Cylinder();
// The unit cube, centred at the origin or moved to [0, 1]^3.
cax_BODY UnitCube(bool atOrigin);

}  // namespace brp_script
