#pragma once
// geu_CurvDescriptor: the descriptor of a coedge, found by its parent persistent id on both
// routes (the point route hints the point search with it).
#include "geu/impl/geu_GeomDescriptor.h"
#include "gml/impl/gml_InstanceGC.h"

class gml_CoedgeGI;

class geu_CurvDescriptor : public geu_GeomDescriptor {
public:
    geu_CurvDescriptor() = default;
    explicit geu_CurvDescriptor(const geu_CurvDescriptor* other);
    geu_CurvDescriptor(const geu_CurvDescriptor&) = default;
    geu_CurvDescriptor& operator=(const geu_CurvDescriptor&) = default;
    geu_CurvDescriptor(const gml_CoedgeGI* coedge, int partInst);
    explicit geu_CurvDescriptor(const cls_ReadVisitor& visitor);
    ~geu_CurvDescriptor() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static constexpr std::uint32_t TypeId() { return 0x032D0007u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // The coedge of the parent id (GT route: null when the parent id is null), or the coedge at
    // the recorded point (point route: the descriptor is recorded from it).
    gml_CoedgeGI* FindEntity(const gml_GeometricModel* model);

    bool operator==(const geu_CurvDescriptor& other) const { return geu_GeomDescriptor::operator==(other); }
    bool operator!=(const geu_CurvDescriptor& other) const { return !(*this == other); }

    const cls_Uid& CurvUid() const { return m_CurvUid; }

private:
    cls_Uid m_CurvUid;
};
