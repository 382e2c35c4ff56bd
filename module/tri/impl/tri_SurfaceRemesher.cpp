#include "tri/impl/tri_SurfaceRemesher.h"

#include "tri/impl/tri_StoredFlatness.h"

#include "app/cmdC/cmdC_WIP.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

using namespace tri_vec;
double Distance(const tri_Vec3& a, const tri_Vec3& b) { return Length(Sub(a, b)); }
tri_Vec3 Normal(const tri_Vec3& a, const tri_Vec3& b, const tri_Vec3& c) { return Cross(Sub(b, a), Sub(c, a)); }
tri_Vec3 Middle(const tri_Vec3& a, const tri_Vec3& b, const tri_Vec3& c) {
    return {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
}

// The angle at a in the triangle abc, radians.
double AngleAt(const tri_Vec3& a, const tri_Vec3& b, const tri_Vec3& c) {
    const tri_Vec3 u = Sub(b, a), w = Sub(c, a);
    return std::atan2(Length(Cross(u, w)), Dot(u, w));
}

double SmallestOf(const tri_Vec3& a, const tri_Vec3& b, const tri_Vec3& c) {
    return std::min({AngleAt(a, b, c), AngleAt(b, c, a), AngleAt(c, a, b)});
}

// A triangle off the surface's normal by more than this (cosine) cuts across the surface.
constexpr double kAcross = 0.5;

}  // namespace

tri_SurfaceRemesher::tri_SurfaceRemesher(const tri_RemeshSurface& surface, std::vector<tri_Vec3> nodes,
                                         std::vector<std::array<int, 3>> triangles)
    : m_Surface(surface), m_X(std::move(nodes)), m_Fixed(m_X.size(), 0), m_Around(m_X.size()),
      m_Normal(m_X.size()), m_HasNormal(m_X.size(), 0), m_Touched(m_X.size(), 0), m_Refused(m_X.size(), 0) {
    for (const auto& t : triangles)
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) AddTriangle(t);
    // The normals node by node across the triangles, each found from a neighbour's foot: one
    // search over the whole surface per piece of the mesh, not one per node.
    std::vector<char> seen(m_X.size(), 0);
    std::vector<int> queue;
    for (int start = 0; start < NodeCount(); ++start) {
        if (seen[static_cast<std::size_t>(start)]) continue;
        seen[static_cast<std::size_t>(start)] = 1;
        Resample(start);
        queue.assign(1, start);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int from = queue[head];
            for (int t : m_Around[static_cast<std::size_t>(from)])
                for (int c : m_T[t])
                    if (!seen[static_cast<std::size_t>(c)]) {
                        seen[static_cast<std::size_t>(c)] = 1;
                        Resample(c, from);
                        queue.push_back(c);
                    }
        }
    }
    // The turn most triangles take against the surface's normal is the mesh's. A triangle is
    // judged by its corners' normals, known already: the normal at its middle would cost a
    // search over the surface for every triangle (a millisecond each on a spline of many poles),
    // and the two differ in sign only on a triangle standing across the surface, one vote of many.
    int along = 0;
    for (const auto& t : m_T) {
        const tri_Vec3 n = Normal(m_X[t[0]], m_X[t[1]], m_X[t[2]]);
        tri_Vec3 f{0.0, 0.0, 0.0};
        bool has = false;
        for (int c : t)
            if (m_HasNormal[static_cast<std::size_t>(c)]) {
                has = true;
                for (int k = 0; k < 3; ++k) f[k] += m_Normal[static_cast<std::size_t>(c)][k];
            }
        if (has || m_Surface.Normal(Middle(m_X[t[0]], m_X[t[1]], m_X[t[2]]), f)) along += Dot(n, f) >= 0.0 ? 1 : -1;
    }
    m_Sign = along >= 0 ? 1 : -1;
}

void tri_SurfaceRemesher::Resample(int n, int near) {
    // Each node's foot is a search over the surface, a millisecond or more on a spline of many
    // poles: a face of many nodes takes minutes, so an interrupt is heeded node by node.
    cmdC_WIP::Get().CheckInterrupt("tri/impl/tri_SurfaceRemesher", __LINE__);
    const auto i = static_cast<std::size_t>(n);
    m_HasNormal[i] = (near >= 0 ? m_Surface.NormalNear(m_X[i], m_X[static_cast<std::size_t>(near)], m_Normal[i])
                                : m_Surface.Normal(m_X[i], m_Normal[i]))
                         ? 1
                         : 0;
}

