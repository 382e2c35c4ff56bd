// The descriptors of softened vertices and edges: found among the integrator's soft lists.
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_IgnoredEdgeDscr.h"
#include "geu/impl/geu_IgnoredVtxDscr.h"
#include "geu_test_support.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace CAE_TEST_FILE {

namespace {

using namespace geu_test;

// Checks that softened edges and vertices are found again through the lists of the model's
// virtual-component integrator, where a plain edge descriptor finds nothing. The fixture takes the
// first soft coedge and the first soft vertex of a block. The tests then spoil ids, vertices or
// points and look the entity up on the GT or the point route. A successful point find records the
// ids anew and returns to the GT route, so SetUsePoint(true) comes before each find meant to go by
// point.
bool SameId(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

class GeuIgnored : public ::testing::Test {
protected:
    void SetUp() override {
        model = SoftSplitBlock();
        ASSERT_TRUE(model);
        gml_VirtualCompIntegrator* integrator = model->GetVirtualCompIntegrator();
        ASSERT_TRUE(integrator);
        // Both lists are indexed at 0 below, so an empty one has to end the set-up here.
        ASSERT_GT(integrator->SoftCoedges().length(), 0);
        ASSERT_GT(integrator->SoftVertices().length(), 0);
        soft = static_cast<gml_CoedgeGI*>(integrator->SoftCoedges()[0]);
        softVertex = static_cast<gml_VertexGI*>(integrator->SoftVertices()[0]);
        start = soft->StartVertex()->GetPersId();
        end = soft->EndVertex()->GetPersId();
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_CoedgeGI* soft = nullptr;
    gml_VertexGI* softVertex = nullptr;
    cax_PersId start{}, end{};
};

TEST_F(GeuIgnored, TheSoftCoedgeIsFoundOnBothRoutesWhereAPlainDescriptorFindsNothing) {
    geu_IgnoredEdgeDscr d(soft, 1, true);
    EXPECT_EQ(d.FindEntityUnique(model.get(), false), soft);
    d.SetUsePoint(true);
    EXPECT_EQ(d.FindEntityUnique(model.get(), false), soft);
    EXPECT_FALSE(d.UsePoint());

    geu_EdgeDescriptor plain(soft, 1, true);
    EXPECT_EQ(plain.FindEntityUnique(model.get(), false), nullptr);
    // The coedge is missing on the point route as well, so a plain descriptor cannot reach it even
    // at its own recorded point.
    plain.SetUsePoint(true);
    EXPECT_EQ(plain.FindEntityUnique(model.get(), false), nullptr);
}

TEST_F(GeuIgnored, TheGTRouteChecksTheEndVertices) {
    geu_IgnoredEdgeDscr d(soft, 1, true);
    // The end vertices may match in either order.
    d.SetVertexIds(end, start);
    EXPECT_EQ(d.FindEntityUnique(model.get(), false), soft);
    d.SetVertexIds({4242, 1}, start);
    Flag813 flag(2);
    // One matching end is not enough, and the relaxed argument, true here, does not lift the
    // vertex check as it does for a plain edge descriptor.
    EXPECT_EQ(d.FindEntityUnique(model.get(), true), nullptr);
    EXPECT_NE(flag.Text().find("Error: geu_IgnoredEdgeDscr Regenerate: couldn't find selected ignored edge using GT"),
              std::string::npos);
    d.SetVertexIds({0, 0}, {0, 0});
    EXPECT_EQ(d.FindEntityUnique(model.get(), false), soft);
}

TEST_F(GeuIgnored, ThePointRouteTakesTheOtherEndAndKeepsTheSense) {
    gsl_Point a, b;
    soft->StartPoint(a);
    soft->EndPoint(b);
    geu_IgnoredEdgeDscr d(soft, 1, true);
    d.SetVertexIds({4242, 1}, {4243, 1});
    d.SetVertexPoints(a, gsl_Point(99, 99, 99));
    // Set beforehand to show that this point find leaves the sense alone.
    d.SetFlipCurveSense(true);
    d.SetUsePoint(true);
    EXPECT_EQ(d.FindEntityUnique(model.get(), false), soft);
    EXPECT_TRUE(SameId(d.Vert1Id(), start));
    // Only the start was at its recorded position, so the second id and point come from the
    // opposite end of the coedge.
    EXPECT_TRUE(SameId(d.Vert2Id(), end));
    EXPECT_TRUE(Near(d.Vert1Point(), a));
    EXPECT_TRUE(Near(d.Vert2Point(), b));
    EXPECT_TRUE(d.FlipCurveSense());
    EXPECT_TRUE(SameId(d.EntityId(), soft->GetPersId()));
}

TEST_F(GeuIgnored, TheSoftVertex) {
    geu_IgnoredVtxDscr d(softVertex, 1u);
    EXPECT_EQ(d.FindEntityUnique(model.get(), false), softVertex);
    d.SetEntityId({4242, 1});
    d.SetUsePoint(true);
    EXPECT_EQ(d.FindEntityUnique(model.get(), false), softVertex);
    EXPECT_TRUE(SameId(d.EntityId(), softVertex->GetPersId()));
    // The same unknown id that the point route coped with now gives null, because the successful
    // find above went back to the GT route.
    d.SetEntityId({4242, 1});
    Flag813 flag(2);
    EXPECT_EQ(d.FindEntityUnique(model.get(), false), nullptr);
    EXPECT_EQ(flag.Text(), "Warning: gml_IVertex::Regenerate - couldn't find selected vtx using GT\n");

    geu_IgnoredVtxDscr other(&d);
    EXPECT_EQ(other, d);
    // Unlike for cell descriptors, the entity id counts in this equality.
    other.SetEntityId({4243, 1});
    EXPECT_NE(other, d);
}

TEST_F(GeuIgnored, WithoutIntegratorAndFromAnInstanceComponent) {
    geu_IgnoredEdgeDscr edge(soft, 1, true);
    geu_IgnoredVtxDscr vertex(softVertex, 1u);
    auto block = Block();
    // A plain block has no integrator, hence no soft lists to search; each find below must return
    // null rather than fail.
    ASSERT_EQ(block->GetVirtualCompIntegrator(), nullptr);
    {
        Flag813 flag(2);
        EXPECT_EQ(edge.FindEntityUnique(block.get(), false), nullptr);
        edge.SetUsePoint(true);
        EXPECT_EQ(edge.FindEntityUnique(block.get(), false), nullptr);
        EXPECT_EQ(vertex.FindEntityUnique(block.get(), false), nullptr);
        EXPECT_EQ(flag.Text(), "");   // the vertex warns only on the point route
        vertex.SetUsePoint(true);
        EXPECT_EQ(vertex.FindEntityUnique(block.get(), false), nullptr);
        EXPECT_NE(flag.Text().find("couldn't find selected vtx"), std::string::npos);
    }
    // The bool of this constructor does not switch off the lower dimension: false is passed, yet
    // UseLowerDim() is true. The constructor without an instance component does follow its flag,
    // as the last line shows.
    const geu_IgnoredEdgeDscr fromInstance(gml_BaseIGC<gml_CoedgeGI>(3u, soft), false);
    EXPECT_TRUE(fromInstance.UseLowerDim());
    EXPECT_EQ(fromInstance.PartInst(), 3u);
    EXPECT_FALSE(geu_IgnoredEdgeDscr(soft, 1, false).UseLowerDim());
}

}  // namespace

}  // namespace CAE_TEST_FILE
