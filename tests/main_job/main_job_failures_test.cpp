// How the part job ends on what it cannot do: bad input with a clear error and no crash, and a
// face both roads refuse, named with both reasons and drawn.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "main_job_run.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

using namespace main_job_run;

TEST_F(MainJob, BadInputEndsWithAClearErrorAndNoCrash) {
    // A damaged STEP file: the first half of a real one; text that is no STEP at all; an empty
    // file; a missing file.
    std::ifstream in(kParts / "s11o_cube_cyl.stp", std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir / "half.stp", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(dir / "noise.stp") << "this is not a part\n";
    std::ofstream(dir / "empty.stp");
    // One face left out of the closed shell leaves an open one: a sheet, meshed as shells (below).
    const std::string shell = "#33=CLOSED_SHELL('',(#41,#42,#43,#44,#45,#46,#47,#48));";
    const std::size_t at = whole.find(shell);
    ASSERT_NE(at, std::string::npos);
    std::string open = whole;
    open.replace(at, shell.size(), "#33=CLOSED_SHELL('',(#41,#42,#43,#44,#45,#46,#47));");
    std::ofstream(dir / "open.stp", std::ios::binary) << open;
    // Entities of a type the reader does not know where a line needs its point: the reader's
    // transfer reads through the missing point (it once ended the job with a segmentation fault).
    std::string misspelt = whole;
    for (std::size_t pos = 0, n = 0; n < 3 && (pos = misspelt.find("CARTESIAN_POINT", pos)) != std::string::npos; ++n)
        misspelt.replace(pos, 15, "CARTESIAN_PIONT");
    std::ofstream(dir / "misspelt.stp", std::ios::binary) << misspelt;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{(dir / "half.stp").string()}, 1, "error: read: "},
        {{(dir / "noise.stp").string()}, 1, "is damaged or is not a STEP file"},
        {{(dir / "missing.stp").string()}, 1, "does not exist"},
        {{(dir / "empty.stp").string()}, 1, "empty.stp is empty"},
        {{(dir / "misspelt.stp").string()}, 1, "is damaged: the reader stopped while transferring its shape (3 of its entities could not be read)"},
        // Options that do not go together, or values out of range: status 2 before any work.
        {{(kParts / "s11o_cube_cyl.stp").string(), "--quad", "--facets"}, 2, "do not go together"},
        {{(kParts / "s11o_cube_cyl.stp").string(), "--delaunay", "--quad"}, 2, "--delaunay goes with free triangles"},
        {{(kParts / "s11o_cube_cyl.stp").string(), "--size", "2", "--fraction", "0.2"}, 2, "do not go together"},
        {{"--size", "-1"}, 2, "--size needs a positive length"},
        {{"--mesher", "fast"}, 2, "--mesher needs tgrid, ghs or auto"},
        {{"--min-size", "0"}, 2, "--min-size needs a positive length"},
        {{(kParts / "s11o_cube_cyl.stp").string(), "--min-size", "50"}, 1, "is not below the element size"},
        // Sizes that could not finish, or are larger than the part, are refused after the model.
        {{(kParts / "s11o_cube_cyl.stp").string(), "--size", "0.01"}, 2, "or --force to mesh it all the same"},
        {{(kParts / "s11o_cube_cyl.stp").string(), "--size", "1000"}, 2, "is larger than the part itself"},
    };
    for (const Case& k : cases) {
        std::vector<std::string> args = k.args;
        args.insert(args.end(), {"--out", dir.string()});
        const Result r = RunProgram(args, dir / "err.txt");
        SCOPED_TRACE(args[0] + " " + args[1]);
        EXPECT_EQ(r.status, k.status) << r.out << r.err;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
        // Our own words only: no parser lines, terminal colours or source locations.
        for (const std::string* text : {&r.out, &r.err}) {
            EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
            EXPECT_EQ(text->find("StepFile"), std::string::npos) << *text;
            EXPECT_EQ(text->find(".cpp:"), std::string::npos) << *text;
        }
        EXPECT_EQ(r.out.find("stage: surface mesh"), std::string::npos) << "refused before meshing\n" << r.out;
        // A refused size is told with the estimate it was refused for.
        if (k.status == 2 && k.args.size() == 3 && k.args[1] == "--size") {
            EXPECT_NE(r.out.find("  at element size " + k.args[2] + ": about "), std::string::npos) << r.out;
        }
    }
    // The open shell is a sheet: its seven faces meshed as shells, no tetrahedra, stored.
    const Result sheet = RunProgram({(dir / "open.stp").string(), "--out", (dir / "open").string()}, dir / "err.txt");
    EXPECT_EQ(sheet.status, 0) << sheet.out << sheet.err;
    EXPECT_NE(sheet.out.find("sheet: the part is a sheet"), std::string::npos) << sheet.out;
    EXPECT_NE(sheet.out.find("part: 7 faces"), std::string::npos) << sheet.out;
    EXPECT_TRUE(std::regex_search(sheet.out, std::regex("elements: S3 [1-9][0-9]*, S4 0, C3D4 0\n"))) << sheet.out;
    EXPECT_NE(sheet.out.find("read back equal"), std::string::npos) << sheet.out;
    // The parser's complaint in a sentence; its raw text with --verbose.
    const Result half = RunProgram({(dir / "half.stp").string(), "--out", dir.string()}, dir / "err.txt");
    EXPECT_TRUE(std::regex_search(half.err, std::regex("is damaged or is not a STEP file \\(.* line [0-9]+"))) << half.err;
    const Result verbose = RunProgram({(dir / "half.stp").string(), "--verbose", "--out", dir.string()}, dir / "err.txt");
    EXPECT_NE(verbose.err.find("STEP reader: "), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.err.find('\x1b'), std::string::npos) << verbose.err;
    // An output folder that cannot be made is found before the part is read.
    std::ofstream(dir / "file") << "x";
    const Result out = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--out", (dir / "file").string()},
                                  dir / "err.txt");
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.err.find("is a file, not a folder"), std::string::npos) << out.err;
    EXPECT_EQ(out.out.find("stage: read"), std::string::npos) << out.out;
}

