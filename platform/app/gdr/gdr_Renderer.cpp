/*
 * Turns drawing calls into stored data: state setters overwrite the current value, and items copy
 * the values they need when drawn, so a later change leaves earlier items alone. BeginPrimitive
 * appends a batch, and m_Open routes vertices, normals and arrays into that last batch until
 * EndPrimitive. Single markers and texts go to lists of their own. Batches, markers and texts each
 * add a kind and index to m_Order, which ties the separate lists back into one sequence. Positions
 * are transformed as they are stored, so SetTransform must come before the points it is to affect.
 */
#include "app/gdr/gdr_Renderer.h"

#include "app/gdr/gdr_Image.h"

#include <utility>

#include "app/atr/atr_String.h"
#include "app/nex/nex_TextException.h"

namespace {

const char* const kSource = "app/gdr/gdr_Renderer";

[[noreturn]] void Misuse(const char* text) { nex_TextException(atr_String(text)).Throw(kSource, __LINE__); }

}  // namespace

gdr_Renderer::gdr_Renderer() = default;

gdr_Renderer::~gdr_Renderer() = default;

// Keeps the value twice: as current state for the items that follow, and in a history where
// repeated equal values are logged too.
void gdr_Renderer::SetPointSize(float size) {
    m_PointSize = size;
    m_PointSizes.push_back(size);
}

void gdr_Renderer::SetColor(const g3d_Color& color) {
    m_Color = color;
    m_Colors.push_back(color);
}

void gdr_Renderer::SetMarkerScale(float scale) {
    m_MarkerScale = scale;
    m_MarkerScales.push_back(scale);
}

void gdr_Renderer::BeginPrimitive(int primitive) {
    if (m_Open) Misuse("gdr_Renderer: a primitive batch begun inside another");
    gdr_Batch batch;
    batch.primitive = primitive;
    batch.color = m_Color;
    batch.pointSize = m_PointSize;
    batch.lineWidth = m_LineWidth;
    batch.lineStyle = m_LineStyle;
    batch.layer = m_Layer;
    batch.inGrid = m_InGrid;
    // The size before the push is the index the new batch is about to get, so this has to precede
    // the push_back.
    m_Order.emplace_back(kBatchItem, static_cast<int>(m_Batches.size()));
    m_Batches.push_back(std::move(batch));
    m_Open = true;
    // A normal does not carry over from one batch to the next.
    m_HaveNormal = false;
}

void gdr_Renderer::EndPrimitive(int value) {
    if (!m_Open) Misuse("gdr_Renderer: no primitive batch to end");
    m_Batches.back().ended = true;
    m_Batches.back().endValue = value;
    m_Open = false;
}

void gdr_Renderer::SetVertexArray(int components, int dataKind, int offset, int count, const double* data) {
    // A null pointer is accepted only with count 0, which loads an empty array.
    if (components < 1 || offset < 0 || count < 0 || (count > 0 && !data))
        Misuse("gdr_Renderer: bad vertex array");
    if (dataKind != kDoubles) Misuse("gdr_Renderer: unknown vertex data kind");
    gdr_VertexArray array;
    array.components = components;
    array.dataKind = dataKind;
    array.offset = offset;
    array.count = count;
    // With components 3, offset 6 and count 2, values 6 to 11 are copied. The stored data
    // therefore starts at the first point, although array.offset keeps the caller's number.
    if (count > 0) array.data.assign(data + offset, data + offset + static_cast<long>(components) * count);
    // One-component arrays are stored untransformed, as they have no x, y pair to work on.
    if (!m_Identity && components >= 2)
        for (int i = 0; i < count; ++i) {
            double* q = array.data.data() + static_cast<std::size_t>(i) * components;
            const double z = components > 2 ? q[2] : 0.0;
            // Through the transform in doubles: the array is the precise form of the data.
            double out[3];
            for (int r = 0; r < 3; ++r)
                out[r] = m_Transform.M(r, 0) * q[0] + m_Transform.M(r, 1) * q[1] + m_Transform.M(r, 2) * z +
                         m_Transform.M(r, 3);
            const double w = m_Transform.M(3, 0) * q[0] + m_Transform.M(3, 1) * q[1] + m_Transform.M(3, 2) * z +
                             m_Transform.M(3, 3);
            // Divides by the homogeneous weight; a weight of zero leaves the coordinates
            // undivided.
            const double s = w != 0.0 ? 1.0 / w : 1.0;
            q[0] = out[0] * s;
            q[1] = out[1] * s;
            if (components > 2) q[2] = out[2] * s;
        }
    // Outside a batch the array replaces the previous loose one and waits for DrawVertexArray. It
    // is already transformed, so a later SetTransform does not move it.
    if (!m_Open) {
        m_Loose = std::move(array);
        m_HaveLoose = true;
        return;
    }
    m_Batches.back().arrays.push_back(std::move(array));
}

void gdr_Renderer::EnableVertexArray(int) { m_ArrayEnabled = true; }

void gdr_Renderer::DisableVertexArray(int) { m_ArrayEnabled = false; }

void gdr_Renderer::DrawVertexArray(int primitive, int first, int count) {
    if (!m_ArrayEnabled || !m_HaveLoose) Misuse("gdr_Renderer: no vertex array enabled to draw");
    if (first < 0 || count < 0 || first + count > m_Loose.count) Misuse("gdr_Renderer: drawn beyond the vertex array");
    BeginPrimitive(primitive);
    // Works on a copy, so the loose array stays loaded and further ranges of it can be drawn.
    gdr_VertexArray part = m_Loose;
    part.offset = 0;
    part.count = count;
    // Indices count doubles, not points: with 3 components, first 2 and count 4 take values 6 up
    // to, but not including, 18.
    part.data.assign(m_Loose.data.begin() + static_cast<long>(first) * m_Loose.components,
                     m_Loose.data.begin() + static_cast<long>(first + count) * m_Loose.components);
    m_Batches.back().arrays.push_back(std::move(part));
    EndPrimitive(0);
}

