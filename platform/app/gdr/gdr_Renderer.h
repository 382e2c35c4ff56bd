#pragma once
// The viewer's renderer as the display objects draw into it. This one records what it is told
// instead of drawing: the state calls (point size, current colour) and, per primitive batch, the
// vertex arrays loaded and the marker runs drawn from them, each with the state it was drawn in,
// so that what a display object shows can be read back and checked. Single vertices may be added
// to a batch one by one, and single markers (of a kind, at a point, with a size, drawn at the
// current marker scale) may be drawn outside batches. The background colour is
// the host's (SetBackgroundColor).
//
// Misuse throws nex_TextException: a batch begun inside another or ended when none is open, a
// vertex array or marker run outside a batch, a bad array, a marker run beyond the loaded array.

#include <vector>

#include "app/g3d/g3d_Color.h"
#include "app/g3d/g3d_Marker.h"
#include "app/g3d/g3d_Point.h"

// One run of markers at consecutive points of the batch's current vertex array.
struct gdr_MarkerRun {
    g3d_Marker marker;
    int first = 0;
    int count = 0;
    g3d_Color color;
    float pointSize = 1.0f;
    // The run's points, `components` values each, copied from the array.
    std::vector<double> points;
};

// A vertex array as loaded: components per point, the data kind code, the offset, the points.
struct gdr_VertexArray {
    int components = 0;
    int dataKind = 0;
    int offset = 0;
    int count = 0;
    std::vector<double> data;
};

// One marker drawn on its own.
struct gdr_Marker {
    g3d_Marker marker;
    g3d_Point point;
    int size = 0;
    float scale = 1.0f;  // the marker scale when it was drawn
    g3d_Color color;
};

struct gdr_Batch {
    int primitive = 0;
    g3d_Color color;  // current colour and point size when the batch began
    float pointSize = 1.0f;
    std::vector<gdr_VertexArray> arrays;
    std::vector<gdr_MarkerRun> markers;
    // Vertices added one by one (AddVertex), in order.
    std::vector<g3d_Point> vertices;
    bool ended = false;
    int endValue = 0;
};

class gdr_Renderer {
public:
    // The data kind of an array of doubles.
    static constexpr int kDoubles = 10;

    gdr_Renderer();
    virtual ~gdr_Renderer();
    gdr_Renderer(const gdr_Renderer&) = delete;
    gdr_Renderer& operator=(const gdr_Renderer&) = delete;

    // --- the viewport (host side)
    void SetBackgroundColor(const g3d_Color& color) { m_Background = color; }
    g3d_Color GetBackgroundColor() const { return m_Background; }
    void GetBackgroundColor(g3d_Color& color) const { color = m_Background; }

    // --- drawing state
    void SetPointSize(float size);
    float PointSize() const { return m_PointSize; }
    void SetColor(const g3d_Color& color);
    const g3d_Color& Color() const { return m_Color; }
    void SetMarkerScale(float scale);
    float MarkerScale() const { return m_MarkerScale; }

    // --- drawing
    void BeginPrimitive(int primitive);
    void EndPrimitive(int value);
    // Loads `count` points of `components` doubles each (data kind kDoubles), starting `offset`
    // values into `data`; the batch's marker runs refer to the last array loaded.
    void SetVertexArray(int components, int dataKind, int offset, int count, const double* data);
    // Markers at points first .. first + count - 1 of the current array (nothing for count 0).
    void DrawMarkers(const g3d_Marker& marker, int first, int count);
    // One vertex of the open batch.
    void AddVertex(const g3d_Point& point);
    // One marker at the point, inside or outside a batch.
    void DrawMarker(const g3d_Marker& marker, const g3d_Point& point, int size);

    // --- what was recorded
    const std::vector<gdr_Batch>& Batches() const { return m_Batches; }
    // The state calls in order: point sizes and colours as set.
    const std::vector<float>& PointSizesSet() const { return m_PointSizes; }
    const std::vector<g3d_Color>& ColorsSet() const { return m_Colors; }
    const std::vector<float>& MarkerScalesSet() const { return m_MarkerScales; }
    const std::vector<gdr_Marker>& Markers() const { return m_Markers; }
    bool InBatch() const { return m_Open; }
    // Forgets the recording (the state stays).
    void ClearRecording();

private:
    g3d_Color m_Background{0.0f, 0.0f, 0.0f, 1.0f};
    g3d_Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_PointSize = 1.0f;
    float m_MarkerScale = 1.0f;
    bool m_Open = false;
    std::vector<gdr_Batch> m_Batches;
    std::vector<float> m_PointSizes;
    std::vector<g3d_Color> m_Colors;
    std::vector<float> m_MarkerScales;
    std::vector<gdr_Marker> m_Markers;
};
