#pragma once
// Kernel bodies of the soft-validity and virtual-domain tests beside the shared ones
// (fixtures/vtp_models.h), as flat-interface handles. Null when the kernel refused.

#include "aci/impl/aci_Handles.h"

namespace vtp_soft_bodies {

// A cylindrical sheet face closed by a seam edge (kernel_fixtures::make_seamed_sheet).
cax_BODY SeamedSheet();
// A wire body: the polyline (0, 0, 0), (4, 0, 0), (4, 3, 0).
cax_BODY Polyline();

}  // namespace vtp_soft_bodies
