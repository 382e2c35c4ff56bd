/*
 * Builds, edits, measures, copies, merges and frees triangle meshes kept as flat arrays in one
 * plain record. Init resets a record and allocates through the two Init*Data calls, the setters
 * fill slots after a range check, and the measuring queries fetch triangle corners through the
 * same checks. Copy and merge start from a zeroed record, and a flag decides whether the native
 * arrays take part, so both record kinds share one implementation. Init has to come first on raw
 * memory, because the later calls free or index whatever pointers they find.
 */
#include "cax/impl/cax_DisplayMesh.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Arrays.h"

namespace {

// Raw storage, null for n below 1. No constructor runs, so T has to be usable as plain bytes, like
// the numbers and pointers stored here.
template <class T>
T* NewArray(int n) {
    if (n <= 0) return nullptr;
    return static_cast<T*>(mem_OperatorNewThrowBuiltin(sizeof(T) * static_cast<std::size_t>(n)));
}

// The zero fill gives slots a defined start: a normal that was never supplied reads (0, 0, 0), and
// an edge record without a chain holds null.
template <class T>
T* NewZeroArray(int n) {
    T* a = NewArray<T>(n);
    if (a) std::memset(static_cast<void*>(a), 0, sizeof(T) * static_cast<std::size_t>(n));
    return a;
}

// Null comes back for a null source as well as for an empty one, so an array the source lacks
// stays absent in the copy.
template <class T>
T* CopyArray(const T* from, int n) {
    if (!from || n <= 0) return nullptr;
    T* a = NewArray<T>(n);
    std::memcpy(static_cast<void*>(a), from, sizeof(T) * static_cast<std::size_t>(n));
    return a;
}

// A grown copy of the array (n old items, `more` zeroed items at the end); the old one is released.
template <class T>
T* GrowArray(T* old, int n, int more) {
    // With n = 6 and more = 3 the result has nine items, the last three zero. If old is null, the
    // first n are zero too, so a missing array comes into being at full length.
    T* a = NewZeroArray<T>(n + more);
    if (old && n > 0) std::memcpy(static_cast<void*>(a), old, sizeof(T) * static_cast<std::size_t>(n));
    mem_Free(old);
    return a;
}

// Each of these three tests covers the range and the one array its callers index next. Other
// arrays of the same group may still be null and are tested where they are used.
bool ValidNode(const cax_DisplayMesh* m, int i) { return m && i >= 0 && i < m->nodeCount && m->positions; }
bool ValidElement(const cax_DisplayMesh* m, int i) { return m && i >= 0 && i < m->elementCount && m->elements; }
bool ValidEdge(const cax_DisplayMesh* m, int i) { return m && i >= 0 && i < m->edgeCount && m->edgeNodeCounts; }

// Narrowing to float keeps about seven significant digits, so a value read back need not equal the
// double that was stored.
void Store3(float* to, const double* from) {
    for (int k = 0; k < 3; ++k) to[k] = from ? static_cast<float>(from[k]) : 0.0f;
}

// Tolerating null on both sides lets cax_Mesh_GetNativeNode pass optional outputs and absent
// arrays straight through.
void Read3(double* to, const float* from) {
    if (!to) return;
    for (int k = 0; k < 3; ++k) to[k] = from ? static_cast<double>(from[k]) : 0.0;
}

// Unchecked: the node must have passed ValidNode first, as it has in Corners.
cax_Point NodePoint(const cax_DisplayMesh* m, int node) {
    const float* p = m->positions + 3 * node;
    return cax_Point{p[0], p[1], p[2]};
}

// The three corners of an element, false when the element or one of its corners is invalid.
bool Corners(const cax_DisplayMesh* m, int element, cax_Point out[3]) {
    if (!ValidElement(m, element)) return false;
    for (int k = 0; k < 3; ++k) {
        // The element setters store node indices without testing them, so the test happens here,
        // before the index addresses positions. Corners already written stay in out when a later
        // one fails, so out counts only on true.
        const int n = m->elements[3 * element + k];
        if (!ValidNode(m, n)) return false;
        out[k] = NodePoint(m, n);
    }
    return true;
}

// Overwrites the three pointers without freeing them, so it belongs right after
// cax_DisplayMesh_Init, which nulls them. The start values are not all zero, hence the loop
// instead of a zero fill.
void InitNativeArrays(cax_DisplayMesh* m) {
    const int n = m->nodeCount;
    m->nativeKinds = NewArray<int>(n);
    m->nativeEntities = NewArray<void*>(n);
    m->nativeParams = NewArray<double>(n);
    for (int i = 0; i < n; ++i) {
        m->nativeKinds[i] = cax_kMeshNodeKindInit;
        m->nativeEntities[i] = nullptr;
        m->nativeParams[i] = cax_kMeshNodeParamInit;
    }
}

// Exhaustion shows as null here, which Merge and CopyRecord pass on to their callers. The zero
// fill makes every count 0 and every pointer null.
cax_DisplayMesh* NewRecord() {
    void* block = mem_Malloc(sizeof(cax_DisplayMesh));
    if (!block) return nullptr;
    std::memset(block, 0, sizeof(cax_DisplayMesh));
    return static_cast<cax_DisplayMesh*>(block);
}

const cax_DisplayMesh* MeshAt(const cax_VoidArray* meshes, int i) {
    return static_cast<const cax_DisplayMesh*>(meshes->items[i]);
}

// Works in two passes: the first sums the counts so the result is allocated once at its final
// size, the second copies each mesh in behind the ones before it. The inputs are only read. A null
// or empty list gives an empty record, not null.
cax_DisplayMesh* Merge(const cax_VoidArray* meshes, bool withNative) {
    int nodes = 0, elements = 0, edges = 0;
    const int count = (meshes && meshes->items) ? meshes->count : 0;
    for (int i = 0; i < count; ++i) {
        const cax_DisplayMesh* m = MeshAt(meshes, i);
        if (!m) continue;
        nodes += m->nodeCount > 0 ? m->nodeCount : 0;
        elements += m->elementCount > 0 ? m->elementCount : 0;
        edges += m->edgeCount > 0 ? m->edgeCount : 0;
    }
    cax_DisplayMesh* out = NewRecord();
    if (!out) return nullptr;
    if (withNative)
        cax_Mesh_Init(out, nodes, elements, edges);
    else
        cax_DisplayMesh_Init(out, nodes, elements, edges);

    // Write positions in the result, running on from mesh to mesh. With meshes of 4 and 3 nodes,
    // the second starts at nodeOffset 4, so its triangle (0, 1, 2) becomes (4, 5, 6).
    int nodeOffset = 0, elementAt = 0, edgeAt = 0;
    bool refTaken = false;
    for (int i = 0; i < count; ++i) {
        const cax_DisplayMesh* m = MeshAt(meshes, i);
        if (!m) continue;
        const int mn = m->nodeCount > 0 ? m->nodeCount : 0;
        for (int e = 0; e < m->elementCount && m->elements; ++e, ++elementAt)
            for (int k = 0; k < 3; ++k) out->elements[3 * elementAt + k] = m->elements[3 * e + k] + nodeOffset;
        for (int e = 0; e < m->edgeCount && m->edgeNodeCounts; ++e, ++edgeAt) {
            const int n = m->edgeNodeCounts[e];
            // The result gets a chain of its own, while the entity pointer is shared with the
            // source. The returned list is null for an empty chain, which the loop condition below
            // allows for.
            int* list = cax_DisplayMesh_SetEdgeData(out, edgeAt, n, m->edgeEntities ? m->edgeEntities[e] : nullptr);
            const int* from = m->edgeNodes ? m->edgeNodes[e] : nullptr;
            for (int k = 0; k < n && list; ++k) list[k] = from ? from[k] + nodeOffset : nodeOffset;
        }
        // Init sized the target arrays from the same counts, so they exist whenever mn is
        // positive. Normals, params or flags the source lacks keep their zeros.
        if (mn > 0 && m->positions) {
            std::memcpy(out->positions + 3 * nodeOffset, m->positions, sizeof(float) * 3 * static_cast<std::size_t>(mn));
            if (m->normals)
                std::memcpy(out->normals + 3 * nodeOffset, m->normals, sizeof(float) * 3 * static_cast<std::size_t>(mn));
            if (m->params)
                std::memcpy(out->params + 3 * nodeOffset, m->params, sizeof(float) * 3 * static_cast<std::size_t>(mn));
            if (m->nodeFlags)
                std::memcpy(out->nodeFlags + nodeOffset, m->nodeFlags, sizeof(int) * static_cast<std::size_t>(mn));
            // Native values are taken over only if all three arrays are there; otherwise the nodes
            // keep the defaults written by cax_Mesh_Init.
            if (withNative && m->nativeKinds && m->nativeEntities && m->nativeParams) {
                for (int k = 0; k < mn; ++k) {
                    out->nativeKinds[nodeOffset + k] = m->nativeKinds[k];
                    out->nativeEntities[nodeOffset + k] = m->nativeEntities[k];
                    out->nativeParams[nodeOffset + k] = m->nativeParams[k];
                }
            }
        }
        // Init left hasSingular at 0 and common at 1, so a single input is enough to flip either.
        // The reference point comes from the first mesh in the list that has one.
        if (m->hasSingular == 1) out->hasSingular = 1;
        if (m->common == 0) out->common = 0;
        if (!refTaken && m->refPointSet == 1) {
            out->refPointSet = 1;
            out->refPoint = m->refPoint;
            refTaken = true;
        }
        // Advanced last, because all copying above needs the offset of the meshes before this one.
        // It moves on even if positions is null, which keeps the indices in step with the summed
        // node count.
        nodeOffset += mn;
    }
    return out;
}

// The arrays are duplicated, but entity pointers are copied as pointers and still refer to the
// same objects. Fields not assigned here keep the zeros of NewRecord, which is how a plain copy
// ends up with null native arrays.
cax_DisplayMesh* CopyRecord(const cax_DisplayMesh* m, int copyEntities, bool withNative) {
    if (!m) return nullptr;
    cax_DisplayMesh* out = NewRecord();
    if (!out) return nullptr;
    const int n = m->nodeCount > 0 ? m->nodeCount : 0;
    const int el = m->elementCount > 0 ? m->elementCount : 0;
    const int ed = m->edgeCount > 0 ? m->edgeCount : 0;
    out->nodeCount = n;
    out->positions = CopyArray(m->positions, 3 * n);
    out->normals = CopyArray(m->normals, 3 * n);
    out->nodeFlags = CopyArray(m->nodeFlags, n);
    out->params = CopyArray(m->params, 3 * n);
    out->elementCount = el;
    out->elements = CopyArray(m->elements, 3 * el);
    out->edgeCount = ed;
    if (ed > 0) {
        out->edgeNodeCounts = NewZeroArray<int>(ed);
        out->edgeNodes = NewZeroArray<int*>(ed);
        out->edgeEntities = NewZeroArray<ENTITY*>(ed);
        for (int e = 0; e < ed; ++e) {
            const int c = m->edgeNodeCounts ? m->edgeNodeCounts[e] : 0;
            out->edgeNodeCounts[e] = c;
            // Each chain needs its own copy: Delete frees chains record by record, so a shared one
            // would be released twice.
            out->edgeNodes[e] = (m->edgeNodes && c > 0) ? CopyArray(m->edgeNodes[e], c) : nullptr;
            if (copyEntities && m->edgeEntities) out->edgeEntities[e] = m->edgeEntities[e];
        }
    }
    out->refPointSet = m->refPointSet;
    out->hasSingular = m->hasSingular;
    out->refPoint = m->refPoint;
    out->common = m->common;
    out->initReal = m->initReal;
    if (withNative) {
        // CopyArray passes null through, so a plain mesh copied this way stays without native
        // arrays.
        out->nativeKinds = CopyArray(m->nativeKinds, n);
        out->nativeEntities = CopyArray(m->nativeEntities, n);
        out->nativeParams = CopyArray(m->nativeParams, n);
    }
    return out;
}

}  // namespace

