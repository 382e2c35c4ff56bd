// Free triangle meshing of a planar face from the library's own steps: the face's conforming
// Delaunay triangulation in its parameter plane (dtr_Triang2D: Triangable, Triangulate,
// MakeMesh2D(1)) handed as a planar triangle mesh to the refiner, whose boundary gets nodes at
// uniform spacing h on every boundary side (InsertExteriorEdgeNode), interior sizes h
// (AssignSizesToInteriorNodes), then RefineMesh and SmoothAllInteriorNodes, and the result packed
// (ComputeMappingsForMeshPacking and a packed connectivity array). One core.
//
// Workloads: the square [-50, 50]^2 as a sheet, and the plate [-50, 50]^2 with a 3 x 3 grid of
// round holes of radius 1.5 (its planar face with holes), at uniform size for about 10 000,
// 100 000 and 1 000 000 triangles. The kernel builds the bodies outside the timing; the whole road
// from the triangulation to the packed mesh is timed.
//
// Counters: triangles made, triangles per second, the smallest angle (degrees) and the share of
// triangles with an angle below 30 degrees. For reference, Triangle 1.6 made 1.06 M triangles all
// at least 30 degrees in 2.6 s (about 410 000 per second) where that was measured; neither it nor
// another 2-D quality mesher is installed here, and Open CASCADE's BRepMesh has no target size on
// planes, so no open engine runs side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/dtr_faces.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_Mesh2D.h"
#include "tri/impl/tri_MeshRefiner.h"

namespace {

struct Face {
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    double area = 0.0;
};

Face FaceOf(cax_BODY body, bool holed, double area) {
    Face f;
    if (!body.body) return f;
    f.model = std::make_unique<gml_GeometricModel>(&body);
    const auto& faces = f.model->GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i) {
        auto* face = static_cast<gml_FaceGI*>(faces.at(i));
        if (face->Type() == 1 && (!holed || face->LoopCount() > 1)) {
            f.face = face;
            break;
        }
    }
    f.area = area;
    return f;
}

Face& Square() {
    static Face f = FaceOf(dtr_fixtures::PolygonSheet({-50, -50, 50, -50, 50, 50, -50, 50}), false, 1.0e4);
    return f;
}

Face& Holed() {
    static Face f = FaceOf(dtr_fixtures::HoledPlate(3), true, 1.0e4 - 9 * M_PI * 1.5 * 1.5);
    return f;
}

// Element size for about `triangles` equilateral triangles over `area`.
double SizeFor(double area, long triangles) {
    return std::sqrt(4.0 * area / (std::sqrt(3.0) * static_cast<double>(triangles)));
}

struct Result {
    long triangles = 0;
    double smallest = 180.0;
    double below30 = 0.0;
    bool ok = false;
};

double Angle(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) {
    const double ux = b.X() - a.X(), uy = b.Y() - a.Y(), vx = c.X() - a.X(), vy = c.Y() - a.Y();
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180.0 / M_PI;
}

