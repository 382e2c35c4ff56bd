#pragma once
// Flat interface of body checks and measures: the kernel check of a body with its problem list,
// the largest gap of a tolerant body, the transform pass-through and the scale of a body's
// transform, distance and contact of two entities, and the colour of a body or an entity.
//
// Every function runs in a call frame; a null handle address or a handle holding no entity
// answers 1 and touches nothing.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// --- checks
// valid 1 when the kernel check (level 0 means 20) finds no problem entity; the flag is not used.
int cax_Body_CheckBody(cax_BODY* body, int flag, int level, int* valid);
// The full check inside a read-only bracket: the problem faces, coedges, vertices and bad 3-D
// cells (without soft virtual topology with skipSoft); with toFile the kernel's report goes to
// "./acis_tmp.dbg". valid 1 when the list is empty.
int cax_Body_CheckBodyGetList(cax_BODY* body, cax_ENTITY_LIST* problems, int toFile, int level, int skipSoft,
                              int* valid);

// 1 in the out int when the body's cells are valid / it has overlapping vertices / its faces
// intersect each other, else 0.
int cax_Body_AreCellsValid(cax_BODY* body, int* valid);
int cax_Body_CheckOverlappingVertices(cax_BODY* body, int* found);
int cax_Body_CheckFaceFaceIntersections(cax_BODY* body, int* found);

// --- measures
// The largest tolerance of the tolerant edges and vertices, at least the linear tolerance.
int cax_Body_GetMaxGapValue(cax_BODY* body, double* gap);
// The input's rotation rows and translation through the kernel transform (no scaling); the
// fourth row of the output is 0, 0, 0, 1.
int cax_Body_GetTransform(cax_Transform* in, cax_Transform* out);
// The scaling of the body's own transform; 1 without one.
int cax_Body_GetScaleFactor(cax_BODY* body, double* scale);
// 1 when the kernel query failed.
int cax_Body_EntityEntityTouch(cax_ENTITY* first, cax_ENTITY* second, int* touch);
// The distance starts at 1000000; both closest points are copied out in every case; 1 when the
// kernel query failed.
int cax_Body_EntityEntityDistance(cax_ENTITY* first, cax_ENTITY* second, cax_Point* onFirst, cax_Point* onSecond,
                                  double* distance);

// The signed volume; the centroid and the inertia rows only for a volume of 0 or more.
int cax_Body_MassProps(cax_BODY* body, cax_Point* centroid, cax_Transform* inertia, double* volume,
                       double accuracy);
// The box after folding the body's transform into its geometry (a lasting change); an empty
// kernel box gives the box of the vertex positions. The flag and the third argument are not used.
int cax_Body_GetBodyBox(cax_BODY* body, int flag, void* unused, cax_BBox* box);

// Polylines of every edge of the entity's body: the edge count, each edge's coedge, the
// cumulative point counts and three coordinates per point (new arrays; the caller releases them).
// At most 200 points per edge where doubling the chord tolerance (first 0.0006 times the edge's
// length) still lowers the count. 1 (the edges done so far kept) when the polylines ran out of
// room; the third argument is not used.
int cax_Body_DiscretizeEdges(cax_ENTITY* entity, int* edgeCount, void* unused, cax_ENTITY_LIST* coedges,
                             cax_IntArray* counts, cax_DoubleArray* coordinates);

// --- colour
// "#RRGGBB" (each component times 255, truncated, held to 0..255) of the body's colour, else of
// the first lump that has one; 1 and an empty text when none. Writes at most 8 characters.
int cax_Body_GetColor(cax_BODY* body, char* text);
// Red, green and blue of the entity's own colour attribute; written only when found (else 1).
int cax_GetColorAttrib(cax_ENTITY* entity, double* colour);
