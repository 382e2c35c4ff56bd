// A pin whose seam ends a few millionths off the circle of its tip (a tolerant vertex, as
// component models have them): the circle's seeds stand on the curve's ends, off the vertex, and
// every road of the pin's closed face meshes it from its seeds, the surface closed and the
// tetrahedra filling the part.
#include <gtest/gtest.h>

#include <string>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/scratch_folder.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "pmj/pmj_MeshJob.h"

namespace CAE_TEST_FILE {

namespace {

class PmjTolerantSeam : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_tolerant_seam"};
};
int PmjTolerantSeam::s_Components = 0;

// A plate with a pin of radius 0.45 standing 5.95 out of it, the vertex where the pin's seam
// meets its tip moved `off` down the seam (its tolerance raised to cover the circle). The plate
// sets the element size far above the pin's radius.
TopoDS_Shape PinWithTolerantTip(double off) {
    const TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -4), gp::DZ()), 0.45, 6.95).Shape();
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-15, -4, -10), gp_Pnt(15, 4, -3)).Shape();
    BRepAlgoAPI_Fuse fuse(plate, pin);
    fuse.Build();
    if (!fuse.IsDone()) return {};
    const TopoDS_Shape part = fuse.Shape();
    for (TopExp_Explorer e(part, TopAbs_VERTEX); e.More(); e.Next()) {
        const TopoDS_Vertex v = TopoDS::Vertex(e.Current());
        const gp_Pnt p = BRep_Tool::Pnt(v);
        if (p.Z() < 2.0) continue;
        BRep_Builder().UpdateVertex(v, gp_Pnt(p.X(), p.Y(), p.Z() - off), 1.5 * off);
        // As a file's reader hands it over, its shape fixed.
        ShapeFix_Shape fix(part);
        fix.Perform();
        return fix.Shape();
    }
    return {};
}

}  // namespace

TEST_F(PmjTolerantSeam, APinWhoseSeamEndsOffItsTipMeshesOnEveryRoad) {
    const TopoDS_Shape part = PinWithTolerantTip(4e-6);
    ASSERT_FALSE(part.IsNull());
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
        ASSERT_TRUE(api_body_from_host_shape(part, body).ok());
        pmj_JobOptions o;
        o.road = c.road;
        const pmj_JobResult r = pmj_MeshBody(cax_BODY{body}, o);
        ASSERT_TRUE(r.done) << r.failedStage << ": " << r.error;
        for (const pmj_FaceFailure& f : r.failures) EXPECT_TRUE(f.meshed) << "face " << f.face << ": " << f.reason;
        EXPECT_EQ(r.quality.inverted, 0);
        EXPECT_NEAR(r.tetVolume, r.partVolume, 0.02 * r.partVolume);
    }
}

}  // namespace CAE_TEST_FILE
