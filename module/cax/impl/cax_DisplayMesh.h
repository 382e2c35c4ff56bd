#pragma once
// Display meshes of the flat interface: the facets of a face or an edge, and the small triangle
// meshes exchanged with the kernel-side mesh operations. Nodes carry a position, a normal and
// surface parameters (single-precision), a flag (0 ordinary, 1 singular); elements are triangles
// (three node indices); edge records are node chains along the boundary, each tagged with the
// kernel entity (coedge or edge) it lies on. Indices start at 0.
//
// A cax_Mesh is the same record with three further per-node arrays tying each node to its native
// entity (kind, entity, native parameter); they are null in a plain display mesh.
//
// Memory: the record comes from mem_Malloc, every array from the application's array allocation
// (mem_OperatorNewThrowBuiltin, which throws on exhaustion); cax_DisplayMesh_Delete releases all
// of them and the record with mem_Free. Functions that return a record hand it to the caller.
//
// Index arguments are checked: an out-of-range index changes nothing (status 1, or the empty
// answer stated per function). No function runs a kernel call frame.

#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_Types.h"

class ENTITY;

struct cax_DisplayMesh {
    int nodeCount;
    float* positions;       // 3 per node
    float* normals;         // 3 per node (zero where none was supplied)
    int* nodeFlags;         // 1 per node: 0 ordinary, 1 singular
    float* params;          // 3 per node: surface parameters (zero where none were supplied)
    int elementCount;
    int* elements;          // 3 node indices per triangle
    int edgeCount;
    int* edgeNodeCounts;    // per edge record
    int** edgeNodes;        // per edge record: its node indices in order (null until set)
    ENTITY** edgeEntities;  // per edge record: the coedge or edge the chain lies on
    int refPointSet;        // 1 when refPoint is set (the face point found by the faceter)
    int hasSingular;        // 1 when some node is marked singular
    cax_Point refPoint;     // (0, 0, 0) until set
    int common;             // 1 at initialisation; a merge keeps 1 only when every input has 1
    double initReal;        // -1.0 at initialisation; copied with the record
    // cax_Mesh only (null otherwise): per node.
    int* nativeKinds;       // 3 at initialisation
    void** nativeEntities;  // null at initialisation
    double* nativeParams;   // -1000.0 at initialisation; -1e8 for a node of kind other than 1
};

typedef cax_DisplayMesh cax_Mesh;

// Native values of the cax_Mesh nodes.
inline constexpr int cax_kMeshNodeKindInit = 3;
inline constexpr double cax_kMeshNodeParamInit = -1000.0;
inline constexpr double cax_kMeshNodeParamNone = -1e8;

// --- building. Counts below 1 give null arrays. All return 0, or 1 for a null record or an
// out-of-range index.
// Init takes a record whose memory may be anything; InitNodeElementData and InitEdgeData replace
// the arrays of an initialised record (the earlier ones are released).
int cax_DisplayMesh_Init(cax_DisplayMesh* mesh, int nodeCount, int elementCount, int edgeCount);
int cax_DisplayMesh_InitNodeElementData(cax_DisplayMesh* mesh, int nodeCount, int elementCount);
int cax_DisplayMesh_InitEdgeData(cax_DisplayMesh* mesh, int edgeCount);
// Stores the entity and count of edge record i and gives it a new node list of that length
// (released first when the record had one), returned for the caller to fill; null on a bad index.
int* cax_DisplayMesh_SetEdgeData(cax_DisplayMesh* mesh, int edge, int nodeCount, ENTITY* entity);
int cax_DisplayMesh_SetElement(cax_DisplayMesh* mesh, int element, int n0, int n1, int n2);
// position, normal and params are three doubles each; a null normal or params is taken as zero.
// The node's flag is cleared.
int cax_DisplayMesh_SetNode(cax_DisplayMesh* mesh, int node, const double* position, const double* normal,
                            const double* params);
// Appends a node (flag 0); the node arrays (and the native arrays of a cax_Mesh, with their
// initial values) grow by one.
int cax_DisplayMesh_AddNode(cax_DisplayMesh* mesh, const double* position, const double* normal,
                            const double* params);
// The entity of edge record i becomes item i of the list (items beyond the edge count are
// ignored).
int cax_DisplayMesh_ResetCoedges(cax_DisplayMesh* mesh, const cax_ENTITY_LIST* list);
// The target record's node list becomes its own nodes followed by the source's (the source is
// unchanged).
int cax_DisplayMesh_AddEdgeNodes(cax_DisplayMesh* mesh, int sourceEdge, int targetEdge);
// Every node whose parameter component (0 to 2) lies within tol of value gets flag 1; the
// record's singular flag becomes 1.
int cax_DisplayMesh_MarkSingularNodes(cax_DisplayMesh* mesh, double value, int component, double tol);

