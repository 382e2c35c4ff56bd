#pragma once
// The viewer's selection form of the renderer: display objects draw candidates into it exactly as
// they draw into a renderer, and after each candidate ask HitTest whether it was hit.
//
// Rule: the cursor is a window point (SetCursor) and the aperture (SetAperture) gives the half
// width and half height, in pixels, of the pick box around it; a primitive is hit when some part
// of it, taken to the window through the camera, lies in the box (edges included): a point or
// marker, any piece of a segment, any corner or edge of a triangle or quad or the cursor inside
// it, a text's box (anchor at its bottom left, GetTextWidth wide, 12 pixels high). A hit
// reports the least window depth over the part in the box (the nearest to the viewer) and that
// 3-D model point. Each test covers what was drawn since the previous test (or since the
// selector was made or cleared), and only that.
#include "app/gdr/gdr_Renderer.h"

class gdr_ASelector : public gdr_Renderer {
public:
    // Text height in pixels for the hit box of a text.
    static constexpr double kTextHeight = 12.0;

    gdr_ASelector() = default;

    // Half width and half height of the pick box in pixels (negative values read as 0).
    void SetAperture(float width, float height);
    float ApertureWidth() const { return m_ApX; }
    float ApertureHeight() const { return m_ApY; }
    void SetCursor(const g3d_Point& window) { m_Cursor = window; }
    // While set, display objects skip their pre-selection (the viewer is busy elsewhere).
    void SetSuppressed(bool on) { m_Suppressed = on; }
    bool Suppressed() const { return m_Suppressed; }
    const g3d_Point& Cursor() const { return m_Cursor; }

    // 1 when something drawn since the previous test is hit, else 0. The two arguments are the
    // viewer's own (0, 0) and are not used.
    int HitTest(int a = 0, int b = 0);
    // The last hit's window depth (0 after a miss).
    double GetHitDepth() const { return m_Hit ? m_Depth : 0.0; }
    // The last hit's nearest model point; false, `point` untouched, after a miss.
    bool GetHitPoint(g3d_Point& point) const;

    // Forgets the recording and the test marks.
    void ClearRecording() override;

private:
    // Whether the window segment a-b (x, y, depth) meets the box; on a hit `t` is the parameter of
    // its nearest point and `depth` that point's depth.
    bool SegmentHit(const double a[3], const double b[3], double& t, double& depth) const;
    void Offer(double depth, double x, double y, double z);
    // Tests the segments of a line batch (nothing for other kinds).
    void TestSegments(const gdr_Batch& batch);

    bool m_Suppressed = false;
    float m_ApX = 3.0f;
    float m_ApY = 3.0f;
    g3d_Point m_Cursor;
    std::size_t m_NextBatch = 0, m_NextMarker = 0, m_NextText = 0;
    bool m_Hit = false;
    double m_Depth = 0.0;
    double m_Point[3] = {0, 0, 0};
};
