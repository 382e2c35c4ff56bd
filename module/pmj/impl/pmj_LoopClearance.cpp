#include "pmj/impl/pmj_LoopClearance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>

#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Segment.h"
#include "app/gsl/gsl_Vector.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "pmj/impl/pmj_FinerSeeds.h"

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

// A curved face's triangle between a chord and a seed across the face leans off the surface by
// about the angle whose tangent is the chord's sag over the gap: held at half the gap, it stays
// within some 27 degrees, well inside the 60 degrees past which a road refuses it.
constexpr double kSagShare = 0.5;
// Where along a chord its sag is set against the gap: a strip that narrows towards one end of
// the chord is tightest off its middle.
constexpr double kChordPlaces[] = {0.25, 0.5, 0.75};

double PointSegmentDistance(const gsl_Point& p, const gsl_Point& a, const gsl_Point& b) {
    const gsl_Vector ab(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()), ap(p.X() - a.X(), p.Y() - a.Y(), p.Z() - a.Z());
    const double l2 = ab.SquaredLength();
    const double t = l2 > 0.0 ? std::clamp(ap.Dot(ab) / l2, 0.0, 1.0) : 0.0;
    return p.GetDistance(gsl_Point(a.X() + t * ab.GetX(), a.Y() + t * ab.GetY(), a.Z() + t * ab.GetZ()));
}

struct Chord {
    gsl_Point a, b;
    int line;  // its edge's polyline
};

// The seeds of the face's edges (one coedge an edge), each polyline with its coedge.
void FaceSeedLines(gml_CoedgeGI* const* coedges, int count, std::vector<std::vector<double>>& lines,
                   std::vector<const gml_CoedgeGI*>& of) {
    lines.clear();
    of.clear();
    for (int i = 0; i < count; ++i) {
        std::vector<double> xyz;
        if (!EdgeSeeds(*coedges[i], xyz)) continue;
        lines.push_back(std::move(xyz));
        of.push_back(coedges[i]);
    }
}

// Doubles the elements of the coedge's edge; false for a straight edge (its chord is the edge:
// more seeds would not move it) and a count the user fixed (it is theirs).
// A straight edge's chord is the edge: more seeds would not move it. A count the user fixed is
// theirs.
bool CanSeedFiner(const gml_CoedgeGI& coedge) {
    const dns_EdgeDensity* d = dns_GetDensity(&coedge);
    return coedge.Type() != 1 && d && d->EDStatus() != SEED_FIXED && !d->SystemFixed();
}

bool SeedFiner(const gml_CoedgeGI& coedge) {
    if (!CanSeedFiner(coedge)) return false;
    DoubleElements(*dns_GetDensity(&coedge));
    return true;
}

}  // namespace

std::vector<int> SaggingPolylines(const std::vector<std::vector<double>>& lines, const std::vector<char>& curved,
                                  const SurfaceFoot& onSurface) {
    std::vector<Chord> chords;
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::size_t k = 3; k + 2 < lines[l].size(); k += 3)
            chords.push_back({gsl_Point(lines[l][k - 3], lines[l][k - 2], lines[l][k - 1]),
                              gsl_Point(lines[l][k], lines[l][k + 1], lines[l][k + 2]), static_cast<int>(l)});
    std::set<int> sagging;
    for (std::size_t c = 0; c < chords.size(); ++c) {
        // Each chord asks the surface for its feet and looks at every other chord.
        cmdC_WIP::Get().CheckInterrupt(__FILE__, __LINE__);
        const Chord& h = chords[c];
        const double length = h.a.GetDistance(h.b);
        if (static_cast<std::size_t>(h.line) >= curved.size() || !curved[static_cast<std::size_t>(h.line)] || sagging.count(h.line) || !(length > 0.0)) continue;
        const double tol = 1e-9 * length;
        for (const double x : kChordPlaces) {
            const gsl_Point p(h.a.X() + x * (h.b.X() - h.a.X()), h.a.Y() + x * (h.b.Y() - h.a.Y()),
                              h.a.Z() + x * (h.b.Z() - h.a.Z()));
            const std::array<double, 3> f = onSurface({p.X(), p.Y(), p.Z()});
            const gsl_Point foot(f[0], f[1], f[2]);
            const double sag = p.GetDistance(foot);
            if (!(sag > 1e-6 * length) || !std::isfinite(sag)) continue;
            const double reach = sag / kSagShare;
            bool tight = false;
            for (std::size_t o = 0; o < chords.size() && !tight; ++o) {
                const Chord& g = chords[o];
                if (o == c || g.a.GetDistance(h.a) <= tol || g.a.GetDistance(h.b) <= tol || g.b.GetDistance(h.a) <= tol ||
                    g.b.GetDistance(h.b) <= tol)
                    continue;
                // Far chords out at once: their ends' box misses the reach round the foot.
                if (std::min(g.a.X(), g.b.X()) > foot.X() + reach || std::max(g.a.X(), g.b.X()) < foot.X() - reach ||
                    std::min(g.a.Y(), g.b.Y()) > foot.Y() + reach || std::max(g.a.Y(), g.b.Y()) < foot.Y() - reach ||
                    std::min(g.a.Z(), g.b.Z()) > foot.Z() + reach || std::max(g.a.Z(), g.b.Z()) < foot.Z() - reach)
                    continue;
                tight = PointSegmentDistance(foot, g.a, g.b) < reach;
            }
            if (tight) {
                sagging.insert(h.line);
                break;
            }
        }
    }
    return std::vector<int>(sagging.begin(), sagging.end());
}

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

