#pragma once
// Bodies whose edges sketches follow: kept apart from the model's headers, whose component kinds
// share names with the kernel's.
#include "cax/impl/cax_Handles.h"

namespace skc_bodies {

// A flat sheet in z = 0: a cubic through (0, 0), (3, 2), (6, -1) and (9, 0), closed by three
// straight edges below it.
cax_BODY SplineSheet();
// A prism of height 5 over the half ellipse of semi-axes 4 (along x) and 2, in z = 0.
cax_BODY HalfEllipsePrism();

}  // namespace skc_bodies
