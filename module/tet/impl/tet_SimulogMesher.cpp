#include "tet/impl/tet_SimulogMesher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Functions.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omi/omi_Singleton.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/uti/uti_InterruptedException.h"
#include "ghs/impl/ghs_WIP.h"
#include "mut/impl/mut_MeshOutcome.h"

namespace {

bool g_limitsGrown = false;

template <class... A>
void Debug(int level, const A&... a) {
    if (level) (pnt_debugPrint << ... << a);
}

template <class T>
T* Allocate(std::size_t count) {
    auto* p = static_cast<T*>(mem_Malloc(sizeof(T) * (count == 0 ? 1 : count)));
    if (!p) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    return p;
}

bool TestFailure() { return std::getenv("ZELVAR_TEST_TET_FAILURE") != nullptr; }

}  // namespace

tet_SimulogMesher::tet_SimulogMesher() = default;

tet_SimulogMesher::~tet_SimulogMesher() { Reset(); }

void tet_SimulogMesher::Reset() {
    ghs_CleanUpMemory();
    mem_Free(m_Coords);
    mem_Free(m_Triangles);
    mem_Free(m_Tets);
    m_Coords = nullptr;
    m_Triangles = nullptr;
    m_Tets = nullptr;
    m_NumNodes = m_NumTriangles = m_NumTets = 0;
}

bool tet_SimulogMesher::Generate(const bme_Mesh* mesh, bool) {
    if (!mesh) return false;
    cmdC_WIP::Get().Milestone(atr_String("Constructing the tet mesh from the boundary triangles..."));
    int cls = GenerateTetMesh(mesh);
    Debug(m_DebugLevel, "Done tet meshing.  Result = ", cls, "\n", "NumNodes = ", m_NumNodes, "; NumTets = ",
          m_NumTets, "\n");
    cmdC_WIP::Get().Milestone(atr_String(""));
    return cls == 0;
}

bool tet_SimulogMesher::ChooseLimits(int numInputNodes, bool first, unsigned& nodeLimit, unsigned& tetLimit,
                                     unsigned requestedNodes, unsigned requestedTets) {
    const double n = numInputNodes;
    if (first) {
        nodeLimit = static_cast<unsigned>(std::max(6.0 * n, 10000.0));
        tetLimit = 4 * nodeLimit;
        g_limitsGrown = false;
        return true;
    }
    const double m = std::max(n, 10000.0);
    if (tetLimit > 100.0 * m || nodeLimit > 20.0 * m) return false;
    const double g = 1.5 * nodeLimit;
    const double G = std::max(static_cast<double>(tetLimit), 4.0 * g);
    const bool moreNodes = requestedNodes > nodeLimit, moreTets = requestedTets > tetLimit;
    if (moreNodes || moreTets) {
        if (moreNodes && moreTets) {
            nodeLimit = static_cast<unsigned>(1.05 * requestedNodes);
            tetLimit = std::max(static_cast<unsigned>(1.05 * requestedTets), 2 * nodeLimit);
        } else if (moreNodes) {
            nodeLimit = static_cast<unsigned>(1.05 * requestedNodes);
            tetLimit = std::max(tetLimit, 4 * nodeLimit);
        } else {
            tetLimit = static_cast<unsigned>(1.05 * requestedTets);
            nodeLimit = std::max(nodeLimit, tetLimit / 4);
        }
        if (g_limitsGrown) {
            nodeLimit = std::max(nodeLimit, static_cast<unsigned>(g));
            tetLimit = std::max(tetLimit, static_cast<unsigned>(G));
        }
    } else {
        nodeLimit = static_cast<unsigned>(g);
        tetLimit = static_cast<unsigned>(G);
    }
    g_limitsGrown = true;
    return true;
}

float tet_SimulogMesher::SizeFactor() const {
    const float x = m_SizeVariation;
    return static_cast<float>(gsl_RoundFloat(x > 0 ? 1.05 - 0.35 * x + 1.3 * x * x : 1.05 + 0.25 * x, 3));
}

