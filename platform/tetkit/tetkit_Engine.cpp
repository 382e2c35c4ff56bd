// The meshing engine of the tetrahedral mesher kits: surface checks, the forked TetGen worker
// and the result checks.
//
// TetGen switches (see Switches):
//   self-intersection check  p d z Q            (M added with the tolerant settings)
//   meshing                  p Y z, then        (the worker's progress lines are read, so no Q)
//     q<ratio>/<angle>       with interior nodes: radius-edge ratio 1.414, minimum dihedral 18
//     a<volume>              when a maximum volume is set, or the volume of the regular
//                            tetrahedron whose edge is the size factor x the larger of the
//                            mean boundary edge and the element size (SizeBoundEdge)
//     O7/7 or O7/3           optimisation with node smoothing, or with flips only, at the
//                            highest level but two (TetGen's level 2 leaves about 0.15 % of a
//                            large mesh below a scaled Jacobian of 0.2)
//     o/140                  the largest dihedral angle the optimisation aims under (TetGen's
//                            own 165 degrees keeps most slivers and caps it could remove)
//   tolerant settings        M (each triangle recovered as given, no merging of coplanar
//                            triangles into one facet), q2.0 with no dihedral bound (far fewer
//                            Steiner points beside awkward boundary features), O9/7 (more
//                            optimisation passes to make up for the relaxed bound)
#include "tetkit/tetkit_Engine.h"

#include <algorithm>
#include <functional>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/mem/mem_Alloc.h"
#include "tetkit/tetkit_Apart.h"
#include "tetkit/tetkit_Worker.h"

