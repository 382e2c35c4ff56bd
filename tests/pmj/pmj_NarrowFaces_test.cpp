// A part with a face narrower than the kernel's point tolerance (a strip between two faces, a
// spot at a corner) meshes on every road: the face is merged into its neighbours before the
// model is built and the result says so; the surface is closed, the tetrahedra fill the part.
#include "pmj/pmj_MeshJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/narrow_faces.h"
#include "fixtures/scratch_folder.h"

namespace CAE_TEST_FILE {

namespace {

class PmjNarrowFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_narrow_faces"};
};
int PmjNarrowFaces::s_Components = 0;

}  // namespace

TEST_F(PmjNarrowFaces, AreMergedAndThePartMeshesClosedOnEveryRoad) {
    struct Case {
        const char* what;
        BODY* (*make)(double);
        double volume;
        int faces, delaunayFaces;  // the Delaunay road splits faces closed round their surface
        double size;
        double tetShare;  // how far the tetrahedra's volume may be from the part's, as a share
    } parts[] = {
        {"a step half the tolerance high", narrow_faces::stepped_block, 500.0, 7, 7, 2.0, 1e-6},
        {"a corner cut half the tolerance deep", narrow_faces::cornered_cube, 1000.0, 6, 6, 2.0, 1e-6},
        // Its ring, two loops of a circle each, becomes one tolerant circle; the walls' facets
        // hold a little less than the part.
        {"a ring between two cylinders", narrow_faces::stepped_shaft, 40.0 * std::acos(-1.0), 4, 6, 0.5, 0.03},
    };
    const pmj_SurfaceRoad roads[] = {pmj_SurfaceRoad::kFree, pmj_SurfaceRoad::kQuad, pmj_SurfaceRoad::kDelaunay};
    for (const Case& c : parts)
        for (const pmj_SurfaceRoad road : roads) {
            SCOPED_TRACE(std::string(c.what) + ", road " + std::to_string(static_cast<int>(road)));
            BODY* body = c.make(5e-7);
            ASSERT_NE(body, nullptr);
            pmj_JobOptions o;
            o.road = road;
            o.elementSize = c.size;
            o.database = (m_Scratch.path() / "narrow.mdb").string();
            const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
            ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
            EXPECT_EQ(r.narrowFacesMerged, 1);
            EXPECT_EQ(r.faces, road == pmj_SurfaceRoad::kDelaunay ? c.delaunayFaces : c.faces);
            EXPECT_EQ(r.cells, 1);
            for (const pmj_FaceFailure& f : r.failures) EXPECT_TRUE(f.meshed) << "face " << f.face << ": " << f.reason;
            EXPECT_NEAR(r.partVolume, c.volume, 1e-6 * c.volume);
            EXPECT_NEAR(r.tetVolume, c.volume, c.tetShare * c.volume);
            EXPECT_EQ(r.quality.inverted, 0);
            EXPECT_GT(r.quality.minScaledJacobian, 0.0);
            EXPECT_TRUE(r.stored);
        }
}

}  // namespace CAE_TEST_FILE
