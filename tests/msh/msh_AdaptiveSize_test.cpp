// Adaptive sizes over a mesh associated with geometry: sizes along an edge from its discrete
// coedge (or its partner's) in the uniform and the one-numbering forms, the sampling of an edge
// from the size field (ending on a curved edge whose size shrinks towards its end), a face's
// mesh handed out first-order with one size per node, and node sizes out of range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/gsl/gsl_Matrix.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "msh/impl/msh_AdaptiveSize.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh_line_coedges.h"
#include "msh_shell_fixtures.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The quarter of the unit circle in the xy plane from (1, 0, 0) to (0, 1, 0), parameter the angle.
class QuarterCircle : public gml_CoedgeGI {
public:
    explicit QuarterCircle(gml_GeometricModel& model) : gml_CoedgeGI(model, cax_ENTITY{nullptr}) {}
    void StartPoint(gsl_Point& p) const override { p = gsl_Point(1, 0, 0); }
    void EndPoint(gsl_Point& p) const override { p = gsl_Point(0, 1, 0); }
    void ParameterRange(gsl_Point& r) const override { r = gsl_Point(0, kPi / 2, 0); }
    double EdgeLength() const override { return kPi / 2; }
    void EvaluatePosition(gsl_Point& p, double t) const override { p = gsl_Point(std::cos(t), std::sin(t), 0); }
    gml_CoedgeGI* NextOnEdge() const override { return nullptr; }
};

// A size field given by a function of the point (target half the actual size).
class Field : public msh_AdaptiveSize {
public:
    explicit Field(std::function<float(const gsl_Point&)> actual)
        : msh_AdaptiveSize(nullptr, nullptr, 1.0f), m_Actual(std::move(actual)) {}
    bool Sample(const gml_CoedgeGI* c, cow_List<float>& pts, cow_List<float>& sizes) const {
        return GetSizesOnEdgeAtSamplePts(c, pts, sizes);
    }

protected:
    bool ActualAt(const gsl_Point& p, float& size) const override {
        size = m_Actual(p);
        return size >= 0;
    }
    bool TargetAt(const gsl_Point& p, float& size) const override {
        size = m_Actual(p) / 2;
        return size >= 0;
    }

private:
    std::function<float(const gsl_Point&)> m_Actual;
};

std::vector<gsl_Point> Points(const cow_List<float>& xyz) {
    std::vector<gsl_Point> out;
    for (int i = 0; i + 2 < xyz.Size(); i += 3) out.emplace_back(xyz[i], xyz[i + 1], xyz[i + 2]);
    return out;
}

class MshAdaptiveSize : public msh_test::BlockTest {};

TEST_F(MshAdaptiveSize, SamplesAnEdgeAboutFourTimesPerActualSize) {
    msh_test::LineSet L;
    const gml_VertexGI *A = L.Vertex(), *B = L.Vertex();
    struct Case {
        double length;
        float size;
        int points;
    };
    // Shorter than half the size: its two ends only. Length 10 at size 1: steps of a quarter.
    const std::vector<Case> cases = {{1.0, 3.0f, 2}, {1.0, 2.1f, 2}, {1.0, 1.9f, 3}, {10.0, 1.0f, 41}};
    for (const Case& c : cases) {
        auto* line = L.X(A, B, 0, c.length);
        Field field([&](const gsl_Point&) { return c.size; });
        cow_List<float> pts, sizes;
        ASSERT_TRUE(field.Sample(line, pts, sizes));
        const auto p = Points(pts);
        ASSERT_EQ(int(p.size()), c.points) << c.length << " " << c.size;
        ASSERT_EQ(sizes.Size(), c.points);
        EXPECT_NEAR(p.front().X(), 0, 1e-6);
        EXPECT_NEAR(p.back().X(), c.length, 1e-5);
        for (std::size_t i = 1; i < p.size(); ++i) EXPECT_GT(p[i].X(), p[i - 1].X());
        EXPECT_FLOAT_EQ(sizes[0], c.size / 2);
    }
    // A range given from its high end is swapped with the points.
    auto* back = L.Line(A, B, gsl_Point(4, 0, 0), gsl_Point(0, 0, 0), 4, 0);
    Field field([](const gsl_Point&) { return 1.0f; });
    cow_List<float> pts, sizes;
    ASSERT_TRUE(field.Sample(back, pts, sizes));
    EXPECT_NEAR(Points(pts).front().X(), 0, 1e-6);
    EXPECT_NEAR(Points(pts).back().X(), 4, 1e-6);
    // No size at the start, or a size of no extent: nothing.
    Field none([](const gsl_Point&) { return -1.0f; });
    EXPECT_FALSE(none.Sample(back, pts, sizes));
    Field zero([](const gsl_Point&) { return 0.0f; });
    EXPECT_FALSE(zero.Sample(back, pts, sizes));
    EXPECT_FALSE(field.Sample(nullptr, pts, sizes));
}

