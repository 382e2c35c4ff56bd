// A point inside a face, as the display facets find each face's point: the distance to the face
// with its nearest point, then whether that point is inside. Ours: one call that tells, with the
// distance, a point found plainly inside on the way (then no classification follows), the
// classification only for the others; side by side, the distance and then the classification of
// every nearest point (the way before: a point plainly inside was classified twice), and the
// engine doing the same work (BRepExtrema_DistShapeShape, then BRepClass_FaceClassifier on the
// nearest point). The points: a 3 x 3 grid over each face's parameter bounds of the plate with
// n x n holes (n = 2 and 8: 10 and 70 faces, 90 and 630 points, every one inside its face). Here
// ours 2.5 and 24 ms, the way before 5.6 and 59, the engine 13 and 99; all grow with the points.
#include <benchmark/benchmark.h>

#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <TopoDS_Face.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"
#include "kernel_holed_plate.h"

namespace {

constexpr double kTol = 1e-6;

struct probe {
    FACE* face;
    TopoDS_Face shape;
    SPAposition p;
};

std::vector<probe> Probes(benchmark::State& st) {
    kernel_fixtures::start_modeller();
    std::vector<probe> out;
    BODY* body = HoledPlate(static_cast<int>(st.range(0)), 2.0);
    if (!body) {
        st.SkipWithError("the plate could not be made");
        return out;
    }
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    occ_body_converter conv;
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        const TopoDS_Face shape = conv.to_face(f, true);
        const BRepAdaptor_Surface surf(shape);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(shape, u0, u1, v0, v1);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const gp_Pnt p = surf.Value(u0 + (u1 - u0) * (i + 0.5) / 3, v0 + (v1 - v0) * (j + 0.5) / 3);
                out.push_back({f, shape, SPAposition(p.X(), p.Y(), p.Z())});
            }
    }
    return out;
}

bool Inside(FACE* face, const SPAposition& p) {
    APOINT* pt = nullptr;
    point_entity_rel rel = point_outside_entity;
    if (!api_create_point(p, pt).ok()) return false;
    api_ptent_rel(pt, face, rel);
    api_del_entity(pt);
    return rel == point_inside_entity;
}

void BM_FaceInsideOneCall(benchmark::State& st) {
    const std::vector<probe> probes = Probes(st);
    int inside = 0, plain = 0;
    for (auto _ : st) {
        inside = plain = 0;
        for (const probe& q : probes) {
            SPAposition near;
            double d = 0.0;
            logical plainly = FALSE;
            if (!api_face_point_distance(q.face, q.p, near, d, plainly).ok() || d > kTol) continue;
            plain += plainly != FALSE;
            inside += plainly || Inside(q.face, near);
        }
    }
    st.counters["points"] = static_cast<double>(probes.size());
    st.counters["inside"] = inside;
    st.counters["plainly"] = plain;
}

void BM_FaceInsideDistanceThenClassify(benchmark::State& st) {
    const std::vector<probe> probes = Probes(st);
    int inside = 0;
    for (auto _ : st) {
        inside = 0;
        for (const probe& q : probes) {
            SPAposition near;
            double d = 0.0;
            if (!api_entity_point_distance(q.face, q.p, near, d).ok() || d > kTol) continue;
            inside += Inside(q.face, near);
        }
    }
    st.counters["points"] = static_cast<double>(probes.size());
    st.counters["inside"] = inside;
}

void BM_FaceInsideEngine(benchmark::State& st) {
    const std::vector<probe> probes = Probes(st);
    int inside = 0;
    for (auto _ : st) {
        inside = 0;
        for (const probe& q : probes) {
            const gp_Pnt p(q.p.x(), q.p.y(), q.p.z());
            BRepExtrema_DistShapeShape ds(q.shape, BRepBuilderAPI_MakeVertex(p).Vertex());
            if (!ds.IsDone() || ds.Value() > kTol) continue;
            inside += BRepClass_FaceClassifier(q.shape, ds.PointOnShape1(1), kTol).State() == TopAbs_IN;
        }
    }
    st.counters["points"] = static_cast<double>(probes.size());
    st.counters["inside"] = inside;
}

}  // namespace

BENCHMARK(BM_FaceInsideOneCall)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceInsideDistanceThenClassify)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceInsideEngine)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
