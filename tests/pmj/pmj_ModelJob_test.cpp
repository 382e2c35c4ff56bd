// The job over a host's model: the global seed, edge seeds and face shapes its feature list set
// stand in the mesh; options that would change the model are refused; the mesh stays with the
// job and goes to the writers.
#include "pmj/pmj_ModelJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Point.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/scratch_folder.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_ElemTypeProp.h"
#include "rgn/ftr/impl/rgnF_MeshStyleProp.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"

// The kernel's entity kinds and the model's component kinds share names: the box comes from the
// kernel fixtures' own translation unit.
class BODY;
namespace kernel_fixtures {
BODY* make_cuboid(double x, double y, double z);
}

namespace CAE_TEST_FILE {

namespace {

constexpr unsigned kPart = 1000;

class PmjModelJob : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_model_job"};

    // A script's part: the box's model as the evaluated geometry of the list's part.
    void MakePart(double x, double y, double z) {
        list = std::make_unique<ftr_FeatureList>();
        list->AddInstance(kPart, bdo_Theory());
        cax_BODY body{kernel_fixtures::make_cuboid(x, y, z)};
        ASSERT_NE(body.body, nullptr);
        model = new gml_GeometricModel(&body, true, true, PRECISE, 2);
        model->AddAndSynchPersIds(nullptr);
        list->GetEvaluatedRep().SetGeom(kPart, new brp_EvaluatedGeom(kPart, model));
    }
    void PartSeed(double size) {
        list->Insert(new rgnF_PartSeedProp(list.get(), kPart, size, 0.1, -1.0, SEED_FREE, PART_PROPERTY_SEED));
    }
    void EdgeSeed(int coedge, int elements) {
        const gml_InstanceGC edge(model->GetCoedge(coedge), kPart);
        list->Insert(new rgnF_EdgeSeedProp(list.get(), cow_List<gml_InstanceGC>{edge},
                                           cax_SeedControls(elements, SEED_FIXED, USER_CREATOR), SPLIT_COPY,
                                           MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1));
    }
    void Shape(int face, cax_MeshTopology topology) {
        const gml_InstanceGC f(model->GetFace(face), kPart);
        list->Insert(new rgnF_MeshStyleProp(list.get(), cow_List<gml_InstanceGC>{f},
                                            cax_MeshControls(topology, FREE, MINIMUM_TRANS, ALLOW_STRUCT_ALG, 0.0),
                                            SPLIT_COPY, MERGE_CUSTOM, PROPERTY_MESH, 1));
    }
    // The surface nodes on the model's coedge (a straight edge of the box).
    int NodesOnEdge(const pmj_JobMesh& mesh, int coedge) const {
        gsl_Point a, b;
        model->GetCoedge(coedge)->StartPoint(a);
        model->GetCoedge(coedge)->EndPoint(b);
        const double d[3] = {b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z()};
        const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        int on = 0;
        for (int i = 0; i < mesh.surfaceNodes; ++i) {
            const double p[3] = {mesh.xyz[3 * i] - a.X(), mesh.xyz[3 * i + 1] - a.Y(), mesh.xyz[3 * i + 2] - a.Z()};
            const double t = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / length2;
            double off = 0.0;
            for (int c = 0; c < 3; ++c) off += (p[c] - t * d[c]) * (p[c] - t * d[c]);
            if (t > -1e-6 && t < 1 + 1e-6 && off < 1e-8) ++on;
        }
        return on;
    }

    std::unique_ptr<ftr_FeatureList> list;
    gml_GeometricModel* model = nullptr;  // the list's
};
int PmjModelJob::s_Components = 0;

}  // namespace

