// The GHS3D kit over the meshing engine.
#include "tetkit/GHS_Kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tetkit/tetkit_Engine.h"

namespace {

// Runs one tetrahedral meshing job for a caller that passes everything by address and owns the
// memory. GHS_GENTETMESH checks the arguments, copies the surface into working arrays with 0-based
// node numbers, runs the engine, and turns its status into a result code and filled output arrays.
// The engine reaches the calling program through GhsHooks and GhsArrays. This flag links the
// program's allocation function to the run; it is global, so runs must not overlap.
bool g_memoryFailure = false;

class GhsArrays : public tetkit::Allocator {
public:
    void* Get(const char* name, std::size_t count) override {
        // Once a failure has been raised, later requests are refused without calling the program
        // again. The limit keeps the count within the int that the program's function takes.
        if (g_memoryFailure || count > 0x7fffffffu) return nullptr;
        int* p = nullptr;
        int n = static_cast<int>(count);
        ghs_AllocateArray(&p, &n, name, static_cast<int>(std::strlen(name)));
        return g_memoryFailure ? nullptr : p;
    }
    void Release(const char* name) override { ghs_FreeArray(name, static_cast<int>(std::strlen(name))); }
};

class GhsHooks : public tetkit::Hooks {
public:
    explicit GhsHooks(int verbosity) : m_Verbosity(verbosity) {}
    void Progress(tetkit::Phase phase, double percent) override {
        // Repeated calls within one phase differ only in percent, which the program is not told,
        // so each change of phase is reported once.
        if (phase == m_Phase) return;
        m_Phase = phase;
        char name[16];
        int n = std::snprintf(name, sizeof name, "phase_%d", static_cast<int>(phase));
        ghs_ReportPhase(name, n);
    }
    void Print(const char* text) override {
        if (m_Verbosity > 1) std::fputs(text, stderr);
    }
    bool Interrupted() override {
        int flag = 0;
        // The program may signal an interrupt through the return value or through the flag; either
        // is enough.
        return ghs_CheckInterrupt(&flag) != 0 || flag != 0;
    }
    tetkit::Allocator& Arrays() override { return m_Arrays; }

private:
    int m_Verbosity;
    int m_Phase = 0;
    GhsArrays m_Arrays;
};

// The kit's own working arrays, given back however the run ends.
struct Working {
    // Both names are released even if only one array was obtained, so ghs_FreeArray must accept a
    // name that holds nothing.
    ~Working() {
        for (const char* n : {"ghs_xyz", "ghs_triangles"}) ghs_FreeArray(n, static_cast<int>(std::strlen(n)));
    }
};

}  // namespace

extern "C" void GHS_RaiseMemoryFailure(void) { g_memoryFailure = true; }

