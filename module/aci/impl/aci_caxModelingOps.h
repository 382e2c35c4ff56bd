#pragma once
// Flat interface of the modelling settings and whole-body services: the stream-to-disk values,
// the kernel's evaluation caches, kernel data minimised, lists of bodies deleted, topology lists,
// generic integer attributes, body transforms, and the Boolean marks and attribute strip around
// the geometric model's Booleans.
//
// Status 0 means success, 1 failure. A null handle address, or a handle holding no body, answers
// 1 where a status is reported and changes nothing. None of these throws across the interface.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// --- settings (process-wide; the stream-to-disk values are only stored and returned)
int cax_Modeling_SetStreamToDisk(int on);
int cax_Modeling_GetStreamToDisk(int* on);         // 1 or 0 (false before any setting)
int cax_Modeling_SetStreamToDiskLimit(int limit);
int cax_Modeling_GetStreamToDiskLimit(int* limit);  // 512 before any setting
// Both global evaluation caches of the kernel to run mode 1, and size 96 when on, 2 when off.
int cax_Modeling_SetEvalCache(int on);

// --- kernel memory and deletion
// Drops the data the kernel can compute again from the body; 1 when the kernel reported an error.
int cax_Modeling_StreamToDisk(cax_BODY* body);
// Deletes every body of the list in order, then releases the list ({null, 0}); an empty or null
// list is left alone. 0.
int cax_Modeling_ClearList(cax_ENTITY_LIST* bodies);

// --- topology lists (call frame without hooks). *out is overwritten with a new list (its earlier
// items are not released); 1 when the kernel reported an error or the handle holds nothing.
int cax_Modeling_GetFaces(cax_BODY* entity, cax_ENTITY_LIST* out);
int cax_Modeling_GetEdges(cax_BODY* entity, cax_ENTITY_LIST* out);
int cax_Modeling_GetVertices(cax_BODY* entity, cax_ENTITY_LIST* out);

// The generic attribute of that name on the entity: an integer attribute gives its value, a text
// attribute the integer its text starts with; 0 then, else 1 with *value untouched.
int cax_Modeling_GetIntegerAttribute(cax_ENTITY* entity, const char* name, int* value);

// --- transforms: applied and folded into the body's geometry. 0.
// The body's own transform is folded in first; then each of the two that is not the identity (a
// null pointer counts as the identity).
int cax_Modeling_PositionBody(cax_BODY* body, cax_Transform* first, cax_Transform* second);
// Uniform scaling about the origin.
int cax_Modeling_Scale(cax_BODY* body, double factor);
// Reflection in the plane through the point with the normal.
int cax_Modeling_Mirror(cax_BODY* body, cax_Point* point, cax_Vector* normal);

// --- Boolean marks around the geometric model's Booleans. 0 (1 for no body).
// Every face, coedge and vertex, then every 3-D cell of the body gets a new mark: the entity's
// persistent id ({0, 0} without one) and the kind.
int cax_Modeling_CreateBoolMarksWithPersId(cax_BODY* body, int kind);
// Removes every Boolean mark of the body's entities and cells.
int cax_Modeling_DeleteBoolMarks(cax_BODY* body);
// Strips the system's attributes from the body, its entities and cells, keeping only the Boolean
// marks of the kind.
int cax_Modeling_DeleteWPJAttrsExceptBoolMarkType(cax_BODY* body, int kind);