void tri_SurfaceRemesher::MoveTo(int n, const tri_Vec3& p) {
    const auto i = static_cast<std::size_t>(n);
    const tri_Vec3 was = m_X[i];
    m_X[i] = p;
    m_HasNormal[i] = m_Surface.NormalNear(p, was, m_Normal[i]) ? 1 : 0;
    Touch(n);
}

void tri_SurfaceRemesher::ForgetNormal(int n) {
    m_HasNormal[static_cast<std::size_t>(n)] = 0;
    std::fill(m_Refused.begin(), m_Refused.end(), 0);
    Touch(n);
}

void tri_SurfaceRemesher::Fix(int n) {
    m_Fixed[static_cast<std::size_t>(n)] = 1;
    Touch(n);
}

void tri_SurfaceRemesher::SetLeastHeight(double part) {
    m_LeastHeight = part;
    std::fill(m_Refused.begin(), m_Refused.end(), 0);
}

bool tri_SurfaceRemesher::UnchangedSince(int n, std::uint64_t when) const {
    if (when == 0 || m_Touched[static_cast<std::size_t>(n)] > when) return false;
    for (int t : m_Around[static_cast<std::size_t>(n)])
        for (int c : m_T[t])
            if (m_Touched[static_cast<std::size_t>(c)] > when) return false;
    return true;
}

void tri_SurfaceRemesher::NewNode(const tri_Vec3& p, int near) {
    m_X.push_back(p);
    m_Fixed.push_back(0);
    m_Around.emplace_back();
    m_Normal.emplace_back();
    m_HasNormal.push_back(0);
    m_Touched.push_back(0);
    m_Refused.push_back(0);
    Resample(NodeCount() - 1, near);
    Touch(NodeCount() - 1);
}

int tri_SurfaceRemesher::AddTriangle(const std::array<int, 3>& t) {
    m_T.push_back(t);
    const int id = static_cast<int>(m_T.size()) - 1;
    for (int k = 0; k < 3; ++k) {
        m_Around[static_cast<std::size_t>(t[k])].push_back(id);
        Touch(t[k]);
    }
    return id;
}

void tri_SurfaceRemesher::KillTriangle(int t) {
    for (int k = 0; k < 3; ++k) {
        auto& list = m_Around[static_cast<std::size_t>(m_T[t][k])];
        list.erase(std::remove(list.begin(), list.end(), t), list.end());
        Touch(m_T[t][k]);
    }
    m_T[t] = {-1, -1, -1};
}

void tri_SurfaceRemesher::Replace(int t, const std::array<int, 3>& corners) {
    KillTriangle(t);
    m_T[t] = corners;
    for (int k = 0; k < 3; ++k) {
        m_Around[static_cast<std::size_t>(corners[k])].push_back(t);
        Touch(corners[k]);
    }
}

std::vector<int> tri_SurfaceRemesher::SideTriangles(int a, int b) const {
    std::vector<int> out;
    for (int t : m_Around[static_cast<std::size_t>(a)])
        if (m_T[t][0] == b || m_T[t][1] == b || m_T[t][2] == b) out.push_back(t);
    return out;
}

int tri_SurfaceRemesher::SideCount(int a, int b) const {
    int count = 0;
    for (int t : m_Around[static_cast<std::size_t>(a)])
        if (m_T[t][0] == b || m_T[t][1] == b || m_T[t][2] == b) ++count;
    return count;
}

std::vector<int> tri_SurfaceRemesher::Ring(int n) const {
    std::vector<int> ring;
    for (int t : m_Around[static_cast<std::size_t>(n)])
        for (int k = 0; k < 3; ++k)
            if (m_T[t][k] != n && std::find(ring.begin(), ring.end(), m_T[t][k]) == ring.end()) ring.push_back(m_T[t][k]);
    return ring;
}

std::vector<std::pair<int, int>> tri_SurfaceRemesher::BoundarySides() const {
    std::vector<std::pair<int, int>> out;
    for (std::size_t t = 0; t < m_T.size(); ++t) {
        if (m_T[t][0] < 0) continue;
        for (int k = 0; k < 3; ++k) {
            const int a = m_T[t][k], b = m_T[t][(k + 1) % 3];
            if (SideCount(a, b) == 1) out.emplace_back(a, b);
        }
    }
    return out;
}

bool tri_SurfaceRemesher::OnBoundary(int n) const {
    for (int t : m_Around[static_cast<std::size_t>(n)])
        for (int m : m_T[t])
            if (m != n && SideCount(n, m) == 1) return true;
    return false;
}

