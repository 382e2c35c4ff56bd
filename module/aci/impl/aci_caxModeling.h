#pragma once
// Flat interface of the whole-body modelling housekeeping that the geometric model calls: cell
// topology, traversal lists, deletion, a coedge between two vertices, the kernel's free lists,
// persistent ids and feature ids. Each converts handles, runs its worker and returns 0 for
// success and 1 for failure unless said otherwise; none throws across the interface.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"

// Builds the cell topology of the body's lumps (call frame); the handle is rewritten with the
// same body. 0 when the worker succeeded.
int cax_Modeling_AttachCells(cax_BODY* body);
// The body's cells, faces, coedges and vertices as four new lists in traversal order (the same
// body gives the same order every time). Earlier items of the lists are not released. 0.
int cax_Modeling_FillAcisPointers(cax_BODY* body, cax_ENTITY_LIST* cells, cax_ENTITY_LIST* faces,
                                  cax_ENTITY_LIST* coedges, cax_ENTITY_LIST* vertices);
// Deletes the body (call frame); the handle is set to null in every case. 0 when deleted or
// when the handle holds no body.
int cax_Modeling_Delete(cax_BODY* body);
// A coedge that starts at `from` on an edge joining `from` and `to`: 0 and *out written when
// found, else 1 and *out untouched.
int cax_Modeling_CommonCoedge(cax_VERTEX* from, cax_VERTEX* to, cax_COEDGE* out);
// Collapses the kernel's free lists after bodies were deleted. 0.
int cax_Modeling_CompressFreeLists();
// Modification marks and persistent ids for the vertices, coedges, faces and cells of the body
// that have none; with `overwrite` set only the modification marks are updated. 0.
int cax_Modeling_AddPersIds(cax_BODY* body, int unused, int overwrite);
// Appends the feature id to every feature attribute of the body's entities and holders. 0.
int cax_Modeling_PushFeatureIds(cax_BODY* body, int featureId);
