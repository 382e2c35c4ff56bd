#include "tri/impl/tri_SeamBandRoad.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/gsl/gsl_Vector.h"
#include "btr/impl/btr_Mesh.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_FaceTurn.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_PolygonEars.h"

namespace {

// A share of the turn brought into [-1/2, 1/2).
double Wrapped(double t) { return t - std::floor(t + 0.5); }

// How far round the turn (as a share of it) the share t lies from the arc from s over d.
double FromArc(double t, double s, double d) {
    const double x = Wrapped(t - s);
    if ((d >= 0.0 && x >= 0.0 && x <= d) || (d < 0.0 && x <= 0.0 && x >= d)) return 0.0;
    return std::min(std::fabs(x), std::fabs(Wrapped(x - d)));
}

// The shortest turn, as a part of the smallest size, the band road takes.
constexpr double kShortestTurn = 0.25;

}  // namespace

// The parameter the boundary winds once round, the other not closed, and the plane unrolled.
bool tri_SeamBandRoad::FindBand(const std::vector<gsl_Point>& points, const std::vector<std::vector<int>>& loops,
                                std::string& why) {
    m_UV.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) m_Face->EvaluateParameters(m_UV[i], points[i]);
    if (!tri_FindBoundaryTurn(m_Face, m_UV, loops, m_Band)) {
        why = "it does not go once round its surface";
        return false;
    }
    if (!m_Plane.Build(m_Band, why)) return false;
    m_Turn = m_Plane.Turn();
    return true;
}

// The seam's inside nodes are boundary nodes of the cut band, kept where they were put on its
// straight line: each moves to the middle of its neighbours on both sides of the seam (those on
// the right side a turn back), its two copies alike, where no triangle round either turns over;
// then the nodes inside are smoothed and swapped to Delaunay again, in a few rounds.
void tri_SeamBandRoad::SmoothSeam(tri_MeshRefiner& refiner, const std::vector<int>& left, const std::vector<int>& right) const {
    if (left.empty()) return;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::vector<int>> around(left.size() + right.size());
        std::vector<int> slot(static_cast<std::size_t>(refiner.LastNode() + 1), -1);
        for (std::size_t k = 0; k < left.size(); ++k)
            slot[static_cast<std::size_t>(left[k])] = static_cast<int>(k),
                slot[static_cast<std::size_t>(right[k])] = static_cast<int>(left.size() + k);
        for (int e = 0; e <= refiner.LastElement(); ++e) {
            if (!refiner.Element(e)) continue;
            for (int k = 0; k < 3; ++k) {
                const int n = refiner.ElemNode(e, k), s = slot[static_cast<std::size_t>(n)];
                if (s < 0) continue;
                for (int j : {refiner.ElemNode(e, (k + 1) % 3), refiner.ElemNode(e, (k + 2) % 3)}) {
                    auto& list = around[static_cast<std::size_t>(s)];
                    if (std::find(list.begin(), list.end(), j) == list.end()) list.push_back(j);
                }
            }
        }
        int moved = 0;
        for (std::size_t k = 0; k < left.size(); ++k) {
            double x = 0.0, y = 0.0;
            int n = 0;
            for (int side = 0; side < 2; ++side)
                for (int j : around[side == 0 ? k : left.size() + k]) {
                    const gsl_Point& q = refiner.NodeCoord(j);
                    x += q.X() - (side == 0 ? 0.0 : m_Turn), y += q.Y(), ++n;
                }
            if (n == 0) continue;
            const gsl_Point was = refiner.NodeCoord(left[k]), to(x / n, y / n, 0.0), toRight(x / n + m_Turn, y / n, 0.0);
            if (!refiner.MoveEdgeNode(left[k], &to)) continue;
            if (!refiner.MoveEdgeNode(right[k], &toRight)) {
                refiner.MoveEdgeNode(left[k], &was);
                continue;
            }
            ++moved;
        }
        if (moved == 0) break;
        refiner.SmoothAllInteriorNodes();
        refiner.MakeAllNodesOptimal(tri_DELAUNAY);
    }
}

// Whether a triangle of the band's boundary nodes alone, its middle at the plane's x, stands
// where the band is narrower than half its longest side: no node inside could stand there and
// the seeds make its shape (a pinch, where the two loops round the turn come together).
bool tri_SeamBandRoad::AtPinch(double x, const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) const {
    const double longest = std::max({a.GetDistance(b), b.GetDistance(c), c.GetDistance(a)});
    return m_Plane.WidthAt(x + m_CutX) < 0.5 * longest;
}

