#pragma once
// Flat interface of the repairs of a part's body (status 0 on success, 1 on failure). Each runs
// in a call frame and forwards to one repair worker, which opens its own brackets and rollback
// marks; a failed repair leaves the model as it was. None throws across the interface, except
// that a kernel interrupt noticed inside a worker's bracket is raised again.

#include "aci/impl/aci_Handles.h"

struct cax_ENTITY_LIST;
struct aci_FaultHeal;

// Heals the body of a part with 3-D cells. The body holder starts with the validity *valid (1
// true); afterwards the handle holds the holder's body and *valid its validity (1 or 0). flags:
// the healing steps; cellMode 1 re-attaches cells also to a body that had none; logFlag passed on.
int cax_Repair_Fix3DBody(cax_BODY* body, int* valid, int flags, int cellMode, int logFlag, double tolerance);
// Heals the faults the kernel check finds in the body's faces (aci_HealBodyFaults): what was
// done into *healed; 1 and the body as it was when the healing failed.
int cax_Repair_HealFaults(cax_BODY* body, aci_FaultHeal* healed);
// The check's faulty entities whose faults leave the part's shape sound (faces, coedges,
// vertices) into *sound, a new list; the number of the others into *unsound.
int cax_Repair_SortFaults(cax_BODY* body, cax_ENTITY_LIST* sound, int* unsound);
// Heals a two-dimensional body and orients its shells; 0 only when the worker reports the body
// valid afterwards. The handle holds the holder's body; *valid is read, never written.
int cax_Repair_Fix2DBody(cax_BODY* body, int* valid, int flags, int logFlag, double tolerance);
// Removes the faces around the entities the kernel check finds invalid; the handle holds the
// holder's body afterwards.
int cax_Repair_RemoveInvalidGeometry(cax_BODY* body);
// Recomputes the parameter-space curves of the coedges' edges. *invalidBefore and *invalidAfter
// count the coedges the kernel check finds invalid (in the edge, the coedge itself or a coedge of
// its partner ring) before and after. On success the list is rebuilt from the kernel list; on
// failure 1, *invalidAfter 0 and the list untouched.
int cax_Repair_ResetPcurves(cax_ENTITY_LIST* coedges, int* invalidBefore, int* invalidAfter);
// Fills the gaps bounded by the edges with new faces (approximate fitting allowed when asked;
// fitting passed on). *approximateMade is 1 when a face was made by approximate fitting. Both
// lists are overwritten from the kernel lists whatever the outcome (their earlier item arrays are
// not released: the caller keeps or releases them).
int cax_Repair_AddFaces(cax_ENTITY_LIST* edges, cax_ENTITY_LIST* newFaces, int unused, int allowApproximate,
                        int* approximateMade, int fitting);
// Removes the faces (of one body) and closes the gap. *flag (in and out, 1 or 0) and mode are
// read only by the path of older kernel versions. The list is overwritten from the kernel list
// whatever the outcome (its earlier item array is not released).
int cax_Repair_RemoveAndStitchFacesFromBody(cax_ENTITY_LIST* faces, int* flag, int mode);
// Replaces the faces by one face fitted to them within the closed loop of the edges; the lists
// are not changed.
int cax_Repair_ReplaceFaces(cax_ENTITY_LIST* faces, cax_ENTITY_LIST* edges, int fitting);
// Converts the faces into a kernel list and does nothing else; returns 0.
int cax_Repair_AddFaceWithInteriorPoints(cax_ENTITY_LIST* faces);