// --- building -----------------------------------------------------------------------------------

int cax_DisplayMesh_Init(cax_DisplayMesh* mesh, int nodeCount, int elementCount, int edgeCount) {
    if (!mesh) return 1;
    mesh->initReal = -1.0;
    mesh->refPointSet = 0;
    mesh->hasSingular = 0;
    mesh->common = 1;
    mesh->refPoint = cax_Point{0.0, 0.0, 0.0};
    // Pointers are overwritten, not freed, so a record that already owns arrays would lose them
    // here. They must be null before the two calls at the end, which free what they find.
    mesh->nativeKinds = nullptr;
    mesh->nativeEntities = nullptr;
    mesh->nativeParams = nullptr;
    // A record being initialised holds no arrays yet (its memory may be anything).
    mesh->positions = mesh->normals = mesh->params = nullptr;
    mesh->nodeFlags = mesh->elements = nullptr;
    mesh->edgeCount = 0;
    mesh->edgeNodeCounts = nullptr;
    mesh->edgeEntities = nullptr;
    mesh->edgeNodes = nullptr;
    cax_DisplayMesh_InitNodeElementData(mesh, nodeCount, elementCount);
    cax_DisplayMesh_InitEdgeData(mesh, edgeCount);
    return 0;
}

// The Init*Data calls replace the record's arrays: the earlier ones are released.
int cax_DisplayMesh_InitNodeElementData(cax_DisplayMesh* mesh, int nodeCount, int elementCount) {
    if (!mesh) return 1;
    mem_Free(mesh->positions);
    mem_Free(mesh->normals);
    mem_Free(mesh->params);
    mem_Free(mesh->nodeFlags);
    mem_Free(mesh->elements);
    // The clamped count is stored first and the sizes are read back from it: 4 nodes give 12
    // floats per array and 4 flags, while -1 is stored as 0 and gives null arrays.
    mesh->nodeCount = nodeCount > 0 ? nodeCount : 0;
    mesh->positions = NewZeroArray<float>(3 * mesh->nodeCount);
    mesh->normals = NewZeroArray<float>(3 * mesh->nodeCount);
    mesh->params = NewZeroArray<float>(3 * mesh->nodeCount);
    mesh->nodeFlags = NewZeroArray<int>(mesh->nodeCount);
    mesh->elementCount = elementCount > 0 ? elementCount : 0;
    mesh->elements = NewZeroArray<int>(3 * mesh->elementCount);
    return 0;
}

