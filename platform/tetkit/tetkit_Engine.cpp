// The meshing engine of the tetrahedral mesher kits: its settings, the element measures and the
// run, which checks the surface (tetkit_SurfaceCheck.cpp), forks the TetGen workers and reads
// what they send (tetkit_RunPipes.h), and checks the result.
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
//                            (O2, TetGen's own level, when the optimisation runs past its
//                            budget: see SetOptimisationBudget)
//     o/140                  the largest dihedral angle the optimisation aims under (TetGen's
//                            own 165 degrees keeps most slivers and caps it could remove)
//   tolerant settings        M (each triangle recovered as given, no merging of coplanar
//                            triangles into one facet), q2.0 with no dihedral bound (far fewer
//                            Steiner points beside awkward boundary features), O9/7 (more
//                            optimisation passes to make up for the relaxed bound)
#include "tetkit/tetkit_Engine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "app/mem/mem_Alloc.h"
#include "tetkit/tetkit_Apart.h"
#include "tetkit/tetkit_RunParts.h"
#include "tetkit/tetkit_RunPipes.h"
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
double g_optimisationFloor = kDefaultOptimisationFloor;
double g_optimisationFactor = kDefaultOptimisationFactor;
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

void SetOptimisationBudget(double floorSeconds, double factor) {
    g_optimisationFloor = floorSeconds;
    g_optimisationFactor = factor;
}

void GetOptimisationBudget(double& floorSeconds, double& factor) {
    floorSeconds = g_optimisationFloor;
    factor = g_optimisationFactor;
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
    if (o.optimisationLevel > 0) optLevel = o.optimisationLevel;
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

using run::Cross;
using run::Dot;
using run::Norm;
using run::Orient;
using run::Sub;
using run::P;
using run::T;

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
namespace {

}  // namespace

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
    using namespace run;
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
        // Past its budget the optimisation is given up, and the meshing made again at the lighter
        // level from the start (nothing of the first worker's has been read then).
        Options lighter = sized;
        lighter.optimisationLevel = kLighterOptimisation;
        char lighterSwitches[128];
        Switches(lighter, d.holeCount > 0, lighterSwitches, sizeof lighterSwitches);
        double optimisingFrom = -1.0;
        Result checkResult;
        Reader checkReader(scratch, o, checkResult), meshReader(scratch, o, r);
        std::optional<LineReader> text(std::in_place, h, o.verbosity);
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
            if (!r.lighterOptimisation && meshState == Reader::kReading && meshOpen) {
                if (optimisingFrom < 0.0 && text->lastPhase == kPhaseOptimise) optimisingFrom = elapsed();
                if (optimisingFrom >= 0.0 &&
                    elapsed() - optimisingFrom > std::max(g_optimisationFloor, g_optimisationFactor * optimisingFrom)) {
                    mesh.Stop();
                    detail::WorkerInput again = in;
                    again.meshSwitches = lighterSwitches;
                    if (!mesh.Start(again, detail::kMeshOnly)) {
                        r.status = kEngineFailed;
                        return;
                    }
                    r.lighterOptimisation = true;
                    text.emplace(h, o.verbosity);
                    textOpen = true;
                    continue;
                }
            }
            pollfd fds[3] = {{waiting(checkState, checkOpen) ? check.resultFd : -1, POLLIN, 0},
                             {waiting(meshState, meshOpen) ? mesh.resultFd : -1, POLLIN, 0},
                             {textOpen ? mesh.textFd : -1, POLLIN, 0}};
            int wait = static_cast<int>(std::min(50.0, left * 1000.0)) + 1;
            int n = ::poll(fds, 3, wait);
            if (n < 0 && errno != EINTR) break;
            if (n <= 0) continue;
            const short ready = POLLIN | POLLHUP | POLLERR;
            if (textOpen && (fds[2].revents & ready)) textOpen = text->Pump(mesh.textFd);
            if (fds[1].revents & ready) meshOpen = meshReader.Pump(mesh.resultFd, meshState);
            if (fds[0].revents & ready) checkOpen = checkReader.Pump(check.resultFd, checkState);
            if (meshState == Reader::kOverLimit) mesh.Stop();
            // Crossing triangles: the meshing is of no use.
            if (checkState == Reader::kDone && checkReader.crossings) break;
        }
        if (textOpen && meshState == Reader::kDone) text->Pump(mesh.textFd);  // written before the result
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
        h.Progress(text->lastPhase, 100);
        h.Progress(kPhaseResult, 0);
        CheckResult(s, d, scratch, r);
        if (r.status == kOk) h.Progress(kPhaseResult, 100);
    } catch (const OutOfMemory&) {
        r.status = kOutOfMemory;
    }
}

}  // namespace tetkit
