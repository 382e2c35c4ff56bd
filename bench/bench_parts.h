#pragma once
// What the benchmarks on real parts share: the parts folder (CAE_PARTS_DIR, else examples/parts
// of the source tree), its STEP files, and a part read as a host reads it (Open CASCADE's STEP
// reader, then the kernel's entry for outside bodies), the worker process each part is measured
// in, and the ratios of ours to the engine's printed at the end.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <STEPControl_Reader.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/host/host_body.h"

namespace bench_parts {

namespace fs = std::filesystem;

inline fs::path PartsDir() {
    if (const char* env = std::getenv("CAE_PARTS_DIR")) return env;
    fs::path source(__FILE__);
    if (source.is_relative()) source = fs::read_symlink("/proc/self/exe").parent_path() / source;
    return source.parent_path().parent_path() / "examples" / "parts";
}

// A part as the benchmarks hold it: its name, the shape read and the body made from it.
struct part {
    std::string name;
    TopoDS_Shape shape;
    BODY* body = nullptr;
};

// The STEP files of the parts folder (and of its components folder when asked), sorted.
inline std::vector<fs::path> PartFiles(bool with_components) {
    std::vector<fs::path> files;
    std::vector<fs::path> dirs{PartsDir()};
    if (with_components) dirs.push_back(PartsDir() / "components");
    for (const fs::path& dir : dirs) {
        if (!fs::is_directory(dir)) continue;
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".step" || e.path().extension() == ".stp") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The shape of the file and the body made from it; false when either fails.
inline bool ReadPart(const fs::path& file, TopoDS_Shape& shape, BODY*& body) {
    STEPControl_Reader rd;
    if (rd.ReadFile(file.string().c_str()) != IFSelect_RetDone || rd.TransferRoots() == 0) return false;
    shape = rd.OneShape();
    return api_body_from_host_shape(shape, body).ok();
}

// A pair of runs to compare: ours and the engine's doing the same work, under a label.
struct ratio {
    std::string label, ours, theirs;
};

// The ratios a part's benchmarks ask for (filled by prepare, read after the run).
inline std::vector<ratio>& Ratios() {
    static std::vector<ratio> r;
    return r;
}
inline void Compare(const std::string& label, const std::string& ours, const std::string& theirs) {
    Ratios().push_back({label, ours, theirs});
}

// The console's report, with the CPU time per iteration of every run kept by name: the least of
// its repetitions (--benchmark_repetitions), which a loaded machine disturbs least.
class timing_reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> cpu;
    bool context = true;   // the machine's description: from the first part's worker only

    timing_reporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    bool ReportContext(const Context& c) override {
        return context ? benchmark::ConsoleReporter::ReportContext(c) : true;
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
                const double ms = r.GetAdjustedCPUTime() * TimeUnitMultiplierTo(r.time_unit);
                auto [it, fresh] = cpu.emplace(r.benchmark_name(), ms);
                if (!fresh) it->second = std::min(it->second, ms);
            }
    }

private:
    static double TimeUnitMultiplierTo(benchmark::TimeUnit u) {   // to milliseconds
        switch (u) {
            case benchmark::kNanosecond: return 1e-6;
            case benchmark::kMicrosecond: return 1e-3;
            case benchmark::kMillisecond: return 1.0;
            default: return 1e3;
        }
    }
};

inline double Setting(const char* name, double fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return fallback;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    return end != v && d > 0 ? d : fallback;
}

