#pragma once
// msh_Mesh1D: a mesh of line elements on edges. Over msh_Mesh it keeps the dimension of the space
// the mesh lies in. Persistent (800:11, class version 800, over msh_Mesh 800:9): "spaceDim".
#include "msh/impl/msh_Mesh.h"

class msh_Mesh1D : public msh_Mesh {
public:
    msh_Mesh1D(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
               bme_ElementClass** classes, const gsl_Matrix* transform, signed char spaceDim);
    msh_Mesh1D(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform,
               signed char spaceDim);
    msh_Mesh1D(const msh_Mesh1D& other);
    explicit msh_Mesh1D(const cls_ReadVisitor& visitor);
    // Assigns the msh_Mesh part only (the space dimension stays).
    msh_Mesh1D& operator=(const msh_Mesh1D& other);
    ~msh_Mesh1D() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    signed char SpaceDim() const { return m_SpaceDim; }
    void SetSpaceDim(signed char dim) { m_SpaceDim = dim; }
    const cls_Uid& Mesh1DUid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 0x0320000Bu; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    signed char m_SpaceDim = 3;
    cls_Uid m_Uid;
};
