#include "pmj/impl/pmj_PlaneNeedles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "dtr/impl/dtr_ExactPredicates.h"
#include "gml/impl/gml_FaceGI.h"
#include "pmj/impl/pmj_SagSplits.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"

namespace {

// Rounds of easing: each eases the needles the last one left or made.
constexpr int kRounds = 8;
// Steps of the walk from a needle to the triangle that holds its new node.
constexpr int kMostSteps = 64;
// A new node stands at least this share of the smallest size off every node of its cavity.
constexpr double kClearShare = 0.5;
// Passes of the swaps after each round.
constexpr int kFlipPasses = 4;
// Passes of the search that moves the nodes put in.
constexpr int kSmoothPasses = 2;
// The turns off a needle's middle perpendicular its node is tried at (radians).
constexpr double kTurns[] = {0.0, -0.35, 0.35, -0.7, 0.7, -1.05, 1.05};
// A cavity's fan is kept when its smallest angle is larger than the cavity's by this (degrees).
constexpr double kGain = 0.05;

struct P2 {
    double x, y;
};

// Whether a, b, c turn counter-clockwise, exactly (collinear corners do not).
bool Left(const P2& a, const P2& b, const P2& c) { return dtr_ExactPredicates::Orient(a.x, a.y, b.x, b.y, c.x, c.y) > 0; }
double Cross(const P2& a, const P2& b, const P2& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
double Dist(const P2& a, const P2& b) { return std::hypot(a.x - b.x, a.y - b.y); }
// The smallest angle as the quality stage measures it.
double SmallestAngle(const P2& a, const P2& b, const P2& c) {
    return tri_SmallestAngle(gsl_Point(a.x, a.y, 0.0), gsl_Point(b.x, b.y, 0.0), gsl_Point(c.x, c.y, 0.0));
}

std::uint64_t Key(int a, int b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

class Easer {
public:
    Easer(std::vector<gsl_Point>& nodes, std::vector<std::array<int, 4>>& elements, double smallest)
        : m_Nodes(nodes), m_Elements(elements), m_Smallest(smallest) {}

    // The plane's frame from the triangles' own turn; false for a mesh of no area.
    bool Frame() {
        double n[3] = {0, 0, 0};
        for (const auto& e : m_Elements) {
            const gsl_Point &a = m_Nodes[e[0]], &b = m_Nodes[e[1]], &c = m_Nodes[e[2]];
            const double u[3] = {b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
            const double w[3] = {c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()};
            n[0] += u[1] * w[2] - u[2] * w[1];
            n[1] += u[2] * w[0] - u[0] * w[2];
            n[2] += u[0] * w[1] - u[1] * w[0];
        }
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(len > 0.0)) return false;
        for (double& c : n) c /= len;
        // e1 across the normal's largest component, e2 = n x e1: triangles turned along n run
        // counter-clockwise in (e1, e2).
        double t[3] = {0, 0, 0};
        t[std::fabs(n[0]) < 0.9 ? 0 : 1] = 1.0;
        const double d = t[0] * n[0] + t[1] * n[1] + t[2] * n[2];
        for (int k = 0; k < 3; ++k) m_E1[k] = t[k] - d * n[k];
        const double l1 = std::sqrt(m_E1[0] * m_E1[0] + m_E1[1] * m_E1[1] + m_E1[2] * m_E1[2]);
        for (double& c : m_E1) c /= l1;
        m_E2[0] = n[1] * m_E1[2] - n[2] * m_E1[1];
        m_E2[1] = n[2] * m_E1[0] - n[0] * m_E1[2];
        m_E2[2] = n[0] * m_E1[1] - n[1] * m_E1[0];
        m_Origin = m_Nodes[m_Elements.front()[0]];
        for (const gsl_Point& p : m_Nodes) m_Plane.push_back(ToPlane(p));
        // Every triangle must turn the one way for the cavities' tests to hold.
        for (const auto& e : m_Elements)
            if (!Left(m_Plane[e[0]], m_Plane[e[1]], m_Plane[e[2]])) return false;
        return true;
    }

    // The seeds' chords whose sides stay.
    void Keep(const std::vector<std::array<gsl_Point, 2>>& chords) { m_Kept = SidesAtChords(m_Nodes, chords, 1e-3 * m_Smallest); }

    int Run(double degrees, int most) {
        int added = 0;
        m_First = static_cast<int>(m_Nodes.size());
        // The sides are listed once: the cavities and swaps keep the list as they change the
        // triangles.
        Sides();
        for (int round = 0; round < kRounds && added < most; ++round) {
            const int now = Round(degrees, most - added);
            if (now == 0) break;
            added += now;
            Smooth();
            Flips();
        }
        return added;
    }

private:
    std::vector<gsl_Point>& m_Nodes;
    std::vector<std::array<int, 4>>& m_Elements;
    double m_Smallest;
    double m_E1[3] = {0, 0, 0}, m_E2[3] = {0, 0, 0};
    gsl_Point m_Origin;
    std::vector<P2> m_Plane;
    // The triangle on the left of each directed side (the side as the triangle runs it).
    std::unordered_map<std::uint64_t, int> m_Left;
    int m_First = 0;  // the first node put in here
    std::set<std::pair<int, int>> m_Kept;  // the seeds' chords, as node pairs

    P2 ToPlane(const gsl_Point& p) const {
        const double d[3] = {p.X() - m_Origin.X(), p.Y() - m_Origin.Y(), p.Z() - m_Origin.Z()};
        return {d[0] * m_E1[0] + d[1] * m_E1[1] + d[2] * m_E1[2], d[0] * m_E2[0] + d[1] * m_E2[1] + d[2] * m_E2[2]};
    }
    gsl_Point FromPlane(const P2& p) const {
        return gsl_Point(m_Origin.X() + p.x * m_E1[0] + p.y * m_E2[0], m_Origin.Y() + p.x * m_E1[1] + p.y * m_E2[1],
                         m_Origin.Z() + p.x * m_E1[2] + p.y * m_E2[2]);
    }
    const P2& At(int n) const { return m_Plane[static_cast<std::size_t>(n)]; }

    void Sides() {
        m_Left.clear();
        for (std::size_t t = 0; t < m_Elements.size(); ++t)
            for (int k = 0; k < 3; ++k) m_Left[Key(m_Elements[t][k], m_Elements[t][(k + 1) % 3])] = static_cast<int>(t);
    }
    // The triangle across side k of t; -1 at the boundary, and at a seeds' chord inside the face.
    int Across(int t, int k) const {
        const auto& e = m_Elements[static_cast<std::size_t>(t)];
        if (!m_Kept.empty() && m_Kept.count({std::min(e[k], e[(k + 1) % 3]), std::max(e[k], e[(k + 1) % 3])})) return -1;
        const auto it = m_Left.find(Key(e[(k + 1) % 3], e[k]));
        return it == m_Left.end() ? -1 : it->second;
    }
    bool InCircle(int t, const P2& p) const {
        const auto& e = m_Elements[static_cast<std::size_t>(t)];
        const P2 &a = At(e[0]), &b = At(e[1]), &c = At(e[2]);
        return dtr_ExactPredicates::InCircle(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y) > 0;
    }

    // The places the needle t may get its node: on the middle perpendicular of its shortest
    // side, towards its third corner, and turned off it (kTurns), from as far in as an
    // equilateral triangle on that side would reach (no nearer than the smallest size) doubling
    // out to its circumcentre. None where
    // it has no need of one: its sides all shorter than the smallest size, or its smallest angle
    // at a corner of the face's boundary, which no node inside changes.
    std::vector<P2> Places(int t) const {
        const auto& e = m_Elements[static_cast<std::size_t>(t)];
        int k = 0;
        double shortest = 1e300;
        for (int j = 0; j < 3; ++j) {
            const double l = Dist(At(e[j]), At(e[(j + 1) % 3]));
            if (l < shortest) shortest = l, k = j;
        }
        const int a = e[k], b = e[(k + 1) % 3], c = e[(k + 2) % 3];
        if (Across(t, (k + 1) % 3) < 0 && Across(t, (k + 2) % 3) < 0) return {};
        const P2 &A = At(a), &B = At(b), &C = At(c);
        const double area2 = Cross(A, B, C);
        if (!(area2 > 0.0) || !(shortest > 0.0)) return {};
        const double radius = shortest * Dist(B, C) * Dist(A, C) / (2.0 * area2);
        if (std::max(Dist(B, C), Dist(A, C)) < m_Smallest) return {};
        const double toCentre = std::sqrt(std::max(0.0, radius * radius - 0.25 * shortest * shortest));
        const P2 mid{(A.x + B.x) / 2.0, (A.y + B.y) / 2.0};
        // Inward: c is on the left of a -> b.
        const double nx = -(B.y - A.y) / shortest, ny = (B.x - A.x) / shortest;
        // Off the perpendicular too, turned either way: a node on it, where a second one is
        // to go between it and the side, leaves that one no room but on the line to it.
        const double ux = (B.x - A.x) / shortest, uy = (B.y - A.y) / shortest;
        std::vector<P2> places;
        for (double h = std::max(0.5 * std::sqrt(3.0) * shortest, m_Smallest);; h *= 2.0) {
            const double d = std::min(h, toCentre);
            for (const double turn : kTurns) {
                const double along = std::cos(turn), across = std::sin(turn);
                places.push_back({mid.x + d * (along * nx + across * ux), mid.y + d * (along * ny + across * uy)});
            }
            if (h >= toCentre) break;
        }
        return places;
    }

    // The triangle holding p, walked to from t; -1 when the walk leaves the face or goes on
    // too long.
    int Locate(int t, const P2& p) const {
        for (int step = 0; step < kMostSteps && t >= 0; ++step) {
            const auto& e = m_Elements[static_cast<std::size_t>(t)];
            int out = -1;
            for (int k = 0; k < 3 && out < 0; ++k)
                if (dtr_ExactPredicates::Orient(At(e[k]).x, At(e[k]).y, At(e[(k + 1) % 3]).x, At(e[(k + 1) % 3]).y, p.x, p.y) < 0) out = k;
            if (out < 0) return t;
            t = Across(t, out);
        }
        return -1;
    }

    // A node p tried in by its Delaunay cavity from the triangle t holding it: the triangles
    // whose circumcircle holds p, within the face's boundary, and the cavity's outline, each side
    // as its triangle runs it, for the fan from p.
    struct Trial {
        bool ok = false;
        double before = 180.0, after = 180.0;  // the cavity's smallest angle, and the fan's
        P2 p{0.0, 0.0};
        std::vector<int> cavity;
        std::vector<std::array<int, 2>> outline;
    };

    // Not ok where the cavity would take a triangle already changed this round, or the fan would
    // turn a triangle over or put p within half the smallest size of a node.
    Trial Try(int t, const P2& p, const std::vector<char>& touched) const {
        Trial trial;
        trial.p = p;
        trial.cavity = {t};
        std::vector<int> stack{t};
        std::unordered_set<int> in{t};
        while (!stack.empty()) {
            const int s = stack.back();
            stack.pop_back();
            for (int k = 0; k < 3; ++k) {
                const int nb = Across(s, k);
                if (nb < 0 || in.count(nb) || !InCircle(nb, p)) continue;
                in.insert(nb);
                trial.cavity.push_back(nb);
                stack.push_back(nb);
            }
        }
        for (int s : trial.cavity) {
            if (touched[static_cast<std::size_t>(s)]) return trial;
            const auto& e = m_Elements[static_cast<std::size_t>(s)];
            trial.before = std::min(trial.before, SmallestAngle(At(e[0]), At(e[1]), At(e[2])));
        }
        for (int s : trial.cavity)
            for (int k = 0; k < 3; ++k) {
                const int nb = Across(s, k);
                if (nb >= 0 && in.count(nb)) continue;
                const auto& e = m_Elements[static_cast<std::size_t>(s)];
                const int a = e[k], b = e[(k + 1) % 3];
                const P2 &A = At(a), &B = At(b);
                if (!Left(A, B, p)) return trial;
                if (Dist(A, p) < kClearShare * m_Smallest) return trial;
                trial.after = std::min(trial.after, SmallestAngle(A, B, p));
                trial.outline.push_back({a, b});
            }
        // A cavity of n triangles has n + 2 sides round it; any other count is a cavity round a
        // triangle it does not take, which the fan would cover twice.
        trial.ok = trial.outline.size() == trial.cavity.size() + 2;
        return trial;
    }

    void Commit(const Trial& trial, std::vector<char>& touched) {
        const int m = static_cast<int>(m_Nodes.size());
        m_Nodes.push_back(FromPlane(trial.p));
        m_Plane.push_back(trial.p);
        for (int s : trial.cavity)
            for (int k = 0; k < 3; ++k) {
                const auto& e = m_Elements[static_cast<std::size_t>(s)];
                m_Left.erase(Key(e[k], e[(k + 1) % 3]));
            }
        // The cavity's slots first, then new ones.
        for (std::size_t i = 0; i < trial.outline.size(); ++i) {
            const std::array<int, 4> made{trial.outline[i][0], trial.outline[i][1], m, -1};
            int slot = 0;
            if (i < trial.cavity.size()) {
                slot = trial.cavity[i];
                m_Elements[static_cast<std::size_t>(slot)] = made;
            } else {
                slot = static_cast<int>(m_Elements.size());
                m_Elements.push_back(made);
                touched.push_back(0);
            }
            touched[static_cast<std::size_t>(slot)] = 1;
            for (int k = 0; k < 3; ++k) m_Left[Key(made[k], made[(k + 1) % 3])] = slot;
        }
    }

    // Each node put in moved where the smallest angle of its triangles is largest: a pattern
    // search from it in steps of a quarter of its nearest neighbour's distance, halved in turn,
    // a move kept only where every triangle at the node still turns the one way and the node
    // stays half the smallest size off its neighbours.
    void Smooth() {
        std::vector<std::vector<int>> fans(m_Nodes.size() - static_cast<std::size_t>(m_First));
        for (std::size_t t = 0; t < m_Elements.size(); ++t)
            for (int k = 0; k < 3; ++k)
                if (m_Elements[t][k] >= m_First) fans[static_cast<std::size_t>(m_Elements[t][k] - m_First)].push_back(static_cast<int>(t));
        for (int pass = 0; pass < kSmoothPasses; ++pass)
            for (std::size_t i = 0; i < fans.size(); ++i) {
                const int n = m_First + static_cast<int>(i);
                const auto worst = [&](const P2& at) {
                    double smallest = 180.0;
                    for (int t : fans[i]) {
                        const auto& e = m_Elements[static_cast<std::size_t>(t)];
                        P2 c[3];
                        for (int k = 0; k < 3; ++k) {
                            c[k] = e[k] == n ? at : At(e[k]);
                            if (e[k] != n && Dist(c[k], at) < kClearShare * m_Smallest) return -1.0;
                        }
                        if (!Left(c[0], c[1], c[2])) return -1.0;
                        smallest = std::min(smallest, SmallestAngle(c[0], c[1], c[2]));
                    }
                    return smallest;
                };
                double nearest = 1e300;
                for (int t : fans[i])
                    for (int k = 0; k < 3; ++k)
                        if (m_Elements[static_cast<std::size_t>(t)][k] != n)
                            nearest = std::min(nearest, Dist(At(n), At(m_Elements[static_cast<std::size_t>(t)][k])));
                P2 at = At(n);
                double best = worst(at);
                for (double step = 0.25 * nearest; step > 0.01 * nearest; step *= 0.5) {
                    bool moved = true;
                    while (moved) {
                        moved = false;
                        for (const auto& [dx, dy] : {std::pair{1.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}}) {
                            const P2 q{at.x + step * dx, at.y + step * dy};
                            const double w = worst(q);
                            if (w > best + kGain) best = w, at = q, moved = true;
                        }
                    }
                }
                m_Plane[static_cast<std::size_t>(n)] = at;
                m_Nodes[static_cast<std::size_t>(n)] = FromPlane(at);
            }
    }

    // The sides of the triangles at the nodes put in swapped where the two triangles' smallest
    // angle grows.
    void Flips() {
        for (int pass = 0; pass < kFlipPasses; ++pass) {
            int flipped = 0;
            std::vector<char> touched(m_Elements.size(), 0);
            for (std::size_t t1 = 0; t1 < m_Elements.size(); ++t1)
                for (int k = 0; k < 3; ++k) {
                    if (touched[t1]) break;
                    const auto e1 = m_Elements[t1];
                    if (e1[0] < m_First && e1[1] < m_First && e1[2] < m_First) break;
                    const int a = e1[k], b = e1[(k + 1) % 3], c = e1[(k + 2) % 3];
                    const int t2 = Across(static_cast<int>(t1), k);
                    if (t2 < 0 || touched[static_cast<std::size_t>(t2)]) continue;
                    const auto e2 = m_Elements[static_cast<std::size_t>(t2)];
                    int d = -1;
                    for (int j = 0; j < 3; ++j)
                        if (e2[j] != a && e2[j] != b) d = e2[j];
                    if (d < 0) continue;
                    if (m_Left.count(Key(c, d)) || m_Left.count(Key(d, c))) continue;
                    const P2 &A = At(a), &B = At(b), &C = At(c), &D = At(d);
                    // The new triangles a-d-c and b-c-d must both turn the one way.
                    if (!Left(A, D, C) || !Left(B, C, D)) continue;
                    const double before = std::min(SmallestAngle(A, B, C), SmallestAngle(B, A, D));
                    const double after = std::min(SmallestAngle(A, D, C), SmallestAngle(B, C, D));
                    if (!(after > before + kGain)) continue;
                    m_Elements[t1] = {a, d, c, -1};
                    m_Elements[static_cast<std::size_t>(t2)] = {b, c, d, -1};
                    m_Left.erase(Key(a, b));
                    m_Left.erase(Key(b, a));
                    for (const auto& [x, y] : {std::pair{a, d}, {d, c}, {c, a}}) m_Left[Key(x, y)] = static_cast<int>(t1);
                    for (const auto& [x, y] : {std::pair{b, c}, {c, d}, {d, b}}) m_Left[Key(x, y)] = t2;
                    touched[t1] = touched[static_cast<std::size_t>(t2)] = 1;
                    ++flipped;
                }
            if (flipped == 0) break;
        }
    }

    int Round(double degrees, int most) {
        std::vector<std::pair<double, int>> needles;
        for (std::size_t t = 0; t < m_Elements.size(); ++t) {
            const auto& e = m_Elements[t];
            const double angle = SmallestAngle(At(e[0]), At(e[1]), At(e[2]));
            if (angle < degrees) needles.push_back({angle, static_cast<int>(t)});
        }
        if (needles.empty()) return 0;
        std::sort(needles.begin(), needles.end());
        std::vector<char> touched(m_Elements.size(), 0);
        int added = 0;
        for (const auto& [angle, t] : needles) {
            if (added >= most) break;
            if (touched[static_cast<std::size_t>(t)]) continue;
            // Of the places, the one whose fan's smallest angle is largest, kept when the fan
            // does better than the triangles it replaces (a node near a boundary side it cannot
            // split can leave a sharper corner there).
            Trial best;
            for (const P2& p : Places(t)) {
                const int holder = Locate(t, p);
                if (holder < 0 || touched[static_cast<std::size_t>(holder)]) continue;
                Trial trial = Try(holder, p, touched);
                if (trial.ok && trial.after > trial.before + kGain && (!best.ok || trial.after > best.after))
                    best = std::move(trial);
            }
            if (!best.ok) continue;
            Commit(best, touched);
            ++added;
        }
        return added;
    }
};

}  // namespace

int EasePlaneNeedles(const gml_FaceGI& face, std::vector<gsl_Point>& nodes, std::vector<std::array<int, 4>>& elements,
                     const std::vector<std::array<gsl_Point, 2>>& seedChords, double smallest, double degrees, int most) {
    if (face.Type() != 1 || !(smallest > 0.0) || most <= 0 || elements.empty()) return 0;
    bool needled = false;
    for (const auto& e : elements) {
        if (e[3] >= 0) return 0;
        needled = needled || tri_SmallestAngle(nodes[e[0]], nodes[e[1]], nodes[e[2]]) < degrees;
    }
    // Most faces have none: they are left before any of the work below.
    if (!needled) return 0;
    Easer easer(nodes, elements, smallest);
    if (!easer.Frame()) return 0;
    easer.Keep(seedChords);
    return easer.Run(degrees, most);
}
