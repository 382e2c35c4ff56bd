// The surface remesher's passes: the flips towards Delaunay, the smoothing, the remeshing to a size
// field that drives the splits and collapses, and the repair of the triangles left off the surface.
#include "tri/impl/tri_SurfaceRemesher.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tri/impl/tri_SurfaceRemesherTriangle.h"

namespace {

using namespace tri_remesh;

}  // namespace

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