// What the part's list set is what the mesh shows: the global seed's size when the options give
// none, the options' size when they do, an edge seed's count on its edge, a face's shape on
// either road.
TEST_F(PmjModelJob, TheModelsControlsStandInTheMesh) {
    struct Case {
        const char* what;
        double partSeed, optionSize;
        int seededEdge, elements;      // coedge and its seed's count (0: none)
        int shapedFace;                // face and its shape (0: none)
        cax_MeshTopology shape;
        pmj_SurfaceRoad road;
        double size;                   // the size the job meshed at
    } cases[] = {
        {"the part seed alone", 4.0, 0.0, 0, 0, 0, TRI_TOPO, pmj_SurfaceRoad::kFree, 4.0},
        {"the options' size over the part seed", 4.0, 3.0, 0, 0, 0, TRI_TOPO, pmj_SurfaceRoad::kFree, 3.0},
        {"an edge seed by number", 4.0, 0.0, 1, 7, 0, TRI_TOPO, pmj_SurfaceRoad::kFree, 4.0},
        {"quads on one face of the triangle road", 4.0, 0.0, 0, 0, 2, QUAD_TOPO, pmj_SurfaceRoad::kFree, 4.0},
        {"triangles on one face of the quad road", 4.0, 0.0, 0, 0, 3, TRI_TOPO, pmj_SurfaceRoad::kQuad, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakePart(10, 12, 14);
        PartSeed(c.partSeed);
        if (c.seededEdge) EdgeSeed(c.seededEdge, c.elements);
        if (c.shapedFace) Shape(c.shapedFace, c.shape);
        ASSERT_TRUE(list->Regenerate().failed.empty());
        pmj_ModelJob job(*model);
        pmj_JobOptions o;
        o.elementSize = c.optionSize;
        o.road = c.road;
        const pmj_JobResult r = job.Run(o);
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        EXPECT_NEAR(r.elementSize, c.size, 1e-9);
        const std::shared_ptr<const pmj_JobMesh> mesh = job.Mesh();
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->Nodes(), r.volumeNodes);
        EXPECT_EQ(mesh->surfaceNodes, r.surfaceNodes);
        EXPECT_EQ(mesh->Tets(), r.tetrahedra);
        EXPECT_EQ(mesh->Triangles(), r.triangles);
        EXPECT_EQ(mesh->Quads(), r.quads);
        if (c.seededEdge) {
            EXPECT_EQ(NodesOnEdge(*mesh, c.seededEdge), c.elements + 1);
        }
        const std::set<int> quadFaces(mesh->faceOfQuad.begin(), mesh->faceOfQuad.end());
        if (c.shapedFace && c.shape == QUAD_TOPO) {
            EXPECT_EQ(quadFaces, std::set<int>{c.shapedFace});
        }
        if (c.shapedFace && c.shape == TRI_TOPO) {
            EXPECT_EQ(quadFaces.count(c.shapedFace), 0u);
            EXPECT_GE(quadFaces.size(), 3u) << "the other faces keep the road's quads";
        }
        if (!c.shapedFace) {
            EXPECT_TRUE(quadFaces.empty());
        }
        // Every node of the tetrahedra is used; the surface elements stand on the first nodes.
        for (int n : mesh->triangles) ASSERT_LT(n, mesh->surfaceNodes);
        for (int n : mesh->quads) ASSERT_LT(n, mesh->surfaceNodes);
    }
}

// The default size, when neither the model nor the options give one, is the job's own.
TEST_F(PmjModelJob, AModelWithoutSeedsTakesTheJobsDefault) {
    MakePart(30, 3, 3);
    pmj_ModelJob job(*model);
    const pmj_JobResult r = job.Run(pmj_JobOptions{});
    ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
    EXPECT_NEAR(r.elementSize, 1.5, 1e-6);
}

// The Delaunay road and the virtual topology would change the host's faces: refused before any
// stage, the model's faces as they were and no mesh kept.
TEST_F(PmjModelJob, OptionsThatChangeTheModelAreRefused) {
    MakePart(10, 10, 10);
    pmj_JobOptions delaunay, virtualTopology;
    delaunay.road = pmj_SurfaceRoad::kDelaunay;
    virtualTopology.virtualTopology = true;
    for (const pmj_JobOptions& o : {delaunay, virtualTopology}) {
        pmj_ModelJob job(*model);
        const pmj_JobResult r = job.Run(o);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.failedStage, "options");
        EXPECT_NE(r.error.find("host holds"), std::string::npos) << r.error;
        EXPECT_TRUE(r.times.empty());
        EXPECT_FALSE(job.Mesh());
        EXPECT_EQ(model->NumberOfFaces(), 6);
    }
}