int cax_DisplayMesh_InitEdgeData(cax_DisplayMesh* mesh, int edgeCount) {
    if (!mesh) return 1;
    // Chains go before the array that holds their pointers, and while edgeCount still has the old
    // value; the new count is stored only afterwards.
    if (mesh->edgeNodes)
        for (int e = 0; e < mesh->edgeCount; ++e) mem_Free(mesh->edgeNodes[e]);
    mem_Free(mesh->edgeNodes);
    mem_Free(mesh->edgeNodeCounts);
    mem_Free(mesh->edgeEntities);
    mesh->edgeCount = edgeCount > 0 ? edgeCount : 0;
    mesh->edgeNodeCounts = NewZeroArray<int>(mesh->edgeCount);
    mesh->edgeEntities = NewZeroArray<ENTITY*>(mesh->edgeCount);
    mesh->edgeNodes = NewZeroArray<int*>(mesh->edgeCount);
    return 0;
}

// The list stays owned by the mesh and starts zeroed, so every entry names node 0 until the caller
// fills it. A count of 0 also returns null, although entity and count have been stored, so null
// alone does not prove a bad index.
int* cax_DisplayMesh_SetEdgeData(cax_DisplayMesh* mesh, int edge, int nodeCount, ENTITY* entity) {
    if (!ValidEdge(mesh, edge) || !mesh->edgeNodes || !mesh->edgeEntities) return nullptr;
    if (nodeCount < 0) nodeCount = 0;
    mesh->edgeEntities[edge] = entity;
    mesh->edgeNodeCounts[edge] = nodeCount;
    mem_Free(mesh->edgeNodes[edge]);
    mesh->edgeNodes[edge] = NewZeroArray<int>(nodeCount);
    return mesh->edgeNodes[edge];
}

