// What the part job tells: the summary's lead and stages, the help and a database's listing, a
// folder's line per part and total, how Ctrl-C ends a stage, and the progress line on a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/bas/bas_Mdb.h"
#include "main_job_run.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

using namespace main_job_run;

// The summary's first lines say what a user came for; the details follow under their heading.
TEST_F(MainJob, TheSummaryLeadsWithTheMeshItsQualityAndItsFiles) {
    const fs::path vtu = dir / "part.vtu";
    const Result r = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--out", dir.string(), "--export", vtu.string()},
                                dir / "err.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto at = r.out.find("\nsummary of ");
    ASSERT_NE(at, std::string::npos) << r.out;
    std::istringstream summary(r.out.substr(at + 1));
    std::string lead;
    std::string line;
    for (int i = 0; i < 10 && std::getline(summary, line); ++i) lead += line + "\n";
    std::smatch mesh, elements;
    ASSERT_TRUE(std::regex_search(lead, mesh, std::regex(R"(\nmesh: ([0-9]+) triangles, ([0-9]+) quads, ([0-9]+) tetrahedra; )")))
        << lead;
    ASSERT_TRUE(std::regex_search(r.out, elements, std::regex(R"(elements: S3 ([0-9]+), S4 ([0-9]+), C3D4 ([0-9]+))")));
    for (int k : {1, 2, 3}) EXPECT_EQ(mesh[k], elements[k]) << lead;
    EXPECT_GT(std::stol(mesh[3]), 0);
    EXPECT_NE(lead.find("\nquality: scaled Jacobian min 0."), std::string::npos) << lead;
    EXPECT_NE(lead.find("; 0 inverted\n"), std::string::npos) << lead;
    EXPECT_NE(lead.find("s11o_cube_cyl.mdb (read back equal), "), std::string::npos) << lead;
    EXPECT_NE(lead.find(vtu.string()), std::string::npos) << lead;
    EXPECT_NE(lead.find("\nfaces: every face meshed by its own road\n"), std::string::npos) << lead;
    EXPECT_NE(lead.find("\ndetails:\n"), std::string::npos) << lead;
}

// A part meshed all in quads has triangles all the same, the quads' halves the tetrahedra stand
// on: the lead gives their smallest angle, and the sharp line stands for them.
TEST_F(MainJob, APartAllInQuadsIsJudgedByTheQuadsHalves) {
    const fs::path box = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path() / "python" / "tests" / "parts" / "box10.step";
    const Result r = RunProgram({box.string(), "--quad", "--out", dir.string()}, dir / "err.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("\nmesh: 0 triangles, "), std::string::npos) << r.out;
    std::smatch lead, halves;
    ASSERT_TRUE(std::regex_search(r.out, lead, std::regex(R"(\nquality: [^\n]*; smallest triangle angle ([0-9.]+) deg \(of the quads' halves\); 0 inverted\n)")))
        << r.out;
    ASSERT_TRUE(std::regex_search(r.out, halves, std::regex(R"(\nsmallest angle S4 halves [^\n]*: ([0-9.]+) deg\n)"))) << r.out;
    EXPECT_EQ(lead[1], halves[1]);
    EXPECT_LE(std::stod(lead[1]), 60.0);
    EXPECT_NE(r.out.find("\nsharp triangles: none below 5 deg\n"), std::string::npos) << r.out;
}

// The tetrahedra fill the surface exactly; when the surface stands far off the part (a sphere
// at half its diagonal, its chords cutting a third of it away) the lead says by how much, and
// says nothing when the two agree.
TEST_F(MainJob, TheLeadTellsATetrahedraVolumeFarFromThePart) {
    struct Case {
        fs::path part;
        std::vector<std::string> options;
        bool told;
    };
    const Case cases[] = {
        {fs::path(CAE_TEST_SOURCE_DIR) / "parts" / "sphere_r10.step", {"--fraction", "0.5"}, true},
        {kParts / "s11o_cube_cyl.stp", {}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {c.part.string(), "--out", dir.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = RunProgram(args, dir / "err.txt");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::string lead = r.out.substr(0, r.out.find("\ndetails:\n"));
        std::smatch m;
        const bool told = std::regex_search(
            lead, m, std::regex(R"(\nvolume: the tetrahedra's differs from the model's by ([-+][0-9.]+) % for the part )"));
        EXPECT_EQ(told, c.told) << lead;
        if (!told) continue;
        const std::string share = m[1];
        std::smatch v;
        ASSERT_TRUE(std::regex_search(r.out, v, std::regex(R"(tetrahedra volume: ([0-9.e+-]+) \(part ([0-9.e+-]+)\))")))
            << r.out;
        const double made = std::stod(v[1]), part = std::stod(v[2]);
        EXPECT_NEAR(std::stod(share), 100.0 * (made - part) / part, 0.06) << lead;
    }
}

// Without --tour the job only meshes: its stages are those of the mesh, in order, and nothing of
// the tour is run, printed or stored.
TEST_F(MainJob, TheDefaultJobRunsOnlyTheMeshingStages) {
    const Result r = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--out", dir.string()}, dir / "err.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> stages;
    const std::regex stage(R"((^|\n)stage: ([^\n]+))");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), stage); it != std::sregex_iterator(); ++it)
        stages.push_back((*it)[2]);
    const std::vector<std::string> meshing = {"read",          "model",       "geometry picture", "estimate",
                                              "controls",      "save model",  "surface mesh",     "surface check",
                                              "volume mesh",   "quality",     "store",            "picture"};
    EXPECT_EQ(stages, meshing) << r.out;
    // The virtual topology's choice is no meshing: it is made with --virtual or --tour alone.
    EXPECT_NE(r.out.find("\nvirtual topology: not chosen (--virtual chooses and builds it, --tour tells the choice)"),
              std::string::npos)
        << r.out;
    for (const char* tourLine : {"\nsketch", "\nfeature list:", "\nevaluated geometry:", "\npart scene:", "\npicks:",
                                 "\ngeometry objects:", "\ndatum objects:", "\npick step:", "\nregions:"})
        EXPECT_EQ(r.out.find(tourLine), std::string::npos) << tourLine << r.out;
    EXPECT_NE(r.out.find("\ntime: total"), std::string::npos) << r.out;
    const auto mdb = bas_Mdb::Open((dir / "s11o_cube_cyl.mdb").string());
    EXPECT_TRUE(mdb->HasRoot("associated mesh"));
    EXPECT_FALSE(mdb->HasRoot("evaluated geometry")) << "stored by the tour only";
}

