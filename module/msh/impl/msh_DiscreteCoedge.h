#pragma once
// msh_DiscreteCoedge: the nodes and elements of a mesh along one geometric coedge. A domain
// coedge (boundary false) lists line elements lying on the coedge; a boundary coedge lists 2-D or
// 3-D elements with one edge on it, each with its edge code (the 1-based local edge number, kept
// aligned with the element list).
//
// Chain layout: element i lies between corner nodes i and i+1. An ordered first-order chain has
// elements + 1 nodes, a second-order one 2 x elements + 1 (corner nodes first, in chain order,
// then the mid nodes in element order). On a closed coedge the first and last corner are one node.
// A coedge associated by hand may hold its nodes in ascending order instead; whether the chain is
// ordered is decided on demand (IsOrdered) by walking the mesh and is cached.
//
// Persistent (800:3, version 800); the coedge pointer is null after reading until Rewire.

#include "app/ddb/DDB_DeepCopy.h"
#include "msh/impl/msh_DiscreteEntity.h"

class bme_ElementData;
class bme_FEMEdgeList;
class bme_FEMElemList;
class bme_NodeData;
class gme_Mesh;
class gml_CoedgeGI;
class msh_DiscreteFaceArray;
class msh_Mesh;

class msh_DiscreteCoedge : public msh_DiscreteEntity {
public:
    explicit msh_DiscreteCoedge(bool boundary);
    // The coedge must not be null.
    msh_DiscreteCoedge(const gml_CoedgeGI* coedge, bool boundary);
    msh_DiscreteCoedge(const gml_CoedgeGI* coedge, const gsl_Point& point, bool boundary);
    // A boundary coedge with copies of the three arrays (reversed unless sameDirection).
    msh_DiscreteCoedge(const gml_CoedgeGI* coedge, unsigned numNodes, unsigned numElements, const unsigned* nodes,
                       const unsigned* elements, const signed char* codes, bool sameDirection);
    // A domain coedge with copies of both arrays (reversed unless sameDirection).
    msh_DiscreteCoedge(const gml_CoedgeGI* coedge, unsigned numNodes, unsigned numElements, const unsigned* nodes,
                       const unsigned* elements, bool sameDirection);
    msh_DiscreteCoedge(const msh_DiscreteCoedge& other);
    // The join of two chains into one chain of `coedge`: the chains must continue each other
    // from the coedge's start vertex to its end vertex (mut_MesException otherwise).
    msh_DiscreteCoedge(const gml_CoedgeGI* coedge, const msh_DiscreteCoedge& a, const msh_DiscreteCoedge& b);
    explicit msh_DiscreteCoedge(const cls_ReadVisitor& visitor);
    ~msh_DiscreteCoedge() override;
    msh_DiscreteCoedge& operator=(const msh_DiscreteCoedge& other);

