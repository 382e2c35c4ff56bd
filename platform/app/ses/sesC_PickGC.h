#pragma once
// The pick context of an editor: which kinds of entities a pick may take (meshes, nodes,
// elements, element faces, element edges, geometry), and the pick tolerance in pixels.
class sesC_PickGC {
public:
    bool GetPickMesh() const { return m_Mesh; }
    void SetPickMesh(bool on) { m_Mesh = on; }
    bool GetPickNodes() const { return m_Nodes; }
    void SetPickNodes(bool on) { m_Nodes = on; }
    bool GetPickElements() const { return m_Elements; }
    void SetPickElements(bool on) { m_Elements = on; }
    bool GetPickFaces() const { return m_Faces; }
    void SetPickFaces(bool on) { m_Faces = on; }
    bool GetPickEdges() const { return m_Edges; }
    void SetPickEdges(bool on) { m_Edges = on; }
    bool GetPickGeometry() const { return m_Geometry; }
    void SetPickGeometry(bool on) { m_Geometry = on; }
    int GetTolerance() const { return m_Tolerance; }
    void SetTolerance(int pixels) { m_Tolerance = pixels; }
    bool operator==(const sesC_PickGC& o) const = default;

private:
    bool m_Mesh = true;
    bool m_Nodes = true;
    bool m_Elements = true;
    bool m_Faces = false;
    bool m_Edges = false;
    bool m_Geometry = true;
    int m_Tolerance = 5;
};