void tet_SimulogMesher::EstimateLimits(const bme_Mesh& mesh, float sizeFactor, unsigned& nodeLimit,
                                       unsigned& tetLimit, double elementSize) {
    const int n = static_cast<int>(mesh.GetNumNodes());
    const bme_NodeData& nd = mesh.GetNodeData();
    double volume = 0.0, edges = 0.0;
    long sides = 0;
    ForEachTriangle(mesh, [&](unsigned, const int* v, unsigned count) {
        if (count < 3) return;
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            if (v[k] < 0 || v[k] >= n) return;
            float c[3] = {0, 0, 0};
            nd.GetNodalCoord(static_cast<unsigned>(v[k]), c[0], c[1], c[2]);
            for (int i = 0; i < 3; ++i) p[k][i] = c[i];
        }
        volume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                   p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) / 6.0;
        for (int k = 0; k < 3; ++k) {
            const double* a = p[k];
            const double* b = p[(k + 1) % 3];
            edges += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
            ++sides;
        }
    });
    if (sides == 0) return;
    // The kit bounds a tetrahedron by the regular one on sizeFactor x the larger of the mean
    // boundary edge and the element size; quality refinement and the graded layers at the
    // boundary give 2.1 to 2.6 times as many tetrahedra as that bound divides the volume into (3
    // taken), and about 5.4 tetrahedra a node. The graded layers along a fine surface are left to
    // the first limits, from the node count.
    const double h = sizeFactor * std::max(edges / static_cast<double>(sides), elementSize);
    const double bound = h * h * h / (6.0 * std::sqrt(2.0));
    if (!(bound > 0.0)) return;
    const double m = std::max(static_cast<double>(n), 10000.0);
    const double tets = std::min(3.0 * std::fabs(volume) / bound, 100.0 * m);
    if (!std::isfinite(tets)) return;
    const double nodes = std::min(n + tets / 5.0, 20.0 * m);
    nodeLimit = std::max(nodeLimit, static_cast<unsigned>(nodes));
    tetLimit = std::max(tetLimit, static_cast<unsigned>(tets));
}

int tet_SimulogMesher::GenerateTetMesh(const bme_Mesh* mesh) {
    const int n = static_cast<int>(mesh->GetNumNodes());
    unsigned nodeLimit = 0, tetLimit = 0;
    ChooseLimits(n, true, nodeLimit, tetLimit, 0, 0);
    // Limits from the node count alone are far below what a fine interior needs, and a run over
    // its limits is a whole meshing thrown away: the first limits follow the mesh's estimate.
    EstimateLimits(*mesh, SizeFactor(), nodeLimit, tetLimit, ElementSize());
    bool recovery = m_DebugLevel == 5;
    for (;;) {
        int cls = GenerateTetMesh(mesh, nodeLimit, tetLimit, recovery);
        if (cls == 0 || cls == 1) return cls;
        if (cls == 2) {
            if (!ChooseLimits(n, false, nodeLimit, tetLimit, m_RequestedNodeLimit, m_RequestedTetLimit)) return 2;
            continue;
        }
        if (recovery) return cls;
        recovery = true;
    }
}

int tet_SimulogMesher::CallKit(float* sizes, unsigned& nodeLimit, unsigned& tetLimit, bool recovery, int* report) {
    int triCount = m_NumTriangles, nodeCount = m_NumNodes, rec = recovery ? 1 : 0, verbosity = m_DebugLevel;
    int tetCount = 0, result = 0;
    float size = SizeFactor();
    try {
        GHS_GENTETMESH(m_Triangles, &triCount, m_Coords, sizes, &nodeCount, &size, &nodeLimit, &tetLimit, &rec,
                       &verbosity, m_Tets, &tetCount, report, &result);
    } catch (const nex_OutOfMemoryException& e) {
        result = -2;
        Debug(verbosity, "\n *** OUT OF MEMORY: ", e.AsString().CStr());
    } catch (const nex_TextException& e) {
        result = -3;
        Debug(verbosity, "\n *** EXCEPTION: ", e.AsString().CStr(), "\n");
    } catch (const std::bad_alloc&) {
        result = -2;
        Debug(verbosity, "\n *** BAD ALLOC EXCEPTION CAUGHT ***\n");
    } catch (const uti_InterruptedException&) {
        throw;
    } catch (...) {
        result = -3;
        Debug(verbosity, "\n *** CAUGHT EXCEPTION FROM GHS3D! ***\n");
    }
    if (result == 0) {
        m_NumNodes = nodeCount;
        m_NumTets = tetCount;
    }
    return result;
}

