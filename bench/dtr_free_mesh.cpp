// Free triangle meshing of a planar face by the library's road (tri_FreeFaceMesher: the face's
// conforming Delaunay triangulation, boundary nodes on the edges' curves at the element size,
// refinement to that size, smoothing, packing), side by side with two stand-alone 2-D quality
// meshers when they are on the PATH: `triangle -pq30a<area>` and `gmsh -2` with its Delaunay
// algorithm, each run as a separate process on the same domain (their input written outside the
// timing, their output read after it). A program that is missing is said so (the road's figures
// stay, without a ratio).
//
// Workloads: the square [-50, 50]^2 as a sheet, and the plate [-50, 50]^2 with a 10 x 10 grid of
// round holes of radius 1.5 (its planar face with holes), at uniform size for about 100 000,
// 1 000 000 and 4 000 000 triangles; the plate also with an area bound of 1e-5 (closer nodes on
// the circles, the sizes growing back to the element size round them) at 500 000 and 1 000 000,
// where the chords of the size would miss 4.6e-4 and 1.2e-4 of its area. The kernel builds the
// bodies outside the timing.
//
// Side by side (BM_SideBySide*): the road and Triangle run in turn, three rounds interleaved, so
// that a change of the machine's load touches both; each figure is the median of its three.
// Triangle meshes the same boundary as the road: the road's boundary sides (its nodes on the
// circles) are Triangle's segments, with a hole point in each circle. Two times for Triangle, both
// given, each with its ratio: its meshing alone ("Total running" less "Output" milliseconds of its
// -V report: the files it writes are no part of the meshing) and its whole process's CPU time
// (start-up, reading the .poly, writing the .node and .ele files). The road's time is its whole
// Mesh call on the CPU clock: the face's triangulation, the boundary nodes, refinement,
// smoothing and packing into arrays in memory (no file written). A ratio above 1 is the road
// faster.
//
// Counters: triangles made, triangles per second, the smallest angle (degrees), the share of
// triangles with an angle below 30 degrees, the meshed area against the true one (relative) and
// the peak memory (bytes per triangle; Triangle's whole peak, ours the rise of this process's
// peak over the call).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "bench_programs.h"
#include "fixtures/dtr_faces.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tri/impl/tri_FreeFaceMesher.h"

namespace {

constexpr int kHoles = 10;  // per side
constexpr double kHoleRadius = 1.5;

struct Face {
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    double area = 0.0;
    bool holed = false;
};

Face FaceOf(cax_BODY body, bool holed, double area) {
    Face f;
    f.holed = holed;
    f.area = area;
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
    return f;
}

Face& Square() {
    static Face f = FaceOf(dtr_fixtures::PolygonSheet({-50, -50, 50, -50, 50, 50, -50, 50}), false, 1.0e4);
    return f;
}

Face& Holed() {
    static Face f =
        FaceOf(dtr_fixtures::HoledPlate(kHoles), true, 1.0e4 - kHoles * kHoles * M_PI * kHoleRadius * kHoleRadius);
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
    double areaError = 1.0;
    bool ok = false;
};

double Angle(const gsl_Point& a, const gsl_Point& b, const gsl_Point& c) {
    const double ux = b.X() - a.X(), uy = b.Y() - a.Y(), uz = b.Z() - a.Z();
    const double vx = c.X() - a.X(), vy = c.Y() - a.Y(), vz = c.Z() - a.Z();
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ux * vx + uy * vy + uz * vz) * 180.0 / M_PI;
}

