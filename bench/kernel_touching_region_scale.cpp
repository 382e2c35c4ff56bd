// The rebuild of a solid whose faces cross and whose region touches itself along a line, as the
// solid grows: 1 to 16 posts, each through one wall of its slot and resting against the other
// (touching_pin::PostsThroughWalls). Side by side, on the same faces: our rebuild
// (api_enclosed_region: the split, the cells joined, the region checked, the lines where it
// touches itself split, the volumes reported) and the open engine's own split of the faces by its
// volume maker, every face an argument of its own as the rebuild asks them, the work the rebuild
// cannot go below. The ratio of the two is what the rebuild adds; both should grow about as the
// posts do.
#include <benchmark/benchmark.h>

#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <map>

#include "fixtures/kernel_fixtures.h"
#include "kernel_engine_volumes.h"
#include "fixtures/touching_pin.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/enclosed_region.h"

namespace {

// The posts' solid, made once per count (null when the engine refused it).
const TopoDS_Shape& Posts(int count) {
    static std::map<int, TopoDS_Shape> made;
    auto it = made.find(count);
    if (it == made.end()) it = made.emplace(count, touching_pin::PostsThroughWalls(count)).first;
    return it->second;
}

int Faces(const TopoDS_Shape& shape) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    return faces.Extent();
}

void BM_Rebuild(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    const TopoDS_Shape& posts = Posts(static_cast<int>(st.range(0)));
    BODY* body = nullptr;
    if (posts.IsNull() || !api_body_from_host_shape(posts, body).ok()) return st.SkipWithError("the posts could not be made");
    enclosed_region_report report;
    for (auto _ : st) {
        BODY* region = nullptr;
        if (!api_enclosed_region(body, region, &report).ok()) return st.SkipWithError("the rebuild failed");
        st.PauseTiming();
        api_del_entity(region);
        st.ResumeTiming();
    }
    st.counters["faces"] = Faces(posts);
    st.counters["split"] = report.split_at_touching;  // one wall a post
    api_del_entity(body);
}
BENCHMARK(BM_Rebuild)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_EngineSplit(benchmark::State& st) {
    const TopoDS_Shape& posts = Posts(static_cast<int>(st.range(0)));
    if (posts.IsNull()) return st.SkipWithError("the posts could not be made");
    TopTools_ListOfShape args;
    for (TopExp_Explorer x(posts, TopAbs_FACE); x.More(); x.Next()) args.Append(x.Current());
    RunEngineVolumes(st, args);
    st.counters["faces"] = Faces(posts);
}
BENCHMARK(BM_EngineSplit)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
