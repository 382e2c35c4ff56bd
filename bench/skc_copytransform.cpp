// n rectangles (four lines sharing corners, eight internal coincidences, four perpendiculars,
// one FIXED corner, a width and a height dimension each) copy-translated as one selection into
// the same sketch and the sketch evaluated; beside it the same n rectangles built afresh at the
// translated place through the plain add path and evaluated, which is the least a copy can cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"
#include "skc_rectangles.h"

namespace {

// The rectangles with their width and height dimensions, moved by dx along x.
void AddRectangles(skc_Sketch& s, int n, double dx) { skc_bench::AddRectangles(s, n, dx, true); }

std::unique_ptr<skc_Sketch> Solved(int n) {
    auto s = std::make_unique<skc_Sketch>();
    AddRectangles(*s, n, 0.0);
    s->Evaluate(skc_FullEvaluation);
    return s;
}

void CopyTranslate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<skc_Sketch> s = Solved(n);
        omi_BlkBitVect geoms, none;
        s->GetGeomIds(geoms, true);
        omi_IntTable<int> vm, gm;
        state.ResumeTiming();
        s->CopyTransform(s.get(), geoms, gsl_Matrix::Translation(gsl_Vector(0, 1000, 0)), skc_Translate, vm, gm,
                         none, 1.0);
        if (!s->Evaluate(skc_FullEvaluation)) state.SkipWithError("not solved");
        state.PauseTiming();
        if (s->NmrGeoms(true) != 8 * n || s->NmrDimensions() != 4 * n) state.SkipWithError("copy incomplete");
        s.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void BuildAfresh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<skc_Sketch> s = Solved(n);
        state.ResumeTiming();
        AddRectangles(*s, n, 1000.0);
        if (!s->Evaluate(skc_FullEvaluation)) state.SkipWithError("not solved");
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(CopyTranslate)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BuildAfresh)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

BENCHMARK_MAIN();
