/*
 * Implements a mesh of type bme_MESH_ORPHAN that adds an element size, an id and a regeneration
 * snapshot to gme_Mesh. The mesh owns the snapshot through a raw pointer: StoreRegenerationData or
 * the copy constructor creates it, TransferRegenerationData takes it over from another mesh, and
 * the destructor deletes it. Reading and writing go through the visitors, base class first.
 */
#include "ome/impl/ome_Mesh.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "gme/impl/gme_RegenerationData.h"

namespace {
// Reading, writing and registration share this handle, so a change here reaches all three.
const cls_FieldHandle kPartElemSize(0, "partElemSize");
}  // namespace

ome_Mesh::ome_Mesh() : gme_Mesh(bme_MESH_ORPHAN) {}

ome_Mesh::ome_Mesh(const bme_Mesh& record, unsigned tag) : gme_Mesh(record, tag) { SetMeshType(bme_MESH_ORPHAN); }

ome_Mesh::ome_Mesh(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
                   bme_ElementClass** classes, unsigned spaceDim, const gsl_Matrix* transform)
    : gme_Mesh(tag, numNodes, coords, numClasses, classes, bme_MESH_ORPHAN, spaceDim, transform) {}

ome_Mesh::ome_Mesh(unsigned tag, bme_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform)
    : gme_Mesh(tag, nodes, elements, bme_MESH_ORPHAN, transform) {}

ome_Mesh::ome_Mesh(const ome_Mesh& other, unsigned tag)
    : gme_Mesh(other, tag), m_PartElemSize(other.m_PartElemSize), m_OmeUid(other.m_OmeUid) {
    // Copied in depth because each mesh deletes its own snapshot.
    if (other.m_Regen) m_Regen = new gme_RegenerationData(*other.m_Regen);
}

ome_Mesh::ome_Mesh(const cls_ReadVisitor& visitor)
    : gme_Mesh(cls_ReadVisitor(visitor)), m_PartElemSize(visitor.Read(kPartElemSize, 0.0)),
      m_OmeUid(visitor.GetUid()) {}

ome_Mesh::~ome_Mesh() { ClearRegenerationData(); }

bme_Mesh* ome_Mesh::Clone() const { return new ome_Mesh(*this, Tag()); }

void ome_Mesh::StoreRegenerationData() {
    // A held snapshot is kept, not refreshed; ClearRegenerationData has to come first to take a
    // new one.
    if (m_Regen) return;
    m_Regen = new gme_RegenerationData(*this);
    if (m_Regen->NodeCount() == 0) ClearRegenerationData();
}

void ome_Mesh::ClearRegenerationData() {
    delete m_Regen;
    m_Regen = nullptr;
}

const gme_RegenerationData* ome_Mesh::RegenerationData() const { return m_Regen; }

void ome_Mesh::TransferRegenerationData(ome_Mesh* from) {
    // Without the self test, the clear below would delete the very snapshot that is to be moved.
    if (!from || from == this) return;
    ClearRegenerationData();
    // If the source holds none, this mesh ends up with none either, its old one being gone
    // already.
    m_Regen = from->m_Regen;
    from->m_Regen = nullptr;
}

void ome_Mesh::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OmeUid)) return;
    {
        // The inner scope ends the base class's visitor before this class writes its own
        // attribute.
        cls_WriteVisitor base(visitor, gme_Mesh::TypeId());
        gme_Mesh::DBWrite(base);
    }
    visitor.Write(kPartElemSize, m_PartElemSize);
}

void ome_Mesh::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ome_Mesh>("ome_Mesh", TypeId(), ClassVersion(), nullptr, gme_Mesh::TypeId()))
        .AddAttribute(kPartElemSize, 10, 1, 0);
}