extern "C" void GHS_GENTETMESH(int* triangles, int* triangleCount, float* coordinates, float* nodeSizes,
                               int* nodeCount, float* size, unsigned* nodeLimit, unsigned* tetLimit, int* recovery,
                               int* verbosity, int* tetrahedra, int* tetCount, int* report, int* result) {
    if (!result) return;
    if (!triangles || !triangleCount || !coordinates || !nodeCount || !nodeLimit || !tetLimit || !tetrahedra ||
        !tetCount || !report) {
        *result = 5003;
        return;
    }
    // Cleared before the first allocation, so a failure raised in an earlier run does not end this
    // one.
    g_memoryFailure = false;
    *result = 0;
    *tetCount = 0;
    std::fill(report, report + 6, 0);
    const int n = *nodeCount, nt = *triangleCount;
    if (n < 0 || nt < 0) {
        *result = 5003;
        return;
    }
    // With 500 boundary nodes and room for 400, nodeLimit becomes 500 and the caller can retry
    // with larger arrays.
    if (static_cast<unsigned>(n) > *nodeLimit) {
        *nodeLimit = static_cast<unsigned>(n);
        *result = 1003;
        return;
    }
    for (long i = 0; i < 3L * nt; ++i)
        if (triangles[i] < 1 || triangles[i] > n) {
            *result = 5003;
            return;
        }

    GhsHooks hooks(verbosity ? *verbosity : 0);
    tetkit::Result r;
    {
        // Declared ahead of the allocations so that the early return below releases them too. The
        // block ends before the status is handled, so these arrays are gone by the time
        // ghs_FatalStop may be called.
        Working working;
        // Get counts in ints and a double takes the room of two, hence 6 per node for 3
        // coordinates.
        auto* xyz = static_cast<double*>(hooks.Arrays().Get("ghs_xyz", 6 * static_cast<std::size_t>(n)));
        auto* tris = static_cast<int*>(hooks.Arrays().Get("ghs_triangles", 3 * static_cast<std::size_t>(nt)));
        if (!xyz || !tris) {
            *result = -2;
            return;
        }
        for (long i = 0; i < 3L * n; ++i) xyz[i] = coordinates[i];
        for (long i = 0; i < 3L * nt; ++i) tris[i] = triangles[i] - 1;

        tetkit::Surface surface;
        surface.nodeCount = n;
        surface.xyz = xyz;
        surface.triangleCount = nt;
        surface.triangles = tris;
        tetkit::Options o;
        o.tolerant = recovery && *recovery != 0;
        // A null, zero, negative or NaN size falls back to 1.05, since the comparison is false for
        // each.
        o.sizeFactor = size && *size > 0.0f ? *size : 1.05;
        o.maxNodes = static_cast<long>(*nodeLimit);
        o.maxTets = static_cast<long>(*tetLimit);
        o.verbosity = verbosity ? *verbosity : 0;
        if (nodeSizes)
            for (int i = 0; i < n; ++i)
                if (std::isfinite(nodeSizes[i])) o.elementSize = std::max(o.elementSize, static_cast<double>(nodeSizes[i]));
        tetkit::Run(surface, o, hooks, r);
    }
    // A raised failure may surface as some other engine status; it is reported as out of memory
    // unless the run still succeeded.
    if (g_memoryFailure && r.status != tetkit::kOk) r.status = tetkit::kOutOfMemory;

    switch (r.status) {
        case tetkit::kOk: {
            // Copying starts after the given nodes, so the caller's boundary coordinates are not
            // rounded or rewritten.
            for (long i = 3L * n; i < 3L * r.nodeCount; ++i) coordinates[i] = static_cast<float>(r.xyz[i]);
            for (long i = 0; i < 4L * r.tetCount; ++i) tetrahedra[i] = r.tets[i] + 1;
            *nodeCount = r.nodeCount;
            *tetCount = r.tetCount;
            *result = 0;
            hooks.Arrays().Release("tetkit_xyz");
            hooks.Arrays().Release("tetkit_tets");
            break;
        }
        case tetkit::kLimits: {
            // Only the limit that was exceeded is raised. With limits of 1000 nodes and 5000
            // tetrahedra and a need of 1200 and 4000, nodeLimit becomes 1200 and the result is
            // 2000.
            bool nodes = r.neededNodes > static_cast<long>(*nodeLimit);
            bool tets = r.neededTets > static_cast<long>(*tetLimit);
            if (nodes) *nodeLimit = static_cast<unsigned>(r.neededNodes);
            if (tets) *tetLimit = static_cast<unsigned>(r.neededTets);
            *result = nodes && tets ? 4002 : nodes ? 2000 : 4000;
            break;
        }
        case tetkit::kSurfaceFault:
            *result = r.fault.code;
            // Engine node 11 is reported as 12, and a negative, unused entry becomes 0.
            for (int k = 0; k < 6; ++k) report[k] = r.fault.report[k] >= 0 ? r.fault.report[k] + 1 : 0;
            break;
        case tetkit::kInterrupted: *result = -8; break;
        case tetkit::kOutOfMemory: *result = -2; break;
        case tetkit::kEmpty: *result = 5000; break;
        case tetkit::kTimedOut: *result = 5001; break;
        case tetkit::kEngineFailed: *result = 5002; break;
        case tetkit::kBadInput: *result = 5003; break;
        case tetkit::kWorkerDied:
        case tetkit::kCheckFailed:
            *result = -3;
            ghs_FatalStop();
            return;
    }
}
