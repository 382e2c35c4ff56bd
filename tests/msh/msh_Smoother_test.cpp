// The node smoother's position rules (candidates, step limit, bias) and its quality tests
// (acceptance table, element bounds, node move test). The entry points are tested in
// msh_SmootherEntry_test.cpp, the face and solid passes in msh_SmootherPasses_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "app/uti/uti_InterruptedException.h"
#include "cax/impl/cax_SeedControls.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "fixtures/vtp_models.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Smoother.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/msh_smooth_fixtures.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh_smoother_fixture.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using A = msh_SmootherTestAccess;
using namespace msh_smoother_fixture;
constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------------------- quality rules

TEST(SmootherQuality, AcceptanceTable) {
    struct Row {
        float oldDev, newDev, newAspect, oldAspect;
        bool relaxed, accepted;
    };
    const Row rows[] = {
        {69.9f, 77.1f, 2.0f, 2.0f, false, false},   // above 77 below an old 70
        {69.9f, 76.9f, 2.0f, 2.0f, false, true},    // ... within 1.33 times and 77
        {30.0f, 39.8f, 2.0f, 2.0f, false, true},    // within 1.33 times the old deviation
        {30.0f, 40.0f, 2.0f, 2.0f, false, false},   // beyond it
        {40.0f, 40.0f, 2.7f, 2.0f, false, false},   // aspect beyond 1.33 times
        {70.0f, 75.0f, 6.0f, 2.0f, false, true},    // old 70: aspect tripled, deviation + 5
        {70.0f, 75.1f, 2.0f, 2.0f, false, false},   // deviation beyond + 5
        {70.0f, 70.0f, 6.1f, 2.0f, false, false},   // aspect beyond 3 times
        {80.0f, 83.0f, 20.0f, 2.0f, false, true},   // old 80: 10 times, + 3
        {80.0f, 83.1f, 2.0f, 2.0f, false, false},
        {85.0f, 88.0f, 40.0f, 2.0f, false, true},   // old 85: 20 times, + 3
        {85.0f, 88.0f, 40.1f, 2.0f, false, false},
        {10.0f, 25.0f, 2.9f, 1.45f, true, true},    // relaxed, below 30: aspect up to 3 even doubled
        {10.0f, 25.0f, 3.2f, 1.45f, true, false},   // ... beyond 3 and 1.33 times
        {10.0f, 25.0f, 3.2f, 2.5f, true, true},     // ... within 1.33 times
        {10.0f, 30.0f, 2.9f, 1.45f, true, false},   // relaxed but not below 30: ordinary rules
        {-1.0f, -1.0f, -1.0f, -1.0f, false, false}, // no elements
        {-1.0f, -1.0f, -1.0f, -1.0f, true, true},   // no elements, relaxed
    };
    for (const Row& r : rows)
        EXPECT_EQ(msh_Smoother::QualityAcceptance(r.oldDev, r.newDev, r.newAspect, r.oldAspect, r.relaxed), r.accepted)
            << r.oldDev << " -> " << r.newDev << ", aspect " << r.oldAspect << " -> " << r.newAspect
            << (r.relaxed ? " relaxed" : "");
}

TEST(SmootherQuality, ElementBoundsAndDistortion) {
    const std::array<std::array<float, 2>, 5> aspect = {{{2.9f, 4.0f}, {3.0f, 3.6f}, {4.9f, 5.88f}, {5.0f, 5.75f}, {1.0f, 4.0f}}};
    for (const auto& r : aspect) EXPECT_NEAR(msh_Smoother::AspectBound(r[0]), r[1], 1e-5) << r[0];
    const std::array<std::array<float, 2>, 7> deviation = {
        {{0.0f, 60.0f}, {49.9f, 60.0f}, {50.0f, 60.0f}, {55.0f, 66.0f}, {65.0f, 74.75f}, {75.0f, 82.5f}, {85.0f, 88.4f}}};
    for (const auto& r : deviation) EXPECT_NEAR(msh_Smoother::DeviationBound(r[0]), r[1], 1e-4) << r[0];
    // One point in each piece of the distortion measure, and the piece limits.
    const std::array<std::array<float, 3>, 6> distortion = {{{0.2f, 0.5f, 0.8f},
                                                            {0.3333f, 0.0f, 0.49995f},
                                                            {0.5f, 0.1f, 0.7223f},
                                                            {0.8f, 0.0f, 0.915992f},
                                                            {0.8889f, 0.0f, 0.9666148f},
                                                            {1.0f, 0.25f, 1.2477f}}};
    for (const auto& r : distortion) EXPECT_NEAR(msh_Smoother::DistortionMeasure(r[0], r[1]), r[2], 1e-4) << r[0];
}

