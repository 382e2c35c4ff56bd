// Meshing on the virtual faces the automatic virtual topology makes at the element size: a
// rounded edge far narrower than the size goes into a virtual face with its neighbours, which
// has no one parameter plane; the roads on its surface mesh it, closed and filling the volume.
#include <gtest/gtest.h>

#include <string>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/rounded_block.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/vtp_bodies.h"
#include "pmj/pmj_MeshJob.h"

namespace CAE_TEST_FILE {

namespace {

class PmjVirtualFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_virtual_faces"};
};
int PmjVirtualFaces::s_Components = 0;

}  // namespace

// The block [0, 10]^3 with one or two top edges rounded at radius 0.5, meshed at sizes where the
// rounds are slivers (10 long, 0.79 wide), which the automatic virtual topology merges into the
// top face: every face is meshed by a road (none left to fail), the surface passes its checks
// (closed, turned one way, conforming for the tetrahedra) and the tetrahedra fill the part's
// volume. The rounds' bend lies inside the virtual face, held by no edge: a mesh whose triangles
// chord across it loses a tenth of the round's corner for every unit of length (about 1 %).
TEST_F(PmjVirtualFaces, RoundedEdgesNarrowerThanTheSizeMeshOnTheirVirtualFaces) {
    struct Case {
        const char* what;
        cax_BODY body;
        int faces;
        double size;
    } cases[] = {
        {"one rounded edge, size 3", cax_BODY{kernel_fixtures::make_block_filleted_top_edge()}, 7, 3.0},
        {"two rounded edges, size 2", rounded_block::Body(), 8, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.body.body, nullptr);
        pmj_JobOptions o;
        o.elementSize = c.size;
        o.virtualTopology = true;
        const pmj_JobResult r = pmj_MeshBody(c.body, o);
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        EXPECT_EQ(r.faces, c.faces);
        EXPECT_EQ(r.cells, 1);
        for (const pmj_FaceFailure& f : r.failures) EXPECT_TRUE(f.meshed) << "face " << f.face << ": " << f.reason;
        EXPECT_GT(r.tetrahedra, 0);
        EXPECT_EQ(r.quality.inverted, 0);
        EXPECT_GT(r.quality.minScaledJacobian, 0.0);
        // The rounds take a little off the block's 1000; the mesh's chords along them a little more.
        EXPECT_NEAR(r.tetVolume, r.partVolume, 1e-3 * r.partVolume);
        EXPECT_LT(r.partVolume, 1000.0);
        EXPECT_GT(r.partVolume, 990.0);
    }
}

}  // namespace CAE_TEST_FILE
