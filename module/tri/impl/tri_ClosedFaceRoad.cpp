#include "tri/impl/tri_ClosedFaceRoad.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "btr/impl/btr_Mesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FaceTurn.h"
#include "tri/impl/tri_MeshRefiner.h"

namespace {

constexpr int kAcrossSteps = 256;
constexpr int kChords = 128;
constexpr double kTwoPi = 2.0 * M_PI;
// The rows of the start mesh are this share of the size apart across: equilateral rows.
constexpr double kRowHeight = 0.8660254037844386;
// A cap round a point is a needle where its circle is less than this share of the distance
// across to the point (the surface leaves the point along its axis, a cusp): narrower than a cone
// of 14.5 degrees. A sphere's caps never are (their least share is 2 / pi, at the middle circle).
constexpr double kNeedle = 0.25;
// The fewest nodes round a row in a needle: with three the triangles between two rows stand 60
// degrees off the surface at their corners.
constexpr int kNeedleRound = 6;
// Chords across a cap, for whether a circle of it is in the needle.
constexpr int kNeedleChords = 32;

// ys at x in the table (xs increasing), held to its ends.
double Lerp(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
    const auto at = std::upper_bound(xs.begin(), xs.end(), x);
    const int last = static_cast<int>(xs.size()) - 2;
    const int k = std::clamp(static_cast<int>(at - xs.begin()) - 1, 0, last);
    const double x0 = xs[static_cast<std::size_t>(k)], x1 = xs[static_cast<std::size_t>(k + 1)];
    const double f = std::clamp(x1 > x0 ? (x - x0) / (x1 - x0) : 0.0, 0.0, 1.0);
    return ys[static_cast<std::size_t>(k)] + f * (ys[static_cast<std::size_t>(k + 1)] - ys[static_cast<std::size_t>(k)]);
}

// Whether the coedge's edge bounds the face on both sides (a seam).
bool IsSeam(const gml_CoedgeGI* c, gml_CoedgeGI* const* coedges, int count) {
    int guard = 0;
    for (const gml_CoedgeGI* p = c->NextOnEdge(); p && p != c && guard < 1000; p = p->NextOnEdge(), ++guard)
        if (std::find(coedges, coedges + count, p) != coedges + count) return true;
    return false;
}

// The face's vertices, each once.
std::vector<gsl_Point> Vertices(const gml_FaceGI* face, double same) {
    std::vector<gsl_Point> found;
    int count = 0;
    gml_CoedgeGI** coedges = face->Coedges(count);
    for (int i = 0; i < count; ++i)
        for (const gml_VertexGI* v : {coedges[i]->StartVertex(), coedges[i]->EndVertex()}) {
            if (!v) continue;
            gsl_Point p;
            v->GetCoords(p);
            if (std::none_of(found.begin(), found.end(), [&](const gsl_Point& q) { return q.GetDistance(p) <= same; }))
                found.push_back(p);
        }
    if (coedges) mem_Free(coedges);
    return found;
}

}  // namespace

bool tri_ClosedFaceRoad::Applies(const gml_FaceGI* face, double size) {
    int count = 0;
    gml_CoedgeGI** coedges = face->Coedges(count);
    bool own = false;
    for (int i = 0; i < count && !own; ++i) own = coedges[i]->EdgeLength() > 1e-6 * size && !IsSeam(coedges[i], coedges, count);
    if (coedges) mem_Free(coedges);
    return !own;
}

gsl_Point tri_ClosedFaceRoad::At(double a, double b) const { return Turn().At(a, b); }

// The distance across the turn at an angle between two radial parameters, over as many chords.
double tri_ClosedFaceRoad::Across(double a, double from, double to, int chords) const {
    double length = 0.0;
    gsl_Point last = At(a, from);
    for (int k = 1; k <= chords; ++k) {
        const gsl_Point q = At(a, from + (to - from) * k / chords);
        length += q.GetDistance(last);
        last = q;
    }
    return length;
}

// The circle's radius (its length over the turn) at a radial parameter.
double tri_ClosedFaceRoad::CircleRadius(double b) const { return Turn().CircleRadius(b, kChords); }

