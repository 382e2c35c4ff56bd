#include "pmj/impl/pmj_SagSplits.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "app/gsl/gsl_Vector.h"
#include "gml/impl/gml_FaceGI.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"

namespace {

// Rounds of splits: each halves the sides that still sag.
constexpr int kRounds = 4;
// Sides whose ends' normals show a sag below this share of the limit are not measured.
constexpr double kMeasuredShare = 0.5;
// The smallest angle a split keeps (degrees) where the triangles it splits had more.
constexpr double kGoodAngle = 25.0;
// A swap is made when it raises the smaller angle by more than this (degrees; a thousandth of a
// radian).
constexpr double kSwapGain = 1e-3 * 180.0 / 3.14159265358979323846;

using Side = std::pair<int, int>;
Side Key(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

gsl_Vector Normal(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) {
    return gsl_Vector(a, b).Cross(gsl_Vector(a, c));
}

class Splitter {
public:
    Splitter(const gml_FaceGI& face, std::vector<gsl_Point>& nodes, std::vector<std::array<int, 4>>& elements,
             double sag, double shortest)
        : m_Face(face), m_Nodes(nodes), m_Elements(elements), m_Sag(sag), m_Shortest(shortest) {}

    void Protect(const std::vector<std::array<gsl_Point, 2>>& chords) { m_Protected = SidesAtChords(m_Nodes, chords, 1e-3 * m_Shortest); }

    int Run(int most) {
        int added = 0;
        for (int round = 0; round < kRounds && added < most; ++round) {
            const int now = Round(most - added);
            if (now == 0) break;
            added += now;
            Swaps();
        }
        return added;
    }

private:
    const gml_FaceGI& m_Face;
    std::vector<gsl_Point>& m_Nodes;
    std::vector<std::array<int, 4>>& m_Elements;
    double m_Sag, m_Shortest;
    std::set<Side> m_Protected;
    std::vector<gsl_Vector> m_NodeNormals;  // the face's, by node (zero where it has none)
    std::vector<int> m_New;                 // the nodes the splits made

    const gsl_Vector& NodeNormal(int n) {
        if (m_NodeNormals.size() < m_Nodes.size()) m_NodeNormals.resize(m_Nodes.size(), gsl_Vector(0, 0, 0)), m_Known.resize(m_Nodes.size(), 0);
        if (!m_Known[n]) {
            gsl_Vector v;
            if (m_Face.EvaluateNormal(v, m_Nodes[n]) && v.SquaredLength() > 0.0) m_NodeNormals[n] = v.NormalizedCopy();
            m_Known[n] = 1;
        }
        return m_NodeNormals[n];
    }
    std::vector<char> m_Known;

    // The triangles on each side, by their index, with the side's place in each.
    std::map<Side, std::vector<int>> SidesOf() const {
        std::map<Side, std::vector<int>> sides;
        for (std::size_t t = 0; t < m_Elements.size(); ++t)
            for (int k = 0; k < 3; ++k) sides[Key(m_Elements[t][k], m_Elements[t][(k + 1) % 3])].push_back(static_cast<int>(t));
        return sides;
    }

    // How far the side's middle stands off the face, with its foot there; negative when it has
    // none on the face.
    double Off(int a, int b, gsl_Point& foot) const {
        const gsl_Point& p = m_Nodes[a];
        const gsl_Point& q = m_Nodes[b];
        const gsl_Point mid((p.X() + q.X()) / 2, (p.Y() + q.Y()) / 2, (p.Z() + q.Z()) / 2);
        m_Face.ProjectOntoSurf(mid, foot);
        const double off = mid.GetDistance(foot);
        return std::isfinite(off) && off < 0.5 * p.GetDistance(q) ? off : -1.0;
    }

    // Splits the sagging sides, the worst first, each pair of triangles once a round.
    int Round(int most) {
        const std::map<Side, std::vector<int>> sides = SidesOf();
        struct Candidate {
            double off;
            Side side;
            gsl_Point foot;
        };
        std::vector<Candidate> candidates;
        for (const auto& [side, tris] : sides) {
            if (tris.size() != 2 || m_Protected.count(side)) continue;
            const gsl_Point &p = m_Nodes[side.first], &q = m_Nodes[side.second];
            const double length = p.GetDistance(q);
            if (!(length >= 2.0 * m_Shortest)) continue;
            // A chord of a bend of radius r sags l^2 / (8 r), its ends' normals l / r apart.
            const gsl_Vector &na = NodeNormal(side.first), &nb = NodeNormal(side.second);
            if (na.SquaredLength() > 0.0 && nb.SquaredLength() > 0.0) {
                const double apart = std::acos(std::clamp(na.Dot(nb), -1.0, 1.0));
                if (length * apart / 8.0 < kMeasuredShare * m_Sag) continue;
            }
            gsl_Point foot;
            const double off = Off(side.first, side.second, foot);
            if (off > m_Sag) candidates.push_back({off, side, foot});
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.off > b.off; });
        std::vector<char> touched(m_Elements.size(), 0);
        int added = 0;
        for (const Candidate& c : candidates) {
            if (added >= most) break;
            const std::vector<int>& tris = sides.at(c.side);
            if (touched[tris[0]] || touched[tris[1]]) continue;
            // The foot is the surface's: a side beside the face's boundary can have it outside.
            if (m_Face.PointContainment(&c.foot) == 1) continue;
            if (Split(c.side, tris[0], tris[1], c.foot)) {
                touched[tris[0]] = touched[tris[1]] = 1;
                ++added;
            }
        }
        return added;
    }

    // The side a-b of triangle t, turned as t runs: its third corner in `apex`; false when t has
    // no such side.
    bool Apex(int t, int a, int b, int& apex, bool& forward) const {
        const auto& e = m_Elements[t];
        for (int k = 0; k < 3; ++k) {
            if (e[k] == a && e[(k + 1) % 3] == b) return apex = e[(k + 2) % 3], forward = true, true;
            if (e[k] == b && e[(k + 1) % 3] == a) return apex = e[(k + 2) % 3], forward = false, true;
        }
        return false;
    }

    // Both triangles on the side replaced by two each through the new node at `foot`, when each
    // new one turns as the one it replaces.
    bool Split(const Side& side, int t1, int t2, const gsl_Point& foot) {
        int c = -1, d = -1;
        bool f1 = false, f2 = false;
        if (!Apex(t1, side.first, side.second, c, f1) || !Apex(t2, side.first, side.second, d, f2) || f1 == f2) return false;
        // t1 runs a -> b -> c, t2 b -> a -> d.
        const int a = f1 ? side.first : side.second, b = f1 ? side.second : side.first;
        const int m = static_cast<int>(m_Nodes.size());
        const gsl_Vector n1 = Normal(m_Nodes[a], m_Nodes[b], m_Nodes[c]), n2 = Normal(m_Nodes[b], m_Nodes[a], m_Nodes[d]);
        const std::array<std::array<int, 3>, 4> made = {{{a, m, c}, {m, b, c}, {b, m, d}, {m, a, d}}};
        // The new triangles keep the old ones' smallest angle, or the good angle where the old
        // ones had more: a split beside a boundary node's fan that leaves a needle there gives the
        // tetrahedra on it more than the round's chords took from the volume.
        const double keep = std::min(kGoodAngle, std::min(tri_SmallestAngle(m_Nodes[a], m_Nodes[b], m_Nodes[c]),
                                                          tri_SmallestAngle(m_Nodes[b], m_Nodes[a], m_Nodes[d])));
        m_Nodes.push_back(foot);
        for (int k = 0; k < 4; ++k) {
            const auto& x = made[k];
            const gsl_Vector n = Normal(m_Nodes[x[0]], m_Nodes[x[1]], m_Nodes[x[2]]);
            if (!(n.Dot(k < 2 ? n1 : n2) > 0.0) ||
                tri_SmallestAngle(m_Nodes[x[0]], m_Nodes[x[1]], m_Nodes[x[2]]) < keep) {
                m_Nodes.pop_back();
                return false;
            }
        }
        m_Elements[t1] = {a, m, c, -1};
        m_Elements[t2] = {b, m, d, -1};
        m_Elements.push_back({m, b, c, -1});
        m_Elements.push_back({m, a, d, -1});
        m_New.push_back(m);
        return true;
    }

    // The sides at the new nodes swapped where the two triangles' smaller angle grows, each new
    // triangle turned as the old ones and its new side no further off the surface than the limit.
    void Swaps() {
        const std::set<int> fresh(m_New.begin(), m_New.end());
        for (int pass = 0; pass < 3; ++pass) {
            std::map<Side, std::vector<int>> sides = SidesOf();
            int swapped = 0;
            std::vector<char> touched(m_Elements.size(), 0);
            for (const auto& [side, tris] : sides) {
                if (tris.size() != 2 || m_Protected.count(side)) continue;
                if (!fresh.count(side.first) && !fresh.count(side.second)) continue;
                int t1 = tris[0], t2 = tris[1];
                if (touched[t1] || touched[t2]) continue;
                int c = -1, d = -1;
                bool f1 = false, f2 = false;
                if (!Apex(t1, side.first, side.second, c, f1) || !Apex(t2, side.first, side.second, d, f2) || f1 == f2) continue;
                const int a = f1 ? side.first : side.second, b = f1 ? side.second : side.first;
                if (c == d || sides.count(Key(c, d))) continue;
                const gsl_Point &A = m_Nodes[a], &B = m_Nodes[b], &C = m_Nodes[c], &D = m_Nodes[d];
                const double before = std::min(tri_SmallestAngle(A, B, C), tri_SmallestAngle(B, A, D));
                const double after = std::min(tri_SmallestAngle(A, D, C), tri_SmallestAngle(B, C, D));
                if (!(after > before + kSwapGain)) continue;
                const gsl_Vector n1 = Normal(A, B, C), n2 = Normal(B, A, D);
                const gsl_Vector m1 = Normal(A, D, C), m2 = Normal(B, C, D);
                if (!(m1.Dot(n1) > 0.0 && m1.Dot(n2) > 0.0 && m2.Dot(n1) > 0.0 && m2.Dot(n2) > 0.0)) continue;
                gsl_Point foot;
                const double off = Off(c, d, foot);
                if (off < 0.0 || off > m_Sag) continue;
                m_Elements[t1] = {a, d, c, -1};
                m_Elements[t2] = {b, c, d, -1};
                touched[t1] = touched[t2] = 1;
                ++swapped;
            }
            if (swapped == 0) break;
        }
    }
};

}  // namespace