namespace tetkit {

Allocator::~Allocator() = default;
Hooks::~Hooks() = default;

// ----------------------------------------------------------------------------------------------
// Plain allocator

struct PlainAllocator::Entry {
    char name[64];
    void* block;
    Entry* next;
};

PlainAllocator::~PlainAllocator() { ReleaseAll(); }

void* PlainAllocator::Get(const char* name, std::size_t count) {
    Release(name);
    auto* e = static_cast<Entry*>(mem_Malloc(sizeof(Entry)));
    if (!e) return nullptr;
    e->block = mem_Calloc(count == 0 ? 1 : count, 4);
    if (!e->block) {
        mem_Free(e);
        return nullptr;
    }
    std::snprintf(e->name, sizeof e->name, "%s", name);
    e->next = m_Entries;
    m_Entries = e;
    return e->block;
}

void PlainAllocator::Release(const char* name) {
    for (Entry** p = &m_Entries; *p; p = &(*p)->next) {
        if (std::strncmp((*p)->name, name, sizeof((*p)->name) - 1) == 0) {
            Entry* e = *p;
            *p = e->next;
            mem_Free(e->block);
            mem_Free(e);
            return;
        }
    }
}

void PlainAllocator::ReleaseAll() {
    while (m_Entries) {
        Entry* e = m_Entries;
        m_Entries = e->next;
        mem_Free(e->block);
        mem_Free(e);
    }
}

void Fault::AddNode(int n) {
    for (int i = 0; i < nodeCount; ++i)
        if (nodes[i] == n) return;
    if (nodeCount < kMaxListed) nodes[nodeCount++] = n;
}

void Fault::AddTriangle(int t) {
    for (int i = 0; i < triangleCount; ++i)
        if (triangles[i] == t) return;
    if (triangleCount < kMaxListed) triangles[triangleCount++] = t;
}

// ----------------------------------------------------------------------------------------------
// Settings

namespace {
double g_timeFloor = kDefaultTimeFloor;
double g_timePerTriangle = kDefaultTimePerTriangle;
double g_timePerTetrahedron = kDefaultTimePerTetrahedron;
WorkerFault g_workerFault = kWorkerNormal;
std::function<void()>& WhileMeshing() {
    static std::function<void()> work;
    return work;
}
}  // namespace

void SetTimeLimit(double floorSeconds, double perTriangleSeconds, double perTetrahedronSeconds) {
    g_timeFloor = floorSeconds;
    g_timePerTriangle = perTriangleSeconds;
    g_timePerTetrahedron = perTetrahedronSeconds;
}

void GetTimeLimit(double& floorSeconds, double& perTriangleSeconds, double& perTetrahedronSeconds) {
    floorSeconds = g_timeFloor;
    perTriangleSeconds = g_timePerTriangle;
    perTetrahedronSeconds = g_timePerTetrahedron;
}

void SetWorkerFault(WorkerFault fault) { g_workerFault = fault; }

void SetWhileMeshing(std::function<void()> work) { WhileMeshing() = std::move(work); }

void Switches(const Options& o, bool hasHoles, char* out, std::size_t size) {
    double ratio = o.radiusEdgeRatio;
    double angle = o.minDihedral;
    int optLevel = 7;
    if (o.tolerant) {
        ratio = std::max(ratio, 2.0);
        angle = 0.0;
        optLevel = 9;
    }
    int n = std::snprintf(out, size, "pYz%s", o.tolerant ? "M" : "");
    if (o.interiorNodes) {
        if (angle > 0.0)
            n += std::snprintf(out + n, size - n, "q%g/%g", ratio, angle);
        else
            n += std::snprintf(out + n, size - n, "q%g", ratio);
    }
    if (o.maxVolume > 0.0) n += std::snprintf(out + n, size - n, "a%g", o.maxVolume);
    n += std::snprintf(out + n, size - n, "O%d/%d", optLevel, o.smoothing ? 7 : 3);
    if (o.maxDihedral > 0.0) std::snprintf(out + n, size - n, "o/%g", o.maxDihedral);
    (void)hasHoles;
}

// ----------------------------------------------------------------------------------------------
// Geometry

namespace {

inline void Sub(const double* a, const double* b, double* r) {
    r[0] = a[0] - b[0];
    r[1] = a[1] - b[1];
    r[2] = a[2] - b[2];
}
inline void Cross(const double* a, const double* b, double* r) {
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}
inline double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Norm(const double* a) { return std::sqrt(Dot(a, a)); }

double Orient(const double* a, const double* b, const double* c, const double* d) {
    double u[3], v[3], w[3], x[3];
    Sub(b, a, u);
    Sub(c, a, v);
    Sub(d, a, w);
    Cross(u, v, x);
    return Dot(x, w);
}

}  // namespace

double TetVolume(const double* a, const double* b, const double* c, const double* d) {
    return Orient(a, b, c, d) / 6.0;
}

double TriangleArea(const double* a, const double* b, const double* c) {
    double u[3], v[3], n[3];
    Sub(b, a, u);
    Sub(c, a, v);
    Cross(u, v, n);
    return 0.5 * Norm(n);
}

double TetSkewness(const double* p0, const double* p1, const double* p2, const double* p3) {
    double a[3], b[3], c[3], bc[3], ca[3], ab[3];
    Sub(p1, p0, a);
    Sub(p2, p0, b);
    Sub(p3, p0, c);
    Cross(b, c, bc);
    Cross(c, a, ca);
    Cross(a, b, ab);
    double six = Dot(a, bc);
    if (six == 0.0) return 1.0;
    double la = Dot(a, a), lb = Dot(b, b), lc = Dot(c, c);
    double r[3] = {la * bc[0] + lb * ca[0] + lc * ab[0], la * bc[1] + lb * ca[1] + lc * ab[1],
                   la * bc[2] + lb * ca[2] + lc * ab[2]};
    double radius = Norm(r) / (2.0 * std::fabs(six));
    double ideal = 8.0 * std::sqrt(3.0) / 27.0 * radius * radius * radius;
    if (!(ideal > 0.0)) return 1.0;
    double s = 1.0 - (std::fabs(six) / 6.0) / ideal;
    return std::clamp(s, 0.0, 1.0);
}

double TriangleSkewness(const double* a, const double* b, const double* c) {
    double area = TriangleArea(a, b, c);
    if (area == 0.0) return 1.0;
    double u[3], v[3], w[3];
    Sub(b, a, u);
    Sub(c, b, v);
    Sub(a, c, w);
    double radius = Norm(u) * Norm(v) * Norm(w) / (4.0 * area);
    double ideal = 3.0 * std::sqrt(3.0) / 4.0 * radius * radius;
    return std::clamp(1.0 - area / ideal, 0.0, 1.0);
}

// ----------------------------------------------------------------------------------------------
// The run

namespace {

struct OutOfMemory {};

// Named arrays of one run, released when the run ends however it ends.
class Scratch {
public:
    explicit Scratch(Allocator& a) : m_A(a) {}
    ~Scratch() {
        for (int i = 0; i < m_Count; ++i) m_A.Release(m_Names[i]);
    }
    template <class T>
    T* Get(const char* name, std::size_t count) {
        std::size_t words = (count * sizeof(T) + 3) / 4;
        void* p = m_A.Get(name, words == 0 ? 1 : words);
        if (!p) throw OutOfMemory();
        bool known = false;
        for (int i = 0; i < m_Count; ++i) known = known || std::strcmp(m_Names[i], name) == 0;
        if (!known && m_Count < kMax) m_Names[m_Count++] = name;
        return static_cast<T*>(p);
    }
    // An array that outlives the run (the result).
    template <class T>
    T* Keep(const char* name, std::size_t count) {
        std::size_t words = (count * sizeof(T) + 3) / 4;
        void* p = m_A.Get(name, words == 0 ? 1 : words);
        if (!p) throw OutOfMemory();
        return static_cast<T*>(p);
    }

private:
    static constexpr int kMax = 24;
    Allocator& m_A;
    const char* m_Names[kMax] = {};
    int m_Count = 0;
};

struct HalfEdge {
    int a, b;  // a < b
    int code;  // (triangle * 3 + local edge) * 2 + (1 when the triangle runs a -> b)
};

struct SurfaceData {
    const Surface* s;
    int* nb = nullptr;        // 3 per triangle: the triangle across local edge k (k -> k+1)
    int* shellOf = nullptr;   // per triangle
    int shellCount = 0;
    int* shellTris = nullptr;   // triangles ordered by shell
    int* shellStart = nullptr;  // shellCount + 1 offsets into shellTris
    double* shellVolume = nullptr;  // signed
    double* shellBox = nullptr;     // 6 per shell
    int* shellDepth = nullptr;
    double enclosed = 0.0;
    int holeCount = 0;
    double* holes = nullptr;
    double scale = 1.0;  // bounding-box diagonal
    // Where the solid touches itself along an edge (PairPinchedSides): null when nowhere; else
    // per node, 1 on such an edge (CheckNodes then turns it into offsets of its triangles, the
    // triangles listed in pinchedTris).
    int* pinchedAt = nullptr;
    int* pinchedTris = nullptr;
};

const double* P(const Surface& s, int n) { return s.xyz + 3 * static_cast<std::size_t>(n); }
const int* T(const Surface& s, int t) { return s.triangles + 3 * static_cast<std::size_t>(t); }

bool CheckFlat(const Surface& s, Fault& f) {
    for (int t = 0; t < s.triangleCount; ++t) {
        const int* v = T(s, t);
        bool flat = v[0] == v[1] || v[1] == v[2] || v[0] == v[2];
        if (!flat) {
            double area2 = 2.0 * TriangleArea(P(s, v[0]), P(s, v[1]), P(s, v[2]));
            double longest = 0.0;
            for (int k = 0; k < 3; ++k) {
                double e[3];
                Sub(P(s, v[(k + 1) % 3]), P(s, v[k]), e);
                longest = std::max(longest, Dot(e, e));
            }
            // A triangle lower than 1e-10 of its longest side is taken as flat.
            flat = !(area2 > 1e-10 * longest);
        }
        if (flat) {
            if (f.code == kFaultNone) {
                f.code = kFaultFlatTriangle;
                for (int k = 0; k < 3; ++k) f.report[k] = v[k];
            }
            f.AddTriangle(t);
            for (int k = 0; k < 3; ++k) f.AddNode(v[k]);
        }
    }
    return f.code == kFaultNone;
}

// An edge where the solid touches itself along a line: four triangle sides, two running each
// way, two corners of material meeting there. Round the edge (from its low node to its high
// one) a triangle running low to high has the material on its side of smaller angle, one
// running high to low on its side of greater angle; so each high-to-low side is paired with the
// next side round, which must run low to high. Pairing them otherwise would join the two
// corners' surfaces across the empty wedges between them. False when the four do not alternate
// or lie at no clear angles (a side along another), which stays an edge fault.
bool PairPinchedSides(const Surface& s, const HalfEdge* sides, int* nb) {
    const double *a = P(s, sides[0].a), *b = P(s, sides[0].b);
    double e[3];
    Sub(b, a, e);
    const double len = Norm(e);
    if (!(len > 0.0)) return false;
    for (double& x : e) x /= len;
    double u[3] = {0, 0, 0}, w[3];
    double angle[4];
    for (int k = 0; k < 4; ++k) {
        const int side = sides[k].code >> 1;
        const int* v = T(s, side / 3);
        const int apex = v[(side % 3 + 2) % 3];
        double r[3];
        Sub(P(s, apex), a, r);
        const double along = Dot(r, e);
        for (int m = 0; m < 3; ++m) r[m] -= along * e[m];
        const double rn = Norm(r);
        if (!(rn > 1e-12 * len)) return false;
        if (k == 0) {
            for (int m = 0; m < 3; ++m) u[m] = r[m] / rn;
            Cross(e, u, w);
        }
        angle[k] = std::atan2(Dot(r, w), Dot(r, u));
        if (angle[k] < 0.0) angle[k] += 2.0 * M_PI;
    }
    int order[4] = {0, 1, 2, 3};
    std::sort(order, order + 4, [&](int x, int y) { return angle[x] < angle[y]; });
    for (int k = 1; k < 4; ++k)
        if (!(angle[order[k]] - angle[order[k - 1]] > 1e-9)) return false;
    if (!(2.0 * M_PI - angle[order[3]] + angle[order[0]] > 1e-9)) return false;
    auto lowToHigh = [&](int k) { return (sides[order[k % 4]].code & 1) != 0; };
    for (int k = 0; k < 4; ++k)
        if (lowToHigh(k) == lowToHigh(k + 1)) return false;
    for (int k = 0; k < 4; ++k) {
        if (lowToHigh(k)) continue;
        const int x = sides[order[k]].code >> 1, y = sides[order[(k + 1) % 4]].code >> 1;
        nb[x] = y / 3;
        nb[y] = x / 3;
    }
    return true;
}

bool CheckEdges(const Surface& s, Scratch& scratch, SurfaceData& d, Fault& f) {
    const int nt = s.triangleCount;
    HalfEdge* he = scratch.Get<HalfEdge>("tetkit_edges", 3 * static_cast<std::size_t>(nt));
    for (int t = 0; t < nt; ++t) {
        const int* v = T(s, t);
        for (int k = 0; k < 3; ++k) {
            int a = v[k], b = v[(k + 1) % 3];
            he[3 * t + k] = {std::min(a, b), std::max(a, b), (3 * t + k) * 2 + (a < b ? 1 : 0)};
        }
    }
    std::sort(he, he + 3 * static_cast<std::size_t>(nt), [](const HalfEdge& x, const HalfEdge& y) {
        return x.a != y.a ? x.a < y.a : x.b != y.b ? x.b < y.b : x.code < y.code;
    });
    d.nb = scratch.Get<int>("tetkit_neighbours", 3 * static_cast<std::size_t>(nt));
    std::fill(d.nb, d.nb + 3 * static_cast<std::size_t>(nt), -1);
    std::size_t i = 0, n = 3 * static_cast<std::size_t>(nt);
    while (i < n) {
        std::size_t j = i + 1;
        while (j < n && he[j].a == he[i].a && he[j].b == he[i].b) ++j;
        bool good = j - i == 2 && (he[i].code & 1) != (he[i + 1].code & 1);
        if (good) {
            int x = he[i].code >> 1, y = he[i + 1].code >> 1;
            d.nb[x] = y / 3;
            d.nb[y] = x / 3;
        } else if (j - i == 4 && PairPinchedSides(s, he + i, d.nb)) {
            if (!d.pinchedAt) {
                d.pinchedAt = scratch.Get<int>("tetkit_pinched_at", static_cast<std::size_t>(s.nodeCount) + 1);
                std::fill(d.pinchedAt, d.pinchedAt + s.nodeCount + 1, 0);
            }
            d.pinchedAt[he[i].a] = d.pinchedAt[he[i].b] = 1;
        } else {
            if (f.code == kFaultNone) {
                f.code = kFaultEdge;
                f.report[0] = he[i].a;
                f.report[1] = he[i].b;
            }
            f.AddNode(he[i].a);
            f.AddNode(he[i].b);
            for (std::size_t k = i; k < j; ++k) f.AddTriangle((he[k].code >> 1) / 3);
        }
        i = j;
    }
    return f.code == kFaultNone;
}

bool CheckNodes(const Surface& s, Scratch& scratch, SurfaceData& d, Fault& f) {
    const int nn = s.nodeCount, nt = s.triangleCount;
    int* degree = scratch.Get<int>("tetkit_degree", nn);
    int* first = scratch.Get<int>("tetkit_first", nn);
    std::fill(degree, degree + nn, 0);
    std::fill(first, first + nn, -1);
    for (int t = 0; t < nt; ++t)
        for (int k = 0; k < 3; ++k) {
            int v = T(s, t)[k];
            ++degree[v];
            if (first[v] < 0) first[v] = t;
        }
    // Nodes on an edge where the solid touches itself: their triangles, listed, since such a node
    // has a second fan that the walk from its first triangle does not reach.
    int* pinchedAt = d.pinchedAt;
    int* pinchedTris = nullptr;
    if (pinchedAt) {
        int total = 0;
        for (int v = 0; v < nn; ++v) {
            const int here = pinchedAt[v] ? degree[v] : 0;
            pinchedAt[v] = total;
            total += here;
        }
        pinchedAt[nn] = total;
        pinchedTris = d.pinchedTris = scratch.Get<int>("tetkit_pinched_tris", total);
        int* fill = scratch.Get<int>("tetkit_pinched_fill", nn);
        std::copy(pinchedAt, pinchedAt + nn, fill);
        for (int t = 0; t < nt; ++t)
            for (int k = 0; k < 3; ++k) {
                const int v = T(s, t)[k];
                if (pinchedAt[v + 1] > pinchedAt[v]) pinchedTris[fill[v]++] = t;
            }
    }
    // The fan of v from triangle `start`: its triangle count; `closed` when it comes round.
    auto fan = [&](int v, int start, bool& closed) {
        int t = start, steps = 0;
        do {
            const int* tv = T(s, t);
            int k = tv[0] == v ? 0 : tv[1] == v ? 1 : 2;
            t = d.nb[3 * t + k];
            ++steps;
        } while (t >= 0 && t != start && steps <= degree[v]);
        closed = t == start;
        return steps;
    };
    auto inFan = [&](int v, int start, int t) {
        int u = start;
        for (int steps = 0; steps <= degree[v]; ++steps) {
            if (u == t) return true;
            const int* tv = T(s, u);
            u = d.nb[3 * u + (tv[0] == v ? 0 : tv[1] == v ? 1 : 2)];
            if (u < 0 || u == start) return false;
        }
        return false;
    };
    auto fault = [&](int v) {
        if (f.code == kFaultNone) {
            f.code = kFaultNodeFans;
            const int* tv = T(s, first[v]);
            int k = tv[0] == v ? 0 : tv[1] == v ? 1 : 2;
            f.report[0] = v;
            f.report[1] = v;
            f.report[2] = tv[(k + 1) % 3];
        }
        f.AddNode(v);
    };
    // Every node one fan of triangles, or two on an edge where the solid touches itself; the
    // nodes whose first fans close short of their triangles, with their triangles.
    std::map<int, std::vector<int>> shortFans;
    for (int v = 0; v < nn; ++v) {
        if (first[v] < 0) continue;
        bool closed = false;
        int steps = fan(v, first[v], closed);
        if (closed && steps < degree[v] && pinchedAt && pinchedAt[v + 1] > pinchedAt[v]) {
            for (int i = pinchedAt[v]; i < pinchedAt[v + 1]; ++i) {
                if (inFan(v, first[v], pinchedTris[i])) continue;
                steps += fan(v, pinchedTris[i], closed);
                break;
            }
        }
        if (closed && steps < degree[v]) {
            shortFans.emplace(v, std::vector<int>());
            continue;
        }
        if (steps != degree[v] || !closed) fault(v);
    }
    // Where the solid touches itself at a point (corners of its material meeting at a vertex),
    // the node's triangles make several fans, each closing round on its own, as the corners meet
    // round an edge where the solid touches itself along a line. Any other node is a fault.
    if (!shortFans.empty()) {
        for (int t = 0; t < nt; ++t)
            for (int k = 0; k < 3; ++k) {
                const auto at = shortFans.find(T(s, t)[k]);
                if (at != shortFans.end()) at->second.push_back(t);
            }
        for (const auto& [v, tris] : shortFans) {
            std::set<int> seen;
            bool fans = true;
            for (int start : tris) {
                if (seen.count(start)) continue;
                int t = start, steps = 0;
                do {
                    seen.insert(t);
                    const int* tv = T(s, t);
                    t = d.nb[3 * t + (tv[0] == v ? 0 : tv[1] == v ? 1 : 2)];
                    ++steps;
                } while (t >= 0 && t != start && steps <= degree[v]);
                fans = fans && t == start;
            }
            if (!fans || static_cast<int>(seen.size()) != degree[v]) fault(v);
        }
    }
    if (f.code != kFaultNone) return false;
    // No two nodes at one place.
    int* order = scratch.Get<int>("tetkit_order", nn);
    for (int v = 0; v < nn; ++v) order[v] = v;
    std::sort(order, order + nn, [&](int a, int b) {
        const double *x = P(s, a), *y = P(s, b);
        return x[0] != y[0] ? x[0] < y[0] : x[1] != y[1] ? x[1] < y[1] : x[2] != y[2] ? x[2] < y[2] : a < b;
    });
    for (int i = 1; i < nn; ++i) {
        const double *x = P(s, order[i - 1]), *y = P(s, order[i]);
        if (x[0] == y[0] && x[1] == y[1] && x[2] == y[2]) {
            int other = order[i - 1], v = order[i];
            if (first[other] < 0 || first[v] < 0) continue;
            if (f.code == kFaultNone) {
                f.code = kFaultNodeOnTriangle;
                f.report[0] = v;
                for (int k = 0; k < 3; ++k) f.report[1 + k] = T(s, first[other])[k];
            }
            f.AddNode(v);
            f.AddNode(other);
            f.AddTriangle(first[other]);
        }
    }
    return f.code == kFaultNone;
}

// Winding number of the shell around p (about +-1 inside, 0 outside).
double Winding(const Surface& s, const SurfaceData& d, int shell, const double* p) {
    double sum = 0.0;
    for (int i = d.shellStart[shell]; i < d.shellStart[shell + 1]; ++i) {
        const int* v = T(s, d.shellTris[i]);
        double a[3], b[3], c[3], bc[3];
        Sub(P(s, v[0]), p, a);
        Sub(P(s, v[1]), p, b);
        Sub(P(s, v[2]), p, c);
        Cross(b, c, bc);
        double la = Norm(a), lb = Norm(b), lc = Norm(c);
        double num = Dot(a, bc);
        double den = la * lb * lc + Dot(a, b) * lc + Dot(a, c) * lb + Dot(b, c) * la;
        sum += 2.0 * std::atan2(num, den);
    }
    return sum / (4.0 * M_PI);
}

bool InBox(const double* box, const double* p) {
    for (int k = 0; k < 3; ++k)
        if (p[k] < box[k] || p[k] > box[3 + k]) return false;
    return true;
}

// How many shells hold p inside (the shell `skip` not counted).
int Depth(const Surface& s, const SurfaceData& d, const double* p, int skip) {
    int depth = 0;
    for (int t = 0; t < d.shellCount; ++t)
        if (t != skip && InBox(d.shellBox + 6 * t, p) && std::fabs(Winding(s, d, t, p)) > 0.5) ++depth;
    return depth;
}

void FindShells(const Surface& s, Scratch& scratch, SurfaceData& d) {
    const int nt = s.triangleCount;
    d.shellOf = scratch.Get<int>("tetkit_shell_of", nt);
    std::fill(d.shellOf, d.shellOf + nt, -1);
    d.shellTris = scratch.Get<int>("tetkit_shell_tris", nt);
    // Flood over neighbours; shellTris doubles as the queue, so it ends up ordered by shell.
    int filled = 0, shells = 0;
    for (int t0 = 0; t0 < nt; ++t0) {
        if (d.shellOf[t0] >= 0) continue;
        d.shellOf[t0] = shells;
        int head = filled;
        d.shellTris[filled++] = t0;
        while (head < filled) {
            int t = d.shellTris[head++];
            for (int k = 0; k < 3; ++k) {
                int u = d.nb[3 * t + k];
                if (u >= 0 && d.shellOf[u] < 0) {
                    d.shellOf[u] = shells;
                    d.shellTris[filled++] = u;
                }
            }
        }
        ++shells;
    }
    d.shellCount = shells;
    d.shellStart = scratch.Get<int>("tetkit_shell_start", shells + 1);
    for (int i = 0, sh = -1; i < nt; ++i) {
        int here = d.shellOf[d.shellTris[i]];
        while (sh < here) d.shellStart[++sh] = i;
    }
    d.shellStart[shells] = nt;
    d.shellVolume = scratch.Get<double>("tetkit_shell_volume", shells);
    d.shellBox = scratch.Get<double>("tetkit_shell_box", 6 * static_cast<std::size_t>(shells));
    d.shellDepth = scratch.Get<int>("tetkit_shell_depth", shells);
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int sh = 0; sh < shells; ++sh) {
        double* box = d.shellBox + 6 * sh;
        for (int k = 0; k < 3; ++k) {
            box[k] = HUGE_VAL;
            box[3 + k] = -HUGE_VAL;
        }
        const double* o = P(s, T(s, d.shellTris[d.shellStart[sh]])[0]);
        double vol = 0.0;
        for (int i = d.shellStart[sh]; i < d.shellStart[sh + 1]; ++i) {
            const int* v = T(s, d.shellTris[i]);
            vol += Orient(o, P(s, v[0]), P(s, v[1]), P(s, v[2]));
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) {
                    box[k] = std::min(box[k], P(s, v[c])[k]);
                    box[3 + k] = std::max(box[3 + k], P(s, v[c])[k]);
                }
        }
        d.shellVolume[sh] = vol / 6.0;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], box[k]);
            hi[k] = std::max(hi[k], box[3 + k]);
        }
    }
    double diag[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    d.scale = Norm(diag);
    // Nesting: a shell inside an odd number of others bounds a cavity.
    d.enclosed = 0.0;
    for (int sh = 0; sh < shells; ++sh) {
        // Probed at a triangle's centre: a node may lie on another shell, where the solid
        // touches itself.
        const int* tv = T(s, d.shellTris[d.shellStart[sh]]);
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = (P(s, tv[0])[k] + P(s, tv[1])[k] + P(s, tv[2])[k]) / 3.0;
        d.shellDepth[sh] = shells > 1 ? Depth(s, d, p, sh) : 0;
        double v = std::fabs(d.shellVolume[sh]);
        d.enclosed += d.shellDepth[sh] % 2 == 0 ? v : -v;
    }
}

