// Meshing on the virtual faces the automatic virtual topology makes at the element size: a
// rounded edge far narrower than the size goes into a virtual face with its neighbours, which
// has no one parameter plane; the roads on its surface mesh it, closed and filling the volume.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <ShapeFix_Shape.hxx>
#include <gp_Ax2.hxx>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/rounded_block.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/vtp_bodies.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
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

// A pin that leaves its block through the block's underside, grazing the block's side: its
// circle meets the underside's outer edge in a piece of edge a billionth long, which both loops
// of the underside share. The chooser softens that piece's vertices with the circle's others,
// which leaves the circle an edge without vertices; the stage leaves the vertex that breaks the
// choice unmerged, says so, and the job goes on with the rest of the choice, built or not.
TEST_F(PmjVirtualFaces, AChoiceThatLeavesAnEdgeWithoutVerticesIsMendedNotFatal) {
    const double radius = 0.25;
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, -2, 0), gp_Pnt(6, 2, 4)).Shape();
    const TopoDS_Shape pin =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(radius - 1e-9, 0, -5), gp::DZ()), radius, 6).Shape();
    BRepAlgoAPI_Fuse fuse(block, pin);
    fuse.Build();
    ASSERT_TRUE(fuse.IsDone());
    // As a file's reader gives it, its shape fixed: the fix keeps the piece of edge in both loops.
    ShapeFix_Shape fix(fuse.Shape());
    fix.Perform();
    const TopoDS_Shape part = fix.Shape();
    for (const bool build : {false, true}) {
        SCOPED_TRACE(build ? "built" : "chosen only");
        BODY* body = nullptr;
        ASSERT_TRUE(api_body_from_host_shape(part, body).ok());
        pmj_JobOptions o;
        o.virtualTopology = build;
        o.chooseVirtualTopology = true;
        pmj_JobCallbacks callbacks;
        // The stages after the choice are not what is asked here.
        callbacks.stages.push_back({"stop", "controls", [](const pmj_JobResult&) { throw std::runtime_error("stop"); }});
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o, callbacks);
        ASSERT_EQ(r.failedStage, "stop") << r.error;
        const std::vector<std::string>& notes = r.notes;
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find("left unmerged"), std::string::npos) << notes[0];
        EXPECT_NE(notes[0].find("edge without vertices"), std::string::npos) << notes[0];
    }
}

}  // namespace CAE_TEST_FILE