// The triangles' quality and their cover of the face: every triangle turned one way (the normal's
// z of the planar faces here), their area summed against the true one.
Result Measure(const std::vector<std::array<int, 3>>& packed, const std::vector<gsl_Point>& coords, double area) {
    Result out;
    long below = 0, up = 0, down = 0;
    double sum = 0.0;
    for (const auto& row : packed) {
        for (int k = 0; k < 3; ++k)
            if (row[k] < 0 || row[k] >= static_cast<int>(coords.size())) return out;
        const gsl_Point &a = coords[row[0]], &b = coords[row[1]], &c = coords[row[2]];
        const double s = 0.5 * ((b.X() - a.X()) * (c.Y() - a.Y()) - (c.X() - a.X()) * (b.Y() - a.Y()));
        (s > 0.0 ? up : down) += 1;
        sum += std::fabs(s);
        const double m = std::min({Angle(a, b, c), Angle(b, c, a), Angle(c, a, b)});
        out.smallest = std::min(out.smallest, m);
        if (m < 30.0) ++below;
    }
    out.triangles = static_cast<long>(packed.size());
    out.below30 = packed.empty() ? 0.0 : static_cast<double>(below) / static_cast<double>(packed.size());
    out.areaError = std::fabs(sum - area) / area;
    out.ok = !packed.empty() && (up == 0 || down == 0);
    return out;
}

// This process's peak resident memory (bytes), after clearing it to the present use.
long PeakBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) * 1024L;
    return 0;
}
// Memory freed by an earlier run goes back to the system first, so that the rise is this run's.
void ResetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Report(benchmark::State& state, const Result& res, double seconds, double peakBytes, const std::string& prefix = "") {
    const double triangles = static_cast<double>(res.triangles);
    state.counters[prefix + "triangles"] = triangles;
    state.counters[prefix + "triangles_per_second"] = seconds > 0.0 ? triangles / seconds : 0.0;
    state.counters[prefix + "smallest_angle_deg"] = res.smallest;
    state.counters[prefix + "share_below_30deg"] = res.below30;
    state.counters[prefix + "area_error"] = res.areaError;
    state.counters[prefix + "peak_bytes_per_triangle"] = triangles > 0.0 ? peakBytes / triangles : 0.0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One run of the road: its mesh measured, its CPU seconds and the rise of the peak memory.
struct RoadRun {
    Result res;
    double seconds = 0.0, peak = 0.0;
    std::vector<std::array<int, 3>> triangles;
    std::vector<gsl_Point> nodes;
    std::string why;
};

bool RunRoad(Face& face, double h, double areaBound, RoadRun& run) {
    ResetPeak();
    const long before = PeakBytes();
    rusage r0{}, r1{};
    getrusage(RUSAGE_SELF, &r0);
    tri_FreeFaceMesher mesher(face.face, 0.1, areaBound);
    const bool ok = mesher.Mesh(h, run.why);
    getrusage(RUSAGE_SELF, &r1);
    if (!ok) return false;
    run.seconds = (r1.ru_utime.tv_sec - r0.ru_utime.tv_sec) + 1e-6 * (r1.ru_utime.tv_usec - r0.ru_utime.tv_usec) +
                  (r1.ru_stime.tv_sec - r0.ru_stime.tv_sec) + 1e-6 * (r1.ru_stime.tv_usec - r0.ru_stime.tv_usec);
    run.peak = static_cast<double>(PeakBytes() - before);
    run.res = Measure(mesher.Triangles(), mesher.Nodes(), face.area);
    run.triangles = mesher.Triangles();
    run.nodes = mesher.Nodes();
    return run.res.ok;
}

// --- the outside programs

std::string ScratchDir() {
    char name[] = "/tmp/dtr_free_mesh_XXXXXX";
    const char* dir = mkdtemp(name);
    return dir ? std::string(dir) : std::string();
}

void RemoveDir(const std::string& dir) {
    if (dir.empty()) return;
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("rm", "rm", "-rf", dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
}

// The hole centres of the holed plate.
std::vector<std::array<double, 2>> HoleCentres() {
    std::vector<std::array<double, 2>> c;
    const double pitch = 100.0 / kHoles;
    for (int i = 0; i < kHoles * kHoles; ++i) c.push_back({-50 + pitch * (0.5 + i % kHoles), -50 + pitch * (0.5 + i / kHoles)});
    return c;
}


// Triangle's planar straight-line graph of a mesh's boundary: the sides of one triangle only
// (their nodes those of the mesh, in its numbering kept compact), a hole point in each circle.
void WriteBoundaryPoly(const std::string& file, const std::vector<std::array<int, 3>>& tris,
                       const std::vector<gsl_Point>& nodes, bool holed) {
    std::vector<std::pair<int, int>> sides;
    sides.reserve(3 * tris.size());
    for (const auto& t : tris)
        for (int k = 0; k < 3; ++k) sides.emplace_back(std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3]));
    std::sort(sides.begin(), sides.end());
    std::vector<std::pair<int, int>> once;
    for (std::size_t i = 0; i < sides.size();) {
        std::size_t j = i;
        while (j < sides.size() && sides[j] == sides[i]) ++j;
        if (j - i == 1) once.push_back(sides[i]);
        i = j;
    }
    std::vector<int> index(nodes.size(), -1);
    std::vector<int> used;
    for (const auto& [a, b] : once)
        for (const int n : {a, b})
            if (index[static_cast<std::size_t>(n)] < 0) {
                index[static_cast<std::size_t>(n)] = static_cast<int>(used.size());
                used.push_back(n);
            }
    const auto centres = holed ? HoleCentres() : std::vector<std::array<double, 2>>{};
    std::ofstream out(file);
    out.precision(17);
    out << used.size() << " 2 0 0\n";
    for (std::size_t i = 0; i < used.size(); ++i)
        out << i << ' ' << nodes[static_cast<std::size_t>(used[i])].X() << ' ' << nodes[static_cast<std::size_t>(used[i])].Y() << '\n';
    out << once.size() << " 0\n";
    for (std::size_t i = 0; i < once.size(); ++i)
        out << i << ' ' << index[static_cast<std::size_t>(once[i].first)] << ' ' << index[static_cast<std::size_t>(once[i].second)] << '\n';
    out << centres.size() << '\n';
    for (std::size_t i = 0; i < centres.size(); ++i) out << i << ' ' << centres[i][0] << ' ' << centres[i][1] << '\n';
}

