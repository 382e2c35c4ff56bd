// The mesh writers, checked by independent readers: meshio reads every format, the gmsh program
// reads the MSH and deck files, and what they find must be the mesh that was written: node count
// and coordinates, element counts by type, every tetrahedron of positive volume and every
// mid-side node at its edge's middle in the reader's own node order, the named sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/bdo/bdo_Theory.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/uti/uti_CoordCont3D.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshOrderConvertor.h"
#include "mwr/impl/mwr_ElementFaces.h"
#include "mwr/impl/mwr_ElementKinds.h"
#include "mwr/impl/mwr_Export.h"
#include "mwr/impl/mwr_Regions.h"
#include "mwr/impl/mwr_Writers.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn/ftr/impl/rgnF_MeshSidedSet.h"

namespace fs = std::filesystem;

namespace CAE_TEST_FILE {

// Two unit cubes side by side along x, each cut into six tetrahedra round its diagonal (the
// cuts meet on the shared face), with the triangles of the six outer sides (part faces 1..6:
// x=0, x=2, y=0, y=1, z=0, z=1) and of the shared side (face 7); the cubes are cells 1 and 2.
struct TwoCells {
    std::vector<float> xyz;
    std::vector<int> tets, cellOf, tris, faceOf, quads, faceOfQuad;
};

int FaceAt(const float* a, const float* b, const float* c) {
    for (int axis = 0; axis < 3; ++axis) {
        if (a[axis] != b[axis] || a[axis] != c[axis]) continue;
        const float v = a[axis];
        if (axis == 0) return v == 0 ? 1 : v == 2 ? 2 : 7;
        return axis == 1 ? (v == 0 ? 3 : 4) : (v == 0 ? 5 : 6);
    }
    return 0;
}

// With quadEnd, the end x = 0 is one quad in place of its two triangles.
TwoCells MakeTwoCells(bool quadEnd = false) {
    TwoCells m;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) m.xyz.insert(m.xyz.end(), {float(i), float(j), float(k)});
    auto id = [](int i, int j, int k) { return i + 3 * (j + 2 * k); };
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int cube = 0; cube < 2; ++cube)
        for (const auto& p : perms) {
            int at[3] = {0, 0, 0};
            int row[4];
            row[0] = id(cube, 0, 0);
            for (int s = 0; s < 3; ++s) {
                ++at[p[s]];
                row[s + 1] = id(cube + at[0], at[1], at[2]);
            }
            const float* q[4];
            for (int k = 0; k < 4; ++k) q[k] = &m.xyz[3 * row[k]];
            float u[3], v[3], w[3];
            for (int c = 0; c < 3; ++c) u[c] = q[1][c] - q[0][c], v[c] = q[2][c] - q[0][c], w[c] = q[3][c] - q[0][c];
            const float det = u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                              u[2] * (v[0] * w[1] - v[1] * w[0]);
            if (det < 0) std::swap(row[1], row[2]);
            m.tets.insert(m.tets.end(), row, row + 4);
            m.cellOf.push_back(cube + 1);
        }
    // The library's tetrahedron faces, outward.
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    std::set<std::array<int, 3>> seen;
    for (std::size_t t = 0; t < m.tets.size() / 4; ++t)
        for (const auto& f : faces) {
            const int a = m.tets[4 * t + f[0]], b = m.tets[4 * t + f[1]], c = m.tets[4 * t + f[2]];
            const int face = FaceAt(&m.xyz[3 * a], &m.xyz[3 * b], &m.xyz[3 * c]);
            std::array<int, 3> key{a, b, c};
            std::sort(key.begin(), key.end());
            if (face == 0 || (quadEnd && face == 1) || !seen.insert(key).second) continue;
            m.tris.insert(m.tris.end(), {a, b, c});
            m.faceOf.push_back(face);
        }
    if (quadEnd) {
        m.quads = {id(0, 0, 0), id(0, 0, 1), id(0, 1, 1), id(0, 1, 0)};  // turned towards -x
        m.faceOfQuad = {1};
    }
    return m;
}

