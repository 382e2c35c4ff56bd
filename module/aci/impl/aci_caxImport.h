#pragma once
// Import clean-up of restored geometry files: body classification by dimension and planarity,
// face-containment repair, transformation folding and attribute removal, and the gathering of
// loose entities into one body or a wire body.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// flags (seven ints): planar placement found; 1; planar without solid face; 1; 1; 0; planar body
// of wires only. placement and shift are written only when the body is planar (shift only when a
// placed point has a negative x). 0; 1 when the analysis bracket ended with a kernel error.
int cax_AnalyzeBody(double tolerance, int* flags, cax_BODY* body, cax_Transform* placement, cax_Transform* shift,
                    int* planar);
// Single-sided faces with a free edge that has a curve become two-sided with both sides outside.
// 0.
int cax_FixCorvaneFaceCont(cax_BODY* body);
// Folds the body's transformation into its geometry and removes every attribute of the system
// from it and its sub-entities. 0.
int cax_UpdateAttributes(cax_ENTITY* entity);
// Gathers bodies, free faces and free edges of the list into one body (null when none). 0.
int cax_Make_SingleBody(cax_ENTITY_LIST* entities, cax_BODY* body);
// One wire body from the edges; 1 (body untouched) when an entry is not an edge or the
// construction failed; 0 otherwise.
int cax_MakeWireBody(cax_ENTITY_LIST* edges, cax_BODY* body);