// How many outer shells are one solid with another: the corners of a solid that touches itself
// along an edge close each on their own, yet bound one volume.
int JoinedAtPinches(const Surface& s, Scratch& scratch, const SurfaceData& d) {
    if (!d.pinchedAt || !d.pinchedTris) return 0;
    int* root = scratch.Get<int>("tetkit_shell_root", d.shellCount);
    for (int sh = 0; sh < d.shellCount; ++sh) root[sh] = sh;
    auto find = [&](int x) {
        while (root[x] != x) x = root[x] = root[root[x]];
        return x;
    };
    int joined = 0;
    for (int v = 0; v < s.nodeCount; ++v)
        for (int i = d.pinchedAt[v] + 1; i < d.pinchedAt[v + 1]; ++i) {
            const int x = d.shellOf[d.pinchedTris[d.pinchedAt[v]]], y = d.shellOf[d.pinchedTris[i]];
            if (d.shellDepth[x] % 2 != 0 || d.shellDepth[y] % 2 != 0) continue;
            const int rx = find(x), ry = find(y);
            if (rx == ry) continue;
            root[rx] = ry;
            ++joined;
        }
    return joined;
}

// A point inside every cavity, so that TetGen leaves it empty.
bool PlaceHoles(const Surface& s, Scratch& scratch, SurfaceData& d) {
    int cavities = 0;
    for (int sh = 0; sh < d.shellCount; ++sh) cavities += d.shellDepth[sh] % 2;
    d.holeCount = 0;
    if (cavities == 0) return true;
    d.holes = scratch.Get<double>("tetkit_holes", 3 * static_cast<std::size_t>(cavities));
    for (int sh = 0; sh < d.shellCount; ++sh) {
        if (d.shellDepth[sh] % 2 == 0) continue;
        bool placed = false;
        double inward = d.shellVolume[sh] > 0.0 ? -1.0 : 1.0;
        int tries = 0;
        for (int i = d.shellStart[sh]; i < d.shellStart[sh + 1] && !placed && tries < 64; ++i, ++tries) {
            const int* v = T(s, d.shellTris[i]);
            const double *a = P(s, v[0]), *b = P(s, v[1]), *c = P(s, v[2]);
            double u[3], w[3], n[3];
            Sub(b, a, u);
            Sub(c, a, w);
            Cross(u, w, n);
            double len = Norm(n);
            if (!(len > 0.0)) continue;
            double size = std::sqrt(0.5 * len);
            for (double eps = 1e-2; eps > 1e-6 && !placed; eps *= 0.1) {
                double p[3];
                for (int k = 0; k < 3; ++k) p[k] = (a[k] + b[k] + c[k]) / 3.0 + inward * eps * size * n[k] / len;
                if (std::fabs(Winding(s, d, sh, p)) > 0.5 && Depth(s, d, p, sh) == d.shellDepth[sh]) {
                    std::memcpy(d.holes + 3 * d.holeCount++, p, sizeof p);
                    placed = true;
                }
            }
        }
        if (!placed) return false;
    }
    return true;
}