// Triangles, quads (when any), tetrahedra: one class each, in that order.
std::unique_ptr<gme_Mesh> Record(const TwoCells& m, bool quadratic) {
    std::vector<bme_ElementClass*> classes = {bme_ElementClass::ConstructObject(int(m.tris.size() / 3), "S3", m.tris.data(), 3)};
    if (!m.quads.empty()) classes.push_back(bme_ElementClass::ConstructObject(int(m.quads.size() / 4), "S4", m.quads.data(), 4));
    classes.push_back(bme_ElementClass::ConstructObject(int(m.tets.size() / 4), "C3D4", m.tets.data(), 4));
    uti_CoordCont3D coords(m.xyz.data(), int(m.xyz.size()), 3);
    auto mesh = std::make_unique<gme_Mesh>(1u, unsigned(m.xyz.size() / 3), coords, unsigned(classes.size()), classes.data(),
                                           bme_MESH_ORPHAN, 3u, nullptr);
    if (quadratic) {
        cow_List<int> all;
        for (int c = 0; c < int(classes.size()); ++c) all.Append(c);
        gme_MeshOrderConvertor(mesh.get(), all).ConvertToSecondOrder();
        mesh->GetElementDataToModify().GetClassToModify(unsigned(classes.size() - 1))->SetElemType("C3D10");
    }
    return mesh;
}

// The part's entities: faces 1..7 then cells 1 and 2; a node on the first face that holds it.
mwr_ExportMesh Export(const gme_Mesh& record, const TwoCells& m) {
    mwr_ExportMesh out(record);
    std::vector<mwr_Entity> entities;
    for (int f = 1; f <= 7; ++f) entities.push_back({2, f});
    entities.push_back({3, 1});
    entities.push_back({3, 2});
    std::vector<int> elementEntity;
    for (int f : m.faceOf) elementEntity.push_back(f - 1);
    for (int f : m.faceOfQuad) elementEntity.push_back(f - 1);
    for (int c : m.cellOf) elementEntity.push_back(6 + c);
    std::vector<int> nodeEntity(record.GetNumNodes(), -1);
    auto onFace = [&](const std::vector<int>& rows, const std::vector<int>& faceOf, int per) {
        for (std::size_t t = 0; t < faceOf.size(); ++t)
            for (int k = 0; k < per; ++k) {
                int& at = nodeEntity[unsigned(rows[per * t + k])];
                if (at < 0 || faceOf[t] - 1 < at) at = faceOf[t] - 1;
            }
    };
    onFace(m.tris, m.faceOf, 3);
    onFace(m.quads, m.faceOfQuad, 4);
    out.SetEntities(std::move(entities), std::move(nodeEntity), std::move(elementEntity));
    mwr_AddPartRegions(out);
    mwr_AddEntityRegion(out, "Left cube", {{3, 1}}, false);
    mwr_AddEntityRegion(out, "Ends", {{2, 1}, {2, 2}}, true);
    return out;
}

std::string Run(const std::string& command) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    const int status = ::pclose(p);
    if (status != 0) out += "\nexit status " + std::to_string(status);
    return out;
}

// Facts a line: "points 12", "cells tetra 12", "set FACE1" ... (readback.py).
std::map<std::string, std::string> Read(const std::string& reader, const fs::path& file) {
    const std::string text = Run("/usr/bin/python3 " + std::string(CAE_TEST_SOURCE_DIR) + "/readback.py " + reader +
                                 " " + file.string() + " " + file.parent_path().string());
    std::map<std::string, std::string> facts;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto last = line.rfind(' ');
        if (line.rfind("set ", 0) == 0) facts[line] = "1";
        else if (last != std::string::npos) facts[line.substr(0, last)] = line.substr(last + 1);
    }
    if (facts.find("points") == facts.end()) facts["error"] = text;
    return facts;
}

