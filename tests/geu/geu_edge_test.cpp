// The edge descriptor: GT route with its vertex check, point route with the re-identified
// vertices and the sense check, connector edges, equality.
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu_test_support.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

using namespace geu_test;

bool SameId(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

class GeuEdge : public ::testing::Test {
protected:
    void SetUp() override {
        model = Block();
        ASSERT_TRUE(model);
        edge = Coedge(*model, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), false);
        ASSERT_TRUE(edge);
        start = edge->StartVertex()->GetPersId();
        end = edge->EndVertex()->GetPersId();
    }
    gml_CoedgeGI* Find(geu_EdgeDescriptor& d, bool relaxed = false, bool checkSense = false) {
        bool flipped = false;
        return d.FindEdgeUnique(model.get(), flipped, checkSense, relaxed);
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_CoedgeGI* edge = nullptr;
    cax_PersId start{}, end{};
};

TEST_F(GeuEdge, TheGTRouteChecksTheEndVertices) {
    geu_EdgeDescriptor d(edge, 1, true);
    EXPECT_TRUE(SameId(d.Vert1Id(), start));
    EXPECT_TRUE(Near(d.Vert2Point(), gsl_Point(10, 0, 0)));
    EXPECT_EQ(Find(d), edge);
    d.SetVertexIds(end, start);   // the vertices in reverse order
    EXPECT_EQ(Find(d), edge);

    d.SetVertexIds(start, {4242, 1});
    for (int level : {0, 1, 2}) {
        Flag813 flag(level);
        EXPECT_EQ(Find(d), nullptr);
        const bool noted = flag.Text().find("Error: geu_EdgeDescriptor Regenerate: couldn't find selected edge using GT") !=
                           std::string::npos;
        EXPECT_EQ(noted, level >= 2) << level;
    }
    EXPECT_EQ(Find(d, true), edge);   // relaxed: no vertex check
    d.SetVertexIds({0, 0}, {4242, 1});
    EXPECT_EQ(Find(d), edge);   // a null recorded id skips the check
}

TEST_F(GeuEdge, WithoutTheLowerDimensionTheEntityIdAlone) {
    geu_EdgeDescriptor d(edge, 1, false);
    EXPECT_TRUE(SameId(d.Vert2Id(), end));   // recorded whatever the flag
    d.SetVertexIds({4242, 1}, {4243, 1});
    d.SetVertexPoints(gsl_Point(1, 2, 3), gsl_Point(4, 5, 6));
    d.SetPoint(gsl_Point(7, 7, 7));
    EXPECT_EQ(Find(d), edge);
    EXPECT_TRUE(Near(d.Vert1Point(), gsl_Point(1, 2, 3)));
    EXPECT_TRUE(Near(d.Vert2Point(), gsl_Point(4, 5, 6)));
    EXPECT_TRUE(Near(d.Point(), edge->GetArbitraryPointIn()));
}

TEST_F(GeuEdge, ThePointRouteChecksTheSense) {
    // The sense is measured along the edge's curve: take the coedge that runs with it.
    bool forward = true;
    edge->HasForwardSense(edge->GetArbitraryPointIn(), forward);
    if (!forward) edge = Coedge(*model, gsl_Point(10, 0, 0), gsl_Point(0, 0, 0), false);
    ASSERT_TRUE(edge);
    gsl_Point a, b;
    edge->StartPoint(a);
    edge->EndPoint(b);
    const gsl_Point threeQuarters = a + gsl_Vector(a, b) * 0.75;
    const gsl_Point middle = a + gsl_Vector(a, b) * 0.5;
    geu_EdgeDescriptor d(edge, 1, true);
    // Recorded three quarters along: the edge found runs against the recorded direction.
    d.SetPoint(threeQuarters);
    d.SetUsePoint(true);
    Flag813 flag(2);
    bool flipped = false;
    EXPECT_EQ(d.FindEdgeUnique(model.get(), flipped, true, false), edge);
    EXPECT_TRUE(flipped);
    EXPECT_TRUE(d.FlipCurveSense());
    EXPECT_NE(flag.Text().find("Error: geu_EdgeDescriptor Note: curve sense flipped!"), std::string::npos);
    EXPECT_FALSE(d.UsePoint());
    EXPECT_TRUE(Near(d.Point(), edge->GetArbitraryPointIn()));
    // Later GT finds report the stored sense.
    flipped = false;
    EXPECT_EQ(d.FindEdgeUnique(model.get(), flipped, true, false), edge);
    EXPECT_TRUE(flipped);

    // At the middle the sense counts as forward.
    geu_EdgeDescriptor atMiddle(edge, 1, true);
    atMiddle.SetPoint(middle);
    atMiddle.SetUsePoint(true);
    EXPECT_EQ(atMiddle.FindEdgeUnique(model.get(), flipped, true, false), edge);
    EXPECT_FALSE(flipped);

    // FindEntityUnique finds the same coedge and never checks the sense.
    geu_EdgeDescriptor unchecked(edge, 1, true);
    unchecked.SetPoint(threeQuarters);
    unchecked.SetUsePoint(true);
    EXPECT_EQ(unchecked.FindEntityUnique(model.get(), false), edge);
    EXPECT_FALSE(unchecked.FlipCurveSense());
}

TEST_F(GeuEdge, ThePointRouteReidentifiesTheVertices) {
    geu_EdgeDescriptor d(edge, 1, true);
    d.SetVertexIds({4242, 1}, {4243, 1});
    // Only the start vertex stands at its recorded position.
    d.SetVertexPoints(gsl_Point(0, 0, 0), gsl_Point(99, 99, 99));
    d.SetUsePoint(true);
    EXPECT_EQ(Find(d), edge);
    EXPECT_TRUE(SameId(d.Vert1Id(), start));
    EXPECT_TRUE(SameId(d.Vert2Id(), end));
    EXPECT_TRUE(Near(d.Vert2Point(), gsl_Point(10, 0, 0)));

    // Only the second: the first becomes the other end.
    d.SetVertexIds({4242, 1}, {4243, 1});
    d.SetVertexPoints(gsl_Point(99, 99, 99), gsl_Point(0, 0, 0));
    d.SetUsePoint(true);
    EXPECT_EQ(Find(d), edge);
    EXPECT_TRUE(SameId(d.Vert1Id(), end));
    EXPECT_TRUE(SameId(d.Vert2Id(), start));
}

TEST_F(GeuEdge, ConnectorEdgesByPointAndEntityId) {
    geu_EdgeDescriptor d(edge, 1, true);
    EXPECT_EQ(d.FindConnectorEdge(*model), edge);
    d.SetUsePoint(true);
    EXPECT_EQ(d.FindConnectorEdge(*model), edge);
    EXPECT_FALSE(d.UsePoint());
    // Coedges lie at the point, but none carries the recorded id.
    d.SetEntityId({4242, 1});
    d.SetUsePoint(true);
    EXPECT_EQ(d.FindConnectorEdge(*model), nullptr);
    EXPECT_TRUE(d.UsePoint());
}

TEST_F(GeuEdge, EqualityIgnoresTheSenseAndPoints) {
    geu_EdgeDescriptor a(edge, 1, true);
    geu_EdgeDescriptor b(&a);
    b.SetFlipCurveSense(true);
    b.SetPoint(gsl_Point(1, 1, 1));
    EXPECT_EQ(a, b);
    EXPECT_NE(a.EdgeUid(), b.EdgeUid());
    b.SetVertexIds(end, start);
    EXPECT_NE(a, b);
    geu_EdgeDescriptor c(a);
    c.SetEntityId({4242, 1});
    EXPECT_NE(a, c);
    c.Clear();
    EXPECT_TRUE(SameId(c.Vert1Id(), {0, 0}));
    EXPECT_FALSE(c.FlipCurveSense());
}

}  // namespace

}  // namespace CAE_TEST_FILE
