#pragma once
// Body-level services of the kernel layer: the body that owns an entity, point classification
// against an entity, the test whether an edge lies on a surface, areas, face-face intersection,
// cell invalidation and vacating, feature-id pushes, body deletion and two debugging aids. The
// split-cell flag is in aci_SplitCellFlag.h, the free-list compression in
// aci_KernelHousekeeping.h.

#include <vector>

#include "aci/impl/aci_EntityList.h"

class ENTITY;
class ENTITY_LIST;
class BODY;
class LUMP;
class EDGE;
class FACE;
class SPAposition;
class surface;
class outcome;
class AcisOptions;

// The body above a body, vertex, edge, coedge, loop, face, wire (through its shell) or 3-D cell;
// null for every other entity and for a detached one (a loop without face, a face without
// shell, a wire without shell, a cell without lump ...).
BODY* aci_GetOwningBody(ENTITY* entity);

// Classification of a position against an entity (query bracket, through a temporary point):
// the kernel's relation inside gives 0, on the boundary 2; any other relation, or a failed
// relation query ("Error : failed to establish point in body relationship" stored), gives 0
// when the position lies within twice the linear tolerance of a vertex of the entity, else 1.
int aci_PointInBody(ENTITY* entity, const SPAposition& position);

// Whether the edge's curve lies on the surface within the linear tolerance at nine parameters
// from the start (included) in steps of a ninth of the range (the end not sampled).
bool aci_IsEdgeOnSurface(const EDGE* edge, const surface& surf);

// The area of the entity at the requested relative accuracy (call frame); when the kernel fails
// or reports a negative achieved accuracy and the request is above 1e-5, one retry at a tenth.
void aci_GetEntityArea(ENTITY* entity, double* area, double accuracy);
// The same with the kernel's area function given (its signature is api_ent_area's).
typedef outcome (*aci_EntityAreaFunc)(ENTITY*, double, double&, double&, AcisOptions*);
void aci_GetEntityArea(ENTITY* entity, double* area, double accuracy, aci_EntityAreaFunc areaFunc);
// The areas of several entities, each as aci_GetEntityArea gives it (retry included); the
// kernel's integrations on the kernel's facet threads.
std::vector<double> aci_GetEntityAreas(const std::vector<ENTITY*>& entities, double accuracy);

// Intersection of two faces into a wire body (call frame); the kernel's outcome.
outcome aci_FaceFaceIntersect(FACE* a, FACE* b, BODY*& wireBody);

// Invalidates every cell of the lump's cell attribute (nothing when it has none).
void aci_InvalidateLumpCells(LUMP* lump);
// Invalidates the cells of every lump of the body (API bracket without update).
outcome aci_InvalidateCells(BODY* body);
// Vacates the listed 3-D cells in list order (API bracket without update); the first failure
// abandons the whole operation.
bool aci_VacateCells(ENTITY_LIST& cells);
// The same; the body of the first cell's lump (read before vacating) on success, else null.
BODY* aci_VacateCellsOfBody(ENTITY_LIST& cells);

// Appends the id to every feature attribute of the entity.
void aci_PushFeatureId(ENTITY* entity, int id);

// Loses the cellular topology of the body's lumps and deletes the body, in one API bracket
// without update; null: true. A failure leaves the body as it was, stores the kernel error and
// answers false.
bool aci_DeleteBody(ENTITY* body);
// Deletes every body of the list and clears it; an empty list is left as it is.
void aci_DeleteBodiesAndClearList(cax_ENTITY_LIST* bodies);

// Writes the kernel's debug print of the entity to "debug_file" in the current folder; returns
// what closing the file returns, non-zero (nothing written) when it cannot be opened.
int aci_DebugDumpEntity(const ENTITY* entity);
// Number of faces of the face's shell (0 for a face without shell).
int aci_CountShellFaces(const FACE* face);
