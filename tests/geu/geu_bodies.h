#pragma once
// Bodies for the descriptor tests, as flat-interface handles (built on the kernel side in
// geu_bodies.cpp: the kernel's entity-type constants clash with the model's component kinds).
#include <cstddef>

#include "aci/impl/aci_Handles.h"

namespace geu_bodies {

// The block [0, 10]^3 partitioned at x = 4: two cells sharing the face x = 4.
cax_BODY PartitionedBlock();
// A cylinder of radius 2 and height 5 along z, base at z = 0.
cax_BODY Cylinder();
// A frustum along z from radius 2 at z = 0 to radius 1 at z = 4 (apex at z = 8).
cax_BODY Frustum();
// A sphere of radius 3 about the origin.
cax_BODY Sphere();
// A sheet of one toroidal face (major radius 5, minor 1) about the z axis.
cax_BODY TorusSheet();

// The number of kernel entities alive (history cleared first).
std::size_t LiveEntities();

}  // namespace geu_bodies
