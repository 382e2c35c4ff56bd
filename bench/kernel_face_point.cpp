// Locating points on faces: the distance to the face with its nearest point, and inside or not,
// for points on the faces (a 5 x 5 grid over each face's parameter bounds, so some lie outside
// the face or on its boundary). Ours: the quick answer for a point plainly inside, the full way
// otherwise; the engine: BRepExtrema_DistShapeShape and BRepClass_FaceClassifier for every point.
// Over n copies of a set of parts (n = 2 and 16: 42 and 336 faces, 1050 and 8400 points); both
// grow with the points.
#include <benchmark/benchmark.h>

#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "kernel/query/face_point.h"

namespace {

constexpr double kTol = 1e-6;

struct probe {
    TopoDS_Face face;
    gp_Pnt p;
};

std::vector<probe> Probes(int n) {
    std::vector<probe> out;
    auto collect = [&](const TopoDS_Shape& s) {
        for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
            const TopoDS_Face& f = TopoDS::Face(ex.Current());
            const BRepAdaptor_Surface surf(f);
            double u0, u1, v0, v1;
            BRepTools::UVBounds(f, u0, u1, v0, v1);
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j)
                    out.push_back({f, surf.Value(u0 + (u1 - u0) * (i + 0.5) / 5, v0 + (v1 - v0) * (j + 0.5) / 5)});
        }
    };
    for (int i = 0; i < n; ++i) {
        const gp_Ax2 ax(gp_Pnt(20.0 * i, 0, 0), gp_Dir(0.1 * i, 0.3, 1.0));
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(20.0 * i - 5, -5, 0), 10, 10, 4).Shape();
        const TopoDS_Shape hole =
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20.0 * i, 0, -1), gp_Dir(0, 0, 1)), 2.0, 6).Shape();
        const TopoDS_Shape dent = BRepPrimAPI_MakeSphere(gp_Pnt(20.0 * i + 5, 0, 4), 2.5).Shape();
        collect(BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(block, hole).Shape(), dent).Shape());
        collect(BRepPrimAPI_MakeCylinder(ax, 3.0, 2.0).Shape());
        collect(BRepPrimAPI_MakeCone(ax, 3.0, 1.0, 4.0).Shape());
        collect(BRepPrimAPI_MakeTorus(ax, 4.0, 1.0).Shape());
        collect(BRepPrimAPI_MakeBox(ax, 3, 4, 5).Shape());
    }
    return out;
}

struct answer {
    double d;
    gp_Pnt nearest;
    TopAbs_State in;
};

answer EngineWay(const probe& q) {
    BRepExtrema_DistShapeShape ds(q.face, BRepBuilderAPI_MakeVertex(q.p).Vertex());
    answer a{ds.Value(), ds.PointOnShape1(1), TopAbs_UNKNOWN};
    if (a.d <= kTol) a.in = BRepClass_FaceClassifier(q.face, q.p, kTol).State();
    return a;
}

void BM_FacePointOurs(benchmark::State& state) {
    const std::vector<probe> probes = Probes(static_cast<int>(state.range(0)));
    int quick = 0;
    for (auto _ : state) {
        quick = 0;
        for (const probe& q : probes) {
            query_occ::face_foot ff;
            if (query_occ::plainly_inside_face(q.face, q.p, kTol, ff)) {
                ++quick;
                benchmark::DoNotOptimize(ff);
            } else {
                benchmark::DoNotOptimize(EngineWay(q));
            }
        }
    }
    state.counters["points"] = static_cast<double>(probes.size());
    state.counters["quick"] = quick;
}

void BM_FacePointEngine(benchmark::State& state) {
    const std::vector<probe> probes = Probes(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const probe& q : probes) benchmark::DoNotOptimize(EngineWay(q));
    state.counters["points"] = static_cast<double>(probes.size());
}

}  // namespace

BENCHMARK(BM_FacePointOurs)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacePointEngine)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
