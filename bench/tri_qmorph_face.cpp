// Quad-dominant meshing of one large planar face: the QMorph mesher (the fronts, its smoother's
// clean-up and global passes) side by side with Gmsh's recombination (`gmsh -2 -algo front2d`
// with Mesh.RecombineAll: its frontal triangles paired by its default Blossom recombination)
// when gmsh is on the PATH; when it is not, that is said so and the mesher's figures stay,
// without a ratio. (Gmsh 4.8's -algo delquad, its frontal mesher meant for quads, crashes on
// this square: the frontal one is the nearest that runs.)
//
// Workload: the unit square at uniform size 1/N (its boundary seeded every 1/N), N = 50, 100,
// 200: about 2 500, 10 000 and 40 000 quads, the last as many nodes as the largest faces of the
// component models whose --quad road was slow.
//
// The mesher's time is the CPU time of the whole road as the part job runs it on a face: the
// boundary seeds, the refinement to the size, QMorph and SmoothAndCleanup (counter
// qmorph_seconds: the last two alone). Gmsh's is the CPU time of its 1-D and 2-D meshing from
// its own log (recombination included), and its whole process's (start-up, writing the file).
// Each figure is the median of three rounds, the two run in turn. ratio: Gmsh's meshing time
// over ours (above 1, ours faster).
//
// Counters: quads and triangles made, the largest quad corner angle and the share of quads with
// a corner above 135 degrees, for both.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
#include <vector>

#include "btr/impl/btr_Mesh.h"
#include "fixtures/tri_square.h"
#include "tri/impl/tri_QMorphElemInfo.h"
#include "tri/impl/tri_QMorphMesher.h"

namespace {

constexpr double kWideCorner = 135.0;

struct Quality {
    long quads = 0, triangles = 0, wide = 0;
    double largest = 0.0;
    void Corner(double degrees) {
        largest = std::max(largest, degrees);
        if (degrees > kWideCorner) ++wide;
    }
};

double Seconds(const rusage& r) {
    return r.ru_utime.tv_sec + 1e-6 * r.ru_utime.tv_usec + r.ru_stime.tv_sec + 1e-6 * r.ru_stime.tv_usec;
}

double CpuNow() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return Seconds(r);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// --- the QMorph road

struct RoadRun {
    double seconds = 0.0, qmorph = 0.0;
    Quality q;
};

bool RunRoad(int n, RoadRun& run) {
    const double t0 = CpuNow();
    std::unique_ptr<btr_Mesh> mesh = tri_fixtures::UnitSquare();
    tri_QMorphMesher m;
    const double h = 1.0 / n;
    if (!m.Initialize(mesh.get(), true, nullptr) || !tri_fixtures::SeedBoundary(m, h)) return false;
    for (int i = 0; i <= m.LastNode(); ++i)
        if (m.Node(i)) m.SetFixedNode(i, m.BackgroundMesh()->NodeType(i) != bgm_INTERIOR_NODE);
    if (!m.RefineMesh(100 * n * n)) return false;
    const double t1 = CpuNow();
    if (!m.QMorph(true)) return false;
    m.SmoothAndCleanup(true);
    const double t2 = CpuNow();
    run.seconds = t2 - t0;
    run.qmorph = t2 - t1;
    run.q = Quality();
    for (int e = 0; e <= m.LastElement(); ++e) {
        const tri_QMorphElemInfo* info = m.QElemInfo(e);
        if (!m.Element(e) || !info) continue;
        if (info->Partner() < 0) {
            ++run.q.triangles;
        } else if (info->Partner() > e) {
            ++run.q.quads;
            double angles[4];
            m.QuadAngles(e, info->Partner(), angles);
            for (double a : angles) run.q.Corner(a * 180.0 / M_PI);
        }
    }
    return run.q.quads > 0;
}

// --- Gmsh

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Runs the program (no shell), its standard output to log; the child's CPU seconds. False when
// it could not run or failed.
bool RunChild(const std::vector<std::string>& args, const std::string& log, double& seconds) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (!std::freopen(log.c_str(), "w", stdout)) _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid) return false;
    seconds = Seconds(use);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The CPU seconds of Gmsh's 1-D and 2-D meshing from its log; negative when it has none.
double GmshMeshingSeconds(const std::string& log) {
    std::ifstream in(log);
    std::string line;
    double sum = 0.0;
    bool found = false;
    while (std::getline(in, line)) {
        if (line.find("Done meshing 1D") == std::string::npos && line.find("Done meshing 2D") == std::string::npos)
            continue;
        const std::size_t cpu = line.find("CPU ");
        if (cpu == std::string::npos) continue;
        sum += std::atof(line.c_str() + cpu + 4);
        found = true;
    }
    return found ? sum : -1.0;
}

