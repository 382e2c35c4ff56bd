// The topology-based merge driver, node merging on shared vertices and coedges, and node
// matching on shared faces, over meshes built by hand on the shared block [0, 10]^3.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/uti/uti_CoordCont3D.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Interface.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MeshMerger.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_MesException.h"
#include "msh_merge_support.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using msh_test::BlockTest;
using U = std::vector<unsigned>;
using msh_test::At;
using msh_test::Near;
using msh_test::Reason;

// Merges small meshes on one block and checks node numbering, positions, result entities and
// clean-up. Along produces points on a straight line, and LineMesh turns points into nodes, line
// elements, end vertices and, if asked, a coedge. A test then merges such meshes and follows a
// node through NodeMap(input, node), which refers to the merger's latest merge. Because meshes
// refer to entities of the model, which outlives a merge, AnyAttribLeft looks there for attributes
// that should be gone, also after a merge that threw. A derived merger that throws in its coedge
// step provides the failures inside a running merge.
gsl_Point P(double x, double y, double z) { return gsl_Point(x, y, z); }

// A mesh of line elements through the given points (element k joins nodes k and k+1), with
// discrete vertices on the model vertices its end points meet and one discrete coedge on
// `coedge` listing the nodes from the coedge's start to its end.
std::unique_ptr<msh_Mesh> LineMesh(const gml_GeometricModel& model, const std::vector<gsl_Point>& points,
                                   const gml_CoedgeGI* coedge) {
    // Coordinates are laid out flat, x, y, z for one point after the other, so three points give
    // nine floats.
    std::vector<float> xyz;
    for (const gsl_Point& p : points) {
        xyz.push_back(static_cast<float>(p.X()));
        xyz.push_back(static_cast<float>(p.Y()));
        xyz.push_back(static_cast<float>(p.Z()));
    }
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    std::vector<int> rows;
    // Three points give the rows 0,1 and 1,2. The list must not be empty, since points.size() - 1
    // below would wrap round.
    for (unsigned k = 0; k + 1 < points.size(); ++k) {
        rows.push_back(static_cast<int>(k));
        rows.push_back(static_cast<int>(k + 1));
    }
    bme_ElementClass* cls =
        bme_ElementClass::ConstructObject(static_cast<int>(points.size() - 1), "B31", rows.data(), 2);
    auto mesh = std::make_unique<msh_Mesh>(0u, static_cast<unsigned>(points.size()), coords, 1u, &cls, nullptr);
    auto* vertices = new msh_DiscreteVertexArray();
    // The first and last points of the list are the candidates, and one that meets no model vertex
    // gets no discrete vertex. In a list ending in (7.5, 0, 0), an inner point of an edge, only
    // the first can get one.
    for (unsigned k : {0u, static_cast<unsigned>(points.size() - 1)})
        if (gml_VertexGI* v = vtp_fixtures::VertexAt(model, points[k])) vertices->Append(new msh_DiscreteVertex(k, v));
    // Set even if no vertex was found, so a mesh without a vertex array needs SetDvl(nullptr)
    // afterwards.
    mesh->SetDvl(vertices);
    if (coedge) {
        gsl_Point start;
        coedge->StartPoint(start);
        // The points may run with or against the coedge; its start point decides which. Nodes keep
        // the order of the points, and just the coedge's lists are turned round.
        const bool forward = Near(start, points.front());
        U nodes, elements;
        // For three points listed against the coedge the nodes become 2, 1, 0.
        for (unsigned k = 0; k < points.size(); ++k) nodes.push_back(forward ? k : static_cast<unsigned>(points.size() - 1 - k));
        // There is one element fewer than nodes, hence the 2: three points listed against the
        // coedge give elements 1, 0.
        for (unsigned k = 0; k + 1 < points.size(); ++k)
            elements.push_back(forward ? k : static_cast<unsigned>(points.size() - 2 - k));
        auto* coedges = new msh_DiscreteCoedgeArray();
        coedges->Append(new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()),
                                               static_cast<unsigned>(elements.size()), nodes.data(), elements.data(),
                                               true));
        mesh->SetDcel(coedges);
    }
    return mesh;
}

