// The node smoother's entry points, its position rules (candidates, step limit, bias) and its
// quality tests (acceptance table, element bounds, node move test). The face and solid passes
// are tested in msh_SmootherPasses_test.cpp.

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
#include "msh_test_support.h"

// Reaches the smoother's working state and rules.
class msh_SmootherTestAccess {
public:
    static void Prepare(msh_Smoother& s, const msh_Mesh* mesh) {
        s.m_Connectivity.Release();
        s.m_Connectivity.BuildNeighbours(mesh);
        s.BuildElementRows(mesh);
        s.Prepare(mesh);
    }
    static msh_SmoothNode& Node(msh_Smoother& s, unsigned n) { return s.m_Nodes[n]; }
    static void SetFallbackToArea(msh_Smoother& s, bool on) { s.m_FallbackToArea = on; }
    static bool Candidate(msh_Smoother& s, const msh_Mesh& mesh, const msh_NodeData& nodes, unsigned node,
                          const msh_SurfaceData& surface, float& u, float& v) {
        return s.EvaluateSmoothedPos2D(mesh.GetElementData(), nodes, node, surface, u, v);
    }
    static bool EdgeCandidate(msh_Smoother& s, const msh_DiscreteFace* face, const gml_CoedgeGI* coedge, bool biased,
                              double ratio, unsigned node, unsigned previous, unsigned next, float& u, float& v) {
        msh_SurfaceData plane;
        plane.inPlaneXY = true;
        return s.EvaluateSmoothedPos2DAtEdge(face, coedge, true, biased, ratio, node, previous, next, plane, u, v);
    }
    static bool Project(msh_Smoother& s, const gml_CoedgeGI* coedge, unsigned node, float u, float v, double step,
                        gsl_Point& foot, double& t) {
        return s.ProjectOntoEdge(nullptr, coedge, true, node, u, v, step, foot, t);
    }
    static void SetSurface(const gml_FaceGI* face, msh_SurfaceData& surface) {
        msh_Smoother::SetSurfaceData(face, msh_Smoother::IsFaceIn2DSpace(face), surface);
    }
    static void SetBounds(msh_Smoother& s, const gme_MeshQualityEvaluator& e, unsigned n) { s.SetElementBounds(e, n); }
    static void LowerBounds(msh_Smoother& s, unsigned node, const gme_MeshQualityEvaluator& e) {
        s.LowerElementBounds(node, e);
    }
    static float AspectBoundOf(const msh_Smoother& s, unsigned e) { return s.m_AspectBound[e]; }
    static float DeviationBoundOf(const msh_Smoother& s, unsigned e) { return s.m_DeviationBound[e]; }
    static bool MoveTest(msh_Smoother& s, const msh_NodeData& work, const bme_ElementData& elements, unsigned node,
                         gme_MeshQualityEvaluator& e, std::vector<float>& aspects, std::vector<float>& deviations) {
        return s.NodeMoveTest(work, elements, node, e, aspects.data(), deviations.data());
    }
    static bool MapsBuilt(const msh_Smoother& s) { return !s.m_VertexIndexMap.empty(); }
    static std::size_t BoundCount(const msh_Smoother& s) { return s.m_AspectBound.size(); }
};

