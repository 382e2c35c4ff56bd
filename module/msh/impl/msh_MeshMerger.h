#pragma once

// Joins several meshes associated with geometry (one per cell, face or edge of a part) into one
// mesh: nodes on shared vertices, coedges and faces get one number in the result, the discrete
// entities of the inputs are rebuilt on the result, and non-conforming shared faces become
// interfaces (or an error). While a merge runs, the geometric components of the inputs carry
// transient attributes of type 8; they are removed before a merge returns or fails.

#include <functional>
#include <vector>

#include "app/mem/mem_AllocationOperators.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "mut/impl/mut_MeshMergingTechnique.h"

class bme_ElementData;
class gml_GeometricComponent;
class msh_DiscreteCellArray;
class msh_DiscreteCoedge;
class msh_DiscreteCoedgeArray;
class msh_DiscreteEntity;
class msh_DiscreteEntityArray;
class msh_DiscreteFace;
class msh_DiscreteFaceArray;
class msh_DiscreteVertexArray;
class msh_InterfaceList;
class msh_Mesh;
class msh_NodeData;
class omu_BaseVarray;

class msh_MeshMerger : public mem_AllocationOperators {
public:
    explicit msh_MeshMerger(double tolerance);
    msh_MeshMerger(const msh_MeshMerger& other);
    msh_MeshMerger& operator=(const msh_MeshMerger& other);
    virtual ~msh_MeshMerger();

    bool operator==(const msh_MeshMerger& other) const { return this == &other || _tolerance == other._tolerance; }
    bool operator!=(const msh_MeshMerger& other) const { return !(*this == other); }

    // Technique 0 or 1: topology-based; 2: real space; anything else: null.
    msh_Mesh* MergeMeshes(const msh_Mesh* const* meshes, unsigned n, bool groupClasses,
                          mut_MeshMergingTechnique technique, bool keepMerged);
    // Topology-based, technique 0; the faces listed are never merged across.
    msh_Mesh* MergeMeshes(const msh_Mesh* const* meshes, unsigned n, const omu_ObjVarray<gml_GeometricComponent>& faces,
                          bool keepMerged);
    msh_Mesh* MergeMeshes(const msh_Mesh* const* meshes, unsigned n, const omu_ObjVarray<gml_GeometricComponent>& faces,
                          const omi_BlkBitVect& interfaceFaces, const omi_BlkBitVect& tolerantEdges);
    // nodePairs: for each node of meshA the node of meshB that is the same node, or -1 (may be null).
    msh_Mesh* MergeBottomUpMesh(const msh_Mesh* meshA, const msh_Mesh* meshB,
                                const omu_ObjVarray<gml_GeometricComponent>& faces, const omi_BlkBitVect& interfaceFaces,
                                const omi_BlkBitVect& tolerantEdges, const int* nodePairs);
    void GetDisplacedComponents(omu_BaseVarray& out) const;

    // Adds one discrete face of one input to the result; buffer receives the result numbers of
    // the face's nodes in its node order.
    virtual void AddDiscreteFace(const msh_Mesh* mesh, unsigned input, const msh_DiscreteFace* face,
                                 const unsigned* elemOffsets, unsigned* buffer, msh_NodeData* resultNodes,
                                 msh_DiscreteFaceArray* resultFaces);

