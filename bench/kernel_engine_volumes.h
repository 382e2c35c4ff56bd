#pragma once
// The open engine's own split of faces into the volumes they bound (its volume maker, the faces
// intersected, no internal shapes kept, on one thread): the work a rebuild of a region or of a
// lump's cells cannot go below, timed beside ours.
#include <benchmark/benchmark.h>

#include <BOPAlgo_MakerVolume.hxx>
#include <TopTools_ListOfShape.hxx>

// Runs the volume maker on the faces once per iteration of the state; an error ends the case.
inline void RunEngineVolumes(benchmark::State& st, const TopTools_ListOfShape& faces) {
    for (auto _ : st) {
        BOPAlgo_MakerVolume mv;
        mv.SetArguments(faces);
        mv.SetIntersect(Standard_True);
        mv.SetAvoidInternalShapes(Standard_True);
        mv.SetRunParallel(Standard_False);
        mv.Perform();
        if (mv.HasErrors()) return st.SkipWithError("volume maker failed");
        benchmark::DoNotOptimize(mv.Shape());
    }
}