// One part's measurement, in the worker: starts the modeller, reads the part, lets prepare
// register its benchmarks, runs them and writes "label ours theirs" lines for its ratios to fd.
template <class Part, class Prepare>
int MeasureOne(const fs::path& file, Prepare& prepare, int fd, bool first) {
    kernel_fixtures::start_modeller();
    auto p = std::make_unique<Part>();
    p->name = file.stem().string();
    if (!ReadPart(file, p->shape, p->body)) {
        std::printf("%s: the part does not read, left out\n", p->name.c_str());
        return 0;
    }
    if (!prepare(*p)) return 0;
    timing_reporter rep;
    rep.context = first;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::string out;
    for (const ratio& r : Ratios()) {
        const auto a = rep.cpu.find(r.ours), b = rep.cpu.find(r.theirs);
        if (a == rep.cpu.end() || b == rep.cpu.end()) continue;
        char line[512];
        std::snprintf(line, sizeof line, "%s %.6g %.6g\n", r.label.c_str(), a->second, b->second);
        out += line;
    }
    for (std::size_t done = 0; done < out.size();) {
        const ssize_t w = ::write(fd, out.data() + done, out.size() - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    return 0;
}

// A benchmark program over the parts. Each part is measured in a worker process of its own
// (the engine keeps state from one operation to the next and changes its operands in place, so
// one part's history must not reach the next, and it takes no request to stop): a worker that
// runs past CAE_BENCH_PART_SECONDS (default 120) is stopped and reported, one that grows past
// CAE_BENCH_PART_GB of address space (default 6) fails and is reported, and the run goes on.
// In the worker: starts the modeller, reads the part into a Part (a part, or a class derived
// from it; a part that does not read is left out), lets prepare register the part's benchmarks
// and the ratios to report (Compare; false: leave the part out), and runs them. At the end, every
// ratio of every part (CPU time per iteration, ours over the engine's), their median and the
// parts that did not finish.
template <class Part, class Prepare>
int RunOnParts(int argc, char** argv, bool with_components, Prepare prepare) {
    benchmark::Initialize(&argc, argv);
    const double seconds = Setting("CAE_BENCH_PART_SECONDS", 120);
    const double gigabytes = Setting("CAE_BENCH_PART_GB", 6);
    struct row {
        std::string part, label;
        double ours, theirs;
    };
    std::vector<row> rows;
    std::vector<std::string> unfinished;
    bool first = true;
    for (const fs::path& f : PartFiles(with_components)) {
        int fds[2];
        if (::pipe(fds) != 0) return 1;
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            ::close(fds[0]);
            const rlim_t cap = static_cast<rlim_t>(gigabytes * 1024 * 1024 * 1024);
            const struct rlimit lim{cap, cap};
            ::setrlimit(RLIMIT_AS, &lim);
            const int rc = MeasureOne<Part>(f, prepare, fds[1], first);
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(rc);   // the engine's teardown is not measured and not waited for
        }
        ::close(fds[1]);
        first = false;
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        bool late = false;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                late = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::string got;
        char buf[4096];
        for (ssize_t r; (r = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(r));
        ::close(fds[0]);
        const std::string name = f.stem().string();
        if (late) {
            unfinished.push_back(name + " (ran past " + std::to_string(static_cast<int>(seconds)) + " s, stopped)");
            std::printf("%s: ran past %g s, stopped\n", name.c_str(), seconds);
            continue;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            const std::string why = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                        : "exit code " + std::to_string(WEXITSTATUS(status));
            unfinished.push_back(name + " (" + why + ")");
            std::printf("%s: the worker failed (%s)\n", name.c_str(), why.c_str());
        }
        std::istringstream in(got);
        for (row r; in >> r.label >> r.ours >> r.theirs;) {
            r.part = name;
            rows.push_back(r);
        }
    }
    std::printf("\n%-70s %12s %12s %8s\n", "ratio (CPU per iteration)", "ours ms", "engine ms", "ours/eng");
    std::map<std::string, std::vector<double>> by_label;
    for (const row& r : rows) {
        const double q = r.theirs > 0 ? r.ours / r.theirs : 0.0;
        by_label[r.label].push_back(q);
        std::printf("%-70s %12.4g %12.4g %8.3f\n", (r.label + " " + r.part).c_str(), r.ours, r.theirs, q);
    }
    for (auto& [label, qs] : by_label) {
        std::sort(qs.begin(), qs.end());
        const std::size_t k = qs.size();
        const double median = k % 2 ? qs[k / 2] : 0.5 * (qs[k / 2 - 1] + qs[k / 2]);
        std::printf("%s over %zu parts: median %.3f, least %.3f, most %.3f\n", label.c_str(), k, median, qs.front(),
                    qs.back());
    }
    for (const std::string& u : unfinished) std::printf("not finished: %s\n", u.c_str());
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_parts
