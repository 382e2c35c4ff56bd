#pragma once
// The background tetrahedral mesh of the adaptive size field: nodes with a size each and
// tetrahedra with their neighbours, outward face planes and heights, filled through AddNode and
// AddTet and searched after Finalize by a walk that starts where the previous query ended.
#include <vector>

#include "bgm/impl/bgm_BackgroundMesh.h"

class bgm_TetMesh : public bgm_BackgroundMesh {
public:
    // The expected counts size the input lists.
    bgm_TetMesh(int nodes, int tets, int debug = 0);
    ~bgm_TetMesh() override;

    // False once finalized.
    bool AddNode(const gsl_Point* p, float size);
    bool AddTet(int a, int b, int c, int d);
    // Builds the search structures and releases the input lists. False when they are gone
    // (finalized before) or a tetrahedron names a node outside the nodes (negative, or at or
    // beyond the node count). Degenerate tetrahedra are kept but never found.
    bool Finalize();

    // -999 and false when no tetrahedron answers; otherwise the interpolated size and whether
    // the point was found inside (or near) a tetrahedron rather than taken from the closest one.
    bool TargetSizeAtCoord(const gsl_Point& p, float& size) const override;
    bool ActualSizeAtCoord(const gsl_Point& p, float& size) const override;

    // The tetrahedron at p, or -1; w receives minus the barycentric weights of its four nodes and
    // found whether it is a true find.
    int FindEnclosingTet(const gsl_Point& p, double w[4], bool& found) const;

    int NumNodes() const { return static_cast<int>(m_Nodes.size()); }
    int NumTets() const { return static_cast<int>(m_Tets.size()); }
    int Neighbour(int tet, int face) const { return m_Tets[static_cast<std::size_t>(tet)].nbr[face]; }
    float Height(int tet, int face) const { return m_Tets[static_cast<std::size_t>(tet)].height[face]; }

private:
    struct Node {
        float x, y, z, size;
    };
    // Planes and heights are kept so that a walk step costs four dot products: the plane value
    // of p over the height is minus the barycentric weight of the opposite node.
    struct Tet {
        int nodes[4];
        int nbr[4];         // across the face opposite each node, -1 for none
        float plane[4][4];  // per face: outward unit normal and d
        float height[4];    // distance of each node from its opposite face
    };
    void Weights(const Tet& t, const gsl_Point& p, double w[4]) const;
    double MeanNeighbourDistance(int tet, int node) const;
    // The size at p interpolated from the values of the enclosing (or closest) tetrahedron's nodes.
    template <class NodeValue>
    bool SizeAt(const gsl_Point& p, float& size, NodeValue value) const;

    std::vector<Node> m_Nodes;
    std::vector<Tet> m_Tets;
    std::vector<float> m_NodeInput;
    std::vector<int> m_TetInput;
    bool m_Finalized = false;
    mutable int m_Last = 0;
    int m_Debug;
};