namespace CAE_TEST_FILE {

namespace {

using A = msh_SmootherTestAccess;
constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------------------------ fixtures

struct NodeSpec {
    float x, y;
};

// A mesh of the block's bottom face (z = 0, worked on in x and y): nodes, one class of elements,
// discrete vertices on the nodes at block corners, one domain discrete face of every node and
// element, and with `coedges` one discrete coedge per bottom edge holding the nodes on it.
std::unique_ptr<msh_Mesh2D> BottomMesh(const gml_GeometricModel& block, const std::vector<NodeSpec>& xy,
                                       const char* type, unsigned perElement, std::vector<int> rows,
                                       bool coedges = true) {
    auto* nodes = new msh_NodeData(static_cast<unsigned>(xy.size()), 2.0);
    auto onEdge = [](NodeSpec p) { return p.y == 0 || p.y == 10 || p.x == 0 || p.x == 10; };
    auto atCorner = [](NodeSpec p) { return (p.x == 0 || p.x == 10) && (p.y == 0 || p.y == 10); };
    for (NodeSpec p : xy)
        nodes->Append(p.x, p.y, 0.0f, atCorner(p) ? ON_VERTEX : onEdge(p) && coedges ? ON_EDGE : INTERNAL);
    const auto count = static_cast<unsigned>(rows.size() / perElement);
    bme_ElementClass* classes[] = {new bme_ElementClass(type, perElement, std::move(rows))};
    auto mesh = std::make_unique<msh_Mesh2D>(0u, nodes, new bme_ElementData(1, classes), nullptr, 3);
    (void)count;
    auto* dvl = new msh_DiscreteVertexArray();
    for (unsigned i = 0; i < xy.size(); ++i)
        if (atCorner(xy[i]))
            if (gml_VertexGI* v = vtp_fixtures::VertexAt(block, gsl_Point(xy[i].x, xy[i].y, 0)))
                dvl->Append(new msh_DiscreteVertex(i, v));
    mesh->SetDvl(dvl);
    const gml_FaceGI* bottom = vtp_fixtures::FaceContaining(block, gsl_Point(5, 5, 0));
    auto* dfl = new msh_DiscreteFaceArray();
    dfl->Append(new msh_DiscreteFace(mesh.get(), bottom));
    mesh->SetDfl(dfl);
    auto* dcel = new msh_DiscreteCoedgeArray();
    const std::array<std::array<float, 4>, 4> sides = {{{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}}};
    for (const auto& s : sides) {
        if (!coedges) break;
        const gsl_Point a(s[0], s[1], 0), b(s[2], s[3], 0);
        gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(block, a, b, bottom);
        if (!c) c = vtp_fixtures::CoedgeFromTo(block, b, a, bottom);
        if (!c) continue;
        gsl_Point start;
        c->StartPoint(start);
        std::vector<std::pair<double, unsigned>> on;
        for (unsigned i = 0; i < xy.size(); ++i) {
            const double along = (xy[i].x - s[0]) * (s[2] - s[0]) + (xy[i].y - s[1]) * (s[3] - s[1]);
            const double across = (xy[i].x - s[0]) * (s[3] - s[1]) - (xy[i].y - s[1]) * (s[2] - s[0]);
            if (std::fabs(across) < 1e-6 && along > -1e-6 && along < 100 + 1e-6)
                on.push_back({gsl_Point(xy[i].x, xy[i].y, 0).GetDistance(start), i});
        }
        std::sort(on.begin(), on.end());
        std::vector<unsigned> chain, elements;
        for (const auto& p : on) chain.push_back(p.second);
        const bme_ElementData& data = mesh->GetElementData();
        for (std::size_t k = 0; k + 1 < chain.size(); ++k)
            for (unsigned e = 0; e < data.GetNumElems(); ++e) {
                const int* row = data.GetElemConnectivity(e);
                bool hasA = false, hasB = false;
                for (unsigned j = 0; j < perElement; ++j) {
                    hasA = hasA || row[j] == static_cast<int>(chain[k]);
                    hasB = hasB || row[j] == static_cast<int>(chain[k + 1]);
                }
                if (hasA && hasB) {
                    elements.push_back(e);
                    break;
                }
            }
        auto* dc = new msh_DiscreteCoedge(c, static_cast<unsigned>(chain.size()), static_cast<unsigned>(elements.size()),
                                          chain.data(), elements.data(), true);
        dc->ResetEdgeCodes(data);
        dcel->Append(dc);
    }
    mesh->SetDcel(dcel);
    return mesh;
}

// A 4 x 4 quadrilateral grid over the bottom face with its interior nodes pushed off the grid.
std::unique_ptr<msh_Mesh2D> DistortedGrid(const gml_GeometricModel& block, bool coedges = true) {
    std::vector<NodeSpec> xy;
    const int n = 4;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            float x = 2.5f * i, y = 2.5f * j;
            if (i > 0 && i < n && j > 0 && j < n) {
                x += ((i * 7 + j * 3) % 5 - 2) * 0.35f;
                y += ((i * 3 + j * 5) % 5 - 2) * 0.35f;
            }
            xy.push_back({x, y});
        }
    std::vector<int> rows;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            rows.insert(rows.end(), {a, a + 1, a + n + 2, a + n + 1});
        }
    return BottomMesh(block, xy, "S4R", 4, rows, coedges);
}

std::vector<float> CoordsOf(const bme_Mesh& mesh) {
    const float* c = mesh.GetNodeData().GetCoordArray();
    return std::vector<float>(c, c + 3 * mesh.GetNumNodes());
}

