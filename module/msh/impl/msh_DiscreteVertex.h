#pragma once
// msh_DiscreteVertex: the one mesh node that lies on a geometric vertex. Its node index is also
// the single entry of the base's node list; it lists no elements. Persistent (800:2, version
// 800): "nodeIndex" and "gVertexId"; the vertex pointer is null after reading until Rewire or
// UpdateBackPointer finds it.

#include "app/ddb/DDB_DeepCopy.h"
#include "msh/impl/msh_DiscreteEntity.h"

class bme_NodeData;
class gml_VertexGI;

class msh_DiscreteVertex : public msh_DiscreteEntity {
public:
    msh_DiscreteVertex();
    msh_DiscreteVertex(unsigned nodeIndex, const gml_VertexGI* vertex);
    msh_DiscreteVertex(unsigned nodeIndex, const gml_VertexGI* vertex, const gsl_Point& point);
    // The copy's vertex record draws a fresh uid.
    msh_DiscreteVertex(const msh_DiscreteVertex& other);
    explicit msh_DiscreteVertex(const cls_ReadVisitor& visitor);
    ~msh_DiscreteVertex() override;

    void DebugPrint() override;
    // The node index follows the map (kept when mapped below 0), then the list as the base does.
    void RemoveAndRewireNodeIds(const cow_List<int>& oldToNew) override;
    bool RewireNodeIds(const cow_List<int>& oldToNew) override;
    bool Rewire(const ftr_FeatureList* features, unsigned evalIndex) override;
    void UpdateIdFromPtr() override;
    bool UpdateBackPointer() override;
    int GCId() const override { return m_GVertexId; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // A copy made through the stored form (every object and record id new), typed as this class;
    // the caller owns it.
    msh_DiscreteVertex* DeepCopy() const { return static_cast<msh_DiscreteVertex*>(DDB_DeepCopyPtr(this, DynTypeId())); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 0x03200002u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    unsigned NodeIndex() const { return m_NodeIndex; }
    const gml_VertexGI* GVertex() const { return m_Vertex; }
    // The node index only; the base's node list keeps its entry.
    void SetNodeIndex(unsigned node) { m_NodeIndex = node; }
    // For a null vertex nothing else changes; otherwise the index, gmPid and reference point.
    void SetGVertex(const gml_VertexGI* vertex, const gsl_Point& point);
    // The vertex and the node agree within 0.01 in each of x, y and z.
    bool IsConsistent(const bme_NodeData& nodes) const;

    // Same object, or equal node index and vertex pointer.
    bool operator==(const msh_DiscreteVertex& other) const;
    bool operator!=(const msh_DiscreteVertex& other) const { return !(*this == other); }
    msh_DiscreteVertex& operator=(const msh_DiscreteVertex& other);

    // The persistent id of this class's level of the record.
    const cls_Uid& RecordUid() const { return m_VertexUid; }

private:
    void TakeVertex(const gml_VertexGI* vertex);

    unsigned m_NodeIndex = 0;
    const gml_VertexGI* m_Vertex = nullptr;
    int m_GVertexId = 0;
    cls_Uid m_VertexUid;
};
