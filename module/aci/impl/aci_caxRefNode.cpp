/*
 * Gives access to the reference nodes kept in a holder on a body: a call looks up the holder, asks
 * it for a node or a list, and copies the answer into the outputs that are not null. Creation asks
 * for a holder to be made when there is none; the other calls work with what exists. Without a
 * holder, lookups of one node and deletion return 1, while the list, count and existence calls
 * return 0 with empty results.
 */
#include "aci/impl/aci_caxRefNode.h"

#include <cstring>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_RefNode.h"
#include "aci/impl/aci_RefNodeHolder.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/topology.h"

namespace {
ENTITY* BodyOf(cax_BODY* h) { return h ? Acis(h) : nullptr; }

// A new zero-terminated copy for the caller.
char* NewText(const cax_String& s) {
    // An empty text still gets a block of one byte holding the terminator, so the caller receives
    // an array to free in that case too; a text of 3 characters takes 4 bytes.
    const std::size_t n = static_cast<std::size_t>(s.length());
    char* out = static_cast<char*>(mem_OperatorNewThrowBuiltin(n + 1));
    std::memcpy(out, s.ConstGetString(), n);
    out[n] = '\0';
    return out;
}
}  // namespace

int cax_RefNodeHolder_Create(cax_BODY* body, int id, const cax_Point* point, const char* name, int nodeNumber,
                             const char* instanceName) {
    aci_CallFrame frame;
    aci_RefNodeHolder* holder = aci_RefNodeHolder::FindOrCreate(BodyOf(body));
    if (!holder) return 1;
    // A null point places the node at the origin instead of failing the call.
    const cax_Point p = point ? *point : cax_Point{0.0, 0.0, 0.0};
    return holder->AddRefNode(id, p, name, nodeNumber, instanceName) ? 0 : 1;
}

int cax_RefNodeHolder_Delete(cax_BODY* body, int id) {
    aci_CallFrame frame;
    aci_RefNodeHolder* holder = aci_RefNodeHolder::Find(BodyOf(body));
    return holder && holder->DeleteRefNode(id) ? 0 : 1;
}

int cax_RefNodeHolder_GetIds(cax_BODY* body, cax_IntArray* ids) {
    aci_CallFrame frame;
    aci_DynArray<int> list;
    if (const aci_RefNodeHolder* holder = aci_RefNodeHolder::Find(BodyOf(body))) holder->GetIds(list);
    // Written even when there is no holder, so the caller gets an empty array instead of stale
    // contents. What *ids held before is not released here.
    if (ids) *ids = aci_ToCaxIntArray(list);
    return 0;
}

int cax_RefNodeHolder_GetFirst(cax_BODY* body, cax_Point* point, int* id) {
    aci_CallFrame frame;
    const aci_RefNodeHolder* holder = aci_RefNodeHolder::Find(BodyOf(body));
    return holder && holder->GetFirst(point, id) ? 0 : 1;
}

int cax_RefNodeHolder_GetRefNode(cax_BODY* body, cax_Point* point, int id) {
    aci_CallFrame frame;
    const aci_RefNodeHolder* holder = aci_RefNodeHolder::Find(BodyOf(body));
    const aci_RefNode* node = holder ? holder->FindRefNode(id) : nullptr;
    if (!node) return 1;
    if (point) *point = node->GetPoint();
    return 0;
}

int cax_RefNodeHolder_RefNodeCount(cax_BODY* body, int* count) {
    aci_CallFrame frame;
    const aci_RefNodeHolder* holder = aci_RefNodeHolder::Find(BodyOf(body));
    if (count) *count = holder ? holder->RefNodeCount() : 0;
    return 0;
}

int cax_RefNodeHolder_RefNodeExists(cax_BODY* body, int* exists) {
    aci_CallFrame frame;
    const aci_RefNodeHolder* holder = aci_RefNodeHolder::Find(BodyOf(body));
    // The condition is evaluated as a whole before the choice of 1 or 0, so a holder whose nodes
    // have all been deleted counts as having none.
    if (exists) *exists = holder && holder->RefNodeCount() > 0 ? 1 : 0;
    return 0;
}

int cax_RefNodeHolder_GetPoints(cax_BODY* body, cax_PointArray* points, cax_IntArray* ids) {
    aci_CallFrame frame;
    // The holder fills this with heap blocks that this function has to free. They must outlive the
    // conversion below, and they are freed even when the caller passed no points array. Two nodes
    // give 6 reals in points and 2 ids.
    aci_DynArray<void*> blocks;
    aci_DynArray<int> idList;
    if (const aci_RefNodeHolder* holder = aci_RefNodeHolder::Find(BodyOf(body))) holder->GetPoints(blocks, idList);
    if (points) aci_ToCaxPointArray(blocks, points);
    if (ids) *ids = aci_ToCaxIntArray(idList);
    for (int i = 0; i < blocks.Count(); ++i) mem_Free(blocks[i]);
    return 0;
}

int cax_RefNode_GetProperties(cax_BODY* body, int id, cax_Point* point, int* nodeId, int* nodeNumber, char** name,
                              char** instanceName) {
    aci_CallFrame frame;
    const aci_RefNode* node = aci_RefNodeHolder::GetRefNode(BodyOf(body), id);
    if (!node) return 1;
    if (point) *point = node->GetPoint();
    if (nodeId) *nodeId = node->NodeId();
    if (nodeNumber) *nodeNumber = node->NodeNumber();
    // Texts are copied only after the node was found, so a status of 1 leaves nothing to free.
    // Each requested text is a separate block; passing null avoids its allocation.
    if (name) *name = NewText(node->Name());
    if (instanceName) *instanceName = NewText(node->InstanceName());
    return 0;
}

int cax_RefNode_GetFirstNode_Properties(cax_BODY* body, cax_Point* point, int* nodeId, int* nodeNumber,
                                        char** instanceName) {
    aci_CallFrame frame;
    const aci_RefNodeHolder* holder = aci_RefNodeHolder::Find(BodyOf(body));
    // Fetches the node itself, not just point and id as GetFirst does, because the node number and
    // instance name are read from it.
    const aci_RefNode* node = holder ? holder->FirstNode() : nullptr;
    if (!node) return 1;
    if (point) *point = node->GetPoint();
    if (nodeId) *nodeId = node->NodeId();
    if (nodeNumber) *nodeNumber = node->NodeNumber();
    if (instanceName) *instanceName = NewText(node->InstanceName());
    return 0;
}

int cax_RefNode_GetPoint(cax_ENTITY* owner, int id, cax_Point* point) {
    aci_CallFrame frame;
    ENTITY* e = owner ? Acis(owner) : nullptr;
    const aci_RefNode* node = aci_RefNodeHolder::GetRefNode(e, id);
    // The handle is written back before the node is tested, so this happens on both outcomes,
    // whereas *point changes only on success.
    if (owner) *owner = CaxEntity(e);
    if (!node) return 1;
    if (point) *point = node->GetPoint();
    return 0;
}
