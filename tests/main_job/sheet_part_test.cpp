// A part of faces that enclose no volume (a sheet) meshes as shells on every road: every face
// meshed, the mesh's free sides on the sheet's free edges alone (faces meeting along an edge
// share its nodes), no two triangles crossing, no tetrahedra; the model database read back
// equal, and the exported deck read by an independent reader with the same elements and nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Shape.hxx>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/sheet_parts.h"
#include "kernel/host/host_body.h"
#include "pmj/impl/pmj_JobStages.h"
#include "pmj/impl/pmj_SheetCrossings.h"
#include "pmj/pmj_MeshJob.h"
#include "pmj/pmj_ModelJob.h"
#include "gml/impl/gml_GMAdo.h"
#include "gml/impl/gml_GeometricModel.h"

namespace fs = std::filesystem;

namespace CAE_TEST_FILE {

class SheetPart : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_sheet_part"};
};
int SheetPart::s_Components = 0;

// Facts a line from the independent reader (tests/mwr/readback.py): "points 12", "cells triangle 40".
std::map<std::string, std::string> ReadBack(const fs::path& file) {
    const std::string command = "/usr/bin/python3 " + std::string(CAE_TEST_SOURCE_DIR) + "/../mwr/readback.py meshio " +
                                file.string() + " 2>&1";
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
        ::pclose(p);
    }
    std::map<std::string, std::string> facts;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto last = line.rfind(' ');
        if (last != std::string::npos && line.rfind("set ", 0) != 0) facts[line.substr(0, last)] = line.substr(last + 1);
    }
    if (!facts.count("points")) facts["error"] = text;
    return facts;
}

// Runs a command in a folder: its exit status and its output, standard error with it.
std::pair<int, std::string> RunIn(const fs::path& folder, const std::string& command) {
    std::string text;
    int status = -1;
    if (FILE* p = ::popen(("cd '" + folder.string() + "' && " + command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
        status = ::pclose(p);
    }
    return {status, text};
}

// The nodes of a deck's *NODE lines: id and position.
std::map<int, std::array<double, 3>> DeckNodes(const fs::path& deck) {
    std::map<int, std::array<double, 3>> nodes;
    std::ifstream in(deck);
    bool inNodes = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '*') {
            inNodes = line.rfind("*NODE", 0) == 0 && line.rfind("*NODE PRINT", 0) != 0;
            continue;
        }
        int id;
        double x, y, z;
        if (inNodes && std::sscanf(line.c_str(), "%d, %lf, %lf, %lf", &id, &x, &y, &z) == 4) nodes[id] = {x, y, z};
    }
    return nodes;
}

double Distance(const TopoDS_Shape& edges, const float* p) {
    BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(gp_Pnt(p[0], p[1], p[2])).Vertex(), edges);
    return d.IsDone() ? d.Value() : 1e30;
}

double Length(const TopoDS_Shape& edges) {
    GProp_GProps g;
    BRepGProp::LinearProperties(edges, g);
    return g.Mass();
}

struct Case {
    const char* name;
    TopoDS_Shape (*make)();
    int faces;
    pmj_SurfaceRoad road;
};

