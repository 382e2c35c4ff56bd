#pragma once
// Lets the free nodes of a surface mesh of triangles and quadrilaterals follow a change of the
// mesh's shape. At set-up every free node records where it lies inside the polygon of its edge
// neighbours, as area coordinates in a fan of triangles over that polygon; after the caller has
// moved nodes, SmoothNodes puts every free node back at the same area coordinates in the moved
// polygon (keeping its distance from the triangle planes) and repeats, at most ten passes, until
// nothing moves. Fixed nodes never move. The mesh's elements are only read.
//
// Calling order: construct, set the fixed flags, SetNodeData once, then SmoothNodes any number of
// times. A node whose ring cannot be built (no element edge at it, an open boundary, fewer than
// three ring nodes, only degenerate fan triangles) silently becomes fixed.
#include <vector>

#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_AllocationOperators.h"

class bme_NodeData;
class gme_Mesh;

class gme_AreaCoordsMeshSmoother : public mem_AllocationOperators {
public:
    // One triangle of a node's ring fan: the apex, then two consecutive ring nodes.
    struct AreaCoordsTriangle {
        int nodes[3] = {0, 0, 0};
        double areaCoords[3] = {0, 0, 0};
        gsl_Vector normal;       // working state: the unit normal at the last evaluation
        gsl_Vector setupNormal;  // the unit normal at set-up
        // The square of the triangle's longest edge at set-up: a node counts only while it lies
        // closer to the triangle's plane than a twentieth of that edge.
        double refLength2 = 0.0;
        bool usable = true;  // all three area coordinates strictly between -1 and 2 at set-up
    };
    struct AreaCoordsNode {
        bool fixed = false;
        bool active = false;  // working state: moved in the previous pass
        unsigned numTriangles = 0;
        std::vector<AreaCoordsTriangle> triangles;
    };

    explicit gme_AreaCoordsMeshSmoother(const gme_Mesh* mesh);
    virtual ~gme_AreaCoordsMeshSmoother();
    gme_AreaCoordsMeshSmoother(const gme_AreaCoordsMeshSmoother&) = delete;
    gme_AreaCoordsMeshSmoother& operator=(const gme_AreaCoordsMeshSmoother&) = delete;

    // Builds the ring triangles of every node that is not fixed.
    virtual void SetNodeData();
    // Moves the free nodes in the given node data: mesh node i is read and written at index
    // nodeOffset + i. A node moved in a pass when its displacement exceeds the tolerance.
    void SmoothNodes(bme_NodeData& nodes, unsigned nodeOffset, double tolerance) const;

    unsigned NumNodes() const { return m_numNodes; }
    bool IsFixed(unsigned node) const { return m_nodes[node].fixed; }
    void SetFixed(unsigned node, bool fixed) { m_nodes[node].fixed = fixed; }
    const AreaCoordsNode& Node(unsigned node) const { return m_nodes[node]; }
    // Passes run by the last SmoothNodes.
    unsigned LastPassCount() const { return m_lastPasses; }

protected:
    const gme_Mesh* m_mesh;
    unsigned m_numNodes;
    mutable std::vector<AreaCoordsNode> m_nodes;

private:
    // The ring of edge neighbours of a node in order around it; false when it cannot be built.
    bool BuildRing(unsigned node, std::vector<unsigned>& ring) const;
    mutable unsigned m_lastPasses = 0;
};
