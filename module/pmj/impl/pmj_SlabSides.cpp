#include "pmj/impl/pmj_SlabSides.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_SeedControls.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_FacetGaps.h"
#include "pmj/impl/pmj_FinerSeeds.h"
#include "tri/impl/tri_PointGrid.h"
#include "tri/impl/tri_SizeLimit.h"

namespace {

// The points measured on one face at most: a large face's spacing grows to keep to it.
constexpr double kMostSlabRays = 20000.0;
// The spacing of the first points over a facet, in spacings (half the size): a slab narrower
// than that along its faces may go unmeasured, and the rays of the faces that stand on none
// (most of a connector's) cost a sixteenth.
constexpr double kSlabCoarseSpacing = 4.0;
// The samples along an edge per side of the finest the points ask, and at most.
constexpr int kEdgeSamplesPerSide = 4;
constexpr int kMostEdgeSamples = 4000;

struct SlabFacet {
    const float* at[3];
    double normal[3];  // unit, out of the body
    double area;
};

// The facet's corners, unit normal (turned the way its nodes' normals point) and area; false
// for a facet of no area.
bool SlabFacetOf(const cax_DisplayMesh& mesh, int t, SlabFacet& facet) {
    const int* e = &mesh.elements[3 * t];
    for (int k = 0; k < 3; ++k) facet.at[k] = &mesh.positions[3 * e[k]];
    double u[3], w[3];
    for (int c = 0; c < 3; ++c) u[c] = facet.at[1][c] - facet.at[0][c], w[c] = facet.at[2][c] - facet.at[0][c];
    double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0)) return false;
    double way = 0.0;
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) way += n[c] * mesh.normals[3 * e[k] + c];
    const double sign = way < 0.0 ? -1.0 : 1.0;
    for (int c = 0; c < 3; ++c) facet.normal[c] = sign * n[c] / length;
    facet.area = 0.5 * length;
    return true;
}

// Points spread over the facet about `spacing` apart: the middles of its pieces cut k to a side.
void SpreadOverFacet(const SlabFacet& f, double spacing, std::vector<std::array<double, 3>>& points) {
    double longest = 0.0;
    for (int k = 0; k < 3; ++k) {
        const float* a = f.at[k];
        const float* b = f.at[(k + 1) % 3];
        longest = std::max(longest, std::hypot(double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]));
    }
    const int n = std::clamp(static_cast<int>(std::ceil(longest / spacing)), 1, 64);
    auto put = [&](double u, double v) {
        std::array<double, 3> p;
        for (int c = 0; c < 3; ++c)
            p[c] = f.at[0][c] + u * (f.at[1][c] - f.at[0][c]) + v * (f.at[2][c] - f.at[0][c]);
        points.push_back(p);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; i + j < n; ++j) {
            put((i + 1.0 / 3.0) / n, (j + 1.0 / 3.0) / n);
            if (i + j + 1 < n) put((i + 2.0 / 3.0) / n, (j + 2.0 / 3.0) / n);
        }
}

}  // namespace