std::vector<int> tri_SurfaceRemesher::BoundaryNeighbours(int n) const {
    std::vector<int> out;
    for (int m : Ring(n))
        if (SideCount(n, m) == 1) out.push_back(m);
    return out;
}

std::vector<std::pair<int, int>> tri_SurfaceRemesher::Sides() const {
    // Sorted and unique (the passes go over them in that order), node by node: each node's
    // higher neighbours, sorted among themselves; a sort of all sides at once, as often as the
    // passes ask, cost more than the passes' own work.
    std::vector<std::pair<int, int>> sides;
    sides.reserve(3 * m_T.size());
    std::vector<int> higher;
    for (int a = 0; a < NodeCount(); ++a) {
        higher.clear();
        for (int t : m_Around[static_cast<std::size_t>(a)])
            for (int b : m_T[t])
                if (b > a) higher.push_back(b);
        std::sort(higher.begin(), higher.end());
        higher.erase(std::unique(higher.begin(), higher.end()), higher.end());
        for (int b : higher) sides.emplace_back(a, b);
    }
    return sides;
}

// Whether the triangle t (corners as numbered; the node movedNode read at *moved when given)
// keeps an area and lies along the surface; `before` is the normal of the triangle it stands
// for, the reference where the surface has no normal.
bool tri_SurfaceRemesher::Acceptable(const std::array<int, 3>& t, const tri_Vec3* moved, int movedNode,
                                     const tri_Vec3& before, const tri_Vec3* movedNormal) const {
    tri_Vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = moved && t[k] == movedNode ? *moved : m_X[static_cast<std::size_t>(t[k])];
    const tri_Vec3 n = Normal(p[0], p[1], p[2]);
    const double area = Length(n);
    // Judged as the surface stores the corners: a small triangle far from the origin keeps a
    // height in double precision that rounding its corners takes away.
    if (!(tri_StoredFlatness(p[0], p[1], p[2]) > m_LeastHeight)) return false;
    // At the corners (where the surface has a normal; their normals are kept with the nodes), at
    // the middle only where none has one.
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(t[k]);
        const tri_Vec3* f = moved && t[k] == movedNode ? movedNormal : m_HasNormal[i] ? &m_Normal[i] : nullptr;
        if (!f) continue;
        if (m_Sign * Dot(n, *f) <= kAcross * area) return false;
        any = true;
    }
    if (any) return true;
    tri_Vec3 f;
    if (m_Surface.Normal(Middle(p[0], p[1], p[2]), f)) return m_Sign * Dot(n, f) > kAcross * area;
    return Dot(n, before) > 0.0;
}

double tri_SurfaceRemesher::Alignment(const std::array<int, 3>& t) const {
    const tri_Vec3 &a = m_X[t[0]], &b = m_X[t[1]], &c = m_X[t[2]];
    const tri_Vec3 n = Normal(a, b, c);
    const double area = Length(n);
    if (!(tri_StoredFlatness(a, b, c) > 1e-10)) return -2.0;
    double least = 1.0;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(t[k]);
        if (m_HasNormal[i]) least = std::min(least, m_Sign * Dot(n, m_Normal[i]) / area);
    }
    return least;
}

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

int tri_SurfaceRemesher::FlipPass() {
    int flips = 0;
    for (const auto& [a, b] : Sides())
        if (Flip(a, b)) ++flips;
    return flips;
}

double tri_SurfaceRemesher::WorstAngleAround(int n, const tri_Vec3& at) const {
    double worst = M_PI;
    for (int t : m_Around[static_cast<std::size_t>(n)]) {
        tri_Vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = m_T[t][k] == n ? at : m_X[static_cast<std::size_t>(m_T[t][k])];
        worst = std::min(worst, SmallestOf(p[0], p[1], p[2]));
    }
    return worst;
}

// An inside node moves towards the area-weighted middle of its triangles, along the surface,
// when no triangle turns over and the worst angle round it gets no worse.
bool tri_SurfaceRemesher::Smooth(int n, bool anyAngle) {
    if (Fixed(n) || OnBoundary(n)) return false;
    // A move refused with the node, its triangles and their corners as they are now is refused
    // again: the surface's foot and normal there, which cost the most, are not asked again.
    const auto i = static_cast<std::size_t>(n);
    if (!anyAngle && UnchangedSince(n, m_Refused[i])) return false;
    const bool moved = SmoothOnce(n, anyAngle);
    m_Refused[i] = moved || anyAngle ? 0 : m_Clock;
    return moved;
}

