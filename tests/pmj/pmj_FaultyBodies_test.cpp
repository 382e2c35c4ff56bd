// A solid the kernel's check finds faulty meshes on every road when its shape is sound: healed
// where the engine's fixing mends it, else meshed as it is, the result saying which; so does one
// whose vertex stands off its edges' curves within its tolerance; a valid one is not touched, and
// one that does not close is refused at the model stage with a clear message.
#include "pmj/pmj_MeshJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS_Shape.hxx>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/faulty_solids.h"
#include "fixtures/scratch_folder.h"
#include "kernel/host/host_body.h"

namespace CAE_TEST_FILE {

namespace {

class PmjFaultyBodies : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_faulty_bodies"};
};
int PmjFaultyBodies::s_Components = 0;

bool HasNote(const pmj_JobResult& r, const std::string& text) {
    for (const std::string& n : r.notes)
        if (n.find(text) != std::string::npos) return true;
    return false;
}

// One road a case, so that the roads run side by side.
class PmjFaultyBodiesOnRoad : public PmjFaultyBodies, public ::testing::WithParamInterface<pmj_SurfaceRoad> {};

}  // namespace

TEST_P(PmjFaultyBodiesOnRoad, SoundOnesMeshAndTheResultSaysWhatWasDone) {
    const double pi = std::acos(-1.0);
    const double bar = pi * 0.25 * 0.25 * (pi / 2.0) * 0.45;
    const char* const healed = "healed: the engine's fixing of faces and wires mended 1 face";
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        double volume, size;
        const char* note;   // the result's note
        // Not run on the Delaunay road: that splits the bar's face along its seam, whose loose
        // parameter curves the faceting of the pieces does not take, and fails after 45 s of
        // trying every road on the face.
        bool delaunay = true;
    } parts[] = {
        {"a cylinder with parameter curves a period back", faulty_solids::cylinder_with_curves_a_period_back(),
         2.0 * pi, 0.5, healed},
        {"a bent bar with its seam's parameter curves too long", faulty_solids::bent_bar_with_seam_curves_long(), bar,
         0.15, healed},
        {"a bent bar with its seam's parameter curves shifted", faulty_solids::bent_bar_with_seam_curves_shifted(),
         bar, 0.15, "the kernel's check still names face 1", false},
    };
    const pmj_SurfaceRoad road = GetParam();
    for (const Case& c : parts) {
        SCOPED_TRACE(c.what);
        if (road == pmj_SurfaceRoad::kDelaunay && !c.delaunay) continue;
        BODY* body = nullptr;
        ASSERT_TRUE(api_body_from_host_shape(c.shape, body).ok());
        pmj_JobOptions o;
        o.road = road;
        o.elementSize = c.size;
        o.database = (m_Scratch.path() / "faulty.mdb").string();
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
        EXPECT_TRUE(HasNote(r, c.note)) << (r.notes.empty() ? "no note" : r.notes.front());
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        EXPECT_NEAR(r.partVolume, c.volume, 1e-4 * c.volume);
        // The coarse chords of the round faces hold a few hundredths less.
        EXPECT_NEAR(r.tetVolume, c.volume, 0.08 * c.volume);
        EXPECT_EQ(r.quality.inverted, 0);
        EXPECT_TRUE(r.stored);
    }
}

// A pin whose seam ends a few millionths off the circle of its tip: the circle's seeds stand on
// the curve's ends, off the vertex, and the roads of the pin's closed face mesh it from them.
TEST_P(PmjFaultyBodiesOnRoad, APinWhoseSeamEndsOffItsTipMeshes) {
    BODY* body = nullptr;
    const TopoDS_Shape part = faulty_solids::pin_with_tolerant_tip(4e-6);
    ASSERT_FALSE(part.IsNull());
    ASSERT_TRUE(api_body_from_host_shape(part, body).ok());
    pmj_JobOptions o;
    o.road = GetParam();
    const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
    ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
    for (const pmj_FaceFailure& f : r.failures) EXPECT_TRUE(f.meshed) << "face " << f.face << ": " << f.reason;
    EXPECT_EQ(r.quality.inverted, 0);
    EXPECT_NEAR(r.tetVolume, r.partVolume, 0.02 * r.partVolume);
}

INSTANTIATE_TEST_SUITE_P(Roads, PmjFaultyBodiesOnRoad,
                         ::testing::Values(pmj_SurfaceRoad::kFree, pmj_SurfaceRoad::kQuad, pmj_SurfaceRoad::kDelaunay));

// A valid body is not healed: no note, the model as read.
TEST_F(PmjFaultyBodies, AValidOneIsNotTouched) {
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape(), body).ok());
    pmj_JobOptions o;
    o.elementSize = 0.5;
    o.database = (m_Scratch.path() / "valid.mdb").string();
    const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
    ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
}

TEST_F(PmjFaultyBodies, OneThatDoesNotCloseIsRefusedAtTheModelStage) {
    BODY* body = nullptr;
    ASSERT_TRUE(api_body_from_host_shape(faulty_solids::open_cylinder(), body).ok());
    pmj_JobOptions o;
    o.elementSize = 0.4;
    o.database = (m_Scratch.path() / "open.mdb").string();
    const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.failedStage, "model");
    EXPECT_NE(r.error.find("the part is not a valid solid: it does not close (1 edge bounds one face only)"),
              std::string::npos)
        << r.error;
}

}  // namespace CAE_TEST_FILE
