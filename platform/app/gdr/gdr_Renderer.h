#pragma once
// The viewer's renderer as the display objects draw into it. This one records what it is told
// instead of drawing: the state calls (point size, current colour) and, per primitive batch, the
// vertex arrays loaded and the marker runs drawn from them, each with the state it was drawn in,
// so that what a display object shows can be read back and checked. Single vertices may be added
// to a batch one by one, and single markers (of a kind, at a point, with a size, drawn at the
// current marker scale) may be drawn outside batches. The background colour is
// the host's (SetBackgroundColor).
//
// Beyond that it keeps the rest of the viewer's drawing state (line width, style and parameter,
// font, draw and draft modes, lighting, culling, depth test, polygon offset, translucency, back
// and silhouette colours), texts at points, normals and degenerate vertices, the model transform
// (every point recorded is taken through it, so the recording holds model-frame positions), the
// camera and window, and display lists (gdr_Renderer_DisplayLists.cpp). Items are kept in the
// order drawn (Order): batches, single markers and texts, each with the state in force.
//
// Misuse throws nex_TextException: a batch begun inside another or ended when none is open, a
// marker run outside a batch, an array drawn when none is loaded and enabled, a bad array, a marker run beyond the loaded array,
// display lists nested or ended when none is open.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/g3d/g3d_Color.h"
#include "app/g3d/g3d_Marker.h"
#include "app/g3d/g3d_Point.h"
#include "app/g3d/g3d_Ray.h"
#include "app/g3d/g3d_Sphere.h"
#include "app/g3d/g3d_Vector.h"
#include "app/g3d/g3d_XForm.h"
#include "app/gdr/gdr_Camera.h"

class atr_String;
class gdr_Image;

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
    float lineWidth = 1.0f;  // the width of its outline
    int layer = 0;
};

// A text drawn at a point.
struct gdr_Text {
    std::string text;
    g3d_Point point;
    int mode = 0;
    int alignment = 0;  // the label placement code of a text glyph (the viewer's meaning)
    g3d_Color color;
    float lineWidth = 1.0f;
    std::string font;
    int layer = 0;
};

// A display list's id: the list number (0: none) and the version it was recorded for.
struct gdr_DLId {
    int id = 0;
    int version = 0;
};

struct gdr_Batch {
    int primitive = 0;
    g3d_Color color;  // current colour, point size and line state when the batch began
    float pointSize = 1.0f;
    float lineWidth = 1.0f;
    int lineStyle = 0;
    int layer = 0;  // the drawing layer in force
    bool inGrid = false;  // drawn inside the grid bracket
    std::vector<gdr_VertexArray> arrays;
    std::vector<gdr_MarkerRun> markers;
    // Vertices added one by one (AddVertex), in order.
    std::vector<g3d_Point> vertices;
    // Normals given (SetNormal) before vertices, as (vertex index, normal); the indices of the
    // vertices given as degenerate.
    std::vector<std::pair<int, g3d_Vector>> normals;
    std::vector<int> degenerate;
    bool ended = false;
    int endValue = 0;
};

class gdr_Renderer {
public:
    // The data kind of an array of doubles.
    static constexpr int kDoubles = 10;
    // What Order lists.
    enum ItemKind : int { kBatchItem = 0, kMarkerItem = 1, kTextItem = 2 };
    // The DrawText mode of a caption line: a text of the picture rather than of the model, whose
    // point is not used (the SVG writer stacks caption lines at the top left in the order drawn).
    static constexpr int kCaptionText = 1;
    // Width in pixels GetTextWidth gives each character (a code point of UTF-8 text).
    static constexpr float kCharWidth = 8.0f;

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
    // One of the viewer's predefined colours: 0 white, 1 red, 2 yellow, 3 green, 4 cyan, 5 blue,
    // 6 magenta; other indices white.
    void SetColorIndex(int index);
    const g3d_Color& Color() const { return m_Color; }
    void SetMarkerScale(float scale);
    float MarkerScale() const { return m_MarkerScale; }