int tet_SimulogMesher::GenerateTetMesh(const bme_Mesh* mesh, unsigned nodeLimit, unsigned tetLimit, bool recovery) {
    const int debug = m_DebugLevel;
    Reset();
    Debug(debug, "\nBeginning tet meshing: Max nodes/elems = ", nodeLimit, " / ", tetLimit);
    if (recovery) Debug(debug, "    Boundary Recovery = ON");
    Debug(debug, "\n");
    const int n = static_cast<int>(mesh->GetNumNodes());
    if (n < 1 || static_cast<unsigned>(n) > nodeLimit) return 101;
    m_NumInputNodes = n;

    int cls = 0;
    float* sizes = nullptr;
    try {
        omi_BlkBitVect unused;
        MarkUnusedNodes(*mesh, unused);
        std::vector<int> kitOf(static_cast<std::size_t>(n), 0);
        std::vector<int> inputOf;  // kit number - 1 -> input index
        m_Coords = Allocate<float>(3 * static_cast<std::size_t>(nodeLimit));
        const bme_NodeData& nd = mesh->GetNodeData();
        for (int i = 0; i < n; ++i) {
            if (unused.Test(i)) continue;
            float* c = m_Coords + 3 * inputOf.size();
            nd.GetNodalCoord(static_cast<unsigned>(i), c[0], c[1], c[2]);
            inputOf.push_back(i);
            kitOf[i] = static_cast<int>(inputOf.size());
        }
        const int used = static_cast<int>(inputOf.size());
        m_NumNodes = used;
        sizes = Allocate<float>(nodeLimit);
        std::fill(sizes, sizes + nodeLimit, 0.0f);
        // Every boundary node asks for the element size: the kit bounds the interior by it.
        std::fill(sizes, sizes + used, static_cast<float>(ElementSize()));
        m_NumTriangles = static_cast<int>(mesh->GetNumElems());
        m_Triangles = Allocate<int>(3 * static_cast<std::size_t>(m_NumTriangles));
        ForEachTriangle(*mesh, [&](unsigned e, const int* v, unsigned) {
            for (int k = 0; k < 3; ++k) m_Triangles[3 * e + k] = v[k] >= 0 && v[k] < n ? kitOf[v[k]] : 0;
        });
        m_Tets = Allocate<int>(4 * static_cast<std::size_t>(tetLimit));
        m_NumTets = 0;

        int report[6] = {};
        const unsigned givenNodes = nodeLimit, givenTets = tetLimit;
        int result;
        try {
            result = CallKit(sizes, nodeLimit, tetLimit, recovery, report);
        } catch (const uti_InterruptedException&) {
            throw;
        } catch (const nex_OutOfMemoryException&) {
            result = -2;
            Debug(debug, "\n *** OUT OF MEMORY: ");
        } catch (const std::bad_alloc&) {
            result = -2;
            Debug(debug, "\n *** BAD ALLOC EXCEPTION CAUGHT ***\n");
        } catch (...) {
            result = -3;
            Debug(debug, "\n *** BACKUP EXCEPTION CATCH ***\n");
        }
        mem_Free(sizes);
        sizes = nullptr;
        if (result == -8) uti_InterruptedException(2).Throw(__FILE__, __LINE__);

        m_RequestedNodeLimit = m_RequestedTetLimit = 0;
        if (result == 0 && (m_NumTets <= 0 || m_NumNodes < used)) {
            // A run that made no tetrahedra, or lost boundary nodes, is no success.
            Debug(debug, "Mesh Error: the kit reported success with ", m_NumTets, " tetrahedra\n");
            result = -1;
            m_NumTets = 0;
            m_NumNodes = used;
        }
        if (result != 0) {
            cls = ClassifyFailure(result, report, m_Triangles, m_NumTriangles, m_FailedNodes, m_FailedTriangles, debug);
            m_NumNodes = n;
            m_NumTets = 0;
            if (nodeLimit > givenNodes) m_RequestedNodeLimit = nodeLimit;
            if (tetLimit > givenTets) m_RequestedTetLimit = tetLimit;
        } else {
            m_FailedNodes.clear();
            m_FailedTriangles.clear();
            // The limits were room to spare: what the mesh did not use goes back.
            if (static_cast<unsigned>(m_NumTets) < tetLimit)
                if (void* p = mem_Realloc(m_Tets, sizeof(int) * 4 * static_cast<std::size_t>(m_NumTets)))
                    m_Tets = static_cast<int*>(p);
            if (used == n && static_cast<unsigned>(m_NumNodes) < nodeLimit)
                if (void* p = mem_Realloc(m_Coords, sizeof(float) * 3 * static_cast<std::size_t>(m_NumNodes)))
                    m_Coords = static_cast<float*>(p);
            if (TestFailure()) {
                cls = 1;
                cmdC_WIP::Get().Print(atr_String("\n ** Simulating failure of SIMULOG GHS3D tet mesher ** \n"));
            }
        }

        // Back to the input numbering.
        if (used < n) {
            for (int i = 0; i < 3 * m_NumTriangles; ++i)
                if (m_Triangles[i] >= 1) m_Triangles[i] = inputOf[m_Triangles[i] - 1] + 1;
            const int interior = m_NumTets > 0 ? m_NumNodes - used : 0;
            float* coords = Allocate<float>(3 * (static_cast<std::size_t>(n) + interior));
            for (int i = 0; i < n; ++i) {
                float* c = coords + 3 * i;
                c[0] = c[1] = c[2] = 0.0f;
                nd.GetNodalCoord(static_cast<unsigned>(i), c[0], c[1], c[2]);
            }
            std::memcpy(coords + 3 * static_cast<std::size_t>(n), m_Coords + 3 * static_cast<std::size_t>(used),
                        sizeof(float) * 3 * static_cast<std::size_t>(interior));
            mem_Free(m_Coords);
            m_Coords = coords;
            for (int i = 0; i < 4 * m_NumTets; ++i) {
                int k = m_Tets[i];
                m_Tets[i] = k <= used ? inputOf[k - 1] + 1 : n + (k - used);
            }
            m_NumNodes = n + interior;
        }
    } catch (...) {
        mem_Free(sizes);
        throw;
    }
    return cls;
}

