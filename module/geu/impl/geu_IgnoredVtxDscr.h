#pragma once
// geu_IgnoredVtxDscr: the vertex descriptor of a softened vertex. It stores what a vertex
// descriptor stores, under a class id of its own, and finds its vertex among the soft vertices
// of the model's virtual-component integrator instead of among the model's vertices.
#include "geu/impl/geu_VtxDescriptor.h"

class geu_IgnoredVtxDscr : public geu_VtxDescriptor {
public:
    geu_IgnoredVtxDscr() = default;
    explicit geu_IgnoredVtxDscr(const geu_VtxDescriptor* other);
    geu_IgnoredVtxDscr(const gml_VertexGI* vertex, unsigned partInst);
    explicit geu_IgnoredVtxDscr(const gml_BaseIGC<gml_VertexGI>& vertex);
    explicit geu_IgnoredVtxDscr(const cls_ReadVisitor& visitor);
    ~geu_IgnoredVtxDscr() override;

    // The soft vertex; relaxed plays no part.
    gml_GeometricComponent* FindEntityUnique(const gml_GeometricModel* model, bool relaxed) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static constexpr std::uint32_t TypeId() { return 0x032D0013u; }
    static constexpr std::uint32_t ClassVersion = 1135;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    bool operator==(const geu_IgnoredVtxDscr& other) const {
        return geu_VtxDescriptor::operator==(other) && SameId(_entity_id, other._entity_id);
    }
    bool operator!=(const geu_IgnoredVtxDscr& other) const { return !(*this == other); }

    const cls_Uid& IgnoredUid() const { return m_IgnoredUid; }

private:
    cls_Uid m_IgnoredUid;
};