    void SetLineWidth(float width, int mode);
    float LineWidth() const { return m_LineWidth; }
    void SetLineStyle(int style) { m_LineStyle = style; }
    int LineStyle() const { return m_LineStyle; }
    void SetLineParameter(float value) { m_LineParameter = value; }
    float LineParameter() const { return m_LineParameter; }
    void SetFont(const std::string& font) { m_Font = font; }
    // The drawing layer items are recorded on (1 the sketch, 2 its grid; 0 until set).
    void SetLayer(int layer) { m_Layer = layer; }
    int Layer() const { return m_Layer; }
    // The grid bracket: batches begun between BeginGrid and EndGrid are flagged as grid lines.
    void BeginGrid(int /*mode*/) { m_InGrid = true; ++m_GridBrackets; }
    void EndGrid() { m_InGrid = false; }
    int GridBrackets() const { return m_GridBrackets; }
    // A background picture: recorded as drawn (the pictures themselves are the host's).
    void DrawImage(const gdr_Image& image);
    int ImagesDrawn() const { return m_Images; }
    // Pixels per model unit at a point (the view is orthographic: the same everywhere).
    float GetPixelScale(const g3d_Point&) const { return GetWindowScaleX(); }
    const std::string& Font() const { return m_Font; }
    void SetDrawMode(int mode) { m_DrawMode = mode; }
    int DrawMode() const { return m_DrawMode; }
    // Sets the drafting mode and answers the one it replaces.
    int SetDraftMode(int mode) { return std::exchange(m_DraftMode, mode); }
    int DraftMode() const { return m_DraftMode; }
    void SetBackColor(const g3d_Color& color) { m_BackColor = color; }
    const g3d_Color& BackColor() const { return m_BackColor; }
    void SilhouetteColor(const g3d_Color& color) { m_Silhouette = color; }
    const g3d_Color& GetSilhouetteColor() const { return m_Silhouette; }
    void SetTwoSidedLighting(bool on) { m_TwoSided = on; }
    bool TwoSidedLighting() const { return m_TwoSided; }
    void SetBackFaceCulling(bool on) { m_Culling = on; }
    bool BackFaceCulling() const { return m_Culling; }
    void SetDepthTest(bool on) { m_DepthTest = on; }
    bool DepthTest() const { return m_DepthTest; }
    void SetPolygonOffset(bool on) { m_PolygonOffset = on; }
    bool PolygonOffset() const { return m_PolygonOffset; }
    void SetTranslucencyMode(int mode) { m_Translucency = mode; }
    int TranslucencyMode() const { return m_Translucency; }

    // --- the model transform: every point recorded from now on is taken through it (null: the
    // identity). `scale` and `mode` are the viewer's own and are kept as given.
    void SetTransform(const g3d_XForm* xform, float scale = 1.0f, int mode = 1);
    const g3d_XForm& Transform() const { return m_Transform; }

    // --- camera and window (the default camera of gdr_Camera until one is set)
    void SetCamera(const gdr_Camera& camera) {
        m_Camera = camera;
        m_HasCamera = true;
    }
    bool HasCamera() const { return m_HasCamera; }
    const gdr_Camera& GetCamera() const { return m_Camera; }
    g3d_Ray GetRay(const g3d_Point& window) const { return m_Camera.GetRay(window); }
    g3d_Point ProjectToWindow(const g3d_Point& model) const { return m_Camera.ProjectToWindow(model); }
    // Without a camera set there is no window to fall outside of: a recording whose picture is
    // fitted to what it holds (gdr_SvgWriter) keeps a part far from the origin, which the
    // default camera's window round the origin would have culled whole.
    bool IsPointVisible(const g3d_Point& model) const { return !m_HasCamera || m_Camera.IsPointVisible(model); }
    bool IsSphereVisible(const g3d_Sphere& sphere) const {
        return m_HasCamera ? m_Camera.IsSphereVisible(sphere) : !sphere.IsEmpty();
    }
    float GetWindowWidth() const { return float(m_Camera.Width()); }
    float GetWindowHeight() const { return float(m_Camera.Height()); }
    // Pixels per model length across and up the window.
    float GetWindowScaleX() const { return float(1.0 / m_Camera.PixelSize()); }
    float GetWindowScaleY() const { return float(1.0 / m_Camera.PixelSize()); }
    // The width of a text in pixels: kCharWidth per code point, whatever the font, so that
    // layouts computed from it are the same on every machine.
    float GetTextWidth(const atr_String& text) const;
    static float TextWidth(const std::string& text);

    // --- drawing
    void BeginPrimitive(int primitive);
    void EndPrimitive(int value);
    // Loads `count` points of `components` doubles each (data kind kDoubles), starting `offset`
    // values into `data`; the batch's marker runs refer to the last array loaded.
    void SetVertexArray(int components, int dataKind, int offset, int count, const double* data);
    // The array drawing of the viewer: EnableVertexArray, then DrawVertexArray(primitive, first,
    // count) draws points first .. first + count - 1 of the last array loaded as one batch of
    // that primitive (SetVertexArray outside a batch loads it for this), DisableVertexArray.
    void EnableVertexArray(int which);
    void DisableVertexArray(int which);
    void DrawVertexArray(int primitive, int first, int count);
    // Markers at points first .. first + count - 1 of the current array (nothing for count 0).
    void DrawMarkers(const g3d_Marker& marker, int first, int count);
    // One vertex of the open batch.
    void AddVertex(const g3d_Point& point);
    // One marker at the point, inside or outside a batch.
    void DrawMarker(const g3d_Marker& marker, const g3d_Point& point, int size);
    // The normal of the vertices that follow in the open batch (ignored outside a batch).
    void SetNormal(const g3d_Vector& normal);
    // A vertex of the open batch flagged degenerate (a collapsed corner of a facet).
    void DegenerateVertex(const g3d_Point& point);
    // A batch of `count` points of a primitive kind; the two trailing values are the viewer's.
    void DrawPoints(int primitive, int count, const g3d_Point* points, int a = 0, int b = 0);
    void DrawText(const atr_String& text, const g3d_Point& point, int mode, int alignment = 0);

