// The SVG picture of a recording: what each batch kind becomes, the painter's order of
// triangles, quads and segments, the fit into the picture, and what is left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/g3d/g3d_Color.h"
#include "app/g3d/g3d_Marker.h"
#include "app/g3d/g3d_Point.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdr/gdr_SvgWriter.h"
#include "fixtures/text_match.h"

namespace CAE_TEST_FILE {

namespace {

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

void Triangles(gdr_Renderer& r, const g3d_Color& c, const std::vector<double>& xyz) {
    r.SetColor(c);
    r.BeginPrimitive(gdr_SvgWriter::kTriangles);
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, static_cast<int>(xyz.size() / 3), xyz.data());
    r.EndPrimitive(0);
}

// Every coordinate of the picture's shapes.
std::vector<double> Coordinates(const std::string& svg) {
    std::vector<double> out;
    const std::string number = R"((?:points="|[ ,]|x[12]?="|y[12]?="|cx="|cy=")(-?[0-9]+\.[0-9]+))";
    for (const text_match::Match& m : text_match::FindAll(svg, number, svg.find("<g")))
        out.push_back(std::stod(svg.substr(m.position[1], m.length[1])));
    return out;
}

TEST(GdrSvgWriter, EachBatchKindIsDrawnAndTrianglesFarthestFirst) {
    gdr_Renderer r;
    r.SetBackgroundColor(g3d_Color(1, 1, 1));
    // Looking down z: the red triangle at z = 5 is nearer than the blue one at z = 0, though
    // recorded first; both face the viewer squarely (full colour).
    Triangles(r, g3d_Color(1, 0, 0), {0, 0, 5, 10, 0, 5, 0, 10, 5});
    Triangles(r, g3d_Color(0, 0, 1), {0, 0, 0, 10, 0, 0, 10, 10, 0, /* NaN: left out */ 0, 0, NAN, 1, 0, 0, 0, 1, 0});
    r.SetColor(g3d_Color(0, 1, 0));
    r.BeginPrimitive(gdr_SvgWriter::kLines);
    const double line[] = {0, 0, 0, 10, 10, 0, 5, 5, 0};  // one segment; the odd point is left out
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, 3, line);
    r.EndPrimitive(0);
    r.BeginPrimitive(gdr_SvgWriter::kPoints);
    const double points[] = {1, 1, 0, 2, 2, 0};
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, 2, points);
    r.DrawMarkers(g3d_Marker(3), 0, 2);
    r.EndPrimitive(0);
    r.BeginPrimitive(9);  // a kind the picture does not draw
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, 2, points);
    r.EndPrimitive(0);
    // One quad (four corners, one polygon) behind everything; the fifth point is left out.
    r.SetColor(g3d_Color(1, 1, 0));
    r.BeginPrimitive(gdr_SvgWriter::kQuads);
    const double quad[] = {0, 0, -5, 10, 0, -5, 10, 10, -5, 0, 10, -5, 3, 3, -5};
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, 5, quad);
    r.EndPrimitive(0);

    gdr_SvgWriter writer(400, 300);
    writer.SetViewDirection(0, 0, 1);
    writer.SetTitle("part <a&b>");
    const std::string svg = writer.ToSvg(r);
    EXPECT_EQ(Count(svg, "<polygon"), 3);
    // The quad: four corners, drawn first (farthest).
    EXPECT_TRUE(text_match::Contains(
        svg, R"(<polygon points="[0-9.]+,[0-9.]+ [0-9.]+,[0-9.]+ [0-9.]+,[0-9.]+ [0-9.]+,[0-9.]+" fill="#ffff00")"))
        << svg;
    EXPECT_LT(svg.find("fill=\"#ffff00\""), svg.find("fill=\"#0000ff\""));
    EXPECT_EQ(Count(svg, "<line"), 1);
    EXPECT_EQ(Count(svg, "<circle"), 2);
    EXPECT_NE(svg.find("fill=\"#ffffff\""), std::string::npos) << "the background";
    EXPECT_NE(svg.find("part &lt;a&amp;b&gt;"), std::string::npos);
    const std::size_t blue = svg.find("fill=\"#0000ff\""), red = svg.find("fill=\"#ff0000\"");
    ASSERT_NE(blue, std::string::npos);
    ASSERT_NE(red, std::string::npos);
    EXPECT_LT(blue, red) << "the far triangle is drawn first";
    EXPECT_NE(svg.find("stroke=\"#00ff00\""), std::string::npos);
    for (double c : Coordinates(svg)) {
        EXPECT_GE(c, 0.0);
        EXPECT_LE(c, 400.0);
    }

    // The same scene seen from the other side: the blue triangle is now the nearer one.
    writer.SetViewDirection(0, 0, -1);
    const std::string back = writer.ToSvg(r);
    EXPECT_GT(back.find("fill=\"#0000ff\""), back.find("fill=\"#ff0000\""));
    writer.SetViewDirection(0, 0, 0);  // refused: the view stays
    EXPECT_EQ(writer.ToSvg(r), back);
}

// Segments go in the painter's order of the triangles: under a triangle nearer than both their
// ends, over one they are nearer than, and over the face they lie on even where its triangle
// leans towards the viewer from them. Looking down z, so that depth is z; each scene is one red
// triangle and one green segment, recorded in both orders.
TEST(GdrSvgWriter, SegmentsAreDrawnAtTheirDepthAmongTheTriangles) {
    const std::vector<double> flat = {0, 0, 5, 10, 0, 5, 0, 10, 5};
    const std::vector<double> leaning = {0, 0, 0, 10, 0, 0, 0, 10, 6};  // centre at depth 2
    struct Case {
        const char* what;
        const std::vector<double>* triangle;
        std::vector<double> segment;
        bool over;
    };
    const Case cases[] = {
        {"a far edge under a nearer triangle", &flat, {1, 1, 0, 3, 3, 0}, false},
        {"a far edge whose nearer end is still behind the triangle", &flat, {1, 1, 0, 3, 3, 4.9}, false},
        {"a near edge over a farther triangle", &flat, {1, 1, 8, 3, 1, 8}, true},
        {"an edge as deep as the triangle", &flat, {1, 1, 5, 3, 1, 5}, true},
        {"an edge reaching nearer than the triangle", &flat, {1, 1, 0, 3, 1, 6}, true},
        {"the edge of a face leaning towards the viewer", &leaning, {0, 0, 0, 10, 0, 0}, true},
        {"part of that edge, from the face's corner", &leaning, {0, 0, 0, 4, 0, 0}, true},
        {"an edge leaving the face's corner behind it", &leaning, {0, 0, 0, 3, 3, -4}, false},
    };
    for (const Case& c : cases)
        for (bool segmentFirst : {false, true}) {
            gdr_Renderer r;
            const auto segment = [&] {
                r.SetColor(g3d_Color(0, 1, 0));
                r.BeginPrimitive(gdr_SvgWriter::kLines);
                r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, 2, c.segment.data());
                r.EndPrimitive(0);
            };
            if (segmentFirst) segment();
            Triangles(r, g3d_Color(1, 0, 0), *c.triangle);
            if (!segmentFirst) segment();
            gdr_SvgWriter writer;
            writer.SetViewDirection(0, 0, 1);
            const std::string svg = writer.ToSvg(r);
            const std::size_t polygon = svg.find("<polygon"), line = svg.find("<line");
            ASSERT_NE(polygon, std::string::npos) << c.what;
            ASSERT_NE(line, std::string::npos) << c.what;
            EXPECT_EQ(line > polygon, c.over) << c.what << (segmentFirst ? ", segment recorded first" : "");
            EXPECT_LT(line, svg.find("</g>")) << "the segment is among the triangles";
        }
}