// --------------------------------------------------------------------- candidate rules

// Node 0 with three neighbours around it, joined by three triangles.
std::unique_ptr<msh_Mesh2D> ThreeValent(const gml_GeometricModel& block, NodeSpec centre, const float* degrees) {
    std::vector<NodeSpec> xy = {centre};
    for (int k = 0; k < 3; ++k)
        xy.push_back({5 + 2 * static_cast<float>(std::cos(degrees[k] * kPi / 180)),
                      5 + 2 * static_cast<float>(std::sin(degrees[k] * kPi / 180))});
    return BottomMesh(block, xy, "S3", 3, {0, 1, 2, 0, 2, 3, 0, 3, 1}, false);
}

void UseCoordinatesAsParams(msh_Smoother& s, const msh_Mesh& mesh) {
    for (unsigned n = 0; n < mesh.GetNumNodes(); ++n) {
        const float* c = mesh.GetNodeData().Coord(n);
        A::Node(s, n).param[0] = c[0];
        A::Node(s, n).param[1] = c[1];
    }
}

TEST_F(SmootherTest, ThreeValentAreaAndMeanRules) {
    msh_SurfaceData plane;
    plane.inPlaneXY = true;
    // Neighbours at 120 degrees: no 3-valent candidate. Three quadrilaterals around node 0 (over
    // three triangles the area-weighted centroid would be the neighbour mean itself).
    std::vector<NodeSpec> xy = {{5.3f, 5.2f}};
    for (float deg : {90.0f, 210.0f, 330.0f, 150.0f, 270.0f, 30.0f}) {
        const float r = deg == 150.0f || deg == 270.0f || deg == 30.0f ? 3.0f : 2.0f;
        xy.push_back({5 + r * static_cast<float>(std::cos(deg * kPi / 180)), 5 + r * static_cast<float>(std::sin(deg * kPi / 180))});
    }
    auto mesh = BottomMesh(*m_Block, xy, "S4R", 4, {0, 1, 4, 2, 0, 2, 5, 3, 0, 3, 6, 1}, false);
    msh_Smoother s(10, BASIC_SMOOTHING);
    A::Prepare(s, mesh.get());
    UseCoordinatesAsParams(s, *mesh);
    const msh_NodeData& nodes = *mesh->MshNodeData();
    A::Node(s, 0).areaRule = 1;
    // The area-weighted centroid of the quadrilaterals around the node.
    double sa = 0, su = 0, sv = 0;
    const int quads[3][4] = {{0, 1, 4, 2}, {0, 2, 5, 3}, {0, 3, 6, 1}};
    for (const auto& q : quads) {
        auto tri = [&](int i, int j, int k) {
            const float* p = nodes.Coord(q[i]);
            const float* a = nodes.Coord(q[j]);
            const float* b = nodes.Coord(q[k]);
            return std::fabs((a[0] - p[0]) * (b[1] - p[1]) - (b[0] - p[0]) * (a[1] - p[1])) / 2;
        };
        const double area = tri(0, 1, 2) + tri(0, 2, 3);
        double cu = 0, cv = 0;
        for (int k = 0; k < 4; ++k) {
            cu += nodes.Coord(q[k])[0] / 4;
            cv += nodes.Coord(q[k])[1] / 4;
        }
        sa += area;
        su += area * cu;
        sv += area * cv;
    }
    float u = 0, v = 0;
    ASSERT_TRUE(A::Candidate(s, *mesh, nodes, 0, plane, u, v));
    EXPECT_NEAR(u, su / sa, 1e-4);
    EXPECT_NEAR(v, sv / sa, 1e-4);
    EXPECT_GT(std::fabs(u - 5.0f), 1e-3);  // not the neighbour mean
    A::SetFallbackToArea(s, false);
    ASSERT_TRUE(A::Candidate(s, *mesh, nodes, 0, plane, u, v));
    EXPECT_NEAR(u, 5.0, 1e-5);
    EXPECT_NEAR(v, 5.0, 1e-5);
    // areaRule 0: the neighbour mean whatever the angles.
    A::SetFallbackToArea(s, true);
    A::Node(s, 0).areaRule = 0;
    ASSERT_TRUE(A::Candidate(s, *mesh, nodes, 0, plane, u, v));
    EXPECT_NEAR(u, 5.0, 1e-5);

    // The 3-valent rule: two wide angles (above 140) move the node a third of the way away from
    // the neighbour between them, one wide angle a third of the way toward the neighbour opposite.
    struct Case {
        float degrees[3];
        unsigned neighbour;  // node 1, 2 or 3 (at degrees[0], [1], [2])
        float step;
    };
    const Case cases[] = {
        {{0, 150, 300}, 2, -0.333f},  // 150, 150 and 60: away from the neighbour at 150 degrees
        {{0, 100, 260}, 1, 0.333f},   // 100, 160 and 100: toward the neighbour at 0 degrees
    };
    for (const Case& c : cases) {
        auto star = ThreeValent(*m_Block, {5, 5}, c.degrees);
        msh_Smoother w(10, BASIC_SMOOTHING);
        A::Prepare(w, star.get());
        UseCoordinatesAsParams(w, *star);
        A::Node(w, 0).areaRule = 1;
        ASSERT_TRUE(A::Candidate(w, *star, *star->MshNodeData(), 0, plane, u, v)) << c.degrees[1];
        const float* q = star->GetNodeData().Coord(c.neighbour);
        EXPECT_NEAR(u, 5 + c.step * (q[0] - 5), 1e-4) << c.degrees[1];
        EXPECT_NEAR(v, 5 + c.step * (q[1] - 5), 1e-4) << c.degrees[1];
    }
}