// The turn, the range across, the cut; a sphere's ends must be points.
bool tri_ClosedFaceRoad::FindShape(std::string& why) {
    double lo[2], hi[2], period[2] = {0.0, 0.0};
    m_Face->ParameterRangeUV(lo[0], hi[0], lo[1], hi[1]);
    bool closed[2];
    for (int p = 0; p < 2; ++p)
        closed[p] = (p == 0 ? m_Face->ParamPeriodU(period[p]) : m_Face->ParamPeriodV(period[p])) && period[p] > 0.0 &&
                    hi[p] - lo[p] >= (1.0 - 1e-6) * period[p];
    if (!closed[0] && !closed[1]) {
        why = "it does not go round its surface";
        return false;
    }
    auto choose = [&](int p) {
        m_Periodic = p;
        m_Period = period[p];
        m_ARef = lo[p];
        m_BLow = lo[1 - p];
        m_BHigh = closed[1 - p] ? lo[1 - p] + period[1 - p] : hi[1 - p];
        m_BPeriod = closed[1 - p] ? period[1 - p] : 0.0;
    };
    if (closed[0] && closed[1]) {
        // Closed both ways: the turn is the one whose distance across is the same at every angle
        // (a torus's circles round its axis), for which the polar plane is conformal.
        double best = -1.0;
        int turn = 0;
        for (int p = 0; p < 2; ++p) {
            choose(p);
            double shortest = 1e300, longest = 0.0;
            for (int j = 0; j < 4; ++j) {
                const double across = Across(m_ARef + m_Period * j / 4, m_BLow, m_BHigh, kChords);
                shortest = std::min(shortest, across), longest = std::max(longest, across);
            }
            const double spread = longest > 0.0 ? (longest - shortest) / longest : 1.0;
            if (best < 0.0 || spread < best) best = spread, turn = p;
        }
        choose(turn);
        m_BCut = m_BLow;
    } else {
        choose(closed[0] ? 0 : 1);
        for (const double b : {m_BLow, m_BHigh}) {
            const gsl_Point p0 = At(m_ARef, b), p1 = At(m_ARef + m_Period / 3, b), p2 = At(m_ARef + 2 * m_Period / 3, b);
            if (std::max(p0.GetDistance(p1), p0.GetDistance(p2)) > 1e-7 * m_Size) {
                why = "it has an end across its turn that is not a point";
                return false;
            }
        }
        // The middle circle: halfway along the distance across.
        std::vector<double> s(kAcrossSteps + 1, 0.0), b(kAcrossSteps + 1, m_BLow);
        for (int k = 1; k <= kAcrossSteps; ++k) {
            b[static_cast<std::size_t>(k)] = m_BLow + (m_BHigh - m_BLow) * k / kAcrossSteps;
            s[static_cast<std::size_t>(k)] = s[static_cast<std::size_t>(k - 1)] +
                                             At(m_ARef, b[static_cast<std::size_t>(k)]).GetDistance(At(m_ARef, b[static_cast<std::size_t>(k - 1)]));
        }
        m_BCut = Lerp(s, b, 0.5 * s.back());
    }
    // A vertex off the singular points (where a torus's seams cross, a sphere's seam ends off
    // its poles) must be a node: the angle's origin and the cut go through it.
    const double same = 1e-6 * m_Size;
    const gsl_Point poleLow = At(m_ARef, m_BLow), poleHigh = At(m_ARef, m_BHigh);
    int off = 0;
    for (const gsl_Point& v : Vertices(m_Face, same)) {
        if (m_BPeriod == 0.0 && (v.GetDistance(poleLow) <= same || v.GetDistance(poleHigh) <= same)) continue;
        if (++off > 1) {
            why = "it has more than one vertex off its singular points";
            return false;
        }
        gsl_Point uv;
        m_Face->EvaluateParameters(uv, v);
        m_ARef = m_Periodic == 0 ? uv.X() : uv.Y();
        const double b = m_Periodic == 0 ? uv.Y() : uv.X();
        if (m_BPeriod > 0.0) m_BCut = m_BLow = b, m_BHigh = b + m_BPeriod;
        else m_BCut = b;
    }
    // The size inside, held to the sag limit where the surface bends most. A sphere-like face's
    // ends are singular points, where the curvature round the turn is a quotient of two vanishing
    // terms: a spline turned about an axis gives any value there, down to sizing the whole face
    // at its smallest size. The surface is smooth through them, so the rows just off them stand
    // for them.
    // A needle's circles bend round the turn as one over their radius, which no size inside can
    // follow (its rows keep a few nodes round, whatever the sag): the bends are taken off it.
    double bend = 0.0;
    for (int k = 0; k <= 16; ++k) {
        const double across = m_BPeriod > 0.0 ? k / 16.0 : std::clamp(k / 16.0, 0.5 / 16, 15.5 / 16);
        if (m_BPeriod == 0.0) {
            const double at = m_BLow + (m_BHigh - m_BLow) * across;
            const double nearer = std::min(Across(m_ARef, m_BLow, at, kNeedleChords), Across(m_ARef, m_BHigh, at, kNeedleChords));
            if (CircleRadius(at) < kNeedle * nearer) continue;
        }
        for (int j = 0; j < 8; ++j) {
            double k1 = 0.0, k2 = 0.0;
            m_Face->EvalPrincipalCurvature(At(m_ARef + m_Period * j / 8, m_BLow + (m_BHigh - m_BLow) * across), k1, k2);
            if (std::isfinite(k1) && std::isfinite(k2)) bend = std::max({bend, std::fabs(k1), std::fabs(k2)});
        }
    }
    // A whole sphere or torus turns round its bend: its inside is held to the seeds' side round it
    // too (tri_TurnsRound's surfaces; a spline closed round keeps its sag alone).
    const int type = m_Face->Type();
    m_Inside = tri_SagLimitedSize(bend, m_Size, m_Sag, m_Smallest, type == 2 || type == 3 || type == 4);
    return true;
}

