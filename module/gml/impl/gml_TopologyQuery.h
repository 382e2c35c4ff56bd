#pragma once
// Neighbourhood questions on one model's topology, answered as sets of 1-based component
// numbers (edges by edge, not by coedge), as the display and pick code keeps them. Each query
// takes the number (or viewer id) of one entity and adds the numbers of its neighbours to the
// set; a number that names no such entity adds nothing. The query only refers to the model.
class gml_GeometricModel;
class omi_BlkBitVect;

class gml_TopologyQuery {
public:
    explicit gml_TopologyQuery(const gml_GeometricModel* model) : m_Model(model) {}

    void CoedgeVertices(unsigned coedge, omi_BlkBitVect& vertices) const;
    // Nothing for a wire edge.
    void CoedgeFaces(unsigned coedge, omi_BlkBitVect& faces) const;
    void EdgeVertices(unsigned edge, omi_BlkBitVect& vertices) const;
    void FaceEdges(unsigned face, omi_BlkBitVect& edges) const;
    void FaceVertices(unsigned face, omi_BlkBitVect& vertices) const;
    void FaceCells(unsigned face, omi_BlkBitVect& cells) const;
    void CellFaces(unsigned cell, omi_BlkBitVect& faces) const;
    void CellEdges(unsigned cell, omi_BlkBitVect& edges) const;
    void CellVertices(unsigned cell, omi_BlkBitVect& vertices) const;
    void VertexEdges(unsigned vertex, omi_BlkBitVect& edges) const;

    // The set forms: the vertices of every edge, or every face, of the set.
    void EdgeVertices(const omi_BlkBitVect& edges, omi_BlkBitVect& vertices) const;
    void FaceVertices(const omi_BlkBitVect& faces, omi_BlkBitVect& vertices) const;

private:
    const gml_GeometricModel* m_Model;
};
