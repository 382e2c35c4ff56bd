#pragma once
// Flat interface of body topology: the entity lists of a body (cells, edges, faces by kind, wire
// coedges, vertices, the one-pass traversal, tolerant entities), counts and single entities by
// lump, the body's kind, and loops and set comparison of edge lists.
//
// Every function runs in a call frame and never changes the body. A null handle address, or a
// handle holding no body, answers 1 and touches nothing (except cax_Body_CountEntities, which
// gives four zeros, and cax_Body_GetBodyType, which gives 0). Output lists are newly allocated
// and released by the caller with cax_ClearEntityList; they are filled also when the status is 1.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"

// --- entity lists
int cax_Body_GetCellList(cax_BODY* body, cax_ENTITY_LIST* cells);
int cax_Body_GetEdgeList(cax_BODY* body, cax_ENTITY_LIST* edges);
int cax_Body_GetEdgesOnShells(cax_BODY* body, cax_ENTITY_LIST* coedges);
int cax_Body_GetShellFaces(cax_BODY* body, cax_ENTITY_LIST* faces);
int cax_Body_GetSolidFaces(cax_BODY* body, cax_ENTITY_LIST* faces);
int cax_Body_GetWireCoedges(cax_BODY* body, cax_ENTITY_LIST* coedges);
int cax_Body_GetVertices(cax_BODY* body, cax_ENTITY_LIST* vertices);
// All faces; the curve-bearing coedges (wire coedges first); the vertices.
int cax_Body_Traverse(cax_BODY* body, cax_ENTITY_LIST* faces, cax_ENTITY_LIST* coedges, cax_ENTITY_LIST* vertices);
// The first coedge of every loop of every solid face.
int cax_Body_GetCoedgesOnSolids(cax_BODY* body, cax_ENTITY_LIST* coedges);
// The coedges without partner (read-only bracket); 0 when some were found, 1 when none.
int cax_Body_GetFreeEdgeList(cax_BODY* body, cax_ENTITY_LIST* coedges);
// The coedges of tolerant edges, then the tolerant vertices (read-only bracket).
int cax_Body_GetTolerantEntityList(cax_BODY* body, cax_ENTITY_LIST* entities);
// Tolerant edges (as coedges) and vertices whose tolerance exceeds the value; with skipSoft the
// edges of soft virtual topology are left out. 0 when one was found, 1 when none.
int cax_Body_GetTolerantToValueEntityList(cax_BODY* body, double tolerance, cax_ENTITY_LIST* entities, int skipSoft);
// The input coedges whose edge is strictly shorter than the limit, in input order, written into
// the caller's item array (room for every input entry); its count is set. Read-only bracket.
int cax_Body_GetShortEdgeEntityList(cax_ENTITY_LIST* coedges, double limit, cax_ENTITY_LIST* shortCoedges);

// --- counts and single entities
// Vertices, curve-bearing coedges, faces and 3-D cells; all 0 for a null body.
int cax_Body_CountEntities(cax_BODY* body, int* vertices, int* coedges, int* faces, int* cells);
int cax_Body_CountLumps(cax_BODY* body, int* count);
// Lumps count from 1; a number of 1 or less means the first lump. 2-D cells do not count. 0
// (status 0) for a lump that does not exist or has no cell topology.
int cax_Body_GetCellCountInLump(cax_BODY* body, int lump, int* count);
// 1, the output untouched, when the lump does not exist, has no cell topology or no 3-D cell.
int cax_Body_GetFirstCellInLump(cax_BODY* body, int lump, cax_CELL* cell);
int cax_Body_GetNumberOfVertices(cax_BODY* body, int* count);
int cax_Body_GetNumberOfCells(cax_BODY* body, int* count);

// The first coedge of the traversal, or the first face of the first lump with a shell; a null
// handle when there is none.
int cax_Body_AnyCoedge(cax_BODY* body, cax_COEDGE* coedge);
int cax_Body_AnyFace(cax_BODY* body, cax_FACE* face);

// --- kinds
// Bit 0 solid face, bit 1 sheet face, bit 2 wire; -1 for an entity that is not a body.
int cax_Body_GetDimensionType(cax_BODY* body, int* mask);
// 4 when more than one bit is set, 1 solid, 2 sheet, 3 wire or no bit; the mask -1 of an entity
// that is not a body gives 3.
int cax_Body_ValidateType(int mask, int* type);
// cax_Body_GetBodyType is declared in aci_BodyChecks.h.

// planar 1 when the body lies in one plane within the tolerance (the planar placement test with
// identity transforms; the body is left as it was), else 0.
int cax_Body_IsPlanar(cax_BODY* body, double tolerance, int* planar);

// --- edge lists
// The listed edges ordered into one closed loop from the first; 0 when it closes, 1 otherwise.
// The loop is returned in both cases; tolerant is 1 when a loop edge is tolerant.
int cax_Body_FindValidLoop(cax_ENTITY_LIST* edges, cax_ENTITY_LIST* loop, int* tolerant);
// The number of closed loops the edges form; 0 when every edge was used up in one, 1 when a loop
// does not close.
int cax_Body_FindNumLoops(cax_ENTITY_LIST* edges, int* count);
// 0 when both lists hold the same entities (as sets), 1 otherwise.
int cax_Body_EntityListLookup(cax_ENTITY_LIST* first, cax_ENTITY_LIST* second);
