#pragma once
// A regular grid over a structured patch of quadrilaterals: its layers are rows of nodes, each
// crossing the patch, following one another along a path. Recognised either from the path (a
// chain of element edges; one row through every path node, running across the mesh until it
// ends) or from the patch's element faces and the edges along the layer direction (rows from a
// corner of the patch, with mid rows for second-order elements). The mesh must be set
// (SetMesh) before SetFromStartElemEdges.
#include <vector>

#include "gme/impl/gme_RegularGrid.h"

class bme_FEMFaceList;

class gme_RegularGrid2D : public gme_RegularGrid {
public:
    gme_RegularGrid2D();
    gme_RegularGrid2D(const gme_RegularGrid2D& other);
    ~gme_RegularGrid2D() override;
    gme_RegularGrid* Clone() const override;

    // False at once when the grid has no mesh or the mesh holds an element that is not
    // two-dimensional; false (and not valid) when no start edge is found or a row cannot be built
    // (a row that closes on itself); false when the rows differ in length.
    bool SetFromStartElemEdges(const bme_FEMEdgeList& pathEdges);
    bool SetFromElemFaces(const bme_FEMFaceList& faces, const bme_FEMEdgeList& layerEdges);

private:
    using NodeSet = std::vector<char>;
    bool BuildRow(const bme_FEMFaceList& faces, ElementFaceEdge edge, unsigned start, cow_List<unsigned>& row) const;
    bool BuildMidRow(const bme_FEMFaceList& faces, ElementFaceEdge pathEdge, cow_List<unsigned>& row) const;
    unsigned AppendEdgeNodes(ElementFaceEdge edge, NodeSet& set, cow_List<unsigned>& row) const;
    bool NgbrAcross(const bme_FEMFaceList& faces, ElementFaceEdge edge, ElementFaceEdge& shared) const;
    bool OtherEdgeAt(ElementFaceEdge edge, unsigned node, ElementFaceEdge& out) const;
    unsigned OtherEnd(ElementFaceEdge edge, unsigned node) const;
    bool CheckRows(const bme_FEMFaceList& faces, bool secondOrder) const;
};
