// The recording renderer at scale: recording segments and strips, writing the scene as SVG (and
// a shaded mesh of as many triangles with the sides of its cells as segments among them) and
// hit-testing it in the selector, at 100 000 and 1 000 000 segments. Per-segment times should
// stay flat with size (each is one pass over the primitives). There is no open engine doing this
// work to set beside it: the figures stand alone.
//
// The hit test is timed alone, on a recording that is not in any cache: recording just before
// left a 100 000-segment scene (a few megabytes) cached but not a 1 000 000-segment one, and
// freeing the selector's recording inside the timed loop added the allocator's cost, so the
// growth with size measured the caches and the heap rather than the selector's walk, and varied
// from run to run. Compare the CPU times (items_per_second) of repeated runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <memory>
#include <string>
#include <vector>

#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdr/gdr_SvgWriter.h"

namespace {

// n segments: half in line batches of 100 segments, half in strips of 100 segments, spread over
// a 1000 x 1000 square.
void Record(gdr_Renderer& r, int n) {
    const int perBatch = 100;
    int made = 0;
    for (int b = 0; made < n; ++b) {
        const bool strip = b % 2 == 1;
        r.SetColor(g3d_Color(float(b % 7) / 7.0f, 0.5f, 0.5f, 1.0f));
        r.BeginPrimitive(strip ? 3 : 1);
        const int count = std::min(perBatch, n - made);
        const float y = float(b % 1000);
        for (int i = 0; i <= count; ++i) {
            if (!strip && i == count) break;
            const float x = float((made + i) % 1000);
            r.AddVertex(g3d_Point(x, y, 0));
            if (!strip) r.AddVertex(g3d_Point(x + 0.5f, y + 0.5f, 0));
        }
        r.EndPrimitive(0);
        made += count;
    }
}

// A stream that only counts what it is given: the writer's own cost, without a disk's.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        ++count;
        return c;
    }
};

// Larger than any processor cache: walking it leaves none of the recording cached.
constexpr std::size_t kEvictBytes = std::size_t(64) << 20;
void Evict(std::vector<char>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 64) bytes[i] = static_cast<char>(bytes[i] + 1);
    benchmark::DoNotOptimize(bytes.data());
}

gdr_Camera Camera() {
    gdr_Camera c;
    c.SetView(g3d_Point(500, 500, 0), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
    c.SetWindow(1000, 1000);
    return c;
}

}  // namespace

static void BM_RecordSegmentsAndStrips(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        gdr_Renderer r;
        Record(r, n);
        benchmark::DoNotOptimize(r.Batches().data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RecordSegmentsAndStrips)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_WriteSceneAsSvg(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    gdr_Renderer r;
    r.SetCamera(Camera());
    Record(r, n);
    const gdr_SvgWriter writer(1000, 1000);
    for (auto _ : state) {
        CountingBuffer buffer;
        std::ostream out(&buffer);
        writer.WriteSvg(r, out);
        benchmark::DoNotOptimize(buffer.count);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WriteSceneAsSvg)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A shaded surface of n triangles (a wavy grid, seen from above at a slant) with every side of
// its cells drawn as a segment: the segments go among the triangles at their depth.
static void BM_WriteShadedMeshWithEdgesAsSvg(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::sqrt(n / 2.0)) + 1;
    const auto at = [&](int i, int j, std::vector<double>& out) {
        const double x = i, y = j;
        out.insert(out.end(), {x, y, 20.0 * std::sin(x / 40.0) * std::cos(y / 30.0)});
    };
    std::vector<double> triangles, sides;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            for (const auto& [a, b] : {std::make_pair(0, 0), std::make_pair(1, 0), std::make_pair(1, 1),
                                       std::make_pair(0, 0), std::make_pair(1, 1), std::make_pair(0, 1)})
                at(i + a, j + b, triangles);
            for (const auto& [a, b] : {std::make_pair(0, 0), std::make_pair(1, 0), std::make_pair(0, 0),
                                       std::make_pair(0, 1)})
                at(i + a, j + b, sides);
        }
    gdr_Renderer r;
    r.SetColor(g3d_Color(0.6f, 0.7f, 0.9f, 1.0f));
    r.BeginPrimitive(gdr_SvgWriter::kTriangles);
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, static_cast<int>(triangles.size() / 3), triangles.data());
    r.EndPrimitive(0);
    r.SetColor(g3d_Color(0.1f, 0.1f, 0.3f, 1.0f));
    r.BeginPrimitive(gdr_SvgWriter::kLines);
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, static_cast<int>(sides.size() / 3), sides.data());
    r.EndPrimitive(0);
    gdr_SvgWriter writer(1000, 1000);
    writer.SetViewDirection(0.3, -1, 1);
    for (auto _ : state) {
        CountingBuffer buffer;
        std::ostream out(&buffer);
        writer.WriteSvg(r, out);
        benchmark::DoNotOptimize(buffer.count);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(triangles.size() / 9));
}
BENCHMARK(BM_WriteShadedMeshWithEdgesAsSvg)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_HitTestInTheSelector(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int hits = 0;
    std::vector<char> evict(kEvictBytes);
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<gdr_ASelector>();
        s->SetCamera(Camera());
        s->SetAperture(3, 3);
        s->SetCursor(g3d_Point(250.25f, 250.25f, 0));
        Record(*s, n);
        Evict(evict);
        state.ResumeTiming();
        hits += s->HitTest(0, 0);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HitTestInTheSelector)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
