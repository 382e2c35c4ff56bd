// The main job's exported mesh run by a real solver (CalculiX): a cantilever's tip deflection
// against the beam's value with shear, the peak stress at a plate's hole against the stress
// concentration factor, and every shared part under its own weight. The solver must end its job
// and report no element it could not integrate (a Jacobian of zero or below).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace CAE_TEST_FILE {

const fs::path kSolverParts = fs::path(CAE_TEST_SOURCE_DIR) / "solver_parts";

struct ShellResult {
    int status = -1;
    std::string out;
};

// Runs a command in a folder, standard output and error together.
ShellResult Shell(const std::string& command, const fs::path& folder) {
    ShellResult r;
    FILE* p = ::popen(("cd '" + folder.string() + "' && " + command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) r.out.append(buffer, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return r;
}

fs::path PartMesh() { return fs::read_symlink("/proc/self/exe").parent_path() / "part_mesh"; }

// The nodes and node sets of an exported deck.
struct Deck {
    std::map<int, std::array<double, 3>> nodes;
    std::map<std::string, std::vector<int>> sets;
    // The part face (its node set's name) whose nodes all satisfy the test.
    std::string FaceWhere(const std::function<bool(const std::array<double, 3>&)>& test) const {
        for (const auto& [name, ids] : sets) {
            if (name.rfind("FACE", 0) != 0) continue;
            bool all = !ids.empty();
            for (int id : ids) all = all && test(nodes.at(id));
            if (all) return name;
        }
        return "";
    }
};

Deck ReadDeck(const fs::path& file) {
    Deck d;
    std::ifstream in(file);
    std::string line, block, set;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '*') {
            block = line.substr(0, line.find(','));
            if (block == "*NSET") set = line.substr(line.find("NSET=", 6) + 5);
            continue;
        }
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream values(line);
        if (block == "*NODE") {
            int id;
            std::array<double, 3> p;
            values >> id >> p[0] >> p[1] >> p[2];
            d.nodes[id] = p;
        } else if (block == "*NSET") {
            for (int id; values >> id;) d.sets[set].push_back(id);
        }
    }
    return d;
}

// Meshes the part with the main job and exports the deck; ASSERTs the run.
void MeshAndExport(const fs::path& part, const fs::path& dir, const std::vector<std::string>& options) {
    std::string command = PartMesh().string() + " '" + part.string() + "' --out out --export mesh.inp";
    for (const std::string& o : options) command += " " + o;
    const ShellResult r = Shell(command, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_NE(r.out.find("wrote " + (dir / "mesh.inp").string()), std::string::npos) << r.out;
}

// Runs the solver on job.inp in the folder: it must finish with no error and no element of
// non-positive Jacobian.
void Solve(const fs::path& dir, const std::string& deck) {
    std::ofstream(dir / "job.inp") << deck;
    const ShellResult r = Shell("OMP_NUM_THREADS=1 ccx -i job", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("*ERROR"), std::string::npos) << r.out.substr(0, 4000);
    EXPECT_EQ(r.out.find("jacobian"), std::string::npos) << r.out.substr(0, 4000);
    EXPECT_NE(r.out.find("Job finished"), std::string::npos) << r.out.substr(0, 4000);
}

// The element faces of a deck's surface (first-order or ten-node tetrahedra, the library's face
// numbering: Sk of a tetrahedron is corners (1,2,3), (1,4,2), (2,4,3), (3,4,1)), and how many of
// them have a corner outside the node set.
struct SkinFacts {
    int faces = 0, off = 0;
};

SkinFacts ReadSkin(const fs::path& file, const std::string& nodeSet, const std::string& surface) {
    std::ifstream in(file);
    std::map<int, std::vector<int>> elements;
    std::set<int> nodes;
    std::vector<std::pair<int, int>> faces;
    std::string line, block;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '*') {
            block = line;
            continue;
        }
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream values(line);
        if (block.rfind("*ELEMENT, TYPE=C3D", 0) == 0) {
            int id;
            values >> id;
            for (int n; values >> n;) elements[id].push_back(n);
        } else if (block == "*NSET, NSET=" + nodeSet) {
            for (int n; values >> n;) nodes.insert(n);
        } else if (block == "*SURFACE, NAME=" + surface + ", TYPE=ELEMENT") {
            int id;
            std::string side;
            values >> id >> side;
            faces.emplace_back(id, std::atoi(side.c_str() + 1));
        }
    }
    const int corners[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
    SkinFacts facts;
    for (const auto& [id, k] : faces) {
        ++facts.faces;
        const auto it = elements.find(id);
        bool inside = it != elements.end() && k >= 1 && k <= 4;
        for (int c = 0; inside && c < 3; ++c) inside = nodes.count(it->second[corners[k - 1][c]]) > 0;
        facts.off += inside ? 0 : 1;
    }
    return facts;
}

