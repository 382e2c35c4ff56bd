#include "tri/impl/tri_FaceBoundaryPoints.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_PointGrid.h"

bool tri_IsSeam(const gml_CoedgeGI* c, gml_CoedgeGI* const* coedges, int count) {
    int guard = 0;
    for (const gml_CoedgeGI* p = c->NextOnEdge(); p && p != c && guard < 1000; p = p->NextOnEdge(), ++guard)
        if (std::find(coedges, coedges + count, p) != coedges + count) return true;
    return false;
}

bool tri_FaceBoundaryPoints(const gml_FaceGI* face, double size, double sag, const tri_SeedMap& seeds,
                            std::vector<gsl_Point>& points, std::vector<std::vector<int>>& chains, std::string& why,
                            std::vector<std::vector<std::array<gsl_Point, 3>>>* between) {
    const double same = 1e-6 * size;
    // A point within `same` of one listed is that one (the first listed of them).
    tri_PointGrid grid(same);
    for (std::size_t i = 0; i < points.size(); ++i) grid.Add(points[i], i);
    auto add = [&](const gsl_Point& p) {
        const std::size_t at = grid.FirstNear(p, same, points.size());
        if (at < points.size()) return static_cast<int>(at);
        grid.Add(p, points.size());
        points.push_back(p);
        return static_cast<int>(points.size()) - 1;
    };
    int count = 0;
    gml_CoedgeGI** coedges = face->Coedges(count);
    for (int i = 0; i < count; ++i) {
        const gml_CoedgeGI* c = coedges[i];
        const double length = c->EdgeLength();
        if (!(length > same) || tri_IsSeam(c, coedges, count)) continue;
        gsl_Point start, end, range;
        c->StartPoint(start);
        c->EndPoint(end);
        c->ParameterRange(range);
        const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
        std::vector<std::pair<double, gsl_Point>> inside;  // by curve parameter
        const auto given = seeds.find(c);
        if (given != seeds.end()) {
            // The seeds at the edge's ends stand on its curve's ends, which a tolerant edge keeps
            // off its vertices (a seam starting a few millionths off its circle): those seeds
            // are the chain's ends, not points inside it, where they would make a spike the
            // length of the gap (and a closed edge's two end seeds one point listed twice). A
            // seed within twice that gap of an end stands for the end; an edge whose curve ends
            // on its vertices keeps every seed but those on its vertices.
            gsl_Point low, high;
            c->EvaluatePosition(low, lo);
            c->EvaluatePosition(high, hi);
            const double gap = std::max(std::min(low.GetDistance(start), low.GetDistance(end)),
                                        std::min(high.GetDistance(start), high.GetDistance(end)));
            const double near = std::max(same, std::min(2.0 * gap, 0.25 * length));
            for (const gsl_Point& p : given->second)
                if (p.GetDistance(start) > near && p.GetDistance(end) > near) inside.emplace_back(c->EvaluateParameter(p), p);
        } else {
            int n = std::max(1, static_cast<int>(std::lround(length / size)));
            gsl_Vector k;
            c->EvaluateCurvature(k, 0.5 * (lo + hi));
            if (k.Length() > 0.0 && sag > 0.0)
                n = std::max(n, static_cast<int>(std::ceil(length / std::sqrt(8.0 * sag * size / k.Length()))));
            for (int j = 1; j < n; ++j) {
                double t = c->LengthParam(lo, length * j / n);
                if (!(t >= lo && t <= hi)) t = c->LengthParam(lo, -length * j / n);
                if (!(t >= lo && t <= hi)) t = lo + (hi - lo) * j / n;
                gsl_Point p;
                c->EvaluatePosition(p, t);
                inside.emplace_back(t, p);
            }
        }
        std::sort(inside.begin(), inside.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        // The coedge starts at the low end of its curve's range or at the high one, as its range
        // runs (start first). Not as its start vertex's parameter says: on a periodic curve a
        // tolerant vertex a hair past the range's end (a hole's arc ending where it touches the
        // face's outline) reads a period away, nearer the far end, and the chain's points would
        // run back to front between its ends; a closed coedge's vertex reads either end.
        if (range.X() > range.Y()) std::reverse(inside.begin(), inside.end());
        std::vector<int> chain{add(start)};
        for (const auto& [t, p] : inside) chain.push_back(add(p));
        chain.push_back(add(end));
        chains.push_back(std::move(chain));
        if (between) {
            std::vector<double> at{range.X()};
            for (const auto& [t, p] : inside) at.push_back(t);
            at.push_back(range.Y());
            auto& pieces = between->emplace_back(at.size() - 1);
            for (std::size_t k = 0; k + 1 < at.size(); ++k)
                for (int j = 0; j < 3; ++j)
                    c->EvaluatePosition(pieces[k][static_cast<std::size_t>(j)], at[k] + 0.25 * (j + 1) * (at[k + 1] - at[k]));
        }
    }
    if (coedges) mem_Free(coedges);
    if (points.size() < 3) {
        why = "it has too few boundary points";
        return false;
    }
    return true;
}


std::vector<std::vector<int>> tri_FaceLoops(const std::vector<std::vector<int>>& chains) {
    std::vector<std::vector<int>> loops;
    std::vector<char> used(chains.size(), 0);
    for (std::size_t start = 0; start < chains.size(); ++start) {
        if (used[start]) continue;
        std::vector<int> loop = chains[start];
        used[start] = 1;
        while (loop.size() < 2 || loop.front() != loop.back()) {
            // A chain that starts where the loop has come to, then one that ends there, taken
            // back: where a hole touches the outline several chains meet at the point, and the
            // one taken back would walk the hole against the face (its side on the loop's right).
            std::size_t next = chains.size();
            bool back = false;
            for (std::size_t i = 0; i < chains.size(); ++i) {
                if (used[i]) continue;
                if (chains[i].front() == loop.back()) {
                    next = i, back = false;
                    break;
                }
                if (chains[i].back() == loop.back() && next == chains.size()) next = i, back = true;
            }
            if (next == chains.size()) return {};
            const std::vector<int>& chain = chains[next];
            if (back) loop.insert(loop.end(), chain.rbegin() + 1, chain.rend());
            else loop.insert(loop.end(), chain.begin() + 1, chain.end());
            used[next] = 1;
        }
        if (loop.size() < 4) return {};
        loop.pop_back();
        loops.push_back(std::move(loop));
    }
    return loops;
}

std::string tri_ThinTriangles(int thin, double angle) {
    return std::to_string(thin) + " triangle" + (thin > 1 ? "s have" : " has") + " an angle below " +
           std::to_string(static_cast<int>(angle)) + " degrees on the surface";
}

double tri_SagLimitedSize(double bend, double size, double sag, double smallest, bool round) {
    double held = bend > 0.0 && sag > 0.0 ? std::min(size, std::sqrt(8.0 * sag * size / bend)) : size;
    if (!(smallest > 0.0) || !std::isfinite(smallest)) return held;
    if (round && bend > 0.0) held = std::min(held, tri_RoundSide(bend, smallest));
    return std::max(held, std::min(smallest, size));
}

double tri_RoundSide(double bend, double smallest) {
    if (!(bend > 0.0) || !std::isfinite(bend)) return HUGE_VAL;
    const double side = std::max(8.0 * tri_kSeedRelativeSag / bend, smallest > 0.0 ? smallest : 0.0);
    return 2.0 * M_PI / bend >= tri_kRoundSides * side ? side : HUGE_VAL;
}

bool tri_TurnsRound(const gml_FaceGI* face, const std::vector<gsl_Point>& points) {
    if (!face) return false;
    const int type = face->Type();
    if (type == 3) return true;
    // A cone's or cylinder's normals turn round its axis, which they show in the plane across it;
    // a torus's tight bend is its tube's, which its normals show in the plane through the axis
    // (a band of fillet round a body turns round the axis, but only a quarter turn round the
    // tube). Other surfaces keep their sag.
    if (type != 2 && type != 4) return false;
    gsl_Point centre;
    gsl_Vector axis, major;
    double big = 0.0, minor = 0.0, ratio = 0.0, sine = 0.0, cosine = 0.0;
    const bool known = type == 4 ? face->GetTorusSurfaceData(centre, axis, big, minor)
                                 : face->GetConeSurfaceData(centre, axis, major, ratio, sine, cosine);
    if (!known || !(axis.Length() > 0.0)) return false;
    axis = axis.NormalizedCopy();
    std::vector<gsl_Vector> normals;
    normals.reserve(points.size());
    for (const gsl_Point& p : points) {
        gsl_Vector n;
        if (face->EvaluateNormal(n, p) != 1 || !(n.Length() > 0.0)) continue;
        n = n.NormalizedCopy();
        if (type == 2) {
            n = n - n.Dot(axis) * axis;
            if (!(n.Length() > 0.0)) continue;
            n = n.NormalizedCopy();
        } else {
            gsl_Vector out(centre, p);
            out = out - out.Dot(axis) * axis;
            if (!(out.Length() > 0.0)) continue;
            out = out.NormalizedCopy();
            n = gsl_Vector(n.Dot(out), n.Dot(axis), 0.0);
            if (!(n.Length() > 0.0)) continue;
            n = n.NormalizedCopy();
        }
        normals.push_back(n);
    }
    if (normals.size() < 2) return false;
    // The two normals farthest apart, as two sweeps find them: the one farthest from the first,
    // then the one farthest from that.
    auto farthest = [&](const gsl_Vector& from) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < normals.size(); ++i)
            if (normals[i].Dot(from) < normals[best].Dot(from)) best = i;
        return normals[best];
    };
    const gsl_Vector a = farthest(normals.front());
    return a.Dot(farthest(a)) < -0.5;
}