// --- queries
// False when the node occurs in some edge record's node list; true otherwise.
bool cax_DisplayMesh_IsNodeInterior(const cax_DisplayMesh* mesh, int node);
// The three corners of element i; status 1 (outputs untouched) for a bad element or corner.
int cax_DisplayMesh_GetElementInfo(const cax_DisplayMesh* mesh, int element, cax_Point* a, cax_Point* b,
                                   cax_Point* c);
// The average of the three corners, written and returned ((0, 0, 0) for a bad element).
cax_Point cax_DisplayMesh_GetElementCentroid(cax_Point* out, const cax_DisplayMesh* mesh, int element);
// Half the length of (b - a) x (c - a); 0 for a bad element.
double cax_DisplayMesh_GetElementArea(const cax_DisplayMesh* mesh, int element);
double cax_DisplayMesh_GetArea(const cax_DisplayMesh* mesh);
// 1 as soon as the running sum of element areas exceeds the limit, 0 when it never does.
int cax_DisplayMesh_AreaGreaterThan(const cax_DisplayMesh* mesh, double limit);
// The centroid of every element, in order, into a new point array (count 3 x elements); for a
// mesh without elements only the count is set, to 0.
void cax_DisplayMeshGetCentroidPoints(const cax_DisplayMesh* mesh, cax_PointArray* out);
// Index of the first edge record of the entity, or -1.
int cax_DisplayMesh_FindEdge(const cax_DisplayMesh* mesh, const ENTITY* entity);
// Node count and node list (owned by the mesh, not copied) of the first edge record of the
// entity, or 0 and null; returns that record's index, or the edge count when none matches.
int cax_DisplayMesh_GetEdgeNodes(const cax_DisplayMesh* mesh, const ENTITY* entity, cax_IntArray* out);

// --- copying, merging, freeing
// A new record with copies of every node, element and edge array; the edge entities are copied
// when copyEntities is non-zero, else left null. No native arrays.
cax_DisplayMesh* cax_DisplayMesh_Copy(const cax_DisplayMesh* mesh, int copyEntities);
// A new record holding every node, element and edge record of the listed meshes (null entries
// skipped) once, node indices shifted by the nodes of the meshes before.
cax_DisplayMesh* cax_DisplayMesh_AddMeshes(const cax_VoidArray* meshes);
// Releases every array and the record; a null record is ignored. Returns 0.
int cax_DisplayMesh_Delete(cax_DisplayMesh* mesh);

// --- cax_Mesh
// cax_DisplayMesh_Init, then (for a positive node count) kind 3, no entity and parameter
// -1000.0 for every node. The last argument is not used.
int cax_Mesh_Init(cax_Mesh* mesh, int nodeCount, int elementCount, int edgeCount, int unused = 0);
// Stores the node (null normal or params: zero), flag 0, the kind, the entity, and the parameter
// read through `param` when the kind is 1 (-1e8 otherwise, or when param is null).
int cax_Mesh_SetNativeNode(cax_Mesh* mesh, int node, const double* position, const double* normal,
                           const double* params, int kind, void* entity, const double* param);
// Any output may be null. A node without native arrays answers kind 3, no entity, -1000.0.
int cax_Mesh_GetNativeNode(const cax_Mesh* mesh, int node, double* position, double* normal, double* params,
                           int* kind, void** entity, double* param);
int cax_Mesh_GetNode(const cax_Mesh* mesh, int node, double* position);
int cax_Mesh_GetElementIds(const cax_Mesh* mesh, int element, int* n0, int* n1, int* n2);
int cax_Mesh_SetNodeIdAtElemIdIndex(cax_Mesh* mesh, int element, int corner, int node);
int cax_Mesh_SetElement(cax_Mesh* mesh, int element, int n0, int n1, int n2);
int cax_Mesh_Delete(cax_Mesh* mesh);
// cax_DisplayMesh_Copy plus copies of the native arrays the record has.
cax_Mesh* cax_Mesh_Copy(const cax_Mesh* mesh, int copyEntities);
// As cax_DisplayMesh_AddMeshes, with the native values merged too (defaults for nodes of meshes
// without native arrays).
cax_Mesh* cax_Mesh_AddMeshes(const cax_VoidArray* meshes);
