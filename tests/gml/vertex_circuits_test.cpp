// Vertex circuits and edge angles, the virtual-topology feature-list flags, and the lookups and
// soft-edge tables of the integrator base, on the imprinted plate.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/mem/mem_Alloc.h"
#include "app/gsl/gsl_Util.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "fixtures/inert_integrator.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_fixtures::CoedgeFromTo;
using vtp_fixtures::VertexAt;

// Each test gets a new plate, so ids, marks and soft lists set by one test do not reach the next.
// chain[0] and chain[1] meet at (2, 0, 0); chain[2] does not touch that vertex.
class Plate : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        model = vtp_fixtures::ImprintedPlate();
        ASSERT_TRUE(model);
        chain = vtp_fixtures::PlateBottomChain(*model);
        // The tests index chain[0] to chain[2] unchecked. A fatal failure here in SetUp keeps the
        // test body from running at all.
        ASSERT_EQ(chain.size(), 3u);
    }
    std::unique_ptr<gml_GeometricModel> model;
    // Plain pointers to coedges of the model above; the tests never delete them.
    std::vector<gml_CoedgeGI*> chain;
};

TEST_F(Plate, CircuitsListOneCoedgePerEdgeAtTheVertex) {
    struct Case {
        gsl_Point at;
        int circuits;
    };
    // The corners have two edges each. At (2, 0, 0) the edge across the plate, to (2, 4, 0), is
    // the third.
    for (const Case& c : {Case{gsl_Point(0, 0, 0), 2}, Case{gsl_Point(2, 0, 0), 3}, Case{gsl_Point(10, 4, 0), 2}}) {
        gml_VertexGI* v = VertexAt(*model, c.at);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->CircuitCount(), c.circuits);
        // Starts at a count no vertex can have, so the check on n proves that the call wrote it.
        int n = -1;
        gml_CoedgeGI** coedges = v->CircuitCoedges(n);
        ASSERT_EQ(n, c.circuits);
        for (int i = 0; i < n; ++i) {
            // Each touches the vertex and lies on an edge of its own.
            EXPECT_TRUE(coedges[i]->StartVertex() == v || coedges[i]->EndVertex() == v);
            // Compared with each earlier entry by edge as well as by pointer, so two different
            // coedges of one edge would also count as a duplicate.
            for (int k = 0; k < i; ++k) EXPECT_FALSE(coedges[k]->SameEdge(coedges[i]) || coedges[k] == coedges[i]);
        }
        // The caller frees the array, and with mem_Free; the coedges it points to stay in the
        // model.
        mem_Free(coedges);
    }
}

TEST_F(Plate, AngleBetweenEdgesTurnsFromTheFirstEdgeToTheSecond) {
    gml_VertexGI* v = VertexAt(*model, gsl_Point(2, 0, 0));
    gml_CoedgeGI* across = CoedgeFromTo(*model, gsl_Point(2, 0, 0), gsl_Point(2, 4, 0));
    // The lookup is directed, so the edge across is tried from its other end if the first
    // direction finds nothing.
    if (!across) across = CoedgeFromTo(*model, gsl_Point(2, 4, 0), gsl_Point(2, 0, 0));
    ASSERT_TRUE(v && across);
    double angle = -1;
    EXPECT_TRUE(v->GetAngleBetweenEdges(chain[0], chain[1], angle));
    // The angle is the change of direction, not the opening between the edges: two collinear edges
    // give 0 rather than pi.
    EXPECT_NEAR(angle, 0.0, 1e-9) << "straight on";
    EXPECT_TRUE(v->GetAngleBetweenEdges(chain[0], across, angle));
    EXPECT_NEAR(angle, M_PI / 2, 1e-9);
    // A value no earlier call left behind: reading 0 afterwards shows that a refused call still
    // writes its output.
    angle = 7;
    EXPECT_FALSE(v->GetAngleBetweenEdges(chain[0], chain[0], angle)) << "the same edge";
    EXPECT_EQ(angle, 0.0);
    EXPECT_FALSE(v->GetAngleBetweenEdges(chain[0], chain[2], angle)) << "the second edge does not reach the vertex";
    EXPECT_FALSE(v->GetAngleBetweenEdges(chain[0], nullptr, angle));
}

