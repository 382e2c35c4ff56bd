// Poly faces on the block whose top is split at x = 3 and on the seamed cylinder sheet:
// connectivity and the split into connected parts, internal and boundary edges (a seam counted
// twice), the face holding a vertex, corners, and the curve continued through a coedge.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_PolyCurve.h"
#include "msh/impl/msh_PolyFace.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_fixtures::CoedgeFromTo;
using vtp_fixtures::FaceContaining;
using vtp_fixtures::VertexAt;

struct Split {
    Split() {
        vtp_fixtures::Start();
        model = vtp_fixtures::BlockTopSplit(false);
    }
    const gml_FaceGI* At(double x, double y, double z) const { return FaceContaining(*model, gsl_Point(x, y, z)); }
    std::unique_ptr<gml_GeometricModel> model;
};

msh_PolyFace Set(const std::vector<const gml_FaceGI*>& faces) {
    msh_PolyFace set;
    for (const gml_FaceGI* f : faces) set.Append(*f);
    return set;
}

TEST(MshPolyFace, SplitsIntoConnectedParts) {
    Split s;
    ASSERT_TRUE(s.model);
    const gml_FaceGI *bottom = s.At(5, 5, 0), *topL = s.At(1, 5, 10), *topR = s.At(6, 5, 10), *front = s.At(5, 0, 5);
    ASSERT_TRUE(bottom && topL && topR && front && topL != topR);
    struct Case {
        std::vector<const gml_FaceGI*> faces;
        bool connected;
        int count;
    };
    const std::vector<Case> cases = {
        {{}, true, 0},
        {{topL}, true, 0},
        {{topL, topR}, true, 0},
        {{bottom, topL}, false, 2},
        {{bottom, topL, topR}, false, 2},
        {{bottom, front, topL}, true, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<msh_PolyFace>> parts;
        int count = -1;
        EXPECT_EQ(Set(c.faces).IsConnected(parts, count), c.connected) << c.faces.size();
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(parts.size(), c.faces.size());
    }
    // Face 0 alone, faces 1 and 2 together in list order.
    std::vector<std::unique_ptr<msh_PolyFace>> parts;
    int count = 0;
    ASSERT_FALSE(Set({bottom, topL, topR}).IsConnected(parts, count));
    ASSERT_TRUE(parts[0] && parts[1]);
    EXPECT_FALSE(parts[2]);
    EXPECT_TRUE(*parts[0] == Set({bottom}));
    EXPECT_TRUE(*parts[1] == Set({topL, topR}));
    EXPECT_FALSE(*parts[1] == Set({topR, topL}));
    // Edge sharing between a face and a set, and between sets.
    EXPECT_TRUE(Set({topR, bottom}).CommonEdge(*topL));
    EXPECT_FALSE(Set({bottom}).CommonEdge(*topL));
    EXPECT_TRUE(Set({bottom}).CommonEdge(Set({topR, front})));
    EXPECT_FALSE(Set({bottom}).CommonEdge(Set({topR, topL})));
}

TEST(MshPolyFace, InternalAndBoundaryEdges) {
    Split s;
    const gml_FaceGI *bottom = s.At(5, 5, 0), *topL = s.At(1, 5, 10), *topR = s.At(6, 5, 10);
    const gml_CoedgeGI* line = CoedgeFromTo(*s.model, gsl_Point(3, 0, 10), gsl_Point(3, 10, 10), topL);
    if (!line) line = CoedgeFromTo(*s.model, gsl_Point(3, 10, 10), gsl_Point(3, 0, 10), topL);
    ASSERT_TRUE(line);
    EXPECT_TRUE(Set({topL, topR}).IsInternalEdge(*line));
    EXPECT_TRUE(Set({topR, topL}).IsInternalEdge(*line->NextOnEdge()));
    EXPECT_FALSE(Set({topL, bottom}).IsInternalEdge(*line));
    EXPECT_FALSE(Set({topR}).IsInternalEdge(*line));
    EXPECT_TRUE(Set({topR}).IsBoundaryEdge(*line));
    EXPECT_FALSE(Set({bottom}).IsBoundaryEdge(*line));
    EXPECT_TRUE(Set({topL}).ContainsCoedgeFace(*line));
    EXPECT_FALSE(Set({topR}).ContainsCoedgeFace(*line));
    msh_PolyCurve curve(*line);
    EXPECT_TRUE(Set({topR}).CommonEdges(&curve));
    EXPECT_FALSE(Set({bottom}).CommonEdges(&curve));
    EXPECT_TRUE(Set({bottom}).CommonEdges(nullptr));

    // The seam of the cylinder sheet: both coedges lie on its one face.
    auto sheet = vtp_fixtures::ModelOf(vtp_fixtures::SeamedSheetBody());
    ASSERT_TRUE(sheet);
    const gml_CoedgeGI* seam = nullptr;
    const gml_FaceGI* face = nullptr;
    for (int i = 1; i <= sheet->GetComps(COEDGE_TYPE).length() && !seam; ++i) {
        const gml_CoedgeGI* c = sheet->GetCoedge(i);
        const gml_CoedgeGI* next = c ? c->NextOnEdge() : nullptr;
        if (next && next != c && next->GetFacePtr() == c->GetFacePtr()) seam = c;
    }
    if (seam) face = seam->GetFacePtr();
    ASSERT_TRUE(seam && face);
    EXPECT_TRUE(Set({face}).IsInternalEdge(*seam));
    // A closed coedge gives a curve of itself alone.
    const gml_CoedgeGI* closed = vtp_fixtures::FirstClosedCoedge(*sheet);
    ASSERT_TRUE(closed);
    std::unique_ptr<msh_PolyCurve> alone(Set({face}).CurveThroughCoedge(*closed));
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->NumCoedges(), 1);
}

