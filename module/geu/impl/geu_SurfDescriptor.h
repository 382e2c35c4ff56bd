#pragma once
// geu_SurfDescriptor: the descriptor of a face, found by its own persistent id and, failing
// that, by its parent id.
#include "geu/impl/geu_GeomDescriptor.h"
#include "gml/impl/gml_InstanceGC.h"

class gml_FaceGI;

class geu_SurfDescriptor : public geu_GeomDescriptor {
public:
    geu_SurfDescriptor() = default;
    explicit geu_SurfDescriptor(const geu_SurfDescriptor* other);
    geu_SurfDescriptor(const geu_SurfDescriptor&) = default;
    geu_SurfDescriptor& operator=(const geu_SurfDescriptor&) = default;
    geu_SurfDescriptor(const gml_FaceGI* face, int partInst);
    explicit geu_SurfDescriptor(const gml_BaseIGC<gml_FaceGI>& face);
    explicit geu_SurfDescriptor(const cls_ReadVisitor& visitor);
    ~geu_SurfDescriptor() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    static constexpr std::uint32_t TypeId() { return 0x032D0006u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // GT route: null for a null entity id, else the face of the entity id (among own ids),
    // failing that of the parent id (among parent ids). Point route: the face at the point.
    gml_FaceGI* FindEntity(const gml_GeometricModel* model);

    bool operator==(const geu_SurfDescriptor& other) const { return geu_GeomDescriptor::operator==(other); }
    bool operator!=(const geu_SurfDescriptor& other) const { return !(*this == other); }

    const cls_Uid& SurfUid() const { return m_SurfUid; }

private:
    cls_Uid m_SurfUid;
};
