#pragma once
// Flat interface of 3-D cells: the split-cell flag, containment, box and mass properties of a
// cell, its faces, coedges and vertices, its shells and the walk over the faces bounding it, and
// the cells on either side of a face. Status 0 unless stated; 1 for a null handle address.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

int cax_Cell_SetSplitCell();
int cax_Cell_ClearSplitCell();
// 0 inside, 2 on the boundary, 1 outside (0 also when the kernel query fails).
int cax_Cell_EvalPoint(cax_CELL* cell, cax_Point* point, int* out);
int cax_Cell_GetBBox(cax_CELL* cell, cax_BBox* out);
int cax_Cell_GetCoedges(cax_CELL* cell, cax_ENTITY_LIST* out);
int cax_Cell_GetCoedgesUnique(cax_CELL* cell, cax_ENTITY_LIST* out);
int cax_Cell_GetFaces(cax_CELL* cell, cax_ENTITY_LIST* out);
int cax_Cell_GetVertices(cax_CELL* cell, cax_ENTITY_LIST* out);
int cax_Cell_GetCellInFront(cax_FACE* face, cax_CELL* out);
int cax_Cell_GetCellInBack(cax_FACE* face, cax_CELL* out);
int cax_Cell_CountShells(cax_CELL* cell, int* out);
int cax_Cell_CountFacesInShell(cax_CELL* cell, int shell, int* out);
int cax_Cell_GetFirstFaceInShell(cax_CELL* cell, int shell, cax_FACE* out);
int cax_Cell_GetNextFaceInCell(cax_CELL* cell, cax_FACE* face, cax_FACE* out);
// Inertia: rows 0 to 2 of the transform, about the centre of the cell's box. Outputs untouched
// when the kernel fails or the volume is negative.
int cax_Cell_GetMassProp(cax_CELL* cell, double* volume, cax_Point* centroid, cax_Transform* inertia,
                         double accuracy);
