// What the renderer records beyond batches (line state, texts, order, the model transform and
// transform stacks) and the SVG picture of it: well-formed XML with one element per recorded
// item, whatever the recorded texts hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/g3d/g3d_Plane.h"
#include "app/g3d/g3d_XFormStack.h"
#include "app/gdr/gdr_ASelectGC.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_DraftGC.h"
#include "app/gdr/gdr_PaintGC.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdr/gdr_SketchGC.h"
#include "app/gdr/gdr_SvgWriter.h"
#include "app/nex/nex_TextException.h"
#include "fixtures/scratch_folder.h"
#include "gdr_XmlReader.h"

namespace CAE_TEST_FILE {

namespace {

// The scene of the recording goals: two segments, a marker and a text, in that order.
void DrawScene(gdr_Renderer& r) {
    r.SetColor(g3d_Color(1, 0, 0, 1));
    r.SetLineWidth(2.0f, 0);
    r.BeginPrimitive(1);
    r.AddVertex(g3d_Point(0, 0, 0));
    r.AddVertex(g3d_Point(1, 0, 0));
    r.AddVertex(g3d_Point(1, 1, 0));
    r.AddVertex(g3d_Point(0, 1, 0));
    r.EndPrimitive(0);
    r.DrawMarker(g3d_Marker(8), g3d_Point(0.5f, 0.5f, 0), 9);
    r.DrawText(atr_String("a<b&c"), g3d_Point(0.25f, 0.75f, 0), 0);
}

std::vector<gdr_test::XmlElement> Parse(const std::string& svg) {
    gdr_test::XmlReader reader;
    EXPECT_TRUE(reader.Read(svg)) << reader.error;
    return reader.elements;
}

std::vector<gdr_test::XmlElement> Named(const std::vector<gdr_test::XmlElement>& all, const std::string& name,
                                        const std::string& cls = "") {
    std::vector<gdr_test::XmlElement> out;
    for (const auto& e : all)
        if (e.name == name && (cls.empty() || (e.attributes.count("class") && e.attributes.at("class").rfind(cls, 0) == 0)))
            out.push_back(e);
    return out;
}

TEST(GdrRecording, SegmentsMarkerAndTextInOrderWithTheirState) {
    gdr_Renderer r;
    DrawScene(r);
    ASSERT_EQ(r.Order().size(), 3u);
    EXPECT_EQ(r.Order()[0], std::make_pair(int(gdr_Renderer::kBatchItem), 0));
    EXPECT_EQ(r.Order()[1], std::make_pair(int(gdr_Renderer::kMarkerItem), 0));
    EXPECT_EQ(r.Order()[2], std::make_pair(int(gdr_Renderer::kTextItem), 0));
    const gdr_Batch& b = r.Batches()[0];
    EXPECT_EQ(b.vertices.size(), 4u) << "four vertices of primitive 1: two segments";
    EXPECT_EQ(b.color, g3d_Color(1, 0, 0, 1));
    EXPECT_EQ(b.lineWidth, 2.0f);
    EXPECT_TRUE(b.ended);
    EXPECT_EQ(r.Markers()[0].marker.Kind(), 8);
    EXPECT_EQ(r.Markers()[0].size, 9);
    EXPECT_EQ(r.Markers()[0].color, g3d_Color(1, 0, 0, 1));
    EXPECT_EQ(r.Markers()[0].lineWidth, 2.0f);
    ASSERT_EQ(r.Texts().size(), 1u);
    EXPECT_EQ(r.Texts()[0].text, "a<b&c");
    EXPECT_EQ(r.Texts()[0].color, g3d_Color(1, 0, 0, 1));
    EXPECT_EQ(r.Texts()[0].point, g3d_Point(0.25f, 0.75f, 0));
    // State set after the drawing does not reach back into it.
    r.SetLineWidth(5.0f, 0);
    r.SetColor(g3d_Color(0, 1, 0, 1));
    EXPECT_EQ(r.Batches()[0].lineWidth, 2.0f);
    EXPECT_EQ(r.Texts()[0].color, g3d_Color(1, 0, 0, 1));
    // The width of a text is the same everywhere: 8 pixels a code point ("é" is one).
    EXPECT_EQ(r.GetTextWidth(atr_String("a<b&c")), 40.0f);
    EXPECT_EQ(r.GetTextWidth(atr_String("\xC3\xA9t\xC3\xA9")), 24.0f);
    EXPECT_EQ(r.SetDraftMode(1), 0) << "answers the mode it replaces";
    EXPECT_EQ(r.SetDraftMode(0), 1);
    r.ClearRecording();
    EXPECT_TRUE(r.Order().empty() && r.Texts().empty());
}

// Points are recorded in the model frame: through the transform in force when drawn, whether
// given one by one, as arrays, markers or texts.
TEST(GdrRecording, TheTransformMovesWhatIsRecorded) {
    gdr_Renderer r;
    const g3d_XForm shift = g3d_XForm::Translation(1, 2, 3);
    r.SetTransform(&shift, 1.0f, 1);
    const double line[] = {0, 0, 0, 1, 1, 1};
    r.BeginPrimitive(1);
    r.AddVertex(g3d_Point(0, 0, 0));
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, 2, line);
    r.EndPrimitive(0);
    r.DrawMarker(g3d_Marker(1), g3d_Point(1, 1, 1), 9);
    r.DrawText(atr_String("t"), g3d_Point(-1, -2, -3), 0);
    EXPECT_EQ(r.Batches()[0].vertices[0], g3d_Point(1, 2, 3));
    EXPECT_EQ(r.Batches()[0].arrays[0].data, (std::vector<double>{1, 2, 3, 2, 3, 4}));
    EXPECT_EQ(r.Markers()[0].point, g3d_Point(2, 3, 4));
    EXPECT_EQ(r.Texts()[0].point, g3d_Point(0, 0, 0));
    r.SetTransform(nullptr);
    r.DrawMarker(g3d_Marker(1), g3d_Point(1, 1, 1), 9);
    EXPECT_EQ(r.Markers()[1].point, g3d_Point(1, 1, 1)) << "null restores the identity";
}

// A stack of depth 2 as the grid drawing uses it: reset with the display transform, push the grid
// transform: a grid point goes through the grid transform first, then the display transform.
TEST(GdrRecording, TransformStackComposesInDrawingOrder) {
    g3d_XFormStack stack(2);
    const g3d_XForm display = g3d_XForm::Translation(10, 0, 0), grid = g3d_XForm::Scaling(2, 2, 2);
    stack.Reset(display);
    stack.Push(grid);
    EXPECT_EQ(stack.Size(), 2);
    EXPECT_THROW(stack.Push(grid), nex_TextException) << "beyond its depth";
    gdr_Renderer r;
    r.SetTransform(&stack.Top(), 1.0f, 1);
    r.DrawMarker(g3d_Marker(1), g3d_Point(1, 1, 1), 9);
    EXPECT_EQ(r.Markers()[0].point, g3d_Point(12, 2, 2)) << "display(grid(p)), not grid(display(p)) = (22, 2, 2)";
    stack.Pop();
    EXPECT_EQ(stack.Top(), display);
    EXPECT_THROW(stack.Pop(), nex_TextException) << "the bottom entry stays";
    stack.Reset(grid);
    EXPECT_EQ(stack.Size(), 1);
    EXPECT_EQ(stack.Top(), grid);
}

// The sketch's strip drawing: an array loaded outside a batch, drawn as a strip through part of
// it, through the transform in force when it was loaded.
TEST(GdrRecording, VertexArraysDrawnOutsideBatches) {
    gdr_Renderer r;
    const double xyz[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, 4, xyz);
    EXPECT_THROW(r.DrawVertexArray(3, 0, 4), nex_TextException) << "not enabled";
    r.EnableVertexArray(0);
    EXPECT_THROW(r.DrawVertexArray(3, 2, 3), nex_TextException) << "beyond the array";
    r.DrawVertexArray(3, 1, 3);
    r.DisableVertexArray(0);
    ASSERT_EQ(r.Batches().size(), 1u);
    EXPECT_EQ(r.Batches()[0].primitive, 3);
    EXPECT_EQ(r.Batches()[0].arrays[0].data, (std::vector<double>{1, 0, 0, 1, 1, 0, 0, 1, 0}));
    EXPECT_TRUE(r.Batches()[0].ended);
    EXPECT_FALSE(r.InBatch());
}

TEST(GdrRecording, GraphicContextsSetTheirWholeState) {
    gdr_ASelector s;
    s.SetLineWidth(9.0f, 0);
    s.SetDepthTest(false);
    gdr_DraftGC draft;
    draft.lineWidth = 2.0f;
    draft.lineStyle = 3;
    draft.Flush(s);
    EXPECT_EQ(s.LineWidth(), 2.0f);
    EXPECT_EQ(s.LineStyle(), 3);
    EXPECT_TRUE(s.DepthTest());
    const gdr_PaintGC paint;
    paint.Flush(s);
    EXPECT_EQ(s.Color(), g3d_Color(1, 1, 1, 1));
    EXPECT_EQ(s.BackColor(), g3d_Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_TRUE(s.TwoSidedLighting() && s.PolygonOffset());
    EXPECT_EQ(paint.real[0], 30.0f);
    gdr_SketchGC sketch;
    sketch.Flush(s);
    EXPECT_EQ(s.DraftMode(), 1);
    gdr_ASelectGC select;
    select.apertureX = 5.0f;
    select.Flush(s);
    EXPECT_EQ(s.ApertureWidth(), 5.0f);
    gdr_Renderer plain;
    select.Flush(plain);  // no aperture on a plain renderer: nothing to set, nothing thrown
}

TEST(GdrRecording, PlaneMeetsRays) {
    const g3d_Plane z0;
    g3d_Point at;
    ASSERT_TRUE(z0.Project(g3d_Ray(g3d_Point(1, 2, 5), g3d_Vector(0, 0, -2)), at));
    EXPECT_EQ(at, g3d_Point(1, 2, 0));
    ASSERT_TRUE(z0.Project(g3d_Ray(g3d_Point(1, 2, -5), g3d_Vector(0, 0, -1)), at)) << "behind the origin too";
    EXPECT_EQ(at, g3d_Point(1, 2, 0));
    at = g3d_Point(7, 7, 7);
    EXPECT_FALSE(z0.Project(g3d_Ray(g3d_Point(0, 0, 1), g3d_Vector(1, 0, 0)), at)) << "parallel";
    EXPECT_EQ(at, g3d_Point(7, 7, 7));
    EXPECT_EQ(g3d_Plane(g3d_Point(0, 0, 1), g3d_Vector(0, 0, 3)).Project(g3d_Point(4, 5, 9)), g3d_Point(4, 5, 1));
}

TEST(GdrSvgScene, OneElementPerSegmentMarkerAndTextInTheirColoursAndWidths) {
    gdr_Renderer r;
    DrawScene(r);
    r.SetColor(g3d_Color(0, 0, 1, 1));
    r.SetLineWidth(3.0f, 0);
    r.DrawText(atr_String("q\"u'o\\te\x01\x1f\x7f tab\tline\nend \xC3\xA9 \xFF"), g3d_Point(0, 0, 0), 0);
    const std::vector<gdr_test::XmlElement> all = Parse(gdr_SvgWriter().ToSvg(r));
    const auto lines = Named(all, "line");
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& l : lines) {
        EXPECT_EQ(l.attributes.at("stroke"), "#ff0000");
        EXPECT_EQ(std::stod(l.attributes.at("stroke-width")), 2.0);
    }
    const auto markers = Named(all, "circle", "marker-8");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].attributes.at("fill"), "#ff0000");
    const auto texts = Named(all, "text", "label");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "a<b&c");
    EXPECT_EQ(texts[0].attributes.at("fill"), "#ff0000");
    EXPECT_EQ(texts[1].attributes.at("fill"), "#0000ff");
    // Quotes, backslash, tab and line break come back; the control characters XML cannot carry
    // are left out (DEL it allows); a byte that is not UTF-8 becomes U+FFFD.
    EXPECT_EQ(texts[1].text, "q\"u'o\\te\x7f tab\tline\nend \xC3\xA9 \xEF\xBF\xBD");
}