// Classifies the triangles the self-intersection check reported.
bool SegmentCrosses(const double* p, const double* q, const double* a, const double* b, const double* c) {
    double o1 = Orient(a, b, c, p), o2 = Orient(a, b, c, q);
    if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0))) return false;
    double s1 = Orient(p, q, a, b), s2 = Orient(p, q, b, c), s3 = Orient(p, q, c, a);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

bool PointOn(const double* p, const double* a, const double* b, const double* c) {
    double u[3], w[3], n[3], x[3];
    Sub(b, a, u);
    Sub(c, a, w);
    Cross(u, w, n);
    double len = Norm(n);
    if (!(len > 0.0)) return false;
    Sub(p, a, x);
    double longest = std::max({Norm(u), Norm(w)});
    if (std::fabs(Dot(n, x)) / len > 1e-9 * longest) return false;
    const double* t[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        double e[3], q[3], m[3];
        Sub(t[(k + 1) % 3], t[k], e);
        Sub(p, t[k], q);
        Cross(e, q, m);
        if (Dot(m, n) < -1e-12 * len * len) return false;
    }
    return true;
}

void ClassifyCrossings(const Surface& s, const int* tris, int count, Fault& f) {
    f = Fault();
    int listed = std::min(count, 256);
    for (int i = 0; i < count; ++i) {
        if (tris[i] < 0 || tris[i] >= s.triangleCount) continue;
        f.AddTriangle(tris[i]);
        for (int k = 0; k < 3; ++k) f.AddNode(T(s, tris[i])[k]);
    }
    for (int i = 0; i < listed && f.code == kFaultNone; ++i) {
        for (int j = 0; j < listed && f.code == kFaultNone; ++j) {
            if (i == j || tris[i] < 0 || tris[j] < 0 || tris[i] >= s.triangleCount || tris[j] >= s.triangleCount)
                continue;
            const int *A = T(s, tris[i]), *B = T(s, tris[j]);
            auto shares = [&](int v) { return v == B[0] || v == B[1] || v == B[2]; };
            for (int k = 0; k < 3 && f.code == kFaultNone; ++k) {
                if (!shares(A[k]) && PointOn(P(s, A[k]), P(s, B[0]), P(s, B[1]), P(s, B[2]))) {
                    f.code = kFaultNodeOnTriangle;
                    f.report[0] = A[k];
                    for (int m = 0; m < 3; ++m) f.report[1 + m] = B[m];
                }
            }
            for (int k = 0; k < 3 && f.code == kFaultNone; ++k) {
                int a = A[k], b = A[(k + 1) % 3];
                if (SegmentCrosses(P(s, a), P(s, b), P(s, B[0]), P(s, B[1]), P(s, B[2]))) {
                    f.code = kFaultEdgeCrossing;
                    f.report[0] = a;
                    f.report[1] = b;
                    for (int m = 0; m < 3; ++m) f.report[2 + m] = B[m];
                }
            }
        }
    }
    if (f.code == kFaultNone) {
        // Touching or overlapping in one plane: the first reported pair.
        f.code = kFaultOverlap;
        int a = count > 0 ? tris[0] : 0, b = count > 1 ? tris[1] : a;
        if (a >= 0 && a < s.triangleCount && b >= 0 && b < s.triangleCount) {
            f.report[0] = T(s, a)[0];
            f.report[1] = T(s, a)[1];
            for (int m = 0; m < 3; ++m) f.report[2 + m] = T(s, b)[m];
        }
    }
}

