#pragma once
// What the benchmarks that run outside meshers beside ours share: whether a program is on the
// PATH, a run of it as a child process (its CPU seconds and peak memory), the CPU seconds of
// Gmsh's own 1-D and 2-D meshing read from its log, and the elements of the version 2.2 mesh
// file it writes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench_programs {

inline bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// The peak resident memory of a running process (bytes), 0 once it is gone.
inline long PeakOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) * 1024L;
    return 0;
}

// Runs the program with its arguments (no shell), its standard output to the file `log`; the CPU
// seconds and the peak memory (bytes) of the child. False when it could not run or failed. The
// peak is read from the running program: the kernel's own record of a child's peak starts from the
// copy of this process the child was before it ran the program.
inline bool RunChild(const std::vector<std::string>& args, const std::string& log, double& seconds, double& peakBytes) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (!std::freopen(log.c_str(), "w", stdout)) _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The pipe closes when the child has run the program (or failed to).
    close(ready[1]);
    char byte = 0;
    while (read(ready[0], &byte, 1) > 0) {
    }
    close(ready[0]);
    int status = 0;
    rusage use{};
    long peak = 0;
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &use);
        if (done == pid) break;
        if (done < 0) return false;
        peak = std::max(peak, PeakOf(pid));
        usleep(1000);
    }
    seconds = use.ru_utime.tv_sec + 1e-6 * use.ru_utime.tv_usec + use.ru_stime.tv_sec + 1e-6 * use.ru_stime.tv_usec;
    peakBytes = static_cast<double>(peak);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The sum of the CPU seconds of the log's "Done meshing 1D" and "Done meshing 2D" lines
