#pragma once
// Revolution of a two-dimensional mesh about an axis into n segments of solid elements, over an
// angle (degrees) or a full turn. Nodes on the axis are not copied: every segment shares them,
// and a quadrilateral with an edge on the axis becomes a wedge per segment.
//
// Node layout: layer 0 holds the N source nodes at their own indices; each further layer holds
// only the M off-axis nodes in source order, layer k (k >= 1) from index N + (k - 1) * M. A full
// revolution makes n - 1 new layers (the last segment closes on layer 0).
#include <memory>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "gme/impl/gme_Sweep2D.h"

class bme_FEMEdgeList;
class bme_FEMFaceList;

class gme_Revolve2D : public gme_Sweep2D {
public:
    gme_Revolve2D(const gsl_Vector& axisDir, const gsl_Point& axisPoint, double angleDeg, unsigned numSegments);
    ~gme_Revolve2D() override;

    // Whether the squared distance of the point from the axis is within tol.
    bool IsPtOnAxis(double x, double y, double z, double tol) const;
    bool IsPtOnAxis(double x, double y, double z) const { return IsPtOnAxis(x, y, z, 1e-10); }
    // The same for a node, with a tolerance scaled by the node's distance from the origin and
    // the source's box (within [1e-12, 1e-4]).
    bool IsNodeOnAxis(const bme_Mesh* mesh, unsigned node) const;
    // Whether an element edge of the list (of the faces' edges, of the whole mesh) crosses the
    // axis.
    bool IntersectAxis(const bme_FEMEdgeList& edges) const;
    bool IntersectAxis(const bme_FEMFaceList& faces) const;
    bool IntersectAxis(const bme_Mesh* mesh) const;
    // False when a listed face touches the axis in a way that cannot be revolved: a three-node
    // face at any node, a four-node face at one or three nodes or at two diagonal corners.
    bool ValidElementsOnAxis(const bme_FEMFaceList& faces) const;
    // The same over the two-dimensional elements of the source; also records which nodes lie on
    // the axis and which quadrilaterals have an edge on it.
    bool ValidElementsOnAxis(const bme_Mesh* source);

    // Appends the revolved nodes; false, appending nothing, for no segments, a vanishing step
    // angle, a full revolution of two segments or fewer, or a source that touches the axis in
    // a way ValidElementsOnAxis refuses.
    bool GenerateNodes(const bme_Mesh* source, bme_NodeData& out);
    bme_ElementData* GenerateElements(const bool* sense, const bme_Mesh* source) const override;
    // The revolved elements (owned by the caller); null for a source of more than two classes,
    // or when GenerateNodes has not run.
    virtual bme_ElementData* GenerateElements(const bme_Mesh* source);

    // The position GenerateElements gave the element source element e produced in the first
    // segment: hexahedra by one counter, wedges by another, both over all classes from 0 (when a
    // triangle class comes first of two, the wedge counter starts at the second class's element
    // count). -1 before GenerateElements or for an element outside the source.
    int ElemMapAt(unsigned e) const { return m_elemMap && e < m_elemMapSize ? m_elemMap[e] : -1; }

    bool IsFullRevolution() const { return m_fullRevolution; }
    int NumOffAxisNodes() const { return m_numOffAxisNodes; }
    bool HasAxisNodes() const { return m_hasAxisNodes; }

protected:
    long Layer1Copy(unsigned node, unsigned numSrcNodes) const override;
    bool HasLayer1(const bme_NodeData& swept, unsigned numSrcNodes) const override;
    // An element's first corner off the axis.
    int SenseRefNode(const int* row, unsigned nodesPerElem) const override;

private:
    bool IntersectAxis(const bme_NodeData& nodes, unsigned a, unsigned b, double tol) const;
    void ComputeSizeSq(const bme_Mesh* mesh) const;
    bool IsPosOnAxis(float x, float y, float z) const;
    gsl_Point Foot(double x, double y, double z) const;
    bool NodeFlag(unsigned node) const { return m_nodeOnAxis && m_nodeOnAxis[node] != 0; }

    gsl_Vector m_axisDir;
    gsl_Point m_axisPoint;
    double m_angle;
    bool m_fullRevolution;
    mutable double m_sizeSq = -1.0;
    std::unique_ptr<char[]> m_nodeOnAxis;
    std::unique_ptr<char[]> m_elemTouchesAxis;
    unsigned m_numFlagNodes = 0;
    bool m_hasAxisNodes = false;
    std::unique_ptr<int[]> m_layer1Offset;
    mutable std::unique_ptr<int[]> m_elemMap;
    mutable unsigned m_elemMapSize = 0;
    int m_numOffAxisNodes = 0;
};
