#pragma once
// Node-to-element inverse connectivity of a mesh record, built by
// bme_Mesh::CreateInverseConnectivity. Per node: a count word (element count in its low 31
// bits) followed by one word per element at the node (element index in bits 0-24, the node's
// local number in the element in bits 25-31), elements in ascending order.
#include <cstdint>
#include <vector>

#include "app/bme/bme_Types.h"

class bme_ElementClass;
class bme_ElementData;

class bme_FEMConnect {
public:
    // Builds the table; an element that uses a node outside 0..numNodes-1, an element index or a
    // local node number beyond what a word holds throws nex_AssertException.
    bme_FEMConnect(const bme_ElementData& elements, unsigned numNodes);

    unsigned NumNodes() const { return static_cast<unsigned>(m_Start.size()) - 1u; }
    // The largest number of elements at one node. Face and edge queries write at most twice
    // this many entries, node queries at most this many.
    unsigned GetCapacity() const { return m_Capacity; }

    // Elements at a node: pointer to count words (nex_AssertException for a bad node).
    const std::uint32_t* NodeElems(unsigned node, unsigned& count) const;
    void GetNodeElems(unsigned node, unsigned& count, std::uint32_t* out) const;
    // The node's count word: element count in the low 31 bits, bit 31 the interior mark, set
    // when solid elements use the node and it lies on none of their free faces (worked out on the
    // first request of a header).
    std::uint32_t GetNodeHeader(unsigned node) const;
    bool NodeIsMarked(unsigned node) const { return (GetNodeHeader(node) & 0x80000000u) != 0; }
    static std::uint32_t WordElement(std::uint32_t word) { return word & 0x01FFFFFFu; }
    static unsigned WordLocalNode(std::uint32_t word) { return word >> 25; }

    // The element faces other than the asking one that hold the given element edge, each with
    // the edge's number on that face and with its element's class (classes may be null). For a
    // solid this includes the element's own other face at the edge. cls is the class of the
    // edge's element (looked up when null).
    void GetElemFacesViaEdge(ElementFaceEdge edge, const bme_ElementClass* cls, unsigned& count,
                             ElementFaceEdge* out, const bme_ElementClass** classes, bool unused = false) const;
    // The faces of other elements that coincide with the given element face (same corner
    // nodes), with their classes.
    void GetElementsViaFace(ElementFaceEdge face, const bme_ElementClass* cls, unsigned& count,
                            ElementFaceEdge* out, const bme_ElementClass** classes) const;
    // Whether the face of another element coincides with the given one.
    bool FaceIsShared(ElementFaceEdge face) const;
    // The same into vectors (no size limit).
    std::vector<ElementFaceEdge> ElemFacesViaEdge(ElementFaceEdge edge) const;
    std::vector<ElementFaceEdge> ElementsViaFace(ElementFaceEdge face) const;

    std::size_t MemoryBytes() const;

private:
    const bme_ElementData* m_Elements;
    std::vector<std::uint32_t> m_Start;  // per node: position of its count word; last = size
    mutable std::vector<std::uint32_t> m_Words;  // the header marks are set on first request
    unsigned m_Capacity = 0;
    mutable bool m_Marked = false;

    void MarkInteriorNodes() const;
    // Calls f(reference) for every answer of the two queries, in the order the queries give.
    template <class F>
    void VisitElemFacesViaEdge(ElementFaceEdge edge, F&& f) const;
    template <class F>
    void VisitElementsViaFace(ElementFaceEdge face, F&& f) const;
};