namespace {

// The seed polylines of a planar face whose chords cross (indices into `lines`).
std::vector<int> CrossingPlanarLines(const gml_FaceGI& face, const std::vector<std::vector<double>>& lines) {
    gsl_Vector normal;
    const gsl_Point at(lines[0][0], lines[0][1], lines[0][2]);
    if (face.EvaluateNormal(normal, at) == 0 || !(normal.SquaredLength() > 0.0)) return {};
    const double n[3] = {normal.GetX(), normal.GetY(), normal.GetZ()};
    return CrossingPolylines(lines, n);
}

// Over the faces `takes` accepts, in up to kLoopRounds rounds a face: the edges of the seed
// polylines `tight` names (indices into the face's polylines, one an edge) are seeded finer,
// until it names none or none can be. With `floors` each edge seeded finer has its new count
// there, for the interval matching to keep; an edge already there from an earlier call had its
// rounds then and keeps its count. The number of edges seeded finer.
template <class Takes, class Tight>
int SeedFinerWhere(gml_GeometricModel& model, Takes takes, Tight tight, ips_CountFloors* floors) {
    int finer = 0;
    std::set<const dns_EdgeDensity*> raised;  // by this call
    for (int f = 1; f <= model.NumberOfFaces(); ++f) {
        cmdC_WIP::Get().CheckInterrupt(__FILE__, __LINE__);
        const gml_FaceGI* face = model.GetFace(f);
        if (!face || !takes(*face)) continue;
        int count = 0;
        gml_CoedgeGI** coedges = face->UniqueCoedges(count);
        if (!coedges) continue;
        // Given back however the face's rounds end (an interrupt throws out of them).
        const std::unique_ptr<gml_CoedgeGI*, void (*)(void*)> held(coedges, [](void* p) { mem_Free(p); });
        std::vector<std::vector<double>> lines;
        std::vector<const gml_CoedgeGI*> of;
        for (int round = 0; round < kLoopRounds; ++round) {
            FaceSeedLines(coedges, count, lines, of);
            if (lines.empty()) break;
            bool any = false;
            for (int l : tight(*face, lines, of)) {
                const gml_CoedgeGI& coedge = *of[static_cast<std::size_t>(l)];
                const dns_EdgeDensity* d = dns_GetDensity(&coedge);
                if (floors && d && floors->count(d) && !raised.count(d)) continue;
                if (!SeedFiner(coedge)) continue;
                if (floors) (*floors)[d] = d->IntproNumElem();
                raised.insert(d);
                ++finer, any = true;
            }
            if (!any) break;
        }
    }
    return finer;
}

}  // namespace