// Node indices are stored as given, so triangles can be set before their nodes exist. The
// geometric queries check them when reading.
int cax_DisplayMesh_SetElement(cax_DisplayMesh* mesh, int element, int n0, int n1, int n2) {
    if (!ValidElement(mesh, element)) return 1;
    int* e = mesh->elements + 3 * element;
    e[0] = n0;
    e[1] = n1;
    e[2] = n2;
    return 0;
}

int cax_DisplayMesh_SetNode(cax_DisplayMesh* mesh, int node, const double* position, const double* normal,
                            const double* params) {
    if (!ValidNode(mesh, node) || !position) return 1;
    Store3(mesh->positions + 3 * node, position);
    if (mesh->normals) Store3(mesh->normals + 3 * node, normal);
    if (mesh->params) Store3(mesh->params + 3 * node, params);
    // Because the flag is cleared here, cax_DisplayMesh_MarkSingularNodes has to run after the
    // nodes are set.
    if (mesh->nodeFlags) mesh->nodeFlags[node] = 0;
    return 0;
}

// Every node array is moved to a new block, so pointers into the old ones go stale and each append
// copies all earlier nodes. When the count is known beforehand, Init followed by SetNode avoids
// that.
int cax_DisplayMesh_AddNode(cax_DisplayMesh* mesh, const double* position, const double* normal,
                            const double* params) {
    if (!mesh || !position) return 1;
    const int n = mesh->nodeCount > 0 ? mesh->nodeCount : 0;
    mesh->positions = GrowArray(mesh->positions, 3 * n, 3);
    mesh->normals = GrowArray(mesh->normals, 3 * n, 3);
    mesh->params = GrowArray(mesh->params, 3 * n, 3);
    mesh->nodeFlags = GrowArray(mesh->nodeFlags, n, 1);
    // A cax_Mesh keeps one native entry per node.
    if (mesh->nativeKinds || mesh->nativeEntities || mesh->nativeParams) {
        mesh->nativeKinds = GrowArray(mesh->nativeKinds, n, 1);
        mesh->nativeEntities = GrowArray(mesh->nativeEntities, n, 1);
        mesh->nativeParams = GrowArray(mesh->nativeParams, n, 1);
        // The zeros from GrowArray are not the start values of a native entry, so the new slot is
        // written explicitly.
        mesh->nativeKinds[n] = cax_kMeshNodeKindInit;
        mesh->nativeEntities[n] = nullptr;
        mesh->nativeParams[n] = cax_kMeshNodeParamInit;
    }
    // The count is raised before SetNode is called, whose range test would otherwise refuse index
    // n.
    mesh->nodeCount = n + 1;
    return cax_DisplayMesh_SetNode(mesh, n, position, normal, params);
}