// The worker process with its two pipes; killed and reaped however the run ends.
class Worker {
public:
    ~Worker() { Stop(); }
    bool Start(const detail::WorkerInput& in, detail::WorkerMode mode) {
        int r[2], t[2];
        if (::pipe2(r, O_CLOEXEC) != 0) return false;
        if (::pipe2(t, O_CLOEXEC) != 0) {
            ::close(r[0]);
            ::close(r[1]);
            return false;
        }
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid < 0) {
            for (int fd : {r[0], r[1], t[0], t[1]}) ::close(fd);
            return false;
        }
        if (pid == 0) {
            ::close(r[0]);
            ::close(t[0]);
            detail::WorkerMain(in, mode, r[1], mode == detail::kMeshOnly ? t[1] : -1);
        }
        ::close(r[1]);
        ::close(t[1]);
        m_Pid = pid;
        resultFd = r[0];
        textFd = t[0];
        ::fcntl(resultFd, F_SETFL, O_NONBLOCK);
        ::fcntl(textFd, F_SETFL, O_NONBLOCK);
        return true;
    }
    // Waits for the worker's end; gives its wait status.
    int Reap() {
        int status = 0;
        if (m_Pid > 0) {
            while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_Pid = -1;
        }
        CloseFds();
        return status;
    }
    void Stop() {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGKILL);
            Reap();
        }
        CloseFds();
    }
    int resultFd = -1;
    int textFd = -1;

private:
    void CloseFds() {
        if (resultFd >= 0) ::close(resultFd);
        if (textFd >= 0) ::close(textFd);
        resultFd = textFd = -1;
    }
    pid_t m_Pid = -1;
};