TEST(MshPolyFace, FaceByVertexAndCorners) {
    Split s;
    const gml_FaceGI *bottom = s.At(5, 5, 0), *topL = s.At(1, 5, 10), *topR = s.At(6, 5, 10), *left = s.At(0, 5, 5);
    unsigned index = 7;
    EXPECT_EQ(Set({topL, bottom}).GetFaceByVertex(VertexAt(*s.model, gsl_Point(0, 0, 0)), index), bottom);
    EXPECT_EQ(index, 1u);
    index = 7;
    EXPECT_EQ(Set({topL, bottom}).GetFaceByVertex(VertexAt(*s.model, gsl_Point(3, 0, 10)), index), topL);
    EXPECT_EQ(index, 0u);
    index = 7;
    EXPECT_EQ(Set({topL, topR}).GetFaceByVertex(VertexAt(*s.model, gsl_Point(0, 0, 0)), index), nullptr);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(Set({topL}).GetFaceByVertex(nullptr, index), nullptr);

    // The left half of the top has corners of its own at x = 0 until the left side joins the set.
    const gml_VertexGI* corner = nullptr;
    ASSERT_TRUE(Set({topL, topR}).IsCorner(*topL, corner));
    ASSERT_TRUE(corner);
    EXPECT_TRUE(corner == VertexAt(*s.model, gsl_Point(0, 0, 10)) || corner == VertexAt(*s.model, gsl_Point(0, 10, 10)));
    corner = nullptr;
    EXPECT_FALSE(Set({topL, topR, left}).IsCorner(*topL, corner));
    EXPECT_EQ(corner, nullptr);
    EXPECT_TRUE(Set({topL, left}).IsCorner(*topL, corner));
    EXPECT_TRUE(corner == VertexAt(*s.model, gsl_Point(3, 0, 10)) || corner == VertexAt(*s.model, gsl_Point(3, 10, 10)));
}

// A loop of two coedges that answer whether they share a curve as told, on a face of one loop.
class LoopCoedge : public gml_CoedgeGI {
public:
    LoopCoedge(gml_GeometricModel& model, const gml_VertexGI* start) : gml_CoedgeGI(model, cax_ENTITY{nullptr}), m_Start(start) {}
    const gml_CoedgeGI* Next() const override { return m_Other; }
    const gml_CoedgeGI* Previous() const override { return m_Other; }
    const gml_VertexGI* StartVertex() const override { return m_Start; }
    bool CommonCurve(const gml_CoedgeGI&) const override { return *m_Smooth; }
    const gml_CoedgeGI* m_Other = nullptr;
    const bool* m_Smooth = nullptr;

private:
    const gml_VertexGI* m_Start;
};
class LoopFace : public gml_FaceGI {
public:
    LoopFace(gml_GeometricModel& model, gml_CoedgeGI* first) : gml_FaceGI(model, cax_ENTITY{nullptr}), m_First(first) {}
    int LoopCount() const override { return 1; }
    gml_CoedgeGI* LoopFirstCoedge(int n) const override { return n == 1 ? m_First : nullptr; }

private:
    gml_CoedgeGI* m_First;
};

TEST(MshPolyFace, AFaceWhoseCoedgesAllContinueTheirCurveHasNoCorner) {
    Split s;
    const gml_VertexGI *v0 = VertexAt(*s.model, gsl_Point(0, 0, 0)), *v1 = VertexAt(*s.model, gsl_Point(10, 0, 0));
    bool smooth = true;
    LoopCoedge a(*s.model, v0), b(*s.model, v1);
    a.m_Other = &b;
    b.m_Other = &a;
    a.m_Smooth = b.m_Smooth = &smooth;
    LoopFace face(*s.model, &a);
    const gml_VertexGI* corner = nullptr;
    EXPECT_FALSE(Set({&face}).IsCorner(face, corner));
    EXPECT_EQ(corner, nullptr);
    smooth = false;
    ASSERT_TRUE(Set({&face}).IsCorner(face, corner));
    EXPECT_EQ(corner, v0);
    unsigned index = 5;
    EXPECT_EQ(Set({&face}).GetFaceByVertex(v1, index), &face);
    EXPECT_EQ(index, 0u);
}

TEST(MshPolyFace, CurveThroughCoedgeChainsTheSetsCoedgesOnItsCurve) {
    Split s;
    const gml_FaceGI *topL = s.At(1, 5, 10), *topR = s.At(6, 5, 10), *front = s.At(5, 0, 5);
    // The top's front edge is cut at x = 3 into two edges of one line.
    const gml_CoedgeGI* a = CoedgeFromTo(*s.model, gsl_Point(0, 0, 10), gsl_Point(3, 0, 10), topL);
    if (!a) a = CoedgeFromTo(*s.model, gsl_Point(3, 0, 10), gsl_Point(0, 0, 10), topL);
    ASSERT_TRUE(a);
    std::unique_ptr<msh_PolyCurve> both(Set({topL, topR}).CurveThroughCoedge(*a));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->NumCoedges(), 2);
    EXPECT_NEAR(both->Length(), 10.0, 1e-9);
    // Without the right half there is nothing to continue through.
    std::unique_ptr<msh_PolyCurve> one(Set({topL}).CurveThroughCoedge(*a));
    EXPECT_EQ(one->NumCoedges(), 1);
    // The front face's coedge lies on the other edges' curve but on their edges only: its
    // partners are never taken.
    std::unique_ptr<msh_PolyCurve> withFront(Set({topL, topR, front}).CurveThroughCoedge(*a));
    EXPECT_EQ(withFront->NumCoedges(), 2);
}

}  // namespace

}  // namespace CAE_TEST_FILE
