#pragma once
// Body clean-ups and analyses used by the database blobs and the import steps of the flat
// interface: attribute removal over a body, the dimension mask and the planar analysis. (Kept in
// their own namespace: the body-operation services may later offer the same under their own
// names.)

#include "kernel/entity_list.h"
#include "kernel/topology.h"

struct cax_Transform;

namespace aci_scan {

// The entity and, when recursive and it is a body, its faces, edges, coedges, vertices, lumps,
// shells, loops, wires and 3-D cells.
void CollectWithSubEntities(ENTITY* entity, bool recursive, ENTITY_LIST& out);
// Loses every attribute of the kernel type (level 1) and subtype (level 2, -1 for all) from
// the entity and, when recursive, its sub-entities. Runs inside the caller's bracket.
void DeleteAttribs(ENTITY* entity, int type, int subtype, bool recursive);
// The same for the system's own attribute family (AttribWPJ at level 2; subtype at level 3).
void DeleteWPJAttribs(ENTITY* entity, int subtype, bool recursive);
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