TEST_F(SmootherTest, SeamMeanStaysOnTheRightSide) {
    auto sheet = vtp_fixtures::ModelOf(vtp_fixtures::SeamedSheetBody());
    ASSERT_TRUE(sheet);
    const gml_FaceGI* cylinder = sheet->GetFace(1);
    ASSERT_TRUE(cylinder);
    msh_SurfaceData surface;
    A::SetSurface(cylinder, surface);
    ASSERT_TRUE(surface.hasSeam);
    ASSERT_FALSE(surface.inPlaneXY);
    const int axis = surface.seamU ? 0 : 1;
    const float lo = axis == 0 ? surface.uMin : surface.vMin, hi = axis == 0 ? surface.uMax : surface.vMax;
    EXPECT_NEAR(hi - lo, 2 * kPi, 1e-4);

    const float even[] = {90, 210, 330};
    auto mesh = ThreeValent(*m_Block, {5, 5}, even);
    msh_Smoother s(10, BASIC_SMOOTHING);
    A::Prepare(s, mesh.get());
    const float across[4] = {lo + 0.05f, hi - 0.03f, lo + 0.2f, lo + 0.3f};
    for (unsigned n = 0; n < 4; ++n) {
        A::Node(s, n).param[axis] = across[n];
        A::Node(s, n).param[1 - axis] = 1.0f + 0.1f * n;
    }
    float uv[2] = {0, 0};
    ASSERT_TRUE(A::Candidate(s, *mesh, *mesh->MshNodeData(), 0, surface, uv[0], uv[1]));
    // Unwrapped: hi - 0.03, hi + 0.2, hi + 0.3, mean hi + 0.1567, wrapped back to lo + 0.1567.
    EXPECT_NEAR(uv[axis], lo + (-0.03f + 0.2f + 0.3f) / 3, 1e-4);
    EXPECT_NEAR(uv[1 - axis], 1.2f, 1e-5);
    // A mean left inside the range is not wrapped.
    A::Node(s, 1).param[axis] = hi - 0.9f;
    A::Node(s, 2).param[axis] = lo + 0.1f;
    A::Node(s, 3).param[axis] = hi - 0.6f;
    ASSERT_TRUE(A::Candidate(s, *mesh, *mesh->MshNodeData(), 0, surface, uv[0], uv[1]));
    EXPECT_NEAR(uv[axis], hi + (-0.9f + 0.1f - 0.6f) / 3, 1e-4);
    // Neighbours away from the seam: the plain mean.
    for (unsigned n = 0; n < 4; ++n) A::Node(s, n).param[axis] = lo + 2.0f + 0.1f * n;
    ASSERT_TRUE(A::Candidate(s, *mesh, *mesh->MshNodeData(), 0, surface, uv[0], uv[1]));
    EXPECT_NEAR(uv[axis], lo + 2.2f, 1e-5);
}

// --------------------------------------------------------------- coedge rules on seeds

