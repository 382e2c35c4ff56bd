#pragma once
// Body queries of the geometric model: the walk of a body into its faces, coedges and vertices
// in the fixed order the model is built in, and the entity lists and counts derived from the
// same walks. None of them opens a bracket or changes the model; they read the kernel topology
// in the caller's frame. Lists are only appended to; their order is part of each result.
//
// Faces are walked two ways: the complete walk (every face of a shell, subshells included) and
// the list walk (the shell's first face list only). A curve-bearing coedge is one whose edge has
// a curve. Only valid 3-D cells count as cells of a body.

class ENTITY;
class ENTITY_LIST;
class BODY;

// Faces (complete walk, without duplicate check), coedges (the wire coedges with a curve, then
// the curve-bearing face coedges in face, loop and coedge order) and vertices (the wire vertices
// in chain order, the vertices of coedges without curve in walk order, then the coedge end
// points in coedge order; each once).
void aci_TraverseBody(ENTITY* body, ENTITY_LIST& faces, ENTITY_LIST& coedges, ENTITY_LIST& vertices);
// The edges of the traversal's coedges, in coedge order, each once.
void aci_GetEdgeList(ENTITY* body, ENTITY_LIST& edges);
// Every valid 3-D cell of every lump's cell list, lump by lump.
void aci_GetCellList(ENTITY* body, ENTITY_LIST& cells);
int aci_GetNumberOfCells(ENTITY* body);
// Every shell of every lump.
void aci_GetShellList(ENTITY* body, ENTITY_LIST& shells);
// The traversal's coedges whose edge is tolerant, then its tolerant vertices.
void aci_GetTolerantEntityList(ENTITY* body, ENTITY_LIST& list);
// Solid faces (not sheet faces) and sheet faces, list walk.
void aci_GetSolidFaces(ENTITY* body, ENTITY_LIST& faces);
void aci_GetShellFaces(ENTITY* body, ENTITY_LIST& faces);
// Every coedge (with or without curve) of every loop of the sheet faces.
void aci_GetCoedgesOnShells(ENTITY* body, ENTITY_LIST& coedges);
// The curve-bearing coedges of the wires held by the shells (wires held by the body itself are
// not visited), in the order the closure of next and previous links meets them.
void aci_GetWireCoedges(ENTITY* body, ENTITY_LIST& coedges);
// The lengths of the traversal's vertex, coedge and face lists and of the cell list; a null
// entity leaves the outputs untouched.
void aci_CountEntities(ENTITY* body, int* vertices, int* coedges, int* faces, int* cells);
int aci_GetNumberOfVertices(ENTITY* entity);
void aci_GetVertices(ENTITY* entity, ENTITY_LIST& vertices);
bool aci_ListContains(ENTITY_LIST& list, const ENTITY* entity);
// The wire part of the traversal for a body (its own wires, then the shells' wires) or a shell.
void aci_GetWireCoedgesAndVertices(ENTITY* bodyOrShell, ENTITY_LIST& coedges, ENTITY_LIST& vertices);
// For an edge: the faces round its vertices other than the edge itself; for a face: the faces
// round its edges other than the face itself. False (nothing appended) for any other entity.
bool aci_GetAdjacentEntities(ENTITY* entity, ENTITY_LIST& list);
// The vertices, edges, coedges and loops of the faces of the first list; true when the second
// list is then not empty.
bool aci_GetFaceSubEntities(ENTITY_LIST& faces, ENTITY_LIST& list);
