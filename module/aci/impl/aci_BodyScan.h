#pragma once
// Body analyses used by the import steps of the flat interface: the dimension mask and the
// planar analysis. (Kept in
// their own namespace: the body-operation services may later offer the same under their own
// names.)

#include "kernel/entity_list.h"
#include "kernel/topology.h"

struct cax_Transform;

namespace aci_scan {

// -1 when not a body; else bit 0: a solid face, bit 1: a sheet face (two-sided, both sides
// outside), bit 2: a shell (or the body) holds a wire.
int GetDimensionMask(const ENTITY* body);
// Whether the body lies in one plane (no solid face; flat sheet faces in one plane; edge ends
// and three inner points of every edge within tol of it). When planar, placed is set, placement
// receives the rigid motion that brings the plane onto XY, and shift a translation along x that
// moves the placed body into x >= 0 (only when a placed point has a negative x). Folds the
// body's transformation into its geometry first.
bool AnalyzePlanarBody(BODY* body, double tol, bool& placed, cax_Transform& placement, cax_Transform& shift);

}  // namespace aci_scan