TEST_F(MshAdaptiveSize, SamplingACurvedEdgeWhoseSizeShrinksTowardsItsEndStops) {
    QuarterCircle arc(*m_Block);
    // Large at the start, small near the end: the chords fall short of the arc, so the length
    // still to go never drops below half the size there, while the steps close in on the end.
    Field field([](const gsl_Point& p) { return float(std::max(2.0 * std::hypot(p.X(), p.Y() - 1), 0.01)); });
    cow_List<float> pts, sizes;
    ASSERT_TRUE(field.Sample(&arc, pts, sizes));
    const auto p = Points(pts);
    ASSERT_GE(p.size(), 3u);
    // At most four samples per smallest size along the arc, and a few more.
    EXPECT_LE(double(p.size()), 4 * (kPi / 2) / 0.01 + 18);
    EXPECT_NEAR(p.front().X(), 1, 1e-6);
    EXPECT_NEAR(p.back().X(), 0, 1e-6);
    EXPECT_NEAR(p.back().Y(), 1, 1e-6);
    for (std::size_t i = 1; i + 1 < p.size(); ++i) EXPECT_GE(std::atan2(p[i].Y(), p[i].X()), std::atan2(p[i - 1].Y(), p[i - 1].X()));
}

TEST_F(MshAdaptiveSize, EdgeSizesComeFromTheDiscreteCoedgeOrItsPartner) {
    for (bool secondOrder : {false, true}) {
        msh_test::ShellMesh s = msh_test::Shell(*m_Block, {msh_test::TopFace()}, 2, secondOrder);
        const gml_CoedgeGI* own = s.coedges[0][0];
        const gml_CoedgeGI* partner = own->NextOnEdge();
        ASSERT_TRUE(partner && partner != own);
        msh_AdaptiveSize uniform(m_Block.get(), s.mesh.get(), 0.7f);
        for (const gml_CoedgeGI* c : {own, partner}) {
            cow_List<float> pts, sizes;
            ASSERT_TRUE(uniform.GetSizesOnEdge(unsigned(c->GetGCIndex()), pts, sizes));
            // The three corner nodes of the side j = 0 of the top, in chain order.
            const auto p = Points(pts);
            ASSERT_EQ(p.size(), 3u);
            ASSERT_EQ(sizes.Size(), 3);
            for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(sizes[i], 0.7f);
            EXPECT_NEAR(p[1].X(), 5, 1e-5);
            EXPECT_NEAR(p[1].Z(), 10, 1e-5);
        }
        // A coedge whose ring holds no discrete coedge: nothing in the uniform form.
        const gml_CoedgeGI* bottom = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0));
        if (!bottom) bottom = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(10, 0, 0), gsl_Point(0, 0, 0));
        ASSERT_TRUE(bottom);
        cow_List<float> pts, sizes;
        EXPECT_FALSE(uniform.GetSizesOnEdge(unsigned(bottom->GetGCIndex()), pts, sizes));
        EXPECT_EQ(pts.Size(), 0);
        EXPECT_FALSE(uniform.GetSizesOnEdge(100000u, pts, sizes));

        // One numbering: the size field's target sizes of those nodes.
        msh_AdaptiveSize field(s.mesh.get(), s.mesh.get(), gsl_Matrix(), m_Block.get());
        EXPECT_TRUE(field.SameNumbering());
        EXPECT_FALSE(field.HasSizesInRegion(s.faces[0]));
        for (int i = 0; i <= 2; ++i) ASSERT_TRUE(field.SetSize(s.Node(0, i, 0), 0.5f + float(i)));
        EXPECT_TRUE(field.HasSizesInRegion(s.faces[0]));
        EXPECT_FALSE(field.HasSizesInRegion(bottom->GetFacePtr()));
        ASSERT_TRUE(field.GetSizesOnEdge(unsigned(own->GetGCIndex()), pts, sizes));
        ASSERT_EQ(sizes.Size(), 3);
        const auto p = Points(pts);
        for (int i = 0; i < 3; ++i) {
            const int grid = p[i].X() < 1 ? 0 : p[i].X() < 6 ? 1 : 2;
            EXPECT_FLOAT_EQ(sizes[i], 0.5f + float(grid));
        }
        EXPECT_FLOAT_EQ(field.TargetSizeAtMdbNode(s.Node(0, 1, 0)), 1.5f);
        EXPECT_FLOAT_EQ(field.TargetSizeAtMdbNode(s.mesh->GetNumNodes()), -1.0f);
        EXPECT_FLOAT_EQ(field.ActualSizeAtMdbNode(s.mesh->GetNumNodes()), -1.0f);
        EXPECT_GT(field.ActualSizeAtMdbNode(s.Node(0, 1, 1)), 0.0f);
    }
    msh_AdaptiveSize noMesh(m_Block.get(), nullptr, 1.0f);
    EXPECT_FLOAT_EQ(noMesh.TargetSizeAtMdbNode(0), -1.0f);
    EXPECT_FLOAT_EQ(noMesh.ActualSizeAtMdbNode(0), -1.0f);
}

