// The main job's whole road on every part of the shared parts folder and of examples/parts, at
// the part's default element size and with it halved up to three times: the part_mesh program
// runs as a host would run it. Per part and size: success, time, surface elements, tetrahedra,
// the smallest scaled Jacobian, the peak resident size per element of the final mesh, and the
// growth per halving (g_<name>_<h> from h-1 to h; surfaces should grow about 4 times, volumes
// about 8 and the time about as the elements). The default road (free triangles, GHS3D) runs
// 0..3 halvings; quad-dominant and the Delaunay road 0..2.
//
// When the open mesher (gmsh) is on the PATH, the default road's rows carry its figures on the
// same file at the same size with curvature sizing (gmsh -3 -clmax <size> -clcurv 8) under
// gmsh_<name>_<h>, the scaled Jacobian measured the same way, its time and peak memory; it is
// not needed otherwise (CI has none: the table then says it is absent). After the run a table of
// both goes to standard output, with the job's estimate from the seeds, its tetrahedra over the
// open mesher's, the program's wall time (start-up and reading included) over the open
// mesher's, and per refinement level the median of that ratio over the parts both meshed.
//
// CAE_MAIN_JOB_LEVELS=N runs only the first N sizes of each road (1: the default size alone);
// CAE_MAIN_JOB_LIMIT=S ends each run of either program after S seconds (default 600).
//
// The program is looked for beside this benchmark (both are built into the build folder); the
// parts are those of examples/parts, ../shared/parts and its components beside the source tree (or the folders
// of CAE_MAIN_JOB_PARTS, separated by ':'), each file name once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/command_output.h"
#include "tet/impl/tet_MeshImprover.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

fs::path Program() { return BuildDir() / "part_mesh"; }

// The build gives the compiler source paths relative to the build folder, where this program is.
std::vector<fs::path> PartsDirs() {
    std::vector<fs::path> dirs;
    if (const char* env = std::getenv("CAE_MAIN_JOB_PARTS")) {
        std::stringstream list(env);
        for (std::string d; std::getline(list, d, ':');)
            if (!d.empty()) dirs.emplace_back(d);
        return dirs;
    }
    fs::path source(__FILE__);
    if (source.is_relative()) source = BuildDir() / source;
    const fs::path root = source.parent_path().parent_path();
    return {root / "examples" / "parts", root / ".." / "shared" / "parts", root / ".." / "shared" / "parts" / "components"};
}

std::vector<fs::path> Parts() {
    std::map<std::string, fs::path> byName;
    for (const fs::path& dir : PartsDirs()) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            std::string ext = e.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            if ((ext == ".step" || ext == ".stp") && !byName.count(e.path().filename().string()))
                byName[e.path().filename().string()] = e.path();
        }
    }
    std::vector<fs::path> parts;
    for (const auto& [name, path] : byName) parts.push_back(path);
    return parts;
}

struct Run {
    int status = -1;
    std::string out;
    double seconds = 0.0;
};