float MaxShift(const std::vector<float>& a, const std::vector<float>& b) {
    float m = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

// A face object of the model that reports surface type 6 (a virtual face over faces of several
// surfaces) and stands for no kernel face.
class MixedFace : public gml_FaceGI {
public:
    explicit MixedFace(gml_GeometricModel& model) : gml_FaceGI(model, cax_ENTITY{nullptr}) {}
    int Type() const override { return 6; }
};

class SmootherTest : public msh_test::BlockTest {};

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

// ---------------------------------------------------------------------------- entry points

TEST_F(SmootherTest, FewNodesAndNullMeshes) {
    // A triangle of three vertex nodes and one free node: 4 nodes.
    auto make = [&] {
        return BottomMesh(*m_Block, {{4.0f, 3.0f}, {0, 0}, {10, 0}, {0, 10}}, "S3", 3, {1, 2, 0, 2, 3, 0, 3, 1, 0},
                          false);
    };
    for (unsigned method : {0u, 1u}) {
        auto mesh = make();
        const std::vector<float> before = CoordsOf(*mesh);
        msh_Smoother s(10, static_cast<msh_SmoothingMethod>(method));
        s.Smooth(mesh.get());
        EXPECT_EQ(CoordsOf(*mesh), before) << method;
        s.Smooth(static_cast<const msh_Mesh2D*>(nullptr));
        s.Smooth(static_cast<const msh_Mesh3D*>(nullptr));
        omu_ObjVarray<gml_GeometricComponent> none;
        s.Smooth(static_cast<const msh_Mesh*>(nullptr), none);
        // The component list has no minimum: the free node moves, the vertex nodes stay.
        omu_ObjVarray<gml_GeometricComponent> listed;
        listed.append(const_cast<gml_FaceGI*>(static_cast<msh_DiscreteFace*>(mesh->Dfl()->DEntity(0))->GFace()));
        s.Smooth(mesh.get(), listed);
        const float* free = mesh->GetNodeData().Coord(0);
        EXPECT_GT(std::hypot(free[0] - 4.0f, free[1] - 3.0f), 0.05f) << method;
        EXPECT_GT(free[0], 0.0f);
        EXPECT_GT(free[1], 0.0f);
        EXPECT_LT(free[0] + free[1], 10.0f);
        EXPECT_FALSE(s.MoveVertices());
        for (unsigned n = 1; n < 4; ++n) EXPECT_EQ(mesh->GetNodeData().Coord(n)[0], before[3 * n]) << n;
    }
    // A solid of four nodes is left alone.
    auto* nodes = new msh_NodeData(4, 2.0);
    for (const auto& p : std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, 0.3f}})
        nodes->Append(p[0], p[1], p[2], INTERNAL);
    bme_ElementClass* classes[] = {new bme_ElementClass("C3D4", 4, {0, 1, 2, 3})};
    msh_Mesh3D tet(0u, nodes, new bme_ElementData(1, classes), nullptr);
    const std::vector<float> before = CoordsOf(tet);
    msh_Smoother s(10, BASIC_SMOOTHING);
    s.Smooth(&tet);
    EXPECT_EQ(CoordsOf(tet), before);
}

TEST_F(SmootherTest, MapsAndSearchesGiveOneResult) {
    // 63 and 64 discrete vertices: the extra ones name block vertices off the face and hold a
    // corner node, so only the way of looking them up differs.
    std::vector<float> results[2];
    for (int k = 0; k < 2; ++k) {
        auto mesh = DistortedGrid(*m_Block);
        const unsigned corners = mesh->Dvl()->NumDEntities();
        ASSERT_EQ(corners, 4u);
        gml_VertexGI* top = vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 10));
        ASSERT_TRUE(top);
        for (unsigned i = corners; i < 63u + k; ++i) mesh->Dvl()->Append(new msh_DiscreteVertex(0, top));
        const std::vector<float> before = CoordsOf(*mesh);
        msh_Smoother s(10, CONTROLLED_SMOOTHING);
        s.Smooth(mesh.get());
        EXPECT_EQ(A::MapsBuilt(s), k == 1);
        results[k] = CoordsOf(*mesh);
        EXPECT_GT(MaxShift(results[k], before), 0.05f);
    }
    EXPECT_EQ(results[0], results[1]);
}

