// What the part job stores with the part's model: the element size as a part seed, the mesh
// regions, and the final mesh associated with the model's vertices, edges, faces and cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Point.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gme/impl/gme_Mesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "main_job_run.h"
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
#include "rgn/ftr/impl/rgnF_DelPartSeedProp.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn/ftr/impl/rgnF_MeshSidedSet.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

using namespace main_job_run;

// The part seed's own element counts of a model's edges, summed.
long PartSeedCounts(const gml_GeometricModel& model) {
    gml_GeometricModel::CompList edges;
    long sum = 0;
    for (int i = 0, n = model.GetEdgeCoedges(edges); i < n; ++i)
        sum += dns_EdgeDensity(static_cast<const gml_CoedgeGI*>(edges[i])).NumElem();
    return sum;
}

// The global element size is a part seed of the part's feature list: stored with the model in its
// database, and read back and regenerated on the read part it gives every edge the seeds the job
// meshed with (the counts the summary gives, found here again without the program).
TEST_F(MainJob, TheElementSizeIsAPartSeedStoredWithTheModel) {
    const Result r = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--out", dir.string()}, dir / "err.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m,
        std::regex(R"(controls: element size ([0-9.e+]+), [0-9]+ elements along ([0-9]+) edges .*\(([0-9]+) from the part seed's own counts\))")))
        << r.out;
    const double size = std::stod(m[1]);
    const long edges = std::stol(m[2]), ownCounts = std::stol(m[3]);
    EXPECT_NE(r.out.find("part seed: a feature of the part's feature list, saved with the model, read back and "
                         "regenerated: every one of the " + std::to_string(edges) + " edges carries the same seeds\n"),
              std::string::npos)
        << r.out;

    int components = 0;
    CAE_Module_initialize(components);
    {
        const auto mdb = bas_Mdb::Open((dir / "s11o_cube_cyl.mdb").string());
        std::unique_ptr<ftr_FeatureList> controls(mdb->LoadRoot<ftr_FeatureList>("part controls"));
        ASSERT_TRUE(controls);
        ASSERT_EQ(controls->GetIds().size(), 1u);
        const auto* seed = dynamic_cast<const rgnF_PartSeedProp*>(controls->Get(controls->GetIds().front()));
        ASSERT_NE(seed, nullptr);
        EXPECT_EQ(seed->InstanceId(), 1000u);
        EXPECT_EQ(seed->Kind(), PART_PROPERTY_SEED);
        EXPECT_EQ(seed->Status(), SEED_FREE);
        EXPECT_NEAR(seed->Size(), size, 1e-5 * size);
        EXPECT_DOUBLE_EQ(seed->MaxRelativeSag(), 0.1);

        // The stored part keeps the seed attribute the job attached; with it deleted (by the
        // deletion control) the counts differ, and the read control regenerated gives them back.
        gml_GeometricModel* part = mdb->LoadRoot<gml_GeometricModel>("part");
        ASSERT_TRUE(part);
        EXPECT_EQ(PartSeedCounts(*part), ownCounts);
        ftr_FeatureList clear;
        clear.AddInstance(1000, bdo_Theory());
        clear.EvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, part));
        clear.Insert(new rgnF_DelPartSeedProp(&clear, 1000, DEL_PART_PROPERTY_SEED));
        EXPECT_TRUE(clear.Regenerate().failed.empty());
        EXPECT_NE(PartSeedCounts(*part), ownCounts) << "the part seed deleted";
        controls->EvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, part));
        EXPECT_TRUE(controls->Regenerate().failed.empty());
        EXPECT_EQ(PartSeedCounts(*part), ownCounts);
    }
    CAE_Module_finalize(components);
}

// The final mesh is stored with three regions on it (the worst elements, one face's nodes and
// that face's elements as a mesh surface), read back with the same members; the controls stage
// ends with the property manager's summary of the part's mesh controls.
TEST_F(MainJob, MeshRegionsAreStoredWithTheMeshAndTheControlsAreSummed) {
    const Result r = RunProgram({(kParts / "s11o_cube_cyl.stp").string(), "--out", dir.string()}, dir / "err.txt");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  Num mesh ftrs  : 1 (1 carriers)\n  ... Part seed  : 1 (1)\n"), std::string::npos) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m,
                                  std::regex(R"(mesh regions on face ([0-9]+) and the worst elements: saved with the )"
                                             R"(mesh, read back with the same members\n  worst elements \(10 members\): )"
                                             R"(Set contains 10 elements\n  face [0-9]+ nodes \(([0-9]+) members\): )"
                                             R"(Set contains ([0-9]+) nodes\n)")))
        << r.out;
    const std::string face = m[1];
    EXPECT_EQ(m[2], m[3]);

    int components = 0;
    CAE_Module_initialize(components);
    {
        const auto mdb = bas_Mdb::Open((dir / "s11o_cube_cyl.mdb").string());
        std::unique_ptr<gme_Mesh> surface(mdb->LoadRoot<gme_Mesh>("surface mesh"));
        std::unique_ptr<rgnF_MeshSet> worst(mdb->LoadRoot<rgnF_MeshSet>("mesh regions: worst elements"));
        std::unique_ptr<rgnF_MeshSidedSet> skin(mdb->LoadRoot<rgnF_MeshSidedSet>("mesh regions: face " + face + " element faces"));
        ASSERT_TRUE(surface && worst && skin);
        EXPECT_EQ(worst->GetNumEntities(), 10);
        EXPECT_GT(skin->GetNumEntities(), 0);
        // Every member names an element of the stored surface mesh.
        for (const rgnF_MeshSet* region : {static_cast<const rgnF_MeshSet*>(worst.get()), static_cast<const rgnF_MeshSet*>(skin.get())})
            for (std::size_t i = 0; i < region->Members().size(); i += 4) {
                const int element = region->Members()[i] == bme_ELEMENT_FACE ? region->Members()[i + 2] / 8
                                                                              : region->Members()[i + 2];
                EXPECT_LT(static_cast<unsigned>(element), surface->GetNumElems());
            }
    }
    CAE_Module_finalize(components);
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

}  // namespace

}  // namespace CAE_TEST_FILE
