#pragma once
// msh_DiscreteCell: the solid elements of a mesh that fill one geometric cell, with their nodes.
// Persistent (800:16, version 800): "gCellId"; the cell pointer is null after reading until
// Rewire or UpdateBackPointer finds it.

#include "app/ddb/DDB_DeepCopy.h"
#include "msh/impl/msh_DiscreteEntity.h"

class bme_Mesh;
class msh_Mesh;
class gml_CellGI;

class msh_DiscreteCell : public msh_DiscreteEntity {
public:
    msh_DiscreteCell();
    // The copy keeps the uid.
    msh_DiscreteCell(const msh_DiscreteCell& other);
    explicit msh_DiscreteCell(const cls_ReadVisitor& visitor);
    ~msh_DiscreteCell() override;

    // Renumbers, dropping the nodes mapped below 0 and the repeats of a new index.
    void RemoveAndRewireNodeIds(const cow_List<int>& oldToNew) override;
    bool Rewire(const ftr_FeatureList* features, unsigned evalIndex) override;
    void UpdateIdFromPtr() override;
    bool UpdateBackPointer() override;
    int GCId() const override { return m_GCellId; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // A copy made through the stored form (every object and record id new), typed as this class;
    // the caller owns it.
    msh_DiscreteCell* DeepCopy() const { return static_cast<msh_DiscreteCell*>(DDB_DeepCopyPtr(this, DynTypeId())); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 0x03200010u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    const gml_CellGI* GCell() const { return m_Cell; }
    // Sets the cell (its index and gmPid when not null); the point counts as unset.
    void SetGCell(const gml_CellGI* cell);
    // Takes over both arrays, then sets the cell as SetGCell does; the second form ends by
    // setting the reference point.
    void SetDataMembers(const gml_CellGI* cell, unsigned numNodes, unsigned numElements, unsigned* nodes,
                        unsigned* elements);
    void SetDataMembers(const gml_CellGI* cell, const gsl_Point& point, unsigned numNodes, unsigned numElements,
                        unsigned* nodes, unsigned* elements);
    // A virtual cell is replaced by the cell it stands over (the index is kept).
    void SetGCellToVTChild();
    // Every node and element of the (solid) mesh, in order (the cell is kept).
    void SetFromMesh3D(const msh_Mesh* mesh);
    // The distinct nodes of the listed elements, in ascending order.
    void RecomputeNodesFromElements(const bme_Mesh* mesh);

    // Same object, or equal element counts, cell pointers and element lists.
    bool operator==(const msh_DiscreteCell& other) const;
    bool operator!=(const msh_DiscreteCell& other) const { return !(*this == other); }
    msh_DiscreteCell& operator=(const msh_DiscreteCell& other);

    // The persistent id of this class's level of the record.
    const cls_Uid& RecordUid() const { return m_CellUid; }

private:
    const gml_CellGI* m_Cell = nullptr;
    int m_GCellId = 0;
    cls_Uid m_CellUid;
};