const char* kSteel = "*MATERIAL, NAME=STEEL\n*ELASTIC\n210000., 0.3\n*DENSITY\n7.85e-9\n"
                     "*SOLID SECTION, ELSET=EALL, MATERIAL=STEEL\n";

class ExportToSolver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(PartMesh()));
        // The solver is part of the build's tools (scripts/setup): its absence is a failure.
        ASSERT_EQ(Shell("command -v ccx", fs::temp_directory_path()).status, 0) << "ccx is not installed (scripts/setup)";
        dir = fs::temp_directory_path() / ("cae_export_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// A steel beam 100 x 10 x 10 clamped at x = 0 through its face's node set, a shear load of
// 1000 N on the other end spread over that face's surface: the tip deflection of the beam with
// shear is PL^3/3EI + PL/(kGA). The default size puts two elements across the section; the
// solid's answer converges to some 0.7 % below the beam's (the clamped face cannot contract
// sideways), so what is left of the 2 % is the mesh's own stiffness.
TEST_F(ExportToSolver, TheCantileverTipDeflectionApproachesTheBeamValue) {
    const double E = 210000, nu = 0.3, G = E / (2 * (1 + nu)), L = 100, b = 10, P = 1000;
    const double I = b * b * b * b / 12, beam = P * L * L * L / (3 * E * I) + P * L / (5.0 / 6 * G * b * b);
    std::vector<double> errors;
    // A second halving takes the solver minutes: one shows the error shrinking.
    for (int refine = 0; refine <= 1; ++refine) {
        SCOPED_TRACE("refine " + std::to_string(refine));
        ASSERT_NO_FATAL_FAILURE(
            MeshAndExport(kSolverParts / "beam_100x10x10.step", dir, {"--order", "2", "--refine", std::to_string(refine)}));
        const Deck deck = ReadDeck(dir / "mesh.inp");
        const std::string fixed = deck.FaceWhere([](const auto& p) { return std::abs(p[0]) < 1e-6; });
        const std::string tip = deck.FaceWhere([&](const auto& p) { return std::abs(p[0] - L) < 1e-6; });
        ASSERT_FALSE(fixed.empty() || tip.empty());
        // The load's reference node next after the mesh's (the solver sizes its arrays by the
        // largest node number).
        const std::string ref = std::to_string(deck.nodes.rbegin()->first + 1);
        ASSERT_NO_FATAL_FAILURE(Solve(dir, "*INCLUDE, INPUT=mesh.inp\n*NODE\n" + ref + ", 100., 5., 5.\n" + std::string(kSteel) +
                                               "*COUPLING, REF NODE=" + ref + ", SURFACE=" + tip + "_S, CONSTRAINT NAME=TIP\n"
                                               "*DISTRIBUTING\n1, 3\n*STEP\n*STATIC\n*BOUNDARY\n" + fixed +
                                               ", 1, 3, 0.\n*CLOAD\n" + ref + ", 2, -1000.\n*NODE PRINT, NSET=" + tip +
                                               "\nU\n*END STEP\n"));
        // The mean deflection of the tip face's nodes, from the printed displacements.
        std::ifstream dat(dir / "job.dat");
        double sum = 0;
        int count = 0;
        for (std::string line; std::getline(dat, line);) {
            int id;
            double ux, uy, uz;
            if (std::sscanf(line.c_str(), "%d %lf %lf %lf", &id, &ux, &uy, &uz) == 4) sum += uy, ++count;
        }
        ASSERT_EQ(count, static_cast<int>(deck.sets.at(tip).size()));
        const double deflection = -sum / count;
        errors.push_back(std::abs(deflection - beam) / beam);
        std::printf("cantilever, C3D10, --refine %d: %zu nodes, tip deflection %.5f against %.5f, error %.2f %%\n", refine,
                    deck.nodes.size(), deflection, beam, 100 * errors.back());
    }
    EXPECT_LT(errors[0], 0.02);
    EXPECT_LT(errors[1], errors[0]);
}

// A plate 100 x 40 x 2 with a central hole of 10 pulled at 100 MPa: the peak stress at the hole
// against Heywood's factor 2 + (1 - d/W)^3 on the net section stress (Peterson's fit gives the
// same to 0.1 %).
TEST_F(ExportToSolver, ThePlateHolePeakStressFollowsTheConcentrationFactor) {
    ASSERT_NO_FATAL_FAILURE(MeshAndExport(kSolverParts / "plate_hole_100x40x2_d10.step", dir, {"--order", "2", "--size", "2"}));
    const Deck deck = ReadDeck(dir / "mesh.inp");
    const std::string left = deck.FaceWhere([](const auto& p) { return std::abs(p[0]) < 1e-6; });
    const std::string right = deck.FaceWhere([](const auto& p) { return std::abs(p[0] - 100) < 1e-6; });
    ASSERT_FALSE(left.empty() || right.empty());
    // The hole's face: every node of it, mid-side nodes too, on the cylinder of radius 5 (the
    // second order's mid-side nodes were put on the geometry, not left on the chords).
    const auto radius = [](const std::array<double, 3>& p) { return std::hypot(p[0] - 50, p[1] - 20); };
    const std::string hole = deck.FaceWhere([&](const auto& p) { return std::abs(radius(p) - 5) < 0.05; });
    ASSERT_FALSE(hole.empty());
    double off = 0;
    for (int id : deck.sets.at(hole)) off = std::max(off, std::abs(radius(deck.nodes.at(id)) - 5));
    EXPECT_LT(off, 1e-4) << hole;
    // The left end held along x only; two of its corners hold the plate's rigid moves across.
    auto nearest = [&](double x, double y, double z) {
        int best = 0;
        double d = 1e300;
        for (const auto& [id, p] : deck.nodes)
            if (double e = std::hypot(p[0] - x, p[1] - y, p[2] - z); e < d) d = e, best = id;
        return std::to_string(best);
    };
    ASSERT_NO_FATAL_FAILURE(Solve(dir, "*INCLUDE, INPUT=mesh.inp\n" + std::string(kSteel) + "*STEP\n*STATIC\n*BOUNDARY\n" + left +
                                           ", 1, 1, 0.\n" + nearest(0, 0, 0) + ", 2, 3, 0.\n" + nearest(0, 40, 0) +
                                           ", 3, 3, 0.\n*DSLOAD\n" + right + "_S, P, -100.\n*NODE FILE\nS\n*END STEP\n"));
    std::ifstream frd(dir / "job.frd");
    double peak = 0;
    bool stress = false;
    for (std::string line; std::getline(frd, line);) {
        if (line.find("-4  STRESS") != std::string::npos) stress = true;
        else if (stress && line.rfind(" -3", 0) == 0) break;
        else if (stress && line.rfind(" -1", 0) == 0 && line.size() >= 25) peak = std::max(peak, std::atof(line.substr(13, 12).c_str()));
    }
    const double net = 100.0 * 40 / 30, kt = 2 + std::pow(1 - 10.0 / 40, 3);
    std::printf("plate with a hole, C3D10 at size 2: %zu nodes, peak stress %.2f, Kt %.4f against %.4f, error %.2f %%\n",
                deck.nodes.size(), peak, peak / net, kt, 100 * std::abs(peak / net / kt - 1));
    EXPECT_NEAR(peak / net, kt, 0.05 * kt);
}

// Every shared part meshed, exported and loaded by its own weight, clamped on its first face.
TEST_F(ExportToSolver, EverySharedPartRunsUnderItsOwnWeight) {
    const char* env = std::getenv("CAE_PARTS_DIR");
    const fs::path parts = env ? fs::path(env) : fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path().parent_path() / "shared" / "parts";
    if (!fs::is_directory(parts)) GTEST_SKIP() << parts << " is absent (set CAE_PARTS_DIR to the shared parts)";
    int tried = 0;
    for (const auto& entry : fs::directory_iterator(parts)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".step" && ext != ".stp") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++tried;
        ASSERT_NO_FATAL_FAILURE(MeshAndExport(entry.path(), dir, {"--order", "2"}));
        ASSERT_NO_FATAL_FAILURE(Solve(dir, "*INCLUDE, INPUT=mesh.inp\n" + std::string(kSteel) +
                                               "*STEP\n*STATIC\n*BOUNDARY\nFACE1, 1, 3, 0.\n*DLOAD\nEALL, GRAV, 9810., 0., 0., -1.\n"
                                               "*NODE PRINT, NSET=NALL, TOTALS=ONLY\nRF\n*END STEP\n"));
        std::printf("%s: exported second order and solved under its own weight\n", entry.path().filename().c_str());
    }
    if (tried == 0) GTEST_SKIP() << "no shared part in " << parts;
}