bool ReadTriangle(const std::string& stem, std::vector<std::array<int, 3>>& tris, std::vector<gsl_Point>& xy) {
    std::ifstream nodes(stem + ".node"), elems(stem + ".ele");
    long n = 0, dim = 0, attrs = 0, marks = 0;
    if (!(nodes >> n >> dim >> attrs >> marks)) return false;
    xy.assign(static_cast<std::size_t>(n), gsl_Point(0, 0, 0));
    for (long i = 0; i < n; ++i) {
        long id = 0;
        double x = 0, y = 0, skip = 0;
        nodes >> id >> x >> y;
        for (long k = 0; k < attrs + marks; ++k) nodes >> skip;
        xy[static_cast<std::size_t>(i)] = gsl_Point(x, y, 0);
    }
    long t = 0, corners = 0;
    if (!(elems >> t >> corners >> attrs)) return false;
    tris.resize(static_cast<std::size_t>(t));
    for (long i = 0; i < t; ++i) {
        long id = 0, skip = 0;
        auto& row = tris[static_cast<std::size_t>(i)];
        elems >> id >> row[0] >> row[1] >> row[2];
        for (long k = 3; k < corners + attrs; ++k) elems >> skip;
    }
    return static_cast<bool>(elems);
}

// The milliseconds of Triangle's own -V report: its whole run less the writing of its files;
// negative when the report has no times.
double TriangleMeshingSeconds(const std::string& log) {
    std::ifstream in(log);
    std::string line;
    double total = -1.0, output = 0.0;
    auto value = [&](const char* label, double& into) {
        if (line.rfind(label, 0) == 0) into = std::atof(line.c_str() + std::string(label).size());
    };
    while (std::getline(in, line)) {
        value("Total running milliseconds:", total);
        value("Output milliseconds:", output);
    }
    return total < 0.0 ? -1.0 : 1e-3 * (total - output);
}

// One run of Triangle on the poly file in dir: its mesh measured, its own meshing seconds, its
// whole process's CPU seconds and its peak memory.
struct TriangleRun {
    Result res;
    double meshing = 0.0, whole = 0.0, peak = 0.0;
};

