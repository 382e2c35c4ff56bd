// Surfaces fitted to edge loops, and the planar frame face they are laid out on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aci/impl/aci_DynArray.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_MbaSurface.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Types.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class MbaSurface : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }
    // Takes the callback out after each test, even one that an ASSERT cut short, so
    // RecordMilestone is not left installed for whatever runs next in the process.
    void TearDown() override { cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr); }
};

// Shared by the tests that install RecordMilestone, so each run clears it first. A call with a
// null args pointer is stored as -1, which is how the closing {0, -1} entry in the planar test
// comes about.
std::vector<std::pair<int, int>> g_milestones;
void RecordMilestone(int code, int* args) { g_milestones.emplace_back(code, args ? *args : -1); }

// Read by Paraboloid at the moment of the call, so it has to be set before the edges and the
// samples are made; both must lie on the same surface.
double g_scale = 1.0;
double Paraboloid(double x, double y) { return g_scale * (x * x + y * y); }

// Four spline edges on z = x^2 + y^2 round the square [-1, 1] x [-1, 1], in loop order.
void ParaboloidLoop(ENTITY_LIST& edges) {
    // The fifth row repeats the first, so corners[s + 1] stays in range for s = 3 and the loop
    // closes.
    const double corners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int s = 0; s < 4; ++s) {
        std::vector<SPAposition> pts;
        // Eleven points with both ends included. Edge 0 at scale 1 runs from (-1, -1, 2) through
        // (0, -1, 1) at k = 5 to (1, -1, 2), and edge 1 starts at that same last point.
        for (int k = 0; k <= 10; ++k) {
            const double t = k / 10.0;
            const double x = corners[s][0] + t * (corners[s + 1][0] - corners[s][0]);
            const double y = corners[s][1] + t * (corners[s + 1][1] - corners[s][1]);
            pts.emplace_back(x, y, Paraboloid(x, y));
        }
        EDGE* e = nullptr;
        // A failing ASSERT returns from this helper only, not from the test, which is why the
        // caller checks that four edges arrived.
        ASSERT_TRUE(api_curve_spline(static_cast<int>(pts.size()), pts.data(), nullptr, nullptr, e).ok());
        edges.add(e);
    }
}

// The record comes from mem_Malloc because aci_CreateMbaSurface takes over the interior points and
// releases them; the test must not free them again.
void* NewPoint(double x, double y, double z) {
    cax_Point* p = static_cast<cax_Point*>(mem_Malloc(sizeof(cax_Point)));
    *p = {x, y, z};
    return p;
}

double Distance(const surface& s, const SPAposition& p) {
    SPAposition foot;
    SPAunit_vector n;
    s.point_perp(p, foot, n);
    return (p - foot).len();
}

}  // namespace

TEST_F(MbaSurface, FramePlaneFaceListsCornersAlongTwoOrthogonalAxes) {
    const SPAvector normal(1, 2, 3);
    FACE* face = nullptr;
    ASSERT_TRUE(api_face_plane(SPAposition(1, 2, 3), 100.0, 50.0, &normal, face).ok());
    ENTITY_LIST vs;
    api_get_vertices(face, vs);
    ASSERT_EQ(vs.count(), 4);
    auto at = [&](int k) { return static_cast<VERTEX*>(vs[k])->geometry()->coords(); };
    // Vertices 1 and 3 are the neighbours of vertex 0 and vertex 2 is the diagonal one, so u and v
    // are two sides of the rectangle. This rests on the order of the vertex list.
    const SPAvector u = at(1) - at(0), v = at(3) - at(0);
    EXPECT_NEAR(u.len(), 100.0, 1e-9);
    EXPECT_NEAR(v.len(), 50.0, 1e-9);
    EXPECT_NEAR(u % v, 0.0, 1e-9);
    EXPECT_NEAR(u % normal, 0.0, 1e-9);
    // With % as dot and * as cross product the value is about 100 * 50 * sqrt(14) = 18708; listing
    // the corners the other way round would make it negative.
    EXPECT_GT((u * v) % normal, 0.0);   // counter-clockwise about the normal
    api_delent(face);
    EXPECT_FALSE(api_face_plane(SPAposition(0, 0, 0), 0.0, 1.0, nullptr, face).ok());
}

