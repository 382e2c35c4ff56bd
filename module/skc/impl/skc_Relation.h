#pragma once
// skc_Relation: what the solver holds as a dimension node between sketch entities: the
// dimensions (skc_Dim) and the geometric constraints (skc_Constraint). The node is never copied.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omi/omi_BlkBitVect.h"
#include "skc/impl/skc_Enums.h"
#include "solver2d/DCM_Solver.h"

class skc_Entity;
class skc_Sketch;

class cls_ReadVisitor;
class cls_WriteVisitor;

class skc_Relation : public mem_AllocationOperators {
public:
    static constexpr std::uint32_t TypeId() { return 0x352000Au; }
    // The stored record (skc_StoredRelations.cpp). A copy keeps its source's persistent ids;
    // RenewUids gives every class level fresh ones.
    explicit skc_Relation(const cls_ReadVisitor& visitor);
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;
    virtual void RenewUids();

    // No node, id -1, VALID.
    skc_Relation() = default;
    // Id and status copied; no node; a fresh uid.
    skc_Relation(const skc_Relation& other);
    skc_Relation& operator=(const skc_Relation&) = delete;
    virtual ~skc_Relation();

    virtual bool AlwaysTrue() const { return true; }
    virtual int NmrEntities() const = 0;
    virtual skc_Entity* GetEntity(int index) const = 0;
    virtual std::uint32_t DynTypeId() const { return TypeId(); }

    int GetID() const { return m_Id; }
    void SetID(int id) { m_Id = id; }
    DCM_node GetDcmNode() const { return m_Node; }
    void SetDcmNode(DCM_node node) { m_Node = node; }
    skc_RelationStatus GetStatus() const { return m_Status; }
    void SetStatus(skc_RelationStatus status) { m_Status = status; }
    const cls_Uid& Uid() const { return m_Uid; }

    // 0 every entity selected (vertices by the vertex set, other entities by the curve set),
    // 1 some but not all, 2 none or no entity.
    int ClassifySelection(const skc_Sketch& sketch, const omi_BlkBitVect& vertexIds,
                          const omi_BlkBitVect& curveIds) const;

private:
    DCM_node m_Node = nullptr;
    int m_Id = -1;
    skc_RelationStatus m_Status = skc_RelationStatus::VALID;
    cls_Uid m_Uid;
};
