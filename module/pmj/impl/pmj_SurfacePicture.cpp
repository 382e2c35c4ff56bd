// The surface mesh drawn through the recording renderer and written as SVG.
#include "pmj/impl/pmj_SurfacePicture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/g3d/g3d_Color.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdr/gdr_SvgWriter.h"

namespace {

// Shape factor of a triangle: its area over that of the equilateral one in the same circle.
double TriangleShape(const float* a, const float* b, const float* c) {
    // lab, lbc and lca sum squared differences, so they are squared side lengths; no root is taken
    // until the radius needs their product. The subtractions are made in double to keep digits
    // that float differences would lose.
    double u[3], w[3], lab = 0, lbc = 0, lca = 0;
    for (int k = 0; k < 3; ++k) {
        u[k] = static_cast<double>(b[k]) - a[k];
        w[k] = static_cast<double>(c[k]) - a[k];
        lab += u[k] * u[k];
        lca += w[k] * w[k];
        lbc += (static_cast<double>(c[k]) - b[k]) * (static_cast<double>(c[k]) - b[k]);
    }
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double area = 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // An element of no area has no finite circle to compare with: 0 avoids the division below and
    // ranks it among the worst.
    if (area <= 0.0) return 0.0;
    // The circle's radius is the product of the sides over four times the area; the root turns the
    // product of squared lengths into that of the lengths.
    const double r = std::sqrt(lab * lbc * lca) / (4.0 * area);
    // The equilateral triangle in a circle of radius r has area 3√3/4 r², so the factor runs from
    // 0 to 1. A right triangle with both legs 1 has area 0.5 and r² 0.5, giving 0.5 / 0.65, about
    // 0.77.
    return area / (3.0 * std::sqrt(3.0) / 4.0 * r * r);
}

// A colour per face such that faces sharing a node differ, greedily in face order.
std::map<int, int> FaceColours(const SurfaceMesh& surface, int colours) {
    // Faces count as neighbours through a common node index, so two that touch only at a corner
    // are kept apart too.
    std::map<int, std::set<int>> facesAtNode;
    for (int t = 0; t < surface.Triangles(); ++t)
        for (int k = 0; k < 3; ++k) facesAtNode[surface.triangles[3 * t + k]].insert(surface.faceOfTriangle[t]);
    for (int q = 0; q < surface.Quads(); ++q)
        for (int k = 0; k < 4; ++k) facesAtNode[surface.quads[4 * q + k]].insert(surface.faceOfQuad[q]);
    std::map<int, std::set<int>> neighbours;
    for (const auto& [node, faces] : facesAtNode)
        for (int a : faces)
            for (int b : faces)
                if (a != b) neighbours[a].insert(b);
    std::map<int, int> colour;
    // Taken from the elements, not from the neighbours, so that a face touching no other still
    // gets a colour; the caller looks each one up with at(), which throws on a missing face.
    std::set<int> faces(surface.faceOfTriangle.begin(), surface.faceOfTriangle.end());
    faces.insert(surface.faceOfQuad.begin(), surface.faceOfQuad.end());
    for (int f : faces) {
        std::set<int> taken;
        for (int n : neighbours[f])
            if (auto it = colour.find(n); it != colour.end()) taken.insert(it->second);
        // The lowest colour no coloured neighbour has. The search stops at the last one even if it
        // is taken, so the index stays inside the palette: with 8 colours and 0 to 7 all taken, c
        // ends at 7 and is shared with a neighbour.
        int c = 0;
        while (taken.count(c) && c + 1 < colours) ++c;
        colour[f] = c;
    }
    return colour;
}

}  // namespace

