// The main job's whole road on each part of examples/parts, free triangles (fitted from the facets,
// or with --delaunay from each face's Delaunay triangulation) and quad-dominant, at
// the part's default element size and with it halved once and twice: the part_mesh program runs
// as a host would run it, and its summary gives the time of each stage and the element counts at
// each size (counters <name>_h0, _h1, _h2) and their growth per halving (g_<name>_1 from h0 to
// h1, g_<name>_2 from h1 to h2). Surface stages should grow about 4 times per halving, volume
// stages about 8.
//
// The program is looked for beside this benchmark (both are built into the build folder); the
// parts folder is examples/parts of the source tree, or CAE_MAIN_JOB_PARTS.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

fs::path Program() { return BuildDir() / "part_mesh"; }

// The build gives the compiler source paths relative to the build folder, where this program is.
fs::path PartsDir() {
    if (const char* env = std::getenv("CAE_MAIN_JOB_PARTS")) return env;
    fs::path source(__FILE__);
    if (source.is_relative()) source = BuildDir() / source;
    return source.parent_path().parent_path() / "examples" / "parts";
}

const std::vector<std::string>& Parts() {
    static const std::vector<std::string> parts = {"s11o_cube_cyl.stp", "s12o_cube_rounded_1.stp", "i14o_s7.step"};
    return parts;
}

// Runs the program; its standard output, or empty on failure.
// The surface roads: free triangles fitted from the facets, quad-dominant, free triangles by the
// faces' Delaunay triangulations.
const char* const kRoads[] = {"", " --quad", " --delaunay"};
const char* const kRoadNames[] = {" triangles", " quad-dominant", " triangles --delaunay"};

std::string RunProgram(const std::string& part, int refine, int road, const fs::path& out) {
    const std::string command = Program().string() + " '" + (PartsDir() / part).string() + "' --refine " +
                                std::to_string(refine) + kRoads[road] + " --out '" + out.string() +
                                "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
}

// The figures of one run: stage times and element counts by name.
std::map<std::string, double> Figures(const std::string& text) {
    std::map<std::string, double> out;
    const std::regex time(R"(time: (\S+(?: \S+)?)\s+([0-9.]+) s)");
    for (std::sregex_iterator i(text.begin(), text.end(), time), end; i != end; ++i) {
        std::string stage = (*i)[1];
        for (char& c : stage)
            if (c == ' ') c = '_';
        out["t_" + stage] = std::stod((*i)[2]);
    }
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(elements: S3 ([0-9]+), S4 ([0-9]+), C3D4 ([0-9]+))"))) {
        out["S3"] = std::stod(m[1]);
        out["S4"] = std::stod(m[2]);
        out["C3D4"] = std::stod(m[3]);
        out["surface"] = out["S3"] + out["S4"];
    }
    return out;
}

void BM_MainJob(benchmark::State& state) {
    const std::string part = Parts()[static_cast<std::size_t>(state.range(0))];
    const int road = static_cast<int>(state.range(1));
    const fs::path out = fs::temp_directory_path() / ("cae_bench_main_job_" + std::to_string(getpid()));
    std::vector<std::map<std::string, double>> levels;
    for (auto _ : state) {
        levels.clear();
        for (int refine = 0; refine <= 2; ++refine) {
            const std::string text = RunProgram(part, refine, road, out);
            if (text.empty()) {
                state.SkipWithError(("the main job failed on " + part + " halved " + std::to_string(refine) + " times").c_str());
                break;
            }
            levels.push_back(Figures(text));
        }
    }
    fs::remove_all(out);
    if (levels.size() != 3) return;
    state.SetLabel(part + kRoadNames[road]);
    for (std::size_t h = 0; h < levels.size(); ++h)
        for (const auto& [name, value] : levels[h]) {
            state.counters[name + "_h" + std::to_string(h)] = value;
            if (h > 0 && levels[h - 1].count(name) && levels[h - 1].at(name) > 0)
                state.counters["g_" + name + "_" + std::to_string(h)] = value / levels[h - 1].at(name);
        }
}

}  // namespace

BENCHMARK(BM_MainJob)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"part", "road"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
