// What a displayed body hands the display object beyond its component sets: the display meshes,
// strips and mesh records of faces, the nodes of an edge in the mesh that carries it, the
// isolines of a face (evaluated once), and the virtual edges and vertices of a model whose
// virtual topology hid them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "app/omi/omi_BlkBitVect.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_Body.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_VirtualDomain.h"

namespace CAE_TEST_FILE {

namespace {

gsl_Point NodeAt(const cax_DisplayMesh* mesh, int node) {
    return gsl_Point(mesh->positions[3 * node], mesh->positions[3 * node + 1], mesh->positions[3 * node + 2]);
}

// The debug printer's output while the object lives, and the flag at the level.
class DebugCapture {
public:
    DebugCapture(int flag, int level) : m_Flag(flag), m_Old(typ_DebugFlags::GetDebugFlags(flag)) {
        typ_DebugFlags::SetDebugFlags(flag, level);
        m_Buffer = pnt_debugPrint.rdbuf(m_Text.rdbuf());
    }
    ~DebugCapture() {
        pnt_debugPrint.rdbuf(m_Buffer);
        typ_DebugFlags::SetDebugFlags(m_Flag, m_Old);
    }
    std::string Take() {
        std::string s = m_Text.str();
        m_Text.str("");
        return s;
    }

private:
    int m_Flag, m_Old;
    std::ostringstream m_Text;
    std::streambuf* m_Buffer;
};

TEST(BrpBodyDisplay, FacesHandOverTheirMeshesAndEdgesTheirNodesInTheMeshThatCarriesThem) {
    vtp_fixtures::Start();
    std::unique_ptr<gml_GeometricModel> model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody(), true);
    if (!model) GTEST_SKIP() << "the kernel refused the block";
    const brp_Body body(model.get(), gsl_Matrix::Identity(), 1);