// Returns n + 1 points from a to b, both ends included. The bump shifts the inner points in y and
// leaves the ends on the model vertices. n must be at least 1, as 0 would divide zero by zero.
std::vector<gsl_Point> Along(gsl_Point a, gsl_Point b, int n, double bumpY = 0.0) {
    std::vector<gsl_Point> out;
    for (int k = 0; k <= n; ++k) {
        // Converted first, because an integer division would give 0 for k < n.
        const double t = static_cast<double>(k) / n;
        const double bump = (k > 0 && k < n) ? bumpY : 0.0;
        out.push_back(P(a.X() + t * (b.X() - a.X()), a.Y() + t * (b.Y() - a.Y()) + bump, a.Z() + t * (b.Z() - a.Z())));
    }
    return out;
}

// Looks at the origin, at its neighbours on the x and y axes, and at both coedges of the edge
// along x, the entities that most of these tests use.
bool AnyAttribLeft(const gml_GeometricModel& model) {
    for (const gsl_Point& p : {P(0, 0, 0), P(10, 0, 0), P(0, 10, 0)})
        if (msh_FindDiscreteEntityAttrib(vtp_fixtures::VertexAt(model, p))) return true;
    // Both directions are tried because the edge has one coedge for either adjacent face, and
    // attributes sit on the single coedge.
    for (const auto& [a, b] : {std::pair{P(0, 0, 0), P(10, 0, 0)}, std::pair{P(10, 0, 0), P(0, 0, 0)}})
        if (msh_FindDiscreteEntityAttrib(vtp_fixtures::CoedgeFromTo(model, a, b))) return true;
    return false;
}

class MshMeshMerger : public BlockTest {
protected:
    // Forward and Backward are the two coedges of the edge from (0, 0, 0) to (10, 0, 0). Inputs on
    // the same one list their shared nodes in the same order, inputs on different ones in opposite
    // order.
    const gml_CoedgeGI* Forward() const { return vtp_fixtures::CoedgeFromTo(*m_Block, P(0, 0, 0), P(10, 0, 0)); }
    const gml_CoedgeGI* Backward() const { return vtp_fixtures::CoedgeFromTo(*m_Block, P(10, 0, 0), P(0, 0, 0)); }
};

TEST_F(MshMeshMerger, OneInputKeepsNodesAndElementsWithVertexNodesFirstAndItsEntitiesRecreated) {
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, 2);
    msh_Mesh& in = *g.mesh;
    // release gives the array up to the mesh, so that g does not free it as well.
    in.SetDvl(g.vertices.release());
    in.SetDfl(g.faces.release());
    const msh_Mesh* inputs[] = {&in};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 1, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumNodes(), in.GetNumNodes());
    ASSERT_EQ(out->GetElementData().GetNumElems(), in.GetElementData().GetNumElems());
    // Vertex nodes are numbered first.
    for (unsigned k = 0; k < in.Dvl()->NumDEntities(); ++k) {
        const auto* v = static_cast<const msh_DiscreteVertex*>(in.Dvl()->DEntity(k));
        // The k-th discrete vertex of the input gets result number k, whatever its node number was
        // in the input.
        EXPECT_EQ(merger.NodeMap(0, v->NodeIndex()), static_cast<int>(k));
        EXPECT_EQ(out->MshNodeData()->GetNodeType(k), ON_VERTEX);
    }
    // Every element names the nodes at the same places.
    for (unsigned e = 0; e < in.GetElementData().GetNumElems(); ++e) {
        const int* a = in.GetElementData().GetElemConnectivity(e);
        const int* b = out->GetElementData().GetElemConnectivity(e);
        // Node numbers change because the vertex nodes move to the front, so the corners of an
        // element are compared by place.
        for (int k = 0; k < 8; ++k) EXPECT_TRUE(Near(At(in, a[k]), At(*out, b[k]))) << e << ":" << k;
    }
    ASSERT_TRUE(out->Dvl());
    EXPECT_EQ(out->Dvl()->NumDEntities(), 8u);
    ASSERT_TRUE(out->Dfl());
    EXPECT_EQ(out->Dfl()->NumDEntities(), 6u);
    EXPECT_EQ(out->IncompatibleFaces(), nullptr);
}

