// Faces the triangulation cannot take or fails on: their flags and errors, the cap on added points
// and the short-edge warning; and the halves of a wall split along its seam, which once failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "dtr_triang2d_checks.h"
#include "fixtures/dtr_faces.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Split.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

using namespace dtr_checks;

TEST(DtrTriang2D, AFaceThatCannotBeTriangulatedAnswersItsFlags) {
    auto model = ModelOf(dtr_fixtures::Sphere());
    ASSERT_TRUE(model);
    gml_FaceGI* face = FaceOfType(*model, 3);
    ASSERT_NE(face, nullptr);
    dtr_Triang2D t(face, 40 * face->CoedgeCount() + 40, false);
    ASSERT_FALSE(t.Triangable());
    EXPECT_TRUE(t.FaceHasSingularity() || t.NeedsSeamSplitting() || t.TooDistorted());
    EXPECT_EQ(t.GetPointGenerator(), nullptr);
    try {
        t.Triangulate();
        FAIL() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(Reason(e), "dtr_Triang2D*** FACE CANNOT BE TRIANGULATED");
    }
}

TEST(DtrTriang2D, RealFacesEndTriangulatedOrWithTheirError) {
    const std::vector<cax_BODY> bodies = {dtr_fixtures::Cone(true), dtr_fixtures::Cone(false),
                                          dtr_fixtures::TorusPatch(), dtr_fixtures::Sphere(),
                                          dtr_fixtures::HoledPlate(1)};
    int triangulated = 0;
    for (const cax_BODY& body : bodies) {
        auto model = ModelOf(body);
        ASSERT_TRUE(model);
        for (gml_FaceGI* face : Faces(*model)) {
            SCOPED_TRACE(face->Type());
            dtr_Triang2D t(face, 40 * std::max(1, face->CoedgeCount()), false);
            if (!t.Triangable()) continue;
            try {
                t.Triangulate();
            } catch (const mut_MesException& e) {
                const std::string r = Reason(e);
                EXPECT_TRUE(r.rfind("dtr_", 0) == 0) << r;
                continue;
            }
            ++triangulated;
            const auto& all = t.GetAllTriangles();
            for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i]->GetIndex(), static_cast<int>(i));
            EXPECT_GT(t.GetDomainTriangles(face).size(), 0u);
        }
    }
    EXPECT_GT(triangulated, 5);
}

TEST(DtrTriang2D, AddedPointsAreCapped) {
    auto model = ModelOf(dtr_fixtures::HoledPlate(1));
    ASSERT_TRUE(model);
    gml_FaceGI* face = HoledFace(*model);
    dtr_Triang2D t(face, 40 * face->CoedgeCount(), false);
    ASSERT_TRUE(t.Triangable());
    t.SetAddedPointCap(0);
    try {
        t.Triangulate();
        FAIL() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(Reason(e), "dtr_Triang2D*** FACE CANNOT BE TRIANGULATED");
    }

    // A corner of half a degree ends triangulated or with that error, never endlessly.
    const double a = 0.5 * M_PI / 180.0;
    auto sliver = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10 * std::cos(a), 10 * std::sin(a)}));
    ASSERT_TRUE(sliver);
    gml_FaceGI* thin = FaceOfType(*sliver, 1);
    dtr_Triang2D s(thin, 40 * thin->CoedgeCount(), false);
    if (s.Triangable()) {
        try {
            s.Triangulate();
            CheckConforming(s, thin);
        } catch (const mut_MesException& e) {
            EXPECT_EQ(Reason(e), "dtr_Triang2D*** FACE CANNOT BE TRIANGULATED");
        }
    }
}

namespace {
struct WarningSink : cmdC_WIPSink {
    std::vector<std::string> warnings;
    void Post(const cmdC_WIPEvent& event) override {
        if (event.kind == cmdC_WIPEvent::kWarning) warnings.push_back(event.text.c_str());
    }
};
}  // namespace