    void DebugPrint() override;
    // Removes the first occurrence of the node (chains of two or more nodes) and, on a coedge
    // with codes, the code at that position.
    void RemoveNode(unsigned node) override;
    // Appends a code 0 to existing codes, then the node (callers then append the element).
    void AppendNode(unsigned node) override;
    void RemoveAndRewireNodeIds(const cow_List<int>& oldToNew) override;
    void RemoveAndRewireElemIds(const cow_List<int>& oldToNew) override;
    const signed char* ElementCodes() const override { return m_EdgeCodes; }
    bool Rewire(const ftr_FeatureList* features, unsigned evalIndex) override;
    void UpdateIdFromPtr() override;
    bool UpdateBackPointer() override;
    int GCId() const override { return m_GCoedgeId; }
    void SetManuallyCreated(bool manual) override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // A copy made through the stored form (every object and record id new), typed as this class;
    // the caller owns it.
    msh_DiscreteCoedge* DeepCopy() const { return static_cast<msh_DiscreteCoedge*>(DDB_DeepCopyPtr(this, DynTypeId())); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 0x03200003u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    const gml_CoedgeGI* GCoedge() const { return m_Coedge; }
    // Stores the coedge (its index and model id when not null); the reference point is taken
    // again at the next write.
    void SetGCoedge(const gml_CoedgeGI* coedge);
    void SetBoundary(bool boundary) { m_Boundary = boundary; }
    bool IsBoundary() const { return m_Boundary; }
    const signed char* EdgeCodes() const { return m_EdgeCodes; }
    // Takes the array (mem_Malloc, one code per element) over, freeing any old one.
    void SetEdgeCodes(signed char* codes);
    void SetElemGeomSense(bool sense) { m_ElemGeomSense = sense; }
    bool ElemGeomSense() const { return m_ElemGeomSense; }

    // Replace the lists, taking the arrays (mem_Malloc) over; a count of 0 leaves that list empty.
    // Domain form: no codes, boundary false.
    void SetDataMembers(unsigned numNodes, unsigned numElements, unsigned* nodes, unsigned* elements);
    // Boundary forms: boundary true; without sameDirection the arrays are stored reversed.
    void SetDataMembers(unsigned numNodes, unsigned numElements, unsigned* nodes, unsigned* elements,
                        signed char* codes);
    void SetDataMembers(unsigned numNodes, unsigned numElements, unsigned* nodes, unsigned* elements,
                        signed char* codes, bool sameDirection);
    void SetDataMembers(const gml_CoedgeGI* coedge, unsigned numNodes, unsigned numElements, unsigned* nodes,
                        unsigned* elements, signed char* codes);
    void SetDataMembers(const gml_CoedgeGI* coedge, const gsl_Point& point, unsigned numNodes,
                        unsigned numElements, unsigned* nodes, unsigned* elements, signed char* codes);

    // --- edge codes
    // One code per element from the element data (new mem_Malloc array; null without elements).
    signed char* EvaluateEdgeCodes(const bme_ElementData& elements) const;
    // The same into `out` (one entry per element), which is returned.
    signed char* EvaluateEdgeCodes(const bme_ElementData& elements, signed char* out) const;
    void ResetEdgeCodes(const bme_ElementData& elements);
    // The codes after the 2-D elements were turned over (all of them, or those flagged).
    void InvertEdgeCodes(const bme_ElementData& elements);
    void InvertEdgeCodes(const bme_ElementData& elements, const bool* flipped);
    // Fills the coedge from an element-edge list: nodes ascending, one element and code per
    // listed edge; the chain is known to be unordered.
    void BuildDiscreteCoedge(const bme_FEMEdgeList& edges);
    // Sets the edge code at `position` from the element's connectivity (nodeA a corner, nodeB
    // one of its neighbours); tetrahedra and other shapes are left alone.
    void UpdateEdgeCode(const msh_Mesh* mesh, unsigned position, unsigned element, unsigned nodeA, unsigned nodeB);
    // The element edges named by elements and codes, set in `out`.
    void GetElemEdgeList(const msh_Mesh* mesh, bme_FEMEdgeList* out) const;

    // --- orientation and order
    // Reverses nodes, elements and codes.
    void InvertOrientation();
    // Reverses the chain when it runs against the coedge.
    void UpdateOrientation(const bme_NodeData& nodes);
    // Whether the chain runs in order from the start vertex's node to the end vertex's node;
    // decided once (walking the mesh) and cached until the state is cleared.
    bool IsOrdered(const msh_Mesh* mesh);
    // Mesher coedges count as ordered, manual ones as undecided.
    void InitIsOrdered();
    // The cached state (for the mesh operations that copy it).
    bool OrderKnown() const { return m_OrderKnown; }
    bool OrderedFlag() const { return m_Ordered; }
    void SetOrderState(bool known, bool ordered) {
        m_OrderKnown = known;
        m_Ordered = ordered;
    }

    // --- positions and parameters (new mem_Malloc arrays, freed by the caller)
    double* BuildNodePositions(const bme_NodeData& nodes, bool followParameter) const;
    double* BuildNodeParamArray(gme_Mesh* mesh, bool allNodes) const;
    double* BuildNodeParamArrayFirstOrder(msh_Mesh* mesh) const;

    // --- rebuilding
    // The element between each pair of consecutive nodes, from the mesh's connectivity.
    bool RecomputeFromNodes(msh_Mesh* mesh);
    bool RecomputeFromNodes(msh_Mesh* mesh, const bme_FEMElemList& elements);

    // --- end edits (node smoother)
    void RemoveEndNode(unsigned node);
    void AddEndNode(unsigned endNode, unsigned newNode, unsigned element, signed char code);
    void MoveVertexNode(unsigned oldNode, unsigned newNode);

    // --- geometry
    void DeriveIntProSeeds(const bme_NodeData& nodes) const;
    bool RewireAndOrient(const ftr_FeatureList* features, unsigned evalIndex, const bme_NodeData& nodes);
    void RebindToFaceCoedge(const msh_DiscreteFaceArray* faces);
    bool IsConsistent(const bme_NodeData& nodes);

    bool operator==(const msh_DiscreteCoedge& other) const;
    bool operator!=(const msh_DiscreteCoedge& other) const { return !(*this == other); }

    const cls_Uid& RecordUid() const { return m_CoedgeUid; }

private:
    void TakeCoedge(const gml_CoedgeGI* coedge);
    void FreeCodes();

    const gml_CoedgeGI* m_Coedge = nullptr;
    int m_GCoedgeId = 0;
    signed char* m_EdgeCodes = nullptr;
    bool m_Boundary = false;
    bool m_ElemGeomSense = true;
    bool m_Ordered = true;
    bool m_OrderKnown = true;
    cls_Uid m_CoedgeUid;
    cls_Uid m_CodeListUid;
};
