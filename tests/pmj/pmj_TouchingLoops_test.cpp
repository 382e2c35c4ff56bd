// A face whose two loops touch meshes on every road: a hole tangent to the face's side, plain;
// with an arc shorter than the tolerance at the touching point, both of whose ends are that
// vertex (an export's leftover); and with that arc's ends two vertices a rounding apart, through
// which both loops pass. The model collapses the short arc, and the side's piece beside it, into
// the one vertex: the face then is the plain case's, 15 edges.
#include "pmj/pmj_MeshJob.h"

#include <gtest/gtest.h>

#include <string>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/touching_loops.h"

namespace CAE_TEST_FILE {

namespace {

class PmjTouchingLoops : public ::testing::TestWithParam<pmj_SurfaceRoad> {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_touching_loops"};
};
int PmjTouchingLoops::s_Components = 0;

}  // namespace

TEST_P(PmjTouchingLoops, AHoleTangentToTheFacesSideMeshes) {
    const double volume = 16.0;
    struct Case {
        double arc;
        bool twoVertices;
        int edges, collapsed;
    } cases[] = {{0.0, false, 15, 0}, {4e-8, false, 15, 1}, {5.6e-8, true, 15, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arc << (c.twoVertices ? ", two vertices" : ""));
        BODY* body = touching_loops::tangent_circle_block(c.arc, c.twoVertices);
        ASSERT_NE(body, nullptr);
        pmj_JobOptions o;
        o.road = GetParam();
        o.elementSize = 0.5;
        o.database = (m_Scratch.path() / "touching.mdb").string();
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        EXPECT_EQ(r.faces, 7);
        EXPECT_EQ(r.edges, c.edges);
        EXPECT_EQ(r.shortEdgesMerged, c.collapsed);
        EXPECT_NEAR(r.partVolume, volume, 1e-6 * volume);
        EXPECT_NEAR(r.tetVolume, volume, 1e-3 * volume);
        EXPECT_EQ(r.quality.inverted, 0);
        EXPECT_TRUE(r.stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, PmjTouchingLoops,
                         ::testing::Values(pmj_SurfaceRoad::kFree, pmj_SurfaceRoad::kQuad, pmj_SurfaceRoad::kDelaunay));

}  // namespace CAE_TEST_FILE
