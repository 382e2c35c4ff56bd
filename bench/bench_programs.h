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
