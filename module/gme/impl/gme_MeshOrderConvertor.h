#pragma once
// Changes the interpolation order of chosen element classes of a mesh in place, and converts
// classes between regular and gasket element types. First-order elements get a mid-side node on
// every edge (shared with the neighbours that have one there, or made at the edge's midpoint);
// second-order elements lose their mid-side nodes, and the nodes no element uses any more are
// deleted. Each converted class gets the element type name of its new form.
//
// A conversion either completes or leaves the mesh as it was: a failure (nex_TextException with
// a gme_LabelMap text) restores the node data, the element data and the change counter.
#include <memory>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/uti/uti_CoordCont3D.h"

class bme_ElementClass;
class gme_Mesh;
class gme_MeshModifier;
class gme_Reinforcement;

// The face node chosen for a face of an element while it is converted to a hexahedral gasket.
struct gme_ElemFaceNode {
    int node = -1;
    int element = -1;
    int face = -1;
};

class gme_MeshOrderConvertor : public mem_AllocationOperators {
public:
    gme_MeshOrderConvertor();
    explicit gme_MeshOrderConvertor(gme_Mesh* mesh);
    gme_MeshOrderConvertor(gme_Mesh* mesh, const cow_List<int>& classes);
    gme_MeshOrderConvertor(gme_Mesh* mesh, const cow_List<int>& classes, const cow_List<cow_String>& typeNames);
    gme_MeshOrderConvertor(const gme_MeshOrderConvertor&) = delete;
    gme_MeshOrderConvertor& operator=(const gme_MeshOrderConvertor&) = delete;
    virtual ~gme_MeshOrderConvertor();

    virtual void ConvertToFirstOrder();
    virtual void ConvertToSecondOrder();
    virtual void ConvertRegularToGasket(bool secondOrder);
    virtual void ConvertGasketToRegular(bool secondOrder);

    void SetClassesToConvert(cow_List<int> classes) { m_Classes = std::move(classes); }
    // Entry i names a type to keep for class i of the class list ("ACIN2D3" and "ACINAX3" act).
    void SetElementTypeList(const cow_List<cow_String>& typeNames) { m_TypeNames = typeNames; }
    const cow_List<int>& ClassesToConvert() const { return m_Classes; }

    // Old indices (ascending) of the nodes the conversion deleted.
    cow_List<int> GetDeletedNodeList() const;
    // Old node index -> new index (negative for a deleted node); null when nothing was deleted.
    const int* GetNodeMap() const { return m_NodeMap.empty() ? nullptr : m_NodeMap.data(); }
    int NumNodesAdded() const { return m_Added; }
    int NumNodesDeleted() const { return m_Deleted; }
    // Whether an element edge with equal end nodes got that node as mid-side node, and which.
    bool HasCollapsedEdges() const { return m_Collapsed; }
    const std::vector<int>& CollapsedEdgeNodes() const { return m_CollapsedNodes; }
    const cow_List<gme_ElemFaceNode>& FaceNodes() const { return m_FaceNodes; }

    // Sets first or second (never clears them) when an element outside the listed ones shares an
    // edge with one of them and is of first or of second order.
    static void NgbrOrders(const gme_Mesh* mesh, const cow_List<int>& elements, bool& firstOrder, bool& secondOrder);
    // Swaps nodes 2 and 3 (1-based) of the three-node line elements of the listed classes, except
    // classes whose element type list entry (by position in the given list) is "ACIN2D3" or
    // "ACINAX3".
    void FlipSO_LineConnect(const cow_List<int>& classes) const;
    // The first element of the reinforcement (in its order) that uses both nodes; 0 for none.
    // classes holds the class of each of the reinforcement's elements.
    int GetElementId(int a, int b, const gme_Reinforcement* reinforcement, const bme_ElementClass* const* classes) const;

protected:
    bool ClassIsGasket(const bme_ElementClass* cls) const;
    void InitArraysAndMaps();

private:
    struct State;
    template <class F>
    void Transact(F&& step);
    void Begin();
    void Finish(bool dropEvaluator = true);
    cow_String TypeEntry(int classIndex) const;

    // The steps; each works on the listed class indices and leaves a valid mesh.
    void RegularToSecond(const std::vector<int>& classes);
    void RegularToFirst(const std::vector<int>& classes);
    void GasketToRegularFirst(const std::vector<int>& classes);
    void RegularToGasketFirst(const std::vector<int>& classes);
    void SwapFirstOrder(const std::vector<int>& classes, bool toGasket);
    // Keeps the listed classes (and their type-list entries) of the given order; false when
    // none is left.
    bool KeepClassesToConvert(bool secondOrderOnes);
    void GasketToRegularSecond(const std::vector<int>& classes);
    void RegularToGasketSecond(const std::vector<int>& classes);
    // Appends the pending nodes, deletes the listed ones, records the step map and renumbers.
    void CommitNodes(std::vector<int> deleteNodes);
    void Touch();

    gme_Mesh* m_Mesh = nullptr;
    std::unique_ptr<gme_MeshModifier> m_Modifier;
    std::vector<int> m_NodeMap;
    bool m_Collapsed = false;
    std::vector<int> m_CollapsedNodes;
    cow_List<int> m_Classes;
    cow_List<cow_String> m_TypeNames;
    cow_List<int> m_NodeList;
    uti_CoordCont3D m_Pending;
    int m_Added = 0;
    int m_Deleted = 0;
    cow_List<gme_ElemFaceNode> m_FaceNodes;
    std::vector<int> m_StepMaps[2];
    int m_NumStepMaps = 0;
    std::size_t m_NodesBefore = 0;
};
