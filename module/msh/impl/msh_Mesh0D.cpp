/*
 * Adds a second discrete-vertex array and a space dimension to the msh_Mesh level, and carries
 * both through copying, storing and reading. The array is owned here and is separate from the one
 * the base holds, so each object deletes its own. Reading depends on order: the base level comes
 * first, because the array's indices are then checked against the node and element counts of the
 * mesh just read. Writing goes base first as well, and this level's fields follow only if the
 * shared mesh-level step reports success.
 */
#include "msh/impl/msh_Mesh0D.h"

#include <memory>
#include <string>

#include "app/bme/bme_ElementData.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_MeshForms.h"

namespace {
const cls_FieldHandle kDvl(1, "dvl");

// The unique_ptr frees the array when a check fails part way; ownership leaves it only after every
// entry has passed. Indices are 0-based, so in a mesh of 8 nodes index 7 passes and 8 fails the
// read. A record without an array gives null, and null entries are skipped.
msh_DiscreteVertexArray* ReadOwnDvl(const cls_ReadVisitor& visitor, const msh_Mesh& mesh) {
    std::unique_ptr<msh_DiscreteVertexArray> dvl(visitor.ReadObject<msh_DiscreteVertexArray>(kDvl));
    if (!dvl) return nullptr;
    for (unsigned i = 0; i < dvl->NumDEntities(); ++i) {
        const msh_DiscreteEntity* e = dvl->DEntity(i);
        if (!e) continue;
        for (unsigned k = 0; k < e->NumNodes(); ++k)
            if (e->NodesIndices()[k] >= mesh.GetNumNodes())
                DBM_FAIL("mesh record: vertex entry " + std::to_string(i) + " names node " +
                         std::to_string(e->NodesIndices()[k]) + " of " + std::to_string(mesh.GetNumNodes()));
        for (unsigned k = 0; k < e->NumElements(); ++k)
            if (e->ElementsIndices()[k] >= mesh.GetNumElems())
                DBM_FAIL("mesh record: vertex entry " + std::to_string(i) + " names element " +
                         std::to_string(e->ElementsIndices()[k]) + " of " + std::to_string(mesh.GetNumElems()));
    }
    return dvl.release();
}
}  // namespace

msh_Mesh0D::msh_Mesh0D(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform)
    : msh_Mesh(tag, nodes, elements, transform) {}

msh_Mesh0D::msh_Mesh0D(const msh_Mesh0D& other)
    : msh_Mesh(other),
      m_SpaceDim(other.m_SpaceDim),
      m_OwnDvl(other.m_OwnDvl ? new msh_DiscreteVertexArray(*other.m_OwnDvl) : nullptr),
      m_Uid(other.m_Uid) {}

// The base must be complete before ReadOwnDvl runs, since that function asks *this for its node
// and element counts.
msh_Mesh0D::msh_Mesh0D(const cls_ReadVisitor& visitor)
    : msh_Mesh(cls_ReadVisitor(visitor)),
      m_SpaceDim(msh_ReadSpaceDim(visitor)),
      m_OwnDvl(ReadOwnDvl(visitor, *this)),
      m_Uid(visitor.GetUid()) {}

msh_Mesh0D& msh_Mesh0D::operator=(const msh_Mesh0D& other) {
    msh_Mesh::operator=(other);
    return *this;
}

msh_Mesh0D::~msh_Mesh0D() { delete m_OwnDvl; }

void msh_Mesh0D::SetOwnDvl(msh_DiscreteVertexArray* array) {
    // Setting the array already held must do nothing, or the delete below would leave the member
    // pointing at freed memory.
    if (array == m_OwnDvl) return;
    delete m_OwnDvl;
    m_OwnDvl = array;
}

void msh_Mesh0D::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!msh_WriteMeshLevel(visitor, TypeId(), m_Uid, *this)) return;
    msh_WriteSpaceDim(visitor, m_SpaceDim);
    visitor.WriteObject(kDvl, m_OwnDvl, msh_DiscreteVertexArray::TypeId());
}

void msh_Mesh0D::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    msh_AddSpaceDimAttribute(registrar.AddClassMD(
                                 new cls_TypeAdapter<msh_Mesh0D>("msh_Mesh0D", TypeId(), ClassVersion(), nullptr,
                                                                 msh_Mesh::TypeId())))
        .AddAttribute(kDvl, cls_AttrObject, msh_DiscreteVertexArray::TypeId(), cls_CollNone);
}
