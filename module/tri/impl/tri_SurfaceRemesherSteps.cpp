// The surface remesher's local steps, each taken only where every triangle it makes passes
// Acceptable: a side split, a node attached beyond the boundary, a node moved, collapses onto a
// neighbour, an ear cut, a boundary node's fan cleared, a side flipped, flat corners collapsed.
#include "tri/impl/tri_SurfaceRemesher.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tri/impl/tri_StoredFlatness.h"
#include "tri/impl/tri_SurfaceRemesherTriangle.h"

namespace {

using namespace tri_remesh;

}  // namespace

int tri_SurfaceRemesher::SplitAt(int a, int b, const tri_Vec3& p, bool loose) {
    const std::vector<int> ts = SideTriangles(a, b);
    if (ts.empty() || ts.size() > 2) return -1;
    const int m = static_cast<int>(m_X.size());
    NewNode(p, a);
    if (!m_Size.empty()) m_Size.push_back(0.5 * (m_Size[a] + m_Size[b]));
    // Each triangle (x, y, c) with the side x-y becomes (x, m, c) and (m, y, c).
    std::vector<std::array<int, 3>> made;
    std::vector<tri_Vec3> normals;
    std::vector<double> aligned;
    for (int t : ts) {
        const auto c = m_T[t];
        int k = 0;
        while (!((c[k] == a && c[(k + 1) % 3] == b) || (c[k] == b && c[(k + 1) % 3] == a))) ++k;
        const int x = c[k], y = c[(k + 1) % 3], o = c[(k + 2) % 3];
        made.push_back({x, m, o});
        made.push_back({m, y, o});
        const tri_Vec3 n = Normal(m_X[c[0]], m_X[c[1]], m_X[c[2]]);
        normals.push_back(n);
        normals.push_back(n);
        const double was = Alignment(c);
        aligned.push_back(was);
        aligned.push_back(was);
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        const auto& c = made[i];
        const tri_Vec3 n = Normal(m_X[c[0]], m_X[c[1]], m_X[c[2]]);
        // A triangle off the surface already may be split into ones less off it.
        const bool ok = loose ? Dot(n, normals[i]) > 0.0
                              : Acceptable(c, nullptr, -1, normals[i]) || (aligned[i] > -2.0 && Alignment(c) > aligned[i] + 1e-9);
        if (!ok) {
            m_X.pop_back();
            m_Fixed.pop_back();
            m_Around.pop_back();
            m_Normal.pop_back();
            m_HasNormal.pop_back();
            m_Touched.pop_back();
            m_Refused.pop_back();
            if (!m_Size.empty()) m_Size.pop_back();
            return -1;
        }
    }
    for (std::size_t i = 0; i < ts.size(); ++i) {
        Replace(ts[i], made[2 * i]);
        AddTriangle(made[2 * i + 1]);
    }
    return m;
}

int tri_SurfaceRemesher::AttachAt(int a, int b, const tri_Vec3& p) {
    const std::vector<int> ts = SideTriangles(a, b);
    if (ts.size() != 1) return -1;
    const auto& c = m_T[ts[0]];
    const tri_Vec3 before = Normal(m_X[c[0]], m_X[c[1]], m_X[c[2]]);
    const tri_Vec3 now = Normal(m_X[b], m_X[a], p);
    const double longest = std::max({Distance(m_X[a], m_X[b]), Distance(m_X[a], p), Distance(m_X[b], p)});
    if (!(Dot(now, before) > 1e-6 * longest * longest * Length(before))) return -1;
    const int m = NodeCount();
    NewNode(p, a);
    if (!m_Size.empty()) m_Size.push_back(0.5 * (m_Size[a] + m_Size[b]));
    AddTriangle({b, a, m});
    return m;
}

bool tri_SurfaceRemesher::Relocate(int n, const tri_Vec3& p) {
    for (int t : m_Around[static_cast<std::size_t>(n)]) {
        const auto& c = m_T[t];
        tri_Vec3 q[3];
        for (int k = 0; k < 3; ++k) q[k] = c[k] == n ? p : m_X[static_cast<std::size_t>(c[k])];
        const tri_Vec3 now = Normal(q[0], q[1], q[2]);
        if (!(Dot(now, Normal(m_X[c[0]], m_X[c[1]], m_X[c[2]])) > 0.0)) return false;
    }
    MoveTo(n, p);
    return true;
}