TEST_F(SmootherTest, MixedSurfaceFacesAreNeverChanged) {
    MixedFace mixed(*m_Block);
    for (unsigned method : {0u, 1u}) {
        auto mesh = DistortedGrid(*m_Block, false);
        static_cast<msh_DiscreteFace*>(mesh->Dfl()->DEntity(0))->SetGFace(&mixed);
        const std::vector<float> before = CoordsOf(*mesh);
        msh_Smoother s(10, static_cast<msh_SmoothingMethod>(method));
        s.Smooth(mesh.get());
        EXPECT_EQ(CoordsOf(*mesh), before);
        omu_ObjVarray<gml_GeometricComponent> listed;
        listed.append(&mixed);
        s.Smooth(mesh.get(), listed);
        EXPECT_EQ(CoordsOf(*mesh), before);
        // The same mesh on the real face does move.
        auto real = DistortedGrid(*m_Block, false);
        msh_Smoother r(10, static_cast<msh_SmoothingMethod>(method));
        r.Smooth(real.get());
        EXPECT_GT(MaxShift(CoordsOf(*real), before), 0.05f) << method;
    }
}

TEST_F(SmootherTest, CopiesMadeBeforeTheCallKeepTheirNodes) {
    for (unsigned method : {0u, 1u}) {
        auto mesh = DistortedGrid(*m_Block);
        msh_Mesh2D copy(*mesh);  // shares the node store until one side writes
        ASSERT_EQ(&copy.GetNodeData(), &mesh->GetNodeData());
        const std::vector<float> before = CoordsOf(copy);
        const msh_NodeData records(*copy.MshNodeData());
        msh_Smoother s(10, static_cast<msh_SmoothingMethod>(method));
        s.Smooth(mesh.get());
        EXPECT_GT(MaxShift(CoordsOf(*mesh), before), 0.05f) << method;
        EXPECT_EQ(CoordsOf(copy), before) << method;
        EXPECT_TRUE(*copy.MshNodeData() == records) << method;
    }
}

TEST_F(SmootherTest, ListedFacesAreQualityControlledAndListedCellsBasic) {
    // A listed face is smoothed with quality control whatever the configured method: only that
    // mode sets element bounds.
    auto plate = DistortedGrid(*m_Block);
    const std::vector<float> before = CoordsOf(*plate);
    msh_Smoother s(10, BASIC_SMOOTHING);
    ASSERT_TRUE(s.MoveVertices());
    omu_ObjVarray<gml_GeometricComponent> faces;
    faces.append(const_cast<gml_FaceGI*>(static_cast<msh_DiscreteFace*>(plate->Dfl()->DEntity(0))->GFace()));
    s.Smooth(plate.get(), faces);
    EXPECT_EQ(A::BoundCount(s), plate->GetNumElems());
    EXPECT_GT(MaxShift(CoordsOf(*plate), before), 0.05f);
    // Listing the face twice smooths it once: as listing it once.
    auto twice = DistortedGrid(*m_Block);
    omu_ObjVarray<gml_GeometricComponent> both;
    for (int k = 0; k < 2; ++k)
        both.append(const_cast<gml_FaceGI*>(static_cast<msh_DiscreteFace*>(twice->Dfl()->DEntity(0))->GFace()));
    msh_Smoother t(10, BASIC_SMOOTHING);
    t.Smooth(twice.get(), both);
    EXPECT_EQ(CoordsOf(*twice), CoordsOf(*plate));
    EXPECT_FALSE(s.MoveVertices());  // for the rest of the smoother's life

    // A listed cell (listed twice) gets the basic interior pass: the displaced interior node of a
    // 3 x 3 x 3 hexahedral grid goes back toward the middle, the boundary stays.
    msh_fixtures::GridMesh grid = msh_fixtures::HexGrid(*m_Block, 3);
    msh_Mesh& mesh = *grid.mesh;
    mesh.SetDvl(grid.vertices.release());
    mesh.SetDfl(grid.faces.release());
    mesh.SetDcl(grid.cells.release());
    auto& nodes = static_cast<msh_NodeData&>(mesh.GetNodeDataToModify());
    for (unsigned n = 0; n < mesh.GetNumNodes(); ++n) {
        const float* c = nodes.Coord(n);
        bool inside = true;
        for (int k = 0; k < 3; ++k) inside = inside && c[k] > 0.1f && c[k] < 9.9f;
        nodes.GetNodeToModify(n).nodeType = inside ? INTERNAL : ON_FACE;
    }
    const unsigned moved = msh_fixtures::GridNode(3, 1, 1, 1);
    nodes.SetNodalCoord(moved, 4.2f, 3.9f, 4.1f);
    const std::vector<float> start = CoordsOf(mesh);
    const gml_GeometricComponent* cell = m_Block->GetCell(1);
    omu_ObjVarray<gml_GeometricComponent> cells;
    cells.append(const_cast<gml_GeometricComponent*>(cell));
    cells.append(const_cast<gml_GeometricComponent*>(cell));
    msh_Smoother c(10, CONTROLLED_SMOOTHING);
    c.Smooth(&mesh, cells);
    const float* p = mesh.GetNodeData().Coord(moved);
    const float ideal = 10.0f / 3;
    EXPECT_LT(std::hypot(p[0] - ideal, p[1] - ideal, p[2] - ideal), std::hypot(4.2f - ideal, 3.9f - ideal, 4.1f - ideal));
    for (unsigned n = 0; n < mesh.GetNumNodes(); ++n) {
        if (nodes.GetNodeType(n) == INTERNAL) continue;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.GetNodeData().Coord(n)[k], start[3 * n + k]) << n;
    }
}

