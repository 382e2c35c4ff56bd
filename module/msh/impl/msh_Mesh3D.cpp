/*
 * Implements construction, assignment, writing and class registration for a solid mesh, leaving
 * the nodes, elements and transform to msh_Mesh. The class holds one field of its own, an
 * identifier, which the reading constructor takes from the visitor and DBWrite passes on with the
 * type id. Registration names msh_Mesh as the parent type.
 */
#include "msh/impl/msh_Mesh3D.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "msh/impl/msh_MeshForms.h"

msh_Mesh3D::msh_Mesh3D(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
                       bme_ElementClass** classes, const gsl_Matrix* transform)
    : msh_Mesh(tag, numNodes, coords, numClasses, classes, transform) {}

msh_Mesh3D::msh_Mesh3D(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform)
    : msh_Mesh(tag, nodes, elements, transform) {}

msh_Mesh3D::msh_Mesh3D(const msh_Mesh3D& other) : msh_Mesh(other), m_Uid(other.m_Uid) {}

msh_Mesh3D::msh_Mesh3D(const cls_ReadVisitor& visitor) : msh_Mesh(cls_ReadVisitor(visitor)), m_Uid(visitor.GetUid()) {}

// Only the msh_Mesh part is assigned: m_Uid keeps its value here, whereas the copy constructor
// takes over the other mesh's identifier.
msh_Mesh3D& msh_Mesh3D::operator=(const msh_Mesh3D& other) {
    msh_Mesh::operator=(other);
    return *this;
}

msh_Mesh3D::~msh_Mesh3D() = default;

void msh_Mesh3D::DBWrite(const cls_WriteVisitor& visitor) const { msh_WriteMeshLevel(visitor, TypeId(), m_Uid, *this); }

void msh_Mesh3D::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(
        new cls_TypeAdapter<msh_Mesh3D>("msh_Mesh3D", TypeId(), ClassVersion(), nullptr, msh_Mesh::TypeId()));
}
