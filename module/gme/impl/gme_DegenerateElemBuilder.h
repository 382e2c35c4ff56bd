#pragma once
// Turns the triangles that meet at one node into degenerate quadrilaterals, and the wedges that
// stand on a line of element edges into degenerate hexahedra, so that a mesh collapsing at a
// point or along a line can be made of quadrilaterals or hexahedra only. A degenerate element
// repeats the collapsed node (DEGENERATE_SHARED_NODE) or uses separate coincident copies of it
// (DEGENERATE_COPIED_NODES).
//
// A build either completes or leaves the mesh as it was. On success the replaced elements are
// removed, the kept ones keep their order with indices closed up, and the replacing elements
// follow them in new classes ("S4R" / "S8R" quadrilaterals, "C3D8R" / "C3D20" hexahedra), one per
// replaced class in the order the classes were met. The per-element results are sized for the
// mesh as it stood at the last build.
#include <cstdint>
#include <vector>

#include "app/mem/mem_AllocationOperators.h"

class bme_FEMEdgeList;
class gme_Mesh;

enum gme_DegenerateElemTypeEnm : int {
    DEGENERATE_SHARED_NODE = 0,
    DEGENERATE_COPIED_NODES = 1,
};

class gme_DegenerateElemBuilder : public mem_AllocationOperators {
public:
    // A node at the collapse and the node the degenerate elements use for it: for a corner,
    // node and the far end of the element edge; for a mid-side, the two nodes of the pair.
    struct DegenerateNodePair {
        unsigned node = 0;
        unsigned otherNode = 0;
        unsigned sourceNode = 0;  // whose coordinates a new copy takes
        unsigned newNode = 0;
    };
    // A collapsed wedge edge and the two nodes the first hexahedron built on it uses for its ends.
    struct DegenerateEdgePair {
        unsigned nodes[2] = {0, 0};
        unsigned newNodes[2] = {0, 0};
    };

    gme_DegenerateElemBuilder(gme_Mesh* mesh, gme_DegenerateElemTypeEnm type);
    virtual ~gme_DegenerateElemBuilder();
    gme_DegenerateElemBuilder(const gme_DegenerateElemBuilder&) = delete;
    gme_DegenerateElemBuilder& operator=(const gme_DegenerateElemBuilder&) = delete;

    // Wedges collapsing along the given element edges become hexahedra. False, with nothing
    // changed, when an element at the edge nodes is not a wedge; true (nothing replaced) when no
    // wedge collapses.
    virtual bool BuildDegenerateElements(const bme_FEMEdgeList& edges);
    // The triangles at the node become quadrilaterals. False, with nothing changed, when no
    // triangle meets the node, the node is not a corner of every triangle at it, or (copied
    // nodes) the elements at the node do not form one fan that the walk around it can close.
    virtual bool BuildDegenerateElements(unsigned node);
    // Appends one node / count nodes at the node's coordinates.
    virtual void DuplicateNode(unsigned node) const;
    virtual void DuplicateNodeCopies(unsigned node, unsigned count) const;

    const std::vector<DegenerateNodePair>& NodePairs() const { return m_nodePairs; }
    const std::vector<DegenerateEdgePair>& EdgePairs() const { return m_edgePairs; }
    const std::vector<int>& ElemIndexMap() const { return m_elemIndexMap; }
    const std::vector<unsigned>& DegenPositions() const { return m_degenPosition; }
    const std::vector<unsigned char>& Converted() const { return m_converted; }
    unsigned NumRemovedElems() const { return m_numRemovedElems; }

protected:
    // One copy for each node-pair record, in order, whose new node differs from its source.
    void DuplicateNodesDegenHex() const;

    gme_Mesh* m_mesh;
    gme_DegenerateElemTypeEnm m_type;
    std::vector<DegenerateNodePair> m_nodePairs;
    std::vector<DegenerateEdgePair> m_edgePairs;
    std::vector<int> m_elemIndexMap;
    unsigned m_numRemovedElems = 0;
    unsigned m_numNodes;
    std::vector<unsigned> m_degenPosition;
    std::vector<unsigned char> m_converted;

private:
    struct Group;
    void ResetPerElement();
    // Removes the converted elements, appends the groups' classes, fills the index map.
    void Apply(std::vector<Group>& groups, unsigned numConverted);
};