std::map<int, std::vector<WallPoint>> FindSlabPoints(const cax_DisplayMesh& mesh,
                                                     const std::vector<std::vector<std::pair<int, int>>>& ranges,
                                                     const FacetGaps& gaps, double size, double smallest,
                                                     const std::set<int>& skip) {
    std::map<int, std::vector<WallPoint>> found;
    if (!mesh.normals || !(size > 0.0)) return found;
    // The cosine of the largest angle between a slab's faces, turned as their normals stand.
    const double taper = kSlabTaper / kSlabSideShare;
    const double facing = -1.0 / std::sqrt(1.0 + taper * taper);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const int f = static_cast<int>(i) + 1;
        if (skip.count(f)) continue;
        std::vector<SlabFacet> facets;
        double area = 0.0;
        for (const auto& [first, end] : ranges[i])
            for (int t = std::max(0, first); t < std::min(end, mesh.elementCount); ++t) {
                SlabFacet facet;
                if (SlabFacetOf(mesh, t, facet)) facets.push_back(facet), area += facet.area;
            }
        if (facets.empty()) continue;
        const double spacing = std::max(kSlabRaySpacing * size, std::sqrt(2.0 * area / kMostSlabRays));
        // A ray from each point no nearer than half the spacing to one cast before: a long thin
        // facet cut into pieces by its longest side would give far more points than its area
        // asks (a curved face's facets along its rulings).
        tri_PointGrid cast(spacing);
        std::size_t casts = 0;
        // Whether the ray from p meets the slab's other face; its points kept if so.
        auto measure = [&](const std::array<double, 3>& p, const double into[3]) {
            const gsl_Point at(p[0], p[1], p[2]);
            if (cast.AnyNear(at, 0.5 * spacing)) return false;
            cast.Add(at, casts++);
            int other = 0, triangle = -1;
            const double t = gaps.Behind(f, p.data(), into, &other, &triangle);
            if (!(t > 0.0) || other < 1 || triangle < 0) return false;
            SlabFacet across;
            if (!SlabFacetOf(mesh, triangle, across)) return false;
            const double dot = across.normal[0] * into[0] + across.normal[1] * into[1] + across.normal[2] * into[2];
            if (dot > facing) return false;
            const double side = std::max(smallest, kSlabSideShare * t);
            if (!(side < kSlabLargestSide * size)) return false;
            found[f].push_back({{p[0], p[1], p[2]}, side});
            if (!skip.count(other))
                found[other].push_back({{p[0] - t * into[0], p[1] - t * into[1], p[2] - t * into[2]}, side});
            return true;
        };
        for (const SlabFacet& facet : facets) {
            const double into[3] = {facet.normal[0], facet.normal[1], facet.normal[2]};
            // Further apart first, the spacing itself only over a facet that meets a slab so:
            // most faces stand on none, and most of their rays would meet nothing.
            std::vector<std::array<double, 3>> points;
            SpreadOverFacet(facet, kSlabCoarseSpacing * spacing, points);
            bool met = false;
            for (const auto& p : points) met = measure(p, into) || met;
            if (!met) continue;
            points.clear();
            SpreadOverFacet(facet, spacing, points);
            for (const auto& p : points) measure(p, into);
        }
    }
    // The finest first, each kept where none kept stands within half its side.
    for (auto& [f, points] : found) {
        std::stable_sort(points.begin(), points.end(),
                         [](const WallPoint& a, const WallPoint& b) { return a.side < b.side; });
        tri_PointGrid kept(0.5 * size);
        std::vector<WallPoint> thinned;
        for (const WallPoint& w : points) {
            const gsl_Point p(w.at[0], w.at[1], w.at[2]);
            if (kept.AnyNear(p, 0.5 * w.side)) continue;
            kept.Add(p, thinned.size());
            thinned.push_back(w);
        }
        points = std::move(thinned);
    }
    return found;
}

std::vector<double> GradedSeedPlaces(const std::vector<double>& arc, const std::vector<double>& side,
                                     const std::vector<double>& current, int elements) {
    const std::size_t n = std::min({arc.size(), side.size(), current.size()});
    if (n < 2 || elements < 1) return {};
    // The elements asked up to each sample: the integral of 1 / side along the arc.
    std::vector<double> count(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
        auto h = [&](std::size_t k) { return std::min(side[k], current[k]); };
        const double a = h(i - 1), b = h(i);
        if (!(a > 0.0) || !(b > 0.0)) return {};
        count[i] = count[i - 1] + (arc[i] - arc[i - 1]) * 0.5 * (1.0 / a + 1.0 / b);
    }
    const double asked = count.back();
    if (!(asked > std::max(1.1 * elements, elements + 1.0))) return {};
    const int m = static_cast<int>(std::lround(asked));
    std::vector<double> places = {arc.front()};
    std::size_t k = 1;
    for (int j = 1; j < m; ++j) {
        const double c = asked * j / m;
        while (k + 1 < n && count[k] < c) ++k;
        const double span = count[k] - count[k - 1];
        const double x = span > 0.0 ? (c - count[k - 1]) / span : 0.0;
        places.push_back(arc[k - 1] + std::clamp(x, 0.0, 1.0) * (arc[k] - arc[k - 1]));
    }
    places.push_back(arc[n - 1]);
    return places;
}

