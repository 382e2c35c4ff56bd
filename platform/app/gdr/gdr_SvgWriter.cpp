#include "app/gdr/gdr_SvgWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/gdr/gdr_Primitives.h"
#include "app/gdr/gdr_Renderer.h"

namespace {

using gdr_Primitives::P3;
using Vec = P3;

Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Unit(const Vec& a) {
    const double n = std::sqrt(Dot(a, a));
    return n > 0 ? Vec{a.x / n, a.y / n, a.z / n} : Vec{};
}
using gdr_Primitives::Finite;

// "#rrggbb" in lower-case hex; written out by hand, as two colours go with every polygon.
std::string Rgb(const g3d_Color& c, double shade) {
    static constexpr char kHex[] = "0123456789abcdef";
    auto channel = [&](float v) { return static_cast<int>(std::lround(std::clamp(v * shade, 0.0, 1.0) * 255.0)); };
    const int rgb[3] = {channel(c.R()), channel(c.G()), channel(c.B())};
    std::string text(7, '#');
    for (int k = 0; k < 3; ++k) {
        text[1 + 2 * k] = kHex[rgb[k] >> 4];
        text[2 + 2 * k] = kHex[rgb[k] & 15];
    }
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
// A segment of a line batch, with the depth it is drawn at and the batch that gives its attributes.
struct Segment {
    Vec a, b;
    double depth;
    std::uint32_t batch;
};
struct Spot {
    Vec p;
    double radius;
    g3d_Color color;
    int kind = -1;  // a single marker's kind; -1 for a dot of a marker run
    float width = 1.0f;
};

// Whether the segment leaving corner k of polygon t along d runs over t: in its plane and
// between its two sides at that corner (both within about a degree).
bool RunsOver(const Triangle& t, int k, const Vec& d) {
    constexpr double kAngle = 0.02;
    const Vec e1 = Sub(t.p[(k + 1) % t.corners], t.p[k]), e2 = Sub(t.p[(k + t.corners - 1) % t.corners], t.p[k]);
    const Vec n = Cross(e1, e2);
    const double nn = Dot(n, n), dd = Dot(d, d);
    if (!(nn > 0.0) || !(dd > 0.0)) return false;
    const double off = Dot(d, n);
    if (off * off > kAngle * kAngle * dd * nn) return false;
    // d's part in the plane as a e1 + b e2; the Gram determinant is |n|^2.
    const double g11 = Dot(e1, e1), g12 = Dot(e1, e2), g22 = Dot(e2, e2), r1 = Dot(d, e1), r2 = Dot(d, e2);
    const double a = (r1 * g22 - r2 * g12) / nn, b = (r2 * g11 - r1 * g12) / nn;
    const double slack = -kAngle * std::sqrt(dd);
    return a * std::sqrt(g11) >= slack && b * std::sqrt(g22) >= slack;
}

// A point as a key of its exact coordinates (-0 and 0 the same).
struct PointKey {
    double x, y, z;
    bool operator==(const PointKey&) const = default;
};
struct PointHash {
    std::size_t operator()(const PointKey& p) const {
        const auto bits = [](double v) {
            v += 0.0;
            std::uint64_t u;
            std::memcpy(&u, &v, sizeof u);
            return u;
        };
        std::uint64_t h = bits(p.x) * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ bits(p.y)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 31) ^ bits(p.z)) * 0x94D049BB133111EBull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

// The place of each segment in the painter's order of the triangles (sorted farthest first):
// the number of triangles drawn before it. By depth, a segment comes after every triangle no
// nearer than its nearer end. A segment that starts at a corner of a polygon and runs over it (an
// edge of the face, a side of an element) comes after that polygon too, however the two compare
// by depth: a face leaning towards the viewer from its edge would otherwise cover the edge.
std::vector<std::uint32_t> Slots(const std::vector<Triangle>& triangles, const std::vector<Segment>& segments) {
    std::vector<std::uint32_t> slot(segments.size());
    {
        std::vector<double> depths(triangles.size());
        for (std::size_t i = 0; i < triangles.size(); ++i) depths[i] = triangles[i].depth;
        for (std::size_t i = 0; i < segments.size(); ++i)
            slot[i] = static_cast<std::uint32_t>(std::upper_bound(depths.begin(), depths.end(), segments[i].depth) -
                                                 depths.begin());
    }
    if (segments.empty() || triangles.empty()) return slot;
    // The segments' ends, each with the segments that end there (end 2i + 0 or 1 of segment i).
    std::unordered_map<PointKey, std::uint32_t, PointHash> endOf;
    endOf.reserve(2 * segments.size());
    std::vector<std::uint32_t> endAt(2 * segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (int e = 0; e < 2; ++e) {
            const Vec& p = e ? segments[i].b : segments[i].a;
            endAt[2 * i + e] = endOf.try_emplace(PointKey{p.x, p.y, p.z}, static_cast<std::uint32_t>(endOf.size()))
                                   .first->second;
        }
    std::vector<std::uint32_t> first(endOf.size() + 1, 0), ends(endAt.size());
    for (std::uint32_t at : endAt) ++first[at + 1];
    for (std::size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    {
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (std::size_t k = 0; k < endAt.size(); ++k) ends[next[endAt[k]]++] = static_cast<std::uint32_t>(k);
    }
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < triangles[t].corners; ++k) {
            const Vec& p = triangles[t].p[k];
            const auto it = endOf.find(PointKey{p.x, p.y, p.z});
            if (it == endOf.end()) continue;
            for (std::uint32_t e = first[it->second]; e < first[it->second + 1]; ++e) {
                const Segment& s = segments[ends[e] / 2];
                const Vec& other = ends[e] % 2 ? s.a : s.b;
                std::uint32_t& at = slot[ends[e] / 2];
                if (at <= t && RunsOver(triangles[t], k, Sub(other, p))) at = static_cast<std::uint32_t>(t + 1);
            }
        }
    return slot;
}

// A single point in space (false for a zero weight or a point that is not finite).
bool PointOf(const g3d_Point& q, Vec& p) {
    if (q.W() == 0.0f) return false;
    p = {q.X() / static_cast<double>(q.W()), q.Y() / static_cast<double>(q.W()), q.Z() / static_cast<double>(q.W())};
    return Finite(p);
}

// The code point starting at text[i] and its length in bytes; length 0 for bytes that are not
// well-formed UTF-8 (a stray continuation, a truncated or overlong sequence, a surrogate, a value
// beyond U+10FFFF).
std::pair<unsigned, int> CodePoint(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned c = byte(i);
    if (c < 0x80) return {c, 1};
    int n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c < 0xF0 ? 3 : 0) : c >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > text.size()) return {0, 0};
    unsigned v = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (int k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        v = (v << 6) | (byte(i + k) & 0x3F);
    }
    if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
        return {0, 0};
    return {v, n};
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

std::string gdr_SvgWriter::EscapeText(const std::string& line) {
    std::string text;
    text.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        const auto [v, n] = CodePoint(line, i);
        if (n == 0) {
            text += "\xEF\xBF\xBD";  // a byte that is not UTF-8 shows as the replacement character
            ++i;
            continue;
        }
        if (v == '<') text += "&lt;";
        else if (v == '>') text += "&gt;";
        else if (v == '&') text += "&amp;";
        else if (v == '"') text += "&quot;";
        else if (v == '\'') text += "&apos;";
        else if (v == '\t' || v == '\n' || v == '\r') text += "&#" + std::to_string(v) + ";";
        else if (v < 0x20 || v == 0xFFFE || v == 0xFFFF) {
            // XML 1.0 has no form for these, not even as a character reference: left out.
        } else {
            text.append(line, i, static_cast<std::size_t>(n));
        }
        i += static_cast<std::size_t>(n);
    }
    return text;
}

std::string gdr_SvgWriter::ToSvg(const gdr_Renderer& renderer) const {
    std::ostringstream out;
    WriteSvg(renderer, out);
    return out.str();
}

void gdr_SvgWriter::WriteSvg(const gdr_Renderer& renderer, std::ostream& out) const {
    // The view frame: `toward` points at the viewer, `up` is the world z axis as seen (y when
    // looking along z). With a camera on the renderer, its window is the picture instead.
    const bool camera = renderer.HasCamera();
    const gdr_Camera& cam = renderer.GetCamera();
    const Vec toward = Unit({m_View[0], m_View[1], m_View[2]});
    Vec worldUp{0, 0, 1};
    if (std::fabs(Dot(toward, worldUp)) > 0.99) worldUp = {0, 1, 0};
    const Vec right = Unit(Cross(worldUp, toward));
    const Vec up = Cross(toward, right);
    const auto depthOf = [&](const Vec& p) {
        if (!camera) return Dot(p, toward);
        double w[3];
        cam.Project(p.x, p.y, p.z, w);
        return -w[2];
    };

    std::vector<Triangle> triangles;
    std::vector<Segment> segments;
    std::vector<Spot> dots;
    // Room for every polygon at once: a picture of a large part holds a million of them.
    {
        std::size_t polygons = 0;
        for (const gdr_Batch& batch : renderer.Batches()) {
            const std::size_t corners = batch.primitive == gdr_Primitives::kTriangles ? 3
                                        : batch.primitive == gdr_Primitives::kQuads   ? 4
                                                                                        : 0;
            if (corners == 0) continue;
            std::size_t points = batch.vertices.size();
            for (const gdr_VertexArray& a : batch.arrays)
                if (a.components >= 2 && a.count > 0) points += static_cast<std::size_t>(a.count);
            polygons += points / corners;
        }
        triangles.reserve(polygons);
    }
    for (std::size_t b = 0; b < renderer.Batches().size(); ++b) {
        const gdr_Batch& batch = renderer.Batches()[b];
        gdr_Primitives::ForEachPolygon(batch, [&](const Vec* p, int corners) {
            Triangle t;
            t.corners = corners;
            double depth = 0.0;
            for (int k = 0; k < corners; ++k) {
                t.p[k] = p[k];
                depth += depthOf(p[k]);
            }
            const Vec n = Unit(Cross(Sub(t.p[1], t.p[0]), Sub(t.p[corners - 1], t.p[0])));
            t.depth = depth / corners;
            t.shade = 0.35 + 0.65 * std::fabs(Dot(n, toward));
            t.color = batch.color;
            triangles.push_back(t);
        });
        gdr_Primitives::ForEachSegment(batch, [&](const Vec& a, const Vec& c) {
            segments.push_back({a, c, 0.0, static_cast<std::uint32_t>(b)});
        });
        gdr_Primitives::ForEachPoint(batch, [&](const Vec& p, const g3d_Color& color, float size) {
            dots.push_back({p, std::max(1.0, 1.5 * size), color});
        });
    }
    for (const gdr_Marker& m : renderer.Markers()) {
        Vec p;
        if (PointOf(m.point, p))
            dots.push_back({p, std::max(1.0, 0.5 * m.size * static_cast<double>(m.scale)), m.color, m.marker.Kind(),
                            m.lineWidth});
    }
    struct Label {
        Vec p;
        const gdr_Text* text;
    };
    std::vector<Label> labels;
    // The caption lines: the writer's title and legend, then the recorded caption texts (the
    // first of them the caption when the writer has no title).
    std::string title = m_Title;
    std::vector<std::string> legend = m_Legend;
    for (const gdr_Text& t : renderer.Texts()) {
        if (t.mode == gdr_Renderer::kCaptionText) {
            (title.empty() && legend.empty() ? title : legend.emplace_back()) = t.text;
            continue;
        }
        Vec p;
        if (PointOf(t.point, p)) labels.push_back({p, &t});
    }

    // Fit the projected points into the picture, or take the camera's window to it.
    const double margin = 0.05 * std::min(m_Width, m_Height);
    const double top = (title.empty() ? margin : margin + 20.0) + 16.0 * static_cast<double>(legend.size());
    double scale = 1.0, cx = 0.0, cy = 0.0;
    if (!camera) {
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
        for (const Label& l : labels) extend(l.p);
        if (x1 >= x0) {
            const double w = std::max(x1 - x0, 1e-12), h = std::max(y1 - y0, 1e-12);
            scale = std::min((m_Width - 2 * margin) / w, (m_Height - margin - top) / h);
            cx = 0.5 * (x0 + x1);
            cy = 0.5 * (y0 + y1);
        }
    }
    const double mx = 0.5 * m_Width, my = top + 0.5 * (m_Height - margin - top);
    const double sx = double(m_Width) / cam.Width(), sy = double(m_Height) / cam.Height();
    auto px = [&](const Vec& p) {
        if (!camera) return mx + scale * (Dot(p, right) - cx);
        double w[3];
        cam.Project(p.x, p.y, p.z, w);
        return sx * w[0];
    };
    auto py = [&](const Vec& p) {
        if (!camera) return my - scale * (Dot(p, up) - cy);
        double w[3];
        cam.Project(p.x, p.y, p.z, w);
        return sy * (cam.Height() - w[1]);  // window y runs up, the picture's down
    };

    std::ostringstream svg;
    svg.setf(std::ios::fixed);
    svg.precision(2);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << m_Width << "\" height=\"" << m_Height
        << "\" viewBox=\"0 0 " << m_Width << " " << m_Height << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"" << Rgb(renderer.GetBackgroundColor(), 1.0) << "\"/>\n";
    const g3d_Color ink = g3d_Color(0, 0, 0).GetContrastingColor(renderer.GetBackgroundColor());
    double baseline = margin + 8;
    if (!title.empty()) {
        svg << "<text class=\"caption\" x=\"" << margin << "\" y=\"" << baseline
            << "\" font-family=\"sans-serif\" font-size=\"14\" fill=\"" << Rgb(ink, 1.0) << "\">" << EscapeText(title)
            << "</text>\n";
        baseline += 20.0;
    }
    for (const std::string& line : legend) {
        svg << "<text class=\"legend\" x=\"" << margin << "\" y=\"" << baseline
            << "\" font-family=\"sans-serif\" font-size=\"12\" fill=\"" << Rgb(ink, 1.0) << "\">" << EscapeText(line)
            << "</text>\n";
        baseline += 16.0;
    }
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return a.depth < b.depth; });
    // Each segment's place among the triangles (the number drawn before it), then the segments
    // grouped by place, each group in recorded order.
    // A segment's depth is that of its nearer end (wanted only to place it among triangles).
    if (!triangles.empty())
        for (Segment& s : segments) s.depth = std::max(depthOf(s.a), depthOf(s.b));
    const std::vector<std::uint32_t> slot = Slots(triangles, segments);
    std::vector<std::size_t> start(triangles.size() + 2, 0);
    for (std::uint32_t at : slot) ++start[at + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<std::uint32_t> order(segments.size());
    {
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < segments.size(); ++i) order[next[slot[i]]++] = static_cast<std::uint32_t>(i);
    }
    // Each batch's attributes of its segments, made once.
    std::vector<std::string> tails;
    tails.reserve(renderer.Batches().size());
    for (const gdr_Batch& batch : renderer.Batches()) {
        std::string tail = "\" stroke=\"" + Rgb(batch.color, 1.0) + "\" stroke-width=\"";
        // Width 0 is the viewer's default width of one pixel.
        AppendNumber(tail, batch.lineWidth > 0.0f ? batch.lineWidth : 1.0f);
        // Line patterns: 1 construction (dashed), 2 background (dotted), 3 centre line.
        static const char* const kDash[] = {nullptr, "6 3", "2 2", "10 3 2 3"};
        if (batch.lineStyle > 0 && batch.lineStyle < 4) tail += std::string("\" stroke-dasharray=\"") + kDash[batch.lineStyle];
        tail += "\"/>\n";
        tails.push_back(std::move(tail));
    }

    // The shapes go out in chunks through a buffer that stays in the cache, so that a large
    // scene costs the same per shape as a small one and its text is never held whole.
    svg << "<g stroke-width=\"0.5\" stroke-linejoin=\"round\">\n";
    std::string text = svg.str();
    svg.str("");
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    text.reserve(std::max(text.size(), kChunk) + 256);
    const auto flush = [&] {
        if (text.size() < kChunk) return;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    };
    const auto segmentsBefore = [&](std::size_t triangle) {
        for (std::size_t k = start[triangle]; k < start[triangle + 1]; ++k) {
            const Segment& s = segments[order[k]];
            text += "<line x1=\"";
            AppendNumber(text, px(s.a));
            text += "\" y1=\"";
            AppendNumber(text, py(s.a));
            text += "\" x2=\"";
            AppendNumber(text, px(s.b));
            text += "\" y2=\"";
            AppendNumber(text, py(s.b));
            text += tails[s.batch];
            flush();
        }
    };
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        segmentsBefore(i);
        const Triangle& t = triangles[i];
        text += "<polygon points=\"";
        for (int k = 0; k < t.corners; ++k) {
            if (k) text += ' ';
            AppendNumber(text, px(t.p[k]));
            text += ',';
            AppendNumber(text, py(t.p[k]));
        }
        text += "\" fill=\"";
        text += Rgb(t.color, t.shade);
        text += "\" stroke=\"";
        text += Rgb(t.color, 0.45 * t.shade);
        text += "\"/>\n";
        flush();
    }
    segmentsBefore(triangles.size());
    svg << "</g>\n<g>\n";
    for (const Spot& d : dots) {
        svg << "<circle cx=\"" << px(d.p) << "\" cy=\"" << py(d.p) << "\" r=\"" << d.radius << "\" fill=\""
            << Rgb(d.color, 1.0) << "\"";
        if (d.kind >= 0) svg << " class=\"marker-" << d.kind << "\" stroke-width=\"" << std::max(0.0f, d.width) << "\"";
        svg << "/>\n";
    }
    svg << "</g>\n<g font-family=\"sans-serif\" font-size=\"12\">\n";
    for (const Label& l : labels)
        svg << "<text class=\"label\" x=\"" << px(l.p) << "\" y=\"" << py(l.p) << "\" fill=\"" << Rgb(l.text->color, 1.0)
            << "\">" << EscapeText(l.text->text) << "</text>\n";
    svg << "</g>\n</svg>\n";
    text += svg.str();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void gdr_SvgWriter::AppendNumber(std::string& out, double v) {
    // A picture's coordinates lie far below a million, where the product with 100 strays from
    // its exact value by less than 2e-8: unless that leaves it within a millionth of a half,
    // the floating-point product rounds to the hundredths the exact value does. Other numbers,
    // and those near a half, go through the general conversion.
    const double hundredths = v * 100.0;
    const double whole = std::floor(hundredths);
    const double fraction = hundredths - whole;
    if (!(std::fabs(v) < 1e6) || std::fabs(fraction - 0.5) < 1e-6) {
        // Room for the longest: 309 digits before the point (a buffer too short for them left
        // the conversion's failure, an unwritten buffer, in the text).
        char buffer[400];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
        if (r.ec == std::errc()) out.append(buffer, r.ptr);
        return;
    }
    long long n = static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
    // The sign stays on a number that rounds to zero, as printf keeps it.
    if (std::signbit(v)) out += '-';
    n = n < 0 ? -n : n;
    char digits[24];
    int at = sizeof digits;
    digits[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
    digits[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
    digits[--at] = '.';
    do {
        digits[--at] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    out.append(digits + at, digits + sizeof digits);
}

bool gdr_SvgWriter::Write(const gdr_Renderer& renderer, const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    WriteSvg(renderer, out);
    out.flush();
    return static_cast<bool>(out);
}
