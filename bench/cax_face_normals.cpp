// Faces to reverse (cax_Face_AreNormalsAligned) on the closed surface of a cube cut into k x k
// planar quadrilaterals per side (k = 20, 41 and 60: 2 400, 10 086 and 21 600 faces), every
// second face reversed. Four times the faces may take at most five times as long. Beside it: the
// floor of merely reading every face's edges and neighbours, and Open Cascade's own orientation
// repair of the converted shell (ShapeFix_Shell). Between 2 400 and 10 086 faces the entities
// outgrow a core's cache, which the floor shows as well; past that the growth is linear.
#include <benchmark/benchmark.h>

#include <ShapeFix_Shell.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "aci/impl/aci_caxFaceOrient.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

struct Surface {
    BODY* body = nullptr;
    std::vector<ENTITY*> faces;
};

// The closed sheet of 6 k^2 quadrilaterals on the cube [0, k]^3, built entity by entity (shared
// vertices and edges, coedges paired on every edge), then every second face reversed.
Surface Build(int k) {
    Surface out;
    std::map<std::array<int, 3>, VERTEX*> vertices;
    std::map<std::pair<VERTEX*, VERTEX*>, EDGE*> edges;
    auto vertex = [&](const std::array<int, 3>& p) {
        VERTEX*& v = vertices[p];
        if (!v) v = new VERTEX(new APOINT(p[0], p[1], p[2]));
        return v;
    };
    auto edge = [&](VERTEX* a, VERTEX* b) {
        EDGE*& e = edges[a < b ? std::make_pair(a, b) : std::make_pair(b, a)];
        if (!e) {
            const SPAposition pa = a->position(), pb = b->position();
            e = new EDGE(a, b, new STRAIGHT(pa, normalise(pb - pa)));
            e->set_param_range(nullptr);
        }
        return e;
    };
    api_bb_begin(TRUE);
    FACE* first = nullptr;
    FACE* last = nullptr;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int side : {0, k}) {
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j) {
                    std::array<std::array<int, 3>, 4> c;
                    const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
                    for (int n = 0; n < 4; ++n) {
                        c[n][axis] = side;
                        c[n][u] = i + du[n];
                        c[n][v] = j + dv[n];
                    }
                    if (side == 0) std::swap(c[1], c[3]);   // counter-clockwise seen from outside
                    COEDGE* head = nullptr;
                    COEDGE* prev = nullptr;
                    for (int n = 0; n < 4; ++n) {
                        VERTEX* a = vertex(c[n]);
                        VERTEX* b = vertex(c[(n + 1) % 4]);
                        EDGE* e = edge(a, b);
                        prev = new COEDGE(e, e->start() == a ? FORWARD : REVERSED, prev, nullptr);
                        if (!head) head = prev;
                    }
                    prev->set_next(head);
                    head->set_previous(prev);
                    SPAvector normal(0, 0, 0);
                    normal.set_component(axis, side == 0 ? -1.0 : 1.0);
                    FACE* f = new FACE(new LOOP(head), nullptr,
                                       new PLANE(SPAposition(c[0][0], c[0][1], c[0][2]), normalise(normal)));
                    if (last) last->set_next(f);
                    else first = f;
                    last = f;
                    out.faces.push_back(f);
                }
        }
    }
    out.body = new BODY(new LUMP(new SHELL(first)));
    api_bb_end(outcome(), TRUE);
    for (std::size_t i = 1; i < out.faces.size(); i += 2) api_reverse_face(static_cast<FACE*>(out.faces[i]));
    return out;
}

const Surface& Cube(int k) {
    static std::map<int, Surface> made;
    if (made.empty()) {
        kernel_fixtures::start_modeller();
        for (int size : {20, 41, 60}) made[size] = Build(size);
    }
    return made.at(k);
}

void BM_FacesToReverse(benchmark::State& st) {
    const Surface& s = Cube(static_cast<int>(st.range(0)));
    std::vector<ENTITY*> faces = s.faces;
    cax_ENTITY_LIST in{faces.data(), static_cast<int>(faces.size())};
    int reversed = 0;
    for (auto _ : st) {
        cax_ENTITY_LIST out{nullptr, 0};
        if (cax_Face_AreNormalsAligned(&in, &out, 0) != 0) st.SkipWithError("non-manifold");
        reversed = out.count;
        cax_ClearEntityList(&out);
    }
    st.counters["faces"] = static_cast<double>(faces.size());
    st.counters["to_reverse"] = reversed;
}
BENCHMARK(BM_FacesToReverse)->Arg(20)->Arg(41)->Arg(60)->Unit(benchmark::kMillisecond);

// The floor: reading, for every face, each coedge's edge and the face across it (what any
// orientation walk must read), with nothing decided.
void BM_ReadNeighbours(benchmark::State& st) {
    const Surface& s = Cube(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        std::uintptr_t sum = 0;
        for (ENTITY* e : s.faces) {
            LOOP* loop = static_cast<FACE*>(e)->loop();
            COEDGE* first = loop->start();
            for (COEDGE* c = first; c;) {
                COEDGE* p = c->partner();
                sum += reinterpret_cast<std::uintptr_t>(c->edge()->geometry()) +
                       reinterpret_cast<std::uintptr_t>(p ? p->loop()->face() : nullptr);
                c = c->next();
                if (c == first) break;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    st.counters["faces"] = static_cast<double>(s.faces.size());
}
BENCHMARK(BM_ReadNeighbours)->Arg(20)->Arg(41)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_OpenCascadeOrientShell(benchmark::State& st) {
    const Surface& s = Cube(static_cast<int>(st.range(0)));
    occ_body_converter conv;
    TopoDS_Shell shell;
    for (TopExp_Explorer ex(conv.to_shape(s.body), TopAbs_SHELL); ex.More(); ex.Next())
        shell = TopoDS::Shell(ex.Current());
    for (auto _ : st) {
        ShapeFix_Shell fix;
        fix.FixFaceOrientation(shell, Standard_False, Standard_False);
        benchmark::DoNotOptimize(fix.Shell());
    }
    st.counters["faces"] = static_cast<double>(s.faces.size());
}
BENCHMARK(BM_OpenCascadeOrientShell)->Arg(20)->Arg(41)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
