// The job on a solid whose own faces cross each other: the surface check (or a face no road
// meshes) finds them, the solid is rebuilt as the region they enclose, the stages run again on it
// and the part meshes, on every road, its tetrahedra filling the union of the overlapping pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/crossing_lead.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/touching_pin.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "pmj/pmj_MeshJob.h"

namespace CAE_TEST_FILE {

namespace {

class PmjSolidRebuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_solid_rebuild"};
};
int PmjSolidRebuild::s_Components = 0;

}  // namespace

TEST_F(PmjSolidRebuild, ALeadWhoseFacesCrossIsRebuiltAndMeshedOnEveryRoad) {
    // A bend just inside the lead's radius, as component models have them.
    const double radius = 0.7, bend = 0.625, length = 5.0;
    const TopoDS_Shape lead = crossing_lead::Lead(radius, bend, length);
    ASSERT_FALSE(lead.IsNull());
    const double union_ = crossing_lead::Volume(crossing_lead::UnionOfPieces(radius, bend, length));
    struct Case {
        const char* what;
        pmj_SurfaceRoad road;
    } cases[] = {
        {"free triangles", pmj_SurfaceRoad::kFree},
        {"quad-dominant", pmj_SurfaceRoad::kQuad},
        {"the Delaunay road", pmj_SurfaceRoad::kDelaunay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BODY* body = nullptr;
        ASSERT_TRUE(api_body_from_host_shape(lead, body).ok());
        pmj_JobOptions o;
        o.road = c.road;
        o.database = (m_Scratch.path() / "lead.mdb").string();
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
        std::string ran;
        for (const pmj_StageTime& t : r.times) ran += t.stage + ", ";
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error << " (stages " << ran << ")";
        EXPECT_TRUE(r.stored);
        ASSERT_EQ(r.notes.size(), 1u);
        EXPECT_EQ(r.notes[0], "solid 1: its own faces crossed; rebuilt as the region they enclose");
        // The rebuild stands between the two runs of the stages, each timed.
        std::vector<std::string> stages;
        for (const pmj_StageTime& t : r.times) stages.push_back(t.stage);
        const auto rebuild = std::find(stages.begin(), stages.end(), "solid rebuild");
        ASSERT_NE(rebuild, stages.end());
        EXPECT_EQ(std::count(stages.begin(), rebuild, "model"), 1);
        EXPECT_EQ(std::count(rebuild, stages.end(), "model"), 1);
        EXPECT_EQ(stages.back(), "store");
        // The part is the union of the pieces, not the faces' volume (which counts the overlap
        // twice); the tetrahedra fill it but for the chords off its round section, which at the
        // default size (half the lead's width) lose up to an eighth.
        EXPECT_NEAR(r.partVolume, union_, 1e-6 * union_);
        EXPECT_NEAR(r.tetVolume, union_, 0.125 * union_);
        EXPECT_EQ(r.quality.inverted, 0);
        EXPECT_GT(r.tetrahedra, 0);
    }
}

// A post through one wall of its slot and resting against the other along a line: the rebuild
// that ends the crossing splits the wall along that line too, so the stages run again once, not
// a second time for the line the first rebuild left lying inside the wall.
TEST_F(PmjSolidRebuild, ASolidThatCrossesAndTouchesItselfIsRebuiltOnce) {
    const TopoDS_Shape post = touching_pin::PostThroughWall();
    ASSERT_FALSE(post.IsNull());
    const double union_ = crossing_lead::Volume(touching_pin::PostThroughWallRegion());
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(post, body).ok());
    pmj_JobOptions o;
    o.database = (m_Scratch.path() / "post.mdb").string();
    const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
    std::string ran;
    for (const pmj_StageTime& t : r.times) ran += t.stage + ", ";
    ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error << " (stages " << ran << ")";
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0],
              "solid 1: its own faces crossed; rebuilt as the region they enclose; 1 face split where it touches "
              "itself along a line");
    const auto runs = [&](const char* stage) {
        return std::count_if(r.times.begin(), r.times.end(), [&](const pmj_StageTime& t) { return t.stage == stage; });
    };
    EXPECT_EQ(runs("solid rebuild"), 1) << ran;
    EXPECT_EQ(runs("model"), 2) << ran;
    EXPECT_NEAR(r.partVolume, union_, 1e-6 * union_);
    EXPECT_NEAR(r.tetVolume, union_, 1e-6 * union_);  // flat faces only: the tetrahedra fill it
    EXPECT_EQ(r.quality.inverted, 0);
}

// On the Delaunay road the faces round the lead are cut along their seams before the surface is
// meshed. The rebuild starts from the lead as it was before those cuts and the stages cut the
// rebuilt solid again: rebuilt from the cut faces, a lump with faces inside it held pieces whose
// cells the engine's volume maker no longer found along their edges, and it then intersected
// every face with every other, for minutes.
TEST_F(PmjSolidRebuild, TheDelaunayRoadRebuildsTheSolidAsItWasBeforeItsSeamCuts) {
    const double radius = 0.7, bend = 0.625, length = 5.0;
    const TopoDS_Shape lead = crossing_lead::Lead(radius, bend, length);
    ASSERT_FALSE(lead.IsNull());
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(lead, body).ok());
    pmj_JobOptions o;
    o.road = pmj_SurfaceRoad::kDelaunay;
    o.database = (m_Scratch.path() / "lead_delaunay.mdb").string();
    // The part's faces as each run's model and seam cuts leave them.
    std::vector<std::pair<std::string, int>> faces;
    pmj_JobCallbacks callbacks;
    callbacks.stageDone = [&](const std::string& stage, const pmj_JobResult& sofar) {
        if (stage == "model" || stage == "face splits") faces.push_back({stage, sofar.faces});
    };
    const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o, callbacks);
    ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "solid 1: its own faces crossed; rebuilt as the region they enclose");
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(faces[0].first, "model");
    EXPECT_EQ(faces[1].first, "face splits");
    EXPECT_EQ(faces[2].first, "model");
    EXPECT_EQ(faces[3].first, "face splits");
    EXPECT_GT(faces[1].second, faces[0].second);  // the lead's round faces cut
    // The rebuilt solid comes uncut, and is cut along its seams again.
    EXPECT_GT(faces[3].second, faces[2].second);
    EXPECT_EQ(r.faces, faces[3].second);
    EXPECT_EQ(r.quality.inverted, 0);
}

}  // namespace CAE_TEST_FILE
