#pragma once
// geu_DotDescriptor: the descriptor of a vertex, found by its own persistent id (among the
// vertices' parent ids) and, failing that, by its parent id.
#include "geu/impl/geu_GeomDescriptor.h"
#include "gml/impl/gml_InstanceGC.h"

class gml_VertexGI;

class geu_DotDescriptor : public geu_GeomDescriptor {
public:
    geu_DotDescriptor() = default;
    explicit geu_DotDescriptor(const geu_DotDescriptor* other);
    geu_DotDescriptor(const geu_DotDescriptor&) = default;
    geu_DotDescriptor& operator=(const geu_DotDescriptor&) = default;
    geu_DotDescriptor(const gml_VertexGI* vertex, unsigned partInst);
    explicit geu_DotDescriptor(const cls_ReadVisitor& visitor);
    ~geu_DotDescriptor() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static constexpr std::uint32_t TypeId() { return 0x032D0008u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    gml_VertexGI* FindEntity(const gml_GeometricModel* model);

    bool operator==(const geu_DotDescriptor& other) const { return geu_GeomDescriptor::operator==(other); }
    bool operator!=(const geu_DotDescriptor& other) const { return !(*this == other); }

    const cls_Uid& DotUid() const { return m_DotUid; }

private:
    cls_Uid m_DotUid;
};
