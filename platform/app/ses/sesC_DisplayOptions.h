#pragma once
// The session's display options as the display objects read them: the instance-colour switch,
// the rebuild switch (display lists are dropped when it is on), whether display lists are used,
// and the highlight colour of each of the seven highlight levels (0 to 6; defaults red, yellow,
// cyan, magenta, green, orange, white; a level outside answers level 0's colour).
#include "app/g3d/g3d_Color.h"

class sesC_DisplayOptions {
public:
    sesC_DisplayOptions();

    bool GetInstanceColors() const { return m_InstanceColors; }
    void SetInstanceColors(bool on) { m_InstanceColors = on; }
    bool GetRebuild() const { return m_Rebuild; }
    void SetRebuild(bool on) { m_Rebuild = on; }
    bool GetUseDisplayLists() const { return m_DisplayLists; }
    void SetUseDisplayLists(bool on) { m_DisplayLists = on; }
    const g3d_Color& GetHighlightColor(int level) const;
    void SetHighlightColor(int level, const g3d_Color& color);
    static constexpr int kLevels = 7;

    // How geometry is drawn: render style (0 wireframe, 1 hidden-line, 2 shaded), silhouettes,
    // edges drawn over shaded faces, hidden edges dashed in the hidden-line style, side colours
    // of sided faces (front and back), seams, virtual vertices and edges, the face-highlight
    // style (0 filled, 1 facet outlines, 3 not drawn, others isolines) and the highlight line
    // width of each level.
    enum { kWireframe = 0, kHiddenLine = 1, kShaded = 2 };
    int GetRenderStyle() const { return m_RenderStyle; }
    void SetRenderStyle(int style) { m_RenderStyle = style; }
    bool GetSilhouettes() const { return m_Silhouettes; }
    void SetSilhouettes(bool on) { m_Silhouettes = on; }
    bool GetEdgesOnShaded() const { return m_EdgesOnShaded; }
    void SetEdgesOnShaded(bool on) { m_EdgesOnShaded = on; }
    bool GetHiddenEdgesDashed() const { return m_HiddenDashed; }
    void SetHiddenEdgesDashed(bool on) { m_HiddenDashed = on; }
    bool GetSideColors() const { return m_SideColors; }
    void SetSideColors(bool on) { m_SideColors = on; }
    const g3d_Color& GetFrontSideColor() const { return m_Front; }
    void SetFrontSideColor(const g3d_Color& c) { m_Front = c; }
    const g3d_Color& GetBackSideColor() const { return m_Back; }
    void SetBackSideColor(const g3d_Color& c) { m_Back = c; }
    bool GetShowSeams() const { return m_Seams; }
    void SetShowSeams(bool on) { m_Seams = on; }
    bool GetShowVirtualVertices() const { return m_VirtualVertices; }
    void SetShowVirtualVertices(bool on) { m_VirtualVertices = on; }
    bool GetShowVirtualEdges() const { return m_VirtualEdges; }
    void SetShowVirtualEdges(bool on) { m_VirtualEdges = on; }
    int GetFaceHighlightStyle() const { return m_FaceHighlight; }
    void SetFaceHighlightStyle(int style) { m_FaceHighlight = style; }
    // The dash pattern of level 0's highlighted edges (0 solid).
    int GetLevel0LinePattern() const { return m_Level0Pattern; }
    void SetLevel0LinePattern(int pattern) { m_Level0Pattern = pattern; }
    float GetHighlightWidth(int level) const { return level >= 0 && level < kLevels ? m_Widths[level] : m_Widths[0]; }
    void SetHighlightWidth(int level, float w) {
        if (level >= 0 && level < kLevels) m_Widths[level] = w;
    }

private:
    bool m_InstanceColors = false;
    bool m_Rebuild = false;
    bool m_DisplayLists = true;
    g3d_Color m_Highlight[kLevels];
    int m_RenderStyle = kShaded;
    bool m_Silhouettes = false;
    bool m_EdgesOnShaded = true;
    bool m_HiddenDashed = false;
    bool m_SideColors = false;
    g3d_Color m_Front{0.2f, 0.4f, 1.0f, 1.0f};
    g3d_Color m_Back{1.0f, 0.6f, 0.0f, 1.0f};
    bool m_Seams = true;
    bool m_VirtualVertices = false;
    bool m_VirtualEdges = false;
    int m_FaceHighlight = 0;
    int m_Level0Pattern = 0;
    float m_Widths[kLevels] = {2, 2, 2, 2, 2, 2, 2};
};