TEST_F(MshAdaptiveSize, AFacesMeshComesFirstOrderWithOneSizePerNode) {
    msh_test::ShellMesh s = msh_test::Shell(*m_Block, {msh_test::TopFace()}, 2, true);
    msh_AdaptiveSize field(s.mesh.get(), s.mesh.get(), gsl_Matrix(), m_Block.get());
    for (unsigned n = 0; n < s.mesh->GetNumNodes(); ++n) field.SetSize(n, 1.0f + float(n));
    cow_List<float> sizes;
    std::unique_ptr<msh_Mesh2D> mesh(field.GetMeshOnFace(s.faces[0], sizes));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetNumNodes(), 9u);
    EXPECT_EQ(mesh->GetNumElems(), 4u);
    ASSERT_EQ(sizes.Size(), 9);
    // The grid's corner nodes in node order.
    std::vector<unsigned> corners(s.grid[0]);
    std::sort(corners.begin(), corners.end());
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(sizes[i], 1.0f + float(corners[std::size_t(i)])) << i;
    // A face without a discrete face, a null face, no mesh: null and no sizes.
    const gml_FaceGI* bottom = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 0));
    EXPECT_EQ(field.GetMeshOnFace(bottom, sizes), nullptr);
    EXPECT_EQ(sizes.Size(), 0);
    EXPECT_EQ(field.GetMeshOnFace(nullptr, sizes), nullptr);
    msh_AdaptiveSize noMesh(m_Block.get(), nullptr, 1.0f);
    EXPECT_EQ(noMesh.GetMeshOnFace(s.faces[0], sizes), nullptr);
    // The uniform form hands out the mesh without sizes.
    msh_AdaptiveSize uniform(m_Block.get(), s.mesh.get(), 2.0f);
    std::unique_ptr<msh_Mesh2D> plain(uniform.GetMeshOnFace(s.faces[0], sizes));
    ASSERT_TRUE(plain);
    EXPECT_EQ(sizes.Size(), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
