// Swept, extruded and revolved solids from two-dimensional meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme/impl/gme_Extrude2D.h"
#include "gme/impl/gme_Revolve2D.h"
#include "gme/impl/gme_Sweep2D.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

std::vector<int> Row(const bme_ElementClass* c, unsigned i) {
    const int* r = c->GetElemConnectivity(i);
    return std::vector<int>(r, r + c->NumNodesPerElem());
}

// Every element of the data over the nodes is sound (not inside out).
void ExpectNoneInverted(const bme_ElementData& ed, const bme_NodeData& nodes) {
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i)
            EXPECT_FALSE(gme_ElementIsInverted(cls->GetShape(), nodes, cls->GetElemConnectivity(i)))
                << cls->GetElemType().c_str() << " element " << i;
    }
}

// A unit quadrilateral at z = 0 with counter-clockwise (normal +z) or clockwise nodes.
std::unique_ptr<bme_Mesh> UnitQuad(bool ccw) {
    return tst_OneElement("S4R", ccw ? std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}
                                     : std::vector<float>{0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
}

TEST(gme_Sweep2D, QuadRowFollowsTheSweepDirection) {
    for (bool ccw : {true, false}) {
        auto src = UnitQuad(ccw);
        gme_Extrude2D ex(1);
        bme_NodeData out;
        ASSERT_TRUE(ex.GenerateNodes(src.get(), gsl_Vector(0, 0, 1), out));
        ex.SetSrcElemSense(src.get(), &out);
        std::unique_ptr<bme_ElementData> ed(ex.GenerateElements(src.get()));
        ASSERT_TRUE(ed);
        ASSERT_EQ(ed->GetNumClasses(), 1u);
        EXPECT_STREQ(ed->GetClass(0)->GetElemType().c_str(), "C3D8R");
        EXPECT_EQ(Row(ed->GetClass(0), 0),
                  ccw ? std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}) : std::vector<int>({0, 3, 2, 1, 4, 7, 6, 5}));
        ExpectNoneInverted(*ed, out);
        // The other order is inside out.
        const bool wrong[1] = {!ccw};
        std::unique_ptr<bme_ElementData> bad(ex.GenerateElements(wrong, src.get()));
        EXPECT_TRUE(gme_ElementIsInverted(bad->GetClass(0)->GetShape(), out, bad->GetClass(0)->GetElemConnectivity(0)));
    }
}

TEST(gme_Sweep2D, LayersOrderAndMixedClasses) {
    // A quad (nodes 0..3) and a triangle beside it (1, 4, 2), triangle class first.
    auto src = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0.5f, 0},
                           {{"S3", {1, 4, 2}}, {"S4R", {0, 1, 2, 3}}});
    gme_Extrude2D ex(3);
    bme_NodeData out;
    ASSERT_TRUE(ex.GenerateNodes(src.get(), gsl_Vector(0, 0, -3), out));
    EXPECT_EQ(out.GetNumNodes(), 20u);
    ex.SetSrcElemSense(src.get(), &out);
    std::unique_ptr<bme_ElementData> ed(ex.GenerateElements(src.get()));
    ASSERT_TRUE(ed);
    ASSERT_EQ(ed->GetNumClasses(), 2u);
    EXPECT_STREQ(ed->GetClass(0)->GetElemType().c_str(), "C3D6");
    EXPECT_STREQ(ed->GetClass(1)->GetElemType().c_str(), "C3D8R");
    EXPECT_EQ(ed->GetClass(0)->GetNumElems(), 3u);
    // Layer 0 first, then layer 1 shifted by N = 5.
    EXPECT_EQ(Row(ed->GetClass(1), 0), std::vector<int>({0, 3, 2, 1, 5, 8, 7, 6}));
    EXPECT_EQ(Row(ed->GetClass(1), 1), std::vector<int>({5, 8, 7, 6, 10, 13, 12, 11}));
    ExpectNoneInverted(*ed, out);
}