TEST_F(SmootherTest, SecondOrderMidNodesSitBetweenTheirCorners) {
    // Two 8-node quadrilaterals over the bottom face, the shared side's corners off centre.
    // The shared side's mid-side node (12) starts away from the middle of its corners (1 and 4).
    std::vector<NodeSpec> xy = {{0, 0}, {5.8f, 0}, {10, 0}, {10, 10}, {4.2f, 10}, {0, 10},  // corners
                                {2.9f, 0}, {7.9f, 0}, {10, 5}, {7.1f, 10}, {2.1f, 10}, {0, 5}, {5.5f, 4.0f}};
    std::vector<int> rows = {0, 1, 4, 5, 6, 12, 10, 11, 1, 2, 3, 4, 7, 8, 9, 12};
    auto mesh = BottomMesh(*m_Block, xy, "S8R", 8, rows, false);
    msh_Smoother s(10, BASIC_SMOOTHING);
    omu_ObjVarray<gml_GeometricComponent> listed;
    listed.append(const_cast<gml_FaceGI*>(static_cast<msh_DiscreteFace*>(mesh->Dfl()->DEntity(0))->GFace()));
    s.Smooth(mesh.get(), listed);
    const bme_NodeData& nodes = mesh->GetNodeData();
    const int pairs[4][3] = {{0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {0, 3, 7}};
    for (unsigned e = 0; e < 2; ++e) {
        const int* row = mesh->GetElementData().GetElemConnectivity(e);
        for (const auto& p : pairs) {
            const float* a = nodes.Coord(row[p[0]]);
            const float* b = nodes.Coord(row[p[1]]);
            const float* m = nodes.Coord(row[p[2]]);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], (a[k] + b[k]) / 2, 1e-4) << "element " << e << " node " << p[2];
        }
    }
    EXPECT_GT(std::hypot(nodes.Coord(12)[0] - 5.5f, nodes.Coord(12)[1] - 4.0f), 0.1f);
}

// ----------------------------------------------------------------------- the geometry used

TEST_F(SmootherTest, GeometryTheSmootherLeansOn) {
    const gml_FaceGI* bottom = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 0));
    const gml_FaceGI* top = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 10));
    const gml_FaceGI* side = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 0, 5));
    ASSERT_TRUE(bottom && top && side);
    EXPECT_TRUE(gml_IsFaceIn2DSpace(bottom));
    EXPECT_FALSE(gml_IsFaceIn2DSpace(top));   // in a plane parallel to xy, not in it
    EXPECT_FALSE(gml_IsFaceIn2DSpace(side));  // touching z = 0, normal across
    EXPECT_FALSE(gml_IsFaceIn2DSpace(nullptr));
    gml_VertexGI* origin = vtp_fixtures::VertexAt(*m_Block, gsl_Point(0, 0, 0));
    gml_VertexGI* far = vtp_fixtures::VertexAt(*m_Block, gsl_Point(10, 10, 10));
    const gml_CoedgeGI* at = gml_GetCoedgeAtVertex(bottom, origin);
    ASSERT_TRUE(at);
    EXPECT_TRUE(at->StartVertex() == origin || at->EndVertex() == origin);
    EXPECT_EQ(at->GetFacePtr(), bottom);
    EXPECT_EQ(gml_GetCoedgeAtVertex(bottom, far), nullptr);
    int n = 0;
    const gml_CoedgeGI** edges = gml_GetCellEdges(m_Block->GetCell(1), n);
    EXPECT_EQ(n, 12);
    mem_Free(edges);
    EXPECT_EQ(gml_GetCellEdges(nullptr, n), nullptr);
    EXPECT_EQ(n, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