// Segments that fall between the same two triangles keep the order they were recorded in,
// whatever their depths: a picture without triangles draws its lines as recorded.
TEST(GdrSvgWriter, SegmentsWithoutTrianglesBetweenThemKeepTheirRecordedOrder) {
    gdr_Renderer r;
    const double near[] = {0, 0, 9, 1, 0, 9}, far[] = {0, 1, -9, 1, 1, -9};
    for (const auto& [colour, xyz] : {std::make_pair(g3d_Color(1, 0, 0), near), std::make_pair(g3d_Color(0, 0, 1), far)}) {
        r.SetColor(colour);
        r.BeginPrimitive(gdr_SvgWriter::kLines);
        r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, 2, xyz);
        r.EndPrimitive(0);
    }
    gdr_SvgWriter writer;
    writer.SetViewDirection(0, 0, 1);
    const std::string svg = writer.ToSvg(r);
    ASSERT_NE(svg.find("stroke=\"#0000ff\""), std::string::npos);
    EXPECT_LT(svg.find("stroke=\"#ff0000\""), svg.find("stroke=\"#0000ff\""));
}

// A line strip: one segment per consecutive pair of its single vertices (divided by their
// weight; a zero weight breaks the strip); single markers are circles tagged with their kind.
TEST(GdrSvgWriter, LineStripsAndSingleMarkers) {
    gdr_Renderer r;
    r.BeginPrimitive(gdr_SvgWriter::kLineStrip);
    for (const g3d_Point& p : {g3d_Point(0, 0, 0), g3d_Point(2, 0, 0, 2), g3d_Point(1, 1, 0), g3d_Point(5, 5, 5, 0),
                               g3d_Point(0, 1, 0)})
        r.AddVertex(p);
    r.EndPrimitive(0);
    r.SetMarkerScale(2.0f);
    r.DrawMarker(g3d_Marker(8), g3d_Point(0, 0, 0), 9);
    gdr_SvgWriter writer;
    writer.SetViewDirection(0, 0, 1);
    const std::string svg = writer.ToSvg(r);
    EXPECT_EQ(Count(svg, "<line"), 2);
    EXPECT_EQ(Count(svg, "class=\"marker-8\""), 1);
    EXPECT_NE(svg.find("r=\"9.00\""), std::string::npos);
}