// Child ends must be waited for by us: a program that ignores SIGCHLD would have them reaped
// behind our back. Restored when the run ends.
class ChildSignalGuard {
public:
    ChildSignalGuard() {
        struct sigaction now{};
        ::sigaction(SIGCHLD, nullptr, &m_Old);
        if (m_Old.sa_handler == SIG_IGN || (m_Old.sa_flags & SA_NOCLDWAIT)) {
            now.sa_handler = SIG_DFL;
            sigemptyset(&now.sa_mask);
            ::sigaction(SIGCHLD, &now, nullptr);
            m_Changed = true;
        }
    }
    ~ChildSignalGuard() {
        if (m_Changed) ::sigaction(SIGCHLD, &m_Old, nullptr);
    }

private:
    struct sigaction m_Old{};
    bool m_Changed = false;
};

// Reads the worker's messages into place.
class Reader {
public:
    Reader(Scratch& scratch, const Options& o, Result& r) : m_Scratch(scratch), m_O(o), m_R(r) {}

    enum State { kReading, kDone, kOverLimit };

    // Reads what is there; false at the end of the stream.
    bool Pump(int fd, State& state) {
        for (;;) {
            char* dst;
            std::size_t want;
            if (m_HeaderGot < sizeof m_Header) {
                dst = reinterpret_cast<char*>(&m_Header) + m_HeaderGot;
                want = sizeof m_Header - m_HeaderGot;
            } else {
                dst = m_Target + m_Got;
                want = m_Want - m_Got;
            }
            if (want == 0) {
                Advance(state);
                if (state != kReading) return true;
                continue;
            }
            ssize_t n = ::read(fd, dst, want);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            if (n == 0) return false;
            if (m_HeaderGot < sizeof m_Header) {
                m_HeaderGot += static_cast<std::size_t>(n);
                if (m_HeaderGot == sizeof m_Header) Begin(state);
                if (state != kReading) return true;
            } else {
                m_Got += static_cast<std::size_t>(n);
            }
        }
    }

    int* crossings = nullptr;
    int crossingCount = 0;
    bool engineError = false;
    bool checked = false;
    bool haveResult = false;

private:
    void Begin(State& state) {
        m_Got = 0;
        m_Want = 0;
        m_Part = 0;
        switch (m_Header.type) {
            case detail::kMsgIntersections:
                crossingCount = std::max(0, m_Header.a);
                crossings = m_Scratch.Get<int>("tetkit_crossings", crossingCount + 1);
                m_Target = reinterpret_cast<char*>(crossings);
                m_Want = sizeof(int) * static_cast<std::size_t>(crossingCount);
                break;
            case detail::kMsgEngineError:
                engineError = true;
                m_R.engineCode = m_Header.a;
                break;
            case detail::kMsgChecked:
                checked = true;
                break;
            case detail::kMsgResult: {
                long np = m_Header.a, nt = m_Header.b;
                if ((m_O.maxNodes > 0 && np > m_O.maxNodes) || (m_O.maxTets > 0 && nt > m_O.maxTets)) {
                    m_R.neededNodes = np;
                    m_R.neededTets = nt;
                    state = kOverLimit;
                    return;
                }
                m_R.nodeCount = static_cast<int>(np);
                m_R.tetCount = static_cast<int>(nt);
                m_R.xyz = m_Scratch.Keep<double>("tetkit_xyz", 3 * static_cast<std::size_t>(np));
                m_R.tets = m_Scratch.Keep<int>("tetkit_tets", 4 * static_cast<std::size_t>(nt));
                m_Target = reinterpret_cast<char*>(m_R.xyz);
                m_Want = sizeof(double) * 3 * static_cast<std::size_t>(np);
                m_Part = 1;
                break;
            }
            default: break;
        }
    }
    void Advance(State& state) {
        if (m_Header.type == detail::kMsgResult && m_Part == 1) {
            m_Part = 2;
            m_Target = reinterpret_cast<char*>(m_R.tets);
            m_Got = 0;
            m_Want = sizeof(int) * 4 * static_cast<std::size_t>(m_R.tetCount);
            return;
        }
        if (m_Header.type == detail::kMsgResult) haveResult = true;
        m_HeaderGot = 0;
        m_Got = m_Want = 0;
        if (haveResult || engineError || checked || (crossings && m_Header.type == detail::kMsgIntersections))
            state = kDone;
    }

    Scratch& m_Scratch;
    const Options& m_O;
    Result& m_R;
    detail::MessageHeader m_Header{};
    std::size_t m_HeaderGot = 0;
    char* m_Target = nullptr;
    std::size_t m_Got = 0, m_Want = 0;
    int m_Part = 0;
};

// TetGen's progress lines as phases.
struct LineMap {
    const char* prefix;
    Phase phase;
    double percent;
};
const LineMap kLines[] = {
    {"Delaunizing vertices", kPhaseSurfaceCheck, 50},  {"Creating surface mesh", kPhaseBoundary, 0},
    {"Recovering boundaries", kPhaseBoundary, 25},     {"Removing exterior", kPhaseBoundary, 50},
    {"Recovering Delaunayness", kPhaseBoundary, 75},   {"Refining mesh", kPhaseInterior, 0},
    {"Optimizing mesh", kPhaseOptimise, 0},            {"Writing nodes", kPhaseOptimise, 100},
};

class LineReader {
public:
    explicit LineReader(Hooks& h, int verbosity) : m_H(h), m_Verbosity(verbosity) {}
    bool Pump(int fd) {
        for (;;) {
            ssize_t n = ::read(fd, m_Buf + m_Len, sizeof m_Buf - 1 - m_Len);
            if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
            if (n == 0) {
                Flush(true);
                return false;
            }
            m_Len += static_cast<std::size_t>(n);
            Flush(false);
        }
    }
    Phase lastPhase = kPhaseSurfaceCheck;

private:
    void Flush(bool all) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < m_Len; ++i) {
            if (m_Buf[i] == '\n') {
                m_Buf[i] = '\0';
                Line(m_Buf + start);
                start = i + 1;
            }
        }
        if (all && start < m_Len) {
            m_Buf[m_Len] = '\0';
            Line(m_Buf + start);
            start = m_Len;
        }
        if (start == 0 && m_Len == sizeof m_Buf - 1) start = m_Len;  // an endless line: drop it
        std::memmove(m_Buf, m_Buf + start, m_Len - start);
        m_Len -= start;
    }
    void Line(const char* text) {
        for (const LineMap& m : kLines) {
            if (std::strncmp(text, m.prefix, std::strlen(m.prefix)) == 0) {
                if (m.phase != lastPhase) m_H.Progress(lastPhase, 100);
                m_H.Progress(m.phase, m.percent);
                lastPhase = m.phase;
            }
        }
        if (m_Verbosity > 1 && text[0]) {
            m_H.Print(text);
            m_H.Print("\n");
        }
    }
    Hooks& m_H;
    int m_Verbosity;
    char m_Buf[4096];
    std::size_t m_Len = 0;
};

