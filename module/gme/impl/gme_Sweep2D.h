#pragma once
// Solid elements from a two-dimensional mesh of triangles and quadrilaterals swept through
// layers of nodes that another component made: per layer, every quadrilateral becomes one
// eight-node hexahedron ("C3D8R") and every triangle one six-node wedge ("C3D6"). The swept
// node data holds layer 0 (the N source nodes at their own indices) followed by n layers of N
// nodes, the copy of source node i in layer k at k * N + i.
//
// The sense flags (one per source element, in element-data order) tell whether an element's
// own node order gives a positively oriented solid (1) or must be reversed (0).
#include <memory>

class bme_ElementData;
class bme_Mesh;
class bme_NodeData;

class gme_Sweep2D {
public:
    explicit gme_Sweep2D(unsigned numLayers);
    virtual ~gme_Sweep2D();
    gme_Sweep2D(const gme_Sweep2D&) = delete;
    gme_Sweep2D& operator=(const gme_Sweep2D&) = delete;

    // Computes the sense flags from the first three nodes of every source element and the copy
    // of its first node in layer 1. With fewer than two node layers every flag stays 1.
    void SetSrcElemSense(const bme_Mesh* source, const bme_NodeData* swept);
    // The swept elements (owned by the caller); null when a source class has neither 3 nor 4
    // nodes per element, or for a null source.
    virtual bme_ElementData* GenerateElements(const bool* sense, const bme_Mesh* source) const;
    // The same with the flags SetSrcElemSense computed (all 1 when it was not called).
    bme_ElementData* GenerateElements(const bme_Mesh* source) const;

    unsigned NumSweepLayers() const { return m_numSweepLayers; }
    const unsigned char* SrcElemSense() const { return m_srcElemSense.get(); }

protected:
    // Index of the layer-1 copy of a source node (index + N here).
    virtual long Layer1Copy(unsigned node, unsigned numSrcNodes) const;
    // Whether the swept nodes hold layer 1.
    virtual bool HasLayer1(const bme_NodeData& swept, unsigned numSrcNodes) const;
    // The node whose way to its layer-1 copy gives an element's sweep direction (its first
    // node here); -1 when none moves.
    virtual int SenseRefNode(const int* row, unsigned nodesPerElem) const;
    // The sense flags as bools (all true when none were computed).
    std::unique_ptr<bool[]> SenseAsBools(unsigned numElems) const;

    unsigned m_numSweepLayers;
    std::unique_ptr<unsigned char[]> m_srcElemSense;
    unsigned m_numSenseFlags = 0;
};