TEST(GdrSvgWriter, LegendLinesGoUnderTheTitleAndTheDrawingMovesDown) {
    gdr_Renderer r;
    r.BeginPrimitive(gdr_SvgWriter::kLines);
    const double xy[] = {0, 0, 0, 1, 1, 0};
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, 2, xy);
    r.EndPrimitive(0);
    gdr_SvgWriter plain(400, 300);
    plain.SetViewDirection(0, 0, 1);
    plain.SetTitle("part");
    gdr_SvgWriter legend = plain;
    legend.AddLegendLine("size 2 & <counts>");
    legend.AddLegendLine("worst 0.5");
    const std::string a = plain.ToSvg(r), b = legend.ToSvg(r);
    EXPECT_EQ(Count(b, "class=\"legend\""), 2);
    EXPECT_NE(b.find(">size 2 &amp; &lt;counts&gt;</text>"), std::string::npos) << b;
    // The line's upper end (y1 or y2, whichever is smaller) lies lower with the legend.
    auto top = [](const std::string& svg) {
        const double y1 = std::stod(svg.substr(svg.find("y1=\"") + 4));
        const double y2 = std::stod(svg.substr(svg.find("y2=\"") + 4));
        return std::min(y1, y2);
    };
    EXPECT_GT(top(b), top(a) + 16.0);
}

TEST(GdrSvgWriter, AnEmptyRecordingAndAnUnwritablePath) {
    gdr_Renderer r;
    const gdr_SvgWriter writer;
    const std::string svg = writer.ToSvg(r);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_EQ(Count(svg, "<polygon"), 0);
    EXPECT_FALSE(writer.Write(r, "/nonexistent-folder/picture.svg"));
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "gdr_svg_writer_test.svg";
    ASSERT_TRUE(writer.Write(r, path.string()));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), svg);
    std::filesystem::remove(path);
}

}  // namespace

// The coordinates' text is printf's "%.2f" for every number: halves and numbers a hair off
// them, signs of numbers that round to zero, large numbers and those that are not finite.
TEST(GdrSvgWriter, NumbersAreWrittenAsPrintfWritesThemToTwoDecimals) {
    const auto printf2 = [](double v) {
        char text[400];
        std::snprintf(text, sizeof text, "%.2f", v);
        return std::string(text);
    };
    const auto written = [](double v) {
        std::string out = "x";
        gdr_SvgWriter::AppendNumber(out, v);
        return out.substr(1);
    };
    std::vector<double> values = {0.0, -0.0, 0.004, -0.004, 0.005, -0.005, 0.015, 0.025, 0.125, -0.125, 1.005,
                                  2.675, 1.115, 9.995, -9.995, 99.995, 0.5, 1e-300, -1e-300, 123456.785, 999999.995,
                                  1e6, -1e6, 1e6 + 0.005, 1e15, -3.7e20, 1e300, 799.999999999, 600.0049999999,
                                  std::nextafter(0.125, 1.0), std::nextafter(0.125, 0.0), std::nextafter(2.675, 3.0),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()};
    // Every hundredth's half up to a picture's size, and beside it, and a spread of others.
    for (int i = -100000; i <= 100000; i += 7) {
        const double half = (i + 0.5) / 100.0;
        values.insert(values.end(), {half, std::nextafter(half, 1e9), std::nextafter(half, -1e9), i / 100.0,
                                     i * 0.0137 + 0.001, i * 9.731});
    }
    for (double v : values) EXPECT_EQ(written(v), printf2(v)) << "for " << v;
}

}  // namespace CAE_TEST_FILE