// Faces both roads refuse end the job with the face and both reasons (a small part made with
// Open CASCADE's primitives: a loft from a circle to a thin twisted ellipse, whose spline side's
// parameter plane is strongly distorted). Neither road meshes it yet: the road from the boundary
// does not handle a plane that far from the surface's lengths, and the facets cut across the face.
TEST_F(MainJob, AFaceBothRoadsRefuseIsNamedWithBothReasons) {
    const fs::path parts = fs::path(CAE_TEST_SOURCE_DIR) / "parts";
    struct Case {
        const char* part;
        const char* surface;
        const char* road;  // why the road from the boundary refused the face
    };
    for (const Case& c : {Case{"loft_circle_ellipse.step", "spline surface", "too far from its surface's lengths"}}) {
        SCOPED_TRACE(c.part);
        const Result r = RunProgram({(parts / c.part).string(), "--out", dir.string()}, dir / "err.txt");
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        const std::string head = std::string("error: surface mesh: face 1 (") + c.surface + " at (";
        EXPECT_NE(r.err.find(head), std::string::npos) << r.err;
        const std::size_t from = r.err.find("from the boundary: "), facets = r.err.find("; from the facets: ");
        EXPECT_NE(from, std::string::npos) << r.err;
        EXPECT_NE(facets, std::string::npos) << r.err;
        EXPECT_LT(from, facets) << r.err;
        EXPECT_NE(r.err.find(c.road), std::string::npos) << r.err;
    }
}

// A face that cannot be meshed (the loft's distorted spline side, which neither road meshes yet)
// at a size coarser than the part's default: the failed face is named with its surface and a
// point, the hint says the size is coarse, the picture shows the faces meshed before it and the
// failed one, and the stages done are timed. (The smallest part at --size 15 once failed so; its
// curved edges now keep their curvature's count through the interval matching, and it meshes.
// So does the loft at --size 6, its failed faces' edges seeded finer, and at --size 10, its
// curved edges held to their sag limit through the interval matching.)
TEST_F(MainJob, AFailedFaceIsNamedAndDrawn) {
    const fs::path part = fs::path(CAE_TEST_SOURCE_DIR) / "parts" / "loft_circle_ellipse.step";
    const Result r = RunProgram({part.string(), "--size", "14", "--out", dir.string()}, dir / "err.txt");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(R"(error: surface mesh: face [0-9]+ \(spline surface at \([-0-9.e]+, [-0-9.e]+, [-0-9.e]+\)\): )")))
        << r.err;
    EXPECT_NE(r.err.find("coarse for this part: a smaller --size may mesh"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("stages done before the surface mesh stage ended the run:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("time: controls"), std::string::npos) << r.out;
    std::ifstream svg(dir / "loft_circle_ellipse.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_NE(text.str().find("(red) could not be meshed"), std::string::npos) << text.str().substr(0, 2000);
    EXPECT_NE(text.str().find("<polygon"), std::string::npos) << "the failed face's facets";
}

}  // namespace

}  // namespace CAE_TEST_FILE