    // --- display lists. BeginDL opens a list for the id at a version (giving the id a number when
    // it has none); what is drawn until EndDL is recorded as usual and kept in the list. A list
    // is current for the version it was recorded at; CallDL of a current list records its items
    // again (the drawing code need not run) and answers true, else false. Lists live in one
    // process-wide table, so that a display object may drop its lists without a renderer.
    void BeginDL(gdr_DLId& dl, int version);
    void EndDL();
    bool IsDLCurrent(const gdr_DLId& dl, int version) const;
    bool CallDL(const gdr_DLId& dl, int version);
    void DeleteDL(gdr_DLId& dl) { DeleteUnknownDL(dl); }
    // Drops the list, whichever renderer recorded it, and clears the id.
    static void DeleteUnknownDL(gdr_DLId& dl);
    static int NumDisplayLists();

    // --- what was recorded
    const std::vector<gdr_Batch>& Batches() const { return m_Batches; }
    // The state calls in order: point sizes and colours as set.
    const std::vector<float>& PointSizesSet() const { return m_PointSizes; }
    const std::vector<g3d_Color>& ColorsSet() const { return m_Colors; }
    const std::vector<float>& MarkerScalesSet() const { return m_MarkerScales; }
    const std::vector<gdr_Marker>& Markers() const { return m_Markers; }
    const std::vector<gdr_Text>& Texts() const { return m_Texts; }
    // Every batch, single marker and text in the order drawn: (ItemKind, index in its list).
    const std::vector<std::pair<int, int>>& Order() const { return m_Order; }
    bool InBatch() const { return m_Open; }
    // Forgets the recording (the state stays; an open display list is dropped unfinished).
    virtual void ClearRecording();

protected:
    // Takes a point through the model transform.
    g3d_Point Place(const g3d_Point& p) const { return m_Identity ? p : m_Transform.Apply(p); }

private:
    g3d_Color m_Background{0.0f, 0.0f, 0.0f, 1.0f};
    g3d_Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_PointSize = 1.0f;
    float m_MarkerScale = 1.0f;
    bool m_Open = false;
    std::vector<gdr_Batch> m_Batches;
    // The batches of the last cleared recording, their storage taken again by a replayed display
    // list: a repeated paint of an unchanged page then copies its points without allocating.
    std::vector<gdr_Batch> m_SpareBatches;
    std::vector<float> m_PointSizes;
    std::vector<g3d_Color> m_Colors;
    std::vector<float> m_MarkerScales;
    std::vector<gdr_Marker> m_Markers;
    std::vector<gdr_Text> m_Texts;
    std::vector<std::pair<int, int>> m_Order;

    float m_LineWidth = 1.0f;
    int m_LineStyle = 0;
    float m_LineParameter = 0.0f;
    std::string m_Font;
    int m_Layer = 0;
    bool m_InGrid = false;
    int m_GridBrackets = 0;
    int m_Images = 0;
    int m_DrawMode = 0;
    int m_DraftMode = 0;
    g3d_Color m_BackColor{1.0f, 1.0f, 1.0f, 1.0f};
    g3d_Color m_Silhouette{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_TwoSided = false;
    bool m_Culling = false;
    bool m_DepthTest = true;
    bool m_PolygonOffset = false;
    int m_Translucency = 0;
    g3d_XForm m_Transform;
    bool m_Identity = true;
    gdr_Camera m_Camera;
    bool m_HasCamera = false;
    bool m_HaveNormal = false;
    // The array loaded outside a batch, and whether array drawing is enabled.
    gdr_VertexArray m_Loose;
    bool m_HaveLoose = false;
    bool m_ArrayEnabled = false;
    g3d_Vector m_Normal;

    // The open display list: its id and where the recording stood when it began.
    struct OpenList {
        int id = 0;
        int version = 0;
        std::size_t batches = 0, markers = 0, texts = 0, order = 0;
    };
    bool m_InList = false;
    OpenList m_List;
};