bool tri_SurfaceRemesher::CollapseOnto(int from, int to, bool loose, bool acrossFolds) {
    if (Fixed(from)) return false;
    const std::vector<int> shared = SideTriangles(from, to);
    if (shared.empty()) return false;
    // A boundary node goes only along the boundary (else the face would be pinched there), and
    // the two rings meet only across the side's triangles (else the mesh folds onto itself).
    const bool fromOut = OnBoundary(from);
    if (fromOut && shared.size() != 1) return false;
    const std::vector<int> ringFrom = Ring(from), ringTo = Ring(to);
    int common = 0;
    for (int r : ringFrom) common += std::find(ringTo.begin(), ringTo.end(), r) != ringTo.end() ? 1 : 0;
    if (common != static_cast<int>(shared.size())) return false;
    // Across folds, a triangle may turn over where the fan holds triangles turned over already
    // (a fold of the start's facets across a round far narrower than they are long), as long as
    // no more of them turn against the fan than back with it: held each to its own turn, they
    // would keep the node from ever going.
    tri_Vec3 fan{0.0, 0.0, 0.0};
    if (loose && acrossFolds)
        for (int t : m_Around[static_cast<std::size_t>(from)]) {
            const auto& c = m_T[t];
            const tri_Vec3 n = Normal(m_X[c[0]], m_X[c[1]], m_X[c[2]]);
            for (int k = 0; k < 3; ++k) fan[k] += n[k];
        }
    int turnedAgainst = 0, turnedBack = 0;
    std::vector<std::pair<int, std::array<int, 3>>> changed;
    for (int t : m_Around[static_cast<std::size_t>(from)]) {
        if (std::find(shared.begin(), shared.end(), t) != shared.end()) continue;
        auto c = m_T[t];
        const tri_Vec3 before = Normal(m_X[c[0]], m_X[c[1]], m_X[c[2]]);
        for (int& k : c)
            if (k == from) k = to;
        const tri_Vec3 after = Normal(m_X[c[0]], m_X[c[1]], m_X[c[2]]);
        if (!loose && !Acceptable(c, nullptr, -1, before)) return false;
        if (loose && !(Dot(after, before) > 0.0)) {
            if (!acrossFolds) return false;
            ++(Dot(after, fan) > 0.0 ? turnedBack : turnedAgainst);
        }
        changed.emplace_back(t, c);
    }
    if (turnedAgainst > turnedBack) return false;
    for (int t : shared) KillTriangle(t);
    for (const auto& [t, c] : changed) Replace(t, c);
    return true;
}

bool tri_SurfaceRemesher::CollapseWithInsideNeighbour(int n, const std::vector<int>& along, bool acrossFolds) {
    // Only neighbours nearer than the node's boundary neighbours (those that can stand between
    // it and the chord), nearest first, and a few: the fan of a point on a narrow round, far from
    // the seeds along it, may hold several, but gathering the whole inside onto one node would
    // only leave a fan for the remeshing to undo.
    constexpr int kMostBrought = 4;
    double reach = 0.0;
    for (int k : along) reach = std::max(reach, Distance(Position(n), Position(k)));
    std::vector<std::pair<double, int>> near;
    for (int m : Ring(n))
        if (!OnBoundary(m) && !Fixed(m) && Distance(Position(m), Position(n)) < reach)
            near.push_back({Distance(Position(m), Position(n)), m});
    std::sort(near.begin(), near.end());
    int brought = 0;
    for (const auto& [d, m] : near) {
        if (brought == kMostBrought) break;
        if (!Alive(m) || !CollapseOnto(m, n, true, acrossFolds)) continue;
        ++brought;
        for (int k : along)
            if (CollapseOnto(n, k, true, acrossFolds)) return true;
    }
    return false;
}

bool tri_SurfaceRemesher::CutEar(int n) {
    const auto& around = m_Around[static_cast<std::size_t>(n)];
    if (Fixed(n) || around.size() != 1) return false;
    const int t = around.front();
    int other[2], k = 0;
    for (int c : m_T[t])
        if (c != n) other[k++] = c;
    if (SideCount(other[0], other[1]) != 2) return false;
    KillTriangle(t);
    return true;
}