bool tri_SeamBandRoad::Run(std::vector<gsl_Point>& nodes, std::vector<std::array<int, 3>>& triangles,
                           std::vector<char>& boundary, std::string& why) {
    const std::string head = "the face cannot be meshed in its band cut along a seam: ";
    nodes.clear(), triangles.clear(), boundary.clear();
    if (m_Face->HasSingularity()) {
        why = head + "it has a singular point";
        return false;
    }
    std::vector<gsl_Point> points;
    std::vector<std::vector<int>> chains;
    if (!tri_FaceBoundaryPoints(m_Face, m_Size, m_Sag, m_Seeds, points, chains, why)) {
        why = head + why;
        return false;
    }
    std::vector<std::vector<int>> loops = tri_FaceLoops(chains);
    if (loops.empty()) {
        why = head + "its edges do not close into loops";
        return false;
    }
    if (!FindBand(points, loops, why)) {
        why = head + why;
        return false;
    }
    // Round a wall whose whole turn is a fraction of the smallest size, the sides round it a
    // share of the turn would be as short along it too: tens of thousands of triangles on a wire
    // far thinner than the size. The roads on its surface hold its length to the smallest size.
    // (A pin whose turn is about the smallest size keeps the band: on the surface its sides
    // round it, that long, turn its quads over.)
    if (m_Smallest > 0.0 && m_Turn < kShortestTurn * m_Smallest) {
        why = head + "its turn is under a quarter of the smallest size";
        return false;
    }
    // Each point's share of the turn from the face's start, and its place in the plane.
    const std::size_t m = points.size();
    std::vector<double> turn(m), xs(m), across(m);
    for (std::size_t i = 0; i < m; ++i) {
        const gsl_Point& uv = m_UV[i];
        const double a = m_Band.periodic == 0 ? uv.X() : uv.Y(), b = m_Band.periodic == 0 ? uv.Y() : uv.X();
        const double t = (a - m_Band.aRef) / m_Band.period;
        turn[i] = t - std::floor(t);
        xs[i] = m_Plane.XAt(turn[i]);
        across[i] = m_Plane.YAt(turn[i], b);
    }
    auto tOf = [&](int p) { return turn[static_cast<std::size_t>(p)]; };
    auto xOf = [&](int p) { return xs[static_cast<std::size_t>(p)]; };
    auto yOf = [&](int p) { return across[static_cast<std::size_t>(p)]; };
    // How far round the turn in the plane from x0 to x1, the short way.
    auto xStep = [&](double x0, double x1) { return Wrapped((x1 - x0) / m_Turn) * m_Turn; };
    // The loops round the turn (winding once) and those inside the band (not at all).
    std::vector<std::vector<int>> rings, holes;
    for (auto& loop : loops) {
        double wind = 0.0;
        for (std::size_t k = 0; k < loop.size(); ++k) wind += Wrapped(tOf(loop[(k + 1) % loop.size()]) - tOf(loop[k]));
        const long w = std::lround(wind);
        if (w == 0) holes.push_back(loop);
        else if (std::labs(w) == 1) rings.push_back(w > 0 ? loop : std::vector<int>(loop.rbegin(), loop.rend()));
        else {
            why = head + "a loop of it winds more than once round the turn";
            return false;
        }
    }
    if (rings.size() != 2) {
        why = head + "it has not two loops round its turn";
        return false;
    }
    auto meanAcross = [&](const std::vector<int>& loop) {
        double sum = 0.0;
        for (int p : loop) sum += yOf(p);
        return sum / static_cast<double>(loop.size());
    };
    if (meanAcross(rings[0]) > meanAcross(rings[1])) std::swap(rings[0], rings[1]);
    // The size inside, held on a curved face to the sag limit where its boundary bends most, and
    // to a share of the turn: the sag limit is a share of the element size, so round a pin far
    // thinner than the size it allows sides longer than the pin's radius, and those join nodes
    // on opposite sides of the pin, the triangles cutting across it. The smallest size does not
    // hold that share up: the curvature seeds of such a pin's circles are already a quarter
    // turn apart at it.
    const double inside =
        std::min(tri_InsideSize(m_Face, points, m_Size, m_Sag, m_Smallest), m_Turn / kSidesRoundTurn);
    // The cut: from a node of the first ring to the second's nearest it round the turn, a size
    // clear of the loops inside when some such line is, else as clear as any; the least slanted.
    std::size_t cutA = 0, cutB = 0;
    double bestClear = -1.0, bestSlant = 0.0;
    for (std::size_t i = 0; i < rings[0].size(); ++i) {
        const double ti = tOf(rings[0][i]);
        std::size_t j = 0;
        for (std::size_t k = 1; k < rings[1].size(); ++k)
            if (std::fabs(Wrapped(tOf(rings[1][k]) - ti)) < std::fabs(Wrapped(tOf(rings[1][j]) - ti))) j = k;
        const double d = Wrapped(tOf(rings[1][j]) - ti);
        double clear = 1.0;
        for (const auto& hole : holes)
            for (int p : hole) clear = std::min(clear, FromArc(tOf(p), ti, d));
        const double clearLength = std::min(clear * m_Turn, inside);
        const bool better = clearLength > bestClear || (clearLength == bestClear && std::fabs(d) < bestSlant);
        if (better) bestClear = clearLength, bestSlant = std::fabs(d), cutA = i, cutB = j;
    }
    if (!(bestClear > 0.0)) {
        why = head + "no seam line between its loops round the turn clears the loops inside";
        return false;
    }
    std::rotate(rings[0].begin(), rings[0].begin() + static_cast<std::ptrdiff_t>(cutA), rings[0].end());
    std::rotate(rings[1].begin(), rings[1].begin() + static_cast<std::ptrdiff_t>(cutB), rings[1].end());
    const int a0 = rings[0][0], b0 = rings[1][0];
    m_CutX = xOf(a0);
    const double xCut = m_CutX, yA = yOf(a0), yB = yOf(b0), xB = xStep(xCut, xOf(b0));
    // The plane: the cut band from the seam's left side (x 0 at the first ring) to its right
    // one a turn further. Ring points unwrapped along their ring from the cut, the points of a
    // loop inside along that loop from its first, placed between the seam's sides.
    std::vector<gsl_Point> at(m);
    auto along = [&](const std::vector<int>& loop, double x0) {
        double x = x0;
        for (std::size_t k = 0; k < loop.size(); ++k) {
            if (k > 0) x += xStep(xOf(loop[k - 1]), xOf(loop[k]));
            at[static_cast<std::size_t>(loop[k])] = gsl_Point(x, yOf(loop[k]), 0.0);
        }
    };
    along(rings[0], 0.0);
    along(rings[1], xB);
    for (const auto& hole : holes) {
        const int p = hole[0];
        const double f = yB != yA ? std::clamp((yOf(p) - yA) / (yB - yA), 0.0, 1.0) : 0.0;
        const double left = f * xB;
        double x = xOf(p) - xCut;
        x -= m_Turn * std::floor(x / m_Turn);
        if (x < left) x += m_Turn;
        else if (x >= left + m_Turn) x -= m_Turn;
        along(hole, x);
    }
    // The seam's nodes: its ends' right copies, then its inside nodes on the left and right.
    std::vector<int> mate(m, -1), pointOf(m);
    for (std::size_t i = 0; i < m; ++i) pointOf[i] = static_cast<int>(i);
    auto add = [&](const gsl_Point& p, int left, int point) {
        at.push_back(p), mate.push_back(left), pointOf.push_back(point);
        return static_cast<int>(at.size()) - 1;
    };
    const int a1 = add(gsl_Point(m_Turn, yA, 0.0), a0, a0), b1 = add(gsl_Point(xB + m_Turn, yB, 0.0), b0, b0);
    const int steps = std::max(1, static_cast<int>(std::lround(std::hypot(xB, yB - yA) / inside)));
    std::vector<int> seamLeft, seamRight;
    for (int k = 1; k < steps; ++k) {
        const double f = static_cast<double>(k) / steps;
        const int l = add(gsl_Point(f * xB, yA + f * (yB - yA), 0.0), -1, -1);
        seamLeft.push_back(l);
        seamRight.push_back(add(gsl_Point(m_Turn + f * xB, yA + f * (yB - yA), 0.0), l, -1));
    }
    // Round the cut band: along the first ring, up the right side, back along the second ring,
    // down the left side.
    std::vector<int> polygon(rings[0]);
    polygon.push_back(a1);
    polygon.insert(polygon.end(), seamRight.begin(), seamRight.end());
    polygon.push_back(b1);
    polygon.insert(polygon.end(), rings[1].rbegin(), rings[1].rend() - 1);
    polygon.push_back(b0);
    polygon.insert(polygon.end(), seamLeft.rbegin(), seamLeft.rend());
    const std::vector<std::array<int, 3>> start = tri_PolygonEars(at, polygon, holes);
    if (start.empty()) {
        why = head + "its band cut along the seam is not one polygon round the loops inside";
        return false;
    }
    const int count = static_cast<int>(at.size());
    auto mesh = std::make_unique<btr_Mesh>(count, static_cast<int>(start.size()));
    for (const gsl_Point& p : at) mesh->AddNode(new btr_Node(p.X(), p.Y(), 0.0));
    for (const auto& t : start) mesh->AddElement(new btr_Element(t[0], t[1], t[2]));
    tri_MeshRefiner refiner;
    if (!refiner.Initialize(mesh.get(), true, nullptr)) {
        why = head + "the triangle refiner could not start";
        return false;
    }
    // Each node of the polygon and the loops inside sized to its spacing along them.
    std::vector<const std::vector<int>*> sides{&polygon};
    for (const auto& hole : holes) sides.push_back(&hole);
    for (const std::vector<int>* loop : sides) {
        const std::size_t n = loop->size();
        for (std::size_t k = 0; k < n; ++k) {
            const int node = (*loop)[k];
            const gsl_Point &p = at[static_cast<std::size_t>(node)], &prev = at[static_cast<std::size_t>((*loop)[(k + n - 1) % n])],
                            &next = at[static_cast<std::size_t>((*loop)[(k + 1) % n])];
            refiner.SetNodeType(node, bgm_BOUNDARY_NODE);
            refiner.SetFixedNode(node, true);
            refiner.SetElemSize(node, std::min({inside, p.GetDistance(prev), p.GetDistance(next)}));
        }
    }
    if (!tri_FillStartMesh(refiner, inside, false)) {
        why = head + "the refinement did not end";
        return false;
    }
    SmoothSeam(refiner, seamLeft, seamRight);
    // Packed, the seam's right side joined to its left: boundary nodes at their own points, the
    // seam's and the others mapped back to the face.
    std::vector<int> nodeMap(static_cast<std::size_t>(refiner.LastNode() + 1), -1);
    int packed = 0;
    for (int n = 0; n <= refiner.LastNode(); ++n)
        if (refiner.Node(n) && !(n < count && mate[static_cast<std::size_t>(n)] >= 0)) nodeMap[static_cast<std::size_t>(n)] = packed++;
    for (int n = 0; n < count; ++n)
        if (mate[static_cast<std::size_t>(n)] >= 0) nodeMap[static_cast<std::size_t>(n)] = nodeMap[static_cast<std::size_t>(mate[static_cast<std::size_t>(n)])];
    nodes.assign(static_cast<std::size_t>(packed), gsl_Point(0, 0, 0));
    boundary.assign(nodes.size(), 0);
    for (int n = 0; n <= refiner.LastNode(); ++n) {
        if (!refiner.Node(n) || (n < count && mate[static_cast<std::size_t>(n)] >= 0)) continue;
        const auto i = static_cast<std::size_t>(nodeMap[static_cast<std::size_t>(n)]);
        const int point = n < count ? pointOf[static_cast<std::size_t>(n)] : -1;
        if (point >= 0) {
            nodes[i] = points[static_cast<std::size_t>(point)];
            boundary[i] = 1;
        } else {
            const gsl_Point& q = refiner.NodeCoord(n);
            nodes[i] = m_Plane.ToFace(q.X() + m_CutX, q.Y());
        }
    }
    // Counter-clockwise in the plane (round the turn, then across) is counter-clockwise in a
    // (u, v) plane whose turn is u, clockwise in one whose turn is v.
    const bool flip = m_Band.periodic == 1;
    int thin = 0;
    for (int e = 0; e <= refiner.LastElement(); ++e) {
        if (!refiner.Element(e)) continue;
        std::array<int, 3> row{};
        for (int k = 0; k < 3; ++k) row[static_cast<std::size_t>(k)] = nodeMap[static_cast<std::size_t>(refiner.ElemNode(e, k))];
        if (flip) std::swap(row[1], row[2]);
        if (row[0] < 0 || row[1] < 0 || row[2] < 0 || row[0] == row[1] || row[1] == row[2] || row[2] == row[0]) {
            why = head + "a triangle spans the band from one side of the seam to the other";
            nodes.clear(), triangles.clear(), boundary.clear();
            return false;
        }
        const gsl_Point &a = nodes[static_cast<std::size_t>(row[0])], &b = nodes[static_cast<std::size_t>(row[1])],
                        &c = nodes[static_cast<std::size_t>(row[2])];
        const double angle = tri_SmallestAngle(a, b, c);
        if (angle < kSmallestAngle) {
            const bool seeds = boundary[static_cast<std::size_t>(row[0])] && boundary[static_cast<std::size_t>(row[1])] &&
                               boundary[static_cast<std::size_t>(row[2])];
            double x = 0.0;
            for (int k = 0; k < 3; ++k) x += refiner.NodeCoord(refiner.ElemNode(e, k)).X() / 3.0;
            if (!(seeds && angle >= kPinchAngle && AtPinch(x, a, b, c))) ++thin;
        }
        triangles.push_back(row);
    }
    if (thin > 0) {
        why = head + tri_ThinTriangles(thin, kSmallestAngle);
        nodes.clear(), triangles.clear(), boundary.clear();
        return false;
    }
    return true;
}