TEST_F(MshMeshMerger, TwoInputsSharingAVertexGetOneNodeThereAtTheFirstInputsPositionAndShiftedElements) {
    auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 2), Forward());
    auto b = LineMesh(*m_Block, Along(P(0, 0, 0), P(0, 10, 0), 3),
                      vtp_fixtures::CoedgeFromTo(*m_Block, P(0, 0, 0), P(0, 10, 0)));
    // The second input's corner node lies a little off the vertex: it is not averaged in.
    b->GetNodeDataToModify().SetNodalCoord(0, 0.2f, 0.0f, 0.0f);
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    // 3 nodes along x and 4 along y with the origin in common: 6.
    EXPECT_EQ(out->GetNumNodes(), 3u + 4u - 1u);
    EXPECT_EQ(merger.NodeMap(0, 0), merger.NodeMap(1, 0));
    // An average would lie at x = 0.1. At a vertex the first input's position counts.
    EXPECT_TRUE(Near(At(*out, static_cast<unsigned>(merger.NodeMap(1, 0))), P(0, 0, 0)));
    EXPECT_EQ(out->Dvl()->NumDEntities(), 3u);  // origin once, (10,0,0), (0,10,0)
    EXPECT_EQ(out->GetElementData().GetNumElems(), 5u);
    // The second input's coedge names its elements shifted by the first input's count.
    ASSERT_EQ(out->Dcel()->NumDEntities(), 2u);
    const auto* second = static_cast<const msh_DiscreteCoedge*>(out->Dcel()->DEntity(1));
    // The first input has 2 elements, so the second one's 0, 1, 2 become 2, 3, 4.
    EXPECT_EQ(msh_test::Elements(*second), (U{2, 3, 4}));
    EXPECT_FALSE(AnyAttribLeft(*m_Block));
}

TEST_F(MshMeshMerger, TechniqueAboveRealSpaceGivesNullAndInputsWithoutArraysGiveNodesAndElementsOnly) {
    auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 2), nullptr);
    // LineMesh sets a vertex array in any case; clearing it leaves this input without topology.
    a->SetDvl(nullptr);
    // The same mesh serves as both inputs, and its two copies get separate nodes and elements.
    const msh_Mesh* inputs[] = {a.get(), a.get()};
    msh_MeshMerger merger(1e-3);
    EXPECT_EQ(merger.MergeMeshes(inputs, 2, false, static_cast<mut_MeshMergingTechnique>(3), false), nullptr);
    // The count of the inputs is taken over even when the technique is refused.
    EXPECT_EQ(merger.NumMeshes(), 2u);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    // 3 + 3: with no vertex or coedge to match them by, nodes at equal places stay separate.
    EXPECT_EQ(out->GetNumNodes(), 6u);
    EXPECT_EQ(out->GetElementData().GetNumElems(), 4u);
    EXPECT_EQ(out->Dvl(), nullptr);
    EXPECT_EQ(out->Dcel(), nullptr);
    // The second copy's elements name the second copy's nodes.
    EXPECT_EQ(out->GetElementData().GetElemConnectivity(2)[0], merger.NodeMap(1, 0));
}