TEST(VertexTolerance, OnlyATolerantVertexReportsItsTolerance) {
    vtp_fixtures::Start();
    auto plain = vtp_fixtures::ImprintedPlate();
    auto tolerant = vtp_fixtures::ModelOf(vtp_fixtures::ImprintedPlateWithTolerantCorner(0.01));
    ASSERT_TRUE(plain && tolerant);
    // Preset to a non-zero value, so the 0 below must come from the call.
    double tol = 5;
    EXPECT_FALSE(VertexAt(*plain, gsl_Point(0, 0, 0))->IsTolerant(tol));
    EXPECT_EQ(tol, 0.0);
    EXPECT_TRUE(VertexAt(*tolerant, gsl_Point(0, 0, 0))->IsTolerant(tol));
    EXPECT_NEAR(tol, 0.01, 1e-12);
    // The tolerance belongs to the single vertex: another corner of the same model is still plain.
    EXPECT_FALSE(VertexAt(*tolerant, gsl_Point(10, 0, 0))->IsTolerant(tol));
    auto tiny = vtp_fixtures::ModelOf(vtp_fixtures::ImprintedPlateWithTolerantCorner(1e-9));
    ASSERT_TRUE(tiny);
    EXPECT_TRUE(VertexAt(*tiny, gsl_Point(0, 0, 0))->IsTolerant(tol));
    // The 1e-9 given to the corner is raised to the geometric tolerance, yet the vertex still
    // counts as tolerant.
    EXPECT_EQ(tol, gsl_Util::GetTolerance(0)) << "never below the geometric tolerance";
}

// Puts a soft mark listing the given number of features on the component and tells whether the
// call returned 0. The ids array has two entries, so features must not exceed 2.
bool MarkSoft(gml_GeometricComponent* gc, int features) {
    int ids[2] = {1000, 1001};
    cax_IntArray list{features, ids};
    cax_ENTITY e = gc->CaxRepresentation();
    return cax_VirtualTopoProp_FirstCreation(&e, &list, 1, 6, 11, 1, 1) == 0;
}

TEST_F(Plate, FeatureListOwnerFlagsOfTheSoftMark) {
    gml_VertexGI* v = VertexAt(*model, gsl_Point(2, 0, 0));
    // Both start as true, so an unmarked component has to clear them actively.
    bool single = true, two = true;
    gml_VirtTopoFtrListOwner(chain[1], false, single, two);
    EXPECT_FALSE(single || two) << "no mark";
    ASSERT_TRUE(MarkSoft(chain[1], 1));
    ASSERT_TRUE(MarkSoft(v, 2));
    gml_VirtTopoFtrListOwner(chain[1], false, single, two);
    // One listed feature sets single and two set the other flag; the two never hold together here.
    EXPECT_TRUE(single);
    EXPECT_FALSE(two);
    gml_VirtTopoFtrListOwner(v, false, single, two);
    EXPECT_FALSE(single);
    EXPECT_TRUE(two);
    // The boundary of the first coedge: its end vertex at (2, 0, 0) lists two features.
    gml_VirtTopoFtrListOwner(chain[0], true, single, two);
    EXPECT_FALSE(single);
    EXPECT_TRUE(two);
    gml_VirtTopoFtrListOwner(chain[2], true, single, two);
    // With the boundary asked for, the marks on chain[1] and on the vertex at (2, 0, 0) do not
    // count for chain[2], as neither is on its boundary.
    EXPECT_FALSE(single || two);
    // A null component is accepted and clears both flags, which were left as false and true or
    // false by earlier calls.
    gml_VirtTopoFtrListOwner(nullptr, false, single, two);
    EXPECT_FALSE(single || two);
}

using BareIntegrator = gml_modeltest::InertIntegrator;

