#pragma once
// The typed hit record of one picked b-rep entity of a part instance: the entity kind, the
// instance, the displayed body, the entity's 1-based index in its model (for an edge, the edge's
// number), the side or end picked (gdy_SurfType; 116 none) and whether the pick excluded the
// entities of lower dimension on it. Arrays of hit records hand them around as gdy_HitRecord
// pointers.
#include <cstdint>

#include "app/gdy/gdy_HitRecord.h"
#include "app/mem/mem_AllocationOperators.h"

class gml_GeometricComponent;

class brp_HitRecord : public gdy_HitRecord, public mem_AllocationOperators {
public:
    // The entity kinds (brp_CType).
    enum brp_CType : int {
        VERTEX = 1000,
        EDGE = 1001,
        FACE = 1002,
        CELL = 1003,
        BODY = 1004,
        ALL_BODIES = 1005,
        REF_POINT = 1006,
        NONE = 1007,
    };
    // The record kind of geometry hits (gdy_HitRecType).
    static constexpr int kKind = 1000;

    brp_HitRecord(brp_CType type, unsigned instanceId, unsigned bodyId, unsigned index, int side);
    // A hit on the component: body id 1, its index (an edge's number for a coedge), the type of
    // its kind (NONE for null), the code as the side.
    brp_HitRecord(const gml_GeometricComponent* component, unsigned instanceId, int side);
    brp_HitRecord(const brp_HitRecord&) = default;
    brp_HitRecord& operator=(const brp_HitRecord&) = default;
    ~brp_HitRecord() override;

    gdy_HitRecord* CopyRecord() const override { return new brp_HitRecord(*this); }
    bool ExcludedLowerDimEntity() const override { return m_Excluded; }
    int GetSurfType() const override { return m_Side; }

    virtual unsigned InstanceId() const { return m_InstanceId; }
    brp_CType Type() const { return m_Type; }
    unsigned BodyId() const { return m_BodyId; }
    unsigned Index() const { return m_Index; }
    int Side() const { return m_Side; }
    bool HasSide() const { return m_Sided; }
    void SetExcludedLowerDimEntity(bool excluded) { m_Excluded = excluded; }

    bool operator==(const brp_HitRecord& other) const;
    bool operator!=(const brp_HitRecord& other) const { return !(*this == other); }

private:
    brp_CType m_Type;
    unsigned m_InstanceId;
    unsigned m_BodyId;
    unsigned m_Index;
    int m_Side;
    bool m_Sided;
    bool m_Excluded = false;
};
