#pragma once
// Attribute work over a whole body beside aci_BodyServices.h: the foreign attributes left by
// translators, feature ids pushed onto every feature attribute, the attributes of two merging
// entities, and the body's cells, faces, coedges and vertices as plain arrays.

class ENTITY;
class ENTITY_LIST;

// aci_TraverseBody (faces, coedges, vertices), then the body's 3-D cells.
void aci_TraverseBodyWithCells(ENTITY* body, ENTITY_LIST& cells, ENTITY_LIST& faces, ENTITY_LIST& coedges,
                               ENTITY_LIST& vertices);

// A new array (mem_Malloc) of the list's members in order, the caller frees it; count 0 and a
// null array for an empty list.
void aci_ListToArray(ENTITY_LIST& list, int* count, ENTITY*** array);

// The body's cells, faces, coedges and vertices as four new arrays (counts zeroed first).
void aci_FillAcisPointers(ENTITY* body, int* cellCount, int* faceCount, int* coedgeCount, int* vertexCount,
                          ENTITY*** cells, ENTITY*** faces, ENTITY*** coedges, ENTITY*** vertices);

// Appends the feature id to every feature attribute of the body's faces, coedges, edges (each
// once), vertices and cells, then of its datum, part-property and reference-node holders.
void aci_PushFeatureIds(ENTITY* body, int featureId);

// For each member: a body is cleaned through its faces, coedges, vertices, edges, cells and
// shells; the kernel's base attributes ("attrib") and the named attributes other than the
// translator's kept names go; then every attribute of the system's family goes.
void aci_DeleteImportedAttribs(ENTITY_LIST& list);

// aci_DeleteWPJAttribs of each member; the face-point names only of members that are faces.
// True.
bool aci_DeleteWPJAttribsOfList(ENTITY_LIST& list, int subtype, bool subEntities);

// The system attributes of each entity are told that it merges with the other: first's with
// the delete flag cleared, then second's with it set.
void aci_MergeAttribOwners(ENTITY* first, ENTITY* second);