class MeshWriters : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("mwr_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(MeshWriters, EveryFormatReadsBackInTheIndependentReaders) {
    for (int variant = 0; variant < 4; ++variant) {
        const bool quadratic = variant % 2 == 1, quadEnd = variant >= 2;
        const TwoCells m = MakeTwoCells(quadEnd);
        const auto record = Record(m, quadratic);
        const mwr_ExportMesh mesh = Export(*record, m);
        double coords = 0;
        for (unsigned n = 0; n < mesh.NumNodes(); ++n) coords += mesh.Coord(n)[0] + 2 * mesh.Coord(n)[1] + 3 * mesh.Coord(n)[2];
        const std::string tet = quadratic ? "tetra10" : "tetra", tri = quadratic ? "triangle6" : "triangle";
        const std::string quad = quadratic ? "quad8" : "quad";
        const std::string triangles = std::to_string(m.tris.size() / 3), quads = quadEnd ? "1" : "";
        struct Case {
            const char* file;
            const char* reader;
            bool surfaceElements;        // the format carries the surface elements beside the solids
            std::vector<std::string> sets;
        };
        // The deck leaves the surface elements out of a solid mesh (the solver would take them for
        // shells); MSH names its physical groups, which gmsh keeps when it writes the mesh again;
        // meshio reads the deck's node and element sets.
        // The gmsh program has no reader of decks (it takes a .inp for a script): the solver reads
        // them in the solver tests.
        const std::vector<Case> cases = {
            {"m.inp", "meshio", false, {"FACE1", "FACE7", "CELL2", "Left_cube", "EALL"}},
            {"m.msh", "meshio", true, {"FACE1", "FACE7", "Left_cube", "Ends"}},
            {"m.bin.msh", "meshio", true, {"FACE1", "Left_cube", "Ends"}},
            {"m.msh", "gmsh", true, {"FACE7", "CELL2", "Left_cube", "Ends"}},
            {"m.bin.msh", "gmsh", true, {"FACE1", "Left_cube"}},
            {"m.vtu", "meshio", true, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + " read by " + c.reader + (quadratic ? ", quadratic" : ", linear") +
                         (quadEnd ? ", a quad at one end" : ""));
            std::vector<std::string> notes;
            mwr_WriteMesh(mesh, (dir / c.file).string(), notes);
            EXPECT_TRUE(notes.empty()) << notes.front();
            auto facts = Read(c.reader, dir / c.file);
            ASSERT_EQ(facts.count("error"), 0u) << facts["error"];
            EXPECT_EQ(facts["points"], std::to_string(mesh.NumNodes()));
            EXPECT_NEAR(std::stod(facts["coords"]), coords, 1e-6);
            EXPECT_EQ(facts["cells " + tet], "12");
            EXPECT_EQ(facts["cells " + tri], c.surfaceElements ? triangles : "");
            EXPECT_EQ(facts["cells " + quad], c.surfaceElements ? quads : "");
            EXPECT_GT(std::stod(facts["minvolume"]), 1.0 / 6 - 1e-6);
            EXPECT_LT(std::stod(facts["midnodes"]), 1e-6);
            for (const std::string& set : c.sets) EXPECT_EQ(facts["set " + set], "1") << set;
        }
        // STL: the surface triangles and the quads' halves, their corners only.
        std::vector<std::string> notes;
        mwr_WriteMesh(mesh, (dir / "m.stl").string(), notes);
        auto facts = Read("meshio", dir / "m.stl");
        EXPECT_EQ(facts["cells triangle"], std::to_string(m.tris.size() / 3 + 2 * m.quads.size() / 4));
        EXPECT_EQ(facts["points"], "12");
    }
}