bool RunTriangle(const std::string& dir, double h, double area, TriangleRun& run) {
    std::ostringstream bound;
    bound.precision(10);
    // Triangle's area bound is a largest area: its triangles average about 0.6 of it, so the
    // bound is set for about as many triangles as the road makes at the size.
    bound << 1.6 * std::sqrt(3.0) / 4.0 * h * h;
    // -V for the report of its own times (no per-vertex output: that is -VV).
    const std::vector<std::string> args = {"triangle", "-pq30Va" + bound.str(), dir + "/d.poly"};
    const std::string log = dir + "/log.txt";
    if (!bench_programs::RunChild(args, log, run.whole, run.peak)) return false;
    run.meshing = TriangleMeshingSeconds(log);
    if (!(run.meshing > 0.0)) return false;
    std::vector<std::array<int, 3>> tris;
    std::vector<gsl_Point> xy;
    if (!ReadTriangle(dir + "/d.1", tris, xy)) return false;
    run.res = Measure(tris, xy, area);
    return run.res.ok;
}

constexpr int kRounds = 3;

// The road and Triangle in turn, kRounds rounds; the medians of each.
void SideBySide(benchmark::State& state, Face& face, double areaBound = 0.0) {
    if (face.face == nullptr) {
        state.SkipWithError("the kernel refused the face");
        return;
    }
    const double h = SizeFor(face.area, state.range(0));
    const bool triangle = bench_programs::OnPath("triangle");
    const std::string dir = triangle ? ScratchDir() : std::string();
    std::vector<double> ours, oursPeak, mesh, whole, theirPeak;
    RoadRun road;
    TriangleRun other;
    std::string failed;
    bool triangleFailed = false;
    for (auto _ : state) {
        for (int round = 0; round < kRounds && failed.empty(); ++round) {
            RoadRun run;
            if (!RunRoad(face, h, areaBound, run)) {
                failed = "the road failed" + (run.why.empty() ? std::string(" to cover the face") : ": " + run.why);
                break;
            }
            ours.push_back(run.seconds);
            oursPeak.push_back(run.peak);
            road.res = run.res;
            if (!triangle || dir.empty()) continue;
            state.PauseTiming();
            // The same boundary as the road's, written outside the timing.
            if (round == 0) WriteBoundaryPoly(dir + "/d.poly", run.triangles, run.nodes, face.holed);
            state.ResumeTiming();
            TriangleRun t;
            if (!triangleFailed && !RunTriangle(dir, h, face.area, t)) triangleFailed = true;
            if (triangleFailed) continue;
            mesh.push_back(t.meshing);
            whole.push_back(t.whole);
            theirPeak.push_back(t.peak);
            other.res = t.res;
        }
    }
    RemoveDir(dir);
    if (!failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    const double ourSeconds = Median(ours);
    Report(state, road.res, ourSeconds, Median(oursPeak));
    // The road's figures stand without Triangle's where it is missing or fails.
    if (triangleFailed || mesh.empty()) {
        state.SetLabel(triangleFailed ? "triangle failed on the domain: no side-by-side figures"
                                      : "triangle is not on the PATH: no side-by-side figures");
        return;
    }
    Report(state, other.res, Median(mesh), Median(theirPeak), "triangle_");
    const double theirTriangles = static_cast<double>(other.res.triangles);
    const double wholeSeconds = Median(whole);
    state.counters["triangle_process_triangles_per_second"] = wholeSeconds > 0.0 ? theirTriangles / wholeSeconds : 0.0;
    // Triangles per second against Triangle's: its meshing alone, and its whole process.
    const double our = ourSeconds > 0.0 ? static_cast<double>(road.res.triangles) / ourSeconds : 0.0;
    const double their = Median(mesh) > 0.0 ? theirTriangles / Median(mesh) : 0.0;
    state.counters["ratio_to_triangle_meshing"] = their > 0.0 ? our / their : 0.0;
    state.counters["ratio_to_triangle_process"] =
        wholeSeconds > 0.0 && theirTriangles > 0.0 ? our / (theirTriangles / wholeSeconds) : 0.0;
}

void WriteGeo(const std::string& file, bool holed, double h) {
    std::ofstream out(file);
    out << "SetFactory(\"OpenCASCADE\");\nRectangle(1) = {-50, -50, 0, 100, 100};\n";
    const auto centres = holed ? HoleCentres() : std::vector<std::array<double, 2>>{};
    for (std::size_t i = 0; i < centres.size(); ++i)
        out << "Disk(" << i + 2 << ") = {" << centres[i][0] << ", " << centres[i][1] << ", 0, " << kHoleRadius << "};\n";
    if (!centres.empty()) out << "BooleanDifference{ Surface{1}; Delete; }{ Surface{2:" << centres.size() + 1 << "}; Delete; }\n";
    out << "Mesh.Algorithm = 5;\nMesh.MeshSizeMin = " << h << ";\nMesh.MeshSizeMax = " << h << ";\n"
        << "Mesh.MeshSizeFromCurvature = 0;\nMesh.MeshSizeExtendFromBoundary = 1;\n";
}

// Triangles of a version 2.2 mesh file.
bool ReadMsh(const std::string& file, std::vector<std::array<int, 3>>& tris, std::vector<gsl_Point>& xy) {
    bench_programs::Msh22 mesh;
    if (!bench_programs::ReadMsh22(file, mesh)) return false;
    for (const auto& p : mesh.nodes) xy.emplace_back(p[0], p[1], p[2]);
    for (std::size_t i = 0; i < mesh.types.size(); ++i) {
        const auto& c = mesh.corners[i];
        if (mesh.types[i] != 2 || c.size() < 3) continue;
        tris.push_back({static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2])});
    }
    return !tris.empty();
}