void gdr_Renderer::DrawMarkers(const g3d_Marker& marker, int first, int count) {
    if (!m_Open) Misuse("gdr_Renderer: markers outside a primitive batch");
    gdr_Batch& batch = m_Batches.back();
    if (batch.arrays.empty()) Misuse("gdr_Renderer: markers without a vertex array");
    const gdr_VertexArray& array = batch.arrays.back();
    if (first < 0 || count < 0 || first + count > array.count) Misuse("gdr_Renderer: markers beyond the vertex array");
    gdr_MarkerRun run;
    run.marker = marker;
    run.first = first;
    run.count = count;
    // The run takes the colour and point size in force now, which may differ from those the batch
    // copied when it began.
    run.color = m_Color;
    run.pointSize = m_PointSize;
    run.points.assign(array.data.begin() + static_cast<long>(first) * array.components,
                      array.data.begin() + static_cast<long>(first + count) * array.components);
    batch.markers.push_back(std::move(run));
}

void gdr_Renderer::AddVertex(const g3d_Point& point) {
    if (!m_Open) Misuse("gdr_Renderer: a vertex outside a primitive batch");
    gdr_Batch& batch = m_Batches.back();
    // The index is that of the vertex about to be pushed. m_HaveNormal stays set, so one SetNormal
    // gives an entry to every later vertex of the batch until another normal replaces it.
    if (m_HaveNormal) batch.normals.emplace_back(static_cast<int>(batch.vertices.size()), m_Normal);
    batch.vertices.push_back(Place(point));
}

void gdr_Renderer::DrawMarker(const g3d_Marker& marker, const g3d_Point& point, int size) {
    gdr_Marker m;
    m.marker = marker;
    m.point = Place(point);
    m.size = size;
    m.scale = m_MarkerScale;
    m.color = m_Color;
    m.lineWidth = m_LineWidth;
    m.layer = m_Layer;
    m_Order.emplace_back(kMarkerItem, static_cast<int>(m_Markers.size()));
    m_Markers.push_back(m);
}

void gdr_Renderer::SetColorIndex(int index) {
    static const g3d_Color table[] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1},
                                      {0, 1, 1, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}};
    // Goes through SetColor, so an indexed colour also enters the colour history.
    SetColor(index >= 0 && index < 7 ? table[index] : table[0]);
}

void gdr_Renderer::DrawImage(const gdr_Image& image) {
    if (!image.IsEmpty()) ++m_Images;
}

void gdr_Renderer::ClearRecording() {
    m_Images = 0;
    m_GridBrackets = 0;
    m_SpareBatches.clear();
    // After the clear, the swap leaves m_Batches empty and hands the old batches to CallDL for
    // reuse. Only the latest recording is kept as spares.
    m_SpareBatches.swap(m_Batches);
    m_MarkerScales.clear();
    m_Markers.clear();
    m_PointSizes.clear();
    m_Colors.clear();
    m_Texts.clear();
    m_Order.clear();
    m_Open = false;
    // The marks in m_List index into the vectors just emptied, so an open list cannot be finished;
    // EndDL would throw after this.
    m_InList = false;
}

void gdr_Renderer::SetLineWidth(float width, int /*mode*/) {
    m_LineWidth = width;
}

void gdr_Renderer::SetTransform(const g3d_XForm* xform, float /*scale*/, int /*mode*/) {
    if (xform)
        m_Transform = *xform;
    else
        m_Transform.SetIdentity();
    // Cached so that Place and SetVertexArray can skip the matrix work; it must be refreshed
    // whenever m_Transform changes.
    m_Identity = m_Transform.IsIdentity();
}

float gdr_Renderer::TextWidth(const std::string& text) {
    int points = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++points;  // continuation bytes belong to the code point before
    return kCharWidth * static_cast<float>(points);
}

float gdr_Renderer::GetTextWidth(const atr_String& text) const { return TextWidth(text.AsStdString()); }

void gdr_Renderer::SetNormal(const g3d_Vector& normal) {
    if (!m_Open) return;
    m_Normal = normal;
    m_HaveNormal = true;
}

void gdr_Renderer::DegenerateVertex(const g3d_Point& point) {
    if (!m_Open) Misuse("gdr_Renderer: a vertex outside a primitive batch");
    // Notes the index before AddVertex pushes the point; afterwards the size would be one too
    // high.
    m_Batches.back().degenerate.push_back(static_cast<int>(m_Batches.back().vertices.size()));
    AddVertex(point);
}

void gdr_Renderer::DrawPoints(int primitive, int count, const g3d_Point* points, int /*a*/, int /*b*/) {
    if (count < 0 || (count > 0 && !points)) Misuse("gdr_Renderer: bad point array");
    // Opens and closes its own batch, so it throws if one is already open.
    BeginPrimitive(primitive);
    for (int i = 0; i < count; ++i) AddVertex(points[i]);
    EndPrimitive(0);
}

void gdr_Renderer::DrawText(const atr_String& text, const g3d_Point& point, int mode, int alignment) {
    gdr_Text t;
    t.text = text.AsStdString();
    t.point = Place(point);
    t.mode = mode;
    t.alignment = alignment;
    t.color = m_Color;
    t.lineWidth = m_LineWidth;
    t.font = m_Font;
    t.layer = m_Layer;
    m_Order.emplace_back(kTextItem, static_cast<int>(m_Texts.size()));
    m_Texts.push_back(std::move(t));
}
