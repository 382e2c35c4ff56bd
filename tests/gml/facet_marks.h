#pragma once
// Kernel-side helpers of the face facet tests (the kernel's entity-kind constants and the
// model's component kinds share names, so these live in a translation unit of their own).

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

namespace facet_marks {

// Gives the face, its coedges and their vertices the mark of a failed faceting that was not
// attempted again (the kernel's record of the face then answers state 1).
void MarkFacetingFailed(cax_ENTITY face);
// Whether the face's own faceting mark has its attempted flag set (false without a mark).
bool FaceAttempted(cax_ENTITY face);
// Removes the faceting marks of the face and its boundary.
void ForgetFaceting(cax_ENTITY face);
// The number of faces the kernel layer has faceted so far.
int FacetingCalls();
// A cylinder of the radius about the z axis from z = 0 to the height (no cells).
cax_BODY CylinderBody(double radius, double height);

}  // namespace facet_marks
