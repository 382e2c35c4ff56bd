#pragma once
// A picture of what a recording renderer holds, as an SVG file: the recorded batches drawn in an
// orthographic view along a direction, fitted to the picture with a margin, on the renderer's
// background colour. Batch kinds (the viewer's primitive numbers):
//
//   kPoints:    the batch's marker runs, one dot per point (radius from the run's point size);
//   kLines:     consecutive pairs of points of each vertex array, one segment each;
//   kLineStrip: one polyline through the batch's single vertices, and one through each vertex
//               array's points;
//   kTriangles: consecutive triples of points of each vertex array, filled in the batch's colour
//               shaded by how squarely they face the viewer, outlined a darker shade;
//   kQuads:     consecutive quadruples of points of each vertex array, one four-cornered polygon
//               each, filled and outlined as triangles are (the shade from the normal at its
//               first corner).
//
// With a camera set on the renderer, the picture is the camera's window (scaled to the picture's
// size) instead of the fitted view, and depth is the camera's.
//
// Texts (DrawText) are <text class="label"> elements at their point, in their colour; the
// caption (SetTitle) and legend lines are texts too, and so are texts recorded in caption mode
// (gdr_Renderer::kCaptionText): they follow the writer's own lines, the first of them the caption
// when the writer has none. Every text is escaped (EscapeText), so
// that recorded names of any content keep the file well-formed. Segments carry their batch's
// line width.
//
// Single markers (drawn outside batches) are circles of diameter size x marker scale pixels, in
// their colour, tagged with their kind. Single vertices are divided by their weight w (left out
// when it is 0).
// Triangles and quads are drawn farthest first (painter's order, by the depth of their centre) and
// each segment among them at the depth of its nearer end: after every triangle no nearer than
// that, before every nearer one, so that a face nearer the viewer hides the edges behind it while
// the edges lying on a face are drawn over it. Segments between the same two triangles keep their
// recorded order. Points and texts come last, over everything. Points come in two or three
// components (a third of 0 when absent); batches of another kind, arrays of fewer components and
// points that are not finite are left out.

#include <iosfwd>
#include <string>
#include <vector>

class gdr_Renderer;

class gdr_SvgWriter {
public:
    static constexpr int kPoints = 0;
    static constexpr int kLines = 1;
    static constexpr int kLineStrip = 3;
    static constexpr int kTriangles = 4;
    static constexpr int kQuads = 7;

    // A picture of width x height pixels looking along -(1, 1, 1) (from the octant of +x +y +z).
    gdr_SvgWriter(int width = 800, int height = 600);

    // The direction from the part towards the viewer; a zero vector keeps the previous one.
    void SetViewDirection(double x, double y, double z);
    // Adds a caption line at the top left.
    void SetTitle(const std::string& title) { m_Title = title; }
    // Adds a line of legend under the caption (smaller type); the drawing moves down to make room.
    void AddLegendLine(const std::string& line) { m_Legend.push_back(line); }

    // Text as XML character data (or an attribute value): the markup characters and both quotes
    // as references, tab, line feed and carriage return as character references, the other
    // control characters (which XML 1.0 cannot carry at all) and U+FFFE, U+FFFF left out, and
    // bytes that are not UTF-8 as U+FFFD.
    static std::string EscapeText(const std::string& text);
    // Appends a number as the picture's coordinates are written: fixed, two decimals, exactly
    // as printf's "%.2f" (and std::to_chars) would.
    static void AppendNumber(std::string& out, double v);

    // The SVG text of the renderer's recording.
    std::string ToSvg(const gdr_Renderer& renderer) const;
    // The same text written to a stream as it is made (a large scene is never held whole).
    void WriteSvg(const gdr_Renderer& renderer, std::ostream& out) const;
    // Writes it to the file; false when the file cannot be written. Only that file is written.
    bool Write(const gdr_Renderer& renderer, const std::string& path) const;

private:
    int m_Width;
    int m_Height;
    double m_View[3];
    std::string m_Title;
    std::vector<std::string> m_Legend;
};
