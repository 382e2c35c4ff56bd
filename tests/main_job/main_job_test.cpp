// The main-job program on the smallest part of examples/parts: its summary (elements made, none
// inverted, the model database read back equal, a picture written), and how it ends on a
// damaged STEP file, a missing one, a mesher that is not built and a Ctrl-C.
#include <gtest/gtest.h>

#include <algorithm>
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

#include "app/bas/bas_Mdb.h"

namespace {

namespace fs = std::filesystem;

const fs::path kParts = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path() / "examples" / "parts";

fs::path Program() { return fs::read_symlink("/proc/self/exe").parent_path() / "part_mesh"; }

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the program with the arguments; with `interruptAfter`, sends Ctrl-C (SIGINT) once that
// line has appeared on its standard output.
// Standard error goes to a file (`errors`), read at the end.
Result RunProgram(const std::vector<std::string>& args, const fs::path& errors, const std::string& interruptAfter = "") {
    Result r;
    int out[2];
    if (pipe(out) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out[1], STDOUT_FILENO);
        if (err >= 0) dup2(err, STDERR_FILENO);
        close(out[0]);
        std::vector<std::string> all = {Program().string()};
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
long Number(const std::string& out, const std::string& key) {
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

TEST_F(MainJob, TheSmallestPartIsMeshedCheckedStoredAndDrawn) {
    const Result r = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--out", dir.string()}, dir / "err.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_GT(Number(r.out, "part: "), 0) << "faces";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(elements: S3 ([0-9]+), C3D4 ([0-9]+))"))) << r.out;
    EXPECT_GT(std::stol(m[1]), 0);
    EXPECT_GT(std::stol(m[2]), 0);
    EXPECT_GT(Number(r.out, "nodes: surface"), 0);
    EXPECT_EQ(Number(r.out, "inverted: "), 0);
    EXPECT_NE(r.out.find("read back equal"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("surface mesh: display facets improved by the triangle refiner (Delaunay swaps and smoothing; not yet sized to the element size)\n"), std::string::npos)
        << "the surface is named for what made it, and no face fell back to its display facets";
    EXPECT_EQ(r.out.find("Faces kept as display facets"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("shape factor C3D4: 0-0.2"), std::string::npos);
    EXPECT_NE(r.out.find("worst: C3D4"), std::string::npos);
    for (const char* stage : {"read", "model", "controls", "surface mesh", "volume mesh", "quality", "store", "total"})
        EXPECT_NE(r.out.find(std::string("time: ") + stage), std::string::npos) << stage;

    // The tetrahedra fill the part.
    std::smatch v;
    ASSERT_TRUE(std::regex_search(r.out, v, std::regex(R"(tetrahedra volume: ([0-9.e+]+) \(part ([0-9.e+]+)\))")));
    EXPECT_NEAR(std::stod(v[1]), std::stod(v[2]), 0.02 * std::stod(v[2]));

    // The files: the database holds the part and both meshes; the picture is an SVG of triangles.
    const auto mdb = bas_Mdb::Open((dir / "s11o_cube_cyl.mdb").string());
    for (const char* root : {"part", "surface mesh", "volume mesh"}) EXPECT_TRUE(mdb->HasRoot(root)) << root;
    std::ifstream svg(dir / "s11o_cube_cyl.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);
    EXPECT_NE(text.str().find("<polygon"), std::string::npos);
}

// The triangle line of the summary: triangles with a smallest angle below 10 degrees and the
// smallest angle of all; the solver's failed element checks; the smallest scaled Jacobian.
struct SurfaceFigures {
    long below10 = -1, triangles = -1, solverFailures = -1;
    double smallest = -1.0, minJacobian = -2.0, volume = 0.0, partVolume = 0.0;
};
SurfaceFigures Figures(const std::string& out) {
    SurfaceFigures f;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(smallest angle S3: <10 ([0-9]+),[^\n]*smallest ([0-9.e+-]+) deg)"))) {
        f.below10 = std::stol(m[1]);
        f.smallest = std::stod(m[2]);
    }
    if (std::regex_search(out, m, std::regex(R"(elements: S3 ([0-9]+))"))) f.triangles = std::stol(m[1]);
    f.solverFailures = Number(out, "solver element checks: ");
    if (std::regex_search(out, m, std::regex(R"(scaled jacobian C3D4:[^\n]*min ([0-9.e+-]+))"))) f.minJacobian = std::stod(m[1]);
    if (std::regex_search(out, m, std::regex(R"(tetrahedra volume: ([0-9.e+]+) \(part ([0-9.e+]+)\))"))) {
        f.volume = std::stod(m[1]);
        f.partVolume = std::stod(m[2]);
    }
    return f;
}

TEST_F(MainJob, TheRefinedSurfaceOfTheDefaultPartBeatsItsDisplayFacets) {
    // The default part meshed twice: the refined surface (the default) and the display facets.
    const Result refined = RunProgram({"--out", (dir / "refined").string()}, dir / "err1.txt");
    ASSERT_EQ(refined.status, 0) << refined.out << refined.err;
    const Result facets = RunProgram({"--facets", "--out", (dir / "facets").string()}, dir / "err2.txt");
    ASSERT_EQ(facets.status, 0) << facets.out << facets.err;
    EXPECT_NE(facets.out.find("surface mesh: display facets"), std::string::npos) << facets.out;
    const SurfaceFigures r = Figures(refined.out), f = Figures(facets.out);
    ASSERT_GT(r.triangles, 0) << refined.out;
    ASSERT_GT(f.triangles, 0) << facets.out;
    EXPECT_EQ(refined.out.find("Faces kept as display facets"), std::string::npos) << refined.out;
    // Measured on this part: the display facets reach down to 0.11 degrees with 83% of the
    // triangles below 10 degrees and 292 failed solver checks; refined, the smallest angle is
    // 1.64 degrees, 0.4% (42) of the triangles lie below 10 degrees and no check fails (the other
    // two example parts: 3.72 and 0.94 degrees, no check failing). The bounds leave a margin for
    // other compilers and kernels while still failing the unrefined facets by far.
    EXPECT_GE(r.smallest, 1.0) << refined.out;
    EXPECT_LT(r.below10, r.triangles * 2 / 100) << refined.out;
    EXPECT_GT(f.below10, f.triangles / 2) << "the display facets are no longer the poor stand-in?\n" << facets.out;
    EXPECT_LE(r.solverFailures, 2) << refined.out;
    EXPECT_GT(f.solverFailures, 50) << facets.out;
    // Valid tetrahedra that fill the part.
    EXPECT_EQ(Number(refined.out, "inverted: "), 0);
    EXPECT_GT(r.minJacobian, 0.0) << refined.out;
    EXPECT_NEAR(r.volume, r.partVolume, 0.02 * r.partVolume) << refined.out;
}

TEST_F(MainJob, BadInputEndsWithAClearErrorAndNoCrash) {
    // A damaged STEP file: the first half of a real one; text that is no STEP at all; a missing file.
    std::ifstream in(kParts / "s11o_cube_cyl.stp", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir / "half.stp", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(dir / "noise.stp") << "this is not a part\n";
    // A part that cannot be meshed: one face left out of the closed shell.
    const std::string shell = "#33=CLOSED_SHELL('',(#41,#42,#43,#44,#45,#46,#47,#48));";
    const std::size_t at = whole.find(shell);
    ASSERT_NE(at, std::string::npos);
    std::string open = whole;
    open.replace(at, shell.size(), "#33=CLOSED_SHELL('',(#41,#42,#43,#44,#45,#46,#47));");
    std::ofstream(dir / "open.stp", std::ios::binary) << open;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{(dir / "half.stp").string()}, 1, "error: read: "},
        {{(dir / "noise.stp").string()}, 1, "is damaged or is not a STEP file"},
        {{(dir / "missing.stp").string()}, 1, "does not exist"},
        {{(dir / "open.stp").string()}, 1, "error: model: the part is not a valid solid: the kernel's check names"},
        {{(kParts / "s11o_cube_cyl.stp").string(), "--quad"}, 1, "QMorph"},
        {{"--size", "-1"}, 2, "--size needs a positive length"},
    };
    for (const Case& k : cases) {
        std::vector<std::string> args = k.args;
        args.insert(args.end(), {"--out", dir.string()});
        const Result r = RunProgram(args, dir / "err.txt");
        SCOPED_TRACE(k.args[0]);
        EXPECT_EQ(r.status, k.status) << r.out << r.err;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    }
}

TEST_F(MainJob, CtrlCEndsTheStageAndKeepsTheSavedModel) {
    const Result r = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--out", dir.string(), "--refine", "2"},
                             dir / "err.txt", "stage: surface mesh");
    EXPECT_EQ(r.status, 130) << r.out << r.err;
    EXPECT_NE(r.err.find("interrupted by the user during the"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("keeps the last saved model"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("summary of"), std::string::npos);
    const auto mdb = bas_Mdb::Open((dir / "s11o_cube_cyl.mdb").string());
    EXPECT_TRUE(mdb->HasRoot("part"));
    EXPECT_FALSE(mdb->HasRoot("volume mesh"));
}

}  // namespace