    // Read access for callers and tests.
    unsigned NumMeshes() const { return _numMeshes; }
    double Tolerance() const { return _tolerance; }
    int LastNodeId() const { return _lastNodeId; }
    int TableWidth() const { return _tableWidth; }
    // Result number of node `node` of input `input` of the last merge, -1 when none.
    int NodeMap(unsigned input, unsigned node) const;
    unsigned MergeCount(unsigned resultNode) const;
    const msh_DiscreteEntityArray* MergedEntities(unsigned input) const;

protected:
    // ---- Driver and per-merge state -------------------------------------------------------
    msh_Mesh* MergeMeshesTopBased(const msh_Mesh* const* meshes, bool groupClasses,
                                  const omu_ObjVarray<gml_GeometricComponent>* faces, bool matchNodes,
                                  const int* nodePairs);
    msh_Mesh* MergeMeshesRealSpace(const msh_Mesh* const* meshes, bool groupClasses);
    // The node and element data of a real-space merge (m_ResultNodes, m_ResultElements); every
    // node an element uses gets a result node.
    void BuildRealSpaceData(const msh_Mesh* const* meshes, bool groupClasses);
    // After a failed merge: removes the transient attributes from the components of every
    // input's discrete entities and frees the partial result arrays.
    void CleanUpAfterFailure(const msh_Mesh* const* meshes, unsigned n);
    // Runs an entry point's merge body with that clean-up: any failure leaves as thrown, except
    // std::bad_alloc, which leaves as nex_OutOfMemoryException naming `source`.
    msh_Mesh* RunGuarded(const msh_Mesh* const* meshes, unsigned n, const std::function<msh_Mesh*()>& body,
                         const char* source);
    // The real-space merge of the inputs; `make` builds the result mesh from the result arrays,
    // which it takes over.
    msh_Mesh* MergeRealSpaceInto(const msh_Mesh* const* meshes, bool groupClasses,
                                 const std::function<msh_Mesh*(msh_NodeData*, bme_ElementData*)>& make);
    void RemoveAllAttribs(const msh_Mesh* const* meshes, unsigned n) const;
    void ResetState(unsigned n);
    // The start of every entry point: the input count, whether merged entities are kept, no
    // result node yet.
    void BeginMerge(unsigned n, bool keepMerged) {
        _numMeshes = n;
        _keepMergedEntities = keepMerged;
        _lastNodeId = -1;
    }
    void FreeResultArrays();

    // New result node from node `node` of input `input` (number _lastNodeId + 1).
    unsigned NewResultNode(unsigned input, unsigned node, int nodeType, unsigned mergeCount);
    void Average(unsigned resultNode, unsigned input, unsigned node, const gml_GeometricComponent* coedgeOrNull);

    // ---- Vertices and coedges -------------------------------------------------------------
    void AttachVertexAttribs() const;
    void RemoveVertexAttribs() const;
    void AttachCoedgeAttribs() const;
    void RemoveCoedgeAttribs() const;
    void AttachFaceAttribs() const;
    void RemoveFaceAttribs() const;
    virtual void MergeVertices();
    virtual void MergeCoedges(bool matchNodes);
    void AddCoedge(unsigned input, const msh_DiscreteCoedge* a);
    bool CheckCoedgePair(unsigned inputA, const msh_DiscreteCoedge* a, unsigned inputB, const msh_DiscreteCoedge* b);
    void MergeCoedgeNodes(const msh_DiscreteCoedge* a, unsigned inputB, const msh_DiscreteCoedge* b);
    void CopyPartnerCoedge(const msh_DiscreteCoedge* a, unsigned inputB, const msh_DiscreteCoedge* b);
    static bool SameDirection(const msh_DiscreteCoedge* a, const msh_DiscreteCoedge* b);
    void EnsureCoedgeBuffer(unsigned nodeCount);
    void AddRemainingNodes();
    // Vertex step of the 2-D and 3-D mergers: every discrete vertex whose node has no result
    // number makes a result node and a result discrete vertex (no reference point).
    void MergeVerticesEach();
    // Coedge step of the 2-D and 3-D mergers: partners are merged without the order check
    // (withMatch) or take over the numbers given; visitOwn also walks the coedge itself.
    void MergeCoedgesPartners(bool matchNodes, bool visitOwn);
    // Steps 1 to 4 of a subclass merge: offsets, node maps, kept lists, result node data and
    // the discrete arrays the inputs call for (faces sized 1.4 times when cells come too).
    void PrepareSubclassMerge(const msh_Mesh* const* meshes, bool keptLists);
    // Hands the arrays made to the result and clears the working pointers.
    void HandOverArrays(msh_Mesh* result);
    void KeepMerged(unsigned input, msh_DiscreteEntity* entity);