TEST(gme_Sweep2D, RefusesClassesThatMakeNothingAndKeepsSenseWithoutLayers) {
    auto src = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 0, 0, 1, 0.5f, 0, 0.5f, 1, 0, 0, 0.5f, 0},
                           {{"S8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    gme_Sweep2D sw(1);
    EXPECT_EQ(sw.GenerateElements(src.get()), nullptr);
    // n = 0: only layer 0 exists; the flags stay 1 and nothing past the nodes is read.
    auto quad = UnitQuad(false);
    gme_Extrude2D ex(0);
    bme_NodeData out;
    ASSERT_TRUE(ex.GenerateNodes(quad.get(), gsl_Vector(0, 0, 1), out));
    EXPECT_EQ(out.GetNumNodes(), 4u);
    ex.SetSrcElemSense(quad.get(), &out);
    ASSERT_NE(ex.SrcElemSense(), nullptr);
    EXPECT_EQ(ex.SrcElemSense()[0], 1);
}

TEST(gme_Extrude2D, LayerOffsets) {
    auto src = UnitQuad(true);
    struct Case {
        unsigned n;
        double dz;
        std::vector<float> z;  // z of every node per layer
    } cases[] = {{4, 2.0, {0, 0.5f, 1.0f, 1.5f, 2.0f}}, {3, 0.0, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        gme_Extrude2D ex(c.n);
        bme_NodeData out;
        ASSERT_TRUE(ex.GenerateNodes(src.get(), gsl_Vector(0, 0, c.dz), out));
        ASSERT_EQ(out.GetNumNodes(), 4u * (c.n + 1));
        for (unsigned j = 0; j <= c.n; ++j)
            for (unsigned i = 0; i < 4; ++i) {
                float p[3], q[3];
                out.GetNodalCoord(j * 4 + i, p);
                src->GetNodeData().GetNodalCoord(i, q);
                EXPECT_FLOAT_EQ(p[0], q[0]);
                EXPECT_FLOAT_EQ(p[2], c.z[j]);
            }
    }
}

// A 2 x 1 grid of quads in the xz plane (x from 0 to 2, z from 0 to 1); nodes 0, 3 on x = 0.
std::unique_ptr<gme_Mesh> Strip(bool ccw) {
    std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 1, 2, 0, 1};
    tst_ClassSpec spec{"S4R", {0, 1, 4, 3, 1, 2, 5, 4}};
    if (!ccw) spec.connectivity = {0, 3, 4, 1, 1, 4, 5, 2};
    return tst_GmeMesh(xyz, {spec});
}

TEST(gme_Revolve2D, FullRevolutionClosesOnLayerZero) {
    // The strip moved off the z axis: no axis node.
    auto src = tst_GmeMesh({1, 0, 0, 2, 0, 0, 1, 0, 1, 2, 0, 1}, {{"S4R", {0, 1, 3, 2}}});
    gme_Revolve2D rv(gsl_Vector(0, 0, 1), gsl_Point(0, 0, 0), 360.0, 8);
    bme_NodeData out;
    ASSERT_TRUE(rv.GenerateNodes(src.get(), out));
    EXPECT_EQ(out.GetNumNodes(), 4u + 7u * 4u);
    rv.SetSrcElemSense(src.get(), &out);
    std::unique_ptr<bme_ElementData> ed(rv.GenerateElements(src.get()));
    ASSERT_TRUE(ed);
    ASSERT_EQ(ed->GetNumElems(), 8u);
    const std::vector<int> last = Row(ed->GetClass(0), 7);
    for (int j = 4; j < 8; ++j) EXPECT_LT(last[j], 4);
    ExpectNoneInverted(*ed, out);

    gme_Revolve2D two(gsl_Vector(0, 0, 1), gsl_Point(0, 0, 0), 360.0, 2);
    bme_NodeData none;
    EXPECT_FALSE(two.GenerateNodes(src.get(), none));
    EXPECT_EQ(none.GetNumNodes(), 0u);
}

TEST(gme_Revolve2D, EdgeOnAxisMakesWedgesInEitherNodeOrder) {
    for (bool ccw : {true, false})
        for (double angle : {90.0, -90.0, 360.0}) {
            auto src = Strip(ccw);
            gme_Revolve2D rv(gsl_Vector(0, 0, 1), gsl_Point(0, 0, 0), angle, 4);
            bme_NodeData out;
            ASSERT_TRUE(rv.GenerateNodes(src.get(), out));
            EXPECT_EQ(rv.NumOffAxisNodes(), 4);
            const unsigned layers = angle == 360.0 ? 3u : 4u;
            EXPECT_EQ(out.GetNumNodes(), 6u + layers * 4u);  // axis nodes once
            rv.SetSrcElemSense(src.get(), &out);
            std::unique_ptr<bme_ElementData> ed(rv.GenerateElements(src.get()));
            ASSERT_TRUE(ed);
            ASSERT_EQ(ed->GetNumClasses(), 2u);
            EXPECT_STREQ(ed->GetClass(0)->GetElemType().c_str(), "C3D8R");
            EXPECT_STREQ(ed->GetClass(1)->GetElemType().c_str(), "C3D6");
            EXPECT_EQ(ed->GetClass(1)->GetNumElems(), 4u);
            for (unsigned i = 0; i < 4; ++i) {
                const std::vector<int> w = Row(ed->GetClass(1), i);
                EXPECT_TRUE((w[0] == 0 || w[0] == 3) && (w[3] == 0 || w[3] == 3));
            }
            ExpectNoneInverted(*ed, out);
        }
}

TEST(gme_Revolve2D, BadAxisContactsAreRefused) {
    const gsl_Vector z(0, 0, 1);
    struct Case {
        std::vector<float> xyz;
        tst_ClassSpec cls;
    } cases[] = {
        {{0, 0, 0, 1, 0, 0, 1, 0, 1}, {"S3", {0, 1, 2}}},                         // triangle corner on axis
        {{0, 0, 0, 1, 0, 0, 1, 0, 1, 0.5f, 0, 1}, {"S4R", {0, 1, 2, 3}}},         // one corner
        {{0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 1}, {"S4R", {0, 1, 2, 3}}},            // three corners
        {{0, 0, 0, 1, 0, 0.5f, 0, 0, 1, -1, 0, 0.5f}, {"S4R", {0, 1, 2, 3}}},     // diagonal corners
    };
    for (const Case& c : cases) {
        auto src = tst_GmeMesh(c.xyz, {c.cls});
        gme_Revolve2D rv(z, gsl_Point(0, 0, 0), 90.0, 3);
        bme_NodeData out;
        EXPECT_FALSE(rv.GenerateNodes(src.get(), out));
        EXPECT_EQ(out.GetNumNodes(), 0u);
        gme_Revolve2D rf(z, gsl_Point(0, 0, 0), 90.0, 3);
        bme_FEMFaceList faces(src.get());
        faces.SetAll();
        EXPECT_FALSE(rf.ValidElementsOnAxis(faces));
    }
    auto strip = Strip(true);
    gme_Revolve2D rv(z, gsl_Point(0, 0, 0), 90.0, 3);
    bme_FEMFaceList faces(strip.get());
    faces.SetAll();
    EXPECT_TRUE(rv.ValidElementsOnAxis(faces));
}

TEST(gme_Revolve2D, MixedClassesMergeWedgesAndTooManyClassesGiveNull) {
    // Triangle class first (off the axis), then the strip's quads.
    auto src = tst_GmeMesh({0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 1, 2, 0, 1, 3, 0, 0.5f},
                           {{"S3", {2, 6, 5}}, {"S4R", {0, 1, 4, 3, 1, 2, 5, 4}}});
    gme_Revolve2D rv(gsl_Vector(0, 0, 1), gsl_Point(0, 0, 0), 90.0, 2);
    bme_NodeData out;
    ASSERT_TRUE(rv.GenerateNodes(src.get(), out));
    rv.SetSrcElemSense(src.get(), &out);
    std::unique_ptr<bme_ElementData> ed(rv.GenerateElements(src.get()));
    ASSERT_TRUE(ed);
    ASSERT_EQ(ed->GetNumClasses(), 2u);
    EXPECT_STREQ(ed->GetClass(0)->GetElemType().c_str(), "C3D8R");
    EXPECT_STREQ(ed->GetClass(1)->GetElemType().c_str(), "C3D6");
    ASSERT_EQ(ed->GetClass(1)->GetNumElems(), 4u);
    // Quadrilateral-born wedges (axis nodes 0 and 3 first) come first.
    EXPECT_TRUE(Row(ed->GetClass(1), 0)[0] == 0 || Row(ed->GetClass(1), 0)[0] == 3);
    EXPECT_FALSE(Row(ed->GetClass(1), 2)[0] == 0 || Row(ed->GetClass(1), 2)[0] == 3);
    ExpectNoneInverted(*ed, out);
    // The element map: the triangle class comes first of two, so the wedge counter starts at the
    // quad class's count (2); the quad on the axis is the next wedge, the other the first hexahedron.
    EXPECT_EQ(rv.ElemMapAt(0), 2);
    EXPECT_EQ(rv.ElemMapAt(1), 3);
    EXPECT_EQ(rv.ElemMapAt(2), 0);
    EXPECT_EQ(rv.ElemMapAt(3), -1);

    auto three = tst_GmeMesh({1, 0, 0, 2, 0, 0, 2, 0, 1, 1, 0, 1, 3, 0, 0},
                             {{"S3", {0, 1, 2}}, {"S3", {0, 2, 3}}, {"S3", {1, 4, 2}}});
    gme_Revolve2D r3(gsl_Vector(0, 0, 1), gsl_Point(0, 0, 0), 90.0, 2);
    bme_NodeData o3;
    ASSERT_TRUE(r3.GenerateNodes(three.get(), o3));
    EXPECT_EQ(r3.GenerateElements(three.get()), nullptr);
    EXPECT_EQ(r3.ElemMapAt(0), -1);

    // Quads first: each counter runs from 0 over the classes in order.
    auto quadsFirst = tst_GmeMesh({0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 1, 2, 0, 1, 3, 0, 0.5f},
                                  {{"S4R", {0, 1, 4, 3, 1, 2, 5, 4}}, {"S3", {2, 6, 5}}});
    gme_Revolve2D rq(gsl_Vector(0, 0, 1), gsl_Point(0, 0, 0), 90.0, 2);
    bme_NodeData oq;
    ASSERT_TRUE(rq.GenerateNodes(quadsFirst.get(), oq));
    rq.SetSrcElemSense(quadsFirst.get(), &oq);
    std::unique_ptr<bme_ElementData> eq(rq.GenerateElements(quadsFirst.get()));
    ASSERT_TRUE(eq);
    EXPECT_EQ(rq.ElemMapAt(0), 0);   // the quad on the axis: first wedge
    EXPECT_EQ(rq.ElemMapAt(1), 0);   // first hexahedron
    EXPECT_EQ(rq.ElemMapAt(2), 1);   // the triangle: second wedge
}

TEST(gme_Revolve2D, AxisTests) {
    gme_Revolve2D rv(gsl_Vector(0, 0, 2), gsl_Point(0, 0, 0), 90.0, 2);
    EXPECT_TRUE(rv.IsPtOnAxis(1e-6, 0, 5));
    EXPECT_FALSE(rv.IsPtOnAxis(1e-4, 0, 5));
    // Node tolerance: scaled by the distance from the origin, clamped to [1e-12, 1e-4].
    auto far = tst_GmeMesh({0.005f, 0, 1000, 0.02f, 0, 1000, 1e-5f, 0, 0, 1e-7f, 0, 0}, {});
    EXPECT_TRUE(rv.IsNodeOnAxis(far.get(), 0));   // 2.5e-5 within 1e-4
    EXPECT_FALSE(rv.IsNodeOnAxis(far.get(), 1));  // 4e-4 beyond the clamp
    EXPECT_FALSE(rv.IsNodeOnAxis(far.get(), 2));  // 1e-10 beyond 1e-12
    EXPECT_TRUE(rv.IsNodeOnAxis(far.get(), 3));   // 1e-14 within 1e-12
    // After the source's validation the tolerance also follows its box: a small source far
    // from the origin (box diagonal 1e-3) keeps it near 1e-11.
    auto small = tst_GmeMesh({0, 0, 1000, 1e-3f, 0, 1000, 1e-5f, 0, 1000}, {});
    gme_Revolve2D rs(gsl_Vector(0, 0, 1), gsl_Point(0, 0, 0), 90.0, 2);
    EXPECT_TRUE(rs.IsNodeOnAxis(small.get(), 2));
    ASSERT_TRUE(rs.ValidElementsOnAxis(small.get()));
    EXPECT_FALSE(rs.IsNodeOnAxis(small.get(), 2));
    EXPECT_TRUE(rs.IsNodeOnAxis(small.get(), 0));
    // Segments across the axis in a plane through it, and on one side.
    auto across = tst_GmeMesh({-1, 0, 0, 1, 0, 1, 2, 0, 0}, {{"T3D2", {0, 1}}, {"T3D2", {1, 2}}});
    bme_FEMEdgeList e0(across.get()), e1(across.get());
    e0.Set(0);
    e1.Set(32);
    EXPECT_TRUE(rv.IntersectAxis(e0));
    EXPECT_FALSE(rv.IntersectAxis(e1));
}

}  // namespace

}  // namespace CAE_TEST_FILE
