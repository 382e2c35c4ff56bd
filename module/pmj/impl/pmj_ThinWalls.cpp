#include "pmj/impl/pmj_ThinWalls.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_DisplayFacets.h"
#include "pmj/impl/pmj_FacetGaps.h"
#include "pmj/impl/pmj_SlabSides.h"
#include "tri/impl/tri_PointGrid.h"
#include "tri/impl/tri_SizeLimit.h"

namespace {

// The points of a face's facets whose gaps are measured, at most (a ray test each against all
// the body's facets).
constexpr int kGapRays = 24;

}  // namespace

double ThinWallSag(double gap, double bend, double size, double smallest, double partSag) {
    if (!(gap > 0.0) || !(bend > 0.0) || !std::isfinite(bend) || !(size > 0.0) || gap > kThinGap * size)
        return partSag;
    // A chord l of a circle of radius r sags l^2 / (8 r): the sag of a chord of the shortest
    // side on the face's bend is the least asked.
    const double shortest = std::max(smallest, kGapShortestSide * size);
    const double least = shortest * shortest * bend / 8.0;
    return std::min(partSag, std::max(kGapSagShare * gap, least) / size);
}

std::map<int, ThinWall> FindThinWalls(gml_GeometricModel& model, double size, double smallest, double partSag,
                                      WallGaps* across) {
    std::map<int, ThinWall> walls;
    if (across) *across = WallGaps();
    std::vector<std::vector<std::pair<int, int>>> ranges;
    const std::unique_ptr<cax_DisplayMesh, void (*)(cax_DisplayMesh*)> facets(FacetsOfModel(model, size, ranges),
                                                                             [](cax_DisplayMesh* m) {
                                                                                 if (m) cax_DisplayMesh_Delete(m);
                                                                             });
    if (!facets || !facets->normals) return walls;
    const cax_DisplayMesh& mesh = *facets;
    auto at = [&](int n) { return &mesh.positions[3 * n]; };
    auto normal = [&](int n) { return &mesh.normals[3 * n]; };
    auto facetArea = [&](int t) {
        const int* e = &mesh.elements[3 * t];
        double u[3], w[3];
        for (int c = 0; c < 3; ++c) u[c] = at(e[1])[c] - at(e[0])[c], w[c] = at(e[2])[c] - at(e[0])[c];
        return 0.5 * std::sqrt(std::pow(u[1] * w[2] - u[2] * w[1], 2) + std::pow(u[2] * w[0] - u[0] * w[2], 2) +
                               std::pow(u[0] * w[1] - u[1] * w[0], 2));
    };
    // Gaps wider than a thin wall's are not measured.
    const FacetGaps gaps(facets.get(), &ranges, kThinGap * size);
    // By wall: its facets' nodes and the faces met across its gap.
    std::map<int, std::pair<std::set<int>, std::set<int>>> met;
    // All from the facets, whose nodes lie on the face with its normals there: a part of many
    // faces asks no search of each surface.
    for (int f = 1; f <= model.NumberOfFaces() && static_cast<std::size_t>(f) <= ranges.size(); ++f) {
        const gml_FaceGI& face = *model.GetFace(f);
        if (face.Type() == 1 || face.IsMultiFace()) continue;
        std::vector<int> own;
        for (const auto& [first, end] : ranges[static_cast<std::size_t>(f - 1)])
            for (int t = std::max(0, first); t < std::min(end, mesh.elementCount); ++t) own.push_back(t);
        if (own.empty()) continue;
        // The nodes inside the face's facets: a ray from a boundary node would meet the
        // neighbouring face at the node itself.
        // (Sorted arrays where maps and sets of nodes cost an allocation a node: the same
        // sides, rim and inner nodes in the same order.)
        std::vector<std::pair<int, int>> sides;
        sides.reserve(3 * own.size());
        for (int t : own)
            for (int k = 0; k < 3; ++k) {
                const int a = mesh.elements[3 * t + k], b = mesh.elements[3 * t + (k + 1) % 3];
                sides.emplace_back(std::min(a, b), std::max(a, b));
            }
        std::sort(sides.begin(), sides.end());
        std::vector<int> rim, inside;
        for (std::size_t i = 0; i < sides.size();) {
            std::size_t j = i + 1;
            while (j < sides.size() && sides[j] == sides[i]) ++j;
            if (j - i == 1) rim.push_back(sides[i].first), rim.push_back(sides[i].second);
            i = j;
        }
        std::sort(rim.begin(), rim.end());
        rim.erase(std::unique(rim.begin(), rim.end()), rim.end());
        double area = 0.0;
        std::vector<double> bends;
        for (int t : own) {
            const int* e = &mesh.elements[3 * t];
            area += facetArea(t);
            // The bend across the triangle: the largest turn of the normals per length along a
            // side.
            double bend = -1.0;
            for (int k = 0; k < 3; ++k) {
                const int a = e[k], b = e[(k + 1) % 3];
                double dot = 0.0, na = 0.0, nb = 0.0, length = 0.0;
                for (int c = 0; c < 3; ++c) {
                    dot += normal(a)[c] * normal(b)[c];
                    na += normal(a)[c] * normal(a)[c], nb += normal(b)[c] * normal(b)[c];
                    length += (at(a)[c] - at(b)[c]) * (at(a)[c] - at(b)[c]);
                }
                if (!(na > 0.0) || !(nb > 0.0) || !(length > 0.0)) continue;
                const double turn = std::acos(std::clamp(dot / std::sqrt(na * nb), -1.0, 1.0));
                bend = std::max(bend, turn / std::sqrt(length));
            }
            if (bend >= 0.0) bends.push_back(bend);
            for (int k = 0; k < 3; ++k)
                if (!std::binary_search(rim.begin(), rim.end(), e[k])) inside.push_back(e[k]);
        }
        std::sort(inside.begin(), inside.end());
        inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
        if (bends.empty() || inside.empty()) continue;
        const std::size_t step = std::max<std::size_t>(1, inside.size() / kGapRays);
        std::vector<double> points, normals;
        std::size_t k = 0;
        for (int n : inside)
            if (k++ % step == 0)
                for (int c = 0; c < 3; ++c) points.push_back(at(n)[c]), normals.push_back(normal(n)[c]);
        // The face's bend as most of it bends: a pole or a tight corner of a spline bends far
        // more than the rest, and sides held to it would stop the wall's limit everywhere.
        std::nth_element(bends.begin(), bends.begin() + static_cast<std::ptrdiff_t>(bends.size() / 2), bends.end());
        const double bend = bends[bends.size() / 2];
        std::set<int> faces;
        // Point by point (the least of their gaps is the face's), to count those that meet a
        // thin gap at all: a face narrow across one end only (a coil ground flat) is thin there.
        double gap = 0.0;
        int thin = 0, opening = 0;
        const std::size_t measured = points.size() / 3;
        for (std::size_t i = 0; i < measured; ++i) {
            const std::vector<double> point(points.begin() + 3 * i, points.begin() + 3 * i + 3);
            const std::vector<double> along(normals.begin() + 3 * i, normals.begin() + 3 * i + 3);
            double ahead = 0.0;
            const double g = gaps.Gap(f, point, along, &faces, &ahead);
            if (!(g > 0.0)) continue;
            ++thin;
            // The facets' normals point out of the body: a gap ahead is an opening's.
            if (ahead > 0.0 && ahead <= g) ++opening;
            if (gap == 0.0 || g < gap) gap = g;
        }
        const double sag = ThinWallSag(gap, bend, size, smallest, partSag);
        if (!(sag < partSag)) continue;
        ThinWall wall;
        wall.sag = sag;
        wall.gap = gap;
        wall.spread = measured > 0 ? static_cast<double>(thin) / static_cast<double>(measured) : 0.0;
        wall.openingSpread = measured > 0 ? static_cast<double>(opening) / static_cast<double>(measured) : 0.0;
        wall.side = std::min(size, std::sqrt(8.0 * sag * size / bend));
        wall.area = area;
        walls[f] = wall;
        std::set<int> nodes;
        for (int t : own)
            for (int k = 0; k < 3; ++k) nodes.insert(mesh.elements[3 * t + k]);
        met[f] = {std::move(faces), std::move(nodes)};
    }
    if (!across) return walls;
    // Each wall's nodes no closer than half its side: the bound they give differs from that of
    // all of them by a quarter of the side's growth at most, and a face of fine facets gives
    // no more points than its mesh has nodes.
    for (const auto& [f, wall] : walls) {
        const auto& [faces, nodes] = met[f];
        const double apart = 0.5 * wall.side;
        tri_PointGrid kept(apart);
        std::vector<WallPoint> points;
        for (int n : nodes) {
            const gsl_Point p(at(n)[0], at(n)[1], at(n)[2]);
            if (kept.AnyNear(p, apart)) continue;
            kept.Add(p, points.size());
            points.push_back({{p.X(), p.Y(), p.Z()}, wall.side});
        }
        for (int g : faces)
            if (g != f) {
                auto& to = across->points[g];
                to.insert(to.end(), points.begin(), points.end());
            }
    }
    // A wall across another is held finer only by points finer than its own side: the others
    // bound nothing on it.
    for (auto it = across->points.begin(); it != across->points.end();) {
        const auto wall = walls.find(it->first);
        if (wall != walls.end())
            std::erase_if(it->second, [&](const WallPoint& p) { return !(p.side < 0.98 * wall->second.side); });
        it = it->second.empty() ? across->points.erase(it) : std::next(it);
    }
    // The faces of thin slabs, but for the walls' curved sides, which keep their own sides.
    std::set<int> skip;
    for (int f = 1; f <= model.NumberOfFaces(); ++f)
        if (walls.count(f) || model.GetFace(f)->IsMultiFace()) skip.insert(f);
    // Over the thinnest reach a slab's points are asked for alone: its grid's cells hold fewer
    // facets, and a part of many faces casts a ray every eighth of the size.
    const FacetGaps slabGaps(facets.get(), &ranges, kSlabLargestSide * size / kSlabSideShare);
    across->slabs = FindSlabPoints(mesh, ranges, slabGaps, size, smallest, skip);
    for (const auto& [f, points] : across->slabs) {
        auto& to = across->points[f];
        to.insert(to.end(), points.begin(), points.end());
    }
    // The triangles the bound asks of each face across, over its facets at their middles. A face
    // the bound leaves at its own size everywhere there takes none (a slab's face stands within
    // its points' reach, wherever its facets' middles lie).
    for (auto it = across->points.begin(); it != across->points.end();) {
        const int g = it->first;
        const auto wall = walls.find(g);
        const double own = wall != walls.end() ? wall->second.side : size;
        const tri_SizeLimit limit = GapLimit(it->second, size);
        double area = 0.0, count = 0.0, least = own;
        if (static_cast<std::size_t>(g) <= ranges.size())
            for (const auto& [first, end] : ranges[static_cast<std::size_t>(g - 1)])
                for (int t = std::max(0, first); t < std::min(end, mesh.elementCount); ++t) {
                    const int* e = &mesh.elements[3 * t];
                    double m[3];
                    for (int c = 0; c < 3; ++c) m[c] = (at(e[0])[c] + at(e[1])[c] + at(e[2])[c]) / 3.0;
                    const double a = facetArea(t);
                    const double side = std::min(own, limit.At(gsl_Point(m[0], m[1], m[2])));
                    least = std::min(least, side);
                    area += a;
                    count += a / (side * side);
                }
        if (!(least < 0.98 * own) && !across->slabs.count(g)) {
            it = across->points.erase(it);
            continue;
        }
        // A wall across another is counted at its own side.
        if (wall == walls.end() && area > 0.0 && count > 0.0) across->faces.push_back({area, std::sqrt(area / count)});
        ++it;
    }
    return walls;
}

tri_SizeLimit GapLimit(const std::vector<WallPoint>& points, double size) {
    tri_SizeLimit limit(size, kGapGrowth);
    for (const WallPoint& p : points) limit.Add(gsl_Point(p.at[0], p.at[1], p.at[2]), p.side);
    limit.Build();
    return limit;
}

std::vector<dns_FaceSide> FinerFaces(const std::map<int, ThinWall>& walls, const WallGaps& gaps) {
    std::vector<dns_FaceSide> faces;
    for (const auto& [f, wall] : walls) faces.push_back({wall.area, wall.side});
    faces.insert(faces.end(), gaps.faces.begin(), gaps.faces.end());
    return faces;
}
