// Automatic partition of one planar face: a plate with k rectangular notches along one side,
// and a plate with k round holes in a grid, at k = 10 and k = 100, one core. The goal is
// time(k = 100) / time(k = 10) <= 12 for both families.
//
// Counters: the kernel splits applied (splits), the pieces the face ends in (pieces), 1 when the
// call ended with a message of the subdivider (failed), and the share of the call's CPU time
// spent building triangulations (triangulation_share: the triangulation's constructor and
// Triangulate) and computing medial axes on them (medial_axis_share: ComputeMAT and the medial
// axis's constructor outside a triangulation). The shares come from sampling the call's stack on
// a CPU-time timer every millisecond and naming the frames afterwards.
//
// No open engine partitions a face for structured meshing, so nothing runs side by side; the
// triangulations and medial axes inside the call are the reference its own work is measured
// against.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/time.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "as2/impl/as2_AutoSubdivider2D.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mut/impl/mut_MesException.h"

namespace {

// ---- a small sampling profiler ---------------------------------------------------------------

constexpr int kDepth = 48;
constexpr int kMaxSamples = 1 << 16;
void* g_Frames[kMaxSamples][kDepth];
int g_FrameCounts[kMaxSamples];
std::atomic<int> g_Samples{0};

void OnProfTick(int) {
    const int i = g_Samples.load(std::memory_order_relaxed);
    if (i >= kMaxSamples) return;
    g_FrameCounts[i] = backtrace(g_Frames[i], kDepth);
    g_Samples.store(i + 1, std::memory_order_relaxed);
}

class Sampler {
public:
    Sampler() {
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder before the first signal
        g_Samples = 0;
        struct sigaction action {};
        action.sa_handler = OnProfTick;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGPROF, &action, &m_Old);
        itimerval every{{0, 1000}, {0, 1000}};
        setitimer(ITIMER_PROF, &every, nullptr);
    }
    ~Sampler() { Stop(); }
    void Stop() {
        if (m_Stopped) return;
        itimerval off{};
        setitimer(ITIMER_PROF, &off, nullptr);
        sigaction(SIGPROF, &m_Old, nullptr);
        m_Stopped = true;
    }
    // The shares of the samples with a triangulation frame, and with a medial-axis frame and no
    // triangulation frame.
    void Shares(double& triangulation, double& medialAxis) const {
        const int n = g_Samples.load();
        // 1: in a triangulation, 2: in a medial axis, 0: elsewhere, per frame address.
        std::unordered_map<void*, int> kinds;
        const auto kind = [&](void* address) {
            auto found = kinds.find(address);
            if (found != kinds.end()) return found->second;
            Dl_info info{};
            int k = 0;
            if (dladdr(address, &info) && info.dli_sname) {
                const char* name = info.dli_sname;
                if (std::strncmp(name, "_ZN12dtr_Triang2D11TriangulateEv", 32) == 0 ||
                    std::strncmp(name, "_ZN12dtr_Triang2DC", 18) == 0)
                    k = 1;
                else if (std::strncmp(name, "_ZN14max_MedialAxis10ComputeMATEv", 33) == 0 ||
                         std::strncmp(name, "_ZN14max_MedialAxisC", 20) == 0)
                    k = 2;
            }
            kinds.emplace(address, k);
            return k;
        };
        int inTriangulation = 0, inAxis = 0;
        for (int i = 0; i < n; ++i) {
            bool t = false, a = false;
            for (int f = 0; f < g_FrameCounts[i]; ++f) {
                const int k = kind(g_Frames[i][f]);
                t = t || k == 1;
                a = a || k == 2;
            }
            inTriangulation += t;
            inAxis += a && !t;
        }
        triangulation = n > 0 ? double(inTriangulation) / n : 0.0;
        medialAxis = n > 0 ? double(inAxis) / n : 0.0;
    }

private:
    struct sigaction m_Old {};
    bool m_Stopped = false;
};

// ---- the plates -------------------------------------------------------------------------------

// A plate 4k + 4 long and 8 high with k notches 1 wide and 3 deep along its lower side.
cax_BODY NotchedPlate(int k) {
    std::vector<double> xy = {0, 0};
    for (int i = 0; i < k; ++i) {
        const double x = 4.0 * i + 4.0;
        xy.insert(xy.end(), {x, 0, x, 3, x + 1, 3, x + 1, 0});
    }
    const double length = 4.0 * k + 8.0;
    xy.insert(xy.end(), {length, 0, length, 8, 0, 8});
    return dtr_fixtures::PolygonSheet(xy);
}

// A plate with k round holes of radius 1 on a grid of pitch 5, ten holes to a row.
cax_BODY HoledPlate(int k) {
    const int columns = k < 10 ? k : 10;
    const int rows = (k + columns - 1) / columns;
    std::vector<std::vector<mut_test::Piece>> loops = {
        mut_test::Polygon({{0, 0}, {5.0 * columns, 0}, {5.0 * columns, 5.0 * rows}, {0, 5.0 * rows}})};
    for (int i = 0; i < k; ++i) {
        const double cx = 2.5 + 5.0 * (i % columns), cy = 2.5 + 5.0 * (i / columns);
        loops.push_back({mut_test::Arc(cx + 1, cy, cx - 1, cy, cx, cy), mut_test::Arc(cx - 1, cy, cx + 1, cy, cx, cy)});
    }
    return cax_BODY{mut_test::LoopsBody(loops)};
}

void Partition(benchmark::State& state, cax_BODY (*make)(int)) {
    const int k = static_cast<int>(state.range(0));
    double splits = 0, pieces = 0, failed = 0, triangulation = 0, axis = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = gml_fixtures::PlainModelOf(make(k));
        if (!model || model->GetComps(FACE_TYPE).length() != 1) {
            state.SkipWithError("the kernel refused the plate");
            return;
        }
        const gml_FaceGI* face = static_cast<const gml_FaceGI*>(model->GetComps(FACE_TYPE).at(0));
        auto subdivider = std::make_unique<as2_AutoSubdivider2D>();
        state.ResumeTiming();
        {
            Sampler sampler;
            try {
                subdivider->ApplyAutoPartition(&face, 1, 0);
                failed = 0;
            } catch (const mut_MesException& e) {
                failed = 1;
                state.SetLabel(e.Reason().AsStdString());
            }
            sampler.Stop();
            state.PauseTiming();
            sampler.Shares(triangulation, axis);
        }
        splits = subdivider->NumSplits();
        subdivider.reset();
        pieces = model->NumberOfFaces();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["splits"] = splits;
    state.counters["pieces"] = pieces;
    state.counters["failed"] = failed;
    state.counters["triangulation_share"] = triangulation;
    state.counters["medial_axis_share"] = axis;
}

void BM_PartitionNotchedPlate(benchmark::State& state) { Partition(state, NotchedPlate); }
void BM_PartitionHoledPlate(benchmark::State& state) { Partition(state, HoledPlate); }

}  // namespace

BENCHMARK(BM_PartitionNotchedPlate)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PartitionHoledPlate)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
