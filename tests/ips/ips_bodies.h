#pragma once
// Kernel bodies and kernel steps of the seed solver's tests, in a translation unit of their own
// (the kernel's entity-kind constants and the model's component kinds share names).

#include <utility>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_SeedControls.h"

namespace ips_test {

using Polygon = std::vector<std::pair<double, double>>;

// Starts the modeller with the attribute classes registered (once).
void Start();
// A sheet of planar faces in z = 0, one per polygon (corners in loop order; a corner on a
// straight side splits that side into two edges). Faces that share a side are stitched; faces
// apart from the rest are further lumps of the one body. Null when the kernel refused.
cax_BODY Sheet(const std::vector<Polygon>& faces);
// The unit square [x, x + 1] x [y, y + 1].
Polygon Square(double x, double y);
// Gives the edge of the entity (edge or coedge) an edge seed; 0 when it was attached.
int SetEdgeSeed(cax_ENTITY entity, const cax_SeedControls& seed);

}  // namespace ips_test