std::vector<const gml_CoedgeGI*> CrossingLoopEdges(const gml_FaceGI& face) {
    std::vector<const gml_CoedgeGI*> crossing;
    if (face.Type() != 1) return crossing;
    int count = 0;
    gml_CoedgeGI** coedges = face.UniqueCoedges(count);
    if (!coedges) return crossing;
    std::vector<std::vector<double>> lines;
    std::vector<const gml_CoedgeGI*> of;
    FaceSeedLines(coedges, count, lines, of);
    mem_Free(coedges);
    if (lines.empty()) return crossing;
    for (int l : CrossingPlanarLines(face, lines)) {
        const gml_CoedgeGI* coedge = of[static_cast<std::size_t>(l)];
        if (CanSeedFiner(*coedge)) crossing.push_back(coedge);
    }
    return crossing;
}

int SeparateCrossingLoops(gml_GeometricModel& model, ips_CountFloors* floors) {
    return SeedFinerWhere(
        model, [](const gml_FaceGI& face) { return face.Type() == 1; },
        [](const gml_FaceGI& face, const std::vector<std::vector<double>>& lines, const std::vector<const gml_CoedgeGI*>&) {
            return CrossingPlanarLines(face, lines);
        },
        floors);
}

namespace {

// By polyline: whether its coedge is curved.
std::vector<char> CurvedOnes(const std::vector<const gml_CoedgeGI*>& of) {
    std::vector<char> curved;
    for (const gml_CoedgeGI* c : of) curved.push_back(c->Type() != 1);
    return curved;
}

SurfaceFoot FootOn(const gml_FaceGI& face) {
    return [&face](const std::array<double, 3>& x) {
        gsl_Point at;
        face.ProjectOntoSurf(gsl_Point(x[0], x[1], x[2]), at);
        return std::array<double, 3>{at.X(), at.Y(), at.Z()};
    };
}

}  // namespace

int SeparateSaggingChords(gml_GeometricModel& model) {
    return SeedFinerWhere(
        model,
        // A virtual face of several has no one surface to measure the sag against.
        [](const gml_FaceGI& face) { return face.Type() != 1 && !face.IsMultiFace(); },
        [](const gml_FaceGI& face, const std::vector<std::vector<double>>& lines, const std::vector<const gml_CoedgeGI*>& of) {
            return SaggingPolylines(lines, CurvedOnes(of), FootOn(face));
        },
        nullptr);
}

std::vector<int> PolylinesSaggingPast(const std::vector<std::vector<double>>& lines, const std::vector<char>& curved,
                                      const SurfaceFoot& onSurface, double limit, double shortest) {
    std::vector<int> sagging;
    for (std::size_t l = 0; l < lines.size() && l < curved.size(); ++l) {
        if (!curved[l]) continue;
        bool past = false;
        for (std::size_t k = 3; k + 2 < lines[l].size() && !past; k += 3) {
            const double* a = &lines[l][k - 3];
            const double* b = &lines[l][k];
            if (!(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]) > shortest)) continue;
            for (const double x : kChordPlaces) {
                const std::array<double, 3> p = {a[0] + x * (b[0] - a[0]), a[1] + x * (b[1] - a[1]), a[2] + x * (b[2] - a[2])};
                const std::array<double, 3> f = onSurface(p);
                const double sag = std::hypot(p[0] - f[0], p[1] - f[1], p[2] - f[2]);
                if (std::isfinite(sag) && sag > limit) {
                    past = true;
                    break;
                }
            }
        }
        if (past) sagging.push_back(static_cast<int>(l));
    }
    return sagging;
}

int HoldWallChordsToSag(gml_GeometricModel& model, const std::map<int, ChordLimit>& limits) {
    if (limits.empty()) return 0;
    std::map<const gml_FaceGI*, ChordLimit> limitOf;
    for (const auto& [f, limit] : limits)
        if (f >= 1 && f <= model.NumberOfFaces() && limit.sag > 0.0) limitOf[model.GetFace(f)] = limit;
    return SeedFinerWhere(
        model,
        [&](const gml_FaceGI& face) { return face.Type() != 1 && !face.IsMultiFace() && limitOf.count(&face); },
        [&](const gml_FaceGI& face, const std::vector<std::vector<double>>& lines, const std::vector<const gml_CoedgeGI*>& of) {
            const ChordLimit& limit = limitOf.at(&face);
            return PolylinesSaggingPast(lines, CurvedOnes(of), FootOn(face), limit.sag, limit.side);
        },
        nullptr);
}