    // ---- Faces (node matching) ------------------------------------------------------------
    bool MergeFaceNodes(unsigned inputA, const msh_DiscreteFace* a, unsigned inputB, const msh_DiscreteFace* b,
                        const unsigned* buffer);
    bool MatchStructuredFace(unsigned inputA, const msh_DiscreteFace* a, unsigned inputB, const msh_DiscreteFace* b,
                             const unsigned* buffer);
    bool MatchFaceTopologically(unsigned inputA, const msh_DiscreteFace* a, unsigned inputB, const msh_DiscreteFace* b,
                                const unsigned* buffer);

    // ---- Faces, interfaces, cells, elements (face merging and element steps) ---------------
    void MergeFaces(bool matchNodes);
    void MergeNodePairs(const int* nodePairs);
    void CopyFace(unsigned input, const msh_DiscreteFace* b);
    void AppendToFace(unsigned input, const msh_DiscreteFace* b);
    void MergeFacePair(unsigned inputA, const msh_DiscreteFace* a, const unsigned* buffer, unsigned inputB,
                       const msh_DiscreteFace* b, bool matchNodes);
    bool MergeMeshesAcrossFace(const omu_ObjVarray<gml_GeometricComponent>* faces, const msh_Mesh* meshA,
                               const msh_Mesh* meshB, const msh_DiscreteFace* a, const msh_DiscreteFace* b) const;
    void AddFaceInterface(unsigned input, const msh_DiscreteFace* b);
    void CopyCells();
    void MergeBottomUpCells();
    void CopyInterfaces(msh_Mesh* result);
    void FindDisplacedComponents();
    // Builds the result element data; fills m_ElemRenumber when elements move.
    void BuildResultElements(bool groupClasses);
    void RemovePreviewDuplicates();
    void RenumberResultElements();
    void CopyReinforcements(msh_Mesh* result);
    void CorrectMidSideNodes(msh_Mesh* result);

    // ---- Members of the merger ---------------------------------------------------------------
    std::vector<std::vector<int>> _nodeMaps;
    unsigned _numMeshes = 0;
    double _tolerance = 0.0;
    int _lastNodeId = -1;
    int _tableWidth = 0;
    std::vector<unsigned> _mergeCounts;
    std::vector<msh_DiscreteEntityArray*> _mergedEntities;
    bool _keepMergedEntities = false;
    omi_BlkBitVect _interfaceFaces;
    omi_BlkBitVect _tolerantEdges;
    omu_ObjVarray<gml_GeometricComponent> _displacedComponents;
    bool _bottomUp = false;

    // ---- Working state of the current merge (valid only during a merge) ----------------------
    const msh_Mesh* const* m_Inputs = nullptr;
    const omu_ObjVarray<gml_GeometricComponent>* m_Faces = nullptr;
    std::vector<unsigned> m_ElemOffsets;
    msh_NodeData* m_ResultNodes = nullptr;
    msh_DiscreteVertexArray* m_Dvl = nullptr;
    msh_DiscreteCoedgeArray* m_Dcel = nullptr;
    msh_DiscreteFaceArray* m_Dfl = nullptr;
    msh_DiscreteCellArray* m_Dcl = nullptr;
    msh_InterfaceList* m_Interfaces = nullptr;
    bme_ElementData* m_ResultElements = nullptr;
    std::vector<int> m_ElemRenumber;        // old-to-new element map, empty when none
    std::vector<int> m_RemovedElements;     // global indices of removed preview elements
    std::vector<unsigned> m_CoedgeBuffer;   // coedge work buffer
    std::vector<int> m_LocalIndex[2];       // face match: input node -> place in the face's list, -1 else
};
