#pragma once
// A regular grid over a swept block of solid elements: a chain of element edges runs through the
// sweep, and each of its nodes lies on one cross-section, whose nodes form that layer's front.
// Three-node path edges (second-order blocks) give a mid front between consecutive corner fronts.
#include <vector>

#include "gme/impl/gme_RegularGrid.h"

class bme_ElementClass;
class bme_FEMElemList;

class gme_RegularSweptGrid : public gme_RegularGrid {
public:
    gme_RegularSweptGrid();
    gme_RegularSweptGrid(const gme_RegularSweptGrid& other);
    ~gme_RegularSweptGrid() override;
    gme_RegularGrid* Clone() const override;

    // Fronts of the cross-sections the path crosses; false (and not valid) when the path does
    // not order, leaves the block, or the cross-sections do not cover the block evenly.
    bool SetFrom3DElements(const bme_FEMElemList& elems, const bme_FEMEdgeList& pathEdges);
    bool IsLinear() const { return m_Linear; }

private:
    struct Section {
        std::vector<ElementFaceEdge> faces;
        cow_List<unsigned> nodes;
    };
    bool BuildFronts(const bme_FEMElemList& elems, const std::vector<ElementFaceEdge>& path);
    bool BuildLayersAlongEdge(const bme_FEMElemList& elems, const std::vector<ElementFaceEdge>& path, unsigned i,
                              unsigned& front, std::size_t& faceCount);
    // The cross-section face beside the path edge at one of its end nodes.
    bool SectionFaceAt(ElementFaceEdge pathEdge, unsigned node, ElementFaceEdge& face) const;
    void CollectFront(const bme_FEMElemList& elems, ElementFaceEdge face, Section& section) const;
    void AddMidFrontNodes(const Section& far, cow_List<unsigned>& front) const;
    bool CheckFronts(const bme_FEMElemList& elems) const;

    bool m_Linear = true;
};