namespace {

// The surface's largest curvature at the foot of p; 0 where it evaluates to no number.
double BendAt(const gml_FaceGI* face, const gsl_Point& p) {
    double k1 = 0.0, k2 = 0.0;
    face->EvalPrincipalCurvature(p, k1, k2);
    return std::isfinite(k1) && std::isfinite(k2) ? std::max(std::fabs(k1), std::fabs(k2)) : 0.0;
}

}  // namespace

double tri_InsideSize(const gml_FaceGI* face, const std::vector<gsl_Point>& points, double size, double sag,
                      double smallest) {
    double bend = 0.0;
    for (const gsl_Point& p : points) bend = std::max(bend, BendAt(face, p));
    return tri_SagLimitedSize(bend, size, sag, smallest, smallest > 0.0 && tri_TurnsRound(face, points));
}

double tri_InsideSizeAlongChains(const gml_FaceGI* face, const std::vector<gsl_Point>& points,
                                 const std::vector<std::vector<int>>& chains, double size, double sag,
                                 double smallest, std::vector<int>* collapsed) {
    // A bend this many times what lasts beside it is the parameterisation's, not the surface's.
    constexpr double kCollapsed = 1e3;
    if (collapsed) collapsed->clear();
    std::vector<std::vector<int>> next(points.size());
    for (const auto& chain : chains)
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            next[static_cast<std::size_t>(chain[i])].push_back(chain[i + 1]);
            next[static_cast<std::size_t>(chain[i + 1])].push_back(chain[i]);
        }
    std::vector<std::pair<double, int>> byBend;
    byBend.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) byBend.emplace_back(BendAt(face, points[i]), static_cast<int>(i));
    std::sort(byBend.begin(), byBend.end(), std::greater<>());
    // From the point that bends most: one whose bend is a thousand times what lasts beside it
    // (and a thousandth of the size across) takes what lasts; the first that is not ends the
    // search, as its bend is the largest left (most faces stop at the first point).
    double bend = 0.0;
    for (const auto& [at, i] : byBend) {
        if (!(at > bend)) break;
        const gsl_Point& p = points[static_cast<std::size_t>(i)];
        double lasting = next[static_cast<std::size_t>(i)].empty() ? at : 0.0;
        for (int j : next[static_cast<std::size_t>(i)]) {
            const gsl_Point& q = points[static_cast<std::size_t>(j)];
            const gsl_Point quarter(p.X() + 0.25 * (q.X() - p.X()), p.Y() + 0.25 * (q.Y() - p.Y()), p.Z() + 0.25 * (q.Z() - p.Z()));
            lasting = std::max(lasting, BendAt(face, quarter));
        }
        if (!(at > kCollapsed * std::max(lasting, 1.0 / size))) {
            bend = at;
            break;
        }
        bend = std::max(bend, lasting);
        if (collapsed) collapsed->push_back(i);
    }
    return tri_SagLimitedSize(bend, size, sag, smallest, smallest > 0.0 && tri_TurnsRound(face, points));
}

