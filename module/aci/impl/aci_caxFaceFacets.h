#pragma once
// Flat interface of the faceting state of faces (their valid-mesh marks), of the faceting
// refinement of a body and of face reversal. Every function runs in a call frame; none throws
// across the interface.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// The faceting state (0 none, 1 not valid, 2 valid) and attempted flag (1 or 0) of a vertex,
// coedge, face or 3-D cell, read through its boundary. *mesh is written only when the answer
// carries a mesh. 0 always.
int cax_Face_FacetingIsValid(cax_ENTITY* entity, int* state, int* attempted, void** mesh);
// Marks the face valid with the mesh (its coedges valid too). 0 always.
int cax_Face_SetFacetingValid(cax_ENTITY* face, void* mesh);
// Sets the attempted flag of the entity's valid-mesh mark when it has one in use (a modifying
// bracket of its own); the handle is written back unchanged. 0 always.
int cax_Face_RecordFacetingAttempt(cax_ENTITY* entity);
// Sets (or, for a negative angle or mode, removes) the body's faceting refinement from a normal
// angle and mode, the box giving the size (see aci_Face::SetRefinementTol), in a modifying
// bracket. 0; 1 with the kernel error stored when the bracket failed (everything rolled back)
// or when the box is null where it is needed.
int cax_Face_SetRefinementTol(cax_BODY* body, cax_BBox* box, double angle, int mode);
// Reverses every listed face and removes its faceting marks (and those of its coedges and
// their vertices), in one modifying bracket. 0; 1 when a reversal failed (a null item or one
// that is not a face included): every reversal is then rolled back.
int cax_Face_FlipNormals(cax_ENTITY_LIST* faces);