// The whole road on one face; the packed connectivity and coordinates land in `packed`/`coords`.
bool MeshFace(const gml_FaceGI* face, double h, std::vector<std::array<int, 3>>& packed, std::vector<gsl_Point>& coords) {
    dtr_Triang2D t(face, 40 * std::max(1, face->CoedgeCount()), false);
    if (!t.Triangable()) return false;
    t.Triangulate();
    std::unique_ptr<msh_Mesh2D> m2(t.MakeMesh2D(1));
    if (!m2) return false;
    const bme_ElementData& data = m2->GetElementData();
    if (data.GetNumClasses() < 1) return false;
    const bme_ElementClass* cls = data.GetClass(0);

    // The planar triangle mesh: node i is the triangulation's point i + 3 (the first three are the
    // enclosing triangle's), read in double precision; every triangle counter-clockwise.
    const int nodes = static_cast<int>(m2->GetNumNodes());
    const int elems = static_cast<int>(cls->GetNumElems());
    auto mesh = std::make_unique<btr_Mesh>(nodes, elems);
    for (int i = 0; i < nodes; ++i) {
        const dtr_DelPoint* p = t.GetDPoint(i + 3);
        mesh->AddNode(new btr_Node(p->x(false), p->y(false), 0.0));
    }
    std::map<std::pair<int, int>, int> sideUse;
    for (int e = 0; e < elems; ++e) {
        const int* row = cls->GetElemConnectivity(static_cast<unsigned>(e));
        std::array<int, 3> c{row[0], row[1], row[2]};
        const gsl_Point &a = mesh->Node(c[0])->Coord(), &b = mesh->Node(c[1])->Coord(), &d = mesh->Node(c[2])->Coord();
        if ((b.X() - a.X()) * (d.Y() - a.Y()) - (d.X() - a.X()) * (b.Y() - a.Y()) < 0.0) std::swap(c[1], c[2]);
        mesh->AddElement(new btr_Element(c[0], c[1], c[2]));
        for (int k = 0; k < 3; ++k) ++sideUse[{std::min(c[k], c[(k + 1) % 3]), std::max(c[k], c[(k + 1) % 3])}];
    }
    // Boundary sides in the direction their triangle runs them (region on the left).
    std::vector<std::pair<int, int>> boundary;
    for (int e = 0; e < elems; ++e) {
        for (int k = 0; k < 3; ++k) {
            const int a = mesh->NodeId(e, k), b = mesh->NodeId(e, (k + 1) % 3);
            if (sideUse[{std::min(a, b), std::max(a, b)}] == 1) boundary.emplace_back(a, b);
        }
    }

    tri_MeshRefiner r;
    if (!r.Initialize(mesh.get(), true, nullptr)) return false;
    for (const auto& s : boundary) {
        r.SetNodeType(s.first, bgm_BOUNDARY_NODE);
        r.SetNodeType(s.second, bgm_BOUNDARY_NODE);
    }
    for (const auto& s : boundary) {
        r.SetFixedNode(s.first, true);
        r.SetFixedNode(s.second, true);
    }
    for (const auto& s : boundary) {
        const gsl_Point a = r.NodeCoord(s.first), b = r.NodeCoord(s.second);
        const int steps = std::max(1, static_cast<int>(std::lround(a.GetDistance(b) / h)));
        int prev = s.first;
        for (int k = 1; k < steps; ++k) {
            const double u = static_cast<double>(k) / steps;
            const gsl_Point p(a.X() + u * (b.X() - a.X()), a.Y() + u * (b.Y() - a.Y()), 0.0);
            prev = r.InsertExteriorEdgeNode(prev, s.second, &p);
            if (prev < 0) return false;
            r.SetFixedNode(prev, true);
        }
    }
    for (int n = 0; n <= r.LastNode(); ++n)
        if (r.Node(n) && r.BackgroundMesh()->NodeType(n) != bgm_INTERIOR_NODE) r.SetElemSize(n, h);
    r.AssignSizesToInteriorNodes(h, false);
    if (!r.RefineMesh(1000000)) return false;
    r.SmoothAllInteriorNodes();

    std::vector<int> nodeMap(static_cast<std::size_t>(r.LastNode() + 1));
    std::vector<int> elemMap(static_cast<std::size_t>(r.LastElement() + 1));
    r.ComputeMappingsForMeshPacking(nodeMap.data(), elemMap.data());
    coords.assign(static_cast<std::size_t>(r.NumNodes()), gsl_Point(0, 0, 0));
    for (int n = 0; n <= r.LastNode(); ++n)
        if (r.Node(n) && nodeMap[n] >= 0) coords[static_cast<std::size_t>(nodeMap[n])] = r.NodeCoord(n);
    packed.assign(static_cast<std::size_t>(r.NumElements()), {-1, -1, -1});
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e) || elemMap[e] < 0) continue;
        auto& row = packed[static_cast<std::size_t>(elemMap[e])];
        for (int k = 0; k < 3; ++k) row[k] = nodeMap[r.ElemNode(e, k)];
    }
    return true;
}

Result Measure(const std::vector<std::array<int, 3>>& packed, const std::vector<gsl_Point>& coords, double area) {
    Result out;
    long below = 0;
    double sum = 0.0;
    for (const auto& row : packed) {
        if (row[0] < 0 || row[1] < 0 || row[2] < 0) return out;
        const gsl_Point &a = coords[row[0]], &b = coords[row[1]], &c = coords[row[2]];
        const double s = 0.5 * ((b.X() - a.X()) * (c.Y() - a.Y()) - (c.X() - a.X()) * (b.Y() - a.Y()));
        if (s <= 0.0) return out;  // an inverted or flat triangle
        sum += s;
        const double m = std::min({Angle(a, b, c), Angle(b, c, a), Angle(c, a, b)});
        out.smallest = std::min(out.smallest, m);
        if (m < 30.0) ++below;
    }
    out.triangles = static_cast<long>(packed.size());
    out.below30 = packed.empty() ? 0.0 : static_cast<double>(below) / static_cast<double>(packed.size());
    // The packed triangles cover the face (chords of curved holes make the area slightly larger).
    out.ok = !packed.empty() && std::fabs(sum - area) < 1e-3 * area;
    return out;
}

void Run(benchmark::State& state, Face& face) {
    if (face.face == nullptr) {
        state.SkipWithError("the kernel refused the face");
        return;
    }
    const double h = SizeFor(face.area, state.range(0));
    Result res;
    for (auto _ : state) {
        std::vector<std::array<int, 3>> packed;
        std::vector<gsl_Point> coords;
        const bool ok = MeshFace(face.face, h, packed, coords);
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the road failed");
            return;
        }
        res = Measure(packed, coords, face.area);
        state.ResumeTiming();
    }
    if (!res.ok) {
        state.SkipWithError("the packed mesh is not a valid cover of the face");
        return;
    }
    const double triangles = static_cast<double>(res.triangles);
    state.counters["triangles"] = triangles;
    state.counters["triangles_per_second"] =
        benchmark::Counter(triangles * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["smallest_angle_deg"] = res.smallest;
    state.counters["share_below_30deg"] = res.below30;
}

void BM_FreeMeshSquare(benchmark::State& state) { Run(state, Square()); }
void BM_FreeMeshHoledSquare(benchmark::State& state) { Run(state, Holed()); }

}  // namespace

BENCHMARK(BM_FreeMeshSquare)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FreeMeshHoledSquare)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
