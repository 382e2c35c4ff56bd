// The model the part job meshes on: the virtual topology it chooses at the element size and
// meshes on, and parts of several solid cells, filled cell by cell.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "main_job_run.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

using namespace main_job_run;

// The lines of the output that start with the text.
std::vector<std::string> Lines(const std::string& out, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
}

TEST_F(MainJob, VirtualTopologyChoosesWhatIsSmallAtTheElementSizeAndMeshesOnWhatItBuilds) {
    struct Case {
        std::string part;
        std::vector<std::string> options;
        std::string summary;  // the summary's virtual-topology line after "virtual topology: "
        int mergingGroups;    // "faces that merge" lines of the stage
        int faces, edges;     // the faces meshed and the edges seeded
    };
    // The rounded cube (26 faces: six sides, twelve edge fillets of radius 1, eight corner
    // patches of area 1.56 bounded by quarter circles 1.57 long): nothing is small at its own
    // element size (1.73: edges below 0.87, faces below 0.75); at 3 each corner patch (below
    // 2.25) merges with one fillet across a tangent edge. On the default part two vertices only
    // split the rim of a hole into two half circles: both go, no face merges. Built, the virtual
    // faces and edges are what is seeded, meshed and stored (before, the mesh stayed on the real
    // faces: the merged faces failed in the face mesher and the stored model read back with its
    // real faces).
    const std::string cube = "s12o_cube_rounded_1.stp";
    const std::string merged = "8 edges and 0 vertices to ignore, 16 faces merge into 8";
    const std::vector<Case> cases = {
        {cube, {"--tour"}, "nothing to ignore (shortest edge 1.5708, smallest face 1.56", 0, 26, 48},
        {cube, {"--size", "3", "--tour"}, merged + "; not built (--virtual builds it); the mesh is made on the real faces", 8, 26,
         48},
        {cube,
         {"--size", "3", "--virtual"},
         merged + "; built: solid part(1 cell, 26 solid faces, 48 edges, 24 vertices) -> solid part(1 cell, 18 solid "
                  "faces, 40 edges, 24 vertices); the mesh is made on the virtual faces and edges",
         8, 18, 40},
        {cube, {"--size", "3", "--virtual", "--quad"}, merged + "; built: ", 8, 18, 40},
        {cube, {"--size", "3", "--virtual", "--delaunay"}, merged + "; built: ", 8, 18, 40},
        {"i14o_s7.step", {"--virtual"},
         "0 edges and 2 vertices to ignore, no faces merge; built: solid part(1 cell, 10 solid faces, 19 edges, 15 "
         "vertices) -> solid part(1 cell, 10 solid faces, 18 edges, 14 vertices)",
         0, 10, 18},
    };
    int run = 0;
    for (const Case& k : cases) {
        std::vector<std::string> args = {(kParts / k.part).string(), "--out", (dir / std::to_string(++run)).string()};
        args.insert(args.end(), k.options.begin(), k.options.end());
        const Result r = RunProgram(args, dir / "err.txt");
        SCOPED_TRACE(k.part + " " + std::to_string(run));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<std::string> line = Lines(r.out, "virtual topology: ");
        ASSERT_EQ(line.size(), 1u) << r.out;
        EXPECT_EQ(line[0].rfind("virtual topology: " + k.summary, 0), 0u) << line[0];
        const std::vector<std::string> groups = Lines(r.out, "  faces that merge: ");
        EXPECT_EQ(static_cast<int>(groups.size()), k.mergingGroups) << r.out;
        for (const std::string& g : groups) EXPECT_TRUE(std::regex_match(g, std::regex(R"(.*: [0-9]+, [0-9]+)"))) << g;
        // The seeds lie on every edge of the model meshed, the mesh is associated with each of its
        // faces, and the model stored (with its virtual faces) reads back the same.
        std::smatch seeded, associated;
        ASSERT_TRUE(std::regex_search(r.out, seeded, std::regex(R"(elements along ([0-9]+) edges)"))) << r.out;
        EXPECT_EQ(std::stoi(seeded[1]), k.edges) << r.out;
        ASSERT_TRUE(std::regex_search(r.out, associated,
                                      std::regex(R"(associated mesh: [0-9]+ discrete vertices, ([0-9]+) coedges, ([0-9]+) faces)")))
            << r.out;
        EXPECT_EQ(std::stoi(associated[1]), k.edges) << r.out;
        EXPECT_EQ(std::stoi(associated[2]), k.faces) << r.out;
        EXPECT_NE(r.out.find("read back equal"), std::string::npos) << r.out;
        EXPECT_EQ(Number(r.out, "inverted"), 0) << r.out;
        EXPECT_GT(Read(r.out).tets, 0) << r.out;
    }
    // The limits follow the element size.
    const Result r = RunProgram({(kParts / cube).string(), "--size", "3", "--tour", "--out", (dir / "limits").string()},
                                dir / "err.txt");
    EXPECT_NE(r.out.find("  at element size 3: edges shorter than 1.5, faces smaller than 2.25, slivers over 10:1, "
                         "corners under 15 deg; creases of 30 deg or more kept\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  edges to ignore: 25, 29, 34, 35, 37, 42, 43, 45\n"), std::string::npos) << r.out;
}

