#pragma once
// One picked entity: its record kind (a mesh entity kind, bme_CType 1000 to 1003, or a viewer
// record kind such as 1008; 0 when not given), the instance it belongs to, its index (a global
// element index, a node index, an element face as element x 8 + face, or an encoded element
// edge, bme_EncodedEdge, by the kind of the pick), the side of the pick, its depth along the
// line of sight and the picked point.
#include <cstdint>

#include "app/g3d/g3d_Point.h"

struct gdy_CompositeHitCTX;

class bmg_HitRecord {
public:
    bmg_HitRecord() = default;
    bmg_HitRecord(unsigned instanceId, std::uint32_t index) : m_Instance(instanceId), m_Index(index) {}
    bmg_HitRecord(int type, unsigned instanceId, std::uint32_t index)
        : m_Type(type), m_Instance(instanceId), m_Index(index) {}
    // A record of an entity kind, instance, index and surface type (gdy_SurfType).
    bmg_HitRecord(int type, unsigned instanceId, std::uint32_t index, int surfType)
        : m_Type(type), m_Instance(instanceId), m_Index(index), m_Side(surfType) {}
    // A record of a pick: kind, side and instance from the pick's context.
    bmg_HitRecord(const gdy_CompositeHitCTX& context, std::uint32_t index, double depth, const g3d_Point& point);

    int Type() const { return m_Type; }
    // The mesh entity kind of the record (its record kind).
    int HitKind() const { return m_Type; }
    unsigned InstanceId() const { return m_Instance; }
    std::uint32_t Index() const { return m_Index; }
    std::uint32_t GetIndex() const { return m_Index; }
    int Side() const { return m_Side; }
    // The surface type of the record (its side).
    int SurfType() const { return m_Side; }
    double Depth() const { return m_Depth; }
    // The picked point: the point the pick reported (the origin when it gave none).
    g3d_Point ComputePoint() const { return m_Point; }

    bool operator==(const bmg_HitRecord& o) const {
        return m_Type == o.m_Type && m_Instance == o.m_Instance && m_Index == o.m_Index && m_Side == o.m_Side;
    }

private:
    int m_Type = 0;
    unsigned m_Instance = 0;
    std::uint32_t m_Index = 0;
    int m_Side = 116;
    double m_Depth = 0.0;
    g3d_Point m_Point;
};