TEST_F(MshMeshMerger, SharedEdgeNodesMergeByPlaceAveragedInsideNotAtTheEnds) {
    struct Case {
        const char* name;
        bool partner;  // on the partner coedge (running the other way) or on the same coedge
    };
    for (const Case& c : {Case{"same way", false}, Case{"opposite way", true}}) {
        auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 4), Forward());
        // The points run the same way in both cases. On the backward coedge LineMesh lists them in
        // reverse, so this case tests pairing by place, not by position in the list.
        auto b = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 4, 0.2), c.partner ? Backward() : Forward());
        const msh_Mesh* inputs[] = {a.get(), b.get()};
        msh_MeshMerger merger(1e-3);
        std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false));
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->GetNumNodes(), 5u) << c.name;
        // Input node k of both meshes lies at the same place; its coedge lists it at place k
        // (same way) or count - 1 - k (opposite way): either way the nodes meet.
        for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(merger.NodeMap(1, k), merger.NodeMap(0, k)) << c.name << k;
        for (unsigned k = 1; k < 4; ++k) {
            const unsigned r = static_cast<unsigned>(merger.NodeMap(0, k));
            // The first input has y = 0 and the second 0.2, so the average is 0.1.
            EXPECT_NEAR(At(*out, r).Y(), 0.1, 1e-5) << c.name << k;
            // Two input nodes went into the averaged one.
            EXPECT_EQ(merger.MergeCount(r), 2u) << c.name << k;
        }
        // The nodes are shared, but either input keeps a coedge of its own in the result.
        EXPECT_EQ(out->Dcel()->NumDEntities(), 2u) << c.name;
        // Checked within the loop, since the second case runs on the same block.
        EXPECT_FALSE(AnyAttribLeft(*m_Block)) << c.name;
    }
}

TEST_F(MshMeshMerger, OppositeCoedgeMapsPlaceKToCountMinusOneMinusK) {
    // The second input's node numbering follows its own (reversed) coedge: node k at place k.
    auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 3), Forward());
    // Here the points themselves start at (10, 0, 0), where the backward coedge starts, so its
    // list is 0, 1, 2, 3.
    auto b = LineMesh(*m_Block, Along(P(10, 0, 0), P(0, 0, 0), 3), Backward());
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    // With four nodes, node 1 of the second input meets node 2 of the first.
    for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(merger.NodeMap(1, k), merger.NodeMap(0, 3 - k)) << k;
    // The partner's result coedge lists the same nodes, reversed.
    const auto* ra = static_cast<const msh_DiscreteCoedge*>(out->Dcel()->DEntity(0));
    const auto* rb = static_cast<const msh_DiscreteCoedge*>(out->Dcel()->DEntity(1));
    U reversed = msh_test::Nodes(*ra);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(msh_test::Nodes(*rb), reversed);
    EXPECT_EQ(rb->GCoedge(), Backward());
}

TEST_F(MshMeshMerger, DifferentCountsThrowUnlessTheEdgeIsTolerantThenTheCoedgesShareOnlyVertexNodes) {
    // Five nodes on one coedge against four on its partner, so the places cannot be paired.
    auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 4), Forward());
    auto b = LineMesh(*m_Block, Along(P(10, 0, 0), P(0, 0, 0), 3), Backward());
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    try {
        // The delete frees the result in case the merge does not throw.
        delete merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false);
        // Unlike FAIL, ADD_FAILURE does not leave the test, so the checks below still run.
        ADD_FAILURE() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_NE(Reason(e).find("msh_MeshMerger: failed to merge meshes along edge"), std::string::npos);
        EXPECT_EQ(e.File(), "msh/impl/msh_MeshMerger");
    }
    EXPECT_FALSE(AnyAttribLeft(*m_Block));
    EXPECT_EQ(a->Dcel()->NumDEntities(), 1u);  // inputs untouched

    omu_ObjVarray<gml_GeometricComponent> none;
    omi_BlkBitVect interfaceFaces, tolerant;
    // Just the index taken from the forward coedge is marked, and that is enough for the partner
    // coedge of the second input too.
    tolerant.Set(Forward()->GetGCIndex());
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, none, interfaceFaces, tolerant));
    ASSERT_TRUE(out);
    // Only the two end nodes are shared: 5 + 4 - 2 = 7.
    EXPECT_EQ(out->GetNumNodes(), 5u + 4u - 2u);
    ASSERT_EQ(out->Dcel()->NumDEntities(), 2u);
    U na = msh_test::Nodes(*out->Dcel()->DEntity(0)), nb = msh_test::Nodes(*out->Dcel()->DEntity(1));
    // set_intersection needs sorted ranges, and the two coedges list their nodes in opposite
    // directions.
    std::sort(na.begin(), na.end());
    std::sort(nb.begin(), nb.end());
    U common;
    std::set_intersection(na.begin(), na.end(), nb.begin(), nb.end(), std::back_inserter(common));
    EXPECT_EQ(common.size(), 2u);
    EXPECT_FALSE(AnyAttribLeft(*m_Block));
}