bool tri_SurfaceRemesher::SmoothOnce(int n, bool anyAngle) {
    tri_Vec3 sum = {0, 0, 0};
    double weight = 0.0;
    for (int t : m_Around[static_cast<std::size_t>(n)]) {
        const auto& c = m_T[t];
        const double area = Length(Normal(m_X[c[0]], m_X[c[1]], m_X[c[2]]));
        const tri_Vec3 mid = Middle(m_X[c[0]], m_X[c[1]], m_X[c[2]]);
        for (int k = 0; k < 3; ++k) sum[k] += area * mid[k];
        weight += area;
    }
    if (!(weight > 0.0)) return false;
    tri_Vec3 target = {sum[0] / weight, sum[1] / weight, sum[2] / weight};
    tri_Vec3 foot, normal;
    if (!m_Surface.ProjectNear(target, m_X[static_cast<std::size_t>(n)], foot)) return false;
    if (!anyAngle && WorstAngleAround(n, foot) < WorstAngleAround(n, m_X[n]) - 1e-12) return false;
    const bool hasNormal = m_Surface.NormalNear(foot, m_X[static_cast<std::size_t>(n)], normal);
    for (int t : m_Around[static_cast<std::size_t>(n)]) {
        const auto& c = m_T[t];
        if (!Acceptable(c, &foot, n, Normal(m_X[c[0]], m_X[c[1]], m_X[c[2]]), hasNormal ? &normal : nullptr)) return false;
    }
    m_X[static_cast<std::size_t>(n)] = foot;
    m_Normal[static_cast<std::size_t>(n)] = normal;
    m_HasNormal[static_cast<std::size_t>(n)] = hasNormal ? 1 : 0;
    Touch(n);
    return true;
}

void tri_SurfaceRemesher::SmoothPass() {
    for (int n = 0; n < NodeCount(); ++n)
        if (Alive(n)) Smooth(n);
}

void tri_SurfaceRemesher::Improve(int rounds) {
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < 4 && FlipPass() > 0; ++i) {
        }
        SmoothPass();
    }
    for (int i = 0; i < 4 && FlipPass() > 0; ++i) {
    }
}

void tri_SurfaceRemesher::Remesh(const std::function<double(const tri_Vec3&)>& size, int rounds) {
    m_Size.assign(m_X.size(), 0.0);
    for (std::size_t n = 0; n < m_X.size(); ++n) m_Size[n] = size(m_X[n]);
    auto want = [&](int a, int b) { return std::min(m_Size[a], m_Size[b]); };
    for (int round = 0; round < rounds; ++round) {
        int changes = 0;
        // Long inside sides are split at their middles, put on the surface.
        for (const auto& [a, b] : Sides()) {
            if (!Alive(a) || !Alive(b) || SideCount(a, b) != 2) continue;
            if (Distance(m_X[a], m_X[b]) <= 4.0 / 3.0 * want(a, b)) continue;
            const tri_Vec3 mid = {(m_X[a][0] + m_X[b][0]) / 2, (m_X[a][1] + m_X[b][1]) / 2, (m_X[a][2] + m_X[b][2]) / 2};
            // The middle of an inside side whose foot the containment test puts a tolerance
            // outside the face is split all the same: the side's ends are in it.
            tri_Vec3 foot = mid;
            m_Surface.ProjectNear(mid, m_X[a], foot);
            const int m = SplitAt(a, b, foot);
            if (m >= 0) {
                m_Size[static_cast<std::size_t>(m)] = size(foot);
                ++changes;
            }
        }
        // Short sides go: their free end onto the other, unless that makes a side too long.
        for (const auto& [a, b] : Sides()) {
            if (!Alive(a) || !Alive(b) || SideCount(a, b) == 0) continue;
            if (Distance(m_X[a], m_X[b]) >= 4.0 / 5.0 * want(a, b)) continue;
            for (const auto& [from, to] : {std::pair<int, int>{a, b}, std::pair<int, int>{b, a}}) {
                if (Fixed(from) || OnBoundary(from)) continue;
                bool tooLong = false;
                for (int r : Ring(from))
                    tooLong = tooLong || (r != to && Distance(m_X[r], m_X[to]) > 4.0 / 3.0 * want(r, to));
                if (!tooLong && CollapseOnto(from, to)) {
                    ++changes;
                    break;
                }
            }
        }
        for (int i = 0; i < 4; ++i) {
            const int flips = FlipPass();
            changes += flips;
            if (flips == 0) break;
        }
        SmoothPass();
        if (changes == 0) break;
    }
    Improve(3);
    if (Repair() > 0) Improve(1);
}