// Faces are recorded first, then the failed face's facets, the worst elements' outlines and the
// texts; the writer turns the whole record into the picture at the end. `failed` may be null.
void DrawSurface(const SurfaceMesh& surface, const std::string& path, const std::vector<std::string>& legend,
                 const FaceFailure* failed) {
    gdr_Renderer renderer;
    renderer.SetBackgroundColor(g3d_Color(1, 1, 1));
    static const float palette[][3] = {{0.55f, 0.70f, 0.90f}, {0.95f, 0.75f, 0.45f}, {0.60f, 0.85f, 0.60f},
                                       {0.75f, 0.65f, 0.90f}, {0.85f, 0.85f, 0.55f}, {0.55f, 0.85f, 0.85f},
                                       {0.90f, 0.70f, 0.85f}, {0.80f, 0.80f, 0.80f}};
    const int colours = static_cast<int>(sizeof palette / sizeof palette[0]);
    const std::map<int, int> colourOf = FaceColours(surface, colours);
    // Per face: its triangles, then its quads (four corners each).
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> byFace;
    // Every element with its shape factor (quads: the worse of the two triangles of the shorter
    // diagonal), for the ten worst.
    std::vector<std::pair<double, std::vector<const float*>>> ranked;
    // The pointers kept in `ranked` point into surface.xyz, so they hold only while that array is
    // neither resized nor freed.
    auto at = [&](int node) { return &surface.xyz[3 * static_cast<std::size_t>(node)]; };
    for (int t = 0; t < surface.Triangles(); ++t) {
        std::vector<const float*> p;
        for (int k = 0; k < 3; ++k) {
            p.push_back(at(surface.triangles[3 * t + k]));
            std::vector<double>& points = byFace[surface.faceOfTriangle[t]].first;
            points.insert(points.end(), p.back(), p.back() + 3);
        }
        ranked.emplace_back(TriangleShape(p[0], p[1], p[2]), p);
    }
    for (int q = 0; q < surface.Quads(); ++q) {
        std::vector<const float*> p;
        for (int k = 0; k < 4; ++k) {
            p.push_back(at(surface.quads[4 * q + k]));
            std::vector<double>& points = byFace[surface.faceOfQuad[q]].second;
            points.insert(points.end(), p.back(), p.back() + 3);
        }
        // Each diagonal's cut is rated by its worse triangle, and the quad takes the better of the
        // two cuts.
        const double one = std::min(TriangleShape(p[0], p[1], p[2]), TriangleShape(p[0], p[2], p[3]));
        const double other = std::min(TriangleShape(p[0], p[1], p[3]), TriangleShape(p[1], p[2], p[3]));
        ranked.emplace_back(std::max(one, other), p);
    }
    for (const auto& [face, points] : byFace) {
        const float* c = palette[colourOf.at(face)];
        renderer.SetColor(g3d_Color(c[0], c[1], c[2]));
        // Each kind goes out as its own primitive, three or four corners an element, and a face
        // without elements of a kind records none for it.
        for (const auto& [kind, xyz] : {std::make_pair(gdr_SvgWriter::kTriangles, &points.first),
                                        std::make_pair(gdr_SvgWriter::kQuads, &points.second)}) {
            if (xyz->empty()) continue;
            renderer.BeginPrimitive(kind);
            renderer.SetVertexArray(3, gdr_Renderer::kDoubles, 0, static_cast<int>(xyz->size() / 3), xyz->data());
            renderer.EndPrimitive(0);
        }
    }
    if (failed && !failed->Facets().empty()) {
        // Copied into doubles because the vertex array is announced as kDoubles.
        std::vector<double> xyz(failed->Facets().begin(), failed->Facets().end());
        renderer.SetColor(g3d_Color(0.9f, 0.1f, 0.1f));
        renderer.BeginPrimitive(gdr_SvgWriter::kTriangles);
        renderer.SetVertexArray(3, gdr_Renderer::kDoubles, 0, static_cast<int>(xyz.size() / 3), xyz.data());
        renderer.EndPrimitive(0);
    }
    // The worst ten outlined: their sides as segments, drawn over the elements they bound and
    // hidden, as the elements are, where nearer elements cover them.
    const std::size_t worst = std::min<std::size_t>(10, ranked.size());
    // Only the first `worst` places need order, lowest factor first; the min above keeps the
    // middle iterator in range when there are fewer than ten elements.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(worst), ranked.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> sides;
    for (std::size_t i = 0; i < worst; ++i) {
        const std::vector<const float*>& p = ranked[i].second;
        // The modulo closes the outline: a triangle gives three segments (6 points), a quad four
        // (8 points).
        for (std::size_t k = 0; k < p.size(); ++k) {
            sides.insert(sides.end(), p[k], p[k] + 3);
            sides.insert(sides.end(), p[(k + 1) % p.size()], p[(k + 1) % p.size()] + 3);
        }
    }
    if (!sides.empty()) {
        renderer.SetColor(g3d_Color(0.85f, 0.0f, 0.0f));
        renderer.BeginPrimitive(gdr_SvgWriter::kLines);
        renderer.SetVertexArray(3, gdr_Renderer::kDoubles, 0, static_cast<int>(sides.size() / 3), sides.data());
        renderer.EndPrimitive(0);
    }
    // The caption and legend are recorded texts of the picture, first line the caption.
    renderer.SetColor(g3d_Color(0, 0, 0));
    for (const std::string& line : legend) renderer.DrawText(atr_String(line), g3d_Point(), gdr_Renderer::kCaptionText);
    gdr_SvgWriter writer(900, 700);
    // A failed write is raised as a JobError carrying the path, so the caller never takes a
    // missing picture for a written one.
    if (!writer.Write(renderer, path)) throw JobError("the picture " + path + " could not be written");
}
