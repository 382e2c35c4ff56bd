// The surface check with a volume mesher: on a surface that does not cross, the bridge's own
// check stands for it and the tetrahedra it made come out of MeshVolume, the same ones the
// bridge makes after a check of its own; on another surface, or one that crosses, the check and
// the mend go as without it.
#include "pmj/impl/pmj_PartJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/scratch_folder.h"
#include "kernel/kernel_api.h"

namespace CAE_TEST_FILE {

namespace {

class PmjPartJobCrossings : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_part_job_crossings"};
};
int PmjPartJobCrossings::s_Components = 0;

constexpr double kSize = 4.0;

// A 10 x 20 x 30 box through the job's stages up to its surface.
struct BoxJob {
    std::unique_ptr<PartJob> job;
    std::unique_ptr<SurfaceMesher> mesher;
    SurfaceMesh surface;
    BoxJob() {
        BODY* body = kernel_fixtures::make_cuboid(10, 20, 30);
        job = std::make_unique<PartJob>(cax_BODY{body});
        job->BuildModel();
        job->ApplyControls(kSize, 0.0);
        std::string why;
        mesher = MakeSurfaceMesher(false, false, why);
        surface = job->MeshSurface(*mesher, kSize);
    }
};

// The surface's extent along one axis.
float Least(const SurfaceMesh& s, int axis) {
    float v = s.xyz[axis];
    for (int n = 0; n < s.Nodes(); ++n) v = std::min(v, s.xyz[3 * n + axis]);
    return v;
}
float Most(const SurfaceMesh& s, int axis) {
    float v = s.xyz[axis];
    for (int n = 0; n < s.Nodes(); ++n) v = std::max(v, s.xyz[3 * n + axis]);
    return v;
}

// A node inside the top face (the box's largest z), away from its edges.
int TopInsideNode(const SurfaceMesh& s) {
    const float top = Most(s, 2);
    for (int n = 0; n < s.Nodes(); ++n) {
        bool inside = s.xyz[3 * n + 2] > top - 0.01f;
        for (int axis = 0; axis < 2; ++axis)
            inside = inside && s.xyz[3 * n + axis] > Least(s, axis) + 0.5f && s.xyz[3 * n + axis] < Most(s, axis) - 0.5f;
        if (inside) return n;
    }
    return -1;
}

bool StartsWith(const std::vector<float>& all, const std::vector<float>& head) {
    return all.size() >= head.size() && std::equal(head.begin(), head.end(), all.begin());
}

}  // namespace

TEST_F(PmjPartJobCrossings, TheBridgesOwnCheckGivesTheTetrahedraTheyMakeAfterACheckOfItsOwn) {
    // Each bridge, and the default order, as MeshVolume takes them.
    for (const std::string which : {"auto", "ghs", "tgrid"}) {
        SCOPED_TRACE(which);
        BoxJob early, late;
        ASSERT_EQ(early.surface.xyz, late.surface.xyz);
        const CrossingFacts e = early.job->MendCrossings(*early.mesher, early.surface, kSize, which);
        const CrossingFacts l = late.job->MendCrossings(*late.mesher, late.surface, kSize);
        EXPECT_TRUE(e.checked);
        EXPECT_TRUE(e.withTetrahedra);
        EXPECT_TRUE(e.faces.empty());
        EXPECT_TRUE(l.checked);
        EXPECT_FALSE(l.withTetrahedra);
        EXPECT_TRUE(l.faces.empty());
        const VolumeMesh a = early.job->MeshVolume(early.surface, which, kSize);
        const VolumeMesh b = late.job->MeshVolume(late.surface, which, kSize);
        ASSERT_GT(a.Tets(), 0);
        EXPECT_EQ(a.mesher, b.mesher);
        EXPECT_EQ(a.xyz, b.xyz);
        EXPECT_EQ(a.tets, b.tets);
        EXPECT_DOUBLE_EQ(a.volume, b.volume);
        EXPECT_NEAR(a.volume, 6000.0, 60.0);
        EXPECT_EQ(a.improverFlips, b.improverFlips);
        EXPECT_EQ(a.improvedNodes, b.improvedNodes);
        // Handed out once: a second call meshes again, to the same tetrahedra.
        const VolumeMesh again = early.job->MeshVolume(early.surface, which, kSize);
        EXPECT_EQ(again.tets, a.tets);
    }
}

TEST_F(PmjPartJobCrossings, KeptTetrahedraGoOnlyToTheSurfaceBridgeAndSizeTheyWereMadeFor) {
    struct Case {
        const char* what;
        bool moveNode;
        const char* mesher;
        double size;
    } cases[] = {
        {"a node of the surface moved", true, "auto", kSize},
        {"another bridge", false, "tgrid", kSize},
        {"another size", false, "auto", 0.5 * kSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxJob box;
        const CrossingFacts f = box.job->MendCrossings(*box.mesher, box.surface, kSize, "auto");
        ASSERT_TRUE(f.withTetrahedra);
        SurfaceMesh other = box.surface;
        if (c.moveNode) {
            const int n = TopInsideNode(other);
            ASSERT_GE(n, 0);
            other.xyz[3 * n] += 0.05f;  // along the face: the surface still closes and does not cross
        }
        const VolumeMesh v = box.job->MeshVolume(other, c.mesher, c.size);
        ASSERT_GT(v.Tets(), 0);
        // Made afresh of the surface given: its nodes come first (the kept ones were of the other).
        EXPECT_TRUE(StartsWith(v.xyz, other.xyz));
        if (c.moveNode) {
            EXPECT_FALSE(StartsWith(v.xyz, box.surface.xyz));
        }
        EXPECT_EQ(v.mesher, std::string(c.mesher) == "tgrid" ? "TGrid bridge" : "GHS3D bridge");
    }
}

TEST_F(PmjPartJobCrossings, ACrossingSurfaceIsCheckedAndMendedAsWithoutTheBridge) {
    BoxJob box;
    // An inner node of the top face pushed through the bottom: its triangles cross the bottom face.
    const int n = TopInsideNode(box.surface);
    ASSERT_GE(n, 0);
    box.surface.xyz[3 * n + 2] = Least(box.surface, 2) - 5.0f;
    const std::vector<float> crossing = box.surface.xyz;
    const CrossingFacts f = box.job->MendCrossings(*box.mesher, box.surface, kSize, "auto");
    EXPECT_TRUE(f.checked);
    EXPECT_FALSE(f.withTetrahedra);
    EXPECT_FALSE(f.faces.empty());
    EXPECT_GE(f.rounds, 1);
    EXPECT_NE(box.surface.xyz, crossing);  // meshed again
    const VolumeMesh v = box.job->MeshVolume(box.surface, "auto", kSize);
    ASSERT_GT(v.Tets(), 0);
    EXPECT_TRUE(StartsWith(v.xyz, box.surface.xyz));
    EXPECT_NEAR(v.volume, 6000.0, 60.0);
}

}  // namespace CAE_TEST_FILE