TEST_F(MshMeshMerger, FirstAndSecondOrderCoedgesWithEqualCountsGiveTheMidNodesNewNodes) {
    auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 2), Forward());
    // Second order on the same coedge: ends 0,1,2 then mids 3,4 (listed after the ends).
    auto b = LineMesh(*m_Block, {P(0, 0, 0), P(5, 0, 0), P(10, 0, 0), P(2.5, 0, 0), P(7.5, 0, 0)}, nullptr);
    // The coedge is built by hand because LineMesh would read the points as a plain sequence along
    // the edge. The end nodes come first, then the mid nodes, which gives 5 nodes but 2 elements.
    U nodes = {0, 1, 2, 3, 4}, elements = {0, 1};
    auto* coedges = new msh_DiscreteCoedgeArray();
    coedges->Append(new msh_DiscreteCoedge(Forward(), 5, 2, nodes.data(), elements.data(), true));
    b->SetDcel(coedges);
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    // Both coedges have 2 elements, so the nodes at the element ends pair up place by place.
    for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(merger.NodeMap(1, k), merger.NodeMap(0, k)) << k;
    // Three shared nodes and the two mid nodes of the second input.
    EXPECT_EQ(out->GetNumNodes(), 5u);
    EXPECT_GE(merger.NodeMap(1, 3), 0);
    // The mid nodes have no counterpart in the first input, so they get numbers of their own and
    // are not joined to one another.
    EXPECT_NE(merger.NodeMap(1, 3), merger.NodeMap(1, 4));
    EXPECT_TRUE(Near(At(*out, static_cast<unsigned>(merger.NodeMap(1, 3))), P(2.5, 0, 0)));
}

TEST_F(MshMeshMerger, AManualCoedgeNotOrderedGivesAResultKnownNotOrdered) {
    auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 2), Forward());
    auto* c = static_cast<msh_DiscreteCoedge*>(a->Dcel()->DEntity(0));
    c->SetManuallyCreated(true);
    // The order is known and it is "not ordered", which differs from an order that has not been
    // determined.
    c->SetOrderState(true, false);
    const msh_Mesh* inputs[] = {a.get()};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 1, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    const auto* r = static_cast<const msh_DiscreteCoedge*>(out->Dcel()->DEntity(0));
    // The result coedge has to carry over all three properties, as later code could otherwise take
    // its list to be ordered.
    EXPECT_TRUE(r->ManuallyCreated());
    EXPECT_TRUE(r->OrderKnown());
    EXPECT_FALSE(r->OrderedFlag());
}

TEST_F(MshMeshMerger, RealSpaceMergeKeepsEveryNodeAndElementOfEveryInputInOrder) {
    auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 2), Forward());  // carries ON_* nodes? no: INTERNAL
    auto b = LineMesh(*m_Block, Along(P(0, 0, 0), P(0, 10, 0), 3), nullptr);
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_REAL_SPACE, false));
    ASSERT_TRUE(out);
    // 3 + 4: both inputs have a node at the origin, and the two are not joined.
    EXPECT_EQ(out->GetNumNodes(), 7u);
    EXPECT_EQ(out->GetElementData().GetNumElems(), 5u);
    // Both inputs carry a vertex array and the first a coedge, but this technique passes on nodes
    // and elements only.
    EXPECT_EQ(out->Dvl(), nullptr);
    EXPECT_EQ(out->Dcel(), nullptr);
    // The first input's nodes are 0 to 2, so number 3 is the second input's node 0, at the origin.
    EXPECT_TRUE(Near(At(*out, 3), P(0, 0, 0)));
    // Element 2 is the second input's first element, and it starts at the shifted node 3.
    EXPECT_EQ(out->GetElementData().GetElemConnectivity(2)[0], 3);
}

}  // namespace

