// The demonstration program: its block filled from the part job's surface, its sketches on the
// block's faces (dimensioned, widened, dragged) and the old plate sketch edited and placed.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "main_job_run.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

using main_job_run::MainJob;
using main_job_run::Result;
using main_job_run::RunProgram;

// The demonstration fills its block from the part job's sized surface: once from the display
// facets it made 11 712 of 12 103 tetrahedra with a shape factor below 0.2 and printed "0 failed"
// for the solver's checks without saying that they pass such elements.
TEST_F(MainJob, TheDemoFillsItsBlockFromTheSizedSurfaceAndSaysWhatTheChecksSee) {
    const Result r = RunProgram({}, dir / "err.txt", "", "cae_demo");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("(the part job's surface at element size 2.0;"), std::string::npos) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(TGrid bridge: [0-9]+ nodes, ([0-9]+) tetrahedra)"))) << r.out;
    const long tets = std::stol(m[1]);
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(quality: shape factor 0-0.2: ([0-9]+),)"))) << r.out;
    EXPECT_LT(std::stol(m[1]), tets / 20) << r.out;
    EXPECT_NE(r.out.find("  the checks: an element inside out fails; "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("face 3 (1 loop, "), std::string::npos) << r.out;
    // The partition sheet comes from a datum plane of the part's feature list; moved to x = 2 it
    // splits the block minus its hole into 20 x (12 x 20 - the circle's area left of x = 2) =
    // 3625.54 and the rest.
    EXPECT_NE(r.out.find("datum plane Datum plane-1 (Datum Plane: Offset From Principal Plane, offset 0.0): point "
                         "(0.0000, 0.0000, 0.0000), normal (1.0000, 0.0000, 0.0000)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("partition at x = 0.0000: 2 cells, volumes 3214.6018 3214.6018 (sum 6429.2037), 1 below"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("offset 2.0): point (2.0000, 0.0000, 0.0000), normal (1.0000, 0.0000, 0.0000)"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(partition at x = 2\.0000: 2 cells, volumes (2803\.6633 3625\.5404|3625\.5404 2803\.6633) \(sum 6429\.2037\), 1 below and 1 above the plane)")))
        << r.out;
    EXPECT_NE(r.out.find("old sketch of a plate outline: grid size 2 on a sheet of 100, 12 lines, 12 vertices"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  both lines follow the corner: yes"), std::string::npos) << r.out;
    // Its dimensions and interesting points; a corner rounded, the hole deleted and undone.
    for (const char* line : {"label \"30\", text at (85, 25)", "label \"20\", text at (105, 10)",
                             "label \"R 2.50\", text at (88.8891, 12.8891)", "label \"90\xC2\xBA\", text at (97, 3)",
                             "  interesting points in mode 1: 42 (end points 29, middles 13, intersections 0, "
                             "extensions 0)\n",
                             " of radius 2 about (94, 18), counter-clockwise\n",
                             "  the trimmed lines: line 15 (100, 20)-(94, 20), line 17 (92, 18)-(92, 15)\n",
                             "  at the undo mark: 15 visible geometries, 21 visible vertices\n",
                             "  after deleting the hole: 14 visible geometries, 19 visible vertices\n",
                             "  after the undo: 15 visible geometries, 21 visible vertices\n  the hole is back: yes\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// The rectangle sketched on the block's side face: two degrees of freedom left (size), solved
// square, and the corner opposite the fixed one dragged exactly by the vector.
TEST_F(MainJob, TheDemoSketchesASquareOnTheSideFaceAndDragsIt) {
    const Result r = RunProgram({}, dir / "err.txt", "", "cae_demo");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("sketch: 4 vertices, 5 curves, 15 constraints; 2 degrees of freedom left"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("sketch: Evaluate succeeded, every corner at 90 degrees within"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dragged by (1, 0): succeeded, moved by (1.000000, 0.000000)"), std::string::npos) << r.out;
    // A side face of the block (the largest planar one) redrawn edge by edge: four lines on four
    // shared corners, each tied by two internal constraints, beside the two fixed axes.
    EXPECT_NE(r.out.find("face sketch: largest planar face (area 400, 4 edges) sketched as 4 curves, 4 vertices, 10 "
                         "constraints, 8 degrees of freedom; section made, sheet area 400: relative difference "
                         "0.0e+00 (within 1e-6)"),
              std::string::npos)
        << r.out;
}

// The square's sides dimensioned as the face's and the hole drawn about its centre: nothing left
// free, the corners on the face's, and a wider square that leaves the hole where it is.
TEST_F(MainJob, TheDemoDimensionsItsSketchAndWidensIt) {
    const Result r = RunProgram({}, dir / "err.txt", "", "cae_demo");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("sketch: dimensioned H 20.00, V 20.00 and the hole 5.00 about (0.0000, 0.0000): Evaluate "
                         "succeeded, 0 degrees of freedom left"),
              std::string::npos)
        << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(from the face's corner ([0-9.e+-]+) \(within 1e-9\))")))
        << r.out;
    EXPECT_LE(std::stod(m[1]), 1e-9);
    EXPECT_NE(r.out.find("sketch: width set to 25: (-10.0000, -10.0000)-(15.0000, -10.0000) 25.0000, (15.0000, "
                         "-10.0000)-(15.0000, 10.0000) 20.0000"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("sketch: Evaluate succeeded, H 25.00; the hole unmoved (radius 5.0000)"), std::string::npos)
        << r.out;
}

// The old plate sketch's hole, dimensioned horizontally from the moved first corner (69, -1) at 16, is
// moved by giving that dimension the value 18; then two crossing lines are broken into four and
// the upper piece of one is trimmed away.
TEST_F(MainJob, TheDemoMovesThePlateHoleByItsDimensionAndBreaksAndTrimsTwoLines) {
    const Result r = RunProgram({}, dir / "err.txt", "", "cae_demo");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex(R"(  dimensioned from the corner: hole centre \(85, 9\), dimension [0-9]+ label "16"\n)"
                          R"(  after the new value: hole centre \(87, 9\), dimension [0-9]+ label "18"\n)")))
        << r.out;
    EXPECT_NE(r.out.find("  two crossing lines: 2 visible geometries\n"
                         "  broken at their crossing (1): 4 visible geometries\n"
                         "  the upper piece trimmed (1): 3 visible geometries\n"),
              std::string::npos)
        << r.out;
}

// The old sketch placed on the block's top face by the plane of that face and an up line along its
// edge y = 10, its first corner tied to the model vertex (10, -10, 10): the placement's offset
// brings that corner from the face's centroid onto the vertex, and after the block is moved by
// (5, -3, 2) and the list regenerated the realigned sketch's corner is on the moved vertex.
TEST_F(MainJob, TheDemoPlacesAnOldSketchOnTheTopFaceAndItFollowsTheMovedBlock) {
    const Result r = RunProgram({}, dir / "err.txt", "", "cae_demo");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string n = R"((-?[0-9]+\.[0-9]{4}))";
    const std::string p = "\\(" + n + ", " + n + ", " + n + "\\)";
    const std::regex line("  (placed|block moved by \\(5, -3, 2\\)): plane centroid " + p + ", placement offset " + p +
                          "; tied vertex ([0-9]+) at " + p + ", model vertex " + p + ": on it\n");
    struct Expected {
        double centroid[3], vertex[3];
    } expected[] = {{{0, 0, 10}, {10, -10, 10}}, {{5, -3, 12}, {15, -13, 12}}};
    int k = 0;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), line); it != std::sregex_iterator(); ++it, ++k) {
        ASSERT_LT(k, 2) << r.out;
        const std::smatch& m = *it;
        const auto at = [&](int i) { return std::stod(m[i]); };
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(at(2 + i), expected[k].centroid[i], 1e-4) << m[0];
            EXPECT_NEAR(at(9 + i), expected[k].vertex[i], 1e-4) << m[0];
            EXPECT_NEAR(at(12 + i), expected[k].vertex[i], 1e-4) << m[0];
        }
        // The offset lies in the sketch plane and is the whole way from the centroid to the
        // vertex: 10 along the edge and 10 across it.
        EXPECT_NEAR(std::fabs(at(5)), 10, 1e-4) << m[0];
        EXPECT_NEAR(std::fabs(at(6)), 10, 1e-4) << m[0];
        EXPECT_NEAR(at(7), 0, 1e-4) << m[0];
    }
    EXPECT_EQ(k, 2) << r.out;
    EXPECT_NE(r.out.find("  the tied vertex lies on the model vertex before and after the move: yes\n"), std::string::npos)
        << r.out;
}

}  // namespace

}  // namespace CAE_TEST_FILE
