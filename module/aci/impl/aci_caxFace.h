#pragma once
// Flat interface of one face's curvature, loops and neighbours. Status 0 unless said otherwise;
// a null face handle leaves the outputs as they were.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"

// The absolute values of the principal curvatures at (u, v), the larger first.
int cax_Face_EvalPrincipalCurvature(cax_FACE* face, double* larger, double* smaller, double u, double v);
int cax_Face_CountLoops(cax_FACE* face, int* out);
// 1-based index of the external loop; 1 for one loop (no kernel call); 0 without loops or when
// none is external.
int cax_Face_GetOutsideLoopIndex(cax_FACE* face, int* out);
// The interface object of the first coedge of the n-th loop; null past the last loop or for a
// vertex loop.
int cax_Face_GetLoop(cax_FACE* face, int n, void** out);
// Every face met along the partner rings of the face's coedges, each once (the face itself
// where a ring returns to it), into a new list.
int cax_Face_GetAdjacentFaces(cax_FACE* face, cax_ENTITY_LIST* out);
// The next face of the shell; 1 and a null handle when there is none.
int cax_Face_Next_Face(cax_FACE* face, cax_FACE* out);