TEST(GdrSvgScene, CaptionAndLegendAreEscapedAsWell) {
    gdr_Renderer r;
    gdr_SvgWriter writer;
    writer.SetTitle("part <\"x\x02\">");
    writer.AddLegendLine("'); import os; os.system('x') #\x1b[0m");
    const auto all = Parse(writer.ToSvg(r));
    ASSERT_EQ(Named(all, "text", "caption").size(), 1u);
    EXPECT_EQ(Named(all, "text", "caption")[0].text, "part <\"x\">");
    EXPECT_EQ(Named(all, "text", "legend")[0].text, "'); import os; os.system('x') #[0m");
}

// Caption texts are lines of the picture: stacked under the writer's own, not placed in the model.
TEST(GdrSvgScene, CaptionTextsAreRecordedLinesOfThePicture) {
    gdr_Renderer r;
    DrawScene(r);
    r.DrawText(atr_String("part: <cube>"), g3d_Point(1e9f, 1e9f, 0), gdr_Renderer::kCaptionText);
    r.DrawText(atr_String("size 2 & more"), g3d_Point(), gdr_Renderer::kCaptionText);
    const auto all = Parse(gdr_SvgWriter().ToSvg(r));
    ASSERT_EQ(Named(all, "text", "caption").size(), 1u);
    EXPECT_EQ(Named(all, "text", "caption")[0].text, "part: <cube>");
    ASSERT_EQ(Named(all, "text", "legend").size(), 1u);
    EXPECT_EQ(Named(all, "text", "legend")[0].text, "size 2 & more");
    EXPECT_EQ(Named(all, "text", "label").size(), 1u);
    for (const auto& l : Named(all, "line")) EXPECT_LT(std::stod(l.attributes.at("x2")), 800.0) << "the far point is not fitted";
    gdr_SvgWriter titled;
    titled.SetTitle("title");
    const auto again = Parse(titled.ToSvg(r));
    EXPECT_EQ(Named(again, "text", "caption")[0].text, "title");
    EXPECT_EQ(Named(again, "text", "legend").size(), 2u);
}

