#pragma once
// The display object of a medial axis: its edges as polylines through the circumcentres of their
// triangles, its nodes as markers whose kind tells the node's kind, drawn on the axis's face.
// The axis must outlive the display object.

class gdr_Renderer;
class max_MedialAxis;

class max_MedialAxisPDO {
public:
    explicit max_MedialAxisPDO(const max_MedialAxis& axis) : m_Axis(axis) {}
    ~max_MedialAxisPDO() = default;
    max_MedialAxisPDO(const max_MedialAxisPDO&) = delete;
    max_MedialAxisPDO& operator=(const max_MedialAxisPDO&) = delete;

    void Draw(gdr_Renderer& renderer) const;

private:
    void DrawMAEdges(gdr_Renderer& renderer) const;
    void DrawMANodes(gdr_Renderer& renderer) const;

    const max_MedialAxis& m_Axis;
};