namespace {

// A merger whose coedge step fails after it attached its attributes.
class FailingMerger : public msh_MeshMerger {
public:
    // The flag selects which of the two exceptions the coedge step throws.
    explicit FailingMerger(bool outOfMemory) : msh_MeshMerger(1e-3), m_OutOfMemory(outOfMemory) {}

protected:
    // Replaces the step that the merge driver calls. The attributes are attached before the throw,
    // so that the driver has something to remove from the model.
    void MergeCoedges(bool) override {
        AttachCoedgeAttribs();
        if (m_OutOfMemory) throw std::bad_alloc();
        throw std::runtime_error("step failed");
    }

private:
    bool m_OutOfMemory;
};

TEST_F(MshMeshMerger, AFailingStepLeavesNoAttributeAndOutOfMemoryLeavesAsTheMergersException) {
    auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 2), Forward());
    auto b = LineMesh(*m_Block, Along(P(10, 0, 0), P(0, 0, 0), 2), Backward());
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    {
        FailingMerger merger(true);
        try {
            // The std::bad_alloc from the step must arrive here as nex_OutOfMemoryException,
            // naming the merger's file.
            delete merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false);
            ADD_FAILURE() << "no exception";
        } catch (const nex_OutOfMemoryException& e) {
            EXPECT_EQ(e.File(), "msh/impl/msh_MeshMerger");
        }
    }
    EXPECT_FALSE(AnyAttribLeft(*m_Block));
    {
        FailingMerger merger(false);
        // Other exceptions pass through with their type unchanged.
        EXPECT_THROW(delete merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false), std::runtime_error);
    }
    EXPECT_FALSE(AnyAttribLeft(*m_Block));
    // The input's coedge still lists its own node numbers, not those of the result.
    EXPECT_EQ(msh_test::Nodes(*a->Dcel()->DEntity(0)), (U{0, 1, 2}));
    EXPECT_EQ(a->GetNumNodes(), 3u);
}

TEST_F(MshMeshMerger, BottomUpNodePairsOutsideTheSecondMeshAreRejectedBeforeAnythingIsBuilt) {
    // Only the first input has a coedge, so that no coedge step averages the paired node again.
    auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 2), Forward());
    auto b = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 2), nullptr);
    omu_ObjVarray<gml_GeometricComponent> none;
    omi_BlkBitVect interfaceFaces, tolerant;
    // Entry i belongs to node i of the first mesh and names its partner in the second, with -1 for
    // none. The second mesh has nodes 0 to 2, so 7 is out of range.
    const int bad[] = {0, -1, 7};
    msh_MeshMerger merger(1e-3);
    EXPECT_THROW(delete merger.MergeBottomUpMesh(a.get(), b.get(), none, interfaceFaces, tolerant, bad),
                 mut_MesException);
    EXPECT_FALSE(AnyAttribLeft(*m_Block));
    // Valid pairs put the paired nodes first, at the midpoint of the two.
    b->GetNodeDataToModify().SetNodalCoord(1, 5.0f, 0.4f, 0.0f);
    const int pairs[] = {-1, 1, -1};
    std::unique_ptr<msh_Mesh> out(merger.MergeBottomUpMesh(a.get(), b.get(), none, interfaceFaces, tolerant, pairs));
    ASSERT_TRUE(out);
    // The paired node gets number 0, ahead of the vertex nodes, which come first in the other
    // merges.
    EXPECT_EQ(merger.NodeMap(0, 1), 0);
    EXPECT_EQ(merger.NodeMap(1, 1), 0);
    // Halfway between y = 0 and y = 0.4. A coedge on the second input would have averaged the node
    // once more.
    EXPECT_NEAR(At(*out, 0).Y(), 0.2, 1e-5);
}

