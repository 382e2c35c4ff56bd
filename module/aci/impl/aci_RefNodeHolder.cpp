/*
 * Manages the reference nodes of a body, which hang as attributes on a holder that is itself an
 * attribute of the body. The static functions go from body to holder, and the members then walk
 * the holder's own attribute chain with FirstNode and NextNode. Adding and deleting run inside a
 * modifying kernel bracket, whose failure becomes the false or null result. No node count or index
 * is stored, so each query walks the chain afresh.
 */
#include "aci/impl/aci_RefNodeHolder.h"

#include <cstring>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_RefNode.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_RefNodeHolder, AttribWPJ, AttribWPJ::Subtypes())

aci_RefNodeHolder::aci_RefNodeHolder(ENTITY* owner) : AttribWPJ(owner) {}

aci_RefNodeHolder* aci_RefNodeHolder::Find(const ENTITY* body) {
    if (!body) return nullptr;
    return static_cast<aci_RefNodeHolder*>(find_leaf_attrib(body, TypeNumber()));
}

aci_RefNodeHolder* aci_RefNodeHolder::FindOrCreate(ENTITY* body) {
    aci_RefNodeHolder* holder = nullptr;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // Raised inside the bracket, so a null body ends as a failed bracket and a null result.
        if (!body) sys_error(kernel_err::NULL_ENTITY);
        holder = static_cast<aci_RefNodeHolder*>(find_attrib(body, AttribWPJ::TypeNumber(), TypeNumber()));
        if (!holder) holder = new aci_RefNodeHolder(body);
    });
    // holder may already be set when the bracket fails, so the outcome decides and not the
    // pointer.
    return bracket.Failed() ? nullptr : holder;
}

aci_RefNode* aci_RefNodeHolder::GetRefNode(const ENTITY* body, int id) {
    const aci_RefNodeHolder* holder = Find(body);
    return holder ? holder->FindRefNode(id) : nullptr;
}

bool aci_RefNodeHolder::CreateNumbered(ENTITY* body, int id, const cax_Point& point, int nameNumber) {
    // Finding the holder and adding the node run in two brackets, one after the other.
    aci_RefNodeHolder* holder = FindOrCreate(body);
    if (!holder) return false;
    const cax_String name(nameNumber);
    return holder->AddRefNode(id, point, name.ConstGetString(), -1, "");
}

aci_RefNode* aci_RefNodeHolder::FirstNode() const {
    return static_cast<aci_RefNode*>(find_leaf_attrib(this, aci_RefNode::TypeNumber()));
}

aci_RefNode* aci_RefNodeHolder::NextNode(const aci_RefNode* node) {
    return static_cast<aci_RefNode*>(find_next_leaf_attrib(node));
}

bool aci_RefNodeHolder::AddRefNode(int id, const cax_Point& point, const char* name, int nodeNumber,
                                   const char* instanceName) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // The old node goes before the new one is made; afterwards the search by id could no
        // longer be sure to pick the old one.
        if (aci_RefNode* old = FindRefNode(id)) old->lose();
        new aci_RefNode(this, id, point.x, point.y, point.z, name, nodeNumber, instanceName);
    });
    return !bracket.Failed();
}

bool aci_RefNodeHolder::DeleteRefNode(int id) {
    bool deleted = false;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        if (aci_RefNode* node = FindRefNode(id)) {
            node->lose();
            deleted = true;
        }
    });
    // deleted is set before the bracket ends, so a later failure must still turn the answer into
    // false.
    return deleted && !bracket.Failed();
}

aci_RefNode* aci_RefNodeHolder::FindRefNode(int id) const {
    for (aci_RefNode* n = FirstNode(); n; n = NextNode(n))
        if (n->NodeId() == id) return n;
    return nullptr;
}

bool aci_RefNodeHolder::GetFirst(cax_Point* point, int* id) const {
    const aci_RefNode* n = FirstNode();
    if (!n) return false;
    if (point) *point = n->GetPoint();
    if (id) *id = n->NodeId();
    return true;
}

int aci_RefNodeHolder::RefNodeCount() const {
    int count = 0;
    for (const aci_RefNode* n = FirstNode(); n; n = NextNode(n)) ++count;
    return count;
}

void aci_RefNodeHolder::GetIds(aci_DynArray<int>& ids) const {
    for (const aci_RefNode* n = FirstNode(); n; n = NextNode(n)) ids.Append(n->NodeId());
}

void aci_RefNodeHolder::GetPoints(aci_DynArray<void*>& points, aci_DynArray<int>& ids) const {
    for (ATTRIB* a = find_attrib(this, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(), aci_RefNode::TypeNumber());
         a; a = find_next_attrib(a, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(), aci_RefNode::TypeNumber())) {
        const aci_RefNode* n = static_cast<const aci_RefNode*>(a);
        double* block = static_cast<double*>(mem_Malloc(3 * sizeof(double)));
        // A failed allocation skips both appends, so points[i] and ids[i] keep belonging to the
        // same node. The arrays may then be shorter than RefNodeCount.
        if (!block) continue;
        block[0] = n->X();
        block[1] = n->Y();
        block[2] = n->Z();
        points.Append(block);
        ids.Append(n->NodeId());
    }
}

int aci_RefNodeHolder::GetFirstNodeNumber() const {
    const aci_RefNode* n = FirstNode();
    // The result -1 can also come from an existing node that has no mesh node number.
    return n ? n->NodeNumber() : -1;
}

bool aci_RefNodeHolder::SetFirstNodeNumber(int id, int nodeNumber) {
    aci_RefNode* n = FirstNode();
    // Only the first node is compared: with ids 5 and 8 in the chain, asking for 8 returns false
    // and changes nothing.
    if (!n || n->NodeId() != id) return false;
    n->SetNodeNumber(nodeNumber);
    return true;
}

AttribWPJ* aci_RefNodeHolder::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    // The duplicate is made without an owner and gets one by the move, so the source holder stays
    // on its own body.
    aci_RefNodeHolder* copy = DuplicateUnowned<aci_RefNodeHolder>();
    copy->move(target);
    return copy;
}

// Record part: the reserved int.
void aci_RefNodeHolder::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
    write_int(m_reserved);
}

// Only the holder's own field is read here; the nodes have records of their own.
void aci_RefNodeHolder::RestorePart() {
    AttribWPJ::RestorePart();
    m_reserved = read_int();
}