bool tri_ClosedFaceRoad::MeshPiece(double bStart, double bEnd, bool fromPoint, Piece& piece, std::string& why) const {
    // The tables across: the radial parameter, the distance across at the angle's origin, the
    // circle's radius, and the plane's radius: log rho grows by ds / r across (conformal), from
    // the start circle's own radius, or round a point down to 0 from the end circle's.
    std::vector<double> b(kAcrossSteps + 1), s(kAcrossSteps + 1, 0.0), c(kAcrossSteps + 1), rho(kAcrossSteps + 1);
    for (int k = 0; k <= kAcrossSteps; ++k) {
        const auto i = static_cast<std::size_t>(k);
        b[i] = bStart + (bEnd - bStart) * k / kAcrossSteps;
        c[i] = CircleRadius(b[i]);
        if (k > 0) s[i] = s[i - 1] + At(m_ARef, b[i]).GetDistance(At(m_ARef, b[i - 1]));
        if ((k > 0 && !(s[i] > s[i - 1])) || (!(c[i] > 0.0) && !(fromPoint && k == 0))) {
            why = "its surface does not move across its turn";
            return false;
        }
    }
    // How far across from the point its needle reaches (0: none).
    double needle = 0.0;
    if (fromPoint)
        for (std::size_t k = 1; k < c.size(); ++k)
            if (c[k] < kNeedle * s[k]) needle = s[k];
    // The integral of ds / r over a step where r goes linearly from c0 to c1.
    auto step = [&](std::size_t k) {
        const double ds = s[k + 1] - s[k], c0 = c[k], c1 = c[k + 1];
        return std::fabs(c1 - c0) > 1e-9 * (c0 + c1) ? ds * std::log(c1 / c0) / (c1 - c0) : ds / c0;
    };
    if (fromPoint) {
        rho.back() = c.back();
        for (std::size_t k = kAcrossSteps - 1; k >= 1; --k) rho[k] = rho[k + 1] * std::exp(-step(k));
        rho[0] = 0.0;
    } else {
        rho[0] = c[0];
        for (std::size_t k = 0; k < kAcrossSteps; ++k) rho[k + 1] = rho[k] * std::exp(step(k));
        if (!(rho.back() < 1e6 * rho[0])) {
            why = "it is too long against the length of its turn";
            return false;
        }
    }
    // The plane's lengths against the surface's, at a table position.
    auto scale = [&](double sAt) {
        if (fromPoint && sAt <= s[1]) return rho[1] / c[1];
        return Lerp(s, rho, sAt) / Lerp(s, c, sAt);
    };
    // The rows: circles about the size apart across, nodes about the size apart round each.
    const double h = m_Inside, length = s.back();
    // Each row turned half a step from the next, the end circle at the origin: a band's rows
    // even in number, so that its start circle is at the origin too. Rows side by side would
    // leave right angles at the fixed circles.
    int rows = std::max(1, static_cast<int>(std::lround(length / (kRowHeight * h))));
    if (!fromPoint) rows = std::max(2, rows + rows % 2);
    std::vector<int> count(static_cast<std::size_t>(rows) + 1, 0), base(count.size(), 0);
    std::vector<double> offset(count.size(), 0.0), rowS(count.size());
    std::vector<gsl_Point> plane, exact;
    std::vector<double> size;
    if (fromPoint) {
        plane.emplace_back(0.0, 0.0, 0.0);
        exact.push_back(At(m_ARef, bStart));
        size.push_back(h * scale(0.0));
    }
    std::vector<double> rowB(count.size()), rowRho(count.size());
    for (int j = fromPoint ? 1 : 0; j <= rows; ++j) {
        const auto r = static_cast<std::size_t>(j);
        rowS[r] = length * j / rows;
        rowB[r] = Lerp(s, b, rowS[r]), rowRho[r] = Lerp(s, rho, rowS[r]);
        count[r] = std::max(rowS[r] <= needle ? kNeedleRound : 3,
                            static_cast<int>(std::lround(kTwoPi * CircleRadius(rowB[r]) / h)));
        offset[r] = 0.5 * ((rows - j) % 2);
    }
    // The two copies of a torus's cut alike. A row beside a fixed circle has its count: rows
    // of counts one apart come side by side halfway round, and beside a fixed circle the
    // smoothing cannot part them (it left 23 degrees on a torus twice as wide as its tube).
    if (!fromPoint) count[static_cast<std::size_t>(rows)] = count[0], count[1] = count[0];
    if (rows >= 2) count[static_cast<std::size_t>(rows - 1)] = count[static_cast<std::size_t>(rows)];
    for (int j = fromPoint ? 1 : 0; j <= rows; ++j) {
        const auto r = static_cast<std::size_t>(j);
        const double bj = rowB[r], rj = rowRho[r];
        base[r] = static_cast<int>(plane.size());
        for (int k = 0; k < count[r]; ++k) {
            const double t = (k + offset[r]) / count[r];
            plane.emplace_back(rj * std::cos(kTwoPi * t), rj * std::sin(kTwoPi * t), 0.0);
            exact.push_back(At(m_ARef + m_Period * t, j == rows ? bEnd : bj));
            size.push_back(h * scale(rowS[r]));
        }
    }
    // Zipped: the fan from the point, then each row to the next by angle.
    std::vector<std::array<int, 3>> start;
    if (fromPoint)
        for (int k = 0; k < count[1]; ++k) start.push_back({0, base[1] + k, base[1] + (k + 1) % count[1]});
    for (int j = fromPoint ? 1 : 0; j < rows; ++j) {
        const auto ra = static_cast<std::size_t>(j), rb = ra + 1;
        const int na = count[ra], nb = count[rb];
        auto angA = [&](int i) { return (i + offset[ra]) / na; };
        auto angB = [&](int m) { return (m + offset[rb]) / nb; };
        const int m0 = std::fabs(angB(-1) - angA(0)) < std::fabs(angB(0) - angA(0)) ? -1 : 0;
        auto nodeB = [&](int m) { return base[rb] + ((m0 + m) % nb + nb) % nb; };
        for (int i = 0, m = 0; i < na || m < nb;) {
            const double nextA = i < na ? angA(i + 1) : 1e300, nextB = m < nb ? angB(m0 + m + 1) : 1e300;
            if (nextA <= nextB) {
                start.push_back({base[ra] + i % na, nodeB(m), base[ra] + (i + 1) % na});
                ++i;
            } else {
                start.push_back({base[ra] + i % na, nodeB(m), nodeB(m + 1)});
                ++m;
            }
        }
    }
    const int nodes = static_cast<int>(plane.size());
    auto mesh = std::make_unique<btr_Mesh>(nodes, static_cast<int>(start.size()));
    for (const gsl_Point& p : plane) mesh->AddNode(new btr_Node(p.X(), p.Y(), 0.0));
    for (const auto& t : start) {
        const gsl_Point &p = plane[static_cast<std::size_t>(t[0])], &q = plane[static_cast<std::size_t>(t[1])],
                        &o = plane[static_cast<std::size_t>(t[2])];
        if (!((q.X() - p.X()) * (o.Y() - p.Y()) - (o.X() - p.X()) * (q.Y() - p.Y()) > 0.0)) {
            why = "its rows round the turn do not face each other";
            return false;
        }
        mesh->AddElement(new btr_Element(t[0], t[1], t[2]));
    }
    tri_MeshRefiner refiner;
    if (!refiner.Initialize(mesh.get(), true, nullptr)) {
        why = "the triangle refiner could not start";
        return false;
    }
    // The end circles are the piece's boundary, fixed; the point is fixed too.
    auto fixedNode = [&](int n) {
        return (fromPoint && n == 0) || (!fromPoint && n < count[0]) || n >= base[static_cast<std::size_t>(rows)];
    };
    for (int n = 0; n < nodes; ++n) {
        if (fixedNode(n)) {
            if (!(fromPoint && n == 0)) refiner.SetNodeType(n, bgm_BOUNDARY_NODE);
            refiner.SetFixedNode(n, true);
        }
        refiner.SetElemSize(n, size[static_cast<std::size_t>(n)]);
    }
    if (!tri_FillStartMesh(refiner, h, true)) {
        why = "the refinement did not end";
        return false;
    }
    refiner.MakeAllNodesOptimal(tri_DELAUNAY);
    // Packed: the start mesh's fixed nodes at their own points, the others mapped to the face.
    std::vector<int> nodeMap(static_cast<std::size_t>(refiner.LastNode() + 1));
    std::vector<int> elemMap(static_cast<std::size_t>(refiner.LastElement() + 1));
    refiner.ComputeMappingsForMeshPacking(nodeMap.data(), elemMap.data());
    piece.nodes.assign(static_cast<std::size_t>(refiner.NumNodes()), gsl_Point(0, 0, 0));
    piece.needle.assign(piece.nodes.size(), 0);
    const double needleRho = needle > 0.0 ? Lerp(s, rho, needle) : -1.0;
    for (int n = 0; n <= refiner.LastNode(); ++n) {
        if (!refiner.Node(n) || nodeMap[static_cast<std::size_t>(n)] < 0) continue;
        gsl_Point& p = piece.nodes[static_cast<std::size_t>(nodeMap[static_cast<std::size_t>(n)])];
        const gsl_Point& x = refiner.NodeCoord(n);
        piece.needle[static_cast<std::size_t>(nodeMap[static_cast<std::size_t>(n)])] = std::hypot(x.X(), x.Y()) <= needleRho;
        if (n < nodes && fixedNode(n)) {
            p = exact[static_cast<std::size_t>(n)];
        } else {
            double t = std::atan2(x.Y(), x.X()) / kTwoPi;
            if (t < 0.0) t += 1.0;
            p = At(m_ARef + t * m_Period, Lerp(rho, b, std::hypot(x.X(), x.Y())));
        }
    }
    piece.first.clear(), piece.last.clear();
    if (!fromPoint)
        for (int k = 0; k < count[0]; ++k) piece.first.push_back(nodeMap[static_cast<std::size_t>(k)]);
    for (int k = 0; k < count[static_cast<std::size_t>(rows)]; ++k)
        piece.last.push_back(nodeMap[static_cast<std::size_t>(base[static_cast<std::size_t>(rows)] + k)]);
    // Counter-clockwise in the polar plane is clockwise in the parameter plane where the radius
    // grows with the radial parameter of a (u, v) plane whose angle is u, and where it shrinks
    // with it when the angle is v.
    const bool flip = (m_Periodic == 0) == (bStart < bEnd);
    piece.triangles.assign(static_cast<std::size_t>(refiner.NumElements()), {-1, -1, -1});
    for (int e = 0; e <= refiner.LastElement(); ++e) {
        if (!refiner.Element(e) || elemMap[static_cast<std::size_t>(e)] < 0) continue;
        auto& row = piece.triangles[static_cast<std::size_t>(elemMap[static_cast<std::size_t>(e)])];
        for (int k = 0; k < 3; ++k) row[static_cast<std::size_t>(k)] = nodeMap[static_cast<std::size_t>(refiner.ElemNode(e, k))];
        if (flip) std::swap(row[1], row[2]);
    }
    return true;
}

