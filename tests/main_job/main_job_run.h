#pragma once
// The part job run from the main-job suites: its output, error text and status (with Ctrl-Cs sent
// on cue), the figures its summary gives, and the fixture's scratch folder of each case.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace main_job_run {

namespace fs = std::filesystem;

inline const fs::path kParts = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path() / "examples" / "parts";

inline fs::path Program(const char* name = "part_mesh") { return fs::read_symlink("/proc/self/exe").parent_path() / name; }

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the program with the arguments; with `interruptAfter`, sends Ctrl-C (SIGINT) once that
// line has appeared on its standard output, and with `againAfterMs` a second one that long after
// the first.
// Standard error goes to a file (`errors`), read at the end.
inline Result RunProgram(const std::vector<std::string>& args, const fs::path& errors, const std::string& interruptAfter = "",
                  const char* program = "part_mesh", int againAfterMs = -1) {
    Result r;
    int out[2];
    if (pipe(out) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out[1], STDOUT_FILENO);
        if (err >= 0) dup2(err, STDERR_FILENO);
        close(out[0]);
        // What the program keeps in the temporary folder (the demonstration's pictures) goes
        // with the test's own folder.
        setenv("TMPDIR", errors.parent_path().c_str(), 1);
        std::vector<std::string> all = {Program(program).string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    bool sent = false;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        r.out.append(buffer, static_cast<std::size_t>(n));
        if (!interruptAfter.empty() && !sent && r.out.find(interruptAfter) != std::string::npos) {
            kill(pid, SIGINT);
            if (againAfterMs >= 0) {
                usleep(static_cast<useconds_t>(againAfterMs) * 1000);
                kill(pid, SIGINT);
            }
            sent = true;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream err(errors);
    std::stringstream text;
    text << err.rdbuf();
    r.err = text.str();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// The first number after `key` on the summary line starting with it.
inline long Number(const std::string& out, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("(^|\\n)" + key + "[^0-9\\-]*(-?[0-9]+)"))) return -1;
    return std::stol(m[2]);
}

class MainJob : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Program())) << Program();
        dir = fs::temp_directory_path() /
              ("cae_main_job_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Figures of the summary: element counts, the triangles' smallest angles, the solver's failed
// element checks, the tetrahedra's smallest scaled Jacobian and volume, the inner edge seeds.
struct Figures {
    long triangles = -1, quads = -1, tets = -1, below10 = -1, solverFailures = -1, seeds = -1, seedNodes = -2;
    double smallest = -1.0, minJacobian = -2.0, volume = 0.0, partVolume = 0.0;
};
inline Figures Read(const std::string& out) {
    Figures f;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(elements: S3 ([0-9]+), S4 ([0-9]+), C3D4 ([0-9]+))"))) {
        f.triangles = std::stol(m[1]);
        f.quads = std::stol(m[2]);
        f.tets = std::stol(m[3]);
    }
    if (std::regex_search(out, m, std::regex(R"(smallest angle S3: <10 ([0-9]+),[^\n]*smallest ([0-9.e+-]+) deg)"))) {
        f.below10 = std::stol(m[1]);
        f.smallest = std::stod(m[2]);
    }
    f.solverFailures = Number(out, "solver element checks: ");
    if (std::regex_search(out, m, std::regex(R"(scaled jacobian C3D4:[^\n]*min ([0-9.e+-]+))"))) f.minJacobian = std::stod(m[1]);
    if (std::regex_search(out, m, std::regex(R"(tetrahedra volume: ([0-9.e+]+) \(part ([0-9.e+]+)\))"))) {
        f.volume = std::stod(m[1]);
        f.partVolume = std::stod(m[2]);
    }
    if (std::regex_search(out, m, std::regex(R"(edge seeds: ([0-9]+) of ([0-9]+) inside)"))) {
        f.seedNodes = std::stol(m[1]);
        f.seeds = std::stol(m[2]);
    }
    return f;
}

}  // namespace main_job_run
