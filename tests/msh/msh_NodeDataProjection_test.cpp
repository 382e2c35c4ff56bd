// Projection of mesh nodes onto real faces and coedges of a block: which nodes each form
// handles, the parameters it stores, the virtual face without one surface, the interrupt polls,
// and averaging onto a coedge.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_InterruptedException.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_NodeData.h"
#include "vtp/impl/vtp_Face.h"

namespace CAE_TEST_FILE {

namespace {

// The top face z = 10 of the block [0, 10]^3.
gml_FaceGI* Top(const gml_GeometricModel& model) {
    const auto faces = vtp_fixtures::FacesInPlaneZ(model, 10.0);
    return faces.size() == 1 ? faces[0] : nullptr;
}

void ExpectAt(const msh_NodeData& d, unsigned i, double x, double y, double z) {
    EXPECT_NEAR(d.Coord(i)[0], x, 1e-5) << "node " << i;
    EXPECT_NEAR(d.Coord(i)[1], y, 1e-5) << "node " << i;
    EXPECT_NEAR(d.Coord(i)[2], z, 1e-5) << "node " << i;
}

// Counts the interrupt polls and asks to stop at poll `stopAt` (0: never).
class PollSink : public cmdC_WIPSink {
public:
    explicit PollSink(int stopAt) : m_StopAt(stopAt) { cmdC_WIP::Get().SetSink(this); }
    ~PollSink() override { cmdC_WIP::Get().SetSink(nullptr); }
    void Post(const cmdC_WIPEvent&) override {}
    bool Interrupted() override { return ++polls == m_StopAt; }
    int polls = 0;

private:
    int m_StopAt;
};

class MshNodeProjection : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        ASSERT_TRUE(model);
        top = Top(*model);
        ASSERT_NE(top, nullptr);
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* top = nullptr;
};

TEST_F(MshNodeProjection, EachFormHandlesItsNodes) {
    msh_NodeData d(0, 2.0);
    d.Append(2, 3, 12, INTERNAL);
    d.Append(5, 5, 8, ON_FACE);
    d.Append(20, 5, 11, INTERNAL);  // beyond the face: onto the surface, not into the face
    d.Append(1, 1, 13, ON_EDGE);

    msh_NodeData all(d);
    all.ProjectNodesOntoSurface(*top, true);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_NEAR(all.Coord(i)[2], 10.0, 1e-6);
        gsl_Point uv;
        top->EvaluateParameters(uv, gsl_Point(all.Coord(i)[0], all.Coord(i)[1], all.Coord(i)[2]));
        EXPECT_TRUE(all.GetNode(i).paramSet);
        EXPECT_FLOAT_EQ(all.GetNode(i).paramX, static_cast<float>(uv.X()));
        EXPECT_FLOAT_EQ(all.GetNode(i).paramY, static_cast<float>(uv.Y()));
    }
    ExpectAt(all, 2, 20, 5, 10);

    msh_NodeData interior(d);
    interior.ProjectIntNodes(*top, false);
    ExpectAt(interior, 0, 2, 3, 10);
    ExpectAt(interior, 1, 5, 5, 8);
    ExpectAt(interior, 3, 1, 1, 13);
    EXPECT_FALSE(interior.GetNode(0).paramSet);

    msh_NodeData onFace(d);
    onFace.ProjectIntNodesOntoFace(*top, true);
    ExpectAt(onFace, 0, 2, 3, 10);
    EXPECT_TRUE(onFace.GetNode(0).paramSet);
    EXPECT_NEAR(onFace.Coord(1)[2], 8.0, 1e-6);  // ON_FACE: left alone

    msh_NodeData listed(d);
    const unsigned nodes[3] = {0, 1, 3};
    listed.ProjectNodesOntoSurface(*top, nodes, 3, true);
    ExpectAt(listed, 0, 2, 3, 12);  // INTERNAL: not handled
    ExpectAt(listed, 1, 5, 5, 10);
    EXPECT_TRUE(listed.GetNode(1).paramSet);
    ExpectAt(listed, 3, 1, 1, 13);
    // A list naming a node without a record is refused before any node moves.
    const unsigned bad[2] = {1, 9};
    msh_NodeData refused(d);
    EXPECT_ANY_THROW(refused.ProjectNodesOntoSurface(*top, bad, 2, true));
    ExpectAt(refused, 1, 5, 5, 8);

    msh_NodeData one(d);
    one.ProjectNodesOntoSurface(*top, 3u, false);
    ExpectAt(one, 3, 1, 1, 10);
    ExpectAt(one, 0, 2, 3, 12);

    // Back from the parameters after the node moved away.
    all.SetNodalCoord(0, 0, 0, 0);
    all.GetNodeToModify(1).paramSet = false;
    all.SetNodalCoord(1, 0, 0, 0);
    all.ReprojectFromParams(*top);
    ExpectAt(all, 0, 2, 3, 10);
    ExpectAt(all, 1, 0, 0, 0);
    // Only INTERNAL nodes: node 2 (INTERNAL) comes back, node 3 (ON_EDGE) stays.
    all.SetNodalCoord(2, 0, 0, 0);
    all.SetNodalCoord(3, 0, 0, 0);
    all.ReprojectIntNodesFromParams(*top);
    ExpectAt(all, 2, 20, 5, 10);
    ExpectAt(all, 3, 0, 0, 0);
}