// Gives the coedge's edge a user seed property and the coedge a density from it.
dns_EdgeDensity* SeedEdge(const gml_CoedgeGI* coedge, const cax_SeedControls& seed) {
    if (msh_smooth_fixtures::SetEdgeSeed(coedge->CaxRepresentation(), seed) != 0) return nullptr;
    auto* density = new dns_EdgeDensity(coedge);
    density->ApplyToEdge();
    return density;
}

TEST_F(SmootherTest, StepLimitAndBiasRatio) {
    const gml_FaceGI* bottom = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 0));
    gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), bottom);
    if (!c) c = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(10, 0, 0), gsl_Point(0, 0, 0), bottom);
    ASSERT_TRUE(c);
    gml_CoedgeGI* partner = c->NextOnEdge();
    ASSERT_TRUE(partner && partner != c);
    gsl_Point range;
    c->ParameterRange(range);
    double length = std::fabs(range.Y() - range.X());
    bool biased = true;
    EXPECT_EQ(msh_Smoother::StepLimit(c), 0.0);  // no density
    EXPECT_EQ(msh_Smoother::BiasRatio(c, biased), 1.0);
    EXPECT_FALSE(biased);

    dns_EdgeDensity* uniform = SeedEdge(c, cax_SeedControls(4, SEED_FREE, USER_CREATOR));
    ASSERT_TRUE(uniform);
    EXPECT_NEAR(msh_Smoother::StepLimit(c), length / 12, 1e-9);
    EXPECT_EQ(msh_Smoother::BiasRatio(c, biased), 1.0);  // not biased
    EXPECT_FALSE(biased);
    uniform->SetIntproNumElem(5);
    EXPECT_NEAR(msh_Smoother::StepLimit(partner), length / 15, 1e-9);  // found through the partner
    delete uniform;

    // Each seeding on an edge of its own (a seed property is created once per edge).
    auto edgeOf = [&](gsl_Point a, gsl_Point b) {
        gml_CoedgeGI* e = vtp_fixtures::CoedgeFromTo(*m_Block, a, b, bottom);
        return e ? e : vtp_fixtures::CoedgeFromTo(*m_Block, b, a, bottom);
    };
    c = edgeOf(gsl_Point(10, 0, 0), gsl_Point(10, 10, 0));
    ASSERT_TRUE(c);
    partner = c->NextOnEdge();
    c->ParameterRange(range);
    length = std::fabs(range.Y() - range.X());
    dns_EdgeDensity* strong = SeedEdge(c, cax_SeedControls(5, 4.0, SEED_FREE, USER_CREATOR));
    ASSERT_TRUE(strong);
    const double q = strong->GetUserQd();
    ASSERT_GT(std::fabs(q - 1), 0.1);
    // A third of the smallest interval of a geometric progression of n intervals over L.
    const double qq = std::max(q, 1 / q);
    double sum = 0;
    for (int k = 0; k < strong->IntproNumElem(); ++k) sum += std::pow(qq, k);
    EXPECT_NEAR(msh_Smoother::StepLimit(c), length / sum / 3, 1e-9);
    // The ratio is inverted on the coedge that runs against its curve.
    const double here = msh_Smoother::BiasRatio(c, biased);
    EXPECT_TRUE(biased);
    const double there = msh_Smoother::BiasRatio(partner, biased);
    EXPECT_TRUE(biased);
    EXPECT_NE(c->IncreasingParameter(), partner->IncreasingParameter());
    EXPECT_NEAR(here * there, 1.0, 1e-9);
    EXPECT_NEAR(c->IncreasingParameter() ? here : there, q, 1e-9);
    strong->SetIntproNumElem(1);
    EXPECT_NEAR(msh_Smoother::StepLimit(c), length / 3, 1e-9);  // one element: L / 3
    delete strong;

    // A nearly even biased seeding (|q - 1| <= 0.1) takes L / (3 n).
    c = edgeOf(gsl_Point(10, 10, 0), gsl_Point(0, 10, 0));
    ASSERT_TRUE(c);
    c->ParameterRange(range);
    length = std::fabs(range.Y() - range.X());
    dns_EdgeDensity* gentle = SeedEdge(c, cax_SeedControls(4, 1.05, SEED_FREE, USER_CREATOR));
    ASSERT_TRUE(gentle);
    if (std::fabs(gentle->GetUserQd() - 1) <= 0.1) {
        EXPECT_NEAR(msh_Smoother::StepLimit(c), length / (3 * gentle->IntproNumElem()), 1e-9);
    }
    delete gentle;
}

