// The coedge interface object: walks, material angles and edge classes, the edge sense from a
// point, tolerant edges, loops, point-on caching, wire facets and the debug notes of failed
// flat-interface calls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "app/atr/atr_Translate.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "coedge_fixture.h"
#include "gml/impl/gml_Functions.h"

namespace CAE_TEST_FILE {

namespace {

using coedge_test::Components;
using coedge_test::Xyz;

constexpr double kPi = M_PI;

class Coedge : public ::testing::Test {
protected:
    static void SetUpTestSuite() { coedge_test::Start(); }
    void TearDown() override {
        typ_DebugFlags::SetDebugFlags(814, 0);
        gml_CoedgeGI::SetPointOnCaching(false);
    }
    // The body, checked (the model made over it takes it).
    static BODY* Keep(BODY* b) {
        EXPECT_NE(b, nullptr);
        return b;
    }
};

double MidParam(const gml_CoedgeGI& c) { return gml_CurveParameterFromNorm(&c, 0.5); }

// Captures what the debug printer writes while alive.
class DebugCapture {
public:
    DebugCapture() : m_Old(pnt_debugPrint.rdbuf(m_Text.rdbuf())) {}
    ~DebugCapture() { pnt_debugPrint.rdbuf(m_Old); }
    std::string Text() const { return m_Text.str(); }

private:
    std::ostringstream m_Text;
    std::streambuf* m_Old;
};

TEST_F(Coedge, WalksRoundABlock) {
    BODY* block = Keep(coedge_test::Block());
    Components comps(block);
    ASSERT_EQ(comps.Coedges().size(), 24u);
    ASSERT_EQ(comps.Cells().size(), 1u);
    const gml_CellGI& cell = *comps.Cells()[0];
    std::map<int, int> edges;   // display id (edge number) -> coedges
    for (const gml_CoedgeGI* c : comps.Coedges()) {
        ++edges[c->GetGdyGCId()];
        EXPECT_EQ(c->GetGdyGCId(), comps.Model().CoedgeToEdge(static_cast<unsigned>(c->GetGCIndex())));
        EXPECT_EQ(c->GetGdyGCId(), c->NextOnEdge()->GetGdyGCId());
        EXPECT_EQ(c->GetGdyType(), 11);
        const gml_CoedgeGI* next = c->Next();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->Previous(), c);
        EXPECT_EQ(next->StartVertex(), c->EndVertex());
        // every edge of the block has two coedges: the ring of two
        const gml_CoedgeGI* partner = c->NextOnEdge();
        ASSERT_NE(partner, nullptr);
        EXPECT_NE(partner, c);
        EXPECT_EQ(partner->NextOnEdge(), c);
        EXPECT_TRUE(c->SameEdge(partner));
        EXPECT_FALSE(c->SameEdge(next));
        EXPECT_FALSE(c->SameEdge(nullptr));
        EXPECT_FALSE(c->SingleCoedge());
        EXPECT_EQ(c->NextOnCell(cell), partner);
        EXPECT_NE(c->GetFacePtr(), nullptr);
        EXPECT_NE(c->GetFacePtr(), partner->GetFacePtr());
        EXPECT_TRUE(c->IsSolid());
        EXPECT_FALSE(c->IsWire());
        EXPECT_FALSE(c->BetweenOneAndTwoSidedFaces());
        EXPECT_TRUE(c->ExternalLoop());
        EXPECT_EQ(c->Type(), 1);
        EXPECT_NEAR(c->EdgeLength(), 10.0, 1e-9);
        const gml_VertexGI* common = nullptr;
        EXPECT_TRUE(c->CommonVertex(next, common));
        EXPECT_EQ(common, c->EndVertex());
        EXPECT_FALSE(c->CommonVertex(nullptr, common));
    }
    EXPECT_EQ(edges.size(), 12u);
    EXPECT_EQ(edges.count(0), 0u);
}

TEST_F(Coedge, MaterialAngleOfConvexConcaveAndFacelessCoedges) {
    {   // every edge of the block is convex: pi / 2 from both sides
        BODY* block = Keep(coedge_test::Block());
        Components comps(block);
        const gml_CellGI& cell = *comps.Cells()[0];
        for (const gml_CoedgeGI* c : comps.Coedges())
            EXPECT_NEAR(c->MatAngleParam(cell, MidParam(*c)), kPi / 2, 1e-9);
    }
    {   // the L-shaped block: its one concave edge gives 3 pi / 2, the others pi / 2
        BODY* l = Keep(coedge_test::LBlock());
        Components comps(l);
        ASSERT_EQ(comps.Cells().size(), 1u);
        const gml_CellGI& cell = *comps.Cells()[0];
        int concave = 0;
        for (const gml_CoedgeGI* c : comps.Coedges()) {
            gsl_Point a, b;
            c->StartPoint(a);
            c->EndPoint(b);
            const bool inner = std::fabs(a.X() - 5) < 1e-6 && std::fabs(a.Y() - 5) < 1e-6 &&
                               std::fabs(b.X() - 5) < 1e-6 && std::fabs(b.Y() - 5) < 1e-6;
            concave += inner;
            EXPECT_NEAR(c->MatAngleParam(cell, MidParam(*c)), inner ? 3 * kPi / 2 : kPi / 2, 1e-9);
        }
        EXPECT_EQ(concave, 2);
    }
    {   // a wire coedge has no face: 2 pi
        BODY* wire = Keep(coedge_test::Wire({{0, 0, 0}, {10, 0, 0}}));
        BODY* block = Keep(coedge_test::Block());
        Components w(wire), b(block);
        ASSERT_FALSE(w.Coedges().empty());
        EXPECT_DOUBLE_EQ(w.Coedges()[0]->MatAngleParam(*b.Cells()[0], 0.0), 2 * kPi);
    }
}

// A coedge whose material angle is read from a table of parameters.
class AngleTableCoedge : public gml_CoedgeGI {
public:
    AngleTableCoedge(gml_GeometricModel& m, cax_ENTITY e, std::function<double(double)> angle)
        : gml_CoedgeGI(m, e), m_Angle(std::move(angle)) {}
    double MatAngleParam(const gml_CellGI&, double t) const override { return m_Angle(t); }

private:
    std::function<double(double)> m_Angle;
};

TEST_F(Coedge, EdgeTypeBySamplesStraightMidPointAndSeam) {
    BODY* cyl = Keep(coedge_test::Cylinder());
    Components comps(cyl);
    const gml_CellGI& cell = *comps.Cells()[0];
    const gml_CoedgeGI* circle = nullptr;
    for (const gml_CoedgeGI* c : comps.Coedges())
        if (c->Type() == 2) circle = c;
    BODY* sheet = Keep(coedge_test::SeamedSheet());
    Components s(sheet);
    const gml_CoedgeGI* seam = nullptr;
    int seams = 0;
    for (const gml_CoedgeGI* c : s.Coedges())
        if (c->IsSeam()) {
            seam = c;
            ++seams;
        }
    EXPECT_EQ(seams, 2);
    ASSERT_NE(seam, nullptr);
    ASSERT_NE(circle, nullptr);
    // a seam is 2 whatever the window
    EXPECT_EQ(seam->GetEdgeType(cell, 0, 0), 2);
    EXPECT_EQ(seam->GetEdgeType(cell, 170, 170), 2);
    // the circular rim is convex (pi / 2) all round
    EXPECT_EQ(circle->GetEdgeType(cell, 100, 10), 2);   // window [80, 190] degrees
    EXPECT_EQ(circle->GetEdgeType(cell, 10, 10), 0);    // below [170, 190]

    // The sampling rules on a curved coedge: eight samples at 10 % .. 80 % of the range.
    gsl_Point range;
    circle->ParameterRange(range);
    const double t0 = range.X(), t1 = range.Y();
    auto sample = [&](double t) { return static_cast<int>(std::lround((t - t0) / (t1 - t0) * 10)); };
    const double below = kPi / 4, inside = kPi, above = 7 * kPi / 4;
    const struct {
        std::map<int, double> angles;   // sample (1..8) -> angle; the others inside
        int expected;
    } cases[] = {
        {{}, 2},
        {{{3, below}}, 0},                // a later 0 replaces a 2
        {{{1, above}}, 1},
        {{{1, below}, {2, inside}}, 0},   // a 2 never replaces a 0
        {{{2, below}, {7, above}}, 3},    // both sides: mixed
        {{{9, below}, {0, above}}, 2},    // 0 % and 90 % are not sampled
    };
    cax_ENTITY e = circle->CaxRepresentation();
    for (const auto& c : cases) {
        coedge_test::BackPointerGuard guard(e);
        AngleTableCoedge probe(comps.Model(), e, [&](double t) {
            auto it = c.angles.find(sample(t));
            return it == c.angles.end() ? inside : it->second;
        });
        EXPECT_EQ(probe.GetEdgeType(cell, 45, 45), c.expected);
    }
    // A straight edge is judged at the middle of its range only.
    BODY* block = Keep(coedge_test::Block());
    Components b(block);
    const gml_CoedgeGI* straight = b.Coedges()[0];
    straight->ParameterRange(range);
    const double mid = (range.X() + range.Y()) / 2;
    coedge_test::BackPointerGuard guard(straight->CaxRepresentation());
    AngleTableCoedge probe(b.Model(), straight->CaxRepresentation(),
                           [&](double t) { return std::fabs(t - mid) < 1e-12 ? above : below; });
    EXPECT_EQ(probe.GetEdgeType(*b.Cells()[0], 45, 45), 1);
}

TEST_F(Coedge, ForwardSenseFromAPointOnTheEdge) {
    BODY* block = Keep(coedge_test::Block());
    Components comps(block);
    const gml_CoedgeGI* c = comps.Coedges()[0];
    const atr_String ambiguous = atr_translate(
        "The given edge indicative point is at the center of the edge.\n"
        "The implied edge sense will be ambiguous for some feature operations.");
    gsl_Point a, b;
    c->StartPoint(a);
    c->EndPoint(b);
    const gsl_Vector d(a, b);
    // the normalised parameter runs along the edge's curve, which the coedge may run against
    const double sign = c->IncreasingParameter() ? 1.0 : -1.0;
    const struct {
        double along;   // fraction of the way along the edge's curve
        bool forward;
        bool message;
    } cases[] = {{0.5, true, true}, {0.5000005, true, true}, {0.25, true, false}, {0.75, false, false},
                 {0.5001, false, false}, {0.0, true, false}, {1.0, false, false}};
    for (const auto& k : cases) {
        const double f = sign > 0 ? k.along : 1.0 - k.along;
        const gsl_Point p = a + d * f;
        bool forward = !k.forward;
        const atr_String text = c->HasForwardSense(p, forward);
        EXPECT_EQ(forward, k.forward) << k.along;
        EXPECT_EQ(text == ambiguous, k.message) << k.along;
        if (!k.message) {
            EXPECT_TRUE(text.IsEmpty()) << k.along;
        }
    }
}

TEST_F(Coedge, TolerantEdgesAndOrdinaryOnes) {
    const double pointTol = gsl_Util::GetTolerance(0);
    const struct {
        double tolerance;   // < 0: leave the edge ordinary
        bool tolerant;
        double expected;
    } cases[] = {{-1, false, 0.0}, {pointTol / 10, true, pointTol}, {0.01, true, 0.01}};
    for (const auto& k : cases) {
        BODY* block = Keep(coedge_test::Block());
        if (k.tolerance >= 0) {
            ASSERT_TRUE(coedge_test::MakeFirstEdgeTolerant(block, k.tolerance));
        }
        Components comps(block);
        int tolerantCoedges = 0;
        for (const gml_CoedgeGI* c : comps.Coedges()) {
            double tol = -1;
            if (c->IsTolerant(tol)) {
                ++tolerantCoedges;
                EXPECT_NEAR(tol, k.expected, k.expected * 1e-9) << k.tolerance;
            } else {
                EXPECT_EQ(tol, 0.0);
            }
        }
        EXPECT_EQ(tolerantCoedges, k.tolerant ? 2 : 0) << k.tolerance;
    }
}

TEST_F(Coedge, InSameLoop) {
    BODY* block = Keep(coedge_test::Block());
    Components comps(block);
    const gml_CoedgeGI* c = comps.Coedges()[0];
    EXPECT_FALSE(c->InSameLoop(nullptr));
    EXPECT_TRUE(c->InSameLoop(c));
    EXPECT_TRUE(c->InSameLoop(c->Next()->Next()));
    EXPECT_TRUE(c->Next()->InSameLoop(c));
    EXPECT_FALSE(c->InSameLoop(c->NextOnEdge()));   // the partner lies on the neighbouring face
    // an open wire: the walk ends without coming back
    BODY* wire = Keep(coedge_test::Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    Components w(wire);
    ASSERT_EQ(w.Coedges().size(), 2u);
    const gml_CoedgeGI* first = w.Coedges()[0]->Previous() ? w.Coedges()[1] : w.Coedges()[0];
    const gml_CoedgeGI* second = first == w.Coedges()[0] ? w.Coedges()[1] : w.Coedges()[0];
    EXPECT_TRUE(second->InSameLoop(first));
    EXPECT_FALSE(first->InSameLoop(second));
    EXPECT_FALSE(first->InSameLoop(c));
}

// Counts the evaluations of the arbitrary point.
class CountingCoedge : public gml_CoedgeGI {
public:
    using gml_CoedgeGI::gml_CoedgeGI;
    gsl_Point GetArbitraryPointIn() const override {
        ++calls;
        return gml_CoedgeGI::GetArbitraryPointIn();
    }
    mutable int calls = 0;
};

TEST_F(Coedge, CachedPointIsEvaluatedOnce) {
    BODY* block = Keep(coedge_test::Block());
    Components comps(block);
    const gml_CoedgeGI* c = comps.Coedges()[3];
    gml_CoedgeGI::SetPointOnCaching(true);
    EXPECT_TRUE(gml_CoedgeGI::IsPointOnCaching());
    coedge_test::BackPointerGuard guard(c->CaxRepresentation());
    CountingCoedge probe(comps.Model(), c->CaxRepresentation());
    gsl_Point first, second;
    probe.GetCachedPointOn(first);
    gsl_Point quarter;
    c->EvaluatePosition(quarter, gml_CurveParameterFromNorm(c, 0.25));
    EXPECT_LT(first.GetDistance(quarter), 1e-9);
    gml_CoedgeGI::SetPointOnCaching(false);
    // moved geometry is not looked at again
    ASSERT_TRUE(coedge_test::MoveGeometry(block, 3, 0, 0));
    probe.GetCachedPointOn(second);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_LT(first.GetDistance(second), 1e-12);
    EXPECT_GT(probe.GetArbitraryPointIn().GetDistance(first), 1.0);
}

// The quarter point and the parameter range are kept once read: each change of the kernel's
// entities or of the model, made after a read, gives the new ones at the next read.
TEST_F(Coedge, KeptPointAndRangeFollowTheBodyTheModelAndTheEntity) {
    BODY* block = Keep(coedge_test::Block());
    Components comps(block);
    gml_CoedgeGI* c = comps.Coedges()[0];
    gml_CoedgeGI* other = comps.Coedges()[5];
    // What the kernel answers now, read past anything kept: the quarter of the straight edge
    // between its end points and the range.
    const auto fromKernel = [&](gsl_Point& quarter, double& a, double& b) {
        gsl_Point s, e;
        c->StartPoint(s);
        c->EndPoint(e);
        quarter = s + gsl_Vector(s, e) * 0.25;
        cax_COEDGE h = CaxCoedgeFromEntity(c->CaxRepresentation().entity);
        ASSERT_EQ(cax_Coedge_GetParamRange(&h, &a, &b), 0);
    };
    const auto expectKernelAnswer = [&](const char* after) {
        gsl_Point quarter;
        double a = 0, b = 0;
        fromKernel(quarter, a, b);
        EXPECT_LT(c->GetArbitraryPointIn().GetDistance(quarter), 1e-9) << after;
        gsl_Point range;
        c->ParameterRange(range);
        EXPECT_NEAR(range.X(), a, 1e-12) << after;
        EXPECT_NEAR(range.Y(), b, 1e-12) << after;
    };
    expectKernelAnswer("the first read");
    const gsl_Point first = c->GetArbitraryPointIn();
    // Reading changes nothing in the kernel, so what is read stays kept.
    std::uint64_t before = 0, after = 0;
    cax_Entity_GetChangeCount(&before);
    c->GetArbitraryPointIn();
    gsl_Point range;
    c->ParameterRange(range);
    cax_Entity_GetChangeCount(&after);
    EXPECT_EQ(before, after);

    struct Case {
        const char* change;
        std::function<bool()> make;
        double movedX;   // of the quarter point from the first read, along x
    };
    const gsl_Matrix up = gsl_Matrix::Translation(gsl_Vector(0, 0, 4));
    const std::vector<Case> cases = {
        {"the kernel moves the body, the model is not told", [&] { return coedge_test::MoveGeometry(block, 3, 0, 0); },
         3.0},
        {"a move the kernel rolls back", [&] { return coedge_test::MoveGeometryThenRollBack(block, 7, 0, 0); }, 3.0},
        {"the model applies its transform",
         [&] {
             comps.Model().Transform(up);
             comps.Model().ApplyTransform();
             return true;
         },
         3.0},
    };
    for (const Case& k : cases) {
        c->GetArbitraryPointIn();   // read, so that something is kept before the change
        cax_Entity_GetChangeCount(&before);
        ASSERT_TRUE(k.make()) << k.change;
        cax_Entity_GetChangeCount(&after);
        EXPECT_NE(before, after) << k.change;
        expectKernelAnswer(k.change);
        EXPECT_NEAR(c->GetArbitraryPointIn().X() - first.X(), k.movedX, 1e-9) << k.change;
    }
    EXPECT_NEAR(c->GetArbitraryPointIn().Z() - first.Z(), 4.0, 1e-9) << "the model's transform moved it up";

    // The object made to stand for another entity answers for that one.
    const cax_ENTITY own = c->CaxRepresentation();
    const gsl_Point others = other->GetArbitraryPointIn();
    c->GetArbitraryPointIn();
    c->SetCaxEntity(other->CaxRepresentation());
    EXPECT_LT(c->GetArbitraryPointIn().GetDistance(others), 1e-12);
    c->SetCaxEntity(own);
    expectKernelAnswer("standing for its own entity again");
}

TEST_F(Coedge, WireFacetsKeptRefusedAndRewired) {
    BODY* wire = Keep(coedge_test::Wire({{0, 0, 0}, {10, 0, 0}}));
    Components comps(wire);
    ASSERT_EQ(comps.Coedges().size(), 1u);
    gml_CoedgeGI* c = comps.Coedges()[0];
    ASSERT_TRUE(c->IsWire());
    EXPECT_TRUE(c->IsBodyCandidate());
    // the display faceting marks the vertices first; the edge's record reaches them
    for (gml_VertexGI* v : comps.Vertices()) ASSERT_NE(v->GetFacets(), nullptr);
    cax_DisplayMesh* mesh = c->GetFacets(false, 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_GE(mesh->nodeCount, 2);
    EXPECT_EQ(c->GetDisplayMesh(), mesh);
    EXPECT_EQ(c->GetFacets(false, 0), mesh) << "kept while the kernel holds it";
    cax_DisplayMesh* again = c->GetFacets(true, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(c->GetDisplayMesh(), again);

    // rewiring makes the mesh refer to this coedge alone
    ASSERT_GE(again->edgeCount, 1);
    again->edgeEntities[0] = nullptr;
    c->RewireDisplayMesh();
    EXPECT_EQ(again->edgeEntities[0], c->CaxRepresentation().entity);

    // a record in state 1 (not to be tried again): null, and the attempt recorded
    BODY* other = Keep(coedge_test::Wire({{0, 0, 0}, {0, 10, 0}}));
    Components o(other);
    gml_CoedgeGI* d = o.Coedges()[0];
    for (gml_VertexGI* v : o.Vertices()) v->GetFacets();
    coedge_test::MarkFacetingFailed(d->CaxRepresentation().entity);
    cax_ENTITY e = d->CaxRepresentation();
    int state = -1, attempted = -1;
    void* held = nullptr;
    cax_Face_FacetingIsValid(&e, &state, &attempted, &held);
    ASSERT_EQ(state, 1);
    ASSERT_EQ(attempted, 0);
    EXPECT_EQ(d->GetFacets(false, 0), nullptr);
    EXPECT_EQ(d->GetDisplayMesh(), nullptr);
    cax_Face_FacetingIsValid(&e, &state, &attempted, &held);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(attempted, 1);
    EXPECT_EQ(d->GetFacets(true, 0), nullptr);
}

TEST_F(Coedge, FailedCallsPrintUnderDebugFlag814Only) {
    BODY* block = Keep(coedge_test::Block());
    Components comps(block);
    // an object that lost its entity: the flat interface refuses every call
    gml_CoedgeGI lost(comps.Model(), cax_ENTITY{nullptr});
    const gsl_Vector z(0, 0, 1), r(6, 0, 0);
    const gsl_Point centre(5, 5, 10);
    for (int level : {0, 1}) {
        typ_DebugFlags::SetDebugFlags(814, level);
        DebugCapture capture;
        gsl_Point** points = nullptr;
        EXPECT_NO_THROW(EXPECT_EQ(lost.CircleIntersect(z, centre, r, points), 0));
        EXPECT_NO_THROW(EXPECT_EQ(lost.SphereIntersect(centre, 3.0, points), 0));
        EXPECT_EQ(points, nullptr);
        EXPECT_EQ(capture.Text(), level ? "gml_CoedgeGI::CircleIntersect - API Failed\n"
                                          "gml_CoedgeGI::SphereIntersect - API Failed\n"
                                        : "");
    }
    // a real edge: the circle of radius 6 about (5, 5, 10) in z = 10 crosses x = 10 twice
    typ_DebugFlags::SetDebugFlags(814, 1);
    DebugCapture capture;
    const gml_CoedgeGI* edge = nullptr;
    for (const gml_CoedgeGI* c : comps.Coedges()) {
        gsl_Point a, b;
        c->StartPoint(a);
        c->EndPoint(b);
        if (std::fabs(a.X() - 10) < 1e-6 && std::fabs(b.X() - 10) < 1e-6 && std::fabs(a.Z() - 10) < 1e-6 &&
            std::fabs(b.Z() - 10) < 1e-6)
            edge = c;
    }
    ASSERT_NE(edge, nullptr);
    gsl_Point** points = nullptr;
    const int n = edge->CircleIntersect(z, centre, r, points);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i) {
        ASSERT_NE(points[i], nullptr);
        EXPECT_NEAR(points[i]->X(), 10, 1e-6);
        EXPECT_NEAR(std::fabs(points[i]->Y() - 5), std::sqrt(11.0), 1e-6);
        delete points[i];
    }
    mem_Free(points);
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(Coedge, ArbitraryPointMassPropAndContainment) {
    BODY* block = Keep(coedge_test::Block());
    Components comps(block);
    const gml_CoedgeGI* c = comps.Coedges()[0];
    gsl_Point a, b;
    c->StartPoint(a);
    c->EndPoint(b);
    const gsl_Point quarter = c->GetArbitraryPointIn();
    EXPECT_NEAR(quarter.GetDistance(a), 2.5, 1e-9);
    EXPECT_NEAR(quarter.GetDistance(b), 7.5, 1e-9);
    gsl_Point mid;
    double length = 0;
    EXPECT_TRUE(c->GetMassProp(mid, length, 0.1));
    EXPECT_NEAR(length, 10, 1e-9);
    EXPECT_NEAR(mid.GetDistance(a), 5, 1e-9);
    EXPECT_EQ(c->PointContainment(nullptr), 1);
    EXPECT_EQ(c->PointContainment(&mid), 0);
    const gsl_Point away(-20, -20, -20);
    EXPECT_EQ(c->PointContainment(&away), 1);
    const cax_BBox box = c->GetCaxBox();
    EXPECT_NEAR(std::max({box.maxX - box.minX, box.maxY - box.minY, box.maxZ - box.minZ}), 10, 1e-5);
}

// The one-against-many test answers as SameEdge for every pair, on rings of one coedge (a
// sheet's free edges, a wire), two (a block), two on one face (a seam) and more than two (the
// face shared by two cells).
TEST_F(Coedge, SameEdgeTestAnswersAsSameEdgeOnEveryRing) {
    const std::vector<std::pair<const char*, BODY* (*)()>> bodies = {
        {"block", coedge_test::Block},
        {"partitioned block", coedge_test::PartitionedBlock},
        {"sheet", coedge_test::Sheet},
        {"seamed sheet", coedge_test::SeamedSheet},
        {"wire", [] { return coedge_test::Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}); }},
    };
    for (const auto& [name, make] : bodies) {
        Components comps(Keep(make()));
        const std::vector<gml_CoedgeGI*>& coedges = comps.Coedges();
        ASSERT_FALSE(coedges.empty()) << name;
        int same = 0;
        for (const gml_CoedgeGI* a : coedges) {
            const gml_SameEdgeTest onEdge(a);
            EXPECT_FALSE(onEdge(nullptr)) << name;
            for (const gml_CoedgeGI* b : coedges) {
                EXPECT_EQ(onEdge(b), b->SameEdge(a)) << name;
                same += onEdge(b) && a != b;
            }
        }
        // Partners are found where the body has them: not one on a wire or a sheet's free edges.
        const bool partners = std::string(name) != "sheet" && std::string(name) != "wire";
        EXPECT_EQ(same > 0, partners) << name;
    }
    EXPECT_FALSE(gml_SameEdgeTest(nullptr)(nullptr));
}

TEST_F(Coedge, FreeEdgesOfASheet) {
    BODY* sheet = Keep(coedge_test::Sheet());
    Components comps(sheet);
    ASSERT_EQ(comps.Coedges().size(), 4u);
    for (const gml_CoedgeGI* c : comps.Coedges()) {
        EXPECT_TRUE(c->SingleCoedge());
        EXPECT_EQ(c->NextOnEdge(), nullptr);
        EXPECT_TRUE(c->IsShell());
        EXPECT_NE(c->GetFacePtr(), nullptr);
        EXPECT_EQ(&c->GetFace(), c->GetFacePtr());
    }
    BODY* wire = Keep(coedge_test::Wire({{0, 0, 0}, {1, 0, 0}}));
    Components w(wire);
    EXPECT_EQ(w.Coedges()[0]->GetFacePtr(), nullptr);
    EXPECT_THROW(w.Coedges()[0]->GetFace(), gml_NotFoundException);
}

TEST_F(Coedge, StraightnessLinesAndFacetLists) {
    BODY* block = Keep(coedge_test::Block());
    Components b(block);
    const gml_CoedgeGI* edge = b.CoedgeBetween(gsl_Point(0, 0, 0), gsl_Point(10, 0, 0));
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->IsEdgeQuasiStraight(1e-6));
    EXPECT_TRUE(edge->IsAlongStrLine(gsl_Vector(1, 0, 0), gsl_Point(-3, 0, 0)));
    EXPECT_TRUE(edge->IsAlongStrLine(gsl_Vector(-2, 0, 0), gsl_Point(20, 0, 0)));
    EXPECT_FALSE(edge->IsAlongStrLine(gsl_Vector(1, 0, 0), gsl_Point(0, 0.01, 0)));
    EXPECT_FALSE(edge->IsAlongStrLine(gsl_Vector(1, 1, 0), gsl_Point(0, 0, 0)));
    BODY* cyl = Keep(coedge_test::Cylinder());
    Components c(cyl);
    const gml_CoedgeGI* circle = c.Coedges()[0];
    ASSERT_EQ(circle->Type(), 2);
    EXPECT_FALSE(circle->IsEdgeQuasiStraight(0.5));   // a closed circle: its ends coincide
    EXPECT_FALSE(circle->IsAlongStrLine(gsl_Vector(0, 0, 1), gsl_Point(2, 0, 0)));

    // facets between two parameters: the points replace the list's, the parameters are added
    gsl_Point range;
    edge->ParameterRange(range);
    cls_xo1DArrayList<gsl_Point> points(std::vector<gsl_Point>(5, gsl_Point(9, 9, 9)));
    cow_List<float> params;
    params.Append(-1.0f);
    edge->GetIntervalFacets(range.X(), range.Y(), 0.1, points, params);
    ASSERT_GE(points.Count(), 2u);
    EXPECT_EQ(params.Size(), 1 + static_cast<int>(points.Count()));
    EXPECT_EQ(params[0], -1.0f);
    for (const gsl_Point& q : points.Items()) EXPECT_NEAR(q.Y() + q.Z(), 0.0, 1e-9);
    cls_xo1DArrayList<gsl_Point> polyline(std::vector<gsl_Point>(1, gsl_Point(9, 9, 9)));
    circle->GetFacets(0.01, polyline);
    ASSERT_GT(polyline.Count(), 8u);
    for (const gsl_Point& q : polyline.Items())
        EXPECT_NEAR(std::hypot(q.X(), q.Y()), 2.0, 0.02);
}

}  // namespace

}  // namespace CAE_TEST_FILE
