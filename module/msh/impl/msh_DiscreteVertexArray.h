#pragma once
// msh_DiscreteVertexArray: the discrete vertices of a mesh (its vertex list). Persistent (800:6,
// version 800, no attributes of its own). Lookups by vertex index run over the model of the
// first entry's vertex.

#include "app/ddb/DDB_DeepCopy.h"
#include "msh/impl/msh_DiscreteEntityArray.h"

class bme_NodeData;
class gml_VertexGI;
class msh_DiscreteVertex;

class msh_DiscreteVertexArray : public msh_DiscreteEntityArray {
public:
    msh_DiscreteVertexArray();
    explicit msh_DiscreteVertexArray(unsigned capacity);
    // Copies every discrete vertex.
    msh_DiscreteVertexArray(const msh_DiscreteVertexArray& other);
    explicit msh_DiscreteVertexArray(const cls_ReadVisitor& visitor);
    ~msh_DiscreteVertexArray() override;

    // Deletes the discrete vertices on soft virtual vertices first, then follows the back
    // pointers of the rest.
    bool UpdateBackPointers() override;
    // Drops a discrete vertex only when its node list became empty.
    void RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap) override;
    int* GetMapGCIndexToDE() const override;
    bool BuildLookupTable(omu_VaryMatrixUint& table) const override;
    void DebugPrint() override;
    unsigned NumDomainDEntities() const override { return 0; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // A copy made through the stored form (every object and record id new), typed as this class;
    // the caller owns it.
    msh_DiscreteVertexArray* DeepCopy() const { return static_cast<msh_DiscreteVertexArray*>(DDB_DeepCopyPtr(this, DynTypeId())); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 0x03200006u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    msh_DiscreteVertex* const* DVertices() const;
    msh_DiscreteVertex* operator[](unsigned i) const { return GetDiscreteVertex(i); }
    msh_DiscreteVertex* GetDiscreteVertex(unsigned i) const;
    // The first discrete vertex on that vertex, or null.
    msh_DiscreteVertex* GetDiscreteVertex(const gml_VertexGI* vertex) const;
    bool IsVertexInArray(const gml_VertexGI* vertex) const;
    // Appends copies of the other array's discrete vertices.
    void AppendCopies(const msh_DiscreteVertexArray& other);
    // Every discrete vertex agrees with its node; warns about each one that does not.
    bool Verify(const bme_NodeData& nodes);

    bool operator==(const msh_DiscreteVertexArray& other) const;
    bool operator!=(const msh_DiscreteVertexArray& other) const { return !(*this == other); }

private:
    cls_Uid m_ArrayUid;
};
