// n rectangles built through the sketch (four vertices, four lines, eight internal
// coincidences, four perpendiculars and one FIXED corner each), perturbed and solved by
// skc_Sketch::Evaluate (full evaluation); beside it the solver alone on the same shapes with a
// lean caller model answering the same callbacks. The difference is the sketch's own share:
// its callbacks, the update from the solver and the time stamp.
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <memory>

#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"
#include "skc_rectangles.h"
#include "solver2d/DCM_Solver.h"

namespace {

using skc_bench::Corner;

std::unique_ptr<skc_Sketch> Rectangles(int n) {
    auto sketch = std::make_unique<skc_Sketch>();
    skc_bench::AddRectangles(*sketch, n, 0.0, false);
    return sketch;
}

void SketchEvaluate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<skc_Sketch> s = Rectangles(n);
        state.ResumeTiming();
        if (!s->Evaluate(skc_FullEvaluation)) state.SkipWithError("not solved");
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

// The sketch's own work after a solve, on its own: every curve and dimension updated, the moved
// flags cleared, the time stamp advanced.
void SketchUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<skc_Sketch> s = Rectangles(n);
    if (!s->Evaluate(skc_FullEvaluation)) state.SkipWithError("not solved");
    for (auto _ : state) {
        s->UpdateFromSolver(false);
        s->UpdateTimeStamp();
    }
    state.SetComplexityN(n);
}

// The same shapes for the solver alone: points and lines answering only what it asks.
struct Item {
    int kind = 0;
    double x = 0, y = 0, dx = 1, dy = 0;
    DCM_node node = nullptr;
};

struct Lean {
    DCM_system sys = DCM_dimension_system2(1e-6, 1000.0);
    std::deque<Item> items;
    Lean() {
        DCM_frustum_functions t{};
        DCM_enquire_frustum_functions(sys, &t);
        t.slot[0] = reinterpret_cast<DCM_fn>(+[](void* p) { return static_cast<Item*>(p)->kind; });
        auto point = +[](double o[2], void* p) {
            o[0] = static_cast<Item*>(p)->x;
            o[1] = static_cast<Item*>(p)->y;
        };
        t.slot[1] = reinterpret_cast<DCM_fn>(point);
        t.slot[2] = reinterpret_cast<DCM_fn>(point);
        t.slot[3] = reinterpret_cast<DCM_fn>(+[](double o[2], void* p) {
            o[0] = static_cast<Item*>(p)->dx;
            o[1] = static_cast<Item*>(p)->dy;
        });
        t.slot[13] = reinterpret_cast<DCM_fn>(+[](void* p) { return static_cast<Item*>(p)->kind; });
        t.slot[25] = reinterpret_cast<DCM_fn>(+[](double m[9], void* p) {
            Item& e = *static_cast<Item*>(p);
            const double x = m[0] * e.x + m[1] * e.y + m[2], y = m[3] * e.x + m[4] * e.y + m[5];
            const double dx = m[0] * e.dx + m[1] * e.dy, dy = m[3] * e.dx + m[4] * e.dy;
            e.x = x, e.y = y, e.dx = dx, e.dy = dy;
        });
        DCM_register_frustum_functions(sys, &t);
    }
    ~Lean() { DCM_delete_dimension_system(sys); }
    Item& Geometry(int kind, double x, double y, double dx = 1, double dy = 0) {
        Item& e = items.emplace_back();
        e.kind = kind, e.x = x, e.y = y, e.dx = dx, e.dy = dy;
        e.node = DCM_add_g(sys, &e);
        return e;
    }
    void Relate(int kind, Item& a, Item& b) {
        Item& r = items.emplace_back();
        r.kind = kind;
        r.node = DCM_add_d(sys, &r, a.node, b.node);
    }
};

std::unique_ptr<Lean> LeanRectangles(int n) {
    auto lean = std::make_unique<Lean>();
    for (int i = 0; i < n; ++i) {
        Item* v[4];
        Item* l[4];
        double x[4], y[4];
        for (int k = 0; k < 4; ++k) {
            Corner(i, k, x[k], y[k]);
            v[k] = &lean->Geometry(0, x[k], y[k]);
        }
        for (int k = 0; k < 4; ++k) {
            const int j = (k + 1) % 4;
            l[k] = &lean->Geometry(1, (x[k] + x[j]) / 2, (y[k] + y[j]) / 2, x[j] - x[k], y[j] - y[k]);
        }
        for (int k = 0; k < 4; ++k) {
            lean->Relate(6, *v[k], *l[k]);
            lean->Relate(6, *v[(k + 1) % 4], *l[k]);
        }
        for (int k = 0; k < 4; ++k) lean->Relate(5, *l[k], *l[(k + 1) % 4]);
        DCM_fix(lean->sys, v[0]->node);
    }
    return lean;
}

void SolverAlone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Lean> lean = LeanRectangles(n);
        state.ResumeTiming();
        // The sketch's default solution type (0) is the solver's mode 1.
        if (DCM_evaluate_mode(lean->sys, 0, nullptr, 1) == 3) state.SkipWithError("not solved");
        state.PauseTiming();
        lean.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(SketchEvaluate)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(SketchUpdate)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(SolverAlone)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
