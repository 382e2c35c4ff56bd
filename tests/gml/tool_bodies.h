#pragma once
// Kernel-side helpers of the tool-geometry tests, in a translation unit of their own (the kernel's
// entity-kind constants and the model's component kinds share names).

#include <cstddef>
#include <vector>

#include "cax/impl/cax_Handles.h"

namespace tool_bodies {

// The kernel's count of live entities (the history, holding deleted ones, is cleared first).
std::size_t LiveEntities();
// The body's volume, its area, its number of faces and edges, and the summed length of its edges.
double Volume(cax_BODY body);
double Area(cax_BODY body);
int FaceCount(cax_BODY body);
int EdgeCount(cax_BODY body);
double EdgeLength(cax_BODY body);
// Whether a vertex of the body lies within 1e-9 of the point.
bool HasVertexAt(cax_BODY body, double x, double y, double z);
// The face areas of the body, smallest first.
std::vector<double> FaceAreas(cax_BODY body);

}  // namespace tool_bodies