// Only entities change; node counts and chains stay. A list shorter than the edge records leaves
// the remaining entities as they were.
int cax_DisplayMesh_ResetCoedges(cax_DisplayMesh* mesh, const cax_ENTITY_LIST* list) {
    if (!mesh || !list) return 1;
    for (int i = 0; i < list->count && list->items; ++i) {
        if (!ValidEdge(mesh, i) || !mesh->edgeEntities) break;
        mesh->edgeEntities[i] = list->items[i];
    }
    return 0;
}

int cax_DisplayMesh_AddEdgeNodes(cax_DisplayMesh* mesh, int sourceEdge, int targetEdge) {
    if (!ValidEdge(mesh, sourceEdge) || !ValidEdge(mesh, targetEdge) || !mesh->edgeNodes) return 1;
    const int ns = mesh->edgeNodeCounts[sourceEdge];
    const int nt = mesh->edgeNodeCounts[targetEdge];
    // The joined list is complete before the old one is freed, so source and target may be the
    // same record. Nothing is merged at the joint: target (5, 6) and source (6, 7) give (5, 6, 6,
    // 7).
    int* list = NewZeroArray<int>(ns + nt);
    for (int k = 0; k < nt && mesh->edgeNodes[targetEdge]; ++k) list[k] = mesh->edgeNodes[targetEdge][k];
    for (int k = 0; k < ns && mesh->edgeNodes[sourceEdge]; ++k) list[nt + k] = mesh->edgeNodes[sourceEdge][k];
    mem_Free(mesh->edgeNodes[targetEdge]);
    mesh->edgeNodes[targetEdge] = list;
    mesh->edgeNodeCounts[targetEdge] = ns + nt;
    return 0;
}

