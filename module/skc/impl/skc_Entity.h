#pragma once
// skc_Entity: everything of a sketch the solver sees as geometry (vertices and curves). Each
// entity knows its id in its sketch table, its validity and draw type, the status the solver
// last reported, and the solver node it has in its sketch's dimension system. The node and the
// system are never copied: a copy or an assignment starts outside any dimension system.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/mem/mem_AllocationOperators.h"
#include "skc/impl/skc_Enums.h"
#include "solver2d/DCM_Solver.h"

class gsl_Matrix;
class gsl_Point;
class skc_Sketch;

class cls_ReadVisitor;
class cls_WriteVisitor;

class skc_Entity : public mem_AllocationOperators {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520009u; }
    // The stored record (skc_StoredEntities.cpp). A copy keeps its source's persistent ids;
    // RenewUids gives every class level fresh ones.
    explicit skc_Entity(const cls_ReadVisitor& visitor);
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;
    virtual void RenewUids();

    // UD and FG, every flag false, id 0, no node.
    skc_Entity() = default;
    // Copies the id, flags, status, draw type and uid; node and system stay null.
    skc_Entity(const skc_Entity& other);
    // As the copy, but the uid stays this entity's own; node and system become null.
    skc_Entity& operator=(const skc_Entity& other);
    virtual ~skc_Entity();

    // Gives the entity a geometry node when the sketch has a dimension system (nothing else).
    virtual void AddToDcm(skc_Sketch& sketch);
    // Moves the entity by a rigid transform of the solver; the base does nothing.
    virtual void ApplyTransform(const gsl_Matrix& transform);
    virtual gsl_Point GetMidPoint() const = 0;
    virtual std::uint32_t DynTypeId() const { return TypeId(); }

    int GetID() const { return m_Id; }
    void SetID(int id) { m_Id = id; }
    bool IsOK() const { return m_Ok; }
    void SetOK(bool ok) { m_Ok = ok; }
    skc_DrawType GetDrawType() const { return m_DrawType; }
    void SetDrawType(skc_DrawType type) { m_DrawType = type; }
    skc_Status GetStatus() const { return m_Status; }
    void SetStatus(skc_Status status) { m_Status = status; }
    bool IsInternalEntity() const { return m_Internal; }
    void SetInternal(bool internal) { m_Internal = internal; }
    bool GetMovedFlag() const { return m_IsMoved; }
    void SetMovedFlag(bool moved) { m_IsMoved = moved; }

    DCM_node GetDcmNode() const { return m_Node; }
    void SetDcmNode(DCM_node node) { m_Node = node; }
    DCM_system GetDcmSystem() const { return m_System; }
    void SetDcmSystem(DCM_system system) { m_System = system; }
    // The solver reports the entity's node fixed in the sketch's dimension system.
    bool IsFixed(const skc_Sketch& sketch) const;

    const cls_Uid& Uid() const { return m_Uid; }

    // Id, validity, node, internal flag, status, draw type and moved flag.
    bool operator==(const skc_Entity& other) const;

private:
    DCM_node m_Node = nullptr;
    int m_Id = 0;
    bool m_Ok = false;
    DCM_system m_System = nullptr;
    bool m_IsMoved = false;
    skc_Status m_Status = skc_Status::UD;
    bool m_Internal = false;
    skc_DrawType m_DrawType = skc_DrawType::FG;
    cls_Uid m_Uid;
};
