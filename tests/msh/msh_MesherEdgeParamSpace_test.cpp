// Mesher edges in a face's parameter space: conversion of the nodes, positions and lengths on
// the (u, v) polyline, the seam snaps and the period shifts that keep an edge continuous across
// a seam, and the world-space form on a face without one parameter space (type 6).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fixtures/vtp_models.h"
#include "gml/impl/gml_FaceGI.h"
#include "msh/impl/msh_MesherEdgeParamSpace.h"
#include "msh/impl/msh_MesherVertex.h"
#include "msh/impl/msh_PolyCurve.h"
#include "msh_line_coedges.h"

namespace CAE_TEST_FILE {

namespace {

using msh_test::ExpectNear;
using msh_test::LineSet;
using msh_test::Reason;
using msh_test::Take;
using D = std::vector<double>;

// A face over u in [0, 1] and v in [0, 2] whose parameters are the world x and y, x outside [0, 1]
// wrapped into it when the face has a u seam.
class SeamFace : public gml_FaceGI {
public:
    SeamFace(gml_GeometricModel& model, int type, bool uSeam, bool vSeam)
        : gml_FaceGI(model, cax_ENTITY{nullptr}), m_Type(type), m_USeam(uSeam), m_VSeam(vSeam) {}
    int Type() const override { return m_Type; }
    bool HasUSeam() const override { return m_USeam; }
    bool HasVSeam() const override { return m_VSeam; }
    void SurfParamRange(double& u0, double& u1, double& v0, double& v1) const override {
        u0 = 0;
        u1 = 1;
        v0 = 0;
        v1 = 2;
    }
    void EvaluateParameters(gsl_Point& uv, const gsl_Point& p) const override {
        const bool wrap = m_USeam && (p.X() < 0 || p.X() > 1);
        uv = gsl_Point(wrap ? p.X() - std::floor(p.X()) : p.X(), p.Y(), 0);
    }

private:
    int m_Type;
    bool m_USeam, m_VSeam;
};

struct Host {
    Host() {
        vtp_fixtures::Start();
        model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    }
    std::unique_ptr<gml_GeometricModel> model;
};

// Points at the given world x (y = 0.5, z = 3) with uniform parameters.
std::unique_ptr<msh_MesherEdgeParamSpace> EdgeAt(const gml_FaceGI& face, const D& xs, const msh_PolyCurve* curve = nullptr) {
    D pts, params;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        pts.insert(pts.end(), {xs[i], 0.5, 3.0});
        params.push_back(xs.size() > 1 ? double(i) / double(xs.size() - 1) : 0.0);
    }
    return std::make_unique<msh_MesherEdgeParamSpace>(&face, curve, pts.data(), params.data(), int(xs.size()), nullptr,
                                                      nullptr, true);
}

D Us(const msh_MesherEdge& e) {
    D out;
    for (int i = 0; i < e.NumNodes(); ++i) out.push_back(e.Nodes()[3 * i]);
    return out;
}

TEST(MshMesherEdgeParamSpace, ConvertsNodesAndMeasuresOnTheUVPolyline) {
    Host h;
    SeamFace face(*h.model, 1, true, false);
    auto e = EdgeAt(face, {2.25, 2.75});
    ASSERT_EQ(e->NumNodes(), 2);
    EXPECT_TRUE(e->ParamSpace());
    EXPECT_TRUE(e->HasUSeam());
    EXPECT_FALSE(e->HasVSeam());
    ExpectNear(D(e->Nodes(), e->Nodes() + 6), {0.25, 0.5, 0, 0.75, 0.5, 0});
    ExpectNear(Take(e->PositionAtParam(0.5), 3), {0.5, 0.5, 0});
    EXPECT_NEAR(e->Length(0, 1), 0.5, 1e-12);
    ExpectNear(Take(e->PositionAtParam(1 + 1e-9), 3), {0.75, 0.5, 0});
    for (double bad : {-1e-7, 1.01})
        EXPECT_EQ(Reason([&] { mem_Free(e->PositionAtParam(bad)); }), "msh_MesherEdge: parameter is out of range");
    double u0, u1, v0, v1;
    e->Ranges(u0, u1, v0, v1);
    ExpectNear({u0, u1, v0, v1}, {0, 1, 0, 2});
    // Range-end tests and setters.
    auto s = EdgeAt(face, {1.0 - 1e-7, 0.3});   // wraps to just below 1
    EXPECT_TRUE(s->StartOnUMax());
    EXPECT_FALSE(s->StartOnUMin());
    EXPECT_TRUE(s->IsOnUSeam(0));
    EXPECT_FALSE(s->IsOnUSeam(1));
    EXPECT_FALSE(s->IsOnUSeam(7));
    s->SetAllVToMax();
    EXPECT_TRUE(s->StartOnVMax() && s->EndOnVMax());
    s->SetAllUToMin();
    EXPECT_TRUE(s->EndOnUMin());
}

TEST(MshMesherEdgeParamSpace, MakesSeamCrossingsContinuous) {
    Host h;
    SeamFace face(*h.model, 1, true, false);
    struct Case {
        D u;
        bool fromStart;
        D want;
    };
    const std::vector<Case> cases = {
        {{0.9, 0.95, 0.02, 0.07}, true, {0.9, 0.95, 1.02, 1.07}},
        {{0.9, 0.95, 0.02, 0.07}, false, {-0.1, -0.05, 0.02, 0.07}},
        {{0.1, 0.05, 0.98, 0.9}, true, {0.1, 0.05, -0.02, -0.1}},
        {{0.2, 0.4, 0.6}, true, {0.2, 0.4, 0.6}},   // no jump
        {{0.5}, true, {0.5}},                       // one node: nothing
        // Two nodes, no curve: the sample lies between them.
        {{0.2, 0.6}, true, {0.2, 0.6}},
    };
    for (const Case& c : cases) {
        auto e = EdgeAt(face, c.u);
        if (c.fromStart)
            e->MakePosConsistentWithStart();
        else
            e->MakePosConsistentWithEnd();
        ExpectNear(Us(*e), c.want);
    }
    // A face without a seam shifts nothing.
    SeamFace plain(*h.model, 1, false, false);
    auto p = EdgeAt(plain, {0.9, 0.95, 0.02, 0.07});
    p->MakePosConsistentWithStart();
    ExpectNear(Us(*p), {0.9, 0.95, 0.02, 0.07});
}

TEST(MshMesherEdgeParamSpace, EachSeamDirectionShiftsByItsOwnPeriod) {
    Host h;
    SeamFace face(*h.model, 1, true, true);
    // v runs over [0, 2]: y 1.8, 1.9, 0.1 crosses the v seam, x the u seam the other way.
    const D pts = {0.1, 1.8, 0, 0.05, 1.9, 0, 0.9, 0.1, 0};
    const D params = {0, 0.5, 1};
    msh_MesherEdgeParamSpace e(&face, nullptr, pts.data(), params.data(), 3, nullptr, nullptr, true);
    e.MakePosConsistentWithStart();
    ExpectNear(D(e.Nodes(), e.Nodes() + 9), {0.1, 1.8, 0, 0.05, 1.9, 0, -0.1, 2.1, 0});
    msh_MesherEdgeParamSpace back(&face, nullptr, pts.data(), params.data(), 3, nullptr, nullptr, true);
    back.MakePosConsistentWithEnd();
    ExpectNear(D(back.Nodes(), back.Nodes() + 9), {1.1, -0.2, 0, 1.05, -0.1, 0, 0.9, 0.1, 0});
}

TEST(MshMesherEdgeParamSpace, TheCurveFormConvertsItsDistributedNodes) {
    Host h;
    LineSet L;
    SeamFace face(*h.model, 1, true, false);
    auto* line = L.Line(L.Vertex(), L.Vertex(), gsl_Point(2.25, 0.5, 3), gsl_Point(2.75, 0.5, 3), 0, 1);
    line->SeedUniform(2);
    msh_PolyCurve pc(*line);
    msh_MesherEdgeParamSpace e(&face, &pc, nullptr, nullptr, true);
    ASSERT_EQ(e.NumNodes(), 3);
    EXPECT_TRUE(e.ParamSpace());
    ExpectNear(D(e.Nodes(), e.Nodes() + 9), {0.25, 0.5, 0, 0.5, 0.5, 0, 0.75, 0.5, 0});
    EXPECT_NEAR(e.Length(0.5, 1), 0.25, 1e-12);
    ExpectNear(Take(e.PositionAtParam(0.25), 3), {0.375, 0.5, 0});
}

TEST(MshMesherEdgeParamSpace, TwoNodeEdgesFollowTheirCurveSample) {
    Host h;
    LineSet L;
    SeamFace face(*h.model, 1, true, false);
    const gml_VertexGI *A = L.Vertex(), *B = L.Vertex();
    // The curve runs from world x 0.9 over the seam; its point at 0.33 has u 0.97.
    auto* line = L.Line(A, B, gsl_Point(0.9, 0.5, 3), gsl_Point(0.9 + 0.07 / 0.33, 0.5, 3), 0, 1);
    line->SeedUniform(1);
    msh_PolyCurve pc(*line);
    double u1, v1, u2, v2;
    auto e = EdgeAt(face, {0.9, 0.1}, &pc);
    e->SampleInteriorUV(u1, v1, u2, v2);
    EXPECT_NEAR(u1, 0.97, 1e-9);
    e->MakePosConsistentWithStart();
    ExpectNear(Us(*e), {0.9, 1.1});
    auto back = EdgeAt(face, {0.9, 0.1}, &pc);
    back->MakePosConsistentWithEnd();
    ExpectNear(Us(*back), {-0.1, 0.1});
    // An edge along the seam (u 0 and 1 at its ends, sample on the seam): both ends equal.
    auto* onSeam = L.Line(A, B, gsl_Point(0, 0.2, 3), gsl_Point(0, 1.2, 3), 0, 1);
    onSeam->SeedUniform(1);
    msh_PolyCurve seam(*onSeam);
    for (bool fromStart : {true, false}) {
        auto s = EdgeAt(face, {0.0, 1.0}, &seam);
        if (fromStart)
            s->MakePosConsistentWithStart();
        else
            s->MakePosConsistentWithEnd();
        ExpectNear(Us(*s), fromStart ? D{0, 0} : D{1, 1});
    }
}

TEST(MshMesherEdgeParamSpace, SnapsEndsOnASeamToTheNeighboursSide) {
    Host h;
    SeamFace face(*h.model, 1, true, false);
    struct Case {
        D u;
        bool start;
        D want;
    };
    const std::vector<Case> cases = {
        {{1.0, 0.2}, true, {0.0, 0.2}},
        {{0.0, 0.8}, true, {1.0, 0.8}},
        {{0.4, 0.5}, true, {0.4, 0.5}},          // not on the seam
        {{0.3, 0.9, 0.0}, false, {0.3, 0.9, 1.0}},
        {{0.3, 0.1, 1.0}, false, {0.3, 0.1, 0.0}},
    };
    for (const Case& c : cases) {
        auto e = EdgeAt(face, c.u);
        if (c.start)
            e->SetStartPosAtSeam();
        else
            e->SetEndPosAtSeam();
        ExpectNear(Us(*e), c.want);
    }
}

TEST(MshMesherEdgeParamSpace, StaysInWorldSpaceOnAFaceOfSeveralSurfaces) {
    Host h;
    LineSet L;
    SeamFace face(*h.model, 6, true, true);
    const gml_VertexGI *A = L.Vertex(), *B = L.Vertex();
    auto* line = L.Line(A, B, gsl_Point(0, 0, 0), gsl_Point(4, 0, 0), 0, 4);
    line->Seed({0, 1, 4});
    msh_PolyCurve pc(*line);
    auto* va = new msh_MesherVertex(0, 0, 0);
    va->AddUse();   // the test's own
    {
        msh_MesherEdgeParamSpace e(&face, &pc, va, nullptr, true);
        ASSERT_EQ(e.NumNodes(), 3);
        EXPECT_FALSE(e.ParamSpace());
        EXPECT_FALSE(e.HasUSeam());
        EXPECT_EQ(va->UseCount(), 2);
        ExpectNear(D(e.Nodes(), e.Nodes() + 9), {0, 0, 0, 1, 0, 0, 4, 0, 0});
        // Positions come from the node polyline (parameters 0, 0.25, 1).
        ExpectNear(Take(e.PositionAtParam(0.125), 3), {0.5, 0, 0});
        double u0, u1, v0, v1;
        e.Ranges(u0, u1, v0, v1);
        ExpectNear({u0, u1, v0, v1}, {0, 0, 0, 0});
        // The point form holds nothing on such a face.
        const double pts[6] = {0, 0, 0, 1, 0, 0}, params[2] = {0, 1};
        msh_MesherEdgeParamSpace empty(&face, &pc, pts, params, 2, va, nullptr, true);
        EXPECT_EQ(empty.NumNodes(), 0);
        EXPECT_EQ(empty.Pc(), nullptr);
        EXPECT_EQ(empty.StartVertex(), nullptr);
        EXPECT_EQ(va->UseCount(), 2);
    }
    EXPECT_EQ(va->UseCount(), 1);
    // On a face with one parameter space the point form holds vertices and a copy of the curve.
    SeamFace plane(*h.model, 1, false, false);
    const double pts[6] = {0.25, 1, 0, 0.75, 1, 0}, params[2] = {0, 1};
    {
        msh_MesherEdgeParamSpace e(&plane, &pc, pts, params, 2, va, va, false);
        EXPECT_TRUE(e.ParamSpace());
        EXPECT_TRUE(e.Consistent());
        EXPECT_FALSE(e.MergeFlag());
        EXPECT_EQ(e.StartVertex(), va);
        EXPECT_EQ(va->UseCount(), 3);
        ASSERT_NE(e.Pc(), nullptr);
        EXPECT_NE(e.Pc(), &pc);
        ExpectNear(D(e.Nodes(), e.Nodes() + 6), {0.25, 1, 0, 0.75, 1, 0});
        ExpectNear(D(e.Parameters(), e.Parameters() + 2), {0, 1});
        // Positions and lengths stay on the (u, v) polyline, never on the curve.
        ExpectNear(Take(e.PositionAtParam(0.5), 3), {0.5, 1, 0});
        EXPECT_NEAR(e.Length(0, 1), 0.5, 1e-12);
    }
    EXPECT_EQ(va->UseCount(), 1);
    msh_MesherVertex::Release(va);
}

}  // namespace

}  // namespace CAE_TEST_FILE
