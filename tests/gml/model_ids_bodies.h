#pragma once
// Kernel bodies and kernel-side checks of the tests of persistent ids, faceting and interesting
// points, in a translation unit of their own (the kernel's entity-kind constants and the
// model's component kinds share names).

#include "aci/impl/aci_Handles.h"

namespace model_ids {

// A wire body of two edges: the line (0, 0, 0)-(10, 0, 0) and the full circle of radius 2
// about (20, 0, 0) in z = 0. Null handle when the kernel refused.
cax_BODY LineAndCircle();
// Marks the edge of the coedge as an attachment line; false when the kernel refused.
bool MarkEdgeAttachmentLine(cax_ENTITY coedge);
// Whether the body carries a faceting refinement of its own.
bool HasRefinement(cax_BODY body);

}  // namespace model_ids
