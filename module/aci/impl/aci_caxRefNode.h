#pragma once
// Flat interface of reference nodes (a body's reference points). Every function runs the call
// frame and throws nothing; none records an error of its own.
//
// cax_RefNodeHolder_Create returns 0, or 1 when one of its brackets failed and was rolled back
// (a null body fails). Names handed out are new zero-terminated arrays
// (mem_OperatorNewThrowBuiltin, length + 1) owned by the caller (mem_Free). Output arrays are
// new storage released with the matching cax_Clear... function.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

int cax_RefNodeHolder_Create(cax_BODY* body, int id, const cax_Point* point, const char* name, int nodeNumber,
                             const char* instanceName);
// 0 when a node was deleted; 1 when none had the id.
int cax_RefNodeHolder_Delete(cax_BODY* body, int id);
int cax_RefNodeHolder_GetIds(cax_BODY* body, cax_IntArray* ids);
// 0 found; 1 no node.
int cax_RefNodeHolder_GetFirst(cax_BODY* body, cax_Point* point, int* id);
// Note the order: the id comes after the output. 0 found; 1 no node with the id.
int cax_RefNodeHolder_GetRefNode(cax_BODY* body, cax_Point* point, int id);
int cax_RefNodeHolder_RefNodeCount(cax_BODY* body, int* count);
// exists: 1 when the body has a holder with at least one node.
int cax_RefNodeHolder_RefNodeExists(cax_BODY* body, int* exists);
// Positions (three reals per point, counted in reals) and ids in the same order.
int cax_RefNodeHolder_GetPoints(cax_BODY* body, cax_PointArray* points, cax_IntArray* ids);
// 0 found; 1 no node with the id (outputs untouched).
int cax_RefNode_GetProperties(cax_BODY* body, int id, cax_Point* point, int* nodeId, int* nodeNumber, char** name,
                              char** instanceName);
// The first node's point, id, node number and instance name (not its name). 0 found; 1 none.
int cax_RefNode_GetFirstNode_Properties(cax_BODY* body, cax_Point* point, int* nodeId, int* nodeNumber,
                                        char** instanceName);
int cax_RefNode_GetPoint(cax_ENTITY* owner, int id, cax_Point* point);
