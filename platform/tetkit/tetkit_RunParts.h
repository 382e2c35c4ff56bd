// The parts of a tetrahedral run that its steps share: the run's named arrays, the surface's
// adjacency and shells, the checks of the surface before meshing and of the result after it.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>

#include "tetkit/tetkit_Engine.h"

namespace tetkit::run {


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

inline double Orient(const double* a, const double* b, const double* c, const double* d) {
    double u[3], v[3], w[3], x[3];
    Sub(b, a, u);
    Sub(c, a, v);
    Sub(d, a, w);
    Cross(u, v, x);
    return Dot(x, w);
}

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

inline const double* P(const Surface& s, int n) { return s.xyz + 3 * static_cast<std::size_t>(n); }
inline const int* T(const Surface& s, int t) { return s.triangles + 3 * static_cast<std::size_t>(t); }

// Every triangle has some area and finite corners.
bool CheckFlat(const Surface& s, Fault& f);
// Every triangle side is shared by exactly two triangles running it opposite ways (or four where
// the solid touches itself along a line); fills d.nb.
bool CheckEdges(const Surface& s, Scratch& scratch, SurfaceData& d, Fault& f);
// The triangles round every node make one fan (or fans joined where the solid touches itself).
bool CheckNodes(const Surface& s, Scratch& scratch, SurfaceData& d, Fault& f);
// The closed shells, their volumes, boxes and depths, and the volume they enclose.
void FindShells(const Surface& s, Scratch& scratch, SurfaceData& d);
// How many outer shells are one solid with another, joined where it touches itself.
int JoinedAtPinches(const Surface& s, Scratch& scratch, const SurfaceData& d);
// A point inside every cavity, so that TetGen leaves it empty.
bool PlaceHoles(const Surface& s, Scratch& scratch, SurfaceData& d);
// Names what the self-intersection check found in the fault.
void ClassifyCrossings(const Surface& s, const int* tris, int count, Fault& f);
// The result's tetrahedra fill the surface: every surface triangle a face of one tetrahedron,
// every tetrahedron positive.
void CheckResult(const Surface& s, const SurfaceData& d, Scratch& scratch, Result& r);

}  // namespace tetkit::run
