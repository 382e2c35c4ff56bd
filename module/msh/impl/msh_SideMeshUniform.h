#pragma once
// msh_SideMeshUniform: a structured side mesh of R x C quadrilaterals (R elements in a row, C rows)
// on a side of a swept or transition region. SetToGrid numbers its nodes in grid order from a
// corner vertex along an edge, so that node k lies in row k / (R + 1) and column k mod (R + 1)
// and the nodes of any row or column can be read by position. The elements keep their order and
// classes (their connectivity follows the new node numbers). Stored as its msh_Mesh2D (R and C
// are not stored).
#include "msh/impl/msh_Mesh2D.h"

class msh_SideMeshUniform : public msh_Mesh2D {
public:
    // Space dimension 3; R and C start at 0.
    msh_SideMeshUniform(unsigned tag, msh_NodeData* nodes, bme_ElementData* elements, const gsl_Matrix* transform);
    // A copy of the mesh with R and C 0.
    explicit msh_SideMeshUniform(const msh_Mesh2D& mesh);
    msh_SideMeshUniform(const msh_SideMeshUniform& other);
    ~msh_SideMeshUniform() override;

    unsigned NumElemInRow() const { return m_NumElemInRow; }
    unsigned NumElemInCol() const { return m_NumElemInCol; }
    void SetNumElemInRow(unsigned r) { m_NumElemInRow = r; }
    void SetNumElemInCol(unsigned c) { m_NumElemInCol = c; }

    // Puts the nodes into grid order: node 0 on the corner vertex's discrete vertex, row 0 along
    // the discrete coedge on the edge's geometric edge. mut_MesException ("msh_SideMeshUniform:
    // cannot set mesh to grid") with the mesh unchanged when the mesh is not a grid of R x C
    // four-node quadrilaterals walkable from that corner along that edge.
    void SetToGrid(const gml_VertexGI& corner, const gml_CoedgeGI& edge);
    // x, y, z of the R + 1 nodes of a row (the C + 1 nodes of a column) in a new array from
    // mem_Malloc that the caller frees; null for a row or column outside the grid.
    float* GetPosRowNodes(unsigned row) const;
    float* GetPosColNodes(unsigned column) const;

private:
    float* NodePositions(unsigned first, unsigned step, unsigned count) const;

    unsigned m_NumElemInRow = 0;
    unsigned m_NumElemInCol = 0;
};
