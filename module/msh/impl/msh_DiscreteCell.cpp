/*
 * Ties a list of nodes and a list of elements to one geometric cell, which is held both as a
 * pointer and as an index. Of these two only the index is stored, so after reading, Rewire has to
 * look the cell up again; UpdateIdFromPtr works the other way and refreshes the index from the
 * pointer. The data setters take over the arrays passed to them. A reference point must be set
 * after the cell, because setting the cell clears the point flag.
 */
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_Mesh.h"

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/mem/mem_Alloc.h"
#include "gme/impl/gme_Utils.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_Cell.h"

namespace {
const cls_FieldHandle kCellId(0, "gCellId");

}  // namespace

msh_DiscreteCell::msh_DiscreteCell() = default;

msh_DiscreteCell::msh_DiscreteCell(const msh_DiscreteCell& other)
    : msh_DiscreteEntity(other), m_Cell(other.m_Cell), m_GCellId(other.m_GCellId), m_CellUid(other.m_CellUid) {}

msh_DiscreteCell::msh_DiscreteCell(const cls_ReadVisitor& visitor)
    : msh_DiscreteEntity(cls_ReadVisitor(visitor)),
      m_GCellId(static_cast<int>(visitor.Read(kCellId, 0u))),
      m_CellUid(visitor.GetUid()) {}

msh_DiscreteCell::~msh_DiscreteCell() = default;

void msh_DiscreteCell::RemoveAndRewireNodeIds(const cow_List<int>& oldToNew) {
    RemoveAndRewireNodeIdsUnique(oldToNew);
}

bool msh_DiscreteCell::Rewire(const ftr_FeatureList* features, unsigned evalIndex) {
    const gml_GeometricComponent* found = nullptr;
    bool byPoint = false;
    const bool ok = FindComponent(features, evalIndex, CELL_TYPE, m_GCellId, found, byPoint);
    // The pointer is overwritten whether or not the search succeeded, so the previous cell is not
    // kept after a failure.
    m_Cell = static_cast<const gml_CellGI*>(found);
    if (!ok) return false;
    // A match made by the reference point is accepted only if the listed indices are also found in
    // the mesh; other matches need no such check.
    return !byPoint || AreIndicesInMesh(features, evalIndex);
}

void msh_DiscreteCell::UpdateIdFromPtr() {
    if (m_Cell) m_GCellId = m_Cell->GetGCIndex();
}

bool msh_DiscreteCell::UpdateBackPointer() {
    const gml_GeometricComponent* child = gml_GetChildsBackPointer(m_Cell);
    // Without a child the pointer and the index both stay as they were.
    if (!child) return false;
    m_Cell = static_cast<const gml_CellGI*>(child);
    UpdateIdFromPtr();
    return true;
}

void msh_DiscreteCell::SetGCell(const gml_CellGI* cell) {
    m_Cell = cell;
    if (cell) {
        m_GCellId = cell->GetGCIndex();
        if (cell->Model()) SetGmPid(static_cast<unsigned>(cell->Model()->GetPID()));
    }
    SetPointFlag(false);
}

void msh_DiscreteCell::SetDataMembers(const gml_CellGI* cell, unsigned numNodes, unsigned numElements,
                                      unsigned* nodes, unsigned* elements) {
    ClearIndices();
    SetIndices(numNodes, numElements, nodes, elements);
    SetGCell(cell);
}

void msh_DiscreteCell::SetDataMembers(const gml_CellGI* cell, const gsl_Point& point, unsigned numNodes,
                                      unsigned numElements, unsigned* nodes, unsigned* elements) {
    SetDataMembers(cell, numNodes, numElements, nodes, elements);
    SetPoint(point);
}

void msh_DiscreteCell::SetGCellToVTChild() {
    if (!m_Cell || !m_Cell->IsVirtual()) return;
    // A cell that reports itself virtual but is not a vtp_Cell is left in place.
    if (const auto* virtualCell = dynamic_cast<const vtp_Cell*>(m_Cell)) m_Cell = virtualCell->Child();
}

void msh_DiscreteCell::SetFromMesh3D(const msh_Mesh* mesh) {
    if (!mesh) return;
    const unsigned n = mesh->GetNumNodes();
    const unsigned e = mesh->GetElementData().GetNumElems();
    SetIndices(n, e, msh_SequenceIndices(n), msh_SequenceIndices(e));
}

void msh_DiscreteCell::RecomputeNodesFromElements(const bme_Mesh* mesh) {
    if (!mesh) return;
    unsigned count = 0;
    unsigned* nodes = gme_GetNodeIdsFromElem(mesh, ElementsIndices(), NumElements(), count);
    SetNodesIndices(count, nodes);
    // When no node is found, the array is released here.
    if (count == 0) mem_Free(nodes);
}

bool msh_DiscreteCell::operator==(const msh_DiscreteCell& o) const {
    if (this == &o) return true;
    // Elements are compared position by position, so the same elements in another order count as
    // different.
    if (NumElements() != o.NumElements() || m_Cell != o.m_Cell) return false;
    for (unsigned i = 0; i < NumElements(); ++i)
        if (ElementsIndices()[i] != o.ElementsIndices()[i]) return false;
    return true;
}

msh_DiscreteCell& msh_DiscreteCell::operator=(const msh_DiscreteCell& o) {
    if (*this == o) return *this;
    msh_DiscreteEntity::operator=(o);
    m_CellUid = o.m_CellUid;
    m_Cell = o.m_Cell;
    m_GCellId = o.m_GCellId;
    return *this;
}

void msh_DiscreteCell::DBWrite(const cls_WriteVisitor& visitor) const {
    // The point is settled while the cell pointer is at hand, since the pointer itself does not go
    // into the record.
    EnsurePoint(m_Cell);
    // A false result ends the write here, before the base level and the cell id.
    if (!visitor.StartWrite(TypeId(), m_CellUid)) return;
    {
        cls_WriteVisitor base(visitor, msh_DiscreteEntity::TypeId());
        msh_DiscreteEntity::DBWrite(base);
    }
    visitor.Write(kCellId, static_cast<unsigned>(m_GCellId));
}

void msh_DiscreteCell::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // The handle is the one the reading constructor and DBWrite use, so all three have to change
    // together.
    registrar
        .AddClassMD(new cls_TypeAdapter<msh_DiscreteCell>("msh_DiscreteCell", ClassVersion(),
                                                          msh_DiscreteEntity::TypeId()))
        .AddAttribute(kCellId, 7, 1, 0);
}
