// The main-job program on the smallest part of examples/parts: its summary (elements made, none
// inverted, the model database read back equal, a picture written), the surface sized to the
// element size with its nodes at the seeds, the quad-dominant surface, the stored mesh associated
// with the part's model, and how it ends on a
// damaged STEP file, a missing one, options that do not go together and a Ctrl-C.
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
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "cae/impl/CAE_Module.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"

namespace {

namespace fs = std::filesystem;

const fs::path kParts = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path() / "examples" / "parts";

fs::path Program(const char* name = "part_mesh") { return fs::read_symlink("/proc/self/exe").parent_path() / name; }

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the program with the arguments; with `interruptAfter`, sends Ctrl-C (SIGINT) once that
// line has appeared on its standard output.
// Standard error goes to a file (`errors`), read at the end.
Result RunProgram(const std::vector<std::string>& args, const fs::path& errors, const std::string& interruptAfter = "",
                  const char* program = "part_mesh") {
    Result r;
    int out[2];
    if (pipe(out) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out[1], STDOUT_FILENO);
        if (err >= 0) dup2(err, STDERR_FILENO);
        close(out[0]);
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
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(elements: S3 ([0-9]+), S4 ([0-9]+), C3D4 ([0-9]+))"))) << r.out;
    EXPECT_GT(std::stol(m[1]), 0);
    EXPECT_EQ(std::stol(m[2]), 0) << "free triangles only";
    EXPECT_GT(std::stol(m[3]), 0);
    EXPECT_GT(Number(r.out, "nodes: surface"), 0);
    EXPECT_EQ(Number(r.out, "inverted: "), 0);
    EXPECT_NE(r.out.find("read back equal"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("surface mesh: free triangles at the element size, boundary nodes at the edge seeds "
                         "(triangle refiner)\n"),
              std::string::npos)
        << "the surface is named for what made it\n" << r.out;
    EXPECT_NE(r.out.find("shape factor C3D4: 0-0.2"), std::string::npos);
    EXPECT_NE(r.out.find("worst: C3D4"), std::string::npos);
    // Nothing on this part is small at its element size (3.28): its shortest edge is 15 long.
    EXPECT_NE(r.out.find("virtual topology: nothing to ignore (shortest edge 15, smallest face "), std::string::npos)
        << r.out;
    // The estimate before meshing is within a factor of two of what was made (measured: 358
    // triangles and 1 500 tetrahedra estimated, 392 and 1 768 made).
    std::smatch e;
    ASSERT_TRUE(std::regex_search(r.out, e, std::regex(R"(about ([0-9]+) surface triangles and ([0-9]+) tetrahedra)")))
        << r.out;
    std::smatch made;
    ASSERT_TRUE(std::regex_search(r.out, made, std::regex(R"(elements: S3 ([0-9]+), S4 [0-9]+, C3D4 ([0-9]+))")));
    for (int k : {1, 2}) {
        EXPECT_GT(std::stod(e[k]), 0.5 * std::stod(made[k])) << r.out;
        EXPECT_LT(std::stod(e[k]), 2.0 * std::stod(made[k])) << r.out;
    }
    // Not on a terminal: no progress line, only the stage lines.
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("part: 8 faces, 14 edges, 10 vertices, 1 cell, "), std::string::npos) << r.out;
    for (const char* stage : {"read", "model", "estimate", "virtual topology", "controls", "surface mesh", "volume mesh",
                              "quality", "store", "total"})
        EXPECT_NE(r.out.find(std::string("time: ") + stage), std::string::npos) << stage;
    // The part's feature list regenerates its features after their parents, and read back from
    // the model database it gives the same summary, datum point and datum coordinate system.
    EXPECT_NE(r.out.find("feature list: 4 features in regeneration order: Part geometry, Model summary, Datum pt-1, "
                         "Datum csys-1; saved and read back: the same model summary and datums\n"),
              std::string::npos)
        << r.out;
    // The datum point lies half-way along a straight edge, and the frame of two edges that meet
    // has its origin at their vertex with unit axes.
    std::smatch datums;
    ASSERT_TRUE(std::regex_search(
        r.out, datums,
        std::regex(R"(datums: Datum pt-1 at \(([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+)\); Datum csys-1 origin \(([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+)\), X \([^)]*\), Y \([^)]*\), Z \([^)]*\)\n)")))
        << r.out;

    // The tetrahedra fill the part.
    std::smatch v;
    ASSERT_TRUE(std::regex_search(r.out, v, std::regex(R"(tetrahedra volume: ([0-9.e+]+) \(part ([0-9.e+]+)\))")));
    EXPECT_NEAR(std::stod(v[1]), std::stod(v[2]), 0.02 * std::stod(v[2]));

    // The files: the database holds the part, both meshes and the associated mesh; the picture is an SVG of triangles.
    const auto mdb = bas_Mdb::Open((dir / "s11o_cube_cyl.mdb").string());
    for (const char* root : {"part", "surface mesh", "volume mesh", "associated mesh"}) EXPECT_TRUE(mdb->HasRoot(root)) << root;
    std::ifstream svg(dir / "s11o_cube_cyl.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);
    EXPECT_NE(text.str().find("<polygon"), std::string::npos);
    // The legend (part and size, counts, worst quality) and the ten worst triangles outlined.
    for (const char* legend : {">s11o_cube_cyl, element size 3.279</text>", "surface triangles, 0 quads, ",
                               " tetrahedra</text>", ">worst: triangle shape factor ", "outlined in red"})
        EXPECT_NE(text.str().find(legend), std::string::npos) << legend;
    std::size_t lines = 0;
    for (std::size_t at = text.str().find("<line"); at != std::string::npos; at = text.str().find("<line", at + 1)) ++lines;
    EXPECT_EQ(lines, 30u) << "three sides of each of the ten worst triangles";
}

// Figures of the summary: element counts, the triangles' smallest angles, the solver's failed
// element checks, the tetrahedra's smallest scaled Jacobian and volume, the inner edge seeds.
struct Figures {
    long triangles = -1, quads = -1, tets = -1, below10 = -1, solverFailures = -1, seeds = -1, seedNodes = -2;
    double smallest = -1.0, minJacobian = -2.0, volume = 0.0, partVolume = 0.0;
};
Figures Read(const std::string& out) {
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

TEST_F(MainJob, TheSurfaceFollowsTheElementSizeAndTheSeeds) {
    // The smallest part at its element size, at half of it, and as bare display facets.
    const std::string part = (kParts / "s11o_cube_cyl.stp").string();
    const Result sized = RunProgram({part, "--out", (dir / "sized").string()}, dir / "err1.txt");
    ASSERT_EQ(sized.status, 0) << sized.out << sized.err;
    const Result halved = RunProgram({part, "--refine", "1", "--out", (dir / "halved").string()}, dir / "err2.txt");
    ASSERT_EQ(halved.status, 0) << halved.out << halved.err;
    const Result facets = RunProgram({part, "--facets", "--out", (dir / "facets").string()}, dir / "err3.txt");
    ASSERT_EQ(facets.status, 0) << facets.out << facets.err;
    EXPECT_NE(facets.out.find("surface mesh: display facets"), std::string::npos) << facets.out;
    const Figures s = Read(sized.out), h = Read(halved.out), f = Read(facets.out);
    ASSERT_GT(s.triangles, 0) << sized.out;
    ASSERT_GT(h.triangles, 0) << halved.out;
    // Every seed inside an edge is a surface node (both faces of the edge share it).
    EXPECT_GT(s.seeds, 0) << sized.out;
    EXPECT_EQ(s.seedNodes, s.seeds) << sized.out;
    EXPECT_EQ(h.seedNodes, h.seeds) << halved.out;
    // Half the size: about four times the triangles and eight times the tetrahedra (measured:
    // 392 to 1346 triangles, 1768 to 13362 tetrahedra). The display facets do not follow the
    // size: they are several times the sized surface.
    EXPECT_GT(h.triangles, 3 * s.triangles) << halved.out;
    EXPECT_LT(h.triangles, 6 * s.triangles) << halved.out;
    EXPECT_GT(h.tets, 5 * s.tets) << halved.out;
    EXPECT_LT(h.tets, 12 * s.tets) << halved.out;
    EXPECT_GT(f.triangles, 3 * s.triangles) << facets.out;
    // Measured: the display facets reach down to 3.72 degrees with 10 triangles below 10 degrees;
    // sized, the smallest angle is 34.2 degrees (38.1 halved). No solver check fails.
    EXPECT_GE(s.smallest, 20.0) << sized.out;
    EXPECT_GE(h.smallest, 20.0) << halved.out;
    EXPECT_EQ(s.below10, 0) << sized.out;
    EXPECT_GT(f.below10, 0) << "the display facets are no longer the poor stand-in?\n" << facets.out;
    EXPECT_EQ(s.solverFailures, 0) << sized.out;
    // Valid tetrahedra that fill the part.
    for (const Figures* k : {&s, &h}) {
        EXPECT_GT(k->minJacobian, 0.0);
        EXPECT_NEAR(k->volume, k->partVolume, 0.02 * k->partVolume);
    }
}

// A full torus and a sphere: faces with no edges, so the refiner has no boundary to advance
// from and the surface once stayed at its facets whatever the size (on the torus, 2 832 triangles
// at sizes 2 and 1.5, and more triangles at size 8 than at 6). Halving the size must grow the
// surface about four times on both.
TEST_F(MainJob, ClosedFacesWithoutEdgesGrowWithTheSize) {
    const fs::path parts = fs::path(CAE_TEST_SOURCE_DIR) / "parts";
    struct Case {
        const char* part;
        const char* size;  // below the curvature limit of the part, where only the size rules
    };
    for (const Case& k : {Case{"torus_r20_6.step", "3"}, Case{"sphere_r10.step", "2"}}) {
        SCOPED_TRACE(k.part);
        const std::string half = std::to_string(std::stod(k.size) / 2);
        const Result coarse = RunProgram({(parts / k.part).string(), "--size", k.size, "--out", (dir / "a").string()},
                                         dir / "err1.txt");
        const Result fine = RunProgram({(parts / k.part).string(), "--size", half, "--out", (dir / "b").string()},
                                       dir / "err2.txt");
        ASSERT_EQ(coarse.status, 0) << coarse.out << coarse.err;
        ASSERT_EQ(fine.status, 0) << fine.out << fine.err;
        const Figures c = Read(coarse.out), f = Read(fine.out);
        ASSERT_GT(c.triangles, 100) << coarse.out;
        // Measured: torus 1 378 to 5 708 triangles, sphere 742 to 2 948.
        EXPECT_GT(f.triangles, 3.3 * c.triangles) << fine.out;
        EXPECT_LT(f.triangles, 5.0 * c.triangles) << fine.out;
        EXPECT_GE(f.smallest, 20.0) << fine.out;
        EXPECT_NEAR(f.volume, f.partVolume, 0.03 * f.partVolume) << fine.out;
    }
}

TEST_F(MainJob, QuadDominantSurfaceWithConformingTetrahedra) {
    const Result r = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--quad", "--out", dir.string()}, dir / "err.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Figures q = Read(r.out);
    EXPECT_GT(q.quads, 0) << r.out;
    EXPECT_GT(q.quads, q.triangles) << "quad-dominant\n" << r.out;
    EXPECT_GT(q.tets, 0) << r.out;
    EXPECT_EQ(Number(r.out, "inverted: "), 0) << r.out;
    EXPECT_NE(r.out.find("S4 0)"), std::string::npos) << "no inverted quad\n" << r.out;
    EXPECT_NE(r.out.find("read back equal"), std::string::npos) << r.out;
    EXPECT_EQ(q.seedNodes, q.seeds) << r.out;
    EXPECT_NE(r.out.find("surface mesh: quad-dominant at the element size"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quads split along their shorter diagonals"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("angular deviation S4: <10"), std::string::npos) << r.out;
    EXPECT_NEAR(q.volume, q.partVolume, 0.02 * q.partVolume) << r.out;
    // The database holds the surface with its quads; the picture draws them with four corners.
    const auto mdb = bas_Mdb::Open((dir / "s11o_cube_cyl.mdb").string());
    EXPECT_TRUE(mdb->HasRoot("surface mesh"));
    std::ifstream svg(dir / "s11o_cube_cyl.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_TRUE(std::regex_search(text.str(), std::regex(R"(<polygon points="[0-9.]+,[0-9.]+ [0-9.]+,[0-9.]+ [0-9.]+,[0-9.]+ [0-9.]+,[0-9.]+")")))
        << "no quad in the picture";
}

// --delaunay on the three parts: planar and curved faces start from their Delaunay triangulation
// in the parameter plane (faces closed round their surface split along their seams first); the
// faces that road fails on go the facets' way and are named with the reason. The surface still
// conforms at the seeds, closes so the tetrahedra build, and the database reads back equal.
TEST_F(MainJob, DelaunayRoadOnThePartsConformsAndNamesItsFallbacks) {
    struct Case {
        const char* part;
        int seamSplits;     // faces split along their seams
        int leastDelaunay;  // faces from the triangulation, at least (measured: 9, 18, 12)
    };
    const Case cases[] = {
        {"s11o_cube_cyl.stp", 1, 9},          // the cylinder's wall in two, all faces by Delaunay
        {"s12o_cube_rounded_1.stp", 0, 18},   // the 12 fillets (curved) and 6 sides; corner patches fitted
        {"i14o_s7.step", 3, 12},              // three walls in halves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const fs::path out = dir / c.part;
        const Result r = RunProgram({(kParts / c.part).string(), "--delaunay", "--out", out.string()}, dir / "err.txt");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const Figures q = Read(r.out);
        EXPECT_GT(q.triangles, 0) << r.out;
        EXPECT_EQ(q.quads, 0) << r.out;
        EXPECT_GT(q.tets, 0) << r.out;
        EXPECT_EQ(Number(r.out, "inverted: "), 0) << r.out;
        EXPECT_GT(q.minJacobian, 0.0) << r.out;
        EXPECT_GT(q.seeds, 0) << r.out;
        EXPECT_EQ(q.seedNodes, q.seeds) << "every inner seed a surface node\n" << r.out;
        EXPECT_NE(r.out.find("read back equal"), std::string::npos) << r.out;
        EXPECT_NEAR(q.volume, q.partVolume, 0.02 * q.partVolume) << r.out;
        EXPECT_NE(r.out.find("  " + std::to_string(c.seamSplits) + " face" + (c.seamSplits == 1 ? "" : "s") +
                             " split along seams"),
                  std::string::npos)
            << r.out;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(Delaunay road: ([0-9]+) faces? from the triangulation, ([0-9]+) fitted from facets([^\n]*))")))
            << r.out;
        const int delaunay = std::stoi(m[1]), fitted = std::stoi(m[2]);
        EXPECT_GE(delaunay, c.leastDelaunay) << r.out;
        EXPECT_EQ(delaunay + fitted, Number(r.out, "part: ")) << "every face one way or the other\n" << r.out;
        // Each fitted face is named with the reason.
        const std::string reasons = m[3].str();
        const std::regex face("face [0-9]+: ");
        const std::ptrdiff_t named =
            std::distance(std::sregex_iterator(reasons.begin(), reasons.end(), face), std::sregex_iterator());
        EXPECT_EQ(named, fitted) << r.out;
    }
    // --delaunay goes with free triangles only.
    const Result bad = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--delaunay", "--quad", "--out", dir.string()},
                                  dir / "err2.txt");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("--delaunay goes with free triangles only"), std::string::npos) << bad.err;
}

// The final mesh is stored associated with the part's model: a discrete vertex at every vertex
// (its node at the vertex's point), a discrete coedge per edge, a discrete face per face holding
// only surface elements, one discrete cell of all the tetrahedra, and node kinds that put every
// surface node on a vertex, edge or face and only the tetrahedra's own nodes inside.
TEST_F(MainJob, TheFinalMeshIsStoredAssociatedWithThePartsModel) {
    for (const bool quad : {false, true}) {
        std::vector<std::string> args = {(kParts / "s11o_cube_cyl.stp").string(), "--out", dir.string()};
        if (quad) args.push_back("--quad");
        const Result r = RunProgram(args, dir / "err.txt");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("read back equal"), std::string::npos) << r.out;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(part: ([0-9]+) faces, ([0-9]+) edges, ([0-9]+) vertices)")));
        const long faces = std::stol(m[1]), edges = std::stol(m[2]), vertices = std::stol(m[3]);
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(nodes: surface ([0-9]+), volume ([0-9]+))")));
        const long surfaceNodes = std::stol(m[1]), volumeNodes = std::stol(m[2]);
        ASSERT_TRUE(std::regex_search(
            r.out, m,
            std::regex(R"(associated mesh: ([0-9]+) discrete vertices, ([0-9]+) coedges, ([0-9]+) faces, 1 cell; nodes on )"
                       R"(vertices/edges/faces/inside ([0-9]+)/([0-9]+)/([0-9]+)/([0-9]+); surface nodes inside 0, )"
                       R"(coedges unordered 0)")))
            << r.out;
        EXPECT_EQ(std::stol(m[1]), vertices) << r.out;
        EXPECT_EQ(std::stol(m[2]), edges) << r.out;
        EXPECT_EQ(std::stol(m[3]), faces) << r.out;
        EXPECT_EQ(std::stol(m[4]), vertices) << r.out;
        EXPECT_EQ(std::stol(m[4]) + std::stol(m[5]) + std::stol(m[6]), surfaceNodes) << r.out;
        EXPECT_EQ(std::stol(m[7]), volumeNodes - surfaceNodes) << r.out;

        // What the database holds, read without the program.
        int components = 0;
        CAE_Module_initialize(components);
        {
            const auto mdb = bas_Mdb::Open((dir / "s11o_cube_cyl.mdb").string());
            std::unique_ptr<gml_GeometricModel> part(mdb->LoadRoot<gml_GeometricModel>("part"));
            std::unique_ptr<msh_Mesh3D> mesh(mdb->LoadRoot<msh_Mesh3D>("associated mesh"));
            ASSERT_TRUE(part && mesh);
            ASSERT_TRUE(mesh->Dvl() && mesh->Dcel() && mesh->Dfl() && mesh->Dcl() && mesh->MshNodeData());
            ASSERT_EQ(mesh->Dcl()->NumDEntities(), 1u);
            const bme_ElementData& data = mesh->GetElementData();
            // Every vertex once, its node at the vertex's point.
            std::vector<int> seen(static_cast<std::size_t>(vertices) + 1, 0);
            for (unsigned i = 0; i < mesh->Dvl()->NumDEntities(); ++i) {
                const msh_DiscreteVertex* dv = mesh->Dvl()->GetDiscreteVertex(i);
                ASSERT_TRUE(dv->GCId() >= 1 && dv->GCId() <= vertices) << dv->GCId();
                ++seen[static_cast<std::size_t>(dv->GCId())];
                gsl_Point p;
                static_cast<const gml_VertexGI*>(part->GetComponent(VERTEX_TYPE, dv->GCId()))->GetCoords(p);
                float xyz[3];
                mesh->GetNodeData().GetNodalCoord(dv->NodesIndices()[0], xyz);
                EXPECT_NEAR(xyz[0], p.X(), 1e-3);
                EXPECT_NEAR(xyz[1], p.Y(), 1e-3);
                EXPECT_NEAR(xyz[2], p.Z(), 1e-3);
                EXPECT_EQ(mesh->MshNodeData()->GetNodeType(dv->NodesIndices()[0]), ON_VERTEX);
            }
            EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), vertices);
            // Coedges: chains of at least two nodes, none inside the part.
            for (unsigned i = 0; i < mesh->Dcel()->NumDEntities(); ++i) {
                const msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteCoedge(i);
                EXPECT_GE(dc->NumNodes(), 2u);
                EXPECT_GE(dc->NumElements(), 1u);
                for (unsigned k = 0; k < dc->NumNodes(); ++k)
                    EXPECT_NE(mesh->MshNodeData()->GetNodeType(dc->NodesIndices()[k]), INTERNAL);
            }
            // Faces: surface elements only, together all of them, each once.
            std::vector<int> inFace(data.GetNumElems(), 0);
            for (unsigned i = 0; i < mesh->Dfl()->NumDEntities(); ++i) {
                const msh_DiscreteFace* df = mesh->Dfl()->GetDiscreteFace(i);
                EXPECT_TRUE(df->GCId() >= 1 && df->GCId() <= faces);
                for (unsigned k = 0; k < df->NumElements(); ++k) {
                    const unsigned e = df->ElementsIndices()[k];
                    ASSERT_LT(e, data.GetNumElems());
                    ++inFace[e];
                }
            }
            // The cell: every tetrahedron, after the surface elements.
            const msh_DiscreteCell* cell = mesh->Dcl()->GetDiscreteCell(0u);
            const unsigned surfaceElements = data.GetNumElems() - cell->NumElements();
            for (unsigned e = 0; e < data.GetNumElems(); ++e) EXPECT_EQ(inFace[e], e < surfaceElements ? 1 : 0) << e;
            for (unsigned k = 0; k < cell->NumElements(); ++k)
                EXPECT_EQ(cell->ElementsIndices()[k], surfaceElements + k);
            // Node kinds: the surface nodes come first and none of them is inside.
            for (unsigned n = 0; n < mesh->GetNumNodes(); ++n)
                EXPECT_EQ(mesh->MshNodeData()->GetNodeType(n) == INTERNAL, n >= static_cast<unsigned>(surfaceNodes)) << n;
        }
        CAE_Module_finalize(components);
        fs::remove(dir / "s11o_cube_cyl.mdb");
    }
}

// The lines of the output that start with the text.
std::vector<std::string> Lines(const std::string& out, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
}

TEST_F(MainJob, VirtualTopologyChoosesWhatIsSmallAtTheElementSizeAndMeshesTheRealFaces) {
    struct Case {
        std::string part;
        std::vector<std::string> options;
        std::string summary;  // the summary's virtual-topology line after "virtual topology: "
        int mergingGroups;    // "faces that merge" lines of the stage
    };
    // The rounded cube (26 faces: six sides, twelve edge fillets of radius 1, eight corner
    // patches of area 1.56 bounded by quarter circles 1.57 long): nothing is small at its own
    // element size (1.73: edges below 0.87, faces below 0.75); at 3 each corner patch (below
    // 2.25) merges with one fillet across a tangent edge. On the default part two vertices only
    // split the rim of a hole into two half circles: both go, no face merges.
    const std::string cube = "s12o_cube_rounded_1.stp";
    const std::string merged = "8 edges and 0 vertices to ignore, 16 faces merge into 8";
    const std::vector<Case> cases = {
        {cube, {}, "nothing to ignore (shortest edge 1.5708, smallest face 1.56", 0},
        {cube, {"--size", "3"}, merged + "; not built (--virtual builds it); the mesh is made on the real faces", 8},
        {cube,
         {"--size", "3", "--virtual"},
         merged + "; built on a copy of the model: solid part(1 cell, 26 solid faces, 48 edges, 24 vertices) -> "
                  "solid part(1 cell, 18 solid faces, 40 edges, 24 vertices); the mesh is made on the real faces",
         8},
        {"i14o_s7.step", {"--virtual"},
         "0 edges and 2 vertices to ignore, no faces merge; built on a copy of the model: solid part(1 cell, 10 "
         "solid faces, 19 edges, 15 vertices) -> solid part(1 cell, 10 solid faces, 18 edges, 14 vertices)",
         0},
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
        // The mesh stays on the real faces: the seeds lie on every edge of the part, and the model
        // stored is the part's own.
        std::smatch part, seeded;
        ASSERT_TRUE(std::regex_search(r.out, part, std::regex(R"(part: [0-9]+ faces, ([0-9]+) edges)"))) << r.out;
        ASSERT_TRUE(std::regex_search(r.out, seeded, std::regex(R"(elements along ([0-9]+) edges)"))) << r.out;
        EXPECT_EQ(part[1], seeded[1]) << r.out;
        EXPECT_NE(r.out.find("read back equal"), std::string::npos) << r.out;
        EXPECT_GT(Read(r.out).tets, 0) << r.out;
    }
    // The limits follow the element size.
    const Result r = RunProgram({(kParts / cube).string(), "--size", "3", "--out", (dir / "limits").string()},
                                dir / "err.txt");
    EXPECT_NE(r.out.find("  at element size 3: edges shorter than 1.5, faces smaller than 2.25, slivers over 10:1, "
                         "corners under 15 deg; creases of 30 deg or more kept\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  edges to ignore: 25, 29, 34, 35, 37, 42, 43, 45\n"), std::string::npos) << r.out;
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
        {{(dir / "open.stp").string()}, 1, "error: model: the part is not a valid solid: the kernel's check names 1 entity, not a face"},
        {{dir.string()}, 1, " is a folder, not a STEP file"},
        // Options that do not go together, or values out of range: status 2 before any work.
        {{(kParts / "s11o_cube_cyl.stp").string(), "--quad", "--facets"}, 2, "do not go together"},
        {{(kParts / "s11o_cube_cyl.stp").string(), "--delaunay", "--quad"}, 2, "--delaunay goes with free triangles"},
        {{(kParts / "s11o_cube_cyl.stp").string(), "--size", "2", "--fraction", "0.2"}, 2, "do not go together"},
        {{"--size", "-1"}, 2, "--size needs a positive length"},
        {{"--mesher", "fast"}, 2, "--mesher needs tgrid, ghs or auto"},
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
    }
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

// A size too coarse for the faces: the failed face is named with its surface and a point, the
// picture shows the faces meshed before it and the failed one, and the stages done are timed.
TEST_F(MainJob, AFailedFaceIsNamedAndDrawn) {
    const Result r = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--size", "15", "--out", dir.string()},
                                dir / "err.txt");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(R"(error: surface mesh: face [0-9]+ \((plane|cylinder) at \([-0-9.e]+, [-0-9.e]+, [-0-9.e]+\)\): )")))
        << r.err;
    EXPECT_NE(r.err.find("coarse for this part: a smaller --size may mesh"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("stages done before the surface mesh stage ended the run:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("time: controls"), std::string::npos) << r.out;
    std::ifstream svg(dir / "s11o_cube_cyl.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_NE(text.str().find("(red) could not be meshed"), std::string::npos) << text.str().substr(0, 2000);
    EXPECT_NE(text.str().find("<polygon"), std::string::npos) << "the failed face's facets";
}

// The help explains every option, the exit statuses and the terms of the summary; --list shows
// what a model database holds, by class, read back through the library.
TEST_F(MainJob, HelpAndDatabaseListing) {
    const Result help = RunProgram({"--help"}, dir / "err.txt");
    EXPECT_EQ(help.status, 0);
    for (const char* term : {"--size", "--fraction", "--refine", "--mesher", "--quad", "--facets", "--delaunay",
                             "--virtual", "--force", "--verbose", "--out", "--list", "Exit status", "130",
                             "shape factor", "scaled Jacobian", "angular deviation", "GHS3D", "TGrid", "QMorph"})
        EXPECT_NE(help.out.find(term), std::string::npos) << term;
    EXPECT_EQ(help.out.find("stage:"), std::string::npos) << "the help runs nothing";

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
