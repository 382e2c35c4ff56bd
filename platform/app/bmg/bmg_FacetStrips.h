#pragma once
// Triangle strips of the listed element faces of a mesh record, for the viewer. The strips keep
// their own copy of the node coordinates (and, when asked, of per-node normals averaged over the
// triangles round each node), so the mesh's coordinates may be released once they are built.
// A strip is a run of node indices; triangle k of a strip is (s[k], s[k+1], s[k+2]) for even k
// and (s[k+1], s[k], s[k+2]) for odd k, which keeps every triangle's own winding. Faces of more
// than three corners are split into a fan of triangles from their first corner.
#include <vector>

class bme_FEMFaceList;
class gdr_Renderer;

class bmg_FacetStrips {
public:
    // vertexNormals 1 computes the per-node normals; twoSided 1 draws both sides of the facets.
    bmg_FacetStrips(const bme_FEMFaceList& faces, int vertexNormals, int twoSided);
    bmg_FacetStrips(const bmg_FacetStrips&) = delete;
    bmg_FacetStrips& operator=(const bmg_FacetStrips&) = delete;
    ~bmg_FacetStrips();

    int NumStrips() const { return static_cast<int>(m_Starts.size()); }
    // Node indices of strip i (count through `count`); null for a bad index.
    const int* Strip(int i, int& count) const;
    int NumTriangles() const { return m_Triangles; }
    // Triangle k of strip i as three node indices in its winding; false for a bad index.
    bool StripTriangle(int i, int k, int tri[3]) const;

    int NumNodes() const { return static_cast<int>(m_Coords.size() / 3); }
    const float* Coordinates() const { return m_Coords.data(); }
    // Three floats per node, or null without vertex normals.
    const float* Normals() const { return m_Normals.empty() ? nullptr : m_Normals.data(); }
    bool HasVertexNormals() const { return !m_Normals.empty(); }
    bool TwoSided() const { return m_TwoSided; }
    void SetTwoSided(bool twoSided) { m_TwoSided = twoSided; }

    // Draws every strip as one batch of triangles (primitive 4), each triangle in its own
    // winding with a normal before every vertex: the node's normal when the strips keep them,
    // otherwise the triangle's. Two-sided strips add each triangle again turned round, with the
    // normals negated, so the back is lit as its own front.
    void DrawWithVertexNormals(gdr_Renderer& renderer) const;

private:
    std::vector<float> m_Coords;
    std::vector<float> m_Normals;
    std::vector<int> m_Indices;   // every strip's nodes, one after the other
    std::vector<int> m_Starts;    // first entry of each strip in m_Indices
    int m_Triangles = 0;
    bool m_TwoSided = false;
};
