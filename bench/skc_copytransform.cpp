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

namespace {

double Jitter(int i, int k) { return 0.05 * std::sin(12.9898 * i + 78.233 * k); }

void AddRectangles(skc_Sketch& s, int n, double dx) {
    static const double xs[4] = {0, 4, 4, 0}, ys[4] = {0, 0, 2, 2};
    auto constrain = [&s](skc_Constraint* c) {
        s.AddConstraint(c);
        c->AddToDcm(s);
    };
    auto dimension = [&s](skc_Dim* d) {
        s.AddDimension(d);
        d->AddToDcm(s);
    };
    for (int i = 0; i < n; ++i) {
        skc_Vertex* v[4];
        skc_Line* l[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = new skc_Vertex(gsl_Point(dx + 10.0 * (i % 100) + xs[k] + Jitter(i, k),
                                            10.0 * (i / 100) + ys[k] + Jitter(i, k + 4), 0));
            s.AddVertex(v[k]);
            v[k]->AddToDcm(s);
        }
        for (int k = 0; k < 4; ++k) {
            l[k] = new skc_Line(*v[k], *v[(k + 1) % 4]);
            s.AddGeom(l[k]);
            v[k]->AddOwner(l[k]->GetID(), l[k]);
            v[(k + 1) % 4]->AddOwner(l[k]->GetID(), l[k]);
            l[k]->AddToDcm(s);
        }
        for (int k = 0; k < 4; ++k)
            for (skc_Vertex* end : {v[k], v[(k + 1) % 4]}) {
                auto* c = new skc_Constraint(end, l[k], skc_ConstraintType::COINCIDENT);
                c->SetInternal(true);
                constrain(c);
            }
        for (int k = 0; k < 4; ++k)
            constrain(new skc_Constraint(l[k], l[(k + 1) % 4], skc_ConstraintType::PERPENDICULAR));
        constrain(new skc_Constraint(v[0], skc_ConstraintType::FIXED));
        dimension(new skc_DimHor(*v[0], *v[1], v[0]->Coords(), false));
        dimension(new skc_DimVer(*v[1], *v[2], v[1]->Coords(), false));
    }
}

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
