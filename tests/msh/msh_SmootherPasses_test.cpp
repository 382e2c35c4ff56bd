// The smoother's passes: basic face smoothing and vertex swaps, quality-controlled face
// smoothing with its driver, and solid meshes. The face cases run on a planar sheet in z = 0
// (a face of a two-dimensional part) over the pentagon (0, 0), (5, 0), (10, 0), (10, 10),
// (0, 10): its vertex at (5, 0) has a material angle of 180 degrees, the others of 90, and its
// edges have no partners, so vertex nodes may slide along them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "app/uti/uti_InterruptedException.h"
#include "cax/impl/cax_Enums.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/msh_smooth_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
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
#include "msh/msh_merge_fixtures.h"

class msh_SmootherPassTestAccess {
public:
    static void BasicFace(msh_Smoother& s, const msh_Mesh* mesh, msh_NodeData& work, msh_DiscreteFace* face,
                          gme_MeshQualityEvaluator& evaluator) {
        s.m_NodeCount = 0;
        s.Prepare(mesh);
        s.m_Connectivity.BuildNeighbours(mesh);
        s.BuildElementRows(mesh);
        s.BasicSmoothing(mesh, work, face, evaluator);
    }
    // One controlled move of a free node with every element bound at 0 (so that any tested move
    // is refused) and the given free-move limit; true when it moved.
    static bool ControlledMove(msh_Smoother& s, const msh_Mesh* mesh, msh_NodeData& work,
                               gme_MeshQualityEvaluator& evaluator, unsigned node, float freeMoveLimit) {
        s.Prepare(mesh);
        s.m_Connectivity.BuildNeighbours(mesh);
        s.BuildElementRows(mesh);
        msh_FaceData record;
        msh_DiscreteFace* face = mesh->Dfl()->GetDiscreteFace(0);
        s.BuildFaceRecord(mesh, face, record);
        s.SetFaceNodeParams(mesh, work, face, record.surface.inPlaneXY);
        s.m_AspectBound.assign(mesh->GetNumElems(), 0.0f);
        s.m_DeviationBound.assign(mesh->GetNumElems(), 0.0f);
        s.m_Nodes[node].freeMoveLimit = freeMoveLimit;
        std::vector<float> aspects(2 * 16), deviations(10 * 16);
        float largest = 0;
        return s.ControlSmoothing2DIntNode(record, node, work, mesh->GetElementData(), evaluator, aspects.data(),
                                           deviations.data(), false, largest);
    }
};

namespace CAE_TEST_FILE {

namespace {

constexpr int kN = 4;  // grid divisions of the sheet
unsigned Id(int i, int j) { return static_cast<unsigned>(i + (kN + 1) * j); }

struct SheetShape {
    std::array<double, 5> bottomX{0, 2.5, 5, 7.5, 10};  // x of the bottom row's nodes
    double leftY1 = 2.5;                                // y of node (0, 1)
    bool cornerTriangles = false;                        // cell (0, 0) as two triangles
    double jitter = 0;                                   // random shift of the interior nodes
};

// Counts the interrupt polls and stops at the given one; records milestones.
class Sink : public cmdC_WIPSink {
public:
    explicit Sink(int stopAt = 0) : m_StopAt(stopAt) {}
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kMilestone) milestones.push_back(e);
    }
    bool Interrupted() override { return ++polls == m_StopAt; }
    int polls = 0;
    std::vector<cmdC_WIPEvent> milestones;

private:
    int m_StopAt;
};

struct SinkScope {
    explicit SinkScope(Sink& s) { cmdC_WIP::Get().SetSink(&s); }
    ~SinkScope() { cmdC_WIP::Get().SetSink(nullptr); }
};

