#pragma once
// Flat interface of one face's curvature, loops and neighbours. Status 0 unless said otherwise;
// a null face handle leaves the outputs as they were.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

struct cax_DisplayMesh;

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
// The face normal at the surface parameters of the point.
int cax_Face_EvalNormalAtPoint(cax_FACE* face, cax_Vector* out, cax_Point* point);
// The face's box in the coordinates of its body's transformation (the kernel's cached box when
// it has one): low and high corner, three reals each. 0; 1 for a null face. Both outputs stay as
// they were when the box cannot be computed (the kernel's error text is then stored).
int cax_Face_GetBBoxPoints(cax_FACE* face, double low[3], double high[3]);
// Centroid and normal: from the face (aci_Face::GetCentroid) for a planar face or without a
// mesh; else the area-weighted mean of the mesh's element centroids ((0, 0, 0) when the mesh has
// no positive area) and the face normal there.
int cax_Face_GetCentroid(cax_FACE* face, cax_Point* centroid, cax_Vector* normal, double accuracy,
                         cax_DisplayMesh* mesh);
// The first coedge of the first loop; *isVertexLoop becomes 1 when that loop is a vertex loop
// and is left as it was otherwise.
int cax_Face_CheckLoop(cax_FACE* face, int* isVertexLoop, cax_COEDGE* first);
