// The point location in the background triangle mesh (the enclosing and the nearest element) and
// the size field interpolated from its nodes.
#include "bgm/impl/bgm_TriMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bgm/impl/bgm_EnclosingWalk.h"
#include "bgm/impl/bgm_TriMeshInternal.h"

using bgm_trimesh::MeshError;
using bgm_trimesh::PollInterrupt;
using bgm_trimesh::Warn;

namespace {

// Plain 3-D arithmetic for the predicates (no length bookkeeping).
struct V3 {
    double x, y, z;
};
V3 Sub(const gsl_Point& a, const gsl_Point& b) { return {a.X() - b.X(), a.Y() - b.Y(), a.Z() - b.Z()}; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(const V3& a) { return std::sqrt(Dot(a, a)); }
V3 Scale(const V3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// False when the vector cannot be normalised.
bool Unit(V3& a) {
    const double len = Len(a);
    if (len == 0.0) return false;
    a = Scale(a, 1.0 / len);
    return true;
}

}  // namespace

// m is the triangle's normal, and m × u lies in the triangle's plane at right angles to ab,
// pointing towards c whichever way abc runs. With a (0,0,0), b (2,0,0) and c (0,1,0), m is (0,0,2)
// and n becomes (0,1,0), so p (1,-3,5) gives s = -3 and OUTSIDE; its height of 5 plays no part.
bgm_TriMesh::containment bgm_TriMesh::SideInSpace(const gsl_Point& pa, const gsl_Point& pb, const gsl_Point& pc,
                                                  const gsl_Point& p, double& s) {
    s = 0.0;
    const V3 u = Sub(pb, pa);
    const V3 m = Cross(u, Sub(pc, pa));
    if (Len(m) == 0.0) return DEGENERATE;
    V3 n = Cross(m, u);
    Unit(n);
    s = Dot(n, Sub(p, pa));
    return s > 0.0 ? INSIDE : s < 0.0 ? OUTSIDE : ON_SIDE;
}

bgm_TriMesh::containment bgm_TriMesh::TestPointAgainstElementSide(int a, int b, int c, int node) const {
    return TestPointAgainstElementSide(a, b, c, &P(node));
}

// The yardstick is half the element's average side, compared strictly: with an average of 2, a
// distance of 0.9 is small and 1.0 is not. NearestElementByExhaustiveSearch stops on this test.
bool bgm_TriMesh::DistanceFromNearestElementIsSmall(int e, double d) const {
    return m_Mesh->AverageSideLength(e) / 2.0 > std::fabs(d);
}

// Hands the search to bgm_EnclosingWalk, which gets the mesh and the point through Access. A start
// slot without an element or its information is a fatal mesh error, not a failed search.
int bgm_TriMesh::EnclosingElementByFastAndExactMatch(const gsl_Point* p, int start) const {
    if (start < 0 || !ElemInfo(start) || !m_Mesh->Element(start)) MeshError(__LINE__);
    struct Access {
        const bgm_TriMesh& mesh;
        const gsl_Point* p;
        void Corners(int e, int nodes[3]) const {
            for (int k = 0; k < 3; ++k) nodes[k] = mesh.m_Mesh->NodeId(e, k);
        }
        int Adj(int e, int k) const { return mesh.AdjElem(e, k); }
        int SideTo(int e, int adj) const { return mesh.ElementSide(e, adj); }
        containment Test(int a, int b, int c) const { return mesh.TestPointAgainstElementSide(a, b, c, p); }
        bool Exists(int e) const { return mesh.ElemInfo(e) && mesh.m_Mesh->Element(e); }
        void Poll(int line) const { PollInterrupt(line); }
        // The leading :: is needed: an unqualified Warn would find this member and call itself
        // without end.
        void Warn(const char* message) const { ::Warn(message); }
        [[noreturn]] void Error(int line, const char* message) const { MeshError(line, message); }
    };
    return bgm_EnclosingWalk(Access{*this, p}, start);
}

// Steps across the first side that has p beyond it and an unvisited neighbour, and ends in the
// element where no such side is left. visited needs an entry for each element slot and keeps its
// marks after the call, so later walks sharing it do not step into elements already seen.
int bgm_TriMesh::NearestWalk(const gsl_Point& p, int start, std::vector<char>& visited, bool& inside,
                             double& dist) const {
    dist = 1e20;
    inside = false;
    int cur = start, entry = -1, visits = 0;
    for (;;) {
        ++visits;
        // Giving up returns the element reached, with inside false and dist still 1e20 if no
        // blocked side was met.
        if (visits > 10000) {
            Warn("Mesh Warning: 10000 elems visited while searching for enclosing elem.\n");
            return cur;
        }
        if (visits % 100 == 0) PollInterrupt(__LINE__);
        visited[static_cast<std::size_t>(cur)] = 1;
        bool outside = false;
        int next = -1;
        for (int k = 0; k < 3 && next < 0; ++k) {
            // The walk came in across this side because p lay beyond it, so testing it again could
            // only point back to a visited element.
            if (k == entry) continue;
            const int na = m_Mesh->NodeId(cur, k), nb = m_Mesh->NodeId(cur, (k + 1) % 3);
            double s = 0.0;
            const containment where = TestPointAgainstElementSide(na, nb, m_Mesh->NodeId(cur, (k + 2) % 3), &p, s);
            if (where == DEGENERATE) MeshError(__LINE__, "Mesh Error: collapsed element detected\n");
            if (where != OUTSIDE) continue;
            const int adj = AdjElem(cur, k);
            if (adj >= 0 && adj < static_cast<int>(visited.size()) && !visited[static_cast<std::size_t>(adj)] &&
                m_Mesh->Element(adj)) {
                next = adj;
                continue;
            }
            // p is beyond this side but there is no way on: a boundary or a neighbour already
            // visited. dist keeps the smallest value over such sides of the whole walk.
            outside = true;
            const gsl_Point &pa = P(na), &pb = P(nb);
            dist = std::min({dist, p.GetDistance(pa), p.GetDistance(pb)});
            const V3 side = Sub(pb, pa);
            // The distance to the side's line counts only if the foot of the perpendicular falls
            // between the ends. For a side from (0,0) to (4,0), p (1,-2) gives products 4 and -12,
            // so 2 replaces the end distance 2.24; p (6,-2) gives 24 and 8 and keeps 2.83.
            if (std::fabs(s) < dist && Dot(side, Sub(p, pa)) > 0.0 && Dot(side, Sub(p, pb)) < 0.0) dist = std::fabs(s);
        }
        if (next >= 0) {
            entry = ElementSide(next, cur);
            cur = next;
            continue;
        }
        inside = !outside;
        // The side tests ignore the height above the element, so it is brought in here: alone when
        // p is inside, otherwise as the second leg of a right angle (3 beside and 4 above give 5).
        // Only h is wanted, so the returned projection is deleted at once.
        if (!m_Planar) {
            double h = 0.0;
            delete m_Mesh->ProjectPointOntoElement(&p, cur, h);
            if (inside)
                dist = h;
            else if (h > 0.0)
                dist = std::sqrt(dist * dist + h * h);
        } else if (inside) {
            dist = 0.0;
        }
        return cur;
    }
}

// Walks from start first and accepts the result if it is close enough for the element's size.
// Otherwise it starts a new walk from each element not yet visited and keeps the smallest
// distance, stopping as soon as that is small. The result is therefore a near enough element, not
// necessarily the nearest of the whole mesh.
int bgm_TriMesh::NearestElementByExhaustiveSearch(const gsl_Point* p, int start, bool& inside, double& dist) const {
    if (start < 0 || !ElemInfo(start) || !m_Mesh->Element(start)) MeshError(__LINE__);
    std::vector<char> visited(static_cast<std::size_t>(m_Mesh->ElementArrayLength()), 0);
    int best = NearestWalk(*p, start, visited, inside, dist);
    if (DistanceFromNearestElementIsSmall(best, dist)) return best;
    Warn("Mesh Warning: continue exhaustive search to find nearest element\n");
    for (int e = 0; e < m_Mesh->ElementArrayLength(); ++e) {
        if (e % 100 == 0) PollInterrupt(__LINE__);
        if (visited[static_cast<std::size_t>(e)] || !m_Mesh->Element(e) || !ElemInfo(e)) continue;
        bool in = false;
        double d = 0.0;
        const int found = NearestWalk(*p, e, visited, in, d);
        if (d < dist) {
            best = found;
            inside = in;
            dist = d;
        }
        if (DistanceFromNearestElementIsSmall(best, dist)) break;
    }
    if (best < 0) MeshError(__LINE__, "\nMesh Error: nearest element not found via exhaustive search.\n");
    return best;
}

double bgm_TriMesh::InterpolateInElement(int e, const double f[3], const gsl_Point& p) const {
    const gsl_Point &p0 = m_Mesh->ElemPoint(e, 0), &p1 = m_Mesh->ElemPoint(e, 1), &p2 = m_Mesh->ElemPoint(e, 2);
    V3 m = Cross(Sub(p1, p0), Sub(p2, p0));
    // A collapsed element has no normal to build the weights from, so the value of a single corner
    // is returned, picked by distance.
    if (!Unit(m)) {
        const double d0 = p.GetDistance(p0), d1 = p.GetDistance(p1), d2 = p.GetDistance(p2);
        if (d0 < d1 && d2 > d0) return f[0];
        if (d0 > d1 && d2 > d1) return f[1];
        return f[2];
    }
    V3 q[3] = {Cross(Sub(p2, p1), m), Cross(m, Sub(p2, p0)), Cross(Sub(p1, p0), m)};
    const gsl_Point* through[3] = {&p1, &p0, &p0};
    const gsl_Point* corner[3] = {&p0, &p1, &p2};
    double w[3], sum = 0.0, value = 0.0;
    for (int i = 0; i < 3; ++i) {
        Unit(q[i]);
        const V3 origin{through[i]->X(), through[i]->Y(), through[i]->Z()};
        const double k = -Dot(q[i], origin);
        const V3 at{p.X(), p.Y(), p.Z()}, ci{corner[i]->X(), corner[i]->Y(), corner[i]->Z()};
        // The ratio cancels the sign of q[i], so the element's orientation does not matter.
        // Clamping keeps a point outside the element from extrapolating beyond the corner values.
        w[i] = std::clamp((Dot(q[i], at) + k) / (Dot(q[i], ci) + k), 0.0, 1.0);
        sum += w[i];
        value += w[i] * f[i];
    }
    // Clamping can lift the sum above 1: in the triangle above, p (4,4,0) has weights 0, 1 and 1,
    // and dividing by 2 gives the mean of the last two values.
    return value / sum;
}

// A point outside the mesh still gets a size, that of the element found for it. False, with size
// untouched, means that no usable start element was found.
template <class NodeValue>
bool bgm_TriMesh::SizeAt(const gsl_Point& p, float& size, NodeValue value) const {
    int start = m_Start;
    while (start < m_Mesh->ElementArrayLength() && (!m_Mesh->Element(start) || !ElemInfo(start))) ++start;
    if (start >= m_Mesh->ElementArrayLength()) return false;
    bool inside = false;
    double dist = 0.0;
    const int e = NearestElementByExhaustiveSearch(&p, start, inside, dist);
    if (e < 0) return false;
    const double f[3] = {value(m_Mesh->NodeId(e, 0)), value(m_Mesh->NodeId(e, 1)), value(m_Mesh->NodeId(e, 2))};
    size = static_cast<float>(InterpolateInElement(e, f, p));
    return true;
}

bool bgm_TriMesh::TargetSizeAtCoord(const gsl_Point& p, float& size) const {
    return SizeAt(p, size, [&](int n) { return NodeInfo(n)->ElementSize(); });
}

// The sizes are measured on demand: each query walks the elements around all three corners of the
// element found.
bool bgm_TriMesh::ActualSizeAtCoord(const gsl_Point& p, float& size) const {
    return SizeAt(p, size, [&](int n) { return AverageEdgeLengthAtNode(n); });
}
