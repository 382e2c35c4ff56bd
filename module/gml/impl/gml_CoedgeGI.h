#pragma once
// gml_CoedgeGI: the interface object of one kernel coedge of a geometric model; it also answers
// for the coedge's edge and curve.

#include "gml/impl/gml_GeometricComponent.h"

class gml_CoedgeGI : public gml_GeometricComponent {
public:
    gml_CoedgeGI(gml_GeometricModel& model, cax_ENTITY entity);
    ~gml_CoedgeGI() override;

    // A new coedge over `entity` in `model` with a copy of this coedge's display mesh (rewired),
    // this coedge as its original and its persistent ids.
    gml_GeometricComponent* Clone(gml_GeometricModel& model, cax_ENTITY entity) const override;
    int GetGdyType() const override { return 11; }
    unsigned TypeMask() const override { return 0x4000u; }
    gml_CompType CompType() const override { return COEDGE_TYPE; }
    // Base, then the start and end vertex persistent ids of the other coedge.
    void CopyPersIds(const gml_GeometricComponent* other) override;
    bool IsBodyCandidate() const override { return IsWire(); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x032E0009u; }

    // The next partner on the same edge (its interface object), or null.
    virtual gml_CoedgeGI* NextOnEdge() const;
    // The edge belongs to a wire / to a sheet only / bounds solid material.
    virtual bool IsWire() const;
    virtual bool IsShell() const;
    virtual bool IsSolid() const;

    cax_PersId GetStartPersId() const { return m_StartPersId; }
    cax_PersId GetEndPersId() const { return m_EndPersId; }
    void SetStartPersId(const cax_PersId& id) { m_StartPersId = id; }
    void SetEndPersId(const cax_PersId& id) { m_EndPersId = id; }

private:
    cax_PersId m_StartPersId{0, 0};
    cax_PersId m_EndPersId{0, 0};
};