bool tri_ClosedFaceRoad::Run(std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles,
                            std::vector<char>& boundary, std::string& why) {
    const std::string head = "the face cannot be meshed in pieces cut across its turn: ";
    nodes.clear(), triangles.clear(), boundary.clear();
    if (!Applies(m_Face, m_Size)) {
        why = head + "it has edges of its own";
        return false;
    }
    if (!FindShape(why)) {
        why = head + why;
        return false;
    }
    // The pieces, one after the other, and which node each node is joined to (itself if none).
    std::vector<int> joined;
    std::vector<char> needle;
    auto append = [&](const Piece& p) {
        const int offset = static_cast<int>(nodes.size());
        nodes.insert(nodes.end(), p.nodes.begin(), p.nodes.end());
        needle.insert(needle.end(), p.needle.begin(), p.needle.end());
        for (std::size_t n = 0; n < p.nodes.size(); ++n) joined.push_back(offset + static_cast<int>(n));
        for (auto t : p.triangles) {
            for (int& n : t) n += offset;
            triangles.push_back(t);
        }
        return offset;
    };
    Piece one, two;
    if (m_BPeriod > 0.0) {
        // The band from the cut round to the cut again: its end circle is its start one.
        if (!MeshPiece(m_BCut, m_BCut + m_BPeriod, false, one, why)) {
            why = head + why;
            return false;
        }
        append(one);
        for (std::size_t k = 0; k < one.last.size(); ++k) joined[static_cast<std::size_t>(one.last[k])] = one.first[k];
    } else {
        // The caps round the two points, over the one middle circle.
        if (!MeshPiece(m_BLow, m_BCut, true, one, why) || !MeshPiece(m_BHigh, m_BCut, true, two, why)) {
            why = head + why;
            return false;
        }
        append(one);
        const int offset = append(two);
        if (one.last.size() != two.last.size()) {
            why = head + "its caps' middle circles differ";
            nodes.clear(), triangles.clear();
            return false;
        }
        for (std::size_t k = 0; k < one.last.size(); ++k) joined[static_cast<std::size_t>(offset + two.last[k])] = one.last[k];
    }
    // Packed with the joined copies gone.
    std::vector<int> packed(nodes.size(), -1);
    std::vector<gsl_Point> kept;
    std::vector<char> keptNeedle;
    for (std::size_t n = 0; n < nodes.size(); ++n)
        if (joined[n] == static_cast<int>(n))
            packed[n] = static_cast<int>(kept.size()), kept.push_back(nodes[n]), keptNeedle.push_back(needle[n]);
    for (std::size_t n = 0; n < nodes.size(); ++n) packed[n] = packed[static_cast<std::size_t>(joined[n])];
    nodes.swap(kept);
    // A needle's triangles are as thin as it is: only those off it are held to the angle.
    int thin = 0;
    for (auto& t : triangles) {
        for (int& n : t) n = packed[static_cast<std::size_t>(n)];
        const gsl_Point &a = nodes[static_cast<std::size_t>(t[0])], &b = nodes[static_cast<std::size_t>(t[1])],
                        &c = nodes[static_cast<std::size_t>(t[2])];
        const bool inNeedle = std::any_of(t.begin(), t.end(), [&](int n) { return keptNeedle[static_cast<std::size_t>(n)] != 0; });
        if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0] || (!inNeedle && tri_SmallestAngle(a, b, c) < kSmallestAngle)) ++thin;
    }
    // The face's vertices are its boundary nodes.
    boundary.assign(nodes.size(), 0);
    const double same = 1e-6 * m_Size;
    for (const gsl_Point& v : Vertices(m_Face, same)) {
        std::size_t at = 0;
        for (std::size_t n = 1; n < nodes.size(); ++n)
            if (nodes[n].GetDistance(v) < nodes[at].GetDistance(v)) at = n;
        if (nodes.empty() || nodes[at].GetDistance(v) > same) {
            why = head + "a vertex of it has no node";
            nodes.clear(), triangles.clear(), boundary.clear();
            return false;
        }
        boundary[at] = 1;
    }
    if (thin > 0) {
        why = head + tri_ThinTriangles(thin, kSmallestAngle);
        nodes.clear(), triangles.clear(), boundary.clear();
        return false;
    }
    return true;
}