// The help explains every option, the exit statuses and the terms of the summary; --list shows
// what a model database holds, by class, read back through the library.
TEST_F(MainJob, HelpAndDatabaseListing) {
    const Result help = RunProgram({"--help"}, dir / "err.txt");
    EXPECT_EQ(help.status, 0);
    for (const char* term : {"--size", "--fraction", "--refine", "--mesher", "--quad", "--facets", "--delaunay",
                             "--virtual", "--tour", "--force", "--verbose", "--out", "--list", "Exit status", "130",
                             "shape factor", "scaled Jacobian", "angular deviation", "GHS3D", "TGrid", "QMorph"})
        EXPECT_NE(help.out.find(term), std::string::npos) << term;
    EXPECT_EQ(help.out.find("stage:"), std::string::npos) << "the help runs nothing";
    // Each option's explanation starts a line of its own, where a reader looks for it.
    for (const char* option : {"--size", "--fraction", "--refine", "--min-size", "--mesher", "--quad", "--facets",
                               "--delaunay", "--fit", "--virtual", "--tour", "--force", "--verbose", "--out",
                               "--export", "--order", "--list"})
        EXPECT_NE(help.out.find("\n" + std::string(option) + " "), std::string::npos) << option;

    const Result job = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--out", dir.string()}, dir / "err.txt");
    ASSERT_EQ(job.status, 0) << job.out << job.err;
    const Result list = RunProgram({"--list", (dir / "s11o_cube_cyl.mdb").string()}, dir / "err.txt");
    EXPECT_EQ(list.status, 0) << list.err;
    for (const char* line : {"root \"part\": gml_GeometricModel\n", "root \"surface mesh\": gme_Mesh\n",
                             "root \"associated mesh\": msh_Mesh3D\n", "stored objects by class:\n"})
        EXPECT_NE(list.out.find(line), std::string::npos) << line << list.out;
    EXPECT_TRUE(std::regex_search(list.out, std::regex(R"(\n  gme_Mesh +3\n)"))) << list.out;
    const Result missing = RunProgram({"--list", (dir / "none.mdb").string()}, dir / "err.txt");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;
    const Result notDb = RunProgram({"--list", (kParts / "s11o_cube_cyl.stp").string()}, dir / "err.txt");
    EXPECT_EQ(notDb.status, 1);
    EXPECT_NE(notDb.err.find("is not a model database"), std::string::npos) << notDb.err;
}