// A part of two cells sharing a face, exported in every format at both orders and read back by
// meshio (and the MSH files by gmsh): the job's node and element counts, the two cells as two
// volume entities with the nodes of their shared face held by both, every tetrahedron of
// positive volume and the mid-side nodes of the flat faces at their edges' middles.
TEST_F(ExportToSolver, APartOfTwoCellsIsReadBackWithItsCellsAndSharedNodes) {
    const std::string readback = "/usr/bin/python3 " + (fs::path(CAE_TEST_SOURCE_DIR).parent_path() / "mwr" / "readback.py").string();
    const char* files[] = {"m.inp", "m.msh", "m.bin.msh", "m.vtu", "m.stl"};
    for (const char* order : {"1", "2"}) {
        SCOPED_TRACE(std::string("order ") + order);
        std::string command = PartMesh().string() + " '" + (fs::path(CAE_TEST_SOURCE_DIR) / "parts" / "split_block.step").string() +
                              "' --out out --tour --order " + order;
        for (const char* f : files) command += std::string(" --export ") + f;
        const ShellResult job = Shell(command, dir);
        ASSERT_EQ(job.status, 0) << job.out;
        int triangles = 0, quads = 0, tets = 0, nodes = 0, elements = 0;
        ASSERT_NE(job.out.find("elements: S3"), std::string::npos);
        std::sscanf(job.out.c_str() + job.out.find("elements: S3"), "elements: S3 %d, S4 %d, C3D4 %d", &triangles, &quads, &tets);
        std::sscanf(job.out.c_str() + job.out.find("(", job.out.find("wrote ")), "(%d nodes, %d elements)", &nodes, &elements);
        ASSERT_EQ(elements, triangles + quads + tets);
        // The job's own mesh regions: the node set and the element faces of its face, and the
        // worst elements, surface elements that a deck of solids has no place for.
        int face = 0;
        ASSERT_NE(job.out.find("mesh regions on face "), std::string::npos) << job.out;
        std::sscanf(job.out.c_str() + job.out.find("mesh regions on face "), "mesh regions on face %d", &face);
        const std::string faceNodes = "face_" + std::to_string(face) + "_nodes", faceSkin = "face_" + std::to_string(face) + "_element_faces";
        EXPECT_NE(job.out.find("set worst elements holds no node and no element the deck holds"), std::string::npos) << job.out;
        const std::string tet = order[0] == '2' ? "tetra10" : "tetra", tri = order[0] == '2' ? "triangle6" : "triangle";
        std::string shared;
        for (const char* f : files)
            for (const char* reader : {"meshio", "gmsh"}) {
                const std::string name = f;
                if (std::string(reader) == "gmsh" && name.find(".msh") == std::string::npos) continue;
                SCOPED_TRACE(name + " read by " + reader);
                const ShellResult r = Shell(readback + " " + reader + " " + name + " .", dir);
                ASSERT_EQ(r.status, 0) << r.out;
                std::map<std::string, std::string> facts;
                std::set<std::string> names;
                std::istringstream in(r.out);
                for (std::string line; std::getline(in, line);)
                    if (line.rfind("set ", 0) == 0) names.insert(line.substr(4));
                    else if (const auto last = line.rfind(' '); last != std::string::npos) facts[line.substr(0, last)] = line.substr(last + 1);
                if (name == "m.stl") {
                    EXPECT_EQ(facts["cells triangle"], std::to_string(triangles));
                    continue;
                }
                EXPECT_EQ(facts["points"], std::to_string(nodes));
                EXPECT_EQ(facts["cells " + tet], std::to_string(tets));
                // The deck leaves the surface elements out of a solid mesh.
                EXPECT_EQ(facts["cells " + tri], name == "m.inp" ? "" : std::to_string(triangles));
                EXPECT_GT(std::stod(facts["minvolume"]), 0.0);
                EXPECT_LT(std::stod(facts["midnodes"]), 1e-4);
                if (name == "m.inp") {
                    // The part's surface of its planar faces (a region feature the tour makes) as
                    // element faces.
                    std::ifstream deck(dir / name);
                    const std::string text((std::istreambuf_iterator<char>(deck)), {});
                    EXPECT_NE(text.find("*SURFACE, NAME=Planes, TYPE=ELEMENT\n"), std::string::npos);
                    EXPECT_TRUE(names.count(faceNodes)) << faceNodes;
                    // Every element face of the job's face surface has its corners in the face's
                    // node set: the surface elements became the faces of the solids under them.
                    const SkinFacts skin = ReadSkin(dir / name, faceNodes, faceSkin);
                    EXPECT_GT(skin.faces, 0);
                    EXPECT_EQ(skin.off, 0);
                    continue;
                }
                // The element faces of the whole face are that face's physical group.
                if (name.find(".msh") != std::string::npos) {
                    EXPECT_TRUE(names.count(faceSkin)) << faceSkin;
                }
                EXPECT_EQ(facts["volumes"], "2");
                EXPECT_GT(std::stoi(facts["shared"]), 0);
                if (shared.empty()) shared = facts["shared"];
                EXPECT_EQ(facts["shared"], shared);
            }
    }
}

// A folder run writes one file a part, named after the part, in the export file's folder and
// with its extensions.
TEST_F(ExportToSolver, AFolderRunWritesOneFileAPart) {
    fs::create_directories(dir / "meshes");
    const ShellResult r = Shell(PartMesh().string() + " '" + kSolverParts.string() + "' --out out --export meshes/m.bin.msh", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(dir / "meshes")) written.push_back(e.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"beam_100x10x10.bin.msh", "plate_hole_100x40x2_d10.bin.msh"}));
}

// An export the run could not write is refused before anything is meshed (status 2, no model
// database made).
TEST_F(ExportToSolver, AnUnknownFormatOrUnwritablePathIsRefusedBeforeMeshing) {
    const struct {
        const char* file;
        const char* says;
    } cases[] = {{"mesh.obj", "cannot tell the format"}, {"no/such/folder/mesh.inp", "cannot write"}, {"mesh.msh/", "cannot tell"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ShellResult r = Shell(PartMesh().string() + " '" + (kSolverParts / "beam_100x10x10.step").string() +
                                "' --out out --export " + c.file,
                            dir);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("stage: model"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(dir / "out" / "beam_100x10x10.mdb"));
    }
}

}  // namespace CAE_TEST_FILE
