#pragma once
// geu_VtxDescriptor: the descriptor of a vertex: on the GT route the vertex of its own entity id
// (no fallback to the parent id), on the point route the vertex at the recorded point.
#include "geu/impl/geu_DotDescriptor.h"

class geu_VtxDescriptor : public geu_DotDescriptor {
public:
    geu_VtxDescriptor() = default;
    explicit geu_VtxDescriptor(const geu_VtxDescriptor* other);
    geu_VtxDescriptor(const geu_VtxDescriptor&) = default;
    geu_VtxDescriptor& operator=(const geu_VtxDescriptor&) = default;
    geu_VtxDescriptor(const gml_VertexGI* vertex, unsigned partInst);
    explicit geu_VtxDescriptor(const gml_BaseIGC<gml_VertexGI>& vertex);
    explicit geu_VtxDescriptor(const cls_ReadVisitor& visitor);
    ~geu_VtxDescriptor() override;

    gml_GeometricComponent* FindEntityUnique(const gml_GeometricModel* model, bool relaxed) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static constexpr std::uint32_t TypeId() { return 0x032D0004u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    gml_VertexGI* FindVertexUnique(const gml_GeometricModel* model);

    // The dot-descriptor parts and the entity ids.
    bool operator==(const geu_VtxDescriptor& other) const;
    bool operator!=(const geu_VtxDescriptor& other) const { return !(*this == other); }

    const cls_Uid& VtxUid() const { return m_VtxUid; }

    // The warning of a vertex not found, straight to the debug printer (flag 813 above 1).
    static void WarnNotFound();

private:
    int FindVertexCandidates(const gml_GeometricModel* model, gml_VertexGI*** out);

    cls_Uid m_VtxUid;
};
