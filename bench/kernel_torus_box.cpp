// The box of faces on tori: the closed form beside the engine's optimal box of the same faces
// (BRepBndLib::AddOptimal, without triangulation, with the tolerances), over n whole, patched
// and cut tori (n = 4 and 32: 12 and 136 faces). Both grow with the faces; the closed form must
// stay far below the engine.
#include <benchmark/benchmark.h>

#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "kernel/query/torus_box.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The faces on tori of n tori of each kind, their axes turned a little from one to the next.
std::vector<TopoDS_Face> TorusFaces(int n) {
    std::vector<TopoDS_Face> faces;
    auto collect = [&](const TopoDS_Shape& s) {
        for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
            const TopoDS_Face& f = TopoDS::Face(ex.Current());
            if (BRepAdaptor_Surface(f, Standard_False).GetType() == GeomAbs_Torus) faces.push_back(f);
        }
    };
    for (int i = 0; i < n; ++i) {
        const double a = 0.1 * i;
        const gp_Ax2 ax(gp_Pnt(10.0 * i, 0, 0), gp_Dir(std::sin(a), 0.3, std::cos(a)));
        collect(BRepPrimAPI_MakeTorus(ax, 3.0, 1.0).Shape());
        collect(BRepPrimAPI_MakeTorus(ax, 4.0, 0.5, -0.3 * kPi, 0.6 * kPi, 1.3 * kPi).Shape());
        const TopoDS_Shape cutter = BRepPrimAPI_MakeBox(gp_Pnt(10.0 * i - 1.0, -10, -10), 20, 20, 20).Shape();
        collect(BRepAlgoAPI_Cut(BRepPrimAPI_MakeTorus(ax, 3.0, 1.0).Shape(), cutter).Shape());
    }
    return faces;
}

void BM_TorusBoxClosedForm(benchmark::State& state) {
    const std::vector<TopoDS_Face> faces = TorusFaces(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Bnd_Box b;
        for (const TopoDS_Face& f : faces) query_occ::add_torus_face_box(f, true, b);
        benchmark::DoNotOptimize(b);
    }
    state.counters["faces"] = static_cast<double>(faces.size());
}

void BM_TorusBoxEngine(benchmark::State& state) {
    const std::vector<TopoDS_Face> faces = TorusFaces(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Bnd_Box b;
        for (const TopoDS_Face& f : faces) BRepBndLib::AddOptimal(f, b, Standard_False, Standard_True);
        benchmark::DoNotOptimize(b);
    }
    state.counters["faces"] = static_cast<double>(faces.size());
}

}  // namespace

BENCHMARK(BM_TorusBoxClosedForm)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TorusBoxEngine)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