Run RunCommand(const std::string& command) {
    Run r;
    const auto start = std::chrono::steady_clock::now();
    r.status = command_fixtures::RunCommand(command, r.out);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Each run of the job or of the open mesher ends after this long (CAE_MAIN_JOB_LIMIT seconds;
// default 600) and counts as failed: a part one of them cannot finish holds up no table.
std::string Limited() {
    const char* env = std::getenv("CAE_MAIN_JOB_LIMIT");
    const int seconds = env && std::atoi(env) > 0 ? std::atoi(env) : 600;
    return "timeout " + std::to_string(seconds) + " ";
}

// The surface roads: free triangles (the job's default), quad-dominant, the Delaunay road.
const char* const kRoads[] = {"", " --quad", " --delaunay"};
const char* const kRoadNames[] = {"triangles", "quad", "delaunay"};

// The figures of one level: ok, t (the job's total), S (surface elements), T (tetrahedra),
// sj (smallest scaled Jacobian), Bpe (peak bytes per element), h (element size).
using Figures = std::map<std::string, double>;

Figures JobFigures(const Run& run) {
    Figures f;
    f["ok"] = run.status == 0 ? 1 : 0;
    const std::string& text = run.out;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(time: total\s+([0-9.]+) s)"))) f["t"] = std::stod(m[1]);
    // The program's wall time as a user waits for it: start-up and the STEP reader included.
    f["w"] = run.seconds;
    if (std::regex_search(text, m, std::regex(R"(elements: S3 ([0-9]+), S4 ([0-9]+), C3D4 ([0-9]+))"))) {
        f["S"] = std::stod(m[1]) + std::stod(m[2]);
        f["T"] = std::stod(m[3]);
    }
    if (std::regex_search(text, m, std::regex(R"(scaled jacobian C3D4:[^\n]*min ([0-9.e+-]+))"))) f["sj"] = std::stod(m[1]);
    if (std::regex_search(text, m, std::regex(R"(below 0.2 ([0-9]+) \([0-9.]+ %\), below 0.1 ([0-9]+))"))) {
        f["sj<0.2"] = std::stod(m[1]);
        f["sj<0.1"] = std::stod(m[2]);
    }
    if (std::regex_search(text, m, std::regex(R"(memory: peak resident ([0-9.]+) MB, ([0-9.]+) bytes per element)"))) {
        f["MB"] = std::stod(m[1]);
        f["Bpe"] = std::stod(m[2]);
    }
    // The tetrahedra expected from the seeds before meshing.
    if (std::regex_search(text, m, std::regex(R"(estimate from the seeds: [0-9]+ surface triangles, ([0-9]+) tetrahedra)")))
        f["E"] = std::stod(m[1]);
    // The size: from the summary, or where the run failed from the estimate stage's line.
    if (std::regex_search(text, m, std::regex(R"(controls: element size ([0-9.e+-]+))")) ||
        std::regex_search(text, m, std::regex(R"(at element size ([0-9.e+-]+):)")))
        f["h"] = std::stod(m[1]);
    return f;
}

bool OpenMesherPresent() {
    static const bool present = RunCommand("command -v gmsh >/dev/null 2>&1").status == 0;
    return present;
}

// The open mesher's tetrahedra of the part at size h, read from its MSH 2.2 file: surface
// triangles, tetrahedra and the smallest scaled Jacobian (as the job measures it; the file may
// give a tetrahedron's corners in either sense, so the sign is not taken).
Figures OpenMesherFigures(const fs::path& part, double h, const fs::path& scratch) {
    Figures f;
    const fs::path msh = scratch / "open.msh";
    char size[32];
    std::snprintf(size, sizeof size, "%.9g", h);
    // With curvature sizing at 8 elements a turn: the job's sag limit of a tenth of the element
    // size gives elements of 0.8 times the radius, 7.9 a turn.
    // Its peak memory where the time program is there to measure it.
    const std::string timed = fs::exists("/usr/bin/time") ? "/usr/bin/time -f 'peak %M' " : "";
    const Run run = RunCommand(timed + Limited() + "gmsh -3 -clmax " + std::string(size) + " -clcurv 8 " +
                               Quote(part.string()) + " -format msh22 -o " + Quote(msh.string()) + " 2>&1 >/dev/null");
    f["ok"] = 0;
    f["t"] = run.seconds;
    std::smatch peak;
    if (std::regex_search(run.out, peak, std::regex(R"(peak ([0-9]+))"))) f["MB"] = std::stod(peak[1]) / 1024.0;
    std::ifstream in(msh);
    if (run.status != 0 || !in) return f;
    std::string line;
    std::map<long, std::array<double, 3>> nodes;
    long triangles = 0, tets = 0, below02 = 0, below01 = 0;
    double worst = 1.0;
    while (std::getline(in, line)) {
        if (line == "$Nodes") {
            long n = 0;
            in >> n;
            for (long i = 0; i < n; ++i) {
                long id;
                std::array<double, 3> p;
                in >> id >> p[0] >> p[1] >> p[2];
                nodes[id] = p;
            }
        } else if (line == "$Elements") {
            long n = 0;
            in >> n;
            std::getline(in, line);
            for (long i = 0; i < n && std::getline(in, line); ++i) {
                std::istringstream e(line);
                long id, type, tags;
                e >> id >> type >> tags;
                for (long t = 0; t < tags; ++t) e >> id;
                if (type == 2) ++triangles;
                if (type != 4) continue;
                double c[4][3];
                for (auto& corner : c) {
                    long v;
                    e >> v;
                    const auto& p = nodes[v];
                    std::copy(p.begin(), p.end(), corner);
                }
                const double j = std::fabs(tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]));
                worst = std::min(worst, j);
                below02 += j < 0.2;
                below01 += j < 0.1;
                ++tets;
            }
        }
    }
    fs::remove(msh);
    if (tets == 0) return f;
    f["ok"] = 1;
    f["S"] = static_cast<double>(triangles);
    f["T"] = static_cast<double>(tets);
    f["sj"] = worst;
    f["sj<0.2"] = static_cast<double>(below02);
    f["sj<0.1"] = static_cast<double>(below01);
    return f;
}

struct Row {
    std::string part, road;
    std::vector<Figures> job, open;
};
std::vector<Row>& Rows() {
    static std::vector<Row> rows;
    return rows;
}

void Count(benchmark::State& state, const std::string& prefix, const std::vector<Figures>& levels) {
    for (std::size_t h = 0; h < levels.size(); ++h)
        for (const auto& [name, value] : levels[h]) {
            state.counters[prefix + name + "_" + std::to_string(h)] = value;
            if (h > 0 && (name == "S" || name == "T" || name == "t") && levels[h - 1].count(name) &&
                levels[h - 1].at(name) > 0)
                state.counters["g_" + prefix + name + "_" + std::to_string(h)] = value / levels[h - 1].at(name);
        }
}