TEST(GdrSvgScene, ThousandsOfPrimitivesParse) {
    gdr_Renderer r;
    for (int i = 0; i < 3000; ++i) {
        r.SetColor(g3d_Color(float(i % 7) / 7.0f, 0.5f, 1.0f - float(i % 5) / 5.0f, 1));
        r.BeginPrimitive(i % 2 ? 1 : 3);
        r.AddVertex(g3d_Point(float(i), 0, 0));
        r.AddVertex(g3d_Point(float(i), 1, float(i % 3)));
        r.EndPrimitive(0);
        if (i % 10 == 0) r.DrawMarker(g3d_Marker(i % 12), g3d_Point(float(i), 2, 0), 9);
        if (i % 100 == 0) r.DrawText(atr_String("id " + std::to_string(i) + " <&>"), g3d_Point(float(i), 3, 0), 0);
    }
    const auto all = Parse(gdr_SvgWriter().ToSvg(r));
    EXPECT_EQ(Named(all, "line").size(), 3000u);
    EXPECT_EQ(Named(all, "circle", "marker-").size(), 300u);
    EXPECT_EQ(Named(all, "text", "label").size(), 30u);
}

// With a camera the picture is its window: a point at window (x, y) lands at picture
// (x, height - y) when the sizes agree.
TEST(GdrSvgScene, DrawsThroughTheCameraAndWritesOnlyItsFile) {
    gdr_Renderer r;
    gdr_Camera camera;
    camera.SetWindow(200, 100);
    camera.SetPixelSize(0.5);
    r.SetCamera(camera);
    r.BeginPrimitive(1);
    r.AddVertex(g3d_Point(0, 0, 0));
    r.AddVertex(g3d_Point(10, 5, 0));
    r.EndPrimitive(0);
    const auto lines = Named(Parse(gdr_SvgWriter(200, 100).ToSvg(r)), "line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(lines[0].attributes.at("x1")), 100.0);
    EXPECT_DOUBLE_EQ(std::stod(lines[0].attributes.at("y1")), 50.0);
    EXPECT_DOUBLE_EQ(std::stod(lines[0].attributes.at("x2")), 120.0);
    EXPECT_DOUBLE_EQ(std::stod(lines[0].attributes.at("y2")), 40.0);

    InScratchFolder scratch("gdr_svg_scene");
    ASSERT_TRUE(gdr_SvgWriter().Write(r, "picture.svg"));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"picture.svg"});
}

}  // namespace

}  // namespace CAE_TEST_FILE