TEST_F(Plate, IntegratorFindsSoftComponentsByBothHalvesOfTheirIds) {
    BareIntegrator integrator;
    EXPECT_FALSE(integrator.HasVirtualComps());
    integrator.SetModel(model.get());
    chain[0]->SetPersId({7, 3});
    chain[1]->SetPersId({7, 4});
    // The same id as chain[1] on purpose: only a tie can show that the search returns the entry
    // appended first.
    chain[2]->SetPersId({7, 4});
    for (gml_CoedgeGI* c : chain) integrator.SoftCoedges().append(c);
    gml_VertexGI* v = VertexAt(*model, gsl_Point(2, 0, 0));
    // Also the id of chain[0]. Vertices and coedges are looked up in separate lists, so an id may
    // occur in both.
    v->SetPersId({7, 3});
    integrator.SoftVertices().append(v);
    EXPECT_EQ(integrator.GetSoftCoedgeByPersId({7, 4}), chain[1]) << "the first match";
    EXPECT_EQ(integrator.GetSoftCoedgeByPersId({7, 3}), chain[0]);
    // The halves are not interchangeable, and one equal half is not enough: {3, 7} and {7, 5} both
    // find nothing.
    EXPECT_EQ(integrator.GetSoftCoedgeByPersId({3, 7}), nullptr);
    EXPECT_EQ(integrator.GetSoftCoedgeByPersId({7, 5}), nullptr);
    EXPECT_EQ(integrator.GetSoftVertexByPersId({7, 3}), v);
    EXPECT_EQ(integrator.GetSoftVertexByPersId({7, 4}), nullptr);

    integrator.SetHasVirtualComps(true);
    EXPECT_TRUE(integrator.HasVirtualComps());
    integrator.SetReleased(true);
    // Being released hides the virtual components although their own flag was set just before.
    EXPECT_FALSE(integrator.HasVirtualComps());
    // Init takes the integrator back to its empty state: no model, not released, no soft coedges
    // or vertices.
    integrator.Init();
    EXPECT_EQ(integrator.Model(), nullptr);
    EXPECT_FALSE(integrator.IsReleased());
    EXPECT_EQ(integrator.SoftCoedges().length(), 0);
    EXPECT_EQ(integrator.GetSoftVertexByPersId({7, 3}), nullptr);
}

TEST_F(Plate, SoftEdgeTablesNumberEachEdgeOnceAndFreeCleanly) {
    BareIntegrator integrator;
    integrator.SetModel(model.get());
    // Two coedges of one edge would share a soft edge: the plate is one face, so list a coedge
    // twice to stand for a partner.
    integrator.SoftCoedges().append(chain[1]);
    integrator.SoftCoedges().append(chain[2]);
    integrator.SoftCoedges().append(chain[1]);
    integrator.RebuildSoftEdgeTables();
    // Three entries but two distinct edges. Numbers follow first appearance: chain[1] is soft edge
    // 1 and chain[2] is soft edge 2.
    ASSERT_EQ(integrator.SoftEdgeCount(), 2);
    const int face = chain[1]->GetFacePtr()->GetGCIndex();
    EXPECT_EQ(integrator.SoftEdgeToFace(1), face);
    EXPECT_EQ(integrator.SoftEdgeToCoedge(1), chain[1]->GetGCIndex());
    EXPECT_EQ(integrator.SoftEdgeToCoedge(2), chain[2]->GetGCIndex());
    EXPECT_EQ(integrator.CoedgeToSoftEdge(chain[2]->GetGCIndex()), 2);
    // 0 means "not a soft edge", which works because the numbering starts at 1.
    EXPECT_EQ(integrator.CoedgeToSoftEdge(chain[0]->GetGCIndex()), 0);
    // Numbers outside 1 to 2 give 0 instead of reading past the table.
    EXPECT_EQ(integrator.SoftEdgeToFace(0), 0);
    EXPECT_EQ(integrator.SoftEdgeToFace(3), 0);
    // No virtual component absorbs the vertex: no host.
    integrator.SoftVertices().append(VertexAt(*model, gsl_Point(5, 0, 0)));
    integrator.RebuildSoftEdgeTables();
    int host = -1;
    EXPECT_FALSE(integrator.GetHostVirtualCoedge(VertexAt(*model, gsl_Point(5, 0, 0))->GetGCIndex(), host));
    EXPECT_FALSE(integrator.GetHostVirtualFace(VertexAt(*model, gsl_Point(5, 0, 0))->GetGCIndex(), host));
    // Both lookups return false and leave the output as it was.
    EXPECT_EQ(host, -1);
    integrator.DeleteSoftCoedgeToEdgeTables();
    EXPECT_EQ(integrator.SoftEdgeCount(), 0);
    // Lookups still work after the tables are deleted and answer 0.
    EXPECT_EQ(integrator.CoedgeToSoftEdge(chain[2]->GetGCIndex()), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