int tet_SimulogMesher::ClassifyFailure(int r, const int report[6], const int* triangles, int triangleCount,
                                       omu_Varray<int>& failedNodes, omu_Varray<int>& failedTriangles, int debug) {
    failedNodes.clear();
    failedTriangles.clear();
    if (r == -2 || ghs_MemoryFailure()) {
        omi_Singleton<mut_MeshOutcome>::Instance().SetTetMesherOutOfMemory(true);
        return 1;
    }
    if (r < 0) return -1;
    if (r == 1003 || r == 2000 || r == 3108 || r == 4000 || r == 4002) return 2;
    int nodes = 0, edges = 0, tris = 0;
    switch (r) {
        case 1000: tris = 1; break;
        case 1001: edges = 1; break;
        case 3103: edges = 2; break;
        case 3104:
        case 3106: edges = 1, tris = 1; break;
        case 3105: nodes = 1, tris = 1; break;
        case 3107: nodes = 1, edges = 1; break;
        default: return -1;
    }
    const int* edge = report + nodes;
    const int* tri = edge + 2 * edges;
    auto allNodes = [&] {
        failedTriangles.clear();
        for (int i = 0; i < 2 * edges + 3 * tris; ++i) failedNodes.append(report[nodes + i] - 1);
    };
    auto holds = [&](int t, int v) {
        return triangles[3 * t] == v || triangles[3 * t + 1] == v || triangles[3 * t + 2] == v;
    };
    if (nodes == 1) {
        failedNodes.append(report[0] - 1);
        allNodes();
    } else {
        bool found = true;
        for (int e = 0; e < edges && found; ++e) {
            int hits = 0;
            for (int t = 0; t < triangleCount; ++t)
                if (holds(t, edge[2 * e]) && holds(t, edge[2 * e + 1])) {
                    failedTriangles.append(t);
                    ++hits;
                }
            found = hits >= 2;
        }
        if (!found) {
            allNodes();
        } else {
            for (int k = 0; k < tris && found; ++k) {
                int hits = 0;
                for (int t = 0; t < triangleCount; ++t)
                    if (holds(t, tri[3 * k]) && holds(t, tri[3 * k + 1]) && holds(t, tri[3 * k + 2])) {
                        failedTriangles.append(t);
                        ++hits;
                    }
                found = hits > 0;
            }
            if (!found) {
                failedTriangles.clear();
                for (int i = 0; i < 3 * tris; ++i) failedNodes.append(tri[i] - 1);
            }
        }
    }
    if (debug) {
        pnt_debugPrint << "Failed nodes: ";
        for (int v : failedNodes) pnt_debugPrint << v + 1 << "  ";
        pnt_debugPrint << "\nFailed faces: ";
        for (int t : failedTriangles) pnt_debugPrint << t + 1 << "  ";
        pnt_debugPrint << "\n";
    }
    return 1;
}

