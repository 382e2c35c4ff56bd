// The main job's whole road on each part of examples/parts, at the part's default element size
// and with it halved once and twice: the part_mesh program runs as a host would run it, and its
// summary gives the time of each stage (counters, seconds) and the element counts. Surface
// stages should grow about 4 times per halving, volume stages about 8.
//
// The program is looked for beside this benchmark (both are built into the build folder); the
// parts folder is examples/parts of the source tree, or CAE_MAIN_JOB_PARTS.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
std::string RunProgram(const std::string& part, int refine, const fs::path& out) {
    const std::string command = Program().string() + " '" + (PartsDir() / part).string() + "' --refine " +
                                std::to_string(refine) + " --out '" + out.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
}

void BM_MainJob(benchmark::State& state) {
    const std::string part = Parts()[static_cast<std::size_t>(state.range(0))];
    const int refine = static_cast<int>(state.range(1));
    const fs::path out = fs::temp_directory_path() / ("cae_bench_main_job_" + std::to_string(getpid()));
    std::string text;
    for (auto _ : state) {
        text = RunProgram(part, refine, out);
        if (text.empty()) {
            state.SkipWithError(("the main job failed on " + part).c_str());
            break;
        }
    }
    fs::remove_all(out);
    if (text.empty()) return;
    state.SetLabel(part + " size/" + std::to_string(1 << refine));
    const std::regex time(R"(time: (\S+(?: \S+)?)\s+([0-9.]+) s)");
    for (std::sregex_iterator i(text.begin(), text.end(), time), end; i != end; ++i) {
        std::string stage = (*i)[1];
        for (char& c : stage)
            if (c == ' ') c = '_';
        state.counters["t_" + stage] = std::stod((*i)[2]);
    }
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(elements: S3 ([0-9]+), C3D4 ([0-9]+))"))) {
        state.counters["S3"] = std::stod(m[1]);
        state.counters["C3D4"] = std::stod(m[2]);
    }
}

}  // namespace

BENCHMARK(BM_MainJob)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"part", "halvings"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