void CheckResult(const Surface& s, const SurfaceData& d, Scratch& scratch, Result& r) {
    if (r.tetCount <= 0) {
        r.status = kEmpty;
        return;
    }
    if (r.nodeCount < s.nodeCount) {
        r.status = kCheckFailed;
        return;
    }
    // Boundary nodes where they were.
    if (std::memcmp(r.xyz, s.xyz, sizeof(double) * 3 * static_cast<std::size_t>(s.nodeCount)) != 0) {
        r.status = kCheckFailed;
        return;
    }
    // Positive volumes summing to the enclosed volume.
    double sum = 0.0;
    for (int i = 0; i < r.tetCount; ++i) {
        const int* c = r.tets + 4 * static_cast<std::size_t>(i);
        for (int k = 0; k < 4; ++k)
            if (c[k] < 0 || c[k] >= r.nodeCount) {
                r.status = kCheckFailed;
                return;
            }
        double v = TetVolume(r.xyz + 3 * c[0], r.xyz + 3 * c[1], r.xyz + 3 * c[2], r.xyz + 3 * c[3]);
        if (!(v > 0.0)) {
            r.status = kCheckFailed;
            return;
        }
        sum += v;
    }
    r.meshVolume = sum;
    if (!(std::fabs(sum - d.enclosed) <= 1e-9 * std::fabs(d.enclosed))) {
        r.status = kCheckFailed;
        return;
    }
    // Every boundary triangle a face of exactly one tetrahedron: an open-addressed table of the
    // triangles' sorted node triples.
    const int nt = s.triangleCount;
    std::size_t size = 1;
    while (size < 2 * static_cast<std::size_t>(nt)) size <<= 1;
    int* table = scratch.Get<int>("tetkit_face_table", size);
    int* used = scratch.Get<int>("tetkit_face_count", nt);
    std::fill(table, table + size, -1);
    std::fill(used, used + nt, 0);
    auto key = [](int a, int b, int c, int* k) {
        k[0] = std::min({a, b, c});
        k[2] = std::max({a, b, c});
        k[1] = a + b + c - k[0] - k[2];
    };
    auto hash = [size](const int* k) {
        std::uint64_t h = static_cast<std::uint64_t>(k[0]) * 0x9E3779B97F4A7C15ull ^
                          static_cast<std::uint64_t>(k[1]) * 0xC2B2AE3D27D4EB4Full ^
                          static_cast<std::uint64_t>(k[2]) * 0x165667B19E3779F9ull;
        return static_cast<std::size_t>(h ^ (h >> 29)) & (size - 1);
    };
    for (int t = 0; t < nt; ++t) {
        int k[3];
        key(T(s, t)[0], T(s, t)[1], T(s, t)[2], k);
        std::size_t h = hash(k);
        while (table[h] >= 0) h = (h + 1) & (size - 1);
        table[h] = t;
    }
    const int n = s.nodeCount;
    for (int i = 0; i < r.tetCount; ++i) {
        const int* c = r.tets + 4 * static_cast<std::size_t>(i);
        for (int l = 0; l < 4; ++l) {
            int a = c[(l + 1) % 4], b = c[(l + 2) % 4], e = c[(l + 3) % 4];
            if (a >= n || b >= n || e >= n) continue;
            int k[3];
            key(a, b, e, k);
            for (std::size_t h = hash(k); table[h] >= 0; h = (h + 1) & (size - 1)) {
                int t = table[h], m[3];
                key(T(s, t)[0], T(s, t)[1], T(s, t)[2], m);
                if (m[0] == k[0] && m[1] == k[1] && m[2] == k[2]) {
                    ++used[t];
                    break;
                }
            }
        }
    }
    for (int t = 0; t < nt; ++t)
        if (used[t] != 1) {
            r.status = kCheckFailed;
            return;
        }
    r.status = kOk;
}

}  // namespace

double SizeBoundEdge(const Surface& s, const Options& o) {
    if (!(o.sizeFactor > 0.0) || s.triangleCount <= 0 || !s.xyz || !s.triangles) return 0.0;
    double sum = 0.0;
    for (int t = 0; t < s.triangleCount; ++t)
        for (int k = 0; k < 3; ++k) {
            double e[3];
            Sub(P(s, T(s, t)[(k + 1) % 3]), P(s, T(s, t)[k]), e);
            sum += Norm(e);
        }
    const double mean = sum / (3.0 * s.triangleCount);
    const double size = std::isfinite(o.elementSize) ? std::max(mean, o.elementSize) : mean;
    return o.sizeFactor * size;
}

