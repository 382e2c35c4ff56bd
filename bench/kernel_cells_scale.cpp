// The cells of a solid as the size of its lump grows: a plate with n x n holes through it (1 to 64
// holes), its cell attached by our layer (a closed shell: no volume maker) and,
// side by side, the regions Open CASCADE's volume maker finds in the same faces, the work the
// attachment did for every lump before. Our layer should grow linearly with the faces. The same
// for a row of 1 to 8 posts touching their slots' walls along lines (edges of four faces, two of
// them tangent there): 4.5 to 22 ms here against the volume maker's 15 to 71 (the attachment
// took 15 to 101 ms when it left such lumps to the volume maker).
//
// A plate of n x n holes with a pin filling each (one lump: the plate's cell and a cell of each
// pin, the hole's wall an internal face between them, 1 to 64 pins): our layer finds the cells
// by the volume maker on the faces as they meet along their edges, and intersects the faces with
// each other only where those leave a face side unbounded. Side by side, the volume maker doing
// the same work, and the volume maker intersecting the faces first, as the attachment ran it on
// every such lump before (seconds on parts of a few hundred faces). Here, 9 to 198 faces: ours 4.0
// to 144 ms (the cells' own check, on by default and off in the part job, about two fifths of it),
// the volume maker on the faces as they are 2.8 to 59, intersecting them first 5.5 to 242.
#include <benchmark/benchmark.h>

#include <BOPAlgo_MakerVolume.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <map>
#include <string>

#include "fixtures/kernel_fixtures.h"
#include "fixtures/touching_pin.h"
#include "kernel_holed_plate.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/host/host_body.h"
#include "kernel/ops_local/enclosed_region.h"

namespace {

double Faces(BODY* body) {
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    return faces.iteration_count();
}

// Our layer's attachment of the body's cells, taken off again outside the timing.
void TimeAttach(benchmark::State& st, BODY* body) {
    for (auto _ : st) {
        if (!api_ct_attach(body).ok()) st.SkipWithError("attachment failed");
        st.PauseTiming();
        api_ct_lose_cells(body);
        st.ResumeTiming();
    }
    st.counters["faces"] = Faces(body);
}

// A case on the body make gives for the case's argument, timed by time; skipped, saying what
// could not be made, when it could not.
void OnBody(benchmark::State& st, BODY* (*make)(int), const char* what, void (*time)(benchmark::State&, BODY*)) {
    kernel_fixtures::start_modeller();
    BODY* body = make(static_cast<int>(st.range(0)));
    if (!body) return st.SkipWithError((std::string(what) + " could not be made").c_str());
    time(st, body);
}

BODY* Plate(int holes) { return HoledPlate(holes, 2.0); }

void BM_AttachCellsOurLayer(benchmark::State& st) { OnBody(st, Plate, "the plate", TimeAttach); }
BENCHMARK(BM_AttachCellsOurLayer)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The volume maker on the faces our layer converts the body's to (the conversion outside the
// timing), as the attachment ran it.
void TimeVolumeMaker(benchmark::State& st, BODY* body) {
    occ_body_converter conv;
    TopTools_ListOfShape faces;
    for (TopExp_Explorer x(conv.to_shape(body), TopAbs_FACE); x.More(); x.Next()) faces.Append(x.Current());
    for (auto _ : st) {
        BOPAlgo_MakerVolume mv;
        mv.SetArguments(faces);
        mv.SetIntersect(Standard_True);
        mv.SetRunParallel(Standard_False);
        mv.Perform();
        if (mv.HasErrors()) st.SkipWithError("volume maker failed");
        benchmark::DoNotOptimize(mv.Shape());
    }
    st.counters["faces"] = Faces(body);
}

// The volume maker on the faces our layer converts the plate's to (the conversion outside the
// timing), as the attachment ran it.
void BM_AttachCellsVolumeMaker(benchmark::State& st) { OnBody(st, Plate, "the plate", TimeVolumeMaker); }
BENCHMARK(BM_AttachCellsVolumeMaker)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// A row of n round posts standing in slots their own width, as the solid rebuild leaves it: each
// wall split along the line its post touches, four faces meeting along the line, the post's two
// leaving it tangent to the wall's. Our layer closes the shell round those edges by the faces'
// curvature (no volume maker); side by side, the volume maker on the same faces, which the
// attachment ran on such a lump before.
BODY* TouchingPosts(int n) {
    BODY* body = nullptr;
    BODY* region = nullptr;
    const TopoDS_Shape posts = touching_pin::PostsInSlots(n);
    if (posts.IsNull() || !api_body_from_host_shape(posts, body).ok()) return nullptr;
    if (!api_enclosed_region(body, region, nullptr, {}, true).ok()) region = nullptr;
    api_del_entity(body);
    return region;
}

void BM_AttachCellsTouchingPosts(benchmark::State& st) { OnBody(st, TouchingPosts, "the posts", TimeAttach); }
BENCHMARK(BM_AttachCellsTouchingPosts)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_AttachCellsTouchingPostsVolumeMaker(benchmark::State& st) {
    OnBody(st, TouchingPosts, "the posts", TimeVolumeMaker);
}
BENCHMARK(BM_AttachCellsTouchingPostsVolumeMaker)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The volume maker on each face of the body once, as our layer converts them for the cells (the
// conversion outside the timing), the faces intersected first or as they are.
void TimeVolumeMakerOn(benchmark::State& st, BODY* body, bool intersect) {
    occ_body_converter conv;
    TopTools_ListOfShape faces;
    ENTITY_LIST all;
    api_get_faces(body, all);
    for (ENTITY* f : all) faces.Append(conv.to_face(static_cast<FACE*>(f), true));
    for (auto _ : st) {
        BOPAlgo_MakerVolume mv;
        mv.SetArguments(faces);
        mv.SetIntersect(intersect ? Standard_True : Standard_False);
        mv.SetRunParallel(Standard_False);
        mv.Perform();
        if (mv.HasErrors()) st.SkipWithError("volume maker failed");
        benchmark::DoNotOptimize(mv.Shape());
    }
    st.counters["faces"] = Faces(body);
}

// Our layer's cells, which should number one more than the pins.
void TimePinnedAttach(benchmark::State& st, BODY* body) {
    TimeAttach(st, body);
    api_ct_attach(body);
    ENTITY_LIST in, cells;
    in.add(body);
    api_ct_get_all_cells(in, cells);
    st.counters["cells"] = cells.iteration_count();
    api_ct_lose_cells(body);
}

void BM_AttachCellsPinnedPlate(benchmark::State& st) { OnBody(st, PinnedPlate, "the pinned plate", TimePinnedAttach); }
BENCHMARK(BM_AttachCellsPinnedPlate)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_AttachCellsPinnedPlateVolumeMakerAsTheyAre(benchmark::State& st) {
    OnBody(st, PinnedPlate, "the pinned plate", [](benchmark::State& s, BODY* b) { TimeVolumeMakerOn(s, b, false); });
}
BENCHMARK(BM_AttachCellsPinnedPlateVolumeMakerAsTheyAre)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_AttachCellsPinnedPlateVolumeMakerIntersecting(benchmark::State& st) {
    OnBody(st, PinnedPlate, "the pinned plate", [](benchmark::State& s, BODY* b) { TimeVolumeMakerOn(s, b, true); });
}
BENCHMARK(BM_AttachCellsPinnedPlateVolumeMakerIntersecting)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