std::set<std::pair<int, int>> SidesAtChords(const std::vector<gsl_Point>& nodes,
                                            const std::vector<std::array<gsl_Point, 2>>& chords, double tol) {
    // Nodes by x, to find those at a chord's ends.
    std::vector<int> byX(nodes.size());
    for (std::size_t i = 0; i < byX.size(); ++i) byX[i] = static_cast<int>(i);
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return nodes[a].X() < nodes[b].X(); });
    auto at = [&](const gsl_Point& p) {
        std::vector<int> found;
        auto lo = std::lower_bound(byX.begin(), byX.end(), p.X() - tol, [&](int n, double x) { return nodes[n].X() < x; });
        for (; lo != byX.end() && nodes[*lo].X() <= p.X() + tol; ++lo)
            if (nodes[*lo].GetDistance(p) <= tol) found.push_back(*lo);
        return found;
    };
    std::set<std::pair<int, int>> sides;
    for (const auto& [p, q] : chords)
        for (int a : at(p))
            for (int b : at(q)) sides.insert(Key(a, b));
    return sides;
}

int SplitSaggingSides(const gml_FaceGI& face, std::vector<gsl_Point>& nodes, std::vector<std::array<int, 4>>& elements,
                      const std::vector<std::array<gsl_Point, 2>>& seedChords, double sag, double shortest, int most) {
    if (face.Type() == 1 || !(sag > 0.0) || most <= 0) return 0;
    for (const auto& e : elements)
        if (e[3] >= 0) return 0;
    Splitter s(face, nodes, elements, sag, shortest > 0.0 ? shortest : 1e-3 * sag);
    s.Protect(seedChords);
    return s.Run(most);
}