TEST_F(SheetPart, MeshesAsShellsOnEveryRoadWithItsFreeEdgesTheMeshBoundary) {
    const Case cases[] = {
        {"open box", sheet_parts::open_box, 5, pmj_SurfaceRoad::kFree},
        {"open box", sheet_parts::open_box, 5, pmj_SurfaceRoad::kQuad},
        {"open box", sheet_parts::open_box, 5, pmj_SurfaceRoad::kDelaunay},
        {"bent sheet with a hole", sheet_parts::bent_sheet_with_hole, 2, pmj_SurfaceRoad::kFree},
        {"bent sheet with a hole", sheet_parts::bent_sheet_with_hole, 2, pmj_SurfaceRoad::kQuad},
        {"bent sheet with a hole", sheet_parts::bent_sheet_with_hole, 2, pmj_SurfaceRoad::kDelaunay},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", road " + std::to_string(static_cast<int>(c.road)));
        const TopoDS_Shape shape = c.make();
        ASSERT_EQ(host_shape_volume_count(shape), 0);
        BODY* body = nullptr;
        ASSERT_TRUE(api_body_from_host_shape(shape, body).ok());
        pmj_JobOptions o;
        o.elementSize = 2.0;
        o.road = c.road;
        o.database = (m_Scratch.path() / ("sheet" + std::to_string(++run) + ".mdb")).string();
        // Through the whole job first, as a host with a body calls it.
        const pmj_JobResult whole = pmj_MeshBody(cax_BODY{body}, o);
        ASSERT_TRUE(whole.done) << whole.failedStage << ": " << whole.error;
        EXPECT_TRUE(whole.sheet);
        EXPECT_TRUE(whole.stored);
        EXPECT_EQ(whole.faces, c.faces);
        EXPECT_EQ(whole.cells, 0);
        EXPECT_EQ(whole.tetrahedra, 0);
        EXPECT_EQ(whole.partVolume, 0.0);
        EXPECT_EQ(whole.estimatedTetrahedra, 0.0);
        EXPECT_GT(whole.triangles + whole.quads, 0);
        if (c.road == pmj_SurfaceRoad::kQuad) {
            EXPECT_GT(whole.quads, 0);
        }
        for (const pmj_StageTime& t : whole.times) EXPECT_NE(t.stage, "volume mesh");

        // Then the job's stages again, keeping what they made: the mesh to look at and export.
        BODY* again = nullptr;
        ASSERT_TRUE(api_body_from_host_shape(shape, again).ok());
        PartJob job(cax_BODY{again});
        JobState state;
        o.database.clear();
        const pmj_JobResult r = RunJobStages(job, false, o, {}, &state);
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        EXPECT_EQ(r.triangles, whole.triangles);
        EXPECT_EQ(r.quads, whole.quads);
        const SurfaceMesh* mesh = &state.surface;
        EXPECT_EQ(state.volume.Tets(), 0);
        // Every face meshed.
        std::set<int> meshed(mesh->faceOfTriangle.begin(), mesh->faceOfTriangle.end());
        meshed.insert(mesh->faceOfQuad.begin(), mesh->faceOfQuad.end());
        EXPECT_EQ(static_cast<int>(meshed.size()), c.faces);
        // The elements' sides: those used once lie on the free edges and run their whole length;
        // every other side is used twice (a side used once inside the sheet is a face whose nodes
        // along an edge are not its neighbour's).
        std::map<std::pair<int, int>, int> uses;
        auto side = [&](int a, int b) { ++uses[{std::min(a, b), std::max(a, b)}]; };
        for (int t = 0; t < mesh->Triangles(); ++t)
            for (int k = 0; k < 3; ++k) side(mesh->triangles[3 * t + k], mesh->triangles[3 * t + (k + 1) % 3]);
        for (int q = 0; q < mesh->Quads(); ++q)
            for (int k = 0; k < 4; ++k) side(mesh->quads[4 * q + k], mesh->quads[4 * q + (k + 1) % 4]);
        const TopoDS_Shape free = sheet_parts::free_edges(shape);
        const auto at = [&](int n) { return &mesh->xyz[3 * static_cast<std::size_t>(n)]; };
        double freeLength = 0.0;
        int offEdge = 0, otherwise = 0;
        for (const auto& [s, count] : uses) {
            if (count == 1) {
                if (Distance(free, at(s.first)) > 1e-4 || Distance(free, at(s.second)) > 1e-4) ++offEdge;
                const float* a = at(s.first);
                const float* b = at(s.second);
                freeLength += std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
            } else if (count != 2) {
                ++otherwise;
            }
        }
        EXPECT_EQ(offEdge, 0);
        EXPECT_EQ(otherwise, 0);
        // The chords of the hole's circle fall short of it by their sag alone.
        EXPECT_NEAR(freeLength, Length(free), 0.02 * Length(free));
        // No two triangles cross (the quads as their halves).
        std::vector<int> triangles = mesh->triangles;
        for (int q = 0; q < mesh->Quads(); ++q) {
            const int* v = &mesh->quads[4 * static_cast<std::size_t>(q)];
            triangles.insert(triangles.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        }
        const tet_CrossingCheck crossing =
            CheckOpenSurfaceCrossings(std::vector<double>(mesh->xyz.begin(), mesh->xyz.end()), triangles);
        EXPECT_EQ(crossing.outcome, tet_CrossingCheck::kClean);

        // The deck a solver reads: its shells and nodes as the mesh has them, read by another reader.
        const fs::path deck = m_Scratch.path() / ("sheet" + std::to_string(run) + ".inp");
        const ExportFacts written = job.Export(state.surface, state.volume, {deck.string()}, 1, nullptr);
        EXPECT_EQ(written.nodes, mesh->Nodes());
        EXPECT_EQ(written.elements, mesh->Triangles() + mesh->Quads());
        std::map<std::string, std::string> read = ReadBack(deck);
        ASSERT_FALSE(read.count("error")) << read["error"];
        EXPECT_EQ(read["points"], std::to_string(mesh->Nodes()));
        EXPECT_EQ(read["cells triangle"], mesh->Triangles() ? std::to_string(mesh->Triangles()) : "");
        EXPECT_EQ(read["cells quad"], mesh->Quads() ? std::to_string(mesh->Quads()) : "");
        EXPECT_FALSE(read.count("cells tetra"));

        // And the solver takes the shells: the bent sheet held along its flange's top edge and
        // hanging under its own weight, one unit thick.
        if (c.faces != 2) continue;
        const std::map<int, std::array<double, 3>> nodes = DeckNodes(deck);
        ASSERT_EQ(static_cast<int>(nodes.size()), mesh->Nodes());
        std::string held;
        for (const auto& [id, x] : nodes)
            if (std::abs(x[0] - 24.0) < 1e-6 && std::abs(x[2] - 10.0) < 1e-6) held += std::to_string(id) + ", 1, 6, 0.\n";
        ASSERT_FALSE(held.empty());
        std::ofstream(m_Scratch.path() / "job.inp")
            << "*INCLUDE, INPUT=" << deck.filename().string() << "\n*MATERIAL, NAME=STEEL\n*ELASTIC\n210000., 0.3\n"
            << "*DENSITY\n7.85e-9\n*SHELL SECTION, ELSET=EALL, MATERIAL=STEEL\n1.\n*STEP\n*STATIC\n*BOUNDARY\n" << held
            << "*DLOAD\nEALL, GRAV, 9810., 0., 0., -1.\n*NODE PRINT, NSET=NALL\nU\n*END STEP\n";
        const auto [status, out] = RunIn(m_Scratch.path(), "OMP_NUM_THREADS=1 ccx -i job");
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(out.find("*ERROR"), std::string::npos) << out.substr(0, 4000);
        EXPECT_NE(out.find("Job finished"), std::string::npos) << out.substr(0, 4000);
        // Every node's displacement printed, the sheet's far edge moved down, the held edge not.
        std::ifstream dat(m_Scratch.path() / "job.dat");
        int printed = 0;
        double lowest = 0.0, heldMoved = 0.0;
        for (std::string line; std::getline(dat, line);) {
            int id;
            double u[3];
            if (std::sscanf(line.c_str(), "%d %lf %lf %lf", &id, &u[0], &u[1], &u[2]) != 4 || !nodes.count(id)) continue;
            ++printed;
            lowest = std::min(lowest, u[2]);
            const std::array<double, 3>& x = nodes.at(id);
            if (std::abs(x[0] - 24.0) < 1e-6 && std::abs(x[2] - 10.0) < 1e-6)
                heldMoved = std::max(heldMoved, std::hypot(u[0], u[1], u[2]));
        }
        EXPECT_EQ(printed, mesh->Nodes());
        EXPECT_LT(lowest, 0.0);
        EXPECT_GT(lowest, -1.0);
        EXPECT_EQ(heldMoved, 0.0);
    }
}

