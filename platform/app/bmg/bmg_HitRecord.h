#pragma once
// One picked mesh entity: the instance it belongs to and its index (a global element index,
// a node index, or an encoded element edge, bme_EncodedEdge, by the kind of the pick).
#include <cstdint>

class bmg_HitRecord {
public:
    bmg_HitRecord() = default;
    bmg_HitRecord(unsigned instanceId, std::uint32_t index) : m_Instance(instanceId), m_Index(index) {}
    unsigned InstanceId() const { return m_Instance; }
    std::uint32_t Index() const { return m_Index; }
    std::uint32_t GetIndex() const { return m_Index; }

private:
    unsigned m_Instance = 0;
    std::uint32_t m_Index = 0;
};