class MshSmootherPasses : public ::testing::Test {
protected:
    // A model of its own per test: the densities attached to its coedges go with it.
    void SetUp() override {
        s_Model = vtp_fixtures::ModelOf(
            msh_smooth_fixtures::PolygonSheet({{{0, 0}}, {{5, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}));
        ASSERT_TRUE(s_Model);
    }
    void TearDown() override { s_Model.reset(); }

    // User seeds on the coedge's edge and the density that carries them.
    static dns_EdgeDensity* Seed(const gml_CoedgeGI* coedge, const cax_SeedControls& seed) {
        if (msh_smooth_fixtures::SetEdgeSeed(coedge->CaxRepresentation(), seed) != 0) return nullptr;
        if (!dns_GetDensity(coedge)) (new dns_EdgeDensity(coedge))->ApplyToEdge();
        return dns_GetDensity(coedge);
    }

    static gsl_Point At(const SheetShape& shape, int i, int j, std::mt19937& rng) {
        double x = i * 10.0 / kN, y = j * 10.0 / kN;
        if (j == 0) x = shape.bottomX[static_cast<std::size_t>(i)];
        if (i == 0 && j == 1) y = shape.leftY1;
        if (i > 0 && j > 0 && i < kN && j < kN && shape.jitter > 0) {
            std::uniform_real_distribution<double> d(-shape.jitter, shape.jitter);
            x += d(rng);
            y += d(rng);
        }
        return gsl_Point(x, y, 0);
    }

    // The mesh of the sheet: quadrilaterals (cell (0, 0) optionally two triangles), discrete
    // vertices on the five vertices, one boundary discrete coedge per coedge with the elements
    // along it and their edge codes, one domain discrete face.
    static std::unique_ptr<msh_Mesh2D> Build(const SheetShape& shape) {
        const gml_GeometricModel& model = *s_Model;
        std::mt19937 rng(7);
        auto* nodes = new msh_NodeData((kN + 1) * (kN + 1), 2.0);
        for (int j = 0; j <= kN; ++j)
            for (int i = 0; i <= kN; ++i) {
                const gsl_Point p = At(shape, i, j, rng);
                const bool boundary = i == 0 || j == 0 || i == kN || j == kN;
                const bool vertex = Id(i, j) == Id(0, 0) || Id(i, j) == Id(2, 0) || Id(i, j) == Id(kN, 0) ||
                                    Id(i, j) == Id(kN, kN) || Id(i, j) == Id(0, kN);
                nodes->Append(float(p.X()), float(p.Y()), 0.0f, vertex ? ON_VERTEX : boundary ? ON_EDGE : INTERNAL);
            }
        // Elements: quadrilaterals cell by cell, then the two corner triangles.
        std::vector<int> quads, tris;
        std::vector<std::vector<int>> cellElement(kN, std::vector<int>(kN, -1));
        int quadCount = 0;
        for (int j = 0; j < kN; ++j)
            for (int i = 0; i < kN; ++i) {
                if (shape.cornerTriangles && i == 0 && j == 0) continue;
                for (unsigned c : {Id(i, j), Id(i + 1, j), Id(i + 1, j + 1), Id(i, j + 1)}) quads.push_back(int(c));
                cellElement[i][j] = quadCount++;
            }
        std::vector<bme_ElementClass*> classes{bme_ElementClass::ConstructObject(quadCount, "S4", quads.data(), 4)};
        if (shape.cornerTriangles) {
            tris = {int(Id(0, 0)), int(Id(1, 0)), int(Id(1, 1)), int(Id(0, 0)), int(Id(1, 1)), int(Id(0, 1))};
            classes.push_back(bme_ElementClass::ConstructObject(2, "S3", tris.data(), 3));
        }
        auto mesh = std::make_unique<msh_Mesh2D>(0u, nodes, new bme_ElementData(unsigned(classes.size()), classes.data()),
                                                 nullptr, 3);
        const gml_FaceGI* face = vtp_fixtures::FaceContaining(model, gsl_Point(5, 5, 0));
        const std::vector<std::array<int, 2>> vertexNodes{{{0, 0}}, {{2, 0}}, {{kN, 0}}, {{kN, kN}}, {{0, kN}}};
        const auto xy = [&](int i, int j) { return gsl_Point(i == 2 && j == 0 ? 5.0 : i * 10.0 / kN, j * 10.0 / kN, 0); };
        auto* vertices = new msh_DiscreteVertexArray(5);
        for (const auto& v : vertexNodes)
            vertices->Append(new msh_DiscreteVertex(Id(v[0], v[1]), vtp_fixtures::VertexAt(model, xy(v[0], v[1]))));
        // Boundary segments: the element beside each grid segment and its edge code.
        const auto segment = [&](int i0, int j0, int i1, int j1, unsigned& element, signed char& code) {
            const int i = std::min(i0, i1) == kN ? kN - 1 : std::min(i0, i1);
            const int j = std::min(j0, j1) == kN ? kN - 1 : std::min(j0, j1);
            const bool triangleCell = shape.cornerTriangles && i == 0 && j == 0;
            if (triangleCell) {
                element = unsigned(quadCount) + (j0 == j1 ? 0u : 1u);
                code = j0 == j1 ? 1 : 3;
                return;
            }
            element = unsigned(cellElement[i][j]);
            code = j0 == j1 ? (j0 == 0 ? 1 : 3) : (i0 == 0 ? 4 : 2);
        };
        auto* coedges = new msh_DiscreteCoedgeArray(5);
        for (std::size_t s = 0; s < vertexNodes.size(); ++s) {
            auto a = vertexNodes[s], b = vertexNodes[(s + 1) % vertexNodes.size()];
            const gml_CoedgeGI* coedge = vtp_fixtures::CoedgeFromTo(model, xy(a[0], a[1]), xy(b[0], b[1]), face);
            if (!coedge) {
                coedge = vtp_fixtures::CoedgeFromTo(model, xy(b[0], b[1]), xy(a[0], a[1]), face);
                std::swap(a, b);
            }
            const int steps = std::max(std::abs(b[0] - a[0]), std::abs(b[1] - a[1]));
            std::vector<unsigned> chain, elements;
            std::vector<signed char> codes;
            for (int k = 0; k <= steps; ++k) {
                const int i = a[0] + (b[0] - a[0]) * k / steps, j = a[1] + (b[1] - a[1]) * k / steps;
                chain.push_back(Id(i, j));
                if (k == steps) break;
                unsigned e = 0;
                signed char c = 0;
                segment(i, j, a[0] + (b[0] - a[0]) * (k + 1) / steps, a[1] + (b[1] - a[1]) * (k + 1) / steps, e, c);
                elements.push_back(e);
                codes.push_back(c);
            }
            coedges->Append(new msh_DiscreteCoedge(coedge, unsigned(chain.size()), unsigned(elements.size()),
                                                   chain.data(), elements.data(), codes.data(), true));
        }
        auto* faces = new msh_DiscreteFaceArray(1);
        faces->Append(new msh_DiscreteFace(mesh.get(), face));
        mesh->SetDvl(vertices);
        mesh->SetDcel(coedges);
        mesh->SetDfl(faces);
        return mesh;
    }

    static const gml_CoedgeGI* Coedge(double x0, double y0, double x1, double y1) {
        const gml_FaceGI* face = vtp_fixtures::FaceContaining(*s_Model, gsl_Point(5, 5, 0));
        const gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*s_Model, gsl_Point(x0, y0, 0), gsl_Point(x1, y1, 0), face);
        return c ? c : vtp_fixtures::CoedgeFromTo(*s_Model, gsl_Point(x1, y1, 0), gsl_Point(x0, y0, 0), face);
    }
    // The same seeds on both halves of the bottom edge.
    static void SeedBottom(const cax_SeedControls& seed) {
        for (const gml_CoedgeGI* c : {Coedge(0, 0, 5, 0), Coedge(5, 0, 10, 0)}) {
            ASSERT_NE(c, nullptr);
            ASSERT_NE(Seed(c, seed), nullptr);
        }
    }

    static std::vector<float> Coords(const msh_Mesh& mesh) {
        const bme_NodeData& n = mesh.GetNodeData();
        return std::vector<float>(n.GetCoordArray(), n.GetCoordArray() + 3 * n.GetNumNodes());
    }
    // Every discrete vertex's node and every coedge's chain and element list.
    static std::vector<std::vector<unsigned>> Entities(const msh_Mesh& mesh) {
        std::vector<std::vector<unsigned>> out;
        for (unsigned i = 0; i < mesh.Dvl()->NumDEntities(); ++i) out.push_back({mesh.Dvl()->GetDiscreteVertex(i)->NodeIndex()});
        for (unsigned i = 0; i < mesh.Dcel()->NumDEntities(); ++i) {
            const msh_DiscreteCoedge* c = mesh.Dcel()->GetDiscreteCoedge(i);
            out.emplace_back(c->NodesIndices(), c->NodesIndices() + c->NumNodes());
            out.emplace_back(c->ElementsIndices(), c->ElementsIndices() + c->NumElements());
        }
        return out;
    }
    // Each coedge's density (where there is one) counts the coedge's elements.
    static void ExpectDensitiesMatch(const msh_Mesh& mesh) {
        for (unsigned i = 0; i < mesh.Dcel()->NumDEntities(); ++i) {
            const msh_DiscreteCoedge* c = mesh.Dcel()->GetDiscreteCoedge(i);
            if (const dns_EdgeDensity* d = dns_GetDensity(c->GCoedge())) {
                EXPECT_EQ(d->IntproNumElem(), int(c->NumElements())) << "coedge " << i;
            }
        }
    }
    static float WorstAspect(const msh_Mesh& mesh) {
        gme_MeshQualityEvaluator q(mesh.GetElementData());
        q.UpdateQualityMetrics(mesh.GetNodeData(), MQM_ASPECT_RATIO, 3);
        float worst = 0;
        for (unsigned e = 0; e < mesh.GetNumElems(); ++e) worst = std::max(worst, q.AspectRatio()[e]);
        return worst;
    }

    static std::unique_ptr<gml_GeometricModel> s_Model;
};

std::unique_ptr<gml_GeometricModel> MshSmootherPasses::s_Model;

TEST_F(MshSmootherPasses, BasicFaceMovesFreeNodesAndNotEdgeNodesWithoutDensities) {
    SheetShape shape;
    shape.jitter = 0.9;
    auto mesh = Build(shape);
    const std::vector<float> before = Coords(*mesh);
    const float worst = WorstAspect(*mesh);
    msh_Smoother smoother(10, BASIC_SMOOTHING);
    smoother.Smooth(mesh.get());
    const std::vector<float> after = Coords(*mesh);
    const msh_NodeData& records = *mesh->MshNodeData();
    bool freeMoved = false;
    for (unsigned n = 0; n < mesh->GetNumNodes(); ++n) {
        const bool moved = std::fabs(after[3 * n] - before[3 * n]) + std::fabs(after[3 * n + 1] - before[3 * n + 1]) > 1e-6f;
        if (records.GetNodeType(n) == INTERNAL)
            freeMoved = freeMoved || moved;
        else
            EXPECT_FALSE(moved) << "boundary node " << n;
    }
    EXPECT_TRUE(freeMoved);
    EXPECT_LT(WorstAspect(*mesh), worst);
}

// Vertex nodes at one pass: a 90-degree corner with three neighbours and unbalanced spacing is
// fixed, a corner with two neighbours is skipped but stays a candidate, and the 180-degree vertex
// hands its vertex to its near neighbour when the target lies far enough beyond it.
TEST_F(MshSmootherPasses, VertexNodesAreFixedSkippedOrSwapped) {
    struct Case {
        std::array<double, 5> bottomX;
        bool swapped;
    };
    const Case cases[] = {
        {{0, 4.5, 5, 9, 10}, true},    // target (about 6.2) beyond 1.5 x the distance to (4.5, 0)
        {{0, 2.5, 5, 8.5, 10}, false}, // target (about 5.3) nearer than 1.5 x the distance to (2.5, 0)
    };
    for (const Case& c : cases) {
        SheetShape shape;
        shape.bottomX = c.bottomX;
        shape.cornerTriangles = true;
        shape.leftY1 = 1.0;
        auto mesh = Build(shape);
        msh_Smoother smoother(1, BASIC_SMOOTHING);
        smoother.Smooth(mesh.get());
        EXPECT_EQ(smoother.Node(Id(0, 0))->role, msh_SmoothNode::kFixed);
        EXPECT_EQ(smoother.Node(Id(kN, kN))->role, msh_SmoothNode::kVertex);
        const msh_DiscreteVertex* middle = mesh->Dvl()->GetDiscreteVertex(1);
        const float* at = mesh->GetNodeData().Coord(middle->NodeIndex());
        EXPECT_NEAR(at[0], 5.0f, 1e-5f);
        EXPECT_NEAR(at[1], 0.0f, 1e-5f);
        if (!c.swapped) {
            EXPECT_EQ(middle->NodeIndex(), Id(2, 0));
            continue;
        }
        // The neighbour on the left half took the vertex; the old vertex node slid onto the
        // right half, whose chain now starts (or ends) with the new vertex node.
        EXPECT_EQ(middle->NodeIndex(), Id(1, 0));
        const float* old = mesh->GetNodeData().Coord(Id(2, 0));
        EXPECT_GT(old[0], 5.5f);
        EXPECT_NEAR(old[1], 0.0f, 1e-5f);
        for (unsigned i = 0; i < mesh->Dcel()->NumDEntities(); ++i) {
            const msh_DiscreteCoedge* dc = mesh->Dcel()->GetDiscreteCoedge(i);
            const unsigned* chain = dc->NodesIndices();
            const bool right = dc->GCoedge() == Coedge(5, 0, 10, 0), left = dc->GCoedge() == Coedge(0, 0, 5, 0);
            if (!right && !left) continue;
            EXPECT_EQ(dc->NumElements(), right ? 3u : 1u);
            EXPECT_EQ(dc->NumNodes(), dc->NumElements() + 1);
            EXPECT_TRUE(chain[0] == Id(1, 0) || chain[dc->NumNodes() - 1] == Id(1, 0));
        }
    }
}

// A refused face (its stored measures those of the perfect grid, which no smoothing of the
// jittered grid reaches) keeps the mesh's nodes, undoes its swaps in the discrete arrays and the
// density counts, and leaves its nodes reset in the working data.
TEST_F(MshSmootherPasses, RefusedFaceLeavesMeshEntitiesAndWorkingDataAsTheyWere) {
    const cax_SeedControls three(3, SEED_FREE, USER_CREATOR);
    SeedBottom(three);
    SheetShape shape;
    shape.bottomX = {0, 4.5, 5, 9, 10};
    shape.jitter = 0.9;
    auto mesh = Build(shape);
    SheetShape perfect;
    auto reference = Build(perfect);
    gme_MeshQualityEvaluator evaluator(mesh->GetElementData());
    evaluator.UpdateQualityMetrics(reference->GetNodeData(), MQM_ASPECT_RATIO, 3);
    evaluator.UpdateQualityMetrics(reference->GetNodeData(), MQM_ANGULAR_DEVIATION, 3);
    const std::vector<float> coords = Coords(*mesh);
    const auto entities = Entities(*mesh);
    std::unique_ptr<msh_NodeData> copy(static_cast<msh_NodeData*>(mesh->MshNodeData()->Clone()));
    msh_Smoother smoother(10, BASIC_SMOOTHING);
    msh_SmootherPassTestAccess::BasicFace(smoother, mesh.get(), *copy, mesh->Dfl()->GetDiscreteFace(0), evaluator);
    EXPECT_EQ(Coords(*mesh), coords);
    EXPECT_EQ(Entities(*mesh), entities);
    ExpectDensitiesMatch(*mesh);
    for (unsigned n = 0; n < mesh->GetNumNodes(); ++n) {
        EXPECT_FALSE(smoother.Node(n)->moved) << n;
        EXPECT_EQ(copy->Coord(n)[0], coords[3 * n]) << n;
        EXPECT_EQ(copy->Coord(n)[1], coords[3 * n + 1]) << n;
    }
}

// An interrupt at any pass leaves nodes, discrete arrays and density counts agreeing with each
// other: for the one face of the sheet, as before the call.
TEST_F(MshSmootherPasses, InterruptLeavesNodesEntitiesAndDensitiesAsBeforeTheFace) {
    const cax_SeedControls three(3, SEED_FREE, USER_CREATOR);
    SeedBottom(three);
    struct Case {
        msh_SmoothingMethod method;
        int stopAt;
    };
    for (const Case c : {Case{BASIC_SMOOTHING, 2}, Case{BASIC_SMOOTHING, 3}, Case{CONTROLLED_SMOOTHING, 2},
                         Case{CONTROLLED_SMOOTHING, 3}}) {
        SheetShape shape;
        shape.bottomX = {0, 4.5, 5, 9, 10};
        shape.jitter = 0.9;
        auto mesh = Build(shape);
        const std::vector<float> coords = Coords(*mesh);
        const auto entities = Entities(*mesh);
        Sink sink(c.stopAt);
        SinkScope scope(sink);
        msh_Smoother smoother(10, c.method);
        try {
            smoother.Smooth(mesh.get());
            ADD_FAILURE() << "no interrupt, method " << c.method;
        } catch (const uti_InterruptedException& e) {
            EXPECT_EQ(e.Kind(), 2);
        }
        EXPECT_EQ(Coords(*mesh), coords) << "method " << c.method << " poll " << c.stopAt;
        EXPECT_EQ(Entities(*mesh), entities) << "method " << c.method << " poll " << c.stopAt;
        ExpectDensitiesMatch(*mesh);
    }
}

TEST_F(MshSmootherPasses, ControlledDriverPostsOneMilestonePerPass) {
    struct Case {
        unsigned maxPasses;
    };
    for (const Case c : {Case{1}, Case{4}}) {
        SheetShape shape;
        shape.jitter = 0.9;
        auto mesh = Build(shape);
        Sink sink;
        SinkScope scope(sink);
        msh_Smoother smoother(c.maxPasses, CONTROLLED_SMOOTHING);
        smoother.Smooth(mesh.get());
        ASSERT_FALSE(sink.milestones.empty());
        ASSERT_LE(sink.milestones.size(), c.maxPasses);
        for (std::size_t k = 0; k < sink.milestones.size(); ++k) {
            EXPECT_EQ(std::string(sink.milestones[k].text.c_str()), "Applying mesh smoothing");
            EXPECT_EQ(std::string(sink.milestones[k].unit.c_str()), "iterations");
            EXPECT_EQ(sink.milestones[k].done, int(k + 1));
            EXPECT_EQ(sink.milestones[k].total, int(c.maxPasses));
        }
        EXPECT_EQ(sink.polls, int(sink.milestones.size()));
    }
}

TEST_F(MshSmootherPasses, ControlledSmoothingImprovesTheWorstElementAndKeepsEdgesOnTheirCoedges) {
    const cax_SeedControls two(2, SEED_FREE, USER_CREATOR);
    SeedBottom(two);
    SheetShape shape;
    shape.bottomX = {0, 3.5, 5, 6.5, 10};
    shape.jitter = 0.9;
    auto mesh = Build(shape);
    const float worst = WorstAspect(*mesh);
    msh_Smoother smoother(20, CONTROLLED_SMOOTHING);
    smoother.Smooth(mesh.get());
    EXPECT_LT(WorstAspect(*mesh), worst);
    // The bottom edge nodes moved toward the middle of their halves and stayed on y = 0.
    const float* left = mesh->GetNodeData().Coord(Id(1, 0));
    const float* right = mesh->GetNodeData().Coord(Id(3, 0));
    EXPECT_NEAR(left[1], 0.0f, 1e-5f);
    EXPECT_NEAR(right[1], 0.0f, 1e-5f);
    EXPECT_LT(std::fabs(left[0] - 2.5f), 1.0f);
    EXPECT_LT(std::fabs(right[0] - 7.5f), 1.0f);
    ExpectDensitiesMatch(*mesh);
}

// Locked seeds: the edge node of the right half walks to its fixed seed in five equal steps,
// one per relaxation pass, and takes no further relaxation step.
TEST_F(MshSmootherPasses, EdgeNodeOfFixedSeedsWalksToItsSeedInFiveSteps) {
    const gml_CoedgeGI* right = Coedge(5, 0, 10, 0);
    dns_EdgeDensity* density = Seed(right, cax_SeedControls(2, 2.0, SEED_FIXED, USER_CREATOR));
    ASSERT_NE(density, nullptr);
    const double seed = density->GetUserSeedParams()[1];
    gsl_Point target;
    right->EvaluatePosition(target, seed);
    ASSERT_GT(std::fabs(target.X() - 7.5), 0.2);
    for (unsigned passes : {3u, 8u}) {
        SheetShape shape;
        auto mesh = Build(shape);
        msh_Smoother smoother(passes, CONTROLLED_SMOOTHING);
        smoother.Smooth(mesh.get());
        const msh_SmoothNode* node = smoother.Node(Id(3, 0));
        const float* at = mesh->GetNodeData().Coord(Id(3, 0));
        if (passes == 3) {
            EXPECT_EQ(node->relaxSteps, 3);
            EXPECT_NEAR(at[0], 7.5 + 0.6 * (target.X() - 7.5), 1e-3);
        } else {
            EXPECT_EQ(node->relaxSteps, 5);
            EXPECT_NEAR(at[0], target.X(), 1e-3);
        }
    }
}

// A free node whose cumulative move stays below its free-move limit moves untested; with no
// allowance, a move that every bound refuses is refused at full and at shorter length.
TEST_F(MshSmootherPasses, ControlledMoveIsTestedOnlyBeyondTheFreeMoveLimit) {
    struct Case {
        float limit;
        bool moves;
    };
    for (const Case c : {Case{1e6f, true}, Case{0.0f, false}}) {
        SheetShape shape;
        shape.jitter = 0.9;
        auto mesh = Build(shape);
        std::unique_ptr<msh_NodeData> work(static_cast<msh_NodeData*>(mesh->MshNodeData()->Clone()));
        gme_MeshQualityEvaluator evaluator(mesh->GetElementData());
        evaluator.UpdateQualityMetrics(*work, MQM_ASPECT_RATIO, 3);
        evaluator.UpdateAngDevAtNodes(*work);
        // Stored as perfect elements: no move can keep them so, every tested move is refused.
        const float zeros[4] = {0, 0, 0, 0};
        for (unsigned e = 0; e < mesh->GetNumElems(); ++e) {
            evaluator.SetAspectRatio(e, 1.0f);
            evaluator.SetAngularDeviation(e, 0.0f);
            evaluator.SetNodalAngDev(e, 0, zeros);
        }
        const unsigned node = Id(2, 2);
        const std::array<float, 3> before{work->Coord(node)[0], work->Coord(node)[1], work->Coord(node)[2]};
        msh_Smoother smoother(1, CONTROLLED_SMOOTHING);
        EXPECT_EQ(msh_SmootherPassTestAccess::ControlledMove(smoother, mesh.get(), *work, evaluator, node, c.limit),
                  c.moves);
        const bool moved = std::fabs(work->Coord(node)[0] - before[0]) + std::fabs(work->Coord(node)[1] - before[1]) > 1e-6f;
        EXPECT_EQ(moved, c.moves) << "limit " << c.limit;
        EXPECT_EQ(smoother.Node(node)->moved, c.moves);
        EXPECT_EQ(smoother.Node(node)->quietVisits, c.moves ? 0u : 1u);
    }
}

// Fixed system seeds far from the edge node: each relaxation step spoils the elements along the
// edge by more than 2 per cent, so each relaxation pass is undone (its step with it); after three
// the face smooths on without relaxation and the node never reaches the seed.
TEST_F(MshSmootherPasses, RefusedRelaxationPassesAreUndoneAndStopAfterThree) {
    const gml_CoedgeGI* right = Coedge(5, 0, 10, 0);
    dns_EdgeDensity* density = Seed(right, cax_SeedControls(2, SEED_FREE, USER_CREATOR));
    ASSERT_NE(density, nullptr);
    gsl_Point range;
    right->ParameterRange(range);
    auto* params = static_cast<double*>(mem_Malloc(3 * sizeof(double)));
    params[0] = range.X();
    params[2] = range.Y();
    params[1] = right->EvaluateParameter(gsl_Point(9.5, 0, 0));
    density->SetFixedSystemData(2, params);
    ASSERT_TRUE(density->SystemFixed());
    SheetShape shape;
    auto mesh = Build(shape);
    msh_Smoother smoother(8, CONTROLLED_SMOOTHING);
    smoother.Smooth(mesh.get());
    EXPECT_EQ(smoother.Node(Id(3, 0))->relaxSteps, 0);
    EXPECT_NEAR(mesh->GetNodeData().Coord(Id(3, 0))[0], 7.5f, 0.5f);
}

// ------------------------------------------------------------------------------ solid meshes

class MshSmootherSolid : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_Block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody()); }
    static void TearDownTestSuite() { s_Block.reset(); }
    void SetUp() override { ASSERT_TRUE(s_Block); }

    // The hexahedral grid of the block with its interior nodes shifted at random.
    static std::unique_ptr<msh_Mesh3D> Jittered(int n, double amount, bool withCells = true) {
        auto mesh = msh_test::Solid(*s_Block, n, msh_fixtures::HexGrid(*s_Block, n), false);
        if (!withCells) mesh->SetDcl(nullptr);
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> d(-amount, amount);
        bme_NodeData& nodes = mesh->GetNodeDataToModify();
        const msh_NodeData& records = *mesh->MshNodeData();
        for (unsigned k = 0; k < nodes.GetNumNodes(); ++k) {
            if (records.GetNodeType(k) != INTERNAL) continue;
            const float* c = nodes.Coord(k);
            nodes.SetNodalCoord(k, float(c[0] + d(rng)), float(c[1] + d(rng)), float(c[2] + d(rng)));
        }
        return mesh;
    }
    static std::unique_ptr<gml_GeometricModel> s_Block;
};

