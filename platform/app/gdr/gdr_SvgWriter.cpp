#include "app/gdr/gdr_SvgWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "app/gdr/gdr_Renderer.h"

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Unit(const Vec& a) {
    const double n = std::sqrt(Dot(a, a));
    return n > 0 ? Vec{a.x / n, a.y / n, a.z / n} : Vec{};
}
bool Finite(const Vec& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Point i of an array (two or three components used).
bool PointOf(const gdr_VertexArray& a, int i, Vec& p) {
    if (a.components < 2 || i < 0 || i >= a.count) return false;
    const double* d = a.data.data() + static_cast<std::size_t>(i) * a.components;
    p = {d[0], d[1], a.components > 2 ? d[2] : 0.0};
    return Finite(p);
}

std::string Rgb(const g3d_Color& c, double shade) {
    auto channel = [&](float v) { return static_cast<int>(std::lround(std::clamp(v * shade, 0.0, 1.0) * 255.0)); };
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(c.R()), channel(c.G()), channel(c.B()));
    return text;
}

// A filled polygon: a triangle, or a quad when corners is 4.
struct Triangle {
    Vec p[4];
    int corners = 3;
    double depth;
    double shade;
    g3d_Color color;
};
struct Segment {
    Vec a, b;
    g3d_Color color;
};
struct Spot {
    Vec p;
    double radius;
    g3d_Color color;
    int kind = -1;  // a single marker's kind; -1 for a dot of a marker run
};

// A single vertex in space (false for a zero weight or a point that is not finite).
bool PointOf(const g3d_Point& q, Vec& p) {
    if (q.W() == 0.0f) return false;
    p = {q.X() / static_cast<double>(q.W()), q.Y() / static_cast<double>(q.W()), q.Z() / static_cast<double>(q.W())};
    return Finite(p);
}

}  // namespace

gdr_SvgWriter::gdr_SvgWriter(int width, int height)
    : m_Width(std::max(width, 16)), m_Height(std::max(height, 16)), m_View{1, 1, 1} {}

void gdr_SvgWriter::SetViewDirection(double x, double y, double z) {
    const Vec v{x, y, z};
    if (!Finite(v) || Dot(v, v) == 0.0) return;
    m_View[0] = x;
    m_View[1] = y;
    m_View[2] = z;
}

