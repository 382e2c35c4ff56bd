#pragma once
// Flat interface of the cell topology of solids and of the deletion of cells, faces, edges and
// vertices.
//
// Functions over a list ("list rebuilt") convert the caller's list into a kernel list and hand
// it to the worker; on success the caller's list is released and rebuilt from the kernel list as
// the worker left it, on failure it is untouched. Status 0 means success, 1 failure; a null
// handle or list address, or a handle holding no body, answers 1 and changes nothing. None of
// these throws across the interface, except that a kernel interrupt noticed inside a modifying
// bracket is raised again.

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// Encloses voids bounded by the faces (of one body) and attaches cells; flags: one side flag per
// face, read when one face is given (0: the void in front of the face). List rebuilt.
int cax_Modeling_AddCells(cax_ENTITY_LIST* faces, cax_IntArray* flags);
// Validates every invalidated 3-D cell of the body inside one modifying bracket; the handle is
// rewritten with the body. 0 when the bracket succeeded, 1 when it failed.
int cax_Modeling_ValidateCells(cax_BODY* body);
// Removes the cell topology of the body (cells, their attributes and the faces' cell faces). 0.
int cax_Modeling_RemoveCells(cax_BODY* body);
// Makes the body a double-sided sheet body (its cells removed first). 0.
int cax_Modeling_SetBodyAsShell(cax_BODY* body);
// Splits the listed 3-D cells (of one body) along the tool face's sheet, each placed by its
// transform first (null: none); with trim set the tool is cut to the listed cells, else to the
// whole body. The attributes of each cut cell pass to the cells made from it. List rebuilt.
int cax_Modeling_SplitCells(cax_FACE* tool, cax_ENTITY_LIST* cells, cax_Transform* toolTransform,
                            cax_Transform* bodyTransform, int trim);

// Deletions (list rebuilt). A deletion that fails, or that leaves the body's entity counts as
// they were, leaves the body as it was.
int cax_Modeling_DeleteCells(cax_ENTITY_LIST* cells);
// The faces are merged across the edges of the coedges (each edge once); mergeVertices non-zero
// also merges the edges' end vertices away where the geometry allows.
int cax_Modeling_DeleteEdges(cax_ENTITY_LIST* coedges, int mergeVertices);
// With removeCellsFirst set the body's cells are removed before the faces.
int cax_Modeling_DeleteFaces(cax_ENTITY_LIST* faces, int removeCellsFirst);
int cax_Modeling_DeleteVertices(cax_ENTITY_LIST* vertices);