// Gmsh from the same geometry (its own boundary nodes at the size), one run.
void Gmsh(benchmark::State& state, Face& face) {
    if (!bench_programs::OnPath("gmsh")) {
        state.SkipWithError("gmsh is not on the PATH: no side-by-side figures");
        return;
    }
    const double h = SizeFor(face.area, state.range(0));
    const std::string dir = ScratchDir();
    if (dir.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    Result res;
    double seconds = 0.0, whole = 0.0, peak = 0.0;
    bool ok = true;
    const std::string log = dir + "/log.txt", out = dir + "/d.msh";
    for (auto _ : state) {
        state.PauseTiming();
        WriteGeo(dir + "/d.geo", face.holed, h);
        const std::vector<std::string> args = {"gmsh", "-2", "-nt", "1", "-format", "msh22", "-o", out, dir + "/d.geo"};
        state.ResumeTiming();
        ok = bench_programs::RunChild(args, log, whole, peak);
        state.PauseTiming();
        if (ok) {
            seconds = bench_programs::MeshingSeconds(log);
            ok = seconds > 0.0;
        }
        std::vector<std::array<int, 3>> tris;
        std::vector<gsl_Point> xy;
        if (ok) ok = ReadMsh(out, tris, xy);
        if (ok) res = Measure(tris, xy, face.area);
        state.ResumeTiming();
        if (!ok) break;
    }
    RemoveDir(dir);
    if (!ok || !res.ok) {
        state.SkipWithError("gmsh failed on the domain");
        return;
    }
    Report(state, res, seconds, peak);
    state.counters["process_triangles_per_second"] = whole > 0.0 ? static_cast<double>(res.triangles) / whole : 0.0;
}

void BM_SideBySideSquare(benchmark::State& state) { SideBySide(state, Square()); }
void BM_SideBySideHoledSquare(benchmark::State& state) { SideBySide(state, Holed()); }
// The plate held to a meshed area within 1e-5 of its own.
void BM_SideBySideHoledSquareAreaBound(benchmark::State& state) { SideBySide(state, Holed(), 1e-5); }
void BM_GmshSquare(benchmark::State& state) { Gmsh(state, Square()); }
void BM_GmshHoledSquare(benchmark::State& state) { Gmsh(state, Holed()); }

}  // namespace

BENCHMARK(BM_SideBySideSquare)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SideBySideHoledSquare)->Arg(100000)->Arg(500000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SideBySideHoledSquareAreaBound)
    ->Arg(100000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_GmshSquare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GmshHoledSquare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
