#pragma once
// Cuts a mesh open along a crack: the nodes on the crack are duplicated and the elements on one
// side of it are given the copies, so that the two sides no longer share nodes there. A crack is
// a chain of element edges (shell and two-dimensional meshes) or a set of element faces (solid
// meshes), always those of the elements on the side that receives the new nodes. Works in place;
// the node and element data are taken writable through the mesh record's copy-on-write holders.
//
// Two caller-owned arrays run through the operations: visited flags, one per element, set for
// the elements found on the cut side; and the node map, one entry per node (sized for the nodes
// the cut may add): entry n is the node that the elements on the cut side use instead of n.
// A node whose coordinates cannot be read is not split, and its step changes no element.
#include "app/bme/bme_Types.h"
#include "app/mem/mem_AllocationOperators.h"

class bme_FEMNodeList;
class gme_Mesh;

class gme_MeshUnzipper : public mem_AllocationOperators {
public:
    explicit gme_MeshUnzipper(gme_Mesh* mesh);
    virtual ~gme_MeshUnzipper() = default;
    gme_MeshUnzipper(const gme_MeshUnzipper&) = delete;
    gme_MeshUnzipper& operator=(const gme_MeshUnzipper&) = delete;

    // Appends a node at the node's coordinates: true and its index, or false when the node's
    // coordinates cannot be read.
    virtual bool DuplicateNode(unsigned node, unsigned& newNode) const;

    // Splits the node for one element: every occurrence in it gets the copy.
    bool UnzipAtNode(unsigned node, unsigned element, unsigned& newNode) const;
    // Splits the node for the fan of elements reached from the edge (an element edge at the node,
    // in face 0 of its element), walking around the node across element edges; every element of
    // the fan is flagged visited and gets the copy. The walk ends at an open side of the fan or
    // when it comes back to an element it has already collected (a closed ring).
    bool UnzipAtNode(unsigned node, const ElementFaceEdge& edge, bool* visited, unsigned& newNode) const;

    // A chain of element edges in order along the crack: splits the chain's inner nodes (and the
    // mid-side nodes of a quadratic chain) for the elements on the side of the given edges; the
    // chain's two end nodes stay shared. firstNode gets the chain's first node. False for an
    // empty chain.
    bool UnzipAtElemEdges(const ElementFaceEdge* edges, unsigned count, bool* visited, unsigned* nodeMap,
                          unsigned& firstNode) const;
    // Element faces of a crack surface, on the cut side: splits every listed crack node and gives
    // the copies to all elements on the cut side; the spreading stops at the nodes of both lists.
    // The node map must hold the identity beforehand. True.
    bool UnzipAtElemFaces(const ElementFaceEdge* faces, unsigned count, const bme_FEMNodeList& crackNodes,
                          const bme_FEMNodeList& stopNodes, bool* visited, unsigned* nodeMap) const;

protected:
    // Only when the node already has a coincident node (within 1e-6): splits it for the element
    // and writes the copy into the node map; true then.
    bool UnzipAtDuplicateNodes(unsigned node, unsigned element, unsigned* nodeMap) const;

    gme_Mesh* m_mesh;
    unsigned m_numNodes;

private:
    void ReplaceNode(unsigned element, unsigned oldNode, unsigned newNode) const;
    // Walks around the node from the edge, collecting elements (visited flags set) until a
    // look-up fails, the stop element is reached or an element comes round again.
    void WalkAroundNode(unsigned node, ElementFaceEdge edge, unsigned stopElement, bool* visited,
                        std::uint32_t* collected, unsigned& numCollected, unsigned capacity) const;
};