int tri_SurfaceRemesher::ClearFan(int n) {
    int flips = 0;
    for (bool again = true; again;) {
        again = false;
        for (int x : Ring(n))
            if (SideCount(n, x) == 2 && Flip(n, x, true)) {
                ++flips;
                again = true;
                break;
            }
    }
    return flips;
}

bool tri_SurfaceRemesher::Flip(int a, int b, bool loose, bool anyAngle) {
    int ts[2], found = 0;
    for (int t : m_Around[static_cast<std::size_t>(a)])
        if (m_T[t][0] == b || m_T[t][1] == b || m_T[t][2] == b) {
            if (found == 2) return false;
            ts[found++] = t;
        }
    if (found != 2) return false;
    auto opposite = [&](int t) {
        for (int k = 0; k < 3; ++k)
            if (m_T[t][k] != a && m_T[t][k] != b) return m_T[t][k];
        return -1;
    };
    // t1 runs a -> b, t2 b -> a.
    int t1 = ts[0], t2 = ts[1];
    {
        const auto& c = m_T[t1];
        int k = 0;
        while (c[k] != a) ++k;
        if (c[(k + 1) % 3] != b) std::swap(t1, t2);
    }
    const int c = opposite(t1), d = opposite(t2);
    if (c < 0 || d < 0 || c == d || SideCount(c, d) != 0) return false;
    const tri_Vec3 &pa = m_X[a], &pb = m_X[b], &pc = m_X[c], &pd = m_X[d];
    const std::array<int, 3> n1 = {a, d, c}, n2 = {d, b, c};
    const tri_Vec3 before = Normal(pa, pb, pc);
    if (loose) {
        // Only the turns kept (the pair must be convex across the new side).
        const tri_Vec3 after = Normal(pb, pa, pd);
        if (!(Dot(Normal(pa, pd, pc), before) > 0.0 && Dot(Normal(pd, pb, pc), before) > 0.0 &&
              Dot(Normal(pa, pd, pc), after) > 0.0 && Dot(Normal(pd, pb, pc), after) > 0.0))
            return false;
        Replace(t1, n1);
        Replace(t2, n2);
        return true;
    }
    // Delaunay on the surface: the angles across the side sum to more than half a turn.
    if (!anyAngle && AngleAt(pc, pa, pb) + AngleAt(pd, pb, pa) <= M_PI + 1e-9) return false;
    const bool along = Acceptable(n1, nullptr, -1, before) && Acceptable(n2, nullptr, -1, before);
    // Repairing, a pair off the surface may turn into one less off it.
    const bool better = anyAngle && std::min(Alignment(n1), Alignment(n2)) > std::min(Alignment(m_T[t1]), Alignment(m_T[t2])) + 1e-9;
    if (!along && !better) return false;
    // The flip must not make the worst angle of the pair worse.
    const double was = std::min(SmallestOf(pa, pb, pc), SmallestOf(pb, pa, pd));
    if (!anyAngle && std::min(SmallestOf(pa, pd, pc), SmallestOf(pd, pb, pc)) < was) return false;
    Replace(t1, n1);
    Replace(t2, n2);
    return true;
}

int tri_SurfaceRemesher::CollapseFlat(double flatness) {
    int taken = 0;
    for (int pass = 0; pass < 4; ++pass) {
        int now = 0;
        for (std::size_t t = 0; t < m_T.size(); ++t) {
            const auto c = m_T[t];
            if (c[0] < 0) continue;
            int side = 0;
            if (!(tri_StoredFlatness(m_X[c[0]], m_X[c[1]], m_X[c[2]], &side) < flatness)) continue;
            // The corner across the longest side first (the apex of a cap), then the others;
            // each onto the nearest corner it may go to.
            const int order[3] = {c[(side + 2) % 3], c[side], c[(side + 1) % 3]};
            bool done = false;
            for (int from : order) {
                if (done || Fixed(from) || OnBoundary(from)) continue;
                int to[2], k = 0;
                for (int x : c)
                    if (x != from) to[k++] = x;
                if (Distance(m_X[from], m_X[to[1]]) < Distance(m_X[from], m_X[to[0]])) std::swap(to[0], to[1]);
                for (int target : to)
                    if (!done && CollapseOnto(from, target)) done = true;
            }
            now += done ? 1 : 0;
        }
        taken += now;
        if (now == 0) break;
    }
    return taken;
}