// Parts of several solid cells: two solids in one file that do not touch (a 10-cube and a
// cylinder of radius 4), and a 20 x 10 x 10 block split by a sheet at x = 8 into cells of 800 and
// 1200 sharing a face. Each cell is filled on its own, with a line of tetrahedra and volume
// against the cell's own; the shared face's triangles are faces of both cells' tetrahedra.
// (Before, the split block ended with "the surface mesh is not closed", and the two solids were
// filled as one with a single summary.) The geometry picture shades the faces outside.
TEST_F(MainJob, SolidsApartAndCellsSharingAFaceAreFilledCellByCell) {
    const fs::path parts = fs::path(CAE_TEST_SOURCE_DIR) / "parts";
    const std::regex cellLine(R"(\ncell ([0-9]+): ([0-9]+) tetrahedra, volume ([0-9.e+-]+) \(the cell's own ([0-9.e+-]+), )"
                              R"([-+0-9.]+%\); ([^\n]*))");
    for (const char* option : {"", "--quad", "--delaunay"}) {
        for (const char* file : {"split_block.step", "two_solids.step"}) {
            SCOPED_TRACE(std::string(file) + " " + option);
            std::vector<std::string> args = {(parts / file).string(), "--out", dir.string()};
            if (*option) args.push_back(option);
            const Result r = RunProgram(args, dir / "err.txt");
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_NE(r.out.find(", 2 cells, "), std::string::npos) << r.out;
            // Stored associated with the model: a discrete cell for each cell.
            EXPECT_TRUE(std::regex_search(r.out, std::regex("\nassociated mesh: [^\n]* faces, 2 cells; "))) << r.out;
            EXPECT_NE(r.out.find("read back equal"), std::string::npos) << r.out;
            EXPECT_EQ(Number(r.out, "inverted"), 0) << r.out;
            long tets = 0;
            std::vector<std::smatch> cells;
            for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), cellLine); it != std::sregex_iterator(); ++it)
                cells.push_back(*it);
            ASSERT_EQ(cells.size(), 2u) << r.out;
            for (std::size_t c = 0; c < 2; ++c) {
                const std::smatch& m = cells[c];
                EXPECT_EQ(std::stol(m[1]), static_cast<long>(c) + 1);
                tets += std::stol(m[2]);
                const double volume = std::stod(m[3]), own = std::stod(m[4]);
                if (std::string(file) == "split_block.step") {
                    EXPECT_NEAR(own, c == 0 ? 800.0 : 1200.0, 1e-6 * own);
                    EXPECT_NEAR(volume, own, 1e-3 * own);
                    std::smatch shared;
                    const std::string tail = m[5];
                    ASSERT_TRUE(std::regex_search(tail, shared, std::regex(R"(1 face shared with other cells: ([0-9]+) of ([0-9]+) triangles)")))
                        << tail;
                    EXPECT_GT(std::stol(shared[2]), 0);
                    EXPECT_EQ(shared[1], shared[2]);
                } else {
                    EXPECT_EQ(m[5], "a solid of its own");
                    // The cube is filled exactly; the cylinder by the polygons of its seeds.
                    EXPECT_NEAR(own, c == 0 ? 1000.0 : 16.0 * 3.14159265358979 * 12.0, 1e-6 * own);
                    EXPECT_NEAR(volume, own, (c == 0 ? 1e-3 : 0.12) * own);
                }
            }
            EXPECT_EQ(tets, Number(r.out, "elements: S3 [0-9]+, S4 [0-9]+, C3D4")) << r.out;
            // The shaded view leaves out the face inside the block, between its cells: the picture
            // is whole with the faces outside (it was once told as "NOT equal" to the model's).
            const std::string inside = std::string(file) == "split_block.step" ? R"( outside \(1 inside, between cells, not shaded\))" : "";
            EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\ngeometry picture: ([0-9]+) faces shaded and ([0-9]+) edges drawn )"
                                                            R"(\([0-9]+ seams?\) through the display editor, equal to the model's \1 faces)" +
                                                            inside + R"( and \2 edges: )")))
                << r.out;
        }
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