std::string gdr_SvgWriter::ToSvg(const gdr_Renderer& renderer) const {
    // The view frame: `toward` points at the viewer, `up` is the world z axis as seen (y when
    // looking along z).
    const Vec toward = Unit({m_View[0], m_View[1], m_View[2]});
    Vec worldUp{0, 0, 1};
    if (std::fabs(Dot(toward, worldUp)) > 0.99) worldUp = {0, 1, 0};
    const Vec right = Unit(Cross(worldUp, toward));
    const Vec up = Cross(toward, right);

    std::vector<Triangle> triangles;
    std::vector<Segment> segments;
    std::vector<Spot> dots;
    for (const gdr_Batch& batch : renderer.Batches()) {
        if (batch.primitive == kTriangles || batch.primitive == kQuads) {
            const int corners = batch.primitive == kQuads ? 4 : 3;
            for (const gdr_VertexArray& a : batch.arrays)
                for (int i = 0; i + corners - 1 < a.count; i += corners) {
                    Triangle t;
                    t.corners = corners;
                    bool finite = true;
                    double depth = 0.0;
                    for (int k = 0; k < corners && finite; ++k) {
                        finite = PointOf(a, i + k, t.p[k]);
                        depth += Dot(t.p[k], toward);
                    }
                    if (!finite) continue;
                    const Vec n = Unit(Cross(Sub(t.p[1], t.p[0]), Sub(t.p[corners - 1], t.p[0])));
                    t.depth = depth / corners;
                    t.shade = 0.35 + 0.65 * std::fabs(Dot(n, toward));
                    t.color = batch.color;
                    triangles.push_back(t);
                }
        } else if (batch.primitive == kLines) {
            for (const gdr_VertexArray& a : batch.arrays)
                for (int i = 0; i + 1 < a.count; i += 2) {
                    Segment s;
                    if (!PointOf(a, i, s.a) || !PointOf(a, i + 1, s.b)) continue;
                    s.color = batch.color;
                    segments.push_back(s);
                }
        } else if (batch.primitive == kLineStrip) {
            auto strip = [&](auto count, auto point) {
                Vec previous;
                bool have = false;
                for (int i = 0; i < count; ++i) {
                    Vec p;
                    if (!point(i, p)) {
                        have = false;
                        continue;
                    }
                    if (have) segments.push_back({previous, p, batch.color});
                    previous = p;
                    have = true;
                }
            };
            strip(static_cast<int>(batch.vertices.size()),
                  [&](int i, Vec& p) { return PointOf(batch.vertices[static_cast<std::size_t>(i)], p); });
            for (const gdr_VertexArray& a : batch.arrays) strip(a.count, [&](int i, Vec& p) { return PointOf(a, i, p); });
        } else if (batch.primitive == kPoints) {
            for (const gdr_MarkerRun& run : batch.markers) {
                const int n = static_cast<int>(run.points.size()) / 3;
                for (int i = 0; i < n; ++i) {
                    const Vec p{run.points[3 * i], run.points[3 * i + 1], run.points[3 * i + 2]};
                    if (Finite(p)) dots.push_back({p, std::max(1.0, 1.5 * run.pointSize), run.color});
                }
            }
        }
    }

    for (const gdr_Marker& m : renderer.Markers()) {
        Vec p;
        if (PointOf(m.point, p))
            dots.push_back({p, std::max(1.0, 0.5 * m.size * static_cast<double>(m.scale)), m.color, m.marker.Kind()});
    }

    // Fit the projected points into the picture.
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    auto extend = [&](const Vec& p) {
        const double u = Dot(p, right), v = Dot(p, up);
        x0 = std::min(x0, u);
        x1 = std::max(x1, u);
        y0 = std::min(y0, v);
        y1 = std::max(y1, v);
    };
    for (const Triangle& t : triangles)
        for (int k = 0; k < t.corners; ++k) extend(t.p[k]);
    for (const Segment& s : segments) {
        extend(s.a);
        extend(s.b);
    }
    for (const Spot& d : dots) extend(d.p);
    const double margin = 0.05 * std::min(m_Width, m_Height);
    const double top = (m_Title.empty() ? margin : margin + 20.0) + 16.0 * static_cast<double>(m_Legend.size());
    double scale = 1.0, cx = 0.0, cy = 0.0;
    if (x1 >= x0) {
        const double w = std::max(x1 - x0, 1e-12), h = std::max(y1 - y0, 1e-12);
        scale = std::min((m_Width - 2 * margin) / w, (m_Height - margin - top) / h);
        cx = 0.5 * (x0 + x1);
        cy = 0.5 * (y0 + y1);
    }
    const double mx = 0.5 * m_Width, my = top + 0.5 * (m_Height - margin - top);
    auto px = [&](const Vec& p) { return mx + scale * (Dot(p, right) - cx); };
    auto py = [&](const Vec& p) { return my - scale * (Dot(p, up) - cy); };

    std::ostringstream svg;
    svg.setf(std::ios::fixed);
    svg.precision(2);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << m_Width << "\" height=\"" << m_Height
        << "\" viewBox=\"0 0 " << m_Width << " " << m_Height << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"" << Rgb(renderer.GetBackgroundColor(), 1.0) << "\"/>\n";
    const g3d_Color ink = g3d_Color(0, 0, 0).GetContrastingColor(renderer.GetBackgroundColor());
    auto escaped = [](const std::string& line) {
        std::string text;
        for (char c : line) {
            if (c == '<') text += "&lt;";
            else if (c == '>') text += "&gt;";
            else if (c == '&') text += "&amp;";
            else text += c;
        }
        return text;
    };
    double baseline = margin + 8;
    if (!m_Title.empty()) {
        svg << "<text x=\"" << margin << "\" y=\"" << baseline << "\" font-family=\"sans-serif\" font-size=\"14\" fill=\""
            << Rgb(ink, 1.0) << "\">" << escaped(m_Title) << "</text>\n";
        baseline += 20.0;
    }
    for (const std::string& line : m_Legend) {
        svg << "<text class=\"legend\" x=\"" << margin << "\" y=\"" << baseline
            << "\" font-family=\"sans-serif\" font-size=\"12\" fill=\"" << Rgb(ink, 1.0) << "\">" << escaped(line)
            << "</text>\n";
        baseline += 16.0;
    }
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return a.depth < b.depth; });
    svg << "<g stroke-width=\"0.5\" stroke-linejoin=\"round\">\n";
    for (const Triangle& t : triangles) {
        svg << "<polygon points=\"";
        for (int k = 0; k < t.corners; ++k) svg << (k ? " " : "") << px(t.p[k]) << "," << py(t.p[k]);
        svg << "\" fill=\"" << Rgb(t.color, t.shade) << "\" stroke=\"" << Rgb(t.color, 0.45 * t.shade) << "\"/>\n";
    }
    svg << "</g>\n<g stroke-width=\"1\">\n";
    for (const Segment& s : segments)
        svg << "<line x1=\"" << px(s.a) << "\" y1=\"" << py(s.a) << "\" x2=\"" << px(s.b) << "\" y2=\"" << py(s.b)
            << "\" stroke=\"" << Rgb(s.color, 1.0) << "\"/>\n";
    svg << "</g>\n<g>\n";
    for (const Spot& d : dots) {
        svg << "<circle cx=\"" << px(d.p) << "\" cy=\"" << py(d.p) << "\" r=\"" << d.radius << "\" fill=\""
            << Rgb(d.color, 1.0) << "\"";
        if (d.kind >= 0) svg << " class=\"marker-" << d.kind << "\"";
        svg << "/>\n";
    }
    svg << "</g>\n</svg>\n";
    return svg.str();
}

bool gdr_SvgWriter::Write(const gdr_Renderer& renderer, const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << ToSvg(renderer);
    out.flush();
    return static_cast<bool>(out);
}
