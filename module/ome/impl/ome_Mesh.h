#pragma once
// An orphan mesh: the mesh of a part that holds nodes and elements only, without geometry. It
// adds the part's element size and the snapshot taken before a regeneration, through which the
// features that refer to nodes and elements by label find them again. Persistent (829:3,
// version 800; the snapshot is not stored).
#include <cstdint>

#include "gme/impl/gme_Mesh.h"

class gme_RegenerationData;

class ome_Mesh : public gme_Mesh {
public:
    ome_Mesh();
    ome_Mesh(const bme_Mesh& record, unsigned tag);
    ome_Mesh(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses, bme_ElementClass** classes,
             unsigned spaceDim, const gsl_Matrix* transform);
    ome_Mesh(unsigned tag, bme_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform);
    // The copy: the source's ids, element size and a deep copy of its snapshot.
    ome_Mesh(const ome_Mesh& other, unsigned tag);
    explicit ome_Mesh(const cls_ReadVisitor& visitor);
    ome_Mesh& operator=(const ome_Mesh&) = delete;
    ~ome_Mesh() override;

    bme_Mesh* Clone() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // Takes a snapshot when none is held; a snapshot of a mesh without nodes is dropped.
    void StoreRegenerationData() override;
    void ClearRegenerationData() override;
    const gme_RegenerationData* RegenerationData() const override;
    // Moves the snapshot of `from` to this mesh (nothing for null).
    void TransferRegenerationData(ome_Mesh* from);

    double PartElemSize() const { return m_PartElemSize; }
    void SetPartElemSize(double size) { m_PartElemSize = size; }
    const cls_Uid& OrphanUid() const { return m_OmeUid; }

    static constexpr std::uint32_t TypeId() { return 0x033D0003u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    double m_PartElemSize = -1.0;
    gme_RegenerationData* m_Regen = nullptr;
    cls_Uid m_OmeUid;
};
