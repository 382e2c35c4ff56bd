#pragma once
// aci_RefNodeHolder: the one attribute of a body under which its reference nodes (aci_RefNode)
// hang. Created with the first node, it stays when the last one goes. A kernel copy of the body
// does not duplicate it; CopyOnto duplicates the holder alone, without its nodes.
//
// A search by id gives the first node with the id in the kernel's attribute order; adding a
// node with an id already there replaces that first node.

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_DynArray.h"
#include "cax/impl/cax_Types.h"

class aci_RefNode;

class aci_RefNodeHolder : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_RefNodeHolder, AttribWPJ, 3, "aci_RefNodeHolder")
public:
    explicit aci_RefNodeHolder(ENTITY* owner = nullptr);

    // The body's holder, or null (also for a null body).
    static aci_RefNodeHolder* Find(const ENTITY* body);
    // In a modifying bracket: the body's holder, made when there is none; null when the bracket
    // failed (a null body fails it).
    static aci_RefNodeHolder* FindOrCreate(ENTITY* body);
    // The first node with the id under the body's holder, or null.
    static aci_RefNode* GetRefNode(const ENTITY* body, int id);
    // Find-or-create, then add a node named by the decimal text of nameNumber (node number -1,
    // no instance name). False when a bracket failed.
    static bool CreateNumbered(ENTITY* body, int id, const cax_Point& point, int nameNumber);

    // In a modifying bracket: replaces the first node with the id or adds one. False when the
    // bracket failed.
    bool AddRefNode(int id, const cax_Point& point, const char* name, int nodeNumber, const char* instanceName);
    // In a modifying bracket: loses the first node with the id; true when one went.
    bool DeleteRefNode(int id);
    aci_RefNode* FindRefNode(int id) const;
    // Position and id of the first node; false (outputs untouched) when there is none.
    bool GetFirst(cax_Point* point, int* id) const;
    int RefNodeCount() const;
    void GetIds(aci_DynArray<int>& ids) const;
    // Per node: a new block of three doubles (mem_Malloc; the caller frees it with mem_Free)
    // and the id.
    void GetPoints(aci_DynArray<void*>& points, aci_DynArray<int>& ids) const;
    // Node number of the first node (-1 when there is none).
    int GetFirstNodeNumber() const;
    // Sets the first node's node number when that node has the id; false otherwise.
    bool SetFirstNodeNumber(int id, int nodeNumber);

    aci_RefNode* FirstNode() const;
    static aci_RefNode* NextNode(const aci_RefNode* node);

    bool operator==(const aci_RefNodeHolder& other) const { return this == &other; }
    bool operator!=(const aci_RefNodeHolder& other) const { return this != &other; }

    void copy_owner(ENTITY* copy) override {}
    // A new holder (reserved int copied) on the target; the nodes are not duplicated.
    AttribWPJ* CopyOnto(ENTITY* target) override;

    int HolderReserved() const { return m_reserved; }

private:
    int m_reserved = 0;
};
ENTITY_IS_FUNCTION(aci_RefNodeHolder)