    for (int f = 1; f <= model->NumberOfFaces(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(body.GetFaceDisplayMesh(f), model->GetFace(f)->GetDisplayMesh());
        ASSERT_NE(body.GetFaceDisplayMesh(f), nullptr);
        EXPECT_NE(body.GetFacetStrips(f), nullptr);
        EXPECT_NE(body.GetFaceBmeMesh(f), nullptr);
    }
    for (int f : {0, model->NumberOfFaces() + 1}) {
        EXPECT_EQ(body.GetFaceDisplayMesh(f), nullptr);
        EXPECT_EQ(body.GetFacetStrips(f), nullptr);
        EXPECT_EQ(body.GetFaceBmeMesh(f), nullptr);
    }

    // Every edge's nodes run, in its face's mesh, from one end of the edge to the other.
    for (int e = 1; e <= model->NumberOfEdges(); ++e) {
        SCOPED_TRACE(e);
        const gml_CoedgeGI* coedge = model->GetCoedge(model->EdgeToCoedge(static_cast<unsigned>(e)));
        cax_IntArray nodes{-1, nullptr};
        const cax_DisplayMesh* mesh = body.GetEdgeDisplayNodes(e, nodes);
        ASSERT_EQ(mesh, coedge->GetFacePtr()->GetDisplayMesh());
        ASSERT_GE(nodes.count, 2);
        gsl_Point start, end;
        coedge->StartPoint(start);
        coedge->EndPoint(end);
        const gsl_Point first = NodeAt(mesh, nodes.items[0]), last = NodeAt(mesh, nodes.items[nodes.count - 1]);
        EXPECT_TRUE((first.GetDistance(start) < 1e-5 && last.GetDistance(end) < 1e-5) ||
                    (first.GetDistance(end) < 1e-5 && last.GetDistance(start) < 1e-5));
    }
    cax_IntArray none{-1, nullptr};
    EXPECT_EQ(body.GetEdgeDisplayNodes(model->NumberOfEdges() + 1, none), nullptr);
    EXPECT_EQ(none.count, 0);

    // A face without a mesh leaves its edges to their own meshes, which a solid's edges lack.
    const gml_CoedgeGI* coedge = model->GetCoedge(model->EdgeToCoedge(1));
    const_cast<gml_FaceGI*>(coedge->GetFacePtr())->RemoveFacets();
    cax_IntArray after{-1, nullptr};
    EXPECT_EQ(body.GetEdgeDisplayNodes(1, after), coedge->GetDisplayMesh());
    EXPECT_EQ(after.count, 0);
}

TEST(BrpBodyDisplay, IsolinesAreEvaluatedOnTheFirstRequestOnly) {
    vtp_fixtures::Start();
    std::unique_ptr<gml_GeometricModel> model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    if (!model) GTEST_SKIP() << "the kernel refused the block";
    brp_Body body(model.get(), gsl_Matrix::Identity(), 1);

    DebugCapture trace(776, 4);
    const brp_Isolines* first = body.GetIsolines(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(trace.Take(), "computing isoline for face 2\n");
    ASSERT_FALSE(first->counts.IsEmpty());
    int total = 0;
    for (int i = 0; i < first->counts.Size(); ++i) total += first->counts.ConstGet(i);
    EXPECT_EQ(static_cast<int>(first->points.Count()), total);
    // Every isoline point lies on the face.
    const gsl_BBox box = model->GetFace(2)->GetBBox();
    for (const gsl_Point& p : first->points.Items()) EXPECT_TRUE(box.Contains(p, 1e-6));

    // The second request, and one after the model was handed in again, take the kept record.
    EXPECT_EQ(body.GetIsolines(2), first);
    body.SetModel(model.get());
    EXPECT_EQ(body.GetIsolines(2), first);
    EXPECT_EQ(trace.Take(), "");
    // Numbers the model lacks give none; below the trace level nothing is printed.
    EXPECT_EQ(body.GetIsolines(99), nullptr);
    typ_DebugFlags::SetDebugFlags(776, 3);
    EXPECT_NE(body.GetIsolines(3), nullptr);
    EXPECT_EQ(trace.Take(), "");
}

TEST(BrpBodyDisplay, VirtualEdgesAndVerticesAreTheOnesVirtualTopologyHid) {
    vtp_fixtures::Start();
    std::unique_ptr<gml_GeometricModel> model = vtp_fixtures::BlockTopSplit(false, true);
    if (!model) GTEST_SKIP() << "the kernel refused the split block";
    model->AddAndSynchPersIds(nullptr);
    brp_Body plain(model.get(), gsl_Matrix::Identity(), 1);
    omi_BlkBitVect nothing;
    plain.GetVirtualEdges(nothing, 0);
    plain.GetVirtualVertices(nothing);
    EXPECT_TRUE(nothing.IsEmpty());   // no virtual topology yet

    // The split of the top at x = 3 made soft: one virtual edge, its two ends hidden vertices.
    vtp_VirtualDomain domain(0);
    vtp_fixtures::FillSplitDomain(*model, domain);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model.get(), 7);
    ASSERT_TRUE(model->HasVirtualComps());
    const brp_Body body(model.get(), gsl_Matrix::Identity(), 1);
    ASSERT_EQ(body.NumVirtualEdges(), 1);
    ASSERT_EQ(body.NumVirtualVertices(), 2);

    struct Case {
        const char* name;
        bool good;
        int edgeClass;
        int count;
    };
    const Case cases[] = {
        {"all", true, 0, 1},          {"solid", true, 1, 1},         {"shell", true, 2, 0},
        {"wire", true, 3, 0},         {"no such class", true, 4, 0}, {"a bad body's are wires", false, 3, 1},
        {"a bad body has no solid", false, 1, 0},
    };
    for (const Case& c : cases) {
        model->SetGoodBody(c.good);
        omi_BlkBitVect edges;
        body.GetVirtualEdges(edges, c.edgeClass);
        EXPECT_EQ(edges.Count(), c.count) << c.name;
    }
    model->SetGoodBody(true);

    omi_BlkBitVect vertices, viaComps, edgesViaComps;
    body.GetVirtualVertices(vertices);
    EXPECT_EQ(vertices.Count(), 2);
    body.GetComps(viaComps, brp_HitRecord::VERTEX, 0, true);
    EXPECT_EQ(viaComps.Count(), 2);
    body.GetComps(edgesViaComps, brp_HitRecord::EDGE, 2, true);   // the class does not filter
    EXPECT_EQ(edgesViaComps.Count(), 1);
    for (int n : {1, 2}) {
        float xyz[3] = {0, 0, 0};
        ASSERT_TRUE(body.GetVirtualVertexPoint(n, xyz));
        EXPECT_FLOAT_EQ(xyz[0], 3.0f);
        EXPECT_FLOAT_EQ(xyz[2], 10.0f);
    }
    float xyz[3] = {-1, -1, -1};
    EXPECT_FALSE(body.GetVirtualVertexPoint(3, xyz));
    EXPECT_FALSE(body.GetVirtualVertexPoint(0, xyz));

    // Real components by kind, and none for the other kinds.
    omi_BlkBitVect faces, cells, bodies;
    body.GetComps(faces, brp_HitRecord::FACE, 0, false);
    body.GetComps(cells, brp_HitRecord::CELL, 0, true);
    body.GetComps(bodies, brp_HitRecord::BODY, 0, false);
    EXPECT_EQ(faces.Count(), model->NumberOfFaces());
    EXPECT_EQ(cells.Count(), 1);
    EXPECT_TRUE(bodies.IsEmpty());

    // The virtual edge's nodes lie on the split line in the mesh of the face its coedge is on.
    cax_IntArray nodes{0, nullptr};
    const cax_DisplayMesh* mesh = body.GetVirtualEdgeDisplayNodes(1, nodes);
    ASSERT_NE(mesh, nullptr);
    ASSERT_GE(nodes.count, 2);
    for (int i = 0; i < nodes.count; ++i) EXPECT_NEAR(NodeAt(mesh, nodes.items[i]).X(), 3.0, 1e-5);
    cax_IntArray none{-1, nullptr};
    EXPECT_EQ(body.GetVirtualEdgeDisplayNodes(2, none), nullptr);
    EXPECT_EQ(none.count, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
