#include "pmj/impl/pmj_LoopClearance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Segment.h"
#include "app/gsl/gsl_Vector.h"
#include "pmj/impl/pmj_FaceMesher.h"

namespace {

using LoopPoint = std::array<double, 2>;

// Rounds of doubling on one face: eight times the elements at most, past which the edges are
// left to the face roads (and their failure named) rather than seeded without end.
constexpr int kLoopRounds = 3;
// Chords nearer than this share of the face's extent touch: a road cannot put a triangle
// between them.
constexpr double kLoopTouching = 1e-7;

struct LoopSegment {
    LoopPoint a, b;
    int line;  // its polyline
};

// The distance between two segments in the plane: 0 where they cross.
double LoopSegmentGap(const LoopSegment& s, const LoopSegment& t) {
    gsl_Segment shortest;
    return gsl_Segment(gsl_Point(s.a[0], s.a[1], 0.0), gsl_Point(s.b[0], s.b[1], 0.0))
        .GetDistance(gsl_Segment(gsl_Point(t.a[0], t.a[1], 0.0), gsl_Point(t.b[0], t.b[1], 0.0)), shortest);
}

bool LoopSame(const LoopPoint& p, const LoopPoint& q, double tol) { return std::hypot(p[0] - q[0], p[1] - q[1]) <= tol; }

}  // namespace

std::vector<int> CrossingPolylines(const std::vector<std::vector<double>>& polylines, const double normal[3]) {
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(length > 0.0) || !std::isfinite(length)) return {};
    const double n[3] = {normal[0] / length, normal[1] / length, normal[2] / length};
    // Two directions in the plane: the axis least along the normal, crossed with it.
    const int least = std::fabs(n[0]) <= std::fabs(n[1]) && std::fabs(n[0]) <= std::fabs(n[2]) ? 0
                      : std::fabs(n[1]) <= std::fabs(n[2])                                       ? 1
                                                                                                 : 2;
    double e[3] = {0.0, 0.0, 0.0};
    e[least] = 1.0;
    double u[3] = {e[1] * n[2] - e[2] * n[1], e[2] * n[0] - e[0] * n[2], e[0] * n[1] - e[1] * n[0]};
    const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& c : u) c /= ul;
    const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};

    std::vector<LoopSegment> segments;
    LoopPoint lo = {HUGE_VAL, HUGE_VAL}, hi = {-HUGE_VAL, -HUGE_VAL};
    for (std::size_t l = 0; l < polylines.size(); ++l) {
        const std::vector<double>& xyz = polylines[l];
        LoopPoint previous{};
        for (std::size_t k = 0; k + 2 < xyz.size(); k += 3) {
            const LoopPoint p = {xyz[k] * u[0] + xyz[k + 1] * u[1] + xyz[k + 2] * u[2],
                          xyz[k] * v[0] + xyz[k + 1] * v[1] + xyz[k + 2] * v[2]};
            if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return {};
            for (int c = 0; c < 2; ++c) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
            if (k > 0) segments.push_back({previous, p, static_cast<int>(l)});
            previous = p;
        }
    }
    if (segments.size() < 2) return {};
    const double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (!(extent > 0.0)) return {};
    const double tol = kLoopTouching * extent;
    // A grid of about one segment a cell, each segment in every cell its box meets.
    const int cells = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(segments.size()))), 1, 512);
    const double side = extent / cells;
    auto cell = [&](double x, int c) { return std::clamp(static_cast<int>((x - lo[c]) / side), 0, cells - 1); };
    std::vector<std::vector<int>> grid(static_cast<std::size_t>(cells) * cells);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const LoopSegment& g = segments[s];
        const int i0 = cell(std::min(g.a[0], g.b[0]) - tol, 0), i1 = cell(std::max(g.a[0], g.b[0]) + tol, 0);
        const int j0 = cell(std::min(g.a[1], g.b[1]) - tol, 1), j1 = cell(std::max(g.a[1], g.b[1]) + tol, 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) grid[static_cast<std::size_t>(j) * cells + i].push_back(static_cast<int>(s));
    }
    std::set<int> crossing;
    for (const std::vector<int>& items : grid)
        for (std::size_t x = 0; x < items.size(); ++x)
            for (std::size_t y = x + 1; y < items.size(); ++y) {
                const LoopSegment& s = segments[static_cast<std::size_t>(items[x])];
                const LoopSegment& t = segments[static_cast<std::size_t>(items[y])];
                if (crossing.count(s.line) && crossing.count(t.line)) continue;
                // Neighbours meet at the end they share, and only there.
                if (LoopSame(s.a, t.a, tol) || LoopSame(s.a, t.b, tol) || LoopSame(s.b, t.a, tol) || LoopSame(s.b, t.b, tol)) continue;
                if (LoopSegmentGap(s, t) <= tol) crossing.insert(s.line), crossing.insert(t.line);
            }
    return std::vector<int>(crossing.begin(), crossing.end());
}

std::vector<const gml_CoedgeGI*> CrossingLoopEdges(const gml_FaceGI& face) {
    std::vector<const gml_CoedgeGI*> crossing;
    if (face.Type() != 1) return crossing;
    int count = 0;
    gml_CoedgeGI** coedges = face.UniqueCoedges(count);
    if (!coedges) return crossing;
    std::vector<std::vector<double>> lines;
    std::vector<const gml_CoedgeGI*> of;
    for (int i = 0; i < count; ++i) {
        std::vector<double> xyz;
        if (!EdgeSeeds(*coedges[i], xyz)) continue;
        lines.push_back(std::move(xyz));
        of.push_back(coedges[i]);
    }
    mem_Free(coedges);
    if (lines.empty()) return crossing;
    gsl_Vector normal;
    const gsl_Point at(lines[0][0], lines[0][1], lines[0][2]);
    if (face.EvaluateNormal(normal, at) == 0 || !(normal.SquaredLength() > 0.0)) return crossing;
    const double n[3] = {normal.GetX(), normal.GetY(), normal.GetZ()};
    for (int l : CrossingPolylines(lines, n)) {
        const gml_CoedgeGI* coedge = of[static_cast<std::size_t>(l)];
        const dns_EdgeDensity* d = dns_GetDensity(coedge);
        // A straight edge's chord is the edge: more seeds would not move it. A count the user
        // fixed is theirs.
        if (coedge->Type() == 1 || !d || d->EDStatus() == SEED_FIXED || d->SystemFixed()) continue;
        crossing.push_back(coedge);
    }
    return crossing;
}

int SeparateCrossingLoops(gml_GeometricModel& model, ips_CountFloors* floors) {
    int finer = 0;
    std::set<const dns_EdgeDensity*> raised;  // by this call
    for (int f = 1; f <= model.NumberOfFaces(); ++f) {
        const gml_FaceGI* face = model.GetFace(f);
        if (!face || face->Type() != 1) continue;
        for (int round = 0; round < kLoopRounds; ++round) {
            bool any = false;
            for (const gml_CoedgeGI* coedge : CrossingLoopEdges(*face)) {
                dns_EdgeDensity* d = dns_GetDensity(coedge);
                // An edge seeded finer by an earlier call had its rounds then: its floor holds.
                if (floors && floors->count(d) && !raised.count(d)) continue;
                const int elements = std::max(1, d->IntproNumElem() > 0 ? d->IntproNumElem() : d->NumElem());
                d->SetIntproNumElem(2 * elements);
                if (floors) (*floors)[d] = 2 * elements;
                raised.insert(d);
                ++finer;
                any = true;
            }
            if (!any) break;
        }
    }
    return finer;
}
