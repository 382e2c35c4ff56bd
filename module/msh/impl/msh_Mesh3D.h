#pragma once
// msh_Mesh3D: a mesh of solid elements in cells. Persistent (800:13, class version 800, over
// msh_Mesh 800:9) with no attributes of its own.
#include "msh/impl/msh_Mesh.h"

class msh_Mesh3D : public msh_Mesh {
public:
    msh_Mesh3D(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
               bme_ElementClass** classes, const gsl_Matrix* transform);
    msh_Mesh3D(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform);
    msh_Mesh3D(const msh_Mesh3D& other);
    explicit msh_Mesh3D(const cls_ReadVisitor& visitor);
    msh_Mesh3D& operator=(const msh_Mesh3D& other);
    ~msh_Mesh3D() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    const cls_Uid& Mesh3DUid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 0x0320000Du; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cls_Uid m_Uid;
};