// A folder: every STEP file in it is meshed by a run of its own with the options given, one line
// per part (meshed with its elements and worst scaled Jacobian, or the error) and a total; the
// status is 1 when any part failed, and a Ctrl-C ends the part under way and the job.
TEST_F(MainJob, AFolderIsMeshedPartByPartWithOneLineEachAndATotal) {
    const fs::path parts = dir / "parts", out = dir / "out";
    fs::create_directories(parts);
    fs::copy_file(kParts / "s11o_cube_cyl.stp", parts / "s11o_cube_cyl.stp");
    fs::copy_file(kParts / "i14o_s7.step", parts / "i14o_s7.STEP");
    std::ofstream(parts / "noise.stp") << "this is not a part\n";
    std::ofstream(parts / "notes.txt") << "not a part either, and no STEP file\n";
    const Result r = RunProgram({parts.string(), "--quad", "--out", out.string()}, dir / "err.txt");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("3 STEP files in "), std::string::npos) << r.out;
    // The options reach each part: quads.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\\ni14o_s7.STEP +meshed +[0-9.]+ s  S3 [0-9]+, S4 [1-9][0-9]*, "
                                                    "C3D4 [1-9][0-9]*; min scaled Jacobian 0\\.[0-9]+\\n")))
        << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\\ns11o_cube_cyl.stp +meshed .*C3D4 [1-9]"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\\nnoise.stp +FAILED +[0-9.]+ s  read: .*is damaged or is not a "
                                                    "STEP file")))
        << r.out;
    EXPECT_EQ(r.out.find("notes.txt"), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\\ntotal: 3 parts, 2 meshed, 1 failed, [1-9][0-9]* tetrahedra"))) << r.out;
    // Each part's own output and files beside the others.
    std::ifstream log(out / "s11o_cube_cyl.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("summary of"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "i14o_s7.mdb"));

    fs::remove(parts / "noise.stp");
    const Result good = RunProgram({parts.string(), "--out", out.string()}, dir / "err.txt");
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    EXPECT_NE(good.out.find("total: 2 parts, 2 meshed, 0 failed"), std::string::npos) << good.out;

    const Result stopped = RunProgram({parts.string(), "--refine", "2", "--out", out.string()}, dir / "err.txt",
                                      "STEP files in");
    EXPECT_EQ(stopped.status, 130) << stopped.out << stopped.err;
    EXPECT_NE(stopped.err.find("interrupted by the user"), std::string::npos) << stopped.err;
    EXPECT_EQ(stopped.out.find("s11o_cube_cyl.stp"), std::string::npos) << "the second part is not run\n" << stopped.out;

    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    const Result none = RunProgram({empty.string(), "--out", out.string()}, dir / "err.txt");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("holds no STEP file"), std::string::npos) << none.err;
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

// A time limit sends its Ctrl-C to the program and to its process group, a moment apart: the
// second is the same interrupt, which ends the stage as one does, not the program at once.
TEST_F(MainJob, TwoCtrlCsAMomentApartAreOneInterrupt) {
    const Result r = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--out", dir.string(), "--refine", "2"},
                             dir / "err.txt", "stage: surface mesh", "part_mesh", 1);
    EXPECT_EQ(r.status, 130) << r.out << r.err;
    EXPECT_NE(r.err.find("interrupted by the user during the"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("keeps the last saved model"), std::string::npos) << r.err;
}

// On a terminal the progress line is redrawn in place and taken away before any other text: the
// screen, with carriage returns and erase-to-end-of-line applied, keeps no trace of it. (Lines
// printed by a stage once followed the last progress text on the same row.)
TEST_F(MainJob, TheProgressLineLeavesNoCharactersOnATerminal) {
    int master = -1;
    winsize size{};
    size.ws_col = 60;
    size.ws_row = 40;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<std::string> all = {Program().string(), (kParts / "i14o_s7.step").string(), "--refine", "1",
                                        "--out", dir.string()};
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string raw;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0) raw.append(buffer, static_cast<std::size_t>(n));
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << raw;
    EXPECT_NE(raw.find("\r  .. "), std::string::npos) << "a progress line was drawn";
    // The rows as the terminal shows them.
    std::vector<std::string> rows(1);
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        std::string& row = rows.back();
        if (c == '\n') {
            rows.emplace_back();
            cursor = 0;
        } else if (c == '\r') {
            cursor = 0;
        } else if (raw.compare(i, 3, "\x1b[K") == 0) {
            row.resize(std::min(row.size(), cursor));
            i += 2;
        } else {
            if (cursor < row.size()) row[cursor] = c;
            else row.push_back(c);
            ++cursor;
        }
    }
    // A progress line wider than the terminal would wrap, and a carriage return could not take
    // it back.
    for (std::size_t at = raw.find("\r  .. "); at != std::string::npos; at = raw.find("\r  .. ", at + 1)) {
        const std::size_t end = raw.find("\x1b[K", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LT(end - at - 1, 60u) << raw.substr(at + 1, end - at - 1);
    }
    for (const std::string& row : rows) EXPECT_EQ(row.find(" .. "), std::string::npos) << row;
    EXPECT_NE(std::find(rows.begin(), rows.end(), "stage: volume mesh"), rows.end());
}

}  // namespace

}  // namespace CAE_TEST_FILE
