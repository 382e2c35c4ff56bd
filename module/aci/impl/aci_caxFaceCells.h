#pragma once
// Flat interface of a face's sense, sidedness and the cells on its sides. Each runs the call
// frame without hooks and answers through an int flag (1 true, 0 false); the status is 0, 1 for
// a null face handle (the flag is then 0).

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

int cax_Face_GetSense(cax_FACE* face, int* forward);
int cax_Face_HasBackCell(cax_FACE* face, int* out);
int cax_Face_HasBothCells(cax_FACE* face, int* out);
int cax_Face_HasNoCells(cax_FACE* face, int* out);
int cax_Face_IsSolidInside(cax_FACE* face, int* out);
int cax_Face_IsSolidOutside(cax_FACE* face, int* out);
int cax_Face_IsShell(cax_FACE* face, int* out);
int cax_Face_IsNormalInwards(cax_CELL* cell, cax_FACE* face, int* out);

// The kernel box (world coordinates) of a face, edge, vertex or coedge (a coedge stands for its
// edge). 0; 1 with the empty box (0, 0, 0) .. (-1, -1, -1) for a null entity or one without
// geometry.
int cax_Face_GetBBox(cax_ENTITY* entity, cax_BBox* out);