TEST_F(MbaSurface, PlanarLoopStopsAfterTheFirstLevelAndGivesAFlatSurface) {
    g_milestones.clear();
    cax_ZelInfo_SetWipFunctions(RecordMilestone, nullptr, nullptr, nullptr);
    ENTITY_LIST edges;
    const SPAposition c[4] = {{0, 0, 2}, {4, 0, 2}, {4, 3, 2}, {0, 3, 2}};
    for (int k = 0; k < 4; ++k) {
        EDGE* e = nullptr;
        // The modulo closes the loop: k = 3 joins (0, 3, 2) back to (0, 0, 2).
        ASSERT_TRUE(api_mk_ed_line(c[k], c[(k + 1) % 4], e).ok());
        edges.add(e);
    }
    aci_DynArray<void*> interior;
    surface* s = nullptr;
    double tol = -1;
    ASSERT_TRUE(aci_CreateMbaSurface(edges, interior, s, tol, 10));
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(tol, SPAresabs);   // exact edges, exact fit
    // One entry with code 9 and level 1, then code 0 without an argument: no second level was
    // begun.
    EXPECT_EQ(g_milestones, (std::vector<std::pair<int, int>>{{9, 1}, {0, -1}}));
    for (double x : {0.5, 2.0, 3.5})
        for (double y : {0.5, 1.5, 2.5}) EXPECT_LT(Distance(*s, SPAposition(x, y, 2)), 1e-7);
    SPAposition foot;
    SPAunit_vector n;
    // The point lies 3 above the plane. Only the size of n.z() is compared, since the normal may
    // point up or down.
    s->point_perp(SPAposition(2, 1.5, 5), foot, n);
    EXPECT_NEAR(std::fabs(n.z()), 1.0, 1e-9);
    // The surface belongs to the caller and is separate from the edges, which are deleted on their
    // own.
    delete s;
    for (int k = 0; k < edges.count(); ++k) api_delent(edges[k]);
}

// z = x^2 + y^2, and a shallow z = 0.1 (x^2 + y^2) whose fitted plane lies close to z = const so
// that the fit is close.
TEST_F(MbaSurface, ParaboloidLoopWithInteriorPointsPassesWithinTheToleranceOfEverySample) {
  for (double scale : {1.0, 0.1}) {
    g_scale = scale;
    g_milestones.clear();
    cax_ZelInfo_SetWipFunctions(RecordMilestone, nullptr, nullptr, nullptr);
    ENTITY_LIST edges;
    ParaboloidLoop(edges);
    ASSERT_EQ(edges.count(), 4);
    aci_DynArray<void*> interior;
    std::vector<SPAposition> samples;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // The steps give -0.8, -0.4, 0, 0.4 and 0.8 each way, so all 25 points lie strictly
            // inside the square. The coordinates are also copied to samples, because the interior
            // records no longer exist once the surface is fitted.
            const double x = -0.8 + 0.4 * i, y = -0.8 + 0.4 * j;
            interior.Append(NewPoint(x, y, Paraboloid(x, y)));
            samples.emplace_back(x, y, Paraboloid(x, y));
        }
    // The boundary samples, as the fitting takes them.
    aci_DynArray<void*> boundary;
    ASSERT_TRUE(aci_Edge::DivideChain(edges, 60, boundary, true));
    for (int k = 0; k < boundary.Count(); ++k) {
        const cax_Point* p = static_cast<const cax_Point*>(boundary.At(k));
        samples.emplace_back(p->x, p->y, p->z);
        // These records were handed to the test, so it frees each one after copying its
        // coordinates.
        mem_Free(boundary.At(k));
    }
    surface* s = nullptr;
    double tol = 0;
    ASSERT_TRUE(aci_CreateMbaSurface(edges, interior, s, tol, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(interior.Count(), 0);   // the records were released and the array emptied
    EXPECT_GE(tol, SPAresabs);
    // On the square the shallow surface rises only from 0 to 0.2, against 0 to 2 at scale 1, so a
    // fixed bound on the tolerance is asked of it alone.
    if (scale < 1.0) {
        EXPECT_LT(tol, 0.01);
    }
    for (const SPAposition& p : samples) EXPECT_LE(Distance(*s, p), tol + 1e-9) << p.x() << "," << p.y();
    ASSERT_GE(g_milestones.size(), 2u);
    EXPECT_EQ(g_milestones.back().first, 0);
    // Every entry before the last must be {9, 1}, {9, 2} and so on, with no level skipped or
    // repeated. The last one is compared by its code only.
    for (std::size_t k = 0; k + 1 < g_milestones.size(); ++k) EXPECT_EQ(g_milestones[k], std::make_pair(9, int(k) + 1));
    delete s;
    for (int k = 0; k < edges.count(); ++k) api_delent(edges[k]);
  }
  g_scale = 1.0;
}

}  // namespace CAE_TEST_FILE