void tri_SurfaceRemesher::Pack(std::vector<tri_Vec3>& nodes, std::vector<std::array<int, 3>>& triangles,
                               std::vector<int>& renumber) const {
    nodes.clear();
    triangles.clear();
    renumber.assign(m_X.size(), -1);
    for (std::size_t n = 0; n < m_X.size(); ++n)
        if (!m_Around[n].empty()) {
            renumber[n] = static_cast<int>(nodes.size());
            nodes.push_back(m_X[n]);
        }
    for (const auto& t : m_T)
        if (t[0] >= 0) triangles.push_back({renumber[t[0]], renumber[t[1]], renumber[t[2]]});
}

bool tri_SurfaceRemesher::Stray(int id, double least) const {
    const auto& t = m_T[id];
    if (t[0] < 0) return false;
    const tri_Vec3 n = Normal(m_X[t[0]], m_X[t[1]], m_X[t[2]]);
    // A boundary side whose chord leaves the surface's tangent plane steeply (seeds a third of
    // a small circle apart) tilts every triangle on it as much: the limit at its ends is that
    // tilt's, less a margin, where it is steeper than the usual one.
    double limit[3] = {least, least, least};
    for (int k = 0; k < 3; ++k) {
        const int a = t[k], b = t[(k + 1) % 3];
        if (SideCount(a, b) != 1) continue;
        const tri_Vec3 d = Sub(m_X[b], m_X[a]);
        const double l = Length(d);
        if (!(l > 0.0)) continue;
        for (const auto& [end, at] : {std::pair<int, int>{a, k}, std::pair<int, int>{b, (k + 1) % 3}}) {
            const auto i = static_cast<std::size_t>(end);
            if (!m_HasNormal[i]) continue;
            const double tilt = std::fabs(Dot(d, m_Normal[i])) / l;
            limit[at] = std::min(limit[at], std::sqrt(std::max(0.0, 1.0 - tilt * tilt)) - 0.05);
        }
    }
    bool judged = false;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(t[k]);
        if (!m_HasNormal[i]) continue;
        judged = true;
        if (m_Sign * Dot(n, m_Normal[i]) < limit[k] * Length(n)) return true;
    }
    if (judged) return false;
    // No corner has a normal (a round far tighter than the mesh): turned over when it turns
    // against more of the triangles across its sides than it turns with.
    int against = 0;
    for (int k = 0; k < 3; ++k)
        for (int o : SideTriangles(t[k], t[(k + 1) % 3]))
            if (o != id) against += Dot(n, Normal(m_X[m_T[o][0]], m_X[m_T[o][1]], m_X[m_T[o][2]])) < 0.0 ? 1 : -1;
    return against > 0;
}

int tri_SurfaceRemesher::StrayTriangles(double limit) const {
    int stray = 0;
    for (std::size_t t = 0; t < m_T.size(); ++t) stray += Stray(static_cast<int>(t), limit) ? 1 : 0;
    return stray;
}

// Triangles the boundary's clean-up left off the surface: a side of theirs flipped whatever the
// angles, or a free corner moved to its ring's middle, where every triangle made lies along it.
int tri_SurfaceRemesher::Repair() {
    // A mesh off its surface all over (a start that folds over itself) is past mending: the
    // tries would cost a surface evaluation each for nothing.
    int living = 0;
    for (const auto& t : m_T) living += t[0] >= 0 ? 1 : 0;
    if (StrayTriangles() > std::max(20, living / 20)) return 0;
    int mended = 0;
    for (int pass = 0; pass < 4; ++pass) {
        int now = 0;
        for (std::size_t t = 0; t < m_T.size(); ++t) {
            if (!Stray(static_cast<int>(t))) continue;
            const auto c = m_T[t];
            bool done = false;
            for (int k = 0; k < 3 && !done; ++k) done = Flip(c[k], c[(k + 1) % 3], false, true);
            for (int k = 0; k < 3 && !done; ++k) done = Smooth(c[k], true);
            now += done ? 1 : 0;
        }
        mended += now;
        if (now == 0) break;
    }
    return mended;
}

double tri_SurfaceRemesher::SmallestAngle() const {
    double smallest = M_PI;
    for (const auto& t : m_T)
        if (t[0] >= 0) smallest = std::min(smallest, SmallestOf(m_X[t[0]], m_X[t[1]], m_X[t[2]]));
    return smallest * 180.0 / M_PI;
}
