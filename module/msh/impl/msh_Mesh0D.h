#pragma once
// msh_Mesh0D: a mesh of nodes at vertices. Over msh_Mesh it keeps the dimension of the space the
// mesh lies in and a discrete-vertex array of its own (owned, may be null; apart from the one
// msh_Mesh holds). Persistent (800:10, class version 800, over msh_Mesh 800:9): "spaceDim" and
// "dvl". The space dimension is set by the stored record or SetSpaceDim (3 until then).
#include "msh/impl/msh_Mesh.h"

class msh_Mesh0D : public msh_Mesh {
public:
    msh_Mesh0D(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform);
    // Copies the msh_Mesh part, the space dimension, the uid and its own vertex array (deep).
    msh_Mesh0D(const msh_Mesh0D& other);
    // A stored vertex array that names a node or element outside the mesh fails the read
    // (dbm_DatabaseException).
    explicit msh_Mesh0D(const cls_ReadVisitor& visitor);
    // Assigns the msh_Mesh part only (the space dimension and its own vertex array stay).
    msh_Mesh0D& operator=(const msh_Mesh0D& other);
    ~msh_Mesh0D() override;

    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    signed char SpaceDim() const { return m_SpaceDim; }
    void SetSpaceDim(signed char dim) { m_SpaceDim = dim; }
    // The form's own vertex array; the setter deletes the one it replaces.
    msh_DiscreteVertexArray* OwnDvl() const { return m_OwnDvl; }
    void SetOwnDvl(msh_DiscreteVertexArray* array);
    const cls_Uid& Mesh0DUid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 0x0320000Au; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    signed char m_SpaceDim = 3;
    msh_DiscreteVertexArray* m_OwnDvl = nullptr;
    cls_Uid m_Uid;
};
