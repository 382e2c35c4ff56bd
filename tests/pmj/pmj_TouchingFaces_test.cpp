// The job on a solid whose own faces touch away from any edge they share: a round rod standing
// out of a wall and lying on the floor plate, its side touching the plate along a line, as the
// engine's union leaves it (the line is an edge of the rod's side but not of the plate's face),
// and a bar lying on a block, held by a post aside, the line wholly inside the block's top. No
// mesh of the two faces keeps clear of the other, so the surface check's mend ends at once, does
// not mesh them again round after round, and the solid is rebuilt with the plate's face split
// along the line: the part then meshes on every road. The same rod lifted a little off the plate
// meshes as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/crossing_lead.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/touching_pin.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "pmj/impl/pmj_FaceContacts.h"
#include "pmj/pmj_MeshJob.h"

namespace CAE_TEST_FILE {

namespace {

class PmjTouchingFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_touching_faces"};
};
int PmjTouchingFaces::s_Components = 0;

// A plate 20 x 10 x 2 with a wall on its first 8 along x, and a rod of radius 1 along x from
// inside the wall to 16, its axis `lift` above the plate's top plus the radius.
TopoDS_Shape RodOnPlate(double lift) {
    const double radius = 1.0;
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 10, 2)).Shape();
    const TopoDS_Shape wall = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 2), gp_Pnt(8, 10, 8)).Shape();
    const TopoDS_Shape rod =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(6, 5, 2 + radius + lift), gp_Dir(1, 0, 0)), radius, 10).Shape();
    BRepAlgoAPI_Fuse base(plate, wall);
    if (!base.IsDone()) return {};
    BRepAlgoAPI_Fuse all(base.Shape(), rod);
    return all.IsDone() ? all.Shape() : TopoDS_Shape();
}

}  // namespace

TopoDS_Shape RodLying() { return RodOnPlate(0.0); }
TopoDS_Shape RodLifted() { return RodOnPlate(0.05); }

TEST_F(PmjTouchingFaces, FacesThatTouchAreNamedAtOnceAndTheSolidSplitAlongTheLineMeshes) {
    struct Road {
        const char* what;
        pmj_SurfaceRoad road;
    } roads[] = {
        {"free triangles", pmj_SurfaceRoad::kFree},
        {"quad-dominant", pmj_SurfaceRoad::kQuad},
        {"the Delaunay road", pmj_SurfaceRoad::kDelaunay},
    };
    struct Part {
        const char* what;
        TopoDS_Shape (*make)();
        bool touches;
    } parts[] = {
        {"the rod on the plate", RodLying, true},
        {"the bar on the block", touching_pin::BarOnBlock, true},
        {"the rod lifted", RodLifted, false},
    };
    for (const Part& p : parts) {
        const TopoDS_Shape part = p.make();
        ASSERT_FALSE(part.IsNull());
        const double volume = crossing_lead::Volume(part);
        for (const Road& c : roads) {
            SCOPED_TRACE(std::string(c.what) + ", " + p.what);
            BODY* body = nullptr;
            ASSERT_TRUE(api_body_from_host_shape(part, body).ok());
            pmj_JobOptions o;
            o.road = c.road;
            o.database = (m_Scratch.path() / "rod.mdb").string();
            const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
            ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
            EXPECT_GT(r.tetrahedra, 0);
            EXPECT_EQ(r.quality.inverted, 0);
            EXPECT_NEAR(r.partVolume, volume, 1e-6 * volume);
            const auto surfaces = std::count_if(r.times.begin(), r.times.end(),
                                                [](const pmj_StageTime& t) { return t.stage == "surface mesh"; });
            if (!p.touches) {
                EXPECT_TRUE(r.notes.empty());
                EXPECT_EQ(surfaces, 1);
                continue;
            }
            // The surface is made once for the part and once for the solid rebuilt, the first
            // mend ended at once by the faces touching.
            EXPECT_EQ(surfaces, 2);
            ASSERT_EQ(r.notes.size(), 1u);
            EXPECT_NE(r.notes[0].find("1 face split where it touches itself along a line"), std::string::npos)
                << r.notes[0];
        }
    }
}

// The faces whose meshes cross each other are the pairs asked whether their geometry does: two
// crossing triangles of faces 4 and 2 (boxes meeting), one of face 4 again beside them, one of
// face 7 far off, and a triangle not named.
TEST(PmjFacePairsAtCrossings, PairsTheFacesOfCrossingTrianglesWhoseBoxesMeet) {
    const std::vector<double> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0,      // face 4
                                     0.2, 0.2, -1, 0.2, 0.2, 1, 1, 1, 0,  // face 2, through it
                                     0.5, 0, 0, 1.5, 0, 0, 0.5, 1, 0,  // face 4 again
                                     9, 9, 9, 10, 9, 9, 9, 10, 9,      // face 7, far
                                     0, 0, 0.5, 1, 0, 0.5, 0, 1, 0.5}; // face 5, not named
    const std::vector<int> triangles = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const std::vector<int> faceOf = {4, 2, 4, 7, 5};
    std::set<std::pair<int, int>> pairs;
    FacePairsAtCrossings(xyz, triangles, faceOf, {0, 1, 2, 3, 17}, pairs);
    EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{2, 4}}));
}

}  // namespace CAE_TEST_FILE
