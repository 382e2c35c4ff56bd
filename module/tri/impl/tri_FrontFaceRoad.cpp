#include "tri/impl/tri_FrontFaceRoad.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <queue>
#include <set>
#include <utility>

#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"
#include "tri/impl/tri_FaceCover.h"
#include "tri/impl/tri_FaceSurface.h"
#include "tri/impl/tri_PolarFaceRoad.h"
#include "tri/impl/tri_SideGrid.h"
#include "tri/impl/tri_SurfaceRemesher.h"

namespace {

// The largest tolerance of the face's edges and vertices (0 when none is tolerant).
double BoundaryTolerance(const gml_FaceGI& face) {
    double most = 0.0, tol = 0.0;
    int count = 0;
    gml_CoedgeGI** coedges = face.Coedges(count);
    for (int i = 0; i < count; ++i) {
        if (coedges[i]->IsTolerant(tol)) most = std::max(most, tol);
        for (const gml_VertexGI* v : {coedges[i]->StartVertex(), coedges[i]->EndVertex()})
            if (v && v->IsTolerant(tol)) most = std::max(most, tol);
    }
    if (coedges) mem_Free(coedges);
    return most;
}

using V = tri_Vec3;

// The least cosine of a kept triangle's normal against the surface's at a corner.
constexpr double kKeptAcross = 0.26;
// Rounds of flips and smoothing once the front has closed.
constexpr int kImproveRounds = 3;
// The smallest angle a triangle of the front may have, degrees; a side that finds none so tries
// again later with less, down to the last.
constexpr double kLeastAngle[] = {20.0, 8.0, 2.0, 0.5};
constexpr int kTries = 4;
// The most the front's length may grow to, in lengths of the face's boundary.
constexpr double kLongestFront = 8.0;
// The most nodes of the front past the new point's reach that a step tries.
constexpr std::size_t kMostOthers = 48;
// The least cosine of a new triangle's normal against the surface's at its corners, by try: the
// last tries take any triangle turned the surface's way, for the remesher's flips to mend.
constexpr double kAcross[] = {kKeptAcross, kKeptAcross, 0.1, 0.0};
// The most triangles a face may take at the finer inside its bend asks for, below the smallest
// size, when the front at the smallest size does not close.
constexpr double kMostFinerTriangles = 200000.0;
// The relative accuracy the face's area is asked to, for the check of the triangles' area (and
// the budgets of triangles, from the same figure).
constexpr double kAreaAccuracy = 1e-4;
// The front's steps between two polls of the user's interrupt, and where the polls are from.
constexpr std::size_t kStepsAPoll = 256;
constexpr const char* kSource = "tri/impl/tri_FrontFaceRoad";

V Sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V Plus(const V& a, const V& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V Times(const V& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V Cross(const V& a, const V& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double Length(const V& a) { return std::sqrt(Dot(a, a)); }
V Unit(const V& a) {
    const double l = Length(a);
    return l > 0.0 ? Times(a, 1.0 / l) : V{0, 0, 0};
}

// The smallest angle of the triangle abc, degrees.
double LeastAngle(const V& a, const V& b, const V& c) {
    const V* p[3] = {&a, &b, &c};
    double least = 180.0;
    for (int k = 0; k < 3; ++k) {
        const V u = Sub(*p[(k + 1) % 3], *p[k]), w = Sub(*p[(k + 2) % 3], *p[k]);
        const double l = Length(u) * Length(w);
        if (!(l > 0.0)) return 0.0;
        least = std::min(least, std::acos(std::clamp(Dot(u, w) / l, -1.0, 1.0)) * 180.0 / M_PI);
    }
    return least;
}

double SegmentDistance(const V& p, const V& a, const V& b) {
    const V ab = Sub(b, a);
    const double l2 = Dot(ab, ab);
    const double t = l2 > 0.0 ? std::clamp(Dot(Sub(p, a), ab) / l2, 0.0, 1.0) : 0.0;
    return tri_Distance(p, Plus(a, Times(ab, t)));
}

// Whether the 2-D segments p-q and r-s cross at a point inside both (touching ends do not).
bool Cross2(const double p[2], const double q[2], const double r[2], const double s[2]) {
    auto side = [](const double a[2], const double b[2], const double c[2]) {
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    const double d1 = side(r, s, p), d2 = side(r, s, q), d3 = side(p, q, r), d4 = side(p, q, s);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

class Front {
public:
    // `cube`: the edge of the cubes the front's sides are found near a point by.
    Front(const tri_FaceSurface& surface, const tri_FaceSizeField& size, const std::vector<gsl_Point>& points, double cube)
        : m_Surface(surface), m_Size(size), m_Grid(cube) {
        for (const gsl_Point& p : points) NewNode(tri_Of(p));
    }

    // A singular point inside the face (a cone's apex): a node the front reaches, as the surface
    // has no normal there to put a new point by.
    void AddPole(const V& p) { m_Poles.push_back(NewNode(p)); }

    // The loop's side a -> b, the face on its left seen from the surface's normal.
    void AddSide(int a, int b) { Push(a, b, 0); }

    // Grows triangles off the shortest side until the front has closed.
    // cap: the most triangles it may make; a front past that has left the face (over a surface
    // that goes on beyond it) and does not close.
    bool Run(std::size_t cap, std::string& why) {
        // A front filling its face shortens as it goes, its loops drawn in and joined; one that
        // grows to many times the boundary's length runs over the surface beyond the face.
        const double boundary = m_Length;
        for (std::size_t steps = 0; !m_Queue.empty(); ++steps) {
            // Each step asks the surface for feet and normals, seconds in all on a large spline
            // face: an interrupt asked for is heeded every few hundred steps.
            if (steps % kStepsAPoll == 0) cmdC_WIP::Get().CheckInterrupt(kSource, __LINE__);
            if (m_Length > kLongestFront * boundary) {
                why = "the front grew to " + std::to_string(static_cast<int>(kLongestFront)) +
                      " times the boundary's length without closing (it ran off the face)";
                return false;
            }
            if (m_Triangles.size() > cap) {
                why = "the front made more than " + std::to_string(cap) + " triangles, more than the face holds, without closing";
                return false;
            }
            const Entry e = m_Queue.top();
            m_Queue.pop();
            const auto at = m_Alive.find({e.a, e.b});
            if (at == m_Alive.end() || at->second != e.tries) continue;
            if (Advance(e.a, e.b, e.tries)) continue;
            if (e.tries + 1 >= kTries) {
                why = "the front could not close (no triangle fits on a side at " + Where(e.a) + ")";
                return false;
            }
            Drop(e.a, e.b);
            Push(e.a, e.b, e.tries + 1);
        }
        return true;
    }

    std::vector<V>& Nodes() { return m_X; }
    std::vector<std::array<int, 3>>& Triangles() { return m_Triangles; }

private:
    struct Entry {
        double key;
        int a, b, tries;
        bool operator<(const Entry& o) const { return key > o.key; }  // the shortest first
    };

    const tri_FaceSurface& m_Surface;
    const tri_FaceSizeField& m_Size;
    std::vector<V> m_X, m_N;
    std::vector<char> m_HasN;
    std::vector<int> m_Poles;   // singular points of the surface: nodes before any side reaches them
    std::map<std::pair<int, int>, int> m_Alive;  // the front's sides, each with its tries
    std::set<std::pair<int, int>> m_Into;        // the front's sides b -> a as (b, a): those into a node
    tri_SideGrid m_Grid;                         // the front's sides by place
    std::map<std::pair<int, int>, int> m_Used;   // the triangles' sides, undirected
    std::priority_queue<Entry> m_Queue;
    double m_Length = 0.0;  // of the front's sides
    std::vector<std::array<int, 3>> m_Triangles;

    std::string Where(int n) const {
        char text[96];
        std::snprintf(text, sizeof text, "(%.4g, %.4g, %.4g)", m_X[n][0], m_X[n][1], m_X[n][2]);
        return text;
    }

    int NewNode(const V& p) {
        m_X.push_back(p);
        V n{0, 0, 0};
        const bool has = m_Surface.Normal(p, n);
        m_N.push_back(n);
        m_HasN.push_back(has ? 1 : 0);
        return static_cast<int>(m_X.size()) - 1;
    }

    void Push(int a, int b, int tries) {
        if (const auto [at, added] = m_Alive.insert({{a, b}, tries}); !added) {
            at->second = tries;
        } else {
            m_Into.insert({b, a});
            m_Grid.Insert({a, b}, m_X[a], m_X[b]);
        }
        m_Length += tri_Distance(m_X[a], m_X[b]);
        // A side put back waits behind the sides of its length and some longer.
        m_Queue.push({tri_Distance(m_X[a], m_X[b]) * (1.0 + tries), a, b, tries});
    }
    void Drop(int a, int b) {
        if (m_Alive.erase({a, b})) {
            m_Into.erase({b, a});
            m_Grid.Remove({a, b}, m_X[a], m_X[b]);
        }
        m_Length -= tri_Distance(m_X[a], m_X[b]);
    }
    static std::pair<int, int> Key(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

    // Whether the triangle a, b, c (c at p, a node or not yet) may be made off the front's side
    // a -> b: turned along the surface, not too thin, its new sides crossing no side of the front
    // and no node of the front inside it, seen in the plane along the surface at the side.
    bool Fits(int a, int b, int c, const V& p, const V& n, const V& e1, const V& e2, const V& origin,
              const std::vector<std::pair<int, int>>& sides, const std::vector<int>& nodes, double least,
              double acrossLeast) const {
        const V nt = Unit(Cross(Sub(m_X[b], m_X[a]), Sub(p, m_X[a])));
        // The last triangle of a loop of the front is taken whatever its shape, when turned the
        // surface's way: flips and smoothing make it over after.
        const bool closing = c >= 0 && m_Alive.count({b, c}) && m_Alive.count({c, a});
        const double across = closing ? 0.0 : acrossLeast;
        if (Dot(nt, n) <= across) return false;
        for (int k : {a, b, c})
            if (k >= 0 && m_HasN[k] && Dot(nt, m_N[k]) <= across) return false;
        if (c < 0) {
            V np;
            if (m_Surface.Normal(p, np) && Dot(nt, np) <= across) return false;
        }
        if (!closing && LeastAngle(m_X[a], m_X[b], p) < least) return false;
        // A side the triangle shares with the mesh is a side of the front it closes.
        if (c >= 0)
            for (auto [x, y] : {std::pair<int, int>{b, c}, std::pair<int, int>{c, a}})
                if (m_Used.count(Key(x, y)) && !m_Alive.count({x, y})) return false;
        auto flat = [&](const V& q, double out[2]) {
            const V d = Sub(q, origin);
            out[0] = Dot(d, e1), out[1] = Dot(d, e2);
        };
        double pa[2], pb[2], pc[2];
        flat(m_X[a], pa), flat(m_X[b], pb), flat(p, pc);
        // The front about the side, on the surface's side seen from here (not across a thin
        // cylinder's far wall).
        auto near = [&](int q) { return !m_HasN[q] || Dot(m_N[q], n) > 0.0; };
        for (const auto& [u, v] : sides) {
            if (!near(u) && !near(v)) continue;
            double pu[2], pv[2];
            flat(m_X[u], pu), flat(m_X[v], pv);
            if (u != a && v != a && u != c && v != c && Cross2(pa, pc, pu, pv)) return false;
            if (u != b && v != b && u != c && v != c && Cross2(pb, pc, pu, pv)) return false;
        }
        // No front node inside the triangle or on its sides (a loop of the front swallowed whole).
        auto side = [](const double x[2], const double y[2], const double z[2]) {
            return (y[0] - x[0]) * (z[1] - x[1]) - (y[1] - x[1]) * (z[0] - x[0]);
        };
        const double turn = side(pa, pb, pc);
        for (int q : nodes) {
            if (q == a || q == b || q == c || !near(q)) continue;
            double pq[2];
            flat(m_X[q], pq);
            // On a side counts: a new side through a node of the front would overlap its sides.
            const double on = -1e-9 * std::fabs(turn);
            if (side(pa, pb, pq) * turn >= on && side(pb, pc, pq) * turn >= on && side(pc, pa, pq) * turn >= on) return false;
        }
        return true;
    }

    bool Advance(int a, int b, int tries) {
        const V& xa = m_X[a];
        const V& xb = m_X[b];
        const double L = tri_Distance(xa, xb);
        if (!(L > 0.0)) return false;
        V mid = Times(Plus(xa, xb), 0.5), foot;
        if (!m_Surface.ProjectNear(mid, xa, foot)) foot = mid;
        V n;
        if (!m_Surface.Normal(foot, n)) n = Unit(Plus(m_HasN[a] ? m_N[a] : V{0, 0, 0}, m_HasN[b] ? m_N[b] : V{0, 0, 0}));
        if (!(Length(n) > 0.0)) return false;
        const V e1 = Unit(Sub(xb, xa));
        const V e2 = Unit(Cross(n, e1));
        if (!(Length(e2) > 0.0)) return false;
        const double h = m_Size(foot);
        const double rho = std::clamp(h, 0.7 * L, 1.6 * L);
        const double height = std::sqrt(rho * rho - 0.25 * L * L);
        V p;
        if (!m_Surface.ProjectNear(Plus(mid, Times(e2, height)), foot, p)) return false;
        // The last try looks at the whole front: a side between a long side of the boundary and
        // the inside may close only on that long side's far end.
        const double reach = tries + 1 >= kTries ? std::numeric_limits<double>::infinity() : 2.0 * rho + L;
        const double least = kLeastAngle[std::min(tries, kTries - 1)];
        const double across = kAcross[std::min(tries, kTries - 1)];
        // The front's nodes about: those near the new point first, nearest first; then the new
        // point itself; then the rest by the triangle they make.
        std::vector<std::pair<double, int>> close, others;
        // The front's neighbours of the side's ends are candidates however far (a long side of
        // the boundary next to a short one); the reach of the checks grows to take them in.
        std::vector<int> beside;
        double far = reach;
        for (const int x : {a, b}) {
            auto take = [&](int y) {
                if (y == a || y == b) return;
                beside.push_back(y);
                far = std::max(far, 1.05 * tri_Distance(m_X[y], mid));
            };
            for (auto at = m_Alive.lower_bound({x, std::numeric_limits<int>::min()}); at != m_Alive.end() && at->first.first == x; ++at)
                take(at->first.second);
            for (auto at = m_Into.lower_bound({x, std::numeric_limits<int>::min()}); at != m_Into.end() && at->first == x; ++at)
                take(at->second);
        }
        // The front's sides and nodes within that reach: the checks look at nothing else.
        std::vector<std::pair<int, int>> sides, about;
        std::vector<int> nodes;
        m_Grid.Near(mid, far, about);
        for (const auto& side : about) {
            const bool u = tri_Distance(m_X[side.first], mid) <= far, v = tri_Distance(m_X[side.second], mid) <= far;
            // A long side may pass near with both its ends far.
            if (u || v || SegmentDistance(mid, m_X[side.first], m_X[side.second]) <= far) sides.push_back(side);
            if (u) nodes.push_back(side.first);
            if (v) nodes.push_back(side.second);
        }
        for (int q : m_Poles)
            if (tri_Distance(m_X[q], mid) <= far) nodes.push_back(q);
        std::sort(nodes.begin(), nodes.end());
        nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
        for (int q : nodes) {
            if (q == a || q == b) continue;
            const bool next = std::find(beside.begin(), beside.end(), q) != beside.end();
            if (tri_Distance(m_X[q], mid) > reach && !next) continue;
            if (Dot(Sub(m_X[q], mid), e2) <= 0.0 && !next) continue;
            const double d = tri_Distance(m_X[q], p);
            if (d < 0.5 * rho) close.emplace_back(d, q);
            else others.emplace_back(-LeastAngle(xa, xb, m_X[q]), q);
        }
        std::sort(close.begin(), close.end());
        std::sort(others.begin(), others.end());
        for (const auto& [d, q] : close)
            if (Fits(a, b, q, m_X[q], n, e1, e2, mid, sides, nodes, least, across)) return Make(a, b, q);
        // A new point no nearer than a third of the size to the front's sides.
        if (close.empty() && Fits(a, b, -1, p, n, e1, e2, mid, sides, nodes, least, across)) {
            bool room = true;
            for (const auto& [u, v] : sides)
                if (!(u == a && v == b) && SegmentDistance(p, m_X[u], m_X[v]) < 0.35 * rho) room = false;
            if (room) return Make(a, b, NewNode(p));
        }
        // The best of the others by the triangle they make: a step over the whole front checks
        // no more than these.
        if (others.size() > kMostOthers) others.resize(kMostOthers);
        for (const auto& [q0, q] : others)
            if (Fits(a, b, q, m_X[q], n, e1, e2, mid, sides, nodes, least, across)) return Make(a, b, q);
        return false;
    }

    bool Make(int a, int b, int c) {
        Drop(a, b);
        m_Triangles.push_back({a, b, c});
        for (auto [x, y] : {std::pair<int, int>{a, b}, std::pair<int, int>{b, c}, std::pair<int, int>{c, a}})
            ++m_Used[Key(x, y)];
        // The triangle's side b -> c closes a front side b -> c, or is one the other way.
        if (m_Alive.count({b, c})) Drop(b, c);
        else Push(c, b, 0);
        if (m_Alive.count({c, a})) Drop(c, a);
        else Push(a, c, 0);
        return true;
    }
};

// Classifications beside a loop that, all agreeing, tell its turn: each asks the kernel about
// the whole face, so a face of hundreds of holes asked 32 times round each spent its time here.
constexpr int kUnanimousVotes = 6;

// The loop's turn: +1 when the face lies on the left of its sides seen from the surface's
// normal, -1 on the right, 0 when the face's classification of points beside its sides does
// not tell. Points round the loop are asked until kUnanimousVotes agree with none against;
// once one disagrees, all are asked and the majority tells.
int LoopTurn(const gml_FaceGI& face, const tri_FaceSurface& surface, const std::vector<gsl_Point>& points,
             const std::vector<int>& loop) {
    int votes = 0;
    bool split = false;
    const std::size_t step = std::max<std::size_t>(1, loop.size() / 16);
    for (std::size_t i = 0; i < loop.size() && (split || std::abs(votes) < kUnanimousVotes); i += step) {
        // Beside a boundary point, along the normal's turn of the loop's way there: a chord's
        // middle on a circle of three points lies too far inside it to classify points by.
        const std::size_t m = loop.size();
        const V a = tri_Of(points[loop[(i + m - 1) % m]]), b = tri_Of(points[loop[(i + 1) % m]]);
        const double L = 0.5 * tri_Distance(a, b);
        const V at = tri_Of(points[loop[i]]);
        V n;
        if (!surface.Normal(at, n) || !(L > 0.0)) continue;
        const V left = Unit(Cross(n, Sub(b, a)));
        for (double s : {0.2, -0.2}) {
            // A classification on a large spline face takes seconds: an interrupt is heeded
            // before each.
            cmdC_WIP::Get().CheckInterrupt(kSource, __LINE__);
            V q;
            if (!surface.ProjectNear(Plus(at, Times(left, s * L)), at, q)) continue;
            const gsl_Point g(q[0], q[1], q[2]);
            const int in = face.PointContainment(&g);
            // Inside on the left, or outside on the right, says left.
            const int vote = in == 0 ? (s > 0 ? 1 : -1) : in == 1 ? (s > 0 ? -1 : 1) : 0;
            split = split || (vote != 0 && votes != 0 && (vote > 0) != (votes > 0));
            votes += vote;
        }
    }
    return votes > 0 ? 1 : votes < 0 ? -1 : 0;
}

// The turn of a loop of a plane face from the loops' own areas about the plane's normal: the
// outer loop (the largest) has the face inside it, on its left where it runs anticlockwise; the
// others have it outside. For a face too narrow beside its boundary for the points LoopTurn
// tries (a sliver thinner than its sides are long), 0 when the plane's normal or the loops'
// areas cannot be had.
int PlaneLoopTurn(const tri_FaceSurface& surface, const std::vector<gsl_Point>& points,
                  const std::vector<std::vector<int>>& loops, std::size_t which) {
    V n;
    if (loops[which].empty() || !surface.Normal(tri_Of(points[loops[which].front()]), n)) return 0;
    auto area = [&](const std::vector<int>& loop) {
        V sum{0.0, 0.0, 0.0};
        const V o = tri_Of(points[loop.front()]);
        for (std::size_t i = 0; i < loop.size(); ++i)
            sum = Plus(sum, Cross(Sub(tri_Of(points[loop[i]]), o), Sub(tri_Of(points[loop[(i + 1) % loop.size()]]), o)));
        return 0.5 * Dot(sum, n);
    };
    const double own = area(loops[which]);
    bool outer = true;
    for (std::size_t k = 0; k < loops.size(); ++k)
        if (k != which && std::fabs(area(loops[k])) >= std::fabs(own)) outer = false;
    if (!(std::fabs(own) > 0.0)) return 0;
    return (own > 0.0) == outer ? 1 : -1;
}

}  // namespace

bool tri_FrontFaceRoad::Mesh(double size, std::string& why) {
    if (!Start(size, why)) return false;
    std::vector<gsl_Point> points;
    std::vector<std::vector<int>> chains;
    std::vector<std::vector<std::array<gsl_Point, 3>>> between;
    if (!tri_FaceBoundaryPoints(m_Face, size, m_Sag, m_Seeds, points, chains, why, &between)) return false;
    const std::vector<std::vector<int>> loops = tri_FaceLoops(chains);
    if (loops.empty()) {
        why = "the front has no closed loops of boundary points to start from";
        return false;
    }
    // The curve's points along each boundary side, by its ends, for the check of what the front
    // made.
    std::map<std::pair<int, int>, std::array<gsl_Point, 3>> curveOf;
    for (std::size_t c = 0; c < chains.size(); ++c)
        for (std::size_t k = 0; k + 1 < chains[c].size(); ++k)
            curveOf.emplace(std::minmax(chains[c][k], chains[c][k + 1]), between[c][k]);
    // The face's area, for the check of what the front made and for its budgets of triangles.
    const double faceArea = m_Face->GetArea(kAreaAccuracy);
    const bool planar = !m_Face->IsMultiFace() && m_Face->Type() == 1;
    const tri_FaceSurface surface(*m_Face);
    // The front with its inside held to the sag at the boundary's largest bend, no finer than
    // `smallest`.
    auto grow = [&](double smallest, std::string& why) {
        const double inside = tri_InsideSize(m_Face, points, size, m_Sag, smallest);
        const tri_FaceSizeField want(*m_Face, size, m_Sag, inside, points, chains, &surface, m_Limit);
        // The grid's first cubes at the boundary's finest spacing: its sides go first, each step
        // looking a few of its own lengths about.
        double finest = inside;
        for (double s : want.Spacing())
            if (s > 0.0) finest = std::min(finest, s);
        Front front(surface, want, points, finest);
        // A singular point not on the boundary (a cone's apex inside the face). A virtual face of
        // several has no one surface to have one (and refuses the question).
        gsl_Point pole;
        if (!m_Face->IsMultiFace() && m_Face->HasSingularity() && tri_PolarFaceRoad(m_Face, size, m_Sag, m_Seeds).SingularPoint(pole) &&
            std::none_of(points.begin(), points.end(), [&](const gsl_Point& q) { return q.GetDistance(pole) <= 1e-6 * size; }))
            front.AddPole(tri_Of(pole));
        std::vector<tri_BoundarySide> sides;
        for (std::size_t l = 0; l < loops.size(); ++l) {
            const std::vector<int>& loop = loops[l];
            int turn = LoopTurn(*m_Face, surface, points, loop);
            if (turn == 0 && planar) turn = PlaneLoopTurn(surface, points, loops, l);
            if (turn == 0) {
                why = "the side of a boundary loop the face lies on cannot be told";
                return false;
            }
            for (std::size_t i = 0; i < loop.size(); ++i) {
                int a = loop[i], b = loop[(i + 1) % loop.size()];
                if (turn < 0) std::swap(a, b);
                front.AddSide(a, b);
                const auto curve = curveOf.find(std::minmax(a, b));
                if (curve != curveOf.end()) {
                    sides.push_back({a, b, curve->second});
                } else {
                    const gsl_Point middle(points[a], points[b]);
                    sides.push_back({a, b, {middle, middle, middle}});
                }
            }
        }
        // Four times the triangles of the face's area at its least size, the boundary's spacing or a
        // quarter of the inside's size.
        double least = 0.25 * inside;
        for (double s : want.Spacing()) least = std::min(least, s);
        const double most = 4.0 * tri_TrianglesInArea(faceArea, least) + 100.0 * static_cast<double>(points.size()) + 1000.0;
        if (!front.Run(std::isfinite(most) ? static_cast<std::size_t>(std::min(most, 4e6)) : 4000000, why)) return false;

        const std::size_t boundary = points.size();
        tri_SurfaceRemesher r(surface, std::move(front.Nodes()), std::move(front.Triangles()));
        for (std::size_t n = 0; n < boundary; ++n) r.Fix(static_cast<int>(n));
        r.Improve(kImproveRounds);
        if (const int stray = r.StrayTriangles(kKeptAcross)) {
            why = std::to_string(stray) + " triangle" + (stray > 1 ? "s" : "") + " of the front stray from the face's surface";
            return false;
        }
        // The closing triangles are taken whatever their shape; one the flips left flat goes back.
        if (!(r.SmallestAngle() > 1e-3)) {
            why = "the front left a triangle of no area";
            return false;
        }
        std::vector<int> onBoundary(boundary);
        std::iota(onBoundary.begin(), onBoundary.end(), 0);
        std::vector<int> renumber;
        if (!Finish(r, onBoundary, why, &surface, &renumber)) return false;
        // What the front made, checked before the face is called meshed: triangles that leave a
        // side open, cover one twice or fold over, or hold more area than the face and its
        // boundary's chords (a hole covered, a loop's wrong side filled) are refused here, rather
        // than left for the part's surface check to find it open.
        for (tri_BoundarySide& s : sides) {
            s.a = renumber[static_cast<std::size_t>(s.a)], s.b = renumber[static_cast<std::size_t>(s.b)];
            if (s.a < 0 || s.b < 0) {
                why = "the front left a boundary node out of its triangles";
                Drop();
                return false;
            }
        }
        if (!tri_CoversFace(Nodes(), Triangles(), sides, faceArea, planar, "the front's triangles", why,
                            BoundaryTolerance(*m_Face))) {
            Drop();
            return false;
        }
        return true;
    };
    if (grow(m_SmallestSize, why)) return true;
    // Where the smallest size raised the inside and that front did not close (a torus whose
    // tube is thinner than it), the finer inside the bend asks for, on a face that holds few
    // enough triangles at it (not a face whose one corner bends a thousand times its rest).
    const double finer = tri_InsideSize(m_Face, points, size, m_Sag);
    if (!(finer < tri_InsideSize(m_Face, points, size, m_Sag, m_SmallestSize))) return false;
    if (!(tri_TrianglesInArea(faceArea, finer) <= kMostFinerTriangles)) return false;
    std::string again;
    if (grow(0.0, again)) return true;
    why += "; at the finer size its bend asks for: " + again;
    return false;
}
