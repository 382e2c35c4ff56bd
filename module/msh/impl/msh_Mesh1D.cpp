/*
 * Puts a space dimension and a uid of its own on top of msh_Mesh, and leaves all mesh data to the
 * base. Copying, reading and writing each handle the base level first and then this one.
 */
#include "msh/impl/msh_Mesh1D.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "msh/impl/msh_MeshForms.h"

msh_Mesh1D::msh_Mesh1D(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
                       bme_ElementClass** classes, const gsl_Matrix* transform, signed char spaceDim)
    : msh_Mesh(tag, numNodes, coords, numClasses, classes, transform), m_SpaceDim(spaceDim) {}

msh_Mesh1D::msh_Mesh1D(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform,
                       signed char spaceDim)
    : msh_Mesh(tag, nodes, elements, transform), m_SpaceDim(spaceDim) {}

msh_Mesh1D::msh_Mesh1D(const msh_Mesh1D& other) : msh_Mesh(other), m_SpaceDim(other.m_SpaceDim), m_Uid(other.m_Uid) {}

// The base reads through a temporary copy of the visitor, while the dimension and uid of this
// level come from the visitor passed in.
msh_Mesh1D::msh_Mesh1D(const cls_ReadVisitor& visitor)
    : msh_Mesh(cls_ReadVisitor(visitor)), m_SpaceDim(msh_ReadSpaceDim(visitor)), m_Uid(visitor.GetUid()) {}

msh_Mesh1D& msh_Mesh1D::operator=(const msh_Mesh1D& other) {
    msh_Mesh::operator=(other);
    return *this;
}

msh_Mesh1D::~msh_Mesh1D() = default;

void msh_Mesh1D::DBWrite(const cls_WriteVisitor& visitor) const {
    // A false result ends the write here, so the dimension is never stored without its mesh level.
    if (!msh_WriteMeshLevel(visitor, TypeId(), m_Uid, *this)) return;
    msh_WriteSpaceDim(visitor, m_SpaceDim);
}

void msh_Mesh1D::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    msh_AddSpaceDimAttribute(registrar.AddClassMD(
        new cls_TypeAdapter<msh_Mesh1D>("msh_Mesh1D", TypeId(), ClassVersion(), nullptr, msh_Mesh::TypeId())));
}