// A failure on a face whose shortest coedge is below 0.00001 of its size warns about short edges
// before the exception reaches the caller; a face without short edges does not.
TEST(DtrTriang2D, FailureOnAFaceWithShortEdgesWarns) {
    struct Case {
        const char* name;
        std::vector<double> xy;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"short edge", {0, 0, 1000, 0, 1000, 1000, 0.005, 1000, 0, 1000}, true},
        {"L-shape", {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = ModelOf(dtr_fixtures::PolygonSheet(c.xy));
        ASSERT_TRUE(model);
        gml_FaceGI* face = FaceOfType(*model, 1);
        dtr_Triang2D t(face, 40 * face->CoedgeCount(), false);
        ASSERT_TRUE(t.Triangable());
        t.SetAddedPointCap(0);  // no point may be added: any refinement fails
        WarningSink sink;
        cmdC_WIP::Get().SetSink(&sink);
        bool threw = false;
        try {
            t.Triangulate();
        } catch (const mut_MesException&) {
            threw = true;
        }
        cmdC_WIP::Get().SetSink(nullptr);
        if (c.warns) {
            ASSERT_TRUE(threw);
        }
        if (!threw) continue;  // nothing to refine on this face
        const bool warned = !sink.warnings.empty() &&
                            sink.warnings[0].find("presence of short edges") != std::string::npos;
        EXPECT_EQ(warned, c.warns);
    }
}

// A hole's wall split in halves along its seam: each half touches the surface's seam from one
// side, and the kernel gives a point on the seam line its parameter at either end of the period
// (at a hole centred at z = 60, a rounding below the end). The boundary points took the start;
// a point added later on the seam edge must stand with them in the virtual plane, or the
// recovery splits the piece between them without end ("Points are overlapping in parameter
// space", as on one half of the second case before).
namespace {

// The block's hole wall split along its seam, and the model holding the halves.
std::unique_ptr<gml_GeometricModel> SplitWall(double w, double t, double r, double z) {
    auto model = ModelOf(dtr_fixtures::HoledBlock(w, t, r, z));
    if (!model) return nullptr;
    gml_FaceGI* wall = FaceOfType(*model, 2);
    if (!wall || wall->LoopCount() != 2 || !gml_Split::PeriodicFace(wall, false)) return nullptr;
    return model;
}

}  // namespace

TEST(DtrTriang2D, HalvesOfAWallSplitAlongItsSeamAreTriangulated) {
    struct Case {
        double w, t, r, z;   // block width, hole length (the block's thickness), radius, height
    };
    const Case cases[] = {{60, 70, 15, 60}, {20, 40, 2, 60}, {40, 10, 15, 60}, {20, 40, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.t) + " long, radius " + std::to_string(c.r) + " at " + std::to_string(c.z));
        auto model = SplitWall(c.w, c.t, c.r, c.z);
        ASSERT_TRUE(model);
        int halves = 0;
        for (gml_FaceGI* face : Faces(*model)) {
            if (face->Type() != 2) continue;
            ++halves;
            dtr_Triang2D t(face, 40 * std::max(1, face->CoedgeCount()), false);
            ASSERT_TRUE(t.Triangable());
            try {
                t.Triangulate();
            } catch (const mut_MesException& e) {
                ADD_FAILURE() << "half " << halves << ": " << Reason(e);
                continue;
            }
            // The domain triangles cover the half's unrolled rectangle (the stretch keeps a
            // cylinder's lengths): its length times half the circle.
            double area = 0.0;
            for (const dtr_DelTri* tri : t.GetDomainTriangles(face)) {
                const dtr_DelPoint *a = tri->GetDPoint(0), *b = tri->GetDPoint(1), *p = tri->GetDPoint(2);
                area += 0.5 * std::fabs((b->x(true) - a->x(true)) * (p->y(true) - a->y(true)) -
                                        (p->x(true) - a->x(true)) * (b->y(true) - a->y(true)));
            }
            EXPECT_NEAR(area, M_PI * c.r * c.t, 1e-6 * M_PI * c.r * c.t) << "half " << halves;
        }
        EXPECT_EQ(halves, 2);
    }
}

// The same on the point generator alone: on each half, a point added on the seam edge with its
// parameter just below the period's end lands on the edge's line in the virtual plane.
TEST(DtrPointGenerator, APointAtTheSeamsOtherEndStandsWithItsEdge) {
    auto model = SplitWall(20, 40, 2, 0);
    ASSERT_TRUE(model);
    int checked = 0;
    for (gml_FaceGI* face : Faces(*model)) {
        if (face->Type() != 2) continue;
        dtr_PointGenerator g(face, 100);
        ASSERT_TRUE(g.Triangable());
        double umin = 0, umax = 0, vmin = 0, vmax = 0;
        face->SurfParamRange(umin, umax, vmin, vmax);
        // The straight segment on the seam: its points at the start of the v period.
        for (int j = 0; j < g.NumEdgeSegments(); ++j) {
            dtr_SegLink* s = g.EdgeSegment(j);
            if (s->GetCoedge()->Type() != 1 || s->NoPtsOnEdge() < 4) continue;
            const dtr_DelPoint* first = g.GetDPoint(s->DelPt(1));
            const dtr_DelPoint* next = g.GetDPoint(s->DelPt(2));
            if (std::fabs(first->y(false) - vmin) > 1e-9) continue;
            const double t = 0.5 * (first->GetCoedgeParam() + next->GetCoedgeParam());
            gsl_Point at, uv;
            s->GetCoedge()->EvaluatePosition(at, t);
            face->EvaluateParameters(uv, at);
            const dtr_DelPoint* added = g.AddPointOnSegment(uv.X(), vmax - 1e-12, t, at, dtr_DPOnEdge, s->GetCoedge(), s, true);
            EXPECT_NEAR(added->y(true), first->y(true), 1e-6) << "segment " << j;
            EXPECT_NEAR(added->x(true), 0.5 * (first->x(true) + next->x(true)), 1e-6) << "segment " << j;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2);   // the seam edge of each half
}

}  // namespace CAE_TEST_FILE