// Component 1 of node 4 sits at params[13]. The comparison is strict, so a tol of 0 marks nothing,
// and it uses the stored float, so tol should exceed single-precision rounding. Flags set earlier
// are kept.
int cax_DisplayMesh_MarkSingularNodes(cax_DisplayMesh* mesh, double value, int component, double tol) {
    if (!mesh || component < 0 || component > 2) return 1;
    for (int i = 0; i < mesh->nodeCount && mesh->params && mesh->nodeFlags; ++i)
        if (std::fabs(static_cast<double>(mesh->params[3 * i + component]) - value) < tol) mesh->nodeFlags[i] = 1;
    mesh->hasSingular = 1;
    return 0;
}

// --- queries --------------------------------------------------------------------------------------

bool cax_DisplayMesh_IsNodeInterior(const cax_DisplayMesh* mesh, int node) {
    // Walks the chains on every call, so the cost grows with their total length. The node index is
    // not range-checked: one that occurs in no chain answers true, even outside the mesh.
    if (!mesh || !mesh->edgeNodeCounts || !mesh->edgeNodes) return true;
    for (int e = 0; e < mesh->edgeCount; ++e) {
        const int* list = mesh->edgeNodes[e];
        for (int k = 0; list && k < mesh->edgeNodeCounts[e]; ++k)
            if (list[k] == node) return false;
    }
    return true;
}

int cax_DisplayMesh_GetElementInfo(const cax_DisplayMesh* mesh, int element, cax_Point* a, cax_Point* b,
                                   cax_Point* c) {
    // Collecting into a local array first keeps the caller's outputs untouched when a corner turns
    // out invalid.
    cax_Point p[3];
    if (!Corners(mesh, element, p)) return 1;
    if (a) *a = p[0];
    if (b) *b = p[1];
    if (c) *c = p[2];
    return 0;
}

// Corners (0, 0, 0), (3, 0, 0) and (0, 3, 0) give (1, 1, 0). The origin can also be a genuine
// centroid, so a caller that must detect a bad element needs the status of
// cax_DisplayMesh_GetElementInfo.
cax_Point cax_DisplayMesh_GetElementCentroid(cax_Point* out, const cax_DisplayMesh* mesh, int element) {
    cax_Point p[3];
    cax_Point c{0.0, 0.0, 0.0};
    if (Corners(mesh, element, p))
        c = cax_Point{(p[0].x + p[1].x + p[2].x) / 3.0, (p[0].y + p[1].y + p[2].y) / 3.0,
                      (p[0].z + p[1].z + p[2].z) / 3.0};
    if (out) *out = c;
    return c;
}