// The quads (type 3) and triangles (type 2) of a version 2.2 mesh file, measured.
bool ReadMsh(const std::string& file, Quality& q) {
    std::ifstream in(file);
    std::string line;
    std::vector<std::array<double, 2>> xy;
    std::vector<long> index;
    q = Quality();
    while (std::getline(in, line)) {
        if (line == "$Nodes") {
            long n = 0;
            in >> n;
            for (long i = 0; i < n; ++i) {
                long tag = 0;
                double x = 0, y = 0, z = 0;
                in >> tag >> x >> y >> z;
                if (tag >= static_cast<long>(index.size())) index.resize(static_cast<std::size_t>(tag) + 1, -1);
                index[static_cast<std::size_t>(tag)] = static_cast<long>(xy.size());
                xy.push_back({x, y});
            }
        } else if (line == "$Elements") {
            long n = 0;
            in >> n;
            std::getline(in, line);
            for (long i = 0; i < n; ++i) {
                std::getline(in, line);
                std::istringstream row(line);
                long id = 0, type = 0, tags = 0, skip = 0;
                row >> id >> type >> tags;
                for (long k = 0; k < tags; ++k) row >> skip;
                if (type == 2) ++q.triangles;
                if (type != 3) continue;
                ++q.quads;
                std::array<long, 4> c{};
                for (long& v : c) {
                    row >> v;
                    if (v < 0 || v >= static_cast<long>(index.size()) || index[static_cast<std::size_t>(v)] < 0) return false;
                    v = index[static_cast<std::size_t>(v)];
                }
                for (int k = 0; k < 4; ++k) {
                    const auto &p = xy[c[k]], &a = xy[c[(k + 1) % 4]], &b = xy[c[(k + 3) % 4]];
                    const double ux = a[0] - p[0], uy = a[1] - p[1], vx = b[0] - p[0], vy = b[1] - p[1];
                    // The interior angle of a counter-clockwise quad, up to 360 degrees.
                    double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * 180.0 / M_PI;
                    if (angle < 0.0) angle += 360.0;
                    q.Corner(angle);
                }
            }
        }
    }
    return q.quads > 0;
}

struct GmshRun {
    double meshing = 0.0, whole = 0.0;
    Quality q;
};

bool RunGmsh(const std::string& dir, int n, GmshRun& run) {
    const std::string geo = dir + "/square.geo", out = dir + "/square.msh", log = dir + "/log.txt";
    {
        std::ofstream g(geo);
        g.precision(17);
        const double h = 1.0 / n;
        g << "Point(1) = {0, 0, 0, " << h << "};\nPoint(2) = {1, 0, 0, " << h << "};\n"
          << "Point(3) = {1, 1, 0, " << h << "};\nPoint(4) = {0, 1, 0, " << h << "};\n"
          << "Line(1) = {1, 2};\nLine(2) = {2, 3};\nLine(3) = {3, 4};\nLine(4) = {4, 1};\n"
          << "Curve Loop(1) = {1, 2, 3, 4};\nPlane Surface(1) = {1};\n";
    }
    const std::vector<std::string> args = {"gmsh", "-2", "-nt", "1", "-algo", "front2d", "-setnumber",
                                           "Mesh.RecombineAll", "1", "-format", "msh22", "-o", out, geo};
    if (!RunChild(args, log, run.whole)) return false;
    run.meshing = GmshMeshingSeconds(log);
    return run.meshing > 0.0 && ReadMsh(out, run.q);
}

std::string ScratchDir() {
    char name[] = "/tmp/tri_qmorph_face_XXXXXX";
    const char* dir = mkdtemp(name);
    return dir ? std::string(dir) : std::string();
}

void RemoveScratch(const std::string& dir) {
    for (const char* f : {"/square.geo", "/square.msh", "/log.txt"}) std::remove((dir + f).c_str());
    rmdir(dir.c_str());
}

void Report(benchmark::State& state, const Quality& q, const std::string& prefix) {
    state.counters[prefix + "quads"] = static_cast<double>(q.quads);
    state.counters[prefix + "triangles"] = static_cast<double>(q.triangles);
    state.counters[prefix + "largest_corner_deg"] = q.largest;
    state.counters[prefix + "share_corner_above_135"] = q.quads > 0 ? static_cast<double>(q.wide) / (4.0 * q.quads) : 0.0;
}

void BM_SideBySideSquare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool gmsh = OnPath("gmsh");
    const std::string dir = gmsh ? ScratchDir() : std::string();
    std::vector<double> ours, qmorph, theirs, whole;
    RoadRun road;
    GmshRun other;
    bool ok = true, otherOk = gmsh && !dir.empty();
    for (auto _ : state) {
        for (int round = 0; round < 3 && ok; ++round) {
            ok = RunRoad(n, road);
            ours.push_back(road.seconds);
            qmorph.push_back(road.qmorph);
            if (otherOk && (otherOk = RunGmsh(dir, n, other))) {
                theirs.push_back(other.meshing);
                whole.push_back(other.whole);
            }
        }
    }
    if (!dir.empty()) RemoveScratch(dir);
    if (!ok) {
        state.SkipWithError("the QMorph road failed on the square");
        return;
    }
    state.counters["seconds"] = Median(ours);
    state.counters["qmorph_seconds"] = Median(qmorph);
    Report(state, road.q, "");
    if (!gmsh) {
        state.SetLabel("gmsh is not on the PATH: no side-by-side figures");
        return;
    }
    if (!otherOk) {
        state.SetLabel("gmsh failed on the square");
        return;
    }
    state.counters["gmsh_seconds"] = Median(theirs);
    state.counters["gmsh_process_seconds"] = Median(whole);
    state.counters["ratio"] = Median(ours) > 0.0 ? Median(theirs) / Median(ours) : 0.0;
    Report(state, other.q, "gmsh_");
}

}  // namespace

BENCHMARK(BM_SideBySideSquare)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
