#include "app/gdr/gdr_Renderer.h"

#include <utility>

#include "app/atr/atr_String.h"
#include "app/nex/nex_TextException.h"

namespace {

const char* const kSource = "app/gdr/gdr_Renderer";

[[noreturn]] void Misuse(const char* text) { nex_TextException(atr_String(text)).Throw(kSource, __LINE__); }

}  // namespace

gdr_Renderer::gdr_Renderer() = default;

gdr_Renderer::~gdr_Renderer() = default;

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
    m_Batches.push_back(std::move(batch));
    m_Open = true;
}

void gdr_Renderer::EndPrimitive(int value) {
    if (!m_Open) Misuse("gdr_Renderer: no primitive batch to end");
    m_Batches.back().ended = true;
    m_Batches.back().endValue = value;
    m_Open = false;
}

void gdr_Renderer::SetVertexArray(int components, int dataKind, int offset, int count, const double* data) {
    if (!m_Open) Misuse("gdr_Renderer: a vertex array outside a primitive batch");
    if (components < 1 || offset < 0 || count < 0 || (count > 0 && !data))
        Misuse("gdr_Renderer: bad vertex array");
    if (dataKind != kDoubles) Misuse("gdr_Renderer: unknown vertex data kind");
    gdr_VertexArray array;
    array.components = components;
    array.dataKind = dataKind;
    array.offset = offset;
    array.count = count;
    if (count > 0) array.data.assign(data + offset, data + offset + static_cast<long>(components) * count);
    m_Batches.back().arrays.push_back(std::move(array));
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
    run.color = m_Color;
    run.pointSize = m_PointSize;
    run.points.assign(array.data.begin() + static_cast<long>(first) * array.components,
                      array.data.begin() + static_cast<long>(first + count) * array.components);
    batch.markers.push_back(std::move(run));
}

void gdr_Renderer::AddVertex(const g3d_Point& point) {
    if (!m_Open) Misuse("gdr_Renderer: a vertex outside a primitive batch");
    m_Batches.back().vertices.push_back(point);
}

void gdr_Renderer::DrawMarker(const g3d_Marker& marker, const g3d_Point& point, int size) {
    gdr_Marker m;
    m.marker = marker;
    m.point = point;
    m.size = size;
    m.scale = m_MarkerScale;
    m.color = m_Color;
    m_Markers.push_back(m);
}

void gdr_Renderer::ClearRecording() {
    m_Batches.clear();
    m_MarkerScales.clear();
    m_Markers.clear();
    m_PointSizes.clear();
    m_Colors.clear();
    m_Open = false;
}