double cax_DisplayMesh_GetElementArea(const cax_DisplayMesh* mesh, int element) {
    cax_Point p[3];
    if (!Corners(mesh, element, p)) return 0.0;
    // For u = (3, 0, 0) and v = (0, 4, 0) the cross product is (0, 0, 12) and the area 6. Only its
    // length is used, so the order of the corners does not affect the sign.
    const double ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, uz = p[1].z - p[0].z;
    const double vx = p[2].x - p[0].x, vy = p[2].y - p[0].y, vz = p[2].z - p[0].z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

// Invalid elements add 0 instead of making the whole sum fail.
double cax_DisplayMesh_GetArea(const cax_DisplayMesh* mesh) {
    double sum = 0.0;
    for (int e = 0; mesh && e < mesh->elementCount; ++e) sum += cax_DisplayMesh_GetElementArea(mesh, e);
    return sum;
}

// Areas are not negative, so the sum cannot drop back below the limit and stopping early is
// correct. The test is strict: areas 2 and 3 give 0 for limit 5 and 1 for limit 4.
int cax_DisplayMesh_AreaGreaterThan(const cax_DisplayMesh* mesh, double limit) {
    double sum = 0.0;
    for (int e = 0; mesh && e < mesh->elementCount; ++e) {
        sum += cax_DisplayMesh_GetElementArea(mesh, e);
        if (sum > limit) return 1;
    }
    return 0;
}

void cax_DisplayMeshGetCentroidPoints(const cax_DisplayMesh* mesh, cax_PointArray* out) {
    if (!out) return;
    if (!mesh || mesh->elementCount <= 0) {
        out->count = 0;
        return;
    }
    *out = cax_CreatePointArray(3 * mesh->elementCount);
    // Element 2 fills values 6 to 8. An invalid element writes (0, 0, 0) instead of being skipped,
    // so positions keep matching element indices.
    for (int e = 0; e < mesh->elementCount; ++e) {
        const cax_Point c = cax_DisplayMesh_GetElementCentroid(nullptr, mesh, e);
        out->values[3 * e] = c.x;
        out->values[3 * e + 1] = c.y;
        out->values[3 * e + 2] = c.z;
    }
}

// Compares pointers, so a null entity finds the first record without one, for instance in a copy
// made without entities.
int cax_DisplayMesh_FindEdge(const cax_DisplayMesh* mesh, const ENTITY* entity) {
    if (!mesh || !mesh->edgeEntities) return -1;
    for (int e = 0; e < mesh->edgeCount; ++e)
        if (mesh->edgeEntities[e] == entity) return e;
    return -1;
}

// A miss returns the edge count, not the -1 of cax_DisplayMesh_FindEdge, so success is tested as
// result < edgeCount. The list handed out goes stale once that record's chain is replaced or the
// mesh is deleted.
int cax_DisplayMesh_GetEdgeNodes(const cax_DisplayMesh* mesh, const ENTITY* entity, cax_IntArray* out) {
    const int e = cax_DisplayMesh_FindEdge(mesh, entity);
    if (e < 0) {
        if (out) *out = cax_IntArray{0, nullptr};
        return mesh ? mesh->edgeCount : 0;
    }
    if (out) *out = cax_IntArray{mesh->edgeNodeCounts[e], mesh->edgeNodes ? mesh->edgeNodes[e] : nullptr};
    return e;
}

// --- copying, merging, freeing ------------------------------------------------------------------

cax_DisplayMesh* cax_DisplayMesh_Copy(const cax_DisplayMesh* mesh, int copyEntities) {
    return CopyRecord(mesh, copyEntities, false);
}

cax_DisplayMesh* cax_DisplayMesh_AddMeshes(const cax_VoidArray* meshes) { return Merge(meshes, false); }

// Chains are freed before the array holding them, and the record last, since its fields are read
// until then. Entities are not owned by the mesh and are left alone.
int cax_DisplayMesh_Delete(cax_DisplayMesh* mesh) {
    if (!mesh) return 0;
    mem_Free(mesh->positions);
    mem_Free(mesh->normals);
    mem_Free(mesh->params);
    mem_Free(mesh->nodeFlags);
    mem_Free(mesh->nativeKinds);
    mem_Free(mesh->nativeEntities);
    mem_Free(mesh->nativeParams);
    mem_Free(mesh->elements);
    if (mesh->edgeNodes)
        for (int e = 0; e < mesh->edgeCount; ++e) mem_Free(mesh->edgeNodes[e]);
    mem_Free(mesh->edgeNodes);
    mem_Free(mesh->edgeNodeCounts);
    mem_Free(mesh->edgeEntities);
    mem_Free(mesh);
    return 0;
}

// --- cax_Mesh -------------------------------------------------------------------------------------

int cax_Mesh_Init(cax_Mesh* mesh, int nodeCount, int elementCount, int edgeCount, int) {
    if (!mesh) return 1;
    cax_DisplayMesh_Init(mesh, nodeCount, elementCount, edgeCount);
    // Has to follow the base Init, which nulls the native pointers. The test reads the clamped
    // count, so a negative argument allocates nothing.
    if (mesh->nodeCount > 0) InitNativeArrays(mesh);
    return 0;
}

int cax_Mesh_SetNativeNode(cax_Mesh* mesh, int node, const double* position, const double* normal,
                           const double* params, int kind, void* entity, const double* param) {
    // Position, normal and params are stored before the native arrays are tested, so a plain
    // display mesh answers 1 with those values already changed.
    if (cax_DisplayMesh_SetNode(mesh, node, position, normal, params) != 0) return 1;
    if (!mesh->nativeKinds || !mesh->nativeEntities || !mesh->nativeParams) return 1;
    mesh->nativeKinds[node] = kind;
    mesh->nativeEntities[node] = entity;
    // With *param = 0.5, kind 1 stores 0.5 and kind 2 stores -1e8.
    mesh->nativeParams[node] = (kind == 1 && param) ? *param : cax_kMeshNodeParamNone;
    return 0;
}

int cax_Mesh_GetNativeNode(const cax_Mesh* mesh, int node, double* position, double* normal, double* params,
                           int* kind, void** entity, double* param) {
    // On a bad index no output is written. Coordinates are widened floats, so a stored 0.1 comes
    // back as roughly 0.100000001.
    if (!ValidNode(mesh, node)) return 1;
    Read3(position, mesh->positions + 3 * node);
    Read3(normal, mesh->normals ? mesh->normals + 3 * node : nullptr);
    Read3(params, mesh->params ? mesh->params + 3 * node : nullptr);
    if (kind) *kind = mesh->nativeKinds ? mesh->nativeKinds[node] : cax_kMeshNodeKindInit;
    if (entity) *entity = mesh->nativeEntities ? mesh->nativeEntities[node] : nullptr;
    if (param) *param = mesh->nativeParams ? mesh->nativeParams[node] : cax_kMeshNodeParamInit;
    return 0;
}

int cax_Mesh_GetNode(const cax_Mesh* mesh, int node, double* position) {
    if (!ValidNode(mesh, node)) return 1;
    Read3(position, mesh->positions + 3 * node);
    return 0;
}

// The indices come back as stored, without a check that such nodes exist.
int cax_Mesh_GetElementIds(const cax_Mesh* mesh, int element, int* n0, int* n1, int* n2) {
    if (!ValidElement(mesh, element)) return 1;
    const int* e = mesh->elements + 3 * element;
    if (n0) *n0 = e[0];
    if (n1) *n1 = e[1];
    if (n2) *n2 = e[2];
    return 0;
}

// Corner 1 of element 2 is slot 7. The corner is checked, the node index is not.
int cax_Mesh_SetNodeIdAtElemIdIndex(cax_Mesh* mesh, int element, int corner, int node) {
    if (!ValidElement(mesh, element) || corner < 0 || corner > 2) return 1;
    mesh->elements[3 * element + corner] = node;
    return 0;
}

int cax_Mesh_SetElement(cax_Mesh* mesh, int element, int n0, int n1, int n2) {
    return cax_DisplayMesh_SetElement(mesh, element, n0, n1, n2);
}

// The shared Delete also frees the native arrays, so neither record kind needs its own release
// path.
int cax_Mesh_Delete(cax_Mesh* mesh) { return cax_DisplayMesh_Delete(mesh); }

cax_Mesh* cax_Mesh_Copy(const cax_Mesh* mesh, int copyEntities) { return CopyRecord(mesh, copyEntities, true); }

cax_Mesh* cax_Mesh_AddMeshes(const cax_VoidArray* meshes) { return Merge(meshes, true); }