bool tri_FillStartMesh(tri_MeshRefiner& refiner, double inside, bool noSizeSmoothing) {
    constexpr int kRefineIterations = 1000000;
    refiner.MakeAllNodesOptimal(tri_DELAUNAY);
    refiner.AssignSizesToInteriorNodes(inside, noSizeSmoothing);
    if (!refiner.RefineMesh(kRefineIterations)) return false;
    refiner.SmoothAllInteriorNodes();
    return true;
}

double tri_SmallestAngle(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) {
    auto angle = [](const gsl_Point& p, const gsl_Point& q, const gsl_Point& r) {
        const gsl_Vector u(q.X() - p.X(), q.Y() - p.Y(), q.Z() - p.Z()), v(r.X() - p.X(), r.Y() - p.Y(), r.Z() - p.Z());
        return std::atan2(u.Cross(v).Length(), u.Dot(v)) * 180.0 / M_PI;
    };
    return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)});
}

double tri_SmallestAngle(const std::vector<gsl_Point>& nodes, const std::vector<std::array<int, 3>>& triangles) {
    double smallest = 180.0;
    for (const auto& t : triangles)
        smallest = std::min(smallest, tri_SmallestAngle(nodes[static_cast<std::size_t>(t[0])], nodes[static_cast<std::size_t>(t[1])],
                                                        nodes[static_cast<std::size_t>(t[2])]));
    return smallest;
}

double tri_FaceAreaForCounts(const gml_FaceGI& face) { return face.GetArea(1e-2); }