std::unique_ptr<gml_GeometricModel> MshSmootherSolid::s_Block;

TEST_F(MshSmootherSolid, InteriorMovesOnlyInteriorNodesAndNeedsADiscreteCell) {
    for (const bool withCells : {true, false}) {
        for (const msh_SmoothingMethod method : {BASIC_SMOOTHING, CONTROLLED_SMOOTHING}) {
            auto mesh = Jittered(4, 0.6, withCells);
            const std::vector<float> before(mesh->GetNodeData().GetCoordArray(),
                                            mesh->GetNodeData().GetCoordArray() + 3 * mesh->GetNumNodes());
            msh_Smoother smoother(10, method);
            smoother.Smooth(mesh.get());
            const msh_NodeData& records = *mesh->MshNodeData();
            bool interiorMoved = false;
            for (unsigned k = 0; k < mesh->GetNumNodes(); ++k) {
                const float* c = mesh->GetNodeData().Coord(k);
                const bool moved = std::fabs(c[0] - before[3 * k]) + std::fabs(c[1] - before[3 * k + 1]) +
                                       std::fabs(c[2] - before[3 * k + 2]) >
                                   1e-5f;
                if (records.GetNodeType(k) == INTERNAL)
                    interiorMoved = interiorMoved || moved;
                else  // the block's faces are perfect grids: only the interior pass could move them
                    EXPECT_FALSE(moved) << "node " << k << " on the geometry, method " << method;
            }
            EXPECT_EQ(interiorMoved, withCells) << "method " << method;
        }
    }
}