// The deck's surfaces name element faces in its own numbering: face Sk of a tetrahedron is the
// corners (1,2,3), (1,4,2), (2,4,3), (3,4,1) for k = 1..4. Every face of the surface of the ends
// must lie on x = 0 or x = 2, and there are four of them (two triangles on each end).
TEST_F(MeshWriters, TheDeckNamesSurfaceFacesInItsOwnNumbering) {
    for (bool quadEnd : {false, true}) {
        SCOPED_TRACE(quadEnd ? "the end x = 0 one quad over the tetrahedra's two faces" : "triangles at both ends");
        const TwoCells m = MakeTwoCells(quadEnd);
        const auto record = Record(m, false);
        const mwr_ExportMesh mesh = Export(*record, m);
        std::vector<std::string> notes;
        mwr_WriteMesh(mesh, (dir / "m.inp").string(), notes);
        std::ifstream in(dir / "m.inp");
        const int corners[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
        std::map<int, std::array<int, 4>> elements;
        std::string line, block;
        int faces = 0;
        while (std::getline(in, line)) {
            if (line[0] == '*') {
                block = line;
                continue;
            }
            if (block.rfind("*ELEMENT, TYPE=C3D4", 0) == 0) {
                std::array<int, 5> v{};
                std::sscanf(line.c_str(), "%d, %d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3], &v[4]);
                elements[v[0]] = {v[1] - 1, v[2] - 1, v[3] - 1, v[4] - 1};
            }
            if (block == "*SURFACE, NAME=Ends, TYPE=ELEMENT") {
                int element = 0, face = 0;
                ASSERT_EQ(std::sscanf(line.c_str(), "%d, S%d", &element, &face), 2) << line;
                ASSERT_TRUE(face >= 1 && face <= 4 && elements.count(element)) << line;
                float x[3];
                for (int k = 0; k < 3; ++k) x[k] = m.xyz[3 * elements[element][corners[face - 1][k]]];
                EXPECT_TRUE((x[0] == 0 && x[1] == 0 && x[2] == 0) || (x[0] == 2 && x[1] == 2 && x[2] == 2)) << line;
                ++faces;
            }
        }
        EXPECT_EQ(faces, 4);
    }
}

// Mesh regions on the part's mesh: element sets and surfaces that make up whole part faces are
// those faces too (MSH physical groups), others only their members; a surface of surface
// elements becomes the solids' faces under them, on both sides of the face between the cells.
TEST_F(MeshWriters, MeshRegionsOfWholeFacesBecomeGroupsAndSurfacesLieOnTheSolids) {
    const TwoCells m = MakeTwoCells();
    const auto record = Record(m, false);
    mwr_ExportMesh mesh = Export(*record, m);
    const std::size_t partSets = mesh.Sets().size(), partSurfaces = mesh.Surfaces().size();
    constexpr int kPart = 1000, kNoSide = 116;
    std::vector<int> face1, face7, someOf1, nodes;
    for (std::size_t t = 0; t < m.faceOf.size(); ++t) {
        const int e = static_cast<int>(t);
        if (m.faceOf[t] == 1) face1.insert(face1.end(), {bme_ELEMENT, kPart, e, kNoSide});
        if (m.faceOf[t] == 7) face7.insert(face7.end(), {bme_ELEMENT_FACE, kPart, e * 8, 100});
    }
    someOf1.assign(face1.begin(), face1.begin() + 4);
    nodes = {bme_NODE, kPart, 0, kNoSide};
    std::vector<int> stray = {bme_ELEMENT, kPart + 1, 0, kNoSide};
    ftr_FeatureList list;
    list.AddInstance(kPart, bdo_Theory());
    list.SetMesh(kPart, new gme_Mesh(*record, 0u));
    list.Insert(new rgnF_MeshSet(&list, "Face one", face1, 1, 2));
    list.Insert(new rgnF_MeshSet(&list, "Half of face one", someOf1, 1, 2));
    list.Insert(new rgnF_MeshSet(&list, "A node", nodes, 1, 0));
    list.Insert(new rgnF_MeshSidedSet(&list, "Between", face7, 1, 2));
    list.Insert(new rgnF_MeshSet(&list, "Elsewhere", stray, 1, 2));
    std::vector<std::string> notes;
    mwr_AddRegions(mesh, list, kPart, notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("Elsewhere"), std::string::npos) << notes[0];

    std::map<std::string, const mwr_Set*> sets;
    for (std::size_t i = partSets; i < mesh.Sets().size(); ++i) sets[mesh.Sets()[i].name] = &mesh.Sets()[i];
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets["Face one"]->entities, (std::vector<mwr_Entity>{{2, 1}}));
    EXPECT_TRUE(sets["Half of face one"]->entities.empty());
    EXPECT_TRUE(sets["A node"]->entities.empty());
    ASSERT_EQ(mesh.Surfaces().size(), partSurfaces + 1);
    const mwr_Surface& between = mesh.Surfaces().back();
    EXPECT_EQ(between.entities, (std::vector<mwr_Entity>{{2, 7}}));
    // Face 7 is two triangles: a tetrahedron of each cube stands on each of them.
    std::set<int> cells;
    for (const auto& [e, f] : between.faces) {
        ASSERT_GE(e, static_cast<int>(m.tris.size() / 3));
        cells.insert(m.cellOf[static_cast<std::size_t>(e) - m.tris.size() / 3]);
        std::array<int, 4> corners;
        ASSERT_EQ(mwr_SolidFaceCorners(mesh, unsigned(e), f, corners), 3);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(m.xyz[3 * corners[k]], 1.0f);
    }
    EXPECT_EQ(between.faces.size(), 4u);
    EXPECT_EQ(cells, (std::set<int>{1, 2}));

    // MSH: the whole faces are physical groups; the rest are left out, each with a line.
    notes.clear();
    mwr_WriteMesh(mesh, (dir / "m.msh").string(), notes);
    EXPECT_EQ(notes.size(), 2u);
    for (const std::string& note : notes) EXPECT_TRUE(note.find("Half of face one") != std::string::npos || note.find("A node") != std::string::npos) << note;
    auto facts = Read("gmsh", dir / "m.msh");
    EXPECT_EQ(facts["set Face_one"], "1");
    EXPECT_EQ(facts["set Between"], "1");
    EXPECT_EQ(facts["cells triangle"], std::to_string(m.tris.size() / 3));
}

// What the writers refuse, and that a refused or failed write leaves the file that stood there.
TEST_F(MeshWriters, RefusalsNameTheirCauseAndLeaveTheOldFile) {
    const TwoCells m = MakeTwoCells();
    const auto record = Record(m, false);
    mwr_ExportMesh mesh = Export(*record, m);
    const fs::path old = dir / "old.msh";
    std::ofstream(old) << "old";
    std::string why;
    EXPECT_FALSE(mwr_CheckExportPath((dir / "m.obj").string(), why));
    EXPECT_NE(why.find(".obj"), std::string::npos) << why;
    EXPECT_FALSE(mwr_CheckExportPath((dir / "no" / "such" / "m.inp").string(), why));
    EXPECT_FALSE(mwr_CheckExportPath(dir.string() + "/.msh/", why));
    EXPECT_TRUE(mwr_CheckExportPath((dir / "m.vtu").string(), why)) << why;

    // A class of eight-node bricks: no format here holds them, and the error says which type.
    std::vector<int> brick = {0, 1, 4, 3, 6, 7, 10, 9};
    auto withBricks = std::make_unique<gme_Mesh>(*record, 2u);
    withBricks->GetElementDataToModify().AppendClass(bme_ElementClass::ConstructObject(1, "C3D8", brick.data(), 8));
    mwr_ExportMesh bricks(*withBricks);
    for (const char* file : {"old.msh", "m.inp", "m.vtu", "m.stl"}) {
        std::vector<std::string> notes;
        try {
            mwr_WriteMesh(bricks, (dir / file).string(), notes);
            ADD_FAILURE() << file << " took a brick";
        } catch (const mwr_Error& e) {
            EXPECT_NE(std::string(e.what()).find("C3D8"), std::string::npos) << e.what();
        }
    }
    std::ifstream in(old);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "old");
    // Nothing but the old file: no temporary file left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A set and a surface naming elements beyond the mesh are left out, each with a line.
    mesh.Sets().push_back({"Stray", {}, {int(mesh.NumElements()) + 5}, {}});
    mesh.Surfaces().push_back({"Stray faces", {{int(mesh.NumElements()), 1}}, {}});
    std::vector<std::string> notes;
    mwr_WriteMesh(mesh, (dir / "m.inp").string(), notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("Stray"), std::string::npos);
    EXPECT_NE(notes[1].find("Stray faces"), std::string::npos);
    std::ifstream deck(dir / "m.inp");
    const std::string written((std::istreambuf_iterator<char>(deck)), {});
    EXPECT_EQ(written.find("Stray"), std::string::npos);
    EXPECT_NE(written.find("*NSET, NSET=FACE7"), std::string::npos);

    // Names reach the keyword lines only as the solver reads them: no line break or comma can
    // start a keyword of its own or end the name.
    const struct {
        std::string name, safe;
    } names[] = {{"Ends\n*BOUNDARY", "Ends__BOUNDARY"}, {"a, b", "a__b"}, {"3rd", "_3rd"}, {std::string(90, 'x'), std::string(80, 'x')}};
    for (const auto& n : names) EXPECT_EQ(mwr_SafeName(n.name), n.safe);
}

}  // namespace CAE_TEST_FILE
