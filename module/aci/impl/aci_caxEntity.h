#pragma once
// Flat interface of entities: type codes, areas, owners and sub-entities, list copies, transforms,
// distances and the kernel's entity check, Boolean marks read as persistent ids, named
// attributes, and the ids of the sets attached to an entity. Status 0 unless said otherwise.

#include <cstdint>

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// The kernel type at the derivation level as a code: 0 body, 1 point, 3 curve, 4 wire, 5 pcurve,
// 6 shell, 7 surface, 8 subshell, 9 ellipse, 10 face, 11 straight, 12 loop, 13 sphere, 14 coedge,
// 15 cone, 16 edge, 17 plane, 18 vertex, 19 torus, 20 spline, 21 transform, 22 intcurve,
// 24 attribute, 26 tolerant coedge; -1 for any other type (2 is never given).
int cax_Entity_Identity(cax_ENTITY* entity, int level, int* out);
int cax_Entity_GetArea(cax_ENTITY* entity, double* area, double accuracy);
// The areas of count entities (areas[i] of entities[i]), each as cax_Entity_GetArea gives it,
// integrated on the kernel's facet threads.
int cax_Entity_GetAreas(const cax_ENTITY* entities, int count, double* areas, double accuracy);
// 1 (out null) when the entity has no owning body.
int cax_Entity_GetOwningBody(cax_ENTITY* entity, cax_BODY* out);
// The list is filled in every case; 1 when the kernel query failed.
int cax_Entity_GetVertices(cax_ENTITY* entity, cax_ENTITY_LIST* out);
int cax_Entity_GetEdges(cax_ENTITY* entity, cax_ENTITY_LIST* out);
int cax_Entity_GetFaces(cax_ENTITY* entity, cax_ENTITY_LIST* out);
// The faces of all the entities, each once, in first-seen order.
int cax_Entity_GetFacesFromEntityList(cax_ENTITY_LIST* entities, cax_ENTITY_LIST* out);
// out receives the source's entities (duplicates dropped), then the source is cleared; 1 (nothing
// changed) when the source has no items.
int cax_Entitylist_Copy(cax_ENTITY_LIST* source, cax_ENTITY_LIST* out);
int cax_Entity_Transform(cax_ENTITY* entity, cax_Transform* transform);
// 1 (points untouched) when the kernel failed.
int cax_Entity_FindClosestDistance(cax_ENTITY* a, cax_ENTITY* b, cax_Point* onA, cax_Point* onB, double* distance);
// A coedge stands for its edge; 1 for a 3-D cell or when the kernel failed.
int cax_Entity_FindClosestPoint(cax_ENTITY* entity, cax_Point* point, cax_Point* out);
// Runs the kernel's check with its report written to "./acis_tmp.dbg" (closed before the name is
// handed out, mem_Free by the caller). 1 with the outputs untouched when the file cannot be
// opened; 1 when the check failed.
int cax_Entity_Check_Entity(cax_ENTITY* entity, cax_ENTITY_LIST* out, char** fileName);
// A new array of the first feature id of every set on the entity, in attachment order (0 for a
// set without id); {0, null} when none.
int cax_Entity_GetSetIds(cax_ENTITY* entity, cax_IntArray* out);
// A number that moves whenever any kernel entity may have changed (made, changed, freed, or
// moved by an undo or redo); equal numbers mean an unchanged entity model, so a value derived
// from entities may be kept while it stays. Always 0 (status).
int cax_Entity_GetChangeCount(std::uint64_t* out);

// --- Boolean marks (value 2 is the tag)
int cax_Entity_CreateBoolMark(cax_ENTITY* entity, int value0, int value1, int tag);
int cax_Entity_DeleteBoolMarks(cax_ENTITY* entity, int tag);
// Values 0 and 1 of the first mark with the tag; 1 (out untouched) when none.
int cax_Entity_GetPersIdFromBoolMark(cax_ENTITY* entity, int tag, cax_PersId* out);

// --- named attributes (texts handed out point into their attribute)
int cax_Entity_SetStringAttribute(cax_ENTITY* entity, const char* name, const char* value);
// The text of the first attribute of the name when it is a text attribute, else null.
int cax_Entity_GetStringAttribute(cax_ENTITY* entity, const char* name, const char** out);
// The texts of all attributes of the name in attachment order (null for one without text).
int cax_Entity_GetStringAttributes(cax_ENTITY* entity, const char* name, cax_VoidArray* out);
int cax_Entity_DeleteStringAttribute(cax_ENTITY* entity, const char* name);
// The rest of the first named attribute's name that begins with the prefix (a null prefix: the
// first one's whole name); null when none.
int cax_Entity_GetNamedAttribute(cax_ENTITY* entity, const char* prefix, const char** out);
// 1 when the kernel refused.
int cax_Edge_MarkIntegerAttribute(cax_EDGE* edge, const char* name, int value);
// 1 (out untouched) when the edge has no integer attribute of the name.
int cax_Edge_GetIntegerAttributeValue(cax_EDGE* edge, const char* name, int* out);

// For every entity: its names of the two kinds lost, then name1 = "<id>_<feature code>_<suffix>"
// of its persistent id and, when its parent id differs, name2 the same of the parent id. One
// modifying bracket: 0, or 1 when a kernel error rolled every name of the call back.
int aci_StampPersIdNames(const cax_ENTITY_LIST* entities, const char* name1, const char* name2, int suffix);
