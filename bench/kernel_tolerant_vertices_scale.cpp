// Every vertex of a solid made tolerant, as settling tolerances after a narrow face is merged
// makes them, as the solid grows: a plate with n x n holes through it (1 to 256 holes). One at a
// time each replacement walks all the body's edges (the work grows as vertices times edges);
// together the body's edge ends are mapped once (it should grow linearly with the edges).
#include <benchmark/benchmark.h>

#include <map>
#include <utility>
#include <vector>

#include "fixtures/kernel_fixtures.h"
#include "kernel_holed_plate.h"
#include "kernel/api_bracket.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace {

std::vector<std::pair<VERTEX*, double>> AllVertices(BODY* body) {
    ENTITY_LIST list;
    api_get_vertices(body, list);
    std::vector<std::pair<VERTEX*, double>> out;
    for (ENTITY* v : list) out.emplace_back(static_cast<VERTEX*>(v), 1e-4);
    return out;
}

template <bool Together>
void BM_TolerantVertices(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    BODY* plate = HoledPlate(static_cast<int>(st.range(0)), 8.0 / static_cast<double>(st.range(0)));
    if (!plate) return st.SkipWithError("the plate could not be made");
    std::size_t vertices = 0;
    for (auto _ : st) {
        st.PauseTiming();
        BODY* copy = nullptr;
        if (!api_copy_body(plate, copy).ok() || !copy) return st.SkipWithError("the plate could not be copied");
        const std::vector<std::pair<VERTEX*, double>> all = AllVertices(copy);
        vertices = all.size();
        st.ResumeTiming();
        bool ok = true;
        if (Together) {
            API_BEGIN
                make_vertices_tolerant(all);
            API_END
            ok = result.ok();
        } else {
            for (const auto& [v, t] : all) {
                TVERTEX* tv = nullptr;
                ok = api_replace_vertex_with_tvertex(v, tv, t).ok() && ok;
            }
        }
        st.PauseTiming();
        if (!ok) st.SkipWithError("a vertex was not made tolerant");
        api_del_entity(copy);
        st.ResumeTiming();
    }
    st.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK_TEMPLATE(BM_TolerantVertices, false)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_TolerantVertices, true)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