void MainJob(benchmark::State& state, const fs::path& part, int road) {
    const fs::path scratch = fs::temp_directory_path() / ("cae_bench_main_job_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    // CAE_MAIN_JOB_LEVELS=N keeps to the first N levels (the table at the default size alone: 1).
    int levels = road == 0 ? 4 : 3;
    if (const char* env = std::getenv("CAE_MAIN_JOB_LEVELS"))
        if (const int n = std::atoi(env); n > 0) levels = std::min(levels, n);
    Row row{part.filename().string(), kRoadNames[road], {}, {}};
    for (auto _ : state) {
        row.job.clear();
        row.open.clear();
        for (int refine = 0; refine < levels; ++refine) {
            const Run run = RunCommand(Limited() + Program().string() + " " + Quote(part.string()) + " --refine " +
                                       std::to_string(refine) + kRoads[road] + " --out " + Quote(scratch.string()) +
                                       " 2>/dev/null");
            row.job.push_back(JobFigures(run));
            // A level that fails: the finer ones would too, and take long to say so.
            if (run.status != 0) break;
        }
        if (road == 0 && OpenMesherPresent() && !row.job.empty() && row.job[0].count("h")) {
            state.PauseTiming();
            for (int refine = 0; refine < levels; ++refine)
                row.open.push_back(OpenMesherFigures(part, row.job[0].at("h") / (1 << refine), scratch));
            state.ResumeTiming();
        }
    }
    fs::remove_all(scratch);
    state.SetLabel(row.part + " " + row.road);
    Count(state, "", row.job);
    Count(state, "gmsh_", row.open);
    Rows().push_back(row);
}

std::string Cell(const Figures& f, const char* name, const char* format) {
    const auto i = f.find(name);
    if (i == f.end()) return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, i->second);
    return text;
}

void PrintTable() {
    if (!OpenMesherPresent()) std::printf("\ngmsh is not on the PATH: the table has the job's figures only\n");
    std::printf("\n| part | road | refine | job | wall s | time s | MB | surface | tetrahedra | estimate | min SJ | SJ<0.2 | SJ<0.1 |"
                " B/element | gmsh | time s | MB | surface | tetrahedra | min SJ | SJ<0.2 | tets/gmsh | wall/gmsh |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    // The wall-time ratios of the rows both meshed, by refinement level.
    std::map<std::size_t, std::vector<double>> ratios;
    for (const Row& r : Rows())
        for (std::size_t h = 0; h < std::max(r.job.size(), r.open.size()); ++h) {
            const Figures none;
            const Figures& j = h < r.job.size() ? r.job[h] : none;
            const Figures& o = h < r.open.size() ? r.open[h] : none;
            auto ok = [](const Figures& f) {
                return f.empty() ? std::string("-") : f.count("ok") && f.at("ok") > 0 ? std::string("ok") : std::string("FAILED");
            };
            Figures ratio;
            if (j.count("T") && o.count("T") && o.at("T") > 0) ratio["r"] = j.at("T") / o.at("T");
            if (ok(j) == "ok" && ok(o) == "ok" && o.at("t") > 0) {
                ratio["w"] = j.at("w") / o.at("t");
                ratios[h].push_back(ratio["w"]);
            }
            std::printf("| %s | %s | %zu | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | "
                        "%s | %s | %s |\n",
                        r.part.c_str(), r.road.c_str(), h, ok(j).c_str(), Cell(j, "w", "%.2f").c_str(), Cell(j, "t", "%.2f").c_str(),
                        Cell(j, "MB", "%.0f").c_str(), Cell(j, "S", "%.0f").c_str(), Cell(j, "T", "%.0f").c_str(),
                        Cell(j, "E", "%.0f").c_str(), Cell(j, "sj", "%.3f").c_str(), Cell(j, "sj<0.2", "%.0f").c_str(),
                        Cell(j, "sj<0.1", "%.0f").c_str(), Cell(j, "Bpe", "%.0f").c_str(),
                        r.open.empty() ? "-" : ok(o).c_str(), Cell(o, "t", "%.2f").c_str(), Cell(o, "MB", "%.0f").c_str(),
                        Cell(o, "S", "%.0f").c_str(), Cell(o, "T", "%.0f").c_str(), Cell(o, "sj", "%.3f").c_str(),
                        Cell(o, "sj<0.2", "%.0f").c_str(), Cell(ratio, "r", "%.2f").c_str(), Cell(ratio, "w", "%.2f").c_str());
        }
    for (auto& [level, list] : ratios) {
        std::sort(list.begin(), list.end());
        const std::size_t n = list.size();
        const double median = n % 2 ? list[n / 2] : (list[n / 2 - 1] + list[n / 2]) / 2.0;
        std::printf("\nrefine %zu: wall time over the open mesher's on the %zu parts both meshed: median %.2f, from %.2f to "
                    "%.2f\n",
                    level, n, median, list.front(), list.back());
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const fs::path& part : Parts())
        for (int road = 0; road < 3; ++road)
            benchmark::RegisterBenchmark(("BM_MainJob/" + part.filename().string() + "/" + kRoadNames[road]).c_str(),
                                         [part, road](benchmark::State& s) { MainJob(s, part, road); })
                ->Iterations(1)
                ->Unit(benchmark::kSecond)
                ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
