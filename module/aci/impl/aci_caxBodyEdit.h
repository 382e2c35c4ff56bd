#pragma once
// Flat interface of body edits and construction: removal of attribute groups, transforms and
// orientation, copies, splits and new bodies, parameter-space curves, facets and colours; and
// the cubic-spline wire that the wire functions build on.
//
// Every function runs in a call frame unless stated. "Kernel status" is 1 when the kernel call
// reported an error, else 0 (the error is not stored). A null handle address, or a handle
// holding no body, answers 1 and touches nothing. New bodies belong to the caller.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// --- attribute removal
// The system's attributes of the subtype (-1: all) from the body and its sub-entities; 0 when
// removed, 1 on failure.
int cax_Body_DeleteWPJAttrs(cax_BODY* body, int subtype);
int cax_Body_DeleteBackPointerAttr(cax_BODY* body);
// Valid-mesh marks of the faces, coedges and vertices and the body-level mesh clean-up.
int cax_Body_DeleteMeshAttr(cax_BODY* body);
// Every faceting attribute (all subtypes) of the body and its sub-entities; 1 on failure.
int cax_Body_DeleteRefinementAttr(cax_BODY* body);
// The attributes translators leave, from every listed body and its entities.
int cax_Body_DeleteImportedAttr(cax_ENTITY_LIST* bodies);
// Every face, coedge, vertex and 3-D cell takes the current modification-operation id; a null
// body is ignored (0). The second argument is not read.
int cax_Body_OverwriteModOpIds(cax_BODY* body, void* unused);
// Nothing to remove: 0, nothing changed.
int cax_Body_DeleteGSSLAttrs(cax_BODY* body);

// --- transforms and orientation
// Kernel status; a null transform does nothing.
int cax_Body_Transform(cax_BODY* body, cax_Transform* transform);
// Folds the body's transform into its geometry; kernel status.
int cax_Body_Change_Transform(cax_BODY* body);
// Removes the body's transform (the kernel's answer not examined).
int cax_Body_Remove_Transform(cax_BODY* body);
// Removes the transform of every listed body; the list is handed back refilled with them.
int cax_Body_RemoveBodyScaling(cax_ENTITY_LIST* bodies);
// Every two-sided face that bounds no 3-D cell is reset to both sides outside.
int cax_Body_SetContainment(cax_BODY* body);
// Kernel status of the reversal; the body then loses its valid-mesh marks.
int cax_Body_Reverse(cax_BODY* body);

// --- copies, splits, new bodies
// cax_Body_Copy is declared in aci_BodyWrapper.h.
// The copy, or with copy 0 the body itself, cleaned as asked.
int cax_Body_CopyBodyAndClean(cax_BODY* body, int copy, int removeCells, int removeBackPointers, int removeMesh,
                              cax_BODY* result);
// The disconnected parts; count and a new item array are written in every case. Kernel status.
int cax_Body_SeparateBody(cax_BODY* body, int* count, cax_ENTITY_LIST* bodies);
// The first body's lumps and wires moved into the second (the first is deleted); kernel status.
int cax_Body_Combine(cax_BODY* first, cax_BODY* second);
// A new empty body (modifying bracket); the handle is written in every case (null on failure).
int cax_Body_CreateBody(cax_BODY* body);
int cax_Body_Make_Cuboid(double width, double depth, double height, cax_BODY* body);
int cax_Body_Make_Frustum(double height, double radius1, double radius2, double top, cax_BODY* body);

// --- geometry and display data
// Rebuilds the parameter-space curves of the body's edges; before and after receive the number
// of edges the kernel check finds faulty. No call frame: the reset runs alone in a bulletin
// board. 1 when a kernel error ended the reset.
int cax_Body_ResetPcurves(cax_BODY* body, int* before, int* after);
// Facets the body with an indexed mesh manager and the default refinement; the previous mesh
// manager is installed again and the body keeps no refinement of its own. 1 when the kernel has
// no default refinement.
int cax_Body_AttachIndexedFacets(cax_BODY* body);
int cax_Body_DeleteFacets(cax_BODY* body);
// Every listed entity loses its colours and, when a colour (red, green, blue) is given, gets it.
void cax_SetColorAttrib(cax_ENTITY_LIST* entities, double* colour);

// The wire edges that carry an attachment mark (point or line) are unhooked and deleted.
int cax_Body_RemoveAttachments(cax_BODY* body);

class BODY;
// A wire body of one cubic spline edge through the points (each three reals); a null direction
// is the zero vector (a free end). Null, with the kernel error and "failed to create cubic edge"
// or "failed to create wire from edge" stored, when the kernel refused.
BODY* aci_MakeCubicSplineWire(int count, double** points, const double* startDirection, const double* endDirection,
                              double fitTolerance);