TEST_F(MshNodeProjection, VirtualFaceWithoutOneSurfaceClearsTheParameters) {
    auto filleted = vtp_fixtures::BlockFilletedTopEdge();
    ASSERT_TRUE(filleted);
    gml_FaceGI* cylinder = nullptr;
    for (int i = 1; gml_FaceGI* f = filleted->GetFace(i); ++i)
        if (f->Type() == 2) cylinder = f;
    const auto tops = vtp_fixtures::FacesInPlaneZ(*filleted, 10.0);
    ASSERT_TRUE(cylinder && tops.size() == 1);
    omu_ObjVarray<gml_FaceGI> children;
    children.append(tops[0]);
    children.append(cylinder);
    vtp_Face face(children);
    ASSERT_EQ(face.Type(), 6);
    msh_NodeData d(0, 2.0);
    d.Append(5, 5, 11, 0.5f, 0.5f, ON_FACE);
    d.ProjectNodesOntoSurface(face, true);
    EXPECT_NEAR(d.Coord(0)[2], 10.0, 1e-6);
    EXPECT_FALSE(d.GetNode(0).paramSet);
    d.GetNodeToModify(0).paramSet = true;
    d.SetNodalCoord(0, 1, 1, 1);
    d.ReprojectFromParams(face);  // no parameters of its own: nothing moves
    ExpectAt(d, 0, 1, 1, 1);
}

TEST_F(MshNodeProjection, ManyNodeFormsPollAfterEvery101NodesAndKeepWhatWasDone) {
    msh_NodeData d(0, 2.0);
    for (int i = 0; i < 250; ++i) d.Append(static_cast<float>(i % 10), 1, 15, INTERNAL);
    {
        PollSink sink(0);
        msh_NodeData copy(d);
        copy.ProjectIntNodes(*top, false);
        EXPECT_EQ(sink.polls, 2);  // after the 101st and the 202nd node
    }
    {
        PollSink sink(0);
        msh_NodeData copy(d);
        std::vector<unsigned> nodes(201);
        for (unsigned i = 0; i < 201; ++i) nodes[i] = i;
        for (unsigned i = 0; i < 201; ++i) copy.GetNodeToModify(i).nodeType = ON_FACE;
        copy.ProjectNodesOntoSurface(*top, nodes.data(), 201, false);
        EXPECT_EQ(sink.polls, 1);
    }
    PollSink sink(1);
    try {
        d.ProjectNodesOntoSurface(*top, false);
        ADD_FAILURE() << "no interrupt";
    } catch (const uti_InterruptedException& e) {
        EXPECT_EQ(e.Kind(), 2);
        EXPECT_EQ(std::string(e.File().c_str()), "msh/impl/msh_NodeData");
    }
    EXPECT_NEAR(d.Coord(100)[2], 10.0, 1e-6);
    EXPECT_NEAR(d.Coord(101)[2], 15.0, 1e-6);
}

TEST_F(MshNodeProjection, CurvesAndAveragingOntoACoedge) {
    gml_CoedgeGI* edge = vtp_fixtures::CoedgeFromTo(*model, gsl_Point(0, 0, 10), gsl_Point(10, 0, 10));
    if (!edge) edge = vtp_fixtures::CoedgeFromTo(*model, gsl_Point(10, 0, 10), gsl_Point(0, 0, 10));
    ASSERT_NE(edge, nullptr);
    msh_NodeData d(0, 2.0);
    d.Append(5, -1, 11, 0.1f, 0.2f, ON_EDGE);
    d.Append(3, 0, 10, ON_EDGE);
    d.ProjectNodeOntoCurve(*edge, 0, 1);
    ExpectAt(d, 0, 5, 0, 10);
    EXPECT_TRUE(d.GetNode(0).paramSet);  // records untouched
    d.SetNodalCoord(0, 7, 2, 12);
    d.ProjectNodeOntoCurve(*edge, 0);
    ExpectAt(d, 0, 7, 0, 10);

    msh_NodeData a(0, 2.0), b(0, 2.0);
    a.Append(2, 1, 10, ON_EDGE);
    b.Append(4, 1, 10, ON_EDGE);
    b.Append(2, 1, 10, ON_EDGE);
    a.AverageWithNodeOnCoedge(*edge, 0, b, 0, 1);
    ExpectAt(a, 0, 3, 0, 10);
    // The average lands exactly on the other node: nothing changes, not even a projection.
    a.SetNodalCoord(0, 2, 1, 10);
    a.AverageWithNodeOnCoedge(*edge, 0, b, 1, 1);
    ExpectAt(a, 0, 2, 1, 10);
}

}  // namespace

}  // namespace CAE_TEST_FILE
