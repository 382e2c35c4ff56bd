#pragma once
// The root of the viewer's scenes: a scene is numbered by the viewport that shows it (0: none).
class med_Scene {
public:
    med_Scene() = default;
    virtual ~med_Scene() = default;
    med_Scene(const med_Scene&) = delete;
    med_Scene& operator=(const med_Scene&) = delete;
    int GetViewport() const { return m_Viewport; }
    void SetViewport(int viewport) { m_Viewport = viewport; }

private:
    int m_Viewport = 0;
};