bool tet_SimulogMesher::ComputeFaceCodes(int count, int* tets, signed char* codes) const {
    if (count < 1 || !tets || !codes) return false;
    const int nt = m_NumTriangles;
    if (count < nt) return false;
    for (int t = 0; t < nt; ++t) {
        tets[t] = -1;
        codes[t] = 0;
    }
    if (!m_Triangles) return true;
    // Triangles hashed by the sum of their 1-based node numbers.
    const int buckets = 3 * m_NumInputNodes;
    std::vector<int> head(static_cast<std::size_t>(std::max(buckets, 1)), -1), next(nt, -1), lo(nt), hi(nt);
    for (int t = 0; t < nt; ++t) {
        const int* v = m_Triangles + 3 * t;
        lo[t] = std::min({v[0], v[1], v[2]});
        hi[t] = std::max({v[0], v[1], v[2]});
        int sum = v[0] + v[1] + v[2];
        if (sum < 0 || sum >= buckets) continue;
        next[t] = head[sum];
        head[sum] = t;
    }
    static const signed char kCode[4] = {3, 4, 2, 1};
    int left = nt;
    for (int k = 0; k < m_NumTets && left > 0; ++k) {
        const int* c = m_Tets + 4 * k;
        for (int l = 0; l < 4 && left > 0; ++l) {
            int a = c[(l + 1) % 4], b = c[(l + 2) % 4], d = c[(l + 3) % 4];
            int sum = a + b + d;
            if (sum < 0 || sum >= buckets) continue;
            int mn = std::min({a, b, d}), mx = std::max({a, b, d});
            for (int t = head[sum]; t >= 0; t = next[t]) {
                if (lo[t] == mn && hi[t] == mx && tets[t] < 0) {
                    tets[t] = k;
                    codes[t] = kCode[l];
                    --left;
                    break;
                }
            }
        }
    }
    if (left > 0) Debug(m_DebugLevel, "Warning: Tets not found for all boundary faces.");
    return true;
}

bool tet_SimulogMesher::GetNodeCoords(float* x, float* y, float* z) const {
    if (!x || !y || !z || !m_Coords || m_NumNodes <= 0) return false;
    for (int i = 0; i < m_NumNodes; ++i) {
        x[i] = m_Coords[3 * i];
        y[i] = m_Coords[3 * i + 1];
        z[i] = m_Coords[3 * i + 2];
    }
    return true;
}

bool tet_SimulogMesher::GetConnectivity(int** rows) const {
    if (!rows || !m_Tets || m_NumTets <= 0) return false;
    for (int i = 0; i < m_NumTets; ++i)
        for (int k = 0; k < 4; ++k) rows[i][k] = m_Tets[4 * i + k] - 1;
    return true;
}

int tet_SimulogMesher::GetTriElems(int**& rows) const {
    rows = nullptr;
    if (m_NumTriangles <= 0 || m_NumTets <= 0 || !m_Triangles) return 0;
    std::vector<int> tets(m_NumTriangles);
    std::vector<signed char> codes(m_NumTriangles);
    ComputeFaceCodes(m_NumTriangles, tets.data(), codes.data());
    int count = static_cast<int>(std::count(tets.begin(), tets.end(), -1));
    if (count == 0) return 0;
    rows = Allocate<int*>(count);
    for (int t = 0, i = 0; t < m_NumTriangles; ++t) {
        if (tets[t] >= 0) continue;
        rows[i] = static_cast<int*>(mem_Malloc(3 * sizeof(int)));
        if (!rows[i]) {
            for (int j = 0; j < i; ++j) mem_Free(rows[j]);
            mem_Free(rows);
            rows = nullptr;
            nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
        }
        for (int k = 0; k < 3; ++k) rows[i][k] = m_Triangles[3 * t + k] - 1;
        ++i;
    }
    return count;
}

namespace {
int CopyList(const omu_Varray<int>& list, int*& out) {
    out = nullptr;
    if (list.length() == 0) return 0;
    out = static_cast<int*>(mem_Malloc(sizeof(int) * list.length()));
    if (!out) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    for (int i = 0; i < list.length(); ++i) out[i] = list.at(i);
    return list.length();
}
}  // namespace

int tet_SimulogMesher::GetFailedBoundaryNodes(int*& nodes) const { return CopyList(m_FailedNodes, nodes); }

int tet_SimulogMesher::GetFailedBoundaryElements(int*& triangles) const {
    if (TestFailure()) {
        triangles = nullptr;
        if (m_NumTriangles <= 0) return 0;
        triangles = Allocate<int>(m_NumTriangles);
        for (int i = 0; i < m_NumTriangles; ++i) triangles[i] = i;
        return m_NumTriangles;
    }
    return CopyList(m_FailedTriangles, triangles);
}