TEST_F(SmootherTest, EdgeCandidatesAndTheStepMargin) {
    auto mesh = DistortedGrid(*m_Block);
    const auto* face = static_cast<const msh_DiscreteFace*>(mesh->Dfl()->DEntity(0));
    msh_Smoother s(10, BASIC_SMOOTHING);
    A::Prepare(s, mesh.get());
    UseCoordinatesAsParams(s, *mesh);
    const gml_FaceGI* bottom = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 0));
    gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), bottom);
    if (!c) c = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(10, 0, 0), gsl_Point(0, 0, 0), bottom);
    ASSERT_TRUE(c);
    // A biased user seeding of ratio 1: midway in coedge parameter between the chain neighbours.
    dns_EdgeDensity* even = SeedEdge(c, cax_SeedControls(4, 1.0, SEED_FREE, USER_CREATOR));
    ASSERT_TRUE(even);
    bool biased = false;
    const double ratio = msh_Smoother::BiasRatio(c, biased);
    ASSERT_TRUE(biased);
    ASSERT_NEAR(ratio, 1.0, 1e-12);
    A::Node(s, 0).param[0] = 1.0f;  // chain neighbours along y = 0 at x = 1 and x = 6
    A::Node(s, 2).param[0] = 6.0f;
    float u = 0, v = 0;
    ASSERT_TRUE(A::EdgeCandidate(s, face, c, biased, ratio, 1, 0, 2, u, v));
    const double tMid = (c->EvaluateParameter(gsl_Point(1, 0, 0)) + c->EvaluateParameter(gsl_Point(6, 0, 0))) / 2;
    EXPECT_NEAR(c->EvaluateParameter(gsl_Point(u, v, 0)), tMid, 1e-5);
    EXPECT_NEAR(u, 3.5, 1e-5);
    EXPECT_NEAR(v, 0.0, 1e-5);
    delete even;
    // Not biased: the mean of the chain neighbours and the face's own neighbours; without the
    // face, of the chain neighbours alone.
    ASSERT_TRUE(A::EdgeCandidate(s, nullptr, c, false, 1.0, 1, 0, 2, u, v));
    EXPECT_NEAR(u, 3.5, 1e-5);
    ASSERT_TRUE(A::EdgeCandidate(s, face, c, false, 1.0, 1, 0, 2, u, v));
    const float* inner = mesh->GetNodeData().Coord(6);  // node 1's neighbour inside the face
    EXPECT_NEAR(u, (1.0f + 6.0f + inner[0]) / 3, 1e-4);
    EXPECT_NEAR(v, (0.0f + 0.0f + inner[1]) / 3, 1e-4);

    gsl_Point range;
    c->ParameterRange(range);
    const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
    const double step = (hi - lo) / 12;
    const bool forward = c->EvaluateParameter(gsl_Point(1, 0, 0)) < c->EvaluateParameter(gsl_Point(9, 0, 0));
    const float nearStart = forward ? 0.5f : 9.5f, beyondStart = forward ? 0.2f : 9.8f;
    gsl_Point foot;
    double t = 0;
    // Within the step limit of an end, a candidate outside the margin gives nothing.
    A::Node(s, 1).param[0] = nearStart;
    EXPECT_FALSE(A::Project(s, c, 1, beyondStart, 0, step, foot, t));
    // Toward the middle it stands.
    ASSERT_TRUE(A::Project(s, c, 1, forward ? 0.7f : 9.3f, 0, step, foot, t));
    EXPECT_NEAR(foot.X(), forward ? 0.7 : 9.3, 1e-5);
    // From the middle, a candidate past the margin is held at the step limit from the end, and so
    // is its foot point, also for a candidate beyond the end of the edge.
    A::Node(s, 1).param[0] = 5.0f;
    for (float beyond : {beyondStart, forward ? -3.0f : 13.0f}) {
        ASSERT_TRUE(A::Project(s, c, 1, beyond, 0, step, foot, t));
        EXPECT_NEAR(t, lo + step, 1e-6) << beyond;
        EXPECT_NEAR(c->EvaluateParameter(foot), lo + step, 1e-6) << beyond;
        EXPECT_NEAR(foot.X(), forward ? 10.0 / 12 : 10 - 10.0 / 12, 1e-5) << beyond;
    }
}

// ----------------------------------------------------------------------- node move test