TEST_F(MshMeshMerger, KeptListsNameTheMergedCoedgesOfEachInputOnce) {
    auto a = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 2), Forward());
    auto b = LineMesh(*m_Block, Along(P(10, 0, 0), P(0, 0, 0), 2), Backward());
    auto c = LineMesh(*m_Block, Along(P(0, 0, 0), P(10, 0, 0), 2), Forward());
    const msh_Mesh* inputs[] = {a.get(), b.get(), c.get()};
    msh_MeshMerger merger(1e-3);
    // The last argument, true, asks the merger to keep the lists read below.
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 3, false, mut_TOP_BASED, true));
    ASSERT_TRUE(out);
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_NE(merger.MergedEntities(i), nullptr) << i;
        // Three inputs meet on this edge, so a coedge takes part in more than one pairing, yet it
        // is listed once.
        ASSERT_EQ(merger.MergedEntities(i)->NumDEntities(), 1u) << i;
        // The lists point to the inputs' own coedges, not to the new ones of the result, so the
        // inputs must outlive their use.
        EXPECT_EQ(merger.MergedEntities(i)->DEntity(0), inputs[i]->Dcel()->DEntity(0)) << i;
    }
}

}  // namespace

namespace {

TEST_F(MshMeshMerger, InnerNodesOnACurvedEdgeAreAveragedThenProjectedOntoIt) {
    auto model = vtp_fixtures::BlockFilletedTopEdge();
    ASSERT_TRUE(model);
    const gml_CoedgeGI* arc = nullptr;
    // Faces are numbered from 1, and a null pointer ends the loop.
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i) {
        if (f->Type() != 2) continue;
        int count = 0;
        gml_CoedgeGI** coedges = f->Coedges(count);
        // Once arc is found, this loop no longer runs, though the remaining faces are still
        // visited and their arrays freed.
        for (int k = 0; k < count && !arc; ++k)
            if (coedges[k]->Type() != 1 && coedges[k]->StartVertex() != coedges[k]->EndVertex()) arc = coedges[k];
        // The caller frees the array returned by Coedges. The coedges in it belong to the model,
        // so arc stays valid.
        mem_Free(coedges);
    }
    ASSERT_NE(arc, nullptr);
    const gml_CoedgeGI* partner = arc->NextOnEdge();
    // The arc needs a second coedge on its edge to carry the second input.
    ASSERT_TRUE(partner && partner != arc);
    gsl_Point s, e;
    arc->StartPoint(s);
    arc->EndPoint(e);
    // Both inner nodes lie off the arc, on and beside its chord.
    const gsl_Point mid((s.X() + e.X()) / 2, (s.Y() + e.Y()) / 2, (s.Z() + e.Z()) / 2);
    // Offset from the chord's middle by 0.1 in y and z, so that the average of the two inner nodes
    // differs from both.
    const gsl_Point beside(mid.X(), mid.Y() + 0.1, mid.Z() - 0.1);
    auto a = LineMesh(*model, {s, mid, e}, arc);
    // The points run as in the first mesh although the partner runs the other way; LineMesh turns
    // its list round.
    auto b = LineMesh(*model, {s, beside, e}, partner);
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumNodes(), 3u);
    const gsl_Point r = At(*out, static_cast<unsigned>(merger.NodeMap(1, 1)));
    gsl_Point foot;
    double t = 0;
    // A point on the arc is its own foot, so the distance from r to its foot tells whether r lies
    // on the arc.
    ASSERT_TRUE(arc->FootParam(r, r, foot, t, true));
    EXPECT_TRUE(Near(foot, r, 1e-3));  // on the arc
    const gsl_Point average((mid.X() + beside.X()) / 2, (mid.Y() + beside.Y()) / 2, (mid.Z() + beside.Z()) / 2);
    // Averaging alone would leave the node halfway between the two inputs, off the arc. This check
    // fails if the projection is left out.
    EXPECT_FALSE(Near(r, average, 1e-3));
    // The end nodes keep the first input's positions.
    EXPECT_TRUE(Near(At(*out, static_cast<unsigned>(merger.NodeMap(1, 0))), s, 1e-4));
}

}  // namespace

}  // namespace CAE_TEST_FILE
