#pragma once
// A structured part of a mesh seen as a sequence of layers: each layer (front) is a set of mesh
// nodes with one tip node, where a path through the layers crosses it. Recognised from one node
// set (one layer) or from a chain of element edges (one layer per path node); gme_RegularSweptGrid
// and gme_RegularGrid2D add the swept and the two-dimensional recognitions. The caller sets a key
// (and, where a recognition does not, the mesh) and then asks for the tip node or the front of a
// layer, keyed by that key.
//
// A recognition is meant for a fresh grid: what an earlier one made is not cleared.
#include <vector>

#include "app/atr/atr_String.h"
#include "app/bme/bme_Types.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_Map.h"
#include "app/mem/mem_AllocationOperators.h"

class bme_ElementClass;
class bme_FEMEdgeList;
class bme_FEMNodeList;
class bme_Mesh;

class gme_RegularGrid : public mem_AllocationOperators {
public:
    gme_RegularGrid();
    // Copies flags, layer count, mesh and key, and the fronts and tip nodes when there are any;
    // the text starts empty.
    gme_RegularGrid(const gme_RegularGrid& other);
    gme_RegularGrid& operator=(const gme_RegularGrid&) = delete;
    virtual ~gme_RegularGrid();
    // A new copy of the grid's own class.
    virtual gme_RegularGrid* Clone() const;

    // One layer: the nodes with their coincident nodes; false (and not valid) when `start` is
    // not among them.
    bool SetFromNodes(const bme_FEMNodeList& nodes, unsigned start);
    // One layer per node of a chain of element edges (open or closed); false (and not valid) when
    // the edges do not form one chain.
    bool SetFromElemEdges(const bme_FEMEdgeList& edges);

    // {key: [tip node of layer]} / {key: [nodes of the layer's front]}, as node labels when asked
    // and every node has a user label, else as node indices. Empty with a negative key or without
    // a mesh; a layer outside the grid raises the list's out-of-range error.
    cow_Map<int, cow_List<int>> TipNodes(int layer, bool labels) const;
    cow_Map<int, cow_List<int>> FrontNodes(int layer, bool labels) const;

    void SetKey(int key) { m_Key = key; }
    int GetKey() const { return m_Key; }
    void SetMesh(const bme_Mesh* mesh) { m_Mesh = mesh; }
    const bme_Mesh* GetMesh() const { return m_Mesh; }
    bool IsValid() const { return m_Valid; }
    bool IsClosed() const { return m_Closed; }
    unsigned GetNumLayers() const { return m_NumLayers; }
    const cow_List<unsigned>& GetTipNodes() const { return m_TipNodes; }
    unsigned GetNumFronts() const { return static_cast<unsigned>(m_Fronts.size()); }
    // Front i (the list's out-of-range error beyond the fronts).
    const cow_List<unsigned>& GetFront(unsigned i) const;
    const atr_String& GetText() const { return m_Text; }

protected:
    // Number of layers = number of distinct nodes of the edges (mid-side nodes included).
    void SetNumLayers(const bme_FEMEdgeList& edges);
    // Orders the edges into one chain from `start` (open: the end the ascending traversal meets
    // first; closed: the first node met, and the closed flag set).
    bool OrderElemEdges(const bme_FEMEdgeList& edges, std::vector<ElementFaceEdge>& ordered, unsigned& start);
    // Tip nodes along the ordered chain (mid-side nodes of three-node edges included).
    void SetTipNodesFromChain(const bme_Mesh* mesh, const std::vector<ElementFaceEdge>& ordered, unsigned start);
    // Replaces the fronts by `count` empty ones.
    void MakeFronts(unsigned count);
    // The node with its coincident nodes, ascending.
    cow_List<unsigned> NodeWithCoincident(unsigned node) const;
    void FillFront(unsigned index, const cow_List<unsigned>& nodes);
    void AppendToFront(unsigned index, unsigned node);
    int OutNode(unsigned node, bool labels) const;

    atr_String m_Text;
    bool m_Valid = true;
    unsigned m_NumLayers = 0;
    std::vector<cow_List<unsigned>> m_Fronts;
    cow_List<unsigned> m_TipNodes;
    const bme_Mesh* m_Mesh = nullptr;
    int m_Key = -1;
    bool m_Closed = false;
};

// Position tolerance of the grids' coincidence tests.
inline constexpr float gme_kGridTolerance = 1.0e-6f;

// The end nodes of an element edge of a mesh.
void gme_GridEdgeEnds(const bme_Mesh* mesh, ElementFaceEdge edge, unsigned& first, unsigned& last);

// An element's class and its row in the class (a null class for an element outside the mesh).
struct gme_GridElem {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
};
gme_GridElem gme_GridLocate(const bme_Mesh* mesh, unsigned element);