// The kept mesh goes to the writers; without one, or to a path they refuse, the reason comes back.
TEST_F(PmjModelJob, TheKeptMeshIsExported) {
    MakePart(10, 10, 10);
    PartSeed(3.0);
    ASSERT_TRUE(list->Regenerate().failed.empty());
    pmj_ModelJob job(*model);
    const std::string deck = (m_Scratch.path() / "box.inp").string();
    EXPECT_THROW(job.Export(deck), std::runtime_error) << "nothing meshed yet";
    const pmj_JobResult r = job.Run(pmj_JobOptions{});
    ASSERT_TRUE(r.done) << r.error;
    const pmj_ExportResult e = job.Export(deck);
    EXPECT_TRUE(std::filesystem::exists(deck));
    EXPECT_EQ(e.nodes, r.volumeNodes);
    EXPECT_GE(e.elements, r.tetrahedra);
    const pmj_ExportResult second = job.Export((m_Scratch.path() / "box.vtu").string(), 2);
    EXPECT_GT(second.nodes, r.volumeNodes) << "the mid-side nodes";
    try {
        job.Export((m_Scratch.path() / "box.xyz").string());
        ADD_FAILURE() << "an unknown extension was written";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(".xyz"), std::string::npos) << error.what();
    }
    EXPECT_THROW(job.Export(deck, 3), std::runtime_error);
    EXPECT_EQ(job.Export(deck, 0).nodes, r.volumeNodes) << "no element type: first order";
}

// The cells' element type decides the order written when none is asked: ten-node tetrahedra
// come out second order.
TEST_F(PmjModelJob, TheCellsElementTypeGivesTheOrderWritten) {
    MakePart(10, 10, 10);
    PartSeed(3.0);
    gml_GeometricModel::CompList cells;
    ASSERT_EQ(model->GetSolidCells(cells), 1);
    cax_ElemControls types;
    types.m_tetParams.SetElemType("C3D10");
    list->Insert(new rgnF_ElemTypeProp(list.get(), cow_List<gml_InstanceGC>{gml_InstanceGC(cells[0], kPart)}, types, 0));
    ASSERT_TRUE(list->Regenerate().failed.empty());
    pmj_ModelJob job(*model);
    const pmj_JobResult r = job.Run(pmj_JobOptions{});
    ASSERT_TRUE(r.done) << r.error;
    const std::string deck = (m_Scratch.path() / "box.inp").string();
    EXPECT_GT(job.Export(deck).nodes, r.volumeNodes) << "the mid-side nodes";
    EXPECT_EQ(job.Export(deck, 1).nodes, r.volumeNodes) << "an order asked stands";
}

// A run starts from the model's controls alone: what the last run derived on its edges (and what
// an interrupted run left half done) does not carry over into the next.
TEST_F(PmjModelJob, ARunAfterAnotherOrAnInterruptMeshesTheSame) {
    MakePart(10, 12, 14);
    PartSeed(4.0);
    EdgeSeed(1, 7);
    ASSERT_TRUE(list->Regenerate().failed.empty());
    pmj_ModelJob job(*model);
    const pmj_JobResult first = job.Run(pmj_JobOptions{});
    ASSERT_TRUE(first.done) << first.error;
    pmj_JobOptions finer;
    finer.elementSize = 1.5;
    ASSERT_TRUE(job.Run(finer).done);
    pmj_JobCallbacks stop;
    std::string stage;
    stop.progress = [&](const std::string& s, const std::string&, int done, int) {
        if (s == "surface mesh" && done >= 3) stage = s;
    };
    stop.interrupted = [&] { return !stage.empty(); };
    const pmj_JobResult interrupted = job.Run(finer, stop);
    EXPECT_TRUE(interrupted.interrupted);
    EXPECT_FALSE(job.Mesh());
    const pmj_JobResult again = job.Run(pmj_JobOptions{});
    ASSERT_TRUE(again.done) << again.error;
    EXPECT_EQ(again.elementSize, first.elementSize);
    EXPECT_EQ(again.triangles, first.triangles);
    EXPECT_EQ(again.tetrahedra, first.tetrahedra);
    EXPECT_EQ(again.volumeNodes, first.volumeNodes);
    EXPECT_EQ(NodesOnEdge(*job.Mesh(), 1), 8);
}

}  // namespace CAE_TEST_FILE