namespace {

// The coedge's edge graded to the limit: true when it took more seeds.
bool GradeSlabEdge(const gml_CoedgeGI& coedge, const tri_SizeLimit& limit) {
    dns_EdgeDensity* density = dns_GetDensity(&coedge);
    if (!density || density->EDStatus() == SEED_FIXED || density->SystemFixed()) return false;
    const int elements = density->IntproNumElem() > 0 ? density->IntproNumElem() : density->NumElem();
    if (elements < 1) return false;
    const double* seeds = density->GetIntproSeedParams();
    if (!seeds) return false;
    gsl_Point range;
    coedge.ParameterRange(range);
    const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
    const double length = coedge.EdgeLength();
    if (!(hi > lo) || !(length > 0.0)) return false;
    std::vector<double> params, arc, side, current;
    auto sample = [&](int count) {
        params.clear(), arc.clear(), side.clear(), current.clear();
        gsl_Point previous;
        for (int i = 0; i <= count; ++i) {
            const double t = lo + (hi - lo) * i / count;
            gsl_Point p;
            coedge.EvaluatePosition(p, t);
            params.push_back(t);
            arc.push_back(i == 0 ? 0.0 : arc.back() + p.GetDistance(previous));
            side.push_back(limit.At(p));
            previous = p;
        }
    };
    // Coarsely first, for the finest the limit asks along the edge; then finely enough for it.
    sample(std::clamp(static_cast<int>(std::ceil(length / limit.Size())) * 8, 16, kMostEdgeSamples));
    const double least = *std::min_element(side.begin(), side.end());
    if (!(least < 0.98 * limit.Size())) return false;
    sample(std::clamp(static_cast<int>(std::ceil(kEdgeSamplesPerSide * length / least)), 16, kMostEdgeSamples));
    // The seeds' own sides now: the arc between the two seeds each sample lies between.
    std::vector<double> seedArc;
    {
        std::size_t k = 0;
        for (int s = 0; s <= elements; ++s) {
            while (k + 1 < params.size() && params[k + 1] <= seeds[s]) ++k;
            const double x = k + 1 < params.size() && params[k + 1] > params[k]
                                 ? std::clamp((seeds[s] - params[k]) / (params[k + 1] - params[k]), 0.0, 1.0)
                                 : 0.0;
            seedArc.push_back(k + 1 < params.size() ? arc[k] + x * (arc[k + 1] - arc[k]) : arc.back());
        }
    }
    {
        std::size_t s = 0;
        for (std::size_t i = 0; i < arc.size(); ++i) {
            while (s + 2 < seedArc.size() && seedArc[s + 1] < arc[i]) ++s;
            current.push_back(std::max(seedArc[s + 1] - seedArc[s], 1e-12));
        }
    }
    const std::vector<double> places = GradedSeedPlaces(arc, side, current, elements);
    if (places.size() < 3) return false;
    const int m = static_cast<int>(places.size()) - 1;
    std::vector<double> coords(3 * static_cast<std::size_t>(m + 1), 0.0);
    std::size_t k = 0;
    for (int j = 0; j <= m; ++j) {
        while (k + 2 < arc.size() && arc[k + 1] < places[static_cast<std::size_t>(j)]) ++k;
        const double span = arc[k + 1] - arc[k];
        const double x = span > 0.0 ? std::clamp((places[static_cast<std::size_t>(j)] - arc[k]) / span, 0.0, 1.0) : 0.0;
        gsl_Point p;
        coedge.EvaluatePosition(p, params[k] + x * (params[k + 1] - params[k]));
        coords[3 * j] = p.X(), coords[3 * j + 1] = p.Y(), coords[3 * j + 2] = p.Z();
    }
    density->SetIntproSeedPosns(coords.data(), m);
    return true;
}

}  // namespace

int GradeEdgesToSlabs(gml_GeometricModel& model, const std::map<int, std::vector<WallPoint>>& points, double size,
                      std::set<int>* faces) {
    if (points.empty()) return 0;
    const std::map<const gml_FaceGI*, int> number = FaceNumbers(model);
    std::set<const dns_EdgeDensity*> done;
    int finer = 0;
    for (const auto& [f, own] : points) {
        const gml_FaceGI* face = f >= 1 && f <= model.NumberOfFaces() ? model.GetFace(f) : nullptr;
        if (!face) continue;
        int count = 0;
        gml_CoedgeGI** coedges = face->UniqueCoedges(count);
        if (!coedges) continue;
        for (int c = 0; c < count; ++c) {
            const gml_CoedgeGI* coedge = coedges[c];
            const dns_EdgeDensity* density = coedge ? dns_GetDensity(coedge) : nullptr;
            if (!density || !done.insert(density).second) continue;
            // A straight edge alone: a curved one's seeds placed so left a helical sweep's
            // faces not meeting along it (a coil spring whose turns stand close).
            if (coedge->Type() != 1) continue;
            // The points of every face on the edge bound it; a seam (the edge twice on one
            // face) keeps its seeds.
            const std::vector<int> on = FacesAlongEdge(number, *coedge);
            std::vector<WallPoint> along;
            for (int g : on)
                if (const auto pts = points.find(g); pts != points.end())
                    along.insert(along.end(), pts->second.begin(), pts->second.end());
            std::vector<int> distinct = on;
            std::sort(distinct.begin(), distinct.end());
            if (along.empty() || std::adjacent_find(distinct.begin(), distinct.end()) != distinct.end()) continue;
            if (!GradeSlabEdge(*coedge, GapLimit(along, size))) continue;
            ++finer;
            if (faces) faces->insert(on.begin(), on.end());
        }
        mem_Free(coedges);
    }
    return finer;
}