// A rectilinear grid graded toward the block's corner has only right angles: moving its interior
// to the neighbours' means bends the elements at the sides, which the solid test refuses (the
// worst deviation may not grow from 0), so the whole interior stays where it was.
TEST_F(MshSmootherSolid, RefusedInteriorIsKeptWhole) {
    auto mesh = msh_test::Solid(*s_Block, 4, msh_fixtures::HexGrid(*s_Block, 4), false);
    bme_NodeData& nodes = mesh->GetNodeDataToModify();
    const auto graded = [](float t) { return 10.0f * (t / 10.0f) * (t / 10.0f); };
    for (unsigned k = 0; k < nodes.GetNumNodes(); ++k) {
        const float* c = nodes.Coord(k);
        nodes.SetNodalCoord(k, graded(c[0]), graded(c[1]), graded(c[2]));
    }
    const std::vector<float> before(nodes.GetCoordArray(), nodes.GetCoordArray() + 3 * nodes.GetNumNodes());
    msh_Smoother smoother(10, BASIC_SMOOTHING);
    smoother.Smooth(mesh.get());
    const float* after = mesh->GetNodeData().GetCoordArray();
    for (unsigned k = 0; k < 3 * mesh->GetNumNodes(); ++k) EXPECT_EQ(after[k], before[k]) << k;
    // The interior did move in the working data: the test refused it, not the passes.
    const unsigned centre = msh_fixtures::GridNode(4, 2, 2, 2);
    EXPECT_GT(std::fabs(smoother.Node(centre)->param[0] - before[3 * centre]), 0.1f);
}

}  // namespace

}  // namespace CAE_TEST_FILE
