#pragma once
// Whole-body services of the kernel layer: removal of the system's attributes by subtype and of
// the meshing marks, removal of the cell topology, the body copy with its clean-ups, the kernel
// check of a body (with the invalid cells) and the merge of seam edges tagged by a Boolean.

class ENTITY;
class BODY;
class ENTITY_LIST;
class outcome;

// Removes the system's attributes of the subtype (-1: every subtype) from the entity and, with
// subEntities, from everything below it; for -1 and the valid-mesh subtype also the face-point
// names of the faces below the entity. The removal's result (false: nothing changed).
bool aci_DeleteWPJAttribs(ENTITY* entity, int subtype, bool subEntities);
// Removes every valid-mesh mark of the body's faces, coedges and vertices (modifying bracket);
// with facePoints afterwards the face-point names of its faces. Edges and cells keep theirs.
void aci_DeleteMeshAttribs(ENTITY* body, bool facePoints);
// Removes the cell topology of the body: the system's attributes of its cells, then the kernel's
// cell attributes and cell faces. False (nothing changed) when the kernel refused.
bool aci_RemoveCells(BODY* body);

// With copy a copy of the body (its kept box copied too; "failed to copy solid " and null when
// the kernel refused), else the body itself; then, in this order, back-pointer attributes removed
// from it and its sub-entities, its cells removed, and its valid-mesh marks removed.
BODY* aci_CopyBody(BODY* body, bool copy, bool removeCells, bool removeBackPointers, bool removeMeshAttribs);

// Modifying bracket: every face and coedge of the list gets a valid-mesh mark in the failed state
// with the attempted flag (an existing mark is reset to it); other entities are skipped.
void aci_MarkValidMesh(const ENTITY_LIST& list, bool attempted);

// The faces of the body's invalid 3-D cells (listed by the cell check or of negative volume) into
// the cleared list; nothing for a body with one cell. True when any face was listed.
bool aci_FindBadCells(ENTITY* entity, ENTITY_LIST& faces);
// The kernel check of the entity's body at the level (0: 20), with the report written to
// "./acis_tmp.dbg" when toFile is set. The faces, coedges, vertices and cells found (an edge as
// its coedge, a loop as its face; with skipSoft not those hidden by soft virtual topology) and the
// faces of invalid cells are appended to the list, and every face and coedge of the list is marked
// invalid for meshing. True when the list ends empty. A body too broken to check (kernel errors
// 6015 and 8008) gives false at once with the kernel error stored and nothing marked.
bool aci_CheckBody(ENTITY* entity, ENTITY_LIST& bad, bool toFile, int level, bool skipSoft);
// aci_CheckBody with a scratch list, no file; the flag is not used.
bool aci_IsBodyValid(ENTITY* entity, bool unused, int level);

// Merges the edges of the body's faces whose first seam tag carries the id (the tags lost when
// removeTags is set); without removeTags the edges that remain get a Boolean mark (1, 0, 2). API
// bracket without update; its result.
const outcome& aci_MergeSeamTaggedEdges(outcome& result, BODY* body, int id, bool removeTags);
