#pragma once
// Orientation of stacked element domains: hexahedra and wedges piled in columns, or
// quadrilaterals piled in rows. From a reference face (solids) or reference edge
// (quadrilaterals) on the boundary of the domain the tool walks the domain sheet by sheet and
// column by column, tells whether every element is reached, and rewrites the connectivity of
// the reached elements so that the face towards the reference becomes local face 1 (solids) or
// the edge towards it local edge 2 (quadrilaterals).
//
// The two static operations are the per-element tables of that rewrite: the new node order of
// one element and the new number of one of its local faces or edges.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/bme/bme_Types.h"
#include "app/shp/shp_Topology.h"

class bme_ElementClass;
class bme_FEMConnect;
class bme_FEMEdgeList;
class bme_FEMElemList;
class bme_FEMFaceList;
class bme_FEMList;
class bme_Mesh;

class gme_MeshStackingTool {
public:
    explicit gme_MeshStackingTool(bme_Mesh* mesh);
    gme_MeshStackingTool(const gme_MeshStackingTool&) = delete;
    gme_MeshStackingTool& operator=(const gme_MeshStackingTool&) = delete;
    ~gme_MeshStackingTool();

    // True when ref is a face (solids) or edge (quadrilaterals) on the boundary of the domain; a
    // reference on a neighbouring element outside the domain is moved onto the domain element
    // behind it.
    bool RefEntityInDomain(const bme_FEMElemList& domain, ElementFaceEdge& ref);
    // True when the stacking walk from ref reaches every element of the domain.
    bool ElemDomainIsConnected(const bme_FEMElemList& domain, ElementFaceEdge ref);
    // Rewrites the connectivity of every element the walk from ref reaches. Nothing changes for
    // an empty mesh, a domain that mixes quadrilaterals with solids or a reference that is not on
    // the domain's boundary.
    void OrientElements(const bme_FEMElemList& domain, ElementFaceEdge ref);
    // Set by the last walk when it made a side face of a wedge that wedge's reference face.
    bool WedgeSideReference() const { return m_WedgeSideRef; }

    // The node order of one element turned so that face refId becomes face 1 (hexahedra), edge
    // refId becomes edge 2 (quadrilaterals), or flipped (two-dimensional elements with flip).
    // Wedges are always reversed. `out` is not written for other shapes nor for a hexahedron
    // refId above 5.
    static void GetReorientedElemConnectivity(unsigned refId, bool gasket, const int* conn, unsigned numNodes,
                                              shp_PrimitiveEnum shape, int* const out, bool flip);
    // The new number of local face, edge or side (sideId) `id` under the same change; 0 where
    // the tables have no entry.
    static unsigned GetReorientedFaceId(unsigned refId, unsigned id, shp_PrimitiveEnum shape, bool flip, bool sideId);

private:
    bool SetUp(const bme_FEMElemList& domain);
    bool CheckDomainShapes();
    bool ValidRef(ElementFaceEdge ref) const;
    void CreateWorkLists();
    void ReleaseWorkLists();
    const bme_ElementClass* ClassOf(unsigned element) const;
    shp_PrimitiveEnum ShapeOf(unsigned element) const;
    bool InDomain(unsigned element) const;
    bool GetOppositeFace(ElementFaceEdge face, ElementFaceEdge& out) const;
    bool GetOppositeEdge(ElementFaceEdge edge, ElementFaceEdge& out) const;
    // The face of the first other solid element that coincides with the face (in the domain or
    // not).
    bool GetNgbrAcrossFace(ElementFaceEdge face, ElementFaceEdge& out);
    // The single other domain element across a quadrilateral's edge.
    bool GetNgbrAcrossEdge(ElementFaceEdge edge, ElementFaceEdge& out) const;
    void GetSheetNgbrFaces(ElementFaceEdge face, std::vector<std::uint32_t>& out);
    void GetSheetNgbrEdges(ElementFaceEdge edge, std::vector<std::uint32_t>& out) const;
    void GetSheetNgbrs(std::uint32_t code, std::vector<std::uint32_t>& out);
    void BuildSheet(std::uint32_t seed);
    void ClearSheet();
    void StackFromFace(ElementFaceEdge face);
    void StackFromEdge(ElementFaceEdge edge);
    void StackFrom(std::uint32_t code);
    void PropagateStacking(ElementFaceEdge ref);
    void ApplyOrientations();
    void ReorientElement(unsigned element, unsigned refId);

    bme_Mesh* m_Mesh;
    std::unique_ptr<bme_FEMElemList> m_Reached;
    const bme_FEMElemList* m_Domain = nullptr;
    // Reference faces or edges (one list, by the domain's kind), the current sheet and the
    // entries queued while building it.
    std::unique_ptr<bme_FEMList> m_RefEntities;
    std::unique_ptr<bme_FEMList> m_Sheet;
    std::unique_ptr<bme_FEMList> m_Visited;
    std::vector<std::uint32_t> m_SheetMembers;
    const bme_FEMConnect* m_Connect = nullptr;
    std::vector<ElementFaceEdge> m_Refs;
    std::vector<const bme_ElementClass*> m_Classes;
    std::uint32_t m_NumElems = 0;
    std::uint32_t m_BufferSize = 0;
    bool m_Planar = false;
    bool m_WedgeSideRef = false;
};