// ("... (Wall ..s, CPU ..s)"); negative when the log has none.
inline double MeshingSeconds(const std::string& log) {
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

// This process's CPU seconds so far (user and system).
inline double CpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + 1e-6 * r.ru_utime.tv_usec + r.ru_stime.tv_sec + 1e-6 * r.ru_stime.tv_usec;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A fresh folder /tmp/<stem>_XXXXXX for a program's files; empty when none could be made.
inline std::string ScratchDir(const std::string& stem) {
    std::string name = "/tmp/" + stem + "_XXXXXX";
    const char* dir = mkdtemp(name.data());
    return dir ? std::string(dir) : std::string();
}

// The folder of a side-by-side square benchmark's Gmsh files (square.geo, square.msh, log.txt),
// made when gmsh is on the PATH and removed with its files at the end.
class SquareScratch {
public:
    explicit SquareScratch(const std::string& stem) : gmsh(OnPath("gmsh")), dir(gmsh ? ScratchDir(stem) : std::string()) {}
    ~SquareScratch() {
        if (dir.empty()) return;
        for (const char* f : {"/square.geo", "/square.msh", "/log.txt"}) std::remove((dir + f).c_str());
        rmdir(dir.c_str());
    }
    SquareScratch(const SquareScratch&) = delete;
    SquareScratch& operator=(const SquareScratch&) = delete;
    bool Ready() const { return !dir.empty(); }
    // The label of a benchmark whose Gmsh figures are missing.
    const char* Missing() const { return gmsh ? "gmsh failed on the square" : "gmsh is not on the PATH: no side-by-side figures"; }

    const bool gmsh;
    const std::string dir;
};

// The figures of a side-by-side benchmark's rounds: ours (whole and a part of it) and the other
// program's (its meshing and its whole process), a value a round.
struct InTurnTimes {
    std::vector<double> ours, part, theirs, whole;
    // The other's meshing time over ours (above 1, ours faster); 0 without figures.
    double Ratio() const { return Median(ours) > 0.0 ? Median(theirs) / Median(ours) : 0.0; }
};

// A side-by-side benchmark's rounds on the unit square: three for each of the state's
// iterations, ours and Gmsh's run in turn (its files in a scratch folder), each run giving its
// two times. A run of ours that fails ends them, with the state's error `failed`; one of Gmsh's
// ends Gmsh's runs. Then ours(t) reports ours, and where Gmsh ran every round, theirs(t) its
// figures (else the label says why there are none). ours runs as ours(seconds, part), Gmsh as
// gmsh(dir, meshing, process).
template <class State, class Ours, class Gmsh, class ReportOurs, class ReportTheirs>
void SquareInTurn(State& state, const std::string& stem, const char* failed, Ours&& ours, Gmsh&& gmsh,
                  ReportOurs&& reportOurs, ReportTheirs&& reportTheirs) {
    const SquareScratch scratch(stem);
    bool ok = true, otherOk = scratch.Ready();
    InTurnTimes t;
    for (auto _ : state)
        for (int round = 0; round < 3 && ok; ++round) {
            double a = 0.0, b = 0.0;
            if (!(ok = ours(a, b))) break;
            t.ours.push_back(a), t.part.push_back(b);
            if (otherOk && (otherOk = gmsh(scratch.dir, a, b))) t.theirs.push_back(a), t.whole.push_back(b);
        }
    if (!ok) {
        state.SkipWithError(failed);
        return;
    }
    reportOurs(t);
    if (!otherOk) {
        state.SetLabel(scratch.Missing());
        return;
    }
    reportTheirs(t);
}

// Gmsh's geometry of the unit square in z = 0, its corners at mesh size h.
inline void WriteSquareGeo(const std::string& geo, double h) {
    std::ofstream g(geo);
    g.precision(17);
    g << "Point(1) = {0, 0, 0, " << h << "};\nPoint(2) = {1, 0, 0, " << h << "};\n"
      << "Point(3) = {1, 1, 0, " << h << "};\nPoint(4) = {0, 1, 0, " << h << "};\n"
      << "Line(1) = {1, 2};\nLine(2) = {2, 3};\nLine(3) = {3, 4};\nLine(4) = {4, 1};\n"
      << "Curve Loop(1) = {1, 2, 3, 4};\nPlane Surface(1) = {1};\n";
}

// A version 2.2 mesh file: the nodes in file order, each element's type (2 a triangle, 3 a quad)
// and its nodes as positions in `nodes` (-1 for a tag no node has).
struct Msh22 {
    std::vector<std::array<double, 3>> nodes;
    std::vector<int> types;
    std::vector<std::vector<long>> corners;
};

inline bool ReadMsh22(const std::string& file, Msh22& mesh) {
    std::ifstream in(file);
    if (!in) return false;
    mesh = Msh22();
    std::string line;
    std::vector<long> index;  // node tag -> position
    std::vector<std::vector<long>> tags;
    while (std::getline(in, line)) {
        if (line == "$Nodes") {
            long n = 0;
            in >> n;
            for (long i = 0; i < n; ++i) {
                long tag = 0;
                double x = 0, y = 0, z = 0;
                in >> tag >> x >> y >> z;
                if (tag < 0) return false;
                if (tag >= static_cast<long>(index.size())) index.resize(static_cast<std::size_t>(tag) + 1, -1);
                index[static_cast<std::size_t>(tag)] = static_cast<long>(mesh.nodes.size());
                mesh.nodes.push_back({x, y, z});
            }
        } else if (line == "$Elements") {
            long n = 0;
            in >> n;
            std::getline(in, line);
            for (long i = 0; i < n; ++i) {
                std::getline(in, line);
                std::istringstream row(line);
                long id = 0, type = 0, count = 0, skip = 0;
                row >> id >> type >> count;
                for (long k = 0; k < count; ++k) row >> skip;
                mesh.types.push_back(static_cast<int>(type));
                tags.emplace_back();
                for (long v = 0; row >> v;) tags.back().push_back(v);
            }
        }
    }
    // Elements may come before the nodes: their tags are looked up at the end.
    for (const auto& t : tags) {
        mesh.corners.emplace_back();
        for (long v : t)
            mesh.corners.back().push_back(v >= 0 && v < static_cast<long>(index.size()) ? index[static_cast<std::size_t>(v)] : -1);
    }
    return true;
}

}  // namespace bench_programs
