#pragma once
// msh_DiscreteCoedgeArray: the discrete coedges of a mesh (its coedge list), in insertion order.
// One geometric coedge may have several discrete coedges here (a domain and a boundary one, or
// boundary ones of the faces on both sides of an edge); each lookup says which one it returns.
// Persistent (800:7, version 800, no attributes of its own). Lookups by coedge index run over the
// model of the first entry's coedge.

#include "app/ddb/DDB_DeepCopy.h"
#include "msh/impl/msh_DiscreteEntityArray.h"

class bme_ElementData;
class bme_NodeData;
class gml_CellGI;
class gml_CoedgeGI;
class msh_DiscreteCoedge;
class msh_DiscreteFaceArray;
class msh_Mesh;

class msh_DiscreteCoedgeArray : public msh_DiscreteEntityArray {
public:
    msh_DiscreteCoedgeArray();
    explicit msh_DiscreteCoedgeArray(unsigned capacity);
    // Same count and capacity; every discrete coedge copied.
    msh_DiscreteCoedgeArray(const msh_DiscreteCoedgeArray& other);
    explicit msh_DiscreteCoedgeArray(const cls_ReadVisitor& visitor);
    ~msh_DiscreteCoedgeArray() override;

    // False for an empty array or without a feature list; marks the array as rewired by point
    // when the first coedge's version is outdated; false at the first coedge that fails.
    bool Rewire(const ftr_FeatureList* features, unsigned evalIndex) override;
    // A boundary coedge is deleted when it lost any node or element, a domain coedge when it is
    // left without nodes or without elements.
    void RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap) override;
    int* GetMapGCIndexToDE() const override;
    bool BuildLookupTable(omu_VaryMatrixUint& table) const override;
    void DebugPrint() override;
    // The coedges whose boundary flag is false.
    unsigned NumDomainDEntities() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // A copy made through the stored form (every object and record id new), typed as this class;
    // the caller owns it.
    msh_DiscreteCoedgeArray* DeepCopy() const { return static_cast<msh_DiscreteCoedgeArray*>(DDB_DeepCopyPtr(this, DynTypeId())); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 0x03200007u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    msh_DiscreteCoedge* const* DCoedges() const;
    msh_DiscreteCoedge* operator[](unsigned i) const { return GetDiscreteCoedge(i); }
    msh_DiscreteCoedge* GetDiscreteCoedge(unsigned i) const;

    // --- lookups by the exact coedge, in table order, first match
    msh_DiscreteCoedge* GetDiscreteCoedge(const gml_CoedgeGI* coedge) const;
    msh_DiscreteCoedge* GetDiscreteCoedge(const gml_CoedgeGI* coedge, unsigned& index) const;
    // The first at position `from` or later (index receives its position).
    msh_DiscreteCoedge* GetDiscreteCoedge(const gml_CoedgeGI* coedge, unsigned from, unsigned& index) const;
    msh_DiscreteCoedge* GetDiscreteCoedge(const gml_CoedgeGI* coedge, bool boundary) const;
    // The first whose first element is one of `elements`.
    msh_DiscreteCoedge* GetDiscreteCoedge(const gml_CoedgeGI* coedge, const unsigned* elements, unsigned count,
                                          unsigned& index) const;
    // The element list of the discrete face of the coedge's face towards the cell decides.
    msh_DiscreteCoedge* GetDiscreteCoedge(const gml_CoedgeGI* coedge, const gml_CellGI* cell, msh_Mesh* mesh,
                                          unsigned& index) const;
    msh_DiscreteCoedge* GetDiscreteCoedge(const gml_CoedgeGI* coedge, const gml_CellGI* cell,
                                          msh_Mesh* mesh) const;

    // --- lookups by edge (any coedge on the same edge)
    msh_DiscreteCoedge* GetDiscreteEdge(const gml_CoedgeGI* coedge) const;
    msh_DiscreteCoedge* GetDiscreteEdge(const gml_CoedgeGI* coedge, const unsigned* elements,
                                        unsigned count) const;
    // Every one of them in table order, in a new mem_Malloc array; null with a count of 0.
    msh_DiscreteCoedge** GetDiscreteEdge(const gml_CoedgeGI* coedge, unsigned& count) const;
    // Through a coedge-index map (GetMapGCIndexToDE): the coedge's own entry, else the first
    // mapped partner on its edge.
    msh_DiscreteCoedge* GetDiscreteEdge(const gml_CoedgeGI* coedge, const int* map) const;

    bool IsCoedgeInArray(const gml_CoedgeGI* coedge) const;
    bool IsEdgeInArray(const gml_CoedgeGI* coedge) const;

    void InvertEdgeCodes(const bme_ElementData& elements);
    void InvertEdgeCodes(const bme_ElementData& elements, const bool* flipped);
    void InitIsOrdered();
    // Appends copies of the other array's coedges.
    void AppendCopies(const msh_DiscreteCoedgeArray& other);
    // Rewires every coedge and orients those found again by point; point-on caching of the
    // coedges is on only for the duration.
    bool RewireAndOrient(const ftr_FeatureList* features, unsigned evalIndex, const bme_NodeData& nodes);
    void RebindToFaceCoedges(const msh_DiscreteFaceArray* faces);
    // Under debug flag 800 at 2 or more: every coedge agrees with its vertices and curve.
    bool Verify(const bme_NodeData& nodes);
    bool RewiredByPoint() const { return m_RewiredByPoint; }

    bool operator==(const msh_DiscreteCoedgeArray& other) const;
    bool operator!=(const msh_DiscreteCoedgeArray& other) const { return !(*this == other); }

private:
    bool m_RewiredByPoint = false;
    cls_Uid m_ArrayUid;
};