TEST_F(SmootherTest, NodeMoveTestAllowsTwoPerCentOfDistortion) {
    const float even[] = {90, 210, 330};
    auto mesh = ThreeValent(*m_Block, {5, 5}, even);
    const bme_ElementData& elements = mesh->GetElementData();
    msh_NodeData work(*mesh->MshNodeData());
    work.SetNodalCoord(0, 5.25f, 5.1f, 0.0f);  // the trial position of node 0
    gme_MeshQualityEvaluator probe(elements);
    float newDev = 0, newD = 0, newE = 0;
    for (unsigned e = 0; e < 3; ++e) {
        float out[5];
        const float aspect = probe.EvaluateAspectRatio(e, work, 3);
        const float dev = probe.EvaluateAngDevAtNodesTri(e, 0, work, out);
        newDev = std::max(newDev, dev);
        newD = std::max(newD, dev / 60);
        newE = std::max(newE, 1 - 1 / aspect);
    }
    ASSERT_LT(newDev, 78.0f);  // the bounds of the old deviation stay above it
    const float after = msh_Smoother::DistortionMeasure(newD, newE);
    struct Row {
        float rise;
        bool accepted;
    };
    for (Row r : {Row{1.03f, false}, Row{1.01f, true}}) {
        // Old measures: a worse deviation (the move improves it) and an aspect ratio that makes
        // the new distortion `rise` times the old.
        const float oldDev = newDev + 1.0f;
        const float oldE = after / r.rise - msh_Smoother::DistortionMeasure(oldDev / 60, 0);
        ASSERT_GT(oldE, 0.0f);
        ASSERT_LT(oldE, newE);
        const float oldAspect = 1 / (1 - oldE);
        msh_Smoother s(10, CONTROLLED_SMOOTHING);
        A::Prepare(s, mesh.get());
        gme_MeshQualityEvaluator evaluator(elements);
        evaluator.UpdateQualityMetrics(*mesh->MshNodeData(), MQM_ASPECT_RATIO, 3);
        evaluator.UpdateAngDevAtNodes(*mesh->MshNodeData());
        for (unsigned e = 0; e < 3; ++e) {
            evaluator.SetAspectRatio(e, oldAspect);
            evaluator.SetAngularDeviation(e, oldDev);
        }
        A::SetBounds(s, evaluator, 3);
        std::vector<float> aspects(6), deviations(30);
        EXPECT_EQ(A::MoveTest(s, work, elements, 0, evaluator, aspects, deviations), r.accepted) << r.rise;
        // Accepted moves store the new measures; refused ones leave the old.
        for (unsigned e = 0; e < 3; ++e) {
            if (r.accepted)
                EXPECT_NEAR(evaluator.AspectRatio()[e], probe.EvaluateAspectRatio(e, work, 3), 1e-5);
            else
                EXPECT_FLOAT_EQ(evaluator.AspectRatio()[e], oldAspect);
        }
    }
}

TEST_F(SmootherTest, BoundsOnlyDecrease) {
    const float even[] = {90, 210, 330};
    auto mesh = ThreeValent(*m_Block, {5, 5}, even);
    msh_Smoother s(10, CONTROLLED_SMOOTHING);
    A::Prepare(s, mesh.get());
    gme_MeshQualityEvaluator evaluator(mesh->GetElementData());
    evaluator.UpdateQualityMetrics(*mesh->MshNodeData(), MQM_ASPECT_RATIO, 3);
    evaluator.UpdateQualityMetrics(*mesh->MshNodeData(), MQM_ANGULAR_DEVIATION, 3);
    evaluator.SetAspectRatio(0, 10.0f);
    evaluator.SetAngularDeviation(0, 85.0f);
    A::SetBounds(s, evaluator, 3);
    EXPECT_FLOAT_EQ(A::AspectBoundOf(s, 0), 11.5f);
    EXPECT_NEAR(A::DeviationBoundOf(s, 0), 88.4f, 1e-4);
    struct Step {
        float aspect, deviation, aspectBound, deviationBound;
    };
    const Step steps[] = {
        {4.0f, 55.0f, 4.8f, 66.0f},  // better measures lower the bounds
        {9.0f, 80.0f, 4.8f, 66.0f},  // worse ones leave them
        {2.0f, 20.0f, 4.0f, 60.0f},
    };
    for (const Step& st : steps) {
        evaluator.SetAspectRatio(0, st.aspect);
        evaluator.SetAngularDeviation(0, st.deviation);
        A::LowerBounds(s, 0, evaluator);
        EXPECT_NEAR(A::AspectBoundOf(s, 0), st.aspectBound, 1e-5) << st.aspect;
        EXPECT_NEAR(A::DeviationBoundOf(s, 0), st.deviationBound, 1e-4) << st.deviation;
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