// A sheet has no tetrahedra to count: a size that would make more shells than a run takes is
// refused on its triangles, before any meshing.
TEST_F(SheetPart, ASizeTooFineForTheSheetIsRefusedOnItsTriangles) {
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(sheet_parts::open_box(), body).ok());
    pmj_JobOptions o;
    o.elementSize = 0.002;
    const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.failedStage, "estimate");
    EXPECT_NE(r.error.find("surface triangles on the sheet"), std::string::npos) << r.error;
    for (const pmj_StageTime& t : r.times) EXPECT_NE(t.stage, "surface mesh");
}

// A host's model of a sheet: the job keeps its shells as the mesh (no tetrahedra, every node a
// surface node) and exports them.
TEST_F(SheetPart, AHostsModelOfASheetKeepsItsShellsAndExportsThem) {
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(sheet_parts::bent_sheet_with_hole(), body).ok());
    cax_BODY handle{body};
    gml_GMHandle model(new gml_GeometricModel(&handle, true, true, PRECISE, 2));
    model->AddAndSynchPersIds(nullptr);
    pmj_ModelJob job(*model);
    pmj_JobOptions o;
    o.elementSize = 2.0;
    const pmj_JobResult r = job.Run(o);
    ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
    EXPECT_TRUE(r.sheet);
    const std::shared_ptr<const pmj_JobMesh> mesh = job.Mesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Tets(), 0);
    EXPECT_EQ(mesh->Nodes(), mesh->surfaceNodes);
    EXPECT_EQ(mesh->Triangles(), r.triangles);
    const pmj_ExportResult written = job.Export((m_Scratch.path() / "host.inp").string());
    EXPECT_EQ(written.nodes, mesh->Nodes());
    EXPECT_EQ(written.elements, mesh->Triangles() + mesh->Quads());
}

// The crossing check of an open surface (the kits' own refuses a surface with free sides): two
// squares meeting along a side do not cross; a square standing through the first crosses it, and
// not the second.
TEST_F(SheetPart, AnOpenSurfaceCrossingIsFoundAndNeighboursAreNot) {
    // Two squares meeting along a side, and a third square standing through the first.
    const std::vector<double> xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0,
                                     0.3, 0.2, -0.5, 0.3, 0.2, 0.5, 0.3, 0.9, 0.5, 0.3, 0.9, -0.5};
    const std::vector<int> flat = {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2};
    EXPECT_EQ(CheckOpenSurfaceCrossings(xyz, flat).outcome, tet_CrossingCheck::kClean);
    std::vector<int> through = flat;
    through.insert(through.end(), {6, 7, 8, 6, 8, 9});
    const tet_CrossingCheck c = CheckOpenSurfaceCrossings(xyz, through);
    ASSERT_EQ(c.outcome, tet_CrossingCheck::kCrossing);
    const auto named = [&](int t) { return std::count(c.triangles.begin(), c.triangles.end(), t) > 0; };
    EXPECT_TRUE(named(4) || named(5));
    EXPECT_TRUE(named(0) || named(1));
    EXPECT_FALSE(named(2) || named(3));
}

}  // namespace CAE_TEST_FILE
