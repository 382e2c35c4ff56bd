// The old sketch's stored record and its section: writing and reading sketches of 1 000 and
// 10 000 lines on shared vertices through a model database file (the tables are sized once
// from the stored counts and the links rebuilt by id lookups, so the time per entity should stay
// within 1.5 times from the small to the large sketch), and the section and covered shell of a
// rectangle with 25 and 100 round holes beside Open CASCADE's face maker on the same wires
// (counters: time per entity, per hole).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/bas/bas_Mdb.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Matrix.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/model_start.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "ske/impl/ske_Sketch.h"

namespace {

struct Quiet : cmdC_WIPSink {
    void Post(const cmdC_WIPEvent&) override {}
};

void Start() {
    static int counter = 0;
    if (counter == 0) {
        kernel_fixtures::start_modeller_with_attributes(false);
        CAE_Module_initialize(counter);
    }
}

// n lines in rows of zigzags, each line sharing its end vertex with the next one's start.
std::unique_ptr<ske_Sketch> Zigzags(int n) {
    const gsl_Matrix identity;
    auto s = std::make_unique<ske_Sketch>(&identity, 1000.0, -1.0);
    const int perRow = 100;
    for (int i = 0; i < n; ++i) {
        const int row = i / perRow, col = i % perRow;
        const double y = 3.0 * row;
        const gsl_Point a(col, y + (col % 2), 0), b(col + 1, y + ((col + 1) % 2), 0);
        s->CreateLine(a, b, FOREGROUND, 0);
    }
    return s;
}

void BM_WriteAndReadSketch(benchmark::State& state) {
    Start();
    Quiet quiet;
    cmdC_WIP::Get().SetSink(&quiet);
    const int n = static_cast<int>(state.range(0));
    auto sketch = Zigzags(n);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_ske_records_" + std::to_string(::getpid()) + ".mdb"))
                                 .string();
    const int entities = sketch->NmrGeoms() + sketch->NmrVertices();
    for (auto _ : state) {
        std::filesystem::remove(path);
        bas_Mdb::Create(path)->Save("sketch", *sketch);
        std::unique_ptr<ske_Sketch> back(bas_Mdb::Open(path)->LoadRoot<ske_Sketch>("sketch"));
        if (!back || back->NmrGeoms() != n) state.SkipWithError("read back wrong");
        benchmark::DoNotOptimize(back.get());
    }
    std::filesystem::remove(path);
    cmdC_WIP::Get().SetSink(nullptr);
    state.counters["entities"] = entities;
    state.counters["per_entity"] =
        benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteAndReadSketch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A rectangle with a square grid of holes of radius 0.3 at unit spacing.
constexpr double kRadius = 0.3;

int Side(int holes) { return static_cast<int>(std::lround(std::sqrt(static_cast<double>(holes)))); }

void BM_SketchSectionShell(benchmark::State& state) {
    Start();
    const int holes = static_cast<int>(state.range(0));
    const int side = Side(holes);
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 1000.0, -1.0);
    const double w = side + 1.0;
    const gsl_Point c[4] = {gsl_Point(0, 0, 0), gsl_Point(w, 0, 0), gsl_Point(w, w, 0), gsl_Point(0, w, 0)};
    for (int i = 0; i < 4; ++i) s.CreateLine(c[i], c[(i + 1) % 4], FOREGROUND, 0);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            s.CreateCircle(gsl_Point(i + 1.0, j + 1.0, 0), gsl_Point(i + 1.0 + kRadius, j + 1.0, 0), FOREGROUND);
    for (auto _ : state) {
        if (!s.MakeSection(nullptr)) state.SkipWithError("no section");
        std::unique_ptr<gml_ToolGeometry> shell(s.ShellFromSketch());
        if (!shell) state.SkipWithError("no shell");
        benchmark::DoNotOptimize(shell.get());
    }
    state.counters["per_hole"] = benchmark::Counter(static_cast<double>(side * side),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_SketchSectionShell)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// The shell alone, the section made once before.
void BM_SketchShellOnly(benchmark::State& state) {
    Start();
    const int holes = static_cast<int>(state.range(0));
    const int side = Side(holes);
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 1000.0, -1.0);
    const double w = side + 1.0;
    const gsl_Point c[4] = {gsl_Point(0, 0, 0), gsl_Point(w, 0, 0), gsl_Point(w, w, 0), gsl_Point(0, w, 0)};
    for (int i = 0; i < 4; ++i) s.CreateLine(c[i], c[(i + 1) % 4], FOREGROUND, 0);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            s.CreateCircle(gsl_Point(i + 1.0, j + 1.0, 0), gsl_Point(i + 1.0 + kRadius, j + 1.0, 0), FOREGROUND);
    if (!s.MakeSection(nullptr)) state.SkipWithError("no section");
    for (auto _ : state) {
        std::unique_ptr<gml_ToolGeometry> shell(s.ShellFromSketch());
        if (!shell) state.SkipWithError("no shell");
        benchmark::DoNotOptimize(shell.get());
    }
    state.counters["per_hole"] = benchmark::Counter(static_cast<double>(side * side),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_SketchShellOnly)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// The open engine on the same wires: the outline and the hole circles as wires, one face.
void BM_OcctMakeFace(benchmark::State& state) {
    const int holes = static_cast<int>(state.range(0));
    const int side = Side(holes);
    const double w = side + 1.0;
    for (auto _ : state) {
        BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(w, 0, 0), gp_Pnt(w, w, 0), gp_Pnt(0, w, 0), true);
        BRepBuilderAPI_MakeFace face(outline.Wire(), true);
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                const gp_Circ circle(gp_Ax2(gp_Pnt(i + 1.0, j + 1.0, 0), gp_Dir(0, 0, -1)), kRadius);
                face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
            }
        if (!face.IsDone()) state.SkipWithError("no face");
        TopoDS_Face made = face.Face();
        benchmark::DoNotOptimize(made);
    }
    state.counters["per_hole"] = benchmark::Counter(static_cast<double>(side * side),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_OcctMakeFace)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