void Run(const Surface& s, const Options& o, Hooks& h, Result& r) {
    r = Result();
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // However the run ends: its time, and no result arrays left behind unless it succeeded.
    struct Finish {
        Result& r;
        Allocator& a;
        decltype(elapsed)& e;
        ~Finish() {
            r.seconds = e();
            if (r.status != kOk) {
                if (r.xyz) a.Release("tetkit_xyz");
                if (r.tets) a.Release("tetkit_tets");
                r.xyz = nullptr;
                r.tets = nullptr;
                r.nodeCount = r.tetCount = 0;
            }
        }
    } finish{r, h.Arrays(), elapsed};

    if (s.nodeCount < 4 || s.triangleCount < 4 || !s.xyz || !s.triangles) {
        r.status = s.nodeCount > 0 && s.triangleCount > 0 ? kSurfaceFault : kBadInput;
        if (r.status == kSurfaceFault) {
            // Too few triangles to close a volume: every edge is open.
            r.fault.code = kFaultEdge;
            r.fault.report[0] = s.triangles ? s.triangles[0] : 0;
            r.fault.report[1] = s.triangles ? s.triangles[1] : 0;
            for (int t = 0; t < s.triangleCount && s.triangles; ++t) {
                r.fault.AddTriangle(t);
                for (int k = 0; k < 3; ++k) r.fault.AddNode(s.triangles[3 * t + k]);
            }
            if (!s.triangles) r.status = kBadInput;
        }
        return;
    }
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(s.triangleCount); ++i)
        if (s.triangles[i] < 0 || s.triangles[i] >= s.nodeCount) {
            r.status = kBadInput;
            return;
        }
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(s.nodeCount); ++i)
        if (!std::isfinite(s.xyz[i])) {
            r.status = kBadInput;
            return;
        }
    if (o.maxNodes > 0 && s.nodeCount > o.maxNodes) {
        r.status = kLimits;
        r.neededNodes = s.nodeCount;
        return;
    }

    Scratch scratch(h.Arrays());
    SurfaceData d;
    d.s = &s;
    try {
        h.Progress(kPhaseSurfaceCheck, 0);
        if (!CheckFlat(s, r.fault) || !CheckEdges(s, scratch, d, r.fault) || !CheckNodes(s, scratch, d, r.fault)) {
            r.status = kSurfaceFault;
            return;
        }
        // A node that no triangle uses would be renumbered away by TetGen.
        {
            int* seen = scratch.Get<int>("tetkit_degree", s.nodeCount);
            std::fill(seen, seen + s.nodeCount, 0);
            for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(s.triangleCount); ++i) seen[s.triangles[i]] = 1;
            for (int v = 0; v < s.nodeCount; ++v)
                if (!seen[v]) {
                    r.status = kBadInput;
                    return;
                }
        }
        FindShells(s, scratch, d);
        r.enclosedVolume = d.enclosed;
        if (!(d.enclosed > 1e-12 * d.scale * d.scale * d.scale)) {
            r.status = kEmpty;
            return;
        }
        if (o.singleVolume) {
            int solids = 0;
            for (int sh = 0; sh < d.shellCount; ++sh) solids += d.shellDepth[sh] % 2 == 0;
            solids -= JoinedAtPinches(s, scratch, d);
            if (solids > 1) {
                r.status = kBadInput;
                return;
            }
        }
        if (!PlaceHoles(s, scratch, d)) {
            r.status = kEngineFailed;
            return;
        }

        char checkSwitches[32], meshSwitches[128];
        std::snprintf(checkSwitches, sizeof checkSwitches, "pdzQ%s", o.tolerant ? "M" : "");
        Options sized = o;
        if (o.maxVolume <= 0.0) {
            const double h = SizeBoundEdge(s, o);
            if (h > 0.0) sized.maxVolume = h * h * h / (6.0 * std::sqrt(2.0));
        }
        Switches(sized, d.holeCount > 0, meshSwitches, sizeof meshSwitches);
        detail::WorkerInput in{s.nodeCount, s.xyz,          s.triangleCount, s.triangles,   d.holeCount,
                               d.holes,     checkSwitches, meshSwitches,    g_workerFault};

        // Two workers side by side: the self-intersection check and the meshing. The meshing's
        // result counts only once the check has found nothing. While the meshing starts, the
        // quick proof that no triangles meet runs here (tetkit_Apart.h); where it holds, TetGen's
        // check is not needed.
        ChildSignalGuard childGuard;
        Worker check, mesh;
        if (!o.checkOnly && !mesh.Start(in, detail::kMeshOnly)) {
            r.status = kEngineFailed;
            return;
        }
        char* unproven = scratch.Get<char>("tetkit_unproven", static_cast<std::size_t>(s.triangleCount));
        const bool apart = ShownApart(s, scratch.Get<double>("tetkit_boxes", 6 * static_cast<std::size_t>(s.triangleCount)),
                                      scratch.Get<int>("tetkit_order", 3 * static_cast<std::size_t>(s.triangleCount)), unproven);
        if (apart && o.checkOnly) {
            r.status = kOk;
            return;
        }
        // TetGen's check sees only the triangles of the pairs not shown apart (every crossing pair
        // is one), with all the nodes, so that it merges and rounds as over the whole surface; its
        // triangles are named back by their place in the whole.
        detail::WorkerInput checkIn = in;
        const int* wholeOf = nullptr;
        if (!apart) {
            const int marked = static_cast<int>(std::count(unproven, unproven + s.triangleCount, static_cast<char>(1)));
            if (marked > 0 && marked < s.triangleCount) {
                int* subset = scratch.Get<int>("tetkit_subset", 4 * static_cast<std::size_t>(marked));
                int* of = subset + 3 * static_cast<std::size_t>(marked);
                for (int t = 0, k = 0; t < s.triangleCount; ++t)
                    if (unproven[t]) {
                        for (int c = 0; c < 3; ++c) subset[3 * static_cast<std::size_t>(k) + c] = T(s, t)[c];
                        of[k++] = t;
                    }
                checkIn.triangleCount = marked;
                checkIn.triangles = subset;
                wholeOf = of;
            }
        }
        if (!apart && !check.Start(checkIn, detail::kCheckOnly)) {
            r.status = kEngineFailed;
            return;
        }
        if (apart && !o.checkOnly && WhileMeshing()) {
            const std::function<void()> work = std::move(WhileMeshing());
            WhileMeshing() = nullptr;
            try {
                work();
            } catch (...) {
            }
        }
        const double askedTets = sized.maxVolume > 0.0 ? 3.0 * d.enclosed / sized.maxVolume : 0.0;
        const double limit = g_timeFloor + g_timePerTriangle * s.triangleCount + g_timePerTetrahedron * askedTets;
        Result checkResult;
        Reader checkReader(scratch, o, checkResult), meshReader(scratch, o, r);
        LineReader lines(h, o.verbosity);
        Reader::State checkState = Reader::kReading, meshState = Reader::kReading;
        bool checkOpen = !apart, meshOpen = !o.checkOnly, textOpen = !o.checkOnly;
        auto waiting = [&](Reader::State st, bool open) { return st == Reader::kReading && open; };
        while (waiting(checkState, checkOpen) || waiting(meshState, meshOpen)) {
            if (h.Interrupted()) {
                r.status = kInterrupted;
                return;
            }
            double left = limit - elapsed();
            if (left <= 0) {
                r.status = kTimedOut;
                return;
            }
            pollfd fds[3] = {{waiting(checkState, checkOpen) ? check.resultFd : -1, POLLIN, 0},
                             {waiting(meshState, meshOpen) ? mesh.resultFd : -1, POLLIN, 0},
                             {textOpen ? mesh.textFd : -1, POLLIN, 0}};
            int wait = static_cast<int>(std::min(50.0, left * 1000.0)) + 1;
            int n = ::poll(fds, 3, wait);
            if (n < 0 && errno != EINTR) break;
            if (n <= 0) continue;
            const short ready = POLLIN | POLLHUP | POLLERR;
            if (textOpen && (fds[2].revents & ready)) textOpen = lines.Pump(mesh.textFd);
            if (fds[1].revents & ready) meshOpen = meshReader.Pump(mesh.resultFd, meshState);
            if (fds[0].revents & ready) checkOpen = checkReader.Pump(check.resultFd, checkState);
            if (meshState == Reader::kOverLimit) mesh.Stop();
            // Crossing triangles: the meshing is of no use.
            if (checkState == Reader::kDone && checkReader.crossings) break;
        }
        if (textOpen && meshState == Reader::kDone) lines.Pump(mesh.textFd);  // written before the result
        const int checkStatus = checkState == Reader::kDone ? (check.Stop(), 0) : check.Reap();
        const int status = meshState == Reader::kReading && !checkReader.crossings ? mesh.Reap() : (mesh.Stop(), 0);
        rusage ru{};
        if (::getrusage(RUSAGE_CHILDREN, &ru) == 0) r.workerPeakKB = ru.ru_maxrss;

        if (checkReader.crossings) {
            if (wholeOf)
                for (int i = 0; i < checkReader.crossingCount; ++i) {
                    int& t = checkReader.crossings[i];
                    t = t >= 0 && t < checkIn.triangleCount ? wholeOf[t] : -1;
                }
            ClassifyCrossings(s, checkReader.crossings, checkReader.crossingCount, r.fault);
            r.status = kSurfaceFault;
            return;
        }
        if (!checkReader.checked && !apart) {
            r.status = checkReader.engineError ? kEngineFailed : kWorkerDied;
            r.engineCode = checkResult.engineCode;
            r.termSignal = WIFSIGNALED(checkStatus) ? WTERMSIG(checkStatus) : 0;
            return;
        }
        if (o.checkOnly) {
            r.status = kOk;
            return;
        }
        if (meshState == Reader::kOverLimit) {
            r.status = kLimits;
            return;
        }
        if (meshReader.engineError) {
            r.status = r.engineCode == 1 ? kOutOfMemory : kEngineFailed;
            return;
        }
        if (!meshReader.haveResult) {
            r.status = kWorkerDied;
            r.termSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return;
        }
        h.Progress(lines.lastPhase, 100);
        h.Progress(kPhaseResult, 0);
        CheckResult(s, d, scratch, r);
        if (r.status == kOk) h.Progress(kPhaseResult, 100);
    } catch (const OutOfMemory&) {
        r.status = kOutOfMemory;
    }
}

}  // namespace tetkit
