#pragma once
// The planar analysis used by the import steps of the flat interface (the dimension mask is
// aci_GetDimensionMask of aci_BodyKinds.h). Kept in its own namespace: the body-operation
// services may later offer the same under their own names.

#include "kernel/entity_list.h"
#include "kernel/topology.h"

struct cax_Transform;

namespace aci_scan {

// Whether the body lies in one plane (no solid face; flat sheet faces in one plane; edge ends
// and three inner points of every edge within tol of it). When planar, placed is set, placement
// receives the rigid motion that brings the plane onto XY, and shift a translation along x that
// moves the placed body into x >= 0 (only when a placed point has a negative x). Folds the
// body's transformation into its geometry first.
bool AnalyzePlanarBody(BODY* body, double tol, bool& placed, cax_Transform& placement, cax_Transform& shift);

}  // namespace aci_scan
